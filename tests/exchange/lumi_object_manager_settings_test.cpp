// A material applied to a part of every selected object: parts above 5 refused; objects whose
// materials differ ask first, and No or a question closed without an answer change nothing and
// take no undo level; Yes goes on with one undo level.

#include <gtest/gtest.h>

#include <memory>

#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "objects/primitive_settings.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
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
    objectCommandServices().askYesNo = [](const char*) {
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
    objectCommandServices() = ObjectCommandServices();
}

}  // namespace lumi_object_manager_settings_test
