#pragma once

#include <memory>
#include <string>

#include "materials/shaders/gradient_unit.h"
#include "materials/shaders/shader.h"

// A gradient effect laid over the tile: the tile maps onto the unit's plane, -1..1 about the
// tile centre.
class ShaderGradient : public Shader {
  public:
    ShaderGradient();
    ShaderGradient(const ShaderGradient& other);
    ~ShaderGradient() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ShaderGradient"; }

    void assign(const Shader& other) override;
    Shader* clone() const override { return new ShaderGradient(*this); }
    const char* typeName() const override { return "Gradient"; }
    const char* displayName() const override { return "Gradient"; }
    std::string hint() const override { return "Double-click to open the Gradient Editor"; }
    void setDefaults() override;
    bool hasEditor() const override { return true; }
    // The gradient editor on the unit; the unit changes only when the editor is accepted.
    bool edit(vlWindow* owner, int commandId, bool flagA, bool flagB) override;
    bool hasAlpha() const override { return unit_.gradient().hasTransparency(); }
    float* evaluate(float* out, bool grey, double x0, double y0, double x1, double y1, double time,
                    bool pointSample, int32_t ctxA, int32_t ctxB) const override;

    bool sameKey(const Shader& other) const { return sameTransform(other); }

    GradientUnit& gradientUnit() { return unit_; }
    const GradientUnit& gradientUnit() const { return unit_; }
    // What the gradient editor keeps with this shader between openings; none at first and in
    // every copy.
    ShaderEditorState* editorState() const { return editorState_.get(); }
    void setEditorState(std::unique_ptr<ShaderEditorState> state) {
        editorState_ = std::move(state);
    }

  private:
    GradientUnit unit_;
    std::unique_ptr<ShaderEditorState> editorState_;
};
