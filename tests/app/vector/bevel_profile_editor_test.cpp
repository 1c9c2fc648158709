// The bevel editor's copies of the style's bevels: their layout, writing them back to the style
// and the user-drawn bevels, locked bevels and the copy the user makes of one, pasting, undo.

#include "app/vector/bevel_profile_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/vector/bevel_editor_host.h"
#include "app/views/library_scene.h"
#include "core/mem_cmd_io.h"
#include "geometry/input_profile2.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "objects/profile_t.h"
#include "platform/memory_block.h"
#include "platform/window/message.h"
#include "platform/window/native_window.h"
#include "project/object_scrap.h"
#include "project/user_bevel_libraries.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/scoped_object_scrap.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace bevel_profile_editor_test {

using namespace curve_builders;

// Answers the editor's questions from a script and records what was asked.
class ScriptedHost : public BevelEditorHost {
  public:
    bool askCopyLockedBevel(const char* message) override {
        questions.push_back(message);
        return copyAnswer;
    }
    bool askBevelName(std::string& name) override {
        // The proposal is recorded before the script is looked at, so a prompt that ends in Cancel
        // still shows up in proposed.
        proposed.push_back(name);
        if (names.empty()) return false;
        name = names.front();
        names.erase(names.begin());
        return true;
    }
    void tellUser(const char* message) override { told.push_back(message); }
    void reloadEdgeStyles() override { ++reloads; }
    void bevelEdited() override { ++edits; }

    bool copyAnswer = true;
    std::vector<std::string> names;  // entered in turn; none left is Cancel
    std::vector<std::string> questions;
    std::vector<std::string> proposed;
    std::vector<std::string> told;
    int reloads = 0;
    int edits = 0;
};

// The outline as the profile's file block writes it.
std::string outlineText(Profile* profile) {
    // A missing profile is reported here, since the empty text returned for it would compare equal
    // to another empty text.
    EXPECT_NE(profile, nullptr);
    if (profile == nullptr || profile->outline() == nullptr) return "";
    plat::MemoryBlock block;
    EXPECT_TRUE(block.allocate(64));
    MemCmdIO io{nullptr};
    EXPECT_EQ(io.attachWrite(&block, 0), 0);
    EXPECT_EQ(profile->outline()->writeCommands(&io), 0);
    // The write is finished before the bytes are counted, and the text is copied out by pointer
    // and length while the block is still locked.
    EXPECT_EQ(io.finishWrite(), 0);
    const std::string text(static_cast<const char*>(block.lock()), io.bytesWritten());
    block.unlock();
    return text;
}

// Point 1 is the default because it is the middle anchor of the fixture's bevel, the one
// moveCopyPoint moves. The position is in the space of the profile passed in: profile space for a
// bevel, the shown layout for a copy.
Vector2 firstPoint(Profile* profile, int shape = 0, int curve = 0, int point = 1) {
    return profile->outline()->shapes[shape].baseCurves[curve].points[point].position();
}

