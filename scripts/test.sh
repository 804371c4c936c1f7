#!/usr/bin/env bash
# Installs what is needed, builds each configuration once, and runs every check; what does not
# depend on another runs side by side:
#
#   build ---------------> tests (ctest: unit, corpus floor, real windows on their own Xvfb)
#                     +--> both Windows builds, tested under Wine (scripts/test-windows.sh)
#   build --sanitize ----> sanitized tests (ctest, the engine's and the tools')
#                     +--> every corpus movie drawn at frames 1 and 60 under the sanitizers
#                     +--> every fuzz target for $VANTOREL_FUZZ_SECONDS (default 45) each
#
# Each phase writes its own log under build/test-logs/; a failed phase's log is printed whole
# at the end.
# Any failure, or any sanitizer report, fails the whole run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTOREL_BUILD_DIR:-$here/build}
sanitize=${VANTOREL_SANITIZE_DIR:-$here/build-sanitize}
fuzz_seconds=${VANTOREL_FUZZ_SECONDS:-45}
corpus="$here/../shared/corpus/ruffle"
logs="$build/test-logs"
export VANTOREL_BUILD_DIR="$build" VANTOREL_SANITIZE_DIR="$sanitize"

# Any report ends the process with a failure; leaks are reported too.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"

"$here/scripts/install-deps.sh"
rm -rf "$logs"
mkdir -p "$logs"

# phase NAME COMMAND...: runs the command with its output in NAME.log, and records how it
# ended and how long it took.
phase() {
  local name=$1 start rc
  shift
  start=$(date +%s)
  echo "-- $name: started"
  set +e
  "$@" >"$logs/$name.log" 2>&1
  rc=$?
  set -e
  echo "$rc $(( $(date +%s) - start ))" >"$logs/$name.status"
  if [ "$rc" -eq 0 ]; then
    echo "-- $name: ok ($(( $(date +%s) - start )) s)"
  else
    echo "-- $name: FAILED (exit $rc, $(( $(date +%s) - start )) s); its log follows at the end"
  fi
  return "$rc"
}

# Every corpus movie at frames 1 and 60 under the sanitizers. Each case runs in a child of its
# own: the runner fails when any child crashed or was ended by a report, and the reports are
# also written to files, so that a report from any process fails this phase.
sanitized_corpus() {
  if [ ! -d "$corpus" ]; then
    # As the tests do: a missing corpus fails, unless a local run says it is partial.
    local optional=${VANTOREL_CORPUS_OPTIONAL:-} ci=${CI:-}
    if [ -n "$optional" ] && [ "$optional" != 0 ] && { [ -z "$ci" ] || [ "$ci" = 0 ]; }; then
      echo "no corpus at $corpus: skipped (VANTOREL_CORPUS_OPTIONAL is set)"
      return 0
    fi
    echo "no corpus at $corpus: the corpus must sit beside the checkout (../shared/corpus);"
    echo "a local run without it may set VANTOREL_CORPUS_OPTIONAL=1 to skip this phase"
    return 1
  fi
  local reports="$logs/corpus-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  local rc=0
  ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$reports/asan" \
  UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$reports/ubsan" \
    "$sanitize/bin/vantorel-corpus" "$corpus" --frames 1,60 || rc=$?
  if [ -n "$(ls -A "$reports")" ]; then
    echo "sanitizer reports:"
    for f in "$reports"/*; do
      echo "== $f"
      cat "$f"
    done
    rc=1
  fi
  return "$rc"
}

normal() {
  phase build "$here/scripts/build.sh" || return 1
  local pids=() rc=0
  phase tests ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900 \
    & pids+=($!)
  # Both vantorel.scr under Wine; it takes make_plane and vantorel-render from the build above.
  phase windows "$here/scripts/test-windows.sh" & pids+=($!)
  for p in "${pids[@]}"; do wait "$p" || rc=1; done
  return "$rc"
}

sanitized() {
  phase build-sanitize "$here/scripts/build.sh" --sanitize || return 1
  local pids=() rc=0
  # The normal build checks the corpus floor; here every movie is drawn by sanitized_corpus.
  phase tests-sanitize ctest --test-dir "$sanitize" --output-on-failure --parallel "$(nproc)" \
    --timeout 900 -E '^corpus_pass_floor$' & pids+=($!)
  phase corpus-sanitize sanitized_corpus & pids+=($!)
  VANTOREL_FUZZ_NO_BUILD=1 phase fuzz "$here/fuzz/run.sh" "$fuzz_seconds" & pids+=($!)
  for p in "${pids[@]}"; do wait "$p" || rc=1; done
  return "$rc"
}

start=$(date +%s)
normal & normal_pid=$!
sanitized & sanitized_pid=$!
status=0
wait "$normal_pid" || status=1
wait "$sanitized_pid" || status=1

for f in "$logs"/*.status; do
  name=$(basename "$f" .status)
  read -r rc _ <"$f"
  if [ "$rc" -ne 0 ]; then
    echo
    echo "==== $name: its log ($logs/$name.log)"
    cat "$logs/$name.log"
  fi
done
echo
echo "Phases (exit status, seconds):"
for f in "$logs"/*.status; do
  printf '  %-16s %s\n' "$(basename "$f" .status)" "$(cat "$f")"
done
grep -h -E '^[0-9]+% tests passed' "$logs/tests.log" "$logs/tests-sanitize.log" 2>/dev/null || true
tail -n 1 "$logs/corpus-sanitize.log" 2>/dev/null || true
grep -h '^fuzz: ' "$logs/fuzz.log" 2>/dev/null || true
echo "Total: $(( $(date +%s) - start )) s; $([ "$status" -eq 0 ] && echo passed || echo FAILED)"
exit "$status"
