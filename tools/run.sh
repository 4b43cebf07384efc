#!/usr/bin/env bash
# Builds Tessaro and starts it. When no LJ is running, the LJ stand-in is started with
# its window beside Tessaro, so the link shows "Online" and commands can be watched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh" build

ljsim_pid=""
runtime_dir=${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}
if [[ -x "$root/build/tools/tessaro-ljsim" ]] && ! "$root/build/tools/tessaro-ljsim" --probe >/dev/null 2>&1; then
  "$root/build/tools/tessaro-ljsim" --window &
  ljsim_pid=$!
fi
trap '[[ -n "$ljsim_pid" ]] && kill "$ljsim_pid" 2>/dev/null || true' EXIT
"$root/build/app/tessaro"
