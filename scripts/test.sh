#!/usr/bin/env bash
# Installs what is missing, builds every test and every benchmark with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests (not the
# benchmarks) under CTest, runs the fuzz targets briefly, runs a selection of
# the tests over the simulated instrument's serial port again as an
# unprivileged user, then runs the tests of the threaded layers under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${BUILD_DIR:-build-test}
jobs=${JOBS:-$(nproc)}
# The benchmarks are built here too, never run: a change that breaks one
# fails here rather than at the next measurement.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLOCKIN_TESTS=ON -DLOCKIN_SANITIZE=ON -DLOCKIN_BENCH=ON
cmake --build "$build" -j "$jobs"


# Fuzz targets need clang's libFuzzer, so they get a build of their own; CI
# runs each briefly over its committed seed corpus. FUZZ_JOBS runs that many
# jobs in parallel. Each target runs in <fuzz build>/fuzz-runs/<target>,
# which keeps the new inputs it found, the fuzz-N.log files of -jobs and,
# under fuzz-artifacts/, any input that crashed it.
fuzz_build=${FUZZ_BUILD_DIR:-build-fuzz}
fuzz_seconds=${FUZZ_SECONDS:-5}
fuzz_jobs=${FUZZ_JOBS:-}
cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOCKIN_FUZZ=ON
fuzz_targets=(stream_fuzz config_block_fuzz)
cmake --build "$fuzz_build" -j "$jobs" --target "${fuzz_targets[@]}"
fuzz_build=$(cd "$fuzz_build" && pwd)
root=$PWD
for target in "${fuzz_targets[@]}"; do
  run_dir="$fuzz_build/fuzz-runs/$target"
  mkdir -p "$run_dir/new-units"
  if ! (cd "$run_dir" && LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
        "$fuzz_build/tests/fuzz/$target" -max_total_time="$fuzz_seconds" \
        ${fuzz_jobs:+-jobs="$fuzz_jobs" -workers="$fuzz_jobs"} \
        "$run_dir/new-units" "$root/tests/fuzz/corpus/${target%_fuzz}"); then
    echo "$target failed; its logs and inputs are in $run_dir" >&2
    exit 1
  fi
done

# A test that passes only on a second run is a fault to find, so nothing is
# run again.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300

# A selection of the tests over the simulated instrument's serial port once
# more as an unprivileged user, whose paths root never takes. A clone that user cannot
# read skips the pass (77); the run's last line says so.
unprivileged=0
JOBS=$jobs bash scripts/test-unprivileged.sh "$build" || unprivileged=$?
if [ "$unprivileged" != 0 ] && [ "$unprivileged" != 77 ]; then
  exit "$unprivileged"
fi

# Then the tests of model/, link/ and the simulator, and those of what tells
# the sanitizer about Qt's hand-overs, built once more with ThreadSanitizer
# and run. TSAN=0 leaves this step out.
if [ "${TSAN:-1}" != 0 ]; then
  tsan_build=${TSAN_BUILD_DIR:-build-tsan}
  cmake -S . -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DLOCKIN_TESTS=ON -DLOCKIN_TSAN=ON
  cmake --build "$tsan_build" -j "$jobs" --target model_tests link_tests sim_tests tsan_qt_sync_tests
  ctest --test-dir "$tsan_build" --output-on-failure -j "$jobs" --timeout 300
fi

if [ "$unprivileged" = 77 ]; then
  echo "SKIPPED the unprivileged pass (nobody cannot read this clone); every other step passed"
fi
