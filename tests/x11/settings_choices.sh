#!/usr/bin/env bash
# "Change SWF" and "BackGround" as a person uses them: each opens the real dialog; a typed
# path is taken and plays at once in the preview, and its full path is stored when the window
# closes; red chosen in the colour dialog paints the preview's background at once and is
# stored as 255; cancelling either dialog keeps what was there. Skipped (77) when the build
# made no plane.swf.
source "$(dirname "$0")/lib.sh"
install_movies
app="$X11_TEST_TMP/app"
green="$X11_TEST_TMP/green.swf"

# The middle of the preview, and its top rows, where the 550 x 400 movie leaves a band of the
# background colour above it (the player is 294 x 237 pixels here).
centre() { pixel_at $((120 + (ww - 128) / 2)) $((8 + (wh - 16) / 2)); }
band() { pixel_at $((120 + (ww - 128) / 2)) 10; }
is_green() { [ "$(centre)" = "008000" ]; }
band_is() { [ "$(band)" = "$1" ]; }

# type_into ID TEXT: the keys typed into that window, as a person types them.
type_into() {
  focus_window "$1" || fail "the window $1 does not take the focus"
  xdotool type --delay 5 "$2"
}

# The movie's own background (-1), so that the green movie shows green.
write_setting Option BackColor -1
open_settings
sleep 0.5
! is_green || fail "the preview is green before the green movie is chosen"

click_twips 120 300 1515 435
dialog=$(wait_window "Choose a SWF") || fail "\"Change SWF\" opened no file dialog titled \"Choose a SWF\""
type_into "$dialog" "$green"
press "$dialog" Return
wait_gone "$dialog" || fail "the file dialog did not take $green"
until_true 2 is_green || fail "the chosen movie does not play in the preview: $(centre)"

# Cancelled: the preview keeps the movie.
click_twips 120 300 1515 435
dialog=$(wait_window "Choose a SWF") || fail "the file dialog did not open again"
press "$dialog" Escape
wait_gone "$dialog" || fail "Esc did not cancel the file dialog"
until_true 2 is_green || fail "cancelling the file dialog changed the preview: $(centre)"
close_settings esc
expect_settings "$green" -1 0 High

# The colour dialog: red typed into its HTML box (Alt+H).
open_settings
until_true 2 is_green || fail "the stored movie does not play on the next run"
click_twips 120 780 1515 495
dialog=$(wait_window "Select Color") || fail "\"BackGround\" opened no colour dialog"
focus_window "$dialog" || fail "the colour dialog does not take the focus"
xdotool key alt+h ctrl+a
type_into "$dialog" "#ff0000"
press "$dialog" Return
wait_gone "$dialog" || fail "the colour dialog did not close on Return"
until_true 1 band_is ff0000 || fail "the preview's background is $(band), not red"

# Cancelled: red stays.
click_twips 120 780 1515 495
dialog=$(wait_window "Select Color") || fail "the colour dialog did not open again"
press "$dialog" Escape
wait_gone "$dialog" || fail "Esc did not cancel the colour dialog"
# What the dialog covered is drawn again once the preview hears it is uncovered: wait for it.
until_true 2 band_is ff0000 || fail "cancelling the colour dialog changed the background to $(band)"
close_settings button
expect_settings "$green" 255 0 High
echo "ok"
