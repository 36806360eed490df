#!/usr/bin/env bash
# Times whole runs of the program, with and without --picture, beside the
# plain-stream baseline and the machine's own limits, on generated
# workloads:
#   W1 dense: order 5000, every cell below the diagonal stored (~300 MB input)
#   W2 wide:  order 20000, 0.1 % of those cells stored (~2 GB table)
#   W3 zeros: order 5000, every cell stored and every value zero, the program
#             alone without and with --picture (every zero pixel has a ring)
# and the check of W1 and W2, with and without --picture, beside the plain run;
#   H1: W1 checked beside W1 written with its columns counted from 0, whose
#       check gives its help, reading the file once more;
#   C1: W1 written as Matrix Market (12.5 million lines) and converted back,
#       and converted to Matrix Market, each beside its floor: cat of IN and
#       dd of a file of OUT's size.
# Usage: run.sh PROGRAM BASELINE GENERATOR   (the `bench` target passes them)
# Environment: RUNS (default 5) runs of each command, taken in turn;
#              WORKLOADS the workloads to run (default: W1 W2 W3 H1 C1);
#              SCRATCH a directory for the files (default: a new one under TMPDIR).
# Prints the median wall time and peak resident memory of each command.
set -euo pipefail

# GNU time gives the peak memory; sync empties the write-back cache between runs.
for tool in /usr/bin/time sync; do
  command -v "$tool" >/dev/null ||
    { echo "bench: $tool is needed (Debian packages time and coreutils)" >&2; exit 1; }
done

program=$(realpath "$1")
baseline=$(realpath "$2")
generator=$(realpath "$3")
runs=${RUNS:-5}
workloads="W1 W2 W3 H1 C1"
# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"

workload() {
  local name=$1 order=$2 perMille=$3
  local dir="$scratch/$name"
  mkdir -p "$dir/program" "$dir/baseline"
  "$generator" "$order" "$perMille" >"$dir/program/filematr.dat"
  cp "$dir/program/filematr.dat" "$dir/baseline/filematr.dat"
  local input=$dir/program/filematr.dat

  # A first run of each, untimed: the table's size, and the same table each
  # time. Runs with and without --picture share a directory (and the disk
  # space of one table); the runs without it leave output.png alone.
  measure "$dir/program" "$program" >/dev/null
  measure "$dir/baseline" "$baseline" >/dev/null
  cmp -s "$dir/program/output.txt" "$dir/baseline/output.txt" ||
    { echo "$name: the program and the baseline wrote different tables" >&2; exit 1; }
  measure "$dir/program" "$program" --picture >/dev/null
  if ! cmp -s "$dir/program/output.txt" "$dir/baseline/output.txt" ||
    [ ! -s "$dir/program/output.png" ]; then
    echo "$name: --picture wrote another table or no picture" >&2
    exit 1
  fi
  # The check finds nothing to say, and its picture is the run's.
  cp "$dir/program/output.png" "$dir/run.png"
  if ! (cd "$dir/program" && "$program" --check --picture) | tail -n 2 | tr '\n' ' ' |
    grep -qx 'filematr.dat: 0 errors, 0 warnings picture is output.png ' ||
    ! cmp -s "$dir/program/output.png" "$dir/run.png"; then
    echo "$name: the check found something, or drew another picture" >&2
    exit 1
  fi
  local tableBytes
  tableBytes=$(stat -c %s "$dir/program/output.txt")

  local n nnz
  read -r n < "$input"
  nnz=$(awk -v n="$n" 'NR > 1 {for (i = 1; i <= NF; ++i) if (++k == n + n + 1) {print $i; exit}}' "$input")
  local arrays=$(((n + 1) * 8 + (n + 2) * 4 + (nnz + 1) * 12))

  for times in program picture check checkPicture baseline cat dd; do : >"$dir/t.$times"; done
  for ((r = 0; r < runs; ++r)); do
    measure "$dir/program" "$program" >>"$dir/t.program"
    measure "$dir/program" "$program" --check >>"$dir/t.check"
    measure "$dir/program" "$program" --picture >>"$dir/t.picture"
    measure "$dir/program" "$program" --check --picture >>"$dir/t.checkPicture"
    measure "$dir/baseline" "$baseline" >>"$dir/t.baseline"
    measure "$dir" cat "$input" >>"$dir/t.cat"
    measure "$dir" dd if=/dev/zero of="$dir/zeros" bs=1M count="$tableBytes" \
      iflag=count_bytes status=none >>"$dir/t.dd"
  done

  local programMs pictureMs baselineMs ddMs
  programMs=$(cut -d' ' -f1 "$dir/t.program" | median)
  pictureMs=$(cut -d' ' -f1 "$dir/t.picture" | median)
  baselineMs=$(cut -d' ' -f1 "$dir/t.baseline" | median)
  ddMs=$(cut -d' ' -f1 "$dir/t.dd" | median)
  printf '%s: order %s, %s stored entries, input %.1f MB, table %.1f MB (medians of %s runs)\n' \
    "$name" "$n" "$nnz" "$(awk -v b="$(stat -c %s "$input")" 'BEGIN {print b / 1e6}')" \
    "$(awk -v b="$tableBytes" 'BEGIN {print b / 1e6}')" "$runs"
  printf '  %-34s %11s %13s\n' "" "wall" "peak RSS"
  report "tritable" "$dir/t.program"
  report "tritable --picture" "$dir/t.picture"
  report "tritable --check" "$dir/t.check"
  report "tritable --check --picture" "$dir/t.checkPicture"
  report "plain-stream baseline" "$dir/t.baseline"
  report "cat input >/dev/null" "$dir/t.cat"
  report "dd /dev/zero, table's size" "$dir/t.dd"
  # Runs with and without --picture are taken side by side, so the median of
  # their differences is steadier than the difference of their medians.
  local pairedMs
  pairedMs=$(pairedDifference "$dir/t.picture" "$dir/t.program")
  awk -v p="$programMs" -v q="$pictureMs" -v b="$baselineMs" -v d="$ddMs" -v a="$arrays" \
    -v paired="$pairedMs" 'BEGIN {
    printf "  baseline / tritable: %.1fx   tritable / writing the table: %.2fx\n", b / p, p / d
    printf "  --picture: %+.1f %% of the median, paired runs %+d ms (%+.1f %%)\n", \
      (q / p - 1) * 100, paired, paired / p * 100
    printf "  four arrays + 16 MiB: %.1f MiB\n", a / 1048576 + 16 }'
  # The check against the plain run, each run against the one before it.
  printf '  --check / tritable, paired: %.2fx (target on W1: at most 0.75x), peak %.1f MiB (target: at most 48 MiB)\n' \
    "$(pairedRatio "$dir/t.check" "$dir/t.program")" \
    "$(cut -d' ' -f2 "$dir/t.check" | median | awk '{print $1 / 1024}')"
  printf '  --check --picture / tritable, paired: %.3fx (target on W2: at most 0.1x)\n\n' \
    "$(pairedRatio "$dir/t.checkPicture" "$dir/t.program")"
  rm -rf "$dir"
}

