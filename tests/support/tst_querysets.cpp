#include "exactside.h"
#include "querysets.h"

#include <QTest>

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <set>
#include <utility>

using Generator = std::vector<SideQuery> (*)(std::size_t, std::uint64_t);
using CoordinateCheck = bool (*)(double);
Q_DECLARE_METATYPE(Generator)
Q_DECLARE_METATYPE(CoordinateCheck)
Q_DECLARE_METATYPE(Magnitude)

class tst_QuerySets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oracleMatchesHandWorkedCases_data();
    void oracleMatchesHandWorkedCases();
    void oracleAgreesWithPlainFormulaOnSmallIntegers();
    void generatorsAreDeterministicWithoutRepeats_data();
    void generatorsAreDeterministicWithoutRepeats();
    void coordinatesStayInTheirRange_data();
    void coordinatesStayInTheirRange();
    void bitPatternsMixAllKindsOfFiniteDoubles();
    void gridHoldsDistinctPointsAroundItsLine_data();
    void gridHoldsDistinctPointsAroundItsLine();
    void oracleSplitsGridAtTheDiagonal_data();
    void oracleSplitsGridAtTheDiagonal();
    void plainFormulaMisjudgesManyGridPoints();
    void onLineSetsLieExactlyOnTheirLines_data();
    void onLineSetsLieExactlyOnTheirLines();
    void oneUlpOffSetsLieJustOffTheirLines_data();
    void oneUlpOffSetsLieJustOffTheirLines();
    void roundedDifferenceSetsRoundTheirDifferences_data();
    void roundedDifferenceSetsRoundTheirDifferences();
    void underflowingSetsUnderflowInThePlainProducts();
    void wideSpanSetLiesOnLinesAcrossBinades();
    void farthestRoundedOnLinesKeepsTheWorstRounded();
};

namespace {

constexpr std::uint64_t seed = 0x0e7e77a5eedull;
// The size the benchmarks time, so that the promises hold for what they time.
constexpr std::size_t setSize = 65536;

using limits = std::numeric_limits<double>;
using QueryBits = std::array<std::uint64_t, 6>;

QueryBits bitsOf(const SideQuery& q)
{
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return {bits(q.px), bits(q.py), bits(q.ax), bits(q.ay), bits(q.bx), bits(q.by)};
}

std::array<double, 6> coordinatesOf(const SideQuery& q)
{
    return {q.px, q.py, q.ax, q.ay, q.bx, q.by};
}

std::size_t distinctCount(const std::vector<SideQuery>& queries)
{
    std::set<QueryBits> distinct;
    for (const SideQuery& q : queries)
        distinct.insert(bitsOf(q));
    return distinct.size();
}

bool sameBits(const std::vector<SideQuery>& left, const std::vector<SideQuery>& right)
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](const SideQuery& l, const SideQuery& r) {
                          return bitsOf(l) == bitsOf(r);
                      });
}

// Describes the first query for which rule(index) fails; empty when none does.
// Formatting only the culprit keeps checks over large sets fast.
template <typename Rule>
QString firstBreaking(const std::vector<SideQuery>& queries, Rule rule)
{
    for (std::size_t i = 0; i < queries.size(); ++i) {
        if (!rule(i))
            return QString::fromStdString(describe(queries[i]));
    }
    return {};
}

bool isWindowInteger(double v)
{
    return v == std::floor(v) && v >= -100 && v < 4000;
}

bool isUnitDouble(double v)
{
    return v >= -1 && v < 1;
}

bool isFiniteCoordinate(double v)
{
    return std::isfinite(v);
}

bool hasMagnitude(double v, Magnitude magnitude)
{
    const double size = std::fabs(v);
    if (magnitude == Magnitude::Huge)
        return size >= 1e299 && size <= 1e301;
    return std::fpclassify(v) == FP_SUBNORMAL && size >= 1e-311 && size <= 1e-309;
}

bool isHuge(double v)
{
    return hasMagnitude(v, Magnitude::Huge);
}

bool isSubnormal(double v)
{
    return hasMagnitude(v, Magnitude::Subnormal);
}

