#!/usr/bin/env bash
# Draws the application icon: a 256 x 256 RGBA PNG, a rounded square with a diagonal purple
# gradient carrying the white monogram "OV". Needs ImageMagick and the DejaVu fonts.
#   scripts/make-icon.sh [output.png]
set -euo pipefail
out=${1:-"$(dirname "$0")/../content/images/appicon.png"}
font=$(fc-match -f '%{file}' 'DejaVu Sans:bold')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Diagonal gradient, light violet at the top left to deep purple at the bottom right.
convert -size 256x256 -define gradient:direction=SouthEast gradient:'#B79CFF-#4C1D95' \
    "$work/gradient.png"
# Rounded-square mask with a small margin, as desktop icons have.
convert -size 256x256 xc:none -fill white -draw 'roundrectangle 8,8 247,247 52,52' "$work/mask.png"
convert "$work/gradient.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite \
    "$work/tile.png"
# The monogram, with a soft shadow so it reads on the light corner too.
convert "$work/tile.png" \
    \( -size 256x256 xc:none -font "$font" -pointsize 112 -fill '#2E1065' -gravity center \
       -annotate +2+6 'OV' -blur 0x6 -channel A -evaluate multiply 0.55 +channel \) \
    -compose Over -composite \
    -font "$font" -pointsize 112 -fill white -gravity center -annotate +0+2 'OV' \
    -define png:color-type=6 "PNG32:$out"
echo "wrote $out"
