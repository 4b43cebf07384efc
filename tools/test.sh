#!/usr/bin/env bash
# Builds and runs every test. Installs what it needs first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
cd "$root"
export QT_QPA_PLATFORM=offscreen

echo "== build and test =="
tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure --timeout 300 -j2

echo "== MIDI tests under ThreadSanitizer =="
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_TSAN=ON -DTESSARO_WITH_QT=OFF >/dev/null
cmake --build build-tsan --parallel "$(nproc)" --target midi_tests midi_jack_tests
ctest --test-dir build-tsan -L midi --output-on-failure --timeout 300 -j2

if [[ -x /usr/lib/wine/wine64 ]] && command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "== Windows build, tests under Wine =="
  tools/wine/test-windows.sh build-win
fi
