// The fragmentation commands: which objects are cut, the fragments' names, places, materials and
// numbers, the flags left on the objects, removal with inactive settings, and an abort that leaves
// no fragment behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "core/matrix4.h"
#include "exchange/lumi_object_manager.h"
#include "materials/material_x.h"
#include "objects/object_p.h"
#include "objects/primitive_settings.h"
#include "scene/default_scene.h"
#include "scene/progress.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/exchange/object_command_doubles.h"
#include "tests/support/started_program.h"
#include "tests/support/swapped_service.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_fragments_test {

constexpr uint32_t kHadFragments = 0x80;

// One level of two slices: a cube falls into three pieces.
FragmentationParams twoSlices() {
    FragmentationParams params;
    params.Enabled = true;
    for (size_t i = 0; i < params.levels.size(); ++i) {
        params.levels[i].Enabled = i == 0;
        params.levels[i].NumSlices = 2;
    }
    return params;
}

class FragmentsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
    }

    // A cube under a group null (objects directly under the Root are never cut).
    ObjectP* groupedCube(const char* name) {
        auto* group = new ObjectP(scene_.get(), (std::string(name) + " group").c_str());
        group->setPrimitiveType(kPrimitiveGroupNull);
        group->setParentByName(scene_->root()->name());
        auto* cube = new ObjectP(scene_.get(), name);
        cube->setPrimitiveType(kPrimitiveCube);
        cube->setPrimVal1(100);
        cube->setPrimVal2(100);
        cube->setPrimVal3(100);
        cube->setParentByName(group->name());
        if (scene_->findMaterial("Gold") == nullptr) new MaterialX(scene_.get(), "Gold");
        cube->setMaterialByName(0, "Gold", true);
        EXPECT_STREQ(cube->materialStack(0, true)->materialName(0), "Gold");
        return cube;
    }
    std::vector<Object*> fragmentsOf(Object* object) {
        std::vector<Object*> list;
        for (int i = 0; i < object->childCount(false); ++i) {
            auto* child = dynamic_cast<Object*>(object->child(i));
            if (child != nullptr && child->hasFlag(ObjectFlags::isFragment)) list.push_back(child);
        }
        return list;
    }

    object_command_test::ScriptedObjectCommands windows_;
    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

TEST_F(FragmentsTest, CutObjectsGetNumberedFragmentsUnderThemWithTheirMaterials) {
    ObjectP* cube = groupedCube("cube");
    auto* top = new ObjectP(scene_.get(), "top");
    top->setPrimitiveType(kPrimitiveCube);
    top->setParentByName(scene_->root()->name());
    FragmentationParams params = twoSlices();
    const int undoBefore = scene_->undoHistory()->position();

    EXPECT_TRUE(manager_.makeFragments({cube, top}, true, params, true));
    EXPECT_EQ(scene_->undoHistory()->position(), undoBefore + 1);
    const std::vector<Object*> pieces = fragmentsOf(cube);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(cube->fragmentCount(), 3);
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        auto* piece = dynamic_cast<ObjectP*>(pieces[i]);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(std::string(piece->name()), "Fragment." + std::to_string(i + 1));
        EXPECT_EQ(piece->primitiveType(), 0);
        EXPECT_EQ(piece->fragmentIndex(), static_cast<int>(i));
        EXPECT_EQ(piece->parent(), cube);
        EXPECT_STREQ(piece->materialStack(0, true)->materialName(0), "Gold");
        EXPECT_FALSE(piece->hasChangeBits(0x40));
        ASSERT_NE(piece->geometryAt(kQualityPreview, nullptr), nullptr);
        EXPECT_GT(piece->geometryAt(kQualityPreview, nullptr)->vertexCount(), 0);
    }
    // The fragmented object is selected with its fragments; the top-level one is left whole but
    // flagged like every handled object.
    EXPECT_TRUE(cube->hasFlag(ObjectFlags::hasFragments));
    EXPECT_FALSE(cube->hasFlag(kHadFragments));
    EXPECT_TRUE(fragmentsOf(top).empty());
    EXPECT_TRUE(top->hasFlag(ObjectFlags::hasFragments));

    // Cutting again replaces the fragments and remembers that there were some.
    EXPECT_TRUE(manager_.makeFragments({cube}, true, params, false));
    EXPECT_EQ(fragmentsOf(cube).size(), 3u);
    EXPECT_TRUE(cube->hasFlag(kHadFragments));
    EXPECT_NE(scene_->findObject("Fragment.1"), nullptr);
    EXPECT_EQ(scene_->findObject("Fragment.4"), nullptr);

    // Inactive settings remove them all.
    params.Enabled = false;
    EXPECT_TRUE(manager_.makeFragments({cube}, false, params, false));
    EXPECT_TRUE(fragmentsOf(cube).empty());
    EXPECT_FALSE(cube->hasFlag(ObjectFlags::hasFragments));
    EXPECT_EQ(scene_->findObject("Fragment.1"), nullptr);
}

