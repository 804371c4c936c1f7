#!/usr/bin/env bash
# Cross-builds, static, the libraries Debian has no MinGW build of, from Debian's own source
# packages: liblzma (xz-utils) and a small libavcodec/libavutil (ffmpeg) holding only the
# decoders the engine uses. Each lands in
#   ${XDG_CACHE_HOME:-~/.cache}/vantorel/win-deps/<package>-<version>/<arch>
# (or below $VANTOREL_WIN_DEPS_DIR) and is built once per version: later runs find it there
# and touch the network not at all.
#
# The sources come through apt-get source from the archives this machine already uses: a
# private deb-src list, derived from the deb entries of /etc/apt/sources.list{,.d}, with its own
# index folders, so that nothing system-wide changes.
#
#   scripts/build-windows-deps.sh i686|x86_64
# prints the pkg-config folders of that arch's libraries (joined with ':') on stdout; all else
# goes to stderr.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 i686|x86_64" >&2; exit 2; }
arch=$1
case "$arch" in
  i686) ffarch=x86 ;;
  x86_64) ffarch=x86_64 ;;
  *) echo "build-windows-deps: unknown arch $arch" >&2; exit 2 ;;
esac
triple=$arch-w64-mingw32
root=${VANTOREL_WIN_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantorel/win-deps}
jobs=${VANTOREL_JOBS:-$(nproc)}
mkdir -p "$root"
exec 9>"$root/.lock"
flock 9
exec 3>&1 1>&2

# The source version of binary package $1 as installed (the Linux build's own libraries), or
# else the one apt would install (a binary rebuild's "+bN" is not part of the source's version).
source_version() {
  local v
  v=$(dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true)
  if [ -z "$v" ]; then
    v=$(apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ { print $2 }')
    [ "$v" != "(none)" ] || v=""
  fi
  echo "$v" | sed -E 's/\+b[0-9]+$//'
}

apt_dir=""
cleanup() { [ -z "$apt_dir" ] || rm -rf "$apt_dir"; }
trap cleanup EXIT

# The private deb-src index, made on first need.
apt_private() {
  if [ -z "$apt_dir" ]; then
    apt_dir=$(mktemp -d)
    mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$apt_dir/sources.list"
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # deb822 stanzas: those that list "deb" among their types get "deb-src" instead.
      sed -E '/^Types:/ { s/[[:space:]]deb-src([[:space:]]|$)/ /g; s/[[:space:]]deb([[:space:]]|$)/ deb-src\1/ }' \
        "$f" >"$apt_dir/parts/$(basename "$f")"
    done
    apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
              -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
              -o "APT::Sandbox::User=$(id -un)")
    apt-get "${apt_opts[@]}" update -q
  fi
  apt-get "${apt_opts[@]}" "$@"
}

# Unpacks (with Debian's patches) source package $1 at version $2 into $3.
fetch_source() {
  local pkg=$1 version=$2 dest=$3
  [ -f "$dest/.unpacked" ] && return 0
  rm -rf "$dest" "$dest.tmp"
  mkdir -p "$dest.tmp"
  (cd "$dest.tmp" && apt_private source -q "$pkg=$version")
  local tree
  tree=$(find "$dest.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$tree" ] || { echo "build-windows-deps: apt-get source $pkg gave no tree" >&2; exit 1; }
  mv "$tree" "$dest"
  rm -rf "$dest.tmp"
  touch "$dest/.unpacked"
}

build_xz() {
  local src=$1 prefix=$2 work=$3
  (cd "$work" && "$src/configure" --host="$triple" --prefix="$prefix" \
      CC="$triple-gcc-posix" CFLAGS="-O2" \
      --enable-static --disable-shared --disable-xz --disable-xzdec --disable-lzmadec \
      --disable-lzmainfo --disable-lzma-links --disable-scripts --disable-doc --disable-nls \
      --disable-threads)
  make -C "$work/src/liblzma" -j"$jobs" install
}

build_ffmpeg() {
  local src=$1 prefix=$2 work=$3
  # Everything off but the two libraries, the sound and video decoders of the SWF file format
  # and the MP3 parser; zlib (Screen Video) from Debian's MinGW build of it. No assembler
  # (no nasm needed); inline assembly stays.
  (cd "$work" && "$src/configure" --prefix="$prefix" \
      --enable-cross-compile --target-os=mingw32 --arch="$ffarch" --cross-prefix="$triple-" \
      --cc="$triple-gcc-posix" --pkg-config=false \
      --enable-static --disable-shared --disable-programs --disable-doc --disable-debug \
      --disable-autodetect --disable-network --disable-everything \
      --disable-avdevice --disable-avformat --disable-avfilter --disable-swscale \
      --disable-swresample --disable-postproc --disable-x86asm \
      --enable-zlib --enable-w32threads \
      --enable-decoder=mp3float,mp3,nellymoser,speex,pcm_alaw,pcm_mulaw \
      --enable-decoder=flv,flashsv,flashsv2,vp6f,vp6a \
      --enable-parser=mpegaudio)
  make -C "$work" -j"$jobs"
  make -C "$work" install
}

pc_dirs=()
# Each source package with a binary package of it that the Linux build installs.
for entry in "xz-utils liblzma-dev build_xz" "ffmpeg libavcodec-dev build_ffmpeg"; do
  read -r pkg binary builder <<<"$entry"
  version=$(source_version "$binary")
  [ -n "$version" ] || { echo "build-windows-deps: apt knows no $binary" >&2; exit 1; }
  plain=${version#*:}
  prefix="$root/$pkg-$plain/$arch"
  if [ ! -f "$prefix/.built" ]; then
    src="$root/src/$pkg-$plain"
    fetch_source "$pkg" "$version" "$src"
    work="$root/work/$pkg-$plain-$arch"
    rm -rf "$prefix" "$work"
    mkdir -p "$work"
    echo "build-windows-deps: building $pkg $plain for $arch" >&2
    "$builder" "$src" "$prefix" "$work"
    rm -rf "$work"
    touch "$prefix/.built"
  fi
  pc_dirs+=("$prefix/lib/pkgconfig")
done

(IFS=:; echo "${pc_dirs[*]}") >&3
