#include "exactdeterminant.h"

#include "twoproduct.h"
#include "wideproduct.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

// The arithmetic follows Shewchuk, "Adaptive Precision Floating-Point
// Arithmetic and Fast Robust Geometric Predicates" (1997): error-free
// transformations turn each rounded operation into its result plus its exact
// error, and nonoverlapping expansions (sums of doubles whose bits do not
// overlap) hold exact values. Those proofs assume that nothing overflows or
// underflows, so coordinates outside a middle range are first moved by an
// exact power of two into it. What that stage cannot settle, and coordinates
// too far apart in magnitude for one scaling, are evaluated in integers,
// where nothing can overflow or underflow.

// Which error-free two-product the expansion arithmetic uses. Where the
// target guarantees a fused multiply-add, std::fma gives a product's rounding
// error in one instruction. x86-64 builds for glibc without that guarantee
// carry two versions of dispatchedSign, one for processors with FMA and a
// portable one, and the loader picks the one the processor runs (GNU ifunc).
// Everywhere else, and in builds configured with ORVETTA_SPLIT_PRODUCT, the
// product is split into halves instead, since std::fma would be a slow
// software routine.
#if defined(ORVETTA_SPLIT_PRODUCT)
#define ORVETTA_PRODUCT SplitProduct
#elif defined(__FMA__) || defined(__FP_FAST_FMA) || defined(__ARM_FEATURE_FMA)
#define ORVETTA_PRODUCT FusedProduct
#elif defined(__x86_64__) && defined(__GLIBC__)
#define ORVETTA_FMA_DISPATCH
#else
#define ORVETTA_PRODUCT SplitProduct
#endif

namespace {

constexpr double epsilon = 0x1p-53; // half an ulp of 1: the relative rounding error

// Binades a coordinate may occupy for the expansion arithmetic below: with
// every nonzero coordinate in [2^lowestBinade, 2^(highestBinade + 1)), every
// coordinate and difference is a multiple of 2^(lowestBinade - 52), so each
// nonzero product, and its rounding error, is a normal multiple of
// 2^(2 * lowestBinade - 104) = 2^-904, and the error bounds computed from
// them stay above 2^-1010. At the top, differences stay below
// 2^(highestBinade + 2), products below 2^(2 * highestBinade + 4) = 2^1004,
// and the few sums of them below 2^1008.
// The margins are wide: up to a highest binade of 510, products still round
// below 2^1024, and down to a lowest of -485, products of the smallest
// multiples are still multiples of 2^-1074, exact as doubles.
constexpr int lowestBinade = -400;
constexpr int highestBinade = 500;

// 2^exponent, for exponents of normal doubles.
constexpr double powerOfTwo(int exponent)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

// SplitProduct is exact for the factors this file multiplies: differences
// of coordinates in the binades above, and their rounding errors. Each is a
// multiple of 2^(lowestBinade - 52) = 2^-452 below 2^(highestBinade + 2) =
// 2^502 in magnitude. Every operand in it is then a multiple of 2^-452 or,
// for products, of 2^-904, and an operation on multiples of 2^-k yields an
// exact result that is one too, which rounding either keeps or moves to a
// coarser grid of powers of two: every value computed is a multiple of
// 2^-904. A nonzero one is thus at least 2^-904 in magnitude, far above the
// subnormals (below 2^-1022), so nothing is rounded as in gradual underflow.
// At the top, |splitter * x| < 2^28 * 2^502 = 2^530, |high| <= (1 + 2^-26) |x|
// and |low| <= 2^-26 |x|, so no product or sum exceeds 2^1006 < DBL_MAX.

// The bits of |x|, shifted left by one: increasing with |x|, zero for a
// zero, and beyond those of every finite x for a NaN or an infinity.
constexpr std::uint64_t magnitudeBits(double x)
{
    return std::bit_cast<std::uint64_t>(x) << 1;
}

int signOf(double x)
{
    return (x > 0) - (x < 0);
}

// The sign of a - b for two expansions of two components each. Where the
// rounded parts are equal, that of the errors' difference, which rounding
// cannot change; otherwise the exact difference as four nonoverlapping
// components in increasing magnitude, some possibly zero (Shewchuk's
// Two-Two-Diff), whose sign is that of the largest nonzero one.
int signOfDifference(Exact a, Exact b)
{
    if (a.value == b.value)
        return signOf(a.error - b.error);
    const Exact low = twoDiff(a.error, b.error);
    const Exact middle = twoSum(a.value, low.value);
    const Exact upper = twoDiff(middle.error, b.value);
    const Exact top = twoSum(middle.value, upper.value);
    for (const double component : {top.value, top.error, upper.error, low.error}) {
        if (component != 0)
            return signOf(component);
    }
    return 0;
}

// Every finite double is a 53-bit integer times a power of two:
// significand * 2^exponent, exactly.
struct ScaledInteger {
    std::uint64_t significand; // below 2^53; zero for a zero
    int exponent; // from -1074 to 971
    bool negative;
};

ScaledInteger scaledInteger(double x)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const auto exponentField = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t implicitBit = exponentField == 0 ? 0 : std::uint64_t{1} << 52;
    return {fraction | implicitBit, std::max(exponentField, 1) - 1075, (bits >> 63) != 0};
}

