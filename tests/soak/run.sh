#!/usr/bin/env bash
# Plays a movie in the full-screen saver for a while and prints its resident memory and CPU
# use once a minute, then how far the memory grew after the first minute. Checks nothing:
# the figures are for a person to read.
#   tests/soak/run.sh MOVIE MINUTES [WxH]     (default 1920x1080)
# Uses build/bin (or $VANTOREL_BIN) and a private Xvfb with private settings.
set -u
if [ $# -lt 2 ]; then
  echo "usage: tests/soak/run.sh MOVIE MINUTES [WxH]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/../.." && pwd)
movie=$(realpath "$1")
minutes=$2
size=${3:-1920x1080}
bin=${VANTOREL_BIN:-$here/build/bin}

if [ -z "${SOAK_INNER:-}" ]; then
  SOAK_INNER=1 XVFB_SCREEN="${size}x24" exec "$here/tests/x11/with-xvfb.sh" "$0" "$movie" "$minutes" "$size"
fi

tick=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

"$bin/vantorel_store_tool" write Vantorel File Anim "$movie"
"$bin/vantorel" /S >"$X11_TEST_TMP/saver.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

printf 'movie: %s, %s, %s min\n' "$movie" "$size" "$minutes"
printf '%6s %10s %8s\n' minute "RSS MiB" "CPU %"
c_prev=$(cpu_ticks "$pid") t_prev=$(date +%s.%N)
first="" last=""
for m in $(seq 1 "$minutes"); do
  sleep 60
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the saver ended after minute $((m - 1)):" >&2
    cat "$X11_TEST_TMP/saver.log" >&2
    exit 1
  fi
  c=$(cpu_ticks "$pid") t=$(date +%s.%N) rss=$(rss_kib "$pid")
  awk -v m="$m" -v rss="$rss" -v c=$((c - c_prev)) -v hz="$tick" -v t0="$t_prev" -v t1="$t" \
    'BEGIN { printf "%6d %10.1f %8.1f\n", m, rss / 1024, 100 * c / hz / (t1 - t0) }'
  c_prev=$c t_prev=$t last=$rss
  [ -n "$first" ] || first=$rss
done
awk -v a="$first" -v b="$last" 'BEGIN { printf "RSS growth after the first minute: %+.1f MiB\n", (b - a) / 1024 }'
