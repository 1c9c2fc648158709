#!/usr/bin/env python3
"""Draws the program's icon and saves it as app/shell/icons/facetforge-<size>.png.

The icon is ours, drawn here from polygons, four by four samples a pixel (eight by eight at the
small sizes, where every pixel shows): a letter F standing out of a rounded slate tile, its face
lit gold and its extruded sides in shade, on a transparent ground. The PNGs are 8-bit RGBA at
16, 24, 32, 48, 64, 128 and 256 pixels; the build embeds them, the windows show them and the
desktop installs them in its hicolor theme.

Run it again after changing the drawing: python3 tools/make_program_icon.py [folder]
"""

import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)

# The drawing on a 64 x 64 grid; every size scales it.
TILE = (4.0, 4.0, 60.0, 60.0, 11.0)  # left, top, right, bottom, corner radius
TILE_TOP = (70, 86, 112)
TILE_BOTTOM = (36, 44, 60)
RIM = (118, 136, 166)
FACE = (246, 200, 84)
FACE_EDGE = (255, 232, 160)
SIDE = (166, 110, 34)
BOTTOM = (120, 76, 22)

# The letter's outline (clockwise on the grid), and the depth of its extrusion.
LETTER = [(18, 14), (46, 14), (46, 22), (27, 22), (27, 29), (42, 29), (42, 37), (27, 37), (27, 50),
          (18, 50)]
DEPTH = (4.5, 4.5)


def inside_polygon(points, x, y):
    hit = False
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            cross = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < cross:
                hit = not hit
    return hit


def inside_tile(x, y, inset=0.0):
    left, top, right, bottom, radius = TILE
    left += inset
    top += inset
    right -= inset
    bottom -= inset
    radius = max(0.0, radius - inset)
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def extrusion_sides():
    """The quadrilaterals joining each edge of the letter to its copy moved by the depth."""
    dx, dy = DEPTH
    quads = []
    n = len(LETTER)
    for i in range(n):
        a = LETTER[i]
        b = LETTER[(i + 1) % n]
        quads.append([a, b, (b[0] + dx, b[1] + dy), (a[0] + dx, a[1] + dy)])
    return quads


SIDES = extrusion_sides()
BACK = [(x + DEPTH[0], y + DEPTH[1]) for x, y in LETTER]


def colour_at(x, y):
    """The colour and coverage of one sample point on the 64 grid; None outside the tile."""
    if inside_polygon(LETTER, x, y):
        # A thin light rim along the face's edges, the rest flat gold.
        near_edge = any(not inside_polygon(LETTER, x + ox, y + oy)
                        for ox, oy in ((-1.2, 0), (0, -1.2)))
        return FACE_EDGE if near_edge else FACE
    if inside_polygon(BACK, x, y) or any(inside_polygon(q, x, y) for q in SIDES):
        # Faces turned down are darker than those turned right.
        return BOTTOM if y > 40 else SIDE
    if inside_tile(x, y):
        if not inside_tile(x, y, 1.5):
            return RIM
        t = (y - TILE[1]) / (TILE[3] - TILE[1])
        return tuple(round(a + (b - a) * t) for a, b in zip(TILE_TOP, TILE_BOTTOM))
    return None


def draw(size):
    samples = 8 if size <= 32 else 4
    scale = 64.0 / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    c = colour_at(x, y)
                    if c is None:
                        continue
                    r += c[0]
                    g += c[1]
                    b += c[2]
                    hits += 1
            if hits == 0:
                row += bytes((0, 0, 0, 0))
            else:
                # Colours averaged over the covered samples: not premultiplied.
                row += bytes((round(r / hits), round(g / hits), round(b / hits),
                              round(255 * hits / (samples * samples))))
        rows.append(bytes(row))
    return rows


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "app", "shell", "icons")
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        path = os.path.join(folder, "facetforge-%d.png" % size)
        with open(path, "wb") as out:
            out.write(png(size, size, draw(size)))
        print(path)


if __name__ == "__main__":
    main()