// The determinant from coordinates aligned to one exponent per axis. Along
// an axis whose nonzero coordinates lie within alignedSpan binades of each
// other, each is an integer below 2^(53 + alignedSpan) = 2^62 times 2^lowest,
// so the differences are integers below 2^63, exact in 64 bits, and the
// determinant is (ux vy - vx uy) times 2^(lowestX + lowestY), with products
// below 2^126 whose 128-bit magnitudes compare exactly. Nothing overflows or
// underflows, whatever the magnitudes.
constexpr int alignedSpan = 9;

struct SignedProduct {
    int sign;
    WideProduct magnitude;
};

SignedProduct signedProduct(std::int64_t a, std::int64_t b)
{
    const auto magnitude = [](std::int64_t x) { return static_cast<std::uint64_t>(x < 0 ? -x : x); };
    return {((a > 0) - (a < 0)) * ((b > 0) - (b < 0)), wideProduct(magnitude(a), magnitude(b))};
}

// The sign of left - right.
int signOfDifference(SignedProduct left, SignedProduct right)
{
    if (left.sign != right.sign)
        return left.sign > right.sign ? 1 : -1;
    const WideProduct l = left.magnitude;
    const WideProduct r = right.magnitude;
    if (l == r)
        return 0;
    const bool larger = l.high != r.high ? l.high > r.high : l.low > r.low;
    return larger ? left.sign : -left.sign;
}

// The sign of the determinant of integer coordinates whose differences fit
// 64 bits.
int integerDeterminantSign(std::int64_t px, std::int64_t py, std::int64_t ax, std::int64_t ay, std::int64_t bx,
                           std::int64_t by)
{
    return signOfDifference(signedProduct(px - ax, by - ay), signedProduct(bx - ax, py - ay));
}

int alignedSign(const ScaledInteger (&x)[3], const ScaledInteger (&y)[3], int lowestX, int lowestY)
{
    const auto aligned = [](ScaledInteger c, int lowest) {
        // A zero's exponent may lie anywhere.
        const int shift = c.significand == 0 ? 0 : c.exponent - lowest;
        const auto magnitude = static_cast<std::int64_t>(c.significand << shift);
        return c.negative ? -magnitude : magnitude;
    };
    return integerDeterminantSign(aligned(x[0], lowestX), aligned(y[0], lowestY), aligned(x[1], lowestX),
                                  aligned(y[1], lowestY), aligned(x[2], lowestX), aligned(y[2], lowestY));
}

// Where every coordinate is subnormal or zero, each is its fraction field,
// an integer below 2^52, times 2^-1074, read straight from its bits: the
// determinant is 2^-2148 times that of those integers, whose differences
// fit 53 bits.
int subnormalSign(double px, double py, double ax, double ay, double bx, double by)
{
    const auto units = [](double c) {
        const auto bits = std::bit_cast<std::uint64_t>(c);
        const auto magnitude = static_cast<std::int64_t>(bits & ~(std::uint64_t{1} << 63));
        return (bits >> 63) != 0 ? -magnitude : magnitude;
    };
    return integerDeterminantSign(units(px), units(py), units(ax), units(ay), units(bx), units(by));
}

