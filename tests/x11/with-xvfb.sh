#!/usr/bin/env bash
# Runs a command against a private Xvfb (800x600, or $XVFB_SCREEN as WxHxD; 96 dpi) with private config and runtime
# folders, then stops the server. The command's exit status is this script's.
set -u

tmp=$(mktemp -d)
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# A display number at random from a wide range, so that parallel tests rarely meet on one.
# -noreset: without it the server resets when its last client leaves (the check below), and
# refuses connections meanwhile. The server is ours once the display's lock file names its pid and a client gets through;
# a server that lost the race for its number has exited and another number is tried.
start_server() {
  local n=$(( (RANDOM * 32768 + RANDOM + $$) % 1800 + 200 ))
  Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-800x600x24}" -dpi 96 -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    kill -0 "$xvfb" 2>/dev/null || break
    if [ "$( { tr -d ' ' <"/tmp/.X$n-lock"; } 2>/dev/null)" = "$xvfb" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=":$n"
      return 0
    fi
    sleep 0.05
  done
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=""
  return 1
}

for attempt in 1 2 3 4 5; do
  start_server && break
done
if [ -z "${xvfb:-}" ]; then
  echo "with-xvfb: no X server could be started:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi

export XDG_CONFIG_HOME="$tmp/config"
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export X11_TEST_TMP="$tmp"

"$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "with-xvfb: $DISPLAY; the server's log:" >&2
  cat "$tmp/xvfb.log" >&2
fi
exit $status
