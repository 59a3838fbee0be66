#!/usr/bin/env bash
# Starts the simulated instrument inside a private network namespace, where
# only a loopback interface exists: the "FIND" broadcast reaches the peer and
# nothing leaves the machine. With --with-app the application is started
# beside it in the same namespace.
#
#   bash scripts/sim.sh [--with-app] [DA2011|ZI2012|VA2041] [peer options...]
#
# Without --with-app the peer runs in the foreground: type fault requests on
# its standard input (close, stall MS, flood on|off, ...: lockin_sim --help
# lists every one) or a setting changed at the instrument itself
# (apply *PID1,6,0.5). Needs root (unshare -n).
set -euo pipefail
cd "$(dirname "$0")/.."

with_app=0
if [ "${1:-}" = "--with-app" ]; then
  with_app=1
  shift
fi
profile=${1:-DA2011}
shift || true

bash scripts/install-deps.sh
build=${BUILD_DIR:-build-sim}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOCKIN_TESTS=ON >/dev/null
targets=(lockin_sim)
[ "$with_app" = 1 ] && targets+=(lockin_console)
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
if [ "$with_app" = 1 ]; then
  source scripts/display.sh
  require_display "bash scripts/sim.sh --with-app" || exit 1
fi

sim="$build/tests/sim/lockin_sim"
app="$build/shell/lockin_console"

# Raw samples fast enough that the oscilloscope's factory page (32768 points
# every 200 ms tick) fills; a later --max-adc-rate given by the caller wins.
set -- --max-adc-rate 400000 "$@"

# Inside the namespace: loopback up, and a default route through it so that a
# datagram to 255.255.255.255 is delivered to the peer's port 10000.
exec unshare -n -- bash -c '
  set -euo pipefail
  ip link set lo up
  ip route add default dev lo
  sim=$1 app=$2 with_app=$3 profile=$4
  shift 4
  if [ "$with_app" = 1 ]; then
    "$sim" --profile "$profile" --bind 0.0.0.0 "$@" &
    sim_pid=$!
    trap "kill $sim_pid" EXIT
    "$app"
  else
    exec "$sim" --profile "$profile" --bind 0.0.0.0 "$@"
  fi
' sim-namespace "$sim" "$app" "$with_app" "$profile" "$@"
