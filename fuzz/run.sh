#!/usr/bin/env bash
# Runs every fuzz target (or those named) side by side for a bounded time, from the sanitizer
# build (built here first when it is not up to date: scripts/build.sh --sanitize).
#   fuzz/run.sh [SECONDS] [TARGET...]   (default 60 seconds of each target)
# Fails when any target finds a fault. The input that found it is written to
# build-sanitize/fuzz/found/<target>/; keep it as fuzz/regressions/<target>/<name> with the
# fix, and the tests replay it through the target from then on.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTOREL_SANITIZE_DIR:-$here/build-sanitize}
seconds=${1:-60}
targets=(player_fuzzer device_text_fuzzer avm1_fuzzer sound_fuzzer)
if [ $# -gt 1 ]; then targets=("${@:2}"); fi

if [ "${VANTOREL_FUZZ_NO_BUILD:-}" != 1 ]; then
  mkdir -p "$build"
  if ! VANTOREL_SANITIZE_DIR="$build" "$here/scripts/build.sh" --sanitize >"$build/fuzz-build.log" 2>&1; then
    cat "$build/fuzz-build.log"
    exit 1
  fi
fi

# Real movies, when the shared test corpus is beside the checkout, reach far more of the
# engine than our own seeds do.
real="$here/../shared/corpus/ruffle"
[ -d "$real" ] || real=""

pids=()
for t in "${targets[@]}"; do
  work="$build/fuzz/corpus/$t"
  found="$build/fuzz/found/$t"
  mkdir -p "$work" "$found"
  # New inputs go to the work folder; the seeds, the kept regressions and the corpus are read
  # only. A target that is slower than its timeout on one input counts as a fault (a hang).
  "$build/bin/$t" "$work" "$build/fuzz/seeds" "$here/fuzz/regressions" $real \
    -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=20 \
    -artifact_prefix="$found/" -print_final_stats=1 >"$build/fuzz/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz: $t: no fault in ${seconds} s ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/fuzz/$t.log" | grep -o '[0-9]*$') runs)"
  else
    status=1
    echo "fuzz: $t FOUND A FAULT; its log:"
    cat "$build/fuzz/$t.log"
    ls "$build/fuzz/found/$t"
  fi
done
exit $status
