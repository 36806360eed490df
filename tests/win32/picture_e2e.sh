#!/usr/bin/env bash
# The Windows program's --picture under Wine against a full disk, which only
# the host can set up: "output.png" a link to /dev/full must end the run as
# a failed table does, before the viewer; "output.txt" a link to it must
# leave an earlier picture as it was. And symbolic links, which the Windows
# runtime does not make: the check's picture a link to the checked file, to
# "filematr.dat" or to "output.txt" is refused, each left as it was.
#
#   picture_e2e.sh TRITABLE_EXE MATRIX EXPECTED_TABLE EXPECTED_REPORTS
#
# WINEPREFIX names a prefix that is already set up.
set -uo pipefail

exe=$1 matrix=$2 expected=$3 reports=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$matrix" filematr.dat

status=0
fail() {
  echo "FAIL: $*"
  echo "--- console:"
  cat stdout
  status=1
}

# Runs the program with --picture; the console, without CR, in "console".
run() {
  timeout 60 wine "$exe" --picture </dev/null >stdout 2>stderr
  code=$?
  tr -d '\r' <stdout >console
}

# The zero reports, the message, then nothing but the hold's prompt.
starts_with() {
  { cat "$reports"; printf '%s\n' "$1"; } >want
  head -c "$(stat -c %s want)" console | cmp -s - want
}

ln -s /dev/full output.png
run
[ "$code" = 1 ] || fail "picture on a full disk: status $code (124: did not end within 60 s)"
starts_with "output.png: write error" || fail "picture on a full disk: console"
grep -qE "picture is|results are|process notepad" console && fail "the run went on"
sed -E 's/([0-9]\.[0-9][eE][+-])0([0-9]{2})/\1\2/g' output.txt | tr -d '\r' >got
cmp -s got "$expected" || fail "output.txt is not the complete table"
rm -f output.png output.txt
[ $status = 0 ] && echo "ok: output.png on a full disk: $(tr '\n' '|' <console)"

ln -s /dev/full output.txt
printf 'an earlier picture' >output.png
run
[ "$code" = 1 ] || fail "table on a full disk: status $code"
starts_with "output.txt: write error" || fail "table on a full disk: console"
[ "$(cat output.png)" = "an earlier picture" ] || fail "the earlier picture changed"
[ $status = 0 ] && echo "ok: output.txt on a full disk: $(tr '\n' '|' <console)"

rm -f output.png output.txt
printf '4\n1 1 1 1\n0 0 0 1 1\n2.5 1\n' >other.dat
cp other.dat checked
printf 'an earlier table\n' >output.txt
for target in other.dat filematr.dat output.txt; do
  rm -f output.png
  ln -s "$target" output.png
  timeout 60 wine "$exe" --check --picture other.dat </dev/null >stdout 2>stderr
  code=$?
  tr -d '\r' <stdout >console
  [ "$code" = 1 ] || fail "check's picture a link to $target: status $code"
  [ "$(tail -n 2 console)" = "$(printf 'other.dat: 0 errors, 0 warnings\noutput.png: write error')" ] ||
    fail "check's picture a link to $target: console"
  if ! cmp -s other.dat checked || ! cmp -s filematr.dat "$matrix" ||
    [ "$(cat output.txt)" != "an earlier table" ]; then
    fail "check's picture a link to $target: a file changed"
  fi
done
[ $status = 0 ] && echo "ok: the check's picture a link to a file the program uses: $(tr '\n' '|' <console)"
exit $status