# The conversions of a matrix of order $2, $3 per mille stored: the matrix
# file to Matrix Market and Matrix Market back to the matrix file, each timed
# in turn with its floor, the time to read IN and to write OUT's size; the
# ratios are the medians of the run-by-run ratios.
conversions() {
  local name=$1 order=$2 perMille=$3
  local dir="$scratch/$name"
  mkdir -p "$dir"
  "$generator" "$order" "$perMille" >"$dir/filematr.dat"
  # Untimed first: Matrix Market and back, the check finds the matrix file
  # clean, and its Matrix Market is the first one but for the comment line
  # that names the file it came from.
  (cd "$dir" && "$program" --convert filematr.dat matrix.mtx &&
    "$program" --convert matrix.mtx back.dat && "$program" --convert back.dat again.mtx) \
    >/dev/null || { echo "$name: a conversion failed" >&2; exit 1; }
  if ! (cd "$dir" && "$program" --check back.dat) | tail -n 1 |
    grep -qx 'back.dat: 0 errors, 0 warnings' ||
    ! cmp -s <(tail -n +3 "$dir/matrix.mtx") <(tail -n +3 "$dir/again.mtx"); then
    echo "$name: the conversions do not give the same matrix" >&2
    exit 1
  fi
  local marketBytes backBytes
  marketBytes=$(stat -c %s "$dir/matrix.mtx")
  backBytes=$(stat -c %s "$dir/back.dat")
  rm "$dir/again.mtx"

  for times in toMarket toFloor fromMarket fromFloor cat dd; do : >"$dir/t.$times"; done
  for ((r = 0; r < runs; ++r)); do
    rm -f "$dir/out.mtx" "$dir/out.dat"
    measure "$dir" "$program" --convert filematr.dat out.mtx >>"$dir/t.toMarket"
    floor "$dir" filematr.dat "$marketBytes" >>"$dir/t.toFloor"
    measure "$dir" "$program" --convert matrix.mtx out.dat >>"$dir/t.fromMarket"
    floor "$dir" matrix.mtx "$backBytes" >>"$dir/t.fromFloor"
  done

  local n nnz
  read -r n <"$dir/filematr.dat"
  nnz=$(awk 'NR == 3 {print $NF; exit}' "$dir/matrix.mtx")
  nnz=$((nnz - n))
  printf '%s: W1 as Matrix Market, order %s, %s entries below the diagonal, %.1f MB; as a matrix file %.1f MB (medians of %s runs)\n' \
    "$name" "$n" "$nnz" "$(awk -v b="$marketBytes" 'BEGIN {print b / 1e6}')" \
    "$(awk -v b="$backBytes" 'BEGIN {print b / 1e6}')" "$runs"
  printf '  %-34s %11s %13s\n' "" "wall" "peak RSS"
  report "--convert, Matrix Market back" "$dir/t.fromMarket"
  report "  its floor: cat IN, dd OUT's size" "$dir/t.fromFloor"
  report "--convert to Matrix Market" "$dir/t.toMarket"
  report "  its floor: cat IN, dd OUT's size" "$dir/t.toFloor"
  local arrays=$(((n + 1) * 8 + (n + 2) * 4 + (nnz + 1) * 12))
  awk -v a="$arrays" -v from="$(cut -d' ' -f2 "$dir/t.fromMarket" | median)" \
    -v to="$(cut -d' ' -f2 "$dir/t.toMarket" | median)" \
    -v fromRatio="$(pairedRatio "$dir/t.fromMarket" "$dir/t.fromFloor")" \
    -v toRatio="$(pairedRatio "$dir/t.toMarket" "$dir/t.toFloor")" 'BEGIN {
    printf "  back / its floor, paired: %.2fx (target: at most 2x)\n", fromRatio
    printf "  to Matrix Market / its floor, paired: %.2fx (target: at most 2x)\n", toRatio
    printf "  peak RSS back %.1f MiB, to Matrix Market %.1f MiB (target: the arrays + 32 MiB, %.1f MiB)\n\n", \
      from / 1024, to / 1024, a / 1048576 + 32 }'
  rm -rf "$dir"
}

if wanted W1; then workload W1 5000 1000; fi
if wanted W2; then workload W2 20000 1; fi
if wanted W3; then pictureCost W3 5000 "$program"; fi
if wanted H1; then helpCost H1 5000 1000 48 "$program"; fi
if wanted C1; then conversions C1 5000 1000; fi
