/*
 * Composes the text lines of a view's heads-up display and draws them, along with three line
 * overlays: pivot markers, a wind arrow and the frame of an edited shape. Functions without GL
 * calls choose strings, positions and geometry, and the draw functions use them: drawHud goes
 * through hudLayout, drawWindIndicator through frameAlongDirection and windIndicatorLines. The
 * draw functions need a current GL context and restore the attribute groups they push. The clock
 * reader is one process-wide pointer.
 */
#include "render/gl/hud_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "render/gl/gl_calls.h"
#include "render/gl/selection_marks.h"
#include "render/gl/view_labels.h"
#include "scene/render_view.h"

std::string hudSelectionLabel(const std::vector<HudMember>& members) {
    int selected = 0;
    int topLevel = 0;
    std::string first;
    for (const HudMember& m : members) {
        if (!m.selected) continue;
        if (selected++ == 0) first = m.name;
        // A selected child of a selected parent adds to the count shown but not to topLevel: one
        // selected group with two selected children, listed first, shows its own name, while two
        // such groups show "multiple selected (6)".
        if (!m.parentSelected) ++topLevel;
    }
    if (topLevel >= 2) return "multiple selected (" + std::to_string(selected) + ")";
    return first;
}

std::string hudLabel(const RenderView& view, bool playing, const std::string& selectionLabel) {
    // The first matching rule wins even when its text is empty: a view that shows its name but has
    // none gives an empty label and does not fall through to the selection.
    if (view.labelText.c_str()[0] != '\0') return view.labelText.c_str();
    if (view.showPlaybackLabel != 0 && playing) return "Animation Playing...";
    if (view.showViewName != 0) return view.viewName.c_str();
    if (view.showSelectionLabel != 0) return selectionLabel;
    return {};
}

std::string hudFrameLine(int frame, int endFrame) {
    return "Frame: " + std::to_string(frame) + " of " + std::to_string(endFrame);
}

std::string hudWindLine(double speed) {
    char text[64];
    std::snprintf(text, sizeof text, "Wind Speed: %.2f", speed);
    return text;
}

namespace {

const HudClockReader*& clockReader() {
    // Function-local, so it is ready even for a registration made during static initialization.
    // The reader is not owned and must outlive its registration.
    static const HudClockReader* reader = nullptr;
    return reader;
}

}  // namespace

void setHudClockReader(const HudClockReader* reader) {
    clockReader() = reader;
}

const HudClockReader* hudClockReader() {
    return clockReader();
}

void hudTimeLines(const RenderView& view, const HudClockReading& reading, HudTexts& texts) {
    // Returning early leaves the caller's texts as they were; it does not clear them.
    if (view.showWind == 0 || view.isFinalRender != 0) return;
    const int frame = static_cast<int>(std::trunc(reading.frame));
    texts.time = "Time: " + reading.timecode;
    texts.frame = hudFrameLine(frame, reading.endFrame);
    texts.wind = hudWindLine(reading.windVariation + view.windSpeed);
}

std::vector<HudLine> hudLayout(const RenderView& view, int height, const HudTexts& texts) {
    const double x = view.letterboxX + 5.0;
    // The lower lines are measured up from the letterbox's inner edge: height 480 with letterboxY
    // 40 gives 440, so time, frame and wind sit at 390, 405 and 420.
    const double bottom = height - view.letterboxY;
    std::vector<HudLine> lines;
    const auto add = [&](const std::string& text, double y) {
        if (!text.empty()) lines.push_back({text, x, y});
    };
    add(texts.label, view.letterboxY + 5.0);
    add(texts.time, bottom - 50.0);
    add(texts.frame, bottom - 35.0);
    add(texts.wind, bottom - 20.0);
    add(view.overlayText.c_str(), view.letterboxY + 30.0);
    return lines;
}

void drawHud(const RenderView& view, const HudTexts& texts) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const std::vector<HudLine> lines = hudLayout(view, viewport[3], texts);
    if (lines.empty()) return;
    glPushMatrix();
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    float color[4];
    labelContrastColor(color, view.backgroundColor);
    for (const HudLine& line : lines)
        drawLabelScreen(view, line.text, line.x, line.y, false, color);
    glPopAttrib();
    glPopMatrix();
}

double pivotMarkerHalfSize(const Box3& box, bool large, double scale) {
    const double m = std::min({box.xMax - box.xMin, box.yMax - box.yMin, box.zMax - box.zMin});
    double half = large ? 10.0 : 2.0;
    // A smallest extent of 4 gives 1 for both sizes, 100 keeps 10 or 2, and a flat or inverted box
    // ends at 0.1, before scaling.
    if (m / 4.0 < half) half = std::max(m / 4.0, 0.1);
    return half * scale;
}

