#pragma once

#include <vector>

#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_direction_knob.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_rotation.h"
#include "toolkit/controls/vl_scale.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_drag_ctl.h"

class vlCaption;
class vlColor;
class vlFill;

// What the value controls tell the Animation Timeline panel while the user edits a value: the
// timeline keeps still (no idle refresh, not playing) between begin and end, and may first move
// its current frame to the selected animation segment. The timeline panel registers itself when
// it is built; without one the controls behave as their toolkit bases.
class TimelineControlEdits {
  public:
    virtual ~TimelineControlEdits() = default;
    virtual void beginControlDrag() = 0;
    virtual void syncFrameToSelectedSegment() = 0;
    virtual void endControlDrag() = 0;

  protected:
    TimelineControlEdits() = default;
    TimelineControlEdits(const TimelineControlEdits&) = default;
    TimelineControlEdits& operator=(const TimelineControlEdits&) = default;
};
// Registers (none: removes) the timeline; not owned. Looked up afresh at every press and release,
// so a timeline closed in between is never reached. Main thread.
void setTimelineControlEdits(TimelineControlEdits* timeline);
TimelineControlEdits* timelineControlEdits();

namespace lumi_timeline_controls {
// After the base has handled a press: the edit begins and the frame follows the segment.
void editBegins();
// After the base has handled a release.
void editEnds();
}  // namespace lumi_timeline_controls

// The toolkit's value controls as the panels place them where an edit must cooperate with the
// timeline: the same arguments, drawing and reports as their bases.
class LumiSliderControl : public vlSlider {
  public:
    using vlSlider::vlSlider;
    ~LumiSliderControl() override = default;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
};

class LumiCheckboxControl : public vlCheckbox {
  public:
    using vlCheckbox::vlCheckbox;
    ~LumiCheckboxControl() override = default;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
};

class LumiDirectionKnobControl : public vlDirectionKnob {
  public:
    using vlDirectionKnob::vlDirectionKnob;
    ~LumiDirectionKnobControl() override = default;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
};

class LumiRotationControl : public vlRotation {
  public:
    using vlRotation::vlRotation;
    ~LumiRotationControl() override = default;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
};

class LumiScaleControl : public vlScale {
  public:
    using vlScale::vlScale;
    ~LumiScaleControl() override = default;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
};

// A menu moves the frame to the segment but takes no part in the edit flag: a choice is one
// change, not a drag.
class LumiMenuControl : public vlMenu {
  public:
    using vlMenu::vlMenu;
    ~LumiMenuControl() override = default;
    bool onMouseDown(vlEvent& event) override;
};

// The pane that holds a style panel's swatch bin: a drop target for swatches of its drag kind
// (a drop on the bin's free space), never a drag source.
class LumiPane : public vlDragCtl {
  public:
    LumiPane(const vlRect& bounds, vlWindow* parent, int32_t commandId, int32_t dragKind);
    ~LumiPane() override = default;
    bool canDrag() override { return false; }
    bool onCommand(vlEvent& event) override;
    bool dragEnter(vlDragCtl* dragged, vlEvent& event) override;
    bool dragLeave(vlDragCtl* dragged, vlEvent& event) override;
    bool dragOver(vlDragCtl* dragged, vlEvent& event, bool* showOutline) override;
    // Kind 1: reports 2 to the parent when the dragged swatch lies outside the bin (a negative
    // row), else 1; kind 3 reports 1; other kinds are refused.
    bool drop(vlDragCtl* dragged, vlEvent& event) override;
    bool draw(vlEvent& event) override;
};

// A group of controls inside the Animation Controls panel: their commands reach the panel.
class LumiAnimPane : public vlTabbedWindow {
  public:
    LumiAnimPane(const vlRect& bounds, vlWindow* parent);
    ~LumiAnimPane() override = default;
    std::string className() const override { return "LumiAnimPane"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
};

// Base of the object tab pages: owns the captions and fills it makes.
class LumiTabBase : public vlTabbedWindow {
  public:
    LumiTabBase(const vlRect& bounds, vlWindow* parent);
    ~LumiTabBase() override;
    std::string className() const override { return "LumiTabBase"; }
    // A vlCaption with these arguments, owned by the page.
    virtual vlCaption* addCaption(const vlRect& bounds, vlWindow* parent, const char* text,
                                  int32_t size, int32_t alignment, const vlColor* background,
                                  bool hasBackground, int32_t offsetX, int32_t offsetY,
                                  const char* customFace, int32_t customHeight);
    // A vlFill, owned by the page.
    virtual vlFill* addFill(const vlRect& bounds, vlWindow* parent, const vlColor& colour);
    const std::vector<vlCaption*>& captions() const { return captions_; }
    const std::vector<vlFill*>& fills() const { return fills_; }

  private:
    std::vector<vlCaption*> captions_;
    std::vector<vlFill*> fills_;
};
