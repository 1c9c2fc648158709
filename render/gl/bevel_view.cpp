/*
 * Draws the bevel editor's flat view: profile outlines, the material sections with their badges
 * and split arrows, and the marks that follow a drag. drawBevelView fixes the visible height, sets
 * up projection and GL state, draws labels and guide lines, and then runs the outline, split and
 * dragged badge steps on the profiles of the edit state's style. Shapes are mostly worked out in
 * profile coordinates and turned into view coordinates by bevelViewX at the last moment, under
 * control of a flags value handed from helper to helper. The edit state supplies selection and
 * drag, and receives the height range. The badge and anchor drawing depends on the pixel unpacking
 * that drawBevelView sets.
 */
#include "render/gl/bevel_view.h"

#include <algorithm>
#include <cmath>

#include "geometry/composite_curve2.h"
#include "geometry/input_profile2.h"
#include "geometry/profile_geometry.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "objects/profile_property.h"
#include "render/gl/camera_projection.h"
#include "render/gl/editor_marks.h"
#include "render/gl/frame_overlays.h"
#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/offscreen_target.h"
#include "render/gl/scene_drawing.h"
#include "render/gl/view_labels.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/render_view.h"

namespace {

// The z values layer the marks: outlines at 0, anchor marks at 0.1, arrow fills at 0.2, arrow
// lines at 0.3, a carried badge at 1 and drop highlights at 5.
Vector3 at(const Vector2& p, double z, int flags) {
    return Vector3{bevelViewX(p.x, flags), p.y, z};
}

// Steps a along d and b along m. The steps are true lengths only when both are unit vectors.
Vector2 along(const Vector2& p, const Vector2& d, double a, const Vector2& m, double b) {
    return Vector2{p.x + a * d.x + b * m.x, p.y + a * d.y + b * m.y};
}

// Digits and the question mark of the badges: 3 x 5 dots, rows from the top, bit 2 the left.
constexpr uint8_t kBadgeGlyphs[7][5] = {
    {2, 6, 2, 2, 7}, {6, 1, 2, 4, 7}, {6, 1, 2, 1, 6}, {5, 5, 7, 1, 1},
    {7, 4, 6, 1, 6}, {3, 4, 6, 5, 2}, {6, 1, 2, 0, 2},
};

}  // namespace

double bevelViewX(double x, int flags) {
    // Natural is tested first and wins over shifted. Code that already holds view coordinates
    // relies on this to pass x through unchanged.
    if ((flags & kBevelNatural) != 0) return x;
    if ((flags & kBevelShifted) != 0) return x - kBevelFaceWidth;
    // The mirrored case: a growing profile x moves left in the view, so left and right offsets
    // change sign for callers.
    return -kBevelFaceWidth - x;
}

SplitArrow splitArrow(const Vector2& tip, const Vector2& d, double s, int mode, int flags) {
    // d turned a quarter counterclockwise. For tip (0, 0), d = (1, 0) and s = 1 the barbs are at
    // (14, 4.5) and (14, -4.5) and the notch at (10, 0), so the body extends along d and the arrow
    // points against it.
    const Vector2 m{-d.y, d.x};
    const Vector2 barb1 = along(tip, d, 14 * s, m, 4.5 * s);
    const Vector2 barb2 = along(tip, d, 14 * s, m, -4.5 * s);
    const Vector2 notch = along(tip, d, 10 * s, m, 0.0);
    SplitArrow a;
    a.filled = mode == 1 || mode == 2;
    // The notch makes the head concave, so it is filled as two triangles sharing the line from tip
    // to notch.
    const Vector2 fill[6] = {tip, notch, barb1, tip, barb2, notch};
    for (int i = 0; i < 6; ++i)
        a.fill[i] = at(fill[i], 0.2, flags);
    // Point pairs for GL_LINES; each corner but the tip appears twice in a row to close the loop
    // from tip to tip.
    const Vector2 outline[8] = {tip, barb1, barb1, notch, notch, barb2, barb2, tip};
    for (int i = 0; i < 8; ++i)
        a.outline[i] = at(outline[i], 0.3, flags);
    // The pale colour belongs to the mode that draggedSplitArrowMode gives while the drag has no
    // place on a shape.
    if (mode == 2) {
        a.rgb[0] = 0.953125f;
        a.rgb[1] = 0.6875f;
        a.rgb[2] = 0.6875f;
    } else {
        a.rgb[0] = 1.0f;
        a.rgb[1] = 0.2f;
        a.rgb[2] = 0.0f;
    }
    return a;
}

