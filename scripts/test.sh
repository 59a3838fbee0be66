#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them all under CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${BUILD_DIR:-build-test}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLOCKIN_TESTS=ON -DLOCKIN_SANITIZE=ON
cmake --build "$build" -j "$jobs"


# Fuzz targets need clang's libFuzzer, so they get a build of their own; CI
# runs each briefly over its committed seed corpus.
fuzz_build=${FUZZ_BUILD_DIR:-build-fuzz}
fuzz_seconds=${FUZZ_SECONDS:-5}
cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOCKIN_FUZZ=ON
fuzz_targets=(stream_fuzz config_block_fuzz)
cmake --build "$fuzz_build" -j "$jobs" --target "${fuzz_targets[@]}"
for target in "${fuzz_targets[@]}"; do
  scratch=$(mktemp -d)
  corpus="$PWD/tests/fuzz/corpus/${target%_fuzz}"
  "$fuzz_build/tests/fuzz/$target" -max_total_time="$fuzz_seconds" -artifact_prefix="$scratch/" \
    "$scratch" "$corpus"
  rm -rf "$scratch"
done

# The test summary comes last, so it closes the output.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A failed test runs once more: the end-to-end tests drive a real peer process
# over a pseudo-terminal and loopback, and on a crowded machine LeakSanitizer's
# exit-time thread stop has been seen to crash after a test had passed.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2
