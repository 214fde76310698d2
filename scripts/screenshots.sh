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

# A Monday morning of a school week: today's plans and bells are listed.
day=2026-12-14
s="$work/shots"
status=0
QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" XDG_RUNTIME_DIR="$work" \
  ASAN_OPTIONS=detect_leaks=0 \
  "$sim" --folder "$work/Quilla" --from "$day 08:20:00" --to "$day 08:21:00" \
  --shot "08:20:01 f_speaker=$s/main-text.png" \
  --set "08:20:02 RzPageControl1=1" --shot "08:20:02 f_speaker=$s/main-bells.png" \
  --set "08:20:03 RzPageControl1=2" --shot "08:20:03 f_speaker=$s/main-clock.png" \
  --set "08:20:04 RzPageControl1=3" --shot "08:20:04 f_speaker=$s/main-settings.png" \
  --set "08:20:05 RzPageControl1=0" \
  --do "08:20:06 SB_addrecord" --shot "08:20:06 fschreader=$s/plan-editor.png" \
  --do "08:20:07 SpeedButton6" --shot "08:20:07 Fscheduling=$s/timetable-editor.png" \
  --shot "08:20:08 Fschedul_add=$s/timetable-new.png" \
  --do "08:20:09 N_addentry" --shot "08:20:09 fschplaymp3=$s/timetable-entry.png" \
  --do "08:20:10 N_shifttimes" --shot "08:20:10 fchangtime=$s/today-shift.png" \
  --do "08:20:11 N_tempedit" --shot "08:20:11 ftmptime=$s/today-edit.png" \
  --shot "08:20:12 Frecunit1=$s/recorder.png" \
  --shot "08:20:13 Fdelaytime=$s/speech-settings.png" \
  --shot "08:20:14 Fmodifytelltime=$s/clock-edit.png" \
  --shot "08:20:15 faddholiday=$s/holiday-add.png" \
  --shot "08:20:16 f_sch=$s/task.png" \
  --shot "08:20:17 Fasrunlog=$s/asrun-log.png" \
  --shot "08:20:18 Fpreview=$s/preview.png" \
  --shot "08:20:19 f_password=$s/password.png" \
  --shot "08:20:20 Fcycleread=$s/loop-range.png" \
  --shot "08:20:21 f_about=$s/about.png" \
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
