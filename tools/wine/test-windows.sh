#!/usr/bin/env bash
# Cross-builds the core, the Windows platform layer and their tests with mingw-w64 and runs
# the tests under Wine, in a fresh headless Wine prefix booted once for the whole run.
#   tools/wine/test-windows.sh [build folder, default build-win]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-build-win}
wine=${TESSARO_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver

"$root/tools/build.sh" "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DTESSARO_WITH_QT=OFF -DTESSARO_WITH_RTMIDI=OFF -DCMAKE_BUILD_TYPE=Release

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix
cleanup() {
  WINEPREFIX=$WINEPREFIX "$wineserver" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
started=$(date +%s)
"$root/tools/wine/prefix.sh" "$WINEPREFIX"
echo "wine prefix ready in $(($(date +%s) - started)) s"
ctest --test-dir "$root/$dir" --output-on-failure --timeout 300 -j2
