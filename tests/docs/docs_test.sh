#!/bin/sh
# The tables the documents show are the ones the program writes.
#   docs_test.sh man GROFF PAGE PROGRAM
#     The manual page renders without a warning, and the table it shows, as
#     man shows it, is the program's table for the matrix file it shows.
#   docs_test.sh readme README MATRIX_FILE PROGRAM
#     The table under "Start here" is the program's table for MATRIX_FILE,
#     the file the run workflow runs on.
#   docs_test.sh check README PROGRAM [SECTION]
#     Under SECTION (default "Checking a file"), every "$ cat FILE" makes the
#     file shown, or, when the program has written it, must show what it
#     holds; every "$ tritable ..." must print what is shown after it, and
#     "$ echo $?" the status shown.
#   docs_test.sh recipe README PROGRAM LANGUAGE INTERPRETER
#     The recipe for LANGUAGE (python or r) under "From other tools", run by
#     INTERPRETER on a matrix that the language's own tools write as Matrix
#     Market and read back, writes a matrix file that the check finds clean
#     but for stored zeros, and that is the matrix the program converts that
#     Matrix Market file to. No INTERPRETER: skipped (status 77).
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
  readme=$2 program=$3 section=${4:-Checking a file}
  mkdir "$scratch/check"
  cd "$scratch/check"
  # The section's indented lines without their indent; any other line, which
  # ends a block, as a lone "|".
  awk -v section="## $section" '/^## / { inside = ($0 == section); next }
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
    if [ "$target" = shown ]; then
      diff "$scratch/expected" "$file" > "$scratch/diff" ||
        fail "the document's $file (<) is not the one the program wrote (>):
$(cat "$scratch/diff")"
    fi
    target=''
  }
  while IFS= read -r line; do
    case $line in
    '$ cat '*)
      compare
      file=${line#'$ cat '}
      if [ -e "$file" ]; then
        target=shown
        : > "$scratch/expected"
      else
        target='file'
        : > "$file"
      fi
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
      expected | shown) printf '%s\n' "$line" >> "$scratch/expected" ;;
      status)
        [ "$line" = "$status" ] || fail "tritable$args ended with $status, the document says $line"
        target=''
        ;;
      esac
      ;;
    esac
  done < "$scratch/lines"
  compare
  [ "$ran" -gt 0 ] || fail "no tritable command under \"$section\" in $readme"
  exit 0
  ;;
recipe)
  readme=$2 program=$3 language=$4 interpreter=${5:-}
  [ -n "$interpreter" ] || { echo "no interpreter for the $language recipe: skipped"; exit 77; }
  mkdir "$scratch/recipe"
  cd "$scratch/recipe"
  awk -v fence="\`\`\`$language" '/^## / { inside = ($0 == "## From other tools"); next }
       inside && $0 == fence { code = 1; next }
       code && /^```/ { exit }
       code { print }' "$readme" > recipe
  [ -s recipe ] || fail "no $language recipe under \"From other tools\" in $readme"
  case $language in
  python)
    cat recipe - > run <<'EOF'
import scipy.io
A = sp.random(40, 40, density=0.2, random_state=26, format="csr")
A = A + A.T + sp.diags([0.0] * 20 + [1.0 / 3] * 20)
scipy.io.mmwrite("tool.mtx", A)
write_matrix_file(scipy.io.mmread("tool.mtx"), "recipe.dat")
EOF
    ;;
  r)
    cat recipe - > run <<'EOF'
cells <- expand.grid(i = 1:40, j = 1:40)
cells <- cells[(2 * cells$i + 3 * cells$j) %% 5 == 0, ]
A <- sparseMatrix(i = cells$i, j = cells$j, x = sin(cells$i + 40 * cells$j),
                  dims = c(40, 40))
A <- A + t(A) + Diagonal(40, c(rep(0, 20), rep(1 / 3, 20)))
writeMM(A, "tool.mtx")
write_matrix_file(readMM("tool.mtx"), "recipe.dat")
EOF
    ;;
  *) fail "no recipe language $language" ;;
  esac
  "$interpreter" run > log 2>&1 || fail "the $language recipe failed: $(cat log)"
  "$program" --check recipe.dat > check || true
  grep -q '^recipe.dat: 0 errors, ' check ||
    fail "the check finds errors in the $language recipe's file: $(cat check)"
  ! grep -v '\[zero\]$' check | grep -q ': warning: ' ||
    fail "the check warns of more than stored zeros in the $language recipe's file: $(cat check)"
  # The same matrix: both in the form every conversion writes.
  "$program" --convert tool.mtx converted.dat > /dev/null ||
    fail "the program does not convert the $language tool's Matrix Market file"
  "$program" --convert recipe.dat recipe.mtx > /dev/null ||
    fail "the program does not convert the $language recipe's file"
  "$program" --convert recipe.mtx canonical.dat > /dev/null ||
    fail "the program does not convert its own Matrix Market of the $language recipe's file"
  cmp -s canonical.dat converted.dat ||
    fail "the $language recipe's matrix is not the one the program converts from Matrix Market"
  exit 0
  ;;
*)
  fail "unknown document kind $1"
  ;;
esac

diff "$scratch/shown.table" "$scratch/written.table" > "$scratch/diff" ||
  fail "the document's table (<) is not the program's (>):
$(cat "$scratch/diff")"
