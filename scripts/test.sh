#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless: the optimised
# build, then the same suite under AddressSanitizer and UBSan, then a minute
# of fuzzing the side-of-line test.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

for preset in release asan fuzz; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
echo "== all tests passed"
