#!/usr/bin/env bash
# Builds the benchmark program optimised and prints, for each query set, the
# time per query of Analysis::PointLine, of the plain double formula (with a
# branch on the sign, and without one) and of CGAL's orientation predicate,
# with PointLine's ratio to the branch-free formula and to CGAL. All figures
# are medians of 31 repetitions within one run of the benchmark program,
# taken in random order so that a change in the machine's load spreads over
# all of them alike.
#
# Usage: benchmarks/run.sh [--portable] [benchmark options...]
#   --portable  time the exact stages with the split product that processors
#               without FMA run, built in build/portable
# BENCHMARK_CPU=N pins the run to core N (taskset), which steadies it on a
# shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

build=build/release
configure=(cmake --preset release)
if [ "${1:-}" = --portable ]; then
    shift
    build=build/portable
    configure+=(-B "$build" -DORVETTA_SPLIT_PRODUCT=ON)
fi
"${configure[@]}" >/dev/null
cmake --build "$build" --target orvetta-benchmarks >/dev/null

pin=()
if [ -n "${BENCHMARK_CPU:-}" ]; then
    pin=(taskset -c "$BENCHMARK_CPU")
fi

program=$build/benchmarks/orvetta-benchmarks
results=$(mktemp)
context=$(mktemp)
listed=$(mktemp)
trap 'rm -f "$results" "$context" "$listed"' EXIT
# The table follows the program's order, whatever order the runs took.
"$program" --benchmark_list_tests "$@" >"$listed"
if ! "${pin[@]}" "$program" --benchmark_min_time=0.1 \
    --benchmark_repetitions=31 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_format=csv "$@" >"$results" 2>"$context"; then
    cat "$context" >&2
    exit 1
fi

echo "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $build"
awk -F, '
FNR == NR {
    split($0, part, "/")
    if (!(part[1] in seen)) {
        seen[part[1]] = 1
        order[++sets] = part[1]
    }
    next
}
FNR == 1 {
    for (i = 1; i <= NF; i++)
        if ($i == "\"time_per_query\"")
            column = i
    next
}
$1 ~ /_median"$/ {
    name = $1
    gsub(/"/, "", name)
    sub(/_median$/, "", name)
    split(name, part, "/")
    ns[part[1], part[2]] = $column * 1e9
}
END {
    if (!column || !sets || !((order[1], "PointLine") in ns)) {
        print "benchmarks/run.sh: no results to tabulate" > "/dev/stderr"
        exit 1
    }
    printf "%-22s %10s %10s %12s %10s %12s %10s\n", "ns per query", "PointLine", "naive",
        "branch_free", "CGAL", "/branch_free", "/CGAL"
    for (i = 1; i <= sets; i++) {
        s = order[i]
        printf "%-22s %10.2f %10.2f %12.2f %10.2f %12.2f %10.2f\n", s, ns[s, "PointLine"],
            ns[s, "naive"], ns[s, "branch_free"], ns[s, "CGAL"],
            ns[s, "PointLine"] / ns[s, "branch_free"], ns[s, "PointLine"] / ns[s, "CGAL"]
    }
}' "$listed" "$results"
