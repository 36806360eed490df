#!/usr/bin/env bash
# Times the cross-built Windows program under Wine beside this machine's own
# build, on the workloads of run.sh (W1 dense, W2 wide, H1 the check of W1
# beside W1 with its columns counted from 0, C1 the conversions of W1 both
# ways), with the Windows plain-stream baseline, the Windows
# program's check of each file (with and without --picture) and a run of the
# Windows program on a one-row file, which is what starting a program under
# Wine costs.
# Usage: run_win32.sh PROGRAM GENERATOR WIN_PROGRAM WIN_BASELINE
#        (the `bench_win32` target passes them)
# Environment: RUNS (default 5) runs of each command, taken in turn;
#              BASELINE_RUNS (default 3) of the baseline, which takes a minute;
#              WORKLOADS the workloads to run (default: W1 W2 H1 C1);
#              SCRATCH a directory for the files (default: a new one under TMPDIR);
#              WINEPREFIX the Wine prefix, set up here when it is new.
# Each timed run starts without an output.txt. Prints the median wall time, its
# spread, and the median peak resident memory of each command, and the ratios
# that the Windows program is held to.
set -euo pipefail

program=$(realpath "$1")
generator=$(realpath "$2")
winProgram=$(realpath "$3")
winBaseline=$(realpath "$4")
runs=${RUNS:-5}
baselineRuns=${BASELINE_RUNS:-3}
workloads="W1 W2 H1 C1"
# shellcheck source=bench/common.sh
. "$(dirname "$0")/common.sh"

for tool in wine wineserver wineboot /usr/bin/time sync; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
: "${WINEPREFIX:?names the Wine prefix}"
export WINEPREFIX WINEDEBUG=-all
# Notepad is the viewer there; it is kept from starting, as the stand-in less
# ends at once here. Nothing needs Mono or Gecko, whose installers would ask.
export WINEDLLOVERRIDES="notepad.exe=d;mscoree,mshtml="
[ -e "$WINEPREFIX/system.reg" ] || { wineboot --init && wineserver -w; }
# One Wine server for the whole run, as a desktop session has: every run pays
# for starting a Wine process, which the one-row run measures, and none for
# starting the server.
wineserver -p
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT

# A timed run in a directory without a table: emptying the last one is file
# system work, 2 GB of it on W2, that blurs the comparison.
fresh() {
  rm -f "$1/output.txt"
  measure "$@"
}

mkdir -p "$scratch/startup"
printf '1\n1\n0 0\n' >"$scratch/startup/filematr.dat"

workload() {
  local name=$1 order=$2 perMille=$3
  local dir="$scratch/$name"
  mkdir -p "$dir/linux" "$dir/windows" "$dir/baseline"
  generate "$dir/linux" "$order" "$perMille"
  cp "$dir/linux/filematr.dat" "$dir/windows/filematr.dat"
  cp "$dir/linux/filematr.dat" "$dir/baseline/filematr.dat"
  local input=$dir/linux/filematr.dat

  # A first run of each, untimed: the Windows program and its baseline write
  # the same table, and so does this build, but for the line ends.
  measure "$dir/linux" "$program" >/dev/null
  measure "$dir/windows" wine "$winProgram" >/dev/null
  measure "$dir/baseline" wine "$winBaseline" >/dev/null
  cmp -s "$dir/windows/output.txt" "$dir/baseline/output.txt" ||
    { echo "$name: the Windows program and its baseline wrote different tables" >&2; exit 1; }
  tr -d '\r' <"$dir/windows/output.txt" | cmp -s - "$dir/linux/output.txt" ||
    { echo "$name: the Windows and the Linux program wrote different tables" >&2; exit 1; }
  local tableBytes
  tableBytes=$(stat -c %s "$dir/windows/output.txt")

  for times in startup linux windows check checkPicture baseline; do : >"$dir/t.$times"; done
  # The two programs take turns at going first: a run right after another
  # one's 2 GB of writing was slower under Wine, by up to a second on W2.
  for ((r = 0; r < runs; ++r)); do
    fresh "$scratch/startup" wine "$winProgram" >>"$dir/t.startup"
    if ((r % 2 == 0)); then
      fresh "$dir/linux" "$program" >>"$dir/t.linux"
      fresh "$dir/windows" wine "$winProgram" >>"$dir/t.windows"
    else
      fresh "$dir/windows" wine "$winProgram" >>"$dir/t.windows"
      fresh "$dir/linux" "$program" >>"$dir/t.linux"
    fi
    measure "$dir/windows" wine "$winProgram" --check >>"$dir/t.check"
    measure "$dir/windows" wine "$winProgram" --check --picture >>"$dir/t.checkPicture"
    if ((r < baselineRuns)); then
      fresh "$dir/baseline" wine "$winBaseline" >>"$dir/t.baseline"
    fi
  done

  printf '%s: order %s, input %.1f MB, table %.1f MB with CR LF\n' "$name" "$order" \
    "$(awk -v b="$(stat -c %s "$input")" 'BEGIN {print b / 1e6}')" \
    "$(awk -v b="$tableBytes" 'BEGIN {print b / 1e6}')"
  printf '  %-34s %11s %13s\n' "" "wall" "peak RSS"
  report "tritable, this machine's build" "$dir/t.linux"
  report "tritable.exe under Wine" "$dir/t.windows"
  report "plain-stream baseline under Wine" "$dir/t.baseline"
  report "tritable.exe --check under Wine" "$dir/t.check"
  report "tritable.exe --check --picture" "$dir/t.checkPicture"
  report "Wine's start-up (one-row file)" "$dir/t.startup"
  awk -v l="$(medianMs "$dir/t.linux")" -v w="$(medianMs "$dir/t.windows")" \
    -v b="$(medianMs "$dir/t.baseline")" -v s="$(medianMs "$dir/t.startup")" 'BEGIN {
    printf "  tritable.exe less Wine'\''s start-up / this build: %.2fx (target: at most 1.5x)\n",
      (w - s) / l
    printf "  baseline / tritable.exe, both less the start-up: %.1fx\n", (b - s) / (w - s) }'
  printf '  --check / tritable.exe, paired: %.2fx (target on W1: at most 0.75x), peak %.1f MiB (target: at most 64 MiB)\n' \
    "$(pairedRatio "$dir/t.check" "$dir/t.windows")" \
    "$(cut -d' ' -f2 "$dir/t.check" | median | awk '{print $1 / 1024}')"
  printf '  --check --picture / tritable.exe, paired: %.3fx (target on W2: at most 0.1x)\n\n' \
    "$(pairedRatio "$dir/t.checkPicture" "$dir/t.windows")"
  rm -rf "$dir"
}

