#ifndef EXACTDETERMINANT_H
#define EXACTDETERMINANT_H

#include <cfloat>
#include <limits>

// The filter's and the exact stages' proofs count in IEEE binary64 doubles,
// every operation rounded once, to double: no other format, and no wider
// intermediate precision, as on the x87.
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "double must be IEEE binary64");
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double");

// The sign (-1, 0 or 1) of the determinant
//     (px - ax) * (by - ay) - (bx - ax) * (py - ay)
// evaluated exactly, as if in infinite precision, from the given doubles.
// A NaN or an infinity has no exact value: where an argument is one, this is
// the sign of that formula evaluated in doubles, a NaN counting as zero.
int determinantSign(double px, double py, double ax, double ay, double bx, double by);

#endif // EXACTDETERMINANT_H
