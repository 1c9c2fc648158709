#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/command_enabler.h"
#include "materials/shaders/gradient.h"

class CommandIO;

// The settings record of a gradient drawn as an effect: a named gradient with its placement,
// edges, target and compositing. The gradient shader embeds one and samples it at points in its
// neutral placement; the effect renderer and the gradient editor read the other fields.
class GradientUnit : public CommandEnabler {
  public:
    GradientUnit();
    explicit GradientUnit(const char* name);
    GradientUnit(const GradientUnit& other);
    GradientUnit& operator=(const GradientUnit& other) = delete;
    ~GradientUnit() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "GradientUnit"; }

    // Every field except the name; the gradient's contents are copied.
    void assign(const GradientUnit& other);

    Gradient& gradient() { return *gradient_; }
    const Gradient& gradient() const { return *gradient_; }

    // The gradient at the point (x, y, 0) of the unit's plane in the neutral placement (no
    // transform, aspect, reversal or remapping): the position by the gradient's type, looked up
    // with edge mode "Repeat" and offset 0. Straight RGBA.
    void samplePoint(double x, double y, float* out) const;
    // The ramp position of the point by the gradient's type.
    double positionAt(double x, double y) const;

    std::string name = "Gradient";
    int32_t targetType = 2;
    int32_t targetProcessing = 1;
    double targetBrightCutoff = 1.0;
    double targetDarkCutoff = 0.25;
    double targetThickness = 1.0;
    double targetFeather = 0.0;
    double targetSizeH = 150.0;
    double targetSizeV = 150.0;
    double targetShear = 0.0;
    double targetPosition[2] = {0.5, 0.5};
    bool targetShowTarget = false;
    double startPosition[2] = {0.25, 0.5};
    double size = 100.0;
    double rotation = 0.0;
    double angle = 360.0;
    double stretch = 100.0;
    int32_t outerEdges = 1;
    double scaleRepeats = 100.0;
    double asymDirection = 135.0;
    double asymAmount = 0.0;
    bool flip = false;
    double shift = 0.0;
    int32_t oversampling = 0;
    double boost = 0.0;
    int32_t transferMode = 1;
    bool compositeOnOriginal = false;

  private:
    std::unique_ptr<Gradient> gradient_;
};
