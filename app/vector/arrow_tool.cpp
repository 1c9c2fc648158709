/*
 * Turns one press, drag and release of the pointer into selecting, moving, scaling, rotating or
 * reshaping vector outlines. The press looks at the view's hit and sets the flag that decides the
 * rest of the gesture: a frame drag, a point drag or a rubber band. Drags compute their result
 * from positions stored at the start, not from the last move, so repeated moves add no error.
 * Release finishes what the flags say and resets them. Selection lives both in flags on points and
 * shapes and in the view's lists, which must be rebuilt from the flags when outlines get new
 * points.
 */
#include "app/vector/arrow_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/vector/vector_tool_rules.h"
#include "app/views/tool_numbers.h"
#include "core/system_utils.h"
#include "geometry/curve_point2.h"
#include "objects/profile.h"
#include "render/gl/selection_marks.h"
#include "scene/current_scene_source.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace arrow_tool_detail {

using tool_numbers::kArrow;
using tool_numbers::kCorner;
using tool_numbers::kPen;
using tool_numbers::kPencil;
using tool_numbers::kShape;
using tool_numbers::kText;

// Pixels the pointer must travel from the press before a gesture counts as a drag.
constexpr int kDragPixels = 5;
// std::atan2 gives radians, while the rotation helpers called in dragFrame take the angle after
// this factor.
constexpr double kRadiansToDegrees = 57.2957786667;

Vector2 planeOf(const Vector3& v) {
    return {v.x, v.y};
}

// Sets the flag and the list entry together, since a later rebuild of the lists goes by the flags.
// Null is accepted because callers pass handles and twins that may be absent, and appendUnique
// keeps a point given twice from being dragged twice.
void selectPoint(LumiSceneViewVector& view, CurvePoint2* point) {
    if (point == nullptr) return;
    point->selected = 1;
    view.selectedPoints().appendUnique(point);
}

// Does nothing without a scene, without an object or when the hit object is not editable, so
// callers need no checks of their own. An object already selected is not added again.
void selectObjectOf(const VectorHit& hit) {
    SceneX* scene = currentProgramScene();
    if (scene == nullptr || hit.object == nullptr || !hit.editableObject) return;
    if (!scene->isSelected(hit.object)) scene->addToSelection(hit.object, false, false, false);
}

// Anchors dragged this close to a snap point land on it.
constexpr double kSnapPixels = 5.0;

// The edges count as inside, and lo must hold the smaller value on both axes. A missing point is
// outside, so a shape without anchors is not caught.
bool insideBand(const CurvePoint2* p, Vector2 lo, Vector2 hi) {
    return p != nullptr && p->x >= lo.x && p->x <= hi.x && p->y >= lo.y && p->y <= hi.y;
}

// A rubber band catches a shape by one of its end anchors.
bool endInBand(CompositeCurve2& shape, Vector2 lo, Vector2 hi) {
    return insideBand(shape.firstAnchor(), lo, hi) || insideBand(shape.lastAnchor(), lo, hi);
}

// Scale factors and the fixed point of a frame handle, in frame coordinates.
struct HandleScale {
    // A factor of 1 leaves its axis alone, which is what an edge handle needs for the axis it does
    // not drag.
    double sx = 1.0, sy = 1.0;
    Vector2 fixed{0.0, 0.0};
};

