#!/usr/bin/env bash
# Installs the Debian 12 packages Voxtide builds, runs and tests with.
# Quick when everything is already there: apt-get is only called for what is missing.
#   scripts/install-deps.sh          build, run and test dependencies
#   scripts/install-deps.sh --bench  also what the benchmarks compare against or measure with
#                                    (sox, ffmpeg, aplay, strace, xwininfo)
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev libqt6dbus6 libgl-dev qt6-translations-l10n
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libasound2-dev libsndfile1-dev libsoundtouch-dev libevdev-dev
  libavformat-dev libavcodec-dev libavutil-dev
  fonts-noto-cjk
  espeak-ng ffmpeg
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth openbox xdotool x11-apps x11-utils libxcb1-dev at-spi2-core
  ccache
  dpkg-dev lintian desktop-file-utils appstream dbus-daemon playerctl
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(sox ffmpeg alsa-utils strace x11-utils)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
