#!/usr/bin/env bash
# The same windows behind a re-parenting, EWMH window manager (Openbox): the saver's window
# still covers the screen in the full-screen state and out of the taskbar, a later saver finds
# it inside the manager's frame, and the settings window is framed, asks for no minimise
# button and closes by its close button.
source "$(dirname "$0")/lib.sh"
install_app

openbox --sm-disable --config-file /dev/null >>"$X11_TEST_TMP/openbox.log" 2>&1 &
started+=("$!")
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "Openbox did not start"

# window_line ID: the probe's line for that client.
window_line() { "$X11PROBE" mapped | grep "^$1 "; }

start_saver /S
first=$last_pid
id=$(wait_window Form1) || fail "no Form1 window"
settle
read -r _ x y w h _ <<<"$(window_line "$id")"
[ "$x $y $w $h" = "0 0 800 600" ] || fail "saver window at $x,$y ${w}x$h under the manager"
states=$(xprop -id "$id" _NET_WM_STATE)
[[ $states == *_NET_WM_STATE_FULLSCREEN* && $states == *_NET_WM_STATE_SKIP_TASKBAR* ]] ||
  fail "states under the manager: $states"
[ "$(xdotool getwindowfocus)" = "$id" ] || fail "the saver window does not have the focus"

start_saver /S
second=$last_pid
second_id=$(wait_window Ovrin) || fail "the second saver did not find the first behind its frame"
timeout 10 "$VANTOREL" /S >>"$X11_TEST_TMP/vantorel.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "third saver: status $status"
kill -0 "$first" 2>/dev/null && kill -0 "$second" 2>/dev/null || fail "an earlier saver ended"
press "$second_id" Escape
wait_exit "$second" || fail "Esc did not end the second saver"
wait_gone "$second_id" || fail "the second saver's window remains"
press "$id" Escape
wait_exit "$first" || fail "Esc did not end the first saver"
[ "$exit_status" -eq 0 ] || fail "first saver: status $exit_status"

open_settings
id=$settings_id
parent=$(xwininfo -id "$id" -tree | awk '/Parent window id:/ {print $4}')
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
[ "$parent" != "$root" ] || fail "the settings window has no frame"
# No minimise button, asked for in both halves of the Motif hints (functions: 0x8 minimise,
# 0x10 maximise, 0x20 close; decorations: 0x20 minimise, 0x40 maximise), and still so once
# the manager has taken the window and after a maximise and a restore. (Openbox itself keeps
# its own minimise button whatever the hints say.)
motif_ok() {
  local hints flags functions decorations
  hints=$(xprop -id "$id" _MOTIF_WM_HINTS)
  [[ $hints =~ =\ (0x[0-9a-f]+),\ (0x[0-9a-f]+),\ (0x[0-9a-f]+) ]] || fail "no Motif hints: $hints"
  flags=${BASH_REMATCH[1]} functions=${BASH_REMATCH[2]} decorations=${BASH_REMATCH[3]}
  (( (flags & 3) == 3 )) || fail "Motif hints without functions and decorations: $hints"
  (( (functions & 0x1) == 0 && (functions & 0x8) == 0 && (functions & 0x30) == 0x30 )) ||
    fail "Motif functions $functions $1"
  (( (decorations & 0x1) == 0 && (decorations & 0x20) == 0 && (decorations & 0x48) == 0x48 )) ||
    fail "Motif decorations $decorations $1"
}
# The fixed column (everything left of x = 1800 twips), and where the player ends: the
# window's colour begins 120 twips (8 pixels) right of and below it.
column() { "$X11PROBE" checksum "$wx" "$wy" 120 "$(px 3795)"; }
player_fills() {
  read -r _ wx wy ww wh _ <<<"$("$X11PROBE" mapped | grep "^$id ")"
  [ "$(pixel_at 120 8)" != f0f0f0 ] && [ "$(pixel_at $((ww - 9)) $((wh - 9)))" != f0f0f0 ] &&
    [ "$(pixel_at $((ww - 8)) $((wh - 9)))" = f0f0f0 ] && [ "$(pixel_at $((ww - 9)) $((wh - 8)))" = f0f0f0 ]
}
maximized() { [[ $(xprop -id "$id" _NET_WM_STATE) == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]; }
restored() { ! maximized; }

motif_ok "when mapped"
settle
until_true 2 player_fills || fail "the player does not fill the window at its first size"
before=$(column) small="$ww $wh"
"$X11PROBE" maximize "$id" on
until_true 5 maximized || fail "the settings window does not maximise"
until_true 2 player_fills || fail "the player does not follow the maximised window (${ww}x$wh)"
[ "$ww $wh" != "$small" ] || fail "maximising left the window at $small"
[ "$(column)" = "$before" ] || fail "maximising moved the fixed column"
motif_ok "when maximised"
"$X11PROBE" maximize "$id" off
until_true 5 restored || fail "the settings window does not restore"
until_true 2 player_fills || fail "the player does not come back with the restored window"
[ "$ww $wh" = "$small" ] || fail "restored to ${ww}x$wh, not $small"
motif_ok "when restored"
actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
[[ $actions == *_NET_WM_ACTION_MAXIMIZE_HORZ* && $actions == *_NET_WM_ACTION_CLOSE* ]] ||
  fail "the manager does not offer maximise and close: $actions"
close_settings button
echo "ok"
