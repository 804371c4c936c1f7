#!/usr/bin/env bash
# Starts that cannot go on end at once with one line on standard error: a /P without a
# usable window id (status 2, no window, no settings file made), and no X display to open
# (status 1, where Qt would abort).
source "$(dirname "$0")/lib.sh"
install_app

# run_once ARGS...: runs vantorel in the foreground; its status in $status, its stderr in $err.
run_once() {
  err=$("$VANTOREL" "$@" 2>&1 >/dev/null)
  status=$?
}

for line in "/P" "/P 1234X" "/P 2147483648" "/p:" "/P 99999999999999999999"; do
  # shellcheck disable=SC2086 # the line is split as a shell would pass it
  run_once $line
  [ "$status" -eq 2 ] || fail "'$line': status $status, not 2 ($err)"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "'$line': not one line on stderr: $err"
  [[ $err == *"/P"* ]] || fail "'$line': the message does not say what was wrong: $err"
done
[ -z "$("$X11PROBE" mapped)" ] || fail "a window was shown"
[ ! -e "$XDG_CONFIG_HOME/Vantorel" ] || fail "the settings folder was touched"

# The largest handle is still a handle: that preview starts (and ends, as no such window exists).
run_once /P 2147483647
[ "$status" -eq 0 ] || fail "/P 2147483647: status $status ($err)"

for display in "" ":$((RANDOM % 1000 + 5000))"; do
  for mode in /S /C "/P 12"; do
    # shellcheck disable=SC2086
    err=$(DISPLAY=$display "$VANTOREL" $mode 2>&1 >/dev/null)
    status=$?
    [ "$status" -eq 1 ] || fail "DISPLAY='$display' $mode: status $status, not 1 ($err)"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "DISPLAY='$display' $mode: not one line: $err"
    [[ $err == "vantorel: cannot open display \"$display\""* ]] || fail "DISPLAY='$display' $mode: $err"
  done
done
echo "ok"
