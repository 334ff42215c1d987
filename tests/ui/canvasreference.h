#ifndef CANVASREFERENCE_H
#define CANVASREFERENCE_H

#include <QImage>
#include <QLine>
#include <QPoint>

#include <optional>

class QWidget;

// What the canvas is expected to show, in its own coordinates: the mark, the
// circle in the square of side draw::markSize whose top-left corner is
// markCorner, and the line, both one pixel wide and black, on the canvas's
// own background. A missing shape is one that must not be painted at all.
// At another scale, in device pixels, the shapes are drawn as Qt draws them
// there: through a painter scaled so, with the pen one logical pixel wide.
QImage referenceCanvas(const QWidget* canvas, std::optional<QPoint> markCorner,
                       std::optional<QLine> line, qreal scale = 1);

// What the canvas paints in black, in the same format as referenceCanvas():
// the mark and the line. What it adds beside them in other colours (the
// arrowhead, the line being dragged, the keyboard's cursor, the notices of
// positions off the canvas) shows as background here.
QImage grabCanvas(QWidget* canvas);

// What the canvas adds beside the mark and the line: all it paints in colours
// other than black, on the background.
QImage grabAdditions(QWidget* canvas);

#endif // CANVASREFERENCE_H
