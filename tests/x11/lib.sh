# Shared steps of the real-window tests. Sourced by scripts that run under with-xvfb.sh, with
# VANTOREL and X11PROBE set to the programs under test.
set -u

started=()
kill_started() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
  return 0
}
trap kill_started EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "mapped windows:" >&2
  "$X11PROBE" mapped >&2
  echo "vantorel's output:" >&2
  cat "$X11_TEST_TMP/vantorel.log" >&2 2>/dev/null
  exit 1
}

# start_saver ARGS...: starts vantorel in the background; its pid is in $last_pid.
start_saver() {
  "$VANTOREL" "$@" >>"$X11_TEST_TMP/vantorel.log" 2>&1 &
  last_pid=$!
  started+=("$last_pid")
}

# wait_window TITLE: prints the id of the mapped window with exactly that title, within 10 s.
wait_window() {
  local id
  for _ in $(seq 200); do
    id=$("$X11PROBE" find "$1")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# wait_exit PID [STEPS]: waits up to 10 s (or STEPS times 50 ms) for the process to end;
# its status is in $exit_status.
wait_exit() {
  for _ in $(seq "${2:-200}"); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      exit_status=$?
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# wait_gone ID: waits up to 10 s for the window to leave the screen. A process that has
# ended can still have its windows shown until the server has seen the connection close.
wait_gone() {
  for _ in $(seq 200); do
    "$X11PROBE" mapped | grep -q "^$1 " || return 0
    sleep 0.05
  done
  return 1
}

# press ID KEY: types the key through the X server's keyboard into that window. (xdotool's
# --window would send a synthetic press whose release can fail once the window has gone,
# leaving the key held down and auto-repeating into the next program.)
press() {
  xdotool windowfocus "$1" 2>/dev/null
  xdotool key "$2"
}

# settle: lets a freshly mapped window paint before it is read.
settle() { sleep 0.3; }

# install_app: copies vantorel into a folder of its own beside a small valid movie named
# plane.swf (an empty 550x400 stage, green background, one frame), and points VANTOREL at it.
install_app() {
  local app="$X11_TEST_TMP/app"
  mkdir -p "$app"
  cp "$VANTOREL" "$app/vantorel"
  printf '\x46\x57\x53\x06\x1e\x00\x00\x00\x78\x00\x05\x5f\x00\x00\x0f\xa0\x00\x00\x0c\x01\x00\x43\x02\x00\x80\x00\x40\x00\x00\x00' \
    >"$app/plane.swf"
  VANTOREL="$app/vantorel"
}

# write_setting SECTION KEY VALUE: through the store's own code, as the saver writes.
write_setting() { "$STORE_TOOL" write Vantorel "$1" "$2" "$3" || fail "cannot write $1/$2"; }
