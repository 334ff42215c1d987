/*
 * Checks the query sets, and first the two side-of-line answers that their checks rely on.
 * Hand-worked cases pin exactPointLine() and naivePointLine(). Each named set is then drawn at
 * querySetSize from querySetSeed, kept in a cache shared by the test functions, and checked for
 * repeatability, for duplicates and against its rows in the promises table. A promise is a plain
 * function that returns an empty string on success and otherwise the text of the failure. The last
 * test requires at least one promise per named set, so a new set needs a row in that table too.
 */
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
#include <map>
#include <set>
#include <utility>

using Queries = std::vector<SideQuery>;
// What a set promises, checked on the set: empty where the promise holds,
// otherwise what breaks it.
using Promise = QString (*)(const Queries& queries);
// Test columns keep their values by meta-type, so the function pointer must be declared as one
// before addColumn<Promise>() and QFETCH can carry it.
Q_DECLARE_METATYPE(Promise)

class tst_QuerySets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oracleMatchesHandWorkedCases_data();
    void oracleMatchesHandWorkedCases();
    void setsAreDeterministicWithoutRepeats_data();
    void setsAreDeterministicWithoutRepeats();
    void setsKeepTheirPromises_data();
    void setsKeepTheirPromises();
    void everySetPromisesSomething();

private:
    // The named set as the tests and benchmarks use it, drawn once.
    const Queries& drawn(const QByteArray& id);

    // Filled by drawn() on first use. Inserting into a std::map leaves its other elements in
    // place, so references handed out earlier stay valid as more sets are added.
    std::map<QByteArray, Queries> sets;
};

