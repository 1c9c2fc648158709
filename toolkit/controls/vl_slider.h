#pragma once

#include <memory>
#include <string>

#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_control.h"

// The process-wide choice of reporting every step of a slider drag (on) or only its end (off);
// holding Shift during a drag reverses it. The preferences set it; it starts on.
bool realtimeSliders();
void setRealtimeSliders(bool on);
// Whether a drag with Shift held or not reports each step (else only its end).
inline bool reportsEveryStep(bool shift) {
    return realtimeSliders() != shift;
}

// The power part of a slider's split mapping: the upper half of the track covers the range above
// the middle value along t to the power `exponent`.
struct SliderCurve {
    double offset = 0;
    double scale = 1;
    double minimum = 0;
    double range = 1;
    double exponent = 1;
    SliderCurve(double min, double max, double midValue);
};

// A value slider: a track with a triangular thumb (or two), a label, and numeric fields to type
// the value in. Reports -12345 at a press, 1 at the first change of a drag, 0 for each change
// (realtime) or at the release.
class vlSlider : public vlControl {
  public:
    // Field range ends when a clamp is off.
    static constexpr double kUnclamped = 400000000.0;
    static constexpr double kNoSpan = -10000.0;

    vlSlider(const char* name, const vlRect& bounds, vlWindow* parent, int32_t commandId,
             double minimum, double maximum, double value, int decimals, int labelStyle,
             bool withField, bool curveOn, double midValue, bool dual, bool crossingAllowed,
             int secondValue, bool rangeGrip, bool wideField);
    ~vlSlider() override;

    virtual double range() const { return maximum_ - minimum_; }
    virtual void setThumbBelowTrack(bool on) { thumbBelowTrack_ = on; }
    virtual bool thumbBelowTrack() const { return thumbBelowTrack_; }
    virtual void setDual(bool on);
    virtual bool isDual() const { return dual_; }
    virtual void setMaxSpan(double span);
    virtual double maxSpan() const { return maxSpanValue_; }
    virtual void setCrossingAllowed(bool on) { crossingAllowed_ = on; }
    virtual bool crossingAllowed() const { return crossingAllowed_; }
    virtual void setRangeGrip(bool on) { rangeGrip_ = on; }
    virtual bool hasRangeGrip() const { return rangeGrip_; }
    virtual double currentValue() const { return firstValue_; }
    virtual void setCurrentValue(double value);
    virtual double secondValue() const { return secondValue_; }
    virtual void setSecondValue(double value);
    virtual void setClamping(bool on);
    virtual void setClampLow(bool on);
    virtual void setClampHigh(bool on);
    virtual void setHardRange(double low, double high);
    virtual void setHardMinimum(double value);
    virtual void setHardMaximum(double value);
    virtual void setCurve(bool on, double midValue);
    virtual void setSnapValue(int value);
    virtual void setMinimum(double value);
    virtual void setMaximum(double value);
    virtual void setDecimals(int count);
    virtual void setRange(double minimum, double maximum, int decimals);
    virtual double minimum() const { return minimum_; }
    virtual double maximum() const { return maximum_; }
    virtual void drawTrack(vlDevice& device);
    virtual void drawThumb(vlDevice& device, bool first);
    virtual void drawRangeGrip(vlDevice& device);
    virtual int trackEnd() const;
    virtual int trackStart() const;
    virtual int trackY() const;
    virtual int trackLength() const { return trackEnd() - trackStart(); }
    virtual int thumbLeft(bool first) const;
    virtual int thumbRight(bool first) const;
    virtual int valueToPosition(bool first) const;
    virtual int thumbBase() const;
    virtual void positionToValue(bool first);
    virtual void clampToHardRange();

    // The value as the fields show it: "%d" of the nearest int for 0 decimals, else the decimals
    // asked for without trailing zeros or point.
    static std::string formatValue(double value, int decimals);
    vlEditField* firstField() const { return firstField_.get(); }
    vlEditField* secondField() const { return secondField_.get(); }
    int labelWidth() const { return labelWidth_; }
    // The track's start in client pixels (computed from the label at the first drawing).
    // -1 measures the name again at the next drawing, and places the field beside it again.
    void setLabelWidth(int width);
    int dragTarget() const { return dragTarget_; }

    std::string className() const override { return "vlSlider"; }
    void setBounds(const vlRect& rect) override;
    void focus() override;
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    void resetFields() override;
    void disable() override;
    void enable() override;
    bool acceptTabFocus() override;
    bool acceptBackTabFocus() override;

  private:
    void updateFields();
    std::unique_ptr<vlEditField> makeField(int x);
    // The single field's left edge: where it usually stands, or right of a long name above.
    int singleFieldLeft(int usual, int width);
    void applyFieldRange(vlEditField* field) const;
    void applySpan(bool moveSecond);

    int fieldWidth_ = 37;
    std::unique_ptr<vlEditField> firstField_;
    std::unique_ptr<vlEditField> secondField_;
    double minimum_ = 0;
    double maximum_ = 0;
    double defaultValue_ = 0;
    double secondDefault_ = 0;
    bool clampLow_ = true;
    bool clampHigh_ = true;
    double hardMinimum_ = 0;
    double hardMaximum_ = 0;
    int labelStyle_ = 0;
    int labelWidth_ = -1;
    double firstValue_ = 0;
    double secondValue_ = 0;
    int firstThumbX_ = 0;
    int secondThumbX_ = 0;
    int lastX_ = 0;
    int pressX_ = 0;
    bool dragging_ = false;
    bool reportedStart_ = false;
    int grabOffset_ = 0;
    int secondGrabOffset_ = 0;
    int decimals_ = 0;
    bool curveOn_ = false;
    std::unique_ptr<SliderCurve> curve_;
    double midValue_ = 0;
    bool snapOn_ = false;
    int snapValue_ = 0;
    bool thumbBelowTrack_ = true;
    bool dual_ = false;
    bool crossingAllowed_ = false;
    double maxSpanValue_ = kNoSpan;
    bool rangeGrip_ = false;
    int dragTarget_ = 0;
};
