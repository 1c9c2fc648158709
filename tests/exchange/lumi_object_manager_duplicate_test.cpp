// Duplicating a text: one selected character copies the whole text into a new text block whose
// characters have styles of their own and the source's placement moved by the offset; a source
// whose objects cannot pair up one to one is copied without reading past the shorter list.
// Duplicating other objects: a nested object is copied with its subtree in place, a set is not
// copied in set mode; deleting waits while the scene manager is busy.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "project/lumi_scene_manager.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/exchange/character_text.h"
#include "tests/exchange/object_command_doubles.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/text_scene.h"
#include "tests/timeline/timeline_service_doubles.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_manager.h"
#include "text/text_services.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_duplicate_test {

class DuplicateTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
    }

    TextBlock* makeText(const std::u16string& text, LumiTrackManager* tracks = nullptr) {
        CharacterBuildOptions options;
        options.tracks = tracks;
        return text_scene::makeCharacterText(*scene_, text, options);
    }
    std::vector<ObjectX*> objectsOf(const TextBlock& block) {
        std::vector<ObjectX*> out;
        collectCharObjects(block, out);
        return out;
    }

    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

TEST_F(DuplicateTextTest, OneCharacterCopiesTheWholeText) {
    TextBlock* source = makeText(u"Hey");
    const std::vector<ObjectX*> originals = objectsOf(*source);
    ASSERT_EQ(originals.size(), 3u);
    originals[1]->localTransform().setTranslate(1.0, 2.0, 3.0);
    scene_->select(originals[1], true);
    manager_.selectionChanged(false);

    const double offset[3] = {10.0, 20.0, 30.0};
    ASSERT_EQ(manager_.duplicateSelection(offset), 0);
    auto* copy = dynamic_cast<TextBlock*>(scene_->findTextBlockByOfficialName("TextBlock"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->officialName(), "TextBlock");
    EXPECT_EQ(copy->origin().x, source->origin().x + 10.0);
    EXPECT_EQ(copy->origin().z, source->origin().z);
    const std::vector<ObjectX*> copies = objectsOf(*copy);
    ASSERT_EQ(copies.size(), originals.size());
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(copies[i]->style(), originals[i]->style());
        EXPECT_NE(copies[i]->style(), nullptr);
    }
    const Vector3 moved = copies[1]->localTransform().translate();
    EXPECT_EQ(moved.x, 11.0);
    EXPECT_EQ(moved.y, 22.0);
    EXPECT_EQ(moved.z, 33.0);
    EXPECT_GT(scene_->selectionCount(), 0);
}

// With tracks, the copies join the track of the selected character and keep the source's
// placements moved by the offset after joining it.
TEST_F(DuplicateTextTest, CopiesJoinTheSelectedCharactersTrack) {
    LumiMultiTrackControl rows;
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return scene_.get(); });
    tracks.setTimelineControl(&rows);
    tracks.rebuildTimeline();
    TextBlock* source = makeText(u"Go", &tracks);
    const std::vector<ObjectX*> originals = objectsOf(*source);
    ASSERT_EQ(originals.size(), 2u);
    AnimTrack* home = tracks.trackOfObject(originals[0]);
    ASSERT_NE(home, nullptr);
    originals[0]->localTransform().setTranslate(1.0, 2.0, 3.0);
    manager_.setTrackManager(&tracks);
    scene_->select(originals[0], true);
    manager_.selectionChanged(false);

    const double offset[3] = {10.0, 0.0, -5.0};
    ASSERT_EQ(manager_.duplicateSelection(offset), 0);
    auto* copy = dynamic_cast<TextBlock*>(scene_->findTextBlockByOfficialName("TextBlock"));
    ASSERT_NE(copy, nullptr);
    const std::vector<ObjectX*> copies = objectsOf(*copy);
    ASSERT_EQ(copies.size(), originals.size());
    for (ObjectX* object : copies) {
        SCOPED_TRACE(object->name());
        EXPECT_EQ(tracks.trackOfObject(object), home);
        EXPECT_TRUE(scene_->isSelected(object));
    }
    const Vector3 moved = copies[0]->localTransform().translate();
    EXPECT_EQ(moved.x, 11.0);
    EXPECT_EQ(moved.y, 2.0);
    EXPECT_EQ(moved.z, -2.0);
    manager_.setTrackManager(nullptr);
    tracks.setTimelineControl(nullptr);
}

