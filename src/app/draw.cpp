#include "draw.h"

#include "analysis.h"
#include "line.h"
#include "point.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Every int paints safely but the last few: the mark's rectangle adds its
// width to its left edge in int arithmetic.
constexpr double lowestPaintable = std::numeric_limits<int>::min();
constexpr double highestPaintable = std::numeric_limits<int>::max() - draw::markSize;

// The model holds positions in the parent window's coordinates. They are
// truncated toward zero, as the mouse delivered them as integers. A
// non-finite position has no place to be painted.
std::optional<QPointF> paintedPosition(Point point)
{
    if (!std::isfinite(point.getX()) || !std::isfinite(point.getY()))
        return std::nullopt;
    return QPointF(std::trunc(point.getX()), std::trunc(point.getY()));
}

// Where the mark's rectangle has its top-left corner, in the canvas's own
// coordinates, so that it is painted under the spot where the mouse was.
// Beyond what paints safely a coordinate saturates: the mark is out of sight
// there anyway.
std::optional<QPoint> markCorner(const QWidget* canvas, Point point)
{
    const auto at = paintedPosition(point);
    if (!at)
        return std::nullopt;
    const QPointF mapped = canvas->mapFromParent(*at);
    return QPoint(static_cast<int>(std::clamp(mapped.x(), lowestPaintable, highestPaintable)),
                  static_cast<int>(std::clamp(mapped.y(), lowestPaintable, highestPaintable)));
}

// The positions of the parent window that the canvas paints safely.
struct PaintableArea
{
    double left;
    double top;
    double right;
    double bottom;

    bool contains(QPointF p) const { return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom; }
};

constexpr int onTheLine = -1;

int sideOf(Line& line, QPointF at)
{
    Point point(at.x(), at.y());
    return Analysis().PointLine(point, line);
}

// The whole pixel nearest to where the line crosses the edge from corner
// `from` to corner `to`, which lie strictly on opposite sides of it. The edge
// is halved with the exact side-of-line test: computing the crossing in
// doubles would lose the line's place when both its ends lie far away.
QPointF edgeCrossing(Line& line, QPointF from, QPointF to, int fromSide)
{
    const double length = std::abs(to.x() - from.x()) + std::abs(to.y() - from.y());
    const QPointF step = (to - from) / length;
    const auto pixel = [&](double k) { return from + k * step; };
    double before = 0;
    double beyond = length;
    while (beyond - before > 1) {
        const double middle = std::floor((before + beyond) / 2);
        const int side = sideOf(line, pixel(middle));
        if (side == onTheLine)
            return pixel(middle);
        (side == fromSide ? before : beyond) = middle;
    }
    // The crossing lies between two neighbouring pixels; the side of the
    // point halfway between them tells which one is nearer.
    return pixel(sideOf(line, pixel(before + 0.5)) == fromSide ? beyond : before);
}

// The part of the segment from a to b inside the area, with its ends on
// whole pixels. Ends inside the area stay exactly as they are, so a segment
// that fits is painted as it is; a longer one is cut where its straight line
// crosses the area's edges, and so keeps its direction.
std::optional<std::pair<QPointF, QPointF>> clipped(QPointF a, QPointF b, const PaintableArea& area)
{
    if (area.contains(a) && area.contains(b))
        return std::pair(a, b);
    if (a == b)
        return std::nullopt;

    // Orders the positions of the line from a to b. The difference may
    // overflow to an infinity, which keeps its sign.
    const QPointF direction = b - a;
    const bool alongX = std::abs(direction.x()) >= std::abs(direction.y());
    const double sense = (alongX ? direction.x() : direction.y()) > 0 ? 1 : -1;
    const auto along = [=](QPointF p) { return sense * (alongX ? p.x() : p.y()); };

    Line line(Point(a.x(), a.y()), Point(b.x(), b.y()));
    const std::array<QPointF, 4> corners{QPointF(area.left, area.top), QPointF(area.right, area.top),
                                         QPointF(area.right, area.bottom), QPointF(area.left, area.bottom)};
    std::array<int, 4> sides;
    std::transform(corners.begin(), corners.end(), sides.begin(), [&](QPointF c) { return sideOf(line, c); });
    QVarLengthArray<QPointF, 4> crossings;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const std::size_t next = (i + 1) % corners.size();
        if (sides[i] == onTheLine)
            crossings.append(corners[i]);
        else if (sides[next] != onTheLine && sides[next] != sides[i])
            crossings.append(edgeCrossing(line, corners[i], corners[next], sides[i]));
    }
    if (crossings.isEmpty())
        return std::nullopt;

    const auto [enters, leaves] = std::minmax_element(crossings.begin(), crossings.end(),
                                                      [&](QPointF p, QPointF q) { return along(p) < along(q); });
    if (along(b) < along(*enters) || along(a) > along(*leaves))
        return std::nullopt;
    return std::pair(area.contains(a) ? a : *enters, area.contains(b) ? b : *leaves);
}

