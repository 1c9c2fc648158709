// A session of timeline commands on a small scene, saved and compared with a golden scene file:
// a new track for two objects, a preset laid on it, a segment deleted and the sequence repaired,
// a text block's characters put into the track, segments moved and copied, a pivot re-centred,
// an object reparented, a fragmentation preset applied, then saved. Set FF_UPDATE_GOLDEN=1 to
// write the golden file after a change on purpose.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "anim/anim_globals.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "core/alert_message.h"
#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "scene/camera_x.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"
#include "tests/support/text_scene.h"
#include "tests/text/text_fixture.h"
#include "tests/timeline/timeline_service_doubles.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace scripted_session_test {

const std::string kGolden = std::string(FF_TEST_DATA_DIR) + "/timeline/scripted_session.vlscene";

constexpr char kPreset[] =
    " animVersion \"5.0\"\n lensType \"3\"\nend CameraX\n\nend AnimGlobals\n\n name \"T\"\n "
    "begin AnimPose\n  frameStart 0.0\n  frameEnd 9.0\n  description \"in\"\n end AnimPose\n "
    "begin AnimPose\n  frameStart 20.0\n  frameEnd 29.0\n  description \"out\"\n end "
    "AnimPose\nend AnimTrack\n\n";

void quiet(const char*, vlWindow*) {}
int firstButton(const char*, const char* const*, int) {
    return 0;
}

// Fixed seeds, so that no recompute takes the clock's.
void seed(AnimTrack& track) {
    for (AnimTrackSegment* segment : track.segments()) {
        if (auto* t = dynamic_cast<AnimTransition*>(segment)) t->sequence.launchSeed = 11;
        if (auto* p = dynamic_cast<AnimPose*>(segment)) {
            p->poseSettings.shuffleSeed = 12;
            p->poseSettings.distributeSeed = 13;
            p->poseSettings.randomizeSeed = 14;
        }
    }
}

class ScriptedSession : public scene_files::WithSceneFiles<> {};

