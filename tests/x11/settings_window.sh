#!/usr/bin/env bash
# The settings window as a person uses it. Every command line that is not /S or /P opens it,
# centred, its controls where the design's twips put them at 96 dpi, the stored movie playing
# in the preview within a second; Esc and the close button both close it, writing the four
# settings; clicking "AutoLow" and "Show Cursor" changes what is written. Skipped (77) when
# the build made no plane.swf.
source "$(dirname "$0")/lib.sh"
install_movies
app="$X11_TEST_TMP/app"

for args in "" /C /c:1234 -h "/X extra words"; do
  # shellcheck disable=SC2086
  start_saver $args
  pid=$last_pid
  id=$(wait_window Settings) || fail "no Settings window for command line '$args'"
  [ -z "$("$X11PROBE" find Form1)" ] || fail "a saver window for command line '$args'"
  press "$id" Escape
  wait_exit "$pid" || fail "Esc did not close the settings for '$args'"
  [ "$exit_status" -eq 0 ] || fail "status $exit_status for '$args'"
  wait_gone "$id" || fail "the Settings window remains for '$args'"
done
# Closing at once, with nothing stored before the first run, writes the defaults.
expect_settings "$app/plane.swf" 0 0 High

# preview_drawn: the player's place (1800,120 and the rest of the client area but 120) holds
# a picture of many colours.
preview_drawn() { [ "$("$X11PROBE" colours $((wx + 120)) $((wy + 8)) $((ww - 128)) $((wh - 16)))" -gt 16 ]; }

open_settings
# 6330 x 3570 twips grown to hold the hint (down to 3795): 422 x 253, centred on 800 x 600.
[ "$wx $wy $ww $wh" = "189 173 422 253" ] || fail "settings window at $wx,$wy ${ww}x$wh"
until_true 1 preview_drawn || fail "the preview does not show the movie within a second"
# The player fills the client area right of x = 1800 twips, with 120 above, right and below;
# the window's own colour is around it.
for probe in "119 100 f0f0f0" "200 7 f0f0f0" "$((ww - 8)) 100 f0f0f0" "200 $((wh - 8)) f0f0f0"; do
  read -r x y colour <<<"$probe"
  [ "$(pixel_at "$x" "$y")" = "$colour" ] || fail "pixel $x,$y is $(pixel_at "$x" "$y"), not $colour"
done
for probe in "120 100" "200 8" "$((ww - 9)) 100" "200 $((wh - 9))"; do
  read -r x y <<<"$probe"
  [ "$(pixel_at "$x" "$y")" != "f0f0f0" ] || fail "no player at $x,$y"
done
# A person's clicks at the design's places: "AutoLow" (inside the frame at 60,1800) and the
# check box. They change nothing stored until the window closes.
click_twips $((60 + 120)) $((1800 + 960)) 1035 195
click_twips 240 1380 1275 315
sleep 0.3
expect_settings "$app/plane.swf" 0 0 High
close_settings button
expect_settings "$app/plane.swf" 0 1 AutoLow

# The next run shows what was stored; "Low" by the keyboard (the arrows move the selection
# from "AutoLow" up to "Best", "High", "Low"), then Esc.
open_settings
until_true 1 preview_drawn || fail "the preview does not show the movie on the second run"
click_twips $((60 + 120)) $((1800 + 960)) 1035 195
press "$settings_id" Up
press "$settings_id" Up
press "$settings_id" Up
sleep 0.2
close_settings esc
expect_settings "$app/plane.swf" 0 1 Low
echo "ok"
