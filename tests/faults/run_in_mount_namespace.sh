#!/bin/sh
# Runs a test program in a private user and mount namespace (`unshare -rm`), where it may
# mount small file systems of its own without real privileges. Where unshare is missing or
# refused, the program runs as it is and its tests skip with the reason.
if command -v unshare >/dev/null 2>&1 && unshare -rm true 2>/dev/null; then
  exec unshare -rm "$@"
fi
echo "unshare -rm is not available here: the file system faults are skipped" >&2
exec "$@"
