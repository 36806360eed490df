#!/usr/bin/env bash
# The Windows program under Wine as a user runs it: in a virtual display, the
# table opens in Notepad, the run waits until the window is closed with
# Alt+F4, and only then reports where the results are.
#
#   notepad_e2e.sh TRITABLE_EXE DECOY_EXE MATRIX EXPECTED_TABLE OUT_DIR
#
# WINEPREFIX names a prefix that is already set up. The screenshot of the open
# window is left in OUT_DIR/notepad.png. Every wait is bounded.
set -uo pipefail

exe=$1 decoy=$2 matrix=$3 expected=$4 out=$5
for tool in wine wineserver Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
mkdir -p "$out"
rm -f "$out/notepad.png"

work=$(mktemp -d)
xvfb=
run=
cleanup() {
  [ -n "$run" ] && kill "$run" 2>/dev/null
  wineserver -k 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- console:"
  cat "$work/stdout" 2>/dev/null
  exit 1
}

# Polls COMMAND every 0.2 s for at most SECONDS seconds.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 5))
  while ((tries-- > 0)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# A Wine session left by earlier tests would not know this display.
timeout 30 wineserver -w || wineserver -k

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_for 15 test -s "$work/display" || fail "no virtual display"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

cp "$matrix" "$work/filematr.dat"
# A "notepad.exe" beside the data must not be what runs.
cp "$decoy" "$work/notepad.exe"

(
  cd "$work" || exit 1
  wine "$exe" </dev/null >stdout 2>stderr
  echo $? >status
) &
run=$!

find_window() {
  window=$(xdotool search --name '^output\.txt - Notepad$' 2>/dev/null | head -n1)
  [ -n "$window" ] || [ -e "$work/status" ]
}
window=
wait_for 90 find_window || fail "no Notepad window within 90 s"
[ -n "$window" ] || fail "the run ended before a Notepad window appeared"
echo "Notepad window $window: $(xdotool getwindowname "$window")"

# Give a run that does not wait time to show it.
sleep 2
[ -e "$work/status" ] && fail "the run ended while Notepad was open"
grep -q "results are" "$work/stdout" && fail "results reported while Notepad was open"

import -window root "$out/notepad.png" || fail "no screenshot"

timeout 10 xdotool windowfocus --sync "$window" || fail "cannot focus the Notepad window"
timeout 10 xdotool key --clearmodifiers alt+F4 || fail "cannot send Alt+F4"
wait_for 30 test -s "$work/status" || fail "the run did not end within 30 s of closing Notepad"
run=

[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
[ "$(tr -d '\r' <"$work/stdout")" = "results are output.txt" ] || fail "console"
[ -s "$work/stderr" ] && fail "standard error: $(cat "$work/stderr")"
[ -e "$work/decoy_ran.txt" ] && fail "the notepad.exe beside the data ran"
[ -e "$work/output.png" ] && fail "output.png written without --picture"

# The table with CR LF line ends; the runtime may write two or three exponent
# digits.
sed -E 's/([0-9]\.[0-9][eE][+-])0([0-9]{2})/\1\2/g' "$work/output.txt" >"$work/got"
sed 's/$/\r/' "$expected" >"$work/want"
cmp "$work/got" "$work/want" || {
  od -c "$work/output.txt" | head -20
  fail "output.txt is not the table with CR LF line ends"
}
echo "PASS: screenshot in $out/notepad.png"
