#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless: the optimised
# build, then the same suite under AddressSanitizer and UBSan, then a minute
# of fuzzing the side-of-line test; then the geometry on a processor without
# FMA, the unit tests cross-built for arm64 and run under qemu, and the
# geometry library compiled for ppc64le and riscv64; the unit tests
# cross-built for armhf, whose exact products go without __int128, and run
# under qemu-arm; the geometry tests with the filter's plain-double fallback;
# the geometry library built for Windows with MinGW-w64 and for 32-bit x86,
# checking the release build's exact answers under wine and qemu-i386; and a
# source tree without git history built and packaged. Every build fails on a
# compiler warning.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

step_started=
step() {
    [ -z "$step_started" ] || echo "   ($((SECONDS - step_started)) s)"
    step_started=$SECONDS
    echo "== $1"
}

# Configures, builds and tests one preset; further arguments go to ctest.
test_preset() {
    local preset=$1
    shift
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" "$@"
}

for preset in release asan fuzz; do
    step "$preset"
    test_preset "$preset"
done

# On x86-64 the exact arithmetic picks its FMA or its portable clone when the
# program starts, by the processor's features: the release build's geometry
# tests and fuzz replay, on an emulated processor without FMA. The probe
# asks the processor as that choice does; qemu would also stop an FMA
# instruction there with SIGILL.
step "release without FMA (qemu-x86_64 -cpu Nehalem)"
no_fma=(qemu-x86_64 -cpu Nehalem)
fma_probe=build/release/fma-probe
echo 'int main() { return __builtin_cpu_supports("fma") ? 0 : 1; }' | c++ -x c++ -o "$fma_probe" -
qemu-x86_64 -cpu max "$fma_probe" || { echo "fma-probe: sees no FMA even on qemu's max processor" >&2; exit 1; }
if "${no_fma[@]}" "$fma_probe"; then
    echo "fma-probe: the emulated Nehalem has FMA, so the FMA clone would be tested" >&2
    exit 1
fi
echo "fma-probe: qemu's max processor has FMA, its Nehalem none"
# Runs the release build's tests that the ctest options select, emulated.
run_without_fma() {
    local commands command
    mapfile -t commands < <(ctest --test-dir build/release "$@" --show-only=json-v1 | jq -r '.tests[].command | @sh')
    [ ${#commands[@]} -gt 0 ] || { echo "no test in build/release matches $*" >&2; exit 1; }
    for command in "${commands[@]}"; do
        eval "${no_fma[*]} $command"
    done
}
run_without_fma -L '^geometry$'
run_without_fma -R '^fuzz-regressions$'

step "arm64 (gcc, tests under qemu-aarch64)"
test_preset arm64 --parallel "$(nproc)"

step "arm64 (clang, build only)"
cmake --preset arm64-clang >/dev/null
cmake --build --preset arm64-clang

for target in powerpc64le-linux-gnu riscv64-linux-gnu; do
    step "geometry library for $target (clang, compile only)"
    cmake -G Ninja -S cmake/geometry-only -B "build/geometry-$target" \
        --toolchain "$PWD/cmake/clang-compile-only.cmake" -DCMAKE_CXX_COMPILER_TARGET="$target" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
    cmake --build "build/geometry-$target"
done
step "armhf (gcc, no __int128, tests under qemu-arm)"
test_preset armhf --parallel "$(nproc)"

step "filter in plain doubles (geometry tests)"
test_preset scalar-filter

# The answers that the release build's tests wrote with the exact reference,
# checked by the geometry library built for Windows and for 32-bit x86.
answers="$PWD/build/release/tests/answers/answers.txt"
for toolchain in x86_64-w64-mingw32 i686-linux-gnu; do
    step "geometry library for $toolchain (gcc, its answers checked under wine or qemu)"
    cmake -G Ninja -S cmake/geometry-only -B "build/geometry-$toolchain" --toolchain "$PWD/cmake/$toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DORVETTA_EXPECTED_ANSWERS="$answers" >/dev/null
    cmake --build "build/geometry-$toolchain"
    ctest --test-dir "build/geometry-$toolchain" --no-tests=error --verbose
done

# A source tree as a release archive or a forge's download gives it: no git
# history. Unpacked inside this checkout, where git would find this one's if
# the build asked it. The README's first command builds it, and its package
# is made and checked, dated by the release.
step "a source tree without git history (git archive HEAD)"
if [ -e .git ] && command -v git >/dev/null; then
    archive=build/source-archive
    rm -rf "$archive"
    mkdir -p "$archive"
    git archive HEAD | tar -x -C "$archive"
    (
        cd "$archive"
        scripts/run.sh --build-only
        cmake --preset release >/dev/null
        cmake --build --preset release
        ctest --preset release -L '^(install|package)$' --verbose | tee build/package-tests.log
        grep -q 'SOURCE_DATE_EPOCH=[0-9]*, the release date' build/package-tests.log ||
            { echo "the package of $archive is not dated by the release" >&2; exit 1; }
    )
else
    echo "this tree has no git history: every build above was one without it"
fi

step "all tests passed"
echo "   (all in $SECONDS s)"
