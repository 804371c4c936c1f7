#!/usr/bin/env bash
# Writes the golden images afresh from what the code draws now (tests/player/render/golden/ and
# tests/player/stage/golden/), then lists what changed. Look at every changed image before
# committing it. Never in CI: there a missing or different golden image is a failure.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTOREL_BUILD_DIR:-$here/build}
if [ -n "${CI:-}" ] && [ "${CI}" != "0" ]; then
  echo "bless-goldens: CI is set; golden images are never written in CI" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  VANTOREL_BUILD_DIR="$build" "$here/scripts/build.sh"
fi
cmake --build "$build" --target render_test stage_test
VANTOREL_BLESS_GOLDENS=1 "$build/bin/render_test" --gtest_filter='Golden.*'
VANTOREL_BLESS_GOLDENS=1 "$build/bin/stage_test" --gtest_filter='Stage/Golden.*'
git -C "$here" status --short -- tests/player/render/golden tests/player/stage/golden
