// A material applied to a part of every selected object: parts above 5 refused; objects whose
// materials differ ask first, and No or a question closed without an answer change nothing and
// take no undo level; Yes goes on with one undo level. Style edits of the selection: values,
// tracking switches, bevel profiles, dock materials and the agreement test, each reaching every
// selected style (and only those), with the library swatch marked out of date.

#include <gtest/gtest.h>

#include <memory>

#include "exchange/lumi_object_manager.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "objects/profile_i.h"
#include "project/libraries/lumi_style.h"
#include "project/libraries/style_list.h"
#include "project/libraries/style_managers.h"
#include "project/panel_registry.h"
#include "project/user_bevel_libraries.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/exchange/object_command_doubles.h"
#include "tests/support/started_program.h"

namespace lumi_object_manager_settings_test {

// Holds the reply that the scripted yes/no question gives. It is returned by reference so a test
// can change it before each call, and it lives in a function so the captureless script can reach
// it.
int& answer() {
    static int value = 0;
    return value;
}

// Counts the questions put to the user. The test sets it back to zero before each case, so an
// expected count of 1 belongs to that case alone.
int& asked() {
    static int count = 0;
    return count;
}

TEST(ApplyMaterialToPart, AnUnansweredQuestionIsACancel) {
    started_program::start();
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    LumiObjectManager manager;
    manager.setSceneSource([&scene] { return scene.get(); });
    object_command_test::ScriptedObjectCommands windows;
    // The reply is read at the moment the question is asked, not when the script is installed, so
    // one installed script serves all the cases.
    windows.yesNo = [](const char*) {
        ++asked();
        return answer();
    };
    ASSERT_EQ(manager.createPrimitiveObject(nullptr, false, kPrimitiveSphere, false, false), 0);
    ObjectX* extruded = nullptr;
    ASSERT_EQ(manager.createExtrudedObject(false, nullptr, false, nullptr, true, false, false,
                                           false, 0, 0, &extruded),
              0);
    // The selection is not cleared first, so the sphere joins the extruded object that creation
    // left selected. The question only comes up when the selected objects differ in material.
    scene->addToSelection(scene->findObject("Primitive.1"), true, true, false);
    // Taken after the objects are made, so the levels their creation may have used stay out of the
    // final count.
    const int before = scene->undoHistory()->position();

    // Part 6 is the first one past the limit of 5 and is refused outright.
    EXPECT_FALSE(manager.applyMaterialToPart(6, "defaultMtl", true, false));
    struct Case {
        int answer;
        bool applied;
    };
    // Only the answer 1 goes on; -1 and 2 must both leave everything as it was. The applied case
    // runs last because it gives the objects the same material, after which there would be no
    // difference left to ask about.
    for (const Case& c : {Case{-1, false}, Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.answer);
        answer() = c.answer;
        asked() = 0;
        const int position = scene->undoHistory()->position();
        EXPECT_EQ(manager.applyMaterialToPart(0, "defaultMtl", true, true), c.applied);
        EXPECT_EQ(asked(), 1);
        EXPECT_EQ(scene->undoHistory()->position(), position + (c.applied ? 1 : 0));
    }
    // Over all the calls, the refused part included, only the one applied case may have added a
    // level.
    EXPECT_EQ(scene->undoHistory()->position(), before + 1);
}

// A panel that does nothing when run. Registering it is enough for the manager to treat the splits
// viewer as open.
class OpenPanel : public ProjectPanel {
  public:
    void run(PanelStep, int) override {}
};

// The Material Splits editor's entry: shape 0 of either side, two intervals.
const ProfileProperty::Entry* editorEntry(bool, int shape) {
    // Static, so the pointer handed out stays valid after the return and each call serves the same
    // entry. The two intervals meet at 0.4 and together cover 0 to 1.
    static ProfileProperty::Entry entry = [] {
        ProfileProperty::Entry e;
        e.shape = 0;
        e.intervals.append({0.0, 0.4, 1});
        e.intervals.append({0.4, 1.0, 2});
        return e;
    }();
    // Null for any shape but 0 is what makes the case with shape 1 fail its check. The side is
    // ignored, so perimeter and hole receive the same intervals.
    return shape == 0 ? &entry : nullptr;
}

// Split edits reach every selected style; an edit that cannot apply takes no undo level.
TEST(ApplySplitMaterial, EditsReachEverySelectedStyleAfterTheirChecks) {
    started_program::start();
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    LumiObjectManager manager;
    manager.setSceneSource([&scene] { return scene.get(); });
    OpenPanel splits;
    registerProjectPanel(kMaterialSplitsPanel, &splits);
    object_command_test::ScriptedObjectCommands windows;
    windows.splitEntry = editorEntry;
    ObjectX* a = nullptr;
    ObjectX* b = nullptr;
    // Looping over the addresses of the pointers lets the creation call fill in each one through
    // its last argument.
    for (ObjectX** made : {&a, &b}) {
        ASSERT_EQ(manager.createExtrudedObject(false, nullptr, false, nullptr, true, false, false,
                                               false, 0, 0, made),
                  0);
    }
    // Only the current object's style is given these numbers. Finding 3 and 4 on both objects at
    // the end shows that a face edit copies from the current style.
    a->style()->setFrontMtlIdx(3);
    a->style()->setBackMtlIdx(4);
    scene->clearSelection(true);
    scene->addToSelection(a, true, true, false);
    // Called while only the first object is selected, so that its style becomes the current one.
    // The second object is added afterwards without another call, which leaves the current style
    // unchanged.
    manager.selectionChanged(true);
    scene->addToSelection(b, true, true, false);
    ASSERT_EQ(manager.currentStyle(), a->style());

    // Parts 1 and 2 are the faces, 4 the perimeter and 8 the hole. The faces ignore shape and
    // value, so -5 and 9 do no harm there; for perimeter and hole the shape must be one the editor
    // has, and the value becomes the selected interval.
    struct Case {
        const char* label;
        int shape, part, value;
        bool applies;
    } cases[] = {
        {"front face, value ignored", -5, 1, 9, true},
        {"back face", 0, 2, -1, true},
        {"perimeter of shape 0", 0, 4, 1, true},
        {"hole of shape 0", 0, 8, 0, true},
        {"perimeter of a shape the editor lacks", 1, 4, 0, false},
        {"negative shape", -1, 8, 0, false},
        {"no such split part", 0, 16, 0, false},
    };
    // The cases run on the same objects with no reset between them. The refused ones come last, so
    // anything they wrote by mistake would still show in the checks after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int before = scene->undoHistory()->position();
        manager.applySplitMaterial(c.shape, c.part, true, c.value);
        EXPECT_EQ(scene->undoHistory()->position(), before + (c.applies ? 1 : 0));
    }
    // The faces must hold 3 and 4, not the 9 and -1 passed as values, and both sides must hold the
    // intervals that the editor's entry supplied.
    for (ObjectX* object : {a, b}) {
        ObjectXStyle* style = object->style();
        EXPECT_EQ(style->frontMtlIdx(), 3);
        EXPECT_EQ(style->backMtlIdx(), 4);
        for (const ProfileProperty* side : {&style->perimProperties(), &style->holeProperties()}) {
            const ProfileProperty::Entry* entry = side->entryForShape(0);
            ASSERT_NE(entry, nullptr);
            ASSERT_EQ(entry->intervals.count(), 2);
            EXPECT_EQ(entry->intervals[0].end, 0.4);
            EXPECT_EQ(entry->intervals[1].material, 2);
            // The refused edit of shape 1 must not leave an empty entry behind either.
            EXPECT_EQ(side->entryForShape(1), nullptr);
        }
        // The selected interval is the value from each side's own case: 1 for the perimeter, 0 for
        // the hole.
        EXPECT_EQ(style->perimProperties().entryForShape(0)->selected, 1);
        EXPECT_EQ(style->holeProperties().entryForShape(0)->selected, 0);
    }

