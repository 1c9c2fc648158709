/*
 * Checks how a camera's settings travel through a CameraState record. The record has a view part
 * (eye, target, distance, tumbles, roll and aux values) and a lens part (mode, projection, lens
 * type, aperture and ortho width), and the tests move them together or apart. A camera is first
 * given unusual values, then stored, loaded or applied, and the result is compared with a snapshot
 * or with known defaults. The focal length is not restored on these trips, and a light uses the
 * record's distance for its own range.
 */
#include "scene/camera_state.h"

#include <gtest/gtest.h>

#include "scene/camera_x.h"
#include "scene/light_x.h"
#include "scene/scene_x.h"

namespace camera_state_test {

// A camera whose every transferable setting differs from the defaults.
void makeUnusual(Camera& camera) {
    camera.setMode(CameraMode::handheld);
    camera.setProjection(CameraProjection::orthographic);
    camera.setLensType("6");
    camera.setAperture(24.0);
    camera.setOrthoWidth(77.0);
    camera.setLens(135.0);
    camera.setEye({1.0, 2.0, 3.0});
    camera.setTarget({4.0, 5.0, 6.0});
    camera.setDistance(12.0);
    camera.setTumbleLeftRight(10.0);
    camera.setTumbleUpDown(20.0);
    camera.setRoll(30.0);
    camera.setAuxFlag(1);
    camera.setAuxValue1(0.5);
    camera.setAuxValue2(0.25);
}

// Snapshot of the lens side of a camera, taken before and after an operation to prove that nothing
// in it moved. It includes the focal length, so a load that touched it by accident would show up
// too.
struct Lens {
    CameraMode mode;
    CameraProjection projection;
    std::string lensType;
    double aperture;
    double orthoWidth;
    double lens;

