// The tool shelf's button pictures and the tools' mouse cursors, drawn from one set of glyphs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "toolkit/vl_cursor_pictures.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace vl_tool_pictures_detail {

// Angles in this code are in radians with y growing downwards, so a growing angle turns clockwise
// on the screen.
constexpr double kPi = 3.14159265358979323846;

// Colour without alpha: put writes every pixel it touches as fully opaque.
struct Rgb {
    uint8_t r, g, b;
};

// One filled figure of a glyph, in the 24 x 22 button's pixel units.
struct Figure {
    // The kind decides how v is read. A new kind needs a case in both covers and reachOf, or its
    // samples are never hit.
    enum Kind { kStroke, kRing, kDisc, kPolygon, kEllipseRing } kind;
    // The length is not checked when read, so each figure must carry all the numbers its kind
    // lists.
    std::vector<double> v;  // stroke: x0 y0 x1 y1 width; ring: cx cy r width; disc: cx cy r;
                            // polygon: x y pairs; ellipse ring: cx cy rx ry width
    bool accent = false;    // drawn in the glyph's accent colour

    // Tests one exact point, with no partial coverage; smooth edges come from drawButton taking
    // many samples per pixel.
    bool covers(double x, double y) const {
        switch (kind) {
            case kStroke: {
                // Finds the nearest point of the segment, t running from 0 at the first end to 1
                // at the second. For a stroke from (12, 5) to (12, 17) of width 1.2, the point
                // (12.5, 10) gives t = 60 / 144, nearest point (12, 10) and distance 0.5, which is
                // within 0.6.
                const double dx = v[2] - v[0], dy = v[3] - v[1];
                const double len2 = dx * dx + dy * dy;
                // A stroke of no length would divide by zero; t = 0 makes it a round dot instead.
                double t = len2 > 0 ? ((x - v[0]) * dx + (y - v[1]) * dy) / len2 : 0;
                // Clamping keeps the nearest point on the segment, which gives the stroke round
                // ends half a width long. outline and arc rely on them to close their joints.
                t = std::clamp(t, 0.0, 1.0);
                return std::hypot(x - (v[0] + t * dx), y - (v[1] + t * dy)) <= v[4] * 0.5;
            }
            case kRing:
                // The width straddles the radius: r 6.5 with width 1.6 covers distances 5.7 to 7.3
                // from the centre.
                return std::fabs(std::hypot(x - v[0], y - v[1]) - v[2]) <= v[3] * 0.5;
            case kDisc:
                return std::hypot(x - v[0], y - v[1]) <= v[2];
            case kEllipseRing: {
                // d is the distance with each axis scaled by its radius, so it is 1 on the ellipse
                // itself. Multiplying by the smaller radius turns the difference back into pixels
                // along the short axis; along the long axis the band comes out wider. Radii 8 and
                // 3.5 with width 1.5 give 0.75 pixels each side vertically and about 1.7
                // horizontally.
                const double d = std::hypot((x - v[0]) / v[2], (y - v[1]) / v[3]);
                return std::fabs(d - 1.0) * std::min(v[2], v[3]) <= v[4] * 0.5;
            }
            case kPolygon: {
                // Even-odd rule: each edge crossed by a ray going right from the point flips the
                // answer, so the direction in which the points are listed does not matter.
                bool inside = false;
                const size_t n = v.size() / 2;
                // j trails i by one and starts at the last point, which closes the polygon without
                // repeating its first point.
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const double xi = v[2 * i], yi = v[2 * i + 1];
                    const double xj = v[2 * j], yj = v[2 * j + 1];
                    // The first test passes only edges whose ends lie on different sides of y, so
                    // yj - yi cannot be zero in the division. Being strict on one side only, it
                    // also counts a shared corner consistently for both its edges.
                    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                        inside = !inside;
                }
                return inside;
            }
        }
        return false;
    }
};

using Glyph = std::vector<Figure>;

