#include "render/gl/bevel_view.h"

#include <algorithm>
#include <cmath>

#include "render/gl/editor_marks.h"
#include "render/gl/gl_calls.h"
#include "render/gl/view_labels.h"
#include "scene/render_view.h"

namespace {

Vector3 at(const Vector2& p, double z, int flags) {
    return Vector3{bevelViewX(p.x, flags), p.y, z};
}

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
    if ((flags & kBevelNatural) != 0) return x;
    if ((flags & kBevelShifted) != 0) return x - kBevelFaceWidth;
    return -kBevelFaceWidth - x;
}

SplitArrow splitArrow(const Vector2& tip, const Vector2& d, double s, int mode, int flags) {
    const Vector2 m{-d.y, d.x};
    const Vector2 barb1 = along(tip, d, 14 * s, m, 4.5 * s);
    const Vector2 barb2 = along(tip, d, 14 * s, m, -4.5 * s);
    const Vector2 notch = along(tip, d, 10 * s, m, 0.0);
    SplitArrow a;
    a.filled = mode == 1 || mode == 2;
    const Vector2 fill[6] = {tip, notch, barb1, tip, barb2, notch};
    for (int i = 0; i < 6; ++i)
        a.fill[i] = at(fill[i], 0.2, flags);
    const Vector2 outline[8] = {tip, barb1, barb1, notch, notch, barb2, barb2, tip};
    for (int i = 0; i < 8; ++i)
        a.outline[i] = at(outline[i], 0.3, flags);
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
    const Vector2 path[10] = {tip, notch, notch, barb1, barb1, point, point, barb2, barb2, notch};
    std::vector<Vector3> lines;
    for (const Vector2& p : path)
        lines.push_back(at(p, 0.3, flags));
    return lines;
}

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
    const int glyph = materialIndex >= 0 && materialIndex <= 5 ? materialIndex : 6;
    // A dark disc on white; the seventh badge is grey.
    const uint8_t disc[3] = {static_cast<uint8_t>(glyph == 6 ? 110 : 40),
                             static_cast<uint8_t>(glyph == 6 ? 110 : 60),
                             static_cast<uint8_t>(glyph == 6 ? 110 : 140)};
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
            if (((kBadgeGlyphs[glyph][row] >> (2 - col)) & 1) == 0) continue;
            const int x = 5 + col;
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
        const double k = faceInPixels < 75.0 ? faceInPixels / 75.0 : 1.0;
        labels.push_back({"HOLES", -1.1 * u * k, 50 + (5 * 0.4 * u - u) * k, true});
        labels.push_back({"OUTSIDE", -33.0, 50 + (7 * 0.4 * u - u) * k, true});
        labels.push_back({"FRONT", -17 - 0.5 * k * width("FRONT"), -0.1 * u * k, false});
        labels.push_back({"BACK", -17 - 0.5 * k * width("BACK"), 100 - 1.1 * u * k, false});
    } else {
        const double k = p > 0.0 && 1.0 / p < 1.0 ? 1.0 / p : 1.0;
        labels.push_back({"FRONT", -33 - 0.5 * k * width("FRONT"), yMax - 1.1 * u * k, false});
        labels.push_back({"BACK", -33 - 0.5 * k * width("BACK"), yMin - 0.1 * u * k, false});
    }
    return labels;
}

void drawBevelOutline(const Shape2DB& flattened, int flags, const RenderView& view) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    if ((flags & kBevelStippled) != 0) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0x0F0F);
    }
    const float* wire = view.drawingColor(DrawingColor::wire);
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
    return state.editedSide == side && (sideFlags & (side == 0 ? 1 : 2)) != 0;
}

bool onAnchor(const std::vector<double>& anchors, double fraction) {
    for (const double a : anchors) {
        if (a == fraction) return true;
        if (a > fraction) break;
    }
    return false;
}

int draggedSplitArrowMode(const BevelEditState& state, int side) {
    if (state.selectedShape < 0 || !(state.dragFraction > 0.0)) return 2;
    const auto& shapes = state.anchorFractions[side == 0 ? 0 : 1];
    const auto shape = static_cast<size_t>(state.selectedShape);
    if (shape < shapes.size() && onAnchor(shapes[shape], state.dragFraction)) return 0;
    return 1;
}

Vector2 carriedBadgePosition(const BevelEditState& state, int side, double worldPerPixel,
                             bool liftWithoutTarget) {
    const double step = 6.5 * worldPerPixel;
    Vector2 at{state.pointer.x + (side == 0 ? step : -step), state.pointer.y - step};
    if (liftWithoutTarget && state.dropTarget == 0) at.y += 8.0 * worldPerPixel;
    return at;
}
