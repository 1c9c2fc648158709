#!/bin/sh
# Makes the artwork fixtures of tests/data/illustrator: one drawing as a PostScript-based file
# (written here; it is also a PostScript program that draws the artwork) and as PDF-based files
# whose private data carries the same text, made by Ghostscript's pdfwrite (the page drawn, the
# private data attached with pdfmark) and rewritten by qpdf with the private streams stored
# plain and compressed. Needs gs and qpdf. Run from anywhere; overwrites the fixtures.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/illustrator"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The artwork. Layers: Front (two filled paths, a group of two stroked paths), Hidden (not
# visible), Back (a compound path, a group of unpainted paths, a clip group, a commented path and
# crop marks). Lines end in LF; the Back layer's name is written with an octal escape.
cat > "$out/artwork.ai" <<'AI'
%!PS-Adobe-3.0
%%Creator: Facetforge fixture generator
%%Title: (artwork.ai)
%%BoundingBox: 0 0 300 300
%%EndComments
%%BeginProlog
% The artwork operators as PostScript procedures, so that the file draws what it describes.
/_f [0 0 0] def /_s [0 0 0] def
/_cmyk { /_k exch def /_y exch def /_m exch def /_c exch def
  [ 1 _c _k add 1 min sub 1 _m _k add 1 min sub 1 _y _k add 1 min sub ] } bind def
/g { dup dup 3 array astore /_f exch def } bind def
/G { dup dup 3 array astore /_s exch def } bind def
/k { _cmyk /_f exch def } bind def
/K { _cmyk /_s exch def } bind def
/Xa { 3 array astore /_f exch def pop pop pop pop } bind def
/XA { 3 array astore /_s exch def pop pop pop pop } bind def
/_fill { gsave _f aload pop setrgbcolor fill grestore } bind def
/_stroke { gsave _s aload pop setrgbcolor stroke grestore } bind def
/m /moveto load def /l /lineto load def /L /lineto load def
/c /curveto load def /C /curveto load def
/v { currentpoint 6 2 roll curveto } bind def /V /v load def
/y { 2 copy curveto } bind def /Y /y load def
/f { closepath _fill newpath } bind def /F { _fill newpath } bind def
/s { closepath _stroke newpath } bind def /S { _stroke newpath } bind def
/b { closepath _fill _stroke newpath } bind def /B { _fill _stroke newpath } bind def
/n { newpath } bind def /N { newpath } bind def
/u { } def /U { } def /*u { } def /*U { } def /q { } def /Q { } def
/Lb { 13 { pop } repeat } bind def /Ln { pop } bind def /LB { } def /w /setlinewidth load def
%%EndProlog
%%BeginSetup
%%EndSetup
%AI5_BeginLayer
1 1 1 1 0 0 0 79 128 255 0 50 0 Lb
(Front) Ln
0 0 0 1 k
10 10 m
110 10 L
110 110 L
10 110 L
10 10 L
f
0.5 g
150 10 m
200 10 200 60 250 60 c
260 85 250 110 v
200 120 150 110 y
150 10 L
F
u
0 0 1 0 K
1 w
10 150 m
100 150 L
S
10 200 m
100 250 L
S
U
LB
%AI5_EndLayer--
%AI5_BeginLayer
0 1 1 1 0 0 1 255 79 79 0 50 0 Lb
(Hidden) Ln
0.25 g
20 20 m
40 20 L
40 40 L
f
LB
%AI5_EndLayer--
%AI5_BeginLayer
1 1 1 1 0 0 2 79 255 79 0 50 0 Lb
(B\141ck) Ln
0 0 0 0 0.2 0.4 0.6 Xa
*u
150 150 m
290 150 L
290 290 L
150 290 L
f
180 180 m
180 260 L
260 260 L
260 180 L
f
*U
u
20 280 m
60 280 L
N
U
q
0.75 g
1 0 0 0 0 1 0 XA
200 20 m
280 20 L
280 80 L
n
Q
%_10 10 m
%_290 290 L
%AI3_BeginCrops
0 0 m
0 -20 L
S
%AI3_EndCrops
LB
%AI5_EndLayer--
%%PageTrailer
showpage
%%Trailer
%%EOF
AI

# The private data in three streams cut inside lines, attached to the drawn page.
size=$(wc -c < "$out/artwork.ai")
third=$((size / 3))
head -c "$third" "$out/artwork.ai" > "$work/part1"
tail -c +"$((third + 1))" "$out/artwork.ai" | head -c "$third" > "$work/part2"
tail -c +"$((2 * third + 1))" "$out/artwork.ai" > "$work/part3"
cat > "$work/wrap.ps" <<PS
[ /_objdef {aipd1} /type /stream /OBJ pdfmark
[ {aipd1} ($work/part1) (r) file /PUT pdfmark
[ /_objdef {aipd2} /type /stream /OBJ pdfmark
[ {aipd2} ($work/part2) (r) file /PUT pdfmark
[ /_objdef {aipd3} /type /stream /OBJ pdfmark
[ {aipd3} ($work/part3) (r) file /PUT pdfmark
[ /_objdef {aipriv} /type /dict /OBJ pdfmark
[ {aipriv} << /AIPrivateData1 {aipd1} /AIPrivateData2 {aipd2} /AIPrivateData3 {aipd3}
              /NumBlock 3 >> /PUT pdfmark
[ /_objdef {aiinfo} /type /dict /OBJ pdfmark
[ {aiinfo} << /Private {aipriv} /LastModified (D:20240101000000Z) >> /PUT pdfmark
[ {Page1} << /PieceInfo << /Illustrator {aiinfo} >> >> /PUT pdfmark
($out/artwork.ai) run
PS
gs -q -dNOSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -dCompatibilityLevel=1.4 \
   -dDEVICEWIDTHPOINTS=300 -dDEVICEHEIGHTPOINTS=300 -sOutputFile="$work/gs.pdf" "$work/wrap.ps"
cp "$work/gs.pdf" "$out/artwork-gs.pdf"
# Private data stored as it is, and compressed; classic cross-reference tables in both.
qpdf --stream-data=uncompress --object-streams=disable --deterministic-id "$work/gs.pdf" \
     "$out/artwork-plain.pdf"
qpdf --stream-data=compress --compress-streams=y --object-streams=disable --deterministic-id \
     "$work/gs.pdf" "$out/artwork-flate.pdf"
