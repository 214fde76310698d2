#!/usr/bin/env bash
# The pictures of the help: the real program rehearsed by speaker-sim on a private copy of the
# staged program folder (its initial database and sounds), its main window's pages and dialogs
# drawn offscreen on a 1024x768 screen into PNG files. The build runs it; it fails loudly when
# a picture cannot be made, so the help never ships with a missing picture.
# Offscreen rather than under an X server: Qt draws the same widgets in the same style with the
# same fonts (fontconfig finds the CJK fonts either way), with no server to start or to fail in
# a CI run as root without a display, the same pictures every time, in about a second. The
# window manager's frame is not drawn; it differs from one desktop to another anyway.
# Usage: screenshots.sh SPEAKER_SIM PROGRAM_DIR OUTPUT_DIR NAME...
#   NAME is a picture's file name (main-text.png, ...): each must be made.
# KEEP_SHOTS=1 keeps the private folder, its trace and every picture (named on stderr).
set -euo pipefail
sim=${1:?usage: screenshots.sh SPEAKER_SIM PROGRAM_DIR OUTPUT_DIR NAME...}
program=${2:?usage: screenshots.sh SPEAKER_SIM PROGRAM_DIR OUTPUT_DIR NAME...}
output=${3:?usage: screenshots.sh SPEAKER_SIM PROGRAM_DIR OUTPUT_DIR NAME...}
shift 3
wanted=("$@")

work=$(mktemp -d)
[ -n "${KEEP_SHOTS:-}" ] && echo "keeping $work" >&2
trap '[ -n "${KEEP_SHOTS:-}" ] || rm -rf "$work"' EXIT
# The database and the sounds the pages list; the staged folder itself is never written.
mkdir -p "$work/Quilla" "$work/shots"
cp "$program/draft.dat" "$work/Quilla/"
for sub in bells music mp3files; do
  if [ -d "$program/$sub" ]; then cp -r "$program/$sub" "$work/Quilla/$sub"; fi
done
# A 1024x768 screen for the offscreen platform: the main window is maximised on it.
cat >"$work/screen.json" <<'JSON'
{ "windowFrameMargins": false,
  "screens": [ { "name": "help", "x": 0, "y": 0, "width": 1024, "height": 768,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] }
JSON

# A Monday afternoon: the plan of 13:53:10 is being read over its background music (written to
# the as-run log, as the program does), the morning's bells are marked as passed.
day=2026-12-14
s="$work/shots"
status=0
QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" XDG_RUNTIME_DIR="$work" \
  ASAN_OPTIONS=detect_leaks=0 \
  "$sim" --folder "$work/Quilla" --from "$day 13:50:00" --to "$day 13:55:00" --log \
  --shot "13:54:01 f_speaker=$s/main-text.png" \
  --set "13:54:02 RzPageControl1=1" --set "13:54:02 RzPageControl2=0" --shot "13:54:02 f_speaker=$s/main-bells.png" \
  --set "13:54:03 RzPageControl1=2" --shot "13:54:03 f_speaker=$s/main-clock.png" \
  --set "13:54:04 RzPageControl1=3" --shot "13:54:04 f_speaker=$s/main-settings.png" \
  --set "13:54:05 RzPageControl1=0" \
  --do "13:54:06 SB_addrecord" --shot "13:54:06 fschreader=$s/plan-editor.png" \
  --do "13:54:07 SpeedButton6" --shot "13:54:07 Fscheduling=$s/timetable-editor.png" \
  --shot "13:54:08 Fschedul_add=$s/timetable-new.png" \
  --do "13:54:09 N_addentry" --shot "13:54:09 fschplaymp3=$s/timetable-entry.png" \
  --do "13:54:10 N_shifttimes" --shot "13:54:10 fchangtime=$s/today-shift.png" \
  --do "13:54:11 N_tempedit" --shot "13:54:11 ftmptime=$s/today-edit.png" \
  --shot "13:54:12 Frecunit1=$s/recorder.png" \
  --shot "13:54:13 Fdelaytime=$s/speech-settings.png" \
  --shot "13:54:14 Fmodifytelltime=$s/clock-edit.png" \
  --shot "13:54:15 faddholiday=$s/holiday-add.png" \
  --shot "13:54:16 f_sch=$s/task.png" \
  --shot "13:54:17 Fasrunlog=$s/asrun-log.png" \
  --shot "13:54:18 Fpreview=$s/preview.png" \
  --shot "13:54:19 f_password=$s/password.png" \
  --shot "13:54:20 Fcycleread=$s/loop-range.png" \
  --shot "13:54:21 f_about=$s/about.png" \
  >"$work/trace.jsonl" 2>"$work/stderr.txt" || status=$?

missing=()
for name in "${wanted[@]}"; do
  if [ ! -s "$s/$name" ]; then missing+=("$name"); fi
done
if [ "$status" -ne 0 ] || [ "${#missing[@]}" -ne 0 ] ||
  grep '"ev":"shot"' "$work/trace.jsonl" | grep -q '"error":'; then
  echo "screenshots.sh: the help's pictures could not be made (speaker-sim status $status;" \
    "missing: ${missing[*]:-none}). Its trace and errors:" >&2
  grep '"ev":"shot"' "$work/trace.jsonl" >&2 || true
  tail -20 "$work/stderr.txt" >&2 || true
  exit 1
fi
mkdir -p "$output"
for name in "${wanted[@]}"; do cp "$s/$name" "$output/$name"; done
