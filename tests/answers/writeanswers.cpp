#include "exactside.h"
#include "querysets.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

// Writes the query sets with their exact answers to a file that
// orvetta-check-answers reads (checkanswers.cpp describes it), so that builds
// without the exact reference, such as cross-built ones, can be checked
// against it.

namespace {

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
    for (const NamedQuerySet& set : namedQuerySets()) {
        std::fprintf(file, "set %s\n", set.name);
        const std::vector<SideQuery> queries = set.make(querySetSize, seed);
        for (const SideQuery& q : queries) {
            std::fprintf(file, "%016llx %016llx %016llx %016llx %016llx %016llx %d\n", bitsOf(q.px), bitsOf(q.py),
                         bitsOf(q.ax), bitsOf(q.ay), bitsOf(q.bx), bitsOf(q.by), exactPointLine(q));
        }
        written += queries.size();
    }
    const bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("wrote %zu queries in %zu sets with their exact answers to %s\n", written, namedQuerySets().size(), argv[1]);
    return 0;
}