// The exponent below which the rounded-difference set's plain products fall
// into the subnormals.
constexpr int underflowingScale = -520;

// Whether x - y in doubles differs from the exact difference.
bool roundsDifference(double x, double y)
{
    return mpq_class(x) - mpq_class(y) != mpq_class(x - y);
}

void addGridScaleRows()
{
    QTest::addColumn<int>("scaleExponent");
    QTest::newRow("unscaled") << 0;
    QTest::newRow("scaled by 2^-1000") << -1000;
    QTest::newRow("scaled by 2^1000") << 1000;
}

void addMagnitudeRows()
{
    QTest::addColumn<Magnitude>("magnitude");
    QTest::newRow("huge") << Magnitude::Huge;
    QTest::newRow("subnormal") << Magnitude::Subnormal;
}

} // namespace

void tst_QuerySets::initTestCase()
{
    qInfo("random query sets drawn with seed %#llx", static_cast<unsigned long long>(seed));
}

void tst_QuerySets::oracleMatchesHandWorkedCases_data()
{
    QTest::addColumn<double>("px");
    QTest::addColumn<double>("py");
    QTest::addColumn<double>("ax");
    QTest::addColumn<double>("ay");
    QTest::addColumn<double>("bx");
    QTest::addColumn<double>("by");
    QTest::addColumn<int>("exact");
    QTest::addColumn<int>("plain");

    const double inf = limits::infinity();
    const double nan = limits::quiet_NaN();
    const double max = limits::max();
    const double tiny = limits::denorm_min();

    // y grows downward, so a point with smaller y is above a rightward line: on its left.
    QTest::newRow("above a rightward line") << 5.0 << -5.0 << 0.0 << 0.0 << 10.0 << 0.0 << 1 << 1;
    QTest::newRow("below a rightward line") << 5.0 << 5.0 << 0.0 << 0.0 << 10.0 << 0.0 << 0 << 0;
    QTest::newRow("beyond the segment, on the line")
        << 20.0 << 20.0 << 0.0 << 0.0 << 10.0 << 10.0 << -1 << -1;
    QTest::newRow("at the start") << 3.0 << 4.0 << 3.0 << 4.0 << 7.0 << -1.0 << -1 << -1;
    QTest::newRow("line without direction") << 1.0 << 2.0 << 5.0 << 5.0 << 5.0 << 5.0 << -1 << -1;
    QTest::newRow("negative zero is zero") << -0.0 << 5.0 << 0.0 << 0.0 << 0.0 << 10.0 << -1 << -1;
    // 2^-53 is below half an ulp of 11.5, so both differences round to -11.5.
    QTest::newRow("one ulp past the diagonal in x")
        << 0.5 + 0x1p-53 << 0.5 << 12.0 << 12.0 << 24.0 << 24.0 << 1 << -1;
    QTest::newRow("products overflow")
        << 2e300 << 1e300 << 0.0 << 0.0 << 1e300 << 1e300 << 1 << -1;
    QTest::newRow("differences overflow") << max << -max << -max << -max << max << max << 1 << -1;
    QTest::newRow("products underflow")
        << 2 * tiny << tiny << 0.0 << 0.0 << tiny << tiny << 1 << -1;
    QTest::newRow("not a number") << nan << 0.0 << 0.0 << 0.0 << 1.0 << 1.0 << -1 << -1;
    QTest::newRow("infinitely far along x") << inf << 0.0 << 0.0 << 0.0 << 1.0 << 1.0 << 1 << 1;
    QTest::newRow("infinity minus infinity") << inf << inf << 0.0 << 0.0 << 1.0 << 1.0 << -1 << -1;
    QTest::newRow("line towards infinity") << 1.0 << 1.0 << 0.0 << 0.0 << inf << 0.0 << 0 << 0;
    QTest::newRow("zero times infinity") << 0.0 << 1.0 << 0.0 << 0.0 << 1.0 << inf << -1 << -1;
}