// A rectangle that holds every point a figure covers, with half a pixel to spare: a sample outside
// it is passed over without the figure's own test (the same pixels, a fraction of the work: every
// picture is drawn at each start).
struct Reach {
    // Left, top, right and bottom, in the same units as the figures.
    double x0, y0, x1, y1;
    bool holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Builds the box from a core rectangle r and a margin rx, ry around it. It must never be smaller
// than what covers accepts, or pixels would vanish from the picture.
Reach reachOf(const Figure& f) {
    const std::vector<double>& v = f.v;
    double rx = 0, ry = 0;
    // For round kinds the core is just the centre; for a polygon it is the first point, grown
    // below to take in the others.
    Reach r{v[0], v[1], v[0], v[1]};
    switch (f.kind) {
        case Figure::kStroke:
            // The ends may come in any order, so they are sorted here; half the width is then
            // added for the sides and round ends.
            r = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                 std::max(v[1], v[3])};
            rx = ry = v[4] * 0.5;
            break;
        case Figure::kRing:
            rx = ry = v[2] + v[3] * 0.5;
            break;
        case Figure::kDisc:
            rx = ry = v[2];
            break;
        case Figure::kEllipseRing: {
            // Covered points lie within 1 + width / (2 min(rx, ry)) of the ellipse's radii.
            const double k = 1.0 + v[4] * 0.5 / std::min(v[2], v[3]);
            rx = v[2] * k;
            ry = v[3] * k;
            break;
        }
        case Figure::kPolygon:
            for (size_t i = 0; i + 1 < v.size(); i += 2)
                r = {std::min(r.x0, v[i]), std::min(r.y0, v[i + 1]), std::max(r.x1, v[i]),
                     std::max(r.y1, v[i + 1])};
            break;
    }
    // The margin keeps rounding in the two calculations from rejecting a point that lies right on
    // a figure's edge.
    constexpr double kSpare = 0.5;
    return {r.x0 - rx - kSpare, r.y0 - ry - kSpare, r.x1 + rx + kSpare, r.y1 + ry + kSpare};
}

// Entry i belongs to figure i of the glyph, so call this only once the glyph has its last figure.
std::vector<Reach> reachesOf(const Glyph& glyph) {
    std::vector<Reach> reaches;
    reaches.reserve(glyph.size());
    for (const Figure& f : glyph)
        reaches.push_back(reachOf(f));
    return reaches;
}

// The builders from here on put the numbers in the order that covers and reachOf read them.
Figure stroke(double x0, double y0, double x1, double y1, double w = 1.6) {
    return {Figure::kStroke, {x0, y0, x1, y1, w}};
}
Figure ring(double cx, double cy, double r, double w = 1.6) {
    return {Figure::kRing, {cx, cy, r, w}};
}
Figure disc(double cx, double cy, double r) {
    return {Figure::kDisc, {cx, cy, r}};
}
// Takes x, y pairs; the last point is joined to the first.
Figure polygon(std::vector<double> points) {
    return {Figure::kPolygon, std::move(points)};
}
// Takes and returns a figure by value, so it can wrap another builder's call inside push_back.
Figure accent(Figure f) {
    f.accent = true;
    return f;
}
// Draws the closed border of a polygon as separate strokes, one for each point: four points give
// four strokes, the last running from point 3 back to point 0. The interior stays clear.
void outline(Glyph& g, const std::vector<double>& points, double w = 1.6) {
    const size_t n = points.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        g.push_back(stroke(points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1], w));
    }
}
// A small arrow head at (x, y) pointing along the angle (radians, 0 to the right, y down).
void head(Glyph& g, double x, double y, double angle, double size = 3.5) {
    // The two rear corners lie size away from the tip, 0.5 radians either side of straight back. A
    // head at (21, 11) with angle 0 and size 3.5 has them at about (17.93, 9.32) and (17.93,
    // 12.68).
    const double back = angle + kPi;
    g.push_back(polygon({x, y, x + size * std::cos(back - 0.5), y + size * std::sin(back - 0.5),
                         x + size * std::cos(back + 0.5), y + size * std::sin(back + 0.5)}));
}
// Approximates the arc by straight strokes, each starting where the one before ended.
void arc(Glyph& g, double cx, double cy, double r, double from, double to, double w = 1.6) {
    // Twelve are enough at this size: three quarters of a circle of radius 7 turns 22.5 degrees a
    // stroke, and the chord strays only about 0.13 pixels from the true curve.
    const int steps = 12;
    for (int i = 0; i < steps; ++i) {
        const double a0 = from + (to - from) * i / steps, a1 = from + (to - from) * (i + 1) / steps;
        g.push_back(stroke(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1),
                           cy + r * std::sin(a1), w));
    }
}
// The selection pointer with its tip at (x, y), filled or hollow.
void pointer(Glyph& g, double x, double y, double scale, bool hollow) {
    // The tip comes first and the other points are offsets from it, so scaling leaves the tip in
    // place. At scale 1.1 the shape is 9.35 wide and 13.75 high.
    const std::vector<double> pts = {x,
                                     y,
                                     x,
                                     y + 11 * scale,
                                     x + 3 * scale,
                                     y + 8 * scale,
                                     x + 5 * scale,
                                     y + 12.5 * scale,
                                     x + 7 * scale,
                                     y + 11.5 * scale,
                                     x + 5 * scale,
                                     y + 7.5 * scale,
                                     x + 8.5 * scale,
                                     y + 7.5 * scale};
    if (hollow) {
        // Thinner than the usual stroke, so that the inside stays visibly open.
        outline(g, pts, 1.2);
    } else {
        g.push_back(polygon(pts));
    }
}
void penNib(Glyph& g, double x, double y) {
    // The nib's point at (x, y), its body up and to the right.
    g.push_back(polygon({x, y, x + 3, y - 8, x + 7, y - 11, x + 11, y - 7, x + 8, y - 3}));
    // Added after the body so that it lies on top; drawButton lets later figures win.
    g.push_back(accent(disc(x + 5, y - 6, 1.1)));
}

