#pragma once

#include <cstdint>
#include <vector>

#include "materials/noise/cellular_noise.h"
#include "materials/noise/noise_shader.h"

// The parameters of a cellular noise shader; the presets are records of the same kind.
struct CellularParams : NoiseParams {
    int32_t Type = 1;            // 1 soft, 2 hard, 3 ring, 4 flat cells
    int32_t Method = 1;          // 1 Euclidean, 2 Manhattan, 3 Chebyshev, 4 Minkowski
    int32_t RingComplexity = 5;  // ring cells: octaves and frequency
    double Exponent = 5.0;       // Minkowski: exponent = Exponent / 20 + 0.3
    int32_t FlatQuality = 1;     // flat cells: supersampling grid side

    // Every field equal (colours within 0.001, the name not compared).
    bool sameAs(const CellularParams& o) const;
};

// The "Cellular" shader: cellular noise at z = 0 of texture space through the tone curve of the
// cloudy noise into a blend of two colours.
//
// The noise state and the curve are rebuilt from the parameters whenever one changes (keywords,
// setParams, assign), on the main thread; evaluate only reads them.
class ShaderNoiseWorley : public NoiseShader<ShaderNoiseWorley, CellularParams> {
  public:
    ShaderNoiseWorley();
    ShaderNoiseWorley(const ShaderNoiseWorley& other) = default;
    ~ShaderNoiseWorley() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ShaderNoiseWorley"; }

    const char* typeName() const override { return "Cellular"; }
    const char* displayName() const override { return "Cellular"; }
    std::string hint() const override { return "Double-click to open the Cellular Noise Editor"; }
    void setDefaults() override;
    float* evaluate(float* out, bool grey, double x0, double y0, double x1, double y1, double time,
                    bool pointSample, int32_t ctxA, int32_t ctxB) const override;

    const CellularNoise& noise() const { return noise_; }

    // The rows of the "Cellular Noise Editor" from the current parameters, in display order.
    ShaderParamRows buildParams() const;
    // A preset chosen in row 0 is loaded into the rows (and row 0 cleared); then the rows are
    // read into the parameters and the noise is rebuilt.
    void applyParams(ShaderParamRows& rows) override;
    // The "Cellular Noise Editor", modal; true when it ended with OK. Cancel restores the shader.
    bool edit(vlWindow* owner, int commandId, bool flagA, bool flagB) override;

    // The built-in presets in menu order.
    static const std::vector<CellularParams>& presets();

  private:
    void rebuild() override;

    CellularNoise noise_;
};