void tst_QuerySets::oracleMatchesHandWorkedCases()
{
    QFETCH(double, px);
    QFETCH(double, py);
    QFETCH(double, ax);
    QFETCH(double, ay);
    QFETCH(double, bx);
    QFETCH(double, by);
    QFETCH(int, exact);
    QFETCH(int, plain);

    const SideQuery q{px, py, ax, ay, bx, by};
    QCOMPARE(exactPointLine(q), exact);
    QCOMPARE(naivePointLine(q), plain);
}

// Window coordinates differ by less than 2^13, so the products stay below 2^26
// and the plain formula rounds nowhere.
void tst_QuerySets::oracleAgreesWithPlainFormulaOnSmallIntegers()
{
    const std::vector<SideQuery> queries = windowIntegerQueries(setSize, seed);
    const QString disagreement = firstBreaking(queries, [&](std::size_t i) {
        return exactPointLine(queries[i]) == naivePointLine(queries[i]);
    });
    QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
}

void tst_QuerySets::generatorsAreDeterministicWithoutRepeats_data()
{
    QTest::addColumn<Generator>("generate");

    QTest::newRow("window integers") << Generator(windowIntegerQueries);
    QTest::newRow("unit doubles") << Generator(unitDoubleQueries);
    QTest::newRow("finite bit patterns") << Generator(finiteBitPatternQueries);
    QTest::newRow("huge, on lines") << Generator([](std::size_t count, std::uint64_t s) {
        return pointsOnLines(count, s, Magnitude::Huge);
    });
    QTest::newRow("subnormal, on lines") << Generator([](std::size_t count, std::uint64_t s) {
        return pointsOnLines(count, s, Magnitude::Subnormal);
    });
    QTest::newRow("huge, one ulp off") << Generator([](std::size_t count, std::uint64_t s) {
        return pointsOneUlpOffLines(count, s, Magnitude::Huge);
    });
    QTest::newRow("subnormal, one ulp off") << Generator([](std::size_t count, std::uint64_t s) {
        return pointsOneUlpOffLines(count, s, Magnitude::Subnormal);
    });
    QTest::newRow("random huge") << Generator([](std::size_t count, std::uint64_t s) {
        return randomQueries(count, s, Magnitude::Huge);
    });
    QTest::newRow("random subnormal") << Generator([](std::size_t count, std::uint64_t s) {
        return randomQueries(count, s, Magnitude::Subnormal);
    });
    QTest::newRow("on lines, rounded differences") << Generator([](std::size_t count, std::uint64_t s) {
        return pointsOnLinesWithRoundedDifferences(count, s);
    });
    QTest::newRow("one ulp off, rounded differences") << Generator([](std::size_t count, std::uint64_t s) {
        return pointsOneUlpOffLinesWithRoundedDifferences(count, s);
    });
    QTest::newRow("on lines, underflowing products") << Generator([](std::size_t count, std::uint64_t s) {
        return pointsOnLinesWithRoundedDifferences(count, s, underflowingScale);
    });
    QTest::newRow("on lines across binades") << Generator(collinearAcrossBinades);
}

void tst_QuerySets::generatorsAreDeterministicWithoutRepeats()
{
    QFETCH(Generator, generate);

    const std::vector<SideQuery> queries = generate(setSize, seed);
    QCOMPARE(queries.size(), setSize);
    QVERIFY(sameBits(generate(setSize, seed), queries));
    QVERIFY(!sameBits(generate(setSize, seed + 1), queries));
    QCOMPARE(distinctCount(queries), setSize);
}

void tst_QuerySets::coordinatesStayInTheirRange_data()
{
    QTest::addColumn<Generator>("generate");
    QTest::addColumn<CoordinateCheck>("inRange");

    QTest::newRow("window integers") << Generator(windowIntegerQueries) << &isWindowInteger;
    QTest::newRow("unit doubles") << Generator(unitDoubleQueries) << &isUnitDouble;
    QTest::newRow("finite bit patterns") << Generator(finiteBitPatternQueries) << &isFiniteCoordinate;
    QTest::newRow("random huge") << Generator([](std::size_t count, std::uint64_t s) {
        return randomQueries(count, s, Magnitude::Huge);
    }) << &isHuge;
    QTest::newRow("random subnormal") << Generator([](std::size_t count, std::uint64_t s) {
        return randomQueries(count, s, Magnitude::Subnormal);
    }) << &isSubnormal;
}

