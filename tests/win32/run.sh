#!/usr/bin/env bash
# shellcheck disable=SC2317  # the cases and helpers are called through run_case
# shellcheck disable=SC1003  # '\\' is tr's backslash, not an escaped quote
# The Windows saver under Wine on a private Xvfb, driven with xdotool:
#   tests/win32/run.sh LINUX_BUILD WINDOWS_BIN...
# WINDOWS_BIN: a folder with vantorel.scr, plane.swf, preview_host.exe, window_tool.exe,
# win32_platform_tests.exe, win32_saver_tests.exe, win32_text_tests.exe and render_frame.exe
# (build-win-i686/bin, build-win-x86_64/bin). LINUX_BUILD holds bin/vantorel-render, whose
# frames the Windows engine must match, bin/sound_probe, and bin/wine_movies, which writes the
# ZWS, device-text, video and MP3 movies the cases play. One Wine prefix for the run (wineboot once), the
# settings key emptied before each case; prints one line a case and fails when any case did.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ -z "${VANTOREL_WINE_DISPLAY:-}" ]; then
  exec env VANTOREL_WINE_DISPLAY=1 "$root/tests/x11/with-xvfb.sh" "$0" "$@"
fi

linux_build=$1
shift

work=$(mktemp -d)
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer: the saver needs neither, and the machine has no network for them.
export WINEDLLOVERRIDES="mscoree=;mshtml="
cleanup() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

wineboot -i >"$work/wineboot.log" 2>&1
wineserver -w
# A crash ends the program with a line on stderr rather than a dialog nobody closes.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1

failed=0
log="$work/case.log"

# --- helpers ------------------------------------------------------------------------------

# window_id TITLE: the id of the mapped top-level window with exactly that title, within 15 s.
window_id() {
  local id
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# window_count TITLE: how many mapped windows have that title.
window_count() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }

