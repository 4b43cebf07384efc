#!/usr/bin/env bash
# Makes docs/main-window.png, the README's picture of the main window, under a real X
# server: starts Xvfb (and the LJ stand-in when it is built), runs Tessaro from a scratch
# folder with its own settings (status panels on) and lets it save its own picture through
# the developer aid TESSARO_SCREENSHOT, then stops what it started by process id.
# The pictures of the "Control detail" tab and the LJ command list (docs/control-detail.png,
# docs/lj-commandlist.png), the "Fader Patch" tab (docs/fader-patch.png) and the DMX output
# view (docs/dmx-output.png) are drawn on the same display by the tool editor-screenshots.
#   tools/screenshot.sh [build folder, default build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${1:-build}
out=$root/docs/main-window.png
cmake --build "$build" --target tessaro editor-screenshots >/dev/null
[[ -f "$build/tools/ljsim/CMakeFiles" || -d "$build/tools/ljsim" ]] &&
  cmake --build "$build" --target tessaro-ljsim >/dev/null 2>&1 || true

scratch=$(mktemp -d)
xvfb_pid=""
ljsim_pid=""
cleanup() {
  [[ -n "$ljsim_pid" ]] && kill "$ljsim_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A display number nobody uses.
for n in $(seq 90 140); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
export DISPLAY=$display
unset QT_QPA_PLATFORM

ljsim=$(find "$build/tools" -maxdepth 3 -type f -name tessaro-ljsim -perm -u+x 2>/dev/null | head -1)
if [[ -n "$ljsim" ]]; then
  XDG_RUNTIME_DIR=$scratch "$ljsim" --window >/dev/null 2>&1 &
  ljsim_pid=$!
  sleep 1
fi

# The program reads its settings beside its executable.
cp "$build/app/tessaro" "$scratch/tessaro"
printf '[startup]\nload_last_device=0\n[view]\nview_showstatus=1\n' >"$scratch/Tessaro2_GeneralSetup.ini"
XDG_RUNTIME_DIR=$scratch TESSARO_SCREENSHOT=$out timeout 60 "$scratch/tessaro"
echo "wrote $out"
"$build/tools/editor-screenshots/editor-screenshots" "$root/docs"
