#include "analysis.h"

#include "exactside.h"
#include "querysets.h"

#include <QTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using QuerySet = std::vector<SideQuery>;
Q_DECLARE_METATYPE(SideQuery)
Q_DECLARE_METATYPE(QuerySet)

namespace {

std::uint64_t testSeed()
{
    bool ok = false;
    const std::uint64_t fromEnvironment = qEnvironmentVariable("ORVETTA_TEST_SEED").toULongLong(&ok);
    return ok ? fromEnvironment : querySetSeed;
}

SideQuery reversed(const SideQuery& q)
{
    return {q.px, q.py, q.bx, q.by, q.ax, q.ay};
}

// The answer for the same point and the line reversed: left and right swap.
int otherSide(int side)
{
    return side == -1 ? -1 : 1 - side;
}

} // namespace

class tst_Analysis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void side_data();
    void side();
    void argumentsStayUnchanged();
    void kettnerGrid_data();
    void kettnerGrid();
    void matchesExactOracle_data();
    void matchesExactOracle();

private:
    std::uint64_t seed = testSeed();
};

void tst_Analysis::initTestCase()
{
    qInfo("random query sets use seed %llu (set ORVETTA_TEST_SEED to change it)",
          static_cast<unsigned long long>(seed));
}

void tst_Analysis::side_data()
{
    QTest::addColumn<SideQuery>("query");
    QTest::addColumn<int>("expected");

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // SideQuery is {px, py, ax, ay, bx, by}: the point, then the line a -> b.
    QTest::newRow("above a line pointing right is left") << SideQuery{5, -5, 0, 0, 10, 0} << 1;
    QTest::newRow("below a line pointing right is right") << SideQuery{5, 5, 0, 0, 10, 0} << 0;
    QTest::newRow("reversed line swaps the sides") << SideQuery{5, -5, 10, 0, 0, 0} << 0;
    QTest::newRow("slanted line") << SideQuery{30, 20, 20, 40, 60, 20} << 1;
    QTest::newRow("window example, left") << SideQuery{150, 100, 100, 200, 300, 100} << 1;
    QTest::newRow("window example, right") << SideQuery{250, 250, 100, 200, 300, 100} << 0;
    QTest::newRow("beyond the segment, on the line") << SideQuery{20, 20, 0, 0, 10, 10} << -1;
    QTest::newRow("before the segment, on the line") << SideQuery{-7, -7, 0, 0, 10, 10} << -1;
    QTest::newRow("at the start point") << SideQuery{100, 200, 100, 200, 300, 100} << -1;
    QTest::newRow("at the end point") << SideQuery{300, 100, 100, 200, 300, 100} << -1;
    QTest::newRow("zero-length line") << SideQuery{5, -5, 3, 3, 3, 3} << -1;
    QTest::newRow("fresh point and fresh line") << SideQuery{-10, -10, 0, 0, 0, 0} << -1;
    QTest::newRow("point at the origin, fresh line") << SideQuery{0, 0, 0, 0, 0, 0} << -1;
    QTest::newRow("all zeros of both signs") << SideQuery{-0.0, 0, 0, -0.0, -0.0, -0.0} << -1;

    // Where doubles alone fail: the products overflow to inf - inf = NaN, or
    // underflow to zero, although the point lies clearly off the line.
    QTest::newRow("far off the line, products overflow") << SideQuery{2e300, 1e300, 0, 0, 1e300, 1e300} << 1;
    QTest::newRow("far off the line, products underflow") << SideQuery{1e-200, 2e-200, 0, 0, 1e-200, 1e-200} << 0;
    QTest::newRow("largest doubles, exactly on the line")
        << SideQuery{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                     -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 0, 0}
        << -1;
    QTest::newRow("smallest subnormals") << SideQuery{0x1p-1074, 0x1p-1073, 0, 0, 0x1p-1073, 0} << 0;
    // Near 2^-512 the products fall into the subnormals, rounded to steps of
    // 2^-1074 whatever their size: a filter bound relative to them alone
    // took this point for left.
    QTest::newRow("products rounded as subnormals, nearly on the line")
        << SideQuery{0x1.69929de97aec3p-512, -0x1.7b12edca19f5fp-514, 0x1.8cda5e4a7fe24p-513,
                     -0x1.eb2433f31ab57p-556, -0x1.47f421df27679p-551, 0x1.cd0c68733bc7bp-514}
        << 0;
    // Consecutive Fibonacci numbers make px by - bx py = 1 exactly, and the
    // terms with ay = -2^-51, 2^102 smaller in scale, outweigh it: the
    // determinant is 1 - 2^-51 F(76), about -0.52. Products of coordinates
    // that far apart may not be taken apart.
    QTest::newRow("small products outweigh the cancelled large ones")
        << SideQuery{5527939700884757, 3416454622906707, 0, -0x1p-51, 8944394323791464, 5527939700884757} << 0;
    // The two products px by and px ay are 2^21 apart in scale and both near
    // 2^106 in their integer parts: their sum needs more than 127 bits.
    QTest::newRow("products too far apart for one 128-bit sum")
        << SideQuery{0x1.fffffffffffffp+1000, 0, 0, -0x1.fffffffffffffp+80, 0, 0x1.fffffffffffffp+101} << 1;

    // Non-finite input keeps the plain double determinant.
    QTest::newRow("NaN coordinate") << SideQuery{nan, 0, 0, 0, 10, 0} << -1;
    QTest::newRow("infinite point, determinant +inf") << SideQuery{inf, 0, 0, 0, 1, 1} << 1;
    QTest::newRow("infinite point, determinant -inf") << SideQuery{0, inf, 0, 0, 1, 1} << 0;
    QTest::newRow("infinite point, determinant NaN") << SideQuery{inf, inf, 0, 0, 1, 1} << -1;
    QTest::newRow("infinite endpoint") << SideQuery{1, -1, 0, 0, inf, 0} << 1;
}

