#include "render/gl/editor_marks.h"

#include <cmath>
#include <cstring>

#include "geometry/curve2.h"
#include "geometry/input_profile2.h"
#include "geometry/shape2_db.h"
#include "geometry/shape_presets.h"
#include "render/gl/gl_calls.h"
#include "scene/render_view.h"

namespace {

void copyColor(float out[4], const float* rgba, float alphaFactor) {
    std::memcpy(out, rgba, 4 * sizeof(float));
    out[3] *= alphaFactor;
}

OverlayLine gridLine(double x0, double y0, double x1, double y1, float z, const float* rgba,
                     float width) {
    OverlayLine l;
    l.a[0] = static_cast<float>(x0);
    l.a[1] = static_cast<float>(y0);
    l.a[2] = z;
    l.b[0] = static_cast<float>(x1);
    l.b[1] = static_cast<float>(y1);
    l.b[2] = z;
    std::memcpy(l.rgba, rgba, sizeof l.rgba);
    l.width = width;
    return l;
}

bool coincide(const CurvePoint2& a, const CurvePoint2& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy <= 0.00001;
}

}  // namespace

std::vector<OverlayLine> grid2DLines(const RenderView& view) {
    std::vector<OverlayLine> out;
    if (view.showGrid == 0) return out;
    const double* r = view.visibleRect;  // x min, x max, y min, y max
    const double s = view.gridSpacing;
    const float* grid = view.drawingColor(DrawingColor::grid);
    if (view.gridOpacity > 0.00001 && s > 0.0 && 5.0 * view.worldPerPixel < s) {
        for (int axis = 0; axis < 2; ++axis) {
            const double lo = axis == 0 ? r[0] : r[2];
            const double hi = axis == 0 ? r[1] : r[3];
            const double first = std::trunc(lo / s) * s - s;
            const double last = std::trunc(hi / s) * s + s;
            for (auto p = static_cast<float>(first); p < last; p += static_cast<float>(s)) {
                if (axis == 0)
                    out.push_back(gridLine(p, r[2] - 1.0, p, r[3] + 1.0, -1000.0f, grid, 1.0f));
                else
                    out.push_back(gridLine(r[0] - 1.0, p, r[1] + 1.0, p, -1000.0f, grid, 1.0f));
            }
        }
    }
    const float* axisColor = view.drawingColor(DrawingColor::axis);
    if (r[0] < 0.0 && 0.0 < r[1])
        out.push_back(gridLine(0.0, r[2] - 1.0, 0.0, r[3] + 1.0, -999.0f, axisColor, 2.0f));
    if (r[2] < 0.0 && 0.0 < r[3])
        out.push_back(gridLine(r[0] - 1.0, 0.0, r[1] + 1.0, 0.0, -999.0f, axisColor, 2.0f));
    return out;
}

void drawGrid2D(const RenderView& view) {
    const std::vector<OverlayLine> lines = grid2DLines(view);
    glPushMatrix();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const OverlayLine& l : lines) {
        glLineWidth(l.width);
        glColor4fv(l.rgba);
        glBegin(GL_LINES);
        glVertex3fv(l.a);
        glVertex3fv(l.b);
        glEnd();
    }
    glPopAttrib();
    glDepthMask(GL_TRUE);
    glPopMatrix();
}

