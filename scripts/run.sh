#!/usr/bin/env bash
# Sets everything up, builds, and starts IE Korvane.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release >/dev/null
exec "$root/build/src/app/korvane" "$@"
