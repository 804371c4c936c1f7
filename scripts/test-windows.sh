#!/usr/bin/env bash
# The Windows phase of the tests: installs MinGW-w64 and Wine, builds both vantorel.scr
# (without benchmarks) and runs them under Wine on a private Xvfb (tests/win32/run.sh).
# Uses the Linux build in build/ (or $VANTOREL_BUILD_DIR) for make_plane and vantorel-render.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTOREL_BUILD_DIR:-$here/build}
out=${VANTOREL_WIN_BUILD_DIR:-$here}

"$here/scripts/install-deps-windows.sh"
VANTOREL_BUILD_DIR="$build" VANTOREL_WIN_BUILD_DIR="$out" "$here/scripts/build-windows.sh" i686 x86_64
cmake --build "$build" --target vantorel-render sound_probe wine_movies --parallel "${VANTOREL_JOBS:-$(nproc)}"
"$here/tests/win32/run.sh" "$build" "$out/build-win-i686/bin" "$out/build-win-x86_64/bin"
