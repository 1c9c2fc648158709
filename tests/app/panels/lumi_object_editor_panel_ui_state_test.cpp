// The Object Drawing panel's saved state: its text written key by key, read back byte for byte
// (numbers and escaped paths included), the picture's lines left out of the preferences, and
// damaged values refused or brought into range. The keys it shares with the 3D Preview panel's
// record, the thumbnail's among them, are tested with both in lumi_shelf_panel_ui_state_test.

#include "app/panels/lumi_object_editor_panel_ui_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/lumi_scene_manager.h"
#include "tests/support/started_program.h"
#include "tests/support/text_command_stream.h"
#include "toolkit/vl_picture.h"

namespace lumi_object_editor_panel_ui_state_test {

using text_command_stream::linesOf;
using text_command_stream::readInto;
using State = LumiObjectEditorPanelUIState;

// The text as `cat -A` shows it, so that a tab or a missing line end is seen in a failure.
std::string shown(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') {
            out += "^I";
        } else if (c == '\n') {
            out += "$\n";
        } else {
            out += c;
        }
    }
    return out;
}

class ObjectEditorPanelUIStateTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }
    void TearDown() override { setSceneManager(nullptr); }
};

const char kFreshRecord[] =
    "Mode \"Camera\"\n"
    "Tool \"Tumble\"\n"
    "SubTool \"Tumble\"\n"
    "ViewQuality 2\n"
    "BackgroundColor 0.9 0.9 0.9 1\n"
    "BackgroundOpacity 1\n"
    "BackgroundImage \"\"\n"
    "BackgroundImageOn 1\n"
    "BackgroundImageLocked 0\n"
    "BackgroundImageTransform\n"
    "\t0 0 0\n"
    "\t0 0 0\n"
    "\t0 0 0\n"
    "\t1 1 1\n"
    "ColorScheme Light\n"
    "ColorSchemeSelectedOpacity 0.75\n"
    "ColorSchemeUnselectedOpacity 0.25\n"
    "InsetViewLeft 0.65\n"
    "InsetViewRight 1\n"
    "InsetViewTop 0.65\n"
    "InsetViewBottom 1\n";

TEST_F(ObjectEditorPanelUIStateTest, AFreshRecordWritesEveryKeyInOrder) {
    auto state = State::create();
    EXPECT_STREQ(state->className(), "LumiObjectEditorPanelUIState");
    const std::string text = linesOf(*state);
    EXPECT_EQ(text, kFreshRecord) << shown(text);
    // Read back, it writes the same bytes.
    State back;
    ASSERT_EQ(readInto(back, text), 0);
    EXPECT_EQ(linesOf(back), text);
}

TEST_F(ObjectEditorPanelUIStateTest, ThePreferencesLeaveThePictureOut) {
    LumiSceneManager manager;
    setSceneManager(&manager);
    State state;
    state.backgroundImage = "/pictures/trace me.png";
    state.thumbnail = std::make_unique<vlPicture>(4, 3);
    manager.writingPrefs = true;
    const std::string prefs = linesOf(state);
    for (const char* key : {"BackgroundImage ", "Thumbnail", "BackgroundImageOn",
                            "BackgroundImageLocked", "BackgroundImageTransform"}) {
        EXPECT_EQ(prefs.find(key), std::string::npos) << key << "\n" << shown(prefs);
    }
    EXPECT_NE(prefs.find("InsetViewBottom 1\n"), std::string::npos);
    manager.writingPrefs = false;
    const std::string workspace = linesOf(state);
    EXPECT_NE(workspace.find("BackgroundImage \"/pictures/trace me.png\"\n"), std::string::npos);
    EXPECT_NE(workspace.find("ThumbnailSize 4 3"), std::string::npos);
    EXPECT_NE(workspace.find("BackgroundImageTransform\n\t"), std::string::npos);
}

TEST_F(ObjectEditorPanelUIStateTest, EveryFieldReadsBackExactly) {
    State state;
    state.mode = 1;
    state.tool = 14;
    state.subTool = 46;
    state.lastSubTools = {44, 46, -1, 0, 63};
    state.viewQuality = 0;
    state.backgroundColor[0] = 0.1f;
    state.backgroundColor[3] = 0.3f;
    state.backgroundOpacity = 0.1 + 0.2;  // not 0.3: only an exact form reads back as itself
    state.backgroundImageOn = false;
    state.backgroundImageLocked = true;
    // Longer than any fixed path buffer, with quotes and backslashes the quoting must keep.
    state.backgroundImage = "C:\\traces\\" + std::string(300, 'p') + "\\say \"cheese\".png\\";
    state.backgroundImageTransform.setOrigin(1.0 / 3.0, 0, 0);
    state.backgroundImageTransform.setTranslate(12.5, -7.25, 0);
    state.backgroundImageTransform.setRotate(0, 0, 33.0);
    state.backgroundImageTransform.setScale(2, 0.5, 1);
    state.colorScheme = State::kSchemeDark;
    state.selectedOpacity = 0.6;
    state.unselectedOpacity = 1e-17;
    state.insetLeft = 0.125;
    state.insetRight = 0.9;
    state.insetTop = 0.2;
    state.insetBottom = 0.95;
    const std::string text = linesOf(state);
    State back;
    ASSERT_EQ(readInto(back, text), 0) << shown(text);
    EXPECT_EQ(linesOf(back), text);
    EXPECT_EQ(back.mode, 1);
    EXPECT_EQ(back.tool, 14);
    EXPECT_EQ(back.subTool, 46);
    EXPECT_EQ(back.lastSubTools, state.lastSubTools);
    EXPECT_EQ(back.viewQuality, 0);
    EXPECT_EQ(back.backgroundColor[0], 0.1f);
    EXPECT_EQ(back.backgroundColor[3], 0.3f);
    EXPECT_EQ(back.backgroundOpacity, 0.1 + 0.2);
    EXPECT_FALSE(back.backgroundImageOn);
    EXPECT_TRUE(back.backgroundImageLocked);
    EXPECT_EQ(back.backgroundImage, state.backgroundImage);
    EXPECT_EQ(back.backgroundImageTransform.origin().x, 1.0 / 3.0);
    EXPECT_EQ(back.backgroundImageTransform.translate().y, -7.25);
    EXPECT_EQ(back.backgroundImageTransform.rotate().z, 33.0);
    EXPECT_EQ(back.backgroundImageTransform.scale().y, 0.5);
    EXPECT_EQ(back.colorScheme, State::kSchemeDark);
    EXPECT_EQ(back.selectedOpacity, 0.6);
    EXPECT_EQ(back.unselectedOpacity, 1e-17);
    EXPECT_EQ(back.insetLeft, 0.125);
    EXPECT_EQ(back.insetBottom, 0.95);
    // The empty text of a control that remembered nothing, and the gear shape by its keyword.
    EXPECT_NE(text.find("LastSubTool 2 \"\"\n"), std::string::npos) << shown(text);
    EXPECT_NE(text.find("LastSubTool 4 \"GearShape\"\n"), std::string::npos) << shown(text);
}

