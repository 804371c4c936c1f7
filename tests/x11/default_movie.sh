#!/usr/bin/env bash
# The saver as built, with the plane.swf beside it: the movie moves on the screen, frame after
# frame, through the real engine and the control's frame loop. Skipped (77) when the build
# made no plane.swf.
source "$(dirname "$0")/lib.sh"
# A copy of its own, so that a saver another test runs at the same time from the build is
# not taken for a previous instance of this one.
install_movies

start_saver /S
id=$(wait_window Form1) || fail "no Form1 window"
settle
seen=()
for _ in $(seq 5); do
  seen+=("$("$X11PROBE" checksum 0 0 800 600)")
  sleep 0.4
done
distinct=$(printf '%s\n' "${seen[@]}" | sort -u | wc -l)
[ "$distinct" -ge 3 ] || fail "the screen changed $((distinct - 1)) times in 2 s: the movie does not play"
[ "$("$X11PROBE" colours 0 0 800 600)" -gt 16 ] || fail "the screen is nearly one colour: no movie drawn"
press "$id" Escape
wait_exit "$last_pid" || fail "Esc did not end the saver"
echo "ok"
