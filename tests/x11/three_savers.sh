#!/usr/bin/env bash
# A second saver started while the first runs marks its window "Ovrin" and keeps running; a
# third finds that mark and ends at once with status 0, mapping nothing.
source "$(dirname "$0")/lib.sh"
install_app

start_saver /S
first=$last_pid
wait_window Form1 >/dev/null || fail "first saver shows no Form1 window"

start_saver /S
second=$last_pid
wait_window Ovrin >/dev/null || fail "second saver shows no Ovrin window"
kill -0 "$first" 2>/dev/null || fail "the first saver ended"

before=$("$X11PROBE" mapped)
timeout 10 "$VANTOREL" /S >>"$X11_TEST_TMP/vantorel.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "third saver: status $status (124 is a timeout)"
[ "$("$X11PROBE" mapped)" = "$before" ] || fail "the third saver changed the mapped windows"
kill -0 "$first" 2>/dev/null && kill -0 "$second" 2>/dev/null || fail "an earlier saver ended"
[ "$(echo "$before" | wc -l)" -eq 2 ] || fail "expected two saver windows: $before"
echo "ok"
