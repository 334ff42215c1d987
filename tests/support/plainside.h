#ifndef PLAINSIDE_H
#define PLAINSIDE_H

// The side-of-line formula in plain doubles, in exactly this order of
// operations. Every translation unit that includes this header must be
// compiled with -ffp-contract=off: a fused multiply-add would round the
// determinant differently.

// 1 for a positive determinant, 0 for a negative one, -1 for zero, and -1 for
// NaN too, since NaN compares neither greater nor less than zero.
template <typename Number>
int sideOfDeterminant(const Number& det)
{
    if (det > 0)
        return 1;
    if (det < 0)
        return 0;
    return -1;
}

inline double plainDeterminant(double px, double py, double ax, double ay, double bx, double by)
{
    const double ux = px - ax;
    const double uy = py - ay;
    const double vx = bx - ax;
    const double vy = by - ay;
    return ux * vy - vx * uy;
}

inline int plainSide(double px, double py, double ax, double ay, double bx, double by)
{
    return sideOfDeterminant(plainDeterminant(px, py, ax, ay, bx, by));
}

// The same answer computed from the comparisons without a branch, so that its
// speed does not depend on how predictable the signs are.
inline int plainSideWithoutBranches(double px, double py, double ax, double ay, double bx, double by)
{
    const double det = plainDeterminant(px, py, ax, ay, bx, by);
    return static_cast<int>(det > 0) - static_cast<int>(!(det > 0) & !(det < 0));
}

#endif // PLAINSIDE_H
