#!/usr/bin/env python3
"""Generates objects/builtin_profile_table.cpp: the built-in bevel library as rows of keyword text.

Each entry is one open cross-section in the 0..100 bevel frame (x outward from the face outline,
y from the front face to the back), starting at about (0, 0) and ending at about (0, 100). Runs
of straight segments become one Linear curve; every cubic piece is one Bezier curve of four
points. Round parts are built from circular or elliptic arcs cut into pieces of at most 90
degrees, so that neighbouring pieces share their tangent and extruded bevels shade smoothly.

Usage: tools/gen_bevel_library.py [--check] [OUTPUT]
  --check  only print the statistics and run the shape checks.
"""

import math
import os
import sys


def clean(v):
    v = round(v, 6)
    return 0.0 if abs(v) < 5e-7 else v


class Shape:
    """An open path: straight runs and cubic pieces, in travel order."""

    def __init__(self, start=(0.0, 0.0)):
        self.start = start
        self.items = []  # ('L', p) | ('C', h1, h2, p)
        self.cur = start

    def L(self, *pts):
        for p in pts:
            self.items.append(('L', (float(p[0]), float(p[1]))))
            self.cur = p
        return self

    def C(self, h1, h2, p):
        self.items.append(('C', h1, h2, p))
        self.cur = p
        return self

    def C2(self, h1, h2, p):
        """The same cubic as C, cut in two at its middle (two pieces, one smooth joint)."""
        a = self.cur

        def mid(u, v):
            return ((u[0] + v[0]) / 2.0, (u[1] + v[1]) / 2.0)
        ab, bc, cd = mid(a, h1), mid(h1, h2), mid(h2, p)
        abc, bcd = mid(ab, bc), mid(bc, cd)
        m = mid(abc, bcd)
        return self.C(ab, abc, m).C(bcd, cd, p)

    def arc(self, cx, cy, rx, ry, a0, a1, pieces=None):
        """Elliptic arc about (cx, cy) from angle a0 to a1 (degrees), starting at the current
        point (which must lie on it); cut into equal pieces of at most 90 degrees."""
        sweep = a1 - a0
        n = pieces or max(1, int(math.ceil(abs(sweep) / 90.0 - 1e-9)))
        step = math.radians(sweep / n)
        k = 4.0 / 3.0 * math.tan(step / 4.0)
        start = (cx + rx * math.cos(math.radians(a0)), cy + ry * math.sin(math.radians(a0)))
        assert abs(start[0] - self.cur[0]) < 1e-4 and abs(start[1] - self.cur[1]) < 1e-4, (
            start, self.cur)
        for i in range(n):
            t0 = math.radians(a0) + step * i
            t1 = t0 + step
            p0 = (cx + rx * math.cos(t0), cy + ry * math.sin(t0))
            p1 = (cx + rx * math.cos(t1), cy + ry * math.sin(t1))
            h1 = (p0[0] - k * rx * math.sin(t0), p0[1] + k * ry * math.cos(t0))
            h2 = (p1[0] + k * rx * math.sin(t1), p1[1] - k * ry * math.cos(t1))
            if i == 0:
                p0 = self.cur
            self.C(h1, h2, p1)
        return self

    def arc_through(self, end, bulge, pieces=None):
        """Circular arc from the current point to end; bulge > 0 swells to the right of the
        direction of travel (outward for an upward run), < 0 to the left."""
        a = self.cur
        dx, dy = end[0] - a[0], end[1] - a[1]
        chord = math.hypot(dx, dy)
        h = abs(bulge)
        r = (chord * chord / 4.0 + h * h) / (2.0 * h)
        mx, my = (a[0] + end[0]) / 2.0, (a[1] + end[1]) / 2.0
        # Unit normal to the right of travel; the apex lies h along it (or against it).
        side = 1.0 if bulge > 0 else -1.0
        nx, ny = side * dy / chord, -side * dx / chord
        apex = (mx + nx * h, my + ny * h)
        cx, cy = apex[0] - nx * r, apex[1] - ny * r
        a0 = math.degrees(math.atan2(a[1] - cy, a[0] - cx))
        a1 = math.degrees(math.atan2(end[1] - cy, end[0] - cx))
        am = math.degrees(math.atan2(apex[1] - cy, apex[0] - cx))
        ccw = (a1 - a0) % 360.0
        sweep = ccw if (am - a0) % 360.0 < ccw else ccw - 360.0
        self.arc(cx, cy, r, r, a0, a0 + sweep, pieces)
        self.cur = end
        # Land exactly on the given end.
        last = self.items[-1]
        self.items[-1] = ('C', last[1], last[2], end)
        return self

    def hermite(self, pts):
        """Smooth cubic pieces through anchors given as (x, y, tangent angle in degrees); an
        anchor may give two angles (in, out) for a corner. Handles lie a third of the chord along
        the tangents, so pieces meet with a shared tangent."""
        prev = self.cur
        prev_out = None
        for i, p in enumerate(pts):
            if i == 0:
                assert abs(p[0] - prev[0]) < 1e-9 and abs(p[1] - prev[1]) < 1e-9
                prev_out = p[-1]
                continue
            x, y = p[0], p[1]
            ang_in = p[2]
            d = math.hypot(x - prev[0], y - prev[1]) / 3.0
            h1 = (prev[0] + d * math.cos(math.radians(prev_out)),
                  prev[1] + d * math.sin(math.radians(prev_out)))
            h2 = (x - d * math.cos(math.radians(ang_in)), y - d * math.sin(math.radians(ang_in)))
            self.C(h1, h2, (x, y))
            prev = (x, y)
            prev_out = p[-1]
        return self

    def curves(self):
        """[(type, [points])] with linear runs merged."""
        out = []
        run = None
        pos = self.start
        for it in self.items:
            if it[0] == 'L':
                if run is None:
                    run = [pos]
                run.append(it[1])
                pos = it[1]
            else:
                if run is not None and len(run) >= 2:
                    out.append(('Linear', run))
                run = None
                out.append(('Bezier', [pos, it[1], it[2], it[3]]))
                pos = it[3]
        if run is not None and len(run) >= 2:
            out.append(('Linear', run))
        return out


