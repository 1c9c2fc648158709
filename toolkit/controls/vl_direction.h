#pragma once

#include <string>

#include "toolkit/vl_control.h"

// A direction in space as two angles in degrees, set by dragging or clicking in a square: an
// elevation (up and down, -90..90 while dragging) and an azimuth (around the vertical, not
// wrapped). In single-axis mode one angle (`elevation`) turns in the picture plane. Paints only
// its background: the application's control draws the direction over it.
class vlDirection : public vlControl {
  public:
    vlDirection(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
                double elevation, double azimuth, bool twoAxis);
    ~vlDirection() override = default;

    virtual void angles(double* elevationOut, double* azimuthOut) const;
    virtual void direction(double* xOut, double* yOut, double* zOut) const;
    virtual void setDirection(double x, double y, double z);
    virtual void setAngles(double elevation, double azimuth);
    virtual bool isTwoAxis() const { return twoAxis_; }
    virtual void directionFromAngles(double* xOut, double* yOut, double* zOut) const;
    virtual void anglesFromDirection(double x, double y, double z);
    // The snap target under (px, py) for the centre (cx, cy): sets both outputs and answers true.
    virtual bool snapToPoint(double* elevationOut, double* azimuthOut, int px, int py, int cx,
                             int cy, bool backSide) const;

    double initialElevation() const { return initialElevation_; }
    double initialAzimuth() const { return initialAzimuth_; }
    int hoverX() const { return hoverX_; }
    int hoverY() const { return hoverY_; }

    std::string className() const override { return "vlDirection"; }
    void resetFields() override;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    void disable() override;
    void enable() override;

  private:
    // Maps the press point onto the angles (snap targets first); false when the control is too
    // small to have a centre.
    void clickMapping(bool backSide);

    double initialElevation_ = 0;
    double initialAzimuth_ = 0;
    bool twoAxis_ = false;
    double elevation_ = 0;
    double azimuth_ = 0;
    bool moved_ = false;
    int pressX_ = 0;
    int pressY_ = 0;
    int hoverX_ = 0;
    int hoverY_ = 0;
    double startElevation_ = 0;
    double startAzimuth_ = 0;
    bool reversed_ = false;
};
