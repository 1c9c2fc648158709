/*
 * Works out how a view is seen through a camera: the background colour, the offset of the output
 * frame inside the view, the camera to use, and the projection and view matrices. The letterbox is
 * stored in the view first, then the camera supplies the frustum edges from which a perspective
 * matrix is built. The finished matrices go back to the camera, which derives its culling planes
 * from them.
 */
#include "render/gl/camera_projection.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "scene/scene.h"

namespace {

// Gives 0 for a zero divisor, so a view without size yields zero matrix entries instead of
// infinities.
double safeRatio(double a, double b) {
    return b != 0.0 ? a / b : 0.0;
}

// The perspective frustum of the edges between the clip distances, as OpenGL builds it.
Matrix4 perspectiveFrustum(const ProjectionWindow& e, double n, double f) {
    Matrix4 m = Matrix4::zero();
    m.m[0] = safeRatio(2.0 * n, e.right - e.left);
    m.m[5] = safeRatio(2.0 * n, e.top - e.bottom);
    m.m[8] = safeRatio(e.right + e.left, e.right - e.left);
    m.m[9] = safeRatio(e.top + e.bottom, e.top - e.bottom);
    // With n = 1 and f = 3 the two depth entries are -2 and -3: z = -1 maps to -1 and z = -3 to 3
    // / 3 = 1, the ends of OpenGL's depth range.
    m.m[10] = -safeRatio(f + n, f - n);
    m.m[11] = -1.0;
    m.m[14] = -safeRatio(2.0 * f * n, f - n);
    return m;
}

}  // namespace

void frameClearColor(const RenderView& view, float out[4]) {
    if (view.clearBackground == 0) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    std::memcpy(out, view.clearColor, 4 * sizeof(float));
    if (view.isProfileView == 0) return;
    // A grey of 0.8 darkens to 0.77 and one of 0.2 lightens to 0.25; alpha is left alone.
    const double luminance = 0.37333 * out[0] + 0.32 * out[1] + 0.30667 * out[2];
    const float shift = luminance >= 0.5 ? -0.03f : 0.05f;
    for (int i = 0; i < 3; ++i)
        out[i] += shift;
}

void computeLetterbox(const RenderView& view, int& outX, int& outY) {
    outX = 0;
    outY = 0;
    if (view.viewHeight == 0.0 || view.outputHeight == 0.0) return;
    const double viewAspect = view.viewWidth / view.viewHeight;
    const double outputAspect = view.pixelAspect * view.outputWidth / view.outputHeight;
    // The casts to int below need finite values, and the wide case divides by the output aspect.
    if (!std::isfinite(viewAspect) || !std::isfinite(outputAspect) || outputAspect == 0.0) return;
    if (std::fabs(viewAspect - outputAspect) < 0.001) return;
    // An 800 x 600 view with a square output gives width 600 and outX 100; a 2:1 output gives
    // height 400 and outY 100.
    if (outputAspect < viewAspect) {
        const double width = std::trunc(outputAspect * view.viewHeight);
        outX = static_cast<int>(std::trunc((view.viewWidth - width) * 0.5));
    } else {
        const double height = std::trunc(view.viewWidth / outputAspect);
        outY = static_cast<int>(std::trunc((view.viewHeight - height) * 0.5));
    }
}

Camera* viewCamera(Scene* scene, const RenderView& view) {
    if (scene == nullptr) return nullptr;
    Camera* camera = nullptr;
    if (view.cameraName.c_str()[0] != '\0') camera = scene->findCamera(view.cameraName.c_str());
    if (camera == nullptr && scene->cameraCount() > 0) camera = scene->camera(0);
    return camera;
}

FrameProjection computeCameraProjection(RenderView& view, Camera& camera) {
    FrameProjection result;
    int letterboxX = 0;
    int letterboxY = 0;
    computeLetterbox(view, letterboxX, letterboxY);
    view.letterboxX = letterboxX;
    view.letterboxY = letterboxY;

    // Dividing by the view's size turns the jitter into a fraction of the view.
    const double jx = safeRatio(view.jitterX, view.viewWidth);
    const double jy = safeRatio(view.jitterY, view.viewHeight);
    const double viewAspect = safeRatio(view.viewWidth, view.viewHeight);
    const double outputAspect = safeRatio(view.pixelAspect * view.outputWidth, view.outputHeight);
    const bool keepAspect = view.keepCameraAspect != 0;

    Matrix4 cameraMatrix;
    if (view.useViewAspect == 0) {
        cameraMatrix = camera.projectionMatrixVertical(1.0, jx, jy, outputAspect, &result.edges);
    } else if (view.useOutputAspect == 0) {
        cameraMatrix =
            camera.projectionMatrixFixed(view.pixelAspect, viewAspect, jx, jy, &result.edges);
    } else {
        // The aspect has to be set before the matrix is requested, and the change stays in the
        // camera after the frame.
        if (std::strcmp(camera.name(), "dflt_cam") == 0) {
            camera.setAspect(viewAspect);
        } else if (!keepAspect) {
            camera.setAspect(outputAspect);
        }
        cameraMatrix =
            camera.projectionMatrix(1.0, jx, jy, outputAspect, &result.edges, keepAspect);
    }
    // The orthographic camera's own matrix carries its clip range already.
    if (camera.projection() == CameraProjection::perspective) {
        result.projection = perspectiveFrustum(result.edges, camera.clipNear(), camera.clipFar());
    } else {
        result.projection = cameraMatrix;
    }

    Matrix4 viewMatrix = camera.worldMatrix();
    if (viewMatrix.invert() != 0) {
        std::fputs("BAD Camera INVERT!\n", stdout);
        result.viewInverted = false;
    }
    // Affine: no perspective terms in the view matrix.
    viewMatrix.m[3] = viewMatrix.m[7] = viewMatrix.m[11] = 0.0;
    result.view = viewMatrix;

    // The planes come from the same matrices the frame uses, narrowed to float, after the affine
    // reset above.
    float modelView[16];
    float projection[16];
    for (int i = 0; i < 16; ++i) {
        modelView[i] = static_cast<float>(result.view.m[i]);
        projection[i] = static_cast<float>(result.projection.m[i]);
    }
    camera.extractFrustumPlanes(modelView, projection);
    return result;
}
