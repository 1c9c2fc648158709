/*
 * Checks the functions behind the file dialogs without showing one: the parts of a chosen path,
 * filter patterns, the model format table, and scales written as percentages. Calls that refuse
 * their input must leave the output argument alone, so ext and scale are reused from call to call
 * to show the old value surviving.
 */
#include "toolkit/vl_file_dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file_types.h"
#include "tests/support/test_files.h"

namespace vl_file_dialogs_test {

class VlFileDialogsTest : public ff_test::TempFolderTest {};

TEST_F(VlFileDialogsTest, PathsNamesAndExistence) {
    // Past the 260 characters that paths were once held in.
    const std::string longName(240, 'x');
    // The two names and the slash alone make 200 + 1 + 244 = 445 characters, yet each name stays
    // below the 255 that common file systems allow.
    vlFileChoice target(path(std::string(200, 'f') + "/" + longName + ".vlp"));
    EXPECT_GT(target.path().size(), 440u);
    EXPECT_EQ(target.fileName(), longName + ".vlp");
    EXPECT_FALSE(target.exists());
    put(target.path(), "x");
    EXPECT_TRUE(target.exists());
    EXPECT_FALSE(vlFileChoice().exists());
    EXPECT_EQ(vlFileChoice("C:\\a\\b.ai").copySlashPath(), "C:/a/b.ai");
    // The result is false even though the path and name are emptied, so it does not tell whether
    // clearing worked.
    EXPECT_FALSE(target.clear());
    EXPECT_TRUE(target.path().empty() && target.fileName().empty());

    std::string ext = "kept";
    EXPECT_TRUE(vlFileChoice::extensionForType(14, ext));
    EXPECT_EQ(ext, ".ai");
    EXPECT_TRUE(vlFileChoice::extensionForType(34, ext));
    EXPECT_EQ(ext, ".*");
    // Type 8 yields no extension, and ext keeps the ".*" from the call before.
    EXPECT_FALSE(vlFileChoice::extensionForType(8, ext));
    EXPECT_EQ(ext, ".*");
}

TEST_F(VlFileDialogsTest, FiltersMatchNamesByTheirPatterns) {
    const auto filters = fileFiltersForTypes({kFileTypeJpeg, kFileTypeIllustrator});
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[1].pattern, fileTypeFilter(kFileTypeIllustrator));
    // The extension comes from the second filter here, not from the JPEG one in front of it.
    EXPECT_EQ(defaultExtension(filters), "ai");
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // Case is ignored, the whole name has to match, *.* also takes a name without a dot, ? stands
    // for one character, and an empty pattern matches nothing.
    const Case cases[] = {
        {"photo.JPG", "*.jpg;*.jpeg", true},
        {"photo.jpeg", "*.jpg;*.jpeg", true},
        {"photo.jpgx", "*.jpg;*.jpeg", false},
        {"logo.ai", "*.ai", true},
        {"README", "*.*", true},
        {"a.b.c.obj", "*.obj", true},
        {"x.vlo", "*.v?o", true},
        {"x.obj", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileNameMatches(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
    // A list far longer than the buffers filters were once held in still reaches its last pattern.
    std::string many;
    // Each pattern ends in a semicolon, so in the last check below the list finishes with an empty
    // piece, which must not match everything.
    for (int i = 0; i < 80; ++i)
        many += "*.x" + std::to_string(i) + ";";
    EXPECT_TRUE(fileNameMatches("model.obj", many + "*.obj"));
    EXPECT_FALSE(fileNameMatches("model.obj", many));
}

TEST_F(VlFileDialogsTest, ModelDialogsPickFiltersAndExtensions) {
    // Nine rows make 8 the last index, which is the one expected next.
    EXPECT_EQ(modelFormats().size(), 9u);
    // The last row with the code wins: "Autocad" shares code 0 with the object format.
    EXPECT_EQ(modelFilterIndexForCode(0, 0), 8);
    EXPECT_EQ(modelFilterIndexForCode(6, 1), 2);
    EXPECT_EQ(modelFilterIndexForCode(42, 0), 0);
    // Lightwave is the fourth export filter (the table without its first row).
    const vlFileChoice out = exportPathForFilter("/models/car.obj", 4);
    EXPECT_EQ(out.path(), "/models/car.lwo");
    EXPECT_EQ(out.fileName(), "car.lwo");
    // The dot in the folder name must not be taken for the start of an extension, or the path
    // would be cut at "/my".
    EXPECT_EQ(exportPathForFilter("/my.models/car", 0).path(), "/my.models/car.vlo");

    EXPECT_EQ(scaleAsPercentText(1.0), "100.000");
    double scale = 0;
    ASSERT_TRUE(scaleFromPercentText("100.000", scale));
    EXPECT_DOUBLE_EQ(scale, 1.0);
    // Text that is no number is refused, and scale keeps the 1.0 parsed above.
    EXPECT_FALSE(scaleFromPercentText("abc", scale));
    EXPECT_DOUBLE_EQ(scale, 1.0);
}

}  // namespace vl_file_dialogs_test