// One of the determinant's six products of coordinates, exactly:
// (high * 2^64 + low) * 2^exponent, negated if negative.
struct ProductTerm {
    std::uint64_t high; // below 2^42, since the product is below 2^106
    std::uint64_t low;
    int exponent;
    bool negative;
};

ProductTerm productTerm(ScaledInteger a, ScaledInteger b, bool subtracted)
{
    const WideProduct product = wideProduct(a.significand, b.significand);
    return {product.high, product.low, a.exponent + b.exponent, (a.negative != b.negative) != subtracted};
}

// Terms whose exponents lie at least this far apart cannot cancel: a nonzero
// sum of terms that are multiples of 2^e is at least 2^e in magnitude, and at
// most five further terms, each below 2^(f + 106) with f <= e - clusterGap,
// add up to less than 2^(f + 109) <= 2^e. (108 would do as well: a cluster
// of one term is at least 2^(e + 52), unless both its coordinates are
// subnormal and nothing lies below it, and one of two or more leaves at most
// four terms below, less than 4 * 2^(e - 2) in all. At 107 four terms
// below can outweigh a cluster of two that cancels to its lowest unit.)
constexpr int clusterGap = 109;

// Enough 64-bit words for the sum of up to six terms of one cluster, each
// below 2^(106 + span) relative to the cluster's lowest exponent, so all
// below 2^(109 + span). The span is at most 4 (clusterGap - 1) = 432, which
// makes 2^541 and nine words. Why 4 and not 5: a term's exponent is x + y,
// for x that of px, ax or bx and y that of py, ay or by, of two different
// points, and the three added terms' exponents sum to the same as the three
// subtracted ones'. Write the sorted exponents of six nonzero terms as
// t0 + o_k, o_0 = 0, with neighbours g_k <= G apart, and let the largest be
// added. If the smallest is subtracted, the added o5 + o_a + o_b equal the
// subtracted o_d + o_e, so o5 <= o3 + o4 - o1 - o2 = g2 + 2 g3 + g4 <= 4G.
// If the smallest is added, with o_a the third added one, o5 = o1 + o2 + o3
// + o4 - 2 o_a, which is g5 = g1 + 2 g2 + g3 and a span of at most 3G for
// a = 1, g5 = g1 + g3 and 4G for a = 2, g1 = g3 + g5 and 4G for a = 3, and
// g1 = g3 + 2 g4 + g5 and 3G for a = 4. A zero coordinate leaves at most
// four terms, which span at most 3G.
constexpr std::size_t clusterWords = 9;
using ClusterSum = std::array<std::uint64_t, clusterWords>;

// Adds term * 2^shift to sum, which has room for it.
void addShifted(ClusterSum& sum, const ProductTerm& term, int shift)
{
    const auto offset = static_cast<std::size_t>(shift / 64);
    const int bits = shift % 64;
    const std::uint64_t parts[3] = {
        term.low << bits,
        bits == 0 ? term.high : (term.high << bits) | (term.low >> (64 - bits)),
        bits == 0 ? 0 : term.high >> (64 - bits),
    };
    std::uint64_t carry = 0;
    for (std::size_t i = offset; i < clusterWords && (i < offset + 3 || carry != 0); ++i) {
        const std::uint64_t part = i < offset + 3 ? parts[i - offset] : 0;
        const std::uint64_t partial = sum[i] + part;
        const std::uint64_t total = partial + carry;
        carry = static_cast<std::uint64_t>(partial < part) | static_cast<std::uint64_t>(total < partial);
        sum[i] = total;
    }
}

// The sign of the exact sum of nonzero terms sorted by decreasing exponent,
// whose neighbours lie less than clusterGap apart.
int clusterSign(const ProductTerm* terms, std::size_t count)
{
    if (count == 1)
        return terms[0].negative ? -1 : 1;
    const int lowest = terms[count - 1].exponent;
    ClusterSum positive{};
    ClusterSum negative{};
    for (std::size_t i = 0; i < count; ++i)
        addShifted(terms[i].negative ? negative : positive, terms[i], terms[i].exponent - lowest);
    for (std::size_t i = clusterWords; i-- > 0;) {
        if (positive[i] != negative[i])
            return positive[i] > negative[i] ? 1 : -1;
    }
    return 0;
}

