#!/usr/bin/env bash
# Builds the benchmark program optimised and prints, for each query set, the
# time per query of Analysis::PointLine, of the plain double formula (with a
# branch on the sign, and without one), of CGAL's orientation predicate and
# of Shewchuk's adaptive orient2d; then PointLine's ratio to the branch-free
# formula and to the fastest of CGAL and Shewchuk that answers every query of
# the set right. Times are medians of 31 repetitions within one run of the
# benchmark program, taken in random order so that a change in the machine's
# load spreads over all of them alike; after each, +-N% is half the spread
# between its quartiles, and after each ratio, in brackets, the range it
# spans between those quartiles. A time marked * comes with wrong answers,
# which the program counts against the exact reference before timing; the
# counts follow the table.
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
    for (i = 1; i <= NF; i++) {
        if ($i == "\"time_per_query\"")
            column = i
        if ($i == "\"wrong\"")
            wrongColumn = i
    }
    next
}
$1 ~ /_(median|p25|p75)"$/ {
    name = $1
    gsub(/"/, "", name)
    statistic = name
    sub(/.*_/, "", statistic)
    sub(/_[a-z0-9]+$/, "", name)
    split(name, part, "/")
    ns[part[1], part[2], statistic] = $column * 1e9
    wrong[part[1], part[2]] = $wrongColumn
}
function time(s, c) {
    if (!((s, c, "median") in ns))
        return "-"
    spread = 50 * (ns[s, c, "p75"] - ns[s, c, "p25"]) / ns[s, c, "median"]
    return sprintf("%.2f%s +-%.0f%%", ns[s, c, "median"], wrong[s, c] > 0 ? "*" : "", spread)
}
function ratio(s, c) {
    return sprintf("%.2f [%.2f-%.2f]", ns[s, "PointLine", "median"] / ns[s, c, "median"],
        ns[s, "PointLine", "p25"] / ns[s, c, "p75"], ns[s, "PointLine", "p75"] / ns[s, c, "p25"])
}
END {
    if (!column || !wrongColumn || !sets || !((order[1], "PointLine", "median") in ns)) {
        print "benchmarks/run.sh: no results to tabulate" > "/dev/stderr"
        exit 1
    }
    split("PointLine naive branch_free CGAL Shewchuk", contenders, " ")
    printf "%-25s", "ns per query"
    for (c = 1; c <= 5; c++)
        printf " %15s", contenders[c]
    printf " %18s %18s %9s\n", "/branch_free", "/fastest right peer", "peer"
    for (i = 1; i <= sets; i++) {
        s = order[i]
        printf "%-25s", s
        for (c = 1; c <= 5; c++)
            printf " %15s", time(s, contenders[c])
        peer = ""
        for (c = 4; c <= 5; c++) {
            p = contenders[c]
            if ((s, p, "median") in ns && wrong[s, p] == 0 && (peer == "" || ns[s, p, "median"] < ns[s, peer, "median"]))
                peer = p
        }
        printf " %18s %18s %9s\n", ((s, "branch_free", "median") in ns) ? ratio(s, "branch_free") : "-",
            peer == "" ? "-" : ratio(s, peer), peer == "" ? "none" : peer
    }
    print ""
    print "wrong answers (* above), against the exact reference:"
    for (i = 1; i <= sets; i++) {
        s = order[i]
        line = ""
        for (c = 1; c <= 5; c++) {
            p = contenders[c]
            if ((s, p) in wrong && wrong[s, p] > 0)
                line = line sprintf(" %s %d,", p, wrong[s, p])
        }
        if (line != "")
            printf "  %s:%s\n", s, substr(line, 1, length(line) - 1)
    }
}' "$listed" "$results"