// The values are used only as names, not as positions in a table. A kind added here needs a case
// in glyphOf, or it draws nothing.
enum GlyphKind {
    kCameraGlyph,
    kObjectGlyph,
    kLightGlyph,
    kTumbleGlyph,
    kRollGlyph,
    kTrackGlyph,
    kPanGlyph,
    kDollyGlyph,
    kZoomGlyph,
    kZoomOutGlyph,
    kScaleGlyph,
    kArrowGlyph,
    kPathGlyph,
    kPointGlyph,
    kPenGlyph,
    kAutoPenGlyph,
    kAddPointGlyph,
    kSubtractPointGlyph,
    kConvertGlyph,
    kPencilGlyph,
    kBevelCornerGlyph,
    kRoundCornerGlyph,
    kCurvatureGlyph,
    kSquareGlyph,
    kRectangleGlyph,
    kRoundedGlyph,
    kCircleGlyph,
    kEllipseGlyph,
    kPolygonGlyph,
    kStarGlyph,
    kCrossGlyph,
    kGearGlyph,
    kTextGlyph,
    kShadingGlyph,
    kSplitGlyph,
    kSplitsShownGlyph,
    kSplitArrowGlyph,
};

// The glyph of a kind, centred on the 24 x 22 button.
Glyph glyphOf(GlyphKind kind) {
    // The order of the figures is their stacking order on a button: accents meant to show are
    // pushed after what they cover.
    Glyph g;
    switch (kind) {
        case kCameraGlyph:
            outline(g, {4, 8, 15, 8, 15, 16, 4, 16});
            g.push_back(polygon({15, 11, 20, 8, 20, 16, 15, 13}));
            g.push_back(ring(7, 5.5, 2.2, 1.3));
            g.push_back(ring(12, 5.5, 2.2, 1.3));
            break;
        case kObjectGlyph:
            outline(g, {6, 8, 14, 8, 14, 17, 6, 17});
            outline(g, {6, 8, 10, 4, 18, 4, 14, 8});
            g.push_back(stroke(18, 4, 18, 13));
            g.push_back(stroke(18, 13, 14, 17));
            break;
        case kLightGlyph:
            // The ring follows the disc, so its ink edge lies over the accent fill.
            g.push_back(accent(disc(12, 11, 4)));
            g.push_back(ring(12, 11, 4, 1.2));
            // Eight rays, 45 degrees apart. They start at 6, clear of the ring's outer edge at
            // 4.6.
            for (int i = 0; i < 8; ++i) {
                const double a = i * kPi / 4;
                g.push_back(stroke(12 + 6 * std::cos(a), 11 + 6 * std::sin(a),
                                   12 + 8.5 * std::cos(a), 11 + 8.5 * std::sin(a), 1.4));
            }
            break;
        case kTumbleGlyph:
            g.push_back(Figure{Figure::kEllipseRing, {12, 11, 8, 3.5, 1.5}});
            arc(g, 12, 11, 7, kPi * 0.6, kPi * 1.9);
            // The head sits at the arc's end and points along its tangent, a quarter turn past the
            // end angle: 1.9 pi + 0.5 pi is 0.4 pi after a full turn.
            head(g, 12 + 7 * std::cos(kPi * 1.9), 11 + 7 * std::sin(kPi * 1.9), kPi * 0.4);
            break;
        case kRollGlyph:
            arc(g, 12, 11, 7, kPi * 0.75, kPi * 2.25);
            // The same tangent rule: 2.25 pi + 0.5 pi comes to 0.75 pi after a full turn.
            head(g, 12 + 7 * std::cos(kPi * 2.25), 11 + 7 * std::sin(kPi * 2.25), kPi * 0.75);
            g.push_back(disc(12, 11, 1.8));
            break;
        case kTrackGlyph:
        case kPanGlyph:
            g.push_back(stroke(4, 11, 20, 11));
            g.push_back(stroke(12, 3, 12, 19));
            head(g, 3, 11, kPi);
            head(g, 21, 11, 0);
            head(g, 12, 2, -kPi / 2);
            head(g, 12, 20, kPi / 2);
            // The accent disc over the crossing is all that tells this glyph from the track one.
            if (kind == kPanGlyph) g.push_back(accent(disc(12, 11, 3)));
            break;
        case kDollyGlyph:
            g.push_back(stroke(12, 4, 12, 18));
            head(g, 12, 2.5, -kPi / 2, 4.5);
            head(g, 12, 19.5, kPi / 2, 4.5);
            outline(g, {6, 9, 9, 9, 9, 13, 6, 13}, 1.2);
            outline(g, {15, 9, 18, 9, 18, 13, 15, 13}, 1.2);
            break;
        case kZoomGlyph:
        case kZoomOutGlyph:
            g.push_back(ring(10, 9, 5.5, 1.8));
            g.push_back(stroke(14, 13, 19.5, 18.5, 3));
            g.push_back(stroke(7.5, 9, 12.5, 9, 1.4));
            // Both kinds share the horizontal bar; the vertical one turns the minus into a plus.
            if (kind == kZoomGlyph) g.push_back(stroke(10, 6.5, 10, 11.5, 1.4));
            break;
        case kScaleGlyph:
            outline(g, {4, 9, 13, 9, 13, 18, 4, 18});
            // Both outlines share the corner (4, 18), so the larger appears to grow up and to the
            // right from the smaller.
            outline(g, {4, 4, 19, 4, 19, 18, 4, 18}, 1.0);
            g.push_back(stroke(11, 11, 17, 6, 1.4));
            head(g, 18, 5, -kPi / 4);
            break;
        case kArrowGlyph:
            // drawCursor's shift for this glyph and the hollow one depends on the tip being at (8,
            // 4); move them together.
            pointer(g, 8, 4, 1.1, false);
            break;
        case kPathGlyph:
            pointer(g, 8, 4, 1.1, true);
            break;
        case kPointGlyph:
            // The tip at (6, 3) is likewise matched by a shift in drawCursor.
            pointer(g, 6, 3, 1.0, false);
            outline(g, {15, 14, 19, 14, 19, 18, 15, 18}, 1.2);
            break;
        case kPenGlyph:
            penNib(g, 6, 18);
            break;
        case kAutoPenGlyph:
            penNib(g, 6, 15);
            arc(g, 15, 20, 6, kPi * 1.1, kPi * 1.9, 1.2);
            break;
        case kAddPointGlyph:
        case kSubtractPointGlyph:
            penNib(g, 4, 18);
            g.push_back(stroke(14, 16, 20, 16, 1.6));
            // Only the adding variant gets the upright that makes the bar a plus.
            if (kind == kAddPointGlyph) g.push_back(stroke(17, 13, 17, 19, 1.6));
            break;
        case kConvertGlyph:
            g.push_back(polygon({12, 4, 19, 18, 12, 14, 5, 18}));
            break;
        case kPencilGlyph:
            g.push_back(polygon({4, 18, 6, 13, 17, 2, 21, 6, 10, 17}));
            g.push_back(accent(polygon({17, 2, 21, 6, 19, 8, 15, 4})));
            break;
        case kBevelCornerGlyph:
            g.push_back(stroke(5, 18, 5, 10));
            g.push_back(stroke(5, 10, 11, 4));
            g.push_back(stroke(11, 4, 19, 4));
            break;
        case kRoundCornerGlyph:
            g.push_back(stroke(5, 18, 5, 12));
            // Runs from (5, 12), the left end of the circle, to (12, 5), its top, which are the
            // ends of the two straight strokes.
            arc(g, 12, 12, 7, kPi, kPi * 1.5);
            g.push_back(stroke(12, 5, 19, 5));
            // The thin full circle shows which circle the corner follows; being last, it shows
            // over the thicker line.
            g.push_back(accent(ring(12, 12, 7, 0.8)));
            break;
        case kCurvatureGlyph:
            g.push_back(stroke(5, 18, 5, 14));
            arc(g, 14, 14, 9, kPi, kPi * 1.5);
            g.push_back(stroke(14, 5, 19, 5));
            // Marks (5, 5), where the two straight sides would meet if the corner were square.
            g.push_back(accent(disc(5, 5, 1.6)));
            break;
        case kSquareGlyph:
            outline(g, {6, 5, 18, 5, 18, 17, 6, 17});
            break;
        case kRectangleGlyph:
            outline(g, {3, 7, 21, 7, 21, 15, 3, 15});
            break;
        case kRoundedGlyph:
            g.push_back(stroke(7, 6, 17, 6));
            g.push_back(stroke(7, 16, 17, 16));
            g.push_back(stroke(4, 9, 4, 13));
            g.push_back(stroke(20, 9, 20, 13));
            // Each corner is a quarter circle of radius 3 that meets the side strokes at their
            // ends: this one goes from (4, 9) to (7, 6).
            arc(g, 7, 9, 3, kPi, kPi * 1.5);
            arc(g, 17, 9, 3, kPi * 1.5, kPi * 2);
            arc(g, 17, 13, 3, 0, kPi * 0.5);
            arc(g, 7, 13, 3, kPi * 0.5, kPi);
            break;
        case kCircleGlyph:
            g.push_back(ring(12, 11, 6.5));
            break;
        case kEllipseGlyph:
            g.push_back(Figure{Figure::kEllipseRing, {12, 11, 9, 5.5, 1.6}});
            break;
        case kPolygonGlyph: {
            std::vector<double> pts;
            for (int i = 0; i < 6; ++i) {
                // Starting at minus a quarter turn puts the first corner at the top, (12, 4); the
                // others follow every 60 degrees.
                const double a = -kPi / 2 + i * kPi / 3;
                pts.push_back(12 + 7.5 * std::cos(a));
                pts.push_back(11.5 + 7.5 * std::sin(a));
            }
            outline(g, pts);
            break;
        }
        case kStarGlyph: {
            std::vector<double> pts;
            for (int i = 0; i < 10; ++i) {
                const double a = -kPi / 2 + i * kPi / 5;
                // Even points are the tips and odd ones the notches between them, 36 degrees
                // apart. Point 0 is at (12, 3.5) and point 1 at about (14.06, 9.17).
                const double r = i % 2 == 0 ? 8.5 : 3.5;
                pts.push_back(12 + r * std::cos(a));
                pts.push_back(12 + r * std::sin(a));
            }
            outline(g, pts, 1.3);
            break;
        }
        case kCrossGlyph:
            outline(g, {9.5,  4,  14.5, 4,  14.5, 8.5,  19, 8.5,  19, 13.5, 14.5, 13.5,
                        14.5, 18, 9.5,  18, 9.5,  13.5, 5,  13.5, 5,  8.5,  9.5,  8.5},
                    1.3);
            break;
        case kGearGlyph:
            g.push_back(ring(12, 11, 5, 2.2));
            for (int i = 0; i < 8; ++i) {
                const double a = i * kPi / 4;
                // The teeth start at radius 5, in the middle of the ring's band of 3.9 to 6.1, so
                // no gap shows between tooth and ring.
                g.push_back(stroke(12 + 5 * std::cos(a), 11 + 5 * std::sin(a), 12 + 8 * std::cos(a),
                                   11 + 8 * std::sin(a), 2.4));
            }
            break;
        case kTextGlyph:
            g.push_back(stroke(6, 4.5, 18, 4.5, 2.2));
            g.push_back(stroke(12, 4.5, 12, 18, 2.4));
            g.push_back(stroke(9.5, 18, 14.5, 18, 1.4));
            break;
        case kShadingGlyph:
            g.push_back(ring(12, 11, 7, 1.4));
            g.push_back(accent(disc(10, 9, 3)));
            break;
        case kSplitGlyph:
            outline(g, {5, 5, 19, 5, 19, 17, 5, 17});
            g.push_back(stroke(12, 5, 12, 17, 1.2));
            break;
        case kSplitsShownGlyph:
            // A bevel's profile edge cut in three by two splits.
            arc(g, 4, 18, 14, -kPi / 2, 0);
            // Each mark runs along a radius from 11 to 17, crossing the arc at 14 with 3 to spare
            // on both sides. The angles lie 30 and 70 percent of the way along the quarter circle.
            for (const double a : {-kPi * 0.35, -kPi * 0.15})
                g.push_back(accent(stroke(4 + 11 * std::cos(a), 18 + 11 * std::sin(a),
                                          4 + 17 * std::cos(a), 18 + 17 * std::sin(a), 2.0)));
            break;
        case kSplitArrowGlyph:
            // A split's arrow pointing at the profile edge it cuts.
            g.push_back(stroke(4, 15, 20, 15));
            g.push_back(accent(polygon({12, 14, 8, 6, 16, 6})));
            break;
    }
    return g;
}

