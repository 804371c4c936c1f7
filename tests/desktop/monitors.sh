#!/usr/bin/env bash
# vantorel /S on two monitors of different sizes (an 800x600 one, primary, and a 640x480 one to
# its right, as RandR monitors that Xinerama reports too): the saver window covers the primary,
# a cover window the other, both play the movie and hide the pointer. A monitor removed loses
# its cover, one added gets one; Esc in a cover, or in the saver window, ends the saver and
# every window with it; when the saver window's own monitor goes, it covers another one.
# Runs on a 1440x600 screen; needs VANTOREL, X11PROBE and xrandr.
# shellcheck source=../x11/lib.sh
source "$(dirname "$0")/../x11/lib.sh"

command -v xrandr >/dev/null || { echo "xrandr is not installed: skipped" >&2; exit 77; }
# A copy of its own, so that a saver another test runs at the same time from the build is
# not taken for a previous instance of this one.
install_movies
xrandr --setmonitor primary-800 800/211x600/158+0+0 screen >/dev/null || fail "cannot set the 800x600 monitor"
add_small() { xrandr --setmonitor side-640 640/169x480/127+800+0 none >/dev/null || fail "cannot add the 640x480 monitor"; }
add_small
xdpyinfo -ext XINERAMA | grep -q 'head #1: 640x480 @ 800,0' || fail "Xinerama does not report the second monitor"

# wait_windows N: until exactly N windows are mapped at the top level; their list in $mapped.
wait_windows() {
  for _ in $(seq 200); do
    mapped=$("$X11PROBE" mapped)
    [ "$(grep -c . <<<"$mapped")" -eq "$1" ] && return 0
    sleep 0.05
  done
  return 1
}

# covers_every_monitor WHAT: in time, each monitor RandR lists has one window of the saver over
# exactly its area, and there are no others.
covers_every_monitor() {
  local monitors missing
  monitors=$(xrandr --listmonitors | sed -n 's|^ *[0-9]*: [^ ]* \([0-9]*\)/[0-9]*x\([0-9]*\)/[0-9]*+\([0-9]*\)+\([0-9]*\).*|\3 \4 \1 \2|p')
  for _ in $(seq 200); do
    mapped=$("$X11PROBE" mapped)
    missing=""
    while read -r area; do
      grep -q "^[0-9]* $area Form1\$" <<<"$mapped" || missing="$missing [$area]"
    done <<<"$monitors"
    [ -z "$missing" ] && [ "$(grep -c . <<<"$mapped")" -eq "$(grep -c . <<<"$monitors")" ] && return 0
    sleep 0.05
  done
  fail "$1: monitors$missing uncovered, or windows too many; windows: $mapped; monitors: $monitors"
}

# plays X Y W H WHAT: the rectangle shows the movie (not flat, not black in the middle).
plays() {
  local cx=$(($1 + $3 / 2)) cy=$(($2 + $4 / 2))
  [ "$("$X11PROBE" pixel "$cx" "$cy")" != "000000" ] || fail "$5: black in the middle"
  [ "$("$X11PROBE" colours "$1" "$2" "$3" "$4")" -gt 8 ] || fail "$5: a flat colour, not the movie"
}

start_saver /S
saver=$last_pid
wait_windows 2 || fail "not two windows on two monitors: $mapped"
settle
grep -q '^[0-9]* 0 0 800 600 Form1$' <<<"$mapped" || fail "the saver window is not over the 800x600 monitor: $mapped"
cover=$(awk '$2 == 800 && $3 == 0 && $4 == 640 && $5 == 480 {print $1}' <<<"$mapped")
[ -n "$cover" ] || fail "no cover over the 640x480 monitor: $mapped"
plays 0 0 800 600 "the primary monitor"
plays 800 0 640 480 "the second monitor"
for at in "1100 200" "400 300"; do
  # shellcheck disable=SC2086
  xdotool mousemove $at
  sleep 0.2
  [ "$("$X11PROBE" cursor)" = "blank" ] || fail "the pointer is visible at $at"
done

# The second monitor removed and added again.
xrandr --delmonitor side-640 >/dev/null || fail "cannot remove the monitor"
wait_windows 1 || fail "the cover stays after its monitor went: $mapped"
add_small
wait_windows 2 || fail "no cover for the monitor added again: $mapped"
settle
cover=$(awk '$2 == 800 && $4 == 640 {print $1}' <<<"$mapped")
[ -n "$cover" ] || fail "the new cover is not over the added monitor: $mapped"
plays 800 0 640 480 "the added monitor"

press "$cover" Escape
wait_exit "$saver" || fail "Esc in the cover did not end the saver"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after Esc"
wait_windows 0 || fail "windows remain after Esc: $mapped"
[ "$("$X11PROBE" cursor)" = "visible" ] || fail "the pointer is still hidden after the saver ended"

# Esc in the saver window ends the covers too, also after its own monitor went.
start_saver /S
saver=$last_pid
wait_windows 2 || fail "second run: not two windows: $mapped"
covers_every_monitor "two monitors"
primary=$(awk '$2 == 0 && $3 == 0 {print $1}' <<<"$mapped")
# The primary monitor removed: the saver window goes to a monitor left, covers it whole, and
# that monitor's cover goes. (RandR then lists the screen's output as a monitor of its own.)
xrandr --delmonitor primary-800 >/dev/null || fail "cannot remove the primary monitor"
covers_every_monitor "the primary monitor removed"
kill -0 "$saver" 2>/dev/null || fail "the saver ended when its monitor went"
press "$primary" Escape
wait_exit "$saver" || fail "Esc in the primary window did not end the saver"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after Esc in the primary window"
wait_windows 0 || fail "windows remain after Esc in the primary window: $mapped"
echo "monitors: all passed"