# wait_exit PID [SECONDS]: waits for the process (10 s unless given); its status in $status.
wait_exit() {
  for _ in $(seq $(( ${2:-10} * 20 ))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      status=$?
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# key WINDOW KEYS...: gives the window the focus and types the keys there.
key() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id" 2>/dev/null
  xdotool key --delay 50 "$@"
}

# mean PNG: the picture's mean brightness, 0 to 1.
mean() { convert "$1" -colorspace Gray -format "%[fx:mean]" info:; }

# reg_value SECTION KEY: the REG_SZ text stored for the saver, or nothing.
reg_value() {
  wine reg query "HKCU\\Software\\Vantorel\\$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v k="$2" '$1 == k && $2 == "REG_SZ" { sub(/^[ \t]*[^ \t]+[ \t]+REG_SZ[ \t]+/, ""); print; exit }'
}

# frame_log: points the saver's frame counters (VANTOREL_FRAME_LOG) at a fresh file; its
# path in $frames.
frame_log() {
  frames="$work/frames.log"
  rm -f "$frames"
  VANTOREL_FRAME_LOG=$(winepath -w "$frames" 2>/dev/null)
  export VANTOREL_FRAME_LOG
}

# counter FORM NAME: one of the counters the player of that form wrote when it went.
counter() { tr -d '\r' <"$frames" 2>/dev/null | awk -v f="$1" -v k="$2=" '$1 == f { for (i = 2; i <= NF; i++) if (index($i, k) == 1) { print substr($i, length(k) + 1); exit } }'; }

# A case: its name, then the function; "ok" or "FAIL: why" and the saver's output.
run_case() {
  local name=$1
  shift
  : >"$log"
  wine reg delete 'HKCU\Software\Vantorel' /f >/dev/null 2>&1
  local why
  if why=$("$@" 2>&1); then
    echo "ok    $arch $name"
  else
    echo "FAIL  $arch $name: $why"
    sed 's/^/      | /' "$log"
    failed=1
  fi
  # Whatever a failed case left running goes, and the next case starts on an empty screen.
  if [ -n "$(pgrep -f 'vantorel\.scr|preview_host\.exe|window_tool\.exe|win32_(platform|saver)_tests\.exe' || true)" ]; then
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
  fi
}

start() {
  wine "$@" >>"$log" 2>&1 &
  pid=$!
}

# use_movie FILE: the saver's movie setting, as the settings dialog stores it.
use_movie() {
  wine reg add 'HKCU\Software\Vantorel\File' /v Anim /t REG_SZ /d "Z:$(echo "$1" | tr / '\\')" /f >/dev/null 2>&1
}

# saver_screenshot SCR OUT.png: runs the saver full screen, takes the screen after 2 s and
# ends it with Esc.
saver_screenshot() {
  start "$1" /S
  local id
  id=$(window_id Form1) || { echo "no full-screen window"; return 1; }
  sleep 2
  import -window root "$2"
  key "$id" Escape
  wait_exit "$pid" || { echo "Esc did not end the saver"; return 1; }
}

# --- cases --------------------------------------------------------------------------------

# /S covers the screen with the movie playing; Esc ends it with status 0. With an argument,
# that movie plays instead of plane.swf.
case_saver() {
  [ $# -eq 0 ] || use_movie "$1"
  start "$bin/vantorel.scr" /S
  local id
  id=$(window_id Form1) || { echo "no full-screen window"; return 1; }
  local geometry
  geometry=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ { print $2 }')
  [ "$geometry" = "800x600" ] || { echo "the window is $geometry, not the screen's 800x600"; return 1; }
  sleep 2
  import -window root "$work/saver1.png"
  sleep 1
  import -window root "$work/saver2.png"
  local m
  m=$(mean "$work/saver1.png")
  awk -v m="$m" 'BEGIN { exit !(m > 0.1) }' || { echo "the screen is black (mean $m)"; return 1; }
  local changed
  changed=$(compare -metric AE "$work/saver1.png" "$work/saver2.png" null: 2>&1)
  [ "${changed%%.*}" -gt 100 ] 2>/dev/null || { echo "the movie does not play ($changed pixels changed in 1 s)"; return 1; }
  key "$id" Escape
  wait_exit "$pid" || { echo "Esc did not end the saver"; return 1; }
  [ "$status" -eq 0 ] || { echo "the saver ended with status $status"; return 1; }
}

# A ZWS movie (plane.swf, LZMA-compressed) plays full screen as plane.swf does.
case_saver_zws() { case_saver "$movies/zws.swf"; }

# /S with a movie that plays sound (a blip, then a 1 kHz tone twice) goes through waveOut to
# Wine's sound driver: on a private PulseAudio with a null sink (when the machine has one) the
# tone comes out at its frequency; without a server Wine has no device, one line says so and
# the movie plays silently. Either way Esc ends the saver at once while its sound plays. With
# an argument, that movie (a 1 kHz tone from the second second on) plays instead.
case_saver_sound() {
  if [ $# -eq 0 ]; then
    "$linux_build/bin/sound_probe" movie "$work/tone.swf" >>"$log" 2>&1 || { echo "sound_probe failed"; return 1; }
    use_movie "$work/tone.swf"
  else
    use_movie "$1"
  fi
  local pulse="$work/pulse" pulse_pid="" parec_pid=""
  if command -v pulseaudio >/dev/null && command -v parec >/dev/null; then
    mkdir -p "$pulse/home" "$pulse/run"
    env HOME="$pulse/home" XDG_RUNTIME_DIR="$pulse/run" pulseaudio --daemonize=no -n --exit-idle-time=-1 \
      --use-pid-file=no -F /dev/null \
      --load="module-native-protocol-unix socket=$pulse/native auth-anonymous=1" \
      --load="module-null-sink sink_name=capture rate=44100" >"$pulse/log" 2>&1 &
    pulse_pid=$!
    for _ in $(seq 100); do
      [ -S "$pulse/native" ] && PULSE_SERVER="unix:$pulse/native" pactl info >/dev/null 2>&1 && break
      sleep 0.05
    done
    PULSE_SERVER="unix:$pulse/native" parec -d capture.monitor --format=s16le --rate=44100 --channels=2 \
      --latency-msec=20 >"$work/capture.raw" 2>/dev/null &
    parec_pid=$!
  fi
  PULSE_SERVER="unix:$pulse/native" start "$bin/vantorel.scr" /S
  local id why=""
  if ! id=$(window_id Form1); then
    why="no full-screen window"
  else
    sleep 2.5
    key "$id" Escape
    if ! wait_exit "$pid" 5; then
      why="Esc did not end the saver while its sound played"
    elif [ "$status" -ne 0 ]; then
      why="the saver ended with status $status"
    fi
  fi
  [ -n "$parec_pid" ] && kill "$parec_pid" 2>/dev/null
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
  [ -z "$why" ] || { echo "$why"; return 1; }
  [ -n "$pulse_pid" ] || return 0
  # Loud stretches as "START LENGTH FREQUENCY": the tone, 1 kHz, for a good part of a second.
  "$linux_build/bin/sound_probe" measure "$work/capture.raw" >"$work/stretches" 2>>"$log"
  awk '$3 > 980 && $3 < 1020 && $2 > 0.3 { found = 1 } END { exit !found }' "$work/stretches" ||
    { echo "no 1 kHz tone came out of Wine's sound driver: $(tr '\n' ';' <"$work/stretches")"; return 1; }
}

# The same tone in MP3, decoded by the libavcodec linked into the saver.
case_saver_mp3() { case_saver_sound "$movies/mp3.swf"; }

# Text fields of device fonts only, black, on the white the settings give the saver: the
# system's fonts draw their text, a good part of the screen dark (without a font source the
# screen would stay white).
case_device_text() {
  use_movie "$movies/text.swf"
  wine reg add 'HKCU\Software\Vantorel\Option' /v BackColor /t REG_SZ /d 16777215 /f >/dev/null 2>&1
  saver_screenshot "$bin/vantorel.scr" "$work/device_text.png" || return 1
  local dark
  dark=$(convert "$work/device_text.png" -colorspace Gray -threshold 40% -negate -format "%[fx:mean]" info:)
  awk -v d="$dark" 'BEGIN { exit !(d > 0.02 && d < 0.5) }' ||
    { echo "$dark of the screen is dark: no text drawn"; return 1; }
}

# Installed in a folder whose name is not ASCII, the saver still finds and plays plane.swf
# beside it (the path goes from the system's wide texts to the engine's UTF-8 and back).
case_unicode_folder() {
  local folder="$work/Vantorel Ä ö 日本"
  mkdir -p "$folder"
  cp "$bin/vantorel.scr" "$bin/plane.swf" "$folder/"
  saver_screenshot "$folder/vantorel.scr" "$work/unicode.png" || return 1
  local m
  m=$(mean "$work/unicode.png")
  awk -v m="$m" 'BEGIN { exit !(m > 0.1) }' || { echo "no movie: the screen is dark (mean $m)"; return 1; }
}

# A second saver while one runs marks itself "Ovrin"; a third finds that window and ends at
# once, with status 0 and no window of its own.
case_instances() {
  start "$bin/vantorel.scr" /S
  local first=$pid
  local first_id second_id
  first_id=$(window_id Form1) || { echo "the first saver shows no window"; return 1; }
  start "$bin/vantorel.scr" /S
  local second=$pid
  second_id=$(window_id Ovrin) || { echo "the second saver has no window captioned Ovrin"; return 1; }
  start "$bin/vantorel.scr" /S
  wait_exit "$pid" || { echo "the third saver did not end"; return 1; }
  [ "$status" -eq 0 ] || { echo "the third saver ended with status $status"; return 1; }
  if [ "$(window_count Ovrin)" -ne 1 ] || [ "$(window_count Form1)" -ne 1 ]; then
    echo "$(window_count Form1) Form1 and $(window_count Ovrin) Ovrin windows"
    return 1
  fi
  key "$second_id" Escape
  wait_exit "$second" || { echo "Esc did not end the second saver"; return 1; }
  key "$first_id" Escape
  wait_exit "$first" || { echo "Esc did not end the first saver"; return 1; }
}

# The settings dialog opens on the defaults and writes the four values when Esc closes it.
case_settings_written() {
  start "$bin/vantorel.scr" /C
  local id
  id=$(window_id Settings) || { echo "no settings window"; return 1; }
  sleep 1
  key "$id" Escape
  wait_exit "$pid" || { echo "Esc did not close the settings"; return 1; }
  [ "$status" -eq 0 ] || { echo "status $status"; return 1; }
  local anim back cursor quality
  anim=$(reg_value File Anim)
  back=$(reg_value Option BackColor)
  cursor=$(reg_value Option ShowCursor)
  quality=$(reg_value Option Quality)
  case "$anim" in *\\plane.swf) ;; *) echo "Anim is '$anim'"; return 1 ;; esac
  [ "$back|$cursor|$quality" = "0|0|High" ] ||
    { echo "BackColor '$back', ShowCursor '$cursor', Quality '$quality'"; return 1; }
}

# What the registry holds is what the dialog opens on, and what it writes back on Esc.
case_settings_read_back() {
  local movie
  movie="Z:$(echo "$bin/plane.swf" | tr / '\\')"
  wine reg add 'HKCU\Software\Vantorel\File' /v Anim /t REG_SZ /d "$movie" /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Vantorel\Option' /v BackColor /t REG_SZ /d 16711680 /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Vantorel\Option' /v Quality /t REG_SZ /d Best /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Vantorel\Option' /v ShowCursor /t REG_SZ /d 1 /f >/dev/null 2>&1
  start "$bin/vantorel.scr" /C
  local id
  id=$(window_id Settings) || { echo "no settings window"; return 1; }
  sleep 1
  key "$id" Escape
  wait_exit "$pid" || { echo "Esc did not close the settings"; return 1; }
  local got
  got="$(reg_value File Anim)|$(reg_value Option BackColor)|$(reg_value Option Quality)|$(reg_value Option ShowCursor)"
  [ "$got" = "$movie|16711680|Best|1" ] || { echo "stored $got"; return 1; }
}

# Change SWF opens the system's file dialog: a cancel keeps the movie, a chosen file is stored.
case_file_dialog() {
  mkdir -p "$work/movies"
  cp "$bin/plane.swf" "$work/movies/other movie.swf"
  local chosen
  chosen="Z:$(echo "$work/movies/other movie.swf" | tr / '\\')"
  start "$bin/vantorel.scr" /C
  local id dialog
  id=$(window_id Settings) || { echo "no settings window"; return 1; }
  sleep 1
  key "$id" Tab space  # the first stop is Change SWF
  dialog=$(window_id "Choose a SWF") || { echo "no file dialog"; return 1; }
  sleep 0.5
  key "$dialog" Escape
  sleep 1
  key "$id" Escape
  wait_exit "$pid" || { echo "the settings did not close after a cancel"; return 1; }
  case "$(reg_value File Anim)" in *\\plane.swf) ;; *) echo "a cancel stored '$(reg_value File Anim)'"; return 1 ;; esac

  start "$bin/vantorel.scr" /C
  id=$(window_id Settings) || { echo "no settings window"; return 1; }
  sleep 1
  key "$id" Tab space
  dialog=$(window_id "Choose a SWF") || { echo "no file dialog the second time"; return 1; }
  sleep 0.5
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool type --delay 20 "$chosen"
  xdotool key Return
  sleep 1.5
  key "$id" Escape
  wait_exit "$pid" || { echo "the settings did not close after a choice"; return 1; }
  [ "$(reg_value File Anim)" = "$chosen" ] || { echo "stored '$(reg_value File Anim)', chose '$chosen'"; return 1; }
}

