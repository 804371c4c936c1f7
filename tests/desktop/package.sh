#!/usr/bin/env bash
# The .deb end to end: built by CPack from this build, lintian finds no error in it, it holds
# the desktop's files, and, installed, the real xscreensaver daemon runs vantorel-hack: with
# `vantorel-hack --root` as its one program, `xscreensaver-command --activate` shows the movie
# on the screen, and a key press unblanks and ends our process within a second.
#
# Installed with dpkg -i on CI's machine (root, CI=true; removed again afterwards), else
# unpacked into a staging folder. The daemon refuses to run programs as root, so under root
# it runs as a system user of its own (created when missing). Needs BUILD_DIR and X11PROBE.
# shellcheck source=../x11/lib.sh
source "$(dirname "$0")/../x11/lib.sh"

deb_dir="$X11_TEST_TMP/deb"
(cd "$BUILD_DIR" && cpack -G DEB -B "$deb_dir" >"$X11_TEST_TMP/cpack.log" 2>&1) || {
  cat "$X11_TEST_TMP/cpack.log" >&2
  fail "cpack failed"
}
deb=$(ls "$deb_dir"/vantorel_*.deb) || fail "cpack made no .deb"

# What lintian says; errors fail, warnings are shown.
if command -v lintian >/dev/null; then
  lintian "$deb" >"$X11_TEST_TMP/lintian.log" 2>&1
  grep -v 'running with root privileges' "$X11_TEST_TMP/lintian.log" >&2
  grep -q '^E:' "$X11_TEST_TMP/lintian.log" && fail "lintian reports errors"
else
  echo "lintian is not installed: not run" >&2
fi

