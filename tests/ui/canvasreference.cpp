/*
 * Builds the images that canvas tests compare: one drawn from scratch, showing how the canvas
 * should look, and two taken from the widget itself, with either the other colours or the black
 * turned into background. All are in Format_RGB32, so that they can be compared pixel by pixel.
 */
#include "canvasreference.h"

#include "draw.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace {

bool isBlack(QRgb pixel)
{
    // RGB_MASK drops the alpha byte, which is 0xff in Format_RGB32: black is stored there as
    // 0xff000000, not 0.
    return (pixel & RGB_MASK) == 0;
}

// The canvas as painted, with the pixels that keep() refuses shown as the
// background.
template <typename Keep> QImage grabKeeping(QWidget* canvas, Keep keep)
{
    QImage image = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = canvas->palette().color(QPalette::Window).rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!keep(row[x]))
                row[x] = background;
        }
    }
    return image;
}

} // namespace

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
    return grabKeeping(canvas, isBlack);
}

QImage grabAdditions(QWidget* canvas)
{
    return grabKeeping(canvas, [](QRgb pixel) { return !isBlack(pixel); });
}
