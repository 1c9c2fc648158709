#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "materials/noise/gamma_curve.h"
#include "materials/noise/perlin_noise.h"
#include "materials/shaders/shader.h"

// The parameters of a cloudy noise shader; the presets are records of the same kind. The field
// names are the file keywords.
struct PerlinParams {
    float Color1[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float Color2[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float color1Pre[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float color2Pre[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string name;         // preset name
    int32_t Type = 1;         // 1 Cloud, 2 Marble, 3 Lava
    double Size = 5.0;        // lattice cells per texture unit
    double Complexity = 5.0;  // octaves, truncated
    double Stretch = 1.0;
    double Persistence = 0.5;
    double Gamma = 0.0;  // -1..1, 0 switches the curve off
    double BlackPoint = 0.0;
    double WhitePoint = 1.0;
    double PointSmooth = 0.0;
    double Narrow = 1.0;      // marble: stripe width
    double NumStripes = 5.0;  // marble: stripes per texture unit, truncated
    uint32_t Seed = 50;

    // Sets a colour as entered and its premultiplied copy.
    void setColor1(const float rgba[4]);
    void setColor2(const float rgba[4]);
};

// The "Cloudy Noise" shader: fractal gradient noise through a tone curve into a blend of two
// colours, as clouds (signed octave sum), lava (absolute sum) or marble (stripes bent by the
// noise).
//
// The generator and the curve are rebuilt from the parameters whenever one changes (keywords,
// setParams, assign), on the main thread; evaluate only reads them.
class ShaderNoisePerlin : public Shader {
  public:
    ShaderNoisePerlin();
    ShaderNoisePerlin(const ShaderNoisePerlin& other);
    ~ShaderNoisePerlin() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ShaderNoise"; }

    void assign(const Shader& other) override;
    bool equals(const Shader& other) const override;
    Shader* clone() const override { return new ShaderNoisePerlin(*this); }
    const char* typeName() const override { return "Cloudy"; }
    const char* displayName() const override { return "Cloudy Noise"; }
    std::string hint() const override { return "Double-click to open the Noise Editor"; }
    bool hasEditor() const override { return true; }
    void setDefaults() override;
    bool hasAlpha() const override;
    float* evaluate(float* out, bool grey, double x0, double y0, double x1, double y1, double time,
                    bool pointSample, int32_t ctxA, int32_t ctxB) const override;

    // The base comparison: the kind has no key of its own.
    bool sameKey(const Shader& other) const { return sameTransform(other); }

    const PerlinParams& params() const { return params_; }
    // Takes over every parameter (the name included) and rebuilds.
    void setParams(const PerlinParams& params);
    const PerlinNoise& noise() const { return noise_; }
    const GammaCurve& gammaCurve() const { return gammaCurve_; }

    // The built-in presets in menu order.
    static const std::vector<PerlinParams>& presets();

  private:
    struct Keywords;

    // The generator from the parameters, and the curve when Gamma is not 0.
    void rebuild();
    // The marble stripes at the raw first coordinate x0 for the tone-curved value t.
    void marble(double x0, double t, float out[4]) const;

    PerlinNoise noise_;
    GammaCurve gammaCurve_;
    PerlinParams params_;
};
