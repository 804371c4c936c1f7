#!/usr/bin/env bash
# cmake --install below a prefix of the test's own: the programs and plane.swf side by side in
# libexec/xscreensaver, the link on PATH reaching the saver, and the files that name installed
# paths naming the ones below this prefix. Needs BUILD_DIR.
set -u
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/some prefix"
cmake --install "$BUILD_DIR" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }

hack_dir="$prefix/libexec/xscreensaver"
for file in "$hack_dir/vantorel" "$hack_dir/vantorel-hack"; do
  [ -x "$file" ] || fail "no program $file"
done
cmp -s "$hack_dir/plane.swf" "$BUILD_DIR/bin/plane.swf" || fail "plane.swf is not beside the programs"
[ "$(readlink -f "$prefix/bin/vantorel")" = "$(readlink -f "$hack_dir/vantorel")" ] || fail "bin/vantorel does not reach the saver"
for file in share/applications/vantorel.desktop share/applications/screensavers/vantorel.desktop \
    share/xscreensaver/config/vantorel-hack.xml share/icons/hicolor/scalable/apps/vantorel.svg \
    share/man/man1/vantorel.1.gz; do
  [ -s "$prefix/$file" ] || fail "no $file"
done
grep -qxF "Exec=$hack_dir/vantorel-hack --root" "$prefix/share/applications/screensavers/vantorel.desktop" ||
  fail "the screensavers entry does not name the hack below this prefix"
zcat "$prefix/share/man/man1/vantorel.1.gz" | grep -qF "$hack_dir" || fail "the manual page does not name this prefix's folder"
"$hack_dir/vantorel-hack" --help | grep -q '^usage: vantorel-hack' || fail "the installed hack does not run"
echo "install: all passed"
