#!/usr/bin/env bash
# Makes a benchmark corpus: N files per format (MP3, WAV, FLAC, M4A), each with the ten tags
# and a 500x500 JPEG cover, under DIR. Usage: bench/make_corpus.sh DIR [N]
# With --songs N DIR the files are song-length instead (4 minutes of pink noise, so that
# FLAC, ALAC and WAV have the size of real music): MP3 at 192 kbit/s, FLAC, ALAC M4A with
# its index after the audio, AAC M4A with its index first, and PCM WAV, N of each.
# A big list quickly: bench/make_corpus.sh --from SRC DIR COUNT puts COUNT files under DIR,
# the audio files of SRC again and again in subfolders r0, r1, ... (hard links where the file
# system allows, copies otherwise).
set -euo pipefail
if [[ ${1:-} == --from ]]; then
  src=${2:?}; dir=${3:?}; count=${4:?}
  mapfile -d '' files < <(find "$src" -maxdepth 1 -type f \( -iname '*.mp3' -o -iname '*.wav' \
                            -o -iname '*.flac' -o -iname '*.m4a' \) -print0 | sort -z)
  (( ${#files[@]} > 0 )) || { echo "no audio files in $src" >&2; exit 1; }
  for ((r = 0, left = count; left > 0; r++, left -= ${#files[@]})); do
    mkdir -p "$dir/r$r"
    take=$(( left < ${#files[@]} ? left : ${#files[@]} ))
    printf '%s\0' "${files[@]:0:take}" | xargs -0 cp -l -t "$dir/r$r" 2>/dev/null ||
      printf '%s\0' "${files[@]:0:take}" | xargs -0 cp -t "$dir/r$r"
  done
  echo "made $count files in $dir"
  exit 0
fi
seconds=1
if [ "${1:-}" = "--songs" ]; then
  n=${2:?usage: make_corpus.sh --songs N DIR}
  dir=${3:?usage: make_corpus.sh --songs N DIR}
  seconds=240
else
  dir=${1:?usage: make_corpus.sh DIR [N]}
  n=${2:-500}
fi
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FF="ffmpeg -hide_banner -loglevel error -y"
if [ "$seconds" = 1 ]; then
  SINE="-f lavfi -i sine=frequency=440:duration=1"
else
  SINE="-f lavfi -i anoisesrc=color=pink:amplitude=0.25:duration=$seconds"
fi
TAGS=(-metadata album_artist="Bench Band" -metadata artist="Bench Artist"
      -metadata album="Bench Album" -metadata disc="1" -metadata track="1"
      -metadata title="Bench Title" -metadata date="2024" -metadata genre="Pop"
      -metadata composer="Bench Composer" -metadata comment="Bench comment")

$FF -f lavfi -i "testsrc=size=500x500:rate=1" -frames:v 1 -q:v 4 "$work/cover.jpg"
$FF $SINE -i "$work/cover.jpg" -map 0 -map 1 -ac 2 -ar 44100 -c:a libmp3lame -b:a 192k \
    -c:v copy -id3v2_version 3 "${TAGS[@]}" "$work/base.mp3"
$FF $SINE -i "$work/cover.jpg" -map 0 -map 1 -ac 2 -ar 44100 -c:a flac -c:v copy \
    -disposition:v attached_pic "${TAGS[@]}" "$work/base.flac"
$FF $SINE -i "$work/cover.jpg" -map 0 -map 1 -ac 2 -ar 44100 -c:a aac -b:a 128k -c:v copy \
    -disposition:v attached_pic "${TAGS[@]}" "$work/base.m4a"
if [ "$seconds" != 1 ]; then
  $FF $SINE -i "$work/cover.jpg" -map 0 -map 1 -ac 2 -ar 44100 -c:a alac -c:v copy \
      -disposition:v attached_pic "${TAGS[@]}" "$work/alac.m4a"
  $FF $SINE -i "$work/cover.jpg" -map 0 -map 1 -ac 2 -ar 44100 -c:a aac -b:a 128k -c:v copy \
      -disposition:v attached_pic -movflags +faststart "${TAGS[@]}" "$work/base.m4a"
fi
# WAV: ffmpeg writes no ID3 chunk, so the MP3's ID3v2 tag (with the cover) goes into one.
$FF $SINE -ac 2 -ar 44100 -c:a pcm_s16le "$work/plain.wav"
python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
src = open(f'{work}/base.mp3', 'rb').read()
size = 10 + sum((src[6 + i] & 0x7F) << (7 * (3 - i)) for i in range(4))
tag = src[:size] + (b'\0' if size % 2 else b'')
body = open(f'{work}/plain.wav', 'rb').read()[12:] + b'id3 ' + struct.pack('<I', size) + tag
open(f'{work}/base.wav', 'wb').write(b'RIFF' + struct.pack('<I', len(body) + 4) + b'WAVE' + body)
PY
for ext in mp3 wav flac m4a; do
  for i in $(seq -w 1 "$n"); do cp "$work/base.$ext" "$dir/track_${ext}_$i.$ext"; done
done
made=$((n * 4))
if [ "$seconds" != 1 ]; then
  for i in $(seq -w 1 "$n"); do cp "$work/alac.m4a" "$dir/track_alac_$i.m4a"; done
  made=$((n * 5))
fi
echo "made $made files in $dir"
