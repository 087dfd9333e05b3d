#!/usr/bin/env bash
# Draws the application icon: an RGBA PNG, a rounded square with a diagonal purple gradient
# carrying the white monogram "OV". Every size is drawn at that size (not scaled from another),
# so the small ones stay sharp. Needs ImageMagick and the DejaVu fonts.
#   scripts/make-icon.sh [--size N] [output.png]    one icon, 256 px unless told
#   scripts/make-icon.sh --hicolor DIR NAME         DIR/<N>x<N>/apps/NAME.png for every size
#                                                   the desktop's icon theme uses
set -euo pipefail
hicolor_sizes=(16 24 32 48 64 128 256 512)

# draw SIZE OUTPUT: the 256 px design, every length scaled by SIZE/256.
draw() {
    local size=$1 out=$2
    local font work
    font=$(fc-match -f '%{file}' 'DejaVu Sans:bold')
    work=$(mktemp -d)
    # Lengths of the 256 px design, scaled and rounded to whole pixels (at least one).
    scaled() { echo $(( ($1 * size + 128) / 256 > 0 ? ($1 * size + 128) / 256 : 1 )); }
    local margin radius point far
    margin=$(scaled 8)
    radius=$(scaled 52)
    point=$(scaled 112)
    far=$((size - 1 - margin))

    # Diagonal gradient, light violet at the top left to deep purple at the bottom right.
    convert -size "${size}x${size}" -define gradient:direction=SouthEast \
        gradient:'#B79CFF-#4C1D95' "$work/gradient.png"
    # Rounded-square mask with a small margin, as desktop icons have.
    convert -size "${size}x${size}" xc:none -fill white \
        -draw "roundrectangle $margin,$margin $far,$far $radius,$radius" "$work/mask.png"
    convert "$work/gradient.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite \
        "$work/tile.png"
    # The monogram, with a soft shadow so it reads on the light corner too.
    convert "$work/tile.png" \
        \( -size "${size}x${size}" xc:none -font "$font" -pointsize "$point" -fill '#2E1065' \
           -gravity center -annotate "+$(scaled 2)+$(scaled 6)" 'OV' -blur "0x$(scaled 6)" \
           -channel A -evaluate multiply 0.55 +channel \) \
        -compose Over -composite \
        -font "$font" -pointsize "$point" -fill white -gravity center \
        -annotate "+0+$(scaled 2)" 'OV' \
        -define png:color-type=6 "PNG32:$out"
    rm -rf "$work"
    echo "wrote $out"
}

case "${1:-}" in
--hicolor)
    [ $# -eq 3 ] || { echo "usage: $0 --hicolor DIR NAME" >&2; exit 2; }
    for size in "${hicolor_sizes[@]}"; do
        mkdir -p "$2/${size}x${size}/apps"
        draw "$size" "$2/${size}x${size}/apps/$3.png"
    done
    ;;
--size)
    [ $# -ge 2 ] || { echo "usage: $0 --size N [output.png]" >&2; exit 2; }
    draw "$2" "${3:-"$(dirname "$0")/../content/images/appicon.png"}"
    ;;
*)
    draw 256 "${1:-"$(dirname "$0")/../content/images/appicon.png"}"
    ;;
esac
