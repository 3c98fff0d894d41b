#!/usr/bin/env bash
# Renders the README's pictures of the windows into docs/images/, offscreen,
# from sample settings in a scratch folder: the user's own settings and
# registry are never read or written.
#   scripts/render-pictures.sh [NAME...]   (e.g. browser-with-bar list-window; all by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"
# The release build, with only the picture program built and what it shows:
# the browser's bar comes from its module, registered by the program.
"$root/scripts/build.sh" release --target korvane_pictures

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 0700 "$scratch/runtime"
# One locale, so the list's order and every text are the same on every machine.
env XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
  XDG_RUNTIME_DIR="$scratch/runtime" KORVANE_REGISTRY_ROOT="$scratch/registry" \
  KORVANE_UI_LOG=/dev/null LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE= \
  QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
  QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox" \
  QT_LOGGING_RULES="qt.webenginecontext.info=false" \
  "$root/build/tools/pictures/korvane_pictures" "$root/docs/images" "$@"