std::vector<PointMarker> curvePointMarkers(const InputProfile2& profile, const RenderView& view,
                                           bool hideHandles, bool stippled) {
    std::vector<PointMarker> out;
    if (view.cornerToolActive != 0) return out;
    const double px = view.worldPerPixel;
    const float f = stippled ? 0.5f : 0.25f;
    const auto anchor = [&](const CurvePoint2& p, bool selected) {
        PointMarker m;
        m.kind = PointMarker::anchorSquare;
        m.x0 = p.x - kPointMarkerSize * px;
        m.x1 = p.x + (kPointMarkerSize - 1.0) * px;
        m.y0 = p.y - (kPointMarkerSize - 1.0) * px;
        m.y1 = p.y + kPointMarkerSize * px;
        copyColor(m.rgba,
                  view.drawingColor(selected ? DrawingColor::selectedAnchor : DrawingColor::anchor),
                  1.0f);
        out.push_back(m);
    };
    const auto handleLine = [&](const CurvePoint2& a, const CurvePoint2& b, bool selected) {
        PointMarker m;
        m.kind = PointMarker::handleLine;
        m.x0 = a.x;
        m.y0 = a.y;
        m.x1 = b.x;
        m.y1 = b.y;
        if (selected)
            copyColor(m.rgba, view.drawingColor(DrawingColor::selectedHandleLine), 1.0f);
        else
            copyColor(m.rgba, view.drawingColor(DrawingColor::handleLine), f);
        out.push_back(m);
    };
    const auto disc = [&](const CurvePoint2& p, bool selected) {
        if (stippled) return;
        PointMarker m;
        m.kind = PointMarker::handleDisc;
        m.x0 = p.x;
        m.y0 = p.y;
        m.x1 = kHandleMarkerRadius * px;
        if (selected)
            copyColor(m.rgba, view.drawingColor(DrawingColor::selectedHandle), 1.0f);
        else
            copyColor(m.rgba, view.drawingColor(DrawingColor::handle), f);
        out.push_back(m);
    };
    const bool showHandles = !hideHandles;
    for (int s = 0; s < profile.shapes.count(); ++s) {
        const CompositeCurve2& shape = profile.shapes[s];
        if (shape.shapeType != ShapePreset::CUSTOM) continue;
        for (int c = 0; c < shape.baseCurves.count(); ++c) {
            const Curve2& curve = shape.baseCurves[c];
            const int n = curve.pointCount();
            const auto& pts = curve.points;
            if (curve.type != Curve2::Bezier) {
                for (int i = 0; i < n; ++i)
                    anchor(pts[i], pts[i].selected != 0);
                continue;
            }
            for (int i = 0; i < n; ++i) {
                const CurvePoint2& p = pts[i];
                const bool nextSelected = i + 1 < n && pts[i + 1].selected != 0;
                switch (i % 3) {
                    case 0: {
                        if (p.pType == CurvePoint2::ANCHOR) {
                            anchor(p, p.selected != 0);
                        } else if (showHandles && n > 1) {
                            const CurvePoint2& near = pts[i == 0 ? 1 : i - 1];
                            if (near.pCornerType != CurvePoint2::ROUND2 && !coincide(near, p))
                                disc(p, nextSelected);
                        }
                        break;
                    }
                    case 1: {
                        const bool prevSelected = pts[i - 1].selected != 0;
                        if (p.pType == CurvePoint2::ANCHOR) {
                            anchor(p, prevSelected);
                        } else if (showHandles && pts[i - 1].pCornerType != CurvePoint2::ROUND2 &&
                                   p.pCornerType != CurvePoint2::ROUND2 &&
                                   !coincide(pts[i - 1], p)) {
                            handleLine(pts[i - 1], p, prevSelected);
                            // Each disc follows its own line: a skipped line leaves its handle
                            // without a disc.
                            disc(p, prevSelected || (n == 3 && nextSelected));
                        }
                        break;
                    }
                    default: {
                        if (!showHandles) break;
                        if (n == 3 && pts[i - 1].pCornerType != CurvePoint2::ROUND2 &&
                            p.pCornerType != CurvePoint2::ROUND2 && !coincide(pts[i - 1], p)) {
                            // Coloured like every other handle line, by point i's selection.
                            handleLine(pts[i - 1], p, p.selected != 0);
                        }
                        if (i < n - 1 && pts[i + 1].pCornerType != CurvePoint2::ROUND2 &&
                            !coincide(p, pts[i + 1])) {
                            handleLine(p, pts[i + 1], nextSelected);
                            if (n != 3) disc(p, nextSelected);
                        }
                        break;
                    }
                }
            }
        }
        if (!shape.isClosed() && shape.baseCurves.count() > 0 && view.isProfileView == 0) {
            const Curve2& first = shape.baseCurves[0];
            const Curve2& last = shape.baseCurves[shape.baseCurves.count() - 1];
            const float* open = view.drawingColor(DrawingColor::openEnd);
            if (first.pointCount() > 0) {
                const CurvePoint2& p = first.points[0];
                PointMarker m;
                m.kind = PointMarker::openStart;
                m.x0 = p.x - 3.0 * px;
                m.x1 = p.x + 2.0 * px;
                m.y0 = p.y - 2.0 * px;
                m.y1 = p.y + 3.0 * px;
                copyColor(m.rgba, open, 1.0f);
                out.push_back(m);
            }
            if (last.pointCount() > 0) {
                const CurvePoint2& p = last.points[last.pointCount() - 1];
                PointMarker m;
                m.kind = PointMarker::openEnd;
                m.x0 = p.x - 4.0 * px;
                m.x1 = p.x + 3.0 * px;
                m.y0 = p.y - 3.0 * px;
                m.y1 = p.y + 4.0 * px;
                copyColor(m.rgba, open, 1.0f);
                out.push_back(m);
            }
        }
    }
    return out;
}

