#include "analysis.h"

#include "exactside.h"
#include "querysets.h"

#include <QTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

using QuerySet = std::vector<SideQuery>;
Q_DECLARE_METATYPE(SideQuery)
Q_DECLARE_METATYPE(QuerySet)

namespace {

SideQuery reversed(const SideQuery& q)
{
    return {q.px, q.py, q.bx, q.by, q.ax, q.ay};
}

// The answer for the same point and the line reversed: left and right swap.
int otherSide(int side)
{
    return side == -1 ? -1 : 1 - side;
}

// The query reflected in the diagonal, x and y swapped: the determinant
// changes sign.
SideQuery reflected(const SideQuery& q)
{
    return {q.py, q.px, q.ay, q.ax, q.by, q.bx};
}

// Points exactly on a line whose four differences are exact ties: with
// u = 2^-52, a = (-u/2, -u/2), p = (P u, Q u) and b = (B u, S u), the
// differences are (P + 1/2) u and so on, and the point lies on the line when
// (2P + 1)(2S + 1) = (2B + 1)(2Q + 1). Ties round to even: with P and S odd,
// B and Q even, ux and vy round up, vx and uy down, and the plain
// determinant's products L = ux vy and R = vx uy err apart. For these four
// numbers, found by searching such factorizations, both products also round
// by almost half an ulp, L up and R down, and the plain determinant lies
// 2.99999 epsilon (|L| + |R|) from zero: the filter's first-order 3 cannot
// be any smaller.
SideQuery tiesRoundingApart()
{
    const double u = 0x1p-52;
    const double P = 4503611241598947, S = 4503601750969447, B = 4503602415313512, Q = 4503610577253580;
    return {P * u, Q * u, -u / 2, -u / 2, B * u, S * u};
}

} // namespace

class tst_Analysis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void side_data();
    void side();
    void nonFiniteCoordinates_data();
    void nonFiniteCoordinates();
    void stageLimits_data();
    void stageLimits();
    void filterWorstCasesErrAlmostThreeEpsilon();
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

void tst_Analysis::nonFiniteCoordinates_data()
{
    QTest::addColumn<SideQuery>("query");

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const char* const names[] = {"px", "py", "ax", "ay", "bx", "by"};
    for (int coordinate = 0; coordinate < 6; ++coordinate) {
        for (const auto& [value, name] : {std::pair(nan, "NaN"), std::pair(inf, "+inf"), std::pair(-inf, "-inf")}) {
            SideQuery q{3, 1, 1, 2, 5, 7};
            (&q.px)[coordinate] = value;
            QTest::addRow("%s %s", names[coordinate], name) << q;
        }
    }
    // Infinite only in the products: the exact answer is right, and differs
    // from the plain formula's.
    QTest::newRow("(0, 1) against (0, 0) -> (1, inf)") << SideQuery{0, 1, 0, 0, 1, inf};
}

// Any coordinate that is a NaN or an infinity keeps the plain double
// formula, whichever it is.
void tst_Analysis::nonFiniteCoordinates()
{
    QFETCH(SideQuery, query);

    QCOMPARE(analyze(query), naivePointLine(query));
}

