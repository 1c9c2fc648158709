/*
 * Checks the numbered file types: their descriptions, their filter patterns, the extension each
 * gives a path and which ones have alpha. Known ids run from 1 to 34. An unknown one gives empty
 * text and an alert, which the tests catch in a shared list through a replaceable handler.
 */
#include "core/file_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alert_message.h"

namespace file_types_test {

std::vector<std::string> alerts;

void recordAlert(const char* text, vlWindow* /*owner*/) {
    alerts.push_back(text);
}

TEST(FileTypesTest, DescriptionsAndFilters) {
    struct Case {
        int id;
        bool sequence;
        const char* description;
        const char* filter;
    };
    const Case cases[] = {
        {1, true, "Image Files", "*.psd;*.pct;*.tga;*.png;*.jpg;*.jpeg;*.jp2;*.bmp;*.gif;*.tif"},
        {3, true, "Quicktime Movie", "*.mov"},  // no " Sequence" for ids 1-4
        {4, false, "AVI Movie", "*.avi"},
        {5, true, "Photoshop Sequence", "*.psd"},
        {8, false, "JPEG", "*.jpg;*.jpeg"},
        {13, true, "TIFF Sequence", "*.tif"},
        {19, false, "Facetforge Project (.vlp)", "*.vlp"},
        {22, false, "Velloran Project", "*.vlp;*.vla"},
        {30, false, "Font File", "*.ttf;*.pfb;*.pfa"},
        {32, false, "PDF FIle (.pdf)", "*.pdf"},
        {34, false, "All Files (*.*)", "*.*"},
    };
    // With sequence set, " Sequence" is added from id 5 on: 5 gives "Photoshop Sequence", while 3
    // stays "Quicktime Movie".
    for (const Case& c : cases) {
        EXPECT_STREQ(fileTypeDescription(c.id, c.sequence), c.description) << c.id;
        EXPECT_STREQ(fileTypeFilter(c.id), c.filter) << c.id;
    }
}

TEST(FileTypesTest, UnknownIdsAlertAndGiveEmptyText) {
    alerts.clear();
    setAlertMessageHandler(&recordAlert);
    for (int id : {0, 35, -1}) {
        EXPECT_STREQ(fileTypeDescription(id, false), "");
        EXPECT_STREQ(fileTypeFilter(id), "");
    }
    // The handler is reset before the ASSERT, which can leave the test early. Three ids with two
    // calls each make six alerts.
    setAlertMessageHandler(nullptr);
    ASSERT_EQ(alerts.size(), 6u);
    EXPECT_EQ(alerts[0], "\rDEBUG!!! Unknown File Description - fix this in AFile!!!");
}

// Types 1 and 14 leave the path alone. Type 8 has two patterns and uses the first, jpg. Four
// characters after the dot are too many here, unlike in FilePath::setExtension, which turns
// "photo.jpeg" into "photo.png".
TEST(FileTypesTest, ReplaceExtensionForType) {
    struct Case {
        const char* path;
        int id;
        const char* expected;
    };
    const Case cases[] = {
        {"out/render.tif", 10, "out/render.png"},
        {"out/name", 10, "out/name.png"},
        {"out/render.tif", 1, "out/render.tif"},
        {"out/render.tif", 14, "out/render.tif"},
        {"dir.x/f", 8, "dir.x/f.jpg"},         // a dot in a folder name is no extension
        {"out/a.jpeg", 13, "out/a.jpeg.tif"},  // 4 characters: not an extension here
        {"clip.avi", 3, "clip.mov"},
        {".tga", 7, ".tga.tga"},  // the path's first character starts no extension
        {"out/.tga", 7, "out/.tga"},
    };
    for (const Case& c : cases) {
        FilePath p;
        p.assignNormalized(c.path);
        replaceExtensionForType(p, c.id);
        EXPECT_STREQ(p.c_str(), c.expected) << c.path << " " << c.id;
    }
}

TEST(FileTypesTest, AlphaTypes) {
    // The range takes in 0 and 35, the unknown ids on either side of the valid ones.
    for (int id = 0; id <= 35; ++id) {
        EXPECT_EQ(fileTypeHasAlpha(id), id == 7 || id == 10 || id == 13) << id;
    }
}

}  // namespace file_types_test
