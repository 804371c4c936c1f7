#!/usr/bin/env bash
# vantorel /P <window>: the saver's window goes inside that window at its full size and
# paints there, maps nothing of its own at the top level, and ends (status 0) when the host
# window is destroyed.
source "$(dirname "$0")/lib.sh"
install_app

"$X11PROBE" host 320 240 >"$X11_TEST_TMP/host.id" &
host_pid=$!
started+=("$host_pid")
for _ in $(seq 100); do
  [ -s "$X11_TEST_TMP/host.id" ] && break
  sleep 0.05
done
host=$(cat "$X11_TEST_TMP/host.id")
[ -n "$host" ] || fail "the host window did not appear"

start_saver /P "$host"
saver=$last_pid
embedded=""
for _ in $(seq 200); do
  embedded=$("$X11PROBE" children "$host" | grep ' Preview$')
  [ -n "$embedded" ] && break
  sleep 0.05
done
[ -n "$embedded" ] || fail "no Preview window inside the host"
read -r _ x y w h _ <<<"$embedded"
[ "$x $y $w $h" = "0 0 320 240" ] || fail "embedded at $x,$y ${w}x$h, not over the host's 320x240"
settle
[ "$("$X11PROBE" pixel 160 120)" != "ffffff" ] || fail "the host's own white shows: the preview does not paint"
mapped=$("$X11PROBE" mapped)
[ "$(echo "$mapped" | wc -l)" -eq 1 ] || fail "windows at the top level besides the host: $mapped"

kill "$host_pid"
wait_exit "$saver" || fail "the preview outlives its host"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after the host went"
echo "ok"