    // Without the windows there is no viewer to edit from: a face edit takes no undo level.
    setObjectCommandServices(nullptr);
    // The call that follows is a front face edit, which did apply in the first case, so the absent
    // services are the only reason for it to do nothing.
    const int unregistered = scene->undoHistory()->position();
    manager.applySplitMaterial(0, 1, true, 0);
    EXPECT_EQ(scene->undoHistory()->position(), unregistered);
    // The services go back in before the panel is taken away, so that the closed viewer alone
    // explains the next result.
    setObjectCommandServices(&windows);

    // With the viewer closed nothing happens at all.
    registerProjectPanel(kMaterialSplitsPanel, nullptr);
    // The panel was unregistered just above, which also drops the registry's pointer to the local
    // panel before that goes out of scope.
    const int before = scene->undoHistory()->position();
    manager.applySplitMaterial(0, 1, true, 0);
    EXPECT_EQ(scene->undoHistory()->position(), before);
}

TEST(SelectedStyles, PartFlagsReachEveryStyleAndPartMaterialsAreReadWithoutAddingStacks) {
    started_program::start();
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    LumiObjectManager manager;
    manager.setSceneSource([&scene] { return scene.get(); });
    ObjectX* a = nullptr;
    ObjectX* b = nullptr;
    for (ObjectX** made : {&a, &b}) {
        ASSERT_EQ(manager.createExtrudedObject(false, nullptr, false, nullptr, true, false, false,
                                               false, 0, 0, made),
                  0);
    }
    // The object made last is still selected, so adding the first one gives a selection of two.
    scene->addToSelection(a, true, true, false);
    const int before = scene->undoHistory()->position();
    // Clears a single bit. Both styles must keep the other parts, and the two changes together
    // take one undo level.
    manager.setPartFlagForSelectedStyles(ObjectXStyle::kBackPart, false);
    EXPECT_EQ(scene->undoHistory()->position(), before + 1);
    for (ObjectX* object : {a, b})
        EXPECT_EQ(object->style()->partFlags(), ObjectXStyle::kAllParts & ~ObjectXStyle::kBackPart);

    std::string name;
    Object* sphere = nullptr;
    ASSERT_EQ(manager.createPrimitiveObject(nullptr, false, kPrimitiveSphere, false, false, nullptr,
                                            nullptr, &sphere),
              0);
    // The material is created in the scene before the next call refers to it by name.
    new MaterialX(scene.get(), "Gold");
    sphere->setMaterialByName(0, "Gold", true);
    manager.selectionChanged(true);
    // Counted before any reading, because asking for the material of a part without a stack must
    // not create one. The same count is expected after the three reads below.
    const int stacks = sphere->materialSet(true).count();
    EXPECT_TRUE(manager.partMaterialName(0, name));
    EXPECT_EQ(name, "Gold");
    // Part 5 is within the range but has no material here, while part 6 is beyond it. Both report
    // false, and the name left over from the successful read is emptied.
    EXPECT_FALSE(manager.partMaterialName(5, name));
    EXPECT_FALSE(manager.partMaterialName(6, name));
    EXPECT_EQ(name, "");
    EXPECT_EQ(sphere->materialSet(true).count(), stacks);
    // With nothing selected, even part 0, which gave a name a moment ago, has nothing to report.
    scene->clearSelection(true);
    manager.selectionChanged(true);
    EXPECT_FALSE(manager.partMaterialName(0, name));
}