def S(start=(0.0, 0.0)):
    return Shape(start)


TOP = 100.0
ENTRIES = []


def entry(name):
    def deco(fn):
        ENTRIES.append((name, fn))
        return fn
    return deco


def zigzag(x0, x1, y0, y1, teeth):
    """Points of a zig-zag between x0 and x1 from y0 to y1 with the given number of peaks."""
    pts = []
    for i in range(teeth):
        step = (y1 - y0) / teeth
        pts.append((x1, y0 + step * (i + 0.5)))
        pts.append((x0, y0 + step * (i + 1)))
    return pts


def bevel(size, front_only=False):
    s = S().L((size, size))
    if front_only:
        s.L((size, TOP))
    else:
        s.L((size, TOP - size))
    return s.L((0, TOP))


def fins(width, lengths, base=5.0):
    s = S().L((base, 0))
    n = len(lengths)
    for i, length in enumerate(lengths):
        y = TOP * (i + 1) / (n + 1)
        s.L((base, y - width / 2), (base + length, y), (base, y + width / 2))
    return s.L((base, TOP), (0, TOP))


def pleats(n, depth=15.0, base=5.0):
    s = S().L((base, 0))
    s.L(*zigzag(base, base + depth, 0, TOP, n))
    return s.L((0, TOP))


def point(width):
    # Two slightly hollow flanks meeting in a sharp tip at mid-height.
    return S().C((0.15 * width, 20), (0.55 * width, 42), (width, 50)).C(
        (0.55 * width, 58), (0.15 * width, 80), (0, TOP))


def round_edges(r):
    return S().arc(0, r, r, r, -90, 0).L((r, TOP - r)).arc(0, TOP - r, r, r, 0, 90)


def bead(r):
    return S().arc(0, r, r, r, -90, 90).L((0, TOP))


def lip_chisel(lip):
    return S().L((lip, 0), (lip, lip), (20 + lip / 2, 50), (0, TOP))


def scallops(n, x=15.0, depth=6.0):
    s = S().L((x, 0))
    for i in range(n):
        s.arc_through((x, TOP * (i + 1) / n), -depth)
    return s.L((0, TOP))


