#pragma once

#include <cstdint>
#include <string>

#include "toolkit/vl_scrollbar_base.h"

// The toolkit's own scroll bar: an integer position shown as a thumb in a trough between two
// 16-pixel arrow buttons. Presses on the arrows and the trough report at once and repeat every
// quarter second while held; the thumb drags; Alt+click jumps to the pointer. Reports carry the
// position with a scroll kind (14 to 19).
class vlScrollbar : public vlScrollbarBase {
  public:
    // The part held down.
    enum Part {
        kNone = 0,
        kTroughBefore = 1,
        kTroughAfter = 2,
        kThumb = 3,
        kFirstArrow = 4,
        kSecondArrow = 5
    };
    static constexpr int kArrow = 16;
    static constexpr int64_t kRepeatMs = 250;
    // The kind of an Alt+click on the thumb.
    static constexpr int32_t kThumbJumpKind = 19;

    vlScrollbar(const vlRect& bounds, vlWindow* parent, int32_t commandId, bool vertical,
                int32_t minimum, int32_t maximum, int32_t position);
    ~vlScrollbar() override = default;

    virtual void setMinimum(int32_t value);
    virtual void setMaximum(int32_t value);
    void setPosition(int32_t value) override;
    virtual int32_t minimum() const { return minimum_; }
    int32_t maximum() const override { return maximum_; }
    int32_t position() const override { return position_; }
    void setPageStep(int32_t value) override { pageStep_ = value; }
    virtual int32_t pageStep() const { return pageStep_; }
    void stepBy(int32_t count) override;
    void moveBy(int32_t delta) override;
    virtual void setRange(int32_t minimum, int32_t maximum);
    void set(int32_t minimum, int32_t maximum, int32_t position) override;
    virtual void reportPosition();
    virtual void clampPosition();

    // The thumb's place along the bar for the present size, range and position.
    struct Layout {
        bool tooShort = false;
        double scale = 0;
        int thumbLength = 16;
        int thumbOffset = 0;
        int length = 0;
    };
    Layout layout() const;
    // The scroll kind a part reports.
    static int32_t kindOf(int part);
    int pressedPart() const { return pressedPart_; }
    bool isVertical() const { return vertical_; }

    std::string className() const override { return "vlScrollbar"; }
    bool onCommand(vlEvent&) override { return false; }
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    void onIdle() override;
    void resetFields() override;

  protected:
    // Milliseconds of a steady clock.
    virtual int64_t now() const;

  private:
    int along(const vlPoint& p) const { return vertical_ ? p.y() : p.x(); }
    int32_t valueAt(int p) const;

    bool vertical_ = true;
    bool tooShort_ = false;
    int pressedPart_ = kNone;
    int pressCoordinate_ = 0;
    int grabOffset_ = 0;
    int32_t minimum_ = 0;
    int32_t maximum_ = 0;
    int32_t position_ = 0;
    int32_t pageStep_ = 1;
};

// The panels' scroll bars are the toolkit's own: installed as the panels' bar maker at start-up.
vlScrollbarBase* makePanelScrollbar(const vlRect& bounds, vlWindow* parent, bool horizontal,
                                    int commandId, int minimum, int maximum, int position);
// The controls' services for the rest of the program: the panels' bar maker and the colour
// chooser.
void registerControlServices();