// Two selected extruded objects and one left out, each with a style of its own, the first one
// read as the current object.
class SelectedStylesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
        for (ObjectX** made : {&a_, &b_, &out_}) {
            ASSERT_EQ(manager_.createExtrudedObject(false, nullptr, false, nullptr, true, false,
                                                    false, false, 0, 0, made),
                      0);
            // The clone's name is built from the object's name, which keeps the clones apart.
            // Without separate styles, an edit of one object would show on the others and the
            // checks on the unselected object would mean nothing.
            const std::string name = std::string((*made)->name()) + "-own";
            ObjectXStyle::cloneNamed(scene_.get(), name.c_str(), *(*made)->style());
            (*made)->setStyle(name.c_str());
        }
        // Clearing drops the object made last from the selection. The cache is then read with only
        // the first object selected, which fixes the current style before the second one joins.
        scene_->clearSelection(true);
        scene_->addToSelection(a_, true, true, false);
        manager_.selectionChanged(true);
        scene_->addToSelection(b_, true, true, false);
        ASSERT_EQ(manager_.currentStyle(), a_->style());
        ASSERT_NE(a_->style(), b_->style());
    }
    // The panel registry and the style list outlive a test, while the panels are locals of the
    // test body and the swatches are built on this fixture's scene. Both are emptied here, before
    // the scene is destroyed.
    void TearDown() override {
        registerProjectPanel(kMaterialSplitsPanel, nullptr);
        registerProjectPanel(kObjectDrawingPanel, nullptr);
        styleManagers().objectStyles->list().clear();
    }
    int undoPosition() { return scene_->undoHistory()->position(); }
    // A swatch of the object style library named after the style.
    LumiStyle* swatchOf(ObjectXStyle* style) {
        auto* record = new LumiStyle(scene_.get());
        // Sharing the style's name handle is what ties the swatch to the style. Callers use the
        // pointer returned by the list, not the record built here.
        record->setNameHandle(style->nameHandle(), scene_.get());
        return styleManagers().objectStyles->list().place(record, -2, -2);
    }
    // No current object: the selection as it is, but nothing read into the cache.
    void forgetCurrentObject() {
        // A failed assertion here only leaves this helper; the calling test goes on.
        manager_.resetSelectionCache();
        ASSERT_EQ(manager_.currentStyle(), nullptr);
    }

    // Declared before the manager, so it is destroyed after it, and the scene source never hands
    // the manager a dead scene while the manager is being torn down.
    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
    ObjectX* a_ = nullptr;
    ObjectX* b_ = nullptr;
    ObjectX* out_ = nullptr;
};

