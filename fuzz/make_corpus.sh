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

cmake --build "$build" -j "$jobs" --target fuzz_make_seeds vxdssmake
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
# File lists as file managers offer them (drop_data): one byte of flags for the
# formats present (1 URI list, 2 GNOME form, 4 KDE form, 8 Preferred DropEffect), then each present
# format as a 16-bit little-endian length and its bytes.
segment() { printf "\\x$(printf %02x $((${#1} & 255)))\\x$(printf %02x $((${#1} >> 8)))"; printf '%s' "$1"; }
drop=$corpus/drop_data
mkdir -p "$drop"
urls=(file:///home/user/Dictations/VX_A0001.wav file:///home/user/Dictations/memo%20one.WAV
      file:///tmp/notes.txt file:///tmp/x.dss)
crlf=""
for url in "${urls[@]}"; do crlf+="$url"$'\r\n'; done
lf=$(printf '%s\n' "${urls[@]}")  # the last newline goes with the $(...)
{ printf '\x03'; segment "$crlf"; segment "copy"$'\n'"$lf"; } >"$drop/gnome_copy"
{ printf '\x03'; segment "$crlf"; segment "cut"$'\n'"$lf"; } >"$drop/gnome_cut"
{ printf '\x05'; segment "$crlf"; segment "1"; } >"$drop/kde_cut"
{ printf '\x01'; segment "# comment"$'\r\n'"${urls[0]}"$'\r\n'"http://example.invalid/a.wav"$'\r\n'; } >"$drop/uri_only"
{ printf '\x02'; segment "copy"$'\n'"${urls[1]}"; } >"$drop/gnome_only"
{ printf '\x09'; segment "$crlf"; printf '\x04\x00\x02\x00\x00\x00'; } >"$drop/drop_effect_move"
# The player opens every kind of file the others read.
mkdir -p "$corpus/playback_file"
cp "$corpus"/riff_reader/voice-*.wav "$corpus"/card_audio/* "$corpus"/wave_probe/* "$corpus/playback_file/"
# .dss files from our container writer: seeded SP frames, G.723.1 frames from
# ffmpeg's encoder, and a file cut inside a block.
dss=$corpus/dss_file
mkdir -p "$dss"
"$build/bin/vxdssmake" sp "$dss/sp_24frames.dss" --frames 24 --seed 3 --author FUZZ --comment seed >/dev/null
head -c 1100 "$dss/sp_24frames.dss" >"$dss/sp_cut.dss"
if command -v ffmpeg >/dev/null; then
  ffmpeg -nostdin -v error -y -i "$sox_src" -ar 8000 -ac 1 -c:a g723_1 -b:a 6300 -f g723_1 "$work/lp.g723"
  head -c 240 "$work/lp.g723" >"$work/lp10.g723"
  "$build/bin/vxdssmake" lp "$dss/lp_10frames.dss" --g723 "$work/lp10.g723" >/dev/null
fi
du -sh "$corpus"/*
