#pragma once

#include <memory>
#include <string>

#include "core/vl_rect.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_pointer_drag.h"
#include "toolkit/vl_control.h"
#include "toolkit/vl_picture.h"

class vlDevice;

// Brings degrees into [0, 360).
double normalizeDegrees(double degrees);
// r shrunk by dx at the left and right and by dy at the top and bottom.
vlRect insetRect(const vlRect& r, int dx, int dy);

// A round dial for a compass direction in degrees (0 up, growing clockwise), with an optional
// second pointer and the arc between them for an angular range. Fields left of the dial show and
// take the angles. Angles are not wrapped: a drag carries them past 360 or below 0.
class vlDirectionKnob : public vlControl {
  public:
    static constexpr int kNoDrag = 0;
    static constexpr int kFirstHandle = 1;
    static constexpr int kSecondHandle = 2;
    static constexpr int kBothHandles = 3;

    vlDirectionKnob(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
                    double angle, double secondAngle, bool twoHandles, bool hasFields,
                    bool alternativePictures);
    ~vlDirectionKnob() override;

    virtual void focusFirstField();
    virtual double angle() const { return angle_; }
    virtual double secondAngle() const { return secondAngle_; }
    virtual void setAngle(double degrees);
    virtual void setSecondAngle(double degrees);
    virtual void setTwoHandles(bool on);
    virtual bool hasTwoHandles() const { return twoHandles_; }

    // The pointer's compass direction from the dial's centre, in [0, 360].
    double mouseAngle() const;
    int centreX() const { return centreX_; }
    int centreY() const { return centreY_; }
    int dragMode() const { return dragMode_; }
    vlEditField* firstField() const { return firstField_.get(); }
    vlEditField* secondField() const { return secondField_.get(); }
    // Works out the dial's centre as a draw does (the mouse uses the last one).
    void layout();

    std::string className() const override { return "vlDirectionKnob"; }
    void resetFields() override;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    void disable() override;
    void enable() override;
    bool acceptTabFocus() override;
    bool acceptBackTabFocus() override;

  private:
    // Moves the first or second handle after the pointer; returns the change before snapping.
    double dragHandle(bool first, bool snap);
    void makeFields(bool both);
    void dropFields();
    void writeFields();
    void drawPointer(vlDevice& device, double degrees, int radius, uint8_t r, uint8_t g, uint8_t b);

    vlPicture enabledPicture_;
    vlPicture disabledPicture_;
    bool hasFields_ = false;
    std::unique_ptr<vlEditField> firstField_;
    std::unique_ptr<vlEditField> secondField_;
    std::string firstShown_;
    std::string secondShown_;
    double initialAngle_ = 0;
    double initialSecondAngle_ = 0;
    double angle_ = 0;
    double secondAngle_ = 0;
    bool twoHandles_ = false;
    int centreX_ = 0;
    int centreY_ = 0;
    int radius_ = 0;
    vlPointerDrag drag_;
    int dragMode_ = 0;
    double grabOffset_ = 0;
};
