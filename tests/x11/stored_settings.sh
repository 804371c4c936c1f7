#!/usr/bin/env bash
# Settings written by one process are read by the next: the INI file in the user's config
# folder, a stored BackColor painting the saver, and a present-but-empty Anim meaning "no
# movie" rather than the default plane.swf.
source "$(dirname "$0")/lib.sh"
install_app

# centre_colours: distinct colours in a band across the middle of the screen, where a notice
# would be written.
centre_colours() { "$X11PROBE" colours 100 280 600 40; }

run_saver() {
  start_saver /S
  saver=$last_pid
  id=$(wait_window Form1) || fail "no Form1 window"
  settle
}

end_saver() {
  press "$id" Escape
  wait_exit "$saver" || fail "Esc did not end the saver"
  wait_gone "$id" || fail "the saver's window remains"
}

write_setting Option BackColor 255
ini="$XDG_CONFIG_HOME/Vantorel/Vantorel.conf"
[ -f "$ini" ] || fail "no settings file at $ini"
grep -q '^\[Option\]' "$ini" && grep -q '^BackColor=255' "$ini" || fail "unexpected INI: $(cat "$ini")"
[ "$("$STORE_TOOL" read Vantorel Option BackColor)" = "255" ] || fail "store does not read back 255"
"$STORE_TOOL" read Vantorel Option Quality && fail "an absent key reads as present"

# 255 is 0x0000FF as 0x00BBGGRR: pure red.
run_saver
[ "$("$X11PROBE" pixel 5 5)" = "ff0000" ] || fail "background $("$X11PROBE" pixel 5 5), not red"
# No Anim stored: the movie beside the program plays, with no notice over it.
[ "$(centre_colours)" -eq 1 ] || fail "a notice is shown although plane.swf plays"
end_saver

write_setting File Anim ""
run_saver
[ "$(centre_colours)" -gt 1 ] || fail "no notice with an empty Anim"
[ "$("$X11PROBE" pixel 5 5)" = "ff0000" ] || fail "the notice is not on the stored background"
end_saver
echo "ok"
