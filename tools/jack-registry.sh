#!/usr/bin/env bash
# Clears JACK's server registry when no JACK server runs. The registry has room for eight
# servers and a server that was killed (a test that ends one with SIGKILL, an interrupted
# run) keeps its entry until a server of the same name starts again; the tests name their
# servers after their build or process, so stale entries would pile up across runs until no
# server can start ("Too many servers already active").
set -euo pipefail
if pgrep -x jackd >/dev/null || pgrep -x jackdbus >/dev/null; then
  exit 0  # a live server owns the registry: leave it
fi
shopt -s nullglob
rm -rf /dev/shm/jack-shm-registry /dev/shm/jack-[0-9]* /dev/shm/jack_sem.* /dev/shm/jack_db-*