// The fixture holds one object whose style uses the perimeter bevel "bevel", and a user-drawn
// bevel of the same name. A test builds the editor's copies, changes the copies, and then looks at
// both bevels to see what was written back.
class BevelProfileEditorTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        // A fatal failure inside the base setup returns from that function alone, so it has to be
        // checked here to stop this one too.
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        ASSERT_EQ(loadBuiltinContent(), 0);
        drawn = userBevelLibraries().userDrawnBevels();
        ASSERT_NE(drawn, nullptr);
        // An open bevel from the bottom to the top of the bevel square.
        bevel = profile(&scene, "bevel");
        // The user-drawn twin starts with the same outline and is matched by name, which lets the
        // tests compare the two byte for byte after an edit.
        profile(drawn, "bevel");
        profile(&scene, "face", square(0, 0, 200));
        style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
        style->setPerimProfile("bevel");
        object = new ObjectX(&scene, "x");
        object->setFace("face");
        object->setStyle("style");
        scene.select(object, false);
        // The tests count undo levels, so the depth is set well above the few levels a single test
        // takes.
        setUndoDepth(&scene, 30);
        editor.setScene(&scene);
        editor.setHost(&host);
        // Tool 13 is one whose presses edit outlines; with it the editor asks about locked bevels,
        // which it does not do with tool 5.
        editor.setTool(13, 44);
    }
    void TearDown() override {
        editor.setHost(nullptr);
        // The user-drawn bevels belong to the program and not to the fixture, so they are emptied
        // for the next test. The loop ends because deleting a profile takes it out of its scene,
        // which moves the next one to index 0.
        while (drawn->profileCount() > 0)
            delete drawn->profile(0);
        TempHomeTest::TearDown();
    }

    static ProfileI* profile(
        SceneX* in, const char* name,
        const CompositeCurve2& shape = shapeOf({linear({{0, 0}, {10, 50}, {0, 100}})})) {
        auto* p = new ProfileI(in, name);
        p->profilePort()->setOutline(outlineOf({shape}));
        return p;
    }

    // Moves the middle anchor of the perimeter copy, in the copy's own layout.
    void moveCopyPoint(Profile* copy, const Vector2& to) {
        copy->outline()->shapes[0].baseCurves[0].points[1].setPosition(to);
    }

    // Tests compare this position before and after a step, so only the difference matters and the
    // redo count is dropped.
    int undoLevels() {
        int position = 0;
        int redo = 0;
        undoState(&scene, position, redo);
        return position;
    }

    SceneX scene;
    SceneX* drawn = nullptr;
    ProfileI* bevel = nullptr;
    ObjectXStyle* style = nullptr;
    ObjectX* object = nullptr;
    ScriptedHost host;
    // Declared last, so it is destroyed first, while the scene and host it was given still exist.
    BevelProfileEditor editor;
};

