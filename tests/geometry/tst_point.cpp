/*
 * Checks that a point keeps its two coordinates exactly as given and that copies of it are
 * independent. One table of x and y values drives the storage test, through the constructor and
 * then through the setters; the other tests use fixed small numbers. Each test makes its own
 * points, so they can run in any order.
 */
#include "point.h"

#include <QTest>

#include <bit>
#include <cstdint>
#include <limits>

class tst_Point : public QObject
{
    Q_OBJECT

private slots:
    void defaultLiesLeftOfAndAboveTheCanvas();
    void storesAnyDoubleUnchanged_data();
    void storesAnyDoubleUnchanged();
    void assignmentReturnsACopy();
    void copyIsIndependent();
};

void tst_Point::defaultLiesLeftOfAndAboveTheCanvas()
{
    Point p;
    QCOMPARE(p.getX(), -10.0);
    QCOMPARE(p.getY(), -10.0);
}

void tst_Point::storesAnyDoubleUnchanged_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");

    using limits = std::numeric_limits<double>;
    QTest::newRow("mouse position") << 100.0 << 50.0;
    QTest::newRow("fractional, negative") << -2.9 << 2.9;
    QTest::newRow("negative zero") << -0.0 << 0.0;
    // Storing through a float would turn these into zeros, and the next row into infinities.
    QTest::newRow("subnormal") << limits::denorm_min() << -limits::denorm_min();
    QTest::newRow("largest finite") << limits::max() << limits::lowest();
    QTest::newRow("infinities") << limits::infinity() << -limits::infinity();
    QTest::newRow("not a number") << limits::quiet_NaN() << 1.0;
}

// Bit for bit, so that neither the sign of zero nor a NaN is normalised away.
void tst_Point::storesAnyDoubleUnchanged()
{
    QFETCH(double, x);
    QFETCH(double, y);
    // QCOMPARE on doubles allows a small relative difference and takes -0.0 for 0.0; the 64-bit
    // patterns tell them apart.
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };

    Point constructed(x, y);
    QCOMPARE(bits(constructed.getX()), bits(x));
    QCOMPARE(bits(constructed.getY()), bits(y));

    Point set;
    set.setX(x);
    QCOMPARE(bits(set.getX()), bits(x));
    // Still the default, so setX left y alone.
    QCOMPARE(set.getY(), -10.0);
    set.setY(y);
    QCOMPARE(bits(set.getY()), bits(y));
}

void tst_Point::assignmentReturnsACopy()
{
    Point target;
    // Initialising returned copies even from a reference, so the checks here cover only the
    // values.
    Point returned = (target = Point(3, 4));
    QCOMPARE(target.getX(), 3.0);
    QCOMPARE(target.getY(), 4.0);
    QCOMPARE(returned.getX(), 3.0);
    QCOMPARE(returned.getY(), 4.0);

    returned.setX(7);
    (target = Point(5, 6)).setY(8);
    // The setY(8) above worked on the assignment's result; had that been a reference to target, y
    // would now be 8.
    QCOMPARE(target.getX(), 5.0);
    QCOMPARE(target.getY(), 6.0);
}

void tst_Point::copyIsIndependent()
{
    Point original(1, 2);
    Point copy(original);
    copy.setX(9);
    QCOMPARE(original.getX(), 1.0);
    QCOMPARE(copy.getX(), 9.0);
    QCOMPARE(copy.getY(), 2.0);
}

QTEST_APPLESS_MAIN(tst_Point)
#include "tst_point.moc"
