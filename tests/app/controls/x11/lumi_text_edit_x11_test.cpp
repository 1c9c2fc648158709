// The text block editor in a small host window on an X server of its own, driven by xdotool:
// typed keys, undo, the leading key, the dialog's accept and cancel keys, and the private scrap
// against the system clipboard.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_text_edit.h"
#include "platform/window/native_window.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/text/text_fixture.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "text/text_block.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_window.h"

namespace {

XvfbEnvironment* gXvfb = xvfbEnvironment();

// Stands in for the text dialog: it closes on the editor's accept and cancel reports.
class HostDialog : public vlWindow {
  public:
    explicit HostDialog(const vlRect& r)
        : vlWindow(r, nullptr, "host", true, false, false, false, false, false, false) {
        create();
    }
    bool onCommand(vlEvent& e) override {
        if (e.value == LumiTextEdit::kNotifyAccept || e.value == LumiTextEdit::kNotifyAcceptJ)
            result = 1;
        if (e.value == LumiTextEdit::kNotifyCancel) result = 0;
        values.push_back(e.value);
        if (result >= 0) hide();
        return false;
    }
    int result = -1;  // 1 accepted, 0 cancelled
    std::vector<int> values;
};

class LumiTextEditX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        host_ = std::make_unique<HostDialog>(vlRect(100, 80, 700, 300));
        ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(host_->handle()); }));
        auto* source = new TextBlock(&scene_, "Source");
        TextAttr attr;
        attr.Name = "DejaVu Sans";
        edit_ = std::make_unique<LumiTextEdit>(vlRect(10, 10, 680, 280), host_.get(), 9, 600,
                                               source, attr);
        pumpFor(50);
        edit_->takeFocus(edit_.get());
        pumpFor(50);
    }
    std::string text() const {
        std::string out;
        const TextBlock* b = edit_->textBlock();
        for (int i = 0; i < b->charCount(); ++i)
            out += static_cast<char>(b->charAt(i)->Char);
        return out;
    }

    text_fixture::InstalledFonts fonts_{text_fixture::dejaVuFaces()};
    SceneX scene_;
    std::unique_ptr<HostDialog> host_;
    std::unique_ptr<LumiTextEdit> edit_;
};

TEST_F(LumiTextEditX11Test, TypingUndoAndTheLeadingKey) {
    ASSERT_EQ(runTool("xdotool type --delay 30 'ab cd'"), 0);
    ASSERT_TRUE(pumpUntil([&] { return text() == "ab cd"; })) << text();
    ASSERT_EQ(runTool("xdotool key ctrl+z"), 0);
    ASSERT_TRUE(pumpUntil([&] { return text() == "ab"; })) << text();
    ASSERT_EQ(runTool("xdotool key ctrl+z"), 0);
    ASSERT_TRUE(pumpUntil([&] { return text().empty(); })) << text();
    EXPECT_EQ(edit_->undoIndex(), -1);

    ASSERT_EQ(runTool("xdotool type --delay 30 'x'"), 0);
    ASSERT_TRUE(pumpUntil([&] { return text() == "x"; })) << text();
    EXPECT_EQ(edit_->textBlock()->charAt(0)->OrigIndex, -99);
    ASSERT_EQ(runTool("xdotool key alt+Up"), 0);
    ASSERT_TRUE(pumpUntil([&] {
        return std::fabs(edit_->textBlock()->attrAt(0)->Leading - 84.4) < 1e-9;
    })) << edit_->textBlock()->attrAt(0)->Leading;
    // The caret blinks from the idle pass.
    const bool before = edit_->caretVisible();
    EXPECT_TRUE(pumpUntil([&] { return edit_->caretVisible() != before; }, 2000));
}

TEST_F(LumiTextEditX11Test, ClicksPlaceTheCaretDragsSelectAndADoubleClickTakesAWord) {
    ASSERT_EQ(runTool("xdotool type --delay 20 'abcd efgh'"), 0);
    ASSERT_TRUE(pumpUntil([&] { return text() == "abcd efgh"; })) << text();
    pumpFor(100);
    // The screen point of a character's left edge (plus dx), in the middle of the first line.
    auto at = [&](int index, int dx) {
        int x = static_cast<int>(edit_->textBlock()->charAt(index)->CharPosX - 2.5 + 300) + 5 + dx;
        int y = 40;
        plat::mapPoint(edit_->handle(), nullptr, &x, &y);
        return std::to_string(x) + " " + std::to_string(y);
    };
    ASSERT_EQ(runTool("xdotool mousemove " + at(2, 1) + " click 1"), 0);
    ASSERT_TRUE(pumpUntil([&] { return edit_->caret() == 2; })) << edit_->caret();
    EXPECT_EQ(edit_->selectionLength(), 0);

    ASSERT_EQ(runTool("xdotool mousemove " + at(0, 1) + " mousedown 1 mousemove " + at(4, 1) +
                      " mouseup 1"),
              0);
    ASSERT_TRUE(pumpUntil([&] { return edit_->selectionLength() == 4; }))
        << edit_->caret() << " " << edit_->selectionLength();
    EXPECT_EQ(edit_->caret(), 0);

    pumpFor(600);  // the next click is no double-click of the drag's release
    ASSERT_EQ(runTool("xdotool mousemove " + at(6, 2) + " click --repeat 2 --delay 60 1"), 0);
    ASSERT_TRUE(pumpUntil([&] { return edit_->caret() == 5 && edit_->selectionLength() == 4; }))
        << edit_->caret() << " " << edit_->selectionLength();
}

TEST_F(LumiTextEditX11Test, ControlReturnAcceptsTheHostDialog) {
    ASSERT_EQ(runTool("xdotool key ctrl+Return"), 0);
    ASSERT_TRUE(pumpUntil([&] { return host_->result == 1; }))
        << ::testing::PrintToString(host_->values);
    EXPECT_EQ(host_->values, std::vector<int>{LumiTextEdit::kNotifyAccept});
    EXPECT_EQ(text(), "");  // no line break typed
}

TEST_F(LumiTextEditX11Test, EscapeCancelsTheHostDialog) {
    ASSERT_EQ(runTool("xdotool key Escape"), 0);
    ASSERT_TRUE(pumpUntil([&] { return host_->result == 0; }))
        << ::testing::PrintToString(host_->values);
    EXPECT_EQ(host_->values, std::vector<int>{LumiTextEdit::kNotifyCancel});
}

// The desktop's clipboard as another program (xclip) reads and fills it.
TEST_F(LumiTextEditX11Test, CopiesReachTheDesktopAndItsNewerTextIsPasted) {
    ASSERT_EQ(runTool("xdotool type --delay 30 'ab'"), 0);
    ASSERT_TRUE(pumpUntil([&] { return text() == "ab"; })) << text();
    ASSERT_EQ(runTool("xdotool key ctrl+a ctrl+c End"), 0);
    pumpFor(100);
    // xclip asks while the editor's loop answers.
    EXPECT_EQ(toolOutput("xclip -selection clipboard -o", [] { pumpFor(5); }), "ab");
    // Still the program's own copy: the scrap is pasted.
    ASSERT_EQ(runTool("xdotool key ctrl+v"), 0);
    ASSERT_TRUE(pumpUntil([&] { return text() == "abab"; })) << text();

    // Another program's newer copy wins over the old one.
    ASSERT_EQ(runTool("printf 'q\\r\\nr' | xclip -selection clipboard -loops 1 -i"), 0);
    ASSERT_EQ(runTool("xdotool key ctrl+v"), 0);
    ASSERT_TRUE(pumpUntil([&] { return text() == "ababq\rr"; })) << text();
}

}  // namespace