def semicircle_pieces(n):
    return S().arc(0, 50, 50, 50, -90, 90, pieces=n)


def polar(cx, cy, r, deg):
    return (cx + r * math.cos(math.radians(deg)), cy + r * math.sin(math.radians(deg)))


# --- the entries, in their fixed order ---

@entry("Basic, Flat Sides")
def _():
    return S((0, 0.0049)).L((0, 99.996101))


@entry("Basic, Highlight Edges")
def _():
    return round_edges(3)


@entry("Bead, Double Edge")
def _():
    return S().arc(0, 10, 10, 10, -90, 90).L((0, 80)).arc(0, 90, 10, 10, -90, 90)


@entry("Bead, Medium")
def _():
    return bead(15)


@entry("Bead, Small")
def _():
    return bead(8)


@entry("Bevel, Small Front")
def _():
    return S((0, -0.0049)).L((10, 10.0049), (10, 99.996101), (0, 99.996101))


@entry("Bevel, Small")
def _():
    return S((0, -0.0049)).L((10, 10.0049), (10, 89.995102), (0, 99.996101))


@entry("Bevel, Medium Front")
def _():
    return bevel(20, True)


@entry("Bevel, Medium")
def _():
    return bevel(20)


@entry("Bevel, Large Front")
def _():
    return bevel(30, True)


@entry("Bevel, Large")
def _():
    return bevel(30)


@entry("Bevel, Power")
def _():
    return S().L((35, 35), (35, 65), (0, TOP))


@entry("Bevel, Power Grooves")
def _():
    s = S().L((35, 35))
    for y in (37, 43, 49, 55, 61):
        s.L((35, y), (31, y + 1), (35, y + 2))
    return s.L((35, 65), (0, TOP))


@entry("Bevel, Flat")
def _():
    return S().L((25, 8), (25, 92), (0, TOP))


@entry("Bevel, Flatter")
def _():
    return S().L((30, 5), (30, 95), (0, TOP))


@entry("Bevel with In-Point")
def _():
    return S().L((20, 20), (20, 40), (12, 50), (20, 60), (20, 80), (0, TOP))


@entry("Bevel with Point")
def _():
    return S().L((20, 20), (20, 40), (28, 50), (20, 60), (20, 80), (0, TOP))


@entry("Bevel with Scoop")
def _():
    return S().arc(20, 0, 20, 20, 180, 90).L((20, 80)).arc(20, 100, 20, 20, 270, 180)


@entry("Bowl, Crescent")
def _():
    return S().L((30, 0)).arc(30, 50, 20, 50, 270, 90).L((0, TOP))


@entry("Bowl, L")
def _():
    return S().L((30, 0), (30, 8), (18, 8)).arc(18, 18, 10, 10, 270, 180).L((8, TOP), (0, TOP))


@entry("Bowl, T")
def _():
    return (S().L((30, 0), (30, 8), (18, 8)).arc(18, 18, 10, 10, 270, 180).L((8, 82))
            .arc(18, 82, 10, 10, 180, 90).L((30, 92), (30, TOP), (0, TOP)))


@entry("Bulb, Holiday")
def _():
    return S().L((5, 0), (5, 12)).hermite([(5, 12, 90), (14, 28, 30), (30, 50, 90),
                                           (0, TOP, 170)])


@entry("Bulb, Light")
def _():
    return (S().L((10, 0), (10, 8), (13, 11), (10, 14), (13, 17), (10, 20), (13, 23), (10, 26))
            .hermite([(10, 26, 20), (32, 36, 45), (40, 62, 90), (0, TOP, 180)]))


@entry("Chiseled")
def _():
    return S().L((20, 50), (0, TOP))


@entry("Chiseled, Beveled")
def _():
    return S().L((10, 5), (20, 45), (20, 55), (10, 95), (0, TOP))


@entry("Chiseled, Double")
def _():
    return S().L((15, 25), (5, 50), (15, 75), (0, TOP))


@entry("Chiseled, Small Lip")
def _():
    return lip_chisel(4)


@entry("Chiseled, Medium Lip")
def _():
    return lip_chisel(8)


@entry("Chiseled, Large Lip")
def _():
    return lip_chisel(12)


