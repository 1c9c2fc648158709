#pragma once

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

  private:
    static int readVersion(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);

    GradientUnit* unit_ = nullptr;
};
