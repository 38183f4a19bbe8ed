#!/usr/bin/env bash
# Makes the small audio and image fixtures in this folder with ffmpeg and metaflac.
# Run once by hand; the outputs are committed so tests need neither tool.
set -euo pipefail
cd "$(dirname "$0")"
FF="ffmpeg -hide_banner -loglevel error -y"
SINE="-f lavfi -i sine=frequency=440:duration=0.3"

# Covers: a 300x150 JPEG and a 100x80 PNG.
$FF -f lavfi -i "testsrc=size=300x150:rate=1" -frames:v 1 -q:v 5 cover.jpg
$FF -f lavfi -i "testsrc2=size=100x80:rate=1" -frames:v 1 cover.png

TAGS=(-metadata album_artist="Fixture Band" -metadata artist="Fixture Artist"
      -metadata album="Fixture Album" -metadata disc="1/2" -metadata track="3/12"
      -metadata title="Fixture Title" -metadata date="2021" -metadata genre="Rock"
      -metadata composer="Fixture Composer" -metadata comment="Fixture comment")

# MP3: bare, tagged ID3v2.3 with a cover, ID3v2.4 tagged, and one with an ID3v1 tag too.
$FF $SINE -ac 1 -ar 44100 -c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0 untagged.mp3
$FF -i untagged.mp3 -i cover.jpg -map 0 -map 1 -c copy -id3v2_version 3 "${TAGS[@]}" \
    -metadata TXXX_KEEP="keep me" -metadata:s:v comment="Cover (front)" tagged.mp3
$FF -i untagged.mp3 -c copy -id3v2_version 4 "${TAGS[@]}" tagged_v24.mp3
$FF -i untagged.mp3 -c copy -id3v2_version 3 -write_id3v1 1 -metadata title="With v1" \
    -metadata artist="Old Artist" id3v1.mp3

# WAV: bare, with an ID3 chunk, and with a LIST/INFO chunk.
$FF $SINE -ac 1 -ar 22050 -c:a pcm_s16le -bitexact untagged.wav
$FF -i untagged.wav -c copy -metadata title="Info Title" -metadata artist="Info Artist" info.wav
$FF -i untagged.wav -c copy -rf64 always rf64.wav
# ffmpeg's WAV muxer writes no ID3 chunk, so wrap the ID3v2.3 tag it writes for MP3 into one:
# tagged.wav has "fmt ", a LIST/INFO, "data" and "id3 "; upper_id3.wav keeps its tag in "ID3 ".
$FF -i untagged.mp3 -c copy -id3v2_version 3 "${TAGS[@]}" /tmp/corvanel_tag_source.mp3
$FF -i untagged.mp3 -c copy -id3v2_version 3 -metadata title="Second Tag Title" \
    -metadata TXXX_SECOND="only in the second tag" /tmp/corvanel_second_tag.mp3
python3 - <<'PY'
import struct
src = open('/tmp/corvanel_tag_source.mp3', 'rb').read()
size = 10 + sum((src[6 + i] & 0x7F) << (7 * (3 - i)) for i in range(4))
tag = src[:size]
wav = open('info.wav', 'rb').read()
plain = open('untagged.wav', 'rb').read()
def chunk(cid, data):
    return cid + struct.pack('<I', len(data)) + data + (b'\0' if len(data) % 2 else b'')
def riff(body):
    return b'RIFF' + struct.pack('<I', len(body) + 4) + b'WAVE' + body
open('tagged.wav', 'wb').write(riff(wav[12:] + chunk(b'id3 ', tag)))
open('upper_id3.wav', 'wb').write(riff(plain[12:] + chunk(b'ID3 ', tag)))
# Two tags, "ID3 " first (the one readers take) and a second "id3 " whose frames only it holds.
second = open('/tmp/corvanel_second_tag.mp3', 'rb').read()
second = second[:10 + sum((second[6 + i] & 0x7F) << (7 * (3 - i)) for i in range(4))]
open('double_id3.wav', 'wb').write(riff(plain[12:] + chunk(b'ID3 ', tag) + chunk(b'id3 ', second)))
# A recording made into a file allocated ahead: zeros after the last chunk, outside the RIFF size.
open('zero_tail.wav', 'wb').write(riff(wav[12:] + chunk(b'id3 ', tag)) + bytes(4096))
PY
rm -f /tmp/corvanel_second_tag.mp3
rm -f /tmp/corvanel_tag_source.mp3

# FLAC: bare and tagged with a cover.
$FF $SINE -ac 1 -ar 44100 -sample_fmt s16 -c:a flac untagged.flac
$FF -i untagged.flac -i cover.png -map 0 -map 1 -c copy "${TAGS[@]}" -metadata MOOD="calm" \
    -disposition:v attached_pic tagged.flac

# M4A: AAC tagged with a cover, AAC bare, ALAC tagged.
$FF $SINE -ac 1 -ar 44100 -c:a aac -b:a 64k untagged.m4a
$FF -i untagged.m4a -i cover.jpg -map 0 -map 1 -c copy "${TAGS[@]}" \
    -disposition:v attached_pic aac.m4a
$FF $SINE -ac 1 -ar 44100 -c:a alac "${TAGS[@]}" alac.m4a
# The same AAC file with its index in front of the audio, as streaming-ready files have it.
$FF -i aac.m4a -map 0 -c copy -movflags +faststart faststart.m4a
# Fragmented, as made for streaming: an empty index in front, then three fragments ("moof" with
# their own data offsets, "mdat") and a fragment index ("mfra") at the end. The long title and
# artist leave room for shorter ones in place.
$FF $SINE -ac 1 -ar 44100 -c:a aac -b:a 64k -metadata title="$(printf 'Fragmented title %.0s' {1..12})" \
    -metadata artist="$(printf 'Fragmented artist %.0s' {1..8})" \
    -movflags frag_keyframe+empty_moov -frag_duration 100000 fragmented.m4a
# An MP4 audio stream that is neither AAC nor ALAC, for the codec name taken from the file.
$FF $SINE -ac 1 -ar 48000 -c:a libopus -b:a 16k -f mp4 opus.m4a

# Not audio, though named like it.
printf 'this is a text file, not audio\n' > not_audio.mp3
cp not_audio.mp3 not_audio.flac
cp not_audio.mp3 not_audio.m4a
cp not_audio.mp3 not_audio.wav
