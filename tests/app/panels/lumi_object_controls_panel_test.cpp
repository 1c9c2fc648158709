// The Object Controls panel without a window system: the section shown for each kind of primary
// selection, the stacking of the pane lists, the routing of every control id, and edits applied
// to the whole selection with one undo level per drag.

#include "app/panels/lumi_object_controls_panel.h"

#include <gtest/gtest.h>

#include "app/anim_panels/timeline_panel_services.h"
#include "project/panel_registry.h"
#include "tests/app/panels/object_panel_fixture.h"
#include "toolkit/controls/vl_picture_button.h"

namespace lumi_object_controls_panel_test {

using object_panel_fixture::command;
using object_panel_fixture::ObjectPanelTest;

// Four rows share one loop that checks the header, the visible panes and the hidden buttons. The
// size rows, the imported model and the multiple selection follow as separate steps, because each
// needs checks the table has no column for.
TEST_F(ObjectPanelTest, TheSectionFollowsTheKindOfThePrimarySelection) {
    ObjectP* sphere = ObjectP::createSphere(scene_.get(), "Sphere", 10);
    ObjectP* set = ObjectP::createNullObject(scene_.get(), "Set", kPrimitiveNull);
    ObjectP* inner = ObjectP::createNullObject(scene_.get(), "Inner", kPrimitiveNull);
    // Set and Inner are both created with kPrimitiveNull and differ only in having a parent. The
    // table below expects "Lumenbright Set" for the one without a parent and "Null Object" for the
    // one inside it, so the caption depends on the place in the hierarchy as well as on the type.
    inner->reparent(set->nameHandle());
    ObjectX* letter = characters(u"A").front();

    // With nothing selected there is no current list, so currentPanes() and findControl() both
    // answer null. A test has to select something before it looks up a pane control.
    select({});
    EXPECT_EQ(std::string(panel_->typeCaption()->name()), "");
    EXPECT_EQ(panel_->nameField()->getText(), "");
    EXPECT_FALSE(panel_->nameField()->acceptsInput());
    EXPECT_EQ(panel_->currentPanes(), nullptr);
    EXPECT_EQ(panel_->findControl(20), nullptr);

    const struct {
        SceneMember* member;
        const char* caption;
        std::vector<std::string> panes;
        bool reloadShown;
    } cases[] = {
        {sphere, "3D Primitive", {"Info", "Object Smoothness", "Primitive Settings"}, false},
        {set, "Lumenbright Set", {"Info"}, false},
        {inner, "Null Object", {"Info"}, false},
        {letter, "3D Text", {"Info", "Object Smoothness", "Extrude and Bevel Settings"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        select({c.member});
        EXPECT_EQ(std::string(panel_->typeCaption()->name()), c.caption);
        EXPECT_EQ(panel_->nameField()->getText(), c.member->name());
        EXPECT_TRUE(panel_->nameField()->acceptsInput());
        EXPECT_EQ(shownPaneTitles(), c.panes);
        EXPECT_EQ(panel_->reloadButton()->isHidden(), !c.reloadShown);
        // No row here is an imported object, so the Replace button stays hidden throughout. The
        // imported model further down is the case that shows it.
        EXPECT_TRUE(panel_->replaceButton()->isHidden());
        // Only the list on screen answers, though the other lists carry the same ids.
        EXPECT_EQ(panel_->findControl(54) != nullptr, c.member == letter);
        // The list on screen is recognised by its address and skipped. In the other lists each
        // pane has to be hidden by itself, since hiding is checked per pane and not per list.
        for (int i = 0; i < LumiObjectPanel::kListCount; ++i) {
            if (&panel_->paneList(i) == panel_->currentPanes()) continue;
            for (const auto& pane : panel_->paneList(i))
                EXPECT_TRUE(pane->isHidden());
        }
    }
    // A sphere shows one size, its radius.
    select({sphere});
    // Controls 302, 303 and 304 are the three size rows. The unused ones are hidden but still
    // found by findControl(), which is why the checks below can ask them isHidden().
    auto* size1 = dynamic_cast<vlSlider*>(panel_->findControl(302));
    ASSERT_NE(size1, nullptr);
    EXPECT_EQ(std::string(size1->name()), "Radius");
    EXPECT_FALSE(size1->isHidden());
    EXPECT_TRUE(panel_->findControl(303)->isHidden());
    EXPECT_TRUE(panel_->findControl(304)->isHidden());

    // An imported model names its file.
    ObjectP* model = ObjectP::createCube(scene_.get(), "Model", 2, 2, 2);
    // The imported model is a cube given the custom type and a path. The expected caption is the
    // last part of that path: "/a/b/m.obj" gives "m.obj".
    model->setPrimitiveType(kPrimitiveCustom);
    model->setFilename("/a/b/m.obj");
    select({model});
    EXPECT_EQ(std::string(panel_->typeCaption()->name()), "Imported Object");
    EXPECT_FALSE(panel_->reloadButton()->isHidden());
    EXPECT_FALSE(panel_->replaceButton()->isHidden());
    EXPECT_FALSE(panel_->fileLabel()->isHidden());
    EXPECT_EQ(std::string(panel_->fileNameCaption()->name()), "m.obj");
    EXPECT_EQ(shownPaneTitles(), std::vector<std::string>{"Info"});
    // Going back to an object without a file must both hide the label and empty the caption, or
    // the name of the previous model would linger in the header.
    select({sphere});
    EXPECT_TRUE(panel_->fileLabel()->isHidden());
    EXPECT_EQ(std::string(panel_->fileNameCaption()->name()), "");

    // Several selected: the first decides.
    select({sphere, letter});
    EXPECT_EQ(std::string(panel_->typeCaption()->name()), "3D Primitive");
}

TEST_F(ObjectPanelTest, PanesStackDownwardWithAGapOfFive) {
    ObjectX* letter = characters(u"A").front();
    select({letter});
    LumiObjectPanel::PaneList& list =
        *const_cast<LumiObjectPanel::PaneList*>(panel_->currentPanes());
    ASSERT_EQ(list.size(), 3u);
    // Each pane gets the same height for its closed and its open state, so the first stacking
    // comes out the same whichever panes are open. Only the change to 120 further down makes the
    // two states differ.
    const int heights[] = {20, 223, 57};
    for (size_t i = 0; i < 3; ++i) {
        list[i]->setClosedHeight(heights[i]);
        list[i]->setOpenHeight(heights[i]);
    }
    list[0]->showClosed(false);
    list[1]->showOpen(false);
    list[2]->showOpen(false);
    // After the quiet state changes above, the stacking is requested explicitly. The later
    // showOpen(true) has no such call after it, so there the panel must restack by itself.
    panel_->showPaneList(list);
    // The first pane starts at 78. Each next top is the previous top plus its height plus 5: 78 +
    // 20 + 5 = 103, then 103 + 223 + 5 = 331.
    const int tops[] = {78, 103, 331};
    for (size_t i = 0; i < 3; ++i) {
        vlRect r;
        list[i]->bounds(&r);
        EXPECT_EQ(r.top(), tops[i]) << i;
        EXPECT_EQ(r.height(), heights[i]) << i;
    }
    // The gap is counted after the last pane too: 331 + 57 + 5 = 393.
    EXPECT_EQ(panel_->contentHeight(), 393);

    // Opening the first pane through its twirl moves the others down by the difference.
    list[0]->setOpenHeight(120);
    list[0]->showOpen(true);
    vlRect second;
    list[1]->bounds(&second);
    // The first pane grows from 20 to 120, so the second moves by 100, from 103 to 203, and the
    // content height grows by the same 100, from 393 to 493.
    EXPECT_EQ(second.top(), 203);
    EXPECT_EQ(panel_->contentHeight(), 493);
}

// Every id a pane carries is routed, each by exactly one row, and the rows do not overlap.
TEST_F(ObjectPanelTest, EveryControlIdIsRoutedOnce) {
    // A set, because several lists carry the same ids. An id found in more than one pane is then
    // checked against the routes once.
    std::set<int32_t> ids;
    for (int i = 0; i < LumiObjectPanel::kListCount; ++i) {
        for (const auto& pane : panel_->paneList(i)) {
            // The scan covers ids 2 to 999. A control numbered outside that range would not be
            // noticed by this test, so the bound has to grow with the ids.
            for (int32_t id = 2; id < 1000; ++id) {
                if (pane->findItem(id) != nullptr) ids.insert(id);
            }
        }
    }
    // Without this check an empty set would let the loop below pass with nothing examined.
    ASSERT_FALSE(ids.empty());
    for (int32_t id : ids) {
        int rows = 0;
        // A route covers the range from first to last, both ends included. Two rows that share
        // even one boundary id give a count of 2 for it, and an id missing from the table gives 0.
        for (const LumiObjectPanel::Route& route : LumiObjectPanel::routes())
            rows += id >= route.first && id <= route.last ? 1 : 0;
        EXPECT_EQ(rows, 1) << "control id " << id;
    }
    // The range 19 to 59 must be routed without gaps, whether or not a pane carries each id. The
    // ids 60 and 199 lie outside the routed ranges and must answer null rather than a neighbouring
    // row.
    for (int32_t id = 19; id <= 59; ++id)
        EXPECT_NE(LumiObjectPanel::routeOf(id), nullptr) << id;
    EXPECT_EQ(LumiObjectPanel::routeOf(60), nullptr);
    EXPECT_EQ(LumiObjectPanel::routeOf(199), nullptr);
}

TEST_F(ObjectPanelTest, OneDepthDragIsOneUndoLevelForTheWholeSelection) {
    const std::vector<ObjectX*> letters = characters(u"ABC");
    ASSERT_EQ(letters.size(), 3u);
    ObjectP* sphere = ObjectP::createSphere(scene_.get(), "Sphere", 10);
    for (ObjectX* letter : letters) {
        ASSERT_NE(letter->style(), nullptr);
        letter->style()->setDepth(20);
    }
    // A letter comes first, so the text section with control 54 is on screen. The sphere is
    // selected along with the letters to show that an object without a depth is passed over and
    // keeps its radius.
    select({letters[0], letters[1], letters[2], sphere});
    // Read after the depths are set to 20, so the difference counted below belongs to the drag
    // alone.
    const int before = undoPosition();
    const double sphereRadius = sphere->primVal1();
    // One drag that passes through three values. The intermediate 30 and 45 must not leave undo
    // levels of their own: the position rises by 1, the letters end at 60, and a single undo takes
    // them back to 20.
    drag(54, {30, 45, 60});
    EXPECT_EQ(undoPosition(), before + 1);
    for (ObjectX* letter : letters)
        EXPECT_DOUBLE_EQ(letter->style()->depth(), 60);
    EXPECT_DOUBLE_EQ(sphere->primVal1(), sphereRadius);
    undo();
    EXPECT_EQ(undoPosition(), before);
    // The restored style is found afresh through the objects.
    int selected = 0;
    // The cursor carries the position from call to call, and the walk ends when null is returned.
    // The count afterwards matters: with an empty selection the loop body would not run and the
    // depth checks would pass unseen.
    int cursor = 0;
    while (Object* object = objectManager()->nextSelectedObject(&cursor)) {
        ++selected;
        if (auto* letter = dynamic_cast<ObjectX*>(object)) {
            EXPECT_DOUBLE_EQ(letter->style()->depth(), 20) << letter->name();
        }
    }
    // Three letters and the sphere: the undo must not drop any of them from the selection.
    EXPECT_EQ(selected, 4);
}

// Undo as the Edit menu runs it: the restored style reaches the letters' meshes, and the letters
// stay selected.
TEST_F(ObjectPanelTest, UndoOfADepthDragRebuildsTheLettersAndKeepsTheSelection) {
    const std::vector<ObjectX*> letters = characters(u"AB");
    ASSERT_EQ(letters.size(), 2u);
    // Measures the extent along z of the letter's bounding box rather than reading the depth from
    // its style. A style that was restored without the geometry being rebuilt would pass the depth
    // check but fail this one.
    const auto thickness = [](ObjectX* letter) {
        Box3 box;
        letter->boundsAtQuality(box, 0);
        return box.zMax - box.zMin;
    };
    for (ObjectX* letter : letters)
        letter->style()->setDepth(20);
    select({letters[0], letters[1]});
    EXPECT_NEAR(thickness(letters[0]), 20, 1e-6);
    drag(54, {60});
    EXPECT_NEAR(thickness(letters[0]), 60, 1e-6);
    DynArray<SceneMember*> list;
    // The result of undoStep() goes straight into refreshAfterUndo(), and the redo below uses the
    // same pair. The letter pointers taken at the start are used after both, so the steps have to
    // keep the letter objects themselves alive.
    refreshAfterUndo(undoStep(scene_.get(), list));
    for (ObjectX* letter : letters) {
        EXPECT_DOUBLE_EQ(letter->style()->depth(), 20);
        EXPECT_NEAR(thickness(letter), 20, 1e-6) << letter->name();
    }
    EXPECT_EQ(objectManager()->selectionList().size(), 2u);
    // Redo brings the thick letters back, still selected.
    refreshAfterUndo(redoStep(scene_.get(), list));
    EXPECT_NEAR(thickness(letters[1]), 60, 1e-6);
    EXPECT_EQ(objectManager()->selectionList().size(), 2u);
}

// A child already moves with its parent. If a transform edit were applied to both, the child would
// be displaced twice, so only the topmost selected object takes it.
TEST_F(ObjectPanelTest, TransformsSkipAChildWhoseParentIsSelected) {
    const std::vector<ObjectX*> letters = characters(u"AB");
    ObjectX* parent = letters[0];
    ObjectX* child = letters[1];
    child->reparent(parent->nameHandle());
    child->localTransform().setTranslate(5, 0, 0);
    parent->localTransform().setTranslate(1, 0, 0);
    select({parent, child});
    // Control 24 is the x translation. The parent goes from 1 to 40, while the child keeps its
    // local 5 and is carried along by the parent.
    type(24, "40");
    EXPECT_DOUBLE_EQ(parent->localTransform().translate().x, 40);
    EXPECT_DOUBLE_EQ(child->localTransform().translate().x, 5);
    // Depth is not inherited through the hierarchy, so here the same selection has both letters
    // edited. The skipping applies to transforms and must not spread to style edits.
    drag(54, {35});
    EXPECT_DOUBLE_EQ(parent->style()->depth(), 35);
    EXPECT_DOUBLE_EQ(child->style()->depth(), 35);
}

// Relies on the scale lock being on when the test begins. The lock is read through the class, not
// through a panel object, so a test that leaves it off could change the outcome here.
TEST_F(ObjectPanelTest, LockedScaleKeepsTheProportionsOfTheReference) {
    ObjectP* sphere = ObjectP::createSphere(scene_.get(), "Sphere", 10);
    sphere->localTransform().setScale(2, 1, 0.5);
    select({sphere});
    // The fields show percentages, so 400 means a scale of 4. The x scale was 2, which gives a
    // factor of 2, and the others follow it: y goes from 1 to 2 and z from 0.5 to 1, shown as 200
    // and 100.
    type(33, "400");
    EXPECT_EQ(fieldText(33), "400");
    EXPECT_EQ(fieldText(34), "200");
    EXPECT_EQ(fieldText(35), "100");
    const Vector3 scale = sphere->localTransform().scale();
    EXPECT_DOUBLE_EQ(scale.x, 4);
    EXPECT_DOUBLE_EQ(scale.y, 2);
    EXPECT_DOUBLE_EQ(scale.z, 1);

    // A reference of 0 on the edited axis leaves the other two alone.
    sphere->localTransform().setScale(0, 1, 3);
    // The scale was set directly on the transform, so the panel is refreshed before the next edit.
    // With a reference of 0 there is no factor to form, 0.5 / 0, and y and z must stay at 1 and 3.
    panel_->refresh(0);
    type(33, "50");
    EXPECT_DOUBLE_EQ(sphere->localTransform().scale().y, 1);
    EXPECT_DOUBLE_EQ(sphere->localTransform().scale().z, 3);
}

// The lock shows a closed padlock while it is on (it showed the open one), and each click turns
// it over for every Info pane.
TEST_F(ObjectPanelTest, TheScaleLockShowsAClosedPadlockWhileOn) {
    select({ObjectP::createSphere(scene_.get(), "Sphere", 10)});
    auto* lock = dynamic_cast<vlPictureButton*>(panel_->findControl(32));
    ASSERT_NE(lock, nullptr);
    // The pressed state stands for locked, so it carries the closed picture and the normal state
    // the open one. The loop below checks that the button state and scaleLocked() change together.
    EXPECT_EQ(lock->pictureIdAt(vlPictureButton::kDown), 20641) << "the closed padlock";
    EXPECT_EQ(lock->pictureIdAt(vlPictureButton::kNormal), 20642);
    // The lock starts on, so the first click turns it off and the second turns it on again. Ending
    // on "on" also leaves the class-wide setting as the test found it.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "turned on" : "turned off");
        command(*panel_, 32, vlControl::kClick);
        EXPECT_EQ(LumiObjectPanel::scaleLocked(), on);
        EXPECT_EQ(lock->isDown(), on);
    }
}

// An angle of -1 is how an object stores automatic shading, shown as "AUTO". Zero, negative
// numbers and text that is not a number all lead there, and a fraction is cut off, not rounded:
// 45.7 gives 45.
TEST_F(ObjectPanelTest, HardShadingTakesWholeDegreesOrFallsBackToAuto) {
    ObjectP* sphere = ObjectP::createSphere(scene_.get(), "Sphere", 10);
    ObjectP* cube = ObjectP::createCube(scene_.get(), "Cube", 2, 2, 2);
    select({sphere, cube});
    const struct {
        const char* typed;
        double angle;
        const char* shown;
    } cases[] = {
        {"45.7", 45, "45"},   {"0", -1, "AUTO"},   {"-3", -1, "AUTO"},
        {"FILE", -1, "AUTO"}, {"abc", -1, "AUTO"}, {"120", 120, "120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Taken anew for each row. The rows after "0" leave the angle at -1, yet each entry is
        // still expected to add one undo level, and just one for the two objects together.
        const int before = undoPosition();
        type(19, c.typed);
        EXPECT_EQ(undoPosition(), before + 1);
        EXPECT_DOUBLE_EQ(sphere->hardShadingAngle(), c.angle);
        EXPECT_DOUBLE_EQ(cube->hardShadingAngle(), c.angle);
        EXPECT_EQ(fieldText(19), c.shown);
    }
}

// The rows run in order on the same objects, so each starts from the name the previous one left.
// Once the first row has made the sphere "Ball", the refused names must leave it "Ball". Moving a
// row changes what the later ones expect.
TEST_F(ObjectPanelTest, RenamesFollowTheRulesAndNeverCutTheName) {
    ObjectP* sphere = ObjectP::createSphere(scene_.get(), "Sphere", 10);
    ObjectP::createCube(scene_.get(), "Cube", 2, 2, 2);
    ObjectP* set = ObjectP::createNullObject(scene_.get(), "Set", kPrimitiveNull);
    // Longer than the old 63-character field, still a valid name.
    const std::string long64(64, 'l');
    // One character over the limit, the shortest name that is too long. The expected message is
    // built from the same constant, so both follow a change of the limit.
    const std::string tooLong(SceneMember::kMaxName + 1, 'n');
    const std::string tooLongMessage = "Names must be 1 to " +
                                       std::to_string(SceneMember::kMaxName) +
                                       " characters long. Please choose another.";
    // The second "Ball" row types the name the object already has, which must not count as a
    // duplicate. "Cube" belongs to another object and does. An empty name gets the same message as
    // one that is too long, and "__Ball" is quietly saved as "_-Ball".
    const struct {
        SceneMember* member;
        std::string typed;
        std::string name;
        std::string alert;  // empty: no message
    } cases[] = {
        {sphere, "Ball", "Ball", ""},
        {sphere, "Ball", "Ball", ""},
        {sphere, "Cube", "Ball", "That name already exists. Please choose another."},
        {sphere, tooLong, "Ball", tooLongMessage},
        {sphere, "", "Ball", tooLongMessage},
        // Names that begin with two underscores are never saved.
        {sphere, "__Ball", "_-Ball", ""},
        {sphere, long64, long64, ""},
        {set, "Other", "Set", "You cannot change the name of the Set."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 8));
        select({c.member});
        ff_test::alerts().clear();
        const int before = undoPosition();
        // Filling the field and reporting the edit are separate steps. The notification to the
        // parent is what makes the panel act on the text, so it has to come second.
        panel_->nameField()->setText(c.typed.c_str());
        panel_->nameField()->notifyParent(0, kEventOther);
        EXPECT_EQ(std::string(c.member->name()), c.name);
        // The field must end up showing the object's real name: after a refusal the old one
        // replaces what was typed, and after a correction the saved form appears.
        EXPECT_EQ(panel_->nameField()->getText(), c.name);
        if (c.alert.empty()) {
            EXPECT_TRUE(ff_test::alerts().empty());
        } else {
            // An assertion that stops the test, because front() on an empty list would be
            // undefined.
            ASSERT_EQ(ff_test::alerts().size(), 1u);
            EXPECT_EQ(ff_test::alerts().front(), c.alert);
            // A refused rename must not leave an undo level behind, or the next Undo would appear
            // to do nothing.
            EXPECT_EQ(undoPosition(), before);
        }
    }
}

TEST_F(ObjectPanelTest, OpeningAPaneOnlyRestacks) {
    ObjectX* letter = characters(u"A").front();
    select({letter});
    const int before = undoPosition();
    const LumiObjectPanel::PaneList& list = *panel_->currentPanes();
    // The comparison below needs the first pane to be closed at this point. If it were already
    // open, opening it could not make the content taller.
    const int height = panel_->contentHeight();
    list[0]->showOpen(true);
    EXPECT_GT(panel_->contentHeight(), height);
    EXPECT_EQ(undoPosition(), before);
}

TEST_F(ObjectPanelTest, ConvertToOutlinesAsksAndNeedsATextBlock) {
    TextBlock* block = text_scene::makeCharacterText(*scene_, u"Hi");
    std::vector<ObjectX*> letters;
    collectCharObjects(*block, letters);
    ObjectP* null = ObjectP::createNullObject(scene_.get(), "T", kPrimitiveNull);
    // The null only counts as a text block once its type is set and the letters hang under it. The
    // assertion after the reparenting stops the test if this setup is not recognised, since the
    // later checks would then prove nothing.
    null->setNullType(1);
    ObjectP* set = ObjectP::createNullObject(scene_.get(), "Set", kPrimitiveNull);
    null->reparent(set->nameHandle());
    for (ObjectX* letter : letters)
        letter->reparent(null->nameHandle());
    ASSERT_TRUE(isTextBlockNull(null));

    // Not a text block: said, nothing asked.
    int asked = 0;
    int answer = 2;
    // The hook answers each modal dialog by pressing a button and counts the calls. It captures by
    // reference, so assigning to answer later changes the button pressed: 2 is "No" and 1 is
    // "Yes".
    setModalDialogHook([&](vlModalDialog& dialog) {
        ++asked;
        dialog.press(answer);
    });
    // A single letter is selected here, not the null that holds the block. That is refused with an
    // alert, which is collected separately and does not pass through the dialog hook, so asked
    // stays at 0.
    select({letters[0]});
    command(*panel_, LumiObjectPanel::kConvertOutlinesId, 0);
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts().front(),
              "Only text objects can be converted.\r\rPlease select a text object or a text block "
              "and try again.");

    // "No" leaves the text as it was.
    select({null});
    EXPECT_EQ(std::string(panel_->typeCaption()->name()), "Text Block Object");
    EXPECT_FALSE(panel_->convertOutlinesButton()->isHidden());
    command(*panel_, LumiObjectPanel::kConvertOutlinesId, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_NE(scene_->findTextBlockByOfficialName("T"), nullptr);
    // The face profile still being a ProfileT is the sign that the letter was not converted. The
    // same cast must fail after "Yes".
    EXPECT_NE(dynamic_cast<ProfileT*>(letters[0]->faceProfile()), nullptr);

    // "Yes": the characters keep their outlines as plain profiles and the block goes.
    answer = 1;
    const int before = undoPosition();
    command(*panel_, LumiObjectPanel::kConvertOutlinesId, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(scene_->findTextBlockByOfficialName("T"), nullptr);
    // The null object outlives the conversion and is still used here. It only stops being
    // recognised as a text block.
    EXPECT_FALSE(isTextBlockNull(null));
    EXPECT_EQ(undoPosition(), before + 1);
    for (ObjectX* letter : letters) {
        // This has to come before the cast, because dynamic_cast of a null pointer also gives
        // null. A letter that had lost its profile would otherwise pass as converted.
        ASSERT_NE(letter->faceProfile(), nullptr);
        EXPECT_EQ(dynamic_cast<ProfileT*>(letter->faceProfile()), nullptr);
    }
}

TEST_F(ObjectPanelTest, QuestionsAnsweredNoChangeNothing) {
    ObjectP* sphere = ObjectP::createSphere(scene_.get(), "Sphere", 10);
    int asked = 0;
    setModalDialogHook([&](vlModalDialog& dialog) {
        ++asked;
        dialog.press(2);
    });
    select({sphere});
    command(*panel_, LumiObjectPanel::kClearObjectsId, 0);
    EXPECT_EQ(asked, 1);
    // Compares the pointer as well as the name, so a sphere that was deleted and created again
    // under the same name would not satisfy it.
    EXPECT_EQ(scene_->findMember("Sphere"), sphere);

    // Replace with nothing selected says why without asking for a file.
    select({});
    command(*panel_, LumiObjectPanel::kReplaceId, 0);
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts().front(), "Selected type of object cannot be replaced.");
    // The count is still 1 from the Clear question, which shows that Replace opened no dialog of
    // its own.
    EXPECT_EQ(asked, 1);
}

// Reload and Replace that change nothing say why, by the primary object's kind and the replace
// command's answer; nothing is asked for first.
TEST_F(ObjectPanelTest, ReloadAndReplaceSayWhyTheyChangedNothing) {
    ObjectP* ball = ObjectP::createSphere(scene_.get(), "Ball", 10);
    ObjectP* can = ObjectP::createCylinder(scene_.get(), "Can", 10, 20);
    const std::vector<ObjectX*> letters = characters(u"AB");
    int asked = 0;
    setModalDialogHook([&](vlModalDialog& dialog) {
        ++asked;
        dialog.press(2);
    });
    const char* const kLayersOnly =
        "You can only \"Reload\" object(s) that have been created with the \"Open as Layers\" "
        "option turned on.";
    // The two Replace refusals have an order: two letters are refused for their number, while one
    // letter is refused for its kind. The check for a single object therefore comes first.
    const struct {
        const char* what;
        std::vector<SceneMember*> selected;
        int32_t id;
        const char* message;
    } cases[] = {
        {"a built primitive has no file",
         {ball},
         LumiObjectPanel::kReloadId,
         "Unable to reload the selected object(s)."},
        {"a letter has no layer", {letters[0]}, LumiObjectPanel::kReloadId, kLayersOnly},
        {"two primitives",
         {ball, can},
         LumiObjectPanel::kReplaceId,
         "You can only replace a single object at a time."},
        {"two letters",
         {letters[0], letters[1]},
         LumiObjectPanel::kReplaceId,
         "You can only replace a single object at a time."},
        {"a letter has no Illustrator face",
         {letters[0]},
         LumiObjectPanel::kReplaceId,
         "Selected type of object cannot be replaced."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ff_test::alerts().clear();
        // As a click in a view selects: the object manager caches the primary object.
        select(c.selected);
        objectManager()->selectionChanged(false);
        command(*panel_, c.id, 0);
        ASSERT_EQ(ff_test::alerts().size(), 1u);
        EXPECT_EQ(ff_test::alerts().front(), c.message);
    }
    // The counter is not reset between rows, so one check covers the whole table.
    EXPECT_EQ(asked, 0);
}

// Nodes of camera, light and warp tracks show only the header; a top-level object is renamed
// through its track.
TEST_F(ObjectPanelTest, TrackNodesShowOnlyTheHeaderAndRenameThroughTheirTrack) {
    const struct {
        int type;
        const char* caption;
    } cases[] = {
        {AnimTrack::kCameraTrack, "Camera Track"},
        {AnimTrack::kLightTrack, "Light Track"},
        {AnimTrack::kWarpTrack, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string name = "Node" + std::to_string(c.type);
        ObjectP* node = ObjectP::createNullObject(scene_.get(), name.c_str(), kPrimitiveNull);
        auto* track =
            new AnimTrack(scene_.get(), (name + AnimTrack::kTrackNameSuffix).c_str(), c.type);
        // This link through the name handle is what makes the null a track node. Without it the
        // header would describe an ordinary null, and the Info pane would be shown.
        track->setTrackNode(node->nameHandle());
        select({node});
        EXPECT_EQ(std::string(panel_->typeCaption()->name()), c.caption);
        // The warp track has an empty caption, but its pane list is withheld just like those of
        // the camera and light tracks.
        EXPECT_EQ(panel_->currentPanes(), nullptr);
    }

    ObjectP* cube = ObjectP::createCube(scene_.get(), "Box", 2, 2, 2);
    // An object track, unlike the three types above, leaves the object its normal caption. Its
    // name is the object's name plus a suffix, and the rename has to carry both along:
    // "Box_AnimTrack" becomes "Crate_AnimTrack".
    auto* track = new AnimTrack(scene_.get(), "Box_AnimTrack", AnimTrack::kObjectTrack);
    track->setTrackNode(cube->nameHandle());
    select({cube});
    EXPECT_EQ(std::string(panel_->typeCaption()->name()), "3D Primitive");
    panel_->nameField()->setText("Crate");
    panel_->nameField()->notifyParent(0, kEventOther);
    EXPECT_EQ(std::string(cube->name()), "Crate");
    EXPECT_EQ(std::string(track->name()), "Crate_AnimTrack");
}

// Sizes carried over a change of type, as the pane's type menu makes it.
TEST_F(ObjectPanelTest, PrimitiveSizesFollowAChangeOfType) {
    // A radius becomes a full width and back. The sphere's 50 gives a cube of 100, and the torus
    // radii 80 and 40 give 160 and 80. In the other direction the cube's 100 and 40 give the torus
    // 50 and 20.
    const struct {
        const char* what;
        int from;
        double sizes[3];
        int to;
        double expected[3];
    } cases[] = {
        {"sphere to cube", kPrimitiveSphere, {50, 50, 50}, kPrimitiveCube, {100, 100, 100}},
        {"cube to slab", kPrimitiveCube, {100, 100, 100}, kPrimitiveSlab, {100, 5, 100}},
        {"torus to cube", kPrimitiveTorus, {80, 40, 10}, kPrimitiveCube, {160, 160, 80}},
        {"cylinder to cone", kPrimitiveCylinder, {30, 100, 30}, kPrimitiveCone, {30, 100, 30}},
        {"sphere to slab", kPrimitiveSphere, {50, 50, 50}, kPrimitiveSlab, {100, 5, 100}},
        {"cube to torus", kPrimitiveCube, {100, 60, 40}, kPrimitiveTorus, {50, 20, 12.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The conversion overwrites the array it is given, so it works on a copy of the row. The
        // target type is the first argument and the source type the second.
        double s[3] = {c.sizes[0], c.sizes[1], c.sizes[2]};
        LumiObjectPanel::convertPrimitiveSizes(c.to, c.from, s);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(s[i], c.expected[i]) << i;
    }
}

// Through the pane: a type chosen for two selected primitives changes both, one undo level per
// face box, and the boxes name the faces of the type.
TEST_F(ObjectPanelTest, ThePrimitivePaneEditsEverySelectedPrimitive) {
    ObjectP* a = ObjectP::createSphere(scene_.get(), "A", 50);
    ObjectP* b = ObjectP::createSphere(scene_.get(), "B", 20);
    select({a, b});
    auto* menu = dynamic_cast<vlMenu*>(panel_->findControl(301));
    ASSERT_NE(menu, nullptr);
    // The menu is set to the new type before the command is sent, as a real choice would leave it.
    // The radii 50 and 20 become cube sides of 100 and 40, so each object is converted from its
    // own sizes and not from those of the primary one.
    menu->selectId(kPrimitiveCube);
    command(*panel_, 301, kPrimitiveCube);
    EXPECT_EQ(a->primitiveType(), kPrimitiveCube);
    EXPECT_EQ(b->primitiveType(), kPrimitiveCube);
    EXPECT_DOUBLE_EQ(a->primVal1(), 100);
    EXPECT_DOUBLE_EQ(b->primVal1(), 40);
    // The section shows the last one handled.
    EXPECT_EQ(panel_->nameField()->getText(), "B");
    auto* left = dynamic_cast<vlCheckbox*>(panel_->findControl(310));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->text(), "Left");
    const int before = undoPosition();
    // The box is changed first and the command sent afterwards, so the panel finds the new state
    // when it handles id 310. Both cubes lose face 2 in one undo level, and face 1 stays on.
    left->uncheck();
    command(*panel_, 310, 0);
    EXPECT_EQ(undoPosition(), before + 1);
    EXPECT_FALSE(a->faceOn(2));
    EXPECT_FALSE(b->faceOn(2));
    EXPECT_TRUE(a->faceOn(1));
}

// Pivot Reset: the centre of the object's box, or of its children's that are not nulls.
TEST_F(ObjectPanelTest, PivotResetFindsTheGeometricCentre) {
    ObjectP* group = ObjectP::createNullObject(scene_.get(), "Group", kPrimitiveGroupNull);
    ObjectP* cube = ObjectP::createCube(scene_.get(), "Cube", 2, 2, 2);
    ObjectP* a = ObjectP::createNullObject(scene_.get(), "NullA", kPrimitiveNull);
    ObjectP* b = ObjectP::createNullObject(scene_.get(), "NullB", kPrimitiveNull);
    for (ObjectP* child : {cube, a, b})
        child->reparent(group->nameHandle());
    cube->localTransform().setTranslate(10, 4, 0);
    // The nulls sit at opposite corners, so counting them would stretch the box from -100 to 100
    // on each axis and put its centre at 0. The expected 10, 4, 0 is the cube's own position.
    a->localTransform().setTranslate(-100, -100, -100);
    b->localTransform().setTranslate(100, 100, 100);
    select({group});
    command(*panel_, 23, 0);
    const Vector3 pivot = group->localTransform().origin();
    EXPECT_NEAR(pivot.x, 10, 1e-9);
    EXPECT_NEAR(pivot.y, 4, 1e-9);
    EXPECT_NEAR(pivot.z, 0, 1e-9);
    // The pivot fields must show the new values right after the command, without a separate
    // refresh from the test.
    EXPECT_EQ(fieldText(20), "10");
    EXPECT_EQ(fieldText(21), "4");
}

// The flagpole cap names come from the library folders, once, when they are first needed.
TEST_F(ObjectPanelTest, FlagpoleCapsAreReadFromTheLibrary) {
    FilePath top;
    librariesFolder(top, "Libraries", "Flagpole Top Caps", true);
    // Only the .vlo files count, and they are listed without their extension. The expected order
    // puts "ball" before "Eagle", which a plain comparison of character codes would reverse.
    for (const char* name : {"ball.vlo", "Eagle.vlo", "notes.txt"})
        put(std::string(top.c_str()) + "/" + name, "x");
    // The names are remembered once read, so they are dropped before the new panel asks for them.
    // Otherwise a list read earlier could hide the files just written.
    forgetFlagCapNames();
    LumiObjectPanel panel(vlRect(0, 0, 336, 520), nullptr);
    EXPECT_EQ(panel.flagpoleTopCaps(), (std::vector<std::string>{"ball", "Eagle"}));
    EXPECT_TRUE(panel.flagpoleBottomCaps().empty());
}

// The transform fields follow the animated object while the Info pane is open.
TEST_F(ObjectPanelTest, TransformFieldsFollowTheAnimationWhileInfoIsOpen) {
    ObjectP* sphere = ObjectP::createSphere(scene_.get(), "Sphere", 10);
    select({sphere});
    vlTwirlyPane* info = panel_->currentPanes()->front().get();
    // The first half of the test depends on the pane being closed: the object moves to 7, but the
    // field must keep showing 0 until the pane is open.
    ASSERT_FALSE(info->isOpen());
    sphere->localTransform().setTranslate(7, 0, 0);
    panel_->onAnimationChanged();
    EXPECT_EQ(fieldText(24), "0");
    info->showOpen(true);
    panel_->onAnimationChanged();
    EXPECT_EQ(fieldText(24), "7");
    // A new frame evaluated by the track manager reaches the panel through the program's
    // timeline interface.
    registerProjectPanel(kObjectControlsPanel, panel_.get());
    sphere->localTransform().setTranslate(-3, 0, 0);
    TimelinePanelInterface ui(nullptr);
    ui.frameChanged();
    EXPECT_EQ(fieldText(24), "-3");
    // The registry was handed a bare pointer to a panel the fixture owns. Clearing the entry keeps
    // later lookups from reaching a destroyed panel.
    registerProjectPanel(kObjectControlsPanel, nullptr);
}

}  // namespace lumi_object_controls_panel_test
