/*
 * Puts a query to Analysis, tests it for finiteness and prints it.
 */
#include "sidequery.h"

#include "analysis.h"

#include <cmath>
#include <cstdio>

int analyze(const SideQuery& q)
{
    Point p(q.px, q.py);
    Line l(Point(q.ax, q.ay), Point(q.bx, q.by));
    return Analysis().PointLine(p, l);
}

bool isFinite(const SideQuery& q)
{
    return std::isfinite(q.px) && std::isfinite(q.py) && std::isfinite(q.ax) && std::isfinite(q.ay)
        && std::isfinite(q.bx) && std::isfinite(q.by);
}

std::string describe(const SideQuery& q)
{
    // Each %a takes at most 24 characters, so six with 27 of fixed text need 171 and a terminator.
    char text[200];
    std::snprintf(text, sizeof text, "p = (%a, %a), line (%a, %a) -> (%a, %a)", q.px, q.py, q.ax, q.ay,
                  q.bx, q.by);
    return text;
}
