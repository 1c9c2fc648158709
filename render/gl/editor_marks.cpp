/*
 * Draws the 2D editor's aids with immediate-mode OpenGL: the grid, the bevel profile's band with
 * its captions, the point and handle marks, the corner circles and the flattened outlines. For
 * most of these, one function first builds a plain list of lines, markers or segments without
 * touching OpenGL, and a draw function then sets the state and walks that list in order. Depth
 * testing is off for the grid, point marks and outlines, so list order decides what lies on top.
 * Sizes given in pixels are multiplied by the view's worldPerPixel, which keeps marks the same
 * size on screen at any zoom.
 */
#include "render/gl/editor_marks.h"

#include <cmath>
#include <cstring>

#include "geometry/curve2.h"
#include "geometry/input_profile2.h"
#include "geometry/shape2_db.h"
#include "geometry/shape_presets.h"
#include "render/gl/gl_calls.h"
#include "render/gl/view_labels.h"
#include "scene/render_view.h"

namespace {

// Scales the colour's own alpha by the factor; callers that need a fixed alpha overwrite out[3]
// afterwards.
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

// Compares the squared distance, so points within about 0.003 units count as one. A handle lying
// on its anchor then gets no line or disc.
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
    // The grid is dropped once its lines would be five pixels apart or closer: a spacing of 10 is
    // drawn at worldPerPixel 1 but not at 2. The spacing test also keeps the divisions below from
    // dividing by zero.
    if (view.gridOpacity > 0.00001 && s > 0.0 && 5.0 * view.worldPerPixel < s) {
        for (int axis = 0; axis < 2; ++axis) {
            const double lo = axis == 0 ? r[0] : r[2];
            const double hi = axis == 0 ? r[1] : r[3];
            // Truncation goes towards zero, so one extra spacing on each side is needed to cover
            // the rectangle for either sign. With lo = -35, hi = 42 and s = 10 the bounds are -40
            // and 50, and lines run from -40 to 40 because the end is exclusive.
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
    // The axes do not depend on the grid's opacity or spacing. They are added after the grid so
    // that they paint over it, and an axis lying exactly on the rectangle's edge is left out.
    const float* axisColor = view.drawingColor(DrawingColor::axis);
    if (r[0] < 0.0 && 0.0 < r[1])
        out.push_back(gridLine(0.0, r[2] - 1.0, 0.0, r[3] + 1.0, -999.0f, axisColor, 2.0f));
    if (r[2] < 0.0 && 0.0 < r[3])
        out.push_back(gridLine(r[0] - 1.0, 0.0, r[1] + 1.0, 0.0, -999.0f, axisColor, 2.0f));
    return out;
}

namespace {

// Must be paired with endGridState, which pops both stacks. The saved attribute groups cover the
// enables, colour, line state and blend function, but not the depth mask.
void beginGridState() {
    glPushMatrix();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
}

void endGridState() {
    glPopAttrib();
    // The depth mask belongs to GL_DEPTH_BUFFER_BIT, which was not pushed, so popping does not
    // bring it back. It is set to writable here whatever it was before.
    glDepthMask(GL_TRUE);
    glPopMatrix();
}

void drawOverlayLines(const std::vector<OverlayLine>& lines) {
    for (const OverlayLine& l : lines) {
        // OpenGL does not accept a line width change between glBegin and glEnd, so each line gets
        // its own pair.
        glLineWidth(l.width);
        glColor4fv(l.rgba);
        glBegin(GL_LINES);
        glVertex3fv(l.a);
        glVertex3fv(l.b);
        glEnd();
    }
    glLineWidth(1.0f);
}

// Grid positions along one axis of the visible rectangle, one spacing past each side.
template <typename F>
void forEachGridPosition(double lo, double hi, double s, F&& f) {
    const double first = std::trunc(lo / s) * s - s;
    const double last = std::trunc(hi / s) * s + s;
    // Positions advance in float, as in grid2DLines, and are widened to double for the callback.
    for (auto p = static_cast<float>(first); p < last; p += static_cast<float>(s))
        f(static_cast<double>(p));
}

}  // namespace

void drawGrid2D(const RenderView& view) {
    const std::vector<OverlayLine> lines = grid2DLines(view);
    beginGridState();
    // Comes after the attributes are pushed, so that endGridState restores the texture enable too.
    glDisable(GL_TEXTURE_2D);
    drawOverlayLines(lines);
    endGridState();
}

// The band is 40 units wide, from -20 to 20 across, and runs from 0 to 100 along its length,
// upwards when vertical and to the right otherwise. Grid lines are cut so that the band stays
// empty; the end ticks and side rails are added last, over the grid.
std::vector<OverlayLine> profileBandLines(const RenderView& view) {
    std::vector<OverlayLine> out;
    const double* r = view.visibleRect;  // x min, x max, y min, y max
    const double s = view.gridSpacing;
    const bool vertical = view.profileBandVertical != 0;
    float grid[4];
    copyColor(grid, view.drawingColor(DrawingColor::grid), 1.0f);
    // Here the grid's alpha is the view's grid opacity and replaces the alpha of the drawing
    // colour.
    grid[3] = static_cast<float>(view.gridOpacity);
    if (view.gridOpacity > 0.00001 && s > 0.0 && 5.0 * view.worldPerPixel < s) {
        const auto line = [&](double x0, double y0, double x1, double y1) {
            out.push_back(gridLine(x0, y0, x1, y1, -1000.0f, grid, 1.0f));
        };
        forEachGridPosition(r[0], r[1], s, [&](double x) {
            if (vertical) {
                // Lines along a vertical band are skipped inside it and kept at its edges: with a
                // spacing of 10, x = -10, 0 and 10 are missing while -20 and 20 are drawn.
                if (std::fabs(x) >= 20.0) line(x, r[2] - 1.0, x, r[3] + 1.0);
            } else if (x >= 0.0 && x <= 100.0) {
                line(x, r[2] - 1.0, x, -20.0);
                line(x, 20.0, x, r[3] + 1.0);
            }
        });
        forEachGridPosition(r[2], r[3], s, [&](double y) {
            if (vertical) {
                line(r[0] - 1.0, y, -20.0, y);
                line(20.0, y, r[1] + 1.0, y);
            } else if (std::fabs(y) > 20.0) {
                // The horizontal layout leaves out y = -20 and 20 themselves, where the rails run.
                line(0.0, y, 100.0, y);
            }
        });
    }
    float tick[4];
    copyColor(tick, view.drawingColor(DrawingColor::axis), 1.0f);
    // Ticks are opaque while the rails fade with the grid, so at grid opacity 0 the ticks still
    // mark the band's ends.
    tick[3] = 1.0f;
    float rail[4];
    copyColor(rail, tick, 1.0f);
    rail[3] = static_cast<float>(view.gridOpacity);
    for (const double end : {0.0, 100.0}) {
        if (vertical)
            out.push_back(gridLine(-18.0, end, 18.0, end, -999.0f, tick, 2.0f));
        else
            out.push_back(gridLine(end, -18.0, end, 18.0, -999.0f, tick, 2.0f));
    }
    // The horizontal case negates the side, which changes just the order of the two rails, since
    // both signs are visited.
    for (const double side : {-20.0, 20.0}) {
        if (vertical)
            out.push_back(gridLine(side, 0.0, side, 100.0, -999.0f, rail, 2.0f));
        else
            out.push_back(gridLine(0.0, -side, 100.0, -side, -999.0f, rail, 2.0f));
    }
    return out;
}

std::vector<BandLabel> profileBandLabels(const RenderView& view) {
    const double px = view.worldPerPixel;
    const double u = 16.0 * px;  // the label height
    // Captions shrink with a band under 75 pixels wide.
    const double bandPixels = px > 0.0 ? 40.0 / px : 75.0;
    const double k = bandPixels < 75.0 ? bandPixels / 75.0 : 1.0;
    if (view.profileBandVertical != 0) {
        // Half the shrunken text width is subtracted further down, which centres FRONT and BACK on
        // x = 0.
        const double front = labelTextWidth(view, "FRONT", true);
        const double back = labelTextWidth(view, "BACK", true);
        // The factors 7 and 5 match the captions' letter counts. At worldPerPixel 0.5, u is 8 and
        // k is 1, so OUTSIDE is placed at y = 50 + (22.4 - 8) = 64.4.
        return {{"OUTSIDE", -20.0, 50.0 + (7.0 * 0.4 * u - u) * k, true, k},
                {"HOLES", 20.0 - 1.1 * u * k, 50.0 + (5.0 * 0.4 * u - u) * k, true, k},
                {"FRONT", -0.5 * k * front, -0.1 * u * k, false, k},
                {"BACK", -0.5 * k * back, 100.0 - 1.1 * u * k, false, k}};
    }
    // At worldPerPixel 0.5 OUTSIDE lands at x = 50 - 32 = 18 and y = 20 + 8.8 = 28.8, just above
    // the band.
    return {{"OUTSIDE", 50.0 - 4.0 * u, 20.0 + 1.1 * u, false, k},
            {"HOLES", 50.0 - 3.0 * u, -20.0 - 0.1 * u, false, k},
            {"FRONT", 0.1 * u, 5.0 * 0.4 * u - u, true, k},
            {"BACK", 100.0 - 1.1 * u, 4.0 * 0.4 * u - u, true, k}};
}

void drawProfileEditorGrid(const RenderView& view) {
    if (view.editingBevel == 0) {
        drawGrid2D(view);
        return;
    }
    const std::vector<OverlayLine> lines = profileBandLines(view);
    beginGridState();
    drawOverlayLines(lines);
    float ink[4];
    // One ink, derived from the background colour, serves all the captions. They are drawn before
    // endGridState, so they share the grid's blending and disabled depth test.
    labelContrastColor(ink, view.backgroundColor);
    for (const BandLabel& label : profileBandLabels(view))
        drawLabel3D(view, label.text, label.x, label.y, -1000.0, label.vertical, nullptr, ink,
                    label.scale);
    endGridState();
}

namespace {

// The square over an anchor point, a pixel wider to the left and top than to the right.
PointMarker anchorSquareMarker(const CurvePoint2& p, const RenderView& view, bool selected,
                               float alpha) {
    // Multiplying by the units per pixel keeps the square's size on screen constant while the view
    // zooms.
    const double px = view.worldPerPixel;
    PointMarker m;
    m.kind = PointMarker::anchorSquare;
    m.x0 = p.x - kPointMarkerSize * px;
    m.x1 = p.x + (kPointMarkerSize - 1.0) * px;
    m.y0 = p.y - (kPointMarkerSize - 1.0) * px;
    m.y1 = p.y + kPointMarkerSize * px;
    copyColor(m.rgba,
              view.drawingColor(selected ? DrawingColor::selectedAnchor : DrawingColor::anchor),
              alpha);
    return m;
}

}  // namespace

std::vector<PointMarker> curvePointMarkers(const InputProfile2& profile, const RenderView& view,
                                           bool hideHandles, bool stippled) {
    std::vector<PointMarker> out;
    if (view.cornerToolActive != 0) return out;
    const double px = view.worldPerPixel;
    // The factor fades unselected handles; anchors and selected handles keep their full alpha.
    const float f = stippled ? 0.5f : 0.25f;
    const auto anchor = [&](const CurvePoint2& p, bool selected) {
        out.push_back(anchorSquareMarker(p, view, selected, 1.0f));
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
        // For a disc, x1 holds the radius and not a corner; drawCurvePoints reads it that way.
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
        // Shapes still tied to a preset show no points, and the continue also skips their open-end
        // marks.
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
                // The bounds check keeps the last point from reading past the end; it then counts
                // as having no selected successor.
                const bool nextSelected = i + 1 < n && pts[i + 1].selected != 0;
                switch (i % 3) {
                    case 0: {
                        if (p.pType == CurvePoint2::ANCHOR) {
                            anchor(p, p.selected != 0);
                        } else if (showHandles && n > 1) {
                            // A point that is not an anchor is compared with the point before it,
                            // or with point 1 when it is the first; n > 1 guarantees that
                            // neighbour exists.
                            const CurvePoint2& near = pts[i == 0 ? 1 : i - 1];
                            if (near.pCornerType != CurvePoint2::ROUND2 && !coincide(near, p))
                                disc(p, nextSelected);
                        }
                        break;
                    }
                    case 1: {
                        const bool prevSelected = pts[i - 1].selected != 0;
                        if (p.pType == CurvePoint2::ANCHOR) {
                            // An anchor at this position takes its selection from the point before
                            // it, as cornerRadiusMarkers does too.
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
                        // A three-point curve has its handle at index 1, so the second line runs
                        // back from point 2 to it. The branch below does not apply then, as point
                        // 2 is the last.
                        if (n == 3 && pts[i - 1].pCornerType != CurvePoint2::ROUND2 &&
                            p.pCornerType != CurvePoint2::ROUND2 && !coincide(pts[i - 1], p)) {
                            // Coloured like every other handle line, by point i's selection.
                            handleLine(pts[i - 1], p, p.selected != 0);
                        }
                        if (i < n - 1 && pts[i + 1].pCornerType != CurvePoint2::ROUND2 &&
                            !coincide(p, pts[i + 1])) {
                            // In longer curves this point is the handle of the anchor that
                            // follows, so the line leads forward and takes that anchor's
                            // selection.
                            handleLine(p, pts[i + 1], nextSelected);
                            if (n != 3) disc(p, nextSelected);
                        }
                        break;
                    }
                }
            }
        }
        // Open shapes get a mark at each end, except in the profile view. The start is a 5 pixel
        // square drawn as an outline, the end a filled 7 pixel one, which tells the curve's
        // direction.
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
    // Returning before any state is touched leaves OpenGL as it was when there is nothing to draw.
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
                    // The pattern 0xAAAA lights every other pixel.
                    glLineStipple(1, 0xAAAA);
                }
                glBegin(GL_LINES);
                glVertex2d(m.x0, m.y0);
                glVertex2d(m.x1, m.y1);
                glEnd();
                // Switched off after each line so that the outlined start square stays solid.
                glDisable(GL_LINE_STIPPLE);
                break;
            case PointMarker::handleDisc:
                drawHandleDisc(m.x0, m.y0, static_cast<float>(m.x1), 0.0);
                break;
            // Circles come from cornerRadiusMarkers and are drawn by drawCornerRadii;
            // curvePointMarkers does not produce them.
            case PointMarker::cornerCircle:
                break;
        }
    }
    glPopAttrib();
    // The pushed groups do not include the depth mask, so writing is turned on again by hand.
    glDepthMask(GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Emits two marks per anchor, a square followed by its corner circle in the same colour. Without
// the corner tool both are drawn at half alpha.
std::vector<PointMarker> cornerRadiusMarkers(const InputProfile2& profile, const RenderView& view,
                                             bool cornerTool) {
    std::vector<PointMarker> out;
    const float f = cornerTool ? 1.0f : 0.5f;
    const auto mark = [&](const CurvePoint2& p, bool selected) {
        const PointMarker m = anchorSquareMarker(p, view, selected, f);
        out.push_back(m);
        PointMarker circle = m;
        circle.kind = PointMarker::cornerCircle;
        circle.x0 = p.x;
        circle.y0 = p.y;
        // The radius is in the profile's units and is not multiplied by worldPerPixel, so the
        // circle grows with the zoom while the square does not.
        circle.x1 = p.pCornerRadius;
        circle.y1 = 0.0;
        // A solid circle marks a corner of the type the active tool works with; the others are
        // dashed, as are all of them without the tool.
        circle.dashed = !(cornerTool && p.pCornerType == view.cornerToolType);
        out.push_back(circle);
    };
    for (int s = 0; s < profile.shapes.count(); ++s) {
        const CompositeCurve2& shape = profile.shapes[s];
        if (shape.shapeType != ShapePreset::CUSTOM) continue;
        for (int c = 0; c < shape.baseCurves.count(); ++c) {
            const Curve2& curve = shape.baseCurves[c];
            const auto& pts = curve.points;
            for (int i = 0; i < curve.pointCount(); ++i) {
                if (curve.type != Curve2::Bezier) {
                    mark(pts[i], pts[i].selected != 0);
                } else if (i % 3 != 2 && pts[i].pType == CurvePoint2::ANCHOR) {
                    mark(pts[i], (i % 3 == 0 ? pts[i] : pts[i - 1]).selected != 0);
                }
            }
        }
    }
    return out;
}

// Saves no attributes: line stipple is off afterwards and, without the corner tool, so is
// blending, whatever they were before. A caller that needs either must enable it again.
void drawCornerRadii(const RenderView& view, const InputProfile2* profile, bool cornerTool) {
    if (profile == nullptr) return;
    const std::vector<PointMarker> markers = cornerRadiusMarkers(*profile, view, cornerTool);
    // The pattern 0x8888 lights one pixel in four, sparser than the handle lines' dots.
    glLineStipple(1, 0x8888);
    if (!cornerTool) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    for (const PointMarker& m : markers) {
        glColor4fv(m.rgba);
        if (m.kind == PointMarker::anchorSquare) {
            glRectd(m.x0, m.y0, m.x1, m.y1);
            continue;
        }
        // Dashed and solid circles can alternate in one list, so the stipple is set for each.
        if (m.dashed)
            glEnable(GL_LINE_STIPPLE);
        else
            glDisable(GL_LINE_STIPPLE);
        drawCircleOutline(m.x0, m.y0, static_cast<float>(m.x1), 0.0);
    }
    // The dashes end with the marks, whichever tool drew them.
    glDisable(GL_LINE_STIPPLE);
    if (!cornerTool) glDisable(GL_BLEND);
}

void drawHandleDisc(double cx, double cy, float radius, double z) {
    glBegin(GL_TRIANGLE_FAN);
    // The fan starts on the rim, not at the centre. With the eight points from 22.5 to 337.5
    // degrees it forms a convex nine-sided shape, so no closing vertex is needed.
    glVertex3d(cx + radius, cy, z);
    for (int k = 0; k < 8; ++k) {
        const double a = (22.5 + 45.0 * k) * M_PI / 180.0;
        glVertex3d(cx + radius * std::cos(a), cy + radius * std::sin(a), z);
    }
    glEnd();
}

std::vector<Point2D> circleOutlinePoints(double cx, double cy, float radius) {
    std::vector<Point2D> out;
    // Written as a negation so that NaN is rejected along with zero and negative radii; the empty
    // result makes drawCircleOutline draw nothing.
    if (!(radius > 0.0f)) return out;
    out.reserve(34);
    out.push_back({cx + radius, cy});
    // Thirty-three steps of 11.25 degrees run from 0 to 360 inclusive, and with the point added
    // before them they make the 34 reserved.
    for (int k = 0; k <= 32; ++k) {
        const double a = 11.25 * k * M_PI / 180.0;
        out.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return out;
}

void drawCircleOutline(double cx, double cy, float radius, double z) {
    const std::vector<Point2D> points = circleOutlinePoints(cx, cy, radius);
    if (points.empty()) return;
    glBegin(GL_LINE_LOOP);
    for (const Point2D& p : points)
        glVertex3d(p.x, p.y, z);
    glEnd();
}

// Each segment carries its contour's index, and a contour's segments stay together, so
// drawFlatOutline can look the colour up once per contour. Null and excluded contours and those
// with fewer than two points add nothing.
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
            // The modulo wraps to the first point on the closing segment: four points give the
            // pairs 0-1, 1-2, 2-3 and 3-0 when closed, and the first three when open. Each index
            // must name an existing point, as the results are dereferenced directly.
            const Vector2* b = outline.point(record->pointIndices[(i + 1) % n]);
            out.push_back({c, a->x, a->y, b->x, b->y});
        }
    }
    return out;
}

