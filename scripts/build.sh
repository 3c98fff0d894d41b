#!/usr/bin/env bash
# Configures and builds one variant of the project, showing the build's
# progress and, on failure, the compiler's errors.
#   scripts/build.sh [release|asan|fuzz] [--target NAME]... [extra cmake arguments...]
# Without --target everything is built; with it, only the named targets.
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

targets=()
while (($# > 0)); do
  if [[ $1 == --target ]]; then
    targets+=(--target "${2:?--target needs a name}")
    shift 2
  else
    args+=("$1")
    shift
  fi
done

# A compiler cache, where one is installed, makes rebuilds and further
# checkouts of the same sources quick; the build does not need one.
if command -v ccache >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi

echo "build: $variant in $root/$dir"
cmake -S "$root" -B "$root/$dir" -G Ninja -DKORVANE_WERROR=ON --log-level=WARNING "${args[@]}"
cmake --build "$root/$dir" -j "$jobs" "${targets[@]}"
