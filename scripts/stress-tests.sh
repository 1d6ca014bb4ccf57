#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the whole suite RUNS times in a row (10 unless given) with ctest -j2 while stress-ng
# keeps two cores busy; prints each run's result, time and the load, and the summary.
# Further arguments go to ctest. Needs a built tree (scripts/build.sh) and stress-ng.
#   scripts/stress-tests.sh [RUNS] [CTEST ARGS...]
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
shift || true
command -v stress-ng >/dev/null || { echo "stress-ng is not installed (deps/packages.txt lists it)" >&2; exit 2; }
cd "$here/build" || exit 2
log=$here/build/Testing/stress
mkdir -p "$log"
stress-ng --cpu 2 --timeout 0 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null' EXIT
failed=0
for ((i = 1; i <= runs; ++i)); do
  start=$(date +%s)
  ctest -j2 --output-on-failure "$@" >"$log/run-$i.log" 2>&1
  rc=$?
  end=$(date +%s)
  summary=$(grep -E "tests passed|tests failed" "$log/run-$i.log" | tail -n 1)
  echo "run $i: exit $rc, $((end - start)) s, load $(cut -d' ' -f1-3 /proc/loadavg): $summary"
  if [ "$rc" -ne 0 ]; then
    failed=$((failed + 1))
    sed -n '/The following tests FAILED/,$p' "$log/run-$i.log"
  fi
done
echo "$((runs - failed)) of $runs runs passed (logs in $log)"
[ "$failed" -eq 0 ]
