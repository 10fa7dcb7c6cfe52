#!/usr/bin/env bash
# Installs the Debian 12 packages Voxtide builds, runs and tests with.
# Quick when everything is already there: apt-get is only called for what is missing.
#   scripts/install-deps.sh          build, run and test dependencies
#   scripts/install-deps.sh --bench  also the peers the benchmarks compare against (sox, ffmpeg, aplay)
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev libqt6dbus6 libgl-dev
  libasound2-dev libsndfile1-dev
  fonts-noto-cjk
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(sox ffmpeg alsa-utils)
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