TEST_F(ScriptedSession, SavedSceneMatchesTheGoldenFile) {
    // The whole program, as a user's session has it (new objects take the default material),
    // whichever tests ran before in this process.
    started_program::start();
    setAlertMessageHandler(quiet);
    timeline_test::ScriptedUserInterface ui;
    ui.ask = firstButton;
    SceneX scene;
    LumiTrackManager manager;
    LumiMultiTrackControl control;
    manager.setSceneSource([&scene] { return &scene; });
    manager.setTimelineControl(&control);
    new CameraX(&scene, "cam");
    auto* a = new ObjectP(&scene, "a");
    auto* b = new ObjectP(&scene, "b");
    a->localTransform().setTranslate(-20, 0, 0);
    b->localTransform().setTranslate(20, 0, 0);

    // A new track of the two objects with its first pose.
    std::vector<SceneMember*> members = {a, b};
    AnimTrack* track = manager.newTrack("Object Track.1", members, AnimTrack::kObjectTrack, true,
                                        true, true, true, -1);
    ASSERT_NE(track, nullptr);
    seed(*track);
    // The preset from frame 40: poses 40-49 and 60-69.
    const std::string preset = path("preset");
    std::ofstream(preset, std::ios::binary) << kPreset;
    scene.clearSelection(false);
    manager.setSceneCurrentFrame(40);
    ASSERT_EQ(manager.applyAnimationPreset("", "", preset), 0);
    seed(*track);
    // Deleting the first preset pose: the sequence is repaired with a transition.
    LumiTrackControl* row = control.row(0);
    ASSERT_EQ(row->barCount(), 3);
    row->selectAllBars(false);
    row->segmentControl(1)->select(true);
    ASSERT_EQ(manager.deleteSelectedSegments(true), 0);
    seed(*track);
    manager.recomputeTrack(track, -1);
    manager.updateAnimation(45, true, 0, true);
    EXPECT_TRUE(manager.rowsMatchTracks());

    // A text block "Hi" whose characters join the track, their poses rebased on the first one.
    text_fixture::InstalledFonts fonts(text_fixture::dejaVuFaces());
    auto* block = new TextBlock(&scene, "Hi Block");
    block->setOfficialName("Hi");
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    for (char16_t c : std::u16string(u"Hi"))
        block->insertChar(block->charCount(), static_cast<uint16_t>(c), attr, false);
    text_scene::layoutAfresh(*block, block->maxWidth());
    loadTextBlockFonts(*block);
    ASSERT_EQ(buildCharacterObjects(*block, *block, nullptr, CharacterBuildOptions()), 0);
    std::vector<ObjectX*> built;
    collectCharObjects(*block, built);
    ASSERT_EQ(built.size(), 2u);
    const std::vector<Object*> characters(built.begin(), built.end());
    // The text joins the selected object's track.
    scene.clearSelection(false);
    scene.addToSelection(a, false, false, false);
    const int textTrack = manager.trackForTextBlock(-1, false, nullptr);
    ASSERT_EQ(textTrack, 0);
    ASSERT_EQ(manager.addObjectsToTrack(textTrack, characters, b, true, false), 0);
    const auto poses = manager.snapshotTextPoses(characters.front());
    ASSERT_EQ(manager.rebaseTextPoses(characters, poses, true), 0);
    ASSERT_EQ(manager.refreshTextGroups(block), 0);
    seed(*track);

    // The last pose dragged ten frames right, then copied twenty frames further on.
    control.setGeometry(0, 1.0);
    row->selectAllBars(false);
    LumiTrackSegmentControl* last = row->segmentControl(row->barCount() - 1);
    manager.beginSegmentDrag(1000, last, 3, false);
    manager.dragSegments(1010, last, false);
    manager.endSegmentDrag(last, false);
    last = row->segmentControl(row->barCount() - 1);
    manager.beginSegmentDrag(1000, last, 3, false, true);
    manager.dragSegments(1020, last, false);
    ASSERT_FALSE(last->drag.blocked);
    ASSERT_EQ(manager.copySegmentToSpan(row, last, true), 0);
    seed(*track);

    // The first object's pivot to its centre, the second under a holder, a fragmentation preset.
    scene.clearSelection(false);
    scene.addToSelection(a, false, false, false);
    ASSERT_EQ(manager.recenterSelectedPivots(), 0);
    auto* holder = new ObjectP(&scene, "holder");
    holder->localTransform().setTranslate(0, 5, 0);
    ASSERT_EQ(manager.reparentAnimatedObject(holder, b), 0);
    manager.setPresetRoot(path("Animator Presets"));
    row->selectAllBars(false);
    row->segmentControl(0)->select(true);
    track->segmentAt(0)->fragmentation().Style = 3;
    ASSERT_EQ(manager.saveFragmentationPreset(row, "Shards"), 0);
    track->segmentAt(0)->fragmentation().Style = 1;
    manager.applyFragmentationPreset(row, "Shards", false);
    seed(*track);
    manager.recomputeTrack(track, -1);
    manager.updateAnimation(45, true, 0, true);
    EXPECT_TRUE(manager.rowsMatchTracks());

    const std::string out = path("session.vlscene");
    scene.setWriteAll(true);
    ASSERT_EQ(writeSceneFile(out.c_str(), &scene), 0);
    if (std::getenv("FF_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(std::filesystem::path(kGolden).parent_path());
        std::filesystem::copy_file(out, kGolden, std::filesystem::copy_options::overwrite_existing);
    }
    const std::string golden = readAll(kGolden);
    ASSERT_FALSE(golden.empty()) << kGolden << " is missing";
    EXPECT_TRUE(readAll(out) == golden) << "differs from " << kGolden << "; see " << out;
    setAlertMessageHandler(nullptr);
}

}  // namespace scripted_session_test
