#include "exactside.h"
#include "querysets.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Writes the query sets with their exact answers to a file that
// orvetta-check-answers reads (checkanswers.cpp describes it), so that builds
// without the exact reference, such as cross-built ones, can be checked
// against it.

namespace {

struct NamedSet
{
    std::string name;
    std::vector<SideQuery> queries;
};

// The sets on which the geometry tests check the side-of-line test against
// the exact reference.
std::vector<NamedSet> querySets(std::uint64_t seed)
{
    const std::size_t count = 50000;
    const int underflowingScale = -520;
    std::vector<NamedSet> sets;
    sets.push_back({"window integers", windowIntegerQueries(count, seed)});
    sets.push_back({"unit doubles", unitDoubleQueries(count, seed)});
    sets.push_back({"any finite bit pattern", finiteBitPatternQueries(count, seed)});
    sets.push_back({"near-degenerate grid", nearDegenerateGrid()});
    sets.push_back({"near-degenerate grid at 2^-1000", nearDegenerateGrid(-1000)});
    sets.push_back({"near-degenerate grid at 2^1000", nearDegenerateGrid(1000)});
    sets.push_back({"random near 1e300", randomQueries(count, seed, Magnitude::Huge)});
    sets.push_back({"random subnormal", randomQueries(count, seed, Magnitude::Subnormal)});
    sets.push_back({"on lines near 1e300", pointsOnLines(count, seed, Magnitude::Huge)});
    sets.push_back({"on lines near 1e-310", pointsOnLines(count, seed, Magnitude::Subnormal)});
    sets.push_back({"one ulp off lines near 1e300", pointsOneUlpOffLines(count, seed, Magnitude::Huge)});
    sets.push_back({"one ulp off lines near 1e-310", pointsOneUlpOffLines(count, seed, Magnitude::Subnormal)});
    sets.push_back({"on lines, rounded differences", pointsOnLinesWithRoundedDifferences(count, seed)});
    sets.push_back({"one ulp off lines, rounded differences",
                    pointsOneUlpOffLinesWithRoundedDifferences(count, seed)});
    sets.push_back({"on lines, plain determinant farthest off",
                    farthestRoundedOnLines(pointsOnLinesWithRoundedDifferences(1 << 20, seed), 4096)});
    sets.push_back({"on lines, products underflow",
                    pointsOnLinesWithRoundedDifferences(count, seed, underflowingScale)});
    sets.push_back({"one ulp off lines, products underflow",
                    pointsOneUlpOffLinesWithRoundedDifferences(count, seed, underflowingScale)});
    sets.push_back({"on lines across 900 binades", collinearAcrossBinades(count, seed)});
    return sets;
}

// The geometry tests' seed, so that both check the same queries.
std::uint64_t testSeed()
{
    const char* fromEnvironment = std::getenv("ORVETTA_TEST_SEED");
    return fromEnvironment ? std::strtoull(fromEnvironment, nullptr, 10) : 20261221;
}

unsigned long long bitsOf(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "w");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const std::uint64_t seed = testSeed();
    std::printf("random query sets use seed %llu (set ORVETTA_TEST_SEED to change it)\n",
                static_cast<unsigned long long>(seed));
    std::fprintf(file, "seed %llu\n", static_cast<unsigned long long>(seed));
    std::size_t written = 0;
    const std::vector<NamedSet> sets = querySets(seed);
    for (const NamedSet& set : sets) {
        std::fprintf(file, "set %s\n", set.name.c_str());
        for (const SideQuery& q : set.queries) {
            std::fprintf(file, "%016llx %016llx %016llx %016llx %016llx %016llx %d\n", bitsOf(q.px), bitsOf(q.py),
                         bitsOf(q.ax), bitsOf(q.ay), bitsOf(q.bx), bitsOf(q.by), exactPointLine(q));
        }
        written += set.queries.size();
    }
    const bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("wrote %zu queries in %zu sets with their exact answers to %s\n", written, sets.size(), argv[1]);
    return 0;
}
