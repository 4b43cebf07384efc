#!/usr/bin/env bash
# The Windows installer end to end under Wine: installs tessaro-<version>-win64.exe silently
# into a fresh prefix, checks the start-menu entry and the uninstaller, runs the installed
# program against the LJ stand-in and a control surface on the loop MIDI driver
# (win32_installed_e2e_tests), then uninstalls silently.
#   tools/wine/installer-e2e.sh <Windows build folder, packed with cpack>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(cd "${1:?build folder}" && pwd)
wine=${TESSARO_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
installer=$(ls "$dir"/tessaro-*-win64.exe | head -1)

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
"$root/tools/wine/prefix.sh" "$WINEPREFIX"
fail() { echo "installer-e2e: $*" >&2; exit 1; }

drive_c=$WINEPREFIX/drive_c
target='C:\Program Files\Tessaro'
# /D= must come last and unquoted, as NSIS wants it.
"$wine" "Z:${installer//\//\\}" /S "/D=$target"
"$wineserver" -w
installed=$drive_c/Program\ Files/Tessaro
[[ -f "$installed/tessaro.exe" ]] || fail "no tessaro.exe in $installed"
[[ -f "$installed/Uninstall.exe" ]] || fail "no uninstaller in $installed"
link=$(find "$drive_c" -path '*Start Menu/Programs/Tessaro*' -iname 'Tessaro.lnk' | head -1)
[[ -n "$link" ]] || fail "no start-menu entry"
echo "installed: $(ls "$installed" | tr '\n' ' '); start menu: ${link#"$drive_c"/}"
# Nothing but the program: no DLL beside it.
if ls "$installed" | grep -qi '\.dll$'; then fail "DLLs beside the program"; fi

# The surface's driver goes into the prefix's system32, where Wine looks for the audio
# driver that the prefix names: nothing is added beside the program.
cp "$dir/tests/win32/winetessaroloop.drv" "$drive_c/windows/system32/"

TESSARO_INSTALLED_EXE="$target\\tessaro.exe" \
  "$wine" "$dir/tests/win32/win32_installed_e2e_tests.exe"

"$wine" "$target\\Uninstall.exe" /S
"$wineserver" -w
# The uninstaller copies itself away and runs from there: give it its moment.
for _ in $(seq 1 100); do
  [[ -e "$installed/tessaro.exe" ]] || break
  sleep 0.2
done
[[ ! -e "$installed/tessaro.exe" ]] || fail "the uninstaller left tessaro.exe"
[[ ! -e "$installed/Tessaro2_GeneralSetup.ini" ]] || fail "the uninstaller left the settings file"
echo "installer end to end: passed"