@entry("Chiseled, Rounded")
def _():
    return S().L((16, 40)).C((20, 50), (20, 50), (16, 60)).L((0, TOP))


@entry("Chiseled, Steps")
def _():
    s = S()
    n = 8
    h = 48.0 / n
    for i in range(n):
        s.L((3 * i + 3, h * i), (3 * i + 3, h * i + h))
    s.L((3 * n + 4, 50))
    for i in range(n):
        s.L((3 * (n - i), 52 + h * i), (3 * (n - i), 52 + h * i + h))
    return s.L((0, TOP))


@entry("Circle, Rim")
def _():
    return S().L((5, 0)).arc(5, 50, 50, 50, -90, 90).L((0, TOP))


@entry("Circle, Shallow")
def _():
    return S().arc_through((0, TOP), 20, pieces=2)


@entry("Circle, Shallow Flanged")
def _():
    return S().L((8, 0), (8, 5)).arc_through((8, 95), 20, pieces=2).L((8, TOP), (0, TOP))


@entry("Circle, Shallow Scooped")
def _():
    return (S().arc(10, 0, 10, 10, 180, 90).arc_through((10, 90), 18, pieces=2)
            .arc(10, 100, 10, 10, 270, 180))


@entry("Constructionist 1")
def _():
    return S().L((10, 0), (10, 10), (20, 10), (20, 30), (10, 30), (10, 40), (25, 40), (25, 60),
                 (10, 60), (10, 70), (20, 70), (20, 90), (10, 90), (10, TOP), (0, TOP))


@entry("Constructionist 2")
def _():
    return (S().L((15, 0), (15, 20)).arc(15, 35, 15, 15, -90, 90)
            .L((15, 52), (25, 52), (25, 75), (10, 75), (10, TOP), (0, TOP)))


@entry("Corrugated")
def _():
    s = S().L((5, 0))
    x = [5.0, 15.0]
    n = 12
    h = TOP / n
    for i in range(n):
        a = x[i % 2]
        b = x[(i + 1) % 2]
        y = h * i
        s.C((a, y + 0.4 * h), (b, y + 0.6 * h), (b, y + h))
    return s.L((0, TOP))


@entry("Deco 1")
def _():
    return (S().L((10, 0), (10, 10)).arc(10, 20, 10, 10, -90, 0).L((20, 80))
            .arc(10, 80, 10, 10, 0, 90).L((10, TOP), (0, TOP)))


@entry("Deco 2")
def _():
    s = S()
    pts = []
    for i in range(5):
        pts += [(4 * i + 4, 4 * i), (4 * i + 4, 4 * i + 4)]
    s.L(*pts)
    s.L(*[(x, TOP - y) for x, y in reversed(pts)])
    return s.L((0, TOP))


@entry("Fins, Thin")
def _():
    return fins(2, [20] * 6)


@entry("Fins, Thin Stepped")
def _():
    return fins(2, [6, 10, 14, 18, 22, 26])


@entry("Fins, Medium")
def _():
    return fins(4, [22, 22, 22])


@entry("Fins, Medium Stepped")
def _():
    return fins(4, [10, 18, 26])


@entry("Fins, Large")
def _():
    return fins(8, [28, 28])


@entry("Fins, Large Stepped")
def _():
    return fins(8, [16, 32])


@entry("Flare, Curved")
def _():
    return S().C((0, 40), (6, 70), (16, 86)).C((22, 95), (32, 99), (40, TOP)).L((0, TOP))


@entry("Flare, Straight")
def _():
    return S().L((5, 0), (40, TOP), (0, TOP))


@entry("Grooves, Beveled")
def _():
    s = S().L((10, 10))
    for y in (30, 50, 70):
        s.L((10, y - 4), (6, y), (10, y + 4))
    return s.L((10, 90), (0, TOP))


@entry("Grooves, Small")
def _():
    s = S().L((10, 0))
    for i in range(1, 7):
        y = TOP * i / 7
        s.L((10, y - 2), (7, y), (10, y + 2))
    return s.L((10, TOP), (0, TOP))


@entry("Grooves, Large")
def _():
    s = S().L((15, 0))
    for y in (30, 70):
        s.L((15, y - 6), (6, y - 6), (6, y + 6), (15, y + 6))
    return s.L((15, TOP), (0, TOP))


