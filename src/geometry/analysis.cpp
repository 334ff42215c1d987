#include "analysis.h"

#include "exactdeterminant.h"

#include <bit>
#include <cmath>
#include <cstdint>

// Two doubles side by side, for the filter: one register where the compiler
// has GNU vector extensions, two plain doubles where it has not or where the
// build asks for them (ORVETTA_SCALAR_FILTER). Both forms round each lane
// exactly as a double does alone, so the filter gives the same answers.
#if !defined(ORVETTA_SCALAR_FILTER) && defined(__has_attribute)
#if __has_attribute(vector_size)
#define ORVETTA_VECTOR_LANES
#endif
#endif

namespace {

#ifdef ORVETTA_VECTOR_LANES
using Lanes = double __attribute__((vector_size(16)));
#else
struct Lanes
{
    double first;
    double second;

    double operator[](int lane) const { return lane == 0 ? first : second; }
    friend Lanes operator-(Lanes a, Lanes b) { return {a.first - b.first, a.second - b.second}; }
    friend Lanes operator*(Lanes a, Lanes b) { return {a.first * b.first, a.second * b.second}; }
};
#endif

// The floating-point filter. In double arithmetic with unit roundoff
// e = 2^-53, each rounded operation gives x(1 + d) + n with |d| <= e, where
// n, nonzero only for a product that underflows, has |n| <= 2^-1075. With
// u, v the exact differences and L, R the computed products ux*vy and vx*uy,
//     |(L - R) - det| <= ((1 + e)^3 - 1) S + 2^-1074,  S = |ux vy| + |vx uy|.
// The last subtraction cannot change the sign, so det has the sign of the
// computed det whenever |L - R| exceeds that. With M = |L| + |R| rounded,
// S <= (M / (1 - e) + 2^-1074) / (1 - e)^3, and taking M no smaller than
// 2^-960 makes the underflow terms less than 2^-114 M. Collecting terms, the
// sign is certain once
//     |det| > (3e + 19e^2) max(M, 2^-960).
//
// The test below takes |L + R| for M. Where L and R have opposite signs,
// the exact products have them too (rounding keeps the sign of a nonzero
// result), so the exact determinant has the sign of L, as the computed one
// does: any test will do. Otherwise |L + R| = |L| + |R|, and both round
// alike.
//
// Rather than multiply M by the threshold, the test divides |det| by it: it
// multiplies |det| by k = 1 / (3e + 32e^2), rounded, so k <= (1 + e) /
// (3e + 32e^2), and compares that with M + 2^-960, rounded. The two sides
// are then computed side by side rather than one after the other. Neither
// side underflows: a nonzero |det| is at least 2^-1074, and k exceeds 2^51.
// A pass means |det| k (1 + e) > (1 - e) max(M, 2^-960), that is
//     |det| > (1 - e) / (1 + e)^2 (3e + 32e^2) max(M, 2^-960)
//           > (3e + 23e^2 - 100e^3) max(M, 2^-960),
// above the threshold. A product |det| k that rounds up to infinity passes
// too, rightly: |det| then exceeds 2^1024 (1 - 2^-54) / k, above the
// threshold times any finite M.
//
// The first-order 3 is tight: points exactly on lines exist whose plain
// determinant lies 2.99999 e M from zero (the differences exact ties that
// round apart, the products rounding apart by almost half an ulp). The
// floor has room: a wrong sign needs |det| k below M + k 2^-1074, and
// k 2^-1074 < 2^-1022, so any floor from 2^-1022 up gives the same answers;
// subnormal products on both sides of a rounding boundary show 2^-1023 too
// small.
//
// Overflow in a difference, a product or their sum makes the right side
// infinite or NaN, which no left side exceeds, and so does any NaN or
// infinite coordinate; the determinant alone overflows only where L and R
// have opposite signs.
constexpr double epsilon = 0x1p-53;
constexpr double filterScale = 1 / (3 * epsilon + 32 * epsilon * epsilon);
constexpr double filterFloor = 0x1p-960;

// 1 for left (a positive determinant), 0 for right, -1 for on the line.
int sideForSign(int sign)
{
    return (sign > 0) - (sign == 0);
}

} // namespace

int Analysis::PointLine(Point& p, Line& l)
{
    const auto lanes = [](Point point) { return Lanes{point.getX(), point.getY()}; };
    const Lanes point = lanes(p);
    const Lanes start = lanes(l.getP1());
    const Lanes end = lanes(l.getP2());
    const Lanes u = point - start;
    const Lanes v = end - start;
    const Lanes products = u * Lanes{v[1], v[0]}; // ux vy, uy vx
    const double left = products[0];
    const double right = products[1];
    // The determinant negated, so that its sign bit is the answer.
    const double negated = right - left;

    // Almost every query ends here, its sign taken without a branch.
    if (std::fabs(negated) * filterScale > std::fabs(left + right) + filterFloor)
        return static_cast<int>(std::bit_cast<std::uint64_t>(negated) >> 63);
    // The few in a thousand of ordinary queries that it leaves.
    return sideForSign(determinantSign(point[0], point[1], start[0], start[1], end[0], end[1]));
}
