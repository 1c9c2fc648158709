/*
 * Declares a shader whose result is the same at each point and time, so its evaluation depends on
 * stored values alone. The colour and its luminance form a pair: changes go through setColor,
 * which recomputes the second from the first.
 */
#pragma once

#include <string>

#include "materials/shaders/shader.h"

// A flat colour.
class ShaderColor : public Shader {
  public:
    ShaderColor();
    ShaderColor(const ShaderColor& other);
    ~ShaderColor() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ShaderColor"; }

    void assign(const Shader& other) override;
    bool equals(const Shader& other) const override;
    Shader* clone() const override { return new ShaderColor(*this); }
    const char* typeName() const override { return "Color"; }
    const char* displayName() const override { return "Basic Color"; }
    std::string hint() const override { return "Double-click to open the Color Picker"; }
    bool hasEditor() const override { return true; }
    // The system colour dialog; the picked colour is opaque.
    bool edit(vlWindow* owner, int commandId, bool flagA, bool flagB) override;
    bool hasAlpha() const override { return false; }
    float* evaluate(float* out, bool grey, double x0, double y0, double x1, double y1, double time,
                    bool pointSample, int32_t ctxA, int32_t ctxB) const override;
    void textureSize(int& width, int& height) const override;

    // Base comparison and the colours within 0.001.
    bool sameKey(const Shader& other) const;

    // Points at four floats inside the shader, red, green, blue and alpha, valid only as long as
    // the shader lives.
    const float* color() const { return color_; }
    void setColor(float r, float g, float b, float a);
    double luminance() const { return luminance_; }

  private:
    float color_[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    // Derived from color_. Writing color_ directly would leave grey evaluation with the old
    // brightness.
    double luminance_ = 0.0;
};