void tst_QuerySets::coordinatesStayInTheirRange()
{
    QFETCH(Generator, generate);
    QFETCH(CoordinateCheck, inRange);

    const std::vector<SideQuery> queries = generate(setSize, seed);
    const QString outside = firstBreaking(queries, [&](std::size_t i) {
        const std::array<double, 6> coordinates = coordinatesOf(queries[i]);
        return std::all_of(coordinates.begin(), coordinates.end(), inRange);
    });
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
}

void tst_QuerySets::bitPatternsMixAllKindsOfFiniteDoubles()
{
    int positiveZeros = 0;
    int negativeZeros = 0;
    int subnormals = 0;
    int huge = 0;
    int tinyNormals = 0;
    int negatives = 0;
    for (const SideQuery& q : finiteBitPatternQueries(setSize, seed)) {
        for (double v : coordinatesOf(q)) {
            positiveZeros += v == 0 && !std::signbit(v);
            negativeZeros += v == 0 && std::signbit(v);
            subnormals += std::fpclassify(v) == FP_SUBNORMAL;
            huge += std::fabs(v) > 1e300;
            tinyNormals += std::fpclassify(v) == FP_NORMAL && std::fabs(v) < 1e-300;
            negatives += std::signbit(v);
        }
    }
    QVERIFY(positiveZeros > 0);
    QVERIFY(negativeZeros > 0);
    QVERIFY(subnormals > 0);
    QVERIFY(huge > 0);
    QVERIFY(tinyNormals > 0);
    QVERIFY(negatives > 0);
}

void tst_QuerySets::gridHoldsDistinctPointsAroundItsLine_data()
{
    addGridScaleRows();
}

void tst_QuerySets::gridHoldsDistinctPointsAroundItsLine()
{
    QFETCH(int, scaleExponent);

    const std::vector<SideQuery> grid = nearDegenerateGrid(scaleExponent);
    QCOMPARE(grid.size(), std::size_t{65536});
    QCOMPARE(distinctCount(grid), grid.size());
    const double unit = std::ldexp(1.0, scaleExponent);
    const QString otherLine = firstBreaking(grid, [&](std::size_t i) {
        const SideQuery& q = grid[i];
        return q.ax == 12 * unit && q.ay == 12 * unit && q.bx == 24 * unit && q.by == 24 * unit;
    });
    QVERIFY2(otherLine.isEmpty(), qPrintable(otherLine));
    const QString offGrid = firstBreaking(grid, [&](std::size_t i) {
        const auto onGrid = [&](double v) {
            const double steps = (v / unit - 0.5) * 0x1p53;
            return steps >= 0 && steps <= 255 && steps == std::floor(steps);
        };
        return onGrid(grid[i].px) && onGrid(grid[i].py);
    });
    QVERIFY2(offGrid.isEmpty(), qPrintable(offGrid));
}

void tst_QuerySets::oracleSplitsGridAtTheDiagonal_data()
{
    addGridScaleRows();
}

// Along (12, 12) -> (24, 24) the determinant is 12 * (px - py): the sign of a
// difference that needs no rounding to compare. Scaling keeps that.
void tst_QuerySets::oracleSplitsGridAtTheDiagonal()
{
    QFETCH(int, scaleExponent);

    const std::vector<SideQuery> grid = nearDegenerateGrid(scaleExponent);
    const QString misjudged = firstBreaking(grid, [&](std::size_t i) {
        const SideQuery& q = grid[i];
        return exactPointLine(q) == (q.px > q.py ? 1 : q.px < q.py ? 0 : -1);
    });
    QVERIFY2(misjudged.isEmpty(), qPrintable(misjudged));
}

void tst_QuerySets::plainFormulaMisjudgesManyGridPoints()
{
    const std::vector<SideQuery> grid = nearDegenerateGrid();
    const auto wrong = std::count_if(grid.begin(), grid.end(), [](const SideQuery& q) {
        return naivePointLine(q) != exactPointLine(q);
    });
    qInfo("the plain formula misjudges %d of %d grid points", int(wrong), int(grid.size()));
    // Its differences from (12, 12) round to multiples of 2^-49, sixteen grid
    // steps, so whole blocks of points off the diagonal collapse onto it.
    QVERIFY(wrong >= std::ssize(grid) / 16);
}

