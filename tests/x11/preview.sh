#!/usr/bin/env bash
# vantorel /P <window>: the saver's window goes inside that window at 0,0 and its full size,
# titled Preview, mapped but not focused, and paints there; it maps nothing of its own at the
# top level. A host hidden and shown again gets the preview back. The process ends (status 0)
# within a second of the host's destruction, and at once when the handle names no window.
source "$(dirname "$0")/lib.sh"
install_app

# watch_maps: records every window mapped at the top level from now on, in $X11_TEST_TMP/maps.
watch_maps() {
  "$X11PROBE" maps >"$X11_TEST_TMP/maps" &
  maps_pid=$!
  started+=("$maps_pid")
  for _ in $(seq 100); do
    grep -q watching "$X11_TEST_TMP/maps" && return
    sleep 0.05
  done
  fail "the map watch did not start"
}

start_host 320 240
start_saver /P "$host"
saver=$last_pid
embedded=""
for _ in $(seq 200); do
  embedded=$("$X11PROBE" children "$host" | grep ' Preview$')
  [ -n "$embedded" ] && break
  sleep 0.05
done
[ -n "$embedded" ] || fail "no mapped Preview window inside the host"
read -r preview x y w h _ <<<"$embedded"
[ "$x $y $w $h" = "0 0 320 240" ] || fail "embedded at $x,$y ${w}x$h, not over the host's 320x240"
settle
[ "$("$X11PROBE" pixel 160 120)" != "ffffff" ] || fail "the host's own white shows: the preview does not paint"
mapped=$("$X11PROBE" mapped)
[ "$(echo "$mapped" | wc -l)" -eq 1 ] || fail "windows at the top level besides the host: $mapped"
focus=$("$X11PROBE" focus)
[ "$focus" != "$preview" ] || fail "the preview took the input focus"
[ -z "$("$X11PROBE" children "$preview" | grep "^$focus ")" ] || fail "a window of the preview has the focus"

# Hidden and shown again, the host has the preview back, painting.
"$X11PROBE" unmap "$host"
sleep 0.3
kill -0 "$saver" 2>/dev/null || fail "the preview ended when its host was hidden"
"$X11PROBE" map "$host"
settle
"$X11PROBE" children "$host" | grep -q "^$preview 0 0 320 240 Preview$" || fail "the preview is not back in the shown host"
[ "$("$X11PROBE" pixel 160 120)" != "ffffff" ] || fail "the preview does not paint after its host was shown again"

kill "$host_pid"
wait_exit "$saver" 20 || fail "the preview outlives its host by more than a second"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status after the host went"

# Handles that name no window: 0, and a window that was just destroyed.
start_host 200 150
gone=$host
kill "$host_pid"
wait "$host_pid" 2>/dev/null
wait_gone "$gone" || fail "the host did not go"
watch_maps
for handle in 0 "$gone"; do
  start_saver /P "$handle"
  wait_exit "$last_pid" 20 || fail "/P $handle: still running after a second"
  [ "$exit_status" -eq 0 ] || fail "/P $handle: exit status $exit_status"
done
sleep 0.2
[ "$(grep -vc watching "$X11_TEST_TMP/maps")" -eq 0 ] || fail "windows mapped at the top level: $(grep -v watching "$X11_TEST_TMP/maps")"
echo "ok"
