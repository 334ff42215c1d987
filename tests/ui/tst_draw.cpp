#include "draw.h"

#include "canvasreference.h"
#include "line.h"
#include "point.h"

#include <QTest>

#include <limits>
#include <memory>
#include <optional>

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
    void paintsNothingBeforeTheModelIsSet();

private:
    // The canvas sits inside a parent window, off the parent's origin, as it
    // does in the application; the offset is deliberately not the form's 11.
    static constexpr QPoint origin{37, 23};
    std::unique_ptr<QWidget> window;
    draw* canvas = nullptr;
    Point p;
    Line l;
};

void tst_Draw::init()
{
    window = std::make_unique<QWidget>();
    window->resize(320, 240);
    canvas = new draw(window.get());
    canvas->setGeometry(QRect(origin, QSize(200, 150)));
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
    const int intMax = std::numeric_limits<int>::max();
    const int intMin = std::numeric_limits<int>::min();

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

    // Beyond what paints safely a coordinate saturates, so the visible part
    // of a far-reaching line stays where it belongs.
    const QPoint lineStart = QPoint(60, 70) - origin;
    QTest::newRow("huge coordinates saturate")
        << Point(huge, huge) << Line(Point(60, 70), Point(huge, 70))
        << MaybePoint(QPoint(intMax - 5, intMax - 5))
        << MaybeLine(QLine(lineStart, QPoint(intMax - 5, lineStart.y())));
    QTest::newRow("huge negative coordinates saturate")
        << Point(-huge, 80) << Line(Point(-huge, -huge), Point(60, 70))
        << MaybePoint(QPoint(intMin, 80 - origin.y())) << MaybeLine(QLine(QPoint(intMin, intMin), lineStart));
    QTest::newRow("largest doubles saturate")
        << Point(std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest())
        << Line(Point(60, 70), Point(std::numeric_limits<double>::lowest(), 70))
        << MaybePoint(QPoint(intMax - 5, intMin)) << MaybeLine(QLine(lineStart, QPoint(intMin, lineStart.y())));
    QTest::newRow("just inside int's range is kept")
        << Point(-2147483000.0, 100) << Line(Point(60, 70), Point(2147483000.0, 2147483000.0))
        << MaybePoint(QPoint(-2147483000 - origin.x(), 100 - origin.y()))
        << MaybeLine(QLine(lineStart, QPoint(2147483000 - origin.x(), 2147483000 - origin.y())));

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
