#!/usr/bin/env bash
# Builds the Debian package from the build folder $1 into a temporary folder and checks that
# it carries the programs, the initial files, the launcher and the icon, and names its
# dependencies.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# gzip instead of the package's xz: the same contents, built in a third of the time.
cpack --config "$build/CPackConfig.cmake" -B "$out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
  -D CPACK_OUTPUT_FILE_PREFIX="$out" >/dev/null
deb=$(ls "$out"/quilla_*_amd64.deb)
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/lib/quilla/speaker ./usr/lib/quilla/audioconv ./usr/lib/quilla/speaker-sim \
            ./usr/lib/quilla/initial/draft.dat ./usr/lib/quilla/initial/speaker.html \
            ./usr/lib/quilla/initial/bells/shangke.wav ./usr/share/applications/quilla.desktop \
            ./usr/share/icons/hicolor/scalable/apps/quilla.svg \
            ./usr/share/metainfo/example.quilla.Quilla.metainfo.xml ./usr/share/doc/quilla/copyright \
            ./usr/share/man/man1/quilla.1.gz ./usr/share/man/man1/quilla-audioconv.1.gz \
            ./usr/share/man/man1/quilla-sim.1.gz; do
  grep -q -- " $path\$" <<<"$contents" || { echo "missing in the package: $path"; exit 1; }
done
# The commands carry the package's name; the program folder keeps its own names.
for pair in quilla=speaker quilla-audioconv=audioconv quilla-sim=speaker-sim; do
  grep -q -- " ./usr/bin/${pair%%=*} -> ../lib/quilla/${pair#*=}\$" <<<"$contents" ||
    { echo "missing link: /usr/bin/${pair%%=*}"; exit 1; }
done
! grep -q -- " ./usr/bin/speaker" <<<"$contents" || { echo "a generic name in /usr/bin"; exit 1; }
grep -q -- "-rwxr-xr-x .* ./usr/lib/quilla/speaker\$" <<<"$contents" ||
  { echo "speaker is not executable"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libsqlcipher0 libespeak-ng1 libsndfile1 libpulse0 lame qt6-qpa-plugins; do
  grep -qw -- "$p" <<<"$depends" || { echo "Depends lacks $p: $depends"; exit 1; }
done
# The packaged program keeps its files in the user's folder, filled from the initial files.
root="$out/root"
dpkg-deb -x "$deb" "$root"
mkdir -p "$out/home" "$out/run"
chmod 700 "$out/run"
HOME="$out/home" XDG_RUNTIME_DIR="$out/run" XDG_DATA_HOME="" QT_QPA_PLATFORM=offscreen \
  "$root/usr/lib/quilla/speaker" >/dev/null 2>&1 &
pid=$!
user="$out/home/.local/share/Quilla"
for _ in $(seq 100); do
  grep -qs '"ev":"start"' "$user"/logs/*.jsonl && break
  sleep 0.2
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
grep -qs "\"folder\":\"$user/\"" "$user"/logs/*.jsonl ||
  { echo "the packaged program did not start in $user"; exit 1; }
[ -f "$user/draft.dat" ] || { echo "draft.dat was not copied"; exit 1; }
[ -d "$user/books" ] && [ -d "$user/midfiles" ] || { echo "books and midfiles were not made"; exit 1; }
cmp "$root/usr/lib/quilla/initial/bells/shangke.wav" "$user/bells/shangke.wav"
[ ! -e "$root/usr/lib/quilla/setinfo.ini" ] || { echo "the program wrote into its package"; exit 1; }
echo "ok: $(basename "$deb"), $(stat -c %s "$deb") bytes"
