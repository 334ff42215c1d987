#ifndef NAIVEPOINTLINE_H
#define NAIVEPOINTLINE_H

#include "line.h"
#include "point.h"

// The plain double formula behind the same interface as Analysis::PointLine,
// and like it out of line, so that both are timed as the same kind of call.
int naivePointLine(Point& p, Line& l);

// The same formula, its answer taken from the sign without a branch.
int branchFreeNaivePointLine(Point& p, Line& l);

#endif // NAIVEPOINTLINE_H
