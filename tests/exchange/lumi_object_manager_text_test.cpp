// 3D text objects: the text dialog's rectangle, new texts and their names, what the dialog opens
// with and what its answers leave behind, the timeline paused for the dialog, a second text
// command while the dialog is open, and the edit of a text through one of its characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_block_fonts.h"
#include "exchange/text_dialog_session.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/exchange/font_service_doubles.h"
#include "tests/exchange/object_command_doubles.h"
#include "tests/support/started_program.h"
#include "tests/support/text_scene.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_manager.h"

namespace lumi_object_manager_text_test {

// What one run of the dialog saw and how it answers.
struct Opened {
    std::string block;
    bool centre = false;
    bool whitespace = false;
    bool linked = false;
    std::string startFont;
    const TextBlock* editorText = nullptr;
    int editorValues[2] = {0, 0};
    int rect[4] = {0, 0, 0, 0};
};

struct Script {
    std::u16string type;  // typed into a block that has no characters yet
    bool keep = true;     // the block is the result, its objects built
    bool answerEditorText = false;
    bool answerPlacement = false;
    std::vector<Opened> opened;
    // Another text command from inside the dialog (the layer list while it is open).
    std::function<void()> nested;
    bool giveAccepts = true;
    std::vector<std::string> given;
    bool playing = false;
    bool secondSwitch = false;
    int stops = 0;
    std::vector<int> commands;
};

Script& script() {
    static Script s;
    return s;
}

void typeAndBuild(TextBlock& block) {
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    for (char16_t c : script().type)
        block.insertChar(block.charCount(), static_cast<uint16_t>(c), attr, false);
    text_scene::layoutAfresh(block, block.maxWidth());
    loadTextBlockFonts(block);
    auto* scene = dynamic_cast<SceneX*>(block.scene());
    auto* style = dynamic_cast<ObjectXStyle*>(scene->findObjectStyle("defaultObjXStyle"));
    CharacterBuildOptions options;
    options.createWhitespaces = block.createWhitespaces();
    buildCharacterObjects(block, block, style, options);
}

void runDialog(TextDialogSession& session) {
    Opened seen;
    seen.block = session.block->name();
    seen.centre = session.centre;
    seen.whitespace = session.whitespace;
    seen.linked = session.linked;
    seen.startFont = session.startFont;
    seen.editorText = session.editorText;
    seen.editorValues[0] = session.editorValues[0];
    seen.editorValues[1] = session.editorValues[1];
    seen.rect[0] = session.x;
    seen.rect[1] = session.y;
    seen.rect[2] = session.width;
    seen.rect[3] = session.height;
    script().opened.push_back(seen);
    if (script().nested) script().nested();
    if (!script().type.empty() && session.block->charCount() == 0) typeAndBuild(*session.block);
    if (script().answerEditorText) {
        session.editorTextOut = new TextBlock(session.editorTextScene, "Remembered");
        session.editorValues[0] = 7;
        session.editorValues[1] = 9;
    }
    if (script().answerPlacement) {
        session.placementAnswered = true;
        session.windowX = 40;
        session.windowY = 50;
        session.windowWidth = 1000;
        session.windowHeight = 632;
    }
    if (script().keep) {
        session.result = session.block;
        session.applied = true;
        session.committed = true;
    }
}

class TextObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        setAlertMessageHandler([](const char*, vlWindow*) {});
        script() = Script();
        textDialogDefaults() = TextDialogDefaults();
        windows_.textDialog = runDialog;
        windows_.openTextDialog = [](TextBlock& block, const std::string&) {
            script().given.emplace_back(block.name());
            return script().giveAccepts;
        };
        windows_.playing = [](bool* second) {
            *second = script().secondSwitch;
            return script().playing;
        };
        windows_.stop = [] { ++script().stops; };
        windows_.timelineCommand = [](int command, int value, int kind) {
            EXPECT_EQ(value, 0);
            EXPECT_EQ(kind, 22);
            script().commands.push_back(command);
        };
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }
    std::vector<TextBlock*> blocks() {
        std::vector<TextBlock*> out;
        for (int i = 0; i < scene_->textBlockCount(); ++i) {
            auto* block = dynamic_cast<TextBlock*>(scene_->textBlock(i));
            // Editor partners are the dialog's business.
            if (block != nullptr && block->hasEditorTextBlock()) out.push_back(block);
        }
        return out;
    }
    std::vector<ObjectX*> charactersOf(const TextBlock& block) {
        std::vector<ObjectX*> out;
        collectCharObjects(block, out);
        return out;
    }

    object_command_test::ScriptedObjectCommands windows_;
    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

