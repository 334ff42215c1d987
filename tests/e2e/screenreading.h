#ifndef SCREENREADING_H
#define SCREENREADING_H

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// What a person sees of the application in a screenshot. Screenshots are in
// device pixels; scale is the number of device pixels to a logical one.

// The part of image that differs from background, cropped to its bounding
// box; a null image when there is none.
QImage ink(const QImage& image, QRgb background);

// The bounding box of the pixels of image that have colour; empty when none.
QRect boxOf(const QImage& image, QRgb colour);

// The window's controls as it shows them when it opens: the canvas is still
// blank and the label empty, so all that stands out of the background are
// the three buttons, Point, Line and Analyze from top to bottom. Rectangles
// are in the window's device pixels and hold what each button paints.
struct Controls
{
    QRect point;
    QRect line;
    QRect analyze;
    // Where the answer shows: below Line and above the coordinates' button,
    // across the column and the layout's spacing on either side.
    QRect answerArea;
    // Everything beside the column: the canvas with the window's margins.
    QRect canvasArea;
    QRgb background = 0;
};

// The controls in a screenshot of the opened window, or nullopt with what
// was seen instead in why.
std::optional<Controls> findControls(const QImage& window, qreal scale, QString* why);

// How the black ink in area of window differs from that of reference, both
// in the window's device pixels; empty when every black pixel of either has
// one in the other within slack pixels.
QString canvasDifference(const QImage& window, const QRect& area, const QImage& reference, int slack);

#endif // SCREENREADING_H
