# Sourced by the scripts that start the application. Without a display Qt
# ends in "could not connect to display" and an abort; this says instead, in
# one line, how to run the command on a virtual X server (as the README does).
#
#   require_display "bash scripts/run.sh" || exit 1
require_display() {
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
    return 0
  fi
  echo "No display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset): run it on a virtual X server: xvfb-run -a -s \"-screen 0 1600x1000x24\" $1" >&2
  return 1
}
