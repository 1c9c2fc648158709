/*
 * Runs the functions that list, name, write, rename and delete swatch files against real files in
 * a temporary home. SetUp finds the material folder, and each test puts files there directly, then
 * calls the functions with plain swatch names. Expected results are read back as name lists, file
 * contents, return codes and recorded alerts. A swatch name and its file name can differ, so
 * several tests check that both still lead to the same swatch.
 */
#include "project/libraries/swatch_library_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/test_files.h"

namespace swatch_library_files_test {

using Names = std::vector<std::string>;

using ff_test::alerts;
using ff_test::recordAlert;

// A libraries folder in the test's home; the material folder made empty.
class SwatchFilesTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        // The recorded alerts are shared between tests, so they are cleared before this test's
        // handler is set.
        alerts().clear();
        setAlertMessageHandler(recordAlert);
        // The first path asked for makes the libraries folder; the kind's folder follows.
        const std::string index = libraryFilePath(kSwatchesFolder, nullptr, "x");
        ASSERT_FALSE(index.empty());
        // Cutting at the last slash drops the placeholder "x", so only the folder is made.
        std::filesystem::create_directories(index.substr(0, index.find_last_of('/')));
        materials = libraryFilePath(kSwatchesFolder, kMaterialSwatches.subFolder, "");
        ASSERT_FALSE(materials.empty());
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        TempHomeTest::TearDown();
    }
    void file(const std::string& name, const std::string& text = "swatch\n") {
        put(materials + name, text);
    }
    Names names() { return readSwatchNameList(kSwatchesFolder, kMaterialSwatches); }

    std::string materials;  // ends with "/"
};

TEST_F(SwatchFilesTest, IndexOrderFirstThenTheOtherFiles) {
    // Mixed line ends, a blank line and a repeated name: the list must hold Gold and Chrome once
    // each.
    file("_Material Swatches.idx", "Gold\r\n\r\nChrome\nGold\n");
    for (const char* name : {"Chrome.vlm", "Gold.vlm", "Brass.vlm", "Gold.VLM", "Gold.vlm.bak",
                             ".hidden.vlm", "x.vlm", ".vlm"})
        file(name);
    // Brass and x come from the folder alone. The extension is matched by case, and names starting
    // with a dot, the bare ".vlm" included, are passed over.
    EXPECT_EQ(names(), (Names{"Gold", "Chrome", "Brass", "x"}));
}

TEST_F(SwatchFilesTest, LongIndexLinesStayWhole) {
    const std::string longName(300, 'n');
    file("_Material Swatches.idx", longName + "\n");
    EXPECT_EQ(names(), Names{longName});
    // Its file name is cut to fit, and the name list still knows it as the same swatch.
    const std::string fileName = swatchFileName(longName, ".vlm");
    // 300 letters plus ".vlm" make 304 bytes, so the stem is cut to 251 and the extension kept.
    EXPECT_EQ(fileName.size(), 255u);
    file(fileName);
    EXPECT_EQ(names(), Names{longName});
}

TEST_F(SwatchFilesTest, FileNamesStayInTheirFolder) {
    // Slashes and the tab become underscores, and a leading dot gets one put before it, so
    // "../../escape" gives "_.._.._escape.vlm".
    const std::pair<std::string, std::string> cases[] = {
        {"Gold", "Gold.vlm"}, {"../../escape", "_.._.._escape.vlm"},
        {"a/b", "a_b.vlm"},   {".hidden", "_.hidden.vlm"},
        {"", "_.vlm"},        {std::string("tab\there"), "tab_here.vlm"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(swatchFileName(name, ".vlm"), expected) << name;
    // A cut never splits a character: 200 two-byte characters cut to whole ones.
    std::string wide;
    for (int i = 0; i < 200; ++i)
        wide += "\xC3\xA9";
    const std::string cut = swatchFileName(wide, ".vlm");
    EXPECT_LE(cut.size(), 255u);
    // The extension leaves 251 bytes for the stem, an odd number, so a plain byte cut would end on
    // half a character.
    EXPECT_EQ((cut.size() - 4) % 2, 0u);

    ASSERT_EQ(writeSwatchIndex(kSwatchesFolder, kMaterialSwatches, {"../../escape"}), 0);
    file(swatchFileName("../../escape", ".vlm"));
    EXPECT_TRUE(swatchFileExists(kSwatchesFolder, kMaterialSwatches, "../../escape"));
    EXPECT_EQ(deleteSwatchFile(kSwatchesFolder, kMaterialSwatches, "../../escape"), 0);
    EXPECT_FALSE(swatchFileExists(kSwatchesFolder, kMaterialSwatches, "../../escape"));
}

TEST_F(SwatchFilesTest, OnlyRegularFilesAreDeleted) {
    // A folder and a link that carry a swatch's name are left alone.
    std::filesystem::create_directories(materials + "Dir.vlm/inside");
    put(materials + "Dir.vlm/inside/keep.txt", "keep");
    put(path("outside.txt"), "outside");
    ASSERT_EQ(::symlink(path("outside.txt").c_str(), (materials + "Link.vlm").c_str()), 0);
    EXPECT_EQ(deleteSwatchFile(kSwatchesFolder, kMaterialSwatches, "Dir"), -1);
    EXPECT_EQ(deleteSwatchFile(kSwatchesFolder, kMaterialSwatches, "Link"), -1);
    EXPECT_EQ(get(materials + "Dir.vlm/inside/keep.txt"), "keep");
    EXPECT_EQ(get(path("outside.txt")), "outside");
    // A file that is already gone counts as deleted, unlike the folder and the link above.
    EXPECT_EQ(deleteSwatchFile(kSwatchesFolder, kMaterialSwatches, "Missing"), 0);

    file("Old.vlm", "old");
    file("Taken.vlm", "taken");
    // Renaming onto an existing swatch is refused; the contents read below show that neither file
    // was overwritten.
    EXPECT_EQ(renameSwatchFile(kSwatchesFolder, kMaterialSwatches, "Old", "Taken"), -1);
    EXPECT_EQ(renameSwatchFile(kSwatchesFolder, kMaterialSwatches, "Old", "New"), 0);
    EXPECT_EQ(get(materials + "New.vlm"), "old");
    EXPECT_EQ(get(materials + "Taken.vlm"), "taken");
}

TEST_F(SwatchFilesTest, IndexWritesWholeNamesAndReportsFailure) {
    const Names written = {"Gold", std::string(300, 'g'), "Chrome"};
    ASSERT_EQ(writeSwatchIndex(kSwatchesFolder, kMaterialSwatches, written), 0);
    EXPECT_EQ(get(materials + "_Material Swatches.idx"),
              "Gold\n" + std::string(300, 'g') + "\nChrome\n");
    // No swatch files were made here, so the list comes from the index alone.
    EXPECT_EQ(names(), written);
    EXPECT_TRUE(alerts().empty());

    // An index that cannot be made says so: here a folder stands in its place.
    std::filesystem::remove(materials + "_Material Swatches.idx");
    // The inner folder keeps the blocking one from being empty, so a plain remove cannot clear it
    // away.
    std::filesystem::create_directories(materials + "_Material Swatches.idx/x");
    EXPECT_EQ(writeSwatchIndex(kSwatchesFolder, kMaterialSwatches, {"Other"}), -1);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("_Material Swatches.idx"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(materials + "_Material Swatches.idx/x"));
}

}  // namespace swatch_library_files_test
