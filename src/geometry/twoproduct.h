#ifndef TWOPRODUCT_H
#define TWOPRODUCT_H

#include <cmath>

// Error-free transformations of double arithmetic, for the exact stages of
// the side-of-line test: a rounded sum or product together with exactly
// what rounding lost. Both ways of computing a product's error are compiled
// everywhere, so that tests can hold the split one, which processors without
// FMA run, against the fused one.

struct Exact {
    double value; // the rounded result
    double error; // exactly what rounding lost
};

// Knuth's two-sum: exact whenever a + b does not overflow.
inline Exact twoSum(double a, double b)
{
    const double sum = a + b;
    const double bPart = sum - a;
    const double aPart = sum - bPart;
    return {sum, (a - aPart) + (b - bPart)};
}

inline Exact twoDiff(double a, double b)
{
    return twoSum(a, -b);
}

// The product a * b and its rounding error, with a fused multiply-add:
// exact where the error is representable, that is, nothing overflows and
// the exact product is a multiple of 2^-1074.
struct FusedProduct {
    [[gnu::always_inline]] static Exact of(double a, double b)
    {
        const double product = a * b;
        return {product, std::fma(a, b, -product)};
    }
};

// The same without fma (Veltkamp's split and Dekker's product). split(x)
// returns x = high + low, each with at most 26 significant bits, so each of
// the four partial products below is exact, and Dekker showed that the error
// then follows exactly, provided nothing overflows or underflows.
struct SplitProduct {
    static constexpr double splitter = 0x1p27 + 1;

    [[gnu::always_inline]] static Exact split(double x)
    {
        const double scaled = splitter * x;
        const double high = scaled - (scaled - x);
        return {high, x - high};
    }

    [[gnu::always_inline]] static Exact of(double a, double b)
    {
        const double product = a * b;
        const Exact x = split(a);
        const Exact y = split(b);
        const double error = ((x.value * y.value - product) + x.value * y.error + x.error * y.value)
            + x.error * y.error;
        return {product, error};
    }
};

#endif // TWOPRODUCT_H
