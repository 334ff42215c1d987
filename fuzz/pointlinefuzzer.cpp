#include "exactside.h"
#include "sidequery.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>

// Checks Analysis::PointLine against the exact reference on one query decoded
// from the input. The first byte picks how the query is made: bit 0 a query
// built to lie within a few ulps of its line, otherwise six raw doubles; bit 1
// all six scaled by one power of two, to carry either kind to any magnitude.

namespace {

// Hands out the input's bytes in order and zeros past its end, so that every
// input, however short, makes a query.
class ByteReader
{
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    std::uint8_t byte() { return position < size ? data[position++] : 0; }

    std::uint64_t word()
    {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = value << 8 | byte();
        return value;
    }

    double real() { return std::bit_cast<double>(word()); }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

SideQuery rawQuery(ByteReader& in)
{
    return SideQuery{in.real(), in.real(), in.real(), in.real(), in.real(), in.real()};
}

// Moves v by -4 to 4 ulps.
double nudged(double v, std::uint8_t amount)
{
    const int steps = amount % 9 - 4;
    const double toward = steps < 0 ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
    for (int i = 0; i < std::abs(steps); ++i)
        v = std::nextafter(v, toward);
    return v;
}

// The point a + t (b - a) for t in [-1, 2), rounded to doubles, so on the
// line or next to it, then moved by up to four ulps in x and in y.
SideQuery nearLineQuery(ByteReader& in)
{
    SideQuery q{};
    q.ax = in.real();
    q.ay = in.real();
    q.bx = in.real();
    q.by = in.real();
    const double t = static_cast<double>(in.word() >> 11) * 0x1p-53 * 3 - 1;
    q.px = nudged(q.ax + t * (q.bx - q.ax), in.byte());
    q.py = nudged(q.ay + t * (q.by - q.ay), in.byte());
    return q;
}

// By 2^-1100 to 2^1100: from beyond the subnormals to beyond overflow.
SideQuery scaled(SideQuery q, ByteReader& in)
{
    const int high = in.byte();
    const int low = in.byte();
    const int exponent = (high << 8 | low) % 2201 - 1100;
    for (double* v : {&q.px, &q.py, &q.ax, &q.ay, &q.bx, &q.by})
        *v = std::ldexp(*v, exponent);
    return q;
}

SideQuery decode(ByteReader& in)
{
    const std::uint8_t mode = in.byte();
    const SideQuery q = mode & 1 ? nearLineQuery(in) : rawQuery(in);
    return mode & 2 ? scaled(q, in) : q;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const SideQuery q = decode(in);

    const int answer = analyze(q);
    const int expected = exactPointLine(q);
    if (answer != expected) {
        std::fprintf(stderr, "PointLine(%s) = %d, exactly %d\n", describe(q).c_str(), answer, expected);
        __builtin_trap();
    }
    return 0;
}
