#include "analysis.h"
#include "naivepointline.h"
#include "querysets.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

// Large enough that no branch predictor learns the answers of a set.
constexpr std::size_t setSize = 65536;
constexpr std::uint64_t seed = 0x0e7e77a5eedull;

// One query set in the form each contender takes, converted before timing.
struct PreparedSet
{
    struct CgalQuery
    {
        Kernel::Point_2 p, a, b;
    };

    explicit PreparedSet(std::string name, const std::vector<SideQuery>& queries)
        : name(std::move(name))
    {
        for (const SideQuery& q : queries) {
            points.emplace_back(q.px, q.py);
            lines.emplace_back(Point(q.ax, q.ay), Point(q.bx, q.by));
            cgalQueries.push_back({{q.px, q.py}, {q.ax, q.ay}, {q.bx, q.by}});
        }
    }

    std::string name;
    std::vector<Point> points;
    std::vector<Line> lines;
    std::vector<CgalQuery> cgalQueries;
};

// Times answering every query of a set in order; the sum of the answers keeps
// them from being optimised away.
template <typename Answer>
void registerTiming(const std::string& name, std::size_t count, Answer answer)
{
    benchmark::RegisterBenchmark(name.c_str(), [count, answer](benchmark::State& state) {
        for (auto _ : state) {
            long sum = 0;
            for (std::size_t i = 0; i < count; ++i)
                sum += answer(i);
            benchmark::DoNotOptimize(sum);
        }
        state.counters["time_per_query"] = benchmark::Counter(
            static_cast<double>(count),
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    });
}

void registerContenders(PreparedSet& set)
{
    const std::size_t count = set.points.size();
    registerTiming(set.name + "/PointLine", count, [&set](std::size_t i) {
        return Analysis().PointLine(set.points[i], set.lines[i]);
    });
    registerTiming(set.name + "/naive", count, [&set](std::size_t i) {
        return naivePointLine(set.points[i], set.lines[i]);
    });
    registerTiming(set.name + "/branch_free", count, [&set](std::size_t i) {
        return branchFreeNaivePointLine(set.points[i], set.lines[i]);
    });
    registerTiming(set.name + "/CGAL", count, [&set](std::size_t i) {
        const PreparedSet::CgalQuery& q = set.cgalQueries[i];
        return static_cast<int>(CGAL::orientation(q.a, q.b, q.p));
    });
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::vector<PreparedSet> sets;
    sets.emplace_back("window_integers", windowIntegerQueries(setSize, seed));
    sets.emplace_back("unit_doubles", unitDoubleQueries(setSize, seed));
    sets.emplace_back("kettner_grid", nearDegenerateGrid());
    sets.emplace_back("kettner_grid_2^-1000", nearDegenerateGrid(-1000));
    sets.emplace_back("kettner_grid_2^1000", nearDegenerateGrid(1000));
    sets.emplace_back("random_huge", randomQueries(setSize, seed, Magnitude::Huge));
    sets.emplace_back("random_subnormal", randomQueries(setSize, seed, Magnitude::Subnormal));
    sets.emplace_back("one_ulp_off_huge", pointsOneUlpOffLines(setSize, seed, Magnitude::Huge));
    sets.emplace_back("one_ulp_off_subnormal",
                      pointsOneUlpOffLines(setSize, seed, Magnitude::Subnormal));
    sets.emplace_back("on_lines_rounded", pointsOnLinesWithRoundedDifferences(setSize, seed));
    sets.emplace_back("one_ulp_off_rounded", pointsOneUlpOffLinesWithRoundedDifferences(setSize, seed));
    sets.emplace_back("on_lines_wide_span", collinearAcrossBinades(setSize, seed));
    sets.emplace_back("finite_bit_patterns", finiteBitPatternQueries(setSize, seed));
    for (PreparedSet& set : sets)
        registerContenders(set);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
