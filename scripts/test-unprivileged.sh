#!/usr/bin/env bash
# Runs a selection of the tests over the simulated instrument's serial port
# once more as an unprivileged user (nobody), from a build that test.sh made
# as root.
# Root opens a terminal that another program holds exclusively, and creates
# files where the permission bits forbid it, so the paths that every other
# user takes run only here. Run as a user already, it has nothing to add.
# It exits with 77 when it is skipped (a clone the user cannot read).
#
#   bash scripts/test-unprivileged.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(cd "${1:-${BUILD_DIR:-build-test}}" && pwd)
jobs=${JOBS:-$(nproc)}
user=nobody
group=nogroup
# The link tests of the serial port, and of the whole application those
# that connect over it or meet a folder where no file can be created (each
# USB end-to-end test takes the same path to its connect, so a few stand for
# all of them and CI stays short). Each part must match tests of its own: a
# part that a renamed test left empty would pass unseen. lock_in_sim's full
# disk is not here: it needs a file system mounted for it, which only root
# can do, so as the user it would only ever be skipped.
parts=(
  '^usb_driver_test\.'
  '^usb_driver_closed\.'
  '^device_manager_usb\.'
  '^holders/device_manager_held_port_test\.'
  '^connect_flow\.'
  '^oscilloscope_sim\.'
  '^lock_in_sim\.a_recording_file_that_cannot_be_created'
  '^links/.*/(usb|pty|0)( |$)'
)

if [ "$(id -u)" != 0 ]; then
  echo "Running as $(id -un) already: the tests took the unprivileged paths in the main pass."
  exit 0
fi

as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups --reset-env)
# The simulator reads its capability files from the sources.
# A clone in a folder closed to other users (a home folder) cannot be run
# from as the user: the pass is skipped then, and says so.
if ! "${as_user[@]}" test -r "$build/CTestTestfile.cmake" -a -r tests/data/da2011_capability.json; then
  echo "SKIPPED the unprivileged pass: $user cannot read $build or $PWD; clone into a folder every user can read" >&2
  exit 77
fi

# Root lists each part's tests first: the lists are written into the build
# when a test program is newer than its list, and the user may not write
# there.
for part in "${parts[@]}"; do
  listed=$(ctest --test-dir "$build" -N -R "$part")
  if ! grep -q '^Total Tests: [1-9]' <<<"$listed"; then
    echo "The unprivileged pass's selection '$part' matches no test" >&2
    exit 1
  fi
done
tests=$(IFS='|' && echo "${parts[*]}")

# ctest writes its logs beside the test tree it runs: here a tree of the
# user's own that holds the build's. It is the user's home and temporary
# folder too.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chown "$user:$group" "$home"
printf 'subdirs("%s")\n' "$build" >"$home/CTestTestfile.cmake"

echo "As $("${as_user[@]}" id -un) (uid $("${as_user[@]}" id -u)):"
"${as_user[@]}" env HOME="$home" TMPDIR="$home" QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  "$(command -v ctest)" --test-dir "$home" --output-on-failure -j "$jobs" --timeout 300 --no-tests=error \
  -R "$tests"
