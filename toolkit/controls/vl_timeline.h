#pragma once

#include <cstdint>
#include <string>

#include "core/vl_rect.h"
#include "toolkit/controls/vl_pointer_drag.h"
#include "toolkit/vl_control.h"

class vlDevice;

// Set by a press on any enabled time ruler and cleared by the release: the animation panels
// skip work while the user scrubs.
bool timeRulerScrubbing();
void setTimeRulerScrubbing(bool on);

// The time ruler above the animation tracks: a view of frames out of a range, ticks labelled in
// frame numbers or timecode, an in/out band and three draggable markers (current frame, in point,
// out point). Each drag step reports 1 when the view moved, else 0.
class vlTimeline : public vlControl {
  public:
    // Parts under the pointer and being dragged.
    static constexpr int kCurrentPart = 1;
    static constexpr int kInPart = 2;
    static constexpr int kOutPart = 3;

    vlTimeline(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
               int32_t current, int32_t rangeStart, int32_t rangeEnd, int32_t inPoint,
               int32_t outPoint, int32_t viewStart, int32_t viewEnd, bool showFrameNumbers,
               double fps, bool keepInRange);
    ~vlTimeline() override = default;

    virtual void setScrollLimitFrame(int32_t frame) { scrollLimit_ = frame; }
    virtual int32_t currentFrame() const { return current_; }
    virtual void setCurrentFrame(int32_t frame);
    virtual bool showsFrameNumbers() const { return showFrameNumbers_; }
    virtual void setShowFrameNumbers(bool on);
    virtual double framesPerSecond() const { return fps_; }
    virtual void setFramesPerSecond(double fps);
    virtual int32_t startFrame() const { return rangeStart_; }
    virtual void setStartFrame(int32_t frame);
    virtual int32_t endFrame() const { return rangeEnd_; }
    virtual void setEndFrame(int32_t frame);
    virtual int32_t inFrame() const { return inPoint_; }
    virtual void setInFrame(int32_t frame);
    virtual int32_t outFrame() const { return outPoint_; }
    virtual void setOutFrame(int32_t frame);
    virtual int32_t viewStartFrame() const { return viewStart_; }
    virtual void setViewStartFrame(int32_t frame);
    virtual int32_t viewEndFrame() const { return viewEnd_; }
    virtual void setViewEndFrame(int32_t frame);
    virtual int32_t activePart() const { return dragPart_; }
    // centre -1 zooms about the current frame.
    virtual void zoomIn(int32_t centre);
    virtual void zoomOut(int32_t centre);
    // first -1 shows the whole range.
    virtual void setView(int32_t first, int32_t last);
    // The part a press at the last pointer position takes (1, 2 or 3); sets the grab offset, and
    // moves the current frame under the pointer when it misses every marker.
    virtual int32_t partUnderPointer();

    // The ruler's strip: the client area less 5 pixels left, 3 top, 7 right and 2 bottom.
    void rulerRect(vlRect* out) const;
    int32_t frameToOffset(int32_t frame) const;
    // The frame nearest to client x.
    int32_t xToFrame(int32_t x) const;
    // The frame under a point dx pixels right of the ruler's left edge.
    int32_t frameAtOffset(int32_t dx) const { return xToFrame(dx + 5); }
    // "SS:FF", "MM:SS:FF" or "H:MM:SS:FF" (always with `full`) at the ruler's frame rate.
    std::string formatTimecode(int32_t frame, bool full) const;
    // The label of a tick: the frame number or its timecode.
    std::string labelOf(int32_t frame) const;
    // Frames between ticks when q frames fall to each label's room.
    int32_t tickStep(int32_t q) const;
    // Labels that fit across the ruler for the widest label (that of the view's end), at least 1.
    int32_t labelsAcross(int labelWidth) const;
    // Blank pixels kept between two labels.
    static constexpr int kLabelGap = 8;
    // Frames between labelled ticks: the first tick step whose labels, labelWidth wide at most,
    // keep kLabelGap pixels apart at the ruler's present width and view.
    int32_t labelStep(int labelWidth) const;
    bool keepsInRange() const { return keepInRange_; }

    std::string className() const override { return "vlTimeline"; }
    void resetFields() override;
    bool draw(vlEvent& event) override;
    bool onCommand(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;

  private:
    double scale() const;
    void moveView(int32_t by);
    void drawMarkers(vlDevice& device, const vlRect& r);

    bool showFrameNumbers_ = false;
    bool keepInRange_ = false;
    int32_t scrollLimit_ = 0;
    double fps_ = 30;
    int32_t current_ = 0;
    int32_t rangeStart_ = 0;
    int32_t rangeEnd_ = 150;
    int32_t inPoint_ = 0;
    int32_t outPoint_ = 150;
    int32_t viewStart_ = 0;
    int32_t viewEnd_ = 150;
    vlPointerDrag drag_;
    int32_t dragPart_ = 0;
    int32_t grabOffset_ = 0;
};
