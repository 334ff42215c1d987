#include "draw.h"

#include "line.h"
#include "point.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Every int paints safely but the last few: the mark's rectangle adds its
// width to its left edge in int arithmetic.
constexpr double lowestPaintable = std::numeric_limits<int>::min();
constexpr double highestPaintable = std::numeric_limits<int>::max() - draw::markSize;

// The model holds positions in the parent window's coordinates. They are
// truncated toward zero, as the mouse delivered them as integers, then moved
// into the canvas's own coordinates so that they are painted under the spot
// where the mouse was. A non-finite position has no place to be painted.
std::optional<QPoint> canvasPosition(const QWidget* canvas, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    const QPointF mapped = canvas->mapFromParent(QPointF(std::trunc(x), std::trunc(y)));
    return QPoint(static_cast<int>(std::clamp(mapped.x(), lowestPaintable, highestPaintable)),
                  static_cast<int>(std::clamp(mapped.y(), lowestPaintable, highestPaintable)));
}

} // namespace

draw::draw(QWidget* parent)
    : QWidget(parent)
{
}

void draw::paintEvent(QPaintEvent*)
{
    QPen pen;
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    pen.setColor(Qt::black);

    QPainter painter(this);
    painter.setPen(pen);

    // The mark goes first so that the line lies on top where they overlap.
    if (p) {
        if (const auto corner = canvasPosition(this, p->getX(), p->getY()))
            painter.drawEllipse(corner->x(), corner->y(), markSize, markSize);
    }
    if (l) {
        Point start = l->getP1();
        Point end = l->getP2();
        const auto from = canvasPosition(this, start.getX(), start.getY());
        const auto to = canvasPosition(this, end.getX(), end.getY());
        if (from && to)
            painter.drawLine(*from, *to);
    }
}
