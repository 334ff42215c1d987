#include "draw.h"

#include "canvasreference.h"
#include "line.h"
#include "point.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

using MaybePoint = std::optional<QPoint>;
using MaybeLine = std::optional<QLine>;
using Points = QList<QPoint>;
Q_DECLARE_METATYPE(MaybePoint)
Q_DECLARE_METATYPE(MaybeLine)
Q_DECLARE_METATYPE(draw::Positions)

class tst_Draw : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void paintsWhereTheMouseWas_data();
    void paintsWhereTheMouseWas();
    void farLinesRunWhereTheyPoint_data();
    void farLinesRunWhereTheyPoint();
    void paintsNothingBeforeTheModelIsSet();

    void arrowheadShowsTheDirection_data();
    void arrowheadShowsTheDirection();
    void draggedLineTakesTheLinesPlace();
    void keyboardCursorLeavesItsPixelFree();
    void reportsTypedPositionsOffTheCanvas_data();
    void reportsTypedPositionsOffTheCanvas();

private:
    // The canvas sits inside a parent window, off the parent's origin, as it
    // does in the application; the offset is deliberately not the form's 11.
    static constexpr QPoint origin{37, 23};
    // A canvas position as the model holds it, in the window's coordinates.
    static Point inWindow(QPointF onCanvas) { return Point(onCanvas.x() + origin.x(), onCanvas.y() + origin.y()); }
    std::unique_ptr<QWidget> window;
    draw* canvas = nullptr;
    Point p;
    Line l;
};

