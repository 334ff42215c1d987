#ifndef ANALYSIS_H
#define ANALYSIS_H

#include "line.h"
#include "point.h"

// Tells on which side of a directed line a point lies.
class Analysis
{
public:
    Analysis() {}

    // 1 if p lies left of the line through l's endpoints, walking on screen
    // (y grows downward) from p1 to p2; 0 if it lies right of it; -1 if it
    // lies on it, or if the line has no direction because p1 equals p2.
    // Neither argument is changed.
    int PointLine(Point& p, Line& l);
};

#endif // ANALYSIS_H
