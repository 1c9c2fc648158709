#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "materials/noise/cellular_noise.h"
#include "materials/noise/gamma_curve.h"
#include "materials/shaders/shader.h"

// The parameters of a cellular noise shader; the presets are records of the same kind. The field
// names are the file keywords.
struct CellularParams {
    float Color1[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float Color2[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float color1Pre[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float color2Pre[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string name;    // preset name
    int32_t Type = 1;    // 1 soft, 2 hard, 3 ring, 4 flat cells
    int32_t Method = 1;  // 1 Euclidean, 2 Manhattan, 3 Chebyshev, 4 Minkowski
    double Size = 5.0;   // cells per texture unit
    double Stretch = 1.0;
    double Gamma = 0.0;  // -1..1, 0 switches the curve off
    double BlackPoint = 0.0;
    double WhitePoint = 1.0;
    double PointSmooth = 0.0;
    uint32_t Seed = 50;
    int32_t RingComplexity = 5;  // ring cells: octaves and frequency
    double Exponent = 5.0;       // Minkowski: exponent = Exponent / 20 + 0.3
    int32_t FlatQuality = 1;     // flat cells: supersampling grid side

    // Sets a colour as entered and its premultiplied copy.
    void setColor1(const float rgba[4]);
    void setColor2(const float rgba[4]);
};

// The "Cellular" shader: cellular noise at z = 0 of texture space through the tone curve of the
// cloudy noise into a blend of two colours.
//
// The noise state and the curve are rebuilt from the parameters whenever one changes (keywords,
// setParams, assign), on the main thread; evaluate only reads them.
class ShaderNoiseWorley : public Shader {
  public:
    ShaderNoiseWorley();
    ShaderNoiseWorley(const ShaderNoiseWorley& other);
    ~ShaderNoiseWorley() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ShaderNoiseWorley"; }

    void assign(const Shader& other) override;
    bool equals(const Shader& other) const override;
    Shader* clone() const override { return new ShaderNoiseWorley(*this); }
    const char* typeName() const override { return "Cellular"; }
    const char* displayName() const override { return "Cellular"; }
    std::string hint() const override { return "Double-click to open the Cellular Noise Editor"; }
    bool hasEditor() const override { return true; }
    void setDefaults() override;
    bool hasAlpha() const override;
    float* evaluate(float* out, bool grey, double x0, double y0, double x1, double y1, double time,
                    bool pointSample, int32_t ctxA, int32_t ctxB) const override;

    // The base comparison: the kind has no key of its own.
    bool sameKey(const Shader& other) const { return sameTransform(other); }

    const CellularParams& params() const { return params_; }
    // Takes over every parameter (the name included) and rebuilds.
    void setParams(const CellularParams& params);
    const CellularNoise& noise() const { return noise_; }
    const GammaCurve& gammaCurve() const { return gammaCurve_; }

    // The built-in presets in menu order.
    static const std::vector<CellularParams>& presets();

  private:
    struct Keywords;

    // The noise state from the parameters, and the curve when Gamma is not 0.
    void rebuild();

    CellularNoise noise_;
    GammaCurve gammaCurve_;
    CellularParams params_;
};
