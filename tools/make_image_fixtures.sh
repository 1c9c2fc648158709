#!/usr/bin/env bash
# Makes the small image files the image loading tests read (tests/data/images/). Run by hand when
# a fixture changes; CI has no ImageMagick and reads the checked-in files.
set -euo pipefail
cd "$(dirname "$0")/../tests/data/images"

# 4 x 2 pixels, top row: red, green, blue, white; bottom row: black, yellow, cyan, magenta.
colours=(xc:'#ff0000' xc:'#00ff00' xc:'#0000ff' xc:'#ffffff'
         xc:'#000000' xc:'#ffff00' xc:'#00ffff' xc:'#ff00ff')
swatch() {
  convert \( "${colours[0]}" "${colours[1]}" "${colours[2]}" "${colours[3]}" +append \) \
          \( "${colours[4]}" "${colours[5]}" "${colours[6]}" "${colours[7]}" +append \) \
          -append "$@"
}

swatch -type Palette PNG8:palette.png
swatch -type Palette palette.gif
swatch -depth 16 -type TrueColor -compress none rgb16.tif
# libtiff refuses a predictor tag on uncompressed float data, so the float file is zip-compressed.
swatch -depth 32 -define quantum:format=floating-point -type TrueColor -compress zip \
       -define tiff:predictor=1 float.tif
swatch -type TrueColor PNG24:png_named.jpg
# One swatch in each further format FreeImage reads: 8-bit files of every kind, CMYK JPEG, a
# 4-bit palette BMP, packed 5-6-5 BMP, run-length TGA, JPEG 2000, 16-bit PNGs, float HDR.
swatch -quality 100 -sampling-factor 1x1 swatch.jpg
swatch -colorspace CMYK -quality 100 -sampling-factor 1x1 cmyk.jpg
swatch -type TrueColor BMP3:rgb24.bmp
swatch -type Palette BMP3:palette4.bmp
swatch -define bmp:subtype=RGB565 BMP3:rgb565.bmp
# ImageMagick 6 writes run-length TGA rows top line first whatever origin the header states, so
# the file is made to state top-left.
swatch -depth 8 -compress RLE -orient TopLeft swatch.tga
swatch -depth 8 swatch.psd
swatch -quality 100 -depth 8 swatch.jp2
swatch swatch.pcx
swatch -depth 8 swatch.ppm
swatch -depth 16 PNG48:rgb16.png
swatch -colorspace Gray -depth 16 gray16.png
swatch rgb.hdr
# 1-bit BMP: white top row, black bottom row.
convert -size 4x1 xc:white -size 4x1 xc:black -append -monochrome -type Bilevel BMP3:mono.bmp
# RGBA: red fully opaque, half-transparent green, clear blue, opaque white (one row).
convert -size 1x1 xc:'rgba(255,0,0,1)' xc:'rgba(0,255,0,0.5)' xc:'rgba(0,0,255,0)' \
        xc:'rgba(255,255,255,1)' +append PNG32:rgba.png
convert -size 1x1 xc:'rgba(255,0,0,1)' xc:'rgba(0,255,0,0.5)' xc:'rgba(0,0,255,0)' \
        xc:'rgba(255,255,255,1)' +append -depth 8 rgba.tga
convert -size 1x1 xc:'rgba(255,0,0,1)' xc:'rgba(0,255,0,0.5)' xc:'rgba(0,0,255,0)' \
        xc:'rgba(255,255,255,1)' +append -depth 16 PNG64:rgba16.png
# Palettes with a clear entry: red, clear, blue.
convert -size 1x1 xc:red xc:none xc:blue +append PNG8:palette_clear.png
convert -size 1x1 xc:red xc:none xc:blue +append palette_clear.gif
printf 'This is plain text, not a picture.\n' > not_an_image.png
