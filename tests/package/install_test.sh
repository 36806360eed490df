#!/bin/sh
# Unpacks the Debian package into a scratch root and runs the program it
# installs on the example; checks the Windows zip's contents when there is one.
# Usage: install_test.sh PACKAGE_DIR EXAMPLES_DIR
set -eu
packages=$1
examples=$2
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

set -- "$packages"/tritable_*.deb
[ -f "$1" ] || fail "no Debian package in $packages"
deb=$1
dpkg-deb -f "$deb" Depends | grep -qw less || fail "the package does not depend on less"
dpkg-deb -f "$deb" Depends | grep -qw zlib1g || fail "the package does not depend on zlib1g"
dpkg -x "$deb" "$scratch/root"
[ -x "$scratch/root/usr/bin/tritable" ] || fail "no /usr/bin/tritable in the package"
[ -f "$scratch/root/usr/share/man/man1/tritable.1.gz" ] || fail "no manual page in the package"

# The viewer stands in for less: it shows the table on the console.
mkdir "$scratch/bin" "$scratch/run"
printf '#!/bin/sh\n/bin/cat "$1" > ../viewed\n' > "$scratch/bin/less"
chmod +x "$scratch/bin/less"
cp "$examples/filematr.dat" "$scratch/run/"
status=0
(cd "$scratch/run" && PATH="$scratch/bin" "$scratch/root/usr/bin/tritable" \
  < /dev/null > "$scratch/console") || status=$?
[ "$status" = 0 ] || fail "the installed program ended with status $status"
printf '/nA4,3 = 0.0 - error!!!!!!!!!!!!!!!!\n/nD6,6 = 0.0 - error!!!!!!!!!!!!!!!!\nresults are output.txt\n' \
  > "$scratch/expected-console"
cmp -s "$scratch/console" "$scratch/expected-console" || fail "console: $(cat "$scratch/console")"
cmp -s "$scratch/run/output.txt" "$here/example.table" || fail "the table differs from example.table"
cmp -s "$scratch/viewed" "$here/example.table" || fail "the viewer did not see the table"
(cd "$scratch/run" && PATH="$scratch/bin" "$scratch/root/usr/bin/tritable" --picture \
  < /dev/null > /dev/null) || fail "the installed program with --picture failed"
file "$scratch/run/output.png" | grep -q 'PNG image data, 1020 x 1020, 8-bit colormap' ||
  fail "no picture of the example: $(file "$scratch/run/output.png")"

for zip in "$packages"/tritable-*-win32.zip; do
  [ -f "$zip" ] || continue
  unzip -q "$zip" -d "$scratch/zip"
  for name in tritable.exe README.md filematr.dat; do
    [ -n "$(find "$scratch/zip" -name "$name")" ] || fail "$name missing from $(basename "$zip")"
  done
  file "$(find "$scratch/zip" -name tritable.exe)" | grep -q 'PE32 executable (console) Intel 80386' ||
    fail "tritable.exe is not a 32-bit x86 console program"
  echo "checked $(basename "$zip")"
done
echo "checked $(basename "$deb")"
