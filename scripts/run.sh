#!/usr/bin/env bash
# Sets everything up, builds what it runs, registers IE Korvane and opens
# Debian's Chromium with the IE Korvane extension, on a profile of its own,
# on a sample sign-in page.
#   scripts/run.sh [ADDRESS] [chromium switches]   Chromium with the extension
#   scripts/run.sh --firefox [ADDRESS] [firefox switches]
#                                                  Firefox ESR with it instead
#   scripts/run.sh --korvane-browser [ADDRESS] [switches]
#                                                  IE Korvane's own browser window
#   scripts/run.sh --editor [switches]             the saved-URL editor
# The browsers' profiles lie in build/run/ and stay between runs; their
# messages go to build/run/<browser>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
program=$build/src/app/korvane
runs=$build/run
sample=$root/HTML/sample-login.html

face=chromium
case "${1:-}" in
  --firefox | --korvane-browser | --editor) face=${1#--}; shift ;;
esac

"$root/scripts/setup.sh"
targets=(--target korvane)
case "$face" in
  chromium | firefox) targets+=(--target korvane-native-host --target korvane_extension) ;;
  korvane-browser) targets+=(--target korvane-browser --target korvane_band) ;;
esac
"$root/scripts/build.sh" release "${targets[@]}"

# In place of an installer: this checkout, which holds HTML/, becomes the
# installation folder unless one is recorded already.
"$program" --record-install-dir "$root" >/dev/null
if [[ $face == editor ]]; then exec "$program" "$@"; fi
# Registers the bar and writes the browsers' manifests for the native host
# (the program does so at every start; this start only registers and ends).
# Qt's note that XDG_RUNTIME_DIR is unset (as in a container) is left out.
"$program" /regserver 2> >(grep -v "^QStandardPaths: XDG_RUNTIME_DIR not set" >&2)

if [[ $face == korvane-browser ]]; then
  # The sample page, unless an address was given.
  for arg in "$@"; do
    [[ $arg == -* ]] || exec "$build/src/browser/korvane-browser" "$@"
  done
  exec "$build/src/browser/korvane-browser" "$sample" "$@"
fi

# The sample page, unless an address was given.
pages=("$sample")
for arg in "$@"; do
  if [[ $arg != -* ]]; then pages=(); fi
done
# The profiles hold cookies and what the browsers remember of forms.
mkdir -p -m 0700 "$runs"
config=${XDG_CONFIG_HOME:-}
[[ $config == /* ]] || config=$HOME/.config
manifest=korvane.native_host.json

if [[ $face == chromium ]]; then
  profile=$runs/chromium-profile
  # Chromium started on a profile folder of its own looks for the host's
  # manifest in that folder, not among the user's.
  mkdir -p "$profile/NativeMessagingHosts" "$profile/Default"
  registered=$config/chromium/NativeMessagingHosts/$manifest
  if [[ ! -f $registered ]]; then
    echo "run: $registered is missing: korvane /regserver wrote no host manifest." >&2
    exit 1
  fi
  cp "$registered" "$profile/NativeMessagingHosts/"
  # The button shows in the toolbar from the first start on; the profile's
  # own choices are left alone afterwards.
  if [[ ! -e $profile/Default/Preferences ]]; then
    extension_id=$(sed -n 's|.*"chrome-extension://\([a-p]*\)/".*|\1|p' "$registered")
    echo "{\"extensions\": {\"pinned_extensions\": [\"$extension_id\"]}}" >"$profile/Default/Preferences"
  fi
  switches=(--user-data-dir="$profile" --load-extension="$build/browser-extension/chromium"
            --no-first-run)
  if [[ $(id -u) -eq 0 ]]; then
    echo "Running as root: the browser's sandbox is off." >&2
    switches+=(--no-sandbox)
  fi
  echo "run: Chromium's messages go to $runs/chromium.log"
  exec chromium "${switches[@]}" "${pages[@]}" "$@" >"$runs/chromium.log" 2>&1
fi

# Firefox ESR takes an extension that is not signed from the profile's
# extensions folder, named by its id, when the profile allows it; it finds
# the host's manifest among the user's, wherever the profile lies.
profile=$runs/firefox-profile
# Firefox holds the profile with a link to "<address>:+<process id>".
holder=$(readlink "$profile/lock" 2>/dev/null || true)
if [[ -n $holder ]] && kill -0 "${holder##*+}" 2>/dev/null; then
  echo "run: Firefox already runs on $profile; go on in its window." >&2
  exit 1
fi
extension=$build/browser-extension/firefox
extension_id=$(sed -n 's|.*"id" : "\([^"]*\)".*|\1|p' "$extension/manifest.json")
mkdir -p "$profile/extensions"
(cd "$extension" && cmake -E tar cf "$profile/extensions/$extension_id.xpi" --format=zip .)
cat >"$profile/user.js" <<'PREFS'
user_pref("xpinstall.signatures.required", false);
user_pref("extensions.autoDisableScopes", 0);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionPolicyBypassNotification", true);
user_pref("browser.aboutwelcome.enabled", false);
PREFS
# The button in the toolbar at the first start: the toolbar as Firefox ESR
# lays it out, with the button after the extensions' menu. Later starts keep
# what the profile saved (prefs.js, which a first start has not written yet:
# one written beforehand makes Firefox start twice).
if [[ ! -e $profile/prefs.js ]]; then
  button=$(tr 'A-Z' 'a-z' <<<"$extension_id" | sed 's/[^a-z0-9_-]/_/g')-browser-action
  cat >>"$profile/user.js" <<PREFS
user_pref("browser.uiCustomization.state", "{\\"placements\\":{\\"nav-bar\\":[\\"back-button\\",\\"forward-button\\",\\"stop-reload-button\\",\\"customizableui-special-spring1\\",\\"urlbar-container\\",\\"customizableui-special-spring2\\",\\"downloads-button\\",\\"fxa-toolbar-menu-button\\",\\"unified-extensions-button\\",\\"$button\\"]},\\"currentVersion\\":24}");
PREFS
fi
echo "run: Firefox's messages go to $runs/firefox.log"
exec firefox-esr --profile "$profile" --no-remote "${pages[@]}" "$@" >"$runs/firefox.log" 2>&1
