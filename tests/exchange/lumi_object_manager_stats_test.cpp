// The object statistics text: counts and at most 20 element blocks, nothing for a null, and the
// text handed to the viewer in memory.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exchange/lumi_object_manager.h"
#include "objects/primitive_settings.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/exchange/object_command_doubles.h"
#include "tests/support/started_program.h"

namespace lumi_object_manager_stats_test {

// Checks an object's statistics both as the string objectStatsText fills and as the text
// dumpObjectStats hands to the windows' text callback. The callback records into the single Shown
// behind shown(), which lives as long as the process, so the test resets it before hooking the
// callback up.
struct Shown {
    std::string title;
    std::string text;
    int count = 0;
};

Shown& shown() {
    static Shown s;
    return s;
}

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    // The search resumes one character past each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(ObjectStats, ElementBlocksAreCappedAndTheTextStaysInMemory) {
    started_program::start();
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    LumiObjectManager manager;
    manager.setSceneSource([&scene] { return scene.get(); });
    shown() = Shown();
    object_command_test::ScriptedObjectCommands windows;
    windows.text = [](const char* title, const std::string& text) {
        shown().title = title;
        shown().text = text;
        ++shown().count;
    };

    std::string text;
    EXPECT_FALSE(manager.objectStatsText(text));
    ASSERT_EQ(manager.createNullObject(nullptr, false, false, false), 0);
    // A null object counts as nothing to describe, and the dump that follows must not reach the
    // viewer.
    EXPECT_FALSE(manager.objectStatsText(text));
    manager.dumpObjectStats();
    EXPECT_EQ(shown().count, 0);

    for (int type : {kPrimitiveCube, kPrimitiveSphere}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(manager.createPrimitiveObject(nullptr, false, type, false, false), 0);
        ASSERT_TRUE(manager.objectStatsText(text));
        EXPECT_EQ(text.rfind("Object: Primitive.", 0), 0u);
        const size_t elems = text.find("  Elems: ");
        ASSERT_NE(elems, std::string::npos);
        const int count = std::stoi(text.substr(elems + 9));
        EXPECT_GT(count, 0);
        // The space after Elem keeps the Elems line out of the tally. A count of 6 expects 6
        // blocks, a count of 300 expects 20.
        EXPECT_EQ(occurrences(text, "\r  Elem "), count < 20 ? count : 20);
        EXPECT_NE(text.find("  Global Bounds: ["), std::string::npos);
    }
    manager.dumpObjectStats();
    EXPECT_EQ(shown().count, 1);
    EXPECT_EQ(shown().title, "Object Stats");
    // The string still holds the sphere's text from the last pass, so both routes must give
    // identical text.
    EXPECT_EQ(shown().text, text);
}

}  // namespace lumi_object_manager_stats_test