TEST_F(SelectedStylesTest, ValuesReachEverySelectedStyleOrObject) {
    // The sphere has no extruded style of its own to edit. It is in the selection to show that
    // smoothness reaches plain objects too.
    Object* sphere = nullptr;
    ASSERT_EQ(manager_.createPrimitiveObject(nullptr, false, kPrimitiveSphere, false, false,
                                             nullptr, nullptr, &sphere),
              0);
    // Selected afresh with an extruded object first, so that the current style is known again
    // after the sphere was made.
    scene_->clearSelection(true);
    for (Object* object : {static_cast<Object*>(a_), static_cast<Object*>(b_), sphere})
        scene_->addToSelection(object, true, true, false);
    manager_.selectionChanged(true);
    ASSERT_EQ(manager_.currentStyle(), a_->style());
    // The swatch belongs to the second object, not the current one, so its mark proves that the
    // update goes beyond the current style.
    LumiStyle* swatch = swatchOf(b_->style());
    // The hole's x-scale is its own only while it does not follow the perimeter's.
    for (ObjectX* object : {a_, b_, out_})
        object->style()->setTrackXScale(false);
    using Read = double (*)(ObjectX*);
    // Settings 3 to 7 belong to the style, 8 and 9 to the object. Each value is different, so a
    // setting written to the wrong field would be noticed, and two rows ask for no undo level.
    const struct {
        int setting;
        double value;
        bool undo;
        Read read;
    } cases[] = {
        {3, 1.5, true, [](ObjectX* o) { return o->style()->frontFaceOffset(); }},
        {4, 2.5, false, [](ObjectX* o) { return o->style()->perimXScale(); }},
        {5, 3.5, true, [](ObjectX* o) { return o->style()->holeXScale(); }},
        {6, 4.5, true, [](ObjectX* o) { return o->style()->depth(); }},
        {7, 5.5, true, [](ObjectX* o) { return o->style()->spikeAngle(); }},
        {8, 6.5, true, [](ObjectX* o) { return o->smoothnessPreview(); }},
        {9, 7.5, false, [](ObjectX* o) { return o->smoothnessRender(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // Cleared in each round, otherwise the mark from setting 3 would hide a missing one later.
        swatch->needsUpdate = false;
        const double untouched = c.read(out_);
        const int before = undoPosition();
        manager_.setValueForSelection(c.setting, c.value, c.undo);
        EXPECT_EQ(undoPosition(), before + (c.undo ? 1 : 0));
        EXPECT_EQ(c.read(a_), c.value);
        EXPECT_EQ(c.read(b_), c.value);
        EXPECT_EQ(c.read(out_), untouched);
        // Style settings mark the library's swatch; smoothness is the objects' own.
        EXPECT_EQ(swatch->needsUpdate, c.setting < 8);
    }
    // These are the values of rows 8 and 9, which the sphere received together with the extruded
    // objects.
    EXPECT_EQ(sphere->smoothnessPreview(), 6.5);
    EXPECT_EQ(sphere->smoothnessRender(), 7.5);

    // Unknown settings, and any setting without a current style, change nothing.
    const double depth = a_->style()->depth();
    // The nearest numbers on either side of the known range of 3 to 9.
    for (int setting : {2, 10}) {
        const int before = undoPosition();
        manager_.setValueForSelection(setting, 99.0, true);
        EXPECT_EQ(undoPosition(), before);
    }
    // Setting 6 worked in the table above, so losing the current style is the only thing that can
    // stop it now. The depth must stay at 4.5.
    forgetCurrentObject();
    manager_.setValueForSelection(6, 99.0, true);
    EXPECT_EQ(a_->style()->depth(), depth);
}

class RecordingPanel : public ProjectPanel {
  public:
    // Counts only the steps that tell the panel to show a style; other steps are let through
    // uncounted.
    void run(PanelStep step, int) override { styleShown += step == PanelStep::setStyle ? 1 : 0; }
    bool isHidden() const override { return hidden; }
    int styleShown = 0;
    bool hidden = false;
};

TEST_F(SelectedStylesTest, TrackingSwitchesFollowThePerimeterAndRefreshTheOpenPanels) {
    RecordingPanel splits;
    RecordingPanel drawing;
    // Registered but hidden, so it must be passed over when the panels are refreshed.
    drawing.hidden = true;
    registerProjectPanel(kMaterialSplitsPanel, &splits);
    registerProjectPanel(kObjectDrawingPanel, &drawing);
    // All switches start off and the hole's scale of 0.5 differs from the perimeter's 3.0, so
    // following the perimeter becomes visible as a change. The unselected object gets the same
    // start for comparison.
    for (ObjectX* object : {a_, b_, out_}) {
        ObjectXStyle* style = object->style();
        style->setTrackProfile(false);
        style->setTrackXScale(false);
        style->setTrackProperties(false);
        style->setPerimXScale(3.0);
        style->setHoleXScale(0.5);
    }
    // Each row gives the full state after all the rows before it. Turning on switch 2 brings the
    // hole from 0.5 to 3.0; turning it off in the last row does not bring 0.5 back, because the
    // followed value has become the hole's own.
    const struct {
        int which;
        bool on;
        bool profile, properties, xScale;
        double holeXScale;
    } cases[] = {
        {2, true, false, false, true, 3.0},
        {1, true, false, true, true, 3.0},
        {0, true, true, true, true, 3.0},
        {2, false, true, true, false, 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        const int before = undoPosition();
        const int shown = splits.styleShown;
        manager_.setTrackingForSelectedStyles(c.which, c.on);
        EXPECT_EQ(undoPosition(), before + 1);
        // One refresh per call, although two styles were changed.
        EXPECT_EQ(splits.styleShown, shown + 1);
        for (ObjectX* object : {a_, b_}) {
            const ObjectXStyle* style = object->style();
            EXPECT_EQ(style->trackProfile(), c.profile);
            EXPECT_EQ(style->trackProperties(), c.properties);
            EXPECT_EQ(style->trackXScale(), c.xScale);
            EXPECT_EQ(style->holeXScale(), c.holeXScale);
        }
    }
    EXPECT_EQ(drawing.styleShown, 0);
    EXPECT_FALSE(out_->style()->trackProfile());
    EXPECT_EQ(out_->style()->holeXScale(), 0.5);
    const int before = undoPosition();
    // Switches are numbered 0 to 2, so 3 is the first unknown one and must not take an undo level.
    manager_.setTrackingForSelectedStyles(3, true);
    EXPECT_EQ(undoPosition(), before);
}

TEST_F(SelectedStylesTest, BevelProfilesComeFromTheLibrariesByIndex) {
    // One custom edge, no user-drawn bevel: index 0 is the edge, index 1 the first built-in.
    UserBevelLibraries libraries;
    auto* edge = new ProfileI(libraries.userEdgeStyles(), "edge");
    // The profile's name in the scene is formed from the file name without its folders, a colon
    // and the layer, which gives the "edges.ai:Layer 1" expected below.
    edge->setFilename("/lib/Custom Edges/edges.ai");
    edge->setLayer("Layer 1");
    // The manager is a fixture member and outlives this local, so the pointer is taken back at the
    // end of the test.
    manager_.setBevelLibraries(&libraries);
    RecordingPanel splits;
    registerProjectPanel(kMaterialSplitsPanel, &splits);
    LumiStyle* swatch = swatchOf(a_->style());
    // Perimeter and hole are given different profiles below, so the hole must not follow the
    // perimeter.
    for (ObjectX* object : {a_, b_, out_})
        object->style()->setTrackProfile(false);
    // Copied into a string, so the later comparison is against the old text and not against
    // whatever the style then holds.
    const std::string outPerim = out_->style()->perimName().name();
    const struct {
        bool hole;
        int index;
        const char* name;
    } cases[] = {
        {false, 0, "edges.ai:Layer 1"},
        {true, 1, libraryProfileName(0)},
    };
    // Custom edges are counted before the built-in profiles: with one edge, index 1 means built-in
    // number 1 - 1 = 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = undoPosition();
        manager_.setBevelProfileForSelectedStyles(c.hole, c.index);
        EXPECT_EQ(undoPosition(), before + 1);
        // The chosen profile must also be present in the scene, since the styles refer to it by
        // name.
        ASSERT_NE(scene_->findProfile(c.name), nullptr);
        for (ObjectX* object : {a_, b_}) {
            const ObjectXStyle* style = object->style();
            EXPECT_STREQ((c.hole ? style->holeName() : style->perimName()).name(), c.name);
        }
    }
    EXPECT_TRUE(swatch->needsUpdate);
    EXPECT_EQ(splits.styleShown, 2);
    EXPECT_EQ(out_->style()->perimName().name(), outPerim);
    // No profile of that index: nothing at all.
    const int before = undoPosition();
    // One custom edge plus the built-in ones makes the last valid index equal to the built-in
    // count. With 10 built-in profiles, 0 to 10 would be valid and 11 is the first to be refused.
    manager_.setBevelProfileForSelectedStyles(false, 1 + libraryProfileCount());
    EXPECT_EQ(undoPosition(), before);
    EXPECT_EQ(splits.styleShown, 2);
    manager_.setBevelLibraries(nullptr);
}

TEST_F(SelectedStylesTest, StylesAgreeInProfilesAndSplitsOnly) {
    EXPECT_TRUE(manager_.selectedStylesAgree());
    // Depth is none of the compared aspects.
    b_->style()->setDepth(77.0);
    EXPECT_TRUE(manager_.selectedStylesAgree());
    DynArray<MaterialInterval> split;
    split.append({0.0, 0.5, 1});
    split.append({0.5, 1.0, 2});
    // Only one of the two selected styles has the split now, which is enough to end the agreement.
    b_->style()->setPerimSplits(0, 0, split);
    EXPECT_FALSE(manager_.selectedStylesAgree());
    // The same intervals for the same shape restore the agreement, although the second argument is
    // 1 here and 0 for the other style: that difference is not compared.
    a_->style()->setPerimSplits(0, 1, split);
    EXPECT_TRUE(manager_.selectedStylesAgree());
    // An unselected style that differs does not count.
    out_->style()->setPerimProfile(libraryProfileName(0));
    EXPECT_TRUE(manager_.selectedStylesAgree());
}

TEST_F(SelectedStylesTest, DockMaterialsReachEverySelectedObject) {
    // The material lives in a scene of its own, apart from the one being edited. Finding it there
    // after the call shows that it was brought over.
    SceneX library("Material Swatches");
    auto* gold = new MaterialX(&library, "Gold");
    LumiStyle record(&library);
    record.setNameHandle(gold->nameHandle(), &library);
    LumiMaterialManager* materials = styleManagers().materials;
    ASSERT_NE(materials, nullptr);
    // The slot number is the part number: slot 2 supplies part 2 of each selected object.
    materials->dockRecords[2] = &record;
    const int before = undoPosition();
    manager_.applyDockMaterialsToSelection();
    // The record is a local while the material manager is shared by the whole program, so the slot
    // is emptied before the checks, where a failed assertion could leave the test early.
    materials->dockRecords[2] = nullptr;
    EXPECT_EQ(undoPosition(), before + 1);
    ASSERT_NE(scene_->findMaterial("Gold"), nullptr);
    std::string name;
    for (ObjectX* object : {a_, b_}) {
        const PartMaterialStack* stack = object->materialStack(2, true);
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(std::string(stack->materialName(0)), "Gold");
        // Part 1 must not pick up the material meant for part 2.
        EXPECT_NE(std::string(object->materialStack(1, true)->materialName(0)), "Gold");
    }
    EXPECT_NE(std::string(out_->materialStack(2, true)->materialName(0)), "Gold");
}

}  // namespace lumi_object_manager_settings_test
