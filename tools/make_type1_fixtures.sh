#!/bin/sh
# Builds the small Type 1 fixtures of tests/data/fonts/type1 with t1asm (t1utils): one font in
# the ASCII (PFA) and segmented binary (PFB) forms, with charstrings encrypted with lenIV 4, 0 and
# not at all (-1). Its glyphs: a square "A", an "acute", "Aacute" built with seac, and an "x"
# drawn with a flex. Run from anywhere; the fixtures are checked in.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/fonts/type1"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source_font() {
    # $1: lenIV
    cat <<T1
%!PS-AdobeFont-1.0: FfTest 001.000
11 dict begin
/FontInfo 2 dict dup begin
/FullName (Ff Test) readonly def
/FamilyName (Ff Test) readonly def
end readonly def
/FontName /FfTest def
/PaintType 0 def
/FontType 1 def
/FontMatrix [0.001 0 0 0.001 0 0] readonly def
/Encoding StandardEncoding def
/FontBBox {0 -10 800 900} readonly def
currentdict end
currentfile eexec
dup /Private 8 dict dup begin
/RD{string currentfile exch readstring pop}executeonly def
/ND{noaccess def}executeonly def
/NP{noaccess put}executeonly def
/lenIV $1 def
/MinFeature{16 16}def
/password 5839 def
/BlueValues [-10 0 700 710] def
/Subrs 5 array
dup 0 {
	3 0 callothersubr
	pop
	pop
	setcurrentpoint
	return
	} NP
dup 1 {
	0 1 callothersubr
	return
	} NP
dup 2 {
	0 2 callothersubr
	return
	} NP
dup 3 {
	return
	} NP
dup 4 {
	100 0 rlineto
	return
	} NP
ND
2 index /CharStrings 5 dict dup begin
/.notdef {
	0 500 hsbw
	endchar
	} ND
/A {
	20 700 hsbw
	0 0 rmoveto
	4 callsubr
	0 600 rlineto
	-100 0 rlineto
	closepath
	endchar
	} ND
/acute {
	0 300 hsbw
	100 650 rmoveto
	50 100 rlineto
	-30 10 rlineto
	closepath
	endchar
	} ND
/Aacute {
	20 700 hsbw
	20 30 65 65 194 seac
	} ND
/x {
	0 800 hsbw
	0 100 rmoveto
	1 callsubr
	200 0 rmoveto
	2 callsubr
	50 0 rmoveto
	2 callsubr
	100 20 rmoveto
	2 callsubr
	100 0 rmoveto
	2 callsubr
	100 -20 rmoveto
	2 callsubr
	50 0 rmoveto
	2 callsubr
	100 0 rmoveto
	2 callsubr
	50 600 100 0 callsubr
	0 100 rlineto
	-600 0 rlineto
	closepath
	endchar
	} ND
end
end
readonly put
noaccess put
dup /FontName get exch definefont pop
mark currentfile closefile
T1
}

for lenIV in 4 0 -1; do
    tag=$(echo "lenIV$lenIV" | tr -d -- '-')
    [ "$lenIV" = "-1" ] && tag=plain
    source_font "$lenIV" > "$work/$tag.txt"
    t1asm -a "$work/$tag.txt" "$out/fftest-$tag.pfa"
    t1asm -b "$work/$tag.txt" "$out/fftest-$tag.pfb"
done
# The eexec part of the PFA in capital hexadecimal digits decodes the same.
awk 'BEGIN{hex=0} /eexec/{print; hex=1; next} hex && /^[0-9a-f]+$/{print toupper($0); next} {print}' \
    "$out/fftest-lenIV4.pfa" > "$out/fftest-upper.pfa"
