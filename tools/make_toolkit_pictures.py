#!/usr/bin/env python3
"""Draws the toolkit's pictures that are ours to draw and saves them as toolkit/pictures/<id>.png.

Every picture is drawn here from circles, bars and polygons, four by four samples a pixel; nothing
is copied from anywhere. The PNGs are opaque 8-bit RGB, which the toolkit embeds at build time and
shows by their ids:

  20828           the swatch bins' delete button: a waste bin, 15 x 15 on the panels' grey;
  28101           an empty material dock: a grey ball, 50 x 50 on the panels' grey;
  1174, 1175      the layer rows' visibility: a pale and a dark eye;
  1177 - 1179     track solo: a pale ball, a shaded sphere (solo), a hatched sphere (ghost);
  1180, 1181      lock: a pale and a dark padlock;
  1201            an empty frame;
  1195 - 1197     the timeline's column pictures over the layer column: an eye, a shaded sphere
                  and a padlock in dark ink on the band's grey, unframed;
  20490, 20491    drawing-window visibility: the eyes with a pencil;
  20492 - 20494   2D editor solo: the balls with a pencil;
  20495, 20496    the open and closed twirl: a white triangle down and right on a grey strip;
  20805, 20806    select all children: an arrow down onto a bar, dark and pale;
  20829, 20830    text characters' link: two chain links apart and joined;
  20831           the help page, 795 x 720: a sketch of the main window and the keys a new user
                  needs, in block letters of a 5 x 7 grid.

The layer icons are 20 x 20, grey framed on a light ground; a pale picture is the off state.
Run it again after changing a drawing: python3 tools/make_toolkit_pictures.py [folder]
"""

import math
import os
import struct
import sys
import zlib

SAMPLES = 4
LIGHT = (232, 232, 232)
FRAME = (128, 128, 128)
PALE = (160, 160, 160)
DARK = (32, 32, 32)
PANEL = (140, 140, 140)


class Picture:
    def __init__(self, width, height, ground):
        self.width = width
        self.height = height
        self.rows = [[ground] * width for _ in range(height)]

    def paint(self, inside, color):
        """Covers the pixels by the share of their samples inside the shape; color is an RGB
        triple or a function of the point giving one."""
        step = 1.0 / SAMPLES
        for y in range(self.height):
            for x in range(self.width):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                if hits == 0:
                    continue
                c = color(x + 0.5, y + 0.5) if callable(color) else color
                a = hits / (SAMPLES * SAMPLES)
                old = self.rows[y][x]
                self.rows[y][x] = tuple(round(o + (n - o) * a) for o, n in zip(old, c))

    def fill(self, x0, y0, x1, y1, color):
        """Covers whole pixels from (x0, y0) up to, not including, (x1, y1)."""
        for y in range(max(0, y0), min(self.height, y1)):
            row = self.rows[y]
            for x in range(max(0, x0), min(self.width, x1)):
                row[x] = color

    def png(self):
        raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in self.rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# --- shapes: functions of a point ---

def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def frame(x0, y0, x1, y1, width=1.0):
    outer, inner = box(x0, y0, x1, y1), box(x0 + width, y0 + width, x1 - width, y1 - width)
    return lambda x, y: outer(x, y) and not inner(x, y)


def bar(x0, y0, x1, y1, width):
    """A stroke from one point to another, width wide, with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2
    return inside


def polygon(points):
    def inside(x, y):
        odd = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                odd = not odd
        return odd
    return inside


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def either(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def shaded(cx, cy, r, light, dark):
    """A sphere's shade: light towards the upper left, dark at the far edge."""
    def color(x, y):
        d = min(1.0, math.hypot(x - (cx - r * 0.4), y - (cy - r * 0.4)) / (r * 1.5))
        return tuple(round(l + (k - l) * d) for l, k in zip(light, dark))
    return color


# --- the pictures ---

def layer_icon():
    p = Picture(20, 20, LIGHT)
    p.paint(frame(0, 0, 20, 20), FRAME)
    return p


def eye(p, ink, cx=10.0, cy=10.0, scale=1.0):
    w, h = 7.0 * scale, 4.2 * scale
    # The lids: the meeting of two discs whose rims pass through the corners of the eye.
    r = (w * w + h * h) / (2 * h)
    lids = both(disc(cx, cy + r - h, r), disc(cx, cy - r + h, r))
    inner = both(disc(cx, cy + r - h, r - 1.1), disc(cx, cy - r + h, r - 1.1))
    p.paint(minus(lids, inner), ink)
    p.paint(disc(cx, cy, 2.4 * scale), ink)


