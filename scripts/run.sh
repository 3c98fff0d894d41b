#!/usr/bin/env bash
# Sets everything up, builds, and starts IE Korvane's saved-URL editor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release >/dev/null
program="$root/build/src/app/korvane"
# In place of an installer: this checkout, which holds HTML/, becomes the
# installation folder unless one is recorded already.
"$program" --record-install-dir "$root" >/dev/null
exec "$program" "$@"