std::vector<Vector3> startArrowLines(const Vector2& tip, const Vector2& d, double s, int flags) {
    const Vector2 m{-d.y, d.x};
    const Vector2 notch = along(tip, d, 10 * s, m, 0.0);
    const Vector2 barb1 = along(tip, d, 14 * s, m, 4.5 * s);
    const Vector2 point = along(tip, d, 18 * s, m, 0.0);
    const Vector2 barb2 = along(tip, d, 14 * s, m, -4.5 * s);
    // A stem of length 10 from the tip, then an open diamond from 10 to 18 that is widest at 14,
    // again as point pairs.
    const Vector2 path[10] = {tip, notch, notch, barb1, barb1, point, point, barb2, barb2, notch};
    std::vector<Vector3> lines;
    for (const Vector2& p : path)
        lines.push_back(at(p, 0.3, flags));
    return lines;
}

// The callers here pass world units per pixel as the scale, which keeps the arrow the same size on
// screen at any zoom. The fill, if there is one, shares the outline's colour and lies behind it.
void drawSplitArrow(const Vector2& tip, const Vector2& direction, double scale, int mode,
                    int flags) {
    const SplitArrow a = splitArrow(tip, direction, scale, mode, flags);
    glColor3fv(a.rgb);
    if (a.filled) {
        glBegin(GL_TRIANGLES);
        for (const Vector3& v : a.fill)
            glVertex3d(v.x, v.y, v.z);
        glEnd();
    }
    glBegin(GL_LINES);
    for (const Vector3& v : a.outline)
        glVertex3d(v.x, v.y, v.z);
    glEnd();
}

void drawStartArrow(const Vector2& tip, const Vector2& direction, double scale, int flags) {
    glColor3f(1.0f, 0.2f, 0.0f);
    glBegin(GL_LINES);
    for (const Vector3& v : startArrowLines(tip, direction, scale, flags))
        glVertex3d(v.x, v.y, v.z);
    glEnd();
}

std::vector<uint8_t> materialBadgePixels(int materialIndex) {
    std::vector<uint8_t> rgb(static_cast<size_t>(kBadgeSize) * kBadgeSize * 3, 255);
    // Indexes 0 to 5 have their own glyph; anything else, such as -1, gets the question mark.
    const int glyph = materialIndex >= 0 && materialIndex <= 5 ? materialIndex : 6;
    // A dark disc on white; the seventh badge is grey.
    const uint8_t disc[3] = {static_cast<uint8_t>(glyph == 6 ? 110 : 40),
                             static_cast<uint8_t>(glyph == 6 ? 110 : 60),
                             static_cast<uint8_t>(glyph == 6 ? 110 : 140)};
    // The centre of the pixel grid, counted between the first and the last pixel, so the disc is
    // symmetric.
    const double c = (kBadgeSize - 1) / 2.0;
    for (int y = 0; y < kBadgeSize; ++y) {
        for (int x = 0; x < kBadgeSize; ++x) {
            if (std::hypot(x - c, y - c) > 6.2) continue;
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kBadgeSize + static_cast<size_t>(x)) * 3];
            std::copy(disc, disc + 3, p);
        }
    }
    // The digit, 3 x 5 dots at 1 pixel each, centred; rows from the bottom in the image.
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Column 0 tests bit 2, the left dot: a row value of 4 sets that one alone.
            if (((kBadgeGlyphs[glyph][row] >> (2 - col)) & 1) == 0) continue;
            const int x = 5 + col;
            // Glyph rows run from the top but glDrawPixels takes the bottom row first, so glyph
            // row 0 goes to image row 8 and row 4 to image row 4.
            const int y = 8 - row;
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kBadgeSize + static_cast<size_t>(x)) * 3];
            p[0] = p[1] = p[2] = 255;
        }
    }
    return rgb;
}