# BackGround opens the system's colour dialog: the red chosen there is stored (255).
case_colour_dialog() {
  start "$bin/vantorel.scr" /C
  local id dialog
  id=$(window_id Settings) || { echo "no settings window"; return 1; }
  sleep 1
  key "$id" Tab Tab Tab space  # Change SWF, Show Cursor, BackGround
  dialog=$(window_id Color) || { echo "no colour dialog"; return 1; }
  sleep 0.5
  # The first cell of the basic colours' second row is pure red, 16 by 34 pixels in.
  xdotool mousemove --window "$dialog" 16 50 click 1
  sleep 0.3
  key "$dialog" Return
  sleep 1
  key "$id" Escape
  wait_exit "$pid" || { echo "the settings did not close"; return 1; }
  [ "$(reg_value Option BackColor)" = 255 ] || { echo "BackColor '$(reg_value Option BackColor)'"; return 1; }
}

# /P makes the saver a child of the host's window, filling its client area; when the host
# window goes the saver ends within a second (preview_host checks both). What the child draws
# is not looked at: Wine does not show a GDI child window of another process in its host's X
# window, so the host's area stays black there whatever the saver draws.
case_preview() {
  start "$bin/preview_host.exe" "$(winepath -w "$bin/vantorel.scr" 2>/dev/null)" 3
  window_id "Preview host" >/dev/null || { echo "no host window"; return 1; }
  wait_exit "$pid" 15 || { echo "the host did not end"; return 1; }
  [ "$status" -eq 0 ] || { echo "host status $status: $(tr -d '\r' <"$log" | tail -n 2)"; return 1; }
}