TEST_F(FragmentsTest, FragmentNumbersStartAtTheFreeVariantOfFragmentOne) {
    struct Case {
        const char* existing;
        const char* firstMade;
    } cases[] = {
        {"Fragment.7", "Fragment.1"},  // a stray number leaves 1 free
        {"Fragment.1", "Fragment.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        SetUp();
        new ObjectP(scene_.get(), c.existing);
        ObjectP* cube = groupedCube("cube");
        FragmentationParams params = twoSlices();
        ASSERT_TRUE(manager_.makeFragments({cube}, true, params, false));
        const std::vector<Object*> pieces = fragmentsOf(cube);
        ASSERT_EQ(pieces.size(), 3u);
        EXPECT_STREQ(pieces[0]->name(), c.firstMade);
        // No piece took the name that was there.
        for (Object* piece : pieces)
            EXPECT_STRNE(piece->name(), c.existing);
    }
}

TEST_F(FragmentsTest, AnAbortStopsBeforeTheNextObjectAndIsReported) {
    // The program's progress watcher (its Escape key) stops the cutting: this one lets the first
    // object through and stops before the second.
    struct StopSecond : ProgressWatcher {
        void progressed(int, int) override {
            if (++polls > 1) setProgressAbort(true, 0);
        }
        int polls = 0;
    } stopSecond;
    ff_test::SwappedService<ProgressWatcher> watcher(progressWatcher, setProgressWatcher,
                                                     &stopSecond);
    ObjectP* first = groupedCube("first");
    ObjectP* second = groupedCube("second");
    FragmentationParams params = twoSlices();
    EXPECT_FALSE(manager_.makeFragments({first, second}, true, params, false));
    EXPECT_EQ(fragmentsOf(first).size(), 3u);
    EXPECT_TRUE(fragmentsOf(second).empty());
    // The flag is down again for the next long operation.
    EXPECT_FALSE(reportProgress(0, 1));
}

TEST_F(FragmentsTest, TheDialogSelectsTheObjectsAgainOnlyWhenAccepted) {
    ObjectP* cube = groupedCube("cube");
    FragmentationParams params;
    struct Case {
        bool (*dialog)(const char*, FragmentationParams&);
        int result;
        int selected;
    } cases[] = {
        {nullptr, 1, 0},
        {[](const char*, FragmentationParams&) { return false; }, 1, 0},
        {[](const char* title, FragmentationParams& p) {
             p.GlobLoc = 2;
             return std::string(title) == "Fragmentation Options";
         },
         0, 1},
    };
    for (const Case& c : cases) {
        scene_->clearSelection(true);
        windows_.fragmentation = c.dialog;
        const int undoBefore = scene_->undoHistory()->position();
        EXPECT_EQ(manager_.showFractureDialog({cube}, params), c.result);
        EXPECT_EQ(scene_->undoHistory()->position(), undoBefore + 1);
        EXPECT_EQ(scene_->selectionCount(), c.selected);
    }
    EXPECT_EQ(params.GlobLoc, 2);
}

TEST_F(FragmentsTest, ObjectsAreCutAgainWithTheirTracksSettings) {
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return scene_.get(); });
    manager_.setTrackManager(&tracks);
    // The track hangs the cube under its node, off the Root.
    ObjectP* cube = groupedCube("cube");
    cube->setParentByName(scene_->root()->name());
    std::vector<SceneMember*> members{cube};
    AnimTrack* track = tracks.newTrack("Object Track.1", members, AnimTrack::kObjectTrack, true,
                                       false, true, true, -1);
    ASSERT_NE(track, nullptr);
    EXPECT_NE(cube->parent(), scene_->root());
    ASSERT_EQ(tracks.trackOfObject(cube), track);
    ASSERT_NE(track->segmentAt(0), nullptr);
    track->setFragmentationOfAllSegments(twoSlices());

    EXPECT_TRUE(manager_.rebuildFragments({cube}, false));
    EXPECT_EQ(fragmentsOf(cube).size(), 3u);
    EXPECT_TRUE(cube->hasFlag(ObjectFlags::hasFragments));
    // The fragments are animated by their object's track.
    for (Object* piece : fragmentsOf(cube))
        EXPECT_EQ(tracks.trackOfObject(piece), track) << piece->name();

    // A changed object of a fragmenting track is cut again by the creation tail.
    cube->addDirtyBits(0x40);
    EXPECT_EQ(manager_.finishObjectCreation(true, true), 0);
    EXPECT_FALSE(cube->hasChangeBits(0x40));
    EXPECT_EQ(fragmentsOf(cube).size(), 3u);

    // An empty list means every fragmented object; switched off, the fragments go.
    FragmentationParams off = twoSlices();
    off.Enabled = false;
    track->setFragmentationOfAllSegments(off);
    EXPECT_TRUE(manager_.rebuildFragments({}, false));
    EXPECT_TRUE(fragmentsOf(cube).empty());
    EXPECT_FALSE(cube->hasFlag(ObjectFlags::hasFragments));
    EXPECT_FALSE(manager_.rebuildFragments({}, false));
    manager_.setTrackManager(nullptr);
}

