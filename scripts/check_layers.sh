#!/usr/bin/env bash
# The logic layers stay plain C++: no Qt header, no file-system access of their
# own (everything outside goes through src/platform/), and only the settings
# store adds or removes elements of the settings document. The browser leaves
# the settings store and its company to the band's module.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
status=0

report() {
  echo "layer check: $1"
  echo "$2" | sed 's/^/    /'
  status=1
}

logic=(src/settings src/formfill)
if found=$(grep -rnE '#\s*include\s*[<"]Q|#\s*include\s*[<"]qt' "${logic[@]}"); then
  report "Qt header in the logic layer" "$found"
fi
fs_calls='#\s*include\s*<(fstream|filesystem|cstdio|stdio\.h|fcntl\.h|unistd\.h|sys/stat\.h|dirent\.h)>'
fs_calls+='|\b(fopen|std::ofstream|std::ifstream|std::filesystem|::open|::stat|load_file|save_file)\b'
if found=$(grep -rnE "$fs_calls" "${logic[@]}"); then
  report "direct file-system access in the logic layer" "$found"
fi
# The site index and the record handles rely on knowing every change that
# adds, moves or removes nodes, or changes attributes, of the settings
# document: outside src/settings/ such changes go through its functions.
pugi_mutations='\b(append|prepend)_(child|copy|move|attribute|buffer)\b|\binsert_(child|copy|move|attribute)_(before|after)\b'
pugi_mutations+='|\bremove_(child|children|attribute|attributes)\b|\bset_(name|value)\s*\('
pugi_mutations+='|\bload_(buffer|buffer_inplace|buffer_inplace_own|string|file)\b|SettingsDoc->reset\b'
if found=$(grep -rnE "$pugi_mutations" src --include='*.cpp' --include='*.h' | grep -v '^src/settings/'); then
  report "settings document changed outside src/settings" "$found"
fi

# The browser hosts bands and nothing more: the settings store, the form
# engine, the page layer and the dialogs come with each band's module, so
# that a process holds one of each.
if found=$(grep -rnE '#\s*include\s*"(settings|formfill|options_dialog|bar|platform/(html|ui|script))/' src/browser); then
  report "the browser uses what only the band's module may carry" "$found"
fi

# The native host is a face beside the bar: it runs the bar's command code,
# not the bar's window, the browser or the editor; and no other face leans
# on it, but for the manifests the program writes for it.
if found=$(grep -rnE '#\s*include\s*"(app|browser|browser_host|options_dialog)/|#\s*include\s*"bar/[A-Z]' src/native_host); then
  report "the native host uses another face" "$found"
fi
if found=$(grep -rnE '#\s*include\s*"native_host/' src --include='*.cpp' --include='*.h' |
           grep -v '^src/native_host/' | grep -v '^src/app/HostManifests\.h:.*"native_host/HostManifest\.h"'); then
  report "a face uses the native host" "$found"
fi

if ((status == 0)); then echo "layer check: passed"; fi
exit $status
