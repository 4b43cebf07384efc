#!/usr/bin/env bash
# Makes a Wine prefix fit for headless tests: tools/wine/prefix.sh <prefix folder>
# Boots it once and selects the null graphics driver, so that windows and window messages
# work without an X display, and as the only audio driver the tests' loop MIDI driver
# (winetessaroloop.drv, tools/loop-midi-win), so that the MIDI functions find the loop's
# ports only, whatever the machine has, and those only in a process whose environment
# names the loop's far end. Wine finds the driver beside the program or in the
# prefix's system32. Safe to call from parallel tests.
set -euo pipefail
prefix=$1
wine=${TESSARO_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[[ -f "$prefix/.tessaro-ready" ]] && grep -q '"Audio"="tessaroloop"' "$prefix/user.reg" && exit 0

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
"$wine" wineboot -i >/dev/null 2>&1
reg=$(mktemp --suffix=.reg)
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\n"Graphics"="null"\n"Audio"="tessaroloop"\n' >"$reg"
"$wine" regedit /S "$reg" >/dev/null 2>&1
rm -f "$reg"
"$wineserver" -w
if ! grep -q '"Graphics"="null"' "$prefix/user.reg" || ! grep -q '"Audio"="tessaroloop"' "$prefix/user.reg"; then
  echo "wine prefix $prefix: drivers not set" >&2
  exit 1
fi
touch "$prefix/.tessaro-ready"