// Opacity applies to unselected shapes and to drawing without selection; a selected shape keeps
// its colour's full alpha. With opacity 0.4 and an opaque drawing colour, an unselected shape gets
// alpha 0.4 and a selected one 1.
void flatOutlineColor(const InputProfile2* profile, int shapeNumber, const RenderView& view,
                      double opacity, bool bySelection, bool primary, bool highlight,
                      float out[4]) {
    const auto faded = static_cast<float>(opacity);
    if (!bySelection || profile == nullptr) {
        copyColor(out, view.drawingColor(DrawingColor::outline), faded);
        return;
    }
    bool preset = false;
    // Shape numbers count from 1 here, while the profile's selection is indexed from 0.
    const bool selected = profile->shapeSelection(shapeNumber - 1, &preset);
    if (!selected) {
        copyColor(out,
                  view.drawingColor(preset ? DrawingColor::presetOutline : DrawingColor::outline),
                  faded);
        return;
    }
    // The highlight takes precedence over both the preset and the primary distinction.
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
    // Blending and lighting are remembered for the end; the other switches get fixed values there
    // or stay as set here.
    const GLboolean blending = glIsEnabled(GL_BLEND);
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE);
    // With blending off and all channels writable, the colour's alpha goes into the frame buffer
    // as it is instead of mixing with what lies beneath.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const std::vector<OutlineSegment> segments = flatOutlineSegments(outline);
    // Contour indices start at 0, so -1 makes the first segment set its colour.
    int current = -1;
    glBegin(GL_LINES);
    for (const OutlineSegment& s : segments) {
        if (s.contour != current) {
            current = s.contour;
            float rgba[4];
            // The contour cannot be null here, because flatOutlineSegments dropped such contours.
            // Changing the colour between glBegin and glEnd is allowed.
            flatOutlineColor(profile, outline.contour(s.contour)->shapeNumber, view, opacity,
                             bySelection, primary, highlight, rgba);
            glColor4fv(rgba);
        }
        glVertex3d(s.x0, s.y0, 0.0);
        glVertex3d(s.x1, s.y1, 0.0);
    }
    glEnd();
    // Depth writing and testing are on after this call even if they were off before, and the
    // texture targets stay disabled.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // The alpha test follows blending: it is enabled again just when blending was on at entry.
    if (blending != GL_FALSE) {
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
    }
    if (lighting != GL_FALSE) glEnable(GL_LIGHTING);
}