// dx and dy are the drag in frame coordinates. With a box 100 wide, pulling the max X side by 50
// gives sx = 1.5 with min X fixed, and pulling the min X side by 20 gives sx = 0.8 with max X
// fixed. Factors are not limited: pulling the min X side by 150 gives -0.5, which mirrors.
HandleScale handleScale(int kind, const SelectionFrame& frame, double dx, double dy, bool shift) {
    // The lower bound keeps a flat selection, such as a straight horizontal line, from dividing by
    // zero.
    const double w = std::max(frame.boxMax.x - frame.boxMin.x, 1e-9);
    const double h = std::max(frame.boxMax.y - frame.boxMin.y, 1e-9);
    const double minX = frame.boxMin.x, maxX = frame.boxMax.x;
    const double minY = frame.boxMin.y, maxY = frame.boxMax.y;
    HandleScale s;
    const bool minXSide =
        kind == kHitCornerMinXMaxY || kind == kHitCornerMinXMinY || kind == kHitEdgeMinX;
    const bool maxXSide =
        kind == kHitCornerMaxXMaxY || kind == kHitCornerMaxXMinY || kind == kHitEdgeMaxX;
    const bool maxYSide =
        kind == kHitCornerMinXMaxY || kind == kHitCornerMaxXMaxY || kind == kHitEdgeMaxY;
    const bool minYSide =
        kind == kHitCornerMinXMinY || kind == kHitCornerMaxXMinY || kind == kHitEdgeMinY;
    if (minXSide) s.sx = 1.0 - dx / w;
    if (maxXSide) s.sx = 1.0 + dx / w;
    if (maxYSide) s.sy = 1.0 + dy / h;
    if (minYSide) s.sy = 1.0 - dy / h;
    // Shift keeps the proportions at a corner by using the larger factor for both axes: 1.2 and
    // 1.5 both become 1.5. The comparison depends on the order of the hit kinds.
    if (shift && kind <= kHitCornerMaxXMinY) s.sx = s.sy = std::max(s.sx, s.sy);
    // The side opposite the dragged one stays put. For an axis that isn't dragged the minimum is
    // used, which has no effect because its factor is 1.
    s.fixed = {minXSide ? maxX : minX, minYSide ? maxY : minY};
    return s;
}

// Moves p to the origin, applies m and moves back, so p itself stays where it is. Doubling about x
// = 10 takes 15 to 5, then 10, then 20. The left matrix of each product acts first, so the order
// of the factors matters.
Matrix4 aboutPoint(const Matrix4& m, Vector2 p) {
    return Matrix4::multiply(Matrix4::multiply(Matrix4::translationMatrix(-p.x, -p.y, 0.0), m),
                             Matrix4::translationMatrix(p.x, p.y, 0.0));
}

}  // namespace arrow_tool_detail

using namespace arrow_tool_detail;

void ArrowTool::run(LumiSceneViewVector& view, const VectorToolCall& call) {
    if (VectorToolShelf* shelf = view.toolShelf()) shelf->setCursor(kArrow, call.subTool);
    switch (call.phase) {
        case kPhasePress:
            press(view, call);
            break;
        case kPhaseDrag:
            drag(view, call);
            break;
        // Any phase other than press and drag ends the gesture.
        default:
            release(view, call);
            break;
    }
}

void ArrowTool::press(LumiSceneViewVector& view, const VectorToolCall& call) {
    // State is reset here as well as in release, so a gesture that never got its release cannot
    // leak into this one.
    frameDrag_ = frameStarted_ = pointDrag_ = anchorPressed_ = band_ = moved_ = false;
    tightnessDrag_ = false;
    view.altDuplicated = false;
    startPositions_.setCount(0);
    draggedPoints_.setCount(0);
    const VectorHit& hit = view.hit();
    // The frame's handles come before any shape under them. This test and the later comparisons of
    // kinds rely on the hit kinds being numbered in order.
    if (hit.kind >= kHitCornerMinXMaxY && hit.kind <= kHitPresetArea) {
        view.setDragKind(hit.kind);
        frameDrag_ = true;
        if (hit.kind == kHitPresetConvert) view.frame().buttonArmed = true;
        // The parameters are copied at the press because dragPresetHandle writes the new value
        // back into the frame, and each move must start from the old one.
        if (hit.kind >= kHitPresetParam1 && hit.kind < kHitPresetParam1 + 4) {
            for (size_t i = 0; i < 4; ++i)
                startParameters_[i] = view.frame().parameters[i];
        }
        return;
    }
    const int sub = call.subTool;
    if (vector_tools::isEditTool(kArrow, sub)) {
        // A point press needs the point, its profile and its outline shape together; if one is
        // missing, the press starts a rubber band instead.
        if (hit.point != nullptr && hit.profile != nullptr && hit.outlineShape != nullptr) {
            pressPoint(view, call);
        } else {
            if (!call.shift) view.clearSelection(false);
            band_ = true;
        }
        return;
    }
    if (hit.shape == nullptr || hit.profile == nullptr) {
        // Shift keeps the present selection so that the band can add to it.
        if (!call.shift) view.clearSelection(false);
        band_ = true;
        return;
    }
    // A shape or an object: it becomes the selection and the press moves it with the frame.
    if (!call.shift) view.clearSelection(false);
    selectObjectOf(hit);
    if (vector_tools::isCurveSelectTool(kArrow, sub)) {
        hit.shape->selected = 1;
        // At curve level a custom shape gets its points selected too, while a preset shape is only
        // flagged as a whole.
        if (hit.shape->shapeType == ShapePreset::CUSTOM) hit.shape->selectAllPoints(nullptr, true);
    } else {
        hit.profile->selectShapes(nullptr, false);
    }
    // The flags were just changed directly, so the lists must be rebuilt before the frame is
    // fitted to them.
    view.rebuildSelectionLists();
    // Makes sure that the pressed profile is among those the frame is built from, even when the
    // rebuild finds none.
    if (view.selectedProfiles().isEmpty()) view.selectedProfiles().append(hit.profile);
    view.updateSelectionFrame(true);
    view.setDragKind(kHitMove);
    frameDrag_ = true;
}

