#ifndef SCREENREADING_H
#define SCREENREADING_H

#include <QImage>
#include <QRect>
#include <QString>

// What a person sees of the application in a screenshot. Screenshots are in
// device pixels; scale is the number of device pixels to a logical one.

// The part of image that differs from background, cropped to its bounding
// box; a null image when there is none.
QImage ink(const QImage& image, QRgb background);

// The bounding box of the pixels of image that have colour; empty when none.
QRect boxOf(const QImage& image, QRgb colour);

// The bounding box of the pixels in area of image that differ from
// background; empty when none does.
QRect inkBox(const QImage& image, const QRect& area, QRgb background);

// How the black ink in area of window differs from that of reference, both
// in the window's device pixels; empty when every black pixel of either has
// one in the other within slack pixels.
QString canvasDifference(const QImage& window, const QRect& area, const QImage& reference, int slack);

#endif // SCREENREADING_H
