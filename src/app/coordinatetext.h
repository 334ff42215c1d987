#ifndef COORDINATETEXT_H
#define COORDINATETEXT_H

#include <cstddef>
#include <string>
#include <string_view>

// Coordinates as text, for every finite double and back, without loss:
// plain C++, so that it is tested on its own and reads the same in every
// locale.

// Why a text is not a coordinate.
enum class CoordinateProblem {
    None,
    Empty, // nothing but white space
    NotANumber, // no number at the start
    TrailingText, // a number followed by something else
    DecimalComma, // a comma where the decimal point belongs
    NotANumberValue, // "nan": a number that is no position
    Infinite, // "inf", "infinity"
    TooLarge, // beyond the largest finite double
    TooSmall, // so near zero that it would become zero
};

struct CoordinateReading
{
    CoordinateProblem problem = CoordinateProblem::None;
    // The nearest double to the number written, when there is no problem.
    double value = 0;
    // Whether the number written is exactly that double.
    bool exact = true;
    // Where the trailing text or the comma starts, in the text given.
    std::size_t where = 0;
};

// Reads a coordinate: a decimal number with an optional exponent (2.5e-3),
// rounded correctly to the nearest double, or a C99 hexadecimal floating
// point number (0x1.8p-3), with an optional sign and surrounding white space.
CoordinateReading readCoordinate(std::string_view text);

// The shortest decimal form that reads back as the same double.
std::string shortestText(double value);

// The double in hexadecimal floating point, every bit of it: 0x1.8p-3.
std::string hexText(double value);

// The double's exact value in decimal: every double has a finite one, of up
// to 767 significant digits.
std::string exactDecimalText(double value);

#endif // COORDINATETEXT_H
