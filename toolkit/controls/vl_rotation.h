#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/vector3.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_control.h"
#include "toolkit/vl_picture.h"

// Three rotation angles (degrees) on a trackball: a drag on the red ellipse turns about X, on the
// green one about Y, on the rim about Z, elsewhere inside about X and Y; one pixel is one
// degree. Fields under the ball show and take the angles; a double click restores the
// constructed ones.
class vlRotation : public vlControl {
  public:
    // Parts of the ball.
    static constexpr int kNone = 0;
    static constexpr int kFree = 1;
    static constexpr int kXPart = 2;
    static constexpr int kYPart = 3;
    static constexpr int kZPart = 4;

    vlRotation(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
               double x, double y, double z, int labelWidth, bool hasFields);
    ~vlRotation() override;

    virtual void focusFirstField();
    virtual double x() const { return current_[0]; }
    virtual double y() const { return current_[1]; }
    virtual double z() const { return current_[2]; }
    virtual Vector3 values(Vector3* out) const;
    virtual void setX(double v);
    virtual void setY(double v);
    virtual void setZ(double v);
    virtual void setValues(double x, double y, double z);
    virtual int activePart() const { return dragPart_; }
    virtual int partUnderPointer() const;

    int radius() const { return radius_; }
    int centreX() const { return centreX_; }
    int centreY() const { return centreY_; }
    vlEditField* field(int axis) const { return fields_[static_cast<size_t>(axis)].get(); }

    std::string className() const override { return "vlRotation"; }
    void resetFields() override;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool acceptTabFocus() override;
    bool acceptBackTabFocus() override;

  private:
    void writeFields();

    std::array<vlPicture, 5> pictures_;
    std::array<std::unique_ptr<vlEditField>, 3> fields_;
    std::array<std::string, 3> shown_;
    std::array<double, 3> defaults_{};
    std::array<double, 3> current_{};
    int labelWidth_ = 0;
    int radius_ = 0;
    int centreX_ = 0;
    int centreY_ = 0;
    bool moved_ = false;
    std::array<double, 3> start_{};
    int pressX_ = 0;
    int pressY_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
    int dragPart_ = 0;
};