# The preview draws the movie into its window in the host: the frames reach the DIB the
# paints copy from, and most of that last picture is lit (plane.swf has a sky everywhere).
case_preview_drawn() {
  frame_log
  start "$bin/preview_host.exe" "$(winepath -w "$bin/vantorel.scr" 2>/dev/null)" 2
  wait_exit "$pid" 15 || { echo "the host did not end"; return 1; }
  [ "$status" -eq 0 ] || { echo "host status $status"; return 1; }
  local drawn lit
  drawn=$(counter Preview drawn)
  lit=$(counter Preview lit)
  [ "${drawn:-0}" -ge 12 ] || { echo "the preview drew ${drawn:-no} frames in 2 s: $(cat "$frames" 2>/dev/null)"; return 1; }
  [ "${lit:-0}" -ge 900 ] || { echo "only ${lit:-0}/1000 of the preview's picture is lit"; return 1; }
}

# hidden ACTION: a full-screen saver covered by another window (cover) or minimised
# (minimise) for 3 s draws nothing meanwhile while its timeline runs on, and draws again
# once it shows: the frames it skipped add up to most of those 3 s at 24 frames a second.
hidden() {
  frame_log
  start "$bin/vantorel.scr" /S
  local id
  id=$(window_id Form1) || { echo "no full-screen window"; return 1; }
  sleep 1
  wine "$bin/window_tool.exe" "$1" Form1 3000 >>"$log" 2>&1 || { echo "window_tool $1 failed ($?)"; return 1; }
  sleep 0.5
  import -window root "$work/shown1.png"
  sleep 0.5
  import -window root "$work/shown2.png"
  key "$id" Escape
  wait_exit "$pid" || { echo "Esc did not end the saver"; return 1; }
  local changed skipped ticks
  changed=$(compare -metric AE "$work/shown1.png" "$work/shown2.png" null: 2>&1)
  skipped=$(counter Form1 skipped)
  ticks=$(counter Form1 ticks)
  [ "${skipped:-0}" -ge 48 ] ||
    { echo "only ${skipped:-no} frames skipped while hidden: $(cat "$frames" 2>/dev/null)"; return 1; }
  [ "${ticks:-0}" -ge $(( skipped + 24 )) ] || { echo "the timeline did not run on: $(cat "$frames")"; return 1; }
  [ "${changed%%.*}" -gt 100 ] 2>/dev/null || { echo "no drawing once shown again ($changed pixels changed)"; return 1; }
}
case_covered() { hidden cover; }
case_minimised() { hidden minimise; }

