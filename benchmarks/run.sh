#!/usr/bin/env bash
# Builds the optimised preset and prints, for each query set, the time per
# query of Analysis::PointLine, of the plain double formula and of CGAL's
# orientation predicate, with PointLine's ratio to each. All figures are the
# medians of five repetitions within one run of the benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target orvetta-benchmarks

results=$(mktemp)
context=$(mktemp)
trap 'rm -f "$results" "$context"' EXIT
if ! build/release/benchmarks/orvetta-benchmarks --benchmark_min_time=0.2 \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv >"$results" 2>"$context"; then
    cat "$context" >&2
    exit 1
fi

awk -F, '
NR == 1 {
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
    if (!(part[1] in seen)) {
        seen[part[1]] = 1
        order[++sets] = part[1]
    }
    ns[part[1], part[2]] = $column * 1e9
}
END {
    if (!column || !sets) {
        print "benchmarks/run.sh: no results to tabulate" > "/dev/stderr"
        exit 1
    }
    format = "%-22s %10s %10s %10s %16s %15s\n"
    printf format, "ns per query", "PointLine", "naive", "CGAL", "PointLine/naive", "PointLine/CGAL"
    for (i = 1; i <= sets; i++) {
        s = order[i]
        printf "%-22s %10.2f %10.2f %10.2f %16.2f %15.2f\n", s, ns[s, "PointLine"], ns[s, "naive"],
            ns[s, "CGAL"], ns[s, "PointLine"] / ns[s, "naive"], ns[s, "PointLine"] / ns[s, "CGAL"]
    }
}' "$results"