// Selects the pressed point with its neighbours and stores where they start. The order in which
// they are selected is a contract with dragPoints, which expects a pressed handle first, then its
// anchor, then the opposite handle.
void ArrowTool::pressPoint(LumiSceneViewVector& view, const VectorToolCall& call) {
    VectorHit* hit = &view.hit();
    selectObjectOf(*hit);
    view.clearSelection(false);
    CompositeCurve2* shape = hit->outlineShape;
    // The dragged end of an open shape becomes its last anchor, where joins and the Pen go on.
    if (!view.penStateA && !shape->isClosed()) {
        CurvePoint2* first = shape->firstAnchor();
        // The twin is tested as well, because the first anchor may be reported as either of the
        // two. A shape whose first and last anchors are the same point has no other end to swap
        // with.
        if (first != nullptr && (hit->anchor == first || hit->twinAnchor == first) &&
            first != shape->lastAnchor()) {
            shape->reverse();
            view.profileChanged(hit->profile);
            // Reversing changes what the old hit describes, so the same spot is tested again and
            // both hit and shape are taken anew. The press is given up if no point is found there
            // now.
            view.hitTest(view.pressPoint());
            hit = &view.hit();
            shape = hit->outlineShape;
            if (hit->point == nullptr || shape == nullptr) return;
        }
    }
    // The pressed handle goes in first. If the opposite handle is missing, the twin anchor takes
    // the third place, which is why dragPoints checks the type of that entry before treating it as
    // a handle.
    if (hit->point == hit->handleA) {
        for (CurvePoint2* p : {hit->handleA, hit->anchor, hit->handleB, hit->twinAnchor})
            selectPoint(view, p);
    } else if (hit->point == hit->handleB) {
        for (CurvePoint2* p : {hit->handleB, hit->anchor, hit->handleA, hit->twinAnchor})
            selectPoint(view, p);
    } else {
        for (CurvePoint2* p : {hit->point, hit->twinAnchor, hit->handleA, hit->handleB})
            selectPoint(view, p);
    }
    // An Alt-press on a handle breaks a smooth pair: the handles then move apart.
    if (hit->point->pType != CurvePoint2::ANCHOR && call.alt && !call.control) {
        // Both handles of the pair are marked, so dragPoints no longer sees HANDLE_FIXED and
        // leaves the opposite one alone.
        for (CurvePoint2* p : view.selectedPoints()) {
            if (p->pType != CurvePoint2::ANCHOR) p->pType = CurvePoint2::HANDLE_BROKEN;
        }
    }
    shape->selected = 1;
    view.selectedShapes().appendUnique(shape);
    view.selectedProfiles().appendUnique(hit->profile);
    anchorPressed_ = hit->point->pType == CurvePoint2::ANCHOR;
    draggedPoints_.setCount(0);
    // The two arrays run in parallel: entry i of one is the start of entry i of the other. press
    // emptied startPositions_ beforehand.
    for (CurvePoint2* p : view.selectedPoints()) {
        draggedPoints_.append(p);
        startPositions_.append(p->position());
    }
    view.setDragKind(kHitNone);
    pointDrag_ = true;
    // Control on an anchor of an outline with automatic handles drags the anchor's tightness.
    const InputProfile2* outline = hit->profile->outline();
    tightnessDrag_ =
        anchorPressed_ && call.control && outline != nullptr && outline->autoHandle != 0;
    if (tightnessDrag_) startTightness_ = hit->point->pPointTightness;
}