TEST_F(BevelProfileEditorTest, CopiesLieSideBySideInEitherLayout) {
    struct Case {
        bool upright;
        bool trackProfile;
        Vector2 perim;  // where the bevel's (10, 50) shows
        Vector2 hole;
    };
    // Upright, a profile point (x, y) shows at (-x - 20, y) for the perimeter and (x + 20, y) for
    // the hole, so (10, 50) gives x = -30 and 30. Lying, the axes change places: (y, x + 20) and
    // (y, -x - 20), which gives (50, 30) and (50, -30).
    const Case cases[] = {
        {true, true, {-30, 50}, {30, 50}},
        {false, true, {50, 30}, {50, -30}},
        {true, false, {-30, 50}, {30, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.upright << c.trackProfile);
        style->setTrackProfile(c.trackProfile);
        // The hole names the same bevel, so it shows the same points as when it tracks the
        // perimeter, but it now counts as editable on its own.
        if (!c.trackProfile) style->setHoleProfile("bevel");
        editor.setProfileFlag(c.upright);
        // The object is the same in each case, so the build is forced; otherwise the copies of the
        // case before would be kept.
        editor.buildTempProfiles(true);
        ASSERT_TRUE(editor.showsBevelCopies());
        EXPECT_TRUE(editor.objectFound());
        EXPECT_EQ(editor.holeEditable(), !c.trackProfile);
        ASSERT_EQ(editor.shownProfiles().count(), 2);
        EXPECT_STREQ(editor.shownProfiles()[0]->name(), "__VelTempPerimProfile");
        EXPECT_STREQ(editor.shownProfiles()[1]->name(), "__VelTempHoleProfile");
        EXPECT_EQ(editor.perimCopy()->alwaysMark(), 1);
        const Vector2 p = firstPoint(editor.perimCopy());
        const Vector2 h = firstPoint(editor.holeCopy());
        EXPECT_NEAR(p.x, c.perim.x, 1e-12);
        EXPECT_NEAR(p.y, c.perim.y, 1e-12);
        EXPECT_NEAR(h.x, c.hole.x, 1e-12);
        EXPECT_NEAR(h.y, c.hole.y, 1e-12);
        // Nothing edited: writing back changes nothing and no bevel counts as changed.
        const std::string before = outlineText(bevel);
        editor.commitTempProfiles(false);
        EXPECT_EQ(outlineText(bevel), before);
    }
}

TEST_F(BevelProfileEditorTest, LatheNothingSelectedAndTheSameObjectAgain) {
    editor.buildTempProfiles(true);
    Profile* copy = editor.perimCopy();
    // Without force the same object keeps its copies.
    editor.buildTempProfiles(false);
    EXPECT_EQ(editor.perimCopy(), copy);

    // A lathe has no bevel copies. The temporary profiles leave the scene and the object's own
    // face is shown in their place.
    style->setExtrusionStyle(kExtrusionLathe);
    editor.buildTempProfiles(true);
    EXPECT_TRUE(editor.showsNoBevelCopies());
    EXPECT_EQ(scene.findProfile("__VelTempPerimProfile"), nullptr);
    ASSERT_EQ(editor.shownProfiles().count(), 1);
    EXPECT_EQ(editor.shownProfiles()[0], scene.findProfile("face"));
    // A lathe's face is the profile itself: deleting the editor leaves it.
    EXPECT_TRUE(editor.copyLockedBevel(Vector3{-50, 50, 0}));

    // Before the scene goes the editor lets go of it.
    style->setExtrusionStyle(kExtrusionStandard);
    // Copies are built once more so that dropCopies has something to remove.
    editor.buildTempProfiles(true);
    editor.dropCopies();
    EXPECT_EQ(scene.findProfile("__VelTempPerimProfile"), nullptr);
    EXPECT_EQ(scene.findProfile("__VelTempHoleProfile"), nullptr);
    EXPECT_FALSE(editor.copiesBuilt());
    EXPECT_EQ(editor.editedObject(), nullptr);

    scene.clearSelection(false);
    // No force is needed here: with nothing selected the editor finds no object and holds none.
    editor.buildTempProfiles(false);
    EXPECT_TRUE(editor.showsNoBevelCopies());
    EXPECT_FALSE(editor.objectFound());
    EXPECT_EQ(editor.editedObject(), nullptr);
    // Without copies a commit still succeeds, as there is nothing to write, while a paste reports
    // that it was not taken.
    EXPECT_TRUE(editor.commitTempProfiles(true));
    EXPECT_FALSE(editor.paste(false));
    DynArray<Vector3> frame;
    editor.framePoints(frame);
    // The view still gets one point to frame when no object is being edited.
    ASSERT_EQ(frame.count(), 1);
    EXPECT_NE(scene.findProfile("face"), nullptr);
}

// Every way an edit reaches the style writes the same bytes into the style's bevel and into the
// user-drawn bevel of its name, with the bevel's ends snapped onto the bevel square.
TEST_F(BevelProfileEditorTest, EditsReachTheStyleAndTheUserDrawnBevel) {
    struct Case {
        const char* way;
        Vector2 edited;   // in profile space
        Vector2 written;  // what the style keeps
    };
    // A commit snaps x = 0.04 to 0 and y = 99.97 to 100, while the redraw row with x = 0.06 is
    // written exactly as edited. The release and key rows both go through commitTempProfiles.
    const Case cases[] = {
        {"release", {30, 60}, {30, 60}},
        {"key", {0.04, 99.97}, {0, 100}},
        {"redraw", {0.06, 99.97}, {0.06, 99.97}},
        {"undo snapshot", {25, 40}, {25, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // The forced build starts each way from fresh copies of what the way before wrote into the
        // bevel.
        editor.buildTempProfiles(true);
        // (x, y) in profile space shows at (-x - 20, y) on the left.
        moveCopyPoint(editor.perimCopy(), {-c.edited.x - 20, c.edited.y});
        const std::string way = c.way;
        if (way == "redraw") {
            editor.beforeDrawingEdits(true);
        } else if (way == "undo snapshot") {
            editor.snapshotForUndo();
        } else {
            editor.commitTempProfiles(false);
        }
        const Vector2 kept = firstPoint(bevel);
        EXPECT_NEAR(kept.x, c.written.x, 1e-9);
        EXPECT_NEAR(kept.y, c.written.y, 1e-9);
        EXPECT_EQ(outlineText(bevel),
                  outlineText(dynamic_cast<Profile*>(drawn->findProfile("bevel"))));
        // The hole follows the perimeter.
        const Vector2 hole = firstPoint(editor.holeCopy());
        // The hole copy is compared with the edited x, not the written one: in the key row it
        // shows 20.04 although the style keeps 0. Snapping changes what is stored and leaves the
        // copies on screen alone.
        EXPECT_NEAR(hole.x, c.edited.x + 20, 1e-9);
    }
}

TEST_F(BevelProfileEditorTest, ASeparateHoleIsWrittenToItsOwnProfile) {
    profile(&scene, "holeBevel");
    style->setTrackProfile(false);
    style->setHoleProfile("holeBevel");
    editor.buildTempProfiles(true);
    ASSERT_TRUE(editor.holeEditable());
    const std::string perimBefore = outlineText(bevel);
    // On the hole's side x is shown 20 to the right, so 60 in the copy is written to the hole's
    // profile as 40.
    moveCopyPoint(editor.holeCopy(), {20 + 40, 70});
    editor.commitTempProfiles(false);
    EXPECT_EQ(outlineText(bevel), perimBefore);
    const Vector2 kept = firstPoint(dynamic_cast<Profile*>(scene.findProfile("holeBevel")));
    EXPECT_NEAR(kept.x, 40, 1e-9);
    EXPECT_NEAR(kept.y, 70, 1e-9);
}

// An edit of one copy reshapes the other exactly when both stand for one bevel: the style tracks
// its perimeter, or names one profile for both sides.
TEST_F(BevelProfileEditorTest, TheOtherCopyFollowsOnlyTheSameBevel) {
    profile(&scene, "holeBevel");
    struct Case {
        const char* what;
        bool trackProfile;
        const char* hole;  // the style's hole profile while it does not track
        bool editHole;     // the hole copy is edited, else the perimeter copy
        bool otherFollows;
    };
    const Case cases[] = {
        {"tracking", true, "holeBevel", false, true},
        {"one profile for both", false, "bevel", false, true},
        {"one profile, hole edited", false, "bevel", true, true},
        {"two profiles", false, "holeBevel", false, false},
        {"two profiles, hole edited", false, "holeBevel", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have written (30, 60) into either profile, so both get their first
        // outline back before the copies are built.
        for (const char* name : {"bevel", "holeBevel"}) {
            dynamic_cast<Profile*>(scene.findProfile(name))
                ->profilePort()
                ->setOutline(outlineOf({shapeOf({linear({{0, 0}, {10, 50}, {0, 100}})})}));
        }
        style->setTrackProfile(c.trackProfile);
        style->setHoleProfile(c.hole);
        editor.buildTempProfiles(true);
        // Profile (30, 60): (-50, 60) on the perimeter's side, (50, 60) on the hole's.
        if (c.editHole) {
            moveCopyPoint(editor.holeCopy(), {50, 60});
        } else {
            moveCopyPoint(editor.perimCopy(), {-50, 60});
        }
        editor.commitTempProfiles(false);
        const Vector2 other =
            c.editHole ? firstPoint(editor.perimCopy()) : firstPoint(editor.holeCopy());
        // Taking 20 from the absolute x undoes the layout of either side: a follower at -50 or 50
        // gives 30, and one left alone at -30 or 30 gives 10.
        const Vector2 expected = c.otherFollows ? Vector2{30, 60} : Vector2{10, 50};
        EXPECT_NEAR(std::fabs(other.x) - 20, expected.x, 1e-9);
        EXPECT_NEAR(other.y, expected.y, 1e-9);
    }
}

// A library profile is locked once it has a library index, and a character profile is locked as
// such. A drawn profile is locked while a user edge style has its name. No profile at all counts
// as unlocked.
TEST_F(BevelProfileEditorTest, WhichBevelsAreLocked) {
    auto* library = new ProfileL(&scene, "lib");
    library->setLibIdx(106);
    auto* unplaced = new ProfileL(&scene, "unplaced");
    auto* character = new ProfileT(&scene, "char");
    SceneX* edges = userBevelLibraries().userEdgeStyles();
    ProfileI* edgeNamed = profile(&scene, "Edge Art");
    auto* edgeStyle = new ProfileI(edges, "Edge Art");
    EXPECT_TRUE(BevelProfileEditor::isLockedProfile(library));
    EXPECT_FALSE(BevelProfileEditor::isLockedProfile(unplaced));
    EXPECT_TRUE(BevelProfileEditor::isLockedProfile(character));
    EXPECT_TRUE(BevelProfileEditor::isLockedProfile(edgeNamed));
    EXPECT_FALSE(BevelProfileEditor::isLockedProfile(bevel));
    EXPECT_FALSE(BevelProfileEditor::isLockedProfile(nullptr));
    // The edge style is looked up by name on each call, so the same profile is unlocked as soon as
    // its namesake is gone.
    delete edgeStyle;
    EXPECT_FALSE(BevelProfileEditor::isLockedProfile(edgeNamed));
}

// The style's perimeter is a library bevel here, which is locked. Its outline comes from the
// content the base setup loads, so that setup must run first.
class LockedBevelTest : public BevelProfileEditorTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BevelProfileEditorTest::SetUp());
        wavey = new ProfileL(&scene, "Wavey");
        wavey->setLibIdx(106);
        ASSERT_EQ(wavey->loadFromLibrary(), 0);
        style->setPerimProfile("Wavey");
        editor.buildTempProfiles(true);
        // The reference text is taken before any test edits a copy; the locked bevel must still
        // match it afterwards, whatever the user answers.
        waveyBefore = outlineText(wavey);
    }
    void editPerimCopy() {
        InputProfile2* o = editor.perimCopy()->outline();
        // One moved anchor makes the copy differ from its bevel, which is what
        // isEditingLockedBevel reports while an editing tool is set.
        o->shapes[0].baseCurves[0].points[0].setPosition({-60, 10});
    }

    ProfileL* wavey = nullptr;
    std::string waveyBefore;
};

TEST_F(LockedBevelTest, NoLeavesTheBevelAsItWas) {
    editPerimCopy();
    EXPECT_TRUE(editor.isEditingLockedBevel());
    editor.setTool(5, -1);  // Roll changes no outline
    // The edit is still in the copy, so the answer depends on the tool as well as on the outline.
    EXPECT_FALSE(editor.isEditingLockedBevel());
    editor.setTool(13, 44);
    host.copyAnswer = false;
    // False tells the caller not to go on with the press.
    EXPECT_FALSE(editor.copyLockedBevel(Vector3{-40, 50, 0}));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0],
              "\rThis bevel is locked.\r\rWould you like to create a copy that you can modify?");
    EXPECT_TRUE(host.proposed.empty());
    EXPECT_EQ(outlineText(wavey), waveyBefore);
    // The edit in the copy is thrown away.
    EXPECT_FALSE(editor.isEditingLockedBevel());
    EXPECT_STREQ(style->perimProfile()->name(), "Wavey");
    // The one user-drawn bevel is the fixture's own "bevel"; declining added none.
    EXPECT_EQ(drawn->profileCount(), 1);
}