// Applies to normal and down buttons only: drawButton uses grey for disabled ones, and drawCursor
// draws accents in black like the rest.
Rgb accentOf(GlyphKind kind) {
    switch (kind) {
        case kLightGlyph:
            return {250, 210, 60};
        case kShadingGlyph:
            return {250, 250, 250};
        case kRoundCornerGlyph:
        case kCurvatureGlyph:
            return {40, 110, 220};
        default:
            return {220, 60, 40};
    }
}

// Which glyph a bitmap id draws, and in which state (0 normal, 1 down, 2 disabled).
struct BitmapEntry {
    int id;
    GlyphKind glyph;
    int state;
};

// Searched from the top, the first row of an id winning. Several ids may name the same picture, as
// 20627 and 1601 do; the rows need no order.
constexpr BitmapEntry kBitmaps[] = {
    {104, kCameraGlyph, 0},
    {103, kCameraGlyph, 1},
    {356, kCameraGlyph, 2},
    {109, kObjectGlyph, 0},
    {107, kObjectGlyph, 1},
    {110, kLightGlyph, 0},
    {108, kLightGlyph, 1},
    {312, kLightGlyph, 2},
    {127, kTumbleGlyph, 0},
    {115, kTumbleGlyph, 1},
    {128, kTumbleGlyph, 2},
    {122, kRollGlyph, 0},
    {123, kRollGlyph, 1},
    {121, kRollGlyph, 2},
    {116, kTrackGlyph, 0},
    {117, kTrackGlyph, 1},
    {207, kTrackGlyph, 2},
    {171, kPanGlyph, 0},
    {189, kPanGlyph, 1},
    {119, kDollyGlyph, 0},
    {120, kDollyGlyph, 1},
    {118, kDollyGlyph, 2},
    {170, kZoomGlyph, 0},
    {190, kZoomGlyph, 1},
    {316, kZoomGlyph, 2},
    {125, kScaleGlyph, 0},
    {126, kScaleGlyph, 1},
    {124, kScaleGlyph, 2},
    {1600, kArrowGlyph, 0},
    {20627, kArrowGlyph, 1},
    {1601, kArrowGlyph, 1},
    {28318, kPathGlyph, 0},
    {28319, kPathGlyph, 1},
    {1602, kPointGlyph, 0},
    {1603, kPointGlyph, 1},
    {1604, kPenGlyph, 0},
    {20628, kPenGlyph, 1},
    {1605, kPenGlyph, 1},
    {20629, kAutoPenGlyph, 0},
    {20630, kAutoPenGlyph, 1},
    {1606, kAddPointGlyph, 0},
    {1607, kAddPointGlyph, 1},
    {1608, kSubtractPointGlyph, 0},
    {1609, kSubtractPointGlyph, 1},
    {1610, kConvertGlyph, 0},
    {1611, kConvertGlyph, 1},
    {20631, kPencilGlyph, 1},
    {1616, kRoundCornerGlyph, 0},
    {20632, kRoundCornerGlyph, 1},
    {1617, kRoundCornerGlyph, 1},
    {20598, kBevelCornerGlyph, 0},
    {20599, kBevelCornerGlyph, 1},
    {20600, kCurvatureGlyph, 0},
    {20601, kCurvatureGlyph, 1},
    {1620, kSquareGlyph, 0},
    {20633, kSquareGlyph, 1},
    {1621, kSquareGlyph, 1},
    {1622, kRectangleGlyph, 0},
    {1623, kRectangleGlyph, 1},
    {1624, kRoundedGlyph, 0},
    {1625, kRoundedGlyph, 1},
    {1626, kCircleGlyph, 0},
    {1627, kCircleGlyph, 1},
    {1628, kEllipseGlyph, 0},
    {1629, kEllipseGlyph, 1},
    {1630, kPolygonGlyph, 0},
    {1631, kPolygonGlyph, 1},
    {1632, kStarGlyph, 0},
    {1633, kStarGlyph, 1},
    {1634, kCrossGlyph, 0},
    {1635, kCrossGlyph, 1},
    {20624, kGearGlyph, 0},
    {20625, kGearGlyph, 1},
    {1636, kTextGlyph, 0},
    {20634, kTextGlyph, 1},
    {1637, kTextGlyph, 1},
    {208, kShadingGlyph, 0},
    {1021, kShadingGlyph, 1},
    {168, kSplitsShownGlyph, 0},
    {174, kSplitsShownGlyph, 1},
    {178, kSplitArrowGlyph, 0},
    {179, kSplitArrowGlyph, 1},
};

