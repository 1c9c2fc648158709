#!/usr/bin/env bash
# The end-to-end checks on the bundled examples, through the developers' tool: scenes written and
# read back, outlines, meshes, materials, renders, animation, movies, the batch queue, model
# export and the simulations. test.sh runs them after its builds; they need a built ffdev
# (build/release, or FFDEV).
set -euo pipefail
cd "$(dirname "$0")/.."

ffdev="${FFDEV:-build/release/tools/ffdev}"
"$ffdev" version

# The scene document end to end: the default scene of a new project written as a scene file, and
# the bundled example read and written back, which must give the same bytes.
out=build/run
mkdir -p "$out"

echo
echo "== Default scene -> $out/default.vlscene"
"$ffdev" default-scene "$out/default.vlscene"
echo "$(grep -c '^ begin ' "$out/default.vlscene") members, $(wc -l < "$out/default.vlscene") lines; first lines:"
head -n 8 "$out/default.vlscene"
# A new project's scene holds the default extrusion style, and the file closes the scene's lines.
grep -q '^  name "defaultObjXStyle"$' "$out/default.vlscene"
[ "$(tail -n 1 "$out/default.vlscene")" = "end SceneX" ]

echo
echo "== Round trip examples/studio.vlscene -> $out/studio.vlscene"
"$ffdev" scene-roundtrip examples/studio.vlscene "$out/studio.vlscene"
if cmp -s examples/studio.vlscene "$out/studio.vlscene"; then
  echo "written back byte-identical; first lines:"
else
  echo "written back with differences:" >&2
  diff examples/studio.vlscene "$out/studio.vlscene" | head -n 20 >&2
  exit 1
fi
head -n 8 "$out/studio.vlscene"

echo
echo "== Damaged copies of examples/studio.vlscene are refused, nothing is written"
head -n "$(grep -n '^ end CameraX$' examples/studio.vlscene | cut -d: -f1)" examples/studio.vlscene \
  > "$out/cut.vlscene"
: > "$out/empty.vlscene"
for damaged in cut empty; do
  rm -f "$out/$damaged.out"
  if "$ffdev" scene-roundtrip "$out/$damaged.vlscene" "$out/$damaged.out" 2> "$out/$damaged.err" ||
     [ -e "$out/$damaged.out" ]; then
    echo "$damaged.vlscene was taken as a scene" >&2
    exit 1
  fi
  echo "$damaged.vlscene: $(head -n 1 "$out/$damaged.err")"
done

echo
echo "== Profile \"Badge\" of examples/profiles.vlscene flattened at tolerance 1.5 -> $out/badge.txt"
"$ffdev" flatten examples/profiles.vlscene Badge 1.5 > "$out/badge.txt"
grep '^contour' "$out/badge.txt"

