/*
 * Runs the process-wide library scene through the states its lookups must cope with: filled by
 * loadBuiltinContent, absent, and replaced by a scene of the test's own. The lookups take no scene
 * argument, so they share whatever scene is in place at the time. The fixture therefore builds the
 * content before a test and builds it again afterwards, which restores it for tests that free or
 * replace it.
 */
#include "app/views/library_scene.h"

#include <gtest/gtest.h>

#include "objects/profile.h"
#include "scene/default_scene.h"
#include "scene/default_scene_pictures.h"
#include "scene/default_scene_services.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"

namespace library_scene_test {

// The built-in content as the application builds and frees it; each test leaves the program's
// library in place for the tests after it.
class LibrarySceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        ASSERT_EQ(loadBuiltinContent(), 0);
    }
    void TearDown() override { EXPECT_EQ(loadBuiltinContent(), 0); }
};

TEST_F(LibrarySceneTest, ServesProfilesByIndexAndObjectsByName) {
    SceneX* library = libraryScene();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(libraryProfileCount(), 107);
    ASSERT_NE(libraryProfile(1), nullptr);
    EXPECT_STREQ(libraryProfile(1)->name(), "Basic, Highlight Edges");
    EXPECT_STREQ(libraryProfileNameHandle(1).name(), "Basic, Highlight Edges");
    EXPECT_STREQ(libraryProfileNameHandle(106).name(), "Wavey");
    // With 107 profiles the valid indices run from 0 to 106, so 107 is the first one past the end;
    // out of range gives null or an empty handle.
    for (int bad : {-1, 107, 1000}) {
        EXPECT_EQ(libraryProfile(bad), nullptr) << bad;
        EXPECT_TRUE(libraryProfileNameHandle(bad).isEmpty()) << bad;
    }
    Object* sphere = findLibraryPreviewObject("sphere");
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere, findLibraryObject("sphere"));
    EXPECT_EQ(findLibraryPreviewObject("no such object"), nullptr);
    // Building the content again keeps the same scene, and makes the pictures.
    EXPECT_EQ(loadBuiltinContent(), 0);
    EXPECT_EQ(libraryScene(), library);
    for (int i = 0; i < BuiltinPictureTable::kCount; ++i)
        EXPECT_NE(builtinPicture(i), nullptr) << i;
}

TEST_F(LibrarySceneTest, WithoutALibraryEveryLookupAnswersNone) {
    freeBuiltinContent();
    EXPECT_EQ(libraryScene(), nullptr);
    EXPECT_EQ(builtinPicture(0), nullptr);
    EXPECT_EQ(libraryProfileCount(), 0);
    EXPECT_EQ(libraryProfile(0), nullptr);
    EXPECT_TRUE(libraryProfileNameHandle(1).isEmpty());
    EXPECT_EQ(findLibraryPreviewObject("sphere"), nullptr);
    // Freeing twice is safe.
    freeBuiltinContent();
    deleteLibraryScene();
}

TEST_F(LibrarySceneTest, ASceneSetInPlaceReplacesTheLibrary) {
    // The scene is handed over and not deleted here: deleteLibraryScene empties the slot. It holds
    // no profiles, so a count of 0 shows that the built-in ones no longer answer.
    auto* own = new SceneX("Own library");
    setLibraryScene(own);
    EXPECT_EQ(libraryScene(), own);
    EXPECT_EQ(libraryProfileCount(), 0);
    EXPECT_EQ(findLibraryPreviewObject("sphere"), nullptr);
    deleteLibraryScene();
    EXPECT_EQ(libraryScene(), nullptr);
}

}  // namespace library_scene_test
