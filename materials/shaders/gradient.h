#pragma once

#include <cstdint>
#include <vector>

#include "core/command_enabler.h"
#include "core/vl_color.h"

class CommandIO;

// One stop of a gradient's colour or opacity list. An opacity stop keeps its opacity as a grey
// (r = g = b = opacity x 65535).
class ColorStop : public CommandEnabler {
  public:
    explicit ColorStop(bool opacityStop = false);
    ColorStop(const ColorStop& other);
    ColorStop& operator=(const ColorStop& other);
    ~ColorStop() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    // "ColorStop", or "OpacityStop" for a stop of the opacity list.
    const char* className() const override { return opacity_ ? "OpacityStop" : "ColorStop"; }

    bool isOpacityStop() const { return opacity_; }
    void setOpacityStop(bool opacity) { opacity_ = opacity; }

    const vlColor& color() const { return color_; }
    // Stores the colour with both of its forms filled in, so that lookups from several threads
    // only ever read it.
    void setColor(const vlColor& c);
    void setRGB(uint16_t r, uint16_t g, uint16_t b);
    void setHSV(uint16_t h, uint16_t s, uint16_t v);

    double position = 0.0;
    // Fraction of the span to the next stop at which the two colours mix half and half.
    double midPoint = 0.5;
    // Selection in the gradient editor: copied, never written.
    bool selected = false;

  private:
    vlColor color_{0x8080, 0x8080, 0x8080, vlColor::kModelRGB};
    bool opacity_ = false;
};

// A one-dimensional colour ramp: colour stops and opacity stops over 0..1, with a geometry type,
// an interpolation kind and a smoothness.
class Gradient : public CommandEnabler {
  public:
    enum Type : int32_t { linear = 0, radial, mirrorWrap, circle, square, triangle };
    enum Interp : int32_t { interpRGB = 0, interpHSV, interpSpecialRGB, interpColorWheel };
    // Edge modes of the lookups.
    enum Edge : int32_t { edgeRepeat = 1, edgeMirror, edgeClamp, edgeNone };

    Gradient();
    Gradient(const Gradient& other);
    Gradient& operator=(const Gradient& other);
    ~Gradient() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "Gradient"; }

    void assign(const Gradient& other);
    // Both lists freed; back to the defaults.
    void clear();
    // Both lists freed; type, interpolation and smoothness stay.
    void clearStops();
    void setWhiteDefault();
    void setBandDefault();
    void setRingDefault();

    // --- lookups (const: safe from several threads) ---

    // The colour of one list at t (see the .cpp); outIndex, when given, receives where t fell.
    vlColor colorAt(const std::vector<ColorStop>& stops, double t, bool forceRGB, double offset,
                    int mode, int* outIndex = nullptr) const;
    void colorAndOpacityAt(double t, vlColor& color, double& opacity, double offset,
                           int mode) const;
    // R, G, B from the colour stops and A from the opacity stops, each channel / 65535.
    void sampleRGBA(double t, float* out, double offset, int mode, int* colorIndex = nullptr,
                    int* opacityIndex = nullptr) const;
    void sampleOpacity(double t, float& out, double offset, int mode, int* index = nullptr) const;
    // Some opacity stop is not white.
    bool hasTransparency() const;

    // --- editing (the gradient editor) ---

    std::vector<ColorStop>& stops(bool opacity) { return opacity ? opacityStops : colorStops; }
    const std::vector<ColorStop>& stops(bool opacity) const {
        return opacity ? opacityStops : colorStops;
    }
    // Appends a copy, sorts, and returns the stored stop.
    ColorStop* addStop(bool opacity, const ColorStop& stop);
    void removeStop(bool opacity, int index);
    // First stop with an equal colour and position; -1 when none.
    int findStop(bool opacity, const ColorStop& stop) const;
    // Ascending position; equal positions keep their order.
    void sortStops(bool opacity);
    void clearSelection();
    void selectStop(bool opacity, int index, bool additive);
    void selectMatching(bool opacity, const ColorStop& stop, bool additive);
    int firstSelected(bool opacity) const;
    bool isSelected(bool opacity, int index) const;
    std::vector<int> selectedIndices(bool opacity) const;
    std::vector<double> selectedPositions(bool opacity) const;
    std::vector<ColorStop> selectedStops(bool opacity) const;
    void duplicateSelected(bool opacity);
    void setSelectedColor(bool opacity, const vlColor& color);
    // Adds the integer part of delta to one channel of every selected stop (and of extraColor):
    // 1 red, 2 green, 3 blue, 4 hue (wrapped), 5 saturation, 6 value; 7 on opacity stops adds to
    // red, green and blue together.
    void adjustSelected(bool opacity, int channel, double delta, vlColor* extraColor = nullptr);
    // Degrees of a direction in the plane, as the editor and the effect measure it.
    static double directionAngle(double dx, double dy);

    int32_t type = linear;
    int32_t interpType = interpSpecialRGB;
    double interpSmoothness = 1.0;
    std::vector<ColorStop> colorStops;
    std::vector<ColorStop> opacityStops;

  private:
    friend struct GradientReading;
};

// Name tables shared with the gradient effect record.
const char* gradientTypeName(int type);      // null outside 0-5
const char* gradientInterpName(int interp);  // null outside 0-3