echo
echo "== Object \"Logo\" of examples/logo.vlscene extruded at Render quality -> $out/logo.obj"
# A logo outline with a hole, bevelled with a library bevel; assimp reads the file back.
counts=$("$ffdev" mesh examples/logo.vlscene Logo Render "$out/logo.obj")
echo "$counts"
faces=${counts##* }
read_back=$(assimp info "$out/logo.obj" -r | sed -n 's/^Faces: *//p')
if [ "$read_back" != "$faces" ]; then
  echo "assimp reads ${read_back:-no} faces in $out/logo.obj, ffdev wrote $faces" >&2
  exit 1
fi
echo "assimp reads the same $read_back faces"

echo
echo "== \"Facetforge renders 3D text\" in DejaVu Sans Bold, extruded at Render quality -> $out/text.obj"
counts=$("$ffdev" text-mesh /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
  "Facetforge renders 3D text" "$out/text.obj")
echo "$counts"
faces=${counts##* }
read_back=$(assimp info "$out/text.obj" -r | sed -n 's/^Faces: *//p')
if [ "$read_back" != "$faces" ]; then
  echo "assimp reads ${read_back:-no} faces in $out/text.obj, ffdev wrote $faces" >&2
  exit 1
fi
echo "assimp reads the same $read_back faces"
echo
echo "== Round trip examples/materials.vlscene -> $out/materials.vlscene"
"$ffdev" scene-roundtrip examples/materials.vlscene "$out/materials.vlscene"
if ! cmp -s examples/materials.vlscene "$out/materials.vlscene"; then
  echo "written back with differences:" >&2
  diff examples/materials.vlscene "$out/materials.vlscene" | head -n 20 >&2
  exit 1
fi
echo "written back byte-identical"

echo
echo "== The materials of examples/materials.vlscene baked at 256 pixels -> $out/materials.png"
# A cloudy noise, a gradient and an image map (examples/materials-image.png), each shaded on a
# front-facing square in the default lights: one PNG each, and the three side by side in a sheet.
materials=("Cloudy Noise" "Sunset Gradient" "Quadrant Image")
for m in "${materials[@]}"; do
  png="$out/material-$(echo "$m" | tr 'A-Z ' 'a-z-').png"
  "$ffdev" bake examples/materials.vlscene "$m" 256 "$png"
  echo "$m -> $png"
done
"$ffdev" bake-sheet examples/materials.vlscene 256 "$out/materials.png" "${materials[@]}"
echo "sheet of ${#materials[@]} tiles, 768 x 256 pixels -> $out/materials.png"

echo
echo "== The title example rendered in software -> $out/title.png"
# examples/title.vlscene: "Facetforge" in DejaVu Sans Bold as bevelled letters of a warm metal in
# the default lights, seen by the camera "|CamAlt1"; the README shows the same picture
# (docs/title.png, made by tools/make_readme_picture.sh).
"$ffdev" render examples/title.vlscene "|CamAlt1" 640 360 "$out/title.png"
if cmp -s "$out/title.png" docs/title.png; then
  echo "640 x 360 pixels, the same picture as docs/title.png"
else
  echo "640 x 360 pixels (differs from docs/title.png: re-run tools/make_readme_picture.sh after a change on purpose)"
fi

echo
echo "== The title example rendered through OpenGL (Mesa's llvmpipe, no display) -> $out/title-gl.png"
"$ffdev" render --gl examples/title.vlscene "|CamAlt1" 640 360 "$out/title-gl.png"
"$ffdev" render --software examples/title.vlscene "|CamAlt1" 640 360 "$out/title-software.png"
echo "640 x 360 pixels both ways; docs/title-gl-compare.png (tools/make_gl_comparison.sh) shows both"

echo
echo "== The letters of examples/anim_title.vlscene in flight: their positions at frames 30, 45, 59"
# examples/anim_title.vlscene (made by tools/make_anim_example.sh with ffdev animate-title): the
# title's letters scattered over frames 0..29, flying into place one after another over 30..59
# and standing as set over 60..89. The scene reads back byte for byte; ffdev evaluate prints each
# animated member's world transform at a frame (here the letters' translations; a letter that
# has landed stands where the title sets it, at 0 0 0).
"$ffdev" scene-roundtrip examples/anim_title.vlscene "$out/anim_title.vlscene" 2> /dev/null
if ! cmp -s examples/anim_title.vlscene "$out/anim_title.vlscene"; then
  echo "written back with differences:" >&2
  diff examples/anim_title.vlscene "$out/anim_title.vlscene" | head -n 20 >&2
  exit 1
fi
echo "written back byte-identical"
for frame in 30 45 59; do
  "$ffdev" evaluate examples/anim_title.vlscene "$frame" 2> /dev/null |
    sed -n 's/^TextBlock \(.*\) translate \([^ ]*\) \([^ ]*\) \([^ ]*\) rotate.*/\1 \2 \3 \4/p' \
    > "$out/anim-$frame.txt"
done
if cmp -s "$out/anim-30.txt" "$out/anim-45.txt" || [ ! -s "$out/anim-30.txt" ]; then
  echo "the letters do not move between frames 30 and 45" >&2
  exit 1
fi
printf '%-6s%-32s%-32s%s\n' "" "frame 30: x y z" "frame 45" "frame 59"
paste -d ' ' "$out/anim-30.txt" "$out/anim-45.txt" "$out/anim-59.txt" |
  awk '{printf "%-6s%9s %9s %9s   %9s %9s %9s   %9s %9s %9s\n", $1, $2, $3, $4, $6, $7, $8, $10, $11, $12}'

echo
echo "== The animated title rendered as a movie -> $out/anim_title.avi"
# Frames 20..69 of examples/anim_title.vlscene (the letters flying in) through the track manager
# and the software renderer into one AVI; ffprobe must see one video stream of 50 frames at the
# scene's 30 frames per second, and ffmpeg must decode it without a word.
"$ffdev" render-frames examples/anim_title.vlscene "|CamAlt1" 320 180 20 69 "$out/anim_title.avi" \
  2> /dev/null
probe=$(ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames,r_frame_rate \
  -of csv=p=0 "$out/anim_title.avi")
if [ "$probe" != "video,30/1,50" ]; then
  echo "ffprobe reads \"$probe\" in $out/anim_title.avi, not one video stream of 50 frames at 30/1" >&2
  exit 1
fi
decode=$(ffmpeg -nostdin -v error -i "$out/anim_title.avi" -f null - 2>&1)
if [ -n "$decode" ]; then
  echo "ffmpeg reports on $out/anim_title.avi: $decode" >&2
  exit 1
fi
echo "one video stream, 50 frames at 30 frames per second; ffmpeg decodes it silently"

echo
echo "== The animated title as a project rendered through the batch queue -> $out/queue"
# The title saved as a project with a text substitution file of three rows, rendering frames
# 40..43; one queue entry renders it once per row: three sets of numbered stills, each checked by
# identify; fresh preferences keep no render log. User folders stay inside $out.
queue_dir="$out/queue"
rm -rf "$queue_dir"
mkdir -p "$queue_dir/out"
printf '# one row per text batch\nAlpha\nBeta\nGamma\n' > "$queue_dir/rows.txt"
# The title's editor text becomes the variable <<1>>, so each row renders its own word.
# The editor block's own characters give way to the variable's.
awk '
/^  ObjectTextBlock "TextBlock Block"$/ { editor = 1 }
editor && $0 == "  begin TextChar" { skip = 1 }
skip { if ($0 == "  end TextChar") skip = 0; next }
editor && $0 == " end TextBlock" {
  n = split("60 60 49 62 62", codes, " ")
  for (k = 1; k <= n; ++k) printf "  begin TextChar\n   Char %s\n   AttrIndex 0\n  end TextChar\n", codes[k]
  editor = 0
}
{ print }' examples/anim_title.vlscene > "$queue_dir/title.vlscene"
FACETFORGE_HOME="$queue_dir/home" "$ffdev" save-project "$queue_dir/title.vlscene" "|CamAlt1" \
  "$queue_dir/title.vlp" 320 180 40 43 "$queue_dir/rows.txt" 2> /dev/null
cat > "$queue_dir/queue" <<QUEUE
begin RenderItemUnit
 RenderStatus NotRendered
 ProjectPath "$queue_dir/title.vlp"
 OutputPath "$queue_dir/out/title"
 OutputType PNG
 VariableIndex -1
end RenderItemUnit
QUEUE
FACETFORGE_HOME="$queue_dir/home" "$ffdev" render-queue "$queue_dir/queue" 2>&1 |
  grep -E '^(entry|title_)' | sed 's/ - [0-9.]* seconds//'
for batch in 1 2 3; do
  for frame in 0040 0041 0042 0043; do
    still="$queue_dir/out/title_${batch}_$frame.png"
    if [ "$(identify -format '%m %wx%h' "$still")" != "PNG 320x180" ]; then
      echo "identify does not read $still as a 320x180 PNG picture" >&2
      exit 1
    fi
  done
  # Fresh preferences keep no render logs (the factory setting): none may be written.
  log="$queue_dir/out/title_${batch}_####.log"
  if [ -e "$log" ]; then
    echo "$log was written although fresh preferences keep no render logs" >&2
    exit 1
  fi
done
grep -q 'CompletedRenderStatus RenderedOK' "$queue_dir/queue"
if cmp -s "$queue_dir/out/title_1_0043.png" "$queue_dir/out/title_2_0043.png" ||
  cmp -s "$queue_dir/out/title_2_0043.png" "$queue_dir/out/title_3_0043.png"; then
  echo "the text batches rendered the same picture: the rows did not reach the title" >&2
  exit 1
fi
echo "the three batches render different words (Alpha, Beta, Gamma)"
echo "12 stills of 320x180 read by identify, and no render log (fresh preferences keep none)"

echo
echo "== The animated title's letters exported in every model format this build writes, and read back"
# Objects under a track's node are exported; each file is read back by ffdev import and, for the
# formats assimp knows, by assimp info.
models_dir="$out/models"
mkdir -p "$models_dir"
for format in obj 3ds lwo dxf fac c4d; do
  status=0
  written=$("$ffdev" export examples/anim_title.vlscene "$format" "$models_dir/title" 2> /dev/null) ||
    status=$?
  if [ "$status" = 3 ]; then
    echo "$format: no writer in this build"
    continue
  elif [ "$status" != 0 ]; then
    echo "ffdev export failed for $format" >&2
    exit 1
  fi
  # The count line, whatever an importer prints before it.
  objects=$("$ffdev" import "$written" "$models_dir/title_$format.vlscene" 2> /dev/null |
    grep -E '^[0-9]+ objects$')
  line="$format: $(basename "$written") read back as $objects"
  case "$format" in
    obj | 3ds | lwo | dxf)
      faces=$(assimp info "$written" -r | sed -n 's/^Faces: *//p')
      if [ -z "$faces" ]; then
        echo "assimp does not read $written" >&2
        exit 1
      fi
      line="$line; assimp reads $faces faces"
      ;;
  esac
  echo "$line"
done

echo
echo "== A waving flag and a bent, shattered word: examples/sim_example.vlscene -> $out/sim"
# examples/sim_example.vlscene (tools/make_sim_example.sh): the title bent by a warp track, a flag
# on a pole below it whose cloth is pre-rolled over the frame range, and a fragmentation on the
# title's track. Three frames are rendered (the flag moves between them), the flag's cloth at
# frame 70 and the word's fragments are written as OBJ files that assimp reads back.
sim="$out/sim"
mkdir -p "$sim"
"$ffdev" render-frames examples/sim_example.vlscene "|CamAlt1" 480 270 70 72 "$sim/flag_%04d.png" \
  2> /dev/null
for frame in 0070 0071 0072; do
  if [ "$(identify -format '%m %wx%h' "$sim/flag_$frame.png")" != "PNG 480x270" ]; then
    echo "identify does not read $sim/flag_$frame.png as a 480x270 PNG picture" >&2
    exit 1
  fi
done
if cmp -s "$sim/flag_0070.png" "$sim/flag_0071.png"; then
  echo "frames 70 and 71 are the same picture: the flag does not move" >&2
  exit 1
fi
echo "frames 70, 71 and 72 rendered, each different"
for step in "flag-mesh examples/sim_example.vlscene 70 $sim/flag.obj" \
            "fragment examples/sim_example.vlscene $sim/fragments.obj"; do
  # shellcheck disable=SC2086
  counts=$("$ffdev" $step 2> /dev/null)
  file=${step##* }
  echo "$file: $counts"
  faces=${counts##* }
  read_back=$(assimp info "$file" -r | sed -n 's/^Faces: *//p')
  if [ "$read_back" != "$faces" ]; then
    echo "assimp reads ${read_back:-no} faces in $file, ffdev wrote $faces" >&2
    exit 1
  fi
  echo "assimp reads the same $read_back faces"
done
