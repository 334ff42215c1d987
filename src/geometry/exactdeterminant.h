#ifndef EXACTDETERMINANT_H
#define EXACTDETERMINANT_H

// The sign (-1, 0 or 1) of the determinant
//     (px - ax) * (by - ay) - (bx - ax) * (py - ay)
// evaluated exactly, as if in infinite precision, from the given doubles.
// Every argument must be finite.
int exactDeterminantSign(double px, double py, double ax, double ay, double bx, double by);

#endif // EXACTDETERMINANT_H
