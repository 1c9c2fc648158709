/*
 * Turns mouse gestures in the vector view into new shapes, anchors and strokes. The view calls a
 * tool's run for press, drag and release; the tool finds a profile to draw into, takes an undo
 * checkpoint before editing, changes the outline, then reports the profile as changed and rebuilds
 * the selection. Presses that land on existing points or on the selection frame are mostly handed
 * to the Arrow tool, and the later phases of such a gesture must follow the same route. A factory
 * at the end creates the tool object for a tool number.
 */
#include "app/vector/vector_drawing_tools.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>

#include "app/vector/arrow_tool.h"
#include "app/vector/text_corner_tools.h"
#include "app/views/tool_numbers.h"
#include "core/alert_message.h"
#include "core/system_utils.h"
#include "geometry/curve_point2.h"
#include "objects/object_x.h"
#include "objects/profile.h"
#include "scene/current_scene_source.h"
#include "scene/scene_x.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace vector_drawing_tools_detail {

using tool_numbers::kArrow;
using tool_numbers::kCorner;
using tool_numbers::kPen;
using tool_numbers::kPencil;
using tool_numbers::kShape;
using tool_numbers::kText;

// Two positions closer than this are the same anchor.
constexpr double kSameAnchor = 0.001;
// Presses beyond these x (outline units) choose a bevel when both are shown side by side.
constexpr double kBevelSide = 20.0;

constexpr int kPointSelect = 44;
constexpr int kObjectSelect = 42;
constexpr int kCurveSelect = 43;
constexpr int kPenSub = 45;
constexpr int kPenAdd = 46;
constexpr int kPenSubtract = 47;
constexpr int kPenAuto = 49;
// Pixels the pointer travels before the Bezier pen pulls handles.
constexpr int kPenDragPixels = 5;

// Compares places, not pointers, so two distinct points at one spot match: offsets of 0.0006 in x
// and y are about 0.00085 apart and count as the same. A null never matches, not even another
// null.
bool sameAnchor(const CurvePoint2* a, const CurvePoint2* b) {
    if (a == nullptr || b == nullptr) return false;
    return std::hypot(a->x - b->x, a->y - b->y) < kSameAnchor;
}

Vector2 xy(const Vector3& v) {
    return {v.x, v.y};
}

void setCursor(LumiSceneViewVector& view, int tool, int subTool) {
    if (VectorToolShelf* shelf = view.toolShelf()) shelf->setCursor(tool, subTool);
}

void refuse() {
    beep();
    alertMessage(kNoEditableObjectsText);
}

// The outline profile of the newest object of the scene's selection.
Profile* newestSelectedOutline() {
    SceneX* scene = currentProgramScene();
    if (scene == nullptr) return nullptr;
    // Walks from the end of the selection, where the newest entry is, and skips entries that are
    // not objects or have no outline profile.
    for (int i = scene->selectionCount() - 1; i >= 0; --i) {
        auto* object = dynamic_cast<ObjectX*>(scene->selected(i));
        if (object != nullptr && object->outlineProfile() != nullptr) {
            return object->outlineProfile();
        }
    }
    return nullptr;
}

// Runs the view's own press and release on the event as another tool, then gives the view its
// tool back (the shelf, when there is one, does that in the release itself).
void replayAs(LumiSceneViewVector& view, vlEvent& event, int tool, int subTool) {
    // Must be read before setVectorTool replaces them.
    const int ownTool = view.vectorTool(), ownSub = view.vectorSubTool();
    view.setVectorTool(tool, subTool);
    view.onMouseDown(event);
    view.onMouseUp(event);
    if (view.toolShelf() == nullptr) view.setVectorTool(ownTool, ownSub);
}

void selectOnly(LumiSceneViewVector& view, Profile* target) {
    view.clearSelection(false);
    view.selectedProfiles().append(target);
}

}  // namespace vector_drawing_tools_detail

using namespace vector_drawing_tools_detail;

