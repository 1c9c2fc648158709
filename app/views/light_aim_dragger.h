#pragma once

#include <cstdint>

#include "app/views/int_quad.h"
#include "core/vector3.h"

class Camera;
class Light;

// Aims a light by dragging: a drag across the whole view width turns it 360 degrees about the
// vertical axis, one across the whole height tilts it 180 degrees (clamped to +-90). The same
// record's camera follows a view camera for the small lighting previews.
class LightAimDragger {
  public:
    LightAimDragger(Camera* camera, const IntQuad& viewport);
    LightAimDragger(const LightAimDragger&) = delete;
    LightAimDragger& operator=(const LightAimDragger&) = delete;

    void setView(Camera* camera, const IntQuad& viewport);
    Camera* camera() const { return camera_; }
    const IntQuad& viewport() const { return viewport_; }
    Light* light() const { return light_; }
    void setLight(Light* light) { light_ = light; }

    // Starts aiming at (x, y); nothing without a light, for a hidden one or the ambient light.
    // shift is not used.
    void begin(double x, double y, bool shift);
    // One drag step: the first of a gesture records the light in the undo history.
    void drag(double x, double y);
    // Re-reads the press angles from the light.
    void reloadAngles();
    // Sets the light's rotation for the pointer at (x, y), from the press angles.
    void applyDrag(double x, double y);

    // Euler angles (degrees) at the press; 1 after the gesture's first drag step.
    const Vector3& angles() const { return angles_; }
    int32_t moved() const { return moved_; }

  private:
    bool canAim() const;

    Camera* camera_ = nullptr;
    IntQuad viewport_;
    Light* light_ = nullptr;
    Vector3 angles_;
    double downX_ = 0.0;
    double downY_ = 0.0;
    int32_t moved_ = 0;
};

// Turns the dragger's camera so that it sees the origin from the direction the source camera
// looks from, at distance 9 (the lighting preview). Nothing unless both cameras are present.
void updateAimFromEyeTarget(LightAimDragger& dragger, Camera* source);
