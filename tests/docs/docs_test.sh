#!/bin/sh
# The tables the documents show are the ones the program writes.
#   docs_test.sh man GROFF PAGE PROGRAM
#     The manual page renders without a warning, and the table it shows, as
#     man shows it, is the program's table for the matrix file it shows.
#   docs_test.sh readme README MATRIX_FILE PROGRAM
#     The table under "Start here" is the program's table for MATRIX_FILE,
#     the file the run workflow runs on.
#   docs_test.sh check README PROGRAM
#     Under "Checking a file", every "$ cat FILE" makes the file shown, every
#     "$ tritable ..." must print what is shown after it, and "$ echo $?" the
#     status shown.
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
check)
  readme=$2 program=$3
  mkdir "$scratch/check"
  cd "$scratch/check"
  # The section's indented lines without their indent; any other line, which
  # ends a block, as a lone "|".
  awk '/^## / { inside = ($0 == "## Checking a file"); next }
       !inside { next }
       /^    / { print substr($0, 5); next }
       { print "|" }' "$readme" > "$scratch/lines"
  target='' ran=0 status=''
  # The output of the last command against what the document shows after it.
  compare() {
    if [ "$target" = expected ]; then
      diff "$scratch/expected" "$scratch/got" > "$scratch/diff" ||
        fail "the document's output of tritable$args (<) is not the program's (>):
$(cat "$scratch/diff")"
    fi
    target=''
  }
  while IFS= read -r line; do
    case $line in
    '$ cat '*)
      compare
      target=file file=${line#'$ cat '}
      : > "$file"
      ;;
    '$ echo $?')
      compare
      target=status
      ;;
    '$ tritable'*)
      compare
      target=expected args=${line#'$ tritable'}
      : > "$scratch/expected"
      status=0
      # shellcheck disable=SC2086 # the arguments as the document splits them
      "$program" $args < /dev/null > "$scratch/got" || status=$?
      ran=$((ran + 1))
      ;;
    '|')
      compare
      ;;
    *)
      case $target in
      file) printf '%s\n' "$line" >> "$file" ;;
      expected) printf '%s\n' "$line" >> "$scratch/expected" ;;
      status)
        [ "$line" = "$status" ] || fail "tritable$args ended with $status, the document says $line"
        target=''
        ;;
      esac
      ;;
    esac
  done < "$scratch/lines"
  compare
  [ "$ran" -gt 0 ] || fail "no tritable command under \"Checking a file\" in $readme"
  exit 0
  ;;
*)
  fail "unknown document kind $1"
  ;;
esac

diff "$scratch/shown.table" "$scratch/written.table" > "$scratch/diff" ||
  fail "the document's table (<) is not the program's (>):
$(cat "$scratch/diff")"
