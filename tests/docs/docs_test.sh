#!/bin/sh
# The tables the documents show are the ones the program writes.
#   docs_test.sh man GROFF PAGE PROGRAM
#     The manual page renders without a warning, and the table it shows, as
#     man shows it, is the program's table for the matrix file it shows.
#   docs_test.sh readme README MATRIX_FILE PROGRAM
#     The table under "Start here" is the program's table for MATRIX_FILE,
#     the file the run workflow runs on.
set -eu

fail() { echo "FAIL: $*"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The program ends in the viewer; this one ends at once.
mkdir "$scratch/bin"
printf '#!/bin/sh\nexit 0\n' > "$scratch/bin/less"
chmod +x "$scratch/bin/less"

# table_of MATRIX_FILE: writes to standard output the table the program makes.
table_of() {
  mkdir "$scratch/run"
  cp "$1" "$scratch/run/filematr.dat"
  (cd "$scratch/run" && PATH="$scratch/bin:$PATH" "$program" < /dev/null > /dev/null) ||
    fail "the program did not run to its end on $1"
  cat "$scratch/run/output.txt"
  rm -rf "$scratch/run"
}

case $1 in
man)
  groff=$2 page=$3 program=$4
  "$groff" -man -Tutf8 -ww -P-cbou "$page" > "$scratch/rendered" 2> "$scratch/warnings"
  [ ! -s "$scratch/warnings" ] || fail "groff warns: $(cat "$scratch/warnings")"
  # man turns each run of empty lines into one, as pagers do with -s.
  sed 's/[[:space:]]*$//' "$scratch/rendered" | cat -s > "$scratch/shown"
  awk '/A\(3,2\)/ { found = 1; next } found && NF { print; shown = 1; next } shown { exit }' \
    "$scratch/shown" | sed 's/^ *//' > "$scratch/example.dat"
  awk '/line by line/ { found = 1; next } found && /^ *[0-9]+ \|/ { print; shown = 1; next }
       shown { exit }' "$scratch/shown" | sed -E 's/^ *[0-9]+ \|( |$)//' > "$scratch/shown.table"
  [ -s "$scratch/example.dat" ] || fail "no example matrix file found in the manual page"
  [ -s "$scratch/shown.table" ] || fail "no example table found in the manual page"
  table_of "$scratch/example.dat" > "$scratch/written.table"
  ;;
readme)
  readme=$2 matrix=$3 program=$4
  # The indented block of "Start here" that ends the table, without its indent.
  awk '/^## / { inside = ($0 == "## Start here"); block = ""; next }
       !inside { next }
       /^    / || /^$/ { block = block $0 "\n"; if (/close the window to continue/) { printf "%s", block; exit } next }
       { block = "" }' "$readme" | sed '/./,$!d; s/^    //' > "$scratch/shown.table"
  [ -s "$scratch/shown.table" ] || fail "no table under \"Start here\" in $readme"
  table_of "$matrix" > "$scratch/written.table"
  ;;
*)
  fail "unknown document kind $1"
  ;;
esac

diff "$scratch/shown.table" "$scratch/written.table" > "$scratch/diff" ||
  fail "the document's table (<) is not the program's (>):
$(cat "$scratch/diff")"