// Deleting characters with their text and tracks brings each text's font indices up to date
// and asks nobody: a stale index is mended, a font set in its stand-in keeps its name, and the
// characters go.
TEST_F(DuplicateTextTest, DeletingCharactersRefreshesTheirFontIndicesWithoutAsking) {
    // The program's installed fonts, whatever an earlier test of this process left installed.
    setInstalledFontService(&programTextManager());
    programTextManager().buildFontList(nullptr, true);
    object_command_test::ScriptedObjectCommands windows;
    int asked = 0;
    windows.okCancel = [&](const char*) { return ++asked, 2; };
    TextBlock* source = makeText(u"Oka");
    const std::vector<ObjectX*> originals = objectsOf(*source);
    ASSERT_EQ(originals.size(), 3u);
    const std::string fontName = source->attr(0)->Name;
    const int expected = installedFontForUse(fontName.c_str());
    source->attr(0)->Index = 9999;
    const std::string name = originals[0]->name();
    scene_->clearSelection(true);
    scene_->addToSelection(originals[0], true, true, false);
    manager_.selectionChanged(false);
    manager_.deleteSelectedObjects(true, true, false);
    EXPECT_EQ(scene_->findObject(name.c_str()), nullptr);
    EXPECT_EQ(asked, 0);
    ASSERT_GT(source->attrCount(), 0);
    EXPECT_EQ(source->attr(0)->Name, fontName);
    EXPECT_EQ(source->attr(0)->Index, expected);
}

// A source that lost one of its character objects has fewer objects than characters with either
// whitespace setting: the copy pairs only as many as both have.
TEST_F(DuplicateTextTest, UnequalListsPairUpToTheShorter) {
    TextBlock* source = makeText(u"Hi there");
    std::vector<ObjectX*> originals = objectsOf(*source);
    ASSERT_GE(originals.size(), 3u);
    deleteSceneMember(originals[0]);
    originals = objectsOf(*source);
    const double offset[3] = {1.0, 1.0, 1.0};
    const std::vector<ObjectX*> copies = manager_.duplicateTextBlock(*source, offset);
    EXPECT_FALSE(copies.empty());
    EXPECT_NE(copies.size(), originals.size());
}

// Objects outside texts: a set (top-level object) holding a ball that holds a dot.
class DuplicateObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
        scene_ = std::make_unique<SceneX>("objects");
        manager_.setSceneSource([this] { return scene_.get(); });
        set_ = new ObjectP(scene_.get(), "Set");
        ball_ = new ObjectP(scene_.get(), "Ball");
        ball_->setParentByName("Set");
        dot_ = new ObjectP(scene_.get(), "Dot");
        dot_->setParentByName("Ball");
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }
    void select(const std::vector<Object*>& objects) {
        scene_->clearSelection(true);
        for (Object* object : objects)
            scene_->addToSelection(object, true, true, false);
        manager_.selectionChanged(false);
    }

    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
    ObjectP* set_ = nullptr;
    ObjectP* ball_ = nullptr;
    ObjectP* dot_ = nullptr;
};

// A nested object is copied once with its subtree, whether or not its descendants are selected
// too: the ball's copy keeps its place in the world without its parent, and the dot's copy hangs
// under it at the dot's own place.
TEST_F(DuplicateObjectsTest, NestedObjectIsCopiedWithItsDescendants) {
    ASSERT_TRUE(set_->isTopLevel());
    ASSERT_FALSE(ball_->isTopLevel());
    set_->localTransform().setTranslate(5.0, 0.0, 0.0);
    ball_->localTransform().setTranslate(0.0, 1.0, 0.0);
    dot_->localTransform().setTranslate(0.0, 0.0, 2.0);
    const struct {
        const char* name;
        bool withDot;
    } cases[] = {{"ball alone", false}, {"ball and its dot", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = scene_->objectCount();
        select(c.withDot ? std::vector<Object*>{ball_, dot_} : std::vector<Object*>{ball_});
        ASSERT_NE(manager_.currentObject(), nullptr);
        const double offset[3] = {1.0, 0.0, 0.0};
        EXPECT_EQ(manager_.duplicateSelection(offset), 0);
        EXPECT_EQ(scene_->objectCount(), before + 2);
        EXPECT_EQ(dot_->parent(), ball_);
    }
    // Each copy "Ball.N" sits where the ball is, its "Dot.N" under it where the dot is.
    for (const char* copyNumber : {".1", ".2"}) {
        SCOPED_TRACE(copyNumber);
        Object* ballCopy = scene_->findObject((std::string("Ball") + copyNumber).c_str());
        Object* dotCopy = scene_->findObject((std::string("Dot") + copyNumber).c_str());
        ASSERT_NE(ballCopy, nullptr);
        ASSERT_NE(dotCopy, nullptr);
        EXPECT_EQ(dotCopy->parent(), ballCopy);
        const struct {
            Object* copy;
            Object* source;
        } pairs[] = {{ballCopy, ball_}, {dotCopy, dot_}};
        for (const auto& p : pairs) {
            const Matrix4 world = p.copy->worldMatrix();
            const Matrix4 expected = p.source->worldMatrix();
            for (int k = 12; k < 15; ++k)
                EXPECT_NEAR(world.m[k], expected.m[k], 1e-9) << p.copy->name() << " " << k;
        }
    }
    EXPECT_TRUE(ff_test::alerts().empty());
}

// In set mode a top-level current object is a set: the command says so and changes nothing.
TEST_F(DuplicateObjectsTest, SetModeRefusesToCopyASet) {
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return scene_.get(); });
    tracks.setSetMode(true);
    manager_.setTrackManager(&tracks);
    select({set_});
    const int before = scene_->objectCount();
    EXPECT_EQ(manager_.duplicateSelection(nullptr), -1);
    EXPECT_EQ(scene_->objectCount(), before);
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0], "\rSets cannot be duplicated.");
    EXPECT_TRUE(scene_->isSelected(set_));
    manager_.setTrackManager(nullptr);
}