# Moved to a monitor of 150 % (WM_DPICHANGED), the settings dialog re-places every control,
# the player too, from its twips at the new dpi (window_tool checks each child's box).
case_dpi_changed() {
  start "$bin/vantorel.scr" /C
  local id
  id=$(window_id Settings) || { echo "no settings window"; return 1; }
  sleep 1
  local got=0
  wine "$bin/window_tool.exe" dpi Settings 144 >"$work/dpi.txt" 2>&1 || got=$?
  [ "$got" -eq 0 ] || { echo "window_tool dpi: status $got: $(tr -d '\r' <"$work/dpi.txt")"; return 1; }
  key "$id" Escape
  wait_exit "$pid" || { echo "Esc did not close the settings"; return 1; }
}

# A /P handle that names no window: the saver has nowhere to play and ends at once.
case_preview_no_host() {
  start "$bin/vantorel.scr" /P 12345
  wait_exit "$pid" || { echo "the saver still runs"; return 1; }
  [ "$status" -eq 0 ] || { echo "status $status"; return 1; }
}

# googletest programs built for Windows: the platform's services on the real Win32 calls, the
# saver's behaviour over the recording platform, and the device-font source over GDI.
gtest_case() {
  wine "$bin/$1" --gtest_brief=1 >>"$log" 2>&1 ||
    { echo "$1: $(tr -d '\r' <"$log" | grep -a '^\[  FAILED  \] [A-Za-z]' | head -5 | tr '\n' ' ')"; return 1; }
}
case_platform_tests() { gtest_case win32_platform_tests.exe; }
case_saver_tests() { gtest_case win32_saver_tests.exe; }
case_text_tests() { gtest_case win32_text_tests.exe; }

