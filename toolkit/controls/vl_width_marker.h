#pragma once

#include "toolkit/vl_control.h"

class vlDevice;

// A small triangular handle dragged along a line to set a value between a minimum and a maximum,
// like a tab stop on a ruler. A press reports 1, every movement 0, the release 0.
class vlWidthMarker : public vlControl {
  public:
    vlWidthMarker(const vlRect& bounds, vlWindow* parent, int32_t commandId, double minimum,
                  double maximum, double value);
    ~vlWidthMarker() override = default;

    virtual double value() const { return value_; }
    // Not clamped; the next drag clamps.
    virtual void setValue(double value);
    virtual void setMinimum(double value);
    virtual void setMaximum(double value);
    virtual void setOffset(int offset) { offset_ = offset; }
    virtual void drawMarker(vlDevice& device, int height);
    virtual int leftX() const { return markerX() - 6; }
    virtual int rightX() const { return markerX() + 6; }
    virtual int markerX() const { return static_cast<int>(value_) - offset_; }
    virtual int clientHeight() const;

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double defaultValue() const { return defaultValue_; }
    bool isDragging() const { return dragging_; }

    std::string className() const override { return "vlWidthMarker"; }
    bool draw(vlEvent& event) override;
    bool onCommand(vlEvent&) override { return false; }
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    void resetFields() override;

  private:
    double minimum_ = 0;
    double maximum_ = 0;
    double defaultValue_ = 0;
    int offset_ = 0;
    double value_ = 0;
    int pressX_ = 0;
    bool dragging_ = false;
};