@entry("Grooves, 3 Inlaid")
def _():
    s = S().L((10, 0))
    for y in (25, 50, 75):
        s.L((10, y - 5)).arc(10, y, 5, 5, 270, 90)
    return s.L((10, TOP), (0, TOP))


@entry("Halo")
def _():
    # A ring held on a short stem, standing off the side.
    r = math.hypot(10, 3)
    a = math.degrees(math.atan2(-3, -10))
    return (S().L((3, 0), (3, 47), (6, 47)).arc(16, 50, r, r, a, -a, pieces=4)
            .L((3, 53), (3, TOP), (0, TOP)))


@entry("Heart")
def _():
    return S().hermite([(0, 0, 0), (24, 6, 45), (32, 28, 90), (20, 50, 135, 45), (32, 72, 90),
                        (24, 94, 135), (0, TOP, 180)])


@entry("Heart, Clipped")
def _():
    return (S().hermite([(0, 0, 0), (28, 20, 90)]).L((28, 32))
            .hermite([(28, 32, 90), (18, 50, 135, 45), (28, 68, 90)]).L((28, 80))
            .hermite([(28, 80, 90), (0, TOP, 180)]))


@entry("Outline")
def _():
    return S().L((8, 0), (8, 4), (2, 4), (2, TOP), (0, TOP))


@entry("Outline, Box")
def _():
    return S().L((10, 0), (10, 10), (4, 10), (4, 90), (10, 90), (10, TOP), (0, TOP))


@entry("Outline, Pressed Box")
def _():
    return S().L((10, 0), (10, 30), (6, 34), (6, 66), (10, 70), (10, TOP), (0, TOP))


@entry("Outline, Rounded Box")
def _():
    return S().L((5, 0)).arc(5, 5, 5, 5, -90, 0).L((10, 95)).arc(5, 95, 5, 5, 0, 90).L((0, TOP))


@entry("Pipe, Full")
def _():
    # Most of a circle through both ends, bulging past the front and back faces.
    r = math.hypot(20, 50)
    a = math.degrees(math.atan2(-50, -20))
    return S().arc(20, 50, r, r, a, -a, pieces=4)


@entry("Piping, Small")
def _():
    return S().L((5, 0), (5, 44)).arc(5, 50, 6, 6, -90, 90).L((5, TOP), (0, TOP))


@entry("Piping, Large")
def _():
    return S().L((5, 0), (5, 38)).arc(5, 50, 12, 12, -90, 90, pieces=3).L((5, TOP), (0, TOP))


@entry("Pleats, 2")
def _():
    return pleats(2)


@entry("Pleats, 3")
def _():
    return pleats(3)


@entry("Pleats, 4")
def _():
    return pleats(4)


@entry("Pleats, 10")
def _():
    return pleats(10, depth=8)


@entry("Point, Small")
def _():
    return point(10)


@entry("Point, Medium")
def _():
    return point(20)


@entry("Point, Wide")
def _():
    return S().L((5, 0)).C((8, 20), (18, 42), (30, 50)).C((18, 58), (8, 80), (5, TOP)).L((0, TOP))


@entry("Point, Full")
def _():
    return point(50)


@entry("Round & Grooved")
def _():
    def on(deg, inset=0.0):
        return (22 * math.cos(math.radians(deg)) - inset, 50 + 50 * math.sin(math.radians(deg)))
    return (S().arc(0, 50, 22, 50, -90, -35).L(on(-30, 4), on(-25)).arc(0, 50, 22, 50, -25, 25)
            .L(on(30, 4), on(35)).arc(0, 50, 22, 50, 35, 90))


@entry("Round Edges, Small")
def _():
    return round_edges(8)


@entry("Round Edges, Large")
def _():
    return S().arc(0, 20, 20, 20, -90, 0, pieces=2).L((20, 80)).arc(0, 80, 20, 20, 0, 90, pieces=2)


@entry("Round Edges + 3 Grooves")
def _():
    s = S().arc(0, 10, 10, 10, -90, 0)
    for y in (30, 50, 70):
        s.L((10, y - 3), (7, y - 3), (7, y + 3), (10, y + 3))
    return s.L((10, 90)).arc(0, 90, 10, 10, 0, 90)


