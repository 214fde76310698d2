#!/usr/bin/env bash
# The Debian package as a school installs it: checked with lintian, desktop-file-validate and
# appstreamcli, installed with apt-get, then started by two ordinary users made for the test,
# each with a folder and a single-instance lock of their own, and an autostart entry written
# when asked. Changes the machine (a package and two users), so it runs in CI only, where
# .ci/run calls it; it removes both again at the end. Usage: test-package-install.sh DEB
set -uo pipefail
deb=$(realpath "${1:?usage: test-package-install.sh DEB}")
[ "$(id -u)" -eq 0 ] || { echo "test-package-install.sh must run as root" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive
passed=0
failed=0
check() {  # check NAME COMMAND...: runs the command, counts and reports it
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok: $name"
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
  fi
}

work=$(mktemp -d)
chmod 755 "$work"
users=(quillatest1 quillatest2)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for u in "${users[@]}"; do userdel -r "$u" >/dev/null 2>&1; done
  apt-get purge -y -q quilla >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# Errors fail. Warnings are shown; the README says which ones remain (none at present).
lintian_clean() {
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
  cat "$work/lintian.txt"
  ! grep -q '^E: ' "$work/lintian.txt"
}
check "lintian reports no error" lintian_clean

mkdir -p "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
check "desktop-file-validate" desktop-file-validate "$work"/unpacked/usr/share/applications/*.desktop
check "appstreamcli validate" appstreamcli validate --no-net \
  "$work"/unpacked/usr/share/metainfo/*.metainfo.xml

check "apt-get installs the package" apt-get install -y -q "$deb"
commands_installed() {
  local c
  for c in quilla quilla-audioconv quilla-sim; do
    [ -x "/usr/bin/$c" ] || { echo "no /usr/bin/$c"; return 1; }
  done
  man -w quilla-audioconv >/dev/null && man -w quilla-sim >/dev/null
}
check "commands quilla, quilla-audioconv, quilla-sim and their manual pages" commands_installed

# Starts the packaged program as USER, offscreen, and waits for its main window.
start_as() {
  local user=$1 home
  home=$(getent passwd "$user" | cut -d: -f6)
  local run="$work/run-$user"
  mkdir -p "$run" && chown "$user" "$run" && chmod 700 "$run"
  runuser -u "$user" -- env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin \
    XDG_RUNTIME_DIR="$run" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
    quilla >"$work/$user.out" 2>&1 &
  pids+=($!)
  local i
  for i in $(seq 150); do
    grep -qs '"ev":"start"' "$home"/.local/share/Quilla/logs/*.jsonl && return 0
    sleep 0.2
  done
  echo "quilla did not start for $user:"
  cat "$work/$user.out"
  return 1
}
for u in "${users[@]}"; do
  useradd --create-home --shell /bin/bash "$u" || { failed=$((failed + 1)); continue; }
  check "quilla starts for the ordinary user $u" start_as "$u"
done

own_folder() {
  local user=$1 home data
  home=$(getent passwd "$user" | cut -d: -f6)
  data=$home/.local/share/Quilla
  [ -f "$data/draft.dat" ] && [ -d "$data/books" ] && [ -d "$data/midfiles" ] || {
    ls -la "$data"
    return 1
  }
  [ "$(stat -c %U "$data/draft.dat")" = "$user" ] || return 1
  # The music played by hand is kept where the user sees it, and the music pages start there.
  [ -d "$home/Music/Quilla" ] && grep -q "^DefaultMusicPath=$home/Music/Quilla\$" "$data/setinfo.ini" ||
    { ls -la "$home"; cat "$data/setinfo.ini"; return 1; }
  # Its lock is in the user's own runtime folder, not shared with the other user.
  [ -f "$work/run-$user/Quilla.lock" ] || { ls -la "$work/run-$user"; return 1; }
}
for u in "${users[@]}"; do
  check "$u has a folder and a lock of their own" own_folder "$u"
done

# The package's folder stays untouched by its users.
check "nothing written into /usr/lib/quilla" \
  bash -c '! find /usr/lib/quilla -newer '"$deb"' -not -type d | grep -q .'

# The autostart entry asked for on the settings page (ticked, then saved), rehearsed by the
# user with quilla-sim on their own folder (a rehearsal writes it into a folder of its own).
autostart() {
  local user=${users[0]} home
  home=$(getent passwd "$user" | cut -d: -f6)
  runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
    LANG=C.UTF-8 quilla-sim --folder "$home/.local/share/Quilla" \
    --from "2026-12-14 07:59:00" --to "2026-12-14 07:59:05" \
    --set "07:59:01 CheckBox7=1" --do "07:59:02 SB_save1" >"$work/sim.jsonl" 2>&1 ||
    { cat "$work/sim.jsonl"; return 1; }
  grep -q '"ev":"autostart".*"on":true' "$work/sim.jsonl" || { cat "$work/sim.jsonl"; return 1; }
}
check "the autostart entry is written when asked" autostart

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
