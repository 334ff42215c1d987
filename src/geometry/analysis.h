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
    //
    // The answer is the sign of the determinant computed exactly from the
    // given doubles, for every finite input; where a coordinate is a NaN or
    // an infinity, that of the determinant evaluated in doubles, a NaN
    // counting as on the line. Exactness assumes the default floating-point
    // environment, which this program never changes: rounding to nearest,
    // and subnormal numbers kept as they are (no flush-to-zero, no
    // denormals-are-zero). Under another rounding mode or with subnormals
    // flushed an answer can be wrong.
    int PointLine(Point& p, Line& l);
};

#endif // ANALYSIS_H