// The track manager cuts and duplicates through the program's object manager; an empty list
// there names no object, so nothing is touched (the manager's own empty list means them all).
TEST_F(FragmentsTest, TheTrackManagerCutsAndDuplicatesThroughTheProgramsManager) {
    LumiObjectManager* kept = objectManager();
    setObjectManager(&manager_);
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return scene_.get(); });
    manager_.setTrackManager(&tracks);
    ObjectP* cube = groupedCube("cube");
    cube->setParentByName(scene_->root()->name());
    std::vector<SceneMember*> members{cube};
    AnimTrack* track = tracks.newTrack("Object Track.1", members, AnimTrack::kObjectTrack, true,
                                       false, true, true, -1);
    ASSERT_NE(track, nullptr);
    track->setFragmentationOfAllSegments(twoSlices());

    TimelineObjectEditor* editor = timelineObjectEditor();
    ASSERT_NE(editor, nullptr);
    std::vector<Object*> copies;
    editor->duplicateObjects({cube}, copies);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_NE(copies[0], nullptr);
    EXPECT_EQ(copies[0]->scene(), scene_.get());
    EXPECT_STREQ(copies[0]->name(), "cube.1");

    editor->rebuildFragments({cube});
    EXPECT_EQ(fragmentsOf(cube).size(), 3u);
    // Switched off, an empty list leaves the fragments where a listed object loses them.
    FragmentationParams off = twoSlices();
    off.Enabled = false;
    track->setFragmentationOfAllSegments(off);
    editor->rebuildFragments({});
    EXPECT_EQ(fragmentsOf(cube).size(), 3u);
    editor->rebuildFragments({cube});
    EXPECT_TRUE(fragmentsOf(cube).empty());
    manager_.setTrackManager(nullptr);
    setObjectManager(kept);
}

