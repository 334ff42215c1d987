/*
 * Turns the sign of a cross product, taken relative to a, into a side.
 */
#include "plainformula.h"

PlainFormula plainFormula(double px, double py, double ax, double ay, double bx, double by)
{
    const double ux = px - ax;
    const double uy = py - ay;
    const double vx = bx - ax;
    const double vy = by - ay;
    const double determinant = ux * vy - vx * uy;
    // NaN fails both comparisons, so it ends at -1.
    return {determinant, determinant > 0 ? 1 : determinant < 0 ? 0 : -1};
}
