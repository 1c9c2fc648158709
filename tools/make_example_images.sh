#!/usr/bin/env bash
# Makes the picture the image-map material of examples/materials.vlscene shows
# (examples/materials-image.png). Run by hand when it changes; CI has no ImageMagick and reads
# the checked-in file.
set -euo pipefail
cd "$(dirname "$0")/../examples"

# 64 x 64 pixels in four flat quadrants, top row: red, green; bottom row: blue, yellow. No
# time stamps, so the file is the same on every run.
convert \( -size 32x32 xc:'#d02020' xc:'#20a040' +append \) \
        \( -size 32x32 xc:'#2040d0' xc:'#f0c020' +append \) \
        -append -strip -define png:exclude-chunks=date,time -type TrueColor \
        PNG24:materials-image.png