namespace {

using limits = std::numeric_limits<double>;
using QueryBits = std::array<std::uint64_t, 6>;

// Draws afresh on each call, without the cache. The promises are free functions that cannot reach
// the test object, so those comparing two sets get the second one here.
Queries drawnSet(const char* id, std::uint64_t seed = querySetSeed)
{
    return namedQuerySet(id).make(querySetSize, seed);
}

// Comparing bits tells -0.0 from 0.0, which == does not, and arrays of integers have the strict
// order that std::set needs.
QueryBits bitsOf(const SideQuery& q)
{
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return {bits(q.px), bits(q.py), bits(q.ax), bits(q.ay), bits(q.bx), bits(q.by)};
}

std::array<double, 6> coordinatesOf(const SideQuery& q)
{
    return {q.px, q.py, q.ax, q.ay, q.bx, q.by};
}

std::size_t distinctCount(const Queries& queries)
{
    std::set<QueryBits> distinct;
    for (const SideQuery& q : queries)
        distinct.insert(bitsOf(q));
    return distinct.size();
}

bool sameBits(const Queries& left, const Queries& right)
{
    // Given both ends, std::equal also returns false when the lengths differ.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](const SideQuery& l, const SideQuery& r) { return bitsOf(l) == bitsOf(r); });
}

// Describes the first query for which rule(index) fails; empty when none does.
// Formatting only the culprit keeps checks over large sets fast.
template <typename Rule>
QString firstBreaking(const Queries& queries, Rule rule)
{
    // The rule gets an index rather than a query so that it can look up the same position in a
    // second set. It runs in order and stops at the first failure, so totals that a rule gathers
    // on the side are complete only when the result is empty. An empty set passes every rule; the
    // size is checked in setsAreDeterministicWithoutRepeats().
    for (std::size_t i = 0; i < queries.size(); ++i) {
        if (!rule(i))
            return QString::fromStdString(describe(queries[i]));
    }
    return {};
}

template <typename Rule>
QString everyCoordinate(const Queries& queries, Rule rule)
{
    return firstBreaking(queries, [&](std::size_t i) {
        const std::array<double, 6> coordinates = coordinatesOf(queries[i]);
        return std::all_of(coordinates.begin(), coordinates.end(), rule);
    });
}

QString failedUnless(bool holds, const char* otherwise)
{
    return holds ? QString() : QString::fromLatin1(otherwise);
}

bool isWindowInteger(double v)
{
    // The comparison with floor() rejects fractions and NaN; the bounds reject infinities.
    return v == std::floor(v) && v >= -100 && v < 4000;
}

bool isUnitDouble(double v)
{
    return v >= -1 && v < 1;
}

bool hasMagnitude(double v, Magnitude magnitude)
{
    // The sign is dropped, since the sets draw coordinates of both signs. Points on lines reach
    // about 1.4e300 or 1.8e-310, far enough inside these bounds that a move by one ulp stays
    // within them.
    const double size = std::fabs(v);
    if (magnitude == Magnitude::Huge)
        return size >= 1e299 && size <= 1e301;
    return std::fpclassify(v) == FP_SUBNORMAL && size >= 1e-311 && size <= 1e-309;
}

// Whether x - y in doubles differs from the exact difference.
bool roundsDifference(double x, double y)
{
    // Both x and y and their double difference must be finite, as a rational can hold neither NaN
    // nor infinity. For x = 16 and y = 0.5 + 2^-53 the exact difference is 15.5 - 2^-53, but
    // doubles there are 2^-49 apart, so x - y gives 15.5 and this returns true.
    return mpq_class(x) - mpq_class(y) != mpq_class(x - y);
}

QString onTheirLines(const Queries& queries)
{
    // The answer is -1 for a line with a equal to b as well, so this check alone does not show
    // that the line has a direction.
    return firstBreaking(queries, [&](std::size_t i) { return exactPointLine(queries[i]) == -1; });
}

QString offTheirLines(const Queries& queries)
{
    // With a equal to b the determinant would be zero, so passing also shows that every line has a
    // direction.
    return firstBreaking(queries, [&](std::size_t i) { return exactPointLine(queries[i]) != -1; });
}

// Window coordinates differ by less than 2^13, so the products stay below
// 2^26 and the plain formula rounds nowhere.
QString plainFormulaExact(const Queries& queries)
{
    return firstBreaking(queries,
                         [&](std::size_t i) { return exactPointLine(queries[i]) == naivePointLine(queries[i]); });
}

QString mixesAllKindsOfFiniteDoubles(const Queries& queries)
{
    int positiveZeros = 0;
    int negativeZeros = 0;
    int subnormals = 0;
    int huge = 0;
    int tinyNormals = 0;
    int negatives = 0;
    for (const SideQuery& q : queries) {
        // In 65536 queries there are 393216 coordinates. One in 64 is made a zero, about 6144 in
        // all, half of them negative. Of the rest, one in 2047 has the exponent of the subnormals,
        // about 189, so a count of zero points to a broken generator rather than to bad luck.
        for (double v : coordinatesOf(q)) {
            positiveZeros += v == 0 && !std::signbit(v);
            negativeZeros += v == 0 && std::signbit(v);
            subnormals += std::fpclassify(v) == FP_SUBNORMAL;
            huge += std::fabs(v) > 1e300;
            tinyNormals += std::fpclassify(v) == FP_NORMAL && std::fabs(v) < 1e-300;
            // Negative zeros count here too.
            negatives += std::signbit(v);
        }
    }
    if (positiveZeros > 0 && negativeZeros > 0 && subnormals > 0 && huge > 0 && tinyNormals > 0 && negatives > 0)
        return {};
    return QStringLiteral("%1 positive zeros, %2 negative zeros, %3 subnormals, %4 above 1e300, "
                          "%5 normals below 1e-300, %6 negatives")
        .arg(positiveZeros)
        .arg(negativeZeros)
        .arg(subnormals)
        .arg(huge)
        .arg(tinyNormals)
        .arg(negatives);
}

// The exponent is a template argument so that each instance is a plain function that fits Promise.
template <int scaleExponent>
QString gridAroundItsLine(const Queries& grid)
{
    // A power of two, so multiplying 12 and 24 by it and dividing coordinates by it round nothing,
    // and == is the right comparison.
    const double unit = std::ldexp(1.0, scaleExponent);
    const QString otherLine = firstBreaking(grid, [&](std::size_t i) {
        const SideQuery& q = grid[i];
        return q.ax == 12 * unit && q.ay == 12 * unit && q.bx == 24 * unit && q.by == 24 * unit;
    });
    if (!otherLine.isEmpty())
        return otherLine;
    return firstBreaking(grid, [&](std::size_t i) {
        const auto onGrid = [&](double v) {
            // Recovers i or j exactly: 0.5 + 3 * 2^-53, scaled, gives 3. This does not show that
            // each grid point occurs, but there are 256 * 256 = 65536 possible points, and the
            // test for repeats finds that many distinct queries.
            const double steps = (v / unit - 0.5) * 0x1p53;
            return steps >= 0 && steps <= 255 && steps == std::floor(steps);
        };
        return onGrid(grid[i].px) && onGrid(grid[i].py);
    });
}

// Along (12, 12) -> (24, 24) the determinant is 12 * (px - py): the sign of a
// difference that needs no rounding to compare. Scaling keeps that.
QString splitAtTheDiagonal(const Queries& grid)
{
    return firstBreaking(grid, [&](std::size_t i) {
        const SideQuery& q = grid[i];
        return exactPointLine(q) == (q.px > q.py ? 1 : q.px < q.py ? 0 : -1);
    });
}

QString plainFormulaMisjudgesMany(const Queries& grid)
{
    // A grid on which the plain formula answered correctly would not tell an exact method from a
    // rounding one. For 65536 points the limit below is 4096 wrong answers.
    const auto wrong = std::count_if(grid.begin(), grid.end(),
                                     [](const SideQuery& q) { return naivePointLine(q) != exactPointLine(q); });
    qInfo("the plain formula misjudges %d of %d grid points", int(wrong), int(grid.size()));
    // Its differences from (12, 12) round to multiples of 2^-49, sixteen grid
    // steps, so whole blocks of points off the diagonal collapse onto it.
    return failedUnless(wrong >= std::ssize(grid) / 16, "misjudged fewer than one point in 16");
}

// As a template argument the magnitude needs no capture, and each instance fits Promise.
template <Magnitude magnitude>
QString ofMagnitude(const Queries& queries)
{
    return everyCoordinate(queries, [](double v) { return hasMagnitude(v, magnitude); });
}

// No line parallel to an axis, p at neither end, lines in all four directions.
QString linesInGeneralPosition(const Queries& queries)
{
    const QString misplaced = firstBreaking(queries, [&](std::size_t i) {
        const SideQuery& q = queries[i];
        // The ends differ in both coordinates, which rules out vertical and horizontal lines. For
        // p a difference in one coordinate is enough to be another point.
        return q.ax != q.bx && q.ay != q.by && (q.px != q.ax || q.py != q.ay) && (q.px != q.bx || q.py != q.by);
    });
    if (!misplaced.isEmpty())
        return misplaced;
    // Each pair tells whether the line runs towards larger x and towards larger y, so four entries
    // mean that every combination occurs. The comparisons are meaningful because equal coordinates
    // were rejected above.
    std::set<std::pair<bool, bool>> directions;
    for (const SideQuery& q : queries)
        directions.insert({q.bx > q.ax, q.by > q.ay});
    return failedUnless(directions.size() == 4, "lines in fewer than four directions");
}

// The queries of the on-lines set, each with px or py moved by one ulp,
// up or down, all four kinds of move present.
QString movedOneUlpFrom(const Queries& offLines, const Queries& onLines)
{
    // The rule below indexes both sets with one index, so unequal sizes must be caught first.
    if (offLines.size() != onLines.size())
        return QStringLiteral("%1 queries, %2 on lines").arg(offLines.size()).arg(onLines.size());
    std::set<std::pair<bool, bool>> moves; // which coordinate moved, and whether up
    const QString notOneUlp = firstBreaking(offLines, [&](std::size_t i) {
        const SideQuery& on = onLines[i];
        const SideQuery& off = offLines[i];
        // If px is unchanged, py is taken as the moved one. Should neither have moved, to equals
        // from and matches neither neighbour, so the query is reported.
        const bool movedX = off.px != on.px;
        const double from = movedX ? on.px : on.py;
        const double to = movedX ? off.px : off.py;
        // Undoing the one move must give back the original query bit for bit. If both px and py
        // had moved, only px would be restored and the comparison would fail on py.
        SideQuery restored = off;
        (movedX ? restored.px : restored.py) = from;
        // Gathered while the rule runs; the count is read only after every query has passed.
        moves.insert({movedX, to > from});
        const double inf = limits::infinity();
        return (to == std::nextafter(from, inf) || to == std::nextafter(from, -inf))
            && bitsOf(restored) == bitsOf(on);
    });
    if (!notOneUlp.isEmpty())
        return notOneUlp;
    return failedUnless(moves.size() == 4, "fewer than four kinds of move");
}

// The queries of the on-lines set with px moved by one ulp towards zero.
QString pxMovedTowardsZeroFrom(const Queries& offLines, const Queries& onLines)
{
    if (offLines.size() != onLines.size())
        return QStringLiteral("%1 queries, %2 on lines").arg(offLines.size()).arg(onLines.size());
    return firstBreaking(offLines, [&](std::size_t i) {
        const SideQuery& q = onLines[i];
        const SideQuery& off = offLines[i];
        // Before scaling px lies in [16, 32), so the step towards zero goes down: 16.5 becomes
        // 16.5 - 2^-48. The other five coordinates must be untouched.
        return off.px == std::nextafter(q.px, 0.0) && off.py == q.py && off.ax == q.ax && off.ay == q.ay
            && off.bx == q.bx && off.by == q.by;
    });
}

QString mostRoundAllFourDifferences(const Queries& queries)
{
    // These are the four differences that plainDeterminant() starts from. Some queries happen to
    // have a difference that is exact, so the promise asks for half of them, 32768 of 65536, and
    // not for all.
    const auto allRounded = std::count_if(queries.begin(), queries.end(), [](const SideQuery& q) {
        return roundsDifference(q.px, q.ax) && roundsDifference(q.py, q.ay) && roundsDifference(q.bx, q.ax)
            && roundsDifference(q.by, q.ay);
    });
    qInfo("%d of %zu queries round all four differences", int(allRounded), queries.size());
    return failedUnless(allRounded >= std::ssize(queries) / 2, "fewer than half round all four differences");
}

// Products below the normal range are rounded to a fixed step of 2^-1074,
// not to a fraction of themselves.
QString plainProductsSubnormal(const Queries& queries)
{
    return firstBreaking(queries, [&](std::size_t i) {
        const SideQuery& q = queries[i];
        const double left = (q.px - q.ax) * (q.by - q.ay);
        const double right = (q.bx - q.ax) * (q.py - q.ay);
        // Before scaling by 2^-520 the differences of p from a stay below 32 and those of b below
        // 64, so a product stays below 2^11 * 2^-1040 = 2^-1029, under the smallest normal double,
        // 2^-1022. FP_SUBNORMAL also excludes products that vanish to zero.
        return std::fpclassify(left) == FP_SUBNORMAL && std::fpclassify(right) == FP_SUBNORMAL;
    });
}

QString spansMoreThan900Binades(const Queries& queries)
{
    int subnormals = 0;
    const QString breaking = firstBreaking(queries, [&](std::size_t i) {
        const SideQuery& q = queries[i];
        int lowest = std::numeric_limits<int>::max();
        int highest = std::numeric_limits<int>::min();
        for (const double v : coordinatesOf(q)) {
            // ilogb() gives the true exponent of a subnormal, -1074 for the smallest one. It has
            // no exponent for zero, so this relies on nonzero coordinates:
            // collinearAcrossBinades() multiplies factors of at least 1 in size by powers of two
            // no smaller than 2^-1074.
            lowest = std::min(lowest, std::ilogb(v));
            highest = std::max(highest, std::ilogb(v));
            subnormals += std::fpclassify(v) == FP_SUBNORMAL;
        }
        const bool distinctPoints = (q.px != q.ax || q.py != q.ay) && (q.px != q.bx || q.py != q.by)
            && (q.ax != q.bx || q.ay != q.by);
        // The generator keeps exponents at least 960 apart. A factor below 2^33 on the smallest
        // scale can take back 33 of these, which leaves 927 and so still more than 900.
        return highest - lowest > 900 && distinctPoints;
    });
    if (!breaking.isEmpty())
        return breaking;
    return failedUnless(subnormals > 0, "no subnormal coordinate");
}

double plainRelativeError(const SideQuery& q)
{
    // The same products as in farthestRoundedOnLines(), in the same order of operations; if the
    // two came to differ, keepsTheWorstRounded() would judge by another measure than the
    // selection. For points exactly on their lines the true determinant is zero, so the whole of
    // left - right is rounding error. The products must not both be zero, or the quotient is NaN.
    const double left = (q.px - q.ax) * (q.by - q.ay);
    const double right = (q.bx - q.ax) * (q.py - q.ay);
    return std::fabs(left - right) / (std::fabs(left) + std::fabs(right));
}

// Which queries were kept, and that none left out rounds worse.
QString keepsTheWorstRounded(const Queries& chosen)
{
    // Must repeat the draw behind the named set, with the same count, 16 * 65536 = 1048576, and
    // the same seed as drawn() uses. With other candidates the chosen queries would not be found.
    const Queries candidates =
        pointsOnLinesWithRoundedDifferences(farthestCandidatesPerQuery * querySetSize, querySetSeed);
    double worstLeftOut = 0;
    double bestKept = limits::infinity();
    // One pass is enough because the chosen queries keep the order of the candidates: next
    // advances on each match, and every candidate that does not match counts as left out. A chosen
    // query that is foreign or out of order stops the matching, so next ends short of the size.
    std::size_t next = 0;
    for (const SideQuery& q : candidates) {
        if (next < chosen.size() && bitsOf(q) == bitsOf(chosen[next])) {
            bestKept = std::min(bestKept, plainRelativeError(q));
            ++next;
        } else {
            worstLeftOut = std::max(worstLeftOut, plainRelativeError(q));
        }
    }
    // The unit is 2^-53, half of what numeric_limits calls epsilon: a relative error of 2^-52
    // prints as 2.
    qInfo("kept plain determinants from %.3g epsilon of their products off zero", bestKept / 0x1p-53);
    if (next != chosen.size())
        return QStringLiteral("only %1 of %2 found in the candidates, in order").arg(next).arg(chosen.size());
    // Equality is allowed, since the selection may cut between candidates with the same error.
    return failedUnless(bestKept >= worstLeftOut, "a candidate left out rounds worse than one kept");
}

struct SetPromise
{
    const char* set; // the set's id
    // Completes the name of the test row, after the name of the set.
    const char* promise;
    Promise check;
};

// A set may have several rows, each checked on the same cached draw. The id must be one that
// namedQuerySet() knows, or building the test rows throws. Lambdas here must not capture, since
// they are converted to plain function pointers.
const SetPromise promises[] = {
    {"window_integers", "integers in [-100, 4000)",
     [](const Queries& q) { return everyCoordinate(q, isWindowInteger); }},
    {"window_integers", "the plain formula is exact", plainFormulaExact},
    {"unit_doubles", "in [-1, 1)", [](const Queries& q) { return everyCoordinate(q, isUnitDouble); }},
    {"kettner_grid", "grid points around (0.5, 0.5), the line (12, 12) -> (24, 24)", gridAroundItsLine<0>},
    {"kettner_grid_2^-1000", "the grid and line scaled by 2^-1000", gridAroundItsLine<-1000>},
    {"kettner_grid_2^1000", "the grid and line scaled by 2^1000", gridAroundItsLine<1000>},
    {"kettner_grid", "split at the diagonal", splitAtTheDiagonal},
    {"kettner_grid_2^-1000", "split at the diagonal", splitAtTheDiagonal},
    {"kettner_grid_2^1000", "split at the diagonal", splitAtTheDiagonal},
    {"kettner_grid", "misjudged by the plain formula on one point in 16", plainFormulaMisjudgesMany},
    {"random_huge", "within a factor of ten of 1e300", ofMagnitude<Magnitude::Huge>},
    {"random_subnormal", "subnormal, within a factor of ten of 1e-310", ofMagnitude<Magnitude::Subnormal>},
    {"on_lines_huge", "on their lines", onTheirLines},
    {"on_lines_huge", "within a factor of ten of 1e300", ofMagnitude<Magnitude::Huge>},
    {"on_lines_huge", "in general position", linesInGeneralPosition},
    {"on_lines_subnormal", "on their lines", onTheirLines},
    {"on_lines_subnormal", "subnormal, within a factor of ten of 1e-310", ofMagnitude<Magnitude::Subnormal>},
    {"on_lines_subnormal", "in general position", linesInGeneralPosition},
    {"one_ulp_off_huge", "off their lines", offTheirLines},
    {"one_ulp_off_huge", "within a factor of ten of 1e300", ofMagnitude<Magnitude::Huge>},
    {"one_ulp_off_huge", "one ulp from the points on lines near 1e300",
     [](const Queries& q) { return movedOneUlpFrom(q, drawnSet("on_lines_huge")); }},
    {"one_ulp_off_subnormal", "off their lines", offTheirLines},
    {"one_ulp_off_subnormal", "subnormal, within a factor of ten of 1e-310",
     ofMagnitude<Magnitude::Subnormal>},
    {"one_ulp_off_subnormal", "one ulp from the points on lines near 1e-310",
     [](const Queries& q) { return movedOneUlpFrom(q, drawnSet("on_lines_subnormal")); }},
    {"on_lines_rounded", "on their lines", onTheirLines},
    {"on_lines_rounded", "most round all four differences", mostRoundAllFourDifferences},
    {"one_ulp_off_rounded", "off their lines", offTheirLines},
    {"one_ulp_off_rounded", "px one ulp towards zero from the points on lines",
     [](const Queries& q) { return pxMovedTowardsZeroFrom(q, drawnSet("on_lines_rounded")); }},
    {"farthest_rounded", "on their lines", onTheirLines},
    {"farthest_rounded", "the worst rounded of their candidates", keepsTheWorstRounded},
    {"on_lines_underflowing", "on their lines", onTheirLines},
    {"on_lines_underflowing", "most round all four differences", mostRoundAllFourDifferences},
    {"on_lines_underflowing", "plain products subnormal", plainProductsSubnormal},
    {"one_ulp_off_underflowing", "off their lines", offTheirLines},
    {"one_ulp_off_underflowing", "px one ulp towards zero from the points on lines",
     [](const Queries& q) { return pxMovedTowardsZeroFrom(q, drawnSet("on_lines_underflowing")); }},
    {"one_ulp_off_underflowing", "plain products subnormal", plainProductsSubnormal},
    {"on_lines_wide_span", "on their lines", onTheirLines},
    {"on_lines_wide_span", "distinct points spanning more than 900 binades", spansMoreThan900Binades},
    {"finite_bit_patterns", "finite",
     [](const Queries& q) { return everyCoordinate(q, [](double v) { return std::isfinite(v); }); }},
    {"finite_bit_patterns", "all kinds of finite doubles", mixesAllKindsOfFiniteDoubles},
};

} // namespace