void tst_Draw::init()
{
    window = std::make_unique<QWidget>();
    window->resize(360, 260);
    canvas = new draw(window.get());
    canvas->setGeometry(QRect(origin, QSize(300, 200)));
    p = Point();
    l = Line();
    canvas->setPoint(&p);
    canvas->setLine(&l);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_Draw::cleanup()
{
    window.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_Draw::paintsWhereTheMouseWas_data()
{
    QTest::addColumn<Point>("point");
    QTest::addColumn<Line>("line");
    QTest::addColumn<MaybePoint>("expectedMark");
    QTest::addColumn<MaybeLine>("expectedLine");

    const double huge = 1e300;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // The model holds window coordinates; the expected shapes are in the
    // canvas's coordinates, where a window position lands at position - origin.
    const QLine freshLine = QLine(0, 0, 0, 0).translated(-origin);
    QTest::newRow("fresh model lies outside the canvas")
        << Point() << Line() << MaybePoint(QPoint(-10, -10) - origin) << MaybeLine(freshLine);
    QTest::newRow("mark under the click")
        << Point(100, 50) << Line() << MaybePoint(QPoint(100, 50) - origin) << MaybeLine(freshLine);
    QTest::newRow("line under the drag")
        << Point() << Line(Point(100, 120), Point(200, 60)) << MaybePoint(QPoint(-10, -10) - origin)
        << MaybeLine(QLine(100, 120, 200, 60).translated(-origin));
    QTest::newRow("mark and line overlapping")
        << Point(120, 80) << Line(Point(110, 60), Point(130, 100)) << MaybePoint(QPoint(120, 80) - origin)
        << MaybeLine(QLine(110, 60, 130, 100).translated(-origin));
    QTest::newRow("fractions truncate toward zero")
        << Point(50.9, 40.2) << Line(Point(-60.9, 20.9), Point(150.5, 90.99))
        << MaybePoint(QPoint(50, 40) - origin) << MaybeLine(QLine(-60, 20, 150, 90).translated(-origin));

    // Beyond what paints safely the mark is simply out of sight, and a line
    // runs as the same straight line given with ordinary coordinates.
    const QPoint lineStart = QPoint(60, 70) - origin;
    QTest::newRow("huge coordinates: mark out of sight, line to the right")
        << Point(huge, huge) << Line(Point(60, 70), Point(huge, 70)) << MaybePoint()
        << MaybeLine(QLine(lineStart, lineStart + QPoint(1000, 0)));
    QTest::newRow("huge negative coordinates: line up to the left")
        << Point(-huge, 80) << Line(Point(-huge, -huge), Point(60, 70)) << MaybePoint()
        << MaybeLine(QLine(lineStart - QPoint(1000, 1000), lineStart));
    QTest::newRow("largest doubles: mark out of sight, line to the left")
        << Point(std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest())
        << Line(Point(60, 70), Point(std::numeric_limits<double>::lowest(), 70)) << MaybePoint()
        << MaybeLine(QLine(lineStart, lineStart - QPoint(1000, 0)));
    // Within int's range a line is painted from its own ends, however long.
    QTest::newRow("just inside int's range is kept")
        << Point(-2147483000.0, 100) << Line(Point(60, 70), Point(2147483000.0, 2147483000.0))
        << MaybePoint(QPoint(-2147483000 - origin.x(), 100 - origin.y()))
        << MaybeLine(QLine(lineStart, QPoint(2147483000 - origin.x(), 2147483000 - origin.y())));
    QTest::newRow("long sloped line inside int's range is kept")
        << Point() << Line(Point(60, 70), Point(2147483000.0, 700000001.0)) << MaybePoint(QPoint(-10, -10) - origin)
        << MaybeLine(QLine(lineStart, QPoint(2147483000 - origin.x(), 700000001 - origin.y())));

    const QLine visibleLine = QLine(60, 60, 120, 90).translated(-origin);
    QTest::newRow("mark with a NaN is not painted")
        << Point(nan, 50) << Line(Point(60, 60), Point(120, 90)) << MaybePoint() << MaybeLine(visibleLine);
    QTest::newRow("line with an infinite endpoint is not painted")
        << Point(100, 50) << Line(Point(60, 60), Point(inf, 90)) << MaybePoint(QPoint(100, 50) - origin)
        << MaybeLine();
    QTest::newRow("nothing finite, nothing painted")
        << Point(-inf, nan) << Line(Point(nan, nan), Point(inf, -inf)) << MaybePoint() << MaybeLine();
}

void tst_Draw::paintsWhereTheMouseWas()
{
    QFETCH(Point, point);
    QFETCH(Line, line);
    QFETCH(MaybePoint, expectedMark);
    QFETCH(MaybeLine, expectedLine);

    p = point;
    l = line;
    QCOMPARE(grabCanvas(canvas), referenceCanvas(canvas, expectedMark, expectedLine));
}

namespace {

QPointF position(Point p)
{
    return QPointF(p.getX(), p.getY());
}

// The black pixels in one column of the image, or in one row for a steep line.
QList<int> blackAcross(const QImage& image, Qt::Orientation line, int at)
{
    const bool flat = line == Qt::Horizontal;
    QList<int> black;
    for (int i = 0; i < (flat ? image.height() : image.width()); ++i) {
        if ((image.pixel(flat ? at : i, flat ? i : at) & RGB_MASK) == 0)
            black.append(i);
    }
    return black;
}

} // namespace

void tst_Draw::farLinesRunWhereTheyPoint_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<QPointF>("through");
    QTest::addColumn<QPointF>("direction");
    QTest::addColumn<double>("leeway");

    // Each row gives a line reaching beyond int's range, and its equation in
    // canvas coordinates: a position it passes and its direction.
    //
    // Qt paints a one-pixel line with one pixel in each column it crosses (in
    // each row, for a steep line), a pixel the line passes through or passes
    // within a hundredth of a pixel. Which of two neighbours it takes where the
    // line runs close to their common edge depends on the ends it is given:
    // two segments of one straight line may differ there, so the expected
    // pixels are those the line passes through, not those of another segment.
    // The canvas cuts a line reaching beyond int's range where it leaves the
    // positions that paint safely, some 2^31 pixels out, and rounds the cut
    // ends to whole pixels. With one end within reach that tilts the visible
    // part by less than 10^-6 pixel, and a leeway of 1/32 pixel covers both.
    // With both ends beyond reach, both cut ends are rounded and the visible
    // part may move by up to half a pixel.
    const double oneEndNear = 1.0 / 32;
    const double bothEndsFar = 0.5 + oneEndNear;
    const double far = 3e9;
    const QPointF centre(150, 100);
    for (const QPointF step : {QPointF(3, 1), QPointF(1, 3), QPointF(-1, 3), QPointF(-3, 1), QPointF(-3, -1),
                               QPointF(-1, -3), QPointF(1, -3), QPointF(3, -1)}) {
        QTest::addRow("towards (%g, %g), far end", step.x(), step.y())
            << Line(inWindow(centre), inWindow(centre + step * far)) << centre << step << oneEndNear;
        QTest::addRow("towards (%g, %g), far start", step.x(), step.y())
            << Line(inWindow(centre - step * far), inWindow(centre)) << centre << step << oneEndNear;
        QTest::addRow("towards (%g, %g), both ends far", step.x(), step.y())
            << Line(inWindow(centre - step * far), inWindow(centre + step * far)) << centre << step << bothEndsFar;
    }

    // Clamping x and y separately painted these with slope 1.
    QTest::newRow("(0, 0) to (1e10, 5e9) runs through (200, 100)")
        << Line(inWindow(QPointF(0, 0)), inWindow(QPointF(1e10, 5e9))) << QPointF(0, 0) << QPointF(2, 1) << oneEndNear;
    QTest::newRow("(10, 10) to (-3e9, -1.5e9) runs through (0, 5)")
        << Line(inWindow(QPointF(10, 10)), inWindow(QPointF(-3e9, -1.5e9))) << QPointF(10, 10)
        << QPointF(-3e9 - 10, -1.5e9 - 10) << oneEndNear;
    // Clamping brought this line onto the canvas.
    QTest::newRow("passing far from the canvas")
        << Line(inWindow(QPointF(-1e10, -3e9)), inWindow(QPointF(3e9, 1e10))) << QPointF(-1e10, -3e9)
        << QPointF(1, 1) << oneEndNear;
    QTest::newRow("wholly beyond int's range, on a straight line across the canvas")
        << Line(inWindow(centre + QPointF(3, 1) * 1e9), inWindow(centre + QPointF(3, 1) * 2e9)) << centre
        << QPointF(3, 1) << oneEndNear;
    // Cut at the whole pixel nearest to the crossing: the farther one would
    // move these lines half a pixel off along their whole visible parts.
    const std::pair<QPointF, QPointF> nearestCuts[] = {
        {QPointF(21, -2147483638.0), QPointF(510, 2147483647.0)},
        {QPointF(510, 2147483647.0), QPointF(21, -2147483638.0)},
        {QPointF(22, -2147483638.0), QPointF(511, 2147483647.0)},
        // The same mirrored, where the nearest pixel is the other neighbour.
        {QPointF(353, -2147483638.0), QPointF(-136, 2147483647.0)},
        {QPointF(-136, 2147483647.0), QPointF(353, -2147483638.0)},
        {QPointF(352, -2147483638.0), QPointF(-137, 2147483647.0)},
    };
    for (const auto& [start, end] : nearestCuts) {
        QTest::addRow("from (%.0f, %.0f) to (%.0f, %.0f), cut at the nearest pixel", start.x(), start.y(), end.x(),
                      end.y())
            << Line(Point(start.x(), start.y()), Point(end.x(), end.y())) << start - QPointF(origin) << end - start
            << oneEndNear;
    }
    // Ends whose difference overflows, and ends so far that doubles cannot
    // tell where the line crosses the canvas: an exact crossing can.
    QTest::newRow("largest doubles: the diagonal through the window's origin")
        << Line(Point(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()),
                Point(std::numeric_limits<double>::max(), std::numeric_limits<double>::max()))
        << QPointF(-origin) << QPointF(1, 1) << bothEndsFar;
    QTest::newRow("both ends near 2^1000, through the window's origin")
        << Line(Point(-0x3p1000, -0x1p1000), Point(0x3p1000, 0x1p1000)) << QPointF(-origin) << QPointF(3, 1)
        << bothEndsFar;
}

// In each column the line crosses (each row, for a steep line), the canvas
// paints one pixel that the line passes through, give or take the leeway,
// and beyond the line's ends none.
void tst_Draw::farLinesRunWhereTheyPoint()
{
    QFETCH(Line, line);
    QFETCH(QPointF, through);
    QFETCH(QPointF, direction);
    QFETCH(double, leeway);

    l = line;
    const QImage painted = grabCanvas(canvas);

    const bool flat = std::abs(direction.x()) >= std::abs(direction.y());
    const Qt::Orientation orientation = flat ? Qt::Horizontal : Qt::Vertical;
    const auto major = [&](QPointF p) { return static_cast<long double>(flat ? p.x() : p.y()); };
    const auto minor = [&](QPointF p) { return static_cast<long double>(flat ? p.y() : p.x()); };
    const long double slope = minor(direction) / major(direction);
    const auto runsAt = [&](long double along) { return minor(through) + (along - major(through)) * slope; };
    // The segment's extent along its major axis, in canvas coordinates.
    const QPointF canvasOrigin = canvas->mapToParent(QPointF(0, 0));
    const long double from = std::min(major(position(line.getP1())), major(position(line.getP2())))
        - major(canvasOrigin);
    const long double to = std::max(major(position(line.getP1())), major(position(line.getP2())))
        - major(canvasOrigin);
    const int length = flat ? canvas->width() : canvas->height();
    const int across = flat ? canvas->height() : canvas->width();

    for (int at = 0; at < length; ++at) {
        const QList<int> black = blackAcross(painted, orientation, at);
        const long double start = std::max<long double>(at, from);
        const long double end = std::min<long double>(at + 1, to);
        // Columns are half open: a line ending at a column's left edge ends in it.
        if (start > end || start >= at + 1) {
            QVERIFY2(black.isEmpty(), qPrintable(QStringLiteral("%1 pixels painted at %2, beyond the line's ends")
                                                     .arg(black.size())
                                                     .arg(at)));
            continue;
        }
        const long double lowest = std::min(runsAt(start), runsAt(end)) - leeway;
        const long double highest = std::max(runsAt(start), runsAt(end)) + leeway;
        // The pixels the line passes through here, each one unit wide.
        const long double first = std::ceil(lowest) - 1;
        const long double last = std::floor(highest);
        const QString where = QStringLiteral("at %1 the line runs from %2 to %3, painted at %4")
                                  .arg(at)
                                  .arg(static_cast<double>(runsAt(start)))
                                  .arg(static_cast<double>(runsAt(end)))
                                  .arg(black.isEmpty() ? QStringLiteral("none") : QString::number(black.first()));
        QVERIFY2(black.size() <= 1, qPrintable(where));
        if (first >= 0 && last < across)
            QVERIFY2(black.size() == 1, qPrintable(where));
        if (!black.isEmpty())
            QVERIFY2(black.first() >= first && black.first() <= last, qPrintable(where));
    }
}

namespace {

// The centres of the pixels that differ between two images of one size.
QList<QPointF> differingPixels(const QImage& image, const QImage& from)
{
    QList<QPointF> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != from.pixel(x, y))
                pixels.append(QPointF(x + 0.5, y + 0.5));
        }
    }
    return pixels;
}

