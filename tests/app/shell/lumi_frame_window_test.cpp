#include "app/shell/lumi_frame_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "app/shell/velloran_app.h"
#include "core/alert_message.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/input_profile2.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/profile.h"
#include "project/lumi_scene_manager.h"
#include "project/object_scrap.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "scene/group.h"
#include "scene/node_transform.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace {

class LumiFrameWindowTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(started_program::start());
        setAlertMessageHandler(ff_test::recordAlert);
        ff_test::alerts().clear();
        app_ = std::make_unique<VelloranApp>(true);
        app_->setSplashShown(false);
        ASSERT_TRUE(app_->startUp(true));
        newProject(*app_->sceneManager(), nullptr, true);
        scene_ = app_->sceneManager()->scene();
        ASSERT_NE(scene_, nullptr);
        window_ = std::make_unique<LumiFrameWindow>(vlRect(0, 0, 400, 300), nullptr, "Untitled",
                                                    false, false);
        keptOffset_ = projectPrefs().duplicationOffset;
        // The rows of the timeline, which the Animation Timeline panel holds in the program.
        app_->trackManager()->setTimelineControl(&rows_);
    }
    void TearDown() override {
        if (app_ != nullptr && app_->trackManager() != nullptr)
            app_->trackManager()->setTimelineControl(nullptr);
        projectPrefs().duplicationOffset = keptOffset_;
        LumiFrameWindow::setCurvePasteWarning(true);
        setModalDialogHook(nullptr);
        window_.reset();
        app_.reset();
        setAlertMessageHandler(showAlertMessage);
        ff_test::TempHomeTest::TearDown();
    }
    void selectOnly(SceneMember* member) {
        scene_->clearSelection(false);
        scene_->select(member, false);
    }

    std::unique_ptr<VelloranApp> app_;
    std::unique_ptr<LumiFrameWindow> window_;
    SceneX* scene_ = nullptr;
    Vector3 keptOffset_;
    LumiMultiTrackControl rows_;
};

// A copy that refuses keeps the selection: Cut deletes only what the clipboard took.
TEST_F(LumiFrameWindowTest, CutDeletesOnlyWhatTheCopyTook) {
    auto* track = new Group(scene_, "Track Node");
    auto* inside = new ObjectP(scene_, "Inside");
    inside->setParentByName("Track Node");
    (void)track;
    auto* topLevel = new ObjectP(scene_, "Loose");
    ASSERT_TRUE(topLevel->isTopLevel());
    // Without sets, a top-level member is a track, which the clipboard does not take.
    app_->trackManager()->setSetMode(false);

    selectOnly(topLevel);
    EXPECT_FALSE(window_->copy());
    EXPECT_TRUE(window_->cut());
    EXPECT_NE(scene_->findObject("Loose"), nullptr);
    ASSERT_EQ(ff_test::alerts().size(), 2u);
    EXPECT_EQ(ff_test::alerts()[0], kCannotCopyTracks);

    selectOnly(inside);
    EXPECT_TRUE(window_->cut());
    EXPECT_EQ(scene_->findObject("Inside"), nullptr);
    EXPECT_TRUE(window_->canPaste());
}