@entry("Round, Bubble Rims")
def _():
    return (S().arc(0, 8, 8, 8, -90, 90).arc(0, 50, 20, 34, -90, 90)
            .arc(0, 92, 8, 8, -90, 90))


@entry("Round, Bumper")
def _():
    return S().L((5, 0), (5, 10)).arc(5, 50, 25, 40, -90, 90).L((5, TOP), (0, TOP))


@entry("Round, Butterfly Rims")
def _():
    return S().hermite([(0, 0, -10), (26, -6, 20, 120), (10, 50, 90), (26, 106, 60, 160),
                        (0, TOP, 190)])


@entry("Round, Double")
def _():
    return S().arc(0, 25, 25, 25, -90, 90).arc(0, 75, 25, 25, -90, 90)


@entry("Round, Half")
def _():
    return S().arc(0, 50, 25, 50, -90, 90)


@entry("Round, Mushroom Cap")
def _():
    return (S().arc(0, 20, 30, 20, -90, 0, pieces=2).C((30, 26), (20, 30), (12, 30))
            .L((12, TOP), (0, TOP)))


@entry("Round, Quarter")
def _():
    return S().arc(0, TOP, 30, TOP, -90, 0, pieces=2).L((0, TOP))


@entry("Scallops, 2 Point")
def _():
    return scallops(2)


@entry("Scallops, 3 Point")
def _():
    return scallops(3, depth=5)


@entry("Scoop, Full")
def _():
    return S().arc(0, 50, 15, 50, 270, 90)


@entry("Scoop, Half")
def _():
    return S().arc(20, 0, 20, 30, 180, 90).L((20, TOP), (0, TOP))


@entry("Semicircle")
def _():
    return semicircle_pieces(2)


@entry("Semicircle, 4 Stripe")
def _():
    return semicircle_pieces(4)


@entry("Semicircle, 6 Stripe")
def _():
    return semicircle_pieces(6)


@entry("Semicircle, Grooved")
def _():
    return (S().arc(0, 50, 50, 50, -90, -34).L(polar(0, 50, 44, -30), polar(0, 50, 50, -26))
            .arc(0, 50, 50, 50, -26, 26).L(polar(0, 50, 44, 30), polar(0, 50, 50, 34))
            .arc(0, 50, 50, 50, 34, 90))


@entry("Semicircle, Scooped")
def _():
    s = S().arc(0, 50, 50, 50, -90, -30)
    s.arc_through(polar(0, 50, 50, 30), -8, pieces=2)
    return s.arc(0, 50, 50, 50, 30, 90)


@entry("Shrinkwrap")
def _():
    return S().C((8, 0), (10, 5), (10, 12)).L((10, 88)).C((10, 95), (8, TOP), (0, TOP))


@entry("Star, Overhang")
def _():
    return S().L((20, -10), (10, 25), (30, 50), (10, 75), (20, 110), (0, TOP))


@entry("Star, Overhanging")
def _():
    return S().L((25, -15), (12, 20), (35, 35), (15, 50), (35, 65), (12, 80), (25, 115), (0, TOP))


@entry("Star, Shallow")
def _():
    return S().L((10, 10), (5, 30), (12, 50), (5, 70), (10, 90), (0, TOP))


@entry("Star, Sharp")
def _():
    return S().L((25, 12), (8, 30), (30, 50), (8, 70), (25, 88), (0, TOP))


@entry("Steps")
def _():
    s = S()
    n = 10
    for i in range(n):
        s.L((2.5 * i + 2.5, 10 * i), (2.5 * i + 2.5, 10 * i + 10))
    return s.L((0, TOP))


@entry("Thrashed")
def _():
    # A fixed rough edge: a pseudo-random walk in x, a small step at a time, so that it stays
    # jagged without folding back on itself.
    s = S().L((8, 0))
    seed = 12345
    n = THRASHED_POINTS
    x = 8.0
    for i in range(1, n + 1):
        seed = (seed * 1103515245 + 12345) % (1 << 31)
        x = min(14.0, max(4.0, x + ((seed >> 8) % 1000) / 1000.0 * 3.0 - 1.5))
        s.L((x, TOP * i / (n + 1)))
    return s.L((8, TOP), (0, TOP))


