/*
 * Tries a double-click as three edits in turn: deleting or adding an anchor, closing the open
 * shape under the Pen, and last the numeric transform of the shown frame. editByDoubleClick reads
 * the view's latest hit and selection, so the hit test must have run before it, and the first edit
 * whose conditions hold ends the call. The edits share one order: checkpoint, change the geometry,
 * tell the view what changed, redraw.
 */
#include "app/vector/frame_double_click.h"

#include <cmath>

#include "app/views/tool_numbers.h"
#include "geometry/curve_point2.h"
#include "objects/profile.h"
#include "toolkit/vl_event.h"

namespace frame_double_click_detail {

// Two anchors closer than this are the same place.
constexpr double kSameSpot = 0.001;

// Distance is compared, not pointers, so separate point objects at one place match: offsets of
// 0.0006 in x and in y give about 0.00085, the same spot. A null on either side never matches.
bool sameSpot(const CurvePoint2* a, const CurvePoint2* b) {
    return a != nullptr && b != nullptr && std::hypot(a->x - b->x, a->y - b->y) < kSameSpot;
}

}  // namespace frame_double_click_detail

bool editByDoubleClick(LumiSceneViewVector& view, NumericTransform& numeric, vlEvent* event) {
    using frame_double_click_detail::sameSpot;
    VectorHit& hit = view.hit();
    const int tool = view.vectorTool(), subTool = view.vectorSubTool();
    Profile* profile = view.selectedProfiles().isEmpty() ? nullptr : view.selectedProfiles()[0];
    InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
    CompositeCurve2* shape = outline != nullptr ? outline->firstSelectedShape() : nullptr;
    bool atStart = false, atEnd = false;
    // Both flags stay false for a closed shape: it has no open end to protect, so its points can
    // be deleted.
    if (shape != nullptr && hit.point != nullptr && !shape->isClosed()) {
        atStart = sameSpot(hit.point, shape->firstAnchor());
        atEnd = sameSpot(hit.point, shape->lastAnchor());
    }
    const bool pointTool = tool == tool_numbers::kArrow || subTool == 45 || subTool == 49;
    if (vector_tools::isEditTool(tool, subTool) && pointTool && hit.outlineShape != nullptr &&
        hit.outlineShape->selected != 0 && hit.profile != nullptr && !atStart && !atEnd) {
        view.frame().shown = false;
        view.checkpointBeforeEdit();
        // hit refers to the view's own hit, which clearHit resets below, so the profile is kept
        // here for profileChanged.
        Profile* held = hit.profile;
        if (hit.point != nullptr && hit.point->pType == CurvePoint2::ANCHOR) {
            // The position is copied first because the deletion can remove the point it is read
            // from.
            const Vector2 at = hit.point->position();
            held->deleteSelectedPoints(&at, true);
        } else {
            CurvePoint2* added = nullptr;
            held->insertPointAt(hit.cursorWorld, hit.pickMin, hit.pickMax, true, true, &added,
                                false);
        }
        view.clearHit();
        view.rebuildSelectionLists();
        view.profileChanged(held);
        view.drawEditing(false);
        return true;
    }
    // Without a curve there is nothing to close, so a shape still at its first anchor is left
    // alone. A non-null shape also guarantees that profile is non-null here.
    if (!view.frame().shown && tool == tool_numbers::kPen && hit.point != nullptr &&
        shape != nullptr && !shape->isClosed() && !shape->baseCurves.isEmpty() && atEnd) {
        view.checkpointBeforeEdit();
        const Vector2 first = shape->firstAnchor()->position();
        if (!profile->penAddPoint(first, false, false, nullptr)) return false;
        view.profileChanged(profile);
        profile->deselectAll();
        view.rebuildSelectionLists();
        if (event != nullptr) {
            // The point under the pointer becomes the selection, as an Arrow click makes it.
            view.hitTest(event->point);
            // Press and release are both run so that the Arrow's click is complete, on the hit
            // just refreshed.
            view.runTool(tool_numbers::kArrow, *event, kPhasePress, 44, false, false, false);
            view.runTool(tool_numbers::kArrow, *event, kPhaseRelease, 44, false, false, false);
            view.toolChanged(true, true);
        }
        view.drawEditing(false);
        return true;
    }
    return transformFrameNumerically(view, numeric);
}

bool transformFrameNumerically(LumiSceneViewVector& view, NumericTransform& numeric) {
    SelectionFrame& frame = view.frame();
    if (!frame.shown) return false;
    const NumericTransformResult result =
        numeric.ask(view.hit().kind, {frame.pivot.x, frame.pivot.y}, frame.angle);
    if (!result.accepted) return false;

    view.checkpointBeforeEdit();
    const Matrix4& m = result.matrix;
    // The dialog's rotation runs against rotAngle: an entered 30 adds -30.
    const double turn = -result.values.rotation;
    const int tool = view.vectorTool(), subTool = view.vectorSubTool();
    if (vector_tools::isObjectSelectTool(tool, subTool)) {
        for (Profile* profile : view.selectedProfiles()) {
            InputProfile2* outline = profile->outline();
            if (outline == nullptr) continue;
            outline->transform(m, false, false);
            outline->rotAngle += turn;
        }
    } else {
        const bool curveLevel = vector_tools::isCurveSelectTool(tool, subTool);
        for (CurvePoint2* point : view.selectedPoints())
            point->setPosition(Matrix4::transformPoint2(m, point->position()));
        for (CompositeCurve2* shape : view.selectedShapes()) {
            // A custom shape needs no rebuild, since its selected points were moved above. A
            // preset is made again from its centre, size and angle, so these change first: a width
            // of 40 with sx 1.5 becomes 60.
            if (shape->shapeType == ShapePreset::CUSTOM) {
                if (curveLevel) shape->rotAngle += turn;
                continue;
            }
            const Vector2 centre = Matrix4::transformPoint2(m, {shape->shapeX, shape->shapeY});
            shape->shapeX = centre.x;
            shape->shapeY = centre.y;
            shape->shapeWidth *= result.values.sx;
            shape->shapeHeight *= result.values.sy;
            if (curveLevel) shape->rotAngle += turn;
            shape->rebuildShape();
        }
    }
    // Matrix and pivot follow the selection, so the next dialog starts from the moved pivot.
    frame.matrix = Matrix4::multiply(frame.matrix, m);
    frame.pivot = Matrix4::transformPoint(m, frame.pivot);
    view.notifySelectedProfilesChanged();
    view.rebuildChangedFragments();
    view.drawEditing(false);
    return true;
}
