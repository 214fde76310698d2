#!/usr/bin/env bash
# The real clock stepped from outside, as NTP or a person setting the clock does: the
# rehearsal program runs on the real clock (--real) under libfaketime, whose offset is read
# from a file while it runs (the monotonic clock is left alone, as a real step leaves it). The
# wall clock is put 20 s ahead; the program must notice the step (`clock.jump`, 20 s) and end
# at its `--to`, read on the stepped clock. Usage: smoke-faketime.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: smoke-faketime.sh BUILD_DIR}")
library=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
[ -n "$library" ] || { echo "libfaketime is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "real clock step test failed: $*" >&2
  cat "$work/trace.jsonl" "$work/sim.log" >&2
  exit 1
}
cp -r "$build/program" "$work/program"
echo "+0" >"$work/offset"
to=$(date -d "@$(($(date +%s) + 40))" '+%Y-%m-%d %H:%M:%S')
begun=$(date +%s)
LD_PRELOAD=$library FAKETIME_TIMESTAMP_FILE=$work/offset FAKETIME_NO_CACHE=1 \
  FAKETIME_DONT_FAKE_MONOTONIC=1 QT_QPA_PLATFORM=offscreen \
  timeout 120 "$build/sim/speaker-sim" --folder "$work/program" --real --to "$to" \
  >"$work/trace.jsonl" 2>"$work/sim.log" &
sim=$!
for _ in $(seq 300); do grep -qs '"ev":"start"' "$work/trace.jsonl" && break; sleep 0.1; done
grep -qs '"ev":"start"' "$work/trace.jsonl" || fail "no start event"
sleep 2
echo "+20" >"$work/offset"
status=0
wait "$sim" || status=$?
took=$(($(date +%s) - begun))
[ "$status" -eq 0 ] || fail "the rehearsal ended with status $status"
jump=$(grep -o '"ev":"clock.jump"[^}]*' "$work/trace.jsonl" | grep -o '"seconds":-\?[0-9.]*' |
  head -1 | cut -d: -f2)
[ -n "$jump" ] || fail "the step was not noticed"
[ "${jump%.*}" -ge 19 ] && [ "${jump%.*}" -le 21 ] || fail "a step of $jump s instead of 20 s"
# 40 s on the stepped clock are 20 s of real time; the end must follow the wall clock.
[ "$took" -lt 35 ] || fail "the rehearsal ended after $took s: its end did not follow the step"
echo "real clock step test passed: a step of $jump s noticed, the rehearsal ended after $took s"
