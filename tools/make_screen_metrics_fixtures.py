#!/usr/bin/python3
"""Builds the font under tests/data/screen_metrics (needs python3-fonttools).

line_gaps.ttc is a collection of two faces with 1000 units per em whose line metrics the screen
font tests check by number:
  Gap Wide   hhea ascent 800, descent -200, line gap 150; OS/2 Windows ascent 800, descent 200:
             an external leading of 150 units
  Gap Eaten  hhea ascent 800, descent -200, line gap 100; OS/2 Windows ascent 900, descent 250:
             the Windows extent already takes 150 more than the hhea one, so none is left
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data",
                   "screen_metrics")


def rect(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def face(name, line_gap, win_ascent, win_descent):
    fb = FontBuilder(1000, isTTF=True)
    glyphs = {".notdef": rect(0, 0, 400, 700), "M": rect(0, -200, 800, 800),
              "space": TTGlyphPen(None).glyph()}
    fb.setupGlyphOrder(list(glyphs))
    fb.setupCharacterMap({0x20: "space", 0x4D: "M"})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({".notdef": (500, 0), "M": (800, 0), "space": (250, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200, lineGap=line_gap)
    fb.setupNameTable({"familyName": name, "styleName": "Regular", "fullName": name})
    fb.setupOS2(usWinAscent=win_ascent, usWinDescent=win_descent, sTypoAscender=800,
                sTypoDescender=-200, sTypoLineGap=line_gap)
    fb.setupPost()
    return fb.font


def main():
    os.makedirs(OUT, exist_ok=True)
    paths = []
    for i, (name, gap, up, down) in enumerate([("Gap Wide", 150, 800, 200),
                                               ("Gap Eaten", 100, 900, 250)]):
        path = os.path.join(OUT, "face%d.tmp.ttf" % i)
        face(name, gap, up, down).save(path)
        paths.append(path)
    collection = TTCollection()
    collection.fonts = [TTFont(p) for p in paths]
    collection.save(os.path.join(OUT, "line_gaps.ttc"))
    for p in paths:
        os.remove(p)
    return 0


if __name__ == "__main__":
    sys.exit(main())