const Queries& tst_QuerySets::drawn(const QByteArray& id)
{
    auto found = sets.find(id);
    // Looking first avoids a needless draw: the argument of emplace() would be computed even if
    // the id were already present.
    if (found == sets.end())
        found = sets.emplace(id, drawnSet(id.constData())).first;
    return found->second;
}

void tst_QuerySets::initTestCase()
{
    qInfo("random query sets drawn with seed %#llx", static_cast<unsigned long long>(querySetSeed));
}

// The exact and the plain answer have columns of their own because they part where doubles round,
// overflow or underflow. In the rows with a NaN or an infinity they agree, as exactPointLine()
// then hands the query to the plain formula.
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
    // With a equal to b both vx and vy are zero, and so is the determinant for any finite p.
    QTest::newRow("line without direction") << 1.0 << 2.0 << 5.0 << 5.0 << 5.0 << 5.0 << -1 << -1;
    QTest::newRow("negative zero is zero") << -0.0 << 5.0 << 0.0 << 0.0 << 0.0 << 10.0 << -1 << -1;
    // 2^-53 is below half an ulp of 11.5, so both differences round to -11.5.
    QTest::newRow("one ulp past the diagonal in x")
        << 0.5 + 0x1p-53 << 0.5 << 12.0 << 12.0 << 24.0 << 24.0 << 1 << -1;
    // Both products become infinite in doubles and their difference NaN, which the plain formula
    // reports as -1. The exact determinant is about 2e600 - 1e600, so positive.
    QTest::newRow("products overflow")
        << 2e300 << 1e300 << 0.0 << 0.0 << 1e300 << 1e300 << 1 << -1;
    QTest::newRow("differences overflow") << max << -max << -max << -max << max << max << 1 << -1;
    // The exact determinant is 2 * tiny^2 - tiny^2, positive, but in doubles both products round
    // to zero.
    QTest::newRow("products underflow")
        << 2 * tiny << tiny << 0.0 << 0.0 << tiny << tiny << 1 << -1;
    QTest::newRow("not a number") << nan << 0.0 << 0.0 << 0.0 << 1.0 << 1.0 << -1 << -1;
    QTest::newRow("infinitely far along x") << inf << 0.0 << 0.0 << 0.0 << 1.0 << 1.0 << 1 << 1;
    QTest::newRow("infinity minus infinity") << inf << inf << 0.0 << 0.0 << 1.0 << 1.0 << -1 << -1;
    // vx * uy is infinite and ux * vy is 0, so the determinant is minus infinity and keeps a
    // usable sign.
    QTest::newRow("line towards infinity") << 1.0 << 1.0 << 0.0 << 0.0 << inf << 0.0 << 0 << 0;
    // Here ux * vy is 0 times infinity, a NaN, which gives -1.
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

