#!/usr/bin/env bash
# The real program as a native Wayland client, under a headless compositor (weston, whose
# headless screen is 1024x640 with a panel): it must start (its `start` event), stay up without
# the compositor ending it for a protocol error (as it does for a maximised window larger than
# the work area), and a second start must not start a second program (it shows its box
# "程序已经在运行中!" instead). Both are then ended. Then a rehearsal on the real clock under the
# same compositor opens a dialog, sees the clock move on and ends by the exit command.
# Usage: smoke-wayland.sh BUILD_DIR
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

# The rehearsal program on the real clock under the same compositor: a dialog is shown, the
# clock's seconds move on, and the exit command ends the process long before the rehearsal's
# end.
cp -r "$build/program" "$work/rehearsed"
rm -rf "$work/rehearsed/setinfo.ini" "$work/rehearsed/logs"
at() { date -d "@$(($(date +%s) + $1))" '+%Y-%m-%d %H:%M:%S'; }
begun=$(date +%s)
status=0
timeout 120 "$build/sim/speaker-sim" --folder "$work/rehearsed" --real --desktop --to "$(at 90)" \
  --shot "$(at 4) LED3=$work/seconds-1.png" --do "$(at 4) N64" \
  --shot "$(at 6) LED3=$work/seconds-2.png" --shot "$(at 6) Fmodifytelltime=$work/dialog.png" \
  --do "$(at 7) SB_close" >"$work/trace.jsonl" 2>"$work/sim.log" || status=$?
took=$(($(date +%s) - begun))
[ "$status" -eq 0 ] || fail "the rehearsal ended with status $status"
! grep -q "Protocol error\|xdg_surface geometry" "$work/sim.log" || fail "protocol error in the rehearsal"
grep -q '"ev":"start".*"platform":"wayland"' "$work/trace.jsonl" ||
  fail "the rehearsal did not run on Wayland: $(grep '"start"' "$work/trace.jsonl")"
grep -q '"ev":"shot".*"name":"Fmodifytelltime".*"width":[1-9]' "$work/trace.jsonl" ||
  fail "no dialog was shown: $(grep '"shot"' "$work/trace.jsonl")"
[ -s "$work/seconds-1.png" ] && [ -s "$work/seconds-2.png" ] || fail "the clock was not drawn"
! cmp -s "$work/seconds-1.png" "$work/seconds-2.png" || fail "the clock's seconds did not move"
grep -q '"ev":"exit"' "$work/trace.jsonl" || fail "no exit event"
[ "$took" -lt 60 ] || fail "the exit command did not end the program ($took s)"
echo "Wayland smoke test passed: the program started under weston, a second start was refused," \
  "a rehearsal on the real clock showed a dialog, its clock moved on and its exit ended it"
