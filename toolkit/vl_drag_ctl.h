#pragma once

#include "toolkit/vl_control.h"

// A control that can be dragged onto another window with a payload, or that reports whole
// control heights while the button is held and the pointer moves away vertically.
class vlDragCtl : public vlControl {
  public:
    // How far (in x or y) the release must lie from the press for a drop.
    static constexpr int kDropDistance = 5;

    // dragType 0: the control never drags.
    vlDragCtl(const vlRect& bounds, vlWindow* parent, const char* name, int32_t commandId,
              int32_t dragType);
    ~vlDragCtl() override;

    virtual void setExtraFlag(bool on) { extraFlag_ = on; }
    virtual bool canDrag() { return true; }
    virtual void* dragPayload() { return nullptr; }
    // The outline that follows the pointer; drawing it again at the same place erases it.
    virtual void drawDragFeedback();

    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;

    void refreshPayload();
    bool extraFlag() const { return extraFlag_; }
    int32_t dragType() const { return dragType_; }
    bool isDragging() const { return dragging_; }
    bool feedbackShown() const { return feedbackShown_; }
    vlWindow* dropTarget() const { return dropTarget_; }
    bool altAtPress() const { return altAtPress_; }
    bool clickSuppressed() const { return suppressClick(); }

  private:
    void clearDrag();

    bool extraFlag_ = false;
    int32_t dragType_ = 0;
    bool dragging_ = false;
    bool targetAccepts_ = false;
    vlWindow* dropTarget_ = nullptr;
    vlPoint grabPoint_;
    bool feedbackShown_ = false;
    bool altAtPress_ = false;
    bool moved_ = false;
    int32_t pressX_ = -1;
    int32_t pressY_ = -1;
    int32_t lastRepeatValue_ = 0;
};

// The payload of the control being pressed (null when none).
void* currentDragPayload();
