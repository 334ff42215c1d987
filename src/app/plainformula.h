#ifndef PLAINFORMULA_H
#define PLAINFORMULA_H

// The side-of-line formula as most programs evaluate it, plainly in doubles:
// (px - ax)(by - ay) - (bx - ax)(py - ay), rounded after every operation. It
// errs on points near the line and overflows or underflows at extreme
// magnitudes; it is computed only to show where it does.
struct PlainFormula
{
    double determinant;
    // As Analysis::PointLine answers: 1 left, 0 right, -1 on the line, and
    // -1 too for a determinant that is not a number.
    int side;
};

PlainFormula plainFormula(double px, double py, double ax, double ay, double bx, double by);

#endif // PLAINFORMULA_H
