#!/usr/bin/env bash
# Runs a command against a private PipeWire sound server (pipewire, wireplumber and
# pipewire-pulse with a null sink "out", started by start-test-pipewire.sh), as today's desktops
# run it, then stops the server. The command's tests that start sound servers of their own start
# PipeWire's too (SPEAKER_TEST_PIPEWIRE). Exits with the command's status, or 77 (skipped) when
# PipeWire is not installed. Usage: on-test-pipewire.sh COMMAND [ARGUMENT...]
set -u
scripts=$(cd "$(dirname "$0")" && pwd)
if ! command -v pipewire-pulse >/dev/null; then
  echo "PipeWire is not installed: the sound tests against it are skipped" >&2
  exit 77
fi
dir=$(mktemp -d)
setsid bash "$scripts/start-test-pipewire.sh" "$dir/server" out &
server=$!
export PULSE_SERVER=unix:$dir/server/pulse/native
ready() { pactl info 2>/dev/null | grep -q "Default Sink: out"; }
for _ in $(seq 1 100); do
  ready && break
  sleep 0.1
done
if ! ready; then
  echo "the private PipeWire server did not start" >&2
  kill -- -"$server" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
status=0
SPEAKER_TEST_PIPEWIRE=$scripts/start-test-pipewire.sh "$@" || status=$?
# The server's whole process group; it ends by this signal, which is not the command's failure.
kill -- -"$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit "$status"
