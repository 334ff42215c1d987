#!/usr/bin/env bash
# Fuzzes for the given time on every core of the machine, from a new seed
# each run, and keeps what it finds: every new failing input is minimised and
# left in the regressions folder, to be committed. Exits non-zero on a finding.
#
# usage: run-fuzzer.sh FUZZER SECONDS REGRESSIONS SCRATCH [CORPUS...]
# New inputs go to the SCRATCH corpus. ORVETTA_FUZZ_SEED=N runs from seed N
# again; the processes share the work by timing, so a rerun explores much,
# not all, of the same ground.
set -euo pipefail

fuzzer=$1
seconds=$2
regressions=$3
scratch=$4
shift 4

seed=${ORVETTA_FUZZ_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
# libFuzzer reads seed 0 as "choose one", which would go unreported.
if [[ $seed == 0 ]]; then
    seed=1
fi
processes=$(nproc)

inputs() {
    find "$regressions" -maxdepth 1 -type f ! -name '*.md' -printf '%f\n' | sort
}

echo "== fuzzing for $seconds s in $processes processes with -seed=$seed"
echo "== ORVETTA_FUZZ_SEED=$seed runs from this seed again"
mkdir -p "$scratch"
known=$(inputs)

# In fork mode each process writes what fails under the artifact prefix, also
# while the corpora are first merged, when the run itself still succeeds; so
# the findings are the new files, whatever libFuzzer's exit status.
status=0
"$fuzzer" -fork="$processes" -seed="$seed" -max_total_time="$seconds" -max_len=128 \
    -artifact_prefix="$regressions/" "$scratch" "$@" "$regressions" || status=$?

found=$(comm -13 <(echo "$known") <(inputs))
for name in $found; do
    artifact=$regressions/$name
    minimised=$(mktemp)
    if "$fuzzer" -minimize_crash=1 -runs=100000 -exact_artifact_path="$minimised" "$artifact" \
        >"$minimised.log" 2>&1 && [[ -s $minimised ]]; then
        kept=$regressions/${name%%-*}-$(sha1sum <"$minimised" | cut -c1-40)
        rm "$artifact"
        mv "$minimised" "$kept"
    else
        echo "== could not minimise $name:"
        tail -n 5 "$minimised.log"
        kept=$artifact
        rm -f "$minimised"
    fi
    rm -f "$minimised.log"
    echo "== new regression: $kept ($(stat -c %s "$kept") bytes), found with -seed=$seed"
done

if [[ -n $found ]]; then
    echo "== commit the new regressions; the fuzz-regressions test replays them"
    exit 1
fi
if ((status != 0)); then
    echo "== the fuzzer failed with status $status and left no input"
    exit "$status"
fi
echo "== nothing found"
