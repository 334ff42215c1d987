#ifndef EXACTDETERMINANT_H
#define EXACTDETERMINANT_H

// The sign (-1, 0 or 1) of the determinant
//     (px - ax) * (by - ay) - (bx - ax) * (py - ay)
// evaluated exactly, as if in infinite precision, from the given doubles.
// A NaN or an infinity has no exact value: where an argument is one, this is
// the sign of that formula evaluated in doubles, a NaN counting as zero.
int determinantSign(double px, double py, double ax, double ay, double bx, double by);

#endif // EXACTDETERMINANT_H