std::vector<BevelLabel> bevelViewLabels(const RenderView& view, bool lathe, double yMin,
                                        double yMax) {
    const double u = 16.0;
    const double p = view.worldPerPixel;
    std::vector<BevelLabel> labels;
    const auto width = [&](const char* text) { return labelTextWidth(view, text, true); };
    if (!lathe) {
        const double faceInPixels = p > 0.0 ? kBevelFaceWidth / p : 0.0;
        // Labels shrink with the face once it is narrower than 75 pixels: at 30 pixels they are
        // drawn at 0.4 of their size.
        const double k = faceInPixels < 75.0 ? faceInPixels / 75.0 : 1.0;
        // The vertical words are placed about 50, the middle of the 0 to 100 height, by their
        // letter count: at full scale five letters give 66 and seven give 78.8.
        labels.push_back({"HOLES", -1.1 * u * k, 50 + (5 * 0.4 * u - u) * k, true, k});
        labels.push_back({"OUTSIDE", -33.0, 50 + (7 * 0.4 * u - u) * k, true, k});
        // The text width is measured unscaled, so it is multiplied by k before half of it is taken
        // off to centre the word.
        labels.push_back({"FRONT", -17 - 0.5 * k * width("FRONT"), -0.1 * u * k, false, k});
        labels.push_back({"BACK", -17 - 0.5 * k * width("BACK"), 100 - 1.1 * u * k, false, k});
    } else {
        // One unit of text is at most one pixel here: at 2 world units per pixel the scale is 0.5,
        // and zooming in does not enlarge it past 1.
        const double k = p > 0.0 && 1.0 / p < 1.0 ? 1.0 / p : 1.0;
        labels.push_back({"FRONT", -33 - 0.5 * k * width("FRONT"), yMax - 1.1 * u * k, false, k});
        labels.push_back({"BACK", -33 - 0.5 * k * width("BACK"), yMin - 0.1 * u * k, false, k});
    }
    return labels;
}

void drawBevelOutline(const Shape2DB& flattened, int flags, const RenderView& view) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    if ((flags & kBevelStippled) != 0) {
        glEnable(GL_LINE_STIPPLE);
        // Four pixels on, four off.
        glLineStipple(1, 0x0F0F);
    }
    const float* wire = view.drawingColor(DrawingColor::wire);
    // Without the full colour flag the wire colour is halved, while its alpha stays as it is.
    const float f = (flags & kBevelFullColor) != 0 ? 1.0f : 0.5f;
    glColor4f(wire[0] * f, wire[1] * f, wire[2] * f, wire[3]);
    glBegin(GL_LINES);
    for (const OutlineSegment& s : flatOutlineSegments(flattened)) {
        glVertex3d(bevelViewX(s.x0, flags), s.y0, 0.0);
        glVertex3d(bevelViewX(s.x1, flags), s.y1, 0.0);
    }
    glEnd();
    glPopAttrib();
}

bool bevelSideEdited(const BevelEditState& state, int side, int sideFlags) {
    // Bit 1 of the flags stands for side 0 and bit 2 for side 1, so flags 5 can only match side 0
    // and flags 6 only side 1.
    return state.editedSide == side && (sideFlags & (side == 0 ? 1 : 2)) != 0;
}

bool onAnchor(const std::vector<double>& anchors, double fraction) {
    for (const double a : anchors) {
        // Exact comparison: a fraction counts as on an anchor only when it is the very same
        // double, so a dragged value has to be snapped to the stored one.
        if (a == fraction) return true;
        // The early stop needs the anchors in ascending order.
        if (a > fraction) break;
    }
    return false;
}

int draggedSplitArrowMode(const BevelEditState& state, int side) {
    // Mode 2 means no place on a shape. The negated test also sends a NaN fraction here, and a
    // fraction of 0 counts as no place.
    if (state.selectedShape < 0 || !(state.dragFraction > 0.0)) return 2;
    const auto& shapes = state.anchorFractions[side == 0 ? 0 : 1];
    const auto shape = static_cast<size_t>(state.selectedShape);
    // Mode 0, the hollow arrow, marks a split that sits on an anchor. A shape without an anchor
    // list falls through to mode 1, the filled one.
    if (shape < shapes.size() && onAnchor(shapes[shape], state.dragFraction)) return 0;
    return 1;
}

