#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/command_enabler.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "scene/object_services.h"

// The settings records of fragmentation and warping that animation segments own and save. Only
// their data and keyword form live here; cutting objects and deforming meshes happen elsewhere.

// One level of slicing of a fragmentation.
class ChopParams : public CommandEnabler {
  public:
    // Slices a level may ask for (and a slice increase may add or take away); a file asking for
    // more is held to it.
    static constexpr int32_t kMaxSlices = 100;

    ChopParams();
    ChopParams(const ChopParams& other);
    ChopParams& operator=(const ChopParams& other);
    ~ChopParams() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "ChopParams"; }

    bool Enabled = true;
    int32_t NumSlices = 3;
    Vector3 CenterOffset;
    int32_t PositionOffsetStyle = 1;  // 1 None, 2 Constant, 3 Random, 4 Alternating
    double PositionOffset = 0.0;
    double PositionOffset2 = 0.25;
    uint32_t PositionOffsetSeed = 123;
    int32_t RotationOffsetStyle = 1;
    double RotationOffset = 0.0;  // degrees
    double RotationOffset2 = 45.0;
    uint32_t RotationOffsetSeed = 321;
    double SliceSkip = 0.0;  // fraction of planes skipped
    uint32_t SliceSkipSeed = 231;
    Vector3 Direction;  // degrees, rotate order "xyz"
    // Filled by the fragmentation before it cuts; not saved.
    Matrix4 rotation = Matrix4::identity();
    Matrix4 inverseRotation = Matrix4::identity();

  private:
    void registerChopCommands();
};

// The whole fragmentation setting: global choices and always three slicing levels.
class FragmentationParams : public CommandEnabler {
  public:
    static constexpr int kLevelCount = 3;

    FragmentationParams();
    FragmentationParams(const FragmentationParams& other);
    FragmentationParams& operator=(const FragmentationParams& other);
    ~FragmentationParams() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "FragmentationParams"; }

    // Enabled, and some level cuts at least once.
    bool hasActiveLevel() const;

    bool Enabled = false;
    int32_t Style = 1;         // 1 Linear, 2 Radial, 3 Random
    int32_t GlobLoc = 1;       // 1 Local, 2 Global
    int32_t ShellSolid = 2;    // 1 Shell, 2 Solid
    int32_t SolidMtlIdx = 1;   // counted from 1
    int32_t DivisionType = 1;  // 1 Normal, 2 Brick, 3 Recursive
    double TrackFrame = 0.0;
    int32_t SliceIncrease = 0;
    Vector3 CenterOffset;
    Matrix4 localToWorld = Matrix4::identity();  // not saved
    Matrix4 worldToLocal = Matrix4::identity();  // not saved
    std::vector<ChopParams> levels;

  private:
    void registerFragmentationCommands();
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);
};

// One deformer setting.
class WarpInstance : public CommandEnabler, public WarpSetting {
  public:
    WarpInstance();
    WarpInstance(const WarpInstance& other);
    WarpInstance& operator=(const WarpInstance& other);
    ~WarpInstance() override = default;

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "WarpInstance"; }

    std::unique_ptr<WarpSetting> clone() const override;
    bool equals(const WarpSetting& other) const override;
    bool operator==(const WarpInstance& other) const;

    // Back to the defaults; hasTarget and OverrideWarpUnitValues stay.
    void reset();
    // Ten points (t, value, 0) of the animated values, and the reverse (needs ten points).
    void appendAnimatedValues(std::vector<Vector3>& points, double t) const;
    void takeAnimatedValues(const std::vector<Vector3>& points);

    bool hasTarget = false;
    double targetFrame = 0.0;
    Matrix4 targetMatrix = Matrix4::identity();
    Matrix4 inverseTargetMatrix = Matrix4::identity();  // never written
    int32_t Style = 2;                                  // WarpStyle, 1 None .. 17 Adventure
    int32_t Axis = 2;                                   // 1 X, 2 Y, 3 Z
    double Amount = 25.0;
    double Limits = 300.0;
    double Smoothing = 0.0;
    double WaveLength = 100.0;
    double Propagation = 0.0;
    Vector3 Center;
    double Direction = 0.0;  // degrees
    double Rotation = 0.0;   // degrees
    bool OverrideWarpUnitValues = true;
    int32_t GlobLoc = 1;     // 1 Local, 2 Global
    int32_t WhatToWarp = 1;  // 1 Geo, 2 Pos, 3 PosRot, 4 PosRotScale
    bool UseRippleControls = false;
    int32_t NumWaves = 5;
    int32_t FadeWaves = 3;
    double SpherifyCustomWidth = 800.0;
    double SpherifyCustomHeight = 600.0;
    double extents[4] = {0.0, 0.0, 0.0, 0.0};  // filled before deformation; never written

  private:
    void registerWarpCommands();
};

// Style number to keyword name ("None" for an unknown number) and back (1 for an unknown name).
const char* warpStyleName(int style);
int warpStyleFromName(const char* name);
