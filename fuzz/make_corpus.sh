#!/usr/bin/env bash
# Makes the seed corpora in fuzz/corpus/<target>/ from the project's own writers
# (fuzz_make_seeds) and, where installed, from sox and ffmpeg. The seeds are kept
# in the repository; run this again when a format changes.
#   fuzz/make_corpus.sh [BUILD_DIR]     (default: build; fuzz_make_seeds is built there)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
corpus=$root/fuzz/corpus
jobs=${VX_JOBS:-$(nproc)}

cmake --build "$build" -j "$jobs" --target fuzz_make_seeds
rm -rf "$corpus"
"$build/bin/fuzz_make_seeds" "$corpus"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A short speech-like source for the outside encoders.
sox_src=$corpus/card_audio/pcm16-8k.wav
if command -v sox >/dev/null; then
  sox "$sox_src" -r 44100 -b 16 "$corpus/card_audio/sox-pcm16-44k.wav"
  sox "$sox_src" -e floating-point -b 32 -r 22050 "$corpus/card_audio/sox-float-22k.wav"
  sox "$sox_src" -e ima-adpcm "$corpus/card_audio/sox-ima-adpcm.wav"
  sox "$sox_src" -e signed -b 24 -c 2 "$corpus/card_audio/sox-pcm24-stereo.wav"
  sox "$sox_src" -e u-law "$corpus/wave_probe/sox-ulaw.wav"
  sox "$sox_src" -e ms-adpcm "$corpus/wave_probe/sox-ms-adpcm.wav"
else
  echo "make_corpus: sox not installed, no sox seeds"
fi
if command -v ffmpeg >/dev/null; then
  ffmpeg -loglevel error -y -i "$sox_src" -c:a pcm_s16le -ar 16000 -write_bext 1 -rf64 auto \
    "$corpus/card_audio/ffmpeg-pcm16-16k.wav"
  ffmpeg -loglevel error -y -i "$sox_src" -c:a adpcm_ima_wav "$corpus/wave_probe/ffmpeg-ima-adpcm.wav"
  ffmpeg -loglevel error -y -i "$sox_src" -c:a pcm_f32le -metadata title=memo "$corpus/wave_probe/ffmpeg-float-list.wav"
else
  echo "make_corpus: ffmpeg not installed, no ffmpeg seeds"
fi
du -sh "$corpus"/*