// The lowest and highest of the exponents added. No member initializers: in
// a file with functions for several targets, clang 14 leaves the implicit
// constructor of a class with them undefined.
struct ExponentRange {
    int lowest;
    int highest;

    static ExponentRange none() { return {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}; }

    bool empty() const { return lowest > highest; }
    bool within(int span) const { return highest - lowest <= span; }

    // Only the exponents of nonzero values count: a zero's may lie anywhere.
    void add(int exponent, bool nonzero)
    {
        lowest = std::min(lowest, nonzero ? exponent : lowest);
        highest = std::max(highest, nonzero ? exponent : highest);
    }
};

// The sign of the determinant for any finite coordinates, in integers: from
// the aligned coordinates where each axis allows, otherwise from
//     det = px by - px ay + ax py - ax by + bx ay - bx py,
// each product an exact integer times a power of two, taken from the largest
// exponent down in clusters that clusterGap separates: the first cluster
// whose sum is not zero decides.
int integerSign(double px, double py, double ax, double ay, double bx, double by)
{
    const ScaledInteger x[] = {scaledInteger(px), scaledInteger(ax), scaledInteger(bx)};
    const ScaledInteger y[] = {scaledInteger(py), scaledInteger(ay), scaledInteger(by)};
    ExponentRange alongX = ExponentRange::none();
    ExponentRange alongY = ExponentRange::none();
    for (int i = 0; i < 3; ++i) {
        alongX.add(x[i].exponent, x[i].significand != 0);
        alongY.add(y[i].exponent, y[i].significand != 0);
    }
    if (alongX.empty() || alongY.empty())
        return 0; // every difference along one axis is zero
    if (alongX.within(alignedSpan) && alongY.within(alignedSpan))
        return alignedSign(x, y, alongX.lowest, alongY.lowest);

    const std::array terms{
        productTerm(x[0], y[2], false), productTerm(x[0], y[1], true), productTerm(x[1], y[0], false),
        productTerm(x[1], y[2], true),  productTerm(x[2], y[1], false), productTerm(x[2], y[0], true),
    };
    // The nonzero terms by decreasing exponent, by insertion.
    std::array<ProductTerm, 6> sorted;
    std::size_t count = 0;
    for (const ProductTerm& term : terms) {
        if ((term.high | term.low) == 0)
            continue;
        std::size_t at = count++;
        for (; at > 0 && sorted[at - 1].exponent < term.exponent; --at)
            sorted[at] = sorted[at - 1];
        sorted[at] = term;
    }
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first + 1;
        while (end < count && sorted[end - 1].exponent - sorted[end].exponent < clusterGap)
            ++end;
        if (const int sign = clusterSign(&sorted[first], end - first))
            return sign;
        first = end;
    }
    return 0;
}