Profile* drawingTarget(LumiSceneViewVector& view, bool twoBevels, bool* created) {
    *created = false;
    // An existing selection always wins, and its first profile is the target even when several are
    // selected. Otherwise a new object is made, or in the bevel editor one of the shown profiles
    // is taken. A null result has already been signalled to the user, so callers just stop.
    if (!view.selectedProfiles().isEmpty()) return view.selectedProfiles()[0];
    if (!view.isBevelEditor()) {
        if (!view.createVectorObjectForDrawing(false, false)) {
            beep();
            return nullptr;
        }
        Profile* outline = newestSelectedOutline();
        if (outline == nullptr) {
            beep();
            return nullptr;
        }
        *created = true;
        selectOnly(view, outline);
        return outline;
    }
    const DynArray<Profile*>& shown = view.shownProfiles();
    Profile* target = nullptr;
    if (twoBevels) {
        // With two bevels the press position decides: x = -25 takes the first and x = 25 the
        // second. From -20 to 20 the side is ambiguous, so only a shape under the pointer names a
        // target.
        const double x = view.pressWorld().x;
        if (x < -kBevelSide) {
            target = shown.count() > 0 ? shown[0] : nullptr;
        } else if (x > kBevelSide) {
            target = shown.count() > 1 ? shown[1] : nullptr;
        } else if (view.hit().shape != nullptr) {
            target = view.hit().profile;
        }
    } else if (shown.count() > 0) {
        target = shown[0];
    }
    if (target == nullptr) {
        refuse();
        return nullptr;
    }
    selectOnly(view, target);
    return target;
}

// --- Shape tool ---

void ShapeTool::run(LumiSceneViewVector& view, const VectorToolCall& call) {
    setCursor(view, kShape, call.subTool);
    // All three hold for one gesture only; a leftover refusal would block the next drawing.
    if (call.phase == kPhasePress) {
        creationRefused_ = false;
        dragged_ = false;
        gesture_.reset();
    }
    // The hit decides the route in every phase, so a gesture begun on the selection frame runs
    // through the Arrow tool from press to release.
    if (view.hit().kind != kHitNone) {
        view.runTool(kArrow, call.event, call.phase, kObjectSelect, call.shift, call.control,
                     call.alt);
        return;
    }
    if (call.phase == kPhaseDrag) drag(view, call);
    if (call.phase == kPhaseRelease) release(view, call);
}

void ShapeTool::drag(LumiSceneViewVector& view, const VectorToolCall& call) {
    // Any move draws: the first one takes the press's undo snapshot at once.
    if (!dragged_) {
        view.checkpointBeforeEdit();
        dragged_ = true;
    }
    if (!gesture_.isDrawing()) {
        // A refusal lasts until the next press, so the beep or alert is not repeated for each drag
        // event.
        if (creationRefused_) return;
        bool created = false;
        Profile* target = drawingTarget(view, false, &created);
        if (target == nullptr) {
            creationRefused_ = true;
            return;
        }
        // Narrows a selection of several profiles to the target. Later drags and the release rely
        // on this, as they take the first selected profile without searching again.
        selectOnly(view, target);
    }
    Profile* target = view.selectedProfiles()[0];
    // Each event passes the original press and the current pointer, so the box is computed afresh
    // and no error builds up from one drag to the next.
    gesture_.drag(*target, view.selectedShapes(), xy(view.pressWorld()), xy(view.currentWorld()),
                  call.subTool, {call.shift, call.alt, call.control});
    view.profileChanged(target);
}

void ShapeTool::release(LumiSceneViewVector& view, const VectorToolCall& call) {
    if (!dragged_) {
        // A click selects the curve under the pointer.
        gesture_.reset();
        replayAs(view, call.event, kArrow, kCurveSelect);
        return;
    }
    // Reached without a drawn shape when the drag found no target; there is nothing to finish.
    if (!gesture_.isDrawing() || view.selectedProfiles().isEmpty()) {
        gesture_.reset();
        return;
    }
    Profile* target = view.selectedProfiles()[0];
    gesture_.release(*target, view.selectedShapes(), view.selectedPoints());
    view.profileChanged(target);
    view.updateSelectionFrame(true);
    view.drawEditing(false);
}

// --- Pen tool ---

void PenTool::run(LumiSceneViewVector& view, const VectorToolCall& call) {
    setCursor(view, kPen, call.subTool);
    if (call.phase == kPhasePress) {
        placedIn_ = nullptr;
        converted_ = false;
        press(view, call);
        return;
    }
    // A set placedIn_ means that this press placed an anchor whose handles may be pulled. It is
    // tested before the hit, so such a gesture never reaches the Arrow tool. The release still
    // adjusts the handles before clearing it.
    if (placedIn_ != nullptr) {
        pullHandles(view, call);
        if (call.phase == kPhaseRelease) placedIn_ = nullptr;
        return;
    }
    // Drags and releases of points the Pen handed over stay with the Arrow tool.
    if (view.hit().point != nullptr && call.subTool != kPenSubtract) {
        view.runTool(kArrow, call.event, call.phase, kPointSelect, call.shift, call.control,
                     call.alt);
    }
}

