#pragma once

#include <cstdint>
#include <vector>

#include "materials/noise/noise_shader.h"
#include "materials/noise/perlin_noise.h"

// The parameters of a cloudy noise shader; the presets are records of the same kind.
struct PerlinParams : NoiseParams {
    int32_t Type = 1;         // 1 Cloud, 2 Marble, 3 Lava
    double Complexity = 5.0;  // octaves, truncated
    double Persistence = 0.5;
    double Narrow = 1.0;      // marble: stripe width
    double NumStripes = 5.0;  // marble: stripes per texture unit, truncated

    // Every field equal (colours within 0.001, the name not compared).
    bool sameAs(const PerlinParams& o) const;
};

// The "Cloudy Noise" shader: fractal gradient noise through a tone curve into a blend of two
// colours, as clouds (signed octave sum), lava (absolute sum) or marble (stripes bent by the
// noise).
//
// The generator and the curve are rebuilt from the parameters whenever one changes (keywords,
// setParams, assign), on the main thread; evaluate only reads them.
class ShaderNoisePerlin : public NoiseShader<ShaderNoisePerlin, PerlinParams> {
  public:
    ShaderNoisePerlin();
    ShaderNoisePerlin(const ShaderNoisePerlin& other) = default;
    ~ShaderNoisePerlin() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ShaderNoise"; }

    const char* typeName() const override { return "Cloudy"; }
    const char* displayName() const override { return "Cloudy Noise"; }
    std::string hint() const override { return "Double-click to open the Noise Editor"; }
    void setDefaults() override;
    float* evaluate(float* out, bool grey, double x0, double y0, double x1, double y1, double time,
                    bool pointSample, int32_t ctxA, int32_t ctxB) const override;

    const PerlinNoise& noise() const { return noise_; }

    // The rows of the "Cloudy Noise Editor" from the current parameters, in display order.
    ShaderParamRows buildParams() const;
    // A preset chosen in row 0 is loaded into the rows (and row 0 cleared); then the rows are
    // read into the parameters and the noise is rebuilt.
    void applyParams(ShaderParamRows& rows) override;
    // The "Cloudy Noise Editor", modal; true when it ended with OK. Cancel restores the shader.
    bool edit(vlWindow* owner, int commandId, bool flagA, bool flagB) override;

    // The built-in presets in menu order.
    static const std::vector<PerlinParams>& presets();

  private:
    void rebuild() override;
    // The marble stripes at the raw first coordinate x0 for the tone-curved value t.
    void marble(double x0, double t, float out[4]) const;

    PerlinNoise noise_;
};