// Exact for coordinates inside the binades above, where every operation
// below rounds to nearest with a relative error of at most e = epsilon and
// nothing underflows or overflows. With the differences split into rounded
// parts and errors, u = u1 + u0 and v = v1 + v0 with |u0| <= e |u1| and
// |v0| <= e |v1|, and the products of the rounded parts likewise,
// ux1 vy1 = L1 + L0 and vx1 uy1 = R1 + R0 with |L0| <= e |L1| and
// |R0| <= e |R1|,
//     det = (L1 - R1) + (L0 - R0) + G2 + G3,
//     G2 = ux1 vy0 + ux0 vy1 - vx1 uy0 - vx0 uy1,   G3 = ux0 vy0 - vx0 uy0.
// With D = |L1| + |R1| and P = |ux1 vy1| + |vx1 uy1| <= (1 + e) D, the
// second group has |G2| <= 2e P, the third |G3| <= e^2 P.
template <typename Product>
[[gnu::always_inline]] inline int adaptiveSignWith(double px, double py, double ax, double ay, double bx,
                                                   double by)
{
    const Exact ux = twoDiff(px, ax);
    const Exact uy = twoDiff(py, ay);
    const Exact vx = twoDiff(bx, ax);
    const Exact vy = twoDiff(by, ay);
    const Exact left = Product::of(ux.value, vy.value);
    const Exact right = Product::of(vx.value, uy.value);

    // Exact differences leave only the first group.
    const std::uint64_t errors =
        magnitudeBits(ux.error) | magnitudeBits(uy.error) | magnitudeBits(vx.error) | magnitudeBits(vy.error);
    if (errors == 0)
        return signOfDifference(left, right);

    // The first group to full precision, the second to first order, the
    // third dropped: estimate = fl(fl(L1 - R1) + fl(fl(L0 - R0) + T)), with
    // T the second group computed in doubles. Each rounding errs by at most
    // e times its exact result, so the estimate misses det by at most
    //   e^2 P                  for the third group,
    //   6.0001 e^2 P           for T: e times the magnitudes of its four
    //                          products, two sums and difference, together
    //                          at most 2e P (1 + (1 + e) + (1 + e)^2),
    //   e^2 D                  for fl(L0 - R0), as |L0 - R0| <= e D,
    //   3.0001 e^2 D           for adding T to that, a sum of at most
    //                          e D (1 + e) + 2e P + 6.0001 e^2 P,
    //   1.0001 e |estimate|    for fl(L1 - R1): L1 - R1 is the estimate
    //     + 3.0003 e^2 D       less that sum and less the last rounding,
    //   e |estimate|           for the last addition, |fl(x) - x| being at
    //                          most e |fl(x)|.
    // In all, as P <= (1 + e) D,
    //     |det - estimate| <= 14.001 e^2 D + 2.0001 e |estimate|.
    // A sign other than det's needs |det - estimate| >= |estimate|, so
    // |estimate| (1 - 2.0001 e) <= 14.001 e^2 D, that is |estimate| below
    // 14.002 e^2 D. The test compares |estimate| with 2^-102 = 16 e^2 times
    // |L1| + |R1| rounded, which is at least (1 - e) D; the product is exact.
    // An estimate that passes exceeds 15.99 e^2 D, and has det's sign. The
    // worst cases found, by search over collinear points, err by just under
    // 4 e^2 D: on a line fl(L1 - R1) and the last addition are exact, and
    // in every case found the estimate is one unit in the last place of the
    // tails' sum, at most 4 e^2 D. The same arithmetic at 6, 7 and 8 bits of
    // precision, searched exhaustively, does no worse. So no input is known
    // to tell 16 from 4, but only the bound above is proven.
    const double tails = (ux.value * vy.error + ux.error * vy.value) - (vx.value * uy.error + vx.error * uy.value);
    const double estimate = (left.value - right.value) + ((left.error - right.error) + tails);
    const double magnitude = std::fabs(left.value) + std::fabs(right.value);
    if (std::fabs(estimate) > 16 * epsilon * epsilon * magnitude)
        return signOf(estimate);

    // Too close to call.
    return integerSign(px, py, ax, ay, bx, by);
}

// The binade e of a finite x from its magnitudeBits: |x| < 2^(e + 1), and x
// is a multiple of 2^(e - 52). Subnormals count as the lowest normal binade,
// which keeps both true.
int binadeOfMagnitude(std::uint64_t magnitude)
{
    return std::max(static_cast<int>(magnitude >> 53), 1) - 1023;
}

// The largest magnitude among coordinates and the smallest nonzero one, in
// magnitudeBits. The smallest is kept less one, so that a zero, which wraps
// around to the largest value, never counts. No member initializers, as for
// ExponentRange.
struct Magnitudes {
    std::uint64_t largest;
    std::uint64_t smallestLessOne;

    // Whether every coordinate is zero or lies in the binades above, where the
    // expansion arithmetic needs no scaling. A NaN or an infinity does not.
    bool withinBinades() const
    {
        return largest < magnitudeBits(powerOfTwo(highestBinade + 1))
            && smallestLessOne >= magnitudeBits(powerOfTwo(lowestBinade)) - 1;
    }
};

