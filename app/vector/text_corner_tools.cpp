/*
 * Handles placing text and rounding or bevelling anchors in the vector view. Text is placed at the
 * release: either a new text object, or outline shapes supplied by the registered source and
 * appended to the single selected profile. The corner code works over a whole gesture: the press
 * finds an anchor or a corner ring and stores its centre, drags turn the pointer's distance from
 * that centre into a radius for the selected anchors, and the release either applies the
 * remembered radius or just refreshes. Changes to corners take effect in the outlines through a
 * shared refresh of the selected profiles.
 */
#include "app/vector/text_corner_tools.h"

#include <cmath>
#include <cstdlib>

#include "app/vector/vector_tool_rules.h"
#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "exchange/lumi_object_manager.h"
#include "objects/profile.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace text_corner_tools_detail {

using tool_numbers::kArrow;
using tool_numbers::kCorner;
using tool_numbers::kPen;
using tool_numbers::kPencil;
using tool_numbers::kShape;
using tool_numbers::kText;

constexpr int kTextBlockSub = 64;
constexpr int kPointSelectSub = 44;
// A corner ring is grabbed within this many pixels.
constexpr double kRingPixels = 3.0;
constexpr int kCornerDragPixels = 5;

// Null until a source is registered. Nothing here deletes it, so whoever registers a source keeps
// ownership and must keep it alive while it is set.
TextOutlineSource* gTextOutlines = nullptr;

// The corner type of a Corner sub-tool: 52 bevel, 53 round, 54 round 2.
int16_t cornerTypeOf(int subTool) {
    switch (subTool) {
        case 53:
            return CurvePoint2::ROUND;
        case 54:
            return CurvePoint2::ROUND2;
        default:
            return CurvePoint2::BEVEL;
    }
}

// The shelf's current sub-tool wins over the one in the call, which counts only for a view without
// a shelf.
int cornerSubTool(LumiSceneViewVector& view, int given) {
    return view.toolShelf() != nullptr ? view.toolShelf()->subTool() : given;
}

// Walks the selected profiles only, so an anchor whose corner was changed must have its profile in
// that list to be rebuilt.
void refreshCorners(LumiSceneViewVector& view) {
    for (Profile* profile : view.selectedProfiles()) {
        view.profileChanged(profile);
        InputProfile2* outline = profile->outline();
        if (outline != nullptr && outline->updatePointModificationFlags()) {
            outline->applyPointModification();
        }
    }
    view.drawEditing(false);
}

}  // namespace text_corner_tools_detail

using namespace text_corner_tools_detail;

TextOutlineSource* textOutlineSource() {
    return gTextOutlines;
}

void setTextOutlineSource(TextOutlineSource* source) {
    gTextOutlines = source;
}

// --- Text tool ---

void TextTool::run(LumiSceneViewVector& view, const VectorToolCall& call) {
    if (VectorToolShelf* shelf = view.toolShelf()) shelf->setCursor(kText, call.subTool);
    if (call.phase != kPhaseRelease || view.isBevelEditor()) return;
    // A release over a shape or a part of the selection frame is an Arrow object selection (42),
    // so text starts on empty ground only.
    if (view.hit().shape != nullptr || view.hit().kind != kHitNone) {
        view.runTool(kArrow, call.event, call.phase, 42, call.shift, call.control, call.alt);
        return;
    }
    if (view.dragged()) return;
    const Vector3 at = view.pressWorld();
    if (call.subTool == kTextBlockSub) {
        if (LumiObjectManager* objects = objectManager()) {
            const double position[3] = {at.x, at.y, at.z};
            objects->createTextObject(nullptr, position, false, nullptr, false);
        }
        view.updateSelectionFrame(true);
        return;
    }
    DynArray<Profile*>& profiles = view.selectedProfiles();
    if (profiles.isEmpty()) {
        alertMessage(kTextNoObjectText);
        return;
    }
    if (profiles.count() > 1) {
        alertMessage(kTextTooManyObjectsText);
        return;
    }
    Profile* target = profiles[0];
    // The checks run from cheap to costly: the user is asked for text only when there is an
    // outline to receive it. The source fills a separate list, so a cancelled request leaves the
    // outline, the selection and the undo history as they were.
    InputProfile2* outline = target->outline();
    DynArray<CompositeCurve2> shapes(0, 8);
    if (outline == nullptr || gTextOutlines == nullptr ||
        !gTextOutlines->textOutlines(at.x, at.y, shapes) || shapes.isEmpty()) {
        return;
    }
    view.checkpointBeforeEdit();
    view.clearSelection(false);
    // profiles is the view's own list, so the target was read out of it before the selection was
    // cleared and is put back here.
    profiles.append(target);
    // Marks where the new shapes begin: with 3 shapes present and 2 added, first is 3 and the
    // second loop visits 3 and 4.
    const int first = outline->shapes.count();
    for (const CompositeCurve2& shape : shapes) {
        const int index = outline->shapes.append(shape);
        outline->shapes[index].selected = 1;
    }
    // Pointers only once the outline's list has stopped growing.
    for (int i = first; i < outline->shapes.count(); ++i) {
        outline->shapes[i].selectAllPoints(&view.selectedPoints(), true);
        view.selectedShapes().append(&outline->shapes[i]);
    }
    view.profileChanged(target);
    view.updateSelectionFrame(true);
}

// --- Corner tool ---

