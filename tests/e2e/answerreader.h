#ifndef ANSWERREADER_H
#define ANSWERREADER_H

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the application's answer off the screen. This program shows a sheet
// of labels on the same display, at the same scale and in the same direction
// as the application, rendering each answer in the default font, style and
// palette that the application's label uses; the application's label reads
// as an answer when its ink, cropped to its bounding box, equals one of that
// answer's renderings pixel for pixel.
//
// At a fractional scale a text's pixels depend on where within a device
// pixel it starts, so the sheet shows every answer at four by four logical
// positions, one apart, which covers every scale in quarters.
class AnswerReader
{
public:
    // The answers the application gives, in the words it shows.
    static QStringList answers();
    // Shows the sheet until the process is ended: orvetta-e2e --answer-sheet.
    static int showSheet(int argc, char* argv[]);
    // The sheet's size in logical pixels.
    static QSize sheetSize();

    // Takes the renderings from a screenshot of the sheet; false, with the
    // reason in why, when a label of the sheet does not show.
    bool take(const QImage& sheet, qreal scale, QString* why);
    // The distinct renderings of each answer, in the order of answers().
    const QList<QList<QImage>>& renderings() const { return inks; }

    // The answer that area shows: an empty string when it is blank, nullopt
    // when it shows something that is none of the answers.
    std::optional<QString> read(const QImage& area, QRgb background) const;

private:
    QList<QList<QImage>> inks;
};

#endif // ANSWERREADER_H
