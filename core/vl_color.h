#pragma once

#include <cstdint>

// Colour value of the user interface and of colour settings. It holds up to two forms at
// once, RGB and HSV, each channel 0 ... 65535 standing for 0.0 ... 1.0. Setting one form
// marks the other stale; reading a channel of a stale form converts from the valid one first.
class vlColor {
  public:
    static constexpr uint32_t kModelRGB = 0;
    static constexpr uint32_t kModelHSV = 1;
    // Presets 0 ... kPresetCount - 1: the interface's greys, a few tints and the primaries.
    static constexpr int kPresetCount = 30;

    // Model 0 takes c1 ... c3 as r, g, b; model 1 as h, s, v; any other model stores nothing
    // and leaves a black colour with neither form valid.
    constexpr vlColor(uint16_t c1, uint16_t c2, uint16_t c3, uint32_t model) {
        if (model == kModelRGB) {
            model_ = kModelRGB;
            rgbValid_ = 1;
            r_ = c1;
            g_ = c2;
            b_ = c3;
        } else if (model == kModelHSV) {
            model_ = kModelHSV;
            hsvValid_ = 1;
            h_ = c1;
            s_ = c2;
            v_ = c3;
        }
    }
    explicit vlColor(int presetIndex);
    vlColor(const vlColor&) = default;
    vlColor& operator=(const vlColor&) = default;
    virtual ~vlColor() = default;

    virtual void setPresetAlias(int index);
    virtual void setRGB(uint16_t r, uint16_t g, uint16_t b);
    virtual void setHSV(uint16_t h, uint16_t s, uint16_t v);
    // An index outside the table only makes the colour count as RGB; the channels stay.
    virtual void setPreset(int index);

    // Channels of a form, converted first when that form is stale.
    uint16_t rgbRed() const;
    uint16_t rgbGreen() const;
    uint16_t rgbBlue() const;
    uint16_t hue() const;
    uint16_t saturation() const;
    uint16_t value() const;

    // Channels as stored, without conversion.
    uint16_t red() const { return r_; }
    uint16_t green() const { return g_; }
    uint16_t blue() const { return b_; }
    uint16_t rawHue() const { return h_; }
    uint16_t rawSaturation() const { return s_; }
    uint16_t rawValue() const { return v_; }

    uint32_t model() const { return model_; }
    bool rgbValid() const { return rgbValid_ != 0; }
    bool hsvValid() const { return hsvValid_ != 0; }

    // Convert into one form from the other; model and the source form stay as they are.
    void updateRGB() const;
    void updateHSV() const;

    // Compares in this colour's model against the other's stored channels of that form,
    // without converting either colour; false when this colour's own form is stale.
    bool equals(const vlColor& other) const;
    bool notEquals(const vlColor& other) const { return !equals(other); }

  private:
    uint32_t model_ = kModelRGB;
    // The stale form is a cache filled on demand, so readers of a const colour may fill it.
    mutable uint8_t rgbValid_ = 0;
    mutable uint8_t hsvValid_ = 0;
    mutable uint16_t r_ = 0;
    mutable uint16_t g_ = 0;
    mutable uint16_t b_ = 0;
    mutable uint16_t h_ = 0;
    mutable uint16_t s_ = 0;
    mutable uint16_t v_ = 0;
};

// Adds the four floats (red, green, blue, alpha) of add to the accumulator's and copies the
// sums to out, which may be the accumulator itself.
void addRGBA(float* accumulator, float* out, const float* add);