def ball(p, kind, cx=10.0, cy=10.0, r=6.0):
    if kind == "none":
        p.paint(ring(cx, cy, r, 1.2), PALE)
    elif kind == "solo":
        p.paint(disc(cx, cy, r), shaded(cx, cy, r, (235, 235, 235), (20, 20, 20)))
    else:
        hatch = lambda x, y: (x + y) % 3.0 < 1.1
        p.paint(both(disc(cx, cy, r), hatch), (70, 70, 70))
        p.paint(ring(cx, cy, r, 1.2), DARK)


def padlock(p, ink):
    p.paint(minus(ring(10, 8, 3.6, 1.6), box(0, 8, 20, 20)), ink)
    p.paint(bar(6.4, 8, 6.4, 10, 1.6), ink)
    p.paint(bar(13.6, 8, 13.6, 10, 1.6), ink)
    p.paint(box(4.5, 9.5, 15.5, 16.5), ink)
    p.paint(disc(10, 12.5, 1.1), LIGHT)


def pencil(p, ink):
    # From the lower right corner towards the middle, its point at the lower left of its body.
    p.paint(bar(17.5, 10.5, 12.5, 15.5, 2.6), ink)
    p.paint(polygon([(11.6, 14.6), (13.4, 16.4), (10.6, 17.4)]), ink)


def twirl(down):
    p = Picture(12, 20, (112, 112, 112))
    if down:
        p.paint(polygon([(2.0, 8.0), (10.0, 8.0), (6.0, 13.0)]), (255, 255, 255))
    else:
        p.paint(polygon([(4.0, 6.0), (9.0, 10.0), (4.0, 14.0)]), (255, 255, 255))
    return p


def select_children(ink):
    p = layer_icon()
    p.paint(bar(10, 3.5, 10, 11, 2.0), ink)
    p.paint(polygon([(5.5, 10.0), (14.5, 10.0), (10.0, 14.5)]), ink)
    p.paint(box(4.0, 15.5, 16.0, 17.0), ink)
    return p


def chain(joined):
    p = layer_icon()
    if joined:
        p.paint(either(ring_ellipse(7.3, 10.0, 4.2, 2.6, 1.3),
                       ring_ellipse(12.7, 10.0, 4.2, 2.6, 1.3)), DARK)
    else:
        p.paint(either(ring_ellipse(5.2, 10.0, 3.4, 2.6, 1.3),
                       ring_ellipse(14.8, 10.0, 3.4, 2.6, 1.3)), PALE)
    return p


def ring_ellipse(cx, cy, rx, ry, width):
    def inside(x, y):
        d = math.hypot((x - cx) / rx, (y - cy) / ry)
        return abs(d - 1.0) * min(rx, ry) <= width / 2
    return inside


def waste_bin():
    p = Picture(15, 15, PANEL)
    ink = (40, 40, 40)
    p.paint(box(2.0, 3.0, 13.0, 4.2), ink)                       # the lid
    p.paint(frame(5.5, 1.0, 9.5, 3.2, 1.0), ink)                 # its handle
    p.paint(minus(polygon([(3.0, 5.0), (12.0, 5.0), (11.0, 14.0), (4.0, 14.0)]),
                  polygon([(4.2, 5.0), (10.8, 5.0), (10.0, 12.8), (5.0, 12.8)])), ink)
    for x in (6.2, 7.5, 8.8):
        p.paint(bar(x, 6.5, x, 11.5, 0.8), ink)                  # the ribs
    return p


def grey_ball():
    p = Picture(50, 50, PANEL)
    p.paint(disc(25, 25, 21), shaded(25, 25, 21, (220, 220, 220), (70, 70, 70)))
    return p


# Block letters on a 5 x 7 grid, one text row per grid row, "#" inked.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    "-": [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    ":": [".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    ",": [".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."],
    "/": [".....", "....#", "...#.", "..#..", ".#...", "#....", "....."],
    " ": ["....."] * 7,
}


def lettering(p, x, y, text, scale, ink):
    """Writes text in block letters, each grid square scale pixels, from the top left (x, y);
    returns the right end."""
    for ch in text.upper():
        for gy, row in enumerate(GLYPHS[ch]):
            for gx, cell in enumerate(row):
                if cell == "#":
                    p.fill(x + gx * scale, y + gy * scale, x + (gx + 1) * scale,
                           y + (gy + 1) * scale, ink)
        x += 6 * scale
    return x


def outlined(p, x0, y0, x1, y1, ground, edge):
    p.fill(x0, y0, x1, y1, edge)
    p.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, ground)


# The keys a new user needs, as the program's shortcuts have them.
HELP_KEYS = [
    ("IN A 3D VIEW", "C CAMERA   O OBJECTS   L LIGHTS"),
    ("THEN DRAG", "T TUMBLE  R ROLL  D DOLLY  Z ZOOM  S SCALE"),
    ("SCENES", "CTRL+N NEW  CTRL+O OPEN  CTRL+S SAVE"),
    ("EDITS", "CTRL+Z UNDO  CTRL+Y REDO  CTRL+A ALL"),
    ("OBJECTS", "CTRL+T 3D TEXT  CTRL+L LATHE  CTRL+I MODEL"),
    ("RENDER", "CTRL+R RENDER THE FRAME"),
]


