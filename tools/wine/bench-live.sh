#!/usr/bin/env bash
# The Windows program's live path measured under Wine (bench/wine, run on request): builds
# the Windows program with its benchmarks, makes a fresh headless prefix whose system32
# holds the loop MIDI driver (so that tessaro.exe and the bare program both find it), and
# runs wine_live_bench, which prints the ratios to the bare winmm program.
#   tools/wine/bench-live.sh [build folder, default build-win]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-build-win}
wine=${TESSARO_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver

deps=$("$root/tools/wine/build-qt.sh")
"$root/tools/build.sh" "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DTESSARO_WIN_DEPS="$deps" -DTESSARO_WITH_QT=ON -DTESSARO_WITH_RTMIDI=OFF \
  -DTESSARO_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
"$root/tools/wine/prefix.sh" "$WINEPREFIX"
cp "$root/$dir/tests/win32/winetessaroloop.drv" "$WINEPREFIX/drive_c/windows/system32/"
"$wine" "$root/$dir/bench/wine/wine_live_bench.exe"
