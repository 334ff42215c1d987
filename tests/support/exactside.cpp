#include "exactside.h"

#include "plainside.h"

#include <gmpxx.h>

int exactPointLine(const SideQuery& q)
{
    if (!isFinite(q))
        return naivePointLine(q);

    // Every finite double is a rational, and mpq_class holds it without rounding.
    const mpq_class ax(q.ax);
    const mpq_class ay(q.ay);
    const mpq_class ux = mpq_class(q.px) - ax;
    const mpq_class uy = mpq_class(q.py) - ay;
    const mpq_class vx = mpq_class(q.bx) - ax;
    const mpq_class vy = mpq_class(q.by) - ay;
    const mpq_class det = ux * vy - vx * uy;
    return sideOfDeterminant(det);
}

int naivePointLine(const SideQuery& q)
{
    return plainSide(q.px, q.py, q.ax, q.ay, q.bx, q.by);
}