Vector2 carriedBadgePosition(const BevelEditState& state, int side, double worldPerPixel,
                             bool liftWithoutTarget) {
    // Half a badge in world units: 3.25 at 0.5 units per pixel. The raster position is the badge's
    // lower left corner, so the step down centres it vertically on the pointer.
    const double step = 6.5 * worldPerPixel;
    Vector2 at{state.pointer.x + (side == 0 ? step : -step), state.pointer.y - step};
    // Drop target 0 is no target; the badge then floats 8 pixels higher.
    if (liftWithoutTarget && state.dropTarget == 0) at.y += 8.0 * worldPerPixel;
    return at;
}

// --- the whole view ---

namespace {

// Bits of the edit state's displayFlags: the first two choose what is shown, the last two tell
// what is being dragged.
constexpr int kShowAnchors = 1;
constexpr int kShowSplits = 2;
constexpr int kSplitDragged = 4;
constexpr int kMaterialDragged = 8;

// Side 0 is the perimeter and side 1 the hole. The number also indexes anchorFractions.
int sideOf(int flags) {
    return (flags & kBevelPerimeter) != 0 ? 0 : 1;
}

const ProfileProperty::Entry* sideEntry(const BevelEditState& state, int side, int shape) {
    // Null without a style, so callers test the entry before they read its intervals.
    if (state.style == nullptr) return nullptr;
    return side == 0 ? state.style->perimPropertyAt(shape) : state.style->holePropertyAt(shape);
}

// The point of the upward-oriented shape at the fraction, with the outward normal.
Vector2 pointOn(CompositeCurve2& upward, double t, Vector2& outward) {
    // Callers run orientUpward first, because both the meaning of the fraction and the sign of the
    // normal depend on the curve's direction.
    Vector2 n;
    const Vector2 p = upward.pointAtFraction(false, t, &n);
    outward = Vector2{-n.x, -n.y};
    return p;
}

// Where the badge of the section from a to b goes: 9.5 pixels out from its middle, then half a
// badge back across and down so that it sits centred there.
Vector2 sectionBadgePlace(CompositeCurve2& upward, double a, double b, double px, int flags) {
    Vector2 n;
    Vector2 p = pointOn(upward, (a + b) * 0.5, n);
    p = Vector2{p.x + 9.5 * px * n.x, p.y + 9.5 * px * n.y};
    // Half a badge to the left on screen means a positive step in mirrored profile coordinates.
    // With px 1, middle (10, 50) and normal (1, 0) the centre is (19.5, 50) and the result (26,
    // 43.5).
    const bool natural = (flags & kBevelNatural) != 0;
    return Vector2{p.x + (natural ? -6.5 : 6.5) * px, p.y - 6.5 * px};
}

const std::vector<double>& anchorsOf(const BevelEditState& state, int side, int shape) {
    // Static, so that the returned reference stays valid when the shape has no list.
    static const std::vector<double> none;
    const auto& shapes = state.anchorFractions[side];
    return shape >= 0 && static_cast<size_t>(shape) < shapes.size()
               ? shapes[static_cast<size_t>(shape)]
               : none;
}

void anchorMark(double x, double y, int flags) {
    static const GLubyte bits[3] = {0xFF, 0xFF, 0xFF};
    glRasterPos3d(bevelViewX(x, flags), y, 0.1);
    // One byte per bitmap row, which holds only with an unpack alignment of 1; with GL's default
    // of 4 the rows would be read past the array. The 1.5 origin centres the dot on the point.
    glBitmap(3, 3, 1.5f, 1.5f, 3.0f, 0.0f, bits);
}

}  // namespace

