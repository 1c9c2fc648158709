#pragma once

#include "core/vector3.h"
#include "scene/camera.h"

// One of the eleven standard camera placements: every view aims at the origin from the eye at the
// distance, turned by the two tumble angles (degrees), without roll.
struct StandardView {
    static constexpr int kCount = 11;
    // The placement of "lighting_cam"; never framed.
    static constexpr int kLightingView = 10;

    Vector3 eye;
    double distance;
    double tumbleLeftRight;
    double tumbleUpDown;

    // The view of index 0-10, or none.
    static const StandardView* at(int index);
};

// One of the seven lens presets: the label of the camera menu's item, the lens type text the
// camera keeps, the projection, the aperture and the focal length in millimetres (preset 0 keeps
// the camera's lens).
struct LensPreset {
    static constexpr int kCount = 7;

    const char* label;
    const char* lensType;
    CameraProjection projection;
    double aperture;
    double lens;  // 0: unchanged

    // The preset of index 0-6, or none.
    static const LensPreset* at(int index);
};

// Places the camera at a standard view: target (0, 0, 0), eye, distance, tumble left-right, tumble
// up-down, roll 0. With frame (and not the lighting view) the camera is then framed with a margin
// of 0.1: on all visible objects of its scene with frameAll, else on the scene's selection;
// optionA is the framing's corners-untransformed switch, optionB its bounds-with-children switch.
// A null camera or an index outside 0-10 does nothing.
void setCameraStandardView(Camera* camera, int index, bool frameAll, bool optionA, bool optionB,
                           bool frame);
// Sets the lens type text to the index in decimal, then the preset's projection, aperture and
// (presets 1-6) lens. A null camera or an index outside 0-6 does nothing.
void setCameraLensPreset(Camera* camera, int index);
// Turns a stored lens type text back into camera settings: "#<mm>" is a custom lens (PERSPECTIVE,
// aperture 35, that focal length, the whole text as lens type); any other text names a preset by
// the number at its start (no digits: preset 0). A null camera does nothing.
void setCameraLensType(Camera* camera, const char* text);
