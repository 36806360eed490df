#!/usr/bin/env bash
# Times two builds of the program against each other, whole runs on the
# workloads of run.sh (W1 dense, W2 wide, C1 W1's conversions to Matrix Market
# and back), the two taking turns at going first, and prints each one's median and the median of the run-by-run
# differences, which is steadier than the difference of the medians.
# Usage: compare.sh GENERATOR BEFORE AFTER
#   GENERATOR is bench/make_matrix built for this machine; BEFORE and AFTER
#   are the two programs, Windows programs (*.exe) run under Wine.
# Environment: RUNS (default 9) runs of each; WORKLOADS (default: W1 W2; C1
#              when asked for);
#              ARGS the options both are run with (default none; "--check"
#              times the check of each file);
#              SCRATCH a directory for the files (default: a new one under
#              TMPDIR); WINEPREFIX, for Windows programs, the Wine prefix;
#              ON_TERMINAL, when set, each run on a pseudo-terminal of its own,
#              standard error too (common.sh), to time the progress line.
# Every timed run starts without an output.txt, as in run_win32.sh.
set -euo pipefail

generator=$(realpath "$1")
before=$(realpath "$2")
after=$(realpath "$3")
runs=${RUNS:-9}
workloads="W1 W2"
read -r -a args <<<"${ARGS:-}"
# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"

# How each program is started: Windows programs under one Wine server for the
# whole comparison (the prefix's own, when it has one running already), with
# Notepad kept from starting.
starter=()
if [[ $before == *.exe || $after == *.exe ]]; then
  : "${WINEPREFIX:?names the Wine prefix}"
  export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="notepad.exe=d;mscoree,mshtml="
  [ -e "$WINEPREFIX/system.reg" ] || { wineboot --init && wineserver -w; }
  if wineserver -p 2>/dev/null; then
    trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
  fi
  starter=(wine)
fi

fresh() {
  rm -f "$1/output.txt"
  measure "$@"
}

workload() {
  local name=$1 order=$2 perMille=$3
  local dir="$scratch/$name"
  mkdir -p "$dir/before" "$dir/after"
  generate "$dir/before" "$order" "$perMille"
  cp "$dir/before/filematr.dat" "$dir/after/filematr.dat"
  # A first run of each, untimed: both write the same table, or say the
  # same of the file.
  local say
  for say in before after; do
    rm -f "$dir/$say/output.txt"
    (cd "$dir/$say" && PATH="$scratch/bin:$PATH" "${starter[@]}" "${!say}" "${args[@]}" \
      </dev/null | tr -d '\r' >"$dir/said.$say")
  done
  cmp -s "$dir/said.before" "$dir/said.after" ||
    { echo "$name: the two programs said different things" >&2; exit 1; }
  if [ -e "$dir/before/output.txt" ] &&
    ! cmp -s "$dir/before/output.txt" "$dir/after/output.txt"; then
    echo "$name: the two programs wrote different tables" >&2
    exit 1
  fi

  : >"$dir/t.before"
  : >"$dir/t.after"
  for ((r = 0; r < runs; ++r)); do
    if ((r % 2 == 0)); then
      fresh "$dir/before" "${starter[@]}" "$before" "${args[@]}" >>"$dir/t.before"
      fresh "$dir/after" "${starter[@]}" "$after" "${args[@]}" >>"$dir/t.after"
    else
      fresh "$dir/after" "${starter[@]}" "$after" "${args[@]}" >>"$dir/t.after"
      fresh "$dir/before" "${starter[@]}" "$before" "${args[@]}" >>"$dir/t.before"
    fi
  done

  printf '%s: order %s%s (medians of %s runs each)\n' "$name" "$order" \
    "${args[*]:+, ${args[*]}}" "$runs"
  printf '  %-34s %11s %13s\n' "" "wall" "peak RSS"
  report "before" "$dir/t.before"
  report "after" "$dir/t.after"
  local pairedMs
  pairedMs=$(pairedDifference "$dir/t.after" "$dir/t.before")
  awk -v b="$(medianMs "$dir/t.before")" -v paired="$pairedMs" 'BEGIN {
    printf "  after - before, paired runs: %+d ms (%+.1f %% of before)\n\n", \
      paired, paired / b * 100 }'
  rm -rf "$dir"
}

# W1 converted to Matrix Market and back by both programs, each way in turn,
# the two taking turns at going first; both must write the same files.
conversions() {
  local name=$1 order=$2 perMille=$3
  local dir="$scratch/$name"
  mkdir -p "$dir"
  generate "$dir" "$order" "$perMille"
  local say
  for say in before after; do
    (cd "$dir" && "${starter[@]}" "${!say}" --convert filematr.dat "$say.mtx" &&
      "${starter[@]}" "${!say}" --convert before.mtx "$say.dat") >/dev/null ||
      { echo "$name: a conversion failed" >&2; exit 1; }
  done
  if ! cmp -s <(tail -n +3 "$dir/before.mtx") <(tail -n +3 "$dir/after.mtx") ||
    ! cmp -s "$dir/before.dat" "$dir/after.dat"; then
    echo "$name: the two programs converted differently" >&2
    exit 1
  fi
  mv "$dir/before.mtx" "$dir/matrix.mtx"
  rm -f "$dir/after.mtx" "$dir/before.dat" "$dir/after.dat"

  local way say first second
  for way in to from; do
    for say in before after; do : >"$dir/t.$way.$say"; done
  done
  for ((r = 0; r < runs; ++r)); do
    first=before second=after
    ((r % 2 == 0)) || { first=after second=before; }
    for way in to from; do
      local args=(--convert filematr.dat out.mtx)
      [ "$way" = to ] || args=(--convert matrix.mtx out.dat)
      for say in $first $second; do
        rm -f "$dir/out.mtx" "$dir/out.dat"
        measure "$dir" "${starter[@]}" "${!say}" "${args[@]}" >>"$dir/t.$way.$say"
      done
    done
  done

  printf '%s: W1 converted to Matrix Market and back, order %s (medians of %s runs each)\n' \
    "$name" "$order" "$runs"
  printf '  %-34s %11s %13s\n' "" "wall" "peak RSS"
  for way in to from; do
    local label="to Matrix Market"
    [ "$way" = to ] || label="Matrix Market back"
    report "$label, before" "$dir/t.$way.before"
    report "$label, after" "$dir/t.$way.after"
    awk -v b="$(medianMs "$dir/t.$way.before")" \
      -v paired="$(pairedDifference "$dir/t.$way.after" "$dir/t.$way.before")" 'BEGIN {
      printf "  after - before, paired runs: %+d ms (%+.1f %% of before)\n", \
        paired, paired / b * 100 }'
  done
  echo
  rm -rf "$dir"
}

if wanted W1; then workload W1 5000 1000; fi
if wanted W2; then workload W2 20000 1; fi
if wanted C1; then conversions C1 5000 1000; fi