@entry("Threads")
def _():
    s = S().L((5, 0), (5, 5))
    s.L(*zigzag(5, 9, 5, 95, THREAD_TEETH))
    return s.L((5, TOP), (0, TOP))


@entry("Tiers, Beveled")
def _():
    return S().L((5, 5), (5, 25), (10, 30), (10, 45), (15, 50), (15, 65), (20, 70), (20, TOP),
                 (0, TOP))


@entry("Tiers, Rounded")
def _():
    return (S().arc(0, 5, 5, 5, -90, 0).L((5, 30)).arc(5, 35, 5, 5, -90, 0).L((10, 60))
            .arc(10, 65, 5, 5, -90, 0).L((15, TOP), (0, TOP)))


@entry("Tongue, Beveled")
def _():
    return S().L((5, 0), (5, 35), (15, 40), (15, 60), (5, 65), (5, TOP), (0, TOP))


@entry("Tongue, Small")
def _():
    return (S().L((5, 0), (5, 40), (12, 40)).arc(12, 50, 10, 10, -90, 90)
            .L((5, 60), (5, TOP), (0, TOP)))


@entry("Tongue, Large")
def _():
    return (S().L((5, 0), (5, 30), (20, 30)).arc(20, 50, 20, 20, -90, 90, pieces=3)
            .L((5, 70), (5, TOP), (0, TOP)))


@entry("VexCave")
def _():
    return S().hermite([(0, 0, 0), (24, 30, 90), (16, 70, 100), (0, TOP, 180)])


@entry("VexCave, Pouting")
def _():
    return (S().hermite([(0, 0, 0), (24, 30, 90), (14, 70, 100), (24, 88, 20, 200)])
            .L((0, TOP)))


@entry("Wacko")
def _():
    return WACKO()


@entry("Wavey")
def _():
    s = S().L((5, 0))
    n = 10
    pts = [(5, 0, 90)]
    for i in range(1, n):
        pts.append((5 + (8 if i % 2 else 0), TOP * i / n, 90))
    pts.append((5, TOP, 90))
    return s.hermite(pts).L((0, TOP))


THRASHED_POINTS = 219
THREAD_TEETH = 40


def WACKO():
    # The one entry that spans the library's whole range: a loop far below the front face, a
    # zig-zag, and a loop far behind the back face. Both loops run counter-clockwise, as the
    # rest of the outline does (down its inner side, up its outer side), so that the solid they
    # sweep has its sides facing out.
    return (S().C((-20, 0), (-35, -80), (-35, -120))
            .C2((-35, -180), (60, -209), (100, -209))
            .C2((140, -209), (168.46, -150), (168.46, -60)).C((168.46, -10), (40, 10), (10, 10))
            .L((20, 30), (10, 50), (25, 80))
            .C2((40, 110), (120, 110), (120, 150)).C((120, 180), (100, 200), (60, 200))
            .C((20, 200), (-35, 190), (-35, 150)).C((-35, 120), (-20, TOP), (0, TOP)))


# --- output ---

def fmt(v):
    return "%.6f" % clean(v)


def block_lines(name, shape):
    lines = ['begin ProfileI', 'name "%s"' % name, 'filename ",0,0"', 'layer ""',
             'begin InputProfile2', 'begin CompositeCurve2', 'closed 0']
    cs = shape.curves()
    for i, (kind, pts) in enumerate(cs):
        lines.append('begin Curve2')
        lines.append('type ' + kind)
        for p in pts:
            lines.append('p %s %s' % (fmt(p[0]), fmt(p[1])))
        lines.append('attachedHead %d' % (1 if i > 0 else 0))
        lines.append('attachedTail %d' % (1 if i + 1 < len(cs) else 0))
        lines.append('closed 0')
        lines.append('end Curve2')
    lines += ['end CompositeCurve2', 'end InputProfile2', 'end ProfileI']
    return lines, cs


