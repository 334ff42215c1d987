#ifndef ANSWERREADER_H
#define ANSWERREADER_H

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the application's answer off the screen. A label of this process
// renders each answer on the same display, in the same default font, style
// and palette as the application's label; the application's label reads as
// an answer when its ink, cropped to its bounding box, equals that answer's
// rendering pixel for pixel.
class AnswerReader
{
public:
    // The answers the application gives, in the words it shows.
    static QStringList answers();
    // The pixels of image that differ from background, cropped to their
    // bounding box; a null image when there are none.
    static QImage ink(const QImage& image, QRgb background);

    // Renders the answers on the screen; false, with the reason in error,
    // when one of them does not show.
    bool render(QString* error);
    // The answer that area shows: an empty string when it is blank, nullopt
    // when it shows something that is none of the answers.
    std::optional<QString> read(const QImage& area, QRgb background) const;
    // The ink of an answer as rendered, null before render().
    QImage rendering(const QString& answer) const;

private:
    QList<QImage> renderings;
};

#endif // ANSWERREADER_H