TEST_F(FragmentsTest, FragmentsMadeAgainStandWhereTheirObjectStandsInThePose) {
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return scene_.get(); });
    manager_.setTrackManager(&tracks);
    ObjectP* cube = groupedCube("cube");
    cube->setParentByName(scene_->root()->name());
    std::vector<SceneMember*> members{cube};
    AnimTrack* track = tracks.newTrack("Object Track.1", members, AnimTrack::kObjectTrack, true,
                                       false, true, true, -1);
    ASSERT_NE(track, nullptr);
    AnimTrackSegment* pose = track->segmentAt(0);
    ASSERT_NE(pose, nullptr);
    const auto cacheOf = [&](Object* object) {
        return AnimTrackSegment::findElementCache(pose->elementCaches(), object, nullptr);
    };
    ASSERT_NE(cacheOf(cube), nullptr);
    NodeTransform placed = cacheOf(cube)->startTransform();
    placed.setTranslate(10, 0, 0);
    cacheOf(cube)->setStartTransform(placed);
    FragmentationParams params = twoSlices();

    // Cut for the first time, the fragments keep the places they were added to the track with;
    // cut again, each is placed where the object stands in the pose, about its own pivot.
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again);
        EXPECT_TRUE(manager_.makeFragments({cube}, true, params, false));
        const std::vector<Object*> pieces = fragmentsOf(cube);
        ASSERT_EQ(pieces.size(), 3u);
        for (Object* piece : pieces) {
            const AnimElementCache* cache = cacheOf(piece);
            ASSERT_NE(cache, nullptr) << piece->name();
            const Vector3 move = cache->startTransform().translate();
            EXPECT_NEAR(move.x, again ? 10.0 : 0.0, 1e-9) << piece->name();
            EXPECT_NEAR(move.y, 0.0, 1e-9);
            EXPECT_NEAR(move.z, 0.0, 1e-9);
        }
    }
    manager_.setTrackManager(nullptr);
}

// A pose that places its elements itself (here it scatters them) places the pieces of a second
// cut as it placed those of the first: the new pieces take the old ones' names and element caches
// but none of their placements, and are not left together as the whole object.
TEST_F(FragmentsTest, PiecesCutAgainAreScatteredByThePoseAsBefore) {
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return scene_.get(); });
    manager_.setTrackManager(&tracks);
    ObjectP* cube = groupedCube("cube");
    cube->setParentByName(scene_->root()->name());
    std::vector<SceneMember*> members{cube};
    AnimTrack* track = tracks.newTrack("Object Track.1", members, AnimTrack::kObjectTrack, true,
                                       false, true, true, -1);
    ASSERT_NE(track, nullptr);
    auto* pose = dynamic_cast<AnimPose*>(track->segmentAt(0));
    ASSERT_NE(pose, nullptr);
    pose->poseSettings.randomizeDistance = 300;
    pose->poseSettings.randomizeSeed = 7;
    track->setFragmentationOfAllSegments(twoSlices());
    // Where each piece stands at the pose, and how far apart the farthest two stand.
    const auto places = [&] {
        tracks.updateAnimation(pose->startFrame(), true, 0, true);
        std::vector<Vector3> out;
        for (Object* piece : fragmentsOf(cube))
            out.push_back(Matrix4::transformPoint(piece->worldMatrix(), Vector3{0, 0, 0}));
        return out;
    };
    const auto spread = [](const std::vector<Vector3>& at) {
        double most = 0;
        for (const Vector3& a : at)
            for (const Vector3& b : at)
                most = std::max(most, (a - b).length());
        return most;
    };

    ASSERT_TRUE(manager_.rebuildFragments({cube}, false));
    const std::vector<Vector3> first = places();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_GT(spread(first), 100.0) << "the pose did not scatter the pieces";
    ASSERT_TRUE(manager_.rebuildFragments({cube}, false));
    const std::vector<Vector3> again = places();
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR((again[i] - first[i]).length(), 0.0, 1e-6) << "piece " << i;
    manager_.setTrackManager(nullptr);
}

}  // namespace lumi_object_manager_fragments_test
