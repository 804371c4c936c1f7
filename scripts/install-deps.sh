#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev libx11-dev libxfixes-dev libsm-dev libxdamage-dev libxext-dev
  zlib1g-dev liblzma-dev libjpeg62-turbo-dev libpng-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 libtomlplusplus-dev nlohmann-json3-dev
  xvfb xdotool x11-utils x11-apps imagemagick procps fonts-dejavu-core openbox
  libavcodec-dev libavutil-dev libpulse-dev pulseaudio pulseaudio-utils
  xscreensaver lintian dpkg-dev fakeroot x11-xserver-utils desktop-file-utils libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
