#!/usr/bin/env bash
# Every command line that is not /S or /P opens the settings window; Esc closes it and the
# program ends with status 0.
source "$(dirname "$0")/lib.sh"
install_app

check() {
  start_saver "$@"
  local pid=$last_pid id
  id=$(wait_window Settings) || fail "no Settings window for command line '$*'"
  [ -z "$("$X11PROBE" find Form1)" ] || fail "a saver window for command line '$*'"
  press "$id" Escape
  wait_exit "$pid" || fail "Esc did not close the settings for '$*'"
  [ "$exit_status" -eq 0 ] || fail "status $exit_status for '$*'"
  wait_gone "$id" || fail "the Settings window remains for '$*'"
}

check
check /C
check /c:1234
check -h
check /X extra words
echo "ok"