// Offers to convert an outline whose handle mode does not suit the chosen pen. True means that the
// press is used up, whatever the answer, and no anchor may be placed. A hit on a shape that is
// unselected or still parametric asks nothing.
bool PenTool::askCurveKind(LumiSceneViewVector& view, const VectorToolCall& call) {
    const VectorHit& hit = view.hit();
    Profile* profile = hit.profile;
    InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
    if (outline == nullptr) return false;
    if (hit.shape != nullptr &&
        !(hit.shape->selected != 0 && hit.shape->shapeType == ShapePreset::CUSTOM))
        return false;
    const bool automatic = outline->autoHandle != 0;
    // Only the two mismatches ask: the Bezier pen on an automatic outline, and the automatic pen
    // on a Bezier one. In the first case toBezier is true, so accepting sets automatic handles to
    // false.
    const bool toBezier = call.subTool == kPenSub && automatic;
    if (!toBezier && !(call.subTool == kPenAuto && !automatic)) return false;
    const int answer =
        alertDialog(nullptr, toBezier ? kAutoToBezierQuestion : kBezierToAutoQuestion, "Yes", "No",
                    nullptr, 0, "");
    if (answer == 1) {
        view.checkpointBeforeEdit();
        profile->setAutoHandle(!toBezier);
        view.profileChanged(profile);
    } else {
        // Declined: the pen that draws this kind of outline.
        const int pen = toBezier ? kPenAuto : kPenSub;
        if (VectorToolShelf* shelf = view.toolShelf())
            shelf->selectTool(kPen, pen, true);
        else
            view.setVectorTool(kPen, pen);
    }
    // The alert took the button's release.
    view.onMouseUp(call.event);
    view.drawEditing(false);
    return true;
}

