/*
 * Checks three manager operations that change the scene: turning on set mode, switching
 * simulation, and importing objects from another scene. Set mode has to end with one track named
 * for the set, made new or taken from a track already there. The import tests compare the order of
 * the scene's object list before and after, on success and on failure.
 */
#include <string>

#include <gtest/gtest.h>

#include "materials/material_x.h"
#include "tests/scene/scene_test_members.h"
#include "tests/timeline/timeline_test_support.h"

namespace set_mode_test {

using timeline_test::ManagerScene;
using timeline_test::TimelineScene;

TEST(SetMode, MakesTheObjectsSetOrNamesTheFirstTrackAfterIt) {
    struct Case {
        double fps;
        int frameEnd;
        // The end frame is inclusive: 30 frames per second gives 0 to 29, while a scene that ends
        // at frame 10 gives 0 to 10.
        int lastFrame;
    };
    // One second of frames, or the whole range when it is shorter.
    for (const Case& c : {Case{30, 100, 29}, Case{25, 100, 24}, Case{30, 10, 10}}) {
        ManagerScene m;
        m.manager.setSceneFramesPerSecond(c.fps);
        m.manager.setSceneFrameEnd(c.frameEnd);
        m.manager.setSetMode(true);
        EXPECT_TRUE(m.manager.setMode());
        AnimTrack* t = m.manager.sceneTrackAt(0);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->name(), "Objects_AnimTrack");
        ASSERT_NE(t->node(), nullptr);
        EXPECT_STREQ(t->node()->name(), "Objects");
        ASSERT_EQ(t->segmentCount(), 1);
        EXPECT_EQ(t->segmentAt(0)->startFrame(), 0);
        EXPECT_EQ(t->segmentAt(0)->endFrame(), c.lastFrame);
        EXPECT_EQ(t->segmentAt(0)->elementCaches().size(), 1u);
    }
    // With an object track already there no second one is made: the track takes the set's name and
    // keeps its node.
    ManagerScene m;
    AnimTrack* first = m.addTrack("Logo", AnimTrack::kObjectTrack);
    SceneMember* node = first->node();
    m.manager.setSetMode(true);
    EXPECT_EQ(m.manager.sceneTrackAt(0), first);
    EXPECT_STREQ(first->name(), "Objects_AnimTrack");
    EXPECT_EQ(first->node(), node);
    EXPECT_EQ(m.manager.sceneTracks().size(), 1u);
}

// A camera preset puts its track before the sets; every project load turns set mode on again, and
// the camera track taking the set's name would leave two tracks of one name.
TEST(SetMode, PassesOverTheCameraTrackThatStandsFirst) {
    for (bool withSet : {true, false}) {
        SCOPED_TRACE(withSet);
        ManagerScene m;
        AnimTrack* set = withSet ? m.addTrack("Objects", AnimTrack::kObjectTrack) : nullptr;
        AnimTrack* camera = m.addTrack("Camera Track", AnimTrack::kCameraTrack);
        // Detaching and inserting at -1 moves the camera track to the front, which puts the set at
        // index 1.
        m.scene.detachAnimTrack(camera->name());
        m.scene.insertAnimTrack(camera, -1);
        ASSERT_EQ(m.manager.sceneCameraTrack(), camera);
        m.manager.setSetMode(true);
        EXPECT_STREQ(camera->name(), "Camera Track_AnimTrack");
        EXPECT_STREQ(camera->node()->name(), "Camera Track");
        // Both cases end alike, with two tracks and the set second, whether it was there before or
        // had to be made behind the camera.
        EXPECT_EQ(m.manager.setTrackIndex(), 1);
        AnimTrack* objects = m.manager.sceneTrackAt(1);
        ASSERT_NE(objects, nullptr);
        if (withSet) {
            EXPECT_EQ(objects, set);
        }
        EXPECT_STREQ(objects->name(), "Objects_AnimTrack");
        ASSERT_NE(objects->node(), nullptr);
        EXPECT_STREQ(objects->node()->name(), "Objects");
        EXPECT_EQ(m.manager.sceneTracks().size(), 2u);
    }
}

