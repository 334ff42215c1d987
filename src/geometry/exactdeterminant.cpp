#include "exactdeterminant.h"

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

// The arithmetic follows Shewchuk, "Adaptive Precision Floating-Point
// Arithmetic and Fast Robust Geometric Predicates" (1997): error-free
// transformations turn each rounded operation into its result plus its exact
// error, and nonoverlapping expansions (sums of doubles whose bits do not
// overlap) hold exact values. Those proofs assume that nothing overflows or
// underflows, so the coordinates are first moved by an exact power of two
// into a range where that holds; where no single power of two can do that,
// the determinant is evaluated in big integers instead.

// Which error-free two-product the expansion arithmetic uses. Where the
// target guarantees a fused multiply-add, std::fma gives a product's rounding
// error in one instruction. x86-64 builds without that guarantee carry two
// versions of adaptiveSign, one for processors with FMA and a portable one,
// and the loader picks the one the processor runs (GNU ifunc). Everywhere
// else, and in builds configured with ORVETTA_SPLIT_PRODUCT, the product is
// split into halves instead, since std::fma would be a slow software routine.
#if defined(ORVETTA_SPLIT_PRODUCT)
#define ORVETTA_PRODUCT SplitProduct
#elif defined(__FMA__) || defined(__FP_FAST_FMA) || defined(__ARM_FEATURE_FMA)
#define ORVETTA_PRODUCT FusedProduct
#elif defined(__x86_64__) && defined(__ELF__)
#define ORVETTA_FMA_DISPATCH
#else
#define ORVETTA_PRODUCT SplitProduct
#endif

// The error-free transformations below need every operation rounded once, to
// double: no wider intermediate precision, as on the x87.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double");

namespace {

constexpr double epsilon = 0x1p-53; // half an ulp of 1: the relative rounding error

// Binades a coordinate may occupy for the expansion arithmetic below: with
// every nonzero coordinate in [2^lowestBinade, 2^(highestBinade + 1)), every
// coordinate and difference is a multiple of 2^(lowestBinade - 52), so each
// nonzero product, and its rounding error, is a normal multiple of
// 2^(2 * lowestBinade - 104) = 2^-904, and the error bounds computed from
// them stay above 2^-1010. At the top, a sum of sixteen products stays below
// 2^(2 * highestBinade + 8) = 2^1008.
constexpr int lowestBinade = -400;
constexpr int highestBinade = 500;

struct Exact {
    double value; // the rounded result
    double error; // exactly what rounding lost
};

Exact twoSum(double a, double b)
{
    const double sum = a + b;
    const double bPart = sum - a;
    const double aPart = sum - bPart;
    return {sum, (a - aPart) + (b - bPart)};
}

Exact twoDiff(double a, double b)
{
    return twoSum(a, -b);
}

// The product a * b and its rounding error, with a fused multiply-add.
struct FusedProduct {
    [[gnu::always_inline]] static Exact of(double a, double b)
    {
        const double product = a * b;
        return {product, std::fma(a, b, -product)};
    }
};

// The same without fma (Veltkamp's split and Dekker's product). split(x)
// returns x = high + low, each with at most 26 significant bits, so each of
// the four partial products below is exact, and Dekker showed that the error
// then follows exactly, provided nothing overflows or underflows.
//
// Neither can happen for the factors this file multiplies: differences of
// coordinates in the binades below, and their rounding errors. Each is a
// multiple of 2^(lowestBinade - 52) = 2^-452 below 2^(highestBinade + 2) =
// 2^502 in magnitude. Every operand below is then a multiple of 2^-452 or,
// for products, of 2^-904, and an operation on multiples of 2^-k yields an
// exact result that is one too, which rounding either keeps or moves to a
// coarser grid of powers of two: every value computed is a multiple of
// 2^-904. A nonzero one is thus at least 2^-904 in magnitude, far above the
// subnormals (below 2^-1022), so nothing is rounded as in gradual underflow.
// At the top, |splitter * x| < 2^28 * 2^502 = 2^530, |high| <= (1 + 2^-26) |x|
// and |low| <= 2^-26 |x|, so no product or sum exceeds 2^1006 < DBL_MAX.
struct SplitProduct {
    static constexpr double splitter = 0x1p27 + 1;

