#!/usr/bin/env bash
# vantorel /S plays the movie's sound through the sound server: a private PulseAudio with a
# null sink, its monitor captured with parec. A blip on frame 1 and, one second later, a 1 kHz
# tone played twice come out at their frequencies, for as long as they last, the tone starting
# one second (within 50 ms) after the blip. Then the server goes away under a playing saver:
# one line says so, and the movie plays on.
source "$(dirname "$0")/lib.sh"
for tool in pulseaudio parec; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
install_app

pulse="$X11_TEST_TMP/pulse"
mkdir -p "$pulse/home" "$pulse/run"
env HOME="$pulse/home" XDG_RUNTIME_DIR="$pulse/run" pulseaudio --daemonize=no -n --exit-idle-time=-1 \
  --use-pid-file=no -F /dev/null \
  --load="module-native-protocol-unix socket=$pulse/native auth-anonymous=1" \
  --load="module-null-sink sink_name=capture rate=44100" >"$pulse/log" 2>&1 &
pulse_pid=$!
started+=("$pulse_pid")
export PULSE_SERVER="unix:$pulse/native"
for _ in $(seq 100); do
  [ -S "$pulse/native" ] && pactl info >/dev/null 2>&1 && break
  sleep 0.05
done
pactl info >/dev/null 2>&1 || fail "the test's sound server did not start: $(cat "$pulse/log")"

# The null sink takes a second or two to start from idle: silence keeps it running, so the
# saver's sound is recorded as it plays.
pacat --format=s16le --rate=44100 --channels=2 </dev/zero 2>"$pulse/pacat.log" &
started+=("$!")

"$SOUND_PROBE" movie "$X11_TEST_TMP/tone.swf"
write_setting File Anim "$X11_TEST_TMP/tone.swf"

parec -d capture.monitor --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
  >"$X11_TEST_TMP/capture.raw" 2>"$pulse/parec.log" &
parec_pid=$!
started+=("$parec_pid")
# Recording from when parec's stream is there.
for _ in $(seq 100); do
  [ -n "$(pactl list short source-outputs 2>/dev/null)" ] && break
  sleep 0.05
done
[ -n "$(pactl list short source-outputs 2>/dev/null)" ] || fail "parec did not start: $(cat "$pulse/parec.log")"
for _ in $(seq 100); do
  [ "$(stat -c %s "$X11_TEST_TMP/capture.raw")" -gt 44100 ] && break
  sleep 0.05
done

start_saver /S
saver=$last_pid
id=$(wait_window Form1) || fail "no window captioned Form1"
sleep 4.5
press "$id" Escape
wait_exit "$saver" || fail "Esc did not end the saver"
kill "$parec_pid"
wait "$parec_pid" 2>/dev/null

grep -q "no sound" "$X11_TEST_TMP/vantorel.log" && fail "the saver found no sound server"
mapfile -t parts < <("$SOUND_PROBE" measure "$X11_TEST_TMP/capture.raw")
[ "${#parts[@]}" -eq 2 ] || fail "expected a blip and a tone, heard: ${parts[*]}"
read -r blip_at blip_len blip_hz <<<"${parts[0]}"
read -r tone_at tone_len tone_hz <<<"${parts[1]}"
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !(a - b <= d && b - a <= d) }'; }
near "$blip_hz" 2000 20 || fail "blip at $blip_hz Hz"
near "$blip_len" 0.1 0.02 || fail "blip lasts $blip_len s"
near "$tone_hz" 1000 10 || fail "tone at $tone_hz Hz"
near "$tone_len" 2.0 0.05 || fail "tone lasts $tone_len s (one second, twice)"
near "$(awk -v a="$tone_at" -v b="$blip_at" 'BEGIN { print a - b }')" 1.0 0.05 ||
  fail "tone starts $tone_at s, blip $blip_at s: not one second apart"
echo "heard: ${parts[*]}"

: >"$X11_TEST_TMP/vantorel.log"
start_saver /S
saver=$last_pid
id=$(wait_window Form1) || fail "no window captioned Form1 the second time"
sleep 1.5
kill "$pulse_pid"
sleep 1.5
kill -0 "$saver" 2>/dev/null || fail "the saver ended with the sound server"
[ "$(grep -c '^vantorel: ' "$X11_TEST_TMP/vantorel.log")" -eq 1 ] ||
  fail "not one line about the sound server: $(cat "$X11_TEST_TMP/vantorel.log")"
grep -q '^vantorel: sound stopped' "$X11_TEST_TMP/vantorel.log" || fail "no word of the sound stopping"
press "$id" Escape
wait_exit "$saver" || fail "Esc did not end the saver after the server went"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status"
echo "ok"