TEST(SimulationOn, MarksTheFlagsOnlyWhenItChanges) {
    ManagerScene m;
    auto* flag = new scene_test_members::TestCluster(&m.scene, "Flag");
    ObjectP* plain = m.object("plain");
    // The bit has to be clear at the start, or finding it set later would prove nothing.
    const uint32_t flagBefore = flag->changeMask() & 32;
    ASSERT_EQ(flagBefore, 0u);
    // Setting the value it already has must leave the flag unmarked; only the switch below sets
    // bit 32, and not on a plain object.
    m.manager.setSimulationOn(m.manager.simulationOn());
    EXPECT_FALSE(flag->hasChangeBits(32));
    m.manager.setSimulationOn(!m.manager.simulationOn());
    EXPECT_TRUE(flag->hasChangeBits(32));
    EXPECT_FALSE(plain->hasChangeBits(32));
}

// Materials registered first, so that the copy brings them in.
struct Started {
    // Base classes are constructed in the order listed, so naming Started first in ImportScene
    // runs the registration before the main scene and the source scene exist.
    Started() { registerMaterialClasses(); }
};

// A source scene of three objects and a material; the main scene holds A, B, anchor, Z.
struct ImportScene : Started, TimelineScene {
    SceneX source;
    ObjectP* anchor = nullptr;
    ImportScene() {
        object("A");
        object("B");
        anchor = object("anchor");
        object("Z");
        for (const char* name : {"cap", "cap part", "cap rim"})
            new ObjectP(&source, name);
        new MaterialX(&source, "cap metal");
    }
    // Names in list order, which is what shows where the copies were inserted.
    std::string objectOrder() {
        std::string out;
        for (SceneMember* o : scene.memberList(SceneX::kObjectList))
            out += std::string(out.empty() ? "" : ",") + o->name();
        return out;
    }
};

TEST(ImportObjects, CopiesStandWhereTheAnchorStoodUnderTheFirst) {
    ImportScene m;
    EXPECT_EQ(m.manager.importObjects(&m.source, m.anchor, "cap"), 0);
    // The anchor stood at index 2; the three copies now take 2 to 4 in their source order and push
    // it to 5.
    EXPECT_EQ(m.objectOrder(), "A,B,cap,cap part,cap rim,anchor,Z");
    Object* cap = m.scene.findObject("cap");
    EXPECT_EQ(m.scene.findObject("cap part")->parent(), cap);
    EXPECT_EQ(m.scene.findObject("cap rim")->parent(), cap);
    EXPECT_NE(m.scene.findMember("cap metal"), nullptr);
    // Without an anchor the copies stay at the end.
    ImportScene n;
    EXPECT_EQ(n.manager.importObjects(&n.source, nullptr, "cap"), 0);
    EXPECT_EQ(n.objectOrder(), "A,B,anchor,Z,cap,cap part,cap rim");
}

TEST(ImportObjects, AFailedImportTakesBackEverythingItAdded) {
    ImportScene m;
    // Counted before the import, so that a material left behind by the failed call shows even
    // under another name.
    const int materials = m.scene.materialCount();
    // No object in the source is called "pole", which makes the import fail; the object list and
    // the materials must then be as they were.
    EXPECT_EQ(m.manager.importObjects(&m.source, m.anchor, "pole"), -1);
    EXPECT_EQ(TimelineScene::alert().rfind("A problem has occurred.", 0), 0u);
    EXPECT_EQ(m.objectOrder(), "A,B,anchor,Z");
    EXPECT_EQ(m.scene.materialCount(), materials);
    EXPECT_EQ(m.scene.findMember("cap metal"), nullptr);
}

}  // namespace set_mode_test