# W1 converted to Matrix Market and back by both programs, taking turns at
# going first; each OUT is new.
conversions() {
  local name=$1 order=$2 perMille=$3
  local dir="$scratch/$name"
  mkdir -p "$dir"
  generate "$dir" "$order" "$perMille"
  (cd "$dir" && "$program" --convert filematr.dat matrix.mtx) >/dev/null
  # The Windows program writes the same bytes.
  (cd "$dir" && wine "$winProgram" --convert filematr.dat win.mtx &&
    wine "$winProgram" --convert matrix.mtx win.dat && "$program" --convert matrix.mtx back.dat) \
    >/dev/null
  if ! cmp -s <(tail -n +3 "$dir/matrix.mtx") <(tail -n +3 "$dir/win.mtx") ||
    ! cmp -s "$dir/back.dat" "$dir/win.dat"; then
    echo "$name: the Windows and the Linux program converted differently" >&2
    exit 1
  fi
  rm -f "$dir/win.mtx" "$dir/win.dat" "$dir/back.dat"

  for times in startup toLinux toWindows fromLinux fromWindows; do : >"$dir/t.$times"; done
  for ((r = 0; r < runs; ++r)); do
    fresh "$scratch/startup" wine "$winProgram" >>"$dir/t.startup"
    for way in to from; do
      local args=(--convert filematr.dat out.mtx)
      [ "$way" = to ] || args=(--convert matrix.mtx out.dat)
      if ((r % 2 == 0)); then
        rm -f "$dir/out.mtx" "$dir/out.dat"
        measure "$dir" "$program" "${args[@]}" >>"$dir/t.${way}Linux"
        rm -f "$dir/out.mtx" "$dir/out.dat"
        measure "$dir" wine "$winProgram" "${args[@]}" >>"$dir/t.${way}Windows"
      else
        rm -f "$dir/out.mtx" "$dir/out.dat"
        measure "$dir" wine "$winProgram" "${args[@]}" >>"$dir/t.${way}Windows"
        rm -f "$dir/out.mtx" "$dir/out.dat"
        measure "$dir" "$program" "${args[@]}" >>"$dir/t.${way}Linux"
      fi
    done
  done

  printf '%s: W1 converted to Matrix Market and back (medians of %s runs)\n' "$name" "$runs"
  printf '  %-34s %11s %13s\n' "" "wall" "peak RSS"
  report "to Matrix Market, this build" "$dir/t.toLinux"
  report "to Matrix Market, tritable.exe" "$dir/t.toWindows"
  report "back, this build" "$dir/t.fromLinux"
  report "back, tritable.exe" "$dir/t.fromWindows"
  report "Wine's start-up (one-row file)" "$dir/t.startup"
  local s
  s=$(medianMs "$dir/t.startup")
  for way in to from; do
    paste -d' ' "$dir/t.${way}Windows" "$dir/t.${way}Linux" |
      awk -v s="$s" '{print ($1 - s) / ($3 > 0 ? $3 : 1)}' | sort -g |
      awk -v way="$way" '{v[NR] = $1} END {
        printf "  %s: tritable.exe less Wine'\''s start-up / this build, paired: %.2fx (target: at most 1.5x)\n",
          way == "to" ? "to Matrix Market" : "back", v[int((NR + 1) / 2)] }'
  done
  echo
  rm -rf "$dir"
}

if wanted W1; then workload W1 5000 1000; fi
if wanted W2; then workload W2 20000 1; fi
if wanted H1; then helpCost H1 5000 1000 64 wine "$winProgram"; fi
if wanted C1; then conversions C1 5000 1000; fi
# Not run.sh's W3: under Wine its 12.5 million zero reports, which go through
# the Wine server, take over ten minutes a run whatever the picture costs.
