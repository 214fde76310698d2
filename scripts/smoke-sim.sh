#!/usr/bin/env bash
# A short rehearsal of a build's staged program folder, on a copy, over the 08:00 bell of the
# shipped timetable: the main window must come up (the `start` event), nothing may fail (no
# `*.fail` event) and speaker-sim must end with status 0. Usage: smoke-sim.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: smoke-sim.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/program" "$work/program"
status=0
QT_QPA_PLATFORM=offscreen "$build/sim/speaker-sim" --folder "$work/program" \
  --from "2026-12-14 07:59:00" --to "2026-12-14 08:01:00" >"$work/trace.jsonl" || status=$?
if [ "$status" -ne 0 ] || ! grep -q '"ev": *"start"' "$work/trace.jsonl" ||
  grep -q '"ev": *"[a-z.]*\.fail"' "$work/trace.jsonl"; then
  echo "speaker-sim smoke test failed (status $status); its trace:" >&2
  cat "$work/trace.jsonl" >&2
  exit 1
fi
echo "speaker-sim smoke test passed: $(wc -l <"$work/trace.jsonl") events, status 0"
