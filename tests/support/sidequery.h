#ifndef SIDEQUERY_H
#define SIDEQUERY_H

#include <string>

// One side-of-line question as plain coordinates: on which side of the line
// directed from a to b does p lie?
struct SideQuery
{
    double px, py;
    double ax, ay;
    double bx, by;
};

// Analysis::PointLine's answer to the query.
int analyze(const SideQuery& q);

// True when no coordinate is a NaN or an infinity.
bool isFinite(const SideQuery& q);

// The query in hexadecimal floating point, so that every bit shows.
std::string describe(const SideQuery& q);

#endif // SIDEQUERY_H
