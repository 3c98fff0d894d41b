#!/usr/bin/env bash
# Configures and builds one variant of the project.
#   scripts/build.sh [release|asan|fuzz] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
variant=${1:-release}
shift || true
jobs=${KORVANE_JOBS:-$(nproc)}

case "$variant" in
  release) dir=build; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan) dir=build-asan; args=(-DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON) ;;
  fuzz) dir=build-fuzz; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON -DKORVANE_GUI=OFF
                             -DKORVANE_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown variant: $variant (release, asan or fuzz)" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$root/$dir" -G Ninja -DKORVANE_WERROR=ON "${args[@]}" "$@" >/dev/null
cmake --build "$root/$dir" -j "$jobs"
echo "$root/$dir"
