#pragma once

#include <array>
#include <string>

#include "core/vl_point.h"
#include "toolkit/controls/vl_axis_dial.h"
#include "toolkit/vl_picture.h"

// Three scale factors on a cube in oblique view: a drag on the red (horizontal) edges scales X,
// the green (vertical) Y, the blue (receding) Z, inside all three; 200 pixels double a factor or
// bring it to 0. Fields right of the cube show and take the factors; a double click restores the
// constructed ones.
class vlScale : public vlAxisDial {
  public:
    static constexpr int kInside = 1;

    vlScale(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId, double x,
            double y, double z, bool hasFields);
    ~vlScale() override;

    int partUnderPointer() const override;

    // Corner n of the cube outline: 0 front top-left, 1 back top-left, 2 back top-right,
    // 3 back bottom-right, 4 front bottom-right, 5 front bottom-left, 6 front top-right.
    const vlPoint& corner(int n) const { return corners_[static_cast<size_t>(n)]; }
    // The factor a drag of d pixels (up or right positive) multiplies by.
    static double dragFactor(int d);

    std::string className() const override { return "vlScale"; }
    void resetFields() override;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;

  private:
    std::array<vlPicture, 5> pictures_;
    std::array<vlPoint, 7> corners_;
    int boundsWidth_ = 0;
    int fieldsLeft_ = 0;
    int fieldsTop_ = 0;
    int cubeSize_ = 0;
    int cubeX_ = 0;
    int cubeY_ = 0;
};