void PenTool::press(LumiSceneViewVector& view, const VectorToolCall& call) {
    VectorHit& hit = view.hit();
    // The question comes before any editing, since its answer can change the outline's mode or the
    // current pen.
    if ((call.subTool == kPenSub || call.subTool == kPenAuto) && askCurveKind(view, call)) return;
    if (call.subTool == kPenSubtract) {
        if (hit.point == nullptr || hit.anchor == nullptr || hit.profile == nullptr) {
            beep();
            return;
        }
        view.checkpointBeforeEdit();
        // Copied by value, because the deletion below can remove the anchor it is read from.
        const Vector2 at = hit.anchor->position();
        hit.profile->deleteSelectedPoints(&at, true);
        view.rebuildSelectionLists();
        view.profileChanged(hit.profile);
        // Comes last: hit.profile is still needed above, while the hit's point and anchor may no
        // longer exist.
        view.clearHit();
        return;
    }
    if (call.subTool == kPenAdd) {
        if (hit.point != nullptr) {
            view.runTool(kArrow, call.event, kPhasePress, kPointSelect, false, call.control,
                         call.alt);
        } else if (hit.shape != nullptr && hit.profile != nullptr) {
            view.checkpointBeforeEdit();
            CurvePoint2* added = nullptr;
            hit.profile->insertPointAt(hit.cursorWorld, hit.pickMin, hit.pickMax, false, true,
                                       &added, false);
            view.profileChanged(hit.profile);
            if (added != nullptr) {
                // The hit was found before the insertion. Testing the same pixel again lets it
                // find the new point, so that the Arrow press can select it and the following
                // drags can move it.
                view.hitTest(view.pressPoint());
                view.runTool(kArrow, call.event, kPhasePress, kPointSelect, false, false, call.alt);
            }
        }
        return;
    }
    // Any other sub-tool can only select points; it never draws.
    if (call.subTool != kPenSub && call.subTool != kPenAuto) {
        if (hit.point != nullptr) {
            view.runTool(kArrow, call.event, kPhasePress, kPointSelect, call.shift, call.control,
                         call.alt);
        }
        return;
    }

    // The closing case: a press on the first anchor of the open shape being drawn.
    Profile* target = view.selectedProfiles().isEmpty() ? nullptr : view.selectedProfiles()[0];
    InputProfile2* outline = target != nullptr ? target->outline() : nullptr;
    CompositeCurve2* drawing = outline != nullptr ? outline->firstSelectedShape() : nullptr;
    bool closing = false;
    if (hit.point != nullptr && drawing != nullptr && hit.outlineShape == drawing &&
        !drawing->isClosed() && !drawing->baseCurves.isEmpty()) {
        // The first anchor must differ in place from the last. A press on the first of three
        // separate anchors closes the shape, while in a shape of one anchor first and last
        // coincide and the press is an ordinary point selection.
        closing = sameAnchor(hit.point, drawing->firstAnchor()) &&
                  !sameAnchor(hit.point, drawing->lastAnchor());
    }
    if (hit.point != nullptr && !closing) {
        // Any other point is selected and dragged as the Arrow tool does.
        view.runTool(kArrow, call.event, kPhasePress, kPointSelect, call.shift, call.control,
                     call.alt);
        return;
    }
    bool created = false;
    // With nothing selected there was no outline to examine above, so it is fetched here for the
    // new target.
    if (target == nullptr) {
        target = drawingTarget(view, false, &created);
        if (target == nullptr) return;
        outline = target->outline();
        if (outline == nullptr) return;
        if (created && call.subTool == kPenAuto) target->setAutoHandle(true);
    }
    // A new object took its own snapshot.
    if (!created) view.checkpointBeforeEdit();
    // Closing uses the anchor's own position instead of the press, which may be a few pixels off,
    // so that both ends meet exactly. Shift is ignored for the same reason.
    const Vector2 at = closing ? hit.point->position() : xy(view.pressWorld());
    const bool constrain = call.shift && !closing;
    Vector3 constrained = view.pressWorld();
    bool added = target->penAddPoint(at, false, constrain, &constrained);
    if (!added) {
        // No open shape to extend: a new shape, alone in the selection.
        selectOnly(view, target);
        target->deselectAll();
        const int index = outline->shapes.append(CompositeCurve2());
        outline->shapes[index].selected = 1;
        added = target->penAddPoint(at, false, false, &constrained);
        // Takes the empty shape out again, so that a failed press leaves no shape without points
        // in the outline.
        if (!added) {
            outline->shapes.removeAt(index);
            beep();
            return;
        }
    }
    // Both the handle pulling and the next press find the shape being drawn through the first
    // selected shape, so one must be selected here.
    if (outline->firstSelectedShape() == nullptr && !outline->shapes.isEmpty()) {
        outline->shapes.fromEnd(0)->selected = 1;
    }
    view.profileChanged(target);
    view.rebuildSelectionLists();
    // The rebuilt lists can come out without a profile; the target is put back so that the next
    // press continues in it.
    if (view.selectedProfiles().isEmpty()) view.selectedProfiles().append(target);
    view.drawEditing(false);
    // Arms handle pulling for the Bezier pen only. An automatic outline gets no pulled handles,
    // and a closing press placed no new end anchor to pull from.
    if (call.subTool == kPenSub && !closing && outline->autoHandle == 0) placedIn_ = target;
}

