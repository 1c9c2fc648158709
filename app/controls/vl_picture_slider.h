#pragma once

#include <memory>

#include "toolkit/controls/vl_picture_button.h"

class vlPictureChooser;

// A horizontal value slider with a small triangular knob along its top edge, over its own
// pictures or over a picture chooser. Reports -12345 at the press, then 0 at every change while
// reporting live (the realtime switch, inverted by Shift) or once at the release.
class vlPictureSlider : public vlPictureButton {
  public:
    vlPictureSlider(const vlRect& bounds, vlWindow* parent, int32_t commandId, double minimum,
                    double maximum, double value, bool withChooser);
    ~vlPictureSlider() override;

    virtual double range() const { return maximum_ - minimum_; }
    virtual double value() const { return value_; }
    // Not clamped.
    virtual void setValue(double value);
    virtual void setMinimum(double value);
    virtual void setMaximum(double value);
    virtual double minimum() const { return minimum_; }
    virtual double maximum() const { return maximum_; }
    virtual vlPictureChooser* pictureChooser() const { return chooser_.get(); }
    virtual void drawKnob(vlDevice& device);
    virtual int knobLeft() const { return knobX() - 6; }
    virtual int knobRight() const { return knobX() + 6; }
    // The knob's point on the track; at the track's left end while the range is not above 0.
    virtual int knobX() const;
    virtual int knobBottom() const { return knobTop() + 5; }
    virtual int trackRight() const;
    virtual int trackLeft() const;
    virtual int knobTop() const { return 0; }
    virtual int trackLength() const;
    // The value at the drag position; the minimum while the range or the track is not above 0.
    virtual void valueFromDrag();

    bool isDragging() const { return dragging_ != 0; }

    using vlWindow::setTooltip;
    void setTooltip(const char* title, bool force) override;
    std::string className() const override { return "vlPictureSlider"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;

  private:
    std::unique_ptr<vlPictureChooser> chooser_;
    double minimum_ = 0;
    double maximum_ = 0;
    double defaultValue_ = 0;
    double dragX_ = 0;
    double value_ = 0;
    int dragging_ = 0;
    int lastX_ = 0;
    int downX_ = 0;
    bool active_ = false;
    int grabOffset_ = 0;
};
