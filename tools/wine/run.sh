#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests: tools/wine/run.sh <default prefix> <exe> [args]
# WINEPREFIX, when set, wins over the default; the prefix is made on first use.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$1}
shift
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
"$here/prefix.sh" "$WINEPREFIX"
exec "${TESSARO_WINE:-/usr/lib/wine/wine64}" "$@"