void ArrowTool::drag(LumiSceneViewVector& view, const VectorToolCall& call) {
    const vlPoint& a = view.pressPoint();
    const vlPoint& b = view.currentPoint();
    // Five pixels along either axis are enough, and once set the flag stays set even if the
    // pointer comes back. Smaller drags still act on the selection; the flag only decides what
    // release does.
    if (std::abs(b.x() - a.x()) >= kDragPixels || std::abs(b.y() - a.y()) >= kDragPixels) {
        moved_ = true;
    }
    if (frameDrag_) {
        dragFrame(view, call);
    } else if (pointDrag_) {
        dragPoints(view, call);
    }
}

// Each move builds the whole change since the press and hands it to applyTransform. The first move
// does the one-time work: the checkpoint, any Alt copies and the opening call with an identity
// matrix.
void ArrowTool::dragFrame(LumiSceneViewVector& view, const VectorToolCall& call) {
    SelectionFrame& frame = view.frame();
    const int kind = view.dragKind();
    if (kind >= kHitPresetGroup) {
        dragPresetHandle(view, call);
        return;
    }
    if (!frameStarted_) {
        view.checkpointBeforeEdit();
        // An Alt-drag of the frame moves or turns copies, made once per gesture.
        if (call.alt && (kind == kHitMove || kind == kHitRotate) && !view.altDuplicated) {
            view.altDuplicated = view.duplicateSelection();
        }
        // Taken after the copying, so that it belongs to the selection that is really being
        // dragged.
        startBox_ = frame.matrix;
        frame.pressPivot = frame.pivot;
        if (kind != kHitPivot) {
            view.applyTransform(Matrix4::identity(), 0.0, Vector3{0, 0, 0}, call.alt, true);
        }
        frameStarted_ = true;
    }
    // Both pointer positions are measured against the frame as it stood at the start. With a
    // turned frame, dx and dy therefore run along its own sides, and earlier moves of the same
    // drag do not feed back into them.
    const Matrix4 toFrame = Matrix4::inverseOf(startBox_);
    const Vector3 p0 = Matrix4::transformPoint(toFrame, view.pressWorld());
    const Vector3 p1 = Matrix4::transformPoint(toFrame, view.currentWorld());
    double dx = p1.x - p0.x, dy = p1.y - p0.y;
    if (call.shift && (kind == kHitMove || kind == kHitPivot)) {
        const Vector3 on = LumiSceneViewVector::constrainToAxes(p0, p1, 0.0);
        dx = on.x - p0.x;
        dy = on.y - p0.y;
    }
    Matrix4 delta = Matrix4::identity();
    double angle = 0.0;
    // Dragging the pivot uses world distances and returns before applyTransform, so only the pivot
    // moves and the outlines stay as they are.
    if (kind == kHitPivot) {
        const Vector3 w0 = view.pressWorld(), w1 = view.currentWorld();
        frame.pivot = Vector3{frame.pressPivot.x + (w1.x - w0.x),
                              frame.pressPivot.y + (w1.y - w0.y), frame.pressPivot.z};
        return;
    }
    if (kind == kHitMove) {
        delta = Matrix4::translationMatrix(dx, dy, 0.0);
    } else if (kind == kHitRotate) {
        const Vector2 pivot = planeOf(frame.pressPivot);
        const Vector2 w0 = planeOf(view.pressWorld()), w1 = planeOf(view.currentWorld());
        // The turn is the pointer's direction from the pivot now, less its direction at the press.
        // With the pivot at (0, 0), a press at (10, 0) and the pointer at (0, 10), it is 90
        // degrees. The pivot stored at the first move is used, so a pivot that changes during the
        // drag cannot disturb the angle.
        angle = kRadiansToDegrees * (std::atan2(w1.y - pivot.y, w1.x - pivot.x) -
                                     std::atan2(w0.y - pivot.y, w0.x - pivot.x));
        angle = snappedRotation(angle, call.shift);
        delta = aboutPoint(rotationAboutZ(angle), pivot);
    } else {
        HandleScale s = handleScale(kind, frame, dx, dy, call.shift);
        // Alt scales about the pivot instead of the opposite side. The pivot is in world
        // coordinates and has to be brought into the frame's, where the scaling is done.
        if (call.alt) s.fixed = planeOf(Matrix4::transformPoint(toFrame, frame.pressPivot));
        delta = aboutPoint(Matrix4::scaling(s.sx, s.sy, 1.0), s.fixed);
    }
    view.applyTransform(delta, angle, Vector3{0, 0, 0}, call.alt, false);
    view.notifySelectedProfilesChanged();
}

