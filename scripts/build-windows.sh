#!/usr/bin/env bash
# Builds vantorel.scr for 32-bit (i686) and 64-bit (x86_64) Windows with MinGW-w64, each with
# plane.swf beside it, into build-win-i686/bin and build-win-x86_64/bin (or below
# $VANTOREL_WIN_BUILD_DIR). plane.swf comes from the Linux build's make_plane (build/, or
# $VANTOREL_BUILD_DIR), which is built first when missing. liblzma and libavcodec, which Debian
# has no MinGW build of, come cross-built from Debian's sources (scripts/build-windows-deps.sh,
# kept in a cache folder outside the checkout).
#   scripts/build-windows.sh [i686|x86_64]...
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
host=${VANTOREL_BUILD_DIR:-$here/build}
out=${VANTOREL_WIN_BUILD_DIR:-$here}
jobs=${VANTOREL_JOBS:-$(nproc)}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(i686 x86_64)

"$here/scripts/install-deps-windows.sh"

# The host tool that writes plane.swf.
if [ ! -f "$host/build.ninja" ]; then
  cmake -S "$here" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE="${VANTOREL_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$host" --target make_plane --parallel "$jobs"
make_plane=$(find "$host" -type f -name make_plane -perm -u+x | head -n 1)
[ -n "$make_plane" ] || { echo "build-windows: no make_plane in $host" >&2; exit 1; }

for arch in "${targets[@]}"; do
  dir="$out/build-win-$arch"
  deps=$(VANTOREL_JOBS="$jobs" "$here/scripts/build-windows-deps.sh" "$arch")
  cmake -S "$here" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE="${VANTOREL_WIN_BUILD_TYPE:-Release}" \
    -DVANTOREL_QT=OFF -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF -DVANTOREL_FUZZ=OFF \
    -DVANTOREL_WIN_DEPS="$deps" \
    -DVANTOREL_HOST_MAKE_PLANE="$make_plane"
  cmake --build "$dir" --parallel "$jobs"
  echo "build-windows: $dir/bin/vantorel.scr"
done
