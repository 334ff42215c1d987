#ifndef SIDEQUERY_H
#define SIDEQUERY_H

// One side-of-line question as plain coordinates: on which side of the line
// directed from a to b does p lie?
struct SideQuery
{
    double px, py;
    double ax, ay;
    double bx, by;
};

#endif // SIDEQUERY_H
