#ifndef LINE_H
#define LINE_H

#include "point.h"

// A straight line directed from p1 (where it was started) to p2 (where it was
// finished). p1 may equal p2; such a line has no direction.
class Line
{
public:
    Line()
    {
        p1.setX(0.0);
        p1.setY(0.0);
        p2.setX(0.0);
        p2.setY(0.0);
    }
    Line(Point p1, Point p2) : p1(p1), p2(p2) {}
    Line(const Line& l) : p1(l.p1), p2(l.p2) {}
    Line& operator=(const Line&) = default;

    Point getP1() { return p1; }
    Point getP2() { return p2; }
    void setP1(Point p) { p1 = p; }
    void setP2(Point p) { p2 = p; }

private:
    Point p1;
    Point p2;
};

#endif // LINE_H