// Handles the kinds from kHitPresetGroup up. Moving the group or passing over the convert button
// changes only the frame; a parameter drag rebuilds the selected preset shapes.
void ArrowTool::dragPresetHandle(LumiSceneViewVector& view, const VectorToolCall& call) {
    SelectionFrame& frame = view.frame();
    const int kind = view.dragKind();
    const double upp = view.unitsPerPixel();
    Vector3 to = view.currentWorld();
    if (call.shift) to = LumiSceneViewVector::constrainToAxes(view.pressWorld(), to, 0.0);
    const double dx = to.x - view.pressWorld().x;
    const double dy = to.y - view.pressWorld().y;
    if (kind == kHitPresetGroup) {
        // Dividing by the units per pixel turns the world distance into pixels, so the group
        // follows the pointer at any zoom. The cast drops the fraction: 12.7 becomes 12.
        frame.handleOffsetX =
            static_cast<int>(std::clamp(frame.handleOffsetStartX + dx / upp, 0.0, 100.0));
        frame.handleOffsetY =
            static_cast<int>(std::clamp(frame.handleOffsetStartY + dy / upp, -50.0, 50.0));
        return;
    }
    if (kind == kHitPresetConvert) {
        // The button stays armed only while the pointer is over it, so sliding off before letting
        // go cancels the conversion in release.
        frame.buttonArmed = view.onConvertButton(view.currentWorld());
        return;
    }
    if (kind < kHitPresetParam1 || kind >= kHitPresetParam1 + 4) return;
    const size_t n = static_cast<size_t>(kind - kHitPresetParam1);
    // A parameter of -1 has no value to drag. Leaving here, before the checkpoint, means that
    // nothing is recorded for it.
    if (startParameters_[n] == -1.0) return;
    view.checkpointBeforeEdit();
    // 150 pixels of drag cover the parameter's whole range.
    const double value = std::clamp(startParameters_[n] + dx / (upp * kSliderLength), 0.0, 1.0);
    // Only entry n receives a value; the rest keep the -1 mark. There are five initializers, so a
    // larger kPresetParamCount would fill the extra entries with 0 instead of -1.
    double positions[kPresetParamCount] = {-1.0, -1.0, -1.0, -1.0, -1.0};
    positions[n] = value;
    for (CompositeCurve2* shape : view.selectedShapes()) {
        if (shape->shapeType == ShapePreset::CUSTOM) continue;
        shape->setPresetSliders(positions);
        shape->rebuildShape();
    }
    frame.parameters[n] = value;
    // The rebuilt shapes hold new points: the point list is taken again from the flags.
    view.rebuildSelectionLists();
    view.notifySelectedProfilesChanged();
}