TEST_F(LumiFrameWindowTest, ACurvePasteWithoutOffsetAsksUntilThePasteIsAgreed) {
    ObjectX* target = nullptr;
    ASSERT_EQ(objectManager()->createExtrudedObject(false, scene_, true, nullptr, true, true, false,
                                                    false, 0.0, 0.0, &target),
              0);
    ASSERT_NE(target, nullptr);
    InputProfile2* outline = target->outlineProfile()->outline();
    ASSERT_NE(outline, nullptr);
    InputProfile2 square = InputProfile2::defaultSquareFrame();
    ASSERT_GT(square.shapes.count(), 0);
    objectScrap()->setCurves({square.shapes[0]});
    projectPrefs().duplicationOffset = Vector3{0.0, 0.0, 0.0};

    struct Step {
        const char* name;
        int press;  // 1 Paste, 2 Don't Paste; 0 when no question may come
        int addedShapes;
    };
    const Step steps[] = {
        {"Don't Paste skips the curves and asks again later", 2, 0},
        {"Paste adds them", 1, 1},
        {"later pastes ask nothing", 0, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        int asked = 0;
        setModalDialogHook([&asked, &step](vlModalDialog& dialog) {
            ++asked;
            EXPECT_EQ(dialog.itemText(11), kCurvePasteQuestion);
            dialog.press(step.press == 1 ? 1 : 2);
        });
        selectOnly(target);
        const int before = outline->shapes.count();
        window_->paste(1, 0);
        EXPECT_EQ(asked, step.press == 0 ? 0 : 1);
        EXPECT_EQ(outline->shapes.count() - before, step.addedShapes);
    }
    EXPECT_FALSE(LumiFrameWindow::curvePasteWarningOn());
}

// The copy of the source: the last object whose name starts with the source's, or none.
Object* copyOf(SceneX* scene, const Object* source) {
    const std::string name = source->name();
    Object* found = nullptr;
    for (int i = 0; i < scene->objectCount(); ++i) {
        Object* object = scene->object(i);
        if (object != source && std::string(object->name()).rfind(name, 0) == 0) found = object;
    }
    return found;
}

// Duplicate copies the selection and pastes it moved by the preferences' offset.
TEST_F(LumiFrameWindowTest, DuplicateMovesTheCopiesByTheOffset) {
    projectPrefs().duplicationOffset = Vector3{50.0, -50.0, 0.0};
    new Group(scene_, "Track Node");
    auto* ball = new ObjectP(scene_, "Ball");
    ball->setParentByName("Track Node");
    ball->localTransform().setTranslate(1.0, 2.0, 3.0);
    const int before = scene_->objectCount();
    selectOnly(ball);
    EXPECT_TRUE(window_->duplicate(1));
    // The copy, and the node of the layer it gets, as its source has no timeline row.
    EXPECT_GT(scene_->objectCount(), before);
    Object* copy = copyOf(scene_, ball);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(app_->trackManager()->trackRowOfObject(copy, nullptr), nullptr);
    const Vector3 t = copy->localTransform().translate();
    EXPECT_EQ(t, (Vector3{51.0, -48.0, 3.0}));
    // The source stays where it was.
    EXPECT_EQ(ball->localTransform().translate(), (Vector3{1.0, 2.0, 3.0}));
}

// Duplicate on a track copies it as one undo level; refused (two tracks selected) it takes none.
TEST_F(LumiFrameWindowTest, ATrackDuplicateTakesALevelOnlyWhenItCopies) {
    LumiTrackManager* timeline = app_->trackManager();
    timeline->setSetMode(false);
    std::vector<Object*> nodes;
    for (const char* name : {"Ball", "Cone"}) {
        const int first = scene_->objectCount();
        auto* object = new ObjectP(scene_, name);
        ASSERT_EQ(timeline->ensureObjectTrack(first, 0, false), 0);
        AnimTrack* track = timeline->trackOfObject(object);
        ASSERT_NE(track, nullptr) << name;
        nodes.push_back(dynamic_cast<Object*>(track->node()));
        ASSERT_NE(nodes.back(), nullptr) << name;
        ASSERT_TRUE(nodes.back()->isTopLevel()) << name;
    }
    ASSERT_EQ(timeline->rebuildTimeline(), 0);
    struct Case {
        const char* what;
        int tracks;  // the first ones of nodes, selected
        int levels;
        int copies;
        const char* alert;
    };
    const Case cases[] = {
        {"two tracks: refused", 2, 0, 0, "You cannot duplicate more than one Track at a time."},
        {"one track: copied", 1, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->clearSelection(false);
        for (int r = 0; r < rows_.rowCount(); ++r) {
            const bool chosen =
                std::find(nodes.begin(), nodes.begin() + c.tracks, rows_.row(r)->track()->node()) !=
                nodes.begin() + c.tracks;
            rows_.row(r)->setSelected(chosen);
        }
        for (int i = 0; i < c.tracks; ++i)
            scene_->addToSelection(nodes[static_cast<size_t>(i)], false, false, false);
        ff_test::alerts().clear();
        int position = 0, redo = 0;
        undoState(scene_, position, redo);
        const size_t tracks = timeline->sceneTracks().size();
        EXPECT_TRUE(window_->duplicate(1));
        int after = 0;
        undoState(scene_, after, redo);
        EXPECT_EQ(after - position, c.levels);
        EXPECT_EQ(timeline->sceneTracks().size() - tracks, static_cast<size_t>(c.copies));
        if (c.alert == nullptr) {
            EXPECT_TRUE(ff_test::alerts().empty());
        } else {
            ASSERT_EQ(ff_test::alerts().size(), 1u);
            EXPECT_EQ(ff_test::alerts()[0].rfind(c.alert, 0), 0u) << ff_test::alerts()[0];
        }
    }
}

// A paste onto an animated object joins its timeline row, and the copy's cached placement in the
// current segment is the source's, moved by the offset (not the copy's own node placement).
TEST_F(LumiFrameWindowTest, APasteJoinsTheSelectedRowAndTakesTheCachedPlacement) {
    projectPrefs().duplicationOffset = Vector3{50.0, -50.0, 0.0};
    LumiTrackManager* timeline = app_->trackManager();
    timeline->setSetMode(false);
    const int first = scene_->objectCount();
    auto* ball = new ObjectP(scene_, "Ball");
    ball->localTransform().setTranslate(1.0, 2.0, 3.0);
    ASSERT_EQ(timeline->ensureObjectTrack(first, 0, false), 0);
    ASSERT_EQ(timeline->rebuildTimeline(), 0);
    int row = -1;
    ASSERT_NE(timeline->trackRowOfObject(ball, &row), nullptr);
    AnimElementCache* cache = timeline->elementCacheOfObject(ball);
    ASSERT_NE(cache, nullptr);
    NodeTransform start = cache->startTransform();
    start.setTranslate(10.0, 20.0, 30.0);
    cache->setStartTransform(start);

    selectOnly(ball);
    ASSERT_TRUE(window_->copy());
    const int tracks = static_cast<int>(timeline->sceneTracks().size());
    window_->paste(1, 0);
    Object* copy = copyOf(scene_, ball);
    ASSERT_NE(copy, nullptr);
    int copyRow = -1;
    EXPECT_NE(timeline->trackRowOfObject(copy, &copyRow), nullptr);
    EXPECT_EQ(copyRow, row);
    EXPECT_EQ(static_cast<int>(timeline->sceneTracks().size()), tracks);  // no new layer
    AnimElementCache* copied = timeline->elementCacheOfObject(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->startTransform().translate(), (Vector3{60.0, -30.0, 30.0}));
    EXPECT_EQ(cache->startTransform().translate(), (Vector3{10.0, 20.0, 30.0}));
}

// After a cut the source is gone: the copy's cached placements are the ones the clipboard took
// from the source's track, not the animated placement its node held, which the track would move
// a second time. Back in that track the copy takes them in each pose; in a new layer, in the
// current one. A second paste of the same cut takes the first copy's, moved by the offset.
TEST_F(LumiFrameWindowTest, ACutPastedBackKeepsTheCachedPlacements) {
    projectPrefs().duplicationOffset = Vector3{50.0, -50.0, 0.0};
    LumiTrackManager* timeline = app_->trackManager();
    timeline->setSetMode(false);
    const int first = scene_->objectCount();
    auto* ball = new ObjectP(scene_, "Ball");
    ball->localTransform().setTranslate(1.0, 2.0, 3.0);
    // The track keeps a member after the cut, so that the cut asks nothing.
    auto* box = new ObjectP(scene_, "Box");
    ASSERT_EQ(timeline->ensureObjectTrack(first, 0, false), 0);
    ASSERT_EQ(timeline->rebuildTimeline(), 0);
    AnimTrack* track = timeline->trackOfObject(ball);
    ASSERT_NE(track, nullptr);
    ASSERT_GE(track->insertSegmentForObjects({ball, box}, 0, 50, 59, nullptr, nullptr), 0);
    ASSERT_EQ(track->segmentCount(), 2);
    const Vector3 placed[2] = {{10.0, 20.0, 30.0}, {4.0, 5.0, 6.0}};
    const auto cacheIn = [&](int k, Object* object) {
        return AnimTrackSegment::findElementCache(track->segmentAt(k)->elementCaches(), object,
                                                  nullptr);
    };
    for (int k = 0; k < 2; ++k) {
        AnimElementCache* cache = cacheIn(k, ball);
        ASSERT_NE(cache, nullptr) << k;
        NodeTransform start = cache->startTransform();
        start.setTranslate(placed[k].x, placed[k].y, placed[k].z);
        cache->setStartTransform(start);
    }
    ASSERT_EQ(timeline->elementCacheOfObject(ball), cacheIn(0, ball));

    for (const bool sameTrack : {true, false}) {
        SCOPED_TRACE(sameTrack ? "back in its track" : "in a new layer");
        selectOnly(scene_->findObject("Ball"));
        ASSERT_TRUE(window_->cut());
        ASSERT_EQ(scene_->findObject("Ball"), nullptr);
        if (sameTrack) selectOnly(box);
        window_->paste(0, 0);
        Object* back = scene_->findObject("Ball");
        ASSERT_NE(back, nullptr);
        AnimElementCache* backCache = timeline->elementCacheOfObject(back);
        ASSERT_NE(backCache, nullptr);
        EXPECT_EQ(backCache->startTransform().translate(), placed[0]);
        EXPECT_EQ(timeline->trackOfObject(back) == track, sameTrack);
        if (sameTrack) {
            ASSERT_NE(cacheIn(1, back), nullptr);
            EXPECT_EQ(cacheIn(1, back)->startTransform().translate(), placed[1]);
        }
    }

    window_->paste(1, 0);
    Object* again = copyOf(scene_, scene_->findObject("Ball"));
    ASSERT_NE(again, nullptr);
    AnimElementCache* againCache = timeline->elementCacheOfObject(again);
    ASSERT_NE(againCache, nullptr);
    EXPECT_EQ(againCache->startTransform().translate(), (Vector3{60.0, -30.0, 30.0}));
    EXPECT_EQ(
        timeline->elementCacheOfObject(scene_->findObject("Ball"))->startTransform().translate(),
        placed[0]);
}

// A duplicated group joins its track in the order the rows show it: each copy followed by the
// copies below it. Selected as a group's refresh selects them (its members, then theirs), the
// letters of a text once joined after a flag beside it; the timeline then put the scene's objects
// in the track's order and the Object List in its rows' order, so that Undo and Redo, whose
// refresh ends with the Object List, saved another order than the duplicate itself.
TEST_F(LumiFrameWindowTest, ADuplicatedGroupJoinsItsTrackInTheRowsOrder) {
    struct Node {
        const char* name;
        const char* parent;
    };
    // Names that begin no other name, so that each copy is found by its source's.
    const struct {
        const char* what;
        std::vector<Node> tree;              // in the order the rows list them
        std::vector<const char*> selection;  // in the order it is selected
    } cases[] = {
        {"a text and a flag",
         {{"Group", nullptr},
          {"Title", "Group"},
          {"LetterA", "Title"},
          {"LetterB", "Title"},
          {"Banner", "Group"},
          {"Pole", "Banner"}},
         {"Group", "Title", "Banner", "LetterA", "LetterB", "Pole"}},
        {"two flags",
         {{"Pair", nullptr},
          {"Pennant", "Pair"},
          {"Mast", "Pennant"},
          {"Streamer", "Pair"},
          {"Staff", "Streamer"}},
         {"Pair", "Pennant", "Streamer", "Mast", "Staff"}},
        {"a group in a group",
         {{"Outer", nullptr},
          {"Inner", "Outer"},
          {"Heading", "Inner"},
          {"LetterC", "Heading"},
          {"Ensign", "Outer"}},
         {"Outer", "Inner", "Ensign", "Heading", "LetterC"}},
    };
    LumiTrackManager* timeline = app_->trackManager();
    timeline->setSetMode(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int first = scene_->objectCount();
        std::vector<Object*> sources;
        for (const Node& node : c.tree) {
            sources.push_back(new ObjectP(scene_, node.name));
            if (node.parent != nullptr) sources.back()->setParentByName(node.parent);
        }
        ASSERT_EQ(timeline->ensureObjectTrack(first, 0, false), 0);
        ASSERT_EQ(timeline->rebuildTimeline(), 0);
        ASSERT_FALSE(sources.front()->isTopLevel());
        scene_->clearSelection(false);
        for (const char* name : c.selection)
            scene_->addToSelection(scene_->findObject(name), true, true, false);

        ASSERT_TRUE(window_->duplicate(1));
        std::vector<Object*> copies;
        for (Object* source : sources) {
            copies.push_back(copyOf(scene_, source));
            ASSERT_NE(copies.back(), nullptr) << source->name();
        }
        LumiTrackControl* row = timeline->trackRowOfObject(copies.front(), nullptr);
        ASSERT_NE(row, nullptr);
        // The copies as the track lists them, and as the scene does once the timeline is
        // rebuilt (which the Object List's rows then keep).
        const auto inOrder = [&copies](const std::vector<Object*>& all) {
            std::vector<std::string> names;
            for (Object* object : all)
                if (std::find(copies.begin(), copies.end(), object) != copies.end())
                    names.emplace_back(object->name());
            return names;
        };
        std::vector<std::string> expected;
        for (Object* copy : copies)
            expected.emplace_back(copy->name());
        std::vector<Object*> members;
        EXPECT_EQ(inOrder(row->track()->collectMembers(members, -1.0, false)), expected);
        ASSERT_EQ(timeline->rebuildTimeline(), 0);
        std::vector<Object*> objects;
        for (int i = 0; i < scene_->objectCount(); ++i)
            objects.push_back(scene_->object(i));
        EXPECT_EQ(inOrder(objects), expected);
    }
}

// Sets copied in set mode come apart when pasted: their contents join the set's parent in place.
TEST_F(LumiFrameWindowTest, PastedSetsComeApart) {
    LumiTrackManager* timeline = app_->trackManager();
    timeline->setSetMode(true);
    auto* set = new ObjectP(scene_, "Set 1");
    set->localTransform().setTranslate(5.0, 0.0, 0.0);
    auto* inner = new ObjectP(scene_, "Inner");
    inner->setParentByName("Set 1");
    inner->localTransform().setTranslate(1.0, 0.0, 0.0);
    selectOnly(set);
    scene_->addToSelection(inner, true, true, true);
    ASSERT_TRUE(window_->copy());
    scene_->clearSelection(false);
    const int before = scene_->objectCount();
    window_->paste(0, 0);
    Object* pastedInner = nullptr;
    Object* pastedSet = nullptr;
    for (int i = before; i < scene_->objectCount(); ++i) {
        Object* object = scene_->object(i);
        if (std::string(object->name()).rfind("Inner", 0) == 0) pastedInner = object;
        if (std::string(object->name()).rfind("Set ", 0) == 0) pastedSet = object;
    }
    ASSERT_NE(pastedInner, nullptr);
    ASSERT_NE(pastedSet, nullptr);
    EXPECT_TRUE(pastedInner->isTopLevel() || pastedInner->parent() != pastedSet);
    EXPECT_EQ(pastedInner->worldMatrix().translation(), (Vector3{6.0, 0.0, 0.0}));

    // Pasted onto an animated object, the set hands that object its placement and goes.
    const int first = scene_->objectCount();
    auto* anchor = new ObjectP(scene_, "Anchor");
    ASSERT_EQ(timeline->ensureObjectTrack(first, 0, false), 0);
    ASSERT_EQ(timeline->rebuildTimeline(), 0);
    ASSERT_NE(timeline->trackRowOfObject(anchor, nullptr), nullptr);
    const auto sets = [this] {
        int n = 0;
        for (int i = 0; i < scene_->objectCount(); ++i)
            n += std::string(scene_->object(i)->name()).rfind("Set ", 0) == 0 ? 1 : 0;
        return n;
    };
    const int setsBefore = sets();
    selectOnly(anchor);
    window_->paste(0, 0);
    EXPECT_EQ(sets(), setsBefore);
    EXPECT_EQ(anchor->localTransform().translate(), (Vector3{5.0, 0.0, 0.0}));
}

// A key as the toolkit delivers it.
vlEvent keyEvent(uint32_t key, bool control, bool shift, bool alt) {
    vlEvent event;
    event.key = key;
    event.control = control;
    event.shift = shift;
    event.alt = alt;
    return event;
}

TEST_F(LumiFrameWindowTest, SingleKeysPickTheViewersModeAndTool) {
    LumiSceneManager& scenes = *app_->sceneManager();
    struct Case {
        uint32_t key;
        int mode;  // -1: unchanged
        int tool;
    };
    const Case cases[] = {
        {'c', 0, -1}, {'O', 1, -1}, {'l', 3, -1}, {'t', -1, 4},  {'R', -1, 5},
        {'m', -1, 6}, {'d', -1, 8}, {'Z', -1, 9}, {'s', -1, 11}, {'v', -1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        scenes.viewerMode = 2;
        scenes.viewerTool = 7;
        vlEvent event = keyEvent(c.key, false, false, false);
        EXPECT_FALSE(window_->onKeyDown(event));
        EXPECT_EQ(scenes.viewerMode, c.mode == -1 ? 2 : c.mode);
        EXPECT_EQ(scenes.viewerTool, c.tool == -1 ? 7 : c.tool);
    }
    // Keys without a rule, and letters with Control that are shortcuts, leave both alone.
    scenes.viewerMode = 2;
    scenes.viewerTool = 7;
    for (uint32_t key : {uint32_t{'q'}, uint32_t{'M'}}) {
        vlEvent event = keyEvent(key, true, false, false);
        window_->onKeyDown(event);
    }
    vlEvent plain = keyEvent('q', false, false, false);
    window_->onKeyDown(plain);
    EXPECT_EQ(scenes.viewerMode, 2);
    EXPECT_EQ(scenes.viewerTool, 7);
}

TEST_F(LumiFrameWindowTest, EscapeClearsTheSelection) {
    auto* ball = new ObjectP(scene_, "Ball");
    selectOnly(ball);
    vlEvent escape = keyEvent(27, false, false, false);
    window_->onKeyDown(escape);
    EXPECT_EQ(scene_->selectionCount(), 0);
}

}  // namespace
