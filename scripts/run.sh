#!/usr/bin/env bash
# Sets everything up, builds what it runs, registers the bar and opens the
# browser window with IE Korvane's bar on a sample sign-in page.
#   scripts/run.sh [ADDRESS] [switches]   the browser with the bar
#   scripts/run.sh --editor [switches]    the saved-URL editor instead
# Switches go to the program: --no-sandbox, --verbose, ... (--help lists them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release --target korvane --target korvane-browser --target korvane_band
program="$root/build/src/app/korvane"
browser="$root/build/src/browser/korvane-browser"
# In place of an installer: this checkout, which holds HTML/, becomes the
# installation folder unless one is recorded already.
"$program" --record-install-dir "$root" >/dev/null
if [[ "${1:-}" == "--editor" ]]; then
  shift
  exec "$program" "$@"
fi
# Registers the bar (the program does so at every start; this start only
# registers and ends).
"$program" /regserver
# The sample page, unless an address was given.
for arg in "$@"; do
  [[ $arg == -* ]] || exec "$browser" "$@"
done
exec "$browser" "$root/HTML/sample-login.html" "$@"
