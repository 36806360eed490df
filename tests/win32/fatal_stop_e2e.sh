#!/usr/bin/env bash
# A fatal stop under Wine, with nobody at the console: "pause" must give way at
# once when standard input is closed or an empty pipe, as it does for an empty
# file (the end-to-end tests cover files).
#
#   fatal_stop_e2e.sh TRITABLE_EXE
#
# WINEPREFIX names a prefix that is already set up.
set -uo pipefail

exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

status=0
for input in closed empty-pipe; do
  rm -f output.txt
  case $input in
    closed) timeout 60 wine "$exe" <&- >stdout 2>stderr ;;
    empty-pipe) true | timeout 60 wine "$exe" >stdout 2>stderr ;;
  esac
  code=$?
  first=$(head -n1 stdout | tr -d '\r')
  if [ "$code" != 1 ] || [ "$first" != "filematr.dat: open file error" ] ||
    [ -e output.txt ]; then
    echo "FAIL with stdin $input: status $code (124: did not end within 60 s)"
    cat stdout
    status=1
  else
    echo "ok with stdin $input: $(tr -d '\r' <stdout | tr '\n' '|')"
  fi
done
exit $status
