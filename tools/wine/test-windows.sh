#!/usr/bin/env bash
# The Windows program, built and tested on this Debian machine:
#  1. static Qt and libjpeg for mingw-w64, built once per machine into a cache folder
#     outside the clone (tools/wine/build-qt.sh), reused afterwards;
#  2. tessaro.exe, the LJ stand-in and every test cross-built with mingw-w64;
#  3. the tests under Wine in a fresh headless prefix (the Qt ones on the offscreen platform);
#  4. the installer and the zip (cpack), and the installer end to end under Wine.
#   tools/wine/test-windows.sh [build folder, default build-win]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-build-win}
wine=${TESSARO_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
phase_start=$(date +%s)
phase() { # prints how long the phase before took
  local now
  now=$(date +%s)
  printf '  [windows] %-40s %4d s\n' "$1" $((now - phase_start))
  phase_start=$now
}

deps=$("$root/tools/wine/build-qt.sh")
phase "Qt and libjpeg for mingw ($(basename "$deps"))"

"$root/tools/build.sh" "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DTESSARO_WIN_DEPS="$deps" -DTESSARO_WITH_QT=ON -DTESSARO_WITH_RTMIDI=OFF \
  -DTESSARO_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Release
phase "cross-build"

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix
cleanup() {
  WINEPREFIX=$WINEPREFIX "$wineserver" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
"$root/tools/wine/prefix.sh" "$WINEPREFIX"
phase "wine prefix"
ctest --test-dir "$root/$dir" --output-on-failure --timeout 300 -j2
phase "tests under Wine"

(cd "$root/$dir" && cpack -C Release >/dev/null)
for f in "$root/$dir"/tessaro-*-win64.exe "$root/$dir"/tessaro-*-win64.zip; do
  echo "  $(basename "$f"): $(du -h "$f" | cut -f1)"
done
phase "installer and zip"
"$root/tools/wine/installer-e2e.sh" "$root/$dir"
phase "installer end to end"
