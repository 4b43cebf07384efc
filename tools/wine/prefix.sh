#!/usr/bin/env bash
# Makes a Wine prefix fit for headless tests: tools/wine/prefix.sh <prefix folder>
# Boots it once and selects the null graphics driver, so that windows and window messages
# work without an X display, and no audio driver, so that the MIDI functions find no port
# whatever the machine has. Safe to call from parallel tests.
set -euo pipefail
prefix=$1
wine=${TESSARO_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[[ -f "$prefix/.tessaro-ready" ]] && exit 0

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
"$wine" wineboot -i >/dev/null 2>&1
reg=$(mktemp --suffix=.reg)
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\n"Graphics"="null"\n"Audio"=""\n' >"$reg"
"$wine" regedit /S "$reg" >/dev/null 2>&1
rm -f "$reg"
"$wineserver" -w
grep -q '"Graphics"="null"' "$prefix/user.reg" || { echo "wine prefix $prefix: null driver not set" >&2; exit 1; }
touch "$prefix/.tessaro-ready"
