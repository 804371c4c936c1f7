#!/usr/bin/env bash
# Whole-process figures of the saver under a private Xvfb: CPU time per second of wall time
# and resident memory, for a few runs of a few seconds each. Prints a table; checks nothing.
#   tests/x11/with-xvfb.sh tests/x11/measure_idle.sh build/bin/vantorel [seconds]
# (the folder of vantorel must hold plane.swf, as a build's bin folder does)
set -u
vantorel=$1
seconds=${2:-5}
tick=$(getconf CLK_TCK)

# cpu_ticks PID: user + system time so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

measure() {
  local label=$1
  shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 1  # start-up and the first frames are not the steady state
  local cover=""
  if [ -n "${COVER:-}" ]; then
    "$(dirname "$vantorel")/x11probe" host 800 600 >/dev/null &
    cover=$!
    sleep 0.5
  fi
  local t0 c0 t1 c1
  t0=$(date +%s.%N)
  c0=$(cpu_ticks "$pid")
  sleep "$seconds"
  c1=$(cpu_ticks "$pid")
  t1=$(date +%s.%N)
  local rss
  rss=$(rss_kib "$pid")
  kill "$pid" $cover
  wait "$pid" $cover 2>/dev/null
  awk -v l="$label" -v c=$((c1 - c0)) -v hz="$tick" -v t0="$t0" -v t1="$t1" -v rss="$rss" \
    'BEGIN { printf "%-34s %8.1f %%  %8.1f MiB\n", l, 100 * c / hz / (t1 - t0), rss / 1024 }'
}

printf "%-34s %10s  %12s\n" "run (${seconds} s, 800x600)" "CPU" "RSS"
measure "/S, plane.swf" "$vantorel" /S
XDG_CONFIG_HOME="$XDG_CONFIG_HOME/nomovie" "$(dirname "$vantorel")/vantorel_store_tool" write Vantorel File Anim "" 2>/dev/null
XDG_CONFIG_HOME="$XDG_CONFIG_HOME/nomovie" measure "/S, no movie (notice)" "$vantorel" /S
XDG_CONFIG_HOME="$XDG_CONFIG_HOME/best" "$(dirname "$vantorel")/vantorel_store_tool" write Vantorel Option Quality Best 2>/dev/null
XDG_CONFIG_HOME="$XDG_CONFIG_HOME/best" measure "/S, plane.swf, Quality Best" "$vantorel" /S
XDG_CONFIG_HOME="$XDG_CONFIG_HOME/low" "$(dirname "$vantorel")/vantorel_store_tool" write Vantorel Option Quality Low 2>/dev/null
XDG_CONFIG_HOME="$XDG_CONFIG_HOME/low" measure "/S, plane.swf, Quality Low" "$vantorel" /S
COVER=1 measure "/S, plane.swf, covered whole" "$vantorel" /S
measure "/C (settings window)" "$vantorel" /C
