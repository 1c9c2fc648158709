#pragma once

#include "core/matrix4.h"
#include "scene/camera.h"
#include "scene/render_view.h"

class Scene;

// What a frame is drawn with: the projection and the camera's view matrix, both in the row-vector
// layout of Matrix4 (handed to OpenGL as they are they read column-major), and the near-plane
// edges of the projection.
struct FrameProjection {
    Matrix4 projection = Matrix4::identity();
    Matrix4 view = Matrix4::identity();
    ProjectionWindow edges;
    // False when the camera's world matrix could not be inverted; the view matrix is then the
    // partly reduced inverse and drawing goes on.
    bool viewInverted = true;
};

// The colour a frame is cleared to: the view's clear colour, shifted towards the middle in the
// bevel-profile view so that the profile's band stands out, or transparent black when the view
// does not clear its background.
void frameClearColor(const RenderView& view, float out[4]);

// Where the output frame lies inside the view, in pixels: an offset across for an output narrower
// than the view, down for one wider; 0, 0 when the aspects agree within 0.001. A view or output
// without height has no letterbox.
void computeLetterbox(const RenderView& view, int& outX, int& outY);

// The camera the view looks through: the scene's camera of the view's camera name, else the
// scene's first camera; none when the scene has no camera.
Camera* viewCamera(Scene* scene, const RenderView& view);

// Sets up the projection of a frame of the view through the camera: stores the letterbox in the
// view, fits the camera's frustum to the view's aspect rules (the render camera "dflt_cam" takes
// the view's aspect when the output aspect is in force; other cameras the output aspect unless
// keepCameraAspect), shifts it by the view's jitter, and hands the resulting planes to the camera
// for culling. A camera whose world matrix is singular prints "BAD Camera INVERT!" and still
// gives a projection.
FrameProjection computeCameraProjection(RenderView& view, Camera& camera);
