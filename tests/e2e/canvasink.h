#ifndef CANVASINK_H
#define CANVASINK_H

#include <QImage>
#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The canvas paints in pure black, one pixel wide and without antialiasing,
// so what it shows is told by the set of black pixels. Positions are in the
// window's coordinates, ordered by row and then by column.

// The black pixels of window within area.
QList<QPoint> blackPixels(const QImage& window, const QRect& area);

// The black pixels within area of a window of the given size that shows the
// mark, a 5 x 5 circle with its top-left corner at markCorner, and the line.
QList<QPoint> expectedBlackPixels(QSize windowSize, const QRect& area, std::optional<QPoint> markCorner,
                                  std::optional<QLine> line);

// What is missing and what is extra in seen, with a few examples of each.
QString describeDifference(const QList<QPoint>& seen, const QList<QPoint>& expected);

#endif // CANVASINK_H