QImage blank(const QWidget* canvas)
{
    return referenceCanvas(canvas, std::nullopt, std::nullopt);
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// How far p lies from the segment from a to b.
double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
    return distance(p, a + t * ab);
}

} // namespace

// Painting before the window hands over its model must be harmless.
void tst_Draw::paintsNothingBeforeTheModelIsSet()
{
    QWidget parent;
    draw bare(&parent);
    bare.resize(50, 40);
    QCOMPARE(grabCanvas(&bare), referenceCanvas(&bare, std::nullopt, std::nullopt));
}

void tst_Draw::arrowheadShowsTheDirection_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<MaybeLine>("expectedLine");
    QTest::addColumn<MaybePoint>("tip");
    QTest::addColumn<QPointF>("direction");

    // In canvas coordinates, like the expectations.
    const QPoint centre(150, 100);
    for (const QPoint step : {QPoint(3, 1), QPoint(1, 3), QPoint(-1, 3), QPoint(-3, 1), QPoint(-3, -1),
                              QPoint(-1, -3), QPoint(1, -3), QPoint(3, -1)}) {
        const QLine drawn(centre - step * 20, centre + step * 20);
        QTest::addRow("towards (%d, %d)", step.x(), step.y())
            << Line(inWindow(drawn.p1()), inWindow(drawn.p2())) << MaybeLine(drawn) << MaybePoint(drawn.p2())
            << QPointF(step);
    }
    QTest::newRow("end on the canvas's last pixel")
        << Line(inWindow(QPointF(250, 150)), inWindow(QPointF(299, 199))) << MaybeLine(QLine(250, 150, 299, 199))
        << MaybePoint(QPoint(299, 199)) << QPointF(1, 1);
    // Its painted ends lie further apart than int reaches.
    QTest::newRow("start far beyond int's range") << Line(inWindow(QPointF(150 - 3e9, 100)), inWindow(centre))
                                                  << MaybeLine() << MaybePoint(centre) << QPointF(1, 0);

    const QPointF none;
    QTest::newRow("zero length: no direction")
        << Line(inWindow(centre), inWindow(centre)) << MaybeLine(QLine(centre, centre)) << MaybePoint() << none;
    QTest::newRow("fresh line: no direction")
        << Line() << MaybeLine(QLine(-origin, -origin)) << MaybePoint() << none;
    QTest::newRow("shorter than a pixel: no direction on the screen")
        << Line(inWindow(QPointF(100.2, 50)), inWindow(QPointF(100.7, 50.9))) << MaybeLine(QLine(100, 50, 100, 50))
        << MaybePoint() << none;
    QTest::newRow("end off the canvas")
        << Line(inWindow(centre), inWindow(QPointF(400, 100))) << MaybeLine(QLine(centre, QPoint(400, 100)))
        << MaybePoint() << none;
    QTest::newRow("end just off the canvas's corner")
        << Line(inWindow(centre), inWindow(QPointF(300, 200))) << MaybeLine(QLine(centre, QPoint(300, 200)))
        << MaybePoint() << none;
    QTest::newRow("end far beyond int's range")
        << Line(inWindow(centre), inWindow(QPointF(150 + 3e9, 100))) << MaybeLine() << MaybePoint() << none;
}

