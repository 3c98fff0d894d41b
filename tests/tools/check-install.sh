#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop sees of
# it: the programs, the bar's module, the HTML pages, the browser
# extension's folders (each manifest JSON, its help page and icons), the
# browsers' system-wide host manifests naming the installed host, two desktop
# entries that pass desktop-file-validate, each naming an icon that is
# installed.
#   check-install.sh BUILD_DIR DESKTOP_FILE_VALIDATE
set -euo pipefail
build=$1
validate=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
for file in bin/korvane bin/korvane-browser bin/korvane-native-host \
            lib/korvane/libkorvane_band.so share/korvane/HTML/dororeraz.html \
            share/korvane/HTML/helpeng.html; do
  [[ -e $prefix/$file ]] || { echo "missing: $file"; fail=1; }
done
for browser in chromium firefox; do
  for file in manifest.json background.js content.js external.js page-library.js popup.html \
              helpeng.html icons/16.png icons/32.png icons/48.png icons/128.png; do
    [[ -e $prefix/share/korvane/extension/$browser/$file ]] ||
      { echo "missing: share/korvane/extension/$browser/$file"; fail=1; }
  done
  echo 'file(READ ${FILE} text)
string(JSON id GET "${text}" manifest_version)' >"$prefix/json.cmake"
  cmake -DFILE="$prefix/share/korvane/extension/$browser/manifest.json" -P "$prefix/json.cmake" ||
    { echo "$browser's manifest is no manifest"; fail=1; }
done
echo 'file(READ ${FILE} text)
string(JSON path GET "${text}" path)
if(NOT path STREQUAL HOST)
  message(FATAL_ERROR "${FILE} names ${path}")
endif()' >"$prefix/host.cmake"
for manifest in etc/chromium/native-messaging-hosts lib/mozilla/native-messaging-hosts; do
  cmake -DFILE="$prefix/$manifest/korvane.native_host.json" \
        -DHOST="$prefix/bin/korvane-native-host" -P "$prefix/host.cmake" ||
    { echo "no host manifest in $manifest naming the installed host"; fail=1; }
done
for entry in korvane korvane-browser; do
  desktop=$prefix/share/applications/$entry.desktop
  if [[ ! -f $desktop ]]; then echo "missing: $entry.desktop"; fail=1; continue; fi
  "$validate" "$desktop" || fail=1
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [[ -f $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] ||
    { echo "$entry.desktop: icon $icon is not installed"; fail=1; }
  main=$(sed -n 's/^Categories=//p' "$desktop" | tr ';' '\n' |
         grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility' || true)
  [[ $main == 1 ]] || { echo "$entry.desktop: $main main categories, not one"; fail=1; }
done
exit $fail