void bevelViewRange(const ObjectXStyle* style, bool lathe, double& yMin, double& yMax) {
    // Anything but a lathe keeps this fixed height and ends up with -25 to 125 after the margin.
    yMin = 0.0;
    yMax = 100.0;
    if (style != nullptr && lathe) {
        Profile* profile = style->perimProfile();
        InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
        DynArray<Vector2> lower;
        DynArray<Vector2> upper;
        if (outline != nullptr) outline->bevelEndPoints(lower, upper);
        // Inverted limits: if no end point is found, lo stays above hi and the profile's bounds
        // are tried instead.
        double lo = 1e20;
        double hi = -1e20;
        for (const DynArray<Vector2>* ends : {&lower, &upper}) {
            for (int i = 0; i < ends->count(); ++i) {
                lo = std::min(lo, (*ends)[i].y);
                hi = std::max(hi, (*ends)[i].y);
            }
        }
        if (lo <= hi) {
            // trunc goes towards zero, so 12.7 becomes 12 and -3.5 becomes -3.
            yMin = std::trunc(lo);
            yMax = std::trunc(hi);
        } else if (profile != nullptr) {
            ProfileBounds box;
            profile->bounds(box);
            if (box.minY <= box.maxY) {
                yMin = box.minY;
                yMax = box.maxY;
            }
        }
    }
    // The margin is added last and so applies to the fixed height, the end points and the bounds
    // alike.
    yMin -= 25.0;
    yMax += 25.0;
}

