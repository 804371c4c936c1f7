#!/usr/bin/env bash
# Configures and builds one configuration in its own folder.
#   scripts/build.sh [--sanitize] [CMAKE_ARGS...]
# The default: everything (the saver, tests, benchmarks) into build/ (or $VANTOREL_BUILD_DIR).
# --sanitize: the engine, its tools, tests and fuzz targets, built with clang under
#   AddressSanitizer and UndefinedBehaviorSanitizer (any report ends the process), with
#   assertions and the C++ library's bounds checks on, and with libFuzzer's coverage, into
#   build-sanitize/ (or $VANTOREL_SANITIZE_DIR). One build serves both the tests and the
#   fuzzers; the Qt saver is not part of it. -O1 and line tables only: reports name their
#   lines, and the build costs less than -O2 -g.
# $VANTOREL_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VANTOREL_JOBS:-$(nproc)}

if [ "${1:-}" = "--sanitize" ]; then
  shift
  build=${VANTOREL_SANITIZE_DIR:-$here/build-sanitize}
  flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link"
  flags="$flags -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DVANTOREL_QT=OFF -DVANTOREL_TESTS=ON -DVANTOREL_BENCH=OFF -DVANTOREL_FUZZ=ON "$@"
else
  build=${VANTOREL_BUILD_DIR:-$here/build}
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${VANTOREL_BUILD_TYPE:-RelWithDebInfo} "$@"
fi
cmake --build "$build" --parallel "$jobs"