void PenTool::pullHandles(LumiSceneViewVector& view, const VectorToolCall& call) {
    InputProfile2* outline = placedIn_->outline();
    CompositeCurve2* shape = outline != nullptr ? outline->firstSelectedShape() : nullptr;
    if (shape == nullptr || shape->baseCurves.isEmpty()) return;
    const vlPoint& a = view.pressPoint();
    const vlPoint& b = view.currentPoint();
    const bool moved =
        std::abs(b.x() - a.x()) >= kPenDragPixels || std::abs(b.y() - a.y()) >= kPenDragPixels;
    // The conversion to a curve happens once per press, after 5 pixels of travel. From then on the
    // handles follow the pointer even if it comes back within that distance.
    if (!converted_) {
        if (!moved) return;
        CurvePoint2* anchor = shape->lastAnchor();
        // The first anchor of a shape has no segment before it to convert, so dragging it pulls
        // nothing.
        if (anchor == nullptr || anchor == shape->firstAnchor()) return;
        outline->convertCurveAtPoint(&anchor, call.alt, false);
        converted_ = true;
    }
    // Fetched again, since the conversion may have changed the points of the shape.
    CurvePoint2* anchor = shape->lastAnchor();
    if (anchor == nullptr) return;
    // The same place ends the curve before it: its handle is found through that twin.
    CurvePoint2* twin = shape->joinedEndPoint(anchor, nullptr);
    const Vector2 at = anchor->position();
    Vector2 pointer = xy(view.currentWorld());
    // Short handles at the release go onto their anchor.
    const double shortest = kPenDragPixels * view.unitsPerPixel();
    // The threshold is 5 pixels in outline units: at 0.5 units per pixel, a handle shorter than
    // 2.5 units collapses onto the anchor at the release.
    if (call.phase == kPhaseRelease && (pointer - at).length() < shortest) pointer = at;
    if (CurvePoint2* out = shape->handleAfter(anchor, twin)) out->setPosition(pointer);
    // Mirrors the pointer through the anchor for a smooth join: with the anchor at (10, 10) and
    // the pointer at (13, 14), this handle goes to (7, 6). Alt leaves it in place, so the two
    // sides can differ.
    if (CurvePoint2* in = shape->handleBefore(anchor, twin); in != nullptr && !call.alt) {
        in->setPosition(at + (at - pointer));
    }
    view.profileChanged(placedIn_);
    view.drawEditing(false);
}

// --- Pencil tool ---

void PencilTool::run(LumiSceneViewVector& view, const VectorToolCall& call) {
    setCursor(view, kPencil, call.subTool);
    const VectorHit& hit = view.hit();
    // A parametric shape under the pointer does not count as the frame, so a stroke can start on
    // top of it.
    const bool onFrame = hit.kind != kHitNone &&
                         !(hit.shape != nullptr && hit.shape->shapeType != ShapePreset::CUSTOM);
    if (onFrame) {
        view.runTool(kArrow, call.event, call.phase, kObjectSelect, call.shift, call.control,
                     call.alt);
        // Only a click on the frame, a release without a drag, goes on to the click handling
        // below; otherwise the Arrow tool has done the work.
        if (call.phase != kPhaseRelease || view.dragged()) return;
    }
    switch (call.phase) {
        case kPhasePress:
            stroke_.press();
            return;
        case kPhaseDrag:
            stroke_.drag(xy(view.currentWorld()), call.shift);
            return;
        default:
            break;
    }
    if (!view.dragged()) {
        // A click is an Arrow point click.
        stroke_.clear();
        view.frame().shown = false;
        view.clearSelection(true);
        replayAs(view, call.event, kArrow, kPointSelect);
        return;
    }
    if (stroke_.points().isEmpty()) return;
    bool created = false;
    // The target is looked for only now, so a new object is created for a stroke that has points
    // and not for a mere press.
    Profile* target = drawingTarget(view, false, &created);
    if (target == nullptr) {
        stroke_.clear();
        view.drawEditing(false);
        return;
    }
    // A newly created object has its own undo snapshot; a second one would add an extra undo step.
    if (!created) view.checkpointBeforeEdit();
    // The shelf's control is read at each release: the user may change it between strokes.
    double tightness = tightness_;
    // Limits the slider to 0 to 100 and scales it to 0 to 1, so 50 becomes 0.5. A view without a
    // shelf uses the tool's own value.
    if (const VectorToolShelf* shelf = view.toolShelf())
        tightness = std::clamp(shelf->pencilTightness(), 0, 100) * 0.01;
    CompositeCurve2* shape = stroke_.finish(*target, view.unitsPerPixel(), tightness);
    selectOnly(view, target);
    // The stroke may yield no shape; the target is then still selected and redrawn, but no shape
    // is listed.
    if (shape != nullptr) {
        shape->updateLinks();
        shape->selected = 1;
        view.selectedShapes().append(shape);
    }
    view.profileChanged(target);
    view.drawEditing(true);
}

// The caller owns the tool. A number without a case here gives null, which the caller must check.
std::unique_ptr<VectorTool> makeVectorDrawingTool(int tool) {
    switch (tool) {
        case kArrow:
            return std::make_unique<ArrowTool>();
        case kPen:
            return std::make_unique<PenTool>();
        case kPencil:
            return std::make_unique<PencilTool>();
        case kShape:
            return std::make_unique<ShapeTool>();
        case kCorner:
            return std::make_unique<CornerTool>();
        case kText:
            return std::make_unique<TextTool>();
        default:
            return nullptr;
    }
}