void tst_QuerySets::setsAreDeterministicWithoutRepeats_data()
{
    QTest::addColumn<QByteArray>("id");
    for (const NamedQuerySet& set : namedQuerySets())
        QTest::newRow(set.name) << QByteArray(set.id);
}

void tst_QuerySets::setsAreDeterministicWithoutRepeats()
{
    QFETCH(QByteArray, id);

    const NamedQuerySet& set = namedQuerySet(id.constData());
    const Queries& queries = drawn(id);
    // The fixed grids ignore the count they are given, so this also holds querySetSize to their
    // 256 * 256 points.
    QCOMPARE(queries.size(), querySetSize);
    QVERIFY(sameBits(set.make(querySetSize, querySetSeed), queries));
    // Works in both directions: a set marked fixed must stay the same under another seed, and any
    // other set must change. A generator that ignored its seed would fail here unless marked
    // fixed.
    QCOMPARE(sameBits(set.make(querySetSize, querySetSeed + 1), queries), set.fixed);
    QCOMPARE(distinctCount(queries), querySetSize);
}

void tst_QuerySets::setsKeepTheirPromises_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<Promise>("check");
    for (const SetPromise& promise : promises) {
        // The lookup supplies the readable name and also checks the id, throwing
        // std::invalid_argument for an unknown one.
        QTest::addRow("%s: %s", namedQuerySet(promise.set).name, promise.promise)
            << QByteArray(promise.set) << promise.check;
    }
}

void tst_QuerySets::setsKeepTheirPromises()
{
    QFETCH(QByteArray, id);
    QFETCH(Promise, check);

    // Rows for the same set share one draw through the cache.
    const QString broken = check(drawn(id));
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

// A set that promises nothing would be timed and checked unexamined.
void tst_QuerySets::everySetPromisesSomething()
{
    for (const NamedQuerySet& set : namedQuerySets()) {
        // Both ids are C strings, so one side is made a string_view; == between the bare pointers
        // would compare addresses. QVERIFY2 leaves the function on failure, so the first set
        // without a promise is the one named.
        const bool promising = std::any_of(std::begin(promises), std::end(promises),
                                           [&](const SetPromise& p) { return std::string_view(p.set) == set.id; });
        QVERIFY2(promising, set.name);
    }
}

QTEST_APPLESS_MAIN(tst_QuerySets)
#include "tst_querysets.moc"
