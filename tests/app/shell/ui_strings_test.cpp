#include "app/shell/ui_strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/shell/catalogue_string_source.h"
#include "tests/support/started_program.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_string_table.h"

namespace {

// A filled table handed to uiString for one test and taken back after it, as the application
// does between start-up and shut-down.
class UiStringsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fillUiStrings(table_);
        setUiStringTable(&table_);
    }
    void TearDown() override { setUiStringTable(nullptr); }

    vlStringTable table_;
};

TEST_F(UiStringsTest, EntriesAsCallersNameThem) {
    const struct {
        int32_t index;
        const char* text;
    } cases[] = {
        {0, "Lumenbright"},
        {7, "Cancel"},
        {21, "Cancel"},
        {514, "Cancel"},
        {48, "Edge Offset:  "},
        {50, "Edge Scale:  "},
        {59, "Maintain edge propor-\r\ntions as depth changes"},
        {117, "D4/D16  Standard (0.95)"},
        {155, "NTSC D1 Square Pix,  720 x 534"},
        {232, "Export 3D Objects..."},
        {234, "Alpha Channel"},
        {244,
         "\rDo you want to save the material (%s) in the editor? If not it will be permanently "
         "removed."},
        {272, "Easy"},
        {345, "     Pose Positioning"},
        {359, ""},
        {393, "Rotate\rAround\rCommon\rCenter"},
        {411, ""},
        {418, "Light\rTransition"},
        {420, "   Timing"},
        {442, "Select \\ Structure"},
        {487, ""},
        {510,
         "Editing tweaked text can cause the letters to shift. We recommend that you reset the "
         "tweaks and use the Pose positioning controls instead.\r\r\rWould you like to Reset the "
         "tweaks or Preserve them?"},
        {515,
         "You are about to Tweak something. Using Tweaks may make it difficult to make changes or "
         "apply the animation to other objects. We recommend that you use the Pose controls for "
         "positioning objects. \r\r\r\rSee the User Guide for more about Tweaks."},
    };
    for (const auto& c : cases) {
        const char* text = uiString(c.index);
        ASSERT_NE(text, nullptr) << c.index;
        // Whole texts, past the 160 bytes an older lookup cut them at.
        EXPECT_EQ(std::string(text), c.text) << c.index;
        // A copy asked of the table is whole as well.
        std::string copy = "stale";
        EXPECT_EQ(table_.find(c.index, &copy), text);
        EXPECT_EQ(copy, c.text) << c.index;
    }
}

TEST_F(UiStringsTest, IndicesWithoutAnEntryAreNull) {
    for (const int32_t index : {233, 271, 419, 516, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(uiString(index), nullptr) << index;
    EXPECT_EQ(table_.count(), 513);
    EXPECT_EQ(uiStringEntries().size(), 513u);
}

TEST_F(UiStringsTest, TextsHoldOnlyTheirOwnEscapes) {
    for (const UiStringEntry& entry : uiStringEntries()) {
        const std::string_view text = entry.text;
        // Line breaks are control characters, never a backslash and a letter; the one backslash
        // of the catalogue is entry 442's.
        EXPECT_EQ(text.find('\\') != std::string_view::npos, entry.index == 442) << entry.index;
        // Every '%' is a placeholder the callers fill: %s or %d.
        for (size_t at = text.find('%'); at != std::string_view::npos;
             at = text.find('%', at + 1)) {
            ASSERT_LT(at + 1, text.size()) << entry.index;
            EXPECT_TRUE(text[at + 1] == 's' || text[at + 1] == 'd') << entry.index;
        }
        // A "\n" only ever follows a "\r" (two-line labels).
        for (size_t at = text.find('\n'); at != std::string_view::npos;
             at = text.find('\n', at + 1))
            EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << entry.index;
    }
}

TEST_F(UiStringsTest, TheFirstEntryOfAnIndexStays) {
    vlStringTable table;
    table.add(0, "Earlier");
    fillUiStrings(table);
    setUiStringTable(&table);
    EXPECT_STREQ(uiString(0), "Earlier");
    EXPECT_STREQ(uiString(1), "Load...");
    // Filled twice, as a second start-up would: the texts stay those of the first fill.
    fillUiStrings(table_);
    setUiStringTable(&table_);
    EXPECT_STREQ(uiString(0), "Lumenbright");
    EXPECT_EQ(table_.count(), 2 * 513);
}

TEST(UiStringsNoTableTest, NullBeforeStartUpAndAfterShutDown) {
    setUiStringTable(nullptr);
    EXPECT_EQ(uiString(0), nullptr);
    {
        vlStringTable table;
        fillUiStrings(table);
        setUiStringTable(&table);
        EXPECT_STREQ(uiString(0), "Lumenbright");
        setUiStringTable(nullptr);
    }
    EXPECT_EQ(uiString(0), nullptr);
}

// The libraries below the shell reach the same table through the source start-up registers.
TEST(UiStringsNoTableTest, LowerLibrariesReachTheCatalogueThroughStartUp) {
    started_program::start();
    ASSERT_NE(dynamic_cast<const CatalogueStringSource*>(uiStringSource()), nullptr);
    setUiStringTable(nullptr);
    EXPECT_EQ(catalogueString(0), nullptr);
    vlStringTable table;
    fillUiStrings(table);
    setUiStringTable(&table);
    EXPECT_STREQ(catalogueString(268),
                 "The animation information in this file is incompatible with this version of "
                 "the software.");
    EXPECT_EQ(catalogueString(419), nullptr);
    setUiStringTable(nullptr);
}

}  // namespace
