#!/usr/bin/env bash
# Runs the bar's and the browser's end-to-end tests RUNS times in a row
# (default 30) next to HOGS busy processes (default 2), to show that no page
# call waits out its time limit on a loaded machine. Uses the release build.
#   scripts/stress-e2e.sh            RUNS=50 HOGS=4 scripts/stress-e2e.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVANE_BUILD_DIR:-$root/build}
runs=${RUNS:-30}
hogs=()
for _ in $(seq 1 "${HOGS:-2}"); do
  yes >/dev/null &
  hogs+=($!)
done
trap 'kill "${hogs[@]}" 2>/dev/null' EXIT

regex='BarInBrowser|BarCommandsE2E|BrowserWindow|BrowserProgram|EmbeddedBrowser|BandHost|HostObjects'
log=$(mktemp)
failures=0
total=0
for run in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  if ctest --test-dir "$build" -R "$regex" --timeout 120 >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    failures=$((failures + 1))
    grep -E '\*\*\*|Failure|did not answer' "$log" | head -5
  fi
  took=$((($(date +%s%N) - start) / 1000000))
  total=$((total + took))
  printf 'run %3d  %-6s %6.1f s  %s\n' "$run" "$result" "$(awk "BEGIN{print $took/1000}")" \
    "$(grep -o '[0-9]*% tests passed.*' "$log" || true)"
done
rm -f "$log"
printf 'failures: %d of %d runs, %.1f s a run on average\n' "$failures" "$runs" \
  "$(awk "BEGIN{print $total/$runs/1000}")"
((failures == 0))