void drawCurvePoints(const RenderView& view, const InputProfile2* profile, bool hideHandles,
                     bool stippled) {
    if (profile == nullptr) return;
    const std::vector<PointMarker> markers =
        curvePointMarkers(*profile, view, hideHandles, stippled);
    if (markers.empty()) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const PointMarker& m : markers) {
        glColor4fv(m.rgba);
        switch (m.kind) {
            case PointMarker::anchorSquare:
            case PointMarker::openEnd:
                glRectd(m.x0, m.y0, m.x1, m.y1);
                break;
            case PointMarker::openStart:
                glBegin(GL_LINE_LOOP);
                glVertex2d(m.x0, m.y0);
                glVertex2d(m.x1, m.y0);
                glVertex2d(m.x1, m.y1);
                glVertex2d(m.x0, m.y1);
                glEnd();
                break;
            case PointMarker::handleLine:
                if (stippled) {
                    glEnable(GL_LINE_STIPPLE);
                    glLineStipple(1, 0xAAAA);
                }
                glBegin(GL_LINES);
                glVertex2d(m.x0, m.y0);
                glVertex2d(m.x1, m.y1);
                glEnd();
                glDisable(GL_LINE_STIPPLE);
                break;
            case PointMarker::handleDisc: {
                // The point at angle 0, then eight around at 22.5 + k 45 degrees.
                glBegin(GL_TRIANGLE_FAN);
                glVertex2d(m.x0 + m.x1, m.y0);
                for (int k = 0; k < 8; ++k) {
                    const double a = (22.5 + 45.0 * k) * M_PI / 180.0;
                    glVertex2d(m.x0 + m.x1 * std::cos(a), m.y0 + m.x1 * std::sin(a));
                }
                glEnd();
                break;
            }
        }
    }
    glPopAttrib();
    glDepthMask(GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

std::vector<OutlineSegment> flatOutlineSegments(const Shape2DB& outline) {
    std::vector<OutlineSegment> out;
    for (int c = 0; c < outline.numContours(); ++c) {
        const ContourRecord* record = outline.contour(c);
        if (record == nullptr || record->type == Geo2Interface::kExcluded) continue;
        const int n = record->pointIndices.count();
        if (n < 2) continue;
        // A closed contour ends where it began: its last segment joins the last vertex to the
        // first, or the outline shows a gap.
        const bool closed = record->type != Geo2Interface::kOpen;
        const int segments = closed ? n : n - 1;
        for (int i = 0; i < segments; ++i) {
            const Vector2* a = outline.point(record->pointIndices[i]);
            const Vector2* b = outline.point(record->pointIndices[(i + 1) % n]);
            out.push_back({c, a->x, a->y, b->x, b->y});
        }
    }
    return out;
}

void flatOutlineColor(const InputProfile2* profile, int shapeNumber, const RenderView& view,
                      double opacity, bool bySelection, bool primary, bool highlight,
                      float out[4]) {
    const auto faded = static_cast<float>(opacity);
    if (!bySelection || profile == nullptr) {
        copyColor(out, view.drawingColor(DrawingColor::outline), faded);
        return;
    }
    bool preset = false;
    const bool selected = profile->shapeSelection(shapeNumber - 1, &preset);
    if (!selected) {
        copyColor(out,
                  view.drawingColor(preset ? DrawingColor::presetOutline : DrawingColor::outline),
                  faded);
        return;
    }
    DrawingColor which = DrawingColor::highlightOutline;
    if (!highlight) {
        if (preset)
            which = primary ? DrawingColor::selectedPresetOutline
                            : DrawingColor::selectedOtherPresetOutline;
        else
            which = primary ? DrawingColor::selectedOutline : DrawingColor::selectedOtherOutline;
    }
    copyColor(out, view.drawingColor(which), 1.0f);
}

void drawFlatOutline(const InputProfile2* profile, const Shape2DB& outline, const RenderView& view,
                     double opacity, bool bySelection, bool primary, bool highlight) {
    const GLboolean blending = glIsEnabled(GL_BLEND);
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const std::vector<OutlineSegment> segments = flatOutlineSegments(outline);
    int current = -1;
    glBegin(GL_LINES);
    for (const OutlineSegment& s : segments) {
        if (s.contour != current) {
            current = s.contour;
            float rgba[4];
            flatOutlineColor(profile, outline.contour(s.contour)->shapeNumber, view, opacity,
                             bySelection, primary, highlight, rgba);
            glColor4fv(rgba);
        }
        glVertex3d(s.x0, s.y0, 0.0);
        glVertex3d(s.x1, s.y1, 0.0);
    }
    glEnd();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    if (blending != GL_FALSE) {
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
    }
    if (lighting != GL_FALSE) glEnable(GL_LIGHTING);
}
