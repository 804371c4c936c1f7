#!/usr/bin/env bash
# The settings window in a desktop session (an X session manager): a checkpoint, when the
# session manager asks every program to save its work but the session goes on, leaves the
# window open and stores nothing; a logout closes it as its close button would, so that the
# settings are stored, and the program ends.
source "$(dirname "$0")/lib.sh"
install_app

"$SESSION_MANAGER_TOOL" >"$X11_TEST_TMP/sm.out" 2>"$X11_TEST_TMP/sm.log" &
manager=$!
started+=("$manager")
until_true 5 test -s "$X11_TEST_TMP/sm.out" || fail "the session manager did not start: $(cat "$X11_TEST_TMP/sm.log")"
SESSION_MANAGER=$(head -n 1 "$X11_TEST_TMP/sm.out")
export SESSION_MANAGER

# count_notes TEXT: how many of the manager's lines end in that text.
count_notes() { grep -c ": $1\$" "$X11_TEST_TMP/sm.log"; }
saved_times() { [ "$(count_notes saved)" -ge "$1" ]; }

open_settings
until_true 5 saved_times 1 || fail "the settings window did not join the session: $(cat "$X11_TEST_TMP/sm.log")"
click_twips $((60 + 120)) $((1800 + 960)) 1035 195

kill -USR2 "$manager"
until_true 5 saved_times 2 || fail "no answer to the checkpoint: $(cat "$X11_TEST_TMP/sm.log")"
sleep 0.3
kill -0 "$settings_pid" 2>/dev/null || fail "a checkpoint ended the settings"
[ -n "$("$X11PROBE" find Settings)" ] || fail "a checkpoint closed the Settings window"
expect_settings "<absent>" "<absent>" "<absent>" "<absent>"

kill -USR1 "$manager"
wait_exit "$settings_pid" || fail "the logout did not end the settings: $(cat "$X11_TEST_TMP/sm.log")"
[ "$exit_status" -eq 0 ] || fail "the settings ended with status $exit_status at the logout"
[ "$(count_notes "saved for the logout: die")" -eq 1 ] || fail "the logout went otherwise: $(cat "$X11_TEST_TMP/sm.log")"
expect_settings "$X11_TEST_TMP/app/plane.swf" 0 0 AutoLow
echo "ok"