TEST(TextDialogRectTest, StaysOnTheScreenAndAtLeast970Wide) {
    struct Case {
        int x, y, width, height, screenWidth, screenHeight;
        TextDialogRect expected;
    };
    const Case cases[] = {
        {100, 100, 990, 500, 1920, 1080, {100, 100, 990, 500}},
        {-50, -20, 990, 500, 1920, 1080, {0, 0, 990, 500}},
        {1800, 900, 990, 500, 1920, 1080, {930, 580, 990, 500}},
        {100, 100, 600, 400, 1920, 1080, {100, 100, 970, 400}},
        // Widened near the right edge, it moves left to stay on the screen.
        {1700, 100, 600, 400, 1920, 1080, {950, 100, 970, 400}},
        {0, 0, 3000, 2000, 1280, 720, {0, 0, 1280, 720}},
        // A screen narrower than the dialog keeps its left edge at 0.
        {300, 0, 600, 400, 800, 600, {0, 0, 970, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.width));
        const TextDialogRect r =
            placeTextDialog(c.x, c.y, c.width, c.height, c.screenWidth, c.screenHeight);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

// Two texts in a row: different official and member names, both from "TextBlock" and " Block",
// each text under a group named after it.
TEST_F(TextObjectsTest, TwoNewTextsGetDifferentNames) {
    script().type = u"Hi";
    ASSERT_EQ(manager_.createTextObject(nullptr, nullptr, false, nullptr, false), 0);
    ASSERT_EQ(manager_.createTextObject(nullptr, nullptr, false, nullptr, false), 0);
    const std::vector<TextBlock*> made = blocks();
    ASSERT_EQ(made.size(), 2u);
    const std::string first = made[0]->officialName();
    const std::string second = made[1]->officialName();
    EXPECT_NE(first, second);
    EXPECT_STRNE(made[0]->name(), made[1]->name());
    for (TextBlock* block : made) {
        const std::string official = block->officialName();
        EXPECT_EQ(official.rfind("TextBlock", 0), 0u);
        EXPECT_EQ(std::string(block->name()).rfind(official + " Block", 0), 0u);
        EXPECT_EQ(charactersOf(*block).size(), 2u);
        EXPECT_NE(scene_->findObject(official.c_str()), nullptr);
    }
}

// A dialog closed without a result (or no dialog at all) leaves no empty text; a temporary
// block leaves none even when the dialog kept it.
TEST_F(TextObjectsTest, TextsTheDialogDidNotKeepLeaveNothing) {
    struct Case {
        const char* name;
        bool dialog;
        bool keep;
        bool temporary;
        std::u16string type;
    };
    const Case cases[] = {
        {"no dialog", false, false, false, u""},
        {"cancelled", true, false, false, u""},
        {"temporary kept", true, true, true, u"A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dialog)
            windows_.textDialog = runDialog;
        else
            windows_.textDialog = nullptr;
        script().keep = c.keep;
        script().type = c.type;
        const double click[3] = {10.0, 20.0, 0.0};
        EXPECT_EQ(manager_.createTextObject(nullptr, click, c.temporary, nullptr, false), 0);
        EXPECT_TRUE(blocks().empty());
        EXPECT_FALSE(manager_.textDialogOpen());
    }
}

// One window is one undo level, held from before the window opened: a window that wrote nothing
// leaves the history as it was; one that made letters is one level, whose undo takes the new text
// and gives back the font the next text starts with, and whose redo brings both again.
TEST_F(TextObjectsTest, OneWindowIsOneUndoLevelTakenWhenItWroteItsText) {
    // The program's installed fonts, whatever an earlier test of this process left installed.
    setInstalledFontService(&programTextManager());
    programTextManager().buildFontList(nullptr, true);
    auto* texts = dynamic_cast<LumiTextManager*>(installedFontService());
    ASSERT_NE(texts, nullptr);
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        clearUndoHistory(scene_.get());
        texts->setLastFontUsed("Before");
        script().keep = keep;
        script().type = keep ? u"Hi" : u"";
        ASSERT_EQ(manager_.createTextObject(nullptr, nullptr, false, nullptr, false), 0);
        int position = 0, redo = 0;
        undoState(scene_.get(), position, redo);
        EXPECT_EQ(position, keep ? 1 : 0);
        if (!keep) {
            EXPECT_TRUE(blocks().empty());
            EXPECT_EQ(texts->lastFontUsed(), "Before");
            continue;
        }
        ASSERT_EQ(blocks().size(), 1u);
        EXPECT_EQ(texts->lastFontUsed(), "DejaVu Sans");
        DynArray<SceneMember*> list;
        EXPECT_EQ(undoStep(scene_.get(), list), kUndoResultContent);
        EXPECT_TRUE(blocks().empty());
        EXPECT_EQ(texts->lastFontUsed(), "Before");
        EXPECT_EQ(redoStep(scene_.get(), list), kUndoResultContent);
        EXPECT_EQ(blocks().size(), 1u);
        EXPECT_EQ(texts->lastFontUsed(), "DejaVu Sans");
    }
}

// An existing text opens with its own switches: its centre setting, and the whitespace switch
// off once some of its character objects were deleted; the dialog's answers become the defaults
// of the next text and the start font is the last one used only for new texts.
TEST_F(TextObjectsTest, AnExistingTextOpensWithItsOwnSwitches) {
    script().type = u"A B";
    textDialogDefaults().whitespace = true;
    ASSERT_EQ(manager_.createTextObject(nullptr, nullptr, false, nullptr, false), 0);
    ASSERT_EQ(blocks().size(), 1u);
    TextBlock* block = blocks()[0];
    EXPECT_TRUE(block->createWhitespaces());
    std::vector<ObjectX*> characters = charactersOf(*block);
    ASSERT_EQ(characters.size(), 3u);

    block->setCenterTextBlock(true);
    script().opened.clear();
    ASSERT_EQ(manager_.createTextObject(block, nullptr, false, nullptr, false), 0);
    ASSERT_EQ(script().opened.size(), 1u);
    EXPECT_TRUE(script().opened[0].centre);
    EXPECT_TRUE(script().opened[0].whitespace);
    EXPECT_TRUE(script().opened[0].startFont.empty());

    deleteSceneMember(charactersOf(*block)[1]);
    script().opened.clear();
    ASSERT_EQ(manager_.createTextObject(block, nullptr, false, nullptr, false), 0);
    ASSERT_EQ(script().opened.size(), 1u);
    EXPECT_FALSE(script().opened[0].whitespace);
    EXPECT_FALSE(textDialogDefaults().whitespace);
}

// The timeline stops for the dialog and starts again with the command that matches its second
// playback switch; a timeline that was not playing gets no command. The timeline's refresh
// rebuilds its rows, which stops a playback: the command comes after the last refresh.
TEST_F(TextObjectsTest, APlayingTimelineResumesAfterTheDialog) {
    static constexpr int kRefreshed = -1;
    struct TimelineRows : ProjectPanel {
        void run(PanelStep step, int) override {
            if (step == PanelStep::refresh) script().commands.push_back(kRefreshed);
        }
    } rows;
    registerProjectPanel(kTimelinePanel, &rows);
    struct Case {
        bool playing;
        bool second;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {false, false, {}},
        {true, false, {10084}},
        {true, true, {10089}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.playing) + std::to_string(c.second));
        script().playing = c.playing;
        script().secondSwitch = c.second;
        script().commands.clear();
        script().stops = 0;
        script().keep = false;
        manager_.createTextObject(nullptr, nullptr, false, nullptr, false);
        EXPECT_EQ(script().stops, c.playing ? 1 : 0);
        std::vector<int> sent;
        for (const int command : script().commands)
            if (command != kRefreshed) sent.push_back(command);
        EXPECT_EQ(sent, c.commands);
        ASSERT_FALSE(script().commands.empty());
        EXPECT_NE(std::find(script().commands.begin(), script().commands.end(), kRefreshed),
                  script().commands.end())
            << "the timeline was never refreshed";
        if (c.playing) {
            EXPECT_EQ(script().commands.back(), c.commands.back());
        }
    }
    registerProjectPanel(kTimelinePanel, nullptr);
}

// A text command while the dialog is open hands its block to the open dialog instead of running
// a second one; a refusal leaves no new block.
TEST_F(TextObjectsTest, ASecondCommandGoesToTheOpenDialog) {
    for (bool accepts : {true, false}) {
        SCOPED_TRACE(accepts);
        script() = Script();
        script().giveAccepts = accepts;
        script().keep = false;
        int inner = -1;
        script().nested = [&] {
            script().nested = nullptr;
            EXPECT_TRUE(manager_.textDialogOpen());
            inner = manager_.createTextObject(nullptr, nullptr, false, nullptr, false);
        };
        manager_.createTextObject(nullptr, nullptr, false, nullptr, false);
        EXPECT_EQ(inner, 0);
        EXPECT_EQ(script().opened.size(), 1u);
        ASSERT_EQ(script().given.size(), 1u);
        if (!accepts) {
            EXPECT_EQ(scene_->findMember(script().given[0].c_str()), nullptr);
        }
        EXPECT_EQ(blocks().size(), 0u);
    }
}

// While the dialog is open, a text in a font that nothing stands in for goes to it only once the
// user agreed to go on without the font; a refusal leaves the text as it was.
TEST_F(TextObjectsTest, AnOpenDialogTakesATextWithAMissingFontOnlyOnOK) {
    for (int answer : {1, 2, -1}) {
        SCOPED_TRACE(answer);
        script() = Script();
        script().keep = false;
        std::vector<std::string> asked;
        windows_.okCancel = [&](const char* text) {
            asked.emplace_back(text);
            return answer;
        };
        auto* text = new TextBlock(scene_.get(), "Gone Block");
        TextAttr attr;
        attr.Name = "Gone Font";
        text->insertChar(0, 'G', attr, false);
        bool ran = false;
        script().nested = [&] {
            // The closure stays alive while it runs: it is cleared after the command.
            if (ran) return;
            ran = true;
            font_service_test::OneInstalledFont fonts;
            EXPECT_EQ(manager_.createTextObject(text, nullptr, false, nullptr, false), 0);
            // A refused text stays as it was; one taken is the open dialog's.
            if (answer != 1) {
                EXPECT_EQ(scene_->findTextBlock("Gone Block"), text);
                EXPECT_EQ(text->attr(0)->Name, "Gone Font");
            }
        };
        manager_.createTextObject(nullptr, nullptr, false, nullptr, false);
        script().nested = nullptr;
        EXPECT_TRUE(ran);
        EXPECT_EQ(asked, std::vector<std::string>{missingFontsQuestion(1, {"Gone Font"})});
        EXPECT_EQ(script().given, answer == 1 ? std::vector<std::string>{"Gone Block"}
                                              : std::vector<std::string>{});
        // The dialog's close purges texts left without characters.
        if (SceneMember* left = scene_->findTextBlock("Gone Block")) deleteSceneMember(left);
    }
    windows_.okCancel = nullptr;
}

// The editor's text at closing is handed to the next dialog with its two values.
TEST_F(TextObjectsTest, TheEditorTextIsRememberedForTheNextDialog) {
    script().keep = false;
    script().answerEditorText = true;
    manager_.createTextObject(nullptr, nullptr, false, nullptr, false);
    ASSERT_EQ(script().opened.size(), 1u);
    EXPECT_EQ(script().opened[0].editorText, nullptr);
    EXPECT_EQ(script().opened[0].editorValues[0], -1);
    manager_.createTextObject(nullptr, nullptr, false, nullptr, false);
    ASSERT_EQ(script().opened.size(), 2u);
    ASSERT_NE(script().opened[1].editorText, nullptr);
    EXPECT_STREQ(script().opened[1].editorText->name(), "Remembered");
    EXPECT_EQ(script().opened[1].editorValues[0], 7);
    EXPECT_EQ(script().opened[1].editorValues[1], 9);
    // The remembered text lives outside the project's scene.
    EXPECT_EQ(scene_->findMember("Remembered"), nullptr);
}

// Editing through a character opens the dialog on its text; any other object is no text.
TEST_F(TextObjectsTest, EditTextObjectOpensTheCharactersText) {
    script().type = u"Ok";
    ASSERT_EQ(manager_.createTextObject(nullptr, nullptr, false, nullptr, false), 0);
    TextBlock* block = blocks()[0];
    const std::vector<ObjectX*> characters = charactersOf(*block);
    ASSERT_FALSE(characters.empty());
    script().opened.clear();
    EXPECT_TRUE(manager_.editTextObject(characters[0]));
    ASSERT_EQ(script().opened.size(), 1u);
    EXPECT_EQ(script().opened[0].block, block->name());
    EXPECT_EQ(block->isLinked(), 1);

    auto* plain = new ObjectP(scene_.get(), "Plain");
    script().opened.clear();
    EXPECT_FALSE(manager_.editTextObject(plain));
    EXPECT_FALSE(manager_.editTextObject(nullptr));
    EXPECT_TRUE(script().opened.empty());
}

// A text batch takes the current row of the substitution file (the last one past its end) into
// the texts with variables; without rows the editor text is placed as it stands.
TEST_F(TextObjectsTest, TextBatchTakesTheCurrentRow) {
    auto* block = new TextBlock(scene_.get(), "T Block");
    block->setOfficialName("T");
    TextAttr attr;
    attr.Name = "DejaVu Sans";
    for (char16_t c : std::u16string(u"<<1>>"))
        block->editorTextBlock()->insertChar(block->editorTextBlock()->charCount(),
                                             static_cast<uint16_t>(c), attr, false);
    LumiSceneManager owner;
    LumiSceneManager* previous = sceneManager();
    setSceneManager(&owner);
    owner.textVariableRows = {{"Ab"}, {"Cde"}};
    struct Case {
        int batch;
        size_t letters;
    };
    const Case cases[] = {{1, 2}, {2, 3}, {5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batch);
        owner.textVariableBatchNumber = c.batch;
        EXPECT_EQ(manager_.applyTextBatch(), 0);
        EXPECT_EQ(charactersOf(*block).size(), c.letters);
    }
    owner.textVariableRows.clear();
    EXPECT_EQ(manager_.applyTextBatch(), 0);
    EXPECT_EQ(block->charCount(), 5);
    setSceneManager(previous);
}

// The placement the dialog answers (less its frame) is where the next dialog opens; a dialog
// that answers none leaves it alone. Locked baselines open with the centre switch on.
TEST_F(TextObjectsTest, PlacementAndLockedBaselineCarryToTheNextDialog) {
    LumiTextManager texts;
    manager_.setTextManager(&texts);
    script().keep = false;
    script().answerPlacement = true;
    manager_.createTextObject(nullptr, nullptr, false, nullptr, false);
    script().answerPlacement = false;
    manager_.createTextObject(nullptr, nullptr, false, nullptr, false);
    manager_.createTextObject(nullptr, nullptr, false, nullptr, false);
    ASSERT_EQ(script().opened.size(), 3u);
    for (int i : {1, 2}) {
        EXPECT_EQ(script().opened[i].rect[0], 40);
        EXPECT_EQ(script().opened[i].rect[1], 50);
        EXPECT_EQ(script().opened[i].rect[2], 1000);
        EXPECT_EQ(script().opened[i].rect[3], 600);
    }

    textDialogDefaults().lockBaseline = true;
    script().keep = true;
    script().type = u"L";
    script().opened.clear();
    manager_.createTextObject(nullptr, nullptr, false, nullptr, false);
    ASSERT_EQ(script().opened.size(), 1u);
    EXPECT_TRUE(script().opened[0].centre);
    ASSERT_EQ(blocks().size(), 1u);
    EXPECT_TRUE(blocks()[0]->centerTextBlock());
}

}  // namespace lumi_object_manager_text_test
