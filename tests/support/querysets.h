#ifndef QUERYSETS_H
#define QUERYSETS_H

#include "sidequery.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Sets of side-of-line queries for tests and benchmarks. Each set is the same
// for the same arguments on every platform and standard library.

// Integer coordinates in [-100, 4000), as a mouse on a big screen gives them.
std::vector<SideQuery> windowIntegerQueries(std::size_t count, std::uint64_t seed);

// Uniform doubles in [-1, 1).
std::vector<SideQuery> unitDoubleQueries(std::size_t count, std::uint64_t seed);

// Coordinates drawn uniformly from the bit patterns of finite doubles, so all
// magnitudes mix, subnormals included. Uniform patterns would practically never
// give a zero, so one coordinate in 64 is a zero of random sign instead.
std::vector<SideQuery> finiteBitPatternQueries(std::size_t count, std::uint64_t seed);

// Points a few ulps apart around (0.5, 0.5) against the line (12, 12) -> (24, 24),
// on which the plain formula answers many wrongly: p = (0.5 + i * 2^-53,
// 0.5 + j * 2^-53) for i, j in 0..255, row by row. After Kettner et al.,
// "Classroom examples of robustness problems in geometric computations".
// All six coordinates are then scaled by 2^scaleExponent, which is exact for
// exponents from -1000 to 1000 and keeps every answer.
std::vector<SideQuery> nearDegenerateGrid(int scaleExponent = 0);

enum class Magnitude {
    Huge, // every coordinate within a factor of ten of 1e300
    Subnormal, // every coordinate subnormal, within a factor of ten of 1e-310
};

// Six independent coordinates of random sign and the given magnitude: the
// products of differences overflow for Huge and underflow for Subnormal.
std::vector<SideQuery> randomQueries(std::size_t count, std::uint64_t seed, Magnitude magnitude);

// Points exactly on their lines; lines in random directions, none parallel to
// an axis, a != b, p distinct from a and b.
std::vector<SideQuery> pointsOnLines(std::size_t count, std::uint64_t seed, Magnitude magnitude);

// The points of pointsOnLines() for the same arguments, each moved by one ulp
// in x or in y, up or down, so that it lies just off its line.
std::vector<SideQuery> pointsOneUlpOffLines(std::size_t count, std::uint64_t seed,
                                            Magnitude magnitude);

// Points exactly on lines whose coordinates lie in different binades, so that
// the differences the determinant starts from are rounded (all four in most
// queries): a lies in
// [0.5, 1) and p, b in [16, 64), all scaled by 2^scaleExponent, which is exact
// for exponents from -560 to 900 and keeps the points on their lines.
std::vector<SideQuery> pointsOnLinesWithRoundedDifferences(std::size_t count, std::uint64_t seed,
                                                           int scaleExponent = 0);

// The queries of pointsOnLinesWithRoundedDifferences() for the same
// arguments with px moved by one ulp towards zero, off its line.
std::vector<SideQuery> pointsOneUlpOffLinesWithRoundedDifferences(std::size_t count, std::uint64_t seed,
                                                                  int scaleExponent = 0);

// The count queries among the candidates, all exactly on their lines, whose
// plain double determinant lies farthest from zero relative to |ux vy| +
// |vx uy|: those on which rounding errs most, and so which test an error
// bound hardest. In the order of the candidates.
std::vector<SideQuery> farthestRoundedOnLines(const std::vector<SideQuery>& candidates, std::size_t count);

// The named set of those farthest off chooses each query from this many
// candidates of pointsOnLinesWithRoundedDifferences().
constexpr std::size_t farthestCandidatesPerQuery = 16;

// Points exactly on lines through the origin, as p = s1 (x, y), a = s2 (x, y),
// b = s3 (x, y) with the three scales of random sign apart by at least 2^960,
// so that the binades of each query's nonzero coordinates span more than 900;
// subnormal coordinates included.
std::vector<SideQuery> collinearAcrossBinades(std::size_t count, std::uint64_t seed);

// The named sets that the tests check and the benchmarks time, all drawn from
// one seed at one size.

// The seed of every random set.
constexpr std::uint64_t querySetSeed = 0x0e7e77a5eed;

// The seed of the tests' random sets: the number in ORVETTA_TEST_SEED where
// it holds one, otherwise querySetSeed.
std::uint64_t testSeed();

// Large enough that no branch predictor learns the answers of a set.
constexpr std::size_t querySetSize = 65536;

struct NamedQuerySet
{
    const char* name; // for people and test rows: "window integers"
    const char* id; // for benchmark names and filters: "window_integers"
    // count queries drawn from the seed; a fixed set ignores both and has
    // querySetSize queries.
    std::vector<SideQuery> (*make)(std::size_t count, std::uint64_t seed);
    bool fixed; // the same whatever the seed
};

// Every named set, the easy ones first.
std::span<const NamedQuerySet> namedQuerySets();

// The named set with this id; it must exist.
const NamedQuerySet& namedQuerySet(std::string_view id);

#endif // QUERYSETS_H