def help_page():
    """The help page: a title band, a sketch of the main window with its parts named, the keys
    and how to close the page."""
    page = (240, 240, 236)
    band = (58, 68, 84)
    ink = (40, 44, 52)
    accent = (176, 72, 40)
    p = Picture(795, 720, page)
    p.fill(0, 0, 795, 64, band)
    lettering(p, 24, 18, "FACETFORGE HELP", 4, (244, 244, 244))
    # The main window: menu bar, four 3D views, the panels at the right and the timeline below.
    x0, y0 = 24, 88
    outlined(p, x0, y0, x0 + 747, y0 + 300, (214, 216, 220), ink)
    p.fill(x0 + 1, y0 + 1, x0 + 746, y0 + 18, (250, 250, 250))
    for i, word in enumerate(("FILE", "EDIT", "OBJECT", "PANEL", "WINDOW")):
        lettering(p, x0 + 10 + i * 70, y0 + 5, word, 1, ink)
    for row in range(2):
        for col in range(2):
            vx = x0 + 8 + col * 250
            vy = y0 + 26 + row * 102
            outlined(p, vx, vy, vx + 244, vy + 96, (92, 98, 110), ink)
            # A letter block standing in each view.
            p.fill(vx + 96, vy + 34, vx + 148, vy + 70, (196, 150, 70))
            p.fill(vx + 100, vy + 30, vx + 152, vy + 66, (230, 184, 96))
    lettering(p, x0 + 16, y0 + 34, "3D VIEWS", 2, (250, 250, 250))
    for i in range(4):
        py = y0 + 26 + i * 51
        outlined(p, x0 + 516, py, x0 + 739, py + 45, (232, 232, 232), ink)
        p.fill(x0 + 517, py + 1, x0 + 738, py + 10, (180, 184, 192))
    lettering(p, x0 + 580, y0 + 100, "PANELS", 2, ink)
    outlined(p, x0 + 8, y0 + 236, x0 + 739, y0 + 292, (232, 232, 232), ink)
    for i in range(3):
        p.fill(x0 + 120 + i * 180, y0 + 250 + i * 12, x0 + 260 + i * 180, y0 + 258 + i * 12,
               accent)
    lettering(p, x0 + 18, y0 + 246, "TIMELINE", 2, ink)
    # The keys.
    y = 420
    for name, keys in HELP_KEYS:
        lettering(p, 24, y, name, 2, accent)
        lettering(p, 200, y, keys, 2, ink)
        y += 34
    p.fill(24, y + 8, 771, y + 10, (190, 190, 186))
    lettering(p, 24, y + 26, "CLICK THE PAGE OR CLOSE TO GO BACK", 2, ink)
    return p


def pictures():
    out = {20828: waste_bin(), 28101: grey_ball()}
    for number, ink in ((1174, PALE), (1175, DARK)):
        p = layer_icon()
        eye(p, ink)
        out[number] = p
    for number, kind in ((1177, "none"), (1178, "solo"), (1179, "ghost")):
        p = layer_icon()
        ball(p, kind)
        out[number] = p
    for number, ink in ((1180, PALE), (1181, DARK)):
        p = layer_icon()
        padlock(p, ink)
        out[number] = p
    out[1201] = layer_icon()
    # The column pictures name the columns of the layer icons below them: the same symbols, on
    # the timeline band's grey and without the icons' frame, so they read as headings.
    for number, draw in ((1195, lambda p: eye(p, DARK)), (1196, lambda p: ball(p, "solo")),
                         (1197, lambda p: padlock(p, DARK))):
        p = Picture(20, 20, PANEL)
        draw(p)
        out[number] = p
    for number, ink in ((20490, PALE), (20491, DARK)):
        p = layer_icon()
        eye(p, ink, 8.0, 8.0, 0.85)
        pencil(p, ink)
        out[number] = p
    for number, kind in ((20492, "none"), (20493, "solo"), (20494, "ghost")):
        p = layer_icon()
        ball(p, kind, 8.0, 8.0, 5.0)
        pencil(p, PALE if kind == "none" else DARK)
        out[number] = p
    out[20495] = twirl(True)
    out[20496] = twirl(False)
    out[20805] = select_children(DARK)
    out[20806] = select_children(PALE)
    out[20829] = chain(False)
    out[20830] = chain(True)
    out[20831] = help_page()
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "toolkit", "pictures")
    os.makedirs(folder, exist_ok=True)
    for number, picture in sorted(pictures().items()):
        with open(os.path.join(folder, "%d.png" % number), "wb") as f:
            f.write(picture.png())
    print("make_toolkit_pictures: %d pictures in %s" % (len(pictures()), folder))


if __name__ == "__main__":
    main()
