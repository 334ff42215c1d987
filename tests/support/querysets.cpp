#include "querysets.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// std::mt19937_64 yields the same numbers with every standard library; its
// distributions do not, so the draws below are mapped by hand.
using Random = std::mt19937_64;

// The modulo bias is below 2^-40 for the spans used here.
std::int64_t uniformInteger(Random& random, std::int64_t low, std::int64_t high)
{
    const auto span = static_cast<std::uint64_t>(high - low);
    return low + static_cast<std::int64_t>(random() % span);
}

bool coinFlip(Random& random)
{
    return random() >> 63;
}

std::int64_t randomSign(Random& random)
{
    return coinFlip(random) ? -1 : 1;
}

template <typename Draw>
std::vector<SideQuery> independentCoordinates(std::size_t count, std::uint64_t seed, Draw draw)
{
    Random random(seed);
    std::vector<SideQuery> queries;
    queries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A braced list is evaluated left to right, so the order of draws is fixed.
        queries.push_back(SideQuery{draw(random), draw(random), draw(random),
                                    draw(random), draw(random), draw(random)});
    }
    return queries;
}

// Integers below 2^53 are exact doubles, and scaling them by a power of two
// keeps them exact while neither overflowing nor leaving the subnormal grid.
// So with integer a, d, m, n the points a, b = a + m*d and p = a + n*d stay
// exactly collinear once scaled.
struct Lattice
{
    int anchorBits; // each |a| coordinate lies in [2^(anchorBits-1), 2^anchorBits)
    int stepBits; // |d|, |m| and |n| lie in [1, 2^stepBits)
    int scaleExponent;
};

// The steps are small enough that |n*d| never moves a coordinate out of its
// anchor's binade by more than a tiny fraction.
Lattice latticeFor(Magnitude magnitude)
{
    if (magnitude == Magnitude::Huge)
        return {52, 20, 945}; // about [2^996, 2^997], that is [6.7e299, 1.4e300]
    return {45, 14, -1074}; // about [2^-1030, 2^-1029], that is [8.6e-311, 1.8e-310]
}

std::int64_t nonZeroStep(Random& random, int stepBits)
{
    return randomSign(random) * uniformInteger(random, 1, std::int64_t{1} << stepBits);
}

SideQuery pointOnLine(Random& random, const Lattice& lattice)
{
    const auto anchor = [&] {
        const std::int64_t low = std::int64_t{1} << (lattice.anchorBits - 1);
        return randomSign(random) * uniformInteger(random, low, 2 * low);
    };
    const std::int64_t ax = anchor();
    const std::int64_t ay = anchor();
    // Both components non-zero: no line parallel to an axis.
    const std::int64_t dx = nonZeroStep(random, lattice.stepBits);
    const std::int64_t dy = nonZeroStep(random, lattice.stepBits);
    const std::int64_t m = nonZeroStep(random, lattice.stepBits);
    std::int64_t n = m;
    while (n == m)
        n = nonZeroStep(random, lattice.stepBits);

    const auto scaled = [&](std::int64_t v) {
        return std::ldexp(static_cast<double>(v), lattice.scaleExponent);
    };
    return {scaled(ax + n * dx), scaled(ay + n * dy), scaled(ax),
            scaled(ay), scaled(ax + m * dx), scaled(ay + m * dy)};
}

} // namespace

std::vector<SideQuery> windowIntegerQueries(std::size_t count, std::uint64_t seed)
{
    return independentCoordinates(count, seed, [](Random& random) {
        return static_cast<double>(uniformInteger(random, -100, 4000));
    });
}

std::vector<SideQuery> unitDoubleQueries(std::size_t count, std::uint64_t seed)
{
    return independentCoordinates(count, seed, [](Random& random) {
        // 53 random bits on the grid of 2^-52 in [-1, 1), all exact.
        return static_cast<double>(random() >> 11) * 0x1p-52 - 1.0;
    });
}

std::vector<SideQuery> finiteBitPatternQueries(std::size_t count, std::uint64_t seed)
{
    return independentCoordinates(count, seed, [](Random& random) {
        if (random() % 64 == 0)
            return coinFlip(random) ? -0.0 : 0.0;
        for (;;) {
            const double v = std::bit_cast<double>(random());
            if (std::isfinite(v))
                return v;
        }
    });
}

std::vector<SideQuery> nearDegenerateGrid(int scaleExponent)
{
    constexpr int side = 256;
    const auto scaled = [scaleExponent](double v) { return std::ldexp(v, scaleExponent); };
    std::vector<SideQuery> queries;
    queries.reserve(side * side);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            queries.push_back({scaled(0.5 + i * 0x1p-53), scaled(0.5 + j * 0x1p-53), scaled(12), scaled(12),
                               scaled(24), scaled(24)});
        }
    }
    return queries;
}