    static Lens of(const Camera& camera) {
        char text[8];
        camera.lensType(text, sizeof text);
        return {camera.mode(),     camera.projection(), text,
                camera.aperture(), camera.orthoWidth(), camera.lens()};
    }
    // Compares the doubles exactly, which works because the values are copied and never
    // recomputed.
    bool operator==(const Lens&) const = default;
};

class CameraStateTest : public ::testing::Test {
  protected:
    SceneX scene;
};

TEST_F(CameraStateTest, DefaultRecordWithoutLensResetsOnlyTheView) {
    CameraX camera(&scene, "cam");
    makeUnusual(camera);
    const Lens before = Lens::of(camera);

    // An untouched record is not empty: it holds a default view, with the eye and the distance at
    // 100, and loading it overwrites the camera's view with that.
    CameraState state;
    camera.loadState(state, false);
    EXPECT_EQ(camera.eye(), (Vector3{0.0, 0.0, 100.0}));
    EXPECT_EQ(camera.target(), (Vector3{0.0, 0.0, 0.0}));
    EXPECT_EQ(camera.distance(), 100.0);
    EXPECT_EQ(camera.tumbleLeftRight(), 0.0);
    EXPECT_EQ(camera.tumbleUpDown(), 0.0);
    EXPECT_EQ(camera.roll(), 0.0);
    EXPECT_EQ(camera.auxFlag(), 0);
    EXPECT_EQ(Lens::of(camera), before);
}

// An animation pose read from a file holds the view part alone: applied whole, it places an
// orbiting camera and leaves it orbiting.
TEST_F(CameraStateTest, ARecordWhoseLensWasNeverTakenLeavesTheCamerasLens) {
    CameraX camera(&scene, "cam");
    makeUnusual(camera);
    const Lens before = Lens::of(camera);
    CameraState state;
    // Writing a field by hand does not count as taking the lens part, so the record still has no
    // lens to give.
    state.distance = 40.0;
    state.applyToCamera(camera);
    EXPECT_EQ(camera.distance(), 40.0);
    EXPECT_EQ(Lens::of(camera), before);
    // Asking for the lens with true changes nothing here, because the record has to have taken one
    // from a camera first.
    camera.loadState(state, true);
    EXPECT_EQ(Lens::of(camera), before);
    // Once taken from a camera, the lens part goes along; a view-part copy does not take it.
    CameraState taken;
    taken.fromCamera(camera);
    CameraState viewOnly;
    viewOnly.assign(taken);
    CameraX other(&scene, "other");
    const Lens own = Lens::of(other);
    viewOnly.applyToCamera(other);
    EXPECT_EQ(Lens::of(other), own);
    taken.applyToCamera(other);
    EXPECT_EQ(other.mode(), CameraMode::handheld);
}

TEST_F(CameraStateTest, StoreAndLoadWithLensRestoreEverythingButTheFocalLength) {
    CameraX camera(&scene, "cam");
    makeUnusual(camera);
    CameraState state;
    camera.storeState(state, true);

    CameraX other(&scene, "other");
    // 20 differs from both the default 50 and the source's 135, so finding 20 afterwards rules out
    // a reset as well as a copy.
    other.setLens(20.0);
    other.loadState(state, true);
    EXPECT_EQ(other.mode(), CameraMode::handheld);
    EXPECT_EQ(other.projection(), CameraProjection::orthographic);
    EXPECT_EQ(other.aperture(), 24.0);
    EXPECT_EQ(other.orthoWidth(), 77.0);
    EXPECT_EQ(other.eye(), (Vector3{1.0, 2.0, 3.0}));
    EXPECT_EQ(other.target(), (Vector3{4.0, 5.0, 6.0}));
    EXPECT_EQ(other.distance(), 12.0);
    EXPECT_EQ(other.roll(), 30.0);
    EXPECT_EQ(other.auxValue2(), 0.25);
    EXPECT_EQ(other.lens(), 20.0);
    char text[8];
    other.lensType(text, sizeof text);
    EXPECT_STREQ(text, "6");

    // The same through the record's own operations.
    CameraState again;
    again.fromCamera(other);
    CameraX third(&scene, "third");
    again.applyToCamera(third);
    EXPECT_EQ(Lens::of(third).aperture, 24.0);
    EXPECT_EQ(third.tumbleUpDown(), 20.0);
}

TEST_F(CameraStateTest, AssignCopiesOnlyTheViewPart) {
    CameraX camera(&scene, "cam");
    makeUnusual(camera);
    CameraState source;
    source.fromCamera(camera);
    CameraState target;
    target.assign(source);
    // Transform mode and aperture 35 are what a fresh record holds; the source has handheld and
    // 24, so these two lines show that its lens part stayed behind.
    EXPECT_EQ(target.mode, CameraMode::transform);
    EXPECT_EQ(target.aperture, 35.0);
    EXPECT_EQ(target.eye, (Vector3{1.0, 2.0, 3.0}));
    EXPECT_EQ(target.roll, 30.0);
    EXPECT_EQ(target.auxValue1, 0.5);
}

TEST_F(CameraStateTest, LensPartMovesAloneAndARefusedApertureKeepsTheCamera) {
    CameraX camera(&scene, "cam");
    makeUnusual(camera);
    CameraState state;
    state.fromCameraLens(camera);
    EXPECT_EQ(state.eye, (Vector3{0.0, 0.0, 100.0}));  // the view part was not taken

    // The camera refuses an aperture of 0 and keeps its 35, while the ortho width of 77 from the
    // same record still arrives. One bad value does not stop the rest.
    state.aperture = 0.0;
    CameraX other(&scene, "other");
    state.applyLensToCamera(other);
    EXPECT_EQ(other.aperture(), 35.0);
    EXPECT_EQ(other.orthoWidth(), 77.0);
    EXPECT_EQ(other.eye(), (Vector3{0.0, 0.0, 100.0}));
}

TEST_F(CameraStateTest, ALightCarriesItsRangeAsItsDistance) {
    LightX light(&scene, "lamp");
    light.setDistance(250.0);
    CameraState state;
    light.storeState(state, false);
    EXPECT_EQ(state.distance, 250.0);
    state.distance = 75.0;
    light.loadState(state, false);
    EXPECT_EQ(light.distance(), 75.0);
}

}  // namespace camera_state_test
