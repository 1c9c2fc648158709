// The section panes of the Object Controls panel past the primitive one: bevel menus with the
// user's bevels, lathe, layer cycling, vector and text headers, and the flag panes, each driven
// as the user drives them, with the undo depth as the oracle of one level per action.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "objects/flag_cluster.h"
#include "objects/object_p.h"
#include "objects/profile_i.h"
#include "objects/profile_m.h"
#include "platform/window/native_window.h"
#include "project/user_bevel_libraries.h"
#include "sim/flag_unit.h"
#include "tests/app/panels/object_panel_fixture.h"
#include "tests/support/current_scene.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_direction_knob.h"
#include "toolkit/vl_loop.h"

namespace lumi_object_panes_test {

using object_panel_fixture::command;

class ObjectPanesTest : public object_panel_fixture::ObjectPanelTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ObjectPanelTest::SetUp());
        // The libraries are read once per process, on the first menu that needs them; read them
        // now so that the reading never drops the bevels a test draws first.
        userBevelLibraries().loadOnce();
    }
    void TearDown() override {
        // The program's bevel libraries outlive the test: the bevels it drew go.
        SceneX* drawn = userBevelLibraries().userDrawnBevels();
        while (drawn != nullptr && drawn->profileCount() > 0)
            deleteSceneMember(drawn->profile(drawn->profileCount() - 1));
        ObjectPanelTest::TearDown();
    }

    // An extruded object of a face profile and a style of its own.
    ObjectX* extruded(const char* name, const char* face, int extrusion) {
        const std::string styleName = std::string(name) + "Style";
        auto* style = new ObjectXStyle(scene_.get(), styleName.c_str(), ObjectXStyle::kAllParts);
        style->setExtrusionStyle(extrusion);
        auto* object = new ObjectX(scene_.get(), name);
        object->setFace(face);
        object->setStyle(styleName.c_str());
        return object;
    }
    // A layer cycle "Layers" of artwork at the paths, its layers "L1", "L2" and on.
    ProfileM* layerCycle(std::initializer_list<const char*> paths) {
        auto* layers = new ProfileM(scene_.get(), "Layers");
        int n = 0;
        for (const char* path : paths)
            layers->appendProfile(artwork(("L" + std::to_string(++n)).c_str(), path));
        return layers;
    }
    ProfileI* artwork(const char* name, const char* path) {
        auto* profile = new ProfileI(scene_.get(), name);
        profile->setFilename(path);
        return profile;
    }
    void drawBevels(const std::vector<std::string>& layers) {
        for (const std::string& layer : layers) {
            auto* bevel = new ProfileI(userBevelLibraries().userDrawnBevels(), layer.c_str());
            bevel->setLayer(layer.c_str());
        }
    }
    vlMenu* menu(int32_t id) { return dynamic_cast<vlMenu*>(panel_->findControl(id)); }
    std::vector<std::string> itemTexts(vlMenu& m) {
        std::vector<std::string> out;
        for (int i = 0; i < m.itemCount(); ++i) {
            std::string text;
            m.textAt(i, &text);
            out.push_back(text);
        }
        return out;
    }
    // A menu choice as the menu reports it: the item selected, then its id as the value.
    void choose(int32_t id, int32_t item) {
        vlMenu* m = menu(id);
        ASSERT_NE(m, nullptr) << id;
        m->selectId(item);
        command(*panel_, id, item);
    }
};