TEST_F(ObjectEditorPanelUIStateTest, LastSubToolPositionsAreCheckedAgainstTheShelfRow) {
    struct Case {
        const char* text;
        std::vector<int32_t> list;
        bool warned;
    };
    const Case cases[] = {
        // Growth fills the new entries with 0.
        {"LastSubTool 3 \"PenAdd\"\n", {0, 0, 0, 46}, false},
        {"LastSubTool 1 \"CircleShape\"\nLastSubTool 0 \"PointSelect\"\n", {44, 58}, false},
        {"LastSubTool 12 \"PenSub\"\n", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 45}, false},
        // Positions outside the row never size the list.
        {"LastSubTool 13 \"PenSub\"\n", {}, true},
        {"LastSubTool 2000000000 \"PenSub\"\n", {}, true},
        {"LastSubTool -1 \"PenSub\"\n", {}, true},
        // A word the shelf does not know remembers nothing.
        {"LastSubTool 0 \"Lasso\"\n", {-1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        State state;
        text_command_stream::TextIO io(std::string(c.text) + "end LumiObjectEditorPanelUIState\n");
        EXPECT_EQ(io.loadObject(&state), 0);
        EXPECT_EQ(state.lastSubTools, c.list);
        EXPECT_EQ(!io.firstWarning().empty(), c.warned) << io.firstWarning();
    }
}

TEST_F(ObjectEditorPanelUIStateTest, ColorSchemeWords) {
    struct Case {
        const char* word;
        int scheme;
        const char* written;
    };
    const Case cases[] = {
        {"Default", 1, "Default"},
        {"Light", 2, "Light"},
        {"Dark", 3, "Dark"},
        // The menu's name for 1 is not a keyword: the scheme stays as it was.
        {"Medium", 3, "Dark"},
        {"dark", 3, "Dark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        State state;
        state.colorScheme = State::kSchemeDark;
        EXPECT_EQ(readInto(state, std::string("ColorScheme ") + c.word + "\n"), 0);
        EXPECT_EQ(state.colorScheme, c.scheme);
        EXPECT_NE(linesOf(state).find(std::string("ColorScheme ") + c.written + "\n"),
                  std::string::npos);
    }
}

TEST_F(ObjectEditorPanelUIStateTest, FractionsOutsideZeroToOneAreBroughtIntoRange) {
    struct Case {
        const char* line;
        double State::*field;
        double value;
        bool warned;
    };
    const Case cases[] = {
        {"InsetViewLeft 0.3\n", &State::insetLeft, 0.3, false},
        {"InsetViewLeft -2\n", &State::insetLeft, 0.0, true},
        {"InsetViewBottom 1e300\n", &State::insetBottom, 1.0, true},
        {"ColorSchemeSelectedOpacity 75\n", &State::selectedOpacity, 1.0, true},
        {"ColorSchemeUnselectedOpacity many\n", &State::unselectedOpacity, 0.25, false},
        {"BackgroundOpacity -0.5\n", &State::backgroundOpacity, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        State state;
        text_command_stream::TextIO io(std::string(c.line) + "end LumiObjectEditorPanelUIState\n");
        io.loadObject(&state);
        EXPECT_EQ(state.*(c.field), c.value);
        if (c.warned) {
            EXPECT_FALSE(io.firstWarning().empty());
        }
    }
}

TEST_F(ObjectEditorPanelUIStateTest, TheTransformNeedsAllFourTriples) {
    State state;
    EXPECT_NE(readInto(state, "BackgroundImageTransform\n\t1 2 3\n\t4 5 6\n\t7 8\n"), 0);
    // The triples read before the failure are kept.
    EXPECT_EQ(state.backgroundImageTransform.origin().z, 3.0);
    EXPECT_EQ(state.backgroundImageTransform.translate().x, 4.0);
}

}  // namespace lumi_object_editor_panel_ui_state_test
