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
  focus_window "$1"
  xdotool key "$2"
}

# focus_window ID: gives that window the keyboard focus and waits until the server says it
# has it (a window just mapped may refuse it for a moment), up to 5 s.
focus_window() {
  for _ in $(seq 100); do
    xdotool windowfocus "$1" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.05
  done
  return 1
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

# read_setting SECTION KEY: the stored text, through the store's own code; "<absent>" when
# the key is not there.
read_setting() { "$STORE_TOOL" read Vantorel "$1" "$2" || echo "<absent>"; }

# expect_settings ANIM BACKCOLOR SHOWCURSOR QUALITY: the four keys the settings window writes.
expect_settings() {
  local anim back cursor quality
  anim=$(read_setting File Anim) back=$(read_setting Option BackColor)
  cursor=$(read_setting Option ShowCursor) quality=$(read_setting Option Quality)
  [ "$anim|$back|$cursor|$quality" = "$1|$2|$3|$4" ] ||
    fail "stored Anim '$anim' BackColor '$back' ShowCursor '$cursor' Quality '$quality', not '$1' '$2' '$3' '$4'"
}

# px TWIPS: pixels at the test server's 96 dpi (15 twips a pixel).
px() { echo $(( ($1 + 7) / 15 )); }

# open_settings: starts the settings window and waits for it; its pid is in $settings_pid, its
# id in $settings_id and its client area's place on the root in $wx $wy $ww $wh.
open_settings() {
  start_saver /C
  settings_pid=$last_pid
  settings_id=$(wait_window Settings) || fail "no Settings window"
  # shellcheck disable=SC2034  # read by the scripts
  read -r _ wx wy ww wh _ <<<"$("$X11PROBE" mapped | grep "^$settings_id ")"
}

# close_settings HOW: Esc, or the close button (the window manager's close request); the
# program ends with status 0.
close_settings() {
  case $1 in
    esc) press "$settings_id" Escape ;;
    button) "$X11PROBE" close "$settings_id" ;;
  esac
  wait_exit "$settings_pid" || fail "closing by $1 did not end the settings"
  [ "$exit_status" -eq 0 ] || fail "settings ended with status $exit_status"
  wait_gone "$settings_id" || fail "the Settings window remains"
}

# click_twips LEFT TOP WIDTH HEIGHT: a click of the first mouse button in the middle of that
# place of the settings window's client area (in twips, as the design gives it).
click_twips() {
  xdotool mousemove $((wx + $(px "$1") + $(px "$3") / 2)) $((wy + $(px "$2") + $(px "$4") / 2)) click 1
}

# pixel_at X Y: the colour at that place of the settings window's client area, in pixels.
pixel_at() { "$X11PROBE" pixel $((wx + $1)) $((wy + $2)); }

# until_true SECONDS COMMAND...: runs the command every 50 ms until it succeeds.
until_true() {
  local tries=$(( $1 * 20 ))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# install_movies: the built plane.swf beside the program instead of the empty stage, and a
# second movie, green.swf (the empty stage on its green, RGB 0,128,0); exits 77 (skipped)
# when the build made no plane.swf.
install_movies() {
  local built
  built="$(dirname "$VANTOREL")/plane.swf"
  [ -f "$built" ] || { echo "no plane.swf beside $VANTOREL"; exit 77; }
  install_app
  mv "$X11_TEST_TMP/app/plane.swf" "$X11_TEST_TMP/green.swf"
  cp "$built" "$X11_TEST_TMP/app/plane.swf"
}

# start_host W H: a host window of another client, as a settings dialog's preview or
# xscreensaver's daemon has one; its pid in $host_pid, its id in $host, and the button presses
# it gets ("press X Y") in $X11_TEST_TMP/host.out.
start_host() {
  rm -f "$X11_TEST_TMP/host.out"
  "$X11PROBE" host "$1" "$2" >"$X11_TEST_TMP/host.out" &
  host_pid=$!
  started+=("$host_pid")
  for _ in $(seq 100); do
    [ -s "$X11_TEST_TMP/host.out" ] && break
    sleep 0.05
  done
  host=$(head -1 "$X11_TEST_TMP/host.out")
  [ -n "$host" ] || fail "the host window did not appear"
}
