#ifndef BUTTONCOLUMN_H
#define BUTTONCOLUMN_H

#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

// The column of controls at the window's right, as a screenshot of the
// window shows it when it opens: the canvas is still blank and the result
// label empty, so all that stands out of the background are the three
// buttons, Point, Line and Analyze from top to bottom. Rectangles are in
// window coordinates and hold what each button paints.
struct ButtonColumn
{
    // The column in a screenshot of the opened window, or nullopt with what
    // was seen instead in why.
    static std::optional<ButtonColumn> find(const QImage& window, QString* why);

    QRect point;
    QRect line;
    QRect analyze;
    // Where the answer shows: below Line and above the gap over Analyze,
    // from the canvas's side of the column to the window's right edge.
    QRect answerArea;
    // Everything left of the column, the canvas with the window's margins.
    QRect canvasArea;
    QRgb background = 0;
};

#endif // BUTTONCOLUMN_H
