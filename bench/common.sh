# shellcheck shell=bash
# What the benchmark scripts share; sourced by run.sh and run_win32.sh.
#
# The scratch directory: SCRATCH names a directory for the files (default: a
# new one under TMPDIR), removed at the end.
scratch=$(mktemp -d "${SCRATCH:-${TMPDIR:-/tmp}}/tritable-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The program ends by showing the table; a viewer that ends at once stands in.
mkdir -p "$scratch/bin"
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/less"
chmod +x "$scratch/bin/less"

# One timed run of "$@" in directory $1: prints wall milliseconds and peak KiB.
# Nobody watches it: its standard error goes to a file too, so that a run
# started from a terminal shows no progress line. With ON_TERMINAL set, the
# run has a pseudo-terminal of its own for all three streams instead, as a
# person at a terminal starts it (script, of util-linux).
measure() {
  local dir=$1
  shift
  local start end
  local run=("$@")
  [ -n "${ON_TERMINAL:-}" ] && run=(script -qefc "$(printf '%q ' "$@")" /dev/null)
  # Every run starts with nothing left to write back from the one before.
  sync
  start=$(date +%s%N)
  (cd "$dir" && PATH="$scratch/bin:$PATH" /usr/bin/time -f %M -o "$scratch/rss" \
    "${run[@]}" </dev/null >/dev/null 2>"$scratch/stderr")
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(tail -n 1 "$scratch/rss")"
}

# Whether workload $1 is among those WORKLOADS names (default: all of them
# that the calling script has, in $workloads).
wanted() { [[ " ${WORKLOADS:-${workloads:?}} " == *" $1 "* ]]; }

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# The floor of a conversion in directory $1: cat of IN, $2, then dd of a file
# of OUT's size, $3 bytes, each after a sync as measure runs it; prints their
# wall milliseconds added and the larger peak.
floor() {
  local cat dd
  cat=$(measure "$1" cat "$2")
  dd=$(measure "$1" dd if=/dev/zero of=floor.out bs=1M count="$3" iflag=count_bytes \
    status=none)
  rm -f "$1/floor.out"
  echo "$((${cat% *} + ${dd% *})) $((${cat#* } > ${dd#* } ? ${cat#* } : ${dd#* }))"
}

# Median milliseconds of the runs in file $1.
medianMs() { cut -d' ' -f1 "$1" | median; }

# The median of the run-by-run differences, in ms, of the times in files $1
# and $2, taken in turn.
pairedDifference() {
  paste -d' ' "$1" "$2" | awk '{print $1 - $3}' | median
}

# The median of the run-by-run ratios of the times in files $1 and $2, taken
# in turn: steadier than the ratio of their medians.
pairedRatio() {
  paste -d' ' "$1" "$2" | awk '{print $1 / ($3 > 0 ? $3 : 1)}' | sort -g |
    awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

# A line of the report: label, median wall time and its spread, median peak
# resident memory.
report() {
  local label=$1 file=$2
  printf '  %-34s %9.3f s %9.1f MiB   (%s runs, %.3f to %.3f s)\n' "$label" \
    "$(medianMs "$file" | awk '{print $1 / 1000}')" \
    "$(cut -d' ' -f2 "$file" | median | awk '{print $1 / 1024}')" \
    "$(wc -l <"$file")" \
    "$(cut -d' ' -f1 "$file" | sort -n | head -n 1 | awk '{print $1 / 1000}')" \
    "$(cut -d' ' -f1 "$file" | sort -n | tail -n 1 | awk '{print $1 / 1000}')"
}

# The workload's matrix file into directory $1: order $2, $3 per mille stored,
# by the generator the sourcing script names in $generator.
# shellcheck disable=SC2154
generate() { "$generator" "$2" "$3" >"$1/filematr.dat"; }

# The cost of --picture where every pixel of the picture's lower half is a
# stored zero with its ring: workload $1, order $2, every cell stored and
# every value zero, run by "${@:3}" in turn without and with --picture,
# taking turns at going first. Reports both and the median of the paired
# differences.
pictureCost() {
  local name=$1 order=$2
  shift 2
  local dir="$scratch/$name"
  mkdir -p "$dir"
  "${generator:?}" "$order" 1000 zeros >"$dir/filematr.dat"
  measure "$dir" "$@" --picture >/dev/null
  [ -s "$dir/output.png" ] || { echo "$name: --picture wrote no picture" >&2; exit 1; }

  : >"$dir/t.without"
  : >"$dir/t.with"
  local count=${runs:?}
  for ((r = 0; r < count; ++r)); do
    if ((r % 2 == 0)); then
      measure "$dir" "$@" >>"$dir/t.without"
      measure "$dir" "$@" --picture >>"$dir/t.with"
    else
      measure "$dir" "$@" --picture >>"$dir/t.with"
      measure "$dir" "$@" >>"$dir/t.without"
    fi
  done

  printf '%s: order %s, every cell stored, every value zero (medians of %s runs)\n' \
    "$name" "$order" "$count"
  printf '  %-34s %11s %13s\n' "" "wall" "peak RSS"
  report "without --picture" "$dir/t.without"
  report "with --picture" "$dir/t.with"
  local pairedMs
  pairedMs=$(pairedDifference "$dir/t.with" "$dir/t.without")
  awk -v p="$(medianMs "$dir/t.without")" -v paired="$pairedMs" 'BEGIN {
    printf "  --picture: paired runs %+d ms (%+.1f %%; target: at most +5 %%)\n\n", \
      paired, paired / p * 100 }'
  rm -rf "$dir"
}

# The check of a file with a mistake that it names, against the check of the
# same matrix written right: workload $1, order $2, $3 per mille stored, the
# peak's target $4 MiB, checked by "${@:5}" in turn; the mistaken file's
# help is its reading once more.
helpCost() {
  local name=$1 order=$2 perMille=$3 peak=$4
  shift 4
  local dir="$scratch/$name"
  mkdir -p "$dir/clean" "$dir/fromZero"
  "${generator:?}" "$order" "$perMille" >"$dir/clean/filematr.dat"
  "$generator" "$order" "$perMille" columns-from-zero >"$dir/fromZero/filematr.dat"
  # The mistaken file's check ends with status 1, which the timing must not
  # take for a failure.
  local check=(sh -c '"$@" --check; exit 0' sh "$@")
  if ! (cd "$dir/fromZero" && "${check[@]}") | grep -q ' help: .*\[columns-from-zero\]'; then
    echo "$name: the check of the columns counted from 0 gave no help" >&2
    exit 1
  fi
  : >"$dir/t.clean"
  : >"$dir/t.fromZero"
  for ((r = 0; r < runs; ++r)); do
    measure "$dir/clean" "${check[@]}" >>"$dir/t.clean"
    measure "$dir/fromZero" "${check[@]}" >>"$dir/t.fromZero"
  done
  printf '%s: W1, and W1 with its columns counted from 0 (medians of %s runs)\n' "$name" "$runs"
  printf '  %-34s %11s %13s\n' "" "wall" "peak RSS"
  report "tritable --check, W1" "$dir/t.clean"
  report "tritable --check, columns from 0" "$dir/t.fromZero"
  printf '  columns from 0 with its help / W1, paired: %.2fx (target: at most 3x), peak %.1f MiB (target: at most %s MiB)\n\n' \
    "$(pairedRatio "$dir/t.fromZero" "$dir/t.clean")" \
    "$(cut -d' ' -f2 "$dir/t.fromZero" | median | awk '{print $1 / 1024}')" "$peak"
  rm -rf "$dir"
}