void ArrowTool::dragPoints(LumiSceneViewVector& view, const VectorToolCall& call) {
    // Holding Alt during the drag turns off the tightness change.
    if (tightnessDrag_ && !call.alt) {
        dragTightness(view);
        return;
    }
    // The press's group, whatever the view's lists hold meanwhile.
    DynArray<CurvePoint2*>& points = draggedPoints_;
    Vector3 to = view.currentWorld();
    // Shift holds only anchors to the axes; handles keep following the pointer freely.
    if (call.shift && anchorPressed_) {
        to = LumiSceneViewVector::constrainToAxes(view.pressWorld(), to, 0.0);
    }
    const Vector2 delta{to.x - view.pressWorld().x, to.y - view.pressWorld().y};
    if (points.count() >= 2 && points[0]->pType != CurvePoint2::ANCHOR) {
        // A handle: it alone follows the pointer; the other handle of a smooth pair stays on the
        // line through the anchor, at its own length (mirrored while the Pen pulls handles).
        const Vector2 q = startPositions_[0] + delta;
        points[0]->setPosition(q);
        // With the anchor at (0, 0) and the handle dragged to (6, 8), the vector away is (-6, -8)
        // with length 10. An opposite handle that started 5 from the anchor gets the factor 0.5
        // and lands at (-3, -4).
        if (points.count() >= 3 && points[0]->pType == CurvePoint2::HANDLE_FIXED &&
            points[2]->pType != CurvePoint2::ANCHOR) {
            const Vector2 anchor = points[1]->position();
            const Vector2 away = anchor - q;
            const double length = away.length();
            const double own = (startPositions_[2] - anchor).length();
            // A handle lying on its anchor gives no direction, so the opposite one stays where it
            // is, and the division by zero is avoided.
            if (length > 1e-12) {
                points[2]->setPosition(anchor + away * ((view.penStateA ? length : own) / length));
            }
        }
        const bool renewed = view.handlesGiveNewPoints();
        view.notifySelectedProfilesChanged();
        if (renewed) refindDraggedPoints(view, Vector2{0.0, 0.0});
        return;
    }
    // Start plus whole drag, rather than a step from the last position, also undoes the previous
    // move's snapping, so a group can leave a snap point again.
    for (int i = 0; i < points.count(); ++i)
        points[i]->setPosition(startPositions_[i] + delta);
    // Dragged anchors snap onto the bevels' ends and the lines through them; the whole group
    // follows the correction, so the selection keeps its shape.
    // The targets and the anchors reuse their room from move to move.
    view.anchorSnapTargets(snapTargets_);
    snapAnchors_.setCount(0);
    for (const CurvePoint2* p : points) {
        // Only anchors look for a snap point; selected handles just take the same correction.
        if (p->pType == CurvePoint2::ANCHOR) snapAnchors_.append(p->position());
    }
    Vector2 correction{0.0, 0.0};
    // The pixel distance is converted to world units, so snapping feels the same at any zoom. The
    // correction is how far the anchor lies past its target: at 10.3 with a target of 10 it is
    // 0.3, and subtracting it lands on 10.
    if (snapTargets_.correction(snapAnchors_, kSnapPixels * view.unitsPerPixel(), &correction)) {
        for (CurvePoint2* p : points)
            p->setPosition(p->position() - correction);
    }
    // The first recomputation of automatic handles on straight curves makes new points: the
    // group is found again, or the next move would write through the old pointers.
    const bool renewed = view.handlesGiveNewPoints();
    view.notifySelectedProfilesChanged();
    // The correction is part of how far the points really moved. A point from 5 with a delta of 3
    // and a correction of 0.5 lies at 7.5, and 7.5 - 2.5 gives back its start of 5.
    if (renewed) refindDraggedPoints(view, delta - correction);
}

void ArrowTool::refindDraggedPoints(LumiSceneViewVector& view, const Vector2& moved) {
    view.rebuildSelectionLists();
    draggedPoints_.setCount(0);
    startPositions_.setCount(0);
    // Filling both arrays in one loop keeps them in step, and the next move can again add its
    // whole distance from the press.
    for (CurvePoint2* p : view.selectedPoints()) {
        draggedPoints_.append(p);
        startPositions_.append(p->position() - moved);
    }
}

