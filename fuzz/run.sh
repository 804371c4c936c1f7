#!/bin/sh
# Builds the fuzz target with clang (the engine instrumented with ASan/UBSan and libFuzzer's
# coverage) in its own build folder and runs it for a bounded time.
#   fuzz/run.sh [SECONDS] [TARGET]   (default 60 seconds of player_fuzzer)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-fuzz"
seconds=${1:-60}
target=${2:-player_fuzzer}

cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
  -DVANTOREL_FUZZ=ON -DVANTOREL_QT=OFF -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF
cmake --build "$build" -j6 --target "$target" fuzz_seeds

work="$build/fuzz/corpus-$target"
mkdir -p "$work"
# New inputs go to the work folder; the seeds are read only. Real movies, when the shared
# test corpus is beside the checkout, reach far more of the engine than our own seeds do.
real="$here/../shared/corpus/ruffle"
[ -d "$real" ] || real=""
"$build/bin/$target" "$work" "$build/fuzz/seeds" $real \
  -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1
