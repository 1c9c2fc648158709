#include "app/views/light_aim_dragger.h"

#include <algorithm>

#include "core/matrix4.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/node_transform.h"
#include "scene/undo_checkpoints.h"

LightAimDragger::LightAimDragger(Camera* camera, const IntQuad& viewport)
    : camera_(camera), viewport_(viewport) {}

void LightAimDragger::setView(Camera* camera, const IntQuad& viewport) {
    camera_ = camera;
    viewport_ = viewport;
}

bool LightAimDragger::canAim() const {
    // The ambient light has no direction to aim, and a hidden light cannot be seen turning.
    return light_ != nullptr && light_->isVisibleInherited() &&
           light_->lightType() != LightType::ambient;
}

void LightAimDragger::begin(double x, double y, bool /*shift*/) {
    if (!canAim()) return;
    downX_ = x;
    downY_ = y;
    moved_ = 0;
    angles_ = light_->localTransform().rotate();
}

void LightAimDragger::drag(double x, double y) {
    if (!canAim()) return;
    // One undo level per gesture, taken before its first change.
    if (moved_ == 0) checkpointMember(light_, false);
    applyDrag(x, y);
    moved_ = 1;
}

void LightAimDragger::reloadAngles() {
    if (light_ != nullptr) angles_ = light_->localTransform().rotate();
}

void LightAimDragger::applyDrag(double x, double y) {
    if (light_ == nullptr || viewport_.empty()) return;
    // Signed spans: top - bottom is negative, so a downward drag increases the tilt.
    double rx = angles_.x - (y - downY_) * 180.0 / viewport_.spanY();
    const double ry = angles_.y + (x - downX_) * 360.0 / viewport_.spanX();
    rx = std::clamp(rx, -90.0, 90.0);
    light_->localTransform().setRotate(rx, ry, 0.0);
}

void updateAimFromEyeTarget(LightAimDragger& dragger, Camera* source) {
    Camera* camera = dragger.camera();
    if (camera == nullptr || source == nullptr) return;
    constexpr double kDistance = 9.0;
    if (source->mode() != CameraMode::transform) {
        const Vector3 d = (source->eye() - source->target()).normalized() * kDistance;
        camera->setMode(source->mode());
        camera->setProjection(CameraProjection::perspective);
        camera->setEye(d);
        camera->setTarget({0.0, 0.0, 0.0});
        camera->setDistance(kDistance);
        camera->setRoll(source->roll());
        camera->setTumbleLeftRight(source->tumbleLeftRight());
        camera->setTumbleUpDown(source->tumbleUpDown());
        return;
    }
    // A camera placed by its transform looks down its own -Z: the eye lies along +Z of it.
    const Matrix4 m = source->localTransform().matrix();
    const Vector3 d = Matrix4::transformPoint(m, {0.0, 0.0, 1.0}).normalized() * kDistance;
    camera->setMode(CameraMode::lookAt);
    camera->setProjection(CameraProjection::perspective);
    camera->setEye(d);
    camera->setTarget({0.0, 0.0, 0.0});
    camera->setDistance(kDistance);
    camera->setRoll(0.0);
}
