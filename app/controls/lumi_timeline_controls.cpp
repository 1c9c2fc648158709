/*
 * Lets the value controls cooperate with the timeline and supplies the panes and tab pages that
 * hold controls. A press or release goes to the toolkit base first, and then editBegins or
 * editEnds passes it to the timeline registered in one global pointer. The panes hand commands up
 * to their parent and turn a dropped swatch into a notification. The tab base collects the
 * captions and fills it makes and deletes them with itself.
 */
#include "app/controls/lumi_timeline_controls.h"

#include "app/controls/lumi_swatch_control.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace lumi_timeline_controls_detail {

// Null until a timeline registers; the helpers test it at each call, so the controls also work
// without one.
TimelineControlEdits* gTimeline = nullptr;

// What a drag source that reports no bin cell leaves in the pair.
constexpr int32_t kNoPlacement = 100000;

}  // namespace lumi_timeline_controls_detail

void setTimelineControlEdits(TimelineControlEdits* timeline) {
    lumi_timeline_controls_detail::gTimeline = timeline;
}

TimelineControlEdits* timelineControlEdits() {
    return lumi_timeline_controls_detail::gTimeline;
}

namespace lumi_timeline_controls {

void editBegins() {
    if (TimelineControlEdits* timeline = timelineControlEdits()) {
        // The edit is announced before the frame moves, so the timeline already knows of it when
        // the sync changes its current frame.
        timeline->beginControlDrag();
        timeline->syncFrameToSelectedSegment();
    }
}

void editEnds() {
    if (TimelineControlEdits* timeline = timelineControlEdits()) timeline->endControlDrag();
}

}  // namespace lumi_timeline_controls

using lumi_timeline_controls::editBegins;
using lumi_timeline_controls::editEnds;

bool LumiSliderControl::onMouseDown(vlEvent& event) {
    // The base's result is dropped and true returned, so the press counts as handled whatever the
    // base answers. The other controls here do the same.
    vlSlider::onMouseDown(event);
    editBegins();
    return true;
}

bool LumiSliderControl::onMouseUp(vlEvent& event) {
    vlSlider::onMouseUp(event);
    editEnds();
    return true;
}

bool LumiCheckboxControl::onMouseDown(vlEvent& event) {
    vlCheckbox::onMouseDown(event);
    editBegins();
    return true;
}

bool LumiCheckboxControl::onMouseUp(vlEvent& event) {
    vlCheckbox::onMouseUp(event);
    editEnds();
    return true;
}

bool LumiDirectionKnobControl::onMouseDown(vlEvent& event) {
    vlDirectionKnob::onMouseDown(event);
    editBegins();
    return true;
}

bool LumiDirectionKnobControl::onMouseUp(vlEvent& event) {
    vlDirectionKnob::onMouseUp(event);
    editEnds();
    return true;
}

bool LumiRotationControl::onMouseDown(vlEvent& event) {
    vlRotation::onMouseDown(event);
    editBegins();
    return true;
}

bool LumiRotationControl::onMouseUp(vlEvent& event) {
    vlRotation::onMouseUp(event);
    editEnds();
    return true;
}

bool LumiRotationControl::onMouseMove(vlEvent& event) {
    // No timeline call is needed while dragging, since the edit stays open from press to release;
    // the override just makes the result true.
    vlRotation::onMouseMove(event);
    return true;
}

bool LumiScaleControl::onMouseDown(vlEvent& event) {
    vlScale::onMouseDown(event);
    editBegins();
    return true;
}

bool LumiScaleControl::onMouseUp(vlEvent& event) {
    vlScale::onMouseUp(event);
    editEnds();
    return true;
}

bool LumiScaleControl::onMouseMove(vlEvent& event) {
    vlScale::onMouseMove(event);
    return true;
}

bool LumiMenuControl::onMouseDown(vlEvent& event) {
    vlMenu::onMouseDown(event);
    // No edit is begun here, which is why this class has no release override to end one.
    if (TimelineControlEdits* timeline = timelineControlEdits())
        timeline->syncFrameToSelectedSegment();
    return true;
}