void drawPivotMarker(const RenderView& view, const Matrix4& matrix, const Vector3& point,
                     double half, bool thick, bool parentSelected) {
    glPushMatrix();
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    // Without the depth test the marker shows through the object around it, and with depth writes
    // off it cannot hide what is drawn later.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glColor4fv(view.drawingColor(parentSelected ? DrawingColor::highlightOutline
                                                : DrawingColor::particle));
    glMultMatrixd(matrix.m);
    if (thick) glLineWidth(2.0f);
    glBegin(GL_LINES);
    glVertex3d(point.x - half, point.y, point.z);
    glVertex3d(point.x + half, point.y, point.z);
    glVertex3d(point.x, point.y - half, point.z);
    glVertex3d(point.x, point.y + half, point.z);
    glVertex3d(point.x, point.y, point.z - half);
    glVertex3d(point.x, point.y, point.z + half);
    glEnd();
    glPopAttrib();
    glPopMatrix();
}

Matrix4 frameAlongDirection(const Vector3& d) {
    Vector3 u;
    Vector3 v;
    // Near the z axis the general formula would divide by a length close to 0, so simpler axes are
    // used; taking u.x from d.z keeps the frame right-handed for both signs.
    if (std::fabs(d.z) >= 0.999999999) {
        u = Vector3{d.z, 0.0, -d.x};
        v = Vector3{0.0, 1.0, 0.0};
    } else {
        // u is the z axis less its part along d, and v is d cross u, so u cross v gives d again.
        // For d (1, 0, 0) this makes u (0, 0, 1) and v (0, -1, 0).
        u = Vector3{-d.z * d.x, -d.z * d.y, 1.0 - d.z * d.z};
        const double length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
        u = Vector3{u.x / length, u.y / length, u.z / length};
        v = Vector3{d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x};
    }
    return Matrix4::fromAxes(Vector3{0.0, 0.0, 0.0}, u, v, d);
}

std::vector<Vector3> windIndicatorLines() {
    std::vector<Vector3> lines;
    const double degree = std::numbers::pi / 180.0;
    for (int k = 0; k < 100; ++k) {
        // 10.8 degrees a step over 100 steps is 1080, three whole waves, so the wave ends at
        // height 0 on the arrow tip. Points come in pairs because the list is drawn as GL_LINES.
        lines.push_back(Vector3{0.0, 2.0 * std::sin(10.8 * k * degree), k - 50.0});
        lines.push_back(Vector3{0.0, 2.0 * std::sin(10.8 * (k + 1) * degree), k - 49.0});
    }
    const Vector3 tip{0.0, 0.0, 50.0};
    for (const Vector3& end :
         {Vector3{-5, 0, 45}, Vector3{5, 0, 45}, Vector3{0, 5, 45}, Vector3{0, -5, 45}}) {
        lines.push_back(tip);
        lines.push_back(end);
    }
    return lines;
}

void drawWindIndicator(const RenderView& view, const Vector3& direction) {
    (void)view;
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT |
                 GL_COLOR_BUFFER_BIT);
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glLineWidth(2.0f);
    glColor4f(0.7f, 0.7f, 1.0f, 0.25f);
    const Matrix4 frame = frameAlongDirection(direction);
    glMultMatrixd(frame.m);
    glBegin(GL_LINES);
    for (const Vector3& p : windIndicatorLines())
        glVertex3d(p.x, p.y, p.z);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

void drawEditedShape(const RenderView& view, bool playing) {
    if (view.showEditedShape == 0 || view.cornerToolActive != 0) return;
    Vector3 corners[8];
    // The four corners of the flat shape make both faces of its box.
    static constexpr int kCorner[4] = {0, 1, 3, 2};
    // Input 2 goes to corners 3 and 7 and input 3 to corners 2 and 6; the paired corners coincide,
    // so the box has no thickness.
    for (int i = 0; i < 4; ++i) {
        const auto& c = view.editedShapeCorners[i];
        corners[kCorner[i]] = corners[kCorner[i] + 4] = Vector3{c[0], c[1], c[2]};
    }
    const Vector3 pivot{view.editedShapePivot[0], view.editedShapePivot[1],
                        view.editedShapePivot[2]};
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glColor4fv(view.drawingColor(DrawingColor::cameraIcon));
    drawTransformFrame(view, corners, pivot, &view.editedShapeMatrix, playing);
    glPopAttrib();
}