TEST_F(ObjectPanesTest, BevelNamesMapToTheLibrary) {
    const struct {
        const char* name;
        const char* current;
        int index;
    } cases[] = {
        {"Semicircle", "Half Pipe", 85},  {"Piping, Large", "Pipe, Large", 61},
        {"semicircle", "semicircle", -1}, {"Basic, Flat Sides", "Basic, Flat Sides", 0},
        {"Wavey", "Wavey", 106},          {"", "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LumiObjectPanel::mapLegacyBevelName(c.name), c.current);
        EXPECT_EQ(LumiObjectPanel::bevelLibraryIndex(c.current), c.index);
    }
}

TEST_F(ObjectPanesTest, BevelMenusListTheUsersBevelsAndTheLibrary) {
    ObjectX* letter = characters(u"A").front();
    const std::vector<std::string> categories = {
        "Bevels", "Inset Face", "Pipes and Half Pipes", "Sharp",
        "Stacks", "Woodwork",   "Special Purpose",      "Chiseled"};
    select({letter});
    ASSERT_NE(menu(46), nullptr);
    EXPECT_EQ(itemTexts(*menu(46)), categories);
    EXPECT_EQ(itemTexts(*menu(50)), categories);

    // Bevels drawn meanwhile show once the menus are filled again: "Reload Custom Edges" refills
    // them, though they had items.
    drawBevels({"Swoop", "Ridge", "Notch"});
    const int position = undoPosition();
    command(*panel_, 46, 10000);
    EXPECT_EQ(undoPosition(), position);
    std::vector<std::string> expected = {"User-Drawn Bevels"};
    expected.insert(expected.end(), categories.begin(), categories.end());
    expected.push_back("");
    expected.push_back("Delete User-Drawn Bevel");
    std::vector<std::string> shown = itemTexts(*menu(46));
    ASSERT_EQ(shown.size(), expected.size());
    shown[shown.size() - 2] = "";  // the separator's own text
    EXPECT_EQ(shown, expected);
    vlMenu* drawn = menu(46)->submenuAt(0);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(itemTexts(*drawn), (std::vector<std::string>{"Swoop", "Ridge", "Notch"}));
    EXPECT_EQ(drawn->indexOfId(2), 1);
}

TEST_F(ObjectPanesTest, ABevelChoiceSetsTheStyleOnceAndIsOneUndoLevel) {
    const std::vector<ObjectX*> letters = characters(u"AB");
    drawBevels({"Swoop", "Ridge"});
    select({letters[0], letters[1]});
    panel_->rebuildBevelMenus(true, false);
    ObjectXStyle* style = letters[0]->style();
    const std::string before = style->perimName().name();
    ASSERT_NE(before, "Wavey");

    // Value 0 asks for choice -1: refused, no undo level.
    int position = undoPosition();
    choose(46, 0);
    EXPECT_EQ(std::string(style->perimName().name()), before);

    position = undoPosition();
    choose(46, 1000 + 35);  // "Wavey", the last of "Inset Face"
    EXPECT_EQ(undoPosition(), position + 1);
    EXPECT_EQ(std::string(style->perimName().name()), "Wavey");
    EXPECT_NE(scene_->findProfile("Wavey"), nullptr);
    // The hole follows while "Use Same Profile" is ticked.
    EXPECT_EQ(std::string(letters[1]->style()->holeProfile()->name()), "Wavey");
    EXPECT_EQ(menu(50)->shownText(), "Wavey");

    // A user-drawn bevel comes after the custom edges (none here): item 2 is the second.
    choose(46, 2);
    EXPECT_EQ(std::string(style->perimName().name()), "Ridge");
    EXPECT_EQ(undoPosition(), position + 2);
    undo();
    EXPECT_EQ(std::string(letters[0]->style()->perimName().name()), "Wavey");
    undo();
    EXPECT_EQ(std::string(letters[0]->style()->perimName().name()), before);
}

TEST_F(ObjectPanesTest, AStylesProfileShowsUnderItsCurrentName) {
    ObjectX* letter = characters(u"A").front();
    const struct {
        const char* perimeter;
        const char* shown;
    } cases[] = {
        {"Semicircle", "Half Pipe"},      {"Bevel, Large", "Bevel, Large"},
        {"edges:Scalloped", "Scalloped"}, {"edges:S", "S"},
        {"Custom Ridge", "Custom Ridge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perimeter);
        letter->style()->setTrackProfile(true);
        // The name is all the menu reads; no profile of that name needs to exist.
        letter->style()->setPerimProfile(c.perimeter);
        select({letter});
        EXPECT_EQ(menu(46)->shownText(), c.shown);
    }
}

// The scene's copy of a drawn bevel follows the library's bevel of its name; other profiles stay.
TEST_F(ObjectPanesTest, RebuildingTheMenusRelinksTheScenesCopies) {
    ObjectX* letter = characters(u"A").front();
    drawBevels({"Swoop"});
    auto* library = dynamic_cast<ProfileI*>(userBevelLibraries().userDrawnBevels()->profile(0));
    ASSERT_NE(library, nullptr);
    library->setFilename("/bevels/swoop.ai");
    ProfileI* copy = artwork("Swoop", "");
    ProfileI* other = artwork("Other", "/keep/other.ai");
    select({letter});
    panel_->rebuildBevelMenus(false, false);
    EXPECT_EQ(std::string(copy->filename().c_str()), "/bevels/swoop.ai");
    EXPECT_EQ(std::string(copy->layer()), "Swoop");
    EXPECT_EQ(std::string(other->filename().c_str()), "/keep/other.ai");
}

TEST_F(ObjectPanesTest, DeletingADrawnBevelAsksAndPurgesOnlyOnYes) {
    ObjectX* letter = characters(u"A").front();
    drawBevels({"Swoop", "Ridge"});
    select({letter});
    panel_->rebuildBevelMenus(true, false);
    std::vector<std::string> questions;
    int answer = 2;
    setModalDialogHook([&](vlModalDialog& dialog) {
        questions.push_back("asked");
        dialog.press(answer);
    });
    SceneX* drawn = userBevelLibraries().userDrawnBevels();
    const int position = undoPosition();
    command(*panel_, 46, 20002);  // "Delete User-Drawn Bevel" > "Ridge"
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(drawn->profileCount(), 2);
    EXPECT_EQ(undoPosition(), position);

    answer = 1;
    command(*panel_, 46, 20002);
    EXPECT_EQ(drawn->profileCount(), 1);
    EXPECT_EQ(undoPosition(), position + 1);
    // The menus no longer offer it.
    EXPECT_EQ(itemTexts(*menu(46)->submenuAt(0)), std::vector<std::string>{"Swoop"});
    // An index past the library asks nothing.
    command(*panel_, 46, 20005);
    EXPECT_EQ(questions.size(), 2u);
}

TEST_F(ObjectPanesTest, TheLatheSectionEditsTheStyleAndShowsUnknownValuesAsTheFirstItem) {
    artwork("Outline", "");
    ObjectX* lathe = extruded("Vase", "Outline", kExtrusionLathe);
    ObjectXStyle* style = lathe->style();
    style->setBuildAxis(7);
    style->setTailCapType(kCapNotchedTail);
    style->setHeadCapType(kCapRounded);
    select({lathe});
    EXPECT_EQ(std::string(panel_->typeCaption()->name()), "3D Lathe Object");
    std::vector<std::string> titles;
    for (const auto& pane : *panel_->currentPanes())
        titles.push_back(pane->title()->name());
    EXPECT_EQ(titles, (std::vector<std::string>{"Info", "Object Smoothness", "Lathe Settings"}));
    EXPECT_EQ(menu(701)->shownText(), "X Axis");
    EXPECT_EQ(menu(703)->shownText(), "None");
    EXPECT_EQ(menu(705)->shownText(), "Rounded");
    // Showing changed nothing.
    EXPECT_EQ(style->buildAxis(), 7);
    EXPECT_EQ(style->tailCapType(), kCapNotchedTail);

    const struct {
        int32_t id;
        int32_t item;
        int axis;
        int tail;
        int head;
    } cases[] = {
        {701, 2, 2, kCapNotchedTail, kCapRounded},
        {703, 1, 2, kCapNone, kCapRounded},
        {705, 6, 2, kCapNone, kCapDomed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const int position = undoPosition();
        choose(c.id, c.item);
        EXPECT_EQ(undoPosition(), position + 1);
        EXPECT_EQ(style->buildAxis(), c.axis);
        EXPECT_EQ(style->tailCapType(), c.tail);
        EXPECT_EQ(style->headCapType(), c.head);
    }
    // The knob's two angles are the sweep.
    auto* knob = dynamic_cast<vlDirectionKnob*>(panel_->findControl(702));
    ASSERT_NE(knob, nullptr);
    knob->setAngle(30);
    knob->setSecondAngle(270);
    command(*panel_, 702, 0);
    EXPECT_DOUBLE_EQ(style->buildAngleStart(), 30);
    EXPECT_DOUBLE_EQ(style->buildAngleEnd(), 270);
    drag(706, {35, 42});
    EXPECT_DOUBLE_EQ(style->headCapScale(), 42);
    undo();
    EXPECT_DOUBLE_EQ(style->headCapScale(), 50);
    // Ids without a control reach the pane and change nothing.
    for (int32_t id : {700, 707})
        command(*panel_, id, 3);
    EXPECT_EQ(style->buildAxis(), 2);
}

TEST_F(ObjectPanesTest, VectorAndLayerCyclingHeadersNameTheirFile) {
    artwork("Logo", "/art/work/logo.ai");
    artwork("Drawn", "");
    ObjectX* logo = extruded("LogoObject", "Logo", kExtrusionStandard);
    ObjectX* drawnObject = extruded("DrawnObject", "Drawn", kExtrusionStandard);
    layerCycle({"/art/frames.ai"});
    ObjectX* cycling = extruded("Cycler", "Layers", kExtrusionStandard);
    const struct {
        Object* object;
        const char* caption;
        const char* file;
        const char* lastPane;
    } cases[] = {
        {logo, "Vector Object", "logo.ai", "Extrude and Bevel Settings"},
        {drawnObject, "Vector Object", "", "Extrude and Bevel Settings"},
        {cycling, "Layer Cycling Object", "frames.ai", "Layer Cycling Settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        select({c.object});
        EXPECT_EQ(std::string(panel_->typeCaption()->name()), c.caption);
        EXPECT_FALSE(panel_->reloadButton()->isHidden());
        EXPECT_FALSE(panel_->replaceButton()->isHidden());
        EXPECT_FALSE(panel_->fileLabel()->isHidden());
        EXPECT_TRUE(panel_->editTextButton()->isHidden());
        EXPECT_TRUE(panel_->selectChildrenButton()->isHidden());
        EXPECT_EQ(std::string(panel_->fileNameCaption()->name()), c.file);
        EXPECT_EQ(std::string(panel_->currentPanes()->back()->title()->name()), c.lastPane);
    }
    EXPECT_EQ(LumiObjectPanel::fileNamePart(("/d/" + std::string(300, 'n')).c_str()).size(), 259u);
}

TEST_F(ObjectPanesTest, LayerCyclingSettingsReachOnlyLayerCyclingObjects) {
    ProfileM* layers = layerCycle({"/art/a.ai", "/art/b.ai"});
    ObjectX* cycling = extruded("Cycler", "Layers", kExtrusionStandard);
    artwork("Logo", "/art/logo.ai");
    ObjectX* logo = extruded("LogoObject", "Logo", kExtrusionStandard);
    // The frame count belongs to the program's current scene, which in the program is the one
    // the object manager edits.
    SceneX* const scene = scene_.get();
    const current_scene::ScopedCurrentScene current(&scene);
    ASSERT_EQ(setProfileFrameCount(30), 0);
    layers->setCycleOption(3);
    select({cycling, logo});
    EXPECT_EQ(fieldText(201), "1");
    EXPECT_EQ(fieldText(202), "30");

    const struct {
        const char* typed;
        int startFrame;
    } starts[] = {{"30", 29}, {"31", 29}, {"0", 29}, {"5", 4}};
    for (const auto& c : starts) {
        SCOPED_TRACE(c.typed);
        type(201, c.typed);
        EXPECT_EQ(layers->startFrame(), c.startFrame);
    }
    // "Sequence" takes an undo level before it applies; the vector object has no sequence.
    const int position = undoPosition();
    choose(205, 4);
    EXPECT_EQ(undoPosition(), position + 1);
    EXPECT_EQ(layers->cycleOption(), 4);
    choose(204, 12);
    EXPECT_EQ(layers->changeCounter(), 12);
    setProfileFrame(25);
    type(202, "10");
    EXPECT_EQ(layers->frameCount(), 10);
    EXPECT_EQ(profileFrame(), 10);
    ASSERT_EQ(setProfileFrameCount(30), 0);
}

// The check boxes of the Info, Extrude and Bevel, Primitive and Layer Cycling panes, their Reset
// buttons and their menus: each click or choice is one undo level, and Undo gives the setting
// back. A check box reports the beginning of its edit before the click: the boxes once took a
// level at each, and the style's boxes then kept the selected objects at the beginning, which do
// not hold the style. The primitive's type and the cycling's change counter took no level.
TEST_F(ObjectPanesTest, EachClickOrChoiceIsOneLevelThatUndoGivesBack) {
    ObjectX* letter = characters(u"A").front();
    ObjectP* cube = ObjectP::createCube(scene_.get(), "Cube", 2, 2, 2);
    cube->localTransform().setTranslate(5, 6, 7);
    cube->localTransform().setScale(2, 2, 2);
    layerCycle({"/art/a.ai", "/art/b.ai"});
    ObjectX* cycling = extruded("Cycler", "Layers", kExtrusionStandard);
    SceneX* const scene = scene_.get();
    const current_scene::ScopedCurrentScene current(&scene);
    ASSERT_EQ(setProfileFrameCount(30), 0);
    // The cycle as the scene holds it after an Undo.
    const auto cycle = [this] { return dynamic_cast<ProfileM*>(scene_->findMember("Layers")); };
    // A click as the box reports it: the beginning of the edit, then the click.
    const auto click = [this](int32_t id) {
        auto* box = dynamic_cast<vlCheckbox*>(panel_->findControl(id));
        ASSERT_NE(box, nullptr) << id;
        box->isChecked() ? box->uncheck() : box->check();
        report(id, vlControl::kChangeBegins);
        report(id, vlControl::kClick);
    };
    const auto press = [this](int32_t id) { report(id, vlControl::kClick); };
    const struct {
        const char* what;
        SceneMember* selected;
        std::function<void()> edit;
        std::function<double()> setting;
    } cases[] = {
        {"Meshing", letter, [&] { click(37); }, [&] { return letter->meshingOn() ? 1.0 : 0.0; }},
        {"Front Face", letter, [&] { click(56); }, [&] { return letter->style()->partFlags(); }},
        {"Use Same Scale for Hole Bevels", letter, [&] { click(52); },
         [&] { return letter->style()->trackXScale() ? 1.0 : 0.0; }},
        {"the cube's Front", cube, [&] { click(305); }, [&] { return cube->faceOn(0) ? 1 : 0; }},
        {"the cube's Left", cube, [&] { click(310); }, [&] { return cube->faceOn(2) ? 1 : 0; }},
        {"Position Reset", cube, [&] { press(27); },
         [&] { return cube->localTransform().translate().y; }},
        {"Scale Reset", cube, [&] { press(36); }, [&] { return cube->localTransform().scale().x; }},
        {"the primitive's type", cube, [&] { choose(301, kPrimitiveCylinder); },
         [&] { return cube->primitiveType(); }},
        {"Show before Start frame", cycling, [&] { click(203); },
         [&] { return cycle()->showBeforeStart(); }},
        {"Change every", cycling, [&] { choose(204, 12); },
         [&] { return cycle()->changeCounter(); }},
        {"Sequence", cycling, [&] { choose(205, 4); }, [&] { return cycle()->cycleOption(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        select({c.selected});
        const double before = c.setting();
        const int position = undoPosition();
        ASSERT_NO_FATAL_FAILURE(c.edit());
        EXPECT_EQ(undoPosition(), position + 1);
        EXPECT_NE(c.setting(), before) << "the edit changed nothing";
        undo();
        EXPECT_EQ(c.setting(), before) << "Undo";
    }
    ASSERT_EQ(setProfileFrameCount(30), 0);
}

// The type menu reaches primitives only: a null, a set, a text block's null and an imported model
// keep their kind and their geometry.
TEST_F(ObjectPanesTest, ThePrimitiveTypeMenuPassesOverNullsAndModels) {
    ObjectP* sphere = ObjectP::createSphere(scene_.get(), "Sphere", 10);
    ObjectP* null = ObjectP::createNullObject(scene_.get(), "Null", kPrimitiveNull);
    ObjectP* group = ObjectP::createNullObject(scene_.get(), "Group", kPrimitiveGroupNull);
    ObjectP* model = ObjectP::createCube(scene_.get(), "Model", 2, 2, 2);
    model->setPrimitiveType(kPrimitiveCustom);
    text_scene::makeCharacterText(*scene_, u"T");
    ObjectP* textNull = ObjectP::createNullObject(scene_.get(), "T", kPrimitiveNull);
    textNull->setNullType(1);
    ASSERT_TRUE(isTextBlockNull(textNull));
    const std::vector<ObjectP*> kept = {null, group, model, textNull};
    std::vector<int> types;
    for (ObjectP* object : kept)
        types.push_back(object->primitiveType());
    select({sphere, null, group, model, textNull});
    choose(301, kPrimitiveCube);
    EXPECT_EQ(sphere->primitiveType(), kPrimitiveCube);
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i]->primitiveType(), types[i]) << kept[i]->name();
}

// The bevel menus of a section are those of its own pane list: the layer cycling section filled
// the menus of the list shown before it, and its own stayed empty until the next refresh (an
// Undo's) filled them.
TEST_F(ObjectPanesTest, EachSectionsBevelMenusAreFilledWhenItIsShown) {
    ObjectX* letter = characters(u"A").front();
    artwork("Logo", "/art/logo.ai");
    ObjectX* logo = extruded("LogoObject", "Logo", kExtrusionStandard);
    layerCycle({"/art/a.ai", "/art/b.ai"});
    ObjectX* cycling = extruded("Cycler", "Layers", kExtrusionStandard);
    const struct {
        const char* what;
        std::vector<ObjectX*> shown;
    } cases[] = {
        {"a layer cycle first", {cycling}},
        {"a layer cycle after a letter", {letter, cycling}},
        {"a layer cycle after a vector object", {logo, cycling}},
        {"a vector object after a layer cycle", {cycling, logo}},
        {"a letter after a layer cycle", {cycling, letter}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel_ = std::make_unique<LumiObjectPanel>(vlRect(0, 0, 336, 520), nullptr);
        for (ObjectX* object : c.shown)
            select({object});
        for (int32_t id : {46, 50}) {
            SCOPED_TRACE(id);
            ASSERT_NE(menu(id), nullptr);
            EXPECT_EQ(itemTexts(*menu(id)).size(), 8u) << "the library's categories";
        }
        // What a refresh shows, as after an Undo.
        const std::string shown = menu(46)->shownText();
        panel_->refresh(0);
        EXPECT_EQ(menu(46)->shownText(), shown);
    }
}

// A text block's null shows the meshing of its first letter, which the block's edits reach: its
// null has none, and the Meshing box and counts once kept what they showed last, so that after
// an Undo the box showed the edit undone and the next click changed nothing.
TEST_F(ObjectPanesTest, ATextBlocksMeshingShowsItsLettersAlsoAfterUndo) {
    TextBlock* block = text_scene::makeCharacterText(*scene_, u"Hi");
    std::vector<ObjectX*> letters;
    collectCharObjects(*block, letters);
    ObjectP* null = ObjectP::createNullObject(scene_.get(), "T", kPrimitiveNull);
    null->setNullType(1);
    for (ObjectX* letter : letters)
        letter->reparent(null->nameHandle());
    ASSERT_TRUE(isTextBlockNull(null));
    const auto box = [this] {
        auto* meshing = dynamic_cast<vlCheckbox*>(panel_->findControl(37));
        return meshing != nullptr && meshing->isChecked();
    };
    const auto click = [this] {
        auto* meshing = dynamic_cast<vlCheckbox*>(panel_->findControl(37));
        ASSERT_NE(meshing, nullptr);
        meshing->isChecked() ? meshing->uncheck() : meshing->check();
        report(37, vlControl::kChangeBegins);
        report(37, vlControl::kClick);
    };
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "meshing on" : "meshing off");
        for (ObjectX* letter : letters) {
            letter->setMeshingOn(on);
            letter->setDraftTileResolution(on ? 7 : 9, 11);
            letter->setBestEdgeMeshing(on ? 3 : 4);
        }
        select({null});
        EXPECT_EQ(box(), on) << "shown";
        EXPECT_EQ(fieldText(38), on ? "7" : "9");
        EXPECT_EQ(fieldText(39), "11");
        EXPECT_EQ(fieldText(43), on ? "3" : "4");
        ASSERT_NO_FATAL_FAILURE(click());
        for (ObjectX* letter : letters)
            EXPECT_EQ(letter->meshingOn(), !on) << "the click";
        undo();
        // The refresh after Undo refreshes the panel.
        panel_->refresh(0);
        for (ObjectX* letter : letters)
            EXPECT_EQ(letter->meshingOn(), on) << "Undo";
        EXPECT_EQ(box(), on) << "after Undo";
    }
}

// A text block's null lets "Select All Children" act only while the block is linked.
TEST_F(ObjectPanesTest, ALinkedTextBlockEnablesSelectAllChildren) {
    TextBlock* block = text_scene::makeCharacterText(*scene_, u"Hi");
    std::vector<ObjectX*> letters;
    collectCharObjects(*block, letters);
    ObjectP* null = ObjectP::createNullObject(scene_.get(), "T", kPrimitiveNull);
    null->setNullType(1);
    ObjectP* set = ObjectP::createNullObject(scene_.get(), "Set", kPrimitiveNull);
    null->reparent(set->nameHandle());
    for (ObjectX* letter : letters)
        letter->reparent(null->nameHandle());
    auto* named = dynamic_cast<TextBlock*>(scene_->findTextBlockByOfficialName("T"));
    ASSERT_NE(named, nullptr);
    for (int link : {1, 2, 0}) {
        SCOPED_TRACE(link);
        named->setIsLinked(link);
        select({null});
        EXPECT_FALSE(panel_->selectChildrenButton()->isHidden());
        EXPECT_EQ(panel_->selectChildrenButton()->isDisabled(), link != 2);
    }
}

class FlagPanesTest : public ObjectPanesTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ObjectPanesTest::SetUp());
        flag_ = FlagCluster::withFlagUnit(scene_.get(), "Flag", nullptr);
        unit_ = dynamic_cast<FlagUnit*>(&flag_->unit().settings());
        ASSERT_NE(unit_, nullptr);
        unit_->Width = 64;
        unit_->Height = 48;
        // A short run keeps each rebuild quick.
        unit_->Nu = unit_->Nv = 4;
        unit_->PreRollTime = 0;
        unit_->PreRollFrames = 0;
    }
    void lockAndShow(int32_t lockEdge, double poleLength, double nudgeY) {
        unit_->LockEdge = lockEdge;
        unit_->FlagpoleLength = poleLength;
        unit_->FlagNudge = Vector3{0, nudgeY, 0};
        select({flag_});
    }
    double slider(int32_t id) {
        auto* s = dynamic_cast<vlSlider*>(panel_->findControl(id));
        return s != nullptr ? s->currentValue() : -99999;
    }

    FlagCluster* flag_ = nullptr;
    FlagUnit* unit_ = nullptr;
};

TEST_F(FlagPanesTest, TheFlagSectionShowsFourPanesFilledFromTheUnit) {
    unit_->SelfCollision = 1;
    unit_->FlagpoleTopCapScale = 0.75;
    unit_->SloMo = 0.5;
    unit_->FlagpoleTopCapStyle = -1;
    unit_->topCapName = "Eagle";
    select({flag_});
    EXPECT_EQ(std::string(panel_->typeCaption()->name()), "Wimplex");
    std::vector<std::string> titles;
    for (const auto& pane : *panel_->currentPanes())
        titles.push_back(pane->title()->name());
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Info", "Flagpole Smoothness", "Flag Settings", "Flag Pole",
                                        "Cloth Settings", "Environmental Settings"}));
    EXPECT_TRUE(panel_->reloadButton()->isHidden());
    EXPECT_TRUE(panel_->fileLabel()->isHidden());
    EXPECT_DOUBLE_EQ(slider(619), 75);
    EXPECT_DOUBLE_EQ(slider(630), 50);
    auto* collision = dynamic_cast<vlCheckbox*>(panel_->findControl(633));
    ASSERT_NE(collision, nullptr);
    EXPECT_FALSE(collision->isChecked());
    // A named cap no file provides is shown missing; looking does not change the flag.
    EXPECT_EQ(menu(618)->shownText(), "<missing cap>");
    EXPECT_EQ(unit_->FlagpoleTopCapStyle, -1);
    EXPECT_EQ(unit_->topCapName, "Eagle");
    // As reading leaves such a cap: None, its name kept; choosing None lets the name go.
    unit_->FlagpoleTopCapStyle = 1;
    select({flag_});
    EXPECT_EQ(menu(618)->shownText(), "<missing cap>");
    EXPECT_EQ(unit_->topCapName, "Eagle");
    choose(618, 1);
    EXPECT_EQ(unit_->topCapName, "");
    select({flag_});
    EXPECT_EQ(menu(618)->shownText(), "None");
    EXPECT_EQ(menu(606)->shownText(), "Quick Size");
    EXPECT_EQ(menu(622)->shownText(), "Cloth Presets");
}

