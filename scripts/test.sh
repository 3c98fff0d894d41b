#!/usr/bin/env bash
# Sets everything up and runs every test: the layer check, the unit, gui and
# end-to-end tests, then the unit and gui tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"
"$root/scripts/check_layers.sh"

export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"

echo "== build and test"
"$root/scripts/build.sh" release
ctest --test-dir "$root/build" --output-on-failure --timeout 300

echo "== sanitizer build and test"
"$root/scripts/build.sh" asan -DKORVANE_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure --timeout 300 -L 'unit|gui'
