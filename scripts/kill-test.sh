#!/usr/bin/env bash
# Kills a process of the settings store in the middle of its saves, over and
# over, and checks after every kill that the settings file is one whole
# version, never older than one an earlier check saw, and that a killed save
# leaves at most one temporary file, which the next start clears away.
#   scripts/kill-test.sh [COUNT]      COUNT kills, 1000 by default
# The worker program comes from $KORVANE_BUILD_DIR (default: build), and is
# built there when missing or out of date.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-1000}
build=${KORVANE_BUILD_DIR:-$root/build}
worker=$build/tests/tools/korvane_settings_worker

if [[ -f $build/CMakeCache.txt ]]; then
  cmake --build "$build" --target korvane_settings_worker
elif [[ $build == "$root/build" ]]; then
  "$root/scripts/build.sh" release --target korvane_settings_worker
else
  echo "kill test: $build is no configured build folder" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-kill-XXXXXX")
pid=
cleanup() {
  if [[ -n $pid ]]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config KORVANE_REGISTRY_ROOT=$work/registry
folder=$XDG_CONFIG_HOME/Olmarine/DORoreraz/.settings

losses=0
lose() {
  losses=$((losses + 1))
  echo "kill $round: $1" >&2
}

# Temporary files of saves beside the settings file: every "sites.xml.*" but
# the lock file.
count_temps() {
  local found=0 file
  for file in "$folder"/sites.xml.*; do
    if [[ -e $file && $file != */sites.xml.lock ]]; then found=$((found + 1)); fi
  done
  echo $found
}

# Files that the store sets aside as unreadable.
count_set_aside() {
  local files=("$folder"/iek*.tmp)
  if [[ -e ${files[0]} ]]; then echo ${#files[@]}; else echo 0; fi
}

last=0 seen=0 hits=0 most_temps=0 errors=0
start=$SECONDS
for ((round = 1; round <= count; round++)); do
  "$worker" save-loop 2>>"$work/worker.log" &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 56 + 5)))"  # 5 to 60 ms
  kill -KILL "$pid" 2>/dev/null || true
  status=0
  wait "$pid" 2>/dev/null || status=$?
  pid=
  if ((status != 137)); then
    errors=$((errors + 1))
    lose "the worker ended by itself (status $status): $(tail -n 1 "$work/worker.log")"
  fi

  temps=$(count_temps)
  ((temps > 0)) && hits=$((hits + 1))
  ((temps > most_temps)) && most_temps=$temps
  ((temps > 1)) && lose "$temps temporary files at once"
  (($(count_set_aside) > 0)) && lose "the settings file was set aside as unreadable"

  if ! version=$("$worker" check 2>>"$work/check.log"); then
    lose "$(tail -n 1 "$work/check.log")"
  elif ((version < last)); then
    lose "version $version after version $last"
  else
    ((version > last)) && seen=$((seen + 1))
    last=$version
  fi
done

"$worker" start || lose "the final start failed"
left=$(count_temps)
((left > 0)) && lose "$left temporary files left after a clean start"

echo "kill test: $count kills in $((SECONDS - start)) s"
echo "  versions saved (last in the file):  $last"
echo "  versions seen by the checks:        $seen"
echo "  kills that left a temporary file:   $hits"
echo "  most temporary files at once:       $most_temps"
echo "  temporary files left at the end:    $left"
echo "  workers that ended by themselves:   $errors"
echo "  losses:                             $losses"
((losses == 0))
