#pragma once

#include <array>
#include <string>

#include "toolkit/controls/vl_axis_dial.h"
#include "toolkit/vl_picture.h"

// Three rotation angles (degrees) on a trackball: a drag on the red ellipse turns about X, on the
// green one about Y, on the rim about Z, elsewhere inside about X and Y; one pixel is one
// degree. Fields under the ball show and take the angles; a double click restores the
// constructed ones.
class vlRotation : public vlAxisDial {
  public:
    // Parts of the ball.
    static constexpr int kFree = 1;

    vlRotation(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
               double x, double y, double z, int labelWidth, bool hasFields);
    ~vlRotation() override;

    int partUnderPointer() const override;

    int radius() const { return radius_; }
    int centreX() const { return centreX_; }
    int centreY() const { return centreY_; }

    std::string className() const override { return "vlRotation"; }
    void resetFields() override;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;

  private:
    std::array<vlPicture, 5> pictures_;
    int labelWidth_ = 0;
    int radius_ = 0;
    int centreX_ = 0;
    int centreY_ = 0;
};
