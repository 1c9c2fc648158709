// The start-up unit: a started program has every required service, and an emptied one is named.

#include "startup/program_startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/member_class_registry.h"
#include "scene/scene_services.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "text/text_services.h"

namespace program_startup_test {

TEST(ProgramStartup, StartsWithEveryRequiredServiceAndEveryClass) {
    started_program::start();
    EXPECT_TRUE(missingRequiredServices().empty());
    for (const char* name : {"ObjectX", "ObjectP", "ProfileL", "ObjectXStyle", "TextBlock",
                             "MaterialX", "ImageFile", "AnimGlobals", "AnimTrack"})
        EXPECT_TRUE(MemberClassRegistry::instance().find(name) != nullptr) << name;
    // A new scene gets its animation settings from the registered class.
    SceneX scene;
    EXPECT_NE(scene.animGlobals(), nullptr);
}

TEST(ProgramStartup, AnEmptiedRequiredServiceIsNamed) {
    started_program::start();
    // Each row empties one slot and puts it back.
    SceneServices& scene = sceneServices();
    const auto keptNode = scene.animTrackNode;
    scene.animTrackNode = nullptr;
    std::vector<std::string> missing = missingRequiredServices();
    scene.animTrackNode = keptNode;
    ASSERT_EQ(missing, std::vector<std::string>{"SceneServices::animTrackNode"});
    EXPECT_EQ(missingServiceMessage(missing[0]),
              "Start-up failed: the required service SceneServices::animTrackNode is missing.");

    TextServices& text = textServices();
    const auto keptCount = text.installedFontCount;
    const auto keptFont = text.installedFont;
    text.installedFontCount = nullptr;
    text.installedFont = nullptr;
    missing = missingRequiredServices();
    text.installedFontCount = keptCount;
    text.installedFont = keptFont;
    EXPECT_EQ(missing, (std::vector<std::string>{"TextServices::installedFontCount",
                                                 "TextServices::installedFont"}));
    EXPECT_TRUE(missingRequiredServices().empty());
}

}  // namespace program_startup_test
