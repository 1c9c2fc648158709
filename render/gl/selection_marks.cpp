/*
 * Works out the marks over selected objects as points and numbers, then draws them with
 * immediate-mode OpenGL. For a 3D view, drawObjectSelectionBox asks selectionBoxPlan whether and
 * in which colour to box the object, measures its bounds and passes them through drawSelectionBox
 * to drawTransformFrame, which draws the box edges. For a 2D view, drawTransformFrame draws a flat
 * frame with handles, rotation knob and pivot cross, plus a panel of sliders and a check box.
 * Pixel sizes become world units through view.worldPerPixel, and the panel's anchor is computed
 * afresh for each point, so the view must stay unchanged while a frame is drawn.
 */
#include "render/gl/selection_marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/box3.h"
#include "render/gl/gl_calls.h"
#include "render/gl/view_cloth.h"
#include "render/gl/view_labels.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/render_view.h"
#include "scene/scene.h"
#include "scene/text_block_interface.h"

namespace {

// The panel's depth differs from the frame's by 0.01, so the two do not share a plane and fight
// for the same pixels where they overlap.
constexpr double kPanelZ = 0.06;
constexpr double kFrameZ = 0.05;
// The distance between slider rows in sliderPoint. panelBoxes sizes the panel's body with its own
// figure of 35 a row, so a change here has to be matched there.
constexpr double kRowPixels = 34.0;  // 3 + 25 + 6

struct Anchor {
    double x = 0.0;
    double y = 0.0;
};

// The largest x and the largest y are taken separately, so for a turned shape the anchor need not
// be one of its corners: corners at (1, 0), (0, 1), (-1, 0) and (0, -1) give (1, 1).
Anchor panelAnchor(const RenderView& view) {
    // Minus infinity lets the first corner replace the start value; a start of 0 would hold the
    // anchor at the origin for a shape whose coordinates are all negative.
    Anchor a{-HUGE_VAL, -HUGE_VAL};
    for (const auto& c : view.editedShapeCorners) {
        const Vector3 p =
            Matrix4::transformPoint(view.editedShapeMatrix, Vector3{c[0], c[1], c[2]});
        a.x = std::max(a.x, p.x);
        a.y = std::max(a.y, p.y);
    }
    return a;
}

Vector3 lerp(const Vector3& a, const Vector3& b, double t) {
    return Vector3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 offsetBy(const Vector3& p, double dx, double dy, double dz) {
    return Vector3{p.x + dx, p.y + dy, p.z + dz};
}

void vertex(const Vector3& p) {
    glVertex3d(p.x, p.y, p.z);
}

void lineStrip(const std::vector<Vector3>& points) {
    glBegin(GL_LINE_STRIP);
    for (const Vector3& p : points)
        vertex(p);
    glEnd();
}

// The corners go round in the order given. A rectangle with y0 above y1, as panelBoxes supplies,
// winds the opposite way from a handle square, so with face culling enabled one of the two kinds
// would disappear.
void filledRect(double x0, double y0, double x1, double y1, double z) {
    glBegin(GL_QUADS);
    glVertex3d(x0, y0, z);
    glVertex3d(x1, y0, z);
    glVertex3d(x1, y1, z);
    glVertex3d(x0, y1, z);
    glEnd();
}

void disc(const Vector3& centre, double radius) {
    // The loop below runs to kSegments inclusive: the 25th rim point falls on the first again and
    // closes the fan, which would otherwise lack its last wedge.
    constexpr int kSegments = 24;
    glBegin(GL_TRIANGLE_FAN);
    vertex(centre);
    for (int i = 0; i <= kSegments; ++i) {
        const double a = 2.0 * std::numbers::pi * i / kSegments;
        glVertex3d(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z);
    }
    glEnd();
}

// Turns local (x, y) by `angle` degrees about the centre at depth z.
Vector3 turned(const Vector3& centre, double x, double y, double z, double angle) {
    // A positive angle turns from x towards y: local (1, 0) at 90 degrees lands one unit above the
    // centre. The z passed in is used as it is, not added to the centre's.
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    return Vector3{centre.x + x * c - y * s, centre.y + x * s + y * c, z};
}

// Playback without object markers hides the marks in both kinds of view. Otherwise a 2D view shows
// them whatever showSelectionBoxes says, as that switch counts for 3D views alone.
bool marksHidden(const RenderView& view, bool playing) {
    if (playing && view.showObjectMarkers == 0) return true;
    return view.is2DView == 0 && view.showSelectionBoxes == 0;
}

}  // namespace

// Pixels count rightwards and downwards from the anchor, while world y grows upwards, hence the
// minus. With 0.5 units a pixel and the anchor at (10, 20), panelPoint(4, -6) gives (12, 23).
Vector3 panelPoint(double dxPixels, double dyPixels, const RenderView& view) {
    const Anchor a = panelAnchor(view);
    const double p = view.worldPerPixel;
    return Vector3{a.x + dxPixels * p, a.y - dyPixels * p, kPanelZ};
}

// Rows are counted from 1. For index 2 the bar lies 16 + 6 + 34 = 56 pixels below the anchor and
// its caption 50; fraction 1 lies 15 + 150 = 165 pixels to the right. The view's panel offset is
// left out, so the caller adds it.
Vector3 sliderPoint(int index, const RenderView& view, double fraction, bool forCaption) {
    const Anchor a = panelAnchor(view);
    const double p = view.worldPerPixel;
    const double y = a.y - 16.0 * p - (forCaption ? 0.0 : 6.0 * p) - (index - 1) * kRowPixels * p;
    return Vector3{a.x + 15.0 * p + fraction * kSliderLength * p, y, kPanelZ};
}

int shownSliderRows(const RenderView& view) {
    int n = 0;
    // Slot 0 is skipped, so sliderValues needs five entries. The comparison is exact: -1.0 marks a
    // hidden slider, and other values, 0 included, count as shown.
    for (int k = 1; k <= 4; ++k)
        if (view.sliderValues[k] != -1.0) ++n;
    return n;
}

bool panelShown(const RenderView& view) {
    return shownSliderRows(view) > 0 || view.showConvertToPaths != 0;
}

// The offset is taken off the downward distance, so a positive panelOffsetY moves the panel up, as
// adding it to world y does for the sliders. With two rows and no offset the body ends 35 * 2 - 15
// = 55 pixels below the anchor.
std::vector<PanelBox> panelBoxes(const RenderView& view) {
    const double ox = view.panelOffsetX;
    const double oy = view.panelOffsetY;
    const int rows = shownSliderRows(view) + (view.showConvertToPaths != 0 ? 1 : 0);
    return {
        {panelPoint(ox + 5, -14 - oy, view), panelPoint(ox + 175, -4 - oy, view)},
        {panelPoint(ox + 5, -4 - oy, view), panelPoint(ox + 175, -3 - oy, view)},
        {panelPoint(ox + 5, -3 - oy, view), panelPoint(ox + 175, 35.0 * rows - oy - 15, view)},
    };
}

// Undoes the x part of sliderPoint, so the point's x must be given without the panel offset. With
// 0.5 units a pixel and the anchor at x = 10, the bar runs from 17.5 to 92.5, and x = 55 gives
// 0.5. The two clamps also take care of a bar of zero length, which therefore does not reach the
// division.
double sliderFraction(const RenderView& view, const Vector3& point) {
    const double start = panelAnchor(view).x + 15.0 * view.worldPerPixel;
    const double length = kSliderLength * view.worldPerPixel;
    if (point.x <= start) return 0.0;
    if (point.x >= start + length) return 1.0;
    return (point.x - start) / length;
}

TransformFrameMarks transformFrameMarks(const RenderView& view, const Vector3 (&corners)[8],
                                        const Vector3& pivot, const Matrix4* matrix) {
    TransformFrameMarks m;
    const double p = view.worldPerPixel;
    const double s = kFrameHandleHalfSize * p;
    for (int i = 0; i < 8; ++i) {
        // The lift comes before the matrix, so it follows the shape's own z axis and scale.
        const Vector3 raised = offsetBy(corners[i], 0.0, 0.0, kFrameZ);
        m.corners[i] = matrix != nullptr ? Matrix4::transformPoint(*matrix, raised) : raised;
    }
    if (matrix != nullptr)
        m.angle = NodeTransform::fromMatrix(*matrix, 0.0, 0.0, 0.0, "trs", "xyz").rotate().z;

    // Corners on the right (1, 3) and top (2, 3) move out one pixel so the loop clears the shape.
    static constexpr int kLoop[4] = {0, 1, 3, 2};
    // Bit 0 of a corner's number means the high x side and bit 1 the high y side. The order 0, 1,
    // 3, 2 walks round the low z face; 0, 1, 2, 3 would cross it diagonally.
    for (int i = 0; i < 4; ++i) {
        const int c = kLoop[i];
        m.loop[i] = offsetBy(m.corners[c], (c & 1) != 0 ? p : 0.0, (c & 2) != 0 ? p : 0.0, 0.0);
    }

    const Vector3 bottom = lerp(m.corners[0], m.corners[1], 0.5);
    const Vector3 right = lerp(m.corners[1], m.corners[3], 0.5);
    const Vector3 top = lerp(m.corners[2], m.corners[3], 0.5);
    const Vector3 left = lerp(m.corners[0], m.corners[2], 0.5);
    const Vector3 at[8] = {m.corners[0], m.corners[1], m.corners[3], m.corners[2],
                           bottom,       right,        top,          left};
    // Each square spans seven pixels, three either side of its point plus one more to the right
    // and below: at one unit a pixel, x from -3 to +4 and y from -4 to +3.
    for (int i = 0; i < 8; ++i)
        m.handles[i] = {at[i].x - s, at[i].y - s - p, at[i].x + s + p, at[i].y + s, at[i].z};
    m.knobCentre = top;
    m.knobSize = kRotationKnobSize * p;

    // The pivot takes the matrix for x and y, but the cross is laid at the fixed frame depth. Its
    // arms are six pixels long, the right and lower ones seven.
    const Vector3 c = matrix != nullptr ? Matrix4::transformPoint(*matrix, pivot) : pivot;
    m.crossH[0] = Vector3{c.x - 2.0 * s, c.y, kFrameZ};
    m.crossH[1] = Vector3{c.x + 2.0 * s + p, c.y, kFrameZ};
    m.crossV[0] = Vector3{c.x, c.y - 2.0 * s - p, kFrameZ};
    m.crossV[1] = Vector3{c.x, c.y + 2.0 * s, kFrameZ};
    return m;
}

// The points are meant for GL_LINES, two to an edge. The corner numbers of a pair differ in a
// single bit, the axis along which that edge runs.
std::vector<Vector3> boxEdgeLines(const Vector3 (&c)[8]) {
    return {c[0], c[1], c[1], c[3], c[3], c[2], c[2], c[0],  // bottom loop
            c[4], c[5], c[5], c[7], c[7], c[6], c[6], c[4],  // top loop
            c[0], c[4], c[1], c[5], c[2], c[6], c[3], c[7]};
}

std::vector<Vector3> rotationBracketPoints(const Vector3& centre, double size, double z,
                                           double angle) {
    // An open bracket: up from the left end, across at half the size, and down to the right end.
    return {turned(centre, -size, 0.0, z, angle), turned(centre, -size, size / 2, z, angle),
            turned(centre, size, size / 2, z, angle), turned(centre, size, 0.0, z, angle)};
}

std::vector<Vector3> rotationArcPoints(const Vector3& centre, double size, double z, double angle) {
    std::vector<Vector3> points;
    // Nine points in steps of 22.5 degrees make a half circle from 0 to 180. Its centre sits size
    // / 2 above the given one, so its ends meet the bracket's upper corners at (-size, size / 2)
    // and (size, size / 2).
    for (int k = 0; k <= 8; ++k) {
        const double a = k * 22.5 * std::numbers::pi / 180.0;
        points.push_back(
            turned(centre, size * std::cos(a), size / 2 + size * std::sin(a), z, angle));
    }
    return points;
}

void drawRotationBracket(const Vector3& centre, double size, double z, double angle) {
    lineStrip(rotationBracketPoints(centre, size, z, angle));
}

void drawRotationArc(const Vector3& centre, double size, double z, double angle) {
    lineStrip(rotationArcPoints(centre, size, z, angle));
}

void drawSlider(const RenderView& view, double s, const char* caption, const Vector3& captionPoint,
                const Vector3& barStart, const Vector3& barEnd, const Vector3& knobPoint) {
    const double p = view.worldPerPixel;
    drawLabel3D(view, caption, captionPoint.x, captionPoint.y, captionPoint.z, false, nullptr,
                nullptr, 1.0);
    glColor4fv(view.drawingColor(DrawingColor::sliderBar));
    // Half the bar's thickness: s = 3 gives 0.75 pixels to each side, a bar 1.5 pixels thick.
    const double h = 0.25 * s * p;
    glBegin(GL_QUADS);
    glVertex3d(barStart.x, barStart.y - h, barStart.z);
    glVertex3d(barEnd.x, barEnd.y - h, barEnd.z);
    glVertex3d(barEnd.x, barEnd.y + h, barEnd.z);
    glVertex3d(barStart.x, barStart.y + h, barStart.z);
    glEnd();
    glColor4fv(view.drawingColor(DrawingColor::sliderKnob));
    disc(knobPoint, kSliderKnobRadius * p);
}

void drawCheckBox(const RenderView& view, double s, const char* caption, const Vector3& point,
                  bool ticked) {
    (void)s;
    const double p = view.worldPerPixel;
    drawLabel3D(view, caption, point.x + 16.0 * p, point.y, point.z, false, nullptr, nullptr, 1.0);
    // The box's side is 0.77 * 16 = 12.32 pixels. It starts 0.3 of a side above the point, so it
    // reaches from about 3.7 to 16 pixels above it, and the caption begins clear of its right
    // edge.
    const double h = 0.77 * 16.0 * p;
    const double x0 = point.x;
    const double x1 = point.x + h;
    const double y0 = point.y + 0.3 * h;
    const double y1 = point.y + 1.3 * h;
    if (ticked) {
        glColor4fv(view.drawingColor(DrawingColor::sliderKnob));
        filledRect(x0, y0, x1, y1, point.z);
    }
    // The outline follows the fill so that the tick's colour does not cover it.
    glColor4fv(view.drawingColor(DrawingColor::sliderBar));
    glLineWidth(2.0f);
    glBegin(GL_LINE_LOOP);
    glVertex3d(x0, y0, point.z);
    glVertex3d(x1, y0, point.z);
    glVertex3d(x1, y1, point.z);
    glVertex3d(x0, y1, point.z);
    glEnd();
    glLineWidth(1.0f);
}

void drawTransformFrame(const RenderView& view, const Vector3 (&corners)[8], const Vector3& pivot,
                        const Matrix4* matrix, bool playing) {
    if (marksHidden(view, playing)) return;
    const TransformFrameMarks m = transformFrameMarks(view, corners, pivot, matrix);
    // The edges take the colour the caller has set; so does the loop of the 2D frame, before red
    // is chosen for the handles.
    if (view.is2DView == 0) {
        glBegin(GL_LINES);
        for (const Vector3& v : boxEdgeLines(m.corners))
            vertex(v);
        glEnd();
        return;
    }

    glLineWidth(2.0f);
    glBegin(GL_LINE_LOOP);
    for (const Vector3& v : m.loop)
        vertex(v);
    glEnd();
    glColor3f(1.0f, 0.0f, 0.0f);
    // The left handle, number 7, waits until the knob is drawn and so lies over it where they
    // meet.
    for (int i = 0; i < 7; ++i) {
        const auto& h = m.handles[i];
        filledRect(h.x0, h.y0, h.x1, h.y1, h.z);
    }
    drawRotationBracket(m.knobCentre, m.knobSize, kFrameZ, m.angle);
    drawRotationArc(m.knobCentre, m.knobSize, kFrameZ, m.angle);
    filledRect(m.handles[7].x0, m.handles[7].y0, m.handles[7].x1, m.handles[7].y1, m.handles[7].z);
    glBegin(GL_LINES);
    vertex(m.crossH[0]);
    vertex(m.crossH[1]);
    vertex(m.crossV[0]);
    vertex(m.crossV[1]);
    glEnd();

    if (panelShown(view)) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const std::vector<PanelBox> boxes = panelBoxes(view);
        // One shade for each box of panelBoxes, in the same order; a further box there needs a
        // further entry here.
        static constexpr float kGrey[3] = {0.0f, 0.337f, 0.168f};
        for (size_t i = 0; i < boxes.size(); ++i) {
            glColor4f(kGrey[i], kGrey[i], kGrey[i], 0.6f);
            filledRect(boxes[i].from.x, boxes[i].from.y, boxes[i].to.x, boxes[i].to.y,
                       boxes[i].from.z);
        }
        // sliderPoint works in world units without the offset, so the offset is scaled and added
        // here; panelBoxes has already included it in pixels.
        const double p = view.worldPerPixel;
        const double ox = view.panelOffsetX * p;
        const double oy = view.panelOffsetY * p;
        // The number of the last slider shown. Sliders keep the row of their own number, so the
        // check box goes to row last + 1: row 3 after sliders 1 and 2, row 1 when none is shown.
        int last = 0;
        for (int k = 1; k <= 4; ++k) {
            const double value = view.sliderValues[k];
            if (value == -1.0) continue;
            last = k;
            // The knob gets another 0.07 of depth, 0.13 in all, which keeps it out of the plane of
            // its bar.
            drawSlider(view, kFrameHandleHalfSize, view.sliderLabels[k].c_str(),
                       offsetBy(sliderPoint(k, view, 0.0, true), ox, oy, 0.0),
                       offsetBy(sliderPoint(k, view, 0.0, false), ox, oy, 0.0),
                       offsetBy(sliderPoint(k, view, 1.0, false), ox, oy, 0.0),
                       offsetBy(sliderPoint(k, view, value, false), ox, oy, 0.07));
        }
        if (view.showConvertToPaths != 0)
            drawCheckBox(view, kFrameHandleHalfSize, kConvertToPathsCaption,
                         offsetBy(sliderPoint(last + 1, view, 0.0, true), ox, oy, 0.0),
                         view.convertToPaths != 0);
        // Blending ends up off whatever it was before, so a caller that needs it must save its
        // state.
        glDisable(GL_BLEND);
    }
    glLineWidth(1.0f);
}

