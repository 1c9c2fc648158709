#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/dyn_string.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "core/vl_rect.h"
#include "scene/node_transform.h"

class Profile;

// The colours of a view's drawing palette, by index.
enum class DrawingColor : int {
    cameraIcon = 0,
    wire = 1,
    secondarySelection = 2,
    primarySelection = 3,
    highlightOutline = 4,
    childSelection = 5,
    groupPathDot = 6,
    pathDot = 7,
    groupPathLine = 8,
    pathLine = 9,
    particle = 12,
    floorGrid = 13,
    floorAxis = 14,
    grid = 15,
    axis = 16,
    openEnd = 17,
    anchor = 18,
    selectedAnchor = 19,
    handle = 20,
    selectedHandle = 21,
    handleLine = 22,
    selectedHandleLine = 23,
    outline = 24,
    selectedOutline = 25,
    selectedOtherOutline = 26,
    presetOutline = 27,
    selectedPresetOutline = 28,
    selectedOtherPresetOutline = 29,
    sliderBar = 30,
    sliderKnob = 31,
    stroke = 32,
};

inline constexpr int kDrawingColorCount = 35;

// The palette a reset view draws with, RGBA.
const float (&defaultDrawingColors())[kDrawingColorCount][4];

// An axis-aligned box kept with a view.
struct RenderViewBox {
    double min[3] = {0.0, 0.0, 0.0};
    double max[3] = {0.0, 0.0, 0.0};
};

// One RGBA colour of a stroke point.
struct RenderViewColor {
    float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The view record a frame or a viewport is drawn for: which camera at what size, which renderer
// and quality settings, and for editor views which guides, overlays and edited shapes to draw.
// A plain value: copies are deep (strings, arrays, name handles, the transform), so a renderer
// may copy a view and change the copy for a variant pass without touching the source.
//
// The defaults below are those of reset(). Comments name the settings key that fills a field in
// the scene renderer's copy (see render/gl/render_settings.h).
struct RenderView {
    RenderView();
    RenderView(const RenderView&) = default;
    RenderView& operator=(const RenderView&) = default;
    RenderView& assign(const RenderView& other) { return *this = other; }
    ~RenderView() = default;

    // Every field back to its default; the edited-shape data stays as it is.
    void reset();
    // Empties both member lists and their states, forgets the edited outline and bevel and
    // releases the name handles (called before the members they point to go away).
    void clearReferences();

    DynString viewName;    // label of the HUD
    DynString cameraName;  // the camera looked through; empty or unknown: the scene's first one
    Vector3 eyePosition{0.0, 0.0, 0.0};
    // Draw only the listed members (the view members; picking and the renderers read them).
    uint8_t useObjectList = 0;
    DynArray<NameHandle> objectList;
    DynArray<uint8_t> objectListStates;  // one byte per entry of objectList
    DynArray<NameHandle> soloOffMembers;
    DynArray<uint8_t> soloOffStates;
    uint8_t showAllPivots = 0;
    uint8_t profileBandVertical = 1;
    uint8_t isProfileView = 0;
    uint8_t editingOutline = 0;
    uint8_t outlineAuxFlag = 0;        // carried with the view
    Profile* editedOutline = nullptr;  // not owned
    Matrix4 auxMatrices[4] = {Matrix4::identity(), Matrix4::identity(), Matrix4::identity(),
                              Matrix4::identity()};  // carried with the view
    uint8_t editingBevel = 0;
    uint8_t bevelAuxFlag = 0;  // carried with the view
    uint8_t bevelIsActive = 0;
    Profile* editedBevel = nullptr;      // not owned
    Profile* editedHoleBevel = nullptr;  // not owned; drawn beside editedBevel, as it is

