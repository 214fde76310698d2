#!/usr/bin/env bash
# The real program as a native Wayland client, under a headless compositor (weston, whose
# headless screen is 1024x640 with a panel): it must start (its `start` event), stay up without
# the compositor ending it for a protocol error (as it does for a maximised window larger than
# the work area), and a second start must not start a second program (it shows its box
# "程序已经在运行中!" instead). Both are then ended. Usage: smoke-wayland.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: smoke-wayland.sh BUILD_DIR}")
command -v weston >/dev/null || { echo "weston is not installed" >&2; exit 1; }
work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -- "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "Wayland smoke test failed: $*" >&2
  for f in "$work"/*.log; do echo "--- $f" >&2; tail -20 "$f" >&2; done
  exit 1
}

export XDG_RUNTIME_DIR=$work
unset DISPLAY
setsid weston --backend=headless-backend.so --socket=wayland-test --idle-time=0 \
  >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/wayland-test" ] && break; sleep 0.1; done
[ -S "$work/wayland-test" ] || fail "weston did not start"

cp -r "$build/program" "$work/program"
rm -rf "$work/program/setinfo.ini" "$work/program/logs"
export WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland
"$work/program/speaker" >"$work/speaker.log" 2>&1 &
main=$!
pids+=("$main")
# How many programs started in the folder (their `start` events in the as-run logs).
started() { cat "$work"/program/logs/*.jsonl 2>/dev/null | grep -c '"ev":"start"' || true; }
for _ in $(seq 300); do [ "$(started)" -ge 1 ] && break; sleep 0.1; done
[ "$(started)" -ge 1 ] || fail "no start event"
# The compositor ends a client that asks for a size it refused at once; give it time to.
sleep 5
kill -0 "$main" 2>/dev/null || fail "the program ended under the compositor"
! grep -q "Protocol error\|xdg_surface geometry" "$work/speaker.log" || fail "protocol error"

# A second start: refused with its box, never a second program.
"$work/program/speaker" >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
sleep 5
[ "$(started)" -eq 1 ] || fail "a second program started"
kill -0 "$main" 2>/dev/null || fail "the first program ended at the second start"

kill "$second" "$main"
for pid in "$second" "$main"; do
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$pid" 2>/dev/null || fail "the program did not end"
done
echo "Wayland smoke test passed: the program started under weston, a second start was refused"
