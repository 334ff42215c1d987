#include "draw.h"

#include "canvasreference.h"
#include "line.h"
#include "point.h"

#include <QApplication>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

using MaybePoint = std::optional<QPoint>;
using MaybeLine = std::optional<QLine>;
Q_DECLARE_METATYPE(MaybePoint)
Q_DECLARE_METATYPE(MaybeLine)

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

// Painting before the window hands over its model must be harmless.
void tst_Draw::paintsNothingBeforeTheModelIsSet()
{
    QWidget parent;
    draw bare(&parent);
    bare.resize(50, 40);
    QCOMPARE(grabCanvas(&bare), referenceCanvas(&bare, std::nullopt, std::nullopt));
}

QTEST_MAIN(tst_Draw)
#include "tst_draw.moc"
