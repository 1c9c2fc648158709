#!/usr/bin/env python3
"""Generates objects/builtin_object_table.cpp: the built-in library's sphere and its two icon
objects ("lightIcon", "directionIcon") as rows of keyword text.

The sphere: radius 1 about the origin, poles on the Y axis, 20 bands of 9 degrees of latitude and
40 sectors of 9 degrees of longitude (762 points, 781 texture coordinates with the seam doubled,
720 quads and 80 pole triangles). The icons: an arrow along the Y axis, its tip at y = 126.875
pointing at the origin and its tail at y = 232.5278, drawn in 13 sectors (110 points, 26
triangles, 26 quads).

Usage: gen_library_objects.py [output.cpp]
"""

import math
import os
import sys


def fmt(x):
    return '%f' % (0.0 if abs(x) < 5e-7 else x)


def vec(p):
    return ' '.join(fmt(c) for c in p)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def outward(points, corners, normals):
    """Corners in the order that faces the element's normals (counter-clockwise seen from
    outside)."""
    p = [points[c[0]] for c in corners]
    face = cross(sub(p[1], p[0]), sub(p[-1], p[0]))
    if len(p) == 4:
        face = cross(sub(p[2], p[0]), sub(p[3], p[1]))
    n = [0.0, 0.0, 0.0]
    for c in corners:
        for k in range(3):
            n[k] += normals[c[-1]][k]
    return corners if dot(face, n) >= 0.0 else list(reversed(corners))


def header_rows(name):
    return [
        'begin ObjectP',
        'name "%s"' % name,
        'enabled 1',
        'translate 0.000000 0.000000 0.000000',
        'rotate 0.000000 0.000000 0.000000',
        'scale 1.000000 1.000000 1.000000',
        'origin 0.000000 0.000000 0.000000',
        'parent "root"',
        'filename "%s.vlo"' % name,
    ] + ['material %d "defaultMtl"' % part for part in range(6)]


def sphere_rows():
    points = [(0.0, 1.0, 0.0)]
    for ring in range(1, 20):
        theta = math.radians(ring * 9.0)
        for sector in range(40):
            phi = math.radians(sector * 9.0)
            points.append((math.sin(theta) * math.sin(phi), math.cos(theta),
                           math.sin(theta) * math.cos(phi)))
    points.append((0.0, -1.0, 0.0))
    south = len(points) - 1

    # Texture coordinates: the north pole, 19 rings of 41 (the seam twice), the south pole.
    tex = [(0.5, 0.0, 0.0)]
    for ring in range(1, 20):
        for column in range(41):
            tex.append((1.0 - column * 0.025, ring * 0.05, 0.0))
    tex.append((0.5, 1.0, 0.0))
    tex_south = len(tex) - 1

    def point(ring, sector):
        return 1 + (ring - 1) * 40 + sector % 40

    def texcoord(ring, column):
        return 1 + (ring - 1) * 41 + column

    faces = []
    for sector in range(40):
        faces.append([(0, 0, 0), (point(1, sector), texcoord(1, sector), point(1, sector)),
                      (point(1, sector + 1), texcoord(1, sector + 1), point(1, sector + 1))])
    for ring in range(1, 19):
        for sector in range(40):
            quad = [(point(r, s), texcoord(r, c), point(r, s))
                    for r, s, c in ((ring + 1, sector, sector), (ring + 1, sector + 1, sector + 1),
                                    (ring, sector + 1, sector + 1), (ring, sector, sector))]
            faces.append(quad)
    for sector in range(40):
        faces.append([(south, tex_south, south),
                      (point(19, sector + 1), texcoord(19, sector + 1), point(19, sector + 1)),
                      (point(19, sector), texcoord(19, sector), point(19, sector))])
    faces = [outward(points, f, points) for f in faces]

    rows = header_rows('sphere') + ['begin GeometryCmd']
    rows.append('# %d points, %d texture coordinates' % (len(points), len(tex)))
    rows += ['v ' + vec(p) for p in points]
    rows += ['vn ' + vec(p) for p in points]
    rows += ['vt ' + vec(t) for t in tex]
    rows.append('# %d elements' % len(faces))
    for f in faces:
        rows.append('f%d 0 ' % len(f) + ' '.join('%d/%d/%d' % c for c in f))
    rows += ['end GeometryCmd', 'end ObjectP']
    return rows


