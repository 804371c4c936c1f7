#!/usr/bin/env bash
# With ShowCursor stored as "1" the pointer stays visible over the saver.
source "$(dirname "$0")/lib.sh"
install_app
write_setting Option ShowCursor 1

start_saver /S
wait_window Form1 >/dev/null || fail "no Form1 window"
settle
xdotool mousemove 400 300
sleep 0.2
[ "$("$X11PROBE" cursor)" = "visible" ] || fail "pointer hidden although ShowCursor is 1"
echo "ok"
