#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (real windows on their own Xvfb displays).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTOREL_BUILD_DIR:-$here/build}

"$here/scripts/install-deps.sh"
VANTOREL_BUILD_DIR="$build" "$here/scripts/build.sh"

# A short, bounded fuzzing run over the movie reader and renderer, first,
# so that the test summary closes the output.
if [ -x "$here/fuzz/run.sh" ]; then
  "$here/fuzz/run.sh"
fi

"$here/scripts/test-windows.sh"
# Tests that need a display start their own Xvfb; the rest run anywhere.
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900