# same_frame MOVIE FRAME [LINUX_MOVIE]: the Windows build of the engine draws the movie's frame
# as the Linux build draws it (or LINUX_MOVIE's), within 1 per channel.
same_frame() {
  local name
  name=$(basename "$1" .swf)-$2
  wine "$bin/render_frame.exe" "$1" "$work/$name.ppm" "$2" >>"$log" 2>&1 ||
    { echo "render_frame failed on $1"; return 1; }
  "$linux_build/bin/vantorel-render" "${3:-$1}" "$work/$name.png" --frame "$2" >>"$log" 2>&1 ||
    { echo "vantorel-render failed on ${3:-$1}"; return 1; }
  local most
  most=$(convert "$work/$name.png" -alpha off "$work/$name.ppm" -compose difference -composite \
    -format "%[fx:round(maxima*255)]" info:)
  [ "$most" -le 1 ] || { echo "$name: channels differ by up to $most"; return 1; }
}

# plane.swf's frame 30; the same from its ZWS form (the linked liblzma); the video movie's
# Sorenson H.263 and Screen Video streams (the linked libavcodec) at their eighth frame; and,
# when the corpus sits beside the checkout, its VP6 movie (no encoder writes VP6).
case_render() {
  local vp6="$root/../shared/corpus/ruffle/visual/video/vp6_dispsize/test.swf"
  same_frame "$bin/plane.swf" 30 &&
    same_frame "$movies/zws.swf" 30 "$bin/plane.swf" &&
    same_frame "$movies/video.swf" 8 &&
    { [ ! -f "$vp6" ] || same_frame "$vp6" 2; }
}

movies="$work/fixtures"
mkdir -p "$movies"
"$linux_build/bin/wine_movies" "$movies" "$1/plane.swf" || { echo "FAIL  wine_movies could not write the movies"; exit 1; }

for bin in "$@"; do
  bin=$(cd "$bin" && pwd)
  arch=$(basename "$(dirname "$bin")")
  arch=${arch#build-win-}
  [ -n "${VANTOREL_WINE_ONLY:-}" ] && { run_case "$VANTOREL_WINE_ONLY" "case_${VANTOREL_WINE_ONLY//-/_}"; continue; }
  run_case render case_render
  run_case platform-tests case_platform_tests
  run_case saver-tests case_saver_tests
  run_case text-tests case_text_tests
  run_case saver case_saver
  run_case saver-zws case_saver_zws
  run_case saver-sound case_saver_sound
  run_case saver-mp3 case_saver_mp3
  run_case device-text case_device_text
  run_case instances case_instances
  run_case unicode-folder case_unicode_folder
  run_case settings-written case_settings_written
  run_case settings-read-back case_settings_read_back
  run_case file-dialog case_file_dialog
  run_case colour-dialog case_colour_dialog
  run_case preview case_preview
  run_case preview-drawn case_preview_drawn
  run_case covered case_covered
  run_case minimised case_minimised
  run_case dpi-changed case_dpi_changed
  run_case preview-no-host case_preview_no_host
done
exit $failed