// The line's ends in the canvas's own coordinates, so that it is painted
// under the spot where the mouse was.
std::optional<QLine> visibleLine(const QWidget* canvas, Line line)
{
    const auto start = paintedPosition(line.getP1());
    const auto end = paintedPosition(line.getP2());
    if (!start || !end)
        return std::nullopt;
    const QPointF lowest = canvas->mapToParent(QPointF(lowestPaintable, lowestPaintable));
    const QPointF highest = canvas->mapToParent(QPointF(highestPaintable, highestPaintable));
    const auto ends = clipped(*start, *end, PaintableArea{lowest.x(), lowest.y(), highest.x(), highest.y()});
    if (!ends)
        return std::nullopt;
    // Whole numbers within int's range, converted exactly.
    const auto onCanvas = [&](QPointF p) {
        const QPointF mapped = canvas->mapFromParent(p);
        return QPoint(static_cast<int>(mapped.x()), static_cast<int>(mapped.y()));
    };
    return QLine(onCanvas(ends->first), onCanvas(ends->second));
}

// What the canvas adds beside the mark and the line is drawn in the text
// colour, partly transparent: on the window's background it never comes out
// black, so that it is not taken for them.
QColor addedColour(const QWidget* canvas, qreal opacity)
{
    QColor colour = canvas->palette().color(QPalette::WindowText);
    colour.setAlphaF(opacity);
    return colour;
}

constexpr qreal arrowheadHalfWidth = 3.5;

// A narrow triangle whose tip is the centre of the line's last pixel, or
// nothing for a line without a direction on the screen.
std::optional<QPolygonF> arrowhead(QLine line)
{
    // A cut line's start may lie some 2^31 pixels away: int would overflow.
    const QPointF direction = QPointF(line.p2()) - QPointF(line.p1());
    const double length = std::hypot(direction.x(), direction.y());
    if (length == 0)
        return std::nullopt;
    const QPointF along = direction / length;
    const QPointF across(-along.y(), along.x());
    const QPointF tip = QPointF(line.p2()) + QPointF(0.5, 0.5);
    const QPointF base = tip - along * draw::arrowheadLength;
    return QPolygonF{tip, base + across * arrowheadHalfWidth, base - across * arrowheadHalfWidth};
}

// The arrowhead shows only at an end that is painted on the canvas; a line
// cut where it leaves what can be painted has its end out of sight.
void paintArrowhead(QPainter& painter, const QWidget* canvas, QLine line)
{
    if (!canvas->rect().contains(line.p2()))
        return;
    if (const auto head = arrowhead(line))
        painter.drawPolygon(*head);
}

bool isInside(const QWidget* canvas, QPointF onCanvas)
{
    return onCanvas.x() >= 0 && onCanvas.x() < canvas->width() && onCanvas.y() >= 0
        && onCanvas.y() < canvas->height();
}

