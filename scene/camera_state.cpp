/*
 * Copies settings between cameras and plain records in two halves, each usable alone; a full
 * transfer is the view half followed by the lens half. Both halves carry the aux values, so either
 * one brings them across by itself. Taking the lens half marks the record, and applying that half
 * does nothing until the mark is set.
 */
#include "scene/camera_state.h"

void CameraPlacement::capturePlacement(const Camera& camera) {
    eye = camera.eye();
    target = camera.target();
    distance = camera.distance();
    tumbleLeftRight = camera.tumbleLeftRight();
    tumbleUpDown = camera.tumbleUpDown();
    roll = camera.roll();
}

void CameraPlacement::applyPlacement(Camera& camera) const {
    camera.setEye(eye);
    camera.setTarget(target);
    camera.setDistance(distance);
    camera.setTumbleLeftRight(tumbleLeftRight);
    camera.setTumbleUpDown(tumbleUpDown);
    camera.setRoll(roll);
}

// The cast to the base copies the placement fields alone. lensTaken and the lens fields keep what
// this record had, which is how this differs from operator=.
CameraState& CameraState::assign(const CameraState& other) {
    static_cast<CameraPlacement&>(*this) = other;
    auxFlag = other.auxFlag;
    auxValue1 = other.auxValue1;
    auxValue2 = other.auxValue2;
    return *this;
}

void CameraState::fromCamera(const Camera& camera) {
    fromCameraView(camera);
    fromCameraLens(camera);
}

// With no lens part taken, the second call returns at once; the aux values have reached the camera
// through the first.
void CameraState::applyToCamera(Camera& camera) const {
    applyViewToCamera(camera);
    applyLensToCamera(camera);
}

void CameraState::fromCameraView(const Camera& camera) {
    capturePlacement(camera);
    auxFlag = camera.auxFlag();
    auxValue1 = camera.auxValue1();
    auxValue2 = camera.auxValue2();
}

void CameraState::applyViewToCamera(Camera& camera) const {
    applyPlacement(camera);
    camera.setAuxFlag(auxFlag);
    camera.setAuxValue1(auxValue1);
    camera.setAuxValue2(auxValue2);
}

void CameraState::fromCameraLens(const Camera& camera) {
    lensTaken = true;
    mode = camera.mode();
    projection = camera.projection();
    camera.lensType(lensType, sizeof lensType);
    aperture = camera.aperture();
    orthoWidth = camera.orthoWidth();
    auxFlag = camera.auxFlag();
    auxValue1 = camera.auxValue1();
    auxValue2 = camera.auxValue2();
}

void CameraState::applyLensToCamera(Camera& camera) const {
    if (!lensTaken) return;
    camera.setMode(mode);
    camera.setProjection(projection);
    // The record's text is terminated however it was filled.
    char text[sizeof lensType + 1] = {};
    // Copies up to 8 characters into a zeroed buffer of 9, so the last byte stays 0 even when the
    // record's 8 bytes hold no terminator; "3" copies one character.
    for (size_t i = 0; i < sizeof lensType && lensType[i] != 0; ++i)
        text[i] = lensType[i];
    camera.setLensType(text);
    camera.setAperture(aperture);
    camera.setOrthoWidth(orthoWidth);
    camera.setAuxFlag(auxFlag);
    camera.setAuxValue1(auxValue1);
    camera.setAuxValue2(auxValue2);
}
