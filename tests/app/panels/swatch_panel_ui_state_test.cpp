// The swatch bin panels' saved state: the one BinScrollPos line, read back byte for byte, its
// class name closing the block, and a damaged value brought into range with a warning.

#include "app/panels/swatch_panel_ui_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/started_program.h"
#include "tests/support/text_command_stream.h"

namespace swatch_panel_ui_state_test {

using text_command_stream::linesOf;
using text_command_stream::readInto;
using text_command_stream::TextIO;

class SwatchPanelUIStateTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }
};

// Reads each record through the base class pointer, so the class name must come from the record
// itself. The whole text is compared, so a second saved line would fail here too.
TEST_F(SwatchPanelUIStateTest, EachPanelHasItsOwnRecordStartingAtTheTop) {
    const std::unique_ptr<SwatchPanelUIState> records[] = {LumiLightingStylePanelUIState::create(),
                                                           LumiLightStylePanelUIState::create(),
                                                           LumiMaterialStylePanelUIState::create()};
    const char* names[] = {"LumiLightingStylePanelUIState", "LumiLightStylePanelUIState",
                           "LumiMaterialStylePanelUIState"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(records[i]->className(), names[i]);
        EXPECT_EQ(linesOf(*records[i]), "BinScrollPos 0\n") << names[i];
    }
}

// Loads each line, checks the value and the warning, then writes the state and loads that text
// again. The second round must give the same text even where the first changed the value: -3 loads
// as 0 with a warning, is written as "BinScrollPos 0" and stays so.
TEST_F(SwatchPanelUIStateTest, ThePositionReadsBackAsItWasWritten) {
    struct Case {
        const char* line;
        int value;
        bool warned;
    };
    const Case cases[] = {
        {"BinScrollPos 7\n", 7, false},   {"BinScrollPos on\n", 1, false},
        {"BinScrollPos off\n", 0, false}, {"BinScrollPos 2147483647\n", 2147483647, false},
        {"BinScrollPos -3\n", 0, true},
    };
    for (const Case& c : cases) {
        LumiMaterialStylePanelUIState state;
        // The class name on the end line matches the state being loaded, as the reader requires.
        TextIO io(std::string(c.line) + "end LumiMaterialStylePanelUIState\n");
        // A negative position is a warning, not a failure: loadObject still returns 0.
        EXPECT_EQ(io.loadObject(&state), 0) << c.line;
        EXPECT_EQ(state.binScrollPos, c.value) << c.line;
        EXPECT_EQ(!io.firstWarning().empty(), c.warned) << c.line << io.firstWarning();
        const std::string written = linesOf(state);
        // A number comes back as it was written ("on" and "off" come back as numbers).
        if (!c.warned && c.line[13] != 'o') {
            EXPECT_EQ(written, c.line);
        }
        LumiMaterialStylePanelUIState again;
        ASSERT_EQ(readInto(again, written), 0);
        EXPECT_EQ(linesOf(again), written) << c.line;
    }
}

// Three loads that must return an error: a sibling panel's class name at the end, an end name of
// 80 letters, and a value that is neither a number nor "on" or "off". Unlike -3, the last is
// refused rather than brought into range.
TEST_F(SwatchPanelUIStateTest, OnlyItsOwnClassNameEndsTheRecord) {
    LumiLightStylePanelUIState state;
    EXPECT_NE(readInto(state, "BinScrollPos 4\n", "LumiMaterialStylePanelUIState"), 0);
    LumiLightStylePanelUIState longName;
    EXPECT_NE(readInto(longName, "", std::string(80, 'L').c_str()), 0);
    LumiLightStylePanelUIState unreadable;
    EXPECT_NE(readInto(unreadable, "BinScrollPos x\n"), 0);
}

}  // namespace swatch_panel_ui_state_test