    // 1 software renderer, 2 OpenGL, 3 ray tracer (RenderMethod).
    int32_t renderType = 1;
    int32_t renderWhat = 1;  // RenderWhat
    // 4 whole frames; 5 lower fields first, 6 upper fields first (RenderFields).
    int32_t renderFields = 4;
    // A final render: objects give their render-quality geometry.
    uint8_t isFinalRender = 0;
    // Material channels are evaluated at a fixed time instead of the scene time.
    uint8_t staticTime = 0;
    uint8_t drawHiddenObjects = 0;
    // The picture being made, in pixels (RenderSize sets both pairs).
    double viewWidth = 512.0;
    double viewHeight = 512.0;
    // The output frame, in pixels.
    double outputWidth = 512.0;
    double outputHeight = 512.0;
    double pixelAspect = 1.0;  // pixel width over height (PixelAspect)
    uint8_t useOutputAspect = 0;
    uint8_t useViewAspect = 1;
    // The finished picture is flattened onto backgroundColor and gets alpha 1 (UseAlphaMask
    // stores its negation).
    uint8_t flattenOntoBackground = 0;
    uint8_t renderRegionOnly = 0;
    vlRect renderRegion;
    // Samples per pixel side: level n takes n x n samples, 1 none (AntiAliasLevel, with the
    // softness). Readers clamp it to 1..5.
    int32_t antiAliasLevel = 3;
    double jitterX = 0.0;  // sub-pixel offset of the current pass, in pixels
    double jitterY = 0.0;
    // Time samples of a frame; 2 or more with a positive shutter blur (MotionBlurPasses).
    int32_t motionBlurPasses = 1;
    double motionBlurShutter = 0.5;  // fraction of a frame (MotionBlurShutter / 360)
    double motionBlurOffset = 0.0;   // start of the shutter relative to the frame, in frames
    double depthOfFieldSamples = 1.0;
    // The software renderer divides colour by alpha for partly covered pixels.
    uint8_t unpremultiplyOutput = 0;
    // The scene renderer turns the finished picture to straight alpha.
    uint8_t unpremultiplyImage = 1;
    // The picture gets its per-pixel depth plane.
    uint8_t auxiliaryValues = 0;
    uint8_t showProgress = 0;
    uint8_t redrawRequested = 0;
    uint8_t rendererAuxFlag = 0;          // carried with the view
    uint8_t renderShadows = 0;            // RenderShadows
    int32_t shadowMapSize = 1024;         // ShadowQuality, pixels a side
    uint8_t shadowsHaveTransparency = 0;  // ShadowsHaveTransparency
    uint8_t keepCameraAspect = 0;
    uint32_t shadowDepthTexture = 0;
    uint8_t rayTraceShadows = 0;    // RayTraceShadows
    int32_t numShadowRays = 36;     // NumShadowRays
    int32_t ambientOcclusion = 1;   // AmbientOcclusion: 1 off, 2 per vertex, 3 per sample
    int32_t numAmbientRays = 16;    // NumAmbientRays
    double ambientDistance = 20.0;  // AmbientDistance
    double ambientDarkness = 0.8;   // AmbientDarkness
    // Radius of the blur over a finished frame; 0 none.
    double antiAliasSoftness = 0.0;
    uint8_t gatherFlagA = 1;  // read by the fragment gathering
    uint8_t gatherFlagB = 0;
    DynString overlayText;
    void* shareContext = nullptr;  // GL context to share off-screen targets with
    void* shareDeviceContext = nullptr;
    uint8_t highQualityGL = 1;
    uint8_t useFramebufferObjects = 1;
    uint8_t clearBackground = 1;
    uint8_t drawObjects = 1;
    uint8_t presetAuxFlag = 0;
    uint8_t highQualityGLTextures = 1;  // HighQualityGLTextures
    uint8_t glPassFlag = 1;
    uint8_t showOfflineFrame = 0;
    DynArray<RenderViewBox> kdBoxes;
    int32_t polygonCount = 0;
    int32_t triangleCount = 0;
    int32_t showSelectionBoxes = 1;
    int32_t glRenderMode = 2;  // GLRenderMode
    uint8_t showObjectMarkers = 0;
    uint8_t isEditorView = 0;
    uint8_t showHelpers = 0;
    uint8_t showNullMarkers = 0;
    uint8_t showPivots = 0;
    DynString pivotObjectName;
    uint8_t showLights = 0;
    uint8_t showRenderCamera = 0;
    uint8_t showMotionPaths = 0;
    uint8_t showViewBorder = 0;
    uint8_t wideBorder = 0;
    int32_t borderWidth = 5;
    uint8_t isActiveView = 0;
    uint8_t showBusyCursor = 0;
    uint8_t drawInLocalSpace = 0;
    uint8_t noScreenDoor = 0;
    uint8_t is2DView = 0;
    uint8_t showSelectionLabel = 0;
    uint8_t showViewName = 0;
    uint8_t showPlaybackLabel = 0;
    DynString labelText;
    uint8_t showCurvePoints = 0;
    uint8_t cornerToolActive = 0;
    int32_t cornerToolType = -1;
    uint8_t showEditedShape = 0;
    int32_t panelOffsetX = 0;
    int32_t panelOffsetY = 0;
    DynString sliderLabels[5];
    double sliderValues[5] = {-1.0, -1.0, -1.0, -1.0, -1.0};
    uint8_t showConvertToPaths = 0;
    uint8_t convertToPaths = 0;
    Matrix4 editedShapeMatrix = Matrix4::identity();
    // The edited shape's box and pivot for the 2D drawing; reset leaves them.
    double editedShapeBox[12] = {};
    double editedShapeCorners[4][3] = {};
    double editedShapePivot[3] = {};
    NameHandle auxName;
    int32_t auxIndex = -1;
    DynArray<Vector2> sketchPoints;
    uint8_t showStroke = 0;
    DynArray<Vector3> strokePoints;
    DynArray<RenderViewColor> strokeColors;
    DynArray<Vector3> auxPoints;  // carried with the view
    uint8_t showWind = 0;
    Vector3 windDirection{0.0, 0.0, 0.0};
    double windSpeed = 0.0;
    double ghostOpacitySelected = 0.5;
    double ghostOpacity = 0.25;
    double worldPerPixel = 1.0;
    double visibleRect[4] = {0.0, 0.0, 0.0, 0.0};  // x min, x max, y min, y max
    // 1 dots, 2 lines, 3 both, 4 none, 5 group path (DisplayPathType).
    int32_t displayPathType = 3;
    uint8_t showPathsDuringPlayback = 0;
    uint8_t showFloor = 1;     // GroundPlane
    double floorHeight = 0.0;  // GroundPlane
    double floorHalfSize = 1200.0;
    double floorSpacing = 20.0;
    uint8_t opaqueLetterbox = 0;
    int32_t letterboxX = 0;  // output frame offset inside the view
    int32_t letterboxY = 0;
    float backgroundColor[4] = {0.9f, 0.9f, 0.9f, 1.0f};  // BackgroundColor
    float clearColor[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    uint8_t showBackground = 1;
    uint8_t useBackgroundMedia = 0;  // UseBackgroundMedia, CompBackgroundMedia
    NameHandle backgroundMedia;      // BackgroundMedia
    int32_t backgroundMediaWidth = 0;
    int32_t backgroundMediaHeight = 0;
    NodeTransform backgroundPlacement{"trs", "xyz"};
    double backgroundOpacity = 1.0;  // BackgroundMediaOpacity
    uint8_t backgroundLocked = 1;
    uint8_t showGrid = 0;
    double gridSpacing = 20.0;
    double gridOpacity = 0.25;
    int32_t brushX = -1;
    int32_t brushY = -1;
    int32_t brushWidth = -1;
    int32_t brushHeight = -1;
    int32_t bandRect[4] = {-1, -1, -1, -1};
    // Output guides of the same-named keys.
    uint8_t renderAlphaCheckers = 0;
    uint8_t renderActionSafe = 0;
    uint8_t renderTitleSafe = 0;
    uint8_t renderLowerThird = 0;
    uint8_t renderUpperThird = 0;
    uint8_t render12FieldGrid = 0;
    uint8_t render4x3Inside16x9 = 0;
    float drawingColors[kDrawingColorCount][4] = {};

    // Views that show objects without their world transform; also turns off the aspect fit of
    // a pick.
    uint8_t flatView = 0;
    // The view shows the Preview2D geometry.
    uint8_t use2DGeometry = 0;

    const float* drawingColor(DrawingColor which) const {
        return drawingColors[static_cast<int>(which)];
    }
};