// A small arrowhead, beside the line and never over it, points along the line
// at its end, where that end is on the canvas.
void tst_Draw::arrowheadShowsTheDirection()
{
    QFETCH(Line, line);
    QFETCH(MaybeLine, expectedLine);
    QFETCH(MaybePoint, tip);
    QFETCH(QPointF, direction);

    l = line;
    if (expectedLine)
        QCOMPARE(grabCanvas(canvas), referenceCanvas(canvas, QPoint(-10, -10) - origin, expectedLine));
    const QList<QPointF> head = differingPixels(grabAdditions(canvas), blank(canvas));
    if (!tip) {
        QCOMPARE(head.size(), 0);
        return;
    }

    QVERIFY2(head.size() >= 10, qPrintable(QStringLiteral("%1 pixels of arrowhead").arg(head.size())));
    const QPointF end = QPointF(*tip) + QPointF(0.5, 0.5);
    const QPointF along = direction / std::hypot(direction.x(), direction.y());
    QPointF centroid;
    for (const QPointF pixel : head) {
        QVERIFY2(distance(pixel, end) <= draw::arrowheadLength + 1,
                 qPrintable(QStringLiteral("arrowhead pixel at (%1, %2)").arg(pixel.x()).arg(pixel.y())));
        centroid += pixel / head.size();
    }
    // Behind the tip, on the line, so that it points the line's way.
    const QPointF offset = centroid - end;
    QVERIFY(QPointF::dotProduct(offset, along) < -draw::arrowheadLength / 3.0);
    QVERIFY(std::abs(offset.x() * along.y() - offset.y() * along.x()) < 1);
}

