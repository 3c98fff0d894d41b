#!/usr/bin/env bash
# Sets everything up and runs every test: the layer check, the unit, gui and
# end-to-end tests, the kill test of the settings file, then the unit, gui and
# end-to-end tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"
"$root/scripts/check_layers.sh"

export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox"

echo "== build and test"
"$root/scripts/build.sh" release
ctest --test-dir "$root/build" --output-on-failure --timeout 300

echo "== kill test"
"$root/scripts/kill-test.sh" 200

echo "== sanitizer build and test"
"$root/scripts/build.sh" asan -DKORVANE_BENCH=OFF
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ASAN_OPTIONS=detect_leaks=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure --timeout 300 -L 'unit|gui'
# Qt WebEngine itself trips the new/delete type check when a page is
# destroyed and leaks a little per page, with or without our code: both are
# set aside by library name only (tests/sanitizers/lsan.supp).
ASAN_OPTIONS=detect_leaks=1:new_delete_type_mismatch=0 \
LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp \
  ctest --test-dir "$root/build-asan" --output-on-failure --timeout 600 -L e2e
