// The scene's tracks as the scene renderer's animation: a renderer asked for a frame shows the
// scene as it stands at that frame, and moving for a render's passes leaves the saved settings.

#include "anim/track_scene_animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "anim/anim_globals.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "objects/object_p.h"
#include "render/images/raster_image.h"
#include "render/output/frame_render_driver.h"
#include "render/output/scene_renderer.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"

namespace track_scene_animation_test {

// The default scene with three primitives under a null, scattered by the first pose (frames
// 0..29), flying in over 30..59 and set in a row by the last pose (60..89).
std::unique_ptr<SceneX> animatedScene() {
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", false));
    ObjectP* node = ObjectP::createNullObject(scene.get(), "Logo", 0);
    ObjectP* title = ObjectP::createNullObject(scene.get(), "Title", 0);
    std::vector<Object*> objects = {title};
    const char* names[] = {"A", "B", "C"};
    for (int k = 0; k < 3; ++k) {
        ObjectP* o = k == 1 ? ObjectP::createCube(scene.get(), names[k], 20, 30, 10)
                            : ObjectP::createSphere(scene.get(), names[k], 12);
        o->setParentByName("Title");
        o->localTransform().setTranslate(30.0 * k - 30.0, 0, 0);
        objects.push_back(o);
    }
    auto* track = new AnimTrack(scene.get(), "Logo_AnimTrack", AnimTrack::kObjectTrack);
    track->setTrackNode(node->nameHandle());
    track->setMembers(objects);
    AnimTrackSegment* first = nullptr;
    AnimTrackSegment* moving = nullptr;
    AnimTrackSegment* last = nullptr;
    EXPECT_GE(track->insertSegmentForObjects(objects, 0, 0, 29, &first, nullptr), 0);
    EXPECT_GE(track->insertSegmentForObjects(objects, 0, 60, 89, &last, nullptr), 0);
    EXPECT_GE(track->insertSegmentForObjects(objects, 1, 30, 59, &moving, nullptr), 0);
    if (auto* from = dynamic_cast<AnimPose*>(track->segmentAt(0))) {
        from->poseSettings.randomizeDistance = 60;
        from->poseSettings.randomizeSeed = 4242;
        from->setDirty(true);
    }
    return scene;
}

// Every track recomputed and evaluated at the frame by hand.
void evaluateTracks(SceneX& scene, double frame) {
    for (int i = 0; i < scene.animTrackCount(); ++i) {
        auto* track = dynamic_cast<AnimTrack*>(scene.animTrack(i));
        ASSERT_NE(track, nullptr);
        track->recompute(-1);
        track->evaluate(frame, false, false, false, false);
    }
}

// An animation that stands still at one frame: the scene is rendered as it was left.
class StillAnimation : public SceneAnimation {
  public:
    explicit StillAnimation(double frame) : frame_(frame) {}
    double currentFrame(Scene&) override { return frame_; }
    void setCurrentFrame(Scene&, double) override {}
    void updateAnimation(Scene&, double) override {}
    bool snapshotMoved(Scene&) override { return false; }

  private:
    double frame_;
};

std::vector<float> pixels(LumiSceneRenderer& renderer, SceneX& scene) {
    renderer.renderView().outputWidth = 48;
    renderer.renderView().outputHeight = 32;
    FrameRenderResult result = renderCurrentFrame(renderer, scene, "test", 1);
    std::vector<float> out;
    if (result.image == nullptr) return out;
    const RasterImage& image = *result.image;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            float rgba[4];
            image.getPixel(x, y, rgba);
            out.insert(out.end(), rgba, rgba + 4);
        }
    }
    return out;
}

TEST(TrackSceneAnimation, ARendererAskedForAFrameRendersTheSceneAtThatFrame) {
    started_program::start();
    ASSERT_NE(sceneAnimation(), nullptr);
    std::vector<float> previous;
    for (double frame : {10.0, 45.0, 75.0}) {
        SCOPED_TRACE(frame);
        // Asked through the program's animation: the scene stands at frame 0 until rendered.
        std::unique_ptr<SceneX> asked = animatedScene();
        sceneAnimation()->setCurrentFrame(*asked, frame);
        LumiSceneRenderer renderer;
        const std::vector<float> rendered = pixels(renderer, *asked);
        ASSERT_FALSE(rendered.empty());

        // Evaluated to the frame by hand and rendered as it stands.
        std::unique_ptr<SceneX> evaluated = animatedScene();
        evaluateTracks(*evaluated, frame);
        StillAnimation still(frame);
        LumiSceneRenderer plain;
        plain.setAnimation(&still);
        EXPECT_EQ(rendered, pixels(plain, *evaluated));

        // The frames show different placements.
        EXPECT_NE(rendered, previous);
        previous = rendered;
    }
}

TEST(TrackSceneAnimation, MovingForPassesKeepsTheSavedFrameAndNotesMoves) {
    started_program::start();
    std::unique_ptr<SceneX> scene = animatedScene();
    TrackSceneAnimation animation;
    auto* globals = dynamic_cast<AnimGlobals*>(scene->animGlobals());
    ASSERT_NE(globals, nullptr);
    EXPECT_EQ(animation.currentFrame(*scene), 0.0);
    // The same frame again changes nothing that would be saved.
    animation.setCurrentFrame(*scene, 0.0);
    EXPECT_FALSE(globals->isChanged());

    animation.updateAnimation(*scene, 5.0);
    EXPECT_FALSE(animation.snapshotMoved(*scene));  // the first note
    animation.updateAnimation(*scene, 10.0);        // the same pose: nothing moves
    EXPECT_FALSE(animation.snapshotMoved(*scene));
    animation.updateAnimation(*scene, 45.0);
    EXPECT_TRUE(animation.snapshotMoved(*scene));
    EXPECT_EQ(animation.currentFrame(*scene), 0.0);
    EXPECT_FALSE(globals->isChanged());

    animation.setCurrentFrame(*scene, 45.0);
    EXPECT_EQ(animation.currentFrame(*scene), 45.0);
    EXPECT_TRUE(globals->isChanged());
}

}  // namespace track_scene_animation_test
