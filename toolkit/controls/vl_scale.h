#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/vector3.h"
#include "core/vl_point.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_control.h"
#include "toolkit/vl_picture.h"

// Three scale factors on a cube in oblique view: a drag on the red (horizontal) edges scales X,
// the green (vertical) Y, the blue (receding) Z, inside all three; 200 pixels double a factor or
// bring it to 0. Fields right of the cube show and take the factors; a double click restores the
// constructed ones.
class vlScale : public vlControl {
  public:
    static constexpr int kNone = 0;
    static constexpr int kInside = 1;
    static constexpr int kXPart = 2;
    static constexpr int kYPart = 3;
    static constexpr int kZPart = 4;

    vlScale(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId, double x,
            double y, double z, bool hasFields);
    ~vlScale() override;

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

    // Corner n of the cube outline: 0 front top-left, 1 back top-left, 2 back top-right,
    // 3 back bottom-right, 4 front bottom-right, 5 front bottom-left, 6 front top-right.
    const vlPoint& corner(int n) const { return corners_[static_cast<size_t>(n)]; }
    vlEditField* field(int axis) const { return fields_[static_cast<size_t>(axis)].get(); }
    // The factor a drag of d pixels (up or right positive) multiplies by.
    static double dragFactor(int d);

    std::string className() const override { return "vlScale"; }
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
    std::array<vlPoint, 7> corners_;
    std::array<std::unique_ptr<vlEditField>, 3> fields_;
    std::array<std::string, 3> shown_;
    std::array<double, 3> defaults_{};
    std::array<double, 3> current_{};
    int boundsWidth_ = 0;
    int fieldsLeft_ = 0;
    int fieldsTop_ = 0;
    int cubeSize_ = 0;
    int cubeX_ = 0;
    int cubeY_ = 0;
    bool moved_ = false;
    std::array<double, 3> start_{};
    int pressX_ = 0;
    int pressY_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
    int dragPart_ = 0;
};
