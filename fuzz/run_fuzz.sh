#!/usr/bin/env bash
# Builds the fuzz targets and runs every one of them for a bounded time,
# starting from its committed corpus; fails on any crash, leak, timeout or
# failed check. New inputs stay in the build tree, the committed corpus is
# never changed.
#
#   fuzz/run_fuzz.sh [seconds per target]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --workflow --preset fuzz >/dev/null
build=$PWD/build/fuzz
# Each input is written and read back as files: keep them in memory.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

failed=()
summary=()
while read -r name exe corpus; do
  [ -n "$name" ] || continue
  work=$build/work/$name
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/findings"
  cp "$corpus"/* "$work/corpus/"
  echo "== $name: ${seconds} s"
  status=0
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/findings/" \
    "$work/corpus" >"$work/log" 2>&1 || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  progress=$(grep -E '^#[0-9]+' "$work/log" | tail -n 1 || true)
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$progress")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$progress")
  line="$name: ${execs:-?} executions, coverage ${cov:-?} edges, ${ft:-?} features"
  if [ "$status" -ne 0 ]; then
    grep -E "ERROR|SUMMARY|^$name: |Test unit written" "$work/log" || tail -n 30 "$work/log"
    line="$line: FAILED (status $status, inputs in $work/findings)"
    failed+=("$name")
  fi
  summary+=("$line")
done <"$build/fuzz_targets.txt"

printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}"
  exit 1
fi
