#pragma once

#include <functional>

#include "core/command_enabler.h"

class GradientUnit;

// The gradient editor's working object: the GradientUnit it edits (not owned), written and read
// as a version line and a GradientUnit block.
class LumiGradientManager : public CommandEnabler {
  public:
    static constexpr char kVersion[] = "Huesweepcraft Version 1.0";

    LumiGradientManager();
    ~LumiGradientManager() override = default;
    LumiGradientManager(const LumiGradientManager&) = delete;
    LumiGradientManager& operator=(const LumiGradientManager&) = delete;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiGradientManager"; }

    void setUnit(GradientUnit* unit) { unit_ = unit; }
    GradientUnit* unit() const { return unit_; }

    // Asked with (a, b) while rendering: true stops it; the value it gives is kept.
    using CancelCallback = std::function<bool(int a, int b, int* value)>;
    void setCancelCallback(CancelCallback callback) { cancel_ = std::move(callback); }
    // False without a callback; true once cancelled.
    bool checkCancel(int a, int b);
    bool cancelled() const { return cancelled_; }

    // Applies the unit to the float RGBA source (rows of width pixels, each followed by
    // sourcePad skipped pixels) and writes the result into target (with targetPad); the first
    // row holds the largest y. xScale stretches the gradient across; draft takes one sample per
    // pixel. Nothing is written when cancelled before the first row or when the target mask is
    // empty. 0, -1 without a unit or for a size below 1, -3 when cancelled.
    int render(const float* source, int sourcePad, float* target, int targetPad, int width,
               int height, double xScale, bool draft);

  private:
    static int readVersion(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);

    GradientUnit* unit_ = nullptr;
    CancelCallback cancel_;
    bool cancelled_ = false;
    int cancelValue_ = 0;
};