void drawSelectionBox(const RenderView& view, const double (&box)[6], const Vector3& pivot,
                      const Matrix4* matrix, bool playing) {
    if (playing && view.showObjectMarkers == 0) return;
    Vector3 corners[8];
    // The bits of i choose the high side of x, y and z in turn: corner 5 is (x max, y min, z max).
    // boxEdgeLines and the 2D loop depend on this numbering.
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3{box[(i & 1) != 0 ? 1 : 0], box[(i & 2) != 0 ? 3 : 2],
                             box[(i & 4) != 0 ? 5 : 4]};
    drawTransformFrame(view, corners, pivot, matrix, playing);
}

namespace {

// The IsLinked value of a text-block null's block; -1 for any other node or a null whose block
// is gone.
int blockLink(const DAGNode* node) {
    if (node == nullptr || !isTextBlockNull(node)) return -1;
    Scene* scene = node->scene();
    if (scene == nullptr) return -1;
    // Null and block are tied by name alone: the block is found when its official name matches the
    // node's.
    const TextBlockInterface* block = asTextBlock(scene->findTextBlockByOfficialName(node->name()));
    return block != nullptr ? block->isLinked() : -1;
}

}  // namespace

SelectionBoxPlan selectionBoxPlan(Object& object, const RenderView& view) {
    SelectionBoxPlan plan;
    if (view.is2DView != 0) return plan;
    if (object.hasFlag(ObjectFlags::warpMediaA) && object.hasFlag(ObjectFlags::warpMediaB))
        return plan;
    if (view.isFinalRender != 0 && !object.isRenderable()) return plan;
    bool ancestorSelected = false;
    // The nearest text-block null above, and whether the selection reaches down through it.
    const DAGNode* blockNull = nullptr;
    bool throughBlock = false;
    // The climb goes on to the root, as a selected node may stand above the block's null. The null
    // is noted before the selection test, so a selected null counts as reaching through itself,
    // while a selected group between it and the object does not.
    for (const DAGNode* p = object.parent(); p != nullptr; p = p->parent()) {
        if (blockNull == nullptr && blockLink(p) >= 0) blockNull = p;
        if (p->isSelected()) {
            ancestorSelected = true;
            if (blockNull != nullptr) throughBlock = true;
        }
    }
    if (!object.isSelected() && !ancestorSelected) return plan;
    // The returns from here on leave the object marked but unboxed, so its cloth can still be
    // drawn.
    plan.marked = true;
    const int link = blockLink(&object);
    plan.asTextBlock = link >= 0 && link != 2;
    if (throughBlock && blockLink(blockNull) != 2) return plan;
    if (ancestorSelected && !plan.asTextBlock && !object.hasFlag(ObjectFlags::selectionOwner))
        return plan;
    plan.drawn = true;
    // An ancestor's selection comes first: an object selected together with its parent gets the
    // child colour.
    plan.color = ancestorSelected           ? DrawingColor::childSelection
                 : object.isFirstSelected() ? DrawingColor::primarySelection
                                            : DrawingColor::secondarySelection;
    return plan;
}

