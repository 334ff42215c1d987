#ifndef WIDEPRODUCT_H
#define WIDEPRODUCT_H

#include <cstdint>

// The exact 128-bit product of two 64-bit integers, for the integer stage of
// the exact side-of-line test. Both ways of computing it are compiled
// wherever a 128-bit integer type exists, so that tests can hold the
// schoolbook one, which the other targets use, against it.

struct WideProduct
{
    std::uint64_t high;
    std::uint64_t low;

    friend bool operator==(WideProduct, WideProduct) = default;
};

// Schoolbook on 32-bit halves. The middle sum cannot overflow: it is at most
// (2^32 - 1) + (2^32 - 1) + (2^32 - 1)^2 = 2^64 - 1.
inline WideProduct schoolbookProduct(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t mask = 0xffffffff;
    const std::uint64_t a1 = a >> 32, a0 = a & mask;
    const std::uint64_t b1 = b >> 32, b0 = b & mask;
    const std::uint64_t bottom = a0 * b0;
    const std::uint64_t upperLeft = a1 * b0;
    const std::uint64_t middle = (bottom >> 32) + (upperLeft & mask) + a0 * b1;
    return {a1 * b1 + (upperLeft >> 32) + (middle >> 32), (middle << 32) | (bottom & mask)};
}

#ifdef __SIZEOF_INT128__
inline WideProduct int128Product(std::uint64_t a, std::uint64_t b)
{
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
}
#endif

inline WideProduct wideProduct(std::uint64_t a, std::uint64_t b)
{
#ifdef __SIZEOF_INT128__
    return int128Product(a, b);
#else
    return schoolbookProduct(a, b);
#endif
}

#endif // WIDEPRODUCT_H