void tst_QuerySets::onLineSetsLieExactlyOnTheirLines_data()
{
    addMagnitudeRows();
}

void tst_QuerySets::onLineSetsLieExactlyOnTheirLines()
{
    QFETCH(Magnitude, magnitude);

    const std::vector<SideQuery> queries = pointsOnLines(setSize, seed, magnitude);
    const QString offLine = firstBreaking(queries, [&](std::size_t i) {
        return exactPointLine(queries[i]) == -1;
    });
    QVERIFY2(offLine.isEmpty(), qPrintable(offLine));

    // Sized as promised, no line parallel to an axis, p at neither end.
    const QString misplaced = firstBreaking(queries, [&](std::size_t i) {
        const SideQuery& q = queries[i];
        const std::array<double, 6> coordinates = coordinatesOf(q);
        return std::all_of(coordinates.begin(), coordinates.end(),
                           [&](double v) { return hasMagnitude(v, magnitude); })
            && q.ax != q.bx && q.ay != q.by && (q.px != q.ax || q.py != q.ay)
            && (q.px != q.bx || q.py != q.by);
    });
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));

    std::set<std::pair<bool, bool>> directions;
    for (const SideQuery& q : queries)
        directions.insert({q.bx > q.ax, q.by > q.ay});
    QCOMPARE(directions.size(), std::size_t{4});
}

void tst_QuerySets::oneUlpOffSetsLieJustOffTheirLines_data()
{
    addMagnitudeRows();
}

void tst_QuerySets::oneUlpOffSetsLieJustOffTheirLines()
{
    QFETCH(Magnitude, magnitude);

    const std::vector<SideQuery> onLines = pointsOnLines(setSize, seed, magnitude);
    const std::vector<SideQuery> offLines = pointsOneUlpOffLines(setSize, seed, magnitude);
    QCOMPARE(offLines.size(), onLines.size());

    const QString onLine = firstBreaking(offLines, [&](std::size_t i) {
        return exactPointLine(offLines[i]) != -1;
    });
    QVERIFY2(onLine.isEmpty(), qPrintable(onLine));

    // Which coordinate moved, and whether up.
    std::set<std::pair<bool, bool>> moves;
    const QString notOneUlp = firstBreaking(offLines, [&](std::size_t i) {
        const SideQuery& on = onLines[i];
        const SideQuery& off = offLines[i];
        const bool movedX = off.px != on.px;
        const double from = movedX ? on.px : on.py;
        const double to = movedX ? off.px : off.py;
        SideQuery restored = off;
        (movedX ? restored.px : restored.py) = from;
        moves.insert({movedX, to > from});
        const double inf = limits::infinity();
        return (to == std::nextafter(from, inf) || to == std::nextafter(from, -inf))
            && hasMagnitude(to, magnitude) && bitsOf(restored) == bitsOf(on);
    });
    QVERIFY2(notOneUlp.isEmpty(), qPrintable(notOneUlp));
    QCOMPARE(moves.size(), std::size_t{4});
}

void tst_QuerySets::roundedDifferenceSetsRoundTheirDifferences_data()
{
    QTest::addColumn<int>("scaleExponent");
    QTest::newRow("unscaled") << 0;
    QTest::newRow("products underflowing") << underflowingScale;
}