    [[gnu::always_inline]] static Exact split(double x)
    {
        const double scaled = splitter * x;
        const double high = scaled - (scaled - x);
        return {high, x - high};
    }

    [[gnu::always_inline]] static Exact of(double a, double b)
    {
        const double product = a * b;
        const Exact x = split(a);
        const Exact y = split(b);
        const double error = ((x.value * y.value - product) + x.value * y.error + x.error * y.value)
            + x.error * y.error;
        return {product, error};
    }
};

// The binade e of x: |x| < 2^(e + 1), and x is a multiple of 2^(e - 52).
// Subnormals count as the lowest normal binade, which keeps both true.
int binade(double x)
{
    const auto exponentField = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ff);
    return std::max(exponentField, 1) - 1023;
}

int signOf(double x)
{
    return (x > 0) - (x < 0);
}

// The exact a - b of two expansions of two components each, as four
// nonoverlapping components in increasing magnitude, some possibly zero
// (Shewchuk's Two-Two-Diff); its sign is that of the largest nonzero one.
int signOfDifference(Exact a, Exact b)
{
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

using AllTerms = std::array<double, 16>;

// The sign of the exact sum of the terms. Each term is added to a
// nonoverlapping expansion kept in increasing magnitude, zeros dropped
// (Shewchuk's Grow-Expansion); the sign of such an expansion is the sign of
// its largest component.
int signOfExactSum(const AllTerms& terms)
{
    AllTerms expansion;
    std::size_t length = 0;
    for (const double term : terms) {
        double carry = term;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const Exact sum = twoSum(carry, expansion[i]);
            carry = sum.value;
            if (sum.error != 0)
                expansion[kept++] = sum.error;
        }
        if (carry != 0)
            expansion[kept++] = carry;
        length = kept;
    }
    return length == 0 ? 0 : signOf(expansion[length - 1]);
}

// Every finite double is an integer multiple of 2^-1126 (its 53-bit
// significand times a power of two no smaller than 2^-1074 - 52).
mpz_class asScaledInteger(double x)
{
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);
    mpz_class scaled(std::ldexp(fraction, 53));
    mpz_mul_2exp(scaled.get_mpz_t(), scaled.get_mpz_t(), static_cast<mp_bitcnt_t>(exponent + 1073));
    return scaled;
}

// For coordinates whose binades lie too far apart for one scaling.
int bigIntegerSign(double px, double py, double ax, double ay, double bx, double by)
{
    const mpz_class startX = asScaledInteger(ax);
    const mpz_class startY = asScaledInteger(ay);
    const mpz_class ux = asScaledInteger(px) - startX;
    const mpz_class uy = asScaledInteger(py) - startY;
    const mpz_class vx = asScaledInteger(bx) - startX;
    const mpz_class vy = asScaledInteger(by) - startY;
    return sgn(mpz_class(ux * vy - vx * uy));
}

