#!/usr/bin/env bash
# The README's pictures of the Windows program, as an operator sees it under Wine's X11
# driver: docs/windows-main-window.png (status panels on, a surface connected on the loop
# MIDI driver, the LJ stand-in online) and docs/windows-options-window.png. Runs on an
# Xvfb screen of 1280 x 900 in a fresh prefix with Wine's own desktop (Wine draws the
# window frames), the prefix's default fonts and 96 dpi; stops what it started by its id.
#   tools/wine/screenshots.sh [Windows build folder, default build-win]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$root/${1:-build-win}
wine=${TESSARO_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
cmake --build "$dir" --target tessaro tessaro-screenshots-win tessaro-loop-midi >/dev/null

scratch=$(mktemp -d)
xvfb_pid=""
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

for n in $(seq 90 140); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done

"$root/tools/wine/prefix.sh" "$WINEPREFIX"
export DISPLAY=$display
reg=$scratch/x11.reg
printf '%s\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Software\Wine\Drivers]' '"Graphics"="x11"' '' \
  '[HKEY_CURRENT_USER\Software\Wine\Explorer]' '"Desktop"="Default"' '' \
  '[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]' '"Default"="1280x900"' >"$reg"
"$wine" regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1
"$wineserver" -w
cp "$dir/tests/win32/winetessaroloop.drv" "$WINEPREFIX/drive_c/windows/system32/"

windows_path() { local p=$1; echo "Z:${p//\//\\}"; }
"$wine" "$dir/tools/tessaro-screenshots-win.exe" "$(windows_path "$dir/app/tessaro.exe")" \
  "$(windows_path "$scratch")"

# The BMP files (24-bit, top-down) as PNG files, with Python's standard library only.
for name in main-window options-window; do
  python3 - "$scratch/$name.bmp" "$root/docs/windows-$name.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
offset = struct.unpack_from('<I', data, 10)[0]
width, height = struct.unpack_from('<ii', data, 18)
top_down = height < 0
height = abs(height)
stride = (width * 3 + 3) & ~3
rows = []
for y in range(height):
    row = data[offset + (y if top_down else height - 1 - y) * stride:][:width * 3]
    rgb = bytearray(row)
    rgb[0::3], rgb[2::3] = row[2::3], row[0::3]
    rows.append(b'\0' + bytes(rgb))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
PY
  echo "wrote docs/windows-$name.png"
done
