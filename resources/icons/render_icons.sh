#!/bin/sh
# Renders the PNG sizes of the application icon and the Windows .ico from corvanel.svg.
# Run it after changing the SVG and commit what it writes (needs Debian's librsvg2-bin and
# imagemagick):  sh resources/icons/render_icons.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" "$here/corvanel.svg" \
    | convert - -strip "$here/corvanel-$size.png"
done
# -strip drops the creation time, so rendering the same SVG again gives the same bytes.
convert "$here/corvanel-16.png" "$here/corvanel-24.png" "$here/corvanel-32.png" \
  "$here/corvanel-48.png" "$here/corvanel-64.png" "$here/corvanel-256.png" \
  "$here/../corvanel.ico"
