#!/usr/bin/env bash
# What the full-screen saver costs while it plays: runs `vantorel /S` on a private Xvfb for
# 10 s and for 20 s and prints, as a table, the CPU of the saver's process tree and of the X
# server per second of playback, the frames that reached the screen (X DAMAGE) against the
# frames the movie's rate asks for, and, last, how soon the first frame shows against a bare
# Qt full-screen window showing one colour, timed the same way in the same run. Checks
# nothing: the figures are for a person to read.
#   bench/saver_cost.sh MOVIE [WxH] [QUALITY]    (defaults 1920x1080, High)
# Uses build/bin (or $VANTOREL_BIN). Figures from a busy machine are noisy: run it twice.
set -u
if [ $# -lt 1 ]; then
  echo "usage: bench/saver_cost.sh MOVIE [WxH] [Low|AutoLow|AutoHigh|High|Best]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
movie=$(realpath "$1")
size=${2:-1920x1080}
quality=${3:-High}
bin=${VANTOREL_BIN:-$here/build/bin}
for tool in vantorel vantorel_store_tool screen_probe bare_window; do
  [ -x "$bin/$tool" ] || { echo "saver_cost: no $bin/$tool (build first)" >&2; exit 1; }
done

if [ -z "${SAVER_COST_INNER:-}" ]; then
  SAVER_COST_INNER=1 XVFB_SCREEN="${size}x24" exec "$here/tests/x11/with-xvfb.sh" "$0" "$movie" "$size" "$quality"
fi

tick=$(getconf CLK_TCK)
display=${DISPLAY#:}
display=${display%%.*}
xserver=$(tr -d ' ' <"/tmp/.X$display-lock")

# CPU ticks of a process and all its descendants (threads are in the process's own figure).
tree_ticks() {
  local total=0 p
  for p in $(descendants "$1"); do
    total=$((total + $(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
descendants() {
  echo "$1"
  local c
  for c in $(cat /proc/"$1"/task/*/children 2>/dev/null); do descendants "$c"; done
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# A copy of its own, so that no other saver running on this machine counts as a previous
# instance.
app="$X11_TEST_TMP/app"
mkdir -p "$app"
cp "$bin/vantorel" "$app/vantorel"
"$bin/vantorel_store_tool" write Vantorel File Anim "$movie"
"$bin/vantorel_store_tool" write Vantorel Option Quality "$quality"
rate=$("$bin/screen_probe" rate "$movie") || exit 1

# run SECONDS: plays the saver that long; prints "saver_ticks xserver_ticks frames seconds"
# over the time after the first second (start-up left out).
run() {
  local seconds=$1
  "$app/vantorel" /S >"$X11_TEST_TMP/saver.log" 2>&1 &
  local pid=$!
  sleep 1
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "saver_cost: the saver ended at once:" >&2
    cat "$X11_TEST_TMP/saver.log" >&2
    exit 1
  fi
  local s0 x0 t0 s1 x1 t1 frames
  s0=$(tree_ticks "$pid") x0=$(ticks "$xserver") t0=$(date +%s.%N)
  frames=$("$bin/screen_probe" frames "$((seconds - 1))")
  s1=$(tree_ticks "$pid") x1=$(ticks "$xserver") t1=$(date +%s.%N)
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  awk -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v f="$frames" -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%d %d %d %.3f\n", s, x, f, b - a }'
}

printf 'movie: %s, %s, quality %s, %s fps declared\n' "$movie" "$size" "$quality" "$rate"
printf '%-8s %14s %14s %8s %9s\n' run "saver CPU-s/s" "X CPU-s/s" fps dropped
for seconds in 10 20; do
  read -r s x f t < <(run "$seconds")
  awk -v n="${seconds} s" -v s="$s" -v x="$x" -v f="$f" -v t="$t" -v hz="$tick" -v r="$rate" \
    'BEGIN { d = r * t - f; if (d < 0) d = 0;
             printf "%-8s %14.3f %14.3f %8.1f %9d\n", n, s / hz / t, x / hz / t, f / t, d }'
done
echo "(dropped: frames the declared rate asks for that did not reach the screen; a movie whose"
echo " picture stands still for some frames shows fewer without dropping any)"

# First frame: the median of five starts each.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "-") }'; }
first_paint() {
  local i
  for i in 1 2 3 4 5; do "$bin/screen_probe" first-paint 10 "$@"; sleep 0.3; done | grep -v timeout | median
}
bare=$(first_paint "$bin/bare_window")
saver=$(first_paint "$app/vantorel" /S)
printf '\n%-34s %10s\n' "first paint after exec (median of 5)" ms
printf '%-34s %10s\n' "bare Qt window, one colour" "$bare" "vantorel /S, first frame" "$saver"
awk -v a="$saver" -v b="$bare" 'BEGIN { if (b > 0) printf "%-34s %10.2f\n", "ratio", a / b }'