// Exact for coordinates inside the binades above. With the differences
// split into rounded parts and errors, u = u1 + u0 and v = v1 + v0,
//     det = (ux1 vy1 - vx1 uy1) + (ux1 vy0 + ux0 vy1 - vx1 uy0 - vx0 uy1)
//           + (ux0 vy0 - vx0 uy0),
// where each error is at most epsilon times its rounded part.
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
    if (ux.error == 0 && uy.error == 0 && vx.error == 0 && vy.error == 0)
        return signOfDifference(left, right);

    // The first group to full precision, the second to first order, the
    // third dropped. With D = |left| + |right|, the second group is below
    // 2.0001 epsilon D and the third below 1.0001 epsilon^2 D. Charging each
    // rounding: 6.1 epsilon^2 D for the second group's products and sums,
    // epsilon^2 D for left.error - right.error, 3.02 epsilon^2 D for adding
    // the two, epsilon |left - right| <= 1.0001 epsilon |estimate|
    // + 3.03 epsilon^2 D for the leading difference, and epsilon |estimate|
    // (nearly) for the last addition, gives
    //     |det - estimate| <= 2.0002 epsilon |estimate| + 14.2 epsilon^2 D.
    // The bound below exceeds that even after its own three roundings, so
    // when |estimate| is larger the two have the same sign.
    const double tails = (ux.value * vy.error + ux.error * vy.value) - (vx.value * uy.error + vx.error * uy.value);
    const double estimate = (left.value - right.value) + ((left.error - right.error) + tails);
    const double magnitude = std::fabs(left.value) + std::fabs(right.value);
    const double bound = 3 * epsilon * std::fabs(estimate) + 16 * epsilon * epsilon * magnitude;
    if (std::fabs(estimate) > bound)
        return signOf(estimate);

    // Too close to call: every term of the expansion above, exactly.
    const Exact tailTerms[] = {
        Product::of(ux.value, vy.error), Product::of(ux.error, vy.value),
        Product::of(-vx.value, uy.error), Product::of(-vx.error, uy.value),
        Product::of(ux.error, vy.error), Product::of(-vx.error, uy.error),
    };
    AllTerms terms{left.error, -right.error, left.value, -right.value};
    for (std::size_t i = 0; i < std::size(tailTerms); ++i) {
        terms[4 + 2 * i] = tailTerms[i].error;
        terms[5 + 2 * i] = tailTerms[i].value;
    }
    return signOfExactSum(terms);
}

#ifdef ORVETTA_FMA_DISPATCH
[[gnu::target("default")]] int adaptiveSign(double px, double py, double ax, double ay, double bx,
                                            double by)
{
    return adaptiveSignWith<SplitProduct>(px, py, ax, ay, bx, by);
}

// clang counts this version as unused although its dispatcher calls it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
[[gnu::target("fma")]] int adaptiveSign(double px, double py, double ax, double ay, double bx, double by)
{
    return adaptiveSignWith<FusedProduct>(px, py, ax, ay, bx, by);
}
#pragma GCC diagnostic pop
#else
int adaptiveSign(double px, double py, double ax, double ay, double bx, double by)
{
    return adaptiveSignWith<ORVETTA_PRODUCT>(px, py, ax, ay, bx, by);
}
#endif

} // namespace

int exactDeterminantSign(double px, double py, double ax, double ay, double bx, double by)
{
    std::array coordinates{px, py, ax, ay, bx, by};
    int lowest = std::numeric_limits<int>::max();
    int highest = std::numeric_limits<int>::min();
    for (const double c : coordinates) {
        if (c != 0) {
            lowest = std::min(lowest, binade(c));
            highest = std::max(highest, binade(c));
        }
    }
    if (lowest > highest)
        return 0; // every coordinate is zero

    // The determinant of coordinates scaled by 2^shift is the determinant
    // times 2^(2 shift), of the same sign; the scaling is exact since no
    // coordinate leaves the normal range.
    int shift = 0;
    if (highest - lowest > highestBinade - lowestBinade)
        return bigIntegerSign(px, py, ax, ay, bx, by);
    if (highest > highestBinade)
        shift = highestBinade - highest;
    else if (lowest < lowestBinade)
        shift = lowestBinade - lowest;
    if (shift != 0) {
        const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(shift + 1023) << 52);
        for (double& c : coordinates)
            c *= scale;
    }
    const auto [sx, sy, sax, say, sbx, sby] = coordinates;
    return adaptiveSign(sx, sy, sax, say, sbx, sby);
}
