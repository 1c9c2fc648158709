#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/vl_color.h"
#include "platform/draw/canvas.h"
#include "toolkit/vl_drag_ctl.h"

class vlDevice;
class vlEditField;
class vlPicture;

// A control drawn from up to six bitmap resources, one per state. A click (press and release over
// the button) reports 0 to the parent; the button latches only through setDown, setUp and toggle.
class vlPictureButton : public vlDragCtl {
  public:
    // Picture slots, in the order of the ids.
    enum Slot { kNormal = 0, kHover = 1, kDown = 2, kDownHover = 3, kPressed = 4, kDisabled = 5 };

    vlPictureButton(const vlRect& bounds, vlWindow* parent, int32_t commandId, int32_t dragType,
                    int32_t xOffset, int32_t yOffset, int32_t boxWidth, int32_t boxHeight);
    ~vlPictureButton() override;

    virtual void setKind(int32_t kind);
    virtual int32_t kind() const { return kind_; }
    virtual void setReportsDoubleClick(bool on) { reportsDoubleClick_ = on; }
    virtual bool reportsDoubleClick() const { return reportsDoubleClick_; }
    virtual void setPicture1(int32_t id) { setPictureId(kNormal, id); }
    virtual void setPicture2(int32_t id) { setPictureId(kDown, id); }
    virtual void setPicture3(int32_t id) { setPictureId(kDownHover, id); }
    virtual void setPicture4(int32_t id) { setPictureId(kHover, id); }
    virtual void setPicture5(int32_t id) { setPictureId(kPressed, id); }
    virtual void setPicture6(int32_t id) { setPictureId(kDisabled, id); }
    virtual bool isDown() const { return state_ == 1; }
    virtual void setDown();
    virtual void setUp();
    virtual void toggle();
    virtual vlPicture* pictureId() const { return picture(kNormal); }
    virtual vlPicture* downPicture() const { return picture(kDown); }
    virtual vlPicture* hoverPicture() const { return picture(kHover); }
    virtual vlPicture* pressedPicture() const { return picture(kPressed); }
    virtual vlPicture* disabledPicture() const { return picture(kDisabled); }
    virtual void drawButton(vlDevice& device);
    virtual void releaseOwnedPicture();
    virtual void releasePicture(int slot) { (void)slot; }

    // The picture drawButton shows now (null for none).
    vlPicture* chosenPicture() const;
    int32_t pictureIdAt(int slot) const { return ids_[slot]; }
    // Draws, how many times the button has drawn (tests of redraws).
    bool draw(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    void resetFields() override;

  protected:
    void setPictureId(int slot, int32_t id);
    // The slot's picture, made from its id when first asked for: most buttons never show their
    // pressed or disabled pictures, and a hidden panel's none.
    vlPicture* picture(int slot) const;
    // Reports a click: -12345 first when the control pre-notifies, then 0.
    void notifyClick();
    bool ownsNormalPicture_ = false;
    int32_t state_ = 0;
    std::array<int32_t, 6> ids_{};
    mutable std::array<vlPicture*, 6> pictures_{};

  private:
    int32_t kind_ = 3;
    bool reportsDoubleClick_ = false;
    int32_t xOffset_ = 0;
    int32_t yOffset_ = 0;
    int32_t boxWidth_ = 0;
    int32_t boxHeight_ = 0;
};

// A button of three states (0, 1, 2) with a picture for each and one for disabled; every release
// reports, also one outside the button.
class vlTriPictureButton : public vlDragCtl {
  public:
    vlTriPictureButton(const vlRect& bounds, vlWindow* parent, int32_t commandId);
    ~vlTriPictureButton() override = default;

    virtual void setKind(int32_t kind);
    virtual int32_t kind() const { return kind_; }
    virtual void setState(int32_t state);
    virtual int32_t state() const { return state_; }
    virtual void setState0Picture(int32_t id) { setPictureId(2, id); }
    virtual void setDisabledPicture(int32_t id) { setPictureId(3, id); }
    virtual void setState1Picture(int32_t id) { setPictureId(0, id); }
    virtual void setState2Picture(int32_t id) { setPictureId(1, id); }
    virtual void cycleState();

    // The picture drawn now (null for none).
    vlPicture* chosenPicture() const;
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;

  private:
    void setPictureId(int slot, int32_t id);
    // The slot's picture, made from its id when first asked for.
    vlPicture* picture(int slot) const;
    int32_t kind_ = 3;
    int32_t state_ = 0;
    // State 1, state 2, state 0, disabled.
    std::array<int32_t, 4> ids_{};
    mutable std::array<vlPicture*, 4> pictures_{};
};

// Two stacked spin arrows that step a numeric field: the upper half adds the up step, the lower
// half the down step (their Shift variants with Shift held).
class vlScrollButton : public vlPictureButton {
  public:
    vlScrollButton(const vlRect& bounds, vlWindow* parent, int32_t commandId, vlEditField* field,
                   double upStep, double downStep, double upStepShift, double downStepShift);
    ~vlScrollButton() override;

    virtual void setUpperPicture(int32_t id);
    virtual void setLowerPicture(int32_t id);
    virtual bool isUpperPressed() const { return pressedHalf_ == 1; }
    virtual bool isLowerPressed() const { return pressedHalf_ == 2; }
    virtual void pressUpper();
    virtual void pressLower();
    virtual vlPicture* upperPicture() const { return upper_.get(); }
    virtual vlPicture* lowerPicture() const { return lower_.get(); }
    void releasePicture(int slot) override;
    void releaseOwnedPicture() override;

    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;

  private:
    int32_t pressedHalf_ = 0;
    vlEditField* field_ = nullptr;
    double upStep_ = 0, downStep_ = 0, upStepShift_ = 0, downStepShift_ = 0;
    std::unique_ptr<vlPicture> upper_;
    std::unique_ptr<vlPicture> lower_;
};

// Reads one pixel of the screen for the eyedropper: the platform's screen capture unless a
// reader is registered (a test registers known colours).
class ScreenPixelReader {
  public:
    virtual ~ScreenPixelReader() = default;
    // False when there is no pixel there.
    virtual bool readPixel(int x, int y, plat::Rgb* out) const = 0;

  protected:
    ScreenPixelReader() = default;
    ScreenPixelReader(const ScreenPixelReader&) = default;
    ScreenPixelReader& operator=(const ScreenPixelReader&) = default;
};

void setScreenPixelReader(const ScreenPixelReader* reader);
const ScreenPixelReader* screenPixelReader();

// The eyedropper. A click starts picking: the pointer is grabbed, and while a button is held over
// the screen each pixel under the pointer goes to the target; the release ends the pick and
// reports 0, Escape ends it and gives the target its colour from before the pick. All of it runs
// on events: the interface stays live while the user looks for a colour.
class vlDropper : public vlPictureButton {
  public:
    // Receives the picked colours; `current` answers the colour before the pick (for Escape).
    struct Target {
        std::function<void(const vlColor&)> setColor;
        std::function<vlColor()> current;
    };
    static constexpr int kCursorId = 208;

    vlDropper(const vlRect& bounds, vlWindow* parent, int32_t commandId, Target target);
    ~vlDropper() override;

    virtual void pick();
    bool isPicking() const { return picking_; }

    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;

  private:
    void sample(const vlPoint& clientPoint);
    void endPick(bool cancelled);
    Target target_;
    bool picking_ = false;
    bool sampling_ = false;
    vlColor before_{0, 0, 0, vlColor::kModelRGB};
};
