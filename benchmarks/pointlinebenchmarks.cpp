#include "analysis.h"
#include "exactside.h"
#include "naivepointline.h"
#include "querysets.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Shewchuk's adaptive predicates as TetGen's library exports them; its header
// declares exactinit but not orient2d.
double orient2d(double* pa, double* pb, double* pc);
void exactinit(int verbose, int noexact, int nofilter, double maxx, double maxy, double maxz);

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

// 1 for a negative sign, 0 for a positive one, -1 for zero or NaN, without a
// branch: the peers' orientation of (a, b, p) has the sign of -det.
template <typename Number>
int sideOfNegated(Number orientation)
{
    return static_cast<int>(orientation < 0) - static_cast<int>(!(orientation < 0) & !(orientation > 0));
}

// One query set in the form each contender takes, converted before timing.
struct PreparedSet
{
    struct CgalQuery
    {
        Kernel::Point_2 p, a, b;
    };
    using Coordinates = std::array<double, 2>;
    struct ShewchukQuery
    {
        Coordinates p, a, b;
    };

    explicit PreparedSet(const NamedQuerySet& set) : id(set.id), queries(set.make(querySetSize, querySetSeed))
    {
        for (const SideQuery& q : queries) {
            points.emplace_back(q.px, q.py);
            lines.emplace_back(Point(q.ax, q.ay), Point(q.bx, q.by));
            cgalQueries.push_back({{q.px, q.py}, {q.ax, q.ay}, {q.bx, q.by}});
            shewchukQueries.push_back({{q.px, q.py}, {q.ax, q.ay}, {q.bx, q.by}});
        }
    }

    // The exact answers, found once when first asked for.
    const std::vector<int>& exactAnswers()
    {
        if (exact.empty()) {
            for (const SideQuery& q : queries)
                exact.push_back(exactPointLine(q));
        }
        return exact;
    }

    std::string id;
    std::vector<SideQuery> queries;
    std::vector<Point> points;
    std::vector<Line> lines;
    std::vector<CgalQuery> cgalQueries;
    std::vector<ShewchukQuery> shewchukQueries;

private:
    std::vector<int> exact;
};

double quantile(std::vector<double> values, double fraction)
{
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Times answering every query of a set in order; the sum of the answers keeps
// them from being optimised away. The counter "wrong" tells how many answers
// the exact reference contradicts, counted before the first timing.
template <typename Answer>
void registerTiming(PreparedSet& set, const char* contender, Answer answer)
{
    const std::string name = set.id + "/" + contender;
    benchmark::RegisterBenchmark(name.c_str(), [&set, answer, wrong = -1L](benchmark::State& state) mutable {
        const std::size_t count = set.queries.size();
        if (wrong < 0) {
            const std::vector<int>& exact = set.exactAnswers();
            wrong = 0;
            for (std::size_t i = 0; i < count; ++i)
                wrong += answer(i) != exact[i];
        }
        for (auto _ : state) {
            long sum = 0;
            for (std::size_t i = 0; i < count; ++i)
                sum += answer(i);
            benchmark::DoNotOptimize(sum);
        }
        state.counters["time_per_query"] = benchmark::Counter(
            static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["wrong"] = static_cast<double>(wrong);
    })
        ->ComputeStatistics("p25", [](const std::vector<double>& v) { return quantile(v, 0.25); })
        ->ComputeStatistics("p75", [](const std::vector<double>& v) { return quantile(v, 0.75); });
}

void registerContenders(PreparedSet& set)
{
    registerTiming(set, "PointLine",
                   [&set](std::size_t i) { return Analysis().PointLine(set.points[i], set.lines[i]); });
    registerTiming(set, "naive", [&set](std::size_t i) { return naivePointLine(set.points[i], set.lines[i]); });
    registerTiming(set, "branch_free",
                   [&set](std::size_t i) { return branchFreeNaivePointLine(set.points[i], set.lines[i]); });
    registerTiming(set, "CGAL", [&set](std::size_t i) {
        const PreparedSet::CgalQuery& q = set.cgalQueries[i];
        return sideOfNegated(static_cast<int>(CGAL::orientation(q.a, q.b, q.p)));
    });
    registerTiming(set, "Shewchuk", [&set](std::size_t i) {
        PreparedSet::ShewchukQuery& q = set.shewchukQueries[i];
        return sideOfNegated(orient2d(q.a.data(), q.b.data(), q.p.data()));
    });
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    exactinit(0, 0, 0, 1, 1, 1);

    std::vector<PreparedSet> sets;
    sets.reserve(namedQuerySets().size());
    for (const NamedQuerySet& set : namedQuerySets())
        sets.emplace_back(set);
    for (PreparedSet& set : sets)
        registerContenders(set);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