void drawObjectSelectionBox(Object& object, const RenderView& view, int quality, bool playing) {
    const SelectionBoxPlan plan = selectionBoxPlan(object, view);
    if (!plan.marked) return;
    // Covers what is changed below and in the drawing functions: enables, colour, line width and
    // blend function. Each return after this point must pop both the attributes and the matrix, or
    // the GL stacks fill up.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    // The cloth is drawn before the object's matrix is multiplied in, so it appears under the
    // caller's matrix.
    glPushMatrix();
    // A selected flag shows its cloth, where the simulation holds it, even without a box.
    drawClothParticles(view, object);
    if (!plan.drawn) {
        glPopMatrix();
        glPopAttrib();
        return;
    }
    Box3 box;
    if (plan.asTextBlock) {
        // The block's characters in world space: drawn without the null's matrix.
        object.hierarchyBounds(box, quality, false);
    } else if (view.drawInLocalSpace != 0) {
        object.worldBounds(box, quality);
    } else {
        // Local bounds under the object's matrix give a box that turns with the object; the two
        // branches above use bounds that need no further placement.
        const Matrix4 world = object.worldMatrix();
        glMultMatrixd(world.m);
        object.localBounds(box, quality);
    }
    glColor4fv(view.drawingColor(plan.color));
    // drawSelectionBox expects this order of minimum and maximum per axis, and the shift for nulls
    // below picks its axis by the same positions.
    double corners[6] = {box.xMin, box.xMax, box.yMin, box.yMax, box.zMin, box.zMax};
    if (isNullObject(&object) && !plan.asTextBlock) {
        // A null's box sits around its pivot.
        const Vector3 o = object.localTransform().origin();
        for (int i = 0; i < 6; ++i)
            corners[i] += i < 2 ? o.x : (i < 4 ? o.y : o.z);
    }
    const Vector3 pivot{(corners[0] + corners[1]) / 2, (corners[2] + corners[3]) / 2,
                        (corners[4] + corners[5]) / 2};
    // No matrix is passed, as any placement is already in the GL matrix or in the bounds; passing
    // it too would apply it twice.
    drawSelectionBox(view, corners, pivot, nullptr, playing);
    glPopMatrix();
    glPopAttrib();
}
