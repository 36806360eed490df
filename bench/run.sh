#!/usr/bin/env bash
# Times whole runs of the program beside the plain-stream baseline and the
# machine's own limits, on two generated workloads:
#   W1 dense: order 5000, every cell below the diagonal stored (~300 MB input)
#   W2 wide:  order 20000, 0.1 % of those cells stored (~2 GB table)
# Usage: run.sh PROGRAM BASELINE GENERATOR   (the `bench` target passes them)
# Environment: RUNS (default 5) runs of each command, taken in turn;
#              SCRATCH a directory for the files (default: a new one under TMPDIR).
# Prints the median wall time and peak resident memory of each command.
set -euo pipefail

program=$(realpath "$1")
baseline=$(realpath "$2")
generator=$(realpath "$3")
runs=${RUNS:-5}
# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"

workload() {
  local name=$1 order=$2 perMille=$3
  local dir="$scratch/$name"
  mkdir -p "$dir/program" "$dir/baseline"
  "$generator" "$order" "$perMille" >"$dir/program/filematr.dat"
  cp "$dir/program/filematr.dat" "$dir/baseline/filematr.dat"
  local input=$dir/program/filematr.dat

  # A first run of each, untimed: the table's size, and the same table twice.
  measure "$dir/program" "$program" >/dev/null
  measure "$dir/baseline" "$baseline" >/dev/null
  cmp -s "$dir/program/output.txt" "$dir/baseline/output.txt" ||
    { echo "$name: the program and the baseline wrote different tables" >&2; exit 1; }
  local tableBytes
  tableBytes=$(stat -c %s "$dir/program/output.txt")

  local n nnz
  read -r n < "$input"
  nnz=$(awk -v n="$n" 'NR > 1 {for (i = 1; i <= NF; ++i) if (++k == n + n + 1) {print $i; exit}}' "$input")
  local arrays=$(((n + 1) * 8 + (n + 2) * 4 + (nnz + 1) * 12))

  : >"$dir/t.program" >"$dir/t.baseline" >"$dir/t.cat" >"$dir/t.dd"
  for ((r = 0; r < runs; ++r)); do
    measure "$dir/program" "$program" >>"$dir/t.program"
    measure "$dir/baseline" "$baseline" >>"$dir/t.baseline"
    measure "$dir" cat "$input" >>"$dir/t.cat"
    measure "$dir" dd if=/dev/zero of="$dir/zeros" bs=1M count="$tableBytes" \
      iflag=count_bytes status=none >>"$dir/t.dd"
  done

  local programMs baselineMs ddMs
  programMs=$(cut -d' ' -f1 "$dir/t.program" | median)
  baselineMs=$(cut -d' ' -f1 "$dir/t.baseline" | median)
  ddMs=$(cut -d' ' -f1 "$dir/t.dd" | median)
  printf '%s: order %s, %s stored entries, input %.1f MB, table %.1f MB (medians of %s runs)\n' \
    "$name" "$n" "$nnz" "$(awk -v b="$(stat -c %s "$input")" 'BEGIN {print b / 1e6}')" \
    "$(awk -v b="$tableBytes" 'BEGIN {print b / 1e6}')" "$runs"
  printf '  %-34s %11s %13s\n' "" "wall" "peak RSS"
  report "tritable" "$dir/t.program"
  report "plain-stream baseline" "$dir/t.baseline"
  report "cat input >/dev/null" "$dir/t.cat"
  report "dd /dev/zero, table's size" "$dir/t.dd"
  awk -v p="$programMs" -v b="$baselineMs" -v d="$ddMs" -v a="$arrays" 'BEGIN {
    printf "  baseline / tritable: %.1fx   tritable / writing the table: %.2fx\n", b / p, p / d
    printf "  four arrays + 16 MiB: %.1f MiB\n\n", a / 1048576 + 16 }'
  rm -rf "$dir"
}

workload W1 5000 1000
workload W2 20000 1
