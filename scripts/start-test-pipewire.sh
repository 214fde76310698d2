#!/usr/bin/env bash
# A private PipeWire sound server for the audio tests, as today's desktops run it: pipewire,
# wireplumber and pipewire-pulse (PipeWire's PulseAudio server) with a private D-Bus session
# bus, all in RUNTIME_DIR, with a null sink SINK as the default sink (its monitor is then the
# default source), described "Null Output" as PulseAudio's null sink is. Its PulseAudio socket is RUNTIME_DIR/pulse/native.
#
# Stays in the foreground until it is ended; every process it starts is in its process group, so
# `kill -- -PGID` ends them all (start it with setsid). Exits non-zero when the server does not
# answer within 10 s. Usage: start-test-pipewire.sh RUNTIME_DIR [SINK]
set -u
dir=${1:?usage: start-test-pipewire.sh RUNTIME_DIR [SINK]}
sink=${2:-out}
for tool in pipewire wireplumber pipewire-pulse dbus-daemon pactl; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
mkdir -p "$dir" && chmod 700 "$dir" || exit 1
# What a server killed before left behind (sockets, locks) would stop the next one.
rm -rf "$dir/pulse" "$dir/bus" "$dir"/pipewire-0*

export XDG_RUNTIME_DIR=$dir HOME=$dir XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state
export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus
unset PULSE_SERVER PULSE_RUNTIME_PATH PULSE_STATE_PATH PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR DISPLAY WAYLAND_DISPLAY
log=$dir/server.log
: >"$log"

dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >>"$log" 2>&1 &
for _ in $(seq 1 50); do [ -S "$dir/bus" ] && break; sleep 0.1; done
pipewire >>"$log" 2>&1 &
for _ in $(seq 1 50); do [ -S "$dir/pipewire-0" ] && break; sleep 0.1; done
wireplumber >>"$log" 2>&1 &
pipewire-pulse >>"$log" 2>&1 &

export PULSE_SERVER=unix:$dir/pulse/native
# The sink can be made once the server answers and its session manager is up; until then the
# server may refuse it ("Not supported").
ready=0
for _ in $(seq 1 100); do
  if pactl info >/dev/null 2>&1 &&
    { pactl list short sinks | grep -q "	$sink	" ||
      pactl load-module module-null-sink sink_name="$sink" \
        "sink_properties='device.description=\"Null Output\"'" >/dev/null 2>&1; } &&
    pactl set-default-sink "$sink" 2>/dev/null; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ "$ready" -ne 1 ]; then
  echo "the private PipeWire server did not answer; its log:" >&2
  cat "$log" >&2
  kill 0
  exit 1
fi
wait