// A small triangle just inside the canvas's edge, pointing towards a
// position beyond it.
void paintEdgeMarker(QPainter& painter, const QWidget* canvas, QPointF beyond)
{
    constexpr double inset = 6;
    const QPointF near(std::max(inset, std::min(beyond.x(), canvas->width() - 1 - inset)),
                       std::max(inset, std::min(beyond.y(), canvas->height() - 1 - inset)));
    const QPointF towards(beyond.x() < near.x() ? -1 : beyond.x() > near.x() ? 1 : 0,
                          beyond.y() < near.y() ? -1 : beyond.y() > near.y() ? 1 : 0);
    // On a canvas too small for the inset there may be no way to point.
    if (towards.isNull())
        return;
    const QPointF along = towards / std::hypot(towards.x(), towards.y());
    const QPointF across(-along.y(), along.x());
    const QPointF centre = near + QPointF(0.5, 0.5);
    const QPointF base = centre - along * 3;
    painter.drawPolygon(QPolygonF{centre + along * 5, base + across * 4, base - across * 4});
}

void paintKeyboardCursor(QPainter& painter, QPoint at)
{
    constexpr int gap = 2;
    constexpr int reach = 7;
    painter.drawLine(at.x() - reach, at.y(), at.x() - gap, at.y());
    painter.drawLine(at.x() + gap, at.y(), at.x() + reach, at.y());
    painter.drawLine(at.x(), at.y() - reach, at.x(), at.y() - gap);
    painter.drawLine(at.x(), at.y() + gap, at.x(), at.y() + reach);
}

} // namespace

draw::draw(QWidget* parent)
    : QWidget(parent)
{
}

bool draw::shows(Point position) const
{
    const auto at = paintedPosition(position);
    return at && isInside(this, mapFromParent(*at));
}

void draw::paintEvent(QPaintEvent*)
{
    QPen pen;
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    pen.setColor(Qt::black);

    QPainter painter(this);

    // While a line is dragged it shows in place of the line it replaces.
    const std::optional<QLine> visible = l && !preview ? visibleLine(this, *l) : std::nullopt;
    const std::optional<QLine> dragged
        = preview ? visibleLine(this, Line(Point(preview->x1(), preview->y1()), Point(preview->x2(), preview->y2())))
                  : std::nullopt;

    // What is added goes first, so that the mark and the line lie on top.
    painter.setPen(Qt::NoPen);
    painter.setBrush(addedColour(this, 0.6));
    if (visible)
        paintArrowhead(painter, this, *visible);
    if (dragged) {
        paintArrowhead(painter, this, *dragged);
        painter.setPen(QPen(addedColour(this, 0.6), 1, Qt::DashLine));
        painter.drawLine(*dragged);
    }
    if (keyboardCursor) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        paintKeyboardCursor(painter, mapFromParent(*keyboardCursor));
    }
    paintOffCanvasNotices(painter);

    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The mark goes first so that the line lies on top where they overlap.
    if (p) {
        if (const auto corner = markCorner(this, *p))
            painter.drawEllipse(corner->x(), corner->y(), markSize, markSize);
    }
    if (visible)
        painter.drawLine(*visible);
}

void draw::paintOffCanvasNotices(QPainter& painter) const
{
    QStringList notices;
    painter.setPen(Qt::NoPen);
    painter.setBrush(addedColour(this, 0.6));
    const auto report = [&](Position which, Point position, const char* notice) {
        const auto at = paintedPosition(position);
        if (!(reported & which) || !at || isInside(this, mapFromParent(*at)))
            return;
        paintEdgeMarker(painter, this, mapFromParent(*at));
        notices += QCoreApplication::translate("draw", notice);
    };
    if (p)
        report(PointPosition, *p, QT_TRANSLATE_NOOP("draw", "The point lies off the canvas."));
    if (l) {
        report(LineStart, l->getP1(), QT_TRANSLATE_NOOP("draw", "The line's start lies off the canvas."));
        report(LineEnd, l->getP2(), QT_TRANSLATE_NOOP("draw", "The line's end lies off the canvas."));
    }
    if (notices.isEmpty())
        return;
    painter.setPen(addedColour(this, 0.8));
    painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignBottom, notices.join(QLatin1Char('\n')));
}
