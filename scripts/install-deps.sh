#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build git
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n qt6-httpserver-dev qt6-websockets-dev
  libsqlcipher-dev sqlcipher
  libsimpleini-dev
  libespeak-ng-dev espeak-ng
  libsndfile1-dev libpulse-dev pulseaudio pulseaudio-utils libebur128-dev ffmpeg
  libopencc-dev
  libxlsxwriter-dev
  libical-dev
  lame sox libsoxr-dev antiword docx2txt zip
  libgtest-dev libgmock-dev
  xvfb xauth xdotool twm fonts-noto-cjk
  pipewire pipewire-pulse wireplumber dbus-daemon
  weston qt6-wayland
  chromium chromium-driver python3-selenium faketime
  lintian appstream desktop-file-utils xdg-user-dirs man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
