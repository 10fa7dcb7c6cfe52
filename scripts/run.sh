#!/usr/bin/env bash
# Builds Voxtide, installs it into _install/ of the checkout, makes a demo
# virtual recorder card in _demo/card (once) and starts the program with it.
# Arguments are passed on to vxp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
prefix="$root/_install"

# A build tree of its own without the tests and benchmarks: only what is
# installed and started gets built.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=OFF >/dev/null
cmake --build build-run -j "$(nproc)"
cmake --install build-run >/dev/null
echo "run: installed into $prefix"

card="$root/_demo/card"
if [[ ! -d "$card" ]]; then
  mkdir -p "$root/_demo"
  "$prefix/bin/vxcard" demo "$card"
fi
export VOXTIDE_CARD="$card"
echo "run: demo recorder card at $card (VOXTIDE_CARD)"

# A machine without a sound card (a server, a virtual machine) has no ALSA
# "default" device; the program would refuse to start, so the demo plays to
# ALSA's "null" device there.
if [[ -z "${VOXTIDE_AUDIO_DEVICE:-}" ]] && { [[ ! -r /proc/asound/cards ]] || grep -q "no soundcards" /proc/asound/cards; }; then
  export VOXTIDE_AUDIO_DEVICE=null
  echo "run: no sound card found; sound goes to the ALSA \"null\" device"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "run: no display found; starting under Xvfb"
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$prefix/bin/vxp" "$@"
fi
exec "$prefix/bin/vxp" "$@"