void tst_Analysis::side()
{
    QFETCH(SideQuery, query);
    QFETCH(int, expected);

    QCOMPARE(analyze(query), expected);
    // Exactly, the determinant changes sign with the line's direction; the
    // plain doubles for non-finite input need not.
    if (isFinite(query))
        QCOMPARE(analyze(reversed(query)), otherSide(expected));
}

void tst_Analysis::argumentsStayUnchanged()
{
    const SideQuery hard{0.5 + 0x1p-53, 0.5, 12, 12, 24, 24};
    Point p(hard.px, hard.py);
    Line l(Point(hard.ax, hard.ay), Point(hard.bx, hard.by));
    Analysis a;
    QCOMPARE(a.PointLine(p, l), 1);
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    QCOMPARE(bits(p.getX()), bits(hard.px));
    QCOMPARE(bits(p.getY()), bits(hard.py));
    QCOMPARE(bits(l.getP1().getX()), bits(hard.ax));
    QCOMPARE(bits(l.getP1().getY()), bits(hard.ay));
    QCOMPARE(bits(l.getP2().getX()), bits(hard.bx));
    QCOMPARE(bits(l.getP2().getY()), bits(hard.by));
}

void tst_Analysis::kettnerGrid_data()
{
    QTest::addColumn<bool>("gridPointStartsTheLine");
    QTest::addColumn<int>("sideWhereRowExceedsColumn");
    QTest::addColumn<int>("scaleExponent");

    // With the grid point p and the line (12, 12) -> (24, 24) the exact
    // determinant is 12 (i - j) 2^-53; plain doubles then answer many points
    // "on the line". With the grid point starting the line towards (24, 24)
    // and the point at (12, 12), as in Kettner et al.'s example, it is
    // 12 (j - i) 2^-53, and plain doubles put hundreds on the wrong side.
    // Scaled by 2^1000 every product overflows, by 2^-1000 every one
    // underflows to zero; the answers stay.
    for (const int scaleExponent : {0, -1000, 1000}) {
        const QByteArray scale = scaleExponent == 0 ? QByteArray() : " at 2^" + QByteArray::number(scaleExponent);
        QTest::newRow("grid point against the line" + scale) << false << 1 << scaleExponent;
        QTest::newRow("line starting at the grid point" + scale) << true << 0 << scaleExponent;
    }
}

// Answers known without any big-number arithmetic.
void tst_Analysis::kettnerGrid()
{
    QFETCH(bool, gridPointStartsTheLine);
    QFETCH(int, sideWhereRowExceedsColumn);
    QFETCH(int, scaleExponent);

    const double unit = std::ldexp(1.0, scaleExponent);
    int wrong = 0;
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j) {
            const double x = (0.5 + i * 0x1p-53) * unit;
            const double y = (0.5 + j * 0x1p-53) * unit;
            const SideQuery q = gridPointStartsTheLine ? SideQuery{12 * unit, 12 * unit, x, y, 24 * unit, 24 * unit}
                                                       : SideQuery{x, y, 12 * unit, 12 * unit, 24 * unit, 24 * unit};
            const int expected = i == j ? -1
                : i > j                 ? sideWhereRowExceedsColumn
                                        : otherSide(sideWhereRowExceedsColumn);
            if (analyze(q) != expected && wrong++ == 0)
                qWarning("first wrong answer: %s", describe(q).c_str());
        }
    }
    QCOMPARE(wrong, 0);
}

void tst_Analysis::matchesExactOracle_data()
{
    QTest::addColumn<QuerySet>("queries");
    for (const NamedQuerySet& set : namedQuerySets())
        QTest::newRow(set.name) << set.make(querySetSize, seed);
}

// Every answer against an independent exact evaluation, and the same query
// with the line reversed, which must swap left and right.
void tst_Analysis::matchesExactOracle()
{
    QFETCH(QuerySet, queries);

    int wrong = 0;
    for (const SideQuery& q : queries) {
        const int expected = exactPointLine(q);
        if ((analyze(q) != expected || analyze(reversed(q)) != otherSide(expected)) && wrong++ == 0)
            qWarning("first wrong answer: %s, expected %d", describe(q).c_str(), expected);
    }
    QCOMPARE(wrong, 0);
}

QTEST_APPLESS_MAIN(tst_Analysis)
#include "tst_analysis.moc"