TEST_F(FlagPanesTest, QuickSizeAndLockedEdgesPlaceThePole) {
    const struct {
        const char* what;
        int32_t lock;
        double pole;
        int32_t id;
        int32_t item;
        double length, radius, nudgeY, pivotY;
    } cases[] = {
        {"Medium, Left", 2, 96, 606, 2, 144, 1.44, 43.2, 72},
        {"Large, Top", 4, 96, 606, 3, 256, 2.56, 0, 0},
        {"Small, None", 1, 96, 606, 1, 96, 0.96, 0, 0},
        {"Top to Right", 4, 300, 607, 3, 300, 0.96, 50, 150},
        {"Left to Top", 2, 300, 607, 4, 300, 0.96, 0, 0},
        {"Left to Left And Right", 2, 300, 607, 6, 300, 0.96, 7, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unit_->FlagpoleRadius = 0.96;
        unit_->PolePivot = Vector3{0, 21, 0};
        lockAndShow(c.lock, c.pole, 7);
        const int position = undoPosition();
        choose(c.id, c.item);
        EXPECT_EQ(undoPosition(), position + 1);
        EXPECT_NEAR(unit_->FlagpoleLength, c.length, 1e-9);
        EXPECT_NEAR(unit_->FlagpoleRadius, c.radius, 1e-9);
        EXPECT_NEAR(unit_->FlagNudge.y, c.nudgeY, 1e-9);
        EXPECT_NEAR(unit_->PolePivot.y, c.pivotY, 1e-9);
        EXPECT_NEAR(slider(616), c.pivotY, 1e-9);
        EXPECT_EQ(menu(606)->shownText(), "Quick Size");
    }
}

TEST_F(FlagPanesTest, ALongerPoleMovesAHangingFlagDown) {
    flag_->localTransform().setTranslate(0, 100, 0);
    lockAndShow(2, 200, 40);
    drag(614, {260});
    EXPECT_DOUBLE_EQ(unit_->FlagpoleLength, 260);
    EXPECT_DOUBLE_EQ(unit_->FlagNudge.y, 70);
    EXPECT_NEAR(flag_->localTransform().translate().y, 40, 1e-9);
    EXPECT_DOUBLE_EQ(unit_->PolePivot.y, 130);
    EXPECT_EQ(fieldText(610), "70");
    // The drag is one undo level, which puts pole, nudge and flag back.
    undo();
    flag_ = dynamic_cast<FlagCluster*>(scene_->findObject("Flag"));
    ASSERT_NE(flag_, nullptr);
    unit_ = dynamic_cast<FlagUnit*>(&flag_->unit().settings());
    EXPECT_DOUBLE_EQ(unit_->FlagpoleLength, 200);
    EXPECT_DOUBLE_EQ(unit_->FlagNudge.y, 40);
    EXPECT_NEAR(flag_->localTransform().translate().y, 100, 1e-9);

    // A flag on a top pole only takes the length.
    unit_->PolePivot = Vector3{0, 5, 0};
    lockAndShow(4, 200, 40);
    drag(614, {300});
    EXPECT_DOUBLE_EQ(unit_->FlagpoleLength, 300);
    EXPECT_DOUBLE_EQ(unit_->FlagNudge.y, 40);
    EXPECT_DOUBLE_EQ(unit_->PolePivot.y, 5);
}

TEST_F(FlagPanesTest, ClothAndEnvironmentSettingsReachTheUnit) {
    select({flag_});
    // The preset fills the fields whatever they showed.
    type(624, "77");
    choose(622, 3);
    EXPECT_EQ(menu(622)->shownText(), "Cloth Presets");
    const struct {
        int32_t id;
        const char* shown;
    } preset[] = {{623, "1"}, {624, "20"}, {625, "20"}, {626, "1"}, {627, "12"}, {628, "5"}};
    for (const auto& c : preset)
        EXPECT_EQ(fieldText(c.id), c.shown) << c.id;
    EXPECT_EQ(unit_->AccuracySteps, 12);
    EXPECT_DOUBLE_EQ(unit_->Shear, 20);

    drag(629, {2.5});
    EXPECT_EQ(unit_->PreRollFrames, 75);
    unit_->WindVariationSeed = 99;
    auto* wind = dynamic_cast<vlSlider*>(panel_->findControl(631));
    ASSERT_NE(wind, nullptr);
    report(631, vlControl::kChangeBegins);
    wind->setCurrentValue(3);
    report(631, 1);
    EXPECT_EQ(unit_->WindVariationSeed, 99u);
    report(631, 0);
    EXPECT_EQ(unit_->WindVariationSeed, 0u);

    auto* collision = dynamic_cast<vlCheckbox*>(panel_->findControl(633));
    ASSERT_NE(collision, nullptr);
    for (bool on : {true, false}) {
        on ? collision->check() : collision->uncheck();
        command(*panel_, 633, 0);
        EXPECT_EQ(unit_->SelfCollision, on ? 2 : 1);
    }
}

TEST_F(FlagPanesTest, CapChoicesResetTheCapsOfTheEditedFlag) {
    select({flag_});
    choose(618, 2);
    EXPECT_EQ(unit_->FlagpoleTopCapStyle, 2);
    EXPECT_EQ(unit_->topCapName, "");
    // Two flags selected: each loses its own top caps, never only the first selected one's.
    FlagCluster* second = FlagCluster::withFlagUnit(scene_.get(), "Second", nullptr);
    auto* secondUnit = dynamic_cast<FlagUnit*>(&second->unit().settings());
    secondUnit->Nu = secondUnit->Nv = 4;
    secondUnit->PreRollFrames = 0;
    flag_->rebuild(0);
    second->rebuild(0);
    ASSERT_NE(scene_->findMember("Second|Cap1"), nullptr);
    select({flag_, second});
    choose(618, 1);
    EXPECT_EQ(secondUnit->FlagpoleTopCapStyle, 1);
    EXPECT_EQ(scene_->findMember("Second|Cap1"), nullptr);
}

// A cloth slider changes the settings at every step of its drag, and the cloth is made again once,
// when the drag is over and the program idle; pole sliders and the menus rebuild at once. Either
// way the flag's track then lists the members the rebuild left.
// The loop's own work until it has nothing left to do: what the panel's idle pass waits for.
void settle() {
    plat::Message m;
    for (int i = 0; i < 1000 && plat::peekMessage(&m, true); ++i)
        plat::dispatchMessage(m);
}

// The program's idle pass reaches the panel when the focus is elsewhere (on a dialog or on
// another panel): the cloth is made there, not only when the panel itself is focused.
TEST_F(FlagPanesTest, TheIdlePassMakesTheClothWithoutThePanelFocused) {
    flag_->rebuild(0);
    const auto plane = [this] { return dynamic_cast<ObjectP*>(scene_->findObject("Flag|Flag")); };
    ASSERT_NE(plane(), nullptr);
    select({flag_});
    drag(604, {6, 8});
    ASSERT_TRUE(panel_->hasDeferredCloth());
    settle();
    plat::setFocus(nullptr);
    runIdleTasks();
    EXPECT_FALSE(panel_->hasDeferredCloth());
    EXPECT_EQ(plane()->subdivisionsX(), 7);
}

TEST_F(FlagPanesTest, ClothSlidersRebuildTheClothAtIdleAfterTheDrag) {
    LumiTrackManager tracks;
    LumiMultiTrackControl rows;
    tracks.setSceneSource([this] { return scene_.get(); });
    tracks.setTimelineControl(&rows);
    objectManager()->setTrackManager(&tracks);
    flag_->rebuild(0);
    std::vector<SceneMember*> members{flag_};
    AnimTrack* track =
        tracks.newTrack("Flag", members, AnimTrack::kObjectTrack, true, false, true, true, -1);
    ASSERT_NE(track, nullptr);
    const auto plane = [this] { return dynamic_cast<ObjectP*>(scene_->findObject("Flag|Flag")); };
    ASSERT_NE(plane(), nullptr);
    ASSERT_EQ(plane()->subdivisionsX(), 3);
    select({flag_});

    drag(604, {6, 8});
    EXPECT_EQ(unit_->Nu, 8);
    EXPECT_TRUE(panel_->hasDeferredCloth());
    EXPECT_EQ(plane()->subdivisionsX(), 3) << "no cloth is made during the drag";
    settle();
    panel_->onIdle();
    EXPECT_FALSE(panel_->hasDeferredCloth());
    EXPECT_EQ(plane()->subdivisionsX(), 7);

    // The pole's own sliders rebuild at once.
    drag(615, {3});
    EXPECT_FALSE(panel_->hasDeferredCloth());
    auto* pole = dynamic_cast<ObjectP*>(scene_->findObject("Flag|Pole1"));
    ASSERT_NE(pole, nullptr);
    EXPECT_DOUBLE_EQ(pole->primVal1(), 3);

    // A menu edit while a drag's cloth waits rebuilds with both at once.
    drag(605, {6});
    EXPECT_TRUE(panel_->hasDeferredCloth());
    choose(618, 2);
    EXPECT_FALSE(panel_->hasDeferredCloth());
    EXPECT_EQ(plane()->subdivisionsY(), 5);
    // The new ball cap is a member of the flag's track.
    Object* cap = scene_->findObject("Flag|Cap1");
    ASSERT_NE(cap, nullptr);
    std::vector<Object*> listed;
    track->collectMembers(listed, -1.0, false);
    EXPECT_NE(std::find(listed.begin(), listed.end(), cap), listed.end());

    // A flag deleted while its cloth waits is passed over.
    drag(601, {80});
    ASSERT_TRUE(panel_->hasDeferredCloth());
    scene_->clearSelection(true);
    panel_->refresh(0);
    deleteObjectTree(flag_);
    flag_ = nullptr;
    settle();
    panel_->onIdle();
    EXPECT_FALSE(panel_->hasDeferredCloth());
    objectManager()->setTrackManager(nullptr);
    tracks.setTimelineControl(nullptr);
}

// Settings that make, replace or delete the flag's members, with the flag in a track whose pose
// caches them: the rebuild's run through the track (its cloth recording) finds them under the
// flag, and the track then lists and caches the members the rebuild left, each once, and none that
// is gone. A member dropped from the cache but left in the track's list was hung under the track's
// node by that run; the flag then had no members for its track to list again, and a new text
// placed beside them joined the title's group.
TEST_F(FlagPanesTest, EditsThatRemakeMembersLeaveThemInTheFlagsTrack) {
    LumiTrackManager tracks;
    LumiMultiTrackControl rows;
    tracks.setSceneSource([this] { return scene_.get(); });
    tracks.setTimelineControl(&rows);
    objectManager()->setTrackManager(&tracks);
    flag_->rebuild(0);
    std::vector<SceneMember*> members{flag_};
    AnimTrack* track =
        tracks.newTrack("Flag", members, AnimTrack::kObjectTrack, true, false, true, true, -1);
    ASSERT_NE(track, nullptr);
    tracks.expandObjectInItsTrack(flag_);
    ASSERT_EQ(track->segmentCount(), 1);
    const auto names = [](const std::vector<Object*>& objects) {
        std::vector<std::string> out;
        for (const Object* o : objects)
            out.push_back(o != nullptr ? o->name() : "");
        return out;
    };
    const auto box = [this](int32_t id, bool on) {
        auto* b = dynamic_cast<vlCheckbox*>(panel_->findControl(id));
        ASSERT_NE(b, nullptr) << id;
        on ? b->check() : b->uncheck();
        // A click reports the beginning of the edit, then the click.
        report(id, vlControl::kChangeBegins);
        report(id, vlControl::kClick);
    };
    const struct {
        const char* what;
        std::function<void()> edit;
        std::vector<std::string> members;
    } cases[] = {
        {"meshing direction None: a new plane",
         [&] { choose(603, 3); },
         {"Flag|Flag", "Flag|Pole1", "Flag|Cap1"}},
        {"square pole: a new pole",
         [&] { choose(613, 3); },
         {"Flag|Flag", "Flag|Pole1", "Flag|Cap1"}},
        {"end caps off: the cap goes", [&] { box(617, false); }, {"Flag|Flag", "Flag|Pole1"}},
        {"end caps on: a new cap",
         [&] { box(617, true); },
         {"Flag|Flag", "Flag|Pole1", "Flag|Cap1"}},
        {"left and right: a second pole",
         [&] { choose(607, 6); },
         {"Flag|Flag", "Flag|Pole1", "Flag|Pole2", "Flag|Cap1", "Flag|Cap2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        select({flag_});
        c.edit();
        std::vector<Object*> children;
        for (int i = 0; i < flag_->childCount(false); ++i)
            children.push_back(asObject(flag_->child(i)));
        EXPECT_EQ(names(children), c.members) << "the flag's members left it";
        std::vector<std::string> listed = c.members;
        listed.insert(listed.begin(), {track->node()->name(), "Flag"});
        std::vector<Object*> inTrack;
        track->collectMembers(inTrack, -1.0, true);
        EXPECT_EQ(names(inTrack), listed);
        std::vector<std::string> cached;
        for (const auto& element : track->segments()[0]->elementCaches()) {
            if (element->parentMember() == flag_) cached.push_back(element->objectHandle().name());
        }
        EXPECT_EQ(cached, c.members);
    }
    objectManager()->setTrackManager(nullptr);
    tracks.setTimelineControl(nullptr);
}

// The check boxes, fields and sliders whose edits take their level before the value is applied
// report the beginning of the edit first: a click, a typed value or a drag is one level. The check
// boxes once took one at the beginning and one more at the click, so that Undo undid only half.
TEST_F(FlagPanesTest, EachEditOfTheControlsKeptBeforeTheValueIsOneLevel) {
    const auto click = [this](int32_t id) {
        auto* b = dynamic_cast<vlCheckbox*>(panel_->findControl(id));
        ASSERT_NE(b, nullptr) << id;
        b->isChecked() ? b->uncheck() : b->check();
        report(id, vlControl::kChangeBegins);
        report(id, vlControl::kClick);
    };
    const struct {
        const char* what;
        std::function<void()> edit;
    } cases[] = {
        {"Show Flag Pole", [&] { click(612); }},
        {"Show End Caps", [&] { click(617); }},
        {"Use Relative Forces", [&] { click(632); }},
        {"Prevent Self-Collision", [&] { click(633); }},
        {"Show End Caps again", [&] { click(617); }},
        {"Loop Start", [&] { type(635, "12"); }},
        {"Blend Frames", [&] { type(637, "3"); }},
        // A drag as the slider reports it: the press, the first step's start, then each step as a
        // click.
        {"Flatten",
         [&] {
             report(638, vlControl::kChangeBegins);
             report(638, 1);
             for (double v : {10.0, 20.0, 30.0}) {
                 dynamic_cast<vlSlider*>(panel_->findControl(638))->setCurrentValue(v);
                 report(638, vlControl::kClick);
             }
         }},
    };
    select({flag_});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int position = undoPosition();
        c.edit();
        EXPECT_EQ(undoPosition(), position + 1);
    }
    // A menu sends no beginning: each choice is a level of its own, the pole's style and a cloth
    // preset as well (they once took none).
    const int position = undoPosition();
    choose(603, 3);
    choose(603, 2);
    choose(613, 3);
    choose(622, 3);
    EXPECT_EQ(undoPosition(), position + 4);
}

}  // namespace lumi_object_panes_test