def arrow_rows(name):
    sectors = 13
    tip_y, head_y, tail_y = 126.875, 166.875, 232.5278
    head_r, shaft_r = 19.4, 7.0
    points = []
    normals = []

    def add(p, n):
        points.append(p)
        length = math.sqrt(dot(n, n))
        normals.append((n[0] / length, n[1] / length, n[2] / length))
        return len(points) - 1

    def around(sector):
        a = 2.0 * math.pi * sector / sectors
        return math.sin(a), math.cos(a)

    # The cone's side leans by its half-angle: its normals point out and down, to the tip.
    slope = head_r / (head_y - tip_y)

    def cone_normal(s, c):
        return (s, -slope, c)

    tips = [add((0.0, tip_y, 0.0), cone_normal(*around(k + 0.5))) for k in range(sectors)]
    cone = [add((head_r * s, head_y, head_r * c), cone_normal(s, c))
            for s, c in map(around, range(sectors + 1))]
    rim = [add((head_r * s, head_y, head_r * c), (0.0, 1.0, 0.0))
           for s, c in map(around, range(sectors + 1))]
    collar = [add((shaft_r * s, head_y, shaft_r * c), (0.0, 1.0, 0.0))
              for s, c in map(around, range(sectors + 1))]
    shaft_low = [add((shaft_r * s, head_y, shaft_r * c), (s, 0.0, c))
                 for s, c in map(around, range(sectors + 1))]
    shaft_high = [add((shaft_r * s, tail_y, shaft_r * c), (s, 0.0, c))
                  for s, c in map(around, range(sectors + 1))]
    cap = [add((shaft_r * s, tail_y, shaft_r * c), (0.0, 1.0, 0.0))
           for s, c in map(around, range(sectors + 1))]
    centres = [add((0.0, tail_y, 0.0), (0.0, 1.0, 0.0)) for _ in range(sectors)]

    def corners(indices):
        return [(i, i) for i in indices]

    triangles = []
    quads = []
    for k in range(sectors):
        triangles.append(corners([tips[k], cone[k], cone[k + 1]]))
        triangles.append(corners([centres[k], cap[k], cap[k + 1]]))
        quads.append(corners([rim[k], rim[k + 1], collar[k + 1], collar[k]]))
        quads.append(corners([shaft_low[k], shaft_low[k + 1], shaft_high[k + 1], shaft_high[k]]))
    triangles = [outward(points, f, normals) for f in triangles]
    quads = [outward(points, f, normals) for f in quads]

    rows = header_rows(name) + ['begin GeometryCmd']
    rows.append('# %d points, no texture coordinates' % len(points))
    rows += ['v ' + vec(p) for p in points]
    rows += ['vn ' + vec(n) for n in normals]
    rows.append('# %d elements' % (len(triangles) + len(quads)))
    for f in triangles + quads:
        rows.append('f%d 0 ' % len(f) + ' '.join('%d//%d' % c for c in f))
    rows += ['end GeometryCmd', 'end ObjectP']
    return rows


def table(name, rows):
    out = ['const char* const %s[] = {' % name]
    for row in rows:
        out.append('    "%s",' % row.replace('\\', '\\\\').replace('"', '\\"'))
    out += ['    nullptr,', '};', '']
    return out


def main(args):
    here = os.path.dirname(os.path.abspath(__file__))
    out = args[0] if args else os.path.join(here, '..', 'objects', 'builtin_object_table.cpp')
    lines = [
        '// Generated by tools/gen_library_objects.py; edit the generator, not this file.',
        '//',
        '// The built-in library\'s sphere and icon objects as keyword rows, read by the',
        '// built-in-table stream.',
        '#include "objects/builtin_profile_library.h"',
        '',
        '// One row per line of text, so that the tables read like the scene text they are.',
        '// clang-format off',
    ]
    lines += table('kBuiltinSphereRows', sphere_rows())
    lines += table('kBuiltinLightIconRows', arrow_rows('lightIcon'))
    lines += table('kBuiltinDirectionIconRows', arrow_rows('directionIcon'))
    lines[-1:] = ['// clang-format on']
    with open(out, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main(sys.argv[1:])