// While a line is dragged it shows in place of the model's line, and the
// line comes back when the drag ends.
void tst_Draw::draggedLineTakesTheLinesPlace()
{
    p = inWindow(QPointF(120, 80));
    l = Line(inWindow(QPointF(60, 60)), inWindow(QPointF(200, 150)));
    const QLine dragged(50, 150, 250, 40);
    canvas->setPreview(dragged.translated(origin));

    QCOMPARE(grabCanvas(canvas), referenceCanvas(canvas, QPoint(120, 80), std::nullopt));
    const QList<QPointF> shown = differingPixels(grabAdditions(canvas), blank(canvas));
    const QPointF start = QPointF(dragged.p1()) + QPointF(0.5, 0.5);
    const QPointF end = QPointF(dragged.p2()) + QPointF(0.5, 0.5);
    const double length = distance(start, end);
    // A dashed line, with its arrowhead at the pointer.
    QVERIFY2(shown.size() > length / 3, qPrintable(QString::number(shown.size())));
    int nearStart = 0;
    int nearEnd = 0;
    for (const QPointF pixel : shown) {
        QVERIFY(distanceToSegment(pixel, start, end) <= 4.5);
        nearStart += distance(pixel, start) <= 2;
        nearEnd += distance(pixel, end) <= draw::arrowheadLength;
    }
    QVERIFY(nearStart > 0);
    QVERIFY(nearEnd >= 10);

    canvas->setPreview(std::nullopt);
    QCOMPARE(grabCanvas(canvas), referenceCanvas(canvas, QPoint(120, 80), QLine(60, 60, 200, 150)));
}

void tst_Draw::keyboardCursorLeavesItsPixelFree()
{
    p = inWindow(QPointF(100, 100));
    const QPoint at(100, 100);
    canvas->setKeyboardCursor(at + origin);

    QCOMPARE(grabCanvas(canvas), referenceCanvas(canvas, at, QLine(-origin, -origin)));
    const QList<QPointF> cursor = differingPixels(grabAdditions(canvas), blank(canvas));
    QVERIFY(cursor.size() >= 8);
    for (const QPointF pixel : cursor) {
        const QPointF offset = pixel - QPointF(at) - QPointF(0.5, 0.5);
        QVERIFY(std::max(std::abs(offset.x()), std::abs(offset.y())) <= 7);
        QVERIFY(std::max(std::abs(offset.x()), std::abs(offset.y())) >= 2);
    }

    canvas->setKeyboardCursor(std::nullopt);
    QCOMPARE(grabAdditions(canvas), blank(canvas));
}