void drawMaterialBadge(Profile& profile, const BevelEditState& state, const Vector2& position,
                       int materialIndex, int badgeState, int flags, double yMin, double yMax) {
    // A state above 0 marks a badge being carried, whose drop target is highlighted first. State 0
    // is a resting badge and draws no highlight.
    if (badgeState > 0) {
        glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT);
        glColor3f(1.0f, 0.2f, 0.0f);
        glLineWidth(3.0f);
        InputProfile2* outline = profile.outline();
        const int side = sideOf(flags);
        if (state.dropTarget == 3 && outline != nullptr && state.selectedShape >= 0 &&
            state.selectedShape < outline->shapes.count()) {
            const ProfileProperty::Entry* entry = sideEntry(state, side, state.selectedShape);
            const int c = state.splitIndex;
            // State 2 belongs to a split drag and spans the sections on both sides of the split;
            // state 1 covers the single section at splitIndex. With sections 0 to 0.4 and 0.4 to 1
            // and splitIndex 1, state 2 lights 0 to 1 and state 1 lights 0.4 to 1.
            const int first = badgeState == 2 ? c - 1 : c;
            // Checks both ends of the range, since splitIndex 0 in state 2 would ask for section
            // -1.
            if (entry != nullptr && first >= 0 && c < entry->intervals.count()) {
                const double a = entry->intervals[first].start;
                const double b = entry->intervals[c].end;
                CompositeCurve2 upward(outline->shapes[state.selectedShape]);
                upward.orientUpward();
                // The section as a run of short lines, ends exactly at its fractions.
                constexpr int kSteps = 32;
                glBegin(GL_LINE_STRIP);
                for (int k = 0; k <= kSteps; ++k) {
                    Vector2 n;
                    const Vector2 p = pointOn(upward, a + (b - a) * k / kSteps, n);
                    glVertex3d(bevelViewX(p.x, flags), p.y, 5.0);
                }
                glEnd();
            }
        } else if (state.dropTarget == 1 || state.dropTarget == 2) {
            // Targets 1 and 2 are the face lines at yMin and yMax, where drawBevelSplits puts the
            // front and back badges.
            const bool lathe = state.style != nullptr && state.style->isLathe();
            const double y = state.dropTarget == 1 ? yMin : yMax;
            glBegin(GL_LINES);
            glVertex3d(lathe ? -13.0 : 0.0, y, 5.0);
            glVertex3d(lathe ? -53.0 : -33.0, y, 5.0);
            glEnd();
        }
        glPopAttrib();
    }
    // GL drops the whole image when the raster position is clipped, so a badge disappears as soon
    // as its lower left corner leaves the view.
    glRasterPos3d(bevelViewX(position.x, flags), position.y, badgeState > 0 ? 1.0 : 0.0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The rows are packed without padding, which is why drawBevelView sets the unpack alignment to
    // 1.
    const std::vector<uint8_t> pixels = materialBadgePixels(materialIndex);
    glDrawPixels(kBadgeSize, kBadgeSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
}

void drawBevelSplits(Profile& profile, const BevelEditState& state, double px, int flags,
                     double yMin, double yMax, double faceWidth) {
    InputProfile2* outline = profile.outline();
    if (outline == nullptr) return;
    const int side = sideOf(flags);
    const bool edited = bevelSideEdited(state, side, flags);
    const bool splitDrag = (state.displayFlags & kSplitDragged) != 0;
    if ((state.displayFlags & kShowAnchors) != 0) {
        // Must be set before anchorMark, because glBitmap uses the colour that was current at
        // glRasterPos.
        glColor3f(0.0f, 0.3f, 1.0f);
        for (int s = 0; s < outline->shapes.count(); ++s) {
            DynArray<Curve2>& curves = outline->shapes[s].activeCurves();
            for (int c = 0; c < curves.count(); ++c) {
                const Curve2& curve = curves[c];
                const int n = curve.points.count();
                if (n == 0) continue;
                // In a linear curve any point may be an anchor. In the other curve types only the
                // two end points are looked at.
                if (curve.type == Curve2::Linear) {
                    for (int k = 0; k < n; ++k)
                        if (curve.points[k].pType == CurvePoint2::ANCHOR)
                            anchorMark(curve.points[k].x, curve.points[k].y, flags);
                } else {
                    for (int k : {0, n - 1}) {
                        if (curve.points[k].pType == CurvePoint2::ANCHOR)
                            anchorMark(curve.points[k].x, curve.points[k].y, flags);
                        // With one point, first and last are the same, and the mark would be drawn
                        // twice.
                        if (n == 1) break;
                    }
                }
            }
        }
    }
    if ((state.displayFlags & kShowSplits) != 0) {
        for (int s = 0; s < outline->shapes.count(); ++s) {
            const ProfileProperty::Entry* entry = sideEntry(state, side, s);
            if (entry == nullptr) continue;
            CompositeCurve2 upward(outline->shapes[s]);
            upward.orientUpward();
            // The moving split is left out here along with the badges of the two sections beside
            // it; the end of this method draws their replacements.
            const bool draggedHere = splitDrag && edited && s == state.selectedShape;
            for (int i = 0; i < entry->intervals.count(); ++i) {
                const MaterialInterval& interval = entry->intervals[i];
                Vector2 n;
                const Vector2 p = pointOn(upward, interval.start, n);
                // Only the perimeter marks where its first section starts. On the hole side the
                // first interval gets a badge but no arrow.
                if (i == 0 && side == 0) {
                    drawStartArrow(p, n.normalized(), px, flags);
                } else if (i > 0 && !(draggedHere && i == state.splitIndex)) {
                    if (onAnchor(anchorsOf(state, side, s), interval.start))
                        drawSplitArrow(p, n.normalized(), px, 0, flags);
                    else
                        drawSplitArrow(p, n, px, 1, flags);
                }
                // The sections before and after split i are i - 1 and i, so dragging split 2 hides
                // the badges of sections 1 and 2.
                if (draggedHere && (i == state.splitIndex - 1 || i == state.splitIndex)) continue;
                drawMaterialBadge(
                    profile, state,
                    sectionBadgePlace(upward, interval.start, interval.end, px, flags),
                    interval.material, 0, flags, yMin, yMax);
            }
        }
        if (side == 0 && state.style != nullptr) {
            // The x below is already a view coordinate. Setting natural makes bevelViewX return it
            // as it is.
            const int natural = (flags & ~kBevelShifted) | kBevelNatural;
            // Half a badge left of the face's middle: with faceWidth 16.5 and px 1 the badge
            // starts at -23.
            const double x = -faceWidth - 6.5 * px;
            drawMaterialBadge(profile, state, {x, yMin - 16.0 * px}, state.style->frontMtlIdx(), 0,
                              natural, yMin, yMax);
            drawMaterialBadge(profile, state, {x, yMax + 3.0 * px}, state.style->backMtlIdx(), 0,
                              natural, yMin, yMax);
        }
    }
    const int natural = (flags & ~kBevelShifted) | kBevelNatural;
    if (!splitDrag) {
        // Over a section the carried material is drawn here, on the side being edited.
        // drawDraggedBadge handles the other targets, so it appears once.
        if ((state.displayFlags & kMaterialDragged) != 0 && state.dropTarget == 3 && edited)
            drawMaterialBadge(profile, state, carriedBadgePosition(state, side, px, false),
                              state.draggedMaterial, state.selectedShape >= 0 ? 1 : 0, natural,
                              yMin, yMax);
        return;
    }
    const int mode = draggedSplitArrowMode(state, side);
    // A dragged material of -1 is let through and shows the question mark badge.
    if (state.selectedShape >= 0 && state.draggedMaterial >= -1 && edited &&
        state.selectedShape < outline->shapes.count()) {
        const ProfileProperty::Entry* entry = sideEntry(state, side, state.selectedShape);
        const int c = state.splitIndex;
        // A split lies between two sections, so c must be at least 1 for section c - 1 to exist.
        if (entry != nullptr && c >= 1 && c < entry->intervals.count()) {
            CompositeCurve2 upward(outline->shapes[state.selectedShape]);
            upward.orientUpward();
            // One badge for the two sections taken together, placed at the middle of their joint
            // range: sections 0 to 0.4 and 0.4 to 1 put it at 0.5.
            drawMaterialBadge(profile, state,
                              sectionBadgePlace(upward, entry->intervals[c - 1].start,
                                                entry->intervals[c].end, px, flags),
                              state.draggedMaterial, 2, flags, yMin, yMax);
        }
    }
    if (mode == 2) {
        // This method can run for the perimeter and again for the hole, so the loose arrow is tied
        // to side 0 to be drawn once.
        if (side == 0) {
            Vector2 d = state.dragDirection;
            // Left of the face's middle the direction is mirrored. The arrow is drawn in natural
            // coordinates, where bevelViewX does no mirroring of its own.
            if (state.pointer.x < -16.5) d.x = -d.x;
            drawSplitArrow(state.pointer, d, px, 2, kBevelNatural);
        }
    } else if (edited) {
        drawSplitArrow(state.pointer, state.dragDirection, px, mode, flags);
    }
}

void drawDraggedBadge(Profile& profile, const BevelEditState& state, double px, int /*flags*/,
                      double yMin, double yMax) {
    const int wanted = kShowSplits | kMaterialDragged;
    // Both bits are needed, and target 3 is left out because drawBevelSplits has already drawn the
    // badge there.
    if ((state.displayFlags & wanted) != wanted || state.dropTarget == 3) return;
    glPushMatrix();
    const int side = state.editedSide == 1 ? 1 : 0;
    drawMaterialBadge(profile, state, carriedBadgePosition(state, side, px, true),
                      state.draggedMaterial, state.selectedShape >= 0 ? 1 : 0, kBevelNatural, yMin,
                      yMax);
    glPopMatrix();
}

int drawBevelView(Scene& /*scene*/, RenderView& view, Camera* camera, ObjectX* object,
                  BevelEditState& state) {
    if (camera == nullptr) return 0;
    const double width = camera->orthoWidth();
    // World units per pixel: an orthographic width of 150 over 300 pixels gives 0.5. A view
    // without height gives 0.
    const double px = view.viewHeight > 0.0 ? width / view.viewHeight : 0.0;
    if (camera->projection() == CameraProjection::orthographic) {
        view.worldPerPixel = px;
        const Vector3 at = camera->worldMatrix().translation();
        // The rectangle is a square about the camera, with the width used for both directions.
        view.visibleRect[0] = at.x - width * 0.5;
        view.visibleRect[1] = at.x + width * 0.5;
        view.visibleRect[2] = at.y - width * 0.5;
        view.visibleRect[3] = at.y + width * 0.5;
    } else {
        // A perspective camera has no single scale, so the scale and the visible rectangle are
        // cleared.
        view.worldPerPixel = 0.0;
        for (double& v : view.visibleRect)
            v = 0.0;
    }
    ObjectXStyle* style = state.style;
    // Taken from the object's style, while the profiles drawn come from the edit state's style;
    // callers have to keep the two in step.
    const bool lathe =
        object != nullptr && object->style() != nullptr && object->style()->isLathe();
    double yMin = 0.0;
    double yMax = 100.0;
    bevelViewRange(style, lathe, yMin, yMax);
    // Written before the projection is tested, so the state has the new range even when this
    // returns -1.
    state.yMin = yMin;
    state.yMax = yMax;

    const FrameProjection projection = computeCameraProjection(view, *camera);
    // Stops before any GL state has been changed here.
    if (!projection.viewInverted) return -1;
    setupFrameState(view);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection.projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(projection.view.m);
    glDisable(GL_LIGHTING);
    for (int i = 0; i < 8; ++i)
        glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
    // The badge images and anchor bitmaps are read with these settings, so they must be in place
    // before any mark is drawn.
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    if (style != nullptr) {
        glPushMatrix();
        float ink[4];
        labelContrastColor(ink, view.clearColor);
        // Drawn at z -1000, far behind the outlines and marks.
        for (const BevelLabel& label : bevelViewLabels(view, lathe, yMin, yMax))
            drawLabel3D(view, label.text, label.x, label.y, -1000.0, label.vertical, nullptr, ink,
                        label.scale);
        // Off for the lines that follow, so they take the plain current colour.
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0x0F0F);
        glColor3f(0.72f, 0.72f, 0.72f);
        glBegin(GL_LINES);
        // The flat view has guides at 0 and -33, the two edges of the face. A lathe has one at
        // -33, cut 15 units short at both ends.
        if (!lathe) {
            glVertex3d(0.0, yMin, 0.0);
            glVertex3d(0.0, yMax, 0.0);
            glVertex3d(-33.0, yMin - 10.0, 0.0);
            glVertex3d(-33.0, yMax + 10.0, 0.0);
        } else {
            glVertex3d(-33.0, yMin + 15.0, 0.0);
            glVertex3d(-33.0, yMax - 15.0, 0.0);
        }
        glEnd();
        glDisable(GL_LINE_STIPPLE);
        glColor3f(0.0f, 0.0f, 0.0f);
        glBegin(GL_LINES);
        for (double y : {yMin, yMax}) {
            // The face lines stop 2 units short of the guides at 0 and -33; for a lathe they run
            // 17 units to either side of -33.
            glVertex3d(lathe ? -16.0 : -2.0, y, 0.0);
            glVertex3d(lathe ? -50.0 : -31.0, y, 0.0);
        }
        glEnd();
        glPopMatrix();
    }

    const double angle = hardShadingAngleDefault();
    const auto outline = [&](Profile* profile, int flags) {
        if (profile == nullptr) return;
        // flattened may give null, and the outline is then skipped.
        if (const ProfileGeometry* flat =
                profile->flattened(true, true, true, state.flattenTolerance, angle))
            drawBevelOutline(*flat, flags, view);
    };
    Profile* perimeter = style != nullptr ? style->perimProfile() : nullptr;
    // The distance from 0 to the middle of the face, about which drawBevelSplits centres the front
    // and back badges.
    const double faceWidth = lathe ? 32.5 : 16.5;
    // Of the literal flags, bit 1 marks the perimeter and bit 2 the hole, as bevelSideEdited reads
    // them.
    outline(perimeter, 5);
    if (perimeter != nullptr) drawBevelSplits(*perimeter, state, px, 5, yMin, yMax, faceWidth);
    if (lathe) {
        // A lathe shows the perimeter a second time under other flags, as a bare outline without
        // splits or badges.
        outline(perimeter, 24);
    } else if (style != nullptr) {
        Profile* hole = style->holeProfile();
        // While the hole tracks the perimeter's properties it has no sections of its own to edit,
        // so only its outline is drawn, under other flags.
        outline(hole, style->trackProperties() ? 10 : 6);
        if (hole != nullptr && !style->trackProperties())
            drawBevelSplits(*hole, state, px, 6, yMin, yMax, faceWidth);
    }
    // After both profiles, so that the carried badge follows their marks in drawing order.
    if (perimeter != nullptr) drawDraggedBadge(*perimeter, state, px, 5, yMin, yMax);
    if (view.showViewBorder != 0) drawViewBorder(view);
    return 0;
}

// The callback holds references to the parameters, so it has to run before this call returns. The
// view and the edit state are updated as in a direct call of drawBevelView.
int drawBevelViewInTarget(OffscreenTarget& target, Scene& scene, RenderView& view, Camera* camera,
                          ObjectX* object, BevelEditState& state) {
    return drawViewInTarget(target, view,
                            [&] { return drawBevelView(scene, view, camera, object, state); });
}
