#!/usr/bin/env bash
# The Windows program's --input FILE under Wine, with the symbolic links that
# only the host can make (the Windows runtime makes none): FILE a link to
# "output.txt", a link to a link, or "output.txt" through a linked folder, is
# refused as the table that is the matrix file is; with --picture, FILE a link
# to "output.png" as the picture that is the matrix file is; both files are
# left as they were. FILE a link to a matrix elsewhere gives the table that
# the matrix gives as "filematr.dat".
#
#   input_e2e.sh TRITABLE_EXE MATRIX
#
# WINEPREFIX names a prefix that is already set up; Notepad is kept from
# starting, so that a run that gets through ends without a display.
set -uo pipefail

exe=$(realpath "$1") matrix=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export WINEDLLOVERRIDES="notepad.exe=d"

status=0
fail() {
  echo "FAIL: $*"
  echo "--- console:"
  cat console
  status=1
}

# Runs the program with the arguments given; the console, without CR, in
# "console", the status in $code.
run() {
  timeout 60 wine "$exe" "$@" </dev/null >stdout 2>stderr
  code=$?
  tr -d '\r' <stdout >console
}

printf 'an earlier table\n' >output.txt
printf 'an earlier picture' >output.png
touch -d '1 hour ago' output.txt output.png
cp -p output.txt table.before
cp -p output.png picture.before
ln -s output.txt table.dat
ln -s table.dat chain.dat
ln -s output.png picture.dat
ln -s . here
while IFS='|' read -r message args; do
  # shellcheck disable=SC2086 # the arguments as the table splits them
  run $args
  [ "$code" = 1 ] || fail "$args: status $code (124: did not end within 60 s)"
  [ "$(head -n 1 console)" = "$message" ] || fail "$args: not '$message' first"
  grep -q "results are" console && fail "$args: the run went on"
  if ! cmp -s output.txt table.before || ! cmp -s output.png picture.before ||
    [ output.txt -nt table.before ] || [ output.png -nt picture.before ]; then
    fail "$args: a file changed"
  fi
done <<'EOF'
output.txt: open file error|--input table.dat
output.txt: open file error|-i chain.dat --picture
output.txt: open file error|-i here\output.txt
output.png: write error|--picture -i picture.dat
output.png: write error|--picture -i here\here\output.png
EOF
[ $status = 0 ] && echo "ok: FILE a link to output.txt or output.png: $(tr '\n' '|' <console)"

rm -f output.txt output.png
mkdir default
(cd default && cp "$matrix" filematr.dat && timeout 60 wine "$exe" </dev/null >stdout 2>&1)
ln -s "$matrix" linked.dat
run -i linked.dat
[ "$code" = 0 ] || fail "a link to a matrix: status $code"
cmp -s output.txt default/output.txt || fail "a link to a matrix: not the table of filematr.dat"
[ $status = 0 ] && echo "ok: FILE a link to a matrix elsewhere: $(tr '\n' '|' <console)"
exit $status
