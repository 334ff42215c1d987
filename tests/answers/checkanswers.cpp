#include "analysis.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

// Checks Analysis::PointLine against the answers in a file that
// orvetta-write-answers made with the exact reference, and exits non-zero if
// any differs. It needs nothing but the geometry library, so it runs where
// no exact reference can: on Windows, under emulators, on any target.
//
// The file is text, read alike everywhere: each coordinate as the sixteen
// hexadecimal digits of its double's bits, so that no conversion rounds it.
//   seed <the seed of the random sets>
//   set <name>
//   <px> <py> <ax> <ay> <bx> <by> <answer>
//   ...
// The answer is 1 for left, 0 for right and -1 for on the line.

namespace {

struct AnsweredQuery
{
    std::array<double, 6> coordinates; // px, py, ax, ay, bx, by
    int answer;
};

// Reads "<16 hex digits> x 6 <answer>"; false if the line is not that.
bool parseQuery(std::string_view line, AnsweredQuery& query)
{
    const char* next = line.data();
    const char* const end = line.data() + line.size();
    for (double& coordinate : query.coordinates) {
        std::uint64_t bits = 0;
        const auto [last, error] = std::from_chars(next, end, bits, 16);
        if (error != std::errc() || last - next != 16 || last == end || *last != ' ')
            return false;
        coordinate = std::bit_cast<double>(bits);
        next = last + 1;
    }
    const auto [last, error] = std::from_chars(next, end, query.answer);
    return error == std::errc() && last == end && query.answer >= -1 && query.answer <= 1;
}

int analyze(const AnsweredQuery& query)
{
    const auto& [px, py, ax, ay, bx, by] = query.coordinates;
    Point p(px, py);
    Line l(Point(ax, ay), Point(bx, by));
    return Analysis().PointLine(p, l);
}

struct Tally
{
    std::string name;
    long queries = 0;
    long differences = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 2;
    }

    Tally set;
    Tally total;
    int sets = 0;
    const auto finishSet = [&] {
        if (set.name.empty())
            return;
        std::printf("%s: %ld queries, %ld differ\n", set.name.c_str(), set.queries, set.differences);
        total.queries += set.queries;
        total.differences += set.differences;
    };
    std::string line;
    for (long number = 1; std::getline(file, line); ++number) {
        if (line.starts_with("seed ")) {
            std::printf("random query sets from seed %s\n", line.c_str() + 5);
        } else if (line.starts_with("set ")) {
            finishSet();
            set = Tally{line.substr(4)};
            ++sets;
        } else {
            AnsweredQuery query;
            if (set.name.empty() || !parseQuery(line, query)) {
                std::fprintf(stderr, "%s:%ld: not a query of a set: %s\n", argv[1], number, line.c_str());
                return 2;
            }
            const int answer = analyze(query);
            if (answer != query.answer && set.differences++ == 0) {
                std::printf("%s:%ld: the answer is %d, not %d, for %s\n", argv[1], number, answer, query.answer,
                            line.c_str());
            }
            ++set.queries;
        }
    }
    if (file.bad()) {
        std::fprintf(stderr, "%s: reading failed\n", argv[1]);
        return 2;
    }
    finishSet();
    std::printf("%ld queries in %d sets, %ld answers differ\n", total.queries, sets, total.differences);
    return total.queries > 0 && total.differences == 0 ? 0 : 1;
}
