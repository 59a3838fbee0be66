#!/usr/bin/env bash
# Installs what is missing, builds the application in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target lockin_console
# Checked after the build, so that the run on a virtual X server finds it done.
source scripts/display.sh
require_display "bash scripts/run.sh" || exit 1
exec "$build/shell/lockin_console" "$@"