// Writes one opaque pixel, four bytes each and row after row. Points outside the picture are
// dropped.
void put(vlPicture& p, int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= p.width() || y >= p.height()) return;
    uint8_t* px = p.pixels() + (static_cast<size_t>(y) * p.width() + x) * 4;
    px[0] = c.r;
    px[1] = c.g;
    px[2] = c.b;
    px[3] = 255;
}

// A 24 x 22 button face in the look of the pencil's: grey with a raised edge, sunken and darker
// when down; the glyph anti-aliased over it (16 samples a pixel), greyed when disabled.
void drawButton(vlPicture& p, GlyphKind kind, int state) {
    const bool down = state == 1;
    const uint8_t ground = down ? 120 : 180;
    // Disabled ink is close to the ground of 180, so the glyph looks faded; state 2 keeps the
    // raised face of a normal button.
    const Rgb ink = state == 2 ? Rgb{140, 140, 140} : down ? Rgb{15, 15, 15} : Rgb{30, 30, 30};
    const Rgb accentInk = state == 2 ? Rgb{160, 160, 160} : accentOf(kind);
    const Glyph glyph = glyphOf(kind);
    const std::vector<Reach> reaches = reachesOf(glyph);
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            int inkHits = 0, accentHits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid: 0.125, 0.375, 0.625 and 0.875
                    // into the pixel.
                    const double fx = x + (sx + 0.5) / 4, fy = y + (sy + 0.5) / 4;
                    // Later figures lie over earlier ones.
                    for (size_t i = glyph.size(); i-- > 0;) {
                        const Figure& f = glyph[i];
                        if (!reaches[i].holds(fx, fy) || !f.covers(fx, fy)) continue;
                        ++(f.accent ? accentHits : inkHits);
                        // Stopping at the topmost figure counts a sample once, so the hits of a
                        // pixel never add up to more than 16.
                        break;
                    }
                }
            }
            // Each sample is ground, ink or accent: the pixel is their share of the 16.
            const double ti = inkHits / 16.0, ta = accentHits / 16.0, tg = 1.0 - ti - ta;
            const auto blend = [&](uint8_t i, uint8_t a) {
                // The three shares are not negative and add up to 1, so the result stays between 0
                // and 255 and fits the byte.
                return static_cast<uint8_t>(std::lround(ground * tg + i * ti + a * ta));
            };
            const Rgb c{blend(ink.r, accentInk.r), blend(ink.g, accentInk.g),
                        blend(ink.b, accentInk.b)};
            put(p, x, y, c);
        }
    }
    // Light from the top left: a raised face has its top and left edges bright, and a pressed one
    // has them dark.
    const uint8_t hi = down ? 70 : 235, lo = down ? 235 : 70;
    // The edge is drawn after the glyph and replaces whatever reached the outermost pixels.
    for (int x = 0; x < p.width(); ++x) {
        put(p, x, 0, {hi, hi, hi});
        put(p, x, p.height() - 1, {lo, lo, lo});
    }
    // The columns come after the rows and so decide the shared corners: the bottom left takes hi,
    // the top right takes lo.
    for (int y = 0; y < p.height(); ++y) {
        put(p, 0, y, {hi, hi, hi});
        put(p, p.width() - 1, y, {lo, lo, lo});
    }
}

