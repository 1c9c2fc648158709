#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "core/command_io.h"
#include "materials/noise/gamma_curve.h"
#include "materials/noise/noise_shading.h"
#include "materials/shaders/shader.h"

// The parameters both noise shaders have: a colour pair, the sample stretch, the tone curve and
// the seed. The field names are the file keywords.
struct NoiseParams {
    float Color1[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float Color2[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float color1Pre[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float color2Pre[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string name;   // preset name
    double Size = 5.0;  // cells per texture unit
    double Stretch = 1.0;
    double Gamma = 0.0;  // -1..1, 0 switches the curve off
    double BlackPoint = 0.0;
    double WhitePoint = 1.0;
    double PointSmooth = 0.0;
    uint32_t Seed = 50;

    // Sets a colour as entered and its premultiplied copy.
    void setColor1(const float rgba[4]);
    void setColor2(const float rgba[4]);
    // The shared fields equal (colours within 0.001, the name not compared).
    bool sameAs(const NoiseParams& o) const;
    // "Color1" and "Color2" lines; 0 or the stream's failure bits.
    int writeColors(CommandIO* io) const;
    // "BlackPoint", "WhitePoint", "PointSmooth" and "Gamma" lines.
    int writeToneCurve(CommandIO* io) const;
    // The "Seed" line.
    int writeSeed(CommandIO* io) const;
};

// What the two noise shaders share around their own noise: the parameters and the tone curve,
// the shared keywords, copies, comparison and the alpha test. Derived names the shader class
// (for the copies and the type test); Params derives from NoiseParams and has
// `bool sameAs(const Params&) const` comparing every field.
template <class Derived, class Params>
class NoiseShader : public Shader {
  public:
    void assign(const Shader& other) override {
        Shader::assign(other);
        if (const auto* o = dynamic_cast<const Derived*>(&other)) {
            if (o != this) {
                params_ = o->params_;
                // The curve too: one kept from an earlier Gamma is not rebuilt at Gamma 0, and a
                // restored copy must match the original exactly.
                gammaCurve_ = o->gammaCurve_;
            }
            rebuild();
        }
    }
    bool equals(const Shader& other) const override {
        if (!sameTransform(other)) {
            return false;
        }
        const auto* o = dynamic_cast<const Derived*>(&other);
        return o != nullptr && params_.sameAs(o->params_);
    }
    Shader* clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
    bool hasEditor() const override { return true; }
    bool hasAlpha() const override { return params_.Color1[3] < 1.0f || params_.Color2[3] < 1.0f; }

    // The base comparison: the kind has no key of its own.
    bool sameKey(const Shader& other) const { return sameTransform(other); }

    const Params& params() const { return params_; }
    // Takes over every parameter (the name included) and rebuilds.
    void setParams(const Params& params) {
        params_ = params;
        params_.setColor1(params.Color1);
        params_.setColor2(params.Color2);
        rebuild();
    }
    const GammaCurve& gammaCurve() const { return gammaCurve_; }

  protected:
    NoiseShader() = default;
    NoiseShader(const NoiseShader& other) = default;

    // The noise state from the parameters, and the curve when Gamma is not 0.
    virtual void rebuild() = 0;

    // The default parameters with their premultiplied colours.
    void resetParams() {
        params_ = Params();
        params_.setColor1(params_.Color1);
        params_.setColor2(params_.Color2);
    }

    // The curve when Gamma is not 0 (a curve built earlier is kept otherwise).
    void rebuildGammaCurve() {
        if (params_.Gamma != 0.0) {
            gammaCurve_.build(params_.Gamma);
        }
    }

    // The tone curve of the parameters applied to a noise value.
    double toneCurve(double t) const {
        const ToneCurveSettings tone{params_.BlackPoint, params_.WhitePoint, params_.PointSmooth,
                                     params_.Gamma};
        return applyToneCurve(t, tone, gammaCurve_);
    }

    // A keyword handler: Read (a CommandIO member or a function taking io) reads the value,
    // which goes to Field before the noise is rebuilt; a failed read keeps the field and fails
    // the command.
    template <auto Field, auto Read>
    static int field(CommandIO* io, CommandEnabler* object) {
        NoiseShader& self = *static_cast<NoiseShader*>(object);
        std::remove_reference_t<decltype(self.params_.*Field)> v{};
        if (std::invoke(Read, io, &v) != 0) {
            return -1;
        }
        self.params_.*Field = v;
        self.rebuild();
        return 0;
    }
    template <auto Field>
    static int number(CommandIO* io, CommandEnabler* object) {
        return field<Field, &CommandIO::readDouble>(io, object);
    }

    // "transform", "end" and the shared keywords; the concrete constructor calls it before
    // registering its own.
    void registerNoiseCommands() {
        registerShaderCommands();
        registerCommand("Color1", color<1>);
        registerCommand("Color2", color<2>);
        registerCommand("Size", number<&NoiseParams::Size>);
        registerCommand("Stretch", number<&NoiseParams::Stretch>);
        registerCommand("Gamma", field<&NoiseParams::Gamma, noise_shading::readGamma>);
        registerCommand("BlackPoint", number<&NoiseParams::BlackPoint>);
        registerCommand("WhitePoint", number<&NoiseParams::WhitePoint>);
        registerCommand("PointSmooth",
                        field<&NoiseParams::PointSmooth, noise_shading::readPointSmooth>);
        registerCommand("Seed", field<&NoiseParams::Seed, &CommandIO::readUnsignedLong>);
    }

    GammaCurve gammaCurve_;
    Params params_;

  private:
    template <int N>
    static int color(CommandIO* io, CommandEnabler* object) {
        NoiseShader& self = *static_cast<NoiseShader*>(object);
        float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (io->readColor(c, 4) != 0) {
            return -1;
        }
        if (N == 1) {
            self.params_.setColor1(c);
        } else {
            self.params_.setColor2(c);
        }
        self.rebuild();
        return 0;
    }
};
