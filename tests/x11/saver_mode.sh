#!/usr/bin/env bash
# vantorel /S: one borderless window over the whole screen, captioned Form1, kept out of the
# taskbar, the pointer hidden over it; Esc ends the process with status 0 and the pointer is
# back.
source "$(dirname "$0")/lib.sh"
install_app

start_saver /S
saver=$last_pid
id=$(wait_window Form1) || fail "no window captioned Form1"
settle

mapped=$("$X11PROBE" mapped)
[ "$(echo "$mapped" | wc -l)" -eq 1 ] || fail "expected exactly one mapped window, got: $mapped"
read -r _ x y w h title <<<"$mapped"
[ "$x $y $w $h" = "0 0 800 600" ] || fail "window at $x,$y ${w}x$h, not covering the 800x600 screen"
[ "$title" = "Form1" ] || fail "caption '$title'"

states=$(xprop -id "$id" _NET_WM_STATE)
[[ $states == *_NET_WM_STATE_SKIP_TASKBAR* ]] || fail "no SKIP_TASKBAR: $states"
[[ $states == *_NET_WM_STATE_FULLSCREEN* ]] || fail "no FULLSCREEN: $states"
# _MOTIF_WM_HINTS: flags, functions, decorations, ...; decorations 0 is no border or title.
hints=$(xprop -id "$id" _MOTIF_WM_HINTS)
[[ $hints =~ =\ 0x[0-9a-f]+,\ 0x[0-9a-f]+,\ 0x0, ]] || fail "window decorated: $hints"

# The default BackColor is black.
[ "$("$X11PROBE" pixel 5 5)" = "000000" ] || fail "background $("$X11PROBE" pixel 5 5), not black"

xdotool mousemove 400 300
sleep 0.2
[ "$("$X11PROBE" cursor)" = "blank" ] || fail "pointer visible over the saver"

press "$id" Escape
wait_exit "$saver" || fail "Esc did not end the saver"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after Esc"
wait_gone "$id" || fail "the window remains after Esc"
[ -z "$("$X11PROBE" mapped)" ] || fail "a window remains after Esc"
[ "$("$X11PROBE" cursor)" = "visible" ] || fail "pointer still hidden after the saver ended"
echo "ok"
