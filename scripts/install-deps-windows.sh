#!/usr/bin/env bash
# Installs the Debian 12 packages that building the Windows saver and testing it under Wine
# need: the MinGW-w64 cross compilers (the POSIX thread model, for std::thread), zlib built for
# them, googletest's sources (built with them for the platform's tests), what unpacking and
# building Debian's xz-utils and ffmpeg sources for them takes (scripts/build-windows-deps.sh),
# and Wine with its 32-bit half (which needs the i386 architecture).
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64
  libz-mingw-w64-dev googletest dpkg-dev make
  wine wine64 wine32:i386
  xvfb xdotool x11-utils imagemagick
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

updated=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  $sudo apt-get update -q
  updated=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

[ "$updated" -eq 1 ] || $sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
