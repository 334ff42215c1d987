#include "analysis.h"

#include "exactside.h"
#include "querysets.h"

#include <QTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using QuerySet = std::vector<SideQuery>;
Q_DECLARE_METATYPE(SideQuery)
Q_DECLARE_METATYPE(QuerySet)

namespace {

std::uint64_t testSeed()
{
    bool ok = false;
    const std::uint64_t fromEnvironment = qEnvironmentVariable("ORVETTA_TEST_SEED").toULongLong(&ok);
    return ok ? fromEnvironment : 20261221;
}

SideQuery reversed(const SideQuery& q)
{
    return {q.px, q.py, q.bx, q.by, q.ax, q.ay};
}

// Points exactly on lines whose coordinates lie in different binades, so that
// every difference the determinant starts from is rounded: a lies in
// [0.5, 1), p and b in [16, 64). Coordinates are integers in units of 2^-53,
// where [0.5, 1) holds every integer, [16, 32) the multiples of 32 and
// [32, 64) those of 64; with p - a = k d and b - p = m d, and both p and m
// multiples of 64, all of them are doubles.
QuerySet collinearWithRoundedDifferences(std::size_t count, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    const auto uniform = [&random](std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(high - low));
    };
    const std::int64_t half = std::int64_t(1) << 52; // 0.5 in units of 2^-53
    const auto toDouble = [](std::int64_t units) { return std::ldexp(static_cast<double>(units), -53); };

    QuerySet queries;
    while (queries.size() < count) {
        const std::int64_t k = uniform(32, 1024);
        std::int64_t a[2], d[2], p[2];
        for (int axis = 0; axis < 2; ++axis) {
            p[axis] = 64 * uniform(32 * half / 64, 64 * half / 64);
            d[axis] = uniform((p[axis] - 2 * half) / k + 1, (p[axis] - half) / k + 1);
            a[axis] = p[axis] - k * d[axis];
        }
        const std::int64_t room = (128 * half - std::max(p[0], p[1])) / std::max(d[0], d[1]);
        if (room < 64)
            continue;
        const std::int64_t m = 64 * uniform(1, room / 64 + 1);
        queries.push_back({toDouble(p[0]), toDouble(p[1]), toDouble(a[0]), toDouble(a[1]),
                           toDouble(p[0] + m * d[0]), toDouble(p[1] + m * d[1])});
    }
    return queries;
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

    // Where doubles alone fail: the products overflow to inf - inf = NaN, or
    // underflow to zero, although the point lies clearly off the line.
    QTest::newRow("far off the line, products overflow") << SideQuery{2e300, 1e300, 0, 0, 1e300, 1e300} << 1;
    QTest::newRow("far off the line, products underflow") << SideQuery{1e-200, 2e-200, 0, 0, 1e-200, 1e-200} << 0;
    QTest::newRow("largest doubles, exactly on the line")
        << SideQuery{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                     -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 0, 0}
        << -1;
    QTest::newRow("smallest subnormals") << SideQuery{0x1p-1074, 0x1p-1073, 0, 0, 0x1p-1073, 0} << 0;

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

    // With the grid point p and the line (12, 12) -> (24, 24) the exact
    // determinant is 12 (i - j) 2^-53; plain doubles then answer many points
    // "on the line". With the grid point starting the line towards (24, 24)
    // and the point at (12, 12), as in Kettner et al.'s example, it is
    // 12 (j - i) 2^-53, and plain doubles put hundreds on the wrong side.
    QTest::newRow("grid point against the line") << false << 1;
    QTest::newRow("line starting at the grid point") << true << 0;
}

// Answers known without any big-number arithmetic.
void tst_Analysis::kettnerGrid()
{
    QFETCH(bool, gridPointStartsTheLine);
    QFETCH(int, sideWhereRowExceedsColumn);

    int wrong = 0;
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j) {
            const double x = 0.5 + i * 0x1p-53;
            const double y = 0.5 + j * 0x1p-53;
            const SideQuery q = gridPointStartsTheLine ? SideQuery{12, 12, x, y, 24, 24}
                                                       : SideQuery{x, y, 12, 12, 24, 24};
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

    const std::size_t count = 50000;
    QTest::newRow("window integers") << windowIntegerQueries(count, seed);
    QTest::newRow("unit doubles") << unitDoubleQueries(count, seed);
    QTest::newRow("any finite bit pattern") << finiteBitPatternQueries(count, seed);
    QTest::newRow("near-degenerate grid") << nearDegenerateGrid();
    QTest::newRow("on lines near 1e300") << pointsOnLines(count, seed, Magnitude::Huge);
    QTest::newRow("on lines near 1e-310") << pointsOnLines(count, seed, Magnitude::Subnormal);
    QTest::newRow("one ulp off lines near 1e300") << pointsOneUlpOffLines(count, seed, Magnitude::Huge);
    QTest::newRow("one ulp off lines near 1e-310") << pointsOneUlpOffLines(count, seed, Magnitude::Subnormal);

    QuerySet nudged = collinearWithRoundedDifferences(count, seed);
    QVERIFY(std::all_of(nudged.begin(), nudged.end(), [](const SideQuery& q) { return exactPointLine(q) == -1; }));
    QTest::newRow("on lines, rounded differences") << nudged;
    for (SideQuery& q : nudged)
        q.px = std::nextafter(q.px, 0.0);
    QTest::newRow("one ulp off lines, rounded differences") << nudged;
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