def polyline(cs, steps=32):
    out = []
    for kind, pts in cs:
        if kind == 'Linear':
            seq = pts
        else:
            seq = []
            for k in range(steps + 1):
                t = k / steps
                a = [(1 - t) ** 3, 3 * t * (1 - t) ** 2, 3 * t * t * (1 - t), t ** 3]
                seq.append((sum(a[j] * pts[j][0] for j in range(4)),
                            sum(a[j] * pts[j][1] for j in range(4))))
        if out and abs(out[-1][0] - seq[0][0]) < 1e-9 and abs(out[-1][1] - seq[0][1]) < 1e-9:
            seq = seq[1:]
        out += seq
    return out


def segments_cross(a, b, c, d):
    def orient(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    o1, o2 = orient(a, b, c), orient(a, b, d)
    o3, o4 = orient(c, d, a), orient(c, d, b)
    return o1 * o2 < 0 and o3 * o4 < 0


def check(name, cs):
    problems = []
    ends = (cs[0][1][0], cs[-1][1][-1])
    if math.hypot(*ends[0]) > 0.05 or math.hypot(ends[1][0], ends[1][1] - 100) > 0.05:
        problems.append('ends %s' % (ends,))
    for i in range(1, len(cs)):
        a, b = cs[i - 1][1][-1], cs[i][1][0]
        if abs(a[0] - b[0]) > 1e-9 or abs(a[1] - b[1]) > 1e-9:
            problems.append('gap before curve %d' % i)
    if not 1 <= len(cs) <= 14:
        problems.append('%d curves' % len(cs))
    poly = polyline(cs)
    for i in range(len(poly) - 1):
        for j in range(i + 2, len(poly) - 1):
            if segments_cross(poly[i], poly[i + 1], poly[j], poly[j + 1]):
                problems.append('self-crossing at %d/%d' % (i, j))
                break
        if len(problems) > 3:
            break
    for i in range(1, len(poly) - 1):
        u = (poly[i][0] - poly[i - 1][0], poly[i][1] - poly[i - 1][1])
        v = (poly[i + 1][0] - poly[i][0], poly[i + 1][1] - poly[i][1])
        lu, lv = math.hypot(*u), math.hypot(*v)
        if lu < 1e-9 or lv < 1e-9:
            problems.append('zero segment at %d' % i)
        elif (u[0] * v[0] + u[1] * v[1]) / (lu * lv) < -0.999:
            problems.append('spike at %d' % i)
    if problems:
        print('%s: %s' % (name, '; '.join(problems)), file=sys.stderr)
    return not problems


HEADER = """\
// Generated by tools/gen_bevel_library.py; edit the generator, not this file.
//
// The built-in bevel library: %d entries as keyword rows, read by the built-in-table stream.
#include "objects/builtin_profile_library.h"

// One row per line of text, so that the table reads like the scene text it is.
// clang-format off
const char* const kBuiltinProfileRows[] = {
"""

FOOTER = """\
    nullptr,
};
// clang-format on
"""


def main():
    check_only = '--check' in sys.argv
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    here = os.path.dirname(os.path.abspath(__file__))
    out = args[0] if args else os.path.join(here, '..', 'objects', 'builtin_profile_table.cpp')
    all_lines = []
    stats = {'Linear': 0, 'Bezier': 0, 'points': 0, 'curves': 0}
    xs, ys = [], []
    ok = True
    for name, fn in ENTRIES:
        lines, cs = block_lines(name, fn())
        ok = check(name, cs) and ok
        all_lines += lines
        stats['curves'] += len(cs)
        for kind, pts in cs:
            stats[kind] += 1
            stats['points'] += len(pts)
            xs += [clean(p[0]) for p in pts]
            ys += [clean(p[1]) for p in pts]
    print('entries %d, lines %d, curves %d (linear %d, Bezier %d), points %d' %
          (len(ENTRIES), len(all_lines), stats['curves'], stats['Linear'], stats['Bezier'],
           stats['points']))
    print('x %.6f .. %.6f, y %.6f .. %.6f' % (min(xs), max(xs), min(ys), max(ys)))
    if not ok:
        print('shape checks failed', file=sys.stderr)
    if check_only:
        return 0 if ok else 1
    with open(out, 'w') as f:
        f.write(HEADER % len(ENTRIES))
        for line in all_lines:
            f.write('    "%s",\n' % line.replace('\\', '\\\\').replace('"', '\\"'))
        f.write(FOOTER)
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
