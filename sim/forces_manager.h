#pragma once

#include <cstdint>
#include <vector>

#include "core/command_enabler.h"
#include "core/vector3.h"

// The global forces on every cloth flag of the scene: wind speed (constant or a gust curve made
// from a preset), wind direction and gravity. Saved as a block of project and preference files.
class LumiForcesManager : public CommandEnabler {
  public:
    static constexpr int kPresetCount = 9;

    LumiForcesManager();
    ~LumiForcesManager() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiForcesManager"; }

    // The wind speed at an integer frame: WindSpeed without a curve or for a negative frame,
    // else the curve, held flat past its ends.
    double windSpeedAt(int frame) const;
    // Stores the preset (outside 1 to 9 it becomes 1, the constant wind) and remakes the curve
    // for the frame range and rate.
    void setWindSpeedPreset(int preset, int lastFrame, double framesPerSecond);
    // The direction the wind blows the flags in and the pull of gravity, as the flag object
    // records them per frame.
    Vector3 windDirection() const;
    Vector3 gravityVector() const { return Vector3{0.0, -Gravity, 0.0}; }

    int32_t CurrentWindSpeedPreset = 1;
    double WindSpeed = 11.0;
    double WindDirAngle = -85.0;
    double WindDirElevation = 5.0;
    double Gravity = 9.8;
    uint32_t WindGeneratorSeed = 0;
    std::vector<int32_t> curveFrames;  // gust curve keys; not saved
    std::vector<double> curveValues;

    // The main scene's last frame and rate, which reading the preset remakes the curve for.
    int32_t sceneFrameEnd = 300;
    double sceneFramesPerSecond = 30.0;

  private:
    void registerForcesCommands();
};