[[gnu::always_inline]] inline Magnitudes magnitudesOf(double px, double py, double ax, double ay, double bx,
                                                      double by)
{
    std::uint64_t largest = 0;
    std::uint64_t smallestLessOne = std::numeric_limits<std::uint64_t>::max();
    for (const double c : {px, py, ax, ay, bx, by}) {
        largest = std::max(largest, magnitudeBits(c));
        smallestLessOne = std::min(smallestLessOne, magnitudeBits(c) - 1);
    }
    return {largest, smallestLessOne};
}

// What the binades do not hold: coordinates of any magnitude, NaN and
// infinities. The determinant of coordinates scaled by 2^shift is the
// determinant times 2^(2 shift), of the same sign; the scaling is exact
// since no coordinate leaves the normal range. Coordinates too far apart in
// magnitude for one scaling go to the integers, and so do coordinates that
// are all subnormal or zero, which are integers already. Inlined, like
// everything that multiplies, into each version of dispatchedSign.
template <typename Product>
[[gnu::always_inline]] inline int rescaledSignWith(Magnitudes range, double px, double py, double ax, double ay,
                                                   double bx, double by)
{
    // A NaN or an infinity has no exact value: such input keeps the plain
    // double determinant, where a NaN counts as zero.
    if (range.largest >= magnitudeBits(std::numeric_limits<double>::infinity()))
        return signOf((px - ax) * (by - ay) - (bx - ax) * (py - ay));
    if (range.largest < magnitudeBits(std::numeric_limits<double>::min()))
        return subnormalSign(px, py, ax, ay, bx, by);
    const int highest = binadeOfMagnitude(range.largest);
    const int lowest = binadeOfMagnitude(range.smallestLessOne + 1);
    if (highest - lowest > highestBinade - lowestBinade)
        return integerSign(px, py, ax, ay, bx, by);
    const int shift = highest > highestBinade ? highestBinade - highest : lowestBinade - lowest;
    const double scale = powerOfTwo(shift);
    // A subnormal is its fraction field times 2^-1074. Multiplying one is
    // slow on many processors, so where there are subnormals, each
    // coordinate is scaled from that integer instead, which is exact too; a
    // zero comes out zero.
    const bool subnormals = range.smallestLessOne < magnitudeBits(std::numeric_limits<double>::min()) - 1;
    const auto scaled = [=](double c) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(c);
        if (!subnormals || ((bits >> 52) & 0x7ff) != 0)
            return c * scale;
        const double fraction = static_cast<double>(bits & ((std::uint64_t{1} << 52) - 1));
        return std::copysign(fraction, c) * powerOfTwo(shift - 1074);
    };
    return adaptiveSignWith<Product>(scaled(px), scaled(py), scaled(ax), scaled(ay), scaled(bx), scaled(by));
}

template <typename Product>
[[gnu::always_inline]] inline int signWith(double px, double py, double ax, double ay, double bx, double by)
{
    const Magnitudes range = magnitudesOf(px, py, ax, ay, bx, by);
    if (range.withinBinades()) [[likely]]
        return adaptiveSignWith<Product>(px, py, ax, ay, bx, by);
    return rescaledSignWith<Product>(range, px, py, ax, ay, bx, by);
}

#ifdef ORVETTA_FMA_DISPATCH
[[gnu::target("default")]] int dispatchedSign(double px, double py, double ax, double ay, double bx,
                                              double by)
{
    return signWith<SplitProduct>(px, py, ax, ay, bx, by);
}

// clang counts this version as unused although its dispatcher calls it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
[[gnu::target("fma")]] int dispatchedSign(double px, double py, double ax, double ay, double bx, double by)
{
    return signWith<FusedProduct>(px, py, ax, ay, bx, by);
}
#pragma GCC diagnostic pop
#else
int dispatchedSign(double px, double py, double ax, double ay, double bx, double by)
{
    return signWith<ORVETTA_PRODUCT>(px, py, ax, ay, bx, by);
}
#endif

} // namespace

int determinantSign(double px, double py, double ax, double ay, double bx, double by)
{
    return dispatchedSign(px, py, ax, ay, bx, by);
}
