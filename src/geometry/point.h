#ifndef POINT_H
#define POINT_H

// A position in the main window's pixel coordinates: x grows to the right,
// y grows downward. Any double is accepted as it is.
class Point
{
public:
    Point() : x(-10.0), y(-10.0) {}
    Point(double x, double y) : x(x), y(y) {}
    Point(const Point& p) : x(p.x), y(p.y) {}

    // Returns a copy, not a reference: callers chaining on the result work on
    // that copy and never on the assigned point.
    Point operator=(const Point& p)
    {
        x = p.x;
        y = p.y;
        return *this;
    }

    double getX() { return x; }
    double getY() { return y; }
    void setX(double x) { this->x = x; }
    void setY(double y) { this->y = y; }

private:
    double x;
    double y;
};

#endif // POINT_H
