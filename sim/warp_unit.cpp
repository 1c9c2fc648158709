/*
 * Gives a warp unit its default settings and copies settings from one unit to another. Both
 * constructors set the transform's orders and then call reset, because the plain fields have no
 * initialisers of their own; the copy constructor then lays the other unit's settings over those
 * defaults. Assignment runs the copying step alone. A newly added setting therefore has to appear
 * in both reset and copySettings.
 */
#include "sim/warp_unit.h"

#include <cstring>

#include "render/images/summed_area_table.h"

WarpUnit::WarpUnit() {
    // reset never touches unitTransform, so each constructor has to set its orders itself.
    unitTransform.setTransformOrder("trs");
    unitTransform.setRotateOrder("xyz");
    reset();
}

WarpUnit::WarpUnit(const WarpUnit& other) : CommandEnabler(other) {
    unitTransform.setTransformOrder("trs");
    unitTransform.setRotateOrder("xyz");
    // Starting from the defaults means a field that copySettings leaves out still holds a defined
    // value.
    reset();
    copySettings(other);
}

WarpUnit& WarpUnit::operator=(const WarpUnit& other) {
    // Without this test, assigning a unit to itself would free its own image tables, since
    // copySettings drops the tables of the unit it writes to.
    if (this != &other) copySettings(other);
    return *this;
}

// Defined here rather than in the header, where SummedAreaTable is only declared: the unique_ptr
// members need the complete type to delete their tables.
WarpUnit::~WarpUnit() = default;

