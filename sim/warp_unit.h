#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "anim/sim_records.h"
#include "core/command_enabler.h"
#include "core/vector3.h"
#include "scene/node_transform.h"

class SummedAreaTable;

// The record that goes with every warp deformation. The deformation reads only its default
// extents, ripple values, spherify window and space; the other settings are carried and copied
// for the panels. No stream carries it.
class WarpUnit : public CommandEnabler {
  public:
    using Color = std::array<float, 4>;

    WarpUnit();
    WarpUnit(const WarpUnit& other);
    // Copies every setting and the three warps; the image tables are not copied (the copy owns
    // none) and the unit transform stays the target's.
    WarpUnit& operator=(const WarpUnit& other);
    ~WarpUnit() override;

    int writeCommands(CommandIO*) override { return 0; }
    NameTable& commandTable() override;
    const char* className() const override { return "WarpUnit"; }

    // Every default, three default warps, no image tables.
    void reset();
    bool ownsImageTables() const { return imageTable1 != nullptr || imageTable2 != nullptr; }

    bool CullFront;
    bool CullBack;
    bool UseRippleControls;
    int32_t NumWaves;
    int32_t FadeWaves;
    bool ClipLinesWithAlpha;
    bool LinesOverlaySurfaces;
    bool LinesAreGlassy;
    bool FillsAreGlassy;
    double SpherifyCustomWidth;
    double SpherifyCustomHeight;
    double ZClipNear;
    double ZClipFar;
    int32_t NumMotionBlurPasses;
    bool UseBackAlpha;
    char RotOrder[5];
    Vector3 TransCenter;
    Vector3 TransPos;
    Vector3 TransRot;
    Vector3 TransScale;
    double SizeLeft;
    double SizeRight;
    double SizeTop;
    double SizeBottom;
    double DraftGeometryDivisions;
    double BestGeometryDivisions;
    int32_t LinesVisible;  // 0 All, 1 U, 2 V, 3 None
    int32_t LineLayout;    // 0 Grid, 1 Circle, 2 Square, 3 Triangle
    double LineWidth[2];
    double LineSpacing[2];
    double LineCenter[2];
    double LinePhaseShift[2];
    double LineRotation;
    int32_t RenderingStyle;    // 0 Solid .. 5 FilledHiddenLine
    int32_t RenderingShading;  // 0 Absolute, 1 Shaded, 2 Highlights
    Color LineUColor;
    Color LineVColor;
    Color FillColor;
    uint8_t runtimeBytes[2];
    double Reflectivity;
    double SpecularSharpness;
    double SpecularBrightness;
    double Displacement;
    double DisplacementOffset;
    double DisplacementSmoothness;
    int32_t DisplacementChannel;  // 0 RGB, 1 R, 2 G, 3 B, 4 A
    bool DisplacementRemovePixels;
    double DisplacementRemoveTolerance;
    int32_t GlobLoc;  // 1 Local, 2 Global
    WarpInstance warps[3];
    bool UseCompCamera;
    bool UseCompLights;
    bool ShowLights;
    int32_t CameraMode;  // 0 Orbit, 1 Handheld, 2 LookAt
    double CameraLens;
    double CameraTumbleLR;
    double CameraTumbleUD;
    double CameraDistance;
    Vector3 CameraTarget;
    Vector3 CameraEye;
    double CameraRoll;
    Color Light1Color;
    double Light1Intensity;
    double Light1Direction;
    double Light1Elevation;
    Color Light2Color;
    double Light2Intensity;
    double Light2Direction;
    double Light2Elevation;
    uint8_t runtimeByte;
    NodeTransform unitTransform;
    uint8_t runtimeByte2;
    int32_t runtimeInt;
    std::unique_ptr<SummedAreaTable> imageTable1;
    uint8_t imageFlag1;
    std::unique_ptr<SummedAreaTable> imageTable2;
    uint8_t imageFlags2[2];
    double runtimeDouble;
    uint8_t runtimeBytes2[2];
    int32_t runtimeInt2;

  private:
    void copySettings(const WarpUnit& other);
};
