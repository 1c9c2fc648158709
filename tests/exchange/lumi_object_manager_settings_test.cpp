// A material applied to a part of every selected object: parts above 5 refused; objects whose
// materials differ ask first, and No or a question closed without an answer change nothing and
// take no undo level; Yes goes on with one undo level.

#include <gtest/gtest.h>

#include <memory>

#include "exchange/lumi_object_manager.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "project/panel_registry.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/exchange/object_command_doubles.h"
#include "tests/support/started_program.h"

namespace lumi_object_manager_settings_test {

int& answer() {
    static int value = 0;
    return value;
}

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
    windows.yesNo = [](const char*) {
        ++asked();
        return answer();
    };
    ASSERT_EQ(manager.createPrimitiveObject(nullptr, false, kPrimitiveSphere, false, false), 0);
    ObjectX* extruded = nullptr;
    ASSERT_EQ(manager.createExtrudedObject(false, nullptr, false, nullptr, true, false, false,
                                           false, 0, 0, &extruded),
              0);
    scene->addToSelection(scene->findObject("Primitive.1"), true, true, false);
    const int before = scene->undoHistory()->position();

    EXPECT_FALSE(manager.applyMaterialToPart(6, "defaultMtl", true, false));
    struct Case {
        int answer;
        bool applied;
    };
    for (const Case& c : {Case{-1, false}, Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.answer);
        answer() = c.answer;
        asked() = 0;
        const int position = scene->undoHistory()->position();
        EXPECT_EQ(manager.applyMaterialToPart(0, "defaultMtl", true, true), c.applied);
        EXPECT_EQ(asked(), 1);
        EXPECT_EQ(scene->undoHistory()->position(), position + (c.applied ? 1 : 0));
    }
    EXPECT_EQ(scene->undoHistory()->position(), before + 1);
}

class OpenPanel : public ProjectPanel {
  public:
    void run(PanelStep, int) override {}
};

// The Material Splits editor's entry: shape 0 of either side, two intervals.
const ProfileProperty::Entry* editorEntry(bool, int shape) {
    static ProfileProperty::Entry entry = [] {
        ProfileProperty::Entry e;
        e.shape = 0;
        e.intervals.append({0.0, 0.4, 1});
        e.intervals.append({0.4, 1.0, 2});
        return e;
    }();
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
    for (ObjectX** made : {&a, &b}) {
        ASSERT_EQ(manager.createExtrudedObject(false, nullptr, false, nullptr, true, false, false,
                                               false, 0, 0, made),
                  0);
    }
    a->style()->setFrontMtlIdx(3);
    a->style()->setBackMtlIdx(4);
    scene->clearSelection(true);
    scene->addToSelection(a, true, true, false);
    manager.selectionChanged(true);
    scene->addToSelection(b, true, true, false);
    ASSERT_EQ(manager.currentStyle(), a->style());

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int before = scene->undoHistory()->position();
        manager.applySplitMaterial(c.shape, c.part, true, c.value);
        EXPECT_EQ(scene->undoHistory()->position(), before + (c.applies ? 1 : 0));
    }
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
            EXPECT_EQ(side->entryForShape(1), nullptr);
        }
        EXPECT_EQ(style->perimProperties().entryForShape(0)->selected, 1);
        EXPECT_EQ(style->holeProperties().entryForShape(0)->selected, 0);
    }

    // Without the windows there is no viewer to edit from: a face edit takes no undo level.
    setObjectCommandServices(nullptr);
    const int unregistered = scene->undoHistory()->position();
    manager.applySplitMaterial(0, 1, true, 0);
    EXPECT_EQ(scene->undoHistory()->position(), unregistered);
    setObjectCommandServices(&windows);

    // With the viewer closed nothing happens at all.
    registerProjectPanel(kMaterialSplitsPanel, nullptr);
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
    scene->addToSelection(a, true, true, false);
    const int before = scene->undoHistory()->position();
    manager.setPartFlagForSelectedStyles(ObjectXStyle::kBackPart, false);
    EXPECT_EQ(scene->undoHistory()->position(), before + 1);
    for (ObjectX* object : {a, b})
        EXPECT_EQ(object->style()->partFlags(), ObjectXStyle::kAllParts & ~ObjectXStyle::kBackPart);

    std::string name;
    Object* sphere = nullptr;
    ASSERT_EQ(manager.createPrimitiveObject(nullptr, false, kPrimitiveSphere, false, false, nullptr,
                                            nullptr, &sphere),
              0);
    new MaterialX(scene.get(), "Gold");
    sphere->setMaterialByName(0, "Gold", true);
    manager.selectionChanged(true);
    const int stacks = sphere->materialSet(true).count();
    EXPECT_TRUE(manager.partMaterialName(0, name));
    EXPECT_EQ(name, "Gold");
    EXPECT_FALSE(manager.partMaterialName(5, name));
    EXPECT_FALSE(manager.partMaterialName(6, name));
    EXPECT_EQ(name, "");
    EXPECT_EQ(sphere->materialSet(true).count(), stacks);
    scene->clearSelection(true);
    manager.selectionChanged(true);
    EXPECT_FALSE(manager.partMaterialName(0, name));
}

}  // namespace lumi_object_manager_settings_test
