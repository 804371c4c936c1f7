#!/usr/bin/env bash
# Builds the Debian package of the saver: a release build without tests into build-deb/ (or
# $VANTOREL_DEB_BUILD_DIR), then CPack. Prints the .deb's path on its last line.
#
#   scripts/build-deb.sh            then, as root:  apt-get install ./build-deb/vantorel_*.deb
#
# The maintainer field is $DEBFULLNAME <$DEBEMAIL> when both are set.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTOREL_DEB_BUILD_DIR:-$here/build-deb}
jobs=${VANTOREL_JOBS:-$(nproc)}

maintainer=()
if [ -n "${DEBEMAIL:-}" ] && [ -n "${DEBFULLNAME:-}" ]; then
  maintainer=(-DVANTOREL_MAINTAINER="$DEBFULLNAME <$DEBEMAIL>")
fi
# Debian's usual hardening: fortified libc calls, stack protector, read-only relocations.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" -DCMAKE_C_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" \
  -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF -DVANTOREL_FUZZ=OFF "${maintainer[@]}" >/dev/null
cmake --build "$build" --parallel "$jobs" >/dev/null
rm -f "$build"/vantorel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/vantorel_*.deb
