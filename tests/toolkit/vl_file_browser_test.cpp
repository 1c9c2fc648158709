/*
 * Checks folder browsing without any window: listing and filtering a folder, moving between
 * folders, and turning typed text into a chosen file. SetUp lays out the same small tree before
 * each test, and the browser starts on its first filter, *.ai. Folder, filter and target carry
 * over from step to step within a test, so the order of the calls matters.
 */
#include "toolkit/vl_file_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace vl_file_browser_test {

// Marks folders with a trailing slash, so that one comparison checks names, kinds and order
// together.
std::vector<std::string> names(const vlFileBrowser& b) {
    std::vector<std::string> out;
    for (const vlFileEntry& e : b.entries())
        out.push_back(e.isFolder ? e.name + "/" : e.name);
    return out;
}

class VlFileBrowserTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        // The temporary folder must exist before path and put are used. A fatal failure inside the
        // base SetUp ends only that function, so it is checked for here.
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        for (const char* f : {"art/logo.ai", "art/Banner.AI", "art/notes.txt", "art/.hidden.ai",
                              "art/old/a.ai", "art/Zeta/b.ai", "art/beta/c.jpg", "photo.jpg"}) {
            put(path(f), "x");
        }
    }
    vlFileBrowser browser{{{"Adobe Illustrator Files", "*.ai"}, {"All files", "*.*"}}};
};

TEST_F(VlFileBrowserTest, ListsFoldersFirstAndFiltersFiles) {
    ASSERT_TRUE(browser.openFolder(path("art")));
    // Order ignores case: by plain character codes "Zeta" would come before "beta". Banner.AI
    // passes the *.ai filter, while .hidden.ai is left out although it matches.
    EXPECT_EQ(names(browser),
              (std::vector<std::string>{"beta/", "old/", "Zeta/", "Banner.AI", "logo.ai"}));
    browser.setFilter(1);
    EXPECT_EQ(names(browser), (std::vector<std::string>{"beta/", "old/", "Zeta/", "Banner.AI",
                                                        "logo.ai", "notes.txt"}));
    // A folder that cannot be read leaves the view as it was.
    EXPECT_FALSE(browser.openFolder(path("missing")));
    EXPECT_EQ(browser.entries().size(), 6u);
}

TEST_F(VlFileBrowserTest, NavigatesAndChooses) {
    ASSERT_TRUE(browser.openFolder(path("art")));
    ASSERT_TRUE(browser.enter("Zeta"));
    // The browser reports a resolved path, so the expected one is resolved too, in case the
    // temporary folder is reached through a link.
    EXPECT_EQ(browser.folder(), std::filesystem::weakly_canonical(path("art/Zeta")).string());
    EXPECT_EQ(names(browser), (std::vector<std::string>{"b.ai"}));
    EXPECT_FALSE(browser.enter("b.ai"));
    // The refused b.ai left the folder at art/Zeta, so two steps up reach the root, where the
    // filter hides photo.jpg.
    ASSERT_TRUE(browser.up());
    ASSERT_TRUE(browser.up());
    EXPECT_EQ(names(browser), (std::vector<std::string>{"art/"}));

    // Reused throughout, so that a refused name can be seen to leave the previous choice in place.
    vlFileChoice target;
    // A typed folder opens it; a typed file is chosen; a missing one cannot be opened.
    EXPECT_EQ(browser.accept("art/old", target, false), vlFileBrowser::Result::navigated);
    EXPECT_EQ(browser.accept("a.ai", target, false), vlFileBrowser::Result::chosen);
    EXPECT_EQ(target.fileName(), "a.ai");
    EXPECT_EQ(target.path(), browser.folder() + "/a.ai");
    EXPECT_EQ(browser.accept("none.ai", target, false), vlFileBrowser::Result::none);
    EXPECT_EQ(target.fileName(), "a.ai");

    // Saving: a name without an extension gets the filter's.
    EXPECT_EQ(browser.accept("new", target, true), vlFileBrowser::Result::chosen);
    EXPECT_EQ(target.fileName(), "new.ai");
    // Saving accepts a file that does not exist yet, but not a folder that does not exist.
    EXPECT_EQ(browser.accept(path("art/nowhere/x.ai"), target, true), vlFileBrowser::Result::none);
    // The *.* filter has no extension to add, so the typed name stays as it is.
    browser.setFilter(1);
    EXPECT_EQ(browser.accept("plain", target, true), vlFileBrowser::Result::chosen);
    EXPECT_EQ(target.fileName(), "plain");
}

TEST_F(VlFileBrowserTest, AFileIsNoFolderToOpen) {
    ASSERT_TRUE(browser.openFolder(path("art")));
    EXPECT_FALSE(browser.openFolder(path("photo.jpg")));
    EXPECT_EQ(browser.folder(), std::filesystem::weakly_canonical(path("art")).string());
}

}  // namespace vl_file_browser_test