void CornerTool::run(LumiSceneViewVector& view, const VectorToolCall& call) {
    if (VectorToolShelf* shelf = view.toolShelf()) shelf->setCursor(kCorner, call.subTool);
    if (call.phase == kPhasePress) {
        press(view, call);
        return;
    }
    if (call.phase == kPhaseRelease) {
        release(view, call);
        return;
    }
    // The view marks a drag only after this call; the 5-pixel rule is applied here as well.
    const vlPoint& a = view.pressPoint();
    const vlPoint& b = view.currentPoint();
    // A travel of 5 pixels along either axis is enough: from x 100, 105 counts as moved and 104
    // does not.
    const bool moved = view.dragged() || std::abs(b.x() - a.x()) >= kCornerDragPixels ||
                       std::abs(b.y() - a.y()) >= kCornerDragPixels;
    // Without a centre from the press there is nothing to measure the radius from.
    if (!started_ || !moved) return;
    const Vector3 w = view.currentWorld();
    const double radius =
        cornerRadiusFromDrag(std::hypot(w.x - start_.x, w.y - start_.y), view.unitsPerPixel());
    const int16_t type = cornerTypeOf(cornerSubTool(view, call.subTool));
    for (CurvePoint2* p : view.selectedPoints()) {
        // Curve handles can be among the selected points, but only anchors carry a corner. A
        // radius of exactly 0 also removes the corner type, so type and radius stay in step.
        if (p->pType != CurvePoint2::ANCHOR) continue;
        p->pCornerType = radius == 0.0 ? CurvePoint2::NONE : type;
        p->pCornerRadius = radius;
    }
    lastRadius_ = radius;
    refreshCorners(view);
}

void CornerTool::press(LumiSceneViewVector& view, const VectorToolCall& call) {
    // Clears what an earlier gesture left, so that each early return below leaves the following
    // drags without effect.
    started_ = grabbed_ = false;
    view.frame().shown = false;
    VectorHit& hit = view.hit();
    if (hit.shape != nullptr && hit.shape->shapeType != ShapePreset::CUSTOM) {
        // Answering yes converts every selected shape and the one under the pointer, which need
        // not be selected. Either answer ends the press, so a corner is dragged only with a new
        // press.
        if (alertDialog(nullptr, kCornerConvertQuestion, "Yes", "No", nullptr, 0, "") == 1) {
            view.checkpointBeforeEdit();
            for (CompositeCurve2* shape : view.selectedShapes())
                shape->makeCustom();
            hit.shape->makeCustom();
            // The frame's convert button has nothing left to convert.
            view.frame().buttonArmed = false;
            view.clearSelection(false);
        }
        return;
    }
    hit.kind = kHitNone;
    if (hit.point != nullptr && hit.anchor != nullptr) {
        // The radius is measured from the anchor, not from the press position. The Arrow tool then
        // handles the selection, and later drags change whatever points are selected.
        start_ = hit.anchor->position();
        started_ = true;
        view.runTool(kArrow, call.event, kPhasePress, kPointSelectSub, call.shift, call.control,
                     call.alt);
        return;
    }
    // A corner ring: the circle of an anchor's radius around it.
    const Vector3 at = view.pressWorld();
    // Turns the pixel reach into outline units: at 0.5 units per pixel it is 1.5, so a ring of
    // radius 10 is caught at distances between 8.5 and 11.5 from its anchor.
    const double tolerance = kRingPixels * view.unitsPerPixel();
    const int16_t type = cornerTypeOf(cornerSubTool(view, call.subTool));
    for (Profile* profile : view.selectedProfiles()) {
        InputProfile2* outline = profile->outline();
        if (outline == nullptr) continue;
        for (CompositeCurve2& shape : outline->shapes) {
            for (Curve2& curve : shape.baseCurves) {
                for (CurvePoint2& p : curve.points) {
                    if (p.pType != CurvePoint2::ANCHOR || p.pCornerRadius <= 0.0) continue;
                    const double d = std::hypot(at.x - p.x, at.y - p.y);
                    if (std::fabs(d - p.pCornerRadius) >= tolerance) continue;
                    p.pCornerType = type;
                    start_ = p.position();
                    started_ = grabbed_ = true;
                    // An unselected anchor replaces the selection, or joins it with Shift. Its
                    // shape and profile are listed too, since the refresh goes through the
                    // selected profiles.
                    if (!p.selected) {
                        if (!call.shift) view.clearSelection(false);
                        p.selected = 1;
                        view.selectedPoints().appendUnique(&p);
                        shape.selected = 1;
                        view.selectedShapes().appendUnique(&shape);
                        view.selectedProfiles().appendUnique(profile);
                    } else if (call.shift) {
                        p.selected = 0;
                    }
                    // Leaves all the loops at once: the first matching ring wins, and the profile
                    // list being walked may just have changed.
                    return;
                }
            }
        }
    }
    if (hit.point == nullptr) {
        // Elsewhere the gesture is an Arrow point gesture.
        view.setVectorTool(kArrow, kPointSelectSub);
        view.runTool(kArrow, call.event, kPhasePress, kPointSelectSub, call.shift, call.control,
                     call.alt);
    }
}

void CornerTool::release(LumiSceneViewVector& view, const VectorToolCall& call) {
    // A click on a ring is excluded by grabbed_, so it keeps that anchor's radius.
    if (!view.dragged() && !grabbed_ && !view.selectedPoints().isEmpty()) {
        // A click gives the selection the last radius.
        view.checkpointBeforeEdit();
        const int16_t type = cornerTypeOf(cornerSubTool(view, call.subTool));
        for (CurvePoint2* p : view.selectedPoints()) {
            if (p->pType != CurvePoint2::ANCHOR) continue;
            // The remembered radius starts at 0, so a click before any radius has been dragged
            // removes the corners of the selected anchors.
            p->pCornerType = lastRadius_ == 0.0 ? CurvePoint2::NONE : type;
            p->pCornerRadius = lastRadius_;
        }
    }
    refreshCorners(view);
    started_ = grabbed_ = false;
}
