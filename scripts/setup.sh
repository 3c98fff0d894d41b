#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the project needs.
# Idempotent: packages already present are left alone; missing ones are named, then installed.
set -euo pipefail

packages=(
  cmake make g++ ninja-build pkg-config
  libpugixml-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev libgl-dev
  fonts-dejavu-core
  clang libclang-rt-14-dev clang-format
  desktop-file-utils
  chromium firefox-esr
)
# Node.js drives the browsers in the extension's tests; a node already on the
# machine is used as it is.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then packages+=(nodejs npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "setup: all build packages are present"
else
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# puppeteer-core for the browser tests, at the version the lock file pins;
# installed again only when the lock file changed.
root=$(cd "$(dirname "$0")/.." && pwd)
browser_tests=$root/tests/browser
if [[ ! -f $browser_tests/node_modules/.package-lock.json ||
      $browser_tests/package-lock.json -nt $browser_tests/node_modules/.package-lock.json ]]; then
  echo "setup: installing the browser tests' npm packages"
  (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