void ArrowTool::dragTightness(LumiSceneViewVector& view) {
    // The pixel drag turned by -45 degrees: up and to the right tightens, 100 pixels a unit.
    const double dx = view.currentPoint().x() - view.pressPoint().x();
    const double dy = view.currentPoint().y() - view.pressPoint().y();
    const double along = (dy - dx) / std::sqrt(2.0);
    // Screen y grows downwards, so 50 pixels right and 50 up give along = -70.7 and raise the
    // tightness by about 0.71. The result is held between 0 and 2.
    double tightness = std::clamp(startTightness_ - 0.01 * along, 0.0, 2.0);
    // Very small values drop to exactly 0, which makes no tightness easy to reach by hand.
    if (tightness < 0.05) tightness = 0.0;
    view.checkpointBeforeEdit();
    // Recomputed handles own new point storage: the selection is found again from its flags,
    // before and after.
    view.rebuildSelectionLists();
    for (CurvePoint2* p : view.selectedPoints())
        p->pPointTightness = tightness;
    // Each profile is recomputed only after all the points have their new value.
    for (Profile* profile : view.selectedProfiles())
        view.profileChanged(profile);
    view.rebuildSelectionLists();
    // These pointers may belong to replaced points, so the group is emptied and no later move can
    // write through them.
    draggedPoints_.setCount(0);
}

void ArrowTool::selectInBand(LumiSceneViewVector& view, bool shift, int sub) {
    const Vector3 a = view.pressWorld(), b = view.currentWorld();
    // The band may be drawn towards any corner, so the smaller and larger values are sorted out
    // for each axis.
    const Vector2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
    const Vector2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    // In the bevel editor a band replaces the selection even with Shift held.
    if (!shift || view.isBevelEditor()) view.clearSelection(false);
    if (vector_tools::isEditTool(kArrow, sub)) {
        for (Profile* profile : view.shownProfiles()) {
            if (profile == nullptr) continue;
            // The two lists are not read afterwards; the rebuild below collects the result from
            // the flags.
            DynArray<Profile*> profiles(0, 2);
            DynArray<CurvePoint2*> found(0, 8);
            profile->selectPointsInBox(profiles, found, lo, hi, true, shift);
        }
        view.rebuildSelectionLists();
        return;
    }
    // Object and curve level: an outline takes part when an end anchor of one of its shapes lies
    // in the band; at object level (and always in the bevel editor) it is selected whole.
    const bool curveLevel = vector_tools::isCurveSelectTool(kArrow, sub) && !view.isBevelEditor();
    SceneX* scene = currentProgramScene();
    for (int i = 0; i < view.shownProfiles().count(); ++i) {
        Profile* profile = view.shownProfiles()[i];
        InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
        if (outline == nullptr) continue;
        bool caught = false;
        for (int k = 0; k < outline->shapes.count(); ++k) {
            CompositeCurve2& shape = outline->shapes[k];
            if (!endInBand(shape, lo, hi)) continue;
            caught = true;
            // At object level one caught shape decides for the whole outline. At curve level the
            // loop goes on, so that each caught shape is flagged.
            if (!curveLevel) break;
            shape.selected = 1;
            if (shape.shapeType == ShapePreset::CUSTOM) shape.selectAllPoints(nullptr, true);
        }
        if (!caught) continue;
        if (!curveLevel) profile->selectShapes(nullptr, false);
        // Objects are matched to profiles by index, and a profile beyond the end of the object
        // list has no object to select.
        Object* object = i < view.shownObjects().count() ? view.shownObjects()[i] : nullptr;
        if (scene != nullptr && object != nullptr && view.isEditableInView(object) &&
            !scene->isSelected(object)) {
            scene->addToSelection(object, false, false, false);
        }
    }
    view.rebuildSelectionLists();
}