std::vector<SideQuery> randomQueries(std::size_t count, std::uint64_t seed, Magnitude magnitude)
{
    const double unit = magnitude == Magnitude::Huge ? 1e300 : 1e-310;
    return independentCoordinates(count, seed, [unit](Random& random) {
        // A factor in [0.1, 10), rounded once on scaling.
        const double factor = 0.1 + 9.9 * (static_cast<double>(random() >> 11) * 0x1p-53);
        return static_cast<double>(randomSign(random)) * factor * unit;
    });
}

std::vector<SideQuery> pointsOnLines(std::size_t count, std::uint64_t seed, Magnitude magnitude)
{
    const Lattice lattice = latticeFor(magnitude);
    Random random(seed);
    std::vector<SideQuery> queries;
    queries.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        queries.push_back(pointOnLine(random, lattice));
    return queries;
}

std::vector<SideQuery> pointsOneUlpOffLines(std::size_t count, std::uint64_t seed,
                                            Magnitude magnitude)
{
    std::vector<SideQuery> queries = pointsOnLines(count, seed, magnitude);
    // A stream of its own, so that the points stay those of pointsOnLines().
    Random random(~seed);
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (SideQuery& q : queries) {
        double& moved = coinFlip(random) ? q.px : q.py;
        moved = std::nextafter(moved, coinFlip(random) ? infinity : -infinity);
    }
    return queries;
}

// Coordinates are integers in units of 2^-53 before scaling, where [0.5, 1)
// holds every integer, [16, 32) the multiples of 32 and [32, 64) those of 64.
// With p - a = k d and b - p = m d, and both p and m multiples of 64, all of
// them are doubles.
std::vector<SideQuery> pointsOnLinesWithRoundedDifferences(std::size_t count, std::uint64_t seed,
                                                           int scaleExponent)
{
    Random random(seed);
    const std::int64_t half = std::int64_t{1} << 52; // 0.5 in units of 2^-53
    const auto toDouble = [scaleExponent](std::int64_t units) {
        return std::ldexp(static_cast<double>(units), scaleExponent - 53);
    };

    std::vector<SideQuery> queries;
    queries.reserve(count);
    while (queries.size() < count) {
        const std::int64_t k = uniformInteger(random, 32, 1024);
        std::int64_t a[2], d[2], p[2];
        for (int axis = 0; axis < 2; ++axis) {
            p[axis] = 64 * uniformInteger(random, 32 * half / 64, 64 * half / 64);
            d[axis] = uniformInteger(random, (p[axis] - 2 * half) / k + 1, (p[axis] - half) / k + 1);
            a[axis] = p[axis] - k * d[axis];
        }
        const std::int64_t room = (128 * half - std::max(p[0], p[1])) / std::max(d[0], d[1]);
        if (room < 64)
            continue;
        const std::int64_t m = 64 * uniformInteger(random, 1, room / 64 + 1);
        queries.push_back({toDouble(p[0]), toDouble(p[1]), toDouble(a[0]), toDouble(a[1]),
                           toDouble(p[0] + m * d[0]), toDouble(p[1] + m * d[1])});
    }
    return queries;
}

std::vector<SideQuery> pointsOneUlpOffLinesWithRoundedDifferences(std::size_t count, std::uint64_t seed,
                                                                  int scaleExponent)
{
    std::vector<SideQuery> queries = pointsOnLinesWithRoundedDifferences(count, seed, scaleExponent);
    for (SideQuery& q : queries)
        q.px = std::nextafter(q.px, 0.0);
    return queries;
}

std::vector<SideQuery> farthestRoundedOnLines(const std::vector<SideQuery>& candidates, std::size_t count)
{
    std::vector<std::pair<double, std::size_t>> errors;
    errors.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const SideQuery& q = candidates[i];
        const double left = (q.px - q.ax) * (q.by - q.ay);
        const double right = (q.bx - q.ax) * (q.py - q.ay);
        errors.emplace_back(-std::fabs(left - right) / (std::fabs(left) + std::fabs(right)), i);
    }
    count = std::min(count, errors.size());
    std::nth_element(errors.begin(), errors.begin() + static_cast<std::ptrdiff_t>(count), errors.end());
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < count; ++i)
        chosen.push_back(errors[i].second);
    std::sort(chosen.begin(), chosen.end());
    std::vector<SideQuery> queries;
    queries.reserve(count);
    for (const std::size_t i : chosen)
        queries.push_back(candidates[i]);
    return queries;
}