// --- panes ---

LumiPane::LumiPane(const vlRect& bounds, vlWindow* parent, int32_t commandId, int32_t dragKind)
    : vlDragCtl(bounds, parent, "", commandId, dragKind) {
    // During construction virtual calls resolve to LumiPane's own overrides, not to those of a
    // class derived from it.
    create();
}

bool LumiPane::onCommand(vlEvent& event) {
    // Without a parent the command counts as handled; LumiAnimPane answers false in the same case.
    return parent() != nullptr ? parent()->onCommand(event) : true;
}

bool LumiPane::dragEnter(vlDragCtl* dragged, vlEvent&) {
    return dragged != nullptr && dragged->dragType() == dragType();
}

bool LumiPane::dragLeave(vlDragCtl*, vlEvent&) {
    return true;
}

bool LumiPane::dragOver(vlDragCtl*, vlEvent&, bool*) {
    return true;
}

bool LumiPane::drop(vlDragCtl* dragged, vlEvent&) {
    if (dragged == nullptr) return false;
    if (dragged->dragType() == LumiSwatchControl::kMaterial) {
        // The start value is positive, so a drag that is no LumiSwatchControl, or one that leaves
        // the pair alone, reports 1; a row of -1 reports 2.
        int32_t row = lumi_timeline_controls_detail::kNoPlacement,
                column = lumi_timeline_controls_detail::kNoPlacement;
        if (auto* swatch = dynamic_cast<LumiSwatchControl*>(dragged))
            swatch->binPosition(&row, &column);
        notifyParent(row < 0 ? 2 : 1, kEventOther);
        return true;
    }
    if (dragged->dragType() == LumiSwatchControl::kObjectStyle) {
        notifyParent(1, kEventOther);
        return true;
    }
    return false;
}

bool LumiPane::draw(vlEvent&) {
    vlPaintDevice paint(this);
    drawBackground(paint);
    return true;
}

LumiAnimPane::LumiAnimPane(const vlRect& bounds, vlWindow* parent)
    : vlTabbedWindow(bounds, parent, "", false, false, false, false, false, false, false) {
    create();
}

bool LumiAnimPane::onCommand(vlEvent& event) {
    // The tabbed window gets the command first, and just what it leaves unhandled climbs to the
    // parent.
    if (vlTabbedWindow::onCommand(event)) return true;
    return parent() != nullptr ? parent()->onCommand(event) : false;
}

bool LumiAnimPane::draw(vlEvent&) {
    vlPaintDevice paint(this);
    drawBackground(paint);
    return true;
}

LumiTabBase::LumiTabBase(const vlRect& bounds, vlWindow* parent)
    : vlTabbedWindow(bounds, parent, "", true, false, false, false, false, false, false) {
    // Room for ten avoids early reallocation and is no limit.
    captions_.reserve(10);
    fills_.reserve(10);
}

LumiTabBase::~LumiTabBase() {
    // Deleted in reverse order of creation, captions before fills, while the page's own base part
    // still exists.
    for (auto it = captions_.rbegin(); it != captions_.rend(); ++it)
        delete *it;
    for (auto it = fills_.rbegin(); it != fills_.rend(); ++it)
        delete *it;
}

vlCaption* LumiTabBase::addCaption(const vlRect& bounds, vlWindow* parent, const char* text,
                                   int32_t size, int32_t alignment, const vlColor* background,
                                   bool hasBackground, int32_t offsetX, int32_t offsetY,
                                   const char* customFace, int32_t customHeight) {
    // The caller gets a borrowed pointer and must not delete it, as the destructor does.
    captions_.push_back(new vlCaption(bounds, parent, text, size, alignment, background,
                                      hasBackground, offsetX, offsetY, customFace, customHeight));
    return captions_.back();
}

vlFill* LumiTabBase::addFill(const vlRect& bounds, vlWindow* parent, const vlColor& colour) {
    fills_.push_back(new vlFill(bounds, parent, colour, false));
    return fills_.back();
}
