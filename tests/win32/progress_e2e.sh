#!/usr/bin/env bash
# The progress line of the Windows program under Wine, in a console that is a
# pseudo-terminal, as far as Wine's console goes: the line shows, so does the
# console window's title (Wine passes it on to the terminal), the title is
# given back at the end, and the screen at the end is the one a run with
# standard error in a file leaves. The program is the one whose line shows
# for any work (tests/support/quick_progress.cpp).
#
#   progress_e2e.sh QUICK_PROGRESS_EXE MATRIX
#
# WINEPREFIX names a prefix that is already set up; Notepad is kept from
# starting, so that the run ends without a display.
set -uo pipefail

exe=$(realpath "$1") matrix=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$matrix" filematr.dat
export WINEDLLOVERRIDES="notepad.exe=d"

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# What the terminal shows at the end of output $1, one line each without the
# spaces at its end; the titles set, one a line, go to $2. Wine's console
# draws with carriage returns, cursor moves to the right, erasures to the
# line's end and cursor hiding; anything else is not understood, and fails.
render() {
  awk -v titles="$2" '
    BEGIN { ESC = "\033"; BEL = "\007"; row = 0; col = 0; lines[0] = "" }
    function put(c,   l) {
      l = lines[row]
      while (length(l) < col) l = l " "
      lines[row] = substr(l, 1, col) c substr(l, col + 2)
      ++col
    }
    {
      s = $0; n = length(s); i = 1
      while (i <= n) {
        c = substr(s, i, 1)
        if (c == "\r") { col = 0; ++i; continue }
        if (c != ESC) { put(c); ++i; continue }
        kind = substr(s, i + 1, 1)
        if (kind == "]") {
          end = index(substr(s, i + 2), BEL)
          if (end == 0) { print "unended title" > "/dev/stderr"; exit 2 }
          title = substr(s, i + 2, end - 1)
          sub(/^0;/, "", title)
          print title > titles
          i += end + 2
          continue
        }
        if (kind != "[") { print "unknown escape" > "/dev/stderr"; exit 2 }
        j = i + 2
        while (j <= n && substr(s, j, 1) ~ /[0-9;?]/) ++j
        arg = substr(s, i + 2, j - i - 2); final = substr(s, j, 1)
        if (final == "K") lines[row] = substr(lines[row], 1, col)
        else if (final == "C") col += arg == "" ? 1 : arg + 0
        else if (!(arg == "?25" && (final == "h" || final == "l"))) {
          print "unknown sequence ESC[" arg final > "/dev/stderr"; exit 2
        }
        i = j + 1
      }
      lines[++row] = ""; col = 0
    }
    END {
      for (r = 0; r <= row; ++r) { l = lines[r]; sub(/ +$/, "", l); print l }
    }' "$1"
}

# Runs the program with "$@" on a pseudo-terminal; standard error there too,
# or in the file "errors" with the argument "errors-to-a-file".
on_terminal() {
  local errors=$1
  shift
  local command
  command="wine $(printf '%q ' "$exe" "$@")"
  [ "$errors" = errors-to-a-file ] && command+=" 2>errors"
  timeout 60 script -qefc "$command" /dev/null </dev/null >shown
}

for args in "" "--check"; do
  # shellcheck disable=SC2086 # the options are words
  on_terminal errors-to-a-file $args
  code_plain=$?
  render shown plain.titles >plain || fail "${args:-run}: the plain run's screen"
  [ -s errors ] && fail "${args:-run}: something was written to a file: $(cat -v errors)"
  rm -f output.txt
  # shellcheck disable=SC2086
  on_terminal errors-on-the-terminal $args
  code=$?
  cp shown raw
  render shown titles >screen || fail "${args:-run}: the screen"
  [ "$code" = "$code_plain" ] || fail "${args:-run}: status $code, without the line $code_plain"
  cmp -s screen plain || fail "${args:-run}: the screen at the end is not the plain run's:
$(diff plain screen)"
  if [ -z "$args" ]; then
    wanted=("tritable: reading filematr.dat 0 % (0 of " "tritable: writing output.txt 100 % (")
  else
    wanted=("tritable: checking filematr.dat 100 % (")
  fi
  for line in "${wanted[@]}"; do
    grep -qF "$line" raw || fail "${args:-run}: no line '$line' on the terminal"
    grep -qF "$line" titles || fail "${args:-run}: no title '$line'"
  done
  # The title the window had before, given back last.
  last=$(tail -n 1 titles)
  [[ $last == tritable:* ]] && fail "${args:-run}: the title is left at '$last'"
  [ $status = 0 ] && echo "ok: ${args:-run}: $(grep -c . titles) titles, the last '$last'"
done
exit $status
