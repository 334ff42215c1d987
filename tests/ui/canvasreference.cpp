#include "canvasreference.h"

#include "draw.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

QImage referenceCanvas(const QWidget* canvas, std::optional<QPoint> markCorner,
                       std::optional<QLine> line, qreal scale)
{
    QImage image(canvas->size() * scale, QImage::Format_RGB32);
    image.fill(canvas->palette().color(QPalette::Window));

    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    if (markCorner)
        painter.drawEllipse(QRect(*markCorner, QSize(draw::markSize, draw::markSize)));
    if (line)
        painter.drawLine(*line);
    return image;
}

QImage grabCanvas(QWidget* canvas)
{
    return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
