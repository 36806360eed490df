#!/bin/sh
# Checks the Debian package with lintian, unpacks it into a scratch root and
# runs the program it installs on the example; checks the Windows zip's
# contents when there is one.
# Usage: install_test.sh PACKAGE_DIR EXAMPLES_DIR
set -eu
packages=$1
examples=$2
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

fail() { echo "FAIL: $*"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

set -- "$packages"/tritable_*.deb
[ -f "$1" ] || fail "no Debian package in $packages"
deb=$1
command -v lintian >/dev/null || fail "lintian is needed (Debian package lintian)"
lintian --fail-on error,warning "$deb" || fail "lintian finds errors or warnings in $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -qw less || fail "the package does not depend on less"
dpkg-deb -f "$deb" Depends | grep -qw zlib1g || fail "the package does not depend on zlib1g"
dpkg -x "$deb" "$scratch/root"
[ -x "$scratch/root/usr/bin/tritable" ] || fail "no /usr/bin/tritable in the package"
[ -f "$scratch/root/usr/share/man/man1/tritable.1.gz" ] || fail "no manual page in the package"

# The copyright file carries LICENSE's notice and terms.
doc=$scratch/root/usr/share/doc/tritable
[ -f "$doc/copyright" ] || fail "no copyright file in the package"
notice=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
grep -qxF "Copyright: $notice" "$doc/copyright" || fail "the copyright file lacks \"$notice\""
sed '1,/^License:/d; s/^ //; s/^\.$//' "$doc/copyright" > "$scratch/terms"
sed '1,/^Copyright (c)/d' "$source_dir/LICENSE" | sed '/./,$!d' > "$scratch/license-terms"
cmp -s "$scratch/terms" "$scratch/license-terms" || fail "the copyright file's terms differ from LICENSE"

# The changelog's newest entry is this version.
[ -f "$doc/changelog.gz" ] || fail "no changelog.gz in the package"
gzip -dc "$doc/changelog.gz" > "$scratch/changelog"
logged=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
[ "$logged" = "$(dpkg-deb -f "$deb" Version)" ] ||
  fail "the changelog's newest version $logged is not the package's"

# The viewer stands in for less: it keeps what it was given to show, the
# last argument.
mkdir "$scratch/bin" "$scratch/run"
# shellcheck disable=SC2016 # $table is the stand-in's own variable
printf '#!/bin/sh\nfor table; do :; done\n/bin/cat "$table" > ../viewed\n' > "$scratch/bin/less"
chmod +x "$scratch/bin/less"
cp "$examples/filematr.dat" "$scratch/run/"
# On a terminal, as a user runs it: less is started only there.
status=0
(cd "$scratch/run" && PATH="$scratch/bin" /usr/bin/script -qec "$scratch/root/usr/bin/tritable" \
  /dev/null < /dev/null > "$scratch/terminal") || status=$?
[ "$status" = 0 ] || fail "the installed program ended with status $status"
tr -d '\r' < "$scratch/terminal" > "$scratch/console"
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
  for name in tritable.exe README.md LICENSE.txt filematr.dat; do
    [ -n "$(find "$scratch/zip" -name "$name")" ] || fail "$name missing from $(basename "$zip")"
  done
  # The texts have Windows line ends, and otherwise are the sources' own.
  cr=$(printf '\r')
  for pair in README.md:README.md LICENSE.txt:LICENSE; do
    text=$(find "$scratch/zip" -name "${pair%%:*}")
    ! grep -q -e "[^$cr]\$" -e '^$' "$text" || fail "${pair%%:*} in the zip has lines without CR LF"
    tr -d '\r' < "$text" | cmp -s - "$source_dir/${pair#*:}" ||
      fail "${pair%%:*} in the zip differs from ${pair#*:}"
  done
  file "$(find "$scratch/zip" -name tritable.exe)" | grep -q 'PE32 executable (console) Intel 80386' ||
    fail "tritable.exe is not a 32-bit x86 console program"
  echo "checked $(basename "$zip")"
done
echo "checked $(basename "$deb")"