NameTable& WarpUnit::commandTable() {
    // Built on the first call and then shared by every unit.
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Can also be called on a unit already in use: it frees the image tables and replaces all three
// warps, but leaves the unit transform as it is.
void WarpUnit::reset() {
    CullFront = false;
    CullBack = false;
    UseRippleControls = false;
    NumWaves = 5;
    FadeWaves = 3;
    ClipLinesWithAlpha = false;
    LinesOverlaySurfaces = true;
    LinesAreGlassy = true;
    FillsAreGlassy = true;
    SpherifyCustomWidth = 800.0;
    SpherifyCustomHeight = 600.0;
    ZClipNear = 0.0;
    ZClipFar = 0.0;
    NumMotionBlurPasses = 4;
    UseBackAlpha = false;
    // Four bytes cover the three letters and the terminating zero; the array's fifth byte is not
    // written.
    std::memcpy(RotOrder, "xyz", 4);
    TransCenter = Vector3{};
    TransPos = Vector3{};
    TransRot = Vector3{};
    TransScale = Vector3{1.0, 1.0, 1.0};
    // Left plus right is 400 and top plus bottom is 300, half the default spherify window of 800
    // by 600 in each direction.
    SizeLeft = 200.0;
    SizeRight = 200.0;
    SizeTop = 150.0;
    SizeBottom = 150.0;
    DraftGeometryDivisions = 0.0;
    BestGeometryDivisions = 0.0;
    LinesVisible = 0;
    LineLayout = 0;
    LineWidth[0] = LineWidth[1] = 3.0;
    LineSpacing[0] = LineSpacing[1] = 50.0;
    LineCenter[0] = LineCenter[1] = 0.0;
    LinePhaseShift[0] = LinePhaseShift[1] = 0.0;
    LineRotation = 0.0;
    RenderingStyle = 2;
    RenderingShading = 2;
    LineUColor = {0.75f, 0.75f, 1.0f, 1.0f};
    LineVColor = {0.75f, 0.75f, 1.0f, 1.0f};
    FillColor = {0.0f, 0.0f, 0.0f, 1.0f};
    runtimeBytes[0] = runtimeBytes[1] = 0;
    Reflectivity = 0.0;
    SpecularSharpness = 50.0;
    SpecularBrightness = 100.0;
    Displacement = 0.0;
    DisplacementOffset = 0.0;
    DisplacementSmoothness = 0.0;
    DisplacementChannel = 0;
    DisplacementRemovePixels = false;
    DisplacementRemoveTolerance = 0.0;
    GlobLoc = 1;
    // Assigning a fresh instance takes the defaults from WarpInstance itself, so they are not
    // listed a second time here.
    for (WarpInstance& w : warps)
        w = WarpInstance();
    UseCompCamera = false;
    UseCompLights = false;
    ShowLights = false;
    CameraMode = 0;
    CameraLens = 50.0;
    CameraTumbleLR = 0.0;
    CameraTumbleUD = 0.0;
    CameraDistance = 1500.0;
    CameraTarget = Vector3{};
    // Agrees with the distance and target above: from a target at the origin, an eye at z 1500 is
    // exactly 1500 away. Change these defaults together.
    CameraEye = Vector3{0.0, 0.0, 1500.0};
    CameraRoll = 0.0;
    Light1Color = {1.0f, 1.0f, 1.0f, 1.0f};
    Light1Intensity = 100.0;
    Light1Direction = 0.0;
    Light1Elevation = 0.0;
    // Black with zero alpha; the two lights' defaults differ in nothing but colour.
    Light2Color = {0.0f, 0.0f, 0.0f, 0.0f};
    Light2Intensity = 100.0;
    Light2Direction = 0.0;
    Light2Elevation = 0.0;
    runtimeByte = 0;
    runtimeByte2 = 0;
    runtimeInt = -100;
    imageTable1.reset();
    imageFlag1 = 1;
    imageTable2.reset();
    imageFlags2[0] = imageFlags2[1] = 1;
    runtimeDouble = 1.0;
    runtimeBytes2[0] = runtimeBytes2[1] = 0;
    runtimeInt2 = 0;
}

// Writes every member declared in the class except unitTransform. The image tables are cleared
// instead of copied, so assigning to a unit that owns tables releases them.
void WarpUnit::copySettings(const WarpUnit& o) {
    CullFront = o.CullFront;
    CullBack = o.CullBack;
    UseRippleControls = o.UseRippleControls;
    NumWaves = o.NumWaves;
    FadeWaves = o.FadeWaves;
    ClipLinesWithAlpha = o.ClipLinesWithAlpha;
    LinesOverlaySurfaces = o.LinesOverlaySurfaces;
    LinesAreGlassy = o.LinesAreGlassy;
    FillsAreGlassy = o.FillsAreGlassy;
    SpherifyCustomWidth = o.SpherifyCustomWidth;
    SpherifyCustomHeight = o.SpherifyCustomHeight;
    ZClipNear = o.ZClipNear;
    ZClipFar = o.ZClipFar;
    NumMotionBlurPasses = o.NumMotionBlurPasses;
    UseBackAlpha = o.UseBackAlpha;
    // Copies the whole five-byte array, so the terminator comes along with the letters.
    std::memcpy(RotOrder, o.RotOrder, sizeof RotOrder);
    TransCenter = o.TransCenter;
    TransPos = o.TransPos;
    TransRot = o.TransRot;
    TransScale = o.TransScale;
    SizeLeft = o.SizeLeft;
    SizeRight = o.SizeRight;
    SizeTop = o.SizeTop;
    SizeBottom = o.SizeBottom;
    DraftGeometryDivisions = o.DraftGeometryDivisions;
    BestGeometryDivisions = o.BestGeometryDivisions;
    LinesVisible = o.LinesVisible;
    LineLayout = o.LineLayout;
    for (int i = 0; i < 2; ++i) {
        LineWidth[i] = o.LineWidth[i];
        LineSpacing[i] = o.LineSpacing[i];
        LineCenter[i] = o.LineCenter[i];
        LinePhaseShift[i] = o.LinePhaseShift[i];
        runtimeBytes[i] = o.runtimeBytes[i];
        runtimeBytes2[i] = o.runtimeBytes2[i];
    }
    LineRotation = o.LineRotation;
    RenderingStyle = o.RenderingStyle;
    RenderingShading = o.RenderingShading;
    LineUColor = o.LineUColor;
    LineVColor = o.LineVColor;
    FillColor = o.FillColor;
    Reflectivity = o.Reflectivity;
    SpecularSharpness = o.SpecularSharpness;
    SpecularBrightness = o.SpecularBrightness;
    Displacement = o.Displacement;
    DisplacementOffset = o.DisplacementOffset;
    DisplacementSmoothness = o.DisplacementSmoothness;
    DisplacementChannel = o.DisplacementChannel;
    DisplacementRemovePixels = o.DisplacementRemovePixels;
    DisplacementRemoveTolerance = o.DisplacementRemoveTolerance;
    GlobLoc = o.GlobLoc;
    // The bound has to match the size of the warps array.
    for (int i = 0; i < 3; ++i)
        warps[i] = o.warps[i];
    UseCompCamera = o.UseCompCamera;
    UseCompLights = o.UseCompLights;
    ShowLights = o.ShowLights;
    CameraMode = o.CameraMode;
    CameraLens = o.CameraLens;
    CameraTumbleLR = o.CameraTumbleLR;
    CameraTumbleUD = o.CameraTumbleUD;
    CameraDistance = o.CameraDistance;
    CameraTarget = o.CameraTarget;
    CameraEye = o.CameraEye;
    CameraRoll = o.CameraRoll;
    Light1Color = o.Light1Color;
    Light1Intensity = o.Light1Intensity;
    Light1Direction = o.Light1Direction;
    Light1Elevation = o.Light1Elevation;
    Light2Color = o.Light2Color;
    Light2Intensity = o.Light2Intensity;
    Light2Direction = o.Light2Direction;
    Light2Elevation = o.Light2Elevation;
    runtimeByte = o.runtimeByte;
    runtimeByte2 = o.runtimeByte2;
    runtimeInt = o.runtimeInt;
    runtimeDouble = o.runtimeDouble;
    runtimeInt2 = o.runtimeInt2;
    // The copy owns no image tables, and the flags beside them say so.
    imageTable1.reset();
    imageTable2.reset();
    imageFlag1 = 1;
    imageFlags2[0] = 1;
    // Of this pair, only the first flag is forced to 1; the second carries over the source's
    // value.
    imageFlags2[1] = o.imageFlags2[1];
}
