// The 3D Text dialog on an X server of its own, opened by the object commands' Create 3D Text as
// Ctrl+T opens it: text typed through the server and Control+Return build the letters; Escape
// leaves no text behind. The dialog's picture is kept as a PNG to look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_text_edit.h"
#include "app/dialogs/lumi_dialog.h"
#include "app/dialogs/lumi_font_pane.h"
#include "app/dialogs/lumi_text_dialog.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "platform/window/native_window.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/background_input.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_manager.h"
#include "text/text_services.h"

namespace text_dialog_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

std::string xid(const vlWindow& w) {
    return std::to_string(plat::nativeWindowId(w.handle()));
}

class TextDialogX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
        kept_ = objectManager();
        setObjectManager(&manager_);
        setAlertMessageHandler(ff_test::recordAlert);
        // The last font used opens a new text.
        if (auto* texts = dynamic_cast<LumiTextManager*>(installedFontService()))
            texts->setLastFontUsed("DejaVu Sans");
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        setDialogHook(nullptr);
        setObjectManager(kept_);
    }
    // The texts of the scene that have an editor text, and their letters.
    std::vector<TextBlock*> texts() const {
        std::vector<TextBlock*> out;
        for (int i = 0; i < scene_->textBlockCount(); ++i) {
            auto* block = dynamic_cast<TextBlock*>(scene_->textBlock(i));
            if (block != nullptr && block->hasEditorTextBlock()) out.push_back(block);
        }
        return out;
    }
    // Opens the dialog by the command and, once it shows, runs the keys through the server in
    // the background, then (confirm) Control+Return once the dialog has taken them; a dialog
    // still open after 20 s gets Escape so the test fails, not waits.
    void createWithKeys(const std::string& keys, const std::string& shot, bool confirm = true) {
        opened_ = false;
        setDialogHook([&, keys, shot, confirm](vlWindow& shown) {
            auto* dialog = dynamic_cast<LumiTextDialog*>(&shown);
            ASSERT_NE(dialog, nullptr);
            opened_ = true;
            EXPECT_STREQ(shown.name(), "3D Text");
            ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(shown.handle()); }));
            pumpFor(300);
            int width = 0;
            plat::windowBounds(shown.handle(), nullptr, nullptr, &width, nullptr);
            EXPECT_GE(width, LumiTextDialog::kMinWidth);
            EXPECT_EQ(dialog->controlText(LumiTextDialog::kSizeId), "72");
            EXPECT_EQ(dialog->controlText(LumiTextDialog::kLeadingId), "(-86)");
            EXPECT_EQ(dialog->defaultAttr().Name, "DejaVu Sans");
            dialog->textEdit()->takeFocus(dialog->textEdit());
            pumpFor(100);
            const std::string picture =
                shot.empty() ? std::string() : "import -window " + xid(shown) + " '" + shot + "'; ";
            const std::string then =
                confirm ? "; idle; " + picture + "xdotool key ctrl+Return" : std::string();
            background_input::start("idle; " + keys + then,
                                    "xdotool key --window " + xid(shown) + " Escape");
        });
        ASSERT_EQ(manager_.createTextObject(nullptr, nullptr, false, nullptr, false), 0);
        background_input::stopAll();
        EXPECT_TRUE(opened_);
    }

    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
    LumiObjectManager* kept_ = nullptr;
    bool opened_ = false;
};

TEST_F(TextDialogX11, TypedTextAndControlReturnBuildTheLetters) {
    const std::string shot = ::testing::TempDir() + "ff_text_dialog.png";
    std::filesystem::remove(shot);
    ASSERT_NO_FATAL_FAILURE(createWithKeys("xdotool type --delay 40 'Hi'", shot));
    const std::vector<TextBlock*> made = texts();
    ASSERT_EQ(made.size(), 1u);
    std::vector<ObjectX*> letters;
    collectCharObjects(*made[0], letters);
    EXPECT_EQ(letters.size(), 2u);
    EXPECT_EQ(made[0]->charCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(shot)) << shot;
}

TEST_F(TextDialogX11, EscapeLeavesNoText) {
    ASSERT_NO_FATAL_FAILURE(
        createWithKeys("xdotool type --delay 40 'No'; xdotool key Escape", "", false));
    EXPECT_TRUE(texts().empty());
}

}  // namespace text_dialog_x11_test
