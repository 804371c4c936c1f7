#!/usr/bin/env bash
# A Vantorel.conf typed by hand: comments, blank lines, a key the saver does not know, and a
# movie path with blanks, commas, a semicolon and quotes, unquoted. The saver plays that movie
# on the stored background; the store's own writes, and the settings dialog's four on closing,
# leave the hand-typed lines as they were.
source "$(dirname "$0")/lib.sh"
install_app

folder="$X11_TEST_TMP/my movies; best, \"really\""
mkdir -p "$folder"
cp "$(dirname "$VANTOREL")/plane.swf" "$folder/a, b.swf"
ini="$XDG_CONFIG_HOME/Vantorel/Vantorel.conf"
mkdir -p "$(dirname "$ini")"
cat >"$ini" <<CONF
; typed by hand
[File]
Anim=$folder/a, b.swf

[Option]
# red, with a leading zero that the dialog's write drops
BackColor=0255
Mine=kept
CONF

start_saver /S
saver=$last_pid
id=$(wait_window Form1) || fail "no Form1 window"
settle
[ "$("$X11PROBE" pixel 5 5)" = "ff0000" ] || fail "background $("$X11PROBE" pixel 5 5), not the stored red"
# A movie that does not open shows a notice across the middle; this one opens.
[ "$("$X11PROBE" colours 100 280 600 40)" -eq 1 ] || fail "a notice is shown: the typed path did not open"
press "$id" Escape
wait_exit "$saver" || fail "Esc did not end the saver"

before=$(cat "$ini")
write_setting Option Quality Best
# The new key goes below the section's last key; everything else stays byte for byte.
[ "$(cat "$ini")" = "$(printf '%s\n' "$before" | sed 's/^Mine=kept$/Mine=kept\nQuality=Best/')" ] ||
  fail "the hand-typed lines changed: $(cat "$ini")"
[ "$("$STORE_TOOL" read Vantorel File Anim)" = "$folder/a, b.swf" ] || fail "Anim reads $("$STORE_TOOL" read Vantorel File Anim)"

# Closed untouched, the settings dialog writes its four keys back: the typed path reads the
# same, and the comments and the unknown key stay.
start_saver /C
config=$last_pid
id=$(wait_window Settings) || fail "no Settings window"
settle
press "$id" Escape
wait_exit "$config" || fail "Esc did not close the settings"
[ "$("$STORE_TOOL" read Vantorel File Anim)" = "$folder/a, b.swf" ] || fail "after the dialog Anim reads $("$STORE_TOOL" read Vantorel File Anim)"
grep -qx "BackColor=255" "$ini" || fail "the dialog did not write BackColor: $(cat "$ini")"
for line in "; typed by hand" "# red, with a leading zero that the dialog's write drops" "Mine=kept" "Quality=Best"; do
  grep -qxF "$line" "$ini" || fail "'$line' is gone: $(cat "$ini")"
done
echo "ok"
