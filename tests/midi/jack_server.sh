#!/usr/bin/env bash
# Starts or stops the private JACK server of the MIDI tests (dummy back end, no sound
# hardware, no realtime rights needed): jack_server.sh start|stop <server name> <state dir>
set -euo pipefail
action=$1 name=$2 dir=$3
pidfile="$dir/jackd-$name.pid"
log="$dir/jackd-$name.log"
mkdir -p "$dir"

case "$action" in
start)
  # A server left over from an interrupted run of this build goes first.
  if [[ -f "$pidfile" ]]; then kill "$(cat "$pidfile")" 2>/dev/null || true; rm -f "$pidfile"; fi
  # jackd may refuse to open while another server of this user is starting: try again.
  for attempt in 1 2 3; do
    JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -n "$name" -d dummy -r 48000 -p 1024 >"$log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 100); do
      if JACK_DEFAULT_SERVER="$name" jack_lsp >/dev/null 2>&1; then exit 0; fi
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
      sleep 0.1
    done
    kill "$(cat "$pidfile")" 2>/dev/null || true
    sleep 0.5
  done
  rm -f "$pidfile"
  echo "jackd did not start; its log:" >&2
  cat "$log" >&2
  exit 1
  ;;
stop)
  [[ -f "$pidfile" ]] || exit 0
  pid=$(cat "$pidfile")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$pidfile"
  ;;
esac
