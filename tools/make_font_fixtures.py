#!/usr/bin/python3
"""Builds the small TrueType fonts under tests/data/fonts (needs python3-fonttools).

Each font holds a few glyphs whose shapes and metrics the font tests check by number:
  mac_only.ttf     only a Macintosh Roman (1, 0) format 0 character map
  unicode_mac.ttf  a Windows Unicode format 4 map, then a Macintosh format 0 map that
                   disagrees with it on 0xE9
  composites.ttf   scaled, point-matched, nested, self-referencing and out-of-range components
  cmap_*.ttf       character maps of formats 6, 2 and 12 in the orders the reader treats apart
  faces.ttc        a collection of four faces told apart by the advance of "A"
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "fonts")


def rect(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def triangle(x, y, size):
    pen = TTGlyphPen(None)
    pen.moveTo((x, y))
    pen.lineTo((x + size // 2, y + size))
    pen.lineTo((x + size, y))
    pen.closePath()
    return pen.glyph()


def curve_glyph():
    # on, control, control, on: two quadratic pieces meeting at the implied midpoint.
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    pen.qCurveTo((0, 500), (500, 500), (500, 0))
    pen.closePath()
    return pen.glyph()


def subtable(fmt, platform, encoding, mapping):
    t = CmapSubtable.newSubtable(fmt)
    t.platformID = platform
    t.platEncID = encoding
    t.language = 0
    t.cmap = dict(mapping)
    return t


def build(upem, glyphs, metrics, unicode_map, name, cmap_tables=None):
    fb = FontBuilder(upem, isTTF=True)
    order = list(glyphs.keys())
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(unicode_map)
    # Bounds of simple glyphs only: a self-referencing composite has none.
    for glyph in glyphs.values():
        if glyph.isComposite():
            continue
        if getattr(glyph, "numberOfContours", 0) > 0:
            glyph.recalcBounds(None)
        else:
            glyph.xMin = glyph.yMin = glyph.xMax = glyph.yMax = 0
    fb.setupGlyf(glyphs, calcGlyphBounds=False)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": name, "styleName": "Regular", "fullName": name})
    fb.setupOS2()
    fb.setupPost()
    if cmap_tables is not None:
        fb.font["cmap"].tables = cmap_tables
    return fb.font


def save(font, filename, recalc=True):
    font.recalcBBoxes = recalc
    font.save(os.path.join(OUT, filename))


def basic_glyphs():
    glyphs = {
        ".notdef": rect(0, 0, 400, 700),
        "A": triangle(0, 0, 600),
        "M": rect(12, 0, 800, 700),
        "Eacute": rect(100, 0, 200, 900),
        "eacute": rect(100, 0, 300, 500),
        "Egrave": rect(100, 0, 400, 900),
        "curve": curve_glyph(),
        "space": Glyph(),
    }
    metrics = {
        ".notdef": (500, 0),
        "A": (600, 0),
        "M": (833, 12),
        "Eacute": (510, 100),
        "eacute": (520, 100),
        "Egrave": (530, 100),
        "curve": (540, 0),
        "space": (250, 0),
    }
    return glyphs, metrics


def mac_only():
    glyphs, metrics = basic_glyphs()
    # Mac OS Roman: 0x83 E acute, 0x8E e acute, 0xE9 E grave.
    mac = {0x20: "space", 0x41: "A", 0x4D: "M", 0x83: "Eacute", 0x8E: "eacute", 0xE9: "Egrave",
           0x61: "curve"}
    font = build(1000, glyphs, metrics, {}, "Fixture Mac",
                 [subtable(0, 1, 0, mac)])
    save(font, "mac_only.ttf")


def unicode_mac():
    glyphs, metrics = basic_glyphs()
    uni = {0x20: "space", 0x41: "A", 0x4D: "M", 0xC9: "Eacute", 0xE9: "eacute", 0xC8: "Egrave",
           0x61: "curve", 0x263A: "curve"}
    mac = {0x20: "space", 0x41: "A", 0x4D: "M", 0x83: "Eacute", 0x8E: "eacute", 0xE9: "Egrave",
           0x61: "curve"}
    font = build(1000, glyphs, metrics, {}, "Fixture Unicode",
                 [subtable(4, 3, 1, uni), subtable(0, 1, 0, mac)])
    save(font, "unicode_mac.ttf")


def component(name, flags_xy=True, dx=0, dy=0, scale=None, first=None, second=None):
    c = GlyphComponent()
    c.glyphName = name
    c.flags = 0
    if flags_xy:
        c.x, c.y = dx, dy
    else:
        c.firstPt, c.secondPt = first, second
    if scale is not None:
        c.transform = scale
    return c


def composite(components):
    g = Glyph()
    g.numberOfContours = -1
    g.components = components
    g.xMin = g.yMin = g.xMax = g.yMax = 0
    return g


def composites():
    glyphs = {
        ".notdef": rect(0, 0, 400, 700),
        "A": triangle(0, 0, 601),  # odd coordinates round half away from zero when halved
        "M": rect(12, 0, 800, 700),
        "half": composite([component("A", dx=10, dy=-20, scale=[[0.5, 0], [0, 0.5]])]),
        "pair": composite([component("A"), component("M", dx=700)]),
        # The second A moved so that its point 1 lands on point 2 of the first.
        "matched": composite([component("A"), component("A", flags_xy=False, first=2, second=1)]),
        "nested": composite([component("half", dx=100), component("A", dx=-5, dy=7)]),
        "loop": composite([component("A"), component("loop", dx=50)]),
        "swap": composite([component("A", scale=[[0, 1], [-1, 0]])]),
    }
    metrics = {name: (700, 0) for name in glyphs}
    uni = {0x41: "A", 0x4D: "M", 0x61: "half", 0x62: "pair", 0x63: "matched", 0x64: "nested",
           0x65: "loop", 0x66: "swap"}
    font = build(1000, glyphs, metrics, uni, "Fixture Composites")
    save(font, "composites.ttf", recalc=False)


def cmap_fonts():
    glyphs, metrics = basic_glyphs()
    uni = {0x41: "A", 0x4D: "M"}
    # Format 6 (trimmed table) from 0x41: codes 0x41 to 0x4D.
    six = {c: "A" if c == 0x41 else ("M" if c == 0x4D else ".notdef") for c in range(0x41, 0x4E)}
    save(build(1000, glyphs, metrics, {}, "Fixture Six", [subtable(6, 3, 1, six)]),
         "cmap_format6.ttf")
    # Format 2 first: only one-byte codes are mapped.
    two = {0x41: "A", 0x4D: "M"}
    save(build(1000, glyphs, metrics, {}, "Fixture Two", [subtable(2, 3, 1, two)]),
         "cmap_format2.ttf")
    # Format 12 first maps nothing; format 12 after format 4 is passed over.
    twelve = {0x41: "curve", 0x4D: "M", 0x1F600: "A"}
    save(build(1000, glyphs, metrics, {}, "Fixture Twelve", [subtable(12, 3, 10, twelve)]),
         "cmap_format12_first.ttf")
    save(build(1000, glyphs, metrics, {}, "Fixture Four Twelve",
               [subtable(4, 3, 1, uni), subtable(12, 3, 10, twelve)]),
         "cmap_format4_12.ttf")


def faces():
    fonts = []
    names = ["Fixture Sans", "Fixture Sans Medium", "Fixture Serif Medium", "Fixture ExtraBold"]
    for i, name in enumerate(names):
        glyphs, metrics = basic_glyphs()
        metrics["A"] = (100 * (i + 1), 0)
        font = build(1000, glyphs, metrics, {0x41: "A", 0x4D: "M"}, name)
        path = os.path.join(OUT, "face%d.tmp.ttf" % i)
        font.save(path)
        from fontTools.ttLib import TTFont
        fonts.append(TTFont(path))
    collection = TTCollection()
    collection.fonts = fonts
    collection.save(os.path.join(OUT, "faces.ttc"))
    for i in range(len(names)):
        os.remove(os.path.join(OUT, "face%d.tmp.ttf" % i))


def main():
    os.makedirs(OUT, exist_ok=True)
    mac_only()
    unicode_mac()
    composites()
    cmap_fonts()
    faces()
    return 0


if __name__ == "__main__":
    sys.exit(main())