void tst_QuerySets::roundedDifferenceSetsRoundTheirDifferences()
{
    QFETCH(int, scaleExponent);

    const std::vector<SideQuery> onLines = pointsOnLinesWithRoundedDifferences(setSize, seed, scaleExponent);
    const std::vector<SideQuery> offLines =
        pointsOneUlpOffLinesWithRoundedDifferences(setSize, seed, scaleExponent);
    QCOMPARE(offLines.size(), onLines.size());
    std::size_t allRounded = 0;
    const QString breaking = firstBreaking(onLines, [&](std::size_t i) {
        const SideQuery& q = onLines[i];
        const SideQuery& off = offLines[i];
        const int rounded = roundsDifference(q.px, q.ax) + roundsDifference(q.py, q.ay)
            + roundsDifference(q.bx, q.ax) + roundsDifference(q.by, q.ay);
        allRounded += rounded == 4;
        return exactPointLine(q) == -1 && exactPointLine(off) != -1
            && off.px == std::nextafter(q.px, 0.0) && off.py == q.py && off.ax == q.ax && off.ay == q.ay
            && off.bx == q.bx && off.by == q.by;
    });
    QVERIFY2(breaking.isEmpty(), qPrintable(breaking));
    qInfo("%zu of %zu queries round all four differences", allRounded, onLines.size());
    QVERIFY(allRounded >= onLines.size() / 2);
}

// Products below the normal range are rounded to a fixed step of 2^-1074,
// not to a fraction of themselves.
void tst_QuerySets::underflowingSetsUnderflowInThePlainProducts()
{
    const std::vector<SideQuery> queries = pointsOnLinesWithRoundedDifferences(setSize, seed, underflowingScale);
    const QString normal = firstBreaking(queries, [&](std::size_t i) {
        const SideQuery& q = queries[i];
        const double left = (q.px - q.ax) * (q.by - q.ay);
        const double right = (q.bx - q.ax) * (q.py - q.ay);
        return std::fpclassify(left) == FP_SUBNORMAL && std::fpclassify(right) == FP_SUBNORMAL;
    });
    QVERIFY2(normal.isEmpty(), qPrintable(normal));
}

void tst_QuerySets::wideSpanSetLiesOnLinesAcrossBinades()
{
    const std::vector<SideQuery> queries = collinearAcrossBinades(setSize, seed);
    int subnormals = 0;
    const QString breaking = firstBreaking(queries, [&](std::size_t i) {
        const SideQuery& q = queries[i];
        int lowest = std::numeric_limits<int>::max();
        int highest = std::numeric_limits<int>::min();
        for (const double v : coordinatesOf(q)) {
            lowest = std::min(lowest, std::ilogb(v));
            highest = std::max(highest, std::ilogb(v));
            subnormals += std::fpclassify(v) == FP_SUBNORMAL;
        }
        const bool distinctPoints = (q.px != q.ax || q.py != q.ay) && (q.px != q.bx || q.py != q.by)
            && (q.ax != q.bx || q.ay != q.by);
        return highest - lowest > 900 && distinctPoints && exactPointLine(q) == -1;
    });
    QVERIFY2(breaking.isEmpty(), qPrintable(breaking));
    QVERIFY(subnormals > 0);
}

// Which queries were kept, and that none left out rounds worse.
void tst_QuerySets::farthestRoundedOnLinesKeepsTheWorstRounded()
{
    const std::vector<SideQuery> candidates = pointsOnLinesWithRoundedDifferences(setSize, seed);
    const std::size_t count = 1024;
    const std::vector<SideQuery> chosen = farthestRoundedOnLines(candidates, count);
    QCOMPARE(chosen.size(), count);

    const auto relativeError = [](const SideQuery& q) {
        const double left = (q.px - q.ax) * (q.by - q.ay);
        const double right = (q.bx - q.ax) * (q.py - q.ay);
        return std::fabs(left - right) / (std::fabs(left) + std::fabs(right));
    };
    double worstLeftOut = 0;
    double bestKept = limits::infinity();
    std::size_t next = 0;
    for (const SideQuery& q : candidates) {
        if (next < chosen.size() && bitsOf(q) == bitsOf(chosen[next])) {
            bestKept = std::min(bestKept, relativeError(q));
            ++next;
        } else {
            worstLeftOut = std::max(worstLeftOut, relativeError(q));
        }
    }
    QCOMPARE(next, chosen.size()); // kept in the candidates' order
    QVERIFY(bestKept >= worstLeftOut);
    qInfo("kept plain determinants from %.3g epsilon of their products off zero", bestKept / 0x1p-53);
}

QTEST_APPLESS_MAIN(tst_QuerySets)
#include "tst_querysets.moc"