// A direction of 20-bit integers times scales of 33-bit integers makes 53-bit
// products, exact as doubles at any exponent from -1074 to 971.
std::vector<SideQuery> collinearAcrossBinades(std::size_t count, std::uint64_t seed)
{
    Random random(seed);
    const auto factor = [&random](int bits) {
        return randomSign(random) * uniformInteger(random, 1, std::int64_t{1} << bits);
    };
    std::vector<SideQuery> queries;
    queries.reserve(count);
    while (queries.size() < count) {
        const double x = static_cast<double>(factor(20));
        const double y = static_cast<double>(factor(20));
        double scales[3];
        int exponents[3];
        for (int i = 0; i < 3; ++i) {
            exponents[i] = static_cast<int>(uniformInteger(random, -1074, 972));
            scales[i] = std::ldexp(static_cast<double>(factor(33)), exponents[i]);
        }
        const auto [lowest, highest] = std::minmax({exponents[0], exponents[1], exponents[2]});
        if (highest - lowest < 960 || scales[0] == scales[1] || scales[1] == scales[2] || scales[0] == scales[2])
            continue;
        queries.push_back({scales[0] * x, scales[0] * y, scales[1] * x, scales[1] * y, scales[2] * x,
                           scales[2] * y});
    }
    return queries;
}

namespace {

// Near 2^-520 the plain products of the rounded-difference sets fall into the
// subnormals, rounded to a fixed step of 2^-1074.
constexpr int underflowingScale = -520;

constexpr NamedQuerySet sets[] = {
    {"window integers", "window_integers", windowIntegerQueries, false},
    {"unit doubles", "unit_doubles", unitDoubleQueries, false},
    {"near-degenerate grid", "kettner_grid", [](std::size_t, std::uint64_t) { return nearDegenerateGrid(); },
     true},
    {"near-degenerate grid at 2^-1000", "kettner_grid_2^-1000",
     [](std::size_t, std::uint64_t) { return nearDegenerateGrid(-1000); }, true},
    {"near-degenerate grid at 2^1000", "kettner_grid_2^1000",
     [](std::size_t, std::uint64_t) { return nearDegenerateGrid(1000); }, true},
    {"random near 1e300", "random_huge",
     [](std::size_t count, std::uint64_t seed) { return randomQueries(count, seed, Magnitude::Huge); }, false},
    {"random subnormal", "random_subnormal",
     [](std::size_t count, std::uint64_t seed) { return randomQueries(count, seed, Magnitude::Subnormal); },
     false},
    {"on lines near 1e300", "on_lines_huge",
     [](std::size_t count, std::uint64_t seed) { return pointsOnLines(count, seed, Magnitude::Huge); }, false},
    {"on lines near 1e-310", "on_lines_subnormal",
     [](std::size_t count, std::uint64_t seed) { return pointsOnLines(count, seed, Magnitude::Subnormal); },
     false},
    {"one ulp off lines near 1e300", "one_ulp_off_huge",
     [](std::size_t count, std::uint64_t seed) { return pointsOneUlpOffLines(count, seed, Magnitude::Huge); },
     false},
    {"one ulp off lines near 1e-310", "one_ulp_off_subnormal",
     [](std::size_t count, std::uint64_t seed) {
         return pointsOneUlpOffLines(count, seed, Magnitude::Subnormal);
     },
     false},
    {"on lines, rounded differences", "on_lines_rounded",
     [](std::size_t count, std::uint64_t seed) { return pointsOnLinesWithRoundedDifferences(count, seed); },
     false},
    {"one ulp off lines, rounded differences", "one_ulp_off_rounded",
     [](std::size_t count, std::uint64_t seed) {
         return pointsOneUlpOffLinesWithRoundedDifferences(count, seed);
     },
     false},
    {"on lines, plain determinant farthest off", "farthest_rounded",
     [](std::size_t count, std::uint64_t seed) {
         return farthestRoundedOnLines(pointsOnLinesWithRoundedDifferences(farthestCandidatesPerQuery * count, seed),
                                       count);
     },
     false},
    {"on lines, products underflow", "on_lines_underflowing",
     [](std::size_t count, std::uint64_t seed) {
         return pointsOnLinesWithRoundedDifferences(count, seed, underflowingScale);
     },
     false},
    {"one ulp off lines, products underflow", "one_ulp_off_underflowing",
     [](std::size_t count, std::uint64_t seed) {
         return pointsOneUlpOffLinesWithRoundedDifferences(count, seed, underflowingScale);
     },
     false},
    {"on lines across 900 binades", "on_lines_wide_span", collinearAcrossBinades, false},
    {"finite bit patterns", "finite_bit_patterns", finiteBitPatternQueries, false},
};

} // namespace

std::uint64_t testSeed()
{
    const char* text = std::getenv("ORVETTA_TEST_SEED");
    if (!text)
        return querySetSeed;
    std::uint64_t seed = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, seed);
    return error == std::errc() && stop == end && stop != text ? seed : querySetSeed;
}

std::span<const NamedQuerySet> namedQuerySets()
{
    return sets;
}

const NamedQuerySet& namedQuerySet(std::string_view id)
{
    const auto found = std::find_if(std::begin(sets), std::end(sets),
                                    [id](const NamedQuerySet& set) { return set.id == id; });
    if (found == std::end(sets))
        throw std::invalid_argument("no query set has the id " + std::string(id));
    return *found;
}