contents=$(dpkg-deb -c "$deb" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')
for path in ./usr/libexec/xscreensaver/vantorel ./usr/libexec/xscreensaver/vantorel-hack \
    ./usr/libexec/xscreensaver/plane.swf "./usr/bin/vantorel -> ../libexec/xscreensaver/vantorel" \
    ./usr/share/applications/vantorel.desktop ./usr/share/applications/screensavers/vantorel.desktop \
    ./usr/share/xscreensaver/config/vantorel-hack.xml ./usr/share/icons/hicolor/scalable/apps/vantorel.svg \
    ./usr/share/doc/vantorel/copyright; do
  grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libx11-6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
unpacked="$X11_TEST_TMP/unpacked"
dpkg-deb -x "$deb" "$unpacked"
grep -qx 'Exec=/usr/libexec/xscreensaver/vantorel-hack --root' "$unpacked/usr/share/applications/screensavers/vantorel.desktop" ||
  fail "the screensavers entry does not start the installed hack"
grep -qx 'Exec=vantorel /C' "$unpacked/usr/share/applications/vantorel.desktop" || fail "the desktop entry does not open the settings"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$unpacked/usr/share/applications/vantorel.desktop" \
    "$unpacked/usr/share/applications/screensavers/vantorel.desktop" || fail "desktop-file-validate refuses an entry"
fi
if command -v xmllint >/dev/null; then
  xmllint --noout "$unpacked/usr/share/xscreensaver/config/vantorel-hack.xml" || fail "the xscreensaver description is no well-formed XML"
fi

# Installed, or unpacked.
installed_here=""
if [ "$(id -u)" -eq 0 ] && [ "${CI:-}" = "true" ]; then
  dpkg-query -W -f='${Status}' vantorel 2>/dev/null | grep -q "install ok installed" || installed_here=1
  dpkg -i "$deb" >"$X11_TEST_TMP/dpkg.log" 2>&1 || { cat "$X11_TEST_TMP/dpkg.log" >&2; fail "dpkg -i failed"; }
  [ -n "$installed_here" ] && trap 'kill_started; dpkg -r vantorel >/dev/null 2>&1' EXIT
  hack_command="vantorel-hack --root"  # the daemon finds its programs in /usr/libexec/xscreensaver
  hack_path=/usr/libexec/xscreensaver/vantorel-hack
else
  dpkg-deb -x "$deb" "$X11_TEST_TMP/stage"
  hack_path="$X11_TEST_TMP/stage/usr/libexec/xscreensaver/vantorel-hack"
  hack_command="$hack_path --root"
fi
[ -x "$hack_path" ] || fail "no $hack_path"

if ! command -v xscreensaver >/dev/null; then
  echo "xscreensaver is not installed: the daemon part is skipped" >&2
  exit 77
fi

# The daemon's user: this one, or under root a system user with a home in the test's folder.
home="$X11_TEST_TMP/home"
mkdir -p "$home/.config" "$X11_TEST_TMP/run"
chmod 700 "$X11_TEST_TMP/run"
as_user=(env)
if [ "$(id -u)" -eq 0 ]; then
  user=vantorel-xss
  id "$user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
    fail "cannot create the user $user"
  chmod 755 "$X11_TEST_TMP"
  chown -R "$user:" "$home" "$X11_TEST_TMP/run"
  as_user=(setpriv --reuid "$user" --regid "$user" --clear-groups env)
fi
as_user+=(-i "HOME=$home" "XDG_CONFIG_HOME=$home/.config" "XDG_RUNTIME_DIR=$X11_TEST_TMP/run"
  "DISPLAY=$DISPLAY" "PATH=/usr/local/bin:/usr/bin:/bin")

# One program, no fading, no lock, no blanking of its own accord.
cat >"$home/.xscreensaver" <<CONF
mode: one
selected: 0
timeout: 8:00:00
cycle: 0
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: "Vantorel"  $hack_command \n
CONF
[ "$(id -u)" -eq 0 ] && chown "$user:" "$home/.xscreensaver"

"${as_user[@]}" xscreensaver --no-splash --verbose >"$X11_TEST_TMP/xscreensaver.log" 2>&1 &
daemon=$!
started+=("$daemon")
stop_daemon() {
  "${as_user[@]}" xscreensaver-command --exit >/dev/null 2>&1
  wait_exit "$daemon" 40 || kill "$daemon" 2>/dev/null
}
daemon_fail() {
  echo "the daemon's log:" >&2
  cat "$X11_TEST_TMP/xscreensaver.log" >&2
  stop_daemon
  fail "$@"
}
for _ in $(seq 200); do
  "${as_user[@]}" xscreensaver-command --time >/dev/null 2>&1 && break
  kill -0 "$daemon" 2>/dev/null || daemon_fail "xscreensaver did not start"
  sleep 0.05
done
"${as_user[@]}" xscreensaver-command --activate >/dev/null 2>&1 || daemon_fail "--activate failed"

# Our process, a child of the daemon's drawing process, and the movie on the screen.
hack=""
for _ in $(seq 200); do
  # (xscreensaver-gfx's process name is cut to 15 characters: its children are looked at.)
  for gfx in $(pgrep -P "$daemon"); do
    hack=$(pgrep -x vantorel-hack -P "$gfx" | head -1)
    [ -n "$hack" ] && break
  done
  [ -n "$hack" ] && break
  sleep 0.05
done
[ -n "$hack" ] || daemon_fail "the daemon did not start vantorel-hack"
shown=""
for _ in $(seq 200); do
  pixel=$("$X11PROBE" pixel 400 300)
  if [ "$pixel" != "000000" ] && [ "$("$X11PROBE" colours 0 0 800 600)" -gt 8 ]; then
    shown=1
    break
  fi
  sleep 0.05
done
[ -n "$shown" ] || daemon_fail "the blanked screen does not show the movie (centre $pixel)"

# A key unblanks, and our process is gone within a second of the daemon's unblanking (as its
# log says; a process that has ended and waits for its parent to collect it, state Z, counts as
# gone). The daemon takes no notice of input in its first moments after blanking: until it
# unblanks, the key is pressed again.
hack_ended() {
  local state
  state=$(awk '{print $3}' "/proc/$hack/stat" 2>/dev/null)
  [ -z "$state" ] || [ "$state" = Z ]
}
unblanked() { grep -q 'unblanking' "$X11_TEST_TMP/xscreensaver.log"; }
for _ in $(seq 20); do
  xdotool key space
  for _ in $(seq 50); do
    hack_ended || unblanked && break
    sleep 0.02
  done
  hack_ended || unblanked && break
done
unblanked || daemon_fail "the key presses did not unblank the screen"
ended=""
for _ in $(seq 50); do
  hack_ended && { ended=1; break; }
  sleep 0.02
done
[ -n "$ended" ] || daemon_fail "vantorel-hack still runs a second after the daemon unblanked"
"${as_user[@]}" xscreensaver-command --time 2>&1 | grep -q 'non-blanked' ||
  daemon_fail "the daemon does not say it is unblanked"
stop_daemon
echo "package: all passed"
