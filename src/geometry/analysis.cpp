#include "analysis.h"

int Analysis::PointLine(Point& p, Line& l)
{
    Point start = l.getP1();
    Point end = l.getP2();
    const double ux = p.getX() - start.getX();
    const double uy = p.getY() - start.getY();
    const double vx = end.getX() - start.getX();
    const double vy = end.getY() - start.getY();
    const double det = ux * vy - vx * uy;
    if (det > 0)
        return 1;
    if (det < 0)
        return 0;
    return -1;
}
