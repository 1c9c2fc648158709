#pragma once

#include <cstdint>

#include "core/vector3.h"
#include "scene/camera.h"

// Where a camera stands and looks: the settings every snapshot of a camera's view carries.
struct CameraPlacement {
    void capturePlacement(const Camera& camera);
    void applyPlacement(Camera& camera) const;

    Vector3 eye{0.0, 0.0, 100.0};
    Vector3 target;
    double distance = 100.0;
    double tumbleLeftRight = 0.0;
    double tumbleUpDown = 0.0;
    double roll = 0.0;
};

// A plain record of a camera's settings, carried between cameras, animation and the views. The
// view part says where the camera stands and looks; the lens part how it sees. Every transfer moves
// the view part, the lens part only when asked; no transfer touches the focal length.
//
// Transfers go through the camera's virtual getters and setters, so a light carries its falloff
// distance as its distance.
class CameraState : public CameraPlacement {
  public:
    CameraState() = default;
    ~CameraState() = default;
    CameraState(const CameraState&) = default;
    CameraState& operator=(const CameraState&) = default;

    // The view part of the other record; the lens part stays.
    CameraState& assign(const CameraState& other);

    // View part, then lens part.
    void fromCamera(const Camera& camera);
    void applyToCamera(Camera& camera) const;
    // Lens part only.
    void fromCameraLens(const Camera& camera);
    void applyLensToCamera(Camera& camera) const;
    // View part only.
    void fromCameraView(const Camera& camera);
    void applyViewToCamera(Camera& camera) const;

    // Lens part. A record whose lens part was never taken from a camera (an animation pose read
    // from a file keeps the view part alone) leaves a camera's lens part as it is when applied: a
    // default mode would turn an orbiting camera into one that keeps whatever transform it had.
    bool lensTaken = false;
    CameraMode mode = CameraMode::transform;
    CameraProjection projection = CameraProjection::perspective;
    char lensType[8] = {'3', 0, 0, 0, 0, 0, 0, 0};
    double aperture = 35.0;
    double orthoWidth = 400.0;
    // View part: the placement, and the aux values below.
    // Both parts.
    uint8_t auxFlag = 0;
    double auxValue1 = 0.0;
    double auxValue2 = 0.0;
};
