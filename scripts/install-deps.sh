#!/usr/bin/env bash
# Installs the Debian packages the project needs: to build and run the programs, or with
# --tests also everything the test script uses (sound servers, a compositor, a browser, the
# package checkers). Idempotent: packages already present are left alone.
# Usage: install-deps.sh [--tests]
set -euo pipefail

# Building and running. No sound server: a desktop has its own (PipeWire or PulseAudio), and
# installing the other one beside it would compete for the same socket at the next login.
packages=(
  build-essential cmake pkg-config ninja-build git mold
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n qt6-httpserver-dev qt6-websockets-dev
  libsqlcipher-dev
  libsimpleini-dev
  libespeak-ng-dev espeak-ng
  libsndfile1-dev libpulse-dev libsoxr-dev
  libopencc-dev
  libxlsxwriter-dev
  libical-dev
  lame antiword docx2txt
  fonts-noto-cjk qt6-wayland xdg-user-dirs
  # Configuring the build also configures its tests and their loudness reference.
  libgtest-dev libgmock-dev libebur128-dev
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(
    sqlcipher ffmpeg sox zip
    pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon
    xvfb xauth xdotool twm weston
    chromium chromium-driver python3-selenium faketime
    lintian appstream desktop-file-utils man-db
  )
fi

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
