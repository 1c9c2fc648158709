#!/usr/bin/env python3
"""Generates objects/builtin_object_table.cpp: the built-in library's sphere and its two icon
objects ("lightIcon", "directionIcon") as rows of keyword text, and the default style rows: three
materials, the extrusion style "defaultObjXStyle" with its sample object, the library profile the
style bevels with and the sample's letter.

The sphere: radius 1 about the origin, poles on the Y axis, 20 bands of 9 degrees of latitude and
40 sectors of 9 degrees of longitude (762 points, 781 texture coordinates with the seam doubled,
720 quads and 80 pole triangles). The icons: an arrow along the Y axis, its tip at y = 126.875
pointing at the origin and its tail at y = 232.5278, drawn in 13 sectors (110 points, 26
triangles, 26 quads).

The sample letter is a bold "D" about 50 units high, centred on the origin: each contour one
straight run and a bowl of cubic arcs, the outside clockwise and the counter counter-clockwise,
as letters come from fonts.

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


def block(name, body, argument=None):
    """A begin/end pair around body rows, which step in by one blank."""
    head = 'begin ' + name + ('' if argument is None else ' %d' % argument)
    return [head] + [' ' + row for row in body] + ['end ' + name]


def shader_block(shader, body, active=1):
    return block('ShaderBlock', [
        'active %d' % active,
        'blendingStyle "Normal"',
        'blendingAmount 1',
        'rgbInverted 0',
        'alphaInverted 0',
        'rgbRepeat 1',
        'alphaRepeat 1',
        'useLumForAlpha 0',
    ] + block(shader, body, 0))


def material_rows(name, colour, colour_blocks=(), bump_blocks=(), brightness=0.2, sharpness=80):
    channel = ['color %s 1' % colour, 'useBaseColor 1', 'active 1']
    for b in colour_blocks:
        channel += b
    bump = ['amount 0', 'active 1']
    for b in bump_blocks:
        bump += b
    body = ['name "%s"' % name, 'materialStyle "Standard"', 'shaderTextureWidth -1',
            'shaderTextureHeight -1']
    body += block('MaterialChannelColor', channel, 0)
    body += block('MaterialChannelSpecular',
                  ['brightness %g' % brightness, 'sharpness %g' % sharpness, 'active 1'], 0)
    body += block('MaterialChannelBump', bump, 0)
    body += block('MaterialChannelTransparency',
                  ['amount 0', 'refraction 1', 'numRays 1', 'spread 0', 'active 1'], 0)
    body += block('MaterialChannelReflectivity',
                  ['amount 0', 'raytraceAmount 0', 'numRays 1', 'spread 0', 'falloffStart 0',
                   'falloffEnd 0', 'active 1'], 0)
    return block('MaterialX', body)


def stack_rows(slot):
    return block('MaterialStack', block('MaterialStackItem', [
        'material "defaultMtl"',
        'applySpread 0',
        'applyWidth 100',
        'applyHeight 100',
        'applyCenter 0 0 0',
        'mappingStyle "UVP"',
        'blendingAmount 1',
        'blendingStyle "Normal"',
        'tilingStyle "Repeat"',
        'tilingX 1',
        'tilingY 1',
    ]), slot)


def style_rows():
    body = [
        'name "defaultObjXStyle"',
        'extrusionStyle "ExtrusionLumi"',
        'trackProfile 1',
        'trackProperties 1',
        'trackXScale 1',
        'perim "Basic, Highlight Edges"',
        'perimXScale 1.000000',
        'frontFaceOffset 0.000000',
        'spikeAngle 0.000000',
        'pullBackDistance 0.100000',
        'depth 8.000000',
        'frontPart 1',
        'backPart 1',
        'perimPart 1',
        'holePart 1',
        'frontMtlidx 0',
        'backMtlidx 0',
    ]
    # One material interval over the whole bevel, on part 0.
    body += block('perimProperties', ['mtlInterval 0 0.000000 1.000000 0'])
    for slot in range(6):
        body += stack_rows(slot)
    body.append('mitreMethod fast')
    return block('ObjectXStyle', body)


def sample_object_rows():
    return block('ObjectX', [
        'name "defaultObjXStyleObject"',
        'vis 1',
        'solo 0',
        'solo_ghost 0',
        'locked 0',
        'editor_vis 1',
        'editor_solo 0',
        'editor_solo_ghost 0',
        'open_hierarchy 0',
        'link_children 1',
        'translate 0.000000 0.000000 0.000000',
        'rotate 0.000000 0.000000 0.000000',
        'rotateOrder xyz',
        'scale 1.000000 1.000000 1.000000',
        'origin 0.000000 0.000000 0.000000',
        'parent "root"',
        'hardShadingAngle 40.000000',
        'face "ProfileT.1"',
        'style "defaultObjXStyle"',
        'smoothnessPreview 20.000000',
        'smoothnessRender 50.000000',
        'selected 0',
        'meshingOn 0',
        'draftTileResolution 25.000000 25.000000',
        'bestTileResolution 15.000000 15.000000',
        'draftEdgeMeshing 10.000000',
        'bestEdgeMeshing 5.000000',
    ])


def letter_contour(left, bottom, top, join, bowl_right, arcs, clockwise):
    """One contour of the "D": the straight run join,bottom -> left,bottom -> left,top -> join,top
    and a half-ellipse bowl from join,top round to join,bottom through x = bowl_right, in arcs
    cubic pieces. Returned as (type, points) curves, clockwise or reversed."""
    straight = [(join, bottom), (left, bottom), (left, top), (join, top)]
    cy = (top + bottom) / 2.0
    rx = bowl_right - join
    ry = (top - bottom) / 2.0
    step = math.pi / arcs
    # Cubic handles of an elliptic arc of angle step.
    k = 4.0 / 3.0 * math.tan(step / 4.0)
    bowl = []
    for i in range(arcs):
        a0 = math.pi / 2.0 - i * step
        a1 = a0 - step
        p0 = (join + rx * math.cos(a0), cy + ry * math.sin(a0))
        p3 = (join + rx * math.cos(a1), cy + ry * math.sin(a1))
        p1 = (p0[0] - k * rx * math.sin(a0), p0[1] + k * ry * math.cos(a0))
        p2 = (p3[0] + k * rx * math.sin(a1), p3[1] - k * ry * math.cos(a1))
        bowl.append((2, [p0, p1, p2, p3]))
    curves = [(0, straight)] + bowl
    if not clockwise:
        curves = [(t, list(reversed(pts))) for t, pts in reversed(curves)]
    return curves


def character_rows():
    contours = [
        letter_contour(-22.0, -25.0, 25.0, 0.0, 22.0, 20, True),
        letter_contour(-12.0, -16.0, 16.0, 0.0, 12.0, 19, False),
    ]
    body = ['name "ProfileT.1"', 'textBlock "TextBlock.1"', 'charIndex 0',
            'ip %d' % len(contours)]
    for curves in contours:
        body.append('cc 1 %d' % len(curves))
        for kind, points in curves:
            # Every piece joins the one before and after it round the closed contour.
            body.append('c 3 %d %d' % (kind, len(points)))
            body += ['p %d %s %s' % (i, fmt(x), fmt(y)) for i, (x, y) in enumerate(points)]
    return block('ProfileT', body)


def default_style_rows():
    """The fifth table: nested lines step in by one blank per level."""
    rows = material_rows('defaultMtl', '0.8 0.8 0.8')
    rows += material_rows('Black.7', '0 0 0', colour_blocks=[
        shader_block('ShaderColor', ['color 0.07 0.07 0.07 1'])])
    rows += material_rows('Black.2', '0 0 0', colour_blocks=[
        shader_block('ShaderNoise', [
            'Type "Cloud"',
            'Color1 0 0 0 1',
            'Color2 0.2 0.2 0.2 1',
            'Size 92.5',
            'Complexity 1',
            'Persistence 0.5',
            'Stretch 1',
            'Narrow 1',
            'NumStripes 5',
            'BlackPoint 0.37',
            'WhitePoint 0.71',
            'PointSmooth 0',
            'Gamma 0',
            'Seed 48',
        ])], bump_blocks=[
        # No picture chosen yet: the block stays off until one is.
        shader_block('ShaderImage', ['image ""'], active=0)])
    rows += style_rows()
    rows += sample_object_rows()
    rows += block('ProfileL', ['name "Basic, Highlight Edges"', 'libIdx 1', 'load'])
    rows += character_rows()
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
        '// The built-in library\'s sphere, icon objects and default style as keyword rows, read by',
        '// the built-in-table stream.',
        '#include "objects/builtin_profile_library.h"',
        '',
        '// One row per line of text, so that the tables read like the scene text they are.',
        '// clang-format off',
    ]
    lines += table('kBuiltinSphereRows', sphere_rows())
    lines += table('kBuiltinLightIconRows', arrow_rows('lightIcon'))
    lines += table('kBuiltinDirectionIconRows', arrow_rows('directionIcon'))
    lines += table('kBuiltinDefaultStyleRows', default_style_rows())
    lines[-1:] = ['// clang-format on']
    with open(out, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main(sys.argv[1:])