void tst_Draw::reportsTypedPositionsOffTheCanvas_data()
{
    QTest::addColumn<Point>("point");
    QTest::addColumn<Line>("line");
    QTest::addColumn<draw::Positions>("reported");
    QTest::addColumn<Points>("markers");

    // Markers in canvas coordinates: just inside the edge, towards the position.
    const double huge = 1e300;
    const draw::Positions all = draw::PointPosition | draw::LineStart | draw::LineEnd;
    const Line onCanvas(inWindow(QPointF(60, 70)), inWindow(QPointF(90, 150)));
    QTest::newRow("point far to the right") << Point(huge, 80 + origin.y()) << onCanvas << all
                                            << Points{QPoint(293, 80)};
    QTest::newRow("point just above the top-left corner")
        << inWindow(QPointF(-1, -1)) << onCanvas << draw::Positions(draw::PointPosition) << Points{QPoint(6, 6)};
    QTest::newRow("line across the canvas, both ends off it")
        << inWindow(QPointF(100, 50)) << Line(inWindow(QPointF(150, -40)), inWindow(QPointF(150, 400))) << all
        << Points{QPoint(150, 6), QPoint(150, 193)};
    QTest::newRow("all three far to the left")
        << Point(-huge, 50 + origin.y()) << Line(Point(-3e9, 10 + origin.y()), Point(-huge, -huge)) << all
        << Points{QPoint(6, 50), QPoint(6, 10), QPoint(6, 6)};
    QTest::newRow("on the canvas: nothing to report") << inWindow(QPointF(100, 50)) << onCanvas << all << Points();
    QTest::newRow("off the canvas, not reported")
        << Point(huge, 80) << Line(Point(-huge, 0), Point(huge, 0)) << draw::Positions() << Points();
    QTest::newRow("only what is reported")
        << Point(huge, 80 + origin.y()) << Line(inWindow(QPointF(150, -40)), inWindow(QPointF(150, 400)))
        << draw::Positions(draw::LineEnd) << Points{QPoint(150, 193)};
}

// Each reported position off the canvas has a marker at the edge towards it,
// and a line of text in the bottom-left corner; the mark and the line stay
// as they are.
void tst_Draw::reportsTypedPositionsOffTheCanvas()
{
    QFETCH(Point, point);
    QFETCH(Line, line);
    QFETCH(draw::Positions, reported);
    QFETCH(Points, markers);

    p = point;
    l = line;
    const QImage shapes = grabCanvas(canvas);
    const QImage unreported = grabAdditions(canvas);
    canvas->setReportedOffCanvas(reported);
    QCOMPARE(grabCanvas(canvas), shapes);
    const QList<QPointF> added = differingPixels(grabAdditions(canvas), unreported);
    if (markers.isEmpty()) {
        QCOMPARE(added.size(), 0);
        return;
    }

    const int lineSpacing = QFontMetrics(canvas->font()).lineSpacing();
    const QRect notices(0, canvas->height() - 4 - int(markers.size()) * lineSpacing, canvas->width(),
                        int(markers.size()) * lineSpacing + 4);
    QRectF text;
    for (const QPointF pixel : added) {
        const auto marker = std::find_if(markers.begin(), markers.end(), [&](QPoint m) {
            return distance(pixel, QPointF(m) + QPointF(0.5, 0.5)) <= 6;
        });
        if (marker != markers.end())
            continue;
        QVERIFY2(notices.contains(pixel.toPoint()),
                 qPrintable(QStringLiteral("painted at (%1, %2)").arg(pixel.x()).arg(pixel.y())));
        text |= QRectF(pixel, QSizeF(1, 1));
    }
    for (const QPoint marker : markers) {
        QVERIFY2(std::any_of(added.begin(), added.end(),
                             [&](QPointF pixel) { return distance(pixel, QPointF(marker) + QPointF(0.5, 0.5)) <= 3; }),
                 qPrintable(QStringLiteral("no marker at (%1, %2)").arg(marker.x()).arg(marker.y())));
    }
    // One line of text for each position.
    QVERIFY2(text.height() > (markers.size() - 1) * lineSpacing, qPrintable(QString::number(text.height())));
}

QTEST_MAIN(tst_Draw)
#include "tst_draw.moc"
