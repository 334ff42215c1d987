#include "analysis.h"

#include "exactdeterminant.h"

#include <algorithm>
#include <cmath>

namespace {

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
//     |det| > (3e + 19e^2) max(M, 2^-960),
// and the factor below exceeds that even after the bound's own rounding,
// which cannot underflow. Any overflow makes M infinite or NaN, which no
// |det| exceeds, and so does any NaN or infinite coordinate.
constexpr double epsilon = 0x1p-53;
constexpr double filterFactor = 3 * epsilon + 32 * epsilon * epsilon;
constexpr double filterFloor = 0x1p-960;

// 1 for left (a positive determinant), 0 for right, -1 for on the line.
int sideForSign(int sign)
{
    return (sign > 0) - (sign == 0);
}

} // namespace

int Analysis::PointLine(Point& p, Line& l)
{
    Point start = l.getP1();
    Point end = l.getP2();
    const double px = p.getX();
    const double py = p.getY();
    const double ax = start.getX();
    const double ay = start.getY();
    const double bx = end.getX();
    const double by = end.getY();

    const double ux = px - ax;
    const double uy = py - ay;
    const double vx = bx - ax;
    const double vy = by - ay;
    const double left = ux * vy;
    const double right = vx * uy;
    const double det = left - right;

    // Almost every query ends here, its sign taken without a branch.
    const double bound = filterFactor * std::max(std::fabs(left) + std::fabs(right), filterFloor);
    if (std::fabs(det) > bound)
        return det > 0;

    // A NaN or an infinity has no exact value: such input keeps the plain
    // double determinant, where a NaN counts as on the line.
    const bool finite = std::isfinite(px) && std::isfinite(py) && std::isfinite(ax) && std::isfinite(ay)
        && std::isfinite(bx) && std::isfinite(by);
    if (!finite)
        return sideForSign((det > 0) - (det < 0));
    return sideForSign(exactDeterminantSign(px, py, ax, ay, bx, by));
}