// While the scene manager is busy, deleting leaves the scene and the selection as they were.
TEST_F(DuplicateObjectsTest, DeletingWhileBusyDoesNothing) {
    LumiSceneManager* previous = sceneManager();
    LumiSceneManager owner;
    setSceneManager(&owner);
    owner.busyCount = 1;
    select({ball_});
    manager_.deleteSelectedObjects(false, false, true);
    EXPECT_EQ(scene_->findObject("Ball"), ball_);
    EXPECT_TRUE(scene_->isSelected(ball_));
    owner.busyCount = 0;
    manager_.deleteSelectedObjects(false, false, true);
    EXPECT_EQ(scene_->findObject("Ball"), nullptr);
    EXPECT_EQ(scene_->findObject("Dot"), nullptr);
    setSceneManager(previous);
}

// The questions a delete asks about the tracks it would empty, answered from a script.
std::vector<std::string> questions;
int answer = 0;
int askScripted(const char* text, const char* const*, int) {
    questions.emplace_back(text);
    return answer;
}

// Deleting with tracks: a track the deletion would empty (its member or the member's parent
// deleted) is asked about first, and No deletes nothing; in set mode nothing is asked.
TEST_F(DuplicateObjectsTest, DeletingTheLastObjectOfATrackAsksFirst) {
    const char* const kLonelyQuestion =
        "\rThis operation will remove the track:\r'Lonely'\r\rContinue?";
    const struct {
        const char* what;
        const char* selected;
        bool setMode;
        int answer;  // 0 Yes, 1 No
        std::vector<std::string> asked;
        bool deleted;
    } cases[] = {
        {"last member, No", "Only", false, 1, {kLonelyQuestion}, false},
        {"last member, Yes", "Only", false, 0, {kLonelyQuestion}, true},
        {"the member's parent, No", "Holder", false, 1, {kLonelyQuestion}, false},
        {"one of two members", "A", false, 1, {}, true},
        {"set mode", "Only", true, 1, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene_ = std::make_unique<SceneX>("objects");
        LumiMultiTrackControl rows;
        LumiTrackManager tracks;
        tracks.setSceneSource([this] { return scene_.get(); });
        tracks.setTimelineControl(&rows);
        tracks.rebuildTimeline();
        ObjectP* holder = ObjectP::createNullObject(scene_.get(), "Holder", 1);
        ObjectP* only = ObjectP::createNullObject(scene_.get(), "Only", 1);
        std::vector<SceneMember*> lonely = {only};
        ASSERT_NE(tracks.newTrack("Lonely", lonely, AnimTrack::kObjectTrack, true, false, true,
                                  false, -1),
                  nullptr);
        only->setParentByName("Holder");
        std::vector<SceneMember*> pair = {ObjectP::createNullObject(scene_.get(), "A", 1),
                                          ObjectP::createNullObject(scene_.get(), "B", 1)};
        ASSERT_NE(
            tracks.newTrack("Busy", pair, AnimTrack::kObjectTrack, true, false, true, false, -1),
            nullptr);
        if (c.setMode) tracks.setSetMode(true);
        manager_.setTrackManager(&tracks);
        questions.clear();
        answer = c.answer;
        timeline_test::ScriptedUserInterface ui;
        ui.ask = askScripted;
        scene_->clearSelection(true);
        scene_->select(scene_->findObject(c.selected), true);
        manager_.selectionChanged(false);
        (void)holder;

        manager_.deleteSelectedObjects(true, false, false);
        EXPECT_EQ(questions, c.asked);
        EXPECT_EQ(scene_->findObject(c.selected) == nullptr, c.deleted);
        manager_.setTrackManager(nullptr);
        tracks.setTimelineControl(nullptr);
    }
}

}  // namespace lumi_object_manager_duplicate_test
