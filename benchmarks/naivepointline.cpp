/*
 * Both functions unpack a point and a line into six doubles, ordered point, start, end, for the
 * side formulas of plainside.h.
 */
#include "naivepointline.h"

#include "plainside.h"

int naivePointLine(Point& p, Line& l)
{
    Point start = l.getP1();
    Point end = l.getP2();
    return plainSide(p.getX(), p.getY(), start.getX(), start.getY(), end.getX(), end.getY());
}

int branchFreeNaivePointLine(Point& p, Line& l)
{
    Point start = l.getP1();
    Point end = l.getP2();
    return plainSideWithoutBranches(p.getX(), p.getY(), start.getX(), start.getY(), end.getX(), end.getY());
}
