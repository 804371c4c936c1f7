#!/usr/bin/env bash
# Installs what is needed, builds, and starts the saver full screen on its default movie.
# Without an X display it runs on a virtual one, saves a screenshot after a few seconds and ends.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTOREL_BUILD_DIR:-$here/build}

"$here/scripts/install-deps.sh"
VANTOREL_BUILD_DIR="$build" "$here/scripts/build.sh"
saver="$build/bin/vantorel"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Starting the saver; press Esc to leave it."
  exec "$saver" /S
fi

shot="$build/screenshot.png"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$build/.xvfb-display" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$build/.xvfb-display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$build/.xvfb-display")"
echo "No X display here: running the saver on the virtual display $DISPLAY."

"$saver" /S &
saver_pid=$!
# Six seconds: one and a half loops of plane.swf, with the aircraft in mid-sky.
sleep 6
import -display "$DISPLAY" -window root "$shot"
xdotool key --clearmodifiers Escape || true
for _ in $(seq 50); do kill -0 "$saver_pid" 2>/dev/null || break; sleep 0.1; done
kill "$saver_pid" 2>/dev/null || true
wait "$saver_pid" 2>/dev/null || true
echo "Screenshot of the running saver: $shot"
