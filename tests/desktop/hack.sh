#!/usr/bin/env bash
# vantorel-hack in a window of another client, as xscreensaver's daemon and its settings
# preview hand one over: it plays the stored movie there at the window's size, lets the input
# through to the window's owner, ends within a second of SIGTERM with status 0, and never on
# its own. Then its command line: --root with XSCREENSAVER_WINDOW, --help and bad options.
# Needs HACK, X11PROBE and STORE_TOOL.
# shellcheck source=../x11/lib.sh
source "$(dirname "$0")/../x11/lib.sh"
VANTOREL=${HACK:?}  # what start_saver starts

# wait_child W H: the id of our window once it is mapped inside the host at 0,0 and WxH.
wait_child() {
  local line
  for _ in $(seq 200); do
    line=$("$X11PROBE" children "$host" | head -1)
    read -r child x y w h _ <<<"$line"
    [ "${x:-} ${y:-} ${w:-} ${h:-}" = "0 0 $1 $2" ] && { echo "$child"; return 0; }
    sleep 0.05
  done
  echo "inside the host: ${line:-nothing}" >&2
  return 1
}

# stop_hack PID WHAT: SIGTERM ends it within a second, with status 0.
stop_hack() {
  kill -0 "$1" 2>/dev/null || fail "$2: the hack ended by itself"
  kill -TERM "$1"
  wait_exit "$1" 20 || fail "$2: still running a second after SIGTERM"
  [ "$exit_status" -eq 0 ] || fail "$2: exit status $exit_status after SIGTERM"
}

# The movie plays in the window that --window-id names in hexadecimal.
start_host 320 240
start_saver --window-id "$(printf '0x%x' "$host")"
hack=$last_pid
child=$(wait_child 320 240) || fail "no window of the hack over the host's 320x240"
settle
pixel=$("$X11PROBE" pixel 160 120)
case $pixel in ffffff | 000000) fail "the window shows $pixel, not the movie" ;; esac
[ "$("$X11PROBE" colours 0 0 320 240)" -gt 8 ] || fail "the window holds a flat colour, not the movie"
[ "$("$X11PROBE" mapped | wc -l)" -eq 1 ] || fail "the hack mapped a window of its own at the top level"

# Input stays with the host's owner: the pointer is over the host, a click goes to it, and the
# hack takes no focus.
[ "$("$X11PROBE" under 100 80)" = "$host" ] || fail "the pointer is over the hack's window, not the host"
xdotool mousemove 100 80 click 1
for _ in $(seq 40); do grep -q '^press 100 80$' "$X11_TEST_TMP/host.out" && break; sleep 0.05; done
grep -q '^press 100 80$' "$X11_TEST_TMP/host.out" || fail "the host did not get the click"
[ "$("$X11PROBE" focus)" != "$child" ] || fail "the hack took the input focus"
[ "$("$X11PROBE" cursor)" = "visible" ] || fail "the pointer is hidden"

# The window follows the host's size.
xdotool windowsize "$host" 500 360
wait_child 500 360 >/dev/null || fail "the hack's window did not follow the host to 500x360"
settle
pixel=$("$X11PROBE" pixel 450 330)
[ "$pixel" != "ffffff" ] || fail "the grown part of the host is not drawn"
stop_hack "$hack" "--window-id"
kill "$host_pid"

# --root draws in the window that XSCREENSAVER_WINDOW names, here in decimal. The stored
# movie cannot play: the stored colour (red) fills the window, and the hack keeps running.
write_setting File Anim "$X11_TEST_TMP/no such movie.swf"
write_setting Option BackColor 255
start_host 300 200
XSCREENSAVER_WINDOW=$host start_saver --root
hack=$last_pid
wait_child 300 200 >/dev/null || fail "--root: no window of the hack over the host"
sleep 1.2
[ "$("$X11PROBE" pixel 20 20)" = "ff0000" ] || fail "--root: an unplayable movie shows $("$X11PROBE" pixel 20 20), not the stored red"
stop_hack "$hack" "--root"

# A host destroyed takes the hack with it.
start_saver --window-id "$host"
hack=$last_pid
wait_child 300 200 >/dev/null || fail "decimal id: no window of the hack over the host"
kill "$host_pid"
wait_exit "$hack" 20 || fail "the hack outlives its window by more than a second"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after its window went"

# The command line: usage on --help (status 0) and on a bad option (status 2); a window that
# does not exist ends it with status 1.
out=$("$HACK" --help 2>/dev/null) || fail "--help: status $?"
grep -q '^usage: vantorel-hack' <<<"$out" || fail "--help prints no usage"
for bad in "--bogus" "/S" "--window-id" "--window-id 0xzz" "--root"; do
  # shellcheck disable=SC2086
  err=$(env -u XSCREENSAVER_WINDOW "$HACK" $bad 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "$bad: status $status, not 2"
  grep -q '^usage: vantorel-hack' <<<"$err" || fail "$bad: no usage on standard error"
done
"$HACK" --window-id "$host" 2>/dev/null
status=$?
[ "$status" -eq 1 ] || fail "a window that is gone: status $status, not 1"
echo "hack: all passed"