TEST_F(LockedBevelTest, YesMakesAnEditableCopyUnderANewName) {
    host.names = {"My Wave"};
    editPerimCopy();
    // The press is used up by the questions even when a copy is made, so this returns false as
    // well. The next press finds an unlocked bevel and gets true.
    EXPECT_FALSE(editor.copyLockedBevel(Vector3{-40, 50, 0}));
    ASSERT_EQ(host.proposed.size(), 1u);
    EXPECT_EQ(host.proposed[0], "Based on Wavey");
    EXPECT_STREQ(style->perimProfile()->name(), "My Wave");
    EXPECT_STREQ(style->holeProfile()->name(), "My Wave");  // the hole tracks the perimeter
    auto* mine = dynamic_cast<ProfileI*>(scene.findProfile("My Wave"));
    auto* kept = dynamic_cast<ProfileI*>(drawn->findProfile("My Wave"));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(mine->layer(), "My Wave");
    EXPECT_STREQ(kept->filename().c_str(), "My Wave");
    EXPECT_EQ(outlineText(mine), outlineText(kept));
    EXPECT_EQ(outlineText(wavey), waveyBefore);
    EXPECT_FALSE(BevelProfileEditor::isLockedProfile(mine));
    EXPECT_EQ(host.reloads, 1);
    // The user-drawn bevels were written out with the new one.
    // Read back, the file gives the same bevel byte for byte.
    const std::string written = outlineText(kept);
    ASSERT_EQ(userBevelLibraries().loadUserDrawnBevels(), 0);
    // Loading may put another scene in place, so the scene and the profile are both looked up
    // again. Teardown empties the bevels through drawn, which must therefore be the current scene.
    drawn = userBevelLibraries().userDrawnBevels();
    kept = dynamic_cast<ProfileI*>(drawn->findProfile("My Wave"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(outlineText(kept), written);
    EXPECT_EQ(drawn->findProfile("__VelTempPerimProfile"), nullptr);
    // Now the press goes through, and edits reach the copy and its user-drawn twin.
    EXPECT_TRUE(editor.copyLockedBevel(Vector3{-40, 50, 0}));
    moveCopyPoint(editor.perimCopy(), {-70, 50});
    editor.commitTempProfiles(false);
    // The copy's anchor was moved to x = -70, which is 50 in profile space.
    EXPECT_NEAR(firstPoint(mine).x, 50, 1e-9);
    EXPECT_EQ(outlineText(mine), outlineText(kept));
}

TEST_F(LockedBevelTest, TakenAndUnsafeNamesAreAskedAgain) {
    profile(&scene, "Based on Wavey");
    // The first four names are turned down: "bevel" is taken, the two with path parts and the
    // empty one are refused. Each refusal tells the user once and asks again, until "Fresh" is
    // accepted.
    host.names = {"bevel", "../escape", "sub/dir", "", "Fresh"};
    EXPECT_FALSE(editor.copyLockedBevel(Vector3{-40, 50, 0}));
    ASSERT_GE(host.proposed.size(), 2u);
    // A proposal that is already in use gets a number. "Based on Wavey" exists in the scene, so
    // ".1" is added, and the taken entry "bevel" comes back as "bevel.1".
    EXPECT_EQ(host.proposed[0], "Based on Wavey.1");
    EXPECT_EQ(host.proposed[1], "bevel.1");
    const std::vector<std::string> told = {
        BevelProfileEditor::kNameTaken, BevelProfileEditor::kNameRefused,
        BevelProfileEditor::kNameRefused, BevelProfileEditor::kNameRefused};
    EXPECT_EQ(host.told, told);
    EXPECT_EQ(host.told[0], "\rThat name is taken. Please try another.");
    EXPECT_STREQ(style->perimProfile()->name(), "Fresh");
    EXPECT_EQ(scene.findProfile("../escape"), nullptr);
    EXPECT_EQ(drawn->findProfile("sub/dir"), nullptr);
}

// The host agrees to a copy by default, but its list of names is empty, so the name prompt is
// cancelled. That must end like a No to the first question.
TEST_F(LockedBevelTest, CancelThrowsTheEditAway) {
    editPerimCopy();
    EXPECT_FALSE(editor.copyLockedBevel(Vector3{-40, 50, 0}));
    EXPECT_EQ(host.proposed.size(), 1u);
    EXPECT_FALSE(editor.isEditingLockedBevel());
    EXPECT_STREQ(style->perimProfile()->name(), "Wavey");
    EXPECT_EQ(outlineText(wavey), waveyBefore);
}

TEST_F(BevelProfileEditorTest, PasteAppendsTheScrapToTheBevel) {
    ff_test::ScopedObjectScrap own;
    ObjectScrap* scrap = &own.scrap();
    editor.buildTempProfiles(true);
    const std::string before = outlineText(bevel);
    const int levels = undoLevels();
    // An empty scrap still counts as handled, though it takes no undo level and writes nothing.
    EXPECT_TRUE(editor.paste(false));  // empty scrap: a beep
    EXPECT_EQ(outlineText(bevel), before);
    EXPECT_EQ(undoLevels(), levels);

    scrap->setCurves({shapeOf({linear({{-40, 10}, {-30, 20}})})});
    EXPECT_TRUE(editor.paste(false));
    EXPECT_EQ(undoLevels(), levels + 1);
    // The bevel's own shape stays at index 0 and the pasted one comes after it. Its first point,
    // at x = -40 in the perimeter's layout, is stored as 20.
    ASSERT_EQ(bevel->outline()->shapes.count(), 2);
    const Vector2 pasted = bevel->outline()->shapes[1].baseCurves[0].points[0].position();
    EXPECT_NEAR(pasted.x, 20, 1e-9);
    EXPECT_NEAR(pasted.y, 10, 1e-9);
    EXPECT_EQ(outlineText(bevel), outlineText(dynamic_cast<Profile*>(drawn->findProfile("bevel"))));
    // The count covers both pastes, so the empty one was not announced as an edit.
    EXPECT_EQ(host.edits, 1);
}

TEST_F(BevelProfileEditorTest, OneUndoLevelPerSnapshot) {
    editor.buildTempProfiles(true);
    const int levels = undoLevels();
    editor.snapshotForUndo();
    EXPECT_EQ(undoLevels(), levels + 1);
    moveCopyPoint(editor.perimCopy(), {-50, 50});
    // Each direct call adds a level of its own, unlike snapshotSelectionOnce, which adds one per
    // press.
    editor.snapshotForUndo();
    EXPECT_EQ(undoLevels(), levels + 2);
}

// One undo level per press, however often the press asks, and only for a press that edits.
TEST_F(BevelProfileEditorTest, EachPressTakesOneUndoLevel) {
    editor.buildTempProfiles(true);
    const int levels = undoLevels();
    for (int press = 1; press <= 3; ++press) {
        ASSERT_TRUE(editor.beginPress(Vector3{-40, 50, 0}));
        // Three requests stand for three drag steps of one press. The first takes the snapshot and
        // the others find nothing pending.
        for (int drag = 0; drag < 3; ++drag)
            editor.snapshotSelectionOnce();
        EXPECT_FALSE(editor.undoPending());
        // The anchor goes to -31, -32 and -33 in turn, which the bevel stores as x = 11, 12 and
        // 13.
        moveCopyPoint(editor.perimCopy(), {-30.0 - press, 50});
        editor.beforeToolRelease();
        editor.afterToolRelease();
        EXPECT_EQ(undoLevels(), levels + press);
        EXPECT_NEAR(firstPoint(bevel).x, 10 + press, 1e-9);
    }
    // Selecting points alone is no edit: nothing is written.
    const std::string before = outlineText(bevel);
    // The selected flag is the only difference between the copy and the bevel here.
    editor.perimCopy()->outline()->shapes[0].baseCurves[0].points[0].selected = 1;
    editor.beforeToolRelease();
    EXPECT_EQ(outlineText(bevel), before);
}

// Presses of the camera tools, and any press while Space is held, never ask about a locked
// bevel.
TEST_F(BevelProfileEditorTest, NavigationPressesPassLockedBevels) {
    auto* wavey = new ProfileL(&scene, "Wavey");
    wavey->setLibIdx(106);
    ASSERT_EQ(wavey->loadFromLibrary(), 0);
    style->setPerimProfile("Wavey");
    editor.buildTempProfiles(true);
    // Declining keeps the bevel locked, so each case starts alike, and it makes a press that asks
    // return false.
    host.copyAnswer = false;
    struct Case {
        int tool;
        bool space;
        bool asked;
    };
    // Tools 5 and 12 pass without a question. Tool 13 asks, but not with Space held; tools 14 and
    // 4 ask too.
    const Case cases[] = {
        {5, false, false}, {12, false, false}, {13, true, false},
        {13, false, true}, {14, false, true},  {4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " " << c.space);
        host.questions.clear();
        editor.setTool(c.tool, -1);
        // The key state is shared between cases, so a Space left down by one would silence the
        // question in the next.
        plat::resetInputState();
        if (c.space) plat::injectKey(plat::key::kSpace, true, " ");
        EXPECT_EQ(editor.beginPress(Vector3{-40, 50, 0}), !c.asked);
        EXPECT_EQ(host.questions.size(), c.asked ? 1u : 0u);
    }
    plat::resetInputState();
}

TEST_F(BevelProfileEditorTest, DeletedPointsReachTheStyleAndTheLettersFollow) {
    editor.buildTempProfiles(true);
    // The perimeter is flattened once before the edit, so that an old result kept by the object
    // would show up in the second check.
    ProfileGeometry* before = object->flattenedPerimeter(kQualityPreview, false, false);
    ASSERT_NE(before, nullptr);
    // The box is held by value, so it stays valid when the perimeter is flattened again.
    const Box2 wide = before->contourBounds(0);
    EXPECT_NEAR(wide.xMax, 10, 1e-9);
    editor.perimCopy()->outline()->shapes[0].baseCurves[0].points[1].selected = 1;
    editor.deleteSelectedPoints();
    EXPECT_EQ(host.edits, 1);
    // Without the middle anchor only (0, 0) and (0, 100) are left, a straight line, so the largest
    // x falls from 10 to 0.
    ASSERT_EQ(bevel->outline()->shapes[0].baseCurves[0].points.count(), 2);
    EXPECT_EQ(outlineText(bevel), outlineText(dynamic_cast<Profile*>(drawn->findProfile("bevel"))));
    // The object's perimeter is flattened again from the edited bevel.
    ProfileGeometry* after = object->flattenedPerimeter(kQualityPreview, false, false);
    ASSERT_NE(after, nullptr);
    EXPECT_NEAR(after->contourBounds(0).xMax, 0, 1e-9);
}

// With a separately edited hole, the press's side decides which bevel is asked about, in either
// layout.
TEST_F(LockedBevelTest, ThePressedSideDecidesWhichBevelIsCopied) {
    struct Case {
        bool upright;
        Vector3 press;
        bool asked;  // only the perimeter ("Wavey") is locked
    };
    // Upright, the sign of x tells the sides apart, negative being the perimeter. Lying, it is the
    // sign of y, positive being the perimeter.
    const Case cases[] = {
        {true, {-40, 50, 0}, true},
        {true, {40, 50, 0}, false},
        {false, {50, 40, 0}, true},
        {false, {50, -40, 0}, false},
    };
    style->setTrackProfile(false);
    // The hole gets the unlocked "bevel" as a profile of its own, so the two sides give different
    // answers.
    style->setHoleProfile("bevel");
    host.copyAnswer = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.upright << " " << c.press.x << "," << c.press.y);
        host.questions.clear();
        editor.setProfileFlag(c.upright);
        editor.buildTempProfiles(true);
        EXPECT_EQ(editor.copyLockedBevel(c.press), !c.asked);
        EXPECT_EQ(host.questions.size(), c.asked ? 1u : 0u);
    }
}

}  // namespace bevel_profile_editor_test