// --- cursors ---

// The cursor of each id: a glyph drawn at 32 x 32 with its hot spot, and whether the selection
// pointer stands beside it (the drawing tools point with it).
struct CursorEntry {
    int id;
    GlyphKind glyph;
    bool withPointer;
};

// An id that has no row here gets a default picture from toolCursorPicture.
constexpr CursorEntry kCursors[] = {
    {700, kArrowGlyph, false},   {701, kPathGlyph, false},       {702, kPointGlyph, false},
    {710, kPenGlyph, false},     {711, kAddPointGlyph, false},   {712, kSubtractPointGlyph, false},
    {713, kConvertGlyph, false}, {714, kAutoPenGlyph, false},    {720, kPencilGlyph, false},
    {721, kPencilGlyph, true},   {730, kRoundCornerGlyph, true}, {731, kBevelCornerGlyph, true},
    {740, kSquareGlyph, true},   {750, kTextGlyph, true},        {760, kTrackGlyph, false},
    {761, kDollyGlyph, false},   {762, kTumbleGlyph, false},     {763, kRollGlyph, false},
    {764, kZoomGlyph, false},    {765, kZoomOutGlyph, false},    {766, kScaleGlyph, false},
    {770, kSplitGlyph, true},
};

// Places the glyph by a shift, fills the covered cells black, then adds a white rim. Each cell is
// either set or clear, so one sample at its centre is enough.
plat::PointerPicture drawCursor(const CursorEntry& entry) {
    constexpr int kSize = 32;
    constexpr uint8_t kBlack = 1, kWhite = 2;
    plat::PointerPicture p;
    p.width = p.height = kSize;
    // 0 is a clear cell, the state the rim pass looks for.
    p.cells.assign(kSize * kSize, 0);
    Glyph glyph = glyphOf(entry.glyph);
    // The glyph keeps its button size; the pointing tools put their tip on the hot spot.
    double shiftX = 4, shiftY = 5;
    switch (entry.glyph) {
        case kArrowGlyph:
        case kPathGlyph:
            // The pointer's tip at (8, 4) moves to (1, 1).
            shiftX = -7, shiftY = -3, p.hotX = 1, p.hotY = 1;
            break;
        case kPointGlyph:
            // Here the tip starts at (6, 3), so a smaller shift brings it to the same (1, 1).
            shiftX = -5, shiftY = -2, p.hotX = 1, p.hotY = 1;
            break;
        case kPenGlyph:
        case kAutoPenGlyph:
        case kAddPointGlyph:
        case kSubtractPointGlyph:
        case kPencilGlyph:
            // Puts the glyph at the bottom left, leaving its hot spot near that corner: a glyph
            // point at (4, 18), such as the pencil's tip, moves to (1, 30).
            shiftX = -3, shiftY = 12, p.hotX = 1, p.hotY = 30;
            break;
        default:
            p.hotX = 16, p.hotY = 16;
            break;
    }
    // Comes after the switch because it replaces whatever shift and hot spot were chosen there, as
    // for 721, the pencil with a crosshair.
    if (entry.withPointer) {
        // The crosshair marks where the shape or text begins; the glyph sits off to the side.
        shiftX = 12, shiftY = 12;
        p.hotX = 6, p.hotY = 6;
        // Sampling below takes the shift off every cell, so the crosshair has it taken off here
        // too. Its lines end up crossing at cell position (6, 6), the hot spot.
        glyph.push_back(stroke(6 - shiftX, 1 - shiftY, 6 - shiftX, 11 - shiftY, 1.2));
        glyph.push_back(stroke(1 - shiftX, 6 - shiftY, 11 - shiftX, 6 - shiftY, 1.2));
    }
    // Taken after the crosshair was added, so that its strokes have boxes too.
    const std::vector<Reach> reaches = reachesOf(glyph);
    // The outermost cells are left out, which keeps room for the white rim on every side; parts of
    // a shifted glyph beyond them are cut off.
    for (int y = 1; y < kSize - 1; ++y) {
        for (int x = 1; x < kSize - 1; ++x) {
            // From cell centre back to glyph units: with the default shift, cell (16, 16) samples
            // (12.5, 11.5).
            const double fx = x + 0.5 - shiftX, fy = y + 0.5 - shiftY;
            // All figures become the same black, so their order does not matter here and the first
            // hit settles the cell.
            for (size_t i = 0; i < glyph.size(); ++i) {
                if (reaches[i].holds(fx, fy) && glyph[i].covers(fx, fy)) {
                    p.cells[static_cast<size_t>(y * kSize + x)] = kBlack;
                    break;
                }
            }
        }
    }
    // Every clear cell next to a black one turns white, so the cursor shows on any background.
    std::vector<uint8_t> out = p.cells;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (p.cells[static_cast<size_t>(y * kSize + x)] != 0) continue;
            // Looks at all eight neighbours, diagonals included, so the rim has no gaps at
            // corners.
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize) continue;
                    // Only black counts, not white, which keeps the rim one cell thick.
                    if (p.cells[static_cast<size_t>(ny * kSize + nx)] == kBlack)
                        out[static_cast<size_t>(y * kSize + x)] = kWhite;
                }
            }
        }
    }
    p.cells = std::move(out);
    return p;
}

}  // namespace vl_tool_pictures_detail

bool drawToolShelfBitmap(int id, vlPicture& out) {
    using namespace vl_tool_pictures_detail;
    // Must come before the search: kBitmaps has a row for this id too, which would draw the pencil
    // glyph of this file instead.
    if (id == 20631) return drawControlBitmap(1613, out);  // the pencil, down
    for (const BitmapEntry& entry : kBitmaps) {
        if (entry.id != id) continue;
        // Drawn in a local picture and moved out when finished, so out changes only for an id that
        // was found.
        vlPicture p(24, 22);
        drawButton(p, entry.glyph, entry.state);
        out = std::move(p);
        return true;
    }
    return false;
}

// Draws afresh on each call and keeps nothing; an unknown id gives a default-constructed picture.
plat::PointerPicture toolCursorPicture(int id) {
    using namespace vl_tool_pictures_detail;
    for (const CursorEntry& entry : kCursors) {
        if (entry.id == id) return drawCursor(entry);
    }
    return plat::PointerPicture{};
}