void tst_Analysis::stageLimits_data()
{
    QTest::addColumn<SideQuery>("query");
    QTest::addColumn<int>("expected");

    // The filter: an error of 2.99999 epsilon (|L| + |R|), in each
    // direction; a filter allowing less than 3 epsilon answers 1 and 0.
    QTest::newRow("filter: ties rounding apart, on the line") << tiesRoundingApart() << -1;
    QTest::newRow("filter: ties rounding apart, reflected") << reflected(tiesRoundingApart()) << -1;
    // Exactly on the line, the plain determinant 2 epsilon (|L| + |R|) off.
    QTest::newRow("filter: on the line, plain determinant 2 epsilon off")
        << SideQuery{0x1.505c77334ffc5p+1, 0x1.4609c3cdae1bep+1, 0x1.0e728d5a5cc0ep-1, 0x1.0cda437f88d5ep-1,
                     0x1.6ca68d8070e96p+1, 0x1.61486ad93cd5dp+1}
        << -1;
    // Ties again, slightly right of the line, the plain determinant of the
    // other sign and only just too small to be believed.
    QTest::newRow("filter: plain determinant of the wrong sign, only just rejected")
        << SideQuery{0x1.0000002d3ea55p-153, 0x1.0000002d3ffeep-89, -0x1p-206, -0x1p-142, 0x1.0000002d427acp-153,
                     0x1.0000002d43d45p-89}
        << 0;
    // The filter's floor. Here only ux and vx round (a = (-alpha 2^-633, 0)),
    // and the exact products ux' by and vx' py of the rounded differences,
    // about 1400 times 2^-1074, lie just above and just below the same odd
    // multiple of 2^-1075: rounded to the subnormal grid, they make the plain
    // determinant 2^-1074, while the exact one is negative. |L| + |R| is
    // about 2^-1063, so that |det| / (3 epsilon) exceeds it: a floor of
    // 2^-1023 lets the filter answer 1; 2^-1022 and above do not.
    QTest::newRow("filter: subnormal products straddling a rounding boundary")
        << SideQuery{0x1.57dc99a3fe64ap-580, 0x1.c787bf872c1f1p-485, -0x1.1a16500b00515p-634, 0,
                     0x1.1532a4ccc4afbp-580, 0x1.6f37a6475b05cp-485}
        << 0;

    // The estimate. Points exactly on lines, found by a hill-climbing search
    // over collinear points of three binades, whose estimate lies almost
    // 4 e^2 (|L| + |R|) from zero: the dropped third group and the roundings
    // of the tails' products, their two sums, their difference and its sum
    // with fl(L0 - R0) err by about 0.5, 0.5, 1, 1 and 1 times that, all
    // alike. A bound below 4 e^2 D answers 0 or 1 for them.
    QTest::newRow("estimate: on a line, 3.99999 e^2 D off")
        << SideQuery{0x1.c580c04p+39, 0x1.44d15698p+41, -0x1.d3fa7db8ffdd8p+36, 0x1.6a28f627ffffdp+40,
                     0x1.c7f11d11afeb2p+63, 0x1.000004d407951p+64}
        << -1;
    // Closer still, with D just above 2^81: the estimate is -2^-23.
    QTest::newRow("estimate: on a line, 3.99999999995 e^2 D off")
        << SideQuery{0x1.0000000009c29p+63, 0x1.2fc962fca1c4bp+63, -0x1.ac2b3cp+16, -0x1.01e30ap+17,
                     0x1.a5595eef05649p+9, -0x1.e309fffc4147dp+9}
        << -1;
    QTest::newRow("estimate: on another line, 3.9999 e^2 D off")
        << SideQuery{0x1.49858p+39, 0x1.84ad0e8p+44, -0x1.fd2b30800008ep+43, 0x1.0959ce43d364dp+43,
                     0x1.0001f7a3343ap+71, 0x1.eed90dd75d222p+70}
        << -1;

    // The integer stage. Its terms px by = (2^53 - 2)(2^52 + 1) 2^-96 and
    // -px ay = (2^53 - 2)(2^52 + 2) 2^-200 add up in one cluster sum, the
    // first a run of ones from bit 105 to 208 above the cluster's lowest
    // exponent, filling word 2 and more, the second a one at bit 105 that
    // carries through all of them, into word 3 beyond the second's three
    // words. The subtracted -bx py = 2^209 above the lowest leaves 2^53 - 4:
    // without either carry (the one out of a word of all ones plus an
    // incoming carry, or the one past the term's three words) the sum falls
    // 2^192 short and the answer is 0.
    QTest::newRow("integers: a carry through a word of all ones, past the term's words")
        << SideQuery{0x1.ffffffffffffep-48, 0x1p166, 0, -0x1.0000000000002p-48, 0x1p-157, 0x1.0000000000001p+56}
        << 1;
    // The top cluster, px by - bx py, cancels to -1, and the four terms with
    // a, each 107 binades below in scale and about 2^-1, add up to almost 2:
    // the determinant is about +0.97. Clusters 107 binades apart can thus
    // outweigh the one above, as those 108 apart cannot.
    QTest::newRow("integers: terms 107 binades below outweigh a cancelled cluster")
        << SideQuery{0x1.f195edd512130p+52, 0x1.f9aff44506bb9p+52, 0x1.fffffffffffffp-55, -0x1.fffffffffffffp-55,
                     -0x1.f646b69e6d777p+52, -0x1.fe744a234c060p+52}
        << 1;
    // Found by the fuzzer: a carry past the term's three words decides.
    QTest::newRow("integers: carry past the term's words, found by fuzzing")
        << SideQuery{-0x1.1fffffffffff4p+1, -0x1.0000000000004p-959, -0x1.2p+0, 0x0.00000404c0023p-1022,
                     -0x1.ff1ffffff067ap-48, 0x1p-959}
        << 0;
    // All six terms in one cluster spanning 4 (clusterGap - 1) = 432 binades,
    // as wide as one can: px by at the top with its only bit at 536 above
    // the lowest exponent, in the ninth word; below it the subtracted terms
    // outweigh the added ones. The products overflow, so the filter cannot
    // tell, and the coordinates span more than 900 binades.
    QTest::newRow("integers: one cluster as wide as six terms allow")
        << SideQuery{0x1p968, 0x1.8p-160, 0x1.8p752, 0x1.8p-52, 0x1.8p860, 0x1p56} << 1;
    // Along each axis the coordinates span 9 binades, the most that the
    // aligned integers take, and p - a is 2^63 - 2^10 in them; at 10 the
    // clusters decide, as a difference in the aligned integers would not
    // fit 64 bits.
    QTest::newRow("integers: aligned coordinates at the widest span")
        << SideQuery{0x1.fffffffffffffp+9, 0x1.fffffffffffffp+9, -0x1.fffffffffffffp+9, -0x1.fffffffffffffp+9, 1, 1}
        << -1;
    // On a line, x spanning 10 binades and y 1: a = (-X, 0), p = (X, Y) and
    // b = a + (1/2 + 2^-11)(p - a), with X = (2^53 - 1) 2^-42. Aligned, p - a
    // would be 2^64 - 2^11, beyond 64 bits, so the clusters decide; in either
    // axis.
    const double wide = 0x1.fffffffffffffp+10;
    const double narrow = 0x1.ffffffffffp+20;
    const SideQuery tooWide{wide, narrow, -wide, 0, std::ldexp(wide, -10), narrow * (1025.0 / 2048)};
    QTest::newRow("integers: x one binade too wide to align") << tooWide << -1;
    QTest::newRow("integers: y one binade too wide to align") << reflected(tooWide) << -1;
    // Coordinates near 2^1020 along x and 2^10 along y: the products
    // overflow, and the span of more than 900 binades sends the query
    // straight to the integers, whose aligned coordinates answer any
    // determinant: here just above and just below a line through the
    // origin, and far off it with products of opposite signs.
    QTest::newRow("integers: aligned, one ulp above a line")
        << SideQuery{0x1p1019, 0x1.0000000000001p+9, -0x1.8p1020, -0x1.8p10, 0x1p1020, 0x1p10} << 0;
    QTest::newRow("integers: aligned, one ulp below a line")
        << SideQuery{0x1p1019, 0x1.fffffffffffffp+8, -0x1.8p1020, -0x1.8p10, 0x1p1020, 0x1p10} << 1;
    // Here the two 128-bit products share their upper words.
    QTest::newRow("integers: aligned, one ulp off, products alike in their upper words")
        << SideQuery{0x1.c7255b60dffb8p+1017, 0x1.90a743efa3bbfp+5, -0x1.c7255b60dffb8p+1018, -0x1.90a743efa3bc0p+6,
                     0x1.0980754dd7fd6p+1018, 0x1.d36dcf423f060p+5}
        << 1;
    QTest::newRow("integers: aligned, products of opposite signs")
        << SideQuery{0x1p1020, 0x1p10, 0x1p1019, 0x1p9, 0x1p1018, 0x1p10} << 1;

    // The rescaling: the largest doubles, scaled to the highest binade, make
    // differences near 2^502 and products near 2^1004; scaled one binade
    // higher than 510, the products would overflow.
    // The ties again, scaled by 2^-1020: a's coordinates are subnormal,
    // scaled up from their integer fields, the others normal.
    const SideQuery ties = tiesRoundingApart();
    const auto scaledDown = [](double c) { return std::ldexp(c, -1020); };
    QTest::newRow("rescaling: subnormal and normal coordinates together")
        << SideQuery{scaledDown(ties.px), scaledDown(ties.py), scaledDown(ties.ax), scaledDown(ties.ay),
                     scaledDown(ties.bx), scaledDown(ties.by)}
        << -1;
    // Differences of the smallest subnormal, 2^-1074, with y near 2^-1022
    // so that not every coordinate is subnormal, scaled to the lowest
    // binade: the product of two of them becomes 2^-1074 exactly. Scaled to
    // the binade below -485, it would fall below the subnormals' grid.
    QTest::newRow("rescaling: products of differences of the smallest subnormal")
        << SideQuery{0x1p-1074, 0x1.0000000000001p-1022, 0, 0x1p-1022, 0x1p-1073, 0x1.0000000000001p-1022} << 0;
    // Subnormals are their bit patterns times 2^-1074, and so are the
    // doubles of the lowest normal binade, but not those above: p = 2b,
    // with p's x of the binade above, read as bits, would make the
    // determinant -2^-2148.
    QTest::newRow("subnormals: a coordinate of the binade above them")
        << SideQuery{0x1.0000000000001p-1021, 0x1p-1073, 0, 0, 0x1.0000000000001p-1022, 0x1p-1074} << -1;
    QTest::newRow("rescaling: one ulp off a line through the largest doubles")
        << SideQuery{0x1.fffffffffffffp+1022, 0x1.ffffffffffffdp+1022, -0x1.fffffffffffffp+1022,
                     -0x1.fffffffffffffp+1022, 0x1.fffffffffffffp+1022, 0x1.fffffffffffffp+1022}
        << 1;
}

// Queries built to sit at the limit of a stage's bound or range, each with
// the answer that its construction gives: a weaker bound answers wrongly.
void tst_Analysis::stageLimits()
{
    QFETCH(SideQuery, query);
    QFETCH(int, expected);

    QCOMPARE(exactPointLine(query), expected);
    QCOMPARE(analyze(query), expected);
    QCOMPARE(analyze(reversed(query)), otherSide(expected));
}

// The constructions claim their plain determinants' relative error.
void tst_Analysis::filterWorstCasesErrAlmostThreeEpsilon()
{
    for (const SideQuery& q : {tiesRoundingApart(), reflected(tiesRoundingApart())}) {
        const double left = (q.px - q.ax) * (q.by - q.ay);
        const double right = (q.bx - q.ax) * (q.py - q.ay);
        QVERIFY2(std::fabs(left - right) >= 2.99999 * 0x1p-53 * std::fabs(left + right), describe(q).c_str());
        QCOMPARE(exactPointLine(q), -1);
    }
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
