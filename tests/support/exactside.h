#ifndef EXACTSIDE_H
#define EXACTSIDE_H

#include "sidequery.h"

// Which side of the line a -> b the point p lies on, as Analysis::PointLine
// answers it: 1 left, 0 right, -1 on the line or when a equals b.

// The reference answer: the sign of the determinant computed exactly in
// rationals from the given doubles. A query with a NaN or an infinity has no
// exact answer; for it this returns the plain formula's answer.
int exactPointLine(const SideQuery& q);

// The plain formula in doubles, rounding after every operation.
int naivePointLine(const SideQuery& q);

#endif // EXACTSIDE_H