// Works on the first selected shape and takes its last anchor as the dropped end, relying on
// pressPoint having reversed a shape that was grabbed by its first anchor. Returns false without
// changing anything when no other open end lies under the pointer or the user declines.
bool ArrowTool::askToJoin(LumiSceneViewVector& view, const VectorToolCall& call) {
    if (view.selectedShapes().isEmpty() || view.hit().profile == nullptr) return false;
    CompositeCurve2* dragged = view.selectedShapes()[0];
    CompositeCurve2* target = nullptr;
    bool atStart = false;
    if (!view.findEndpointUnder(call.event.point, &target, &atStart)) return false;
    if (target == nullptr || target->isClosed() || dragged->isClosed()) return false;
    CurvePoint2* draggedEnd = dragged->lastAnchor();
    CurvePoint2* targetEnd = atStart ? target->firstAnchor() : target->lastAnchor();
    // The end found may be the dragged anchor itself, which is no partner to join with.
    if (draggedEnd == nullptr || targetEnd == nullptr || draggedEnd == targetEnd) return false;
    const bool same = target == dragged;
    // Looks at the first base curve only; a shape without base curves counts as not Bezier.
    const auto bezierStart = [](const CompositeCurve2* s) {
        return !s->baseCurves.isEmpty() && s->baseCurves[0].type == Curve2::Bezier;
    };
    const bool threeButtons = bezierStart(dragged) || bezierStart(target);
    const char* question = same ? kCloseCurveQuestion : kJoinCurvesQuestion;
    const char* decline = same ? "Don't Close" : "Don't Join";
    const int answer =
        threeButtons
            ? alertDialog(nullptr, question, "Smooth Point", "Corner Point", decline, 0, "")
            : alertDialog(nullptr, question, same ? "Close Curve" : "Join Curves", decline, nullptr,
                          0, "");
    // The second button means a corner in the three-button dialog but declines in the other, so
    // the number alone is not enough.
    const JoinAnswer choice = joinAnswer(answer, threeButtons);
    if (choice == JoinAnswer::Decline) return false;
    Profile* profile = view.hit().profile;
    bool merged = false;
    const bool joined = dragged->join(target, draggedEnd->position(), targetEnd->position(),
                                      choice == JoinAnswer::Corner, &merged);
    // After merging, the target's curves belong to the dragged shape and the target would remain
    // as a duplicate. When a curve was closed, both names refer to the same shape, which must
    // stay.
    if (joined && merged && !same) profile->removeShape(target);
    view.profileChanged(profile);
    view.clearSelection(false);
    return joined;
}

// Asks about joining, selects by the band or finishes the transform, depending on the flags. A
// click that did not travel far enough keeps the selection made by the press.
void ArrowTool::release(LumiSceneViewVector& view, const VectorToolCall& call) {
    if (view.frame().buttonArmed) {
        // The convert button: the preset shapes become outlines whose points can be edited.
        view.checkpointBeforeEdit();
        view.convertSelectedPresets();
        view.drawEditing(false);
        beep();
    }
    if (pointDrag_ && moved_ && anchorPressed_ && !tightnessDrag_) askToJoin(view, call);
    if (band_ && moved_) selectInBand(view, call.shift, call.subTool);
    // The pivot and the scaling handles come through here too; the last two arguments tell a move
    // and a rotation apart from them.
    if (frameDrag_ && frameStarted_ && moved_ && view.dragKind() < kHitPresetGroup) {
        const int kind = view.dragKind();
        view.finishTransform(view.pressWorld(), view.currentWorld(), view.frame().pivot,
                             kind == kHitMove, kind == kHitRotate);
    }
    view.notifySelectedProfilesChanged();
    view.updateSelectionFrame(false);
    // Edit > Duplicate repeats a copy-drag until something else is done.
    if (view.altDuplicated && moved_) {
        view.recordRepeatTransform();
        view.setRepeatAvailable(true);
    }
    view.drawEditing(false);
    // The remaining flags, anchorPressed_ and tightnessDrag_, keep their values until the next
    // press resets them.
    frameDrag_ = frameStarted_ = pointDrag_ = band_ = moved_ = false;
}
