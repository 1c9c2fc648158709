// The text block editor without an X server: typing, undo, the scrap and the clipboard, the
// attribute keys, selection moves and what a paint shows.

#include "app/controls/lumi_text_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "project/project_prefs.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/text/text_fixture.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "text/text_block.h"
#include "text/text_layout.h"
#include "toolkit/vl_event.h"

namespace lumi_text_edit_test {

// The desktop's clipboard: what was offered last, by the editor or by another program.
class FakeClipboard : public TextEditClipboard {
  public:
    bool readText(std::string* utf8) override {
        ++reads;
        if (!has) return false;
        *utf8 = text;
        return true;
    }
    void writeText(const std::string& utf8) override {
        ++writes;
        has = true;
        text = utf8;
    }
    bool has = false;
    std::string text;
    int reads = 0;
    int writes = 0;
};

class LumiTextEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        plat::resetInputState();
        setTextEditClipboard(&clipboard_);
    }
    void TearDown() override {
        setTextEditClipboard(nullptr);
        projectPrefs().numberUndos = 50;
    }

    std::unique_ptr<LumiTextEdit> editorOf(const std::u16string& text, int maxWidth = 600) {
        auto* source = new TextBlock(&scene_, "Source");
        TextAttr attr;
        attr.Name = "DejaVu Sans";
        TextBlock* editor = source->editorTextBlock();
        TextBlock* target = editor != nullptr ? editor : source;
        for (char16_t c : text)
            target->insertChar(target->charCount(), static_cast<uint16_t>(c), attr, false);
        return std::make_unique<LumiTextEdit>(vlRect(0, 0, 700, 300), &parent_, 7, maxWidth, source,
                                              attr);
    }

    // A key as the toolkit delivers it: typed characters with the typed flag, navigation keys as
    // their key number plus 1000.
    static void key(LumiTextEdit& e, uint32_t code, bool typed, bool control = false,
                    bool shift = false, bool alt = false) {
        vlEvent ev(&e, 0, 0, 0);
        ev.kind = kEventKeyDown;
        ev.key = code;
        ev.typed = typed;
        ev.control = control;
        ev.shift = shift;
        ev.alt = alt;
        e.onKeyDown(ev);
    }
    static void type(LumiTextEdit& e, const std::string& text) {
        for (char c : text)
            key(e, static_cast<uint8_t>(c), true);
    }
    static std::string textOf(const LumiTextEdit& e) {
        std::string out;
        const TextBlock* b = e.textBlock();
        for (int i = 0; i < b->charCount(); ++i)
            out += static_cast<char>(b->charAt(i)->Char);
        return out;
    }

    text_fixture::InstalledFonts fonts_{text_fixture::dejaVuFaces()};
    SceneX scene_;
    ReportingParent parent_{vlRect(0, 0, 800, 400)};
    FakeClipboard clipboard_;
};

TEST_F(LumiTextEditTest, TypingUndoesAWordAtATimeAndNewCharactersAreMarked) {
    auto e = editorOf(u"");
    type(*e, "ab cd");
    EXPECT_EQ(textOf(*e), "ab cd");
    EXPECT_EQ(e->caret(), 5);
    // In an empty block every typed character carries -100 - (-1).
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(e->textBlock()->charAt(i)->OrigIndex, -99) << i;
    key(*e, 'z', true, true);
    EXPECT_EQ(textOf(*e), "ab");
    key(*e, 'z', true, true);
    EXPECT_EQ(textOf(*e), "");
    key(*e, 'z', true, true);  // nothing further back
    EXPECT_EQ(textOf(*e), "");
    key(*e, 'y', true, true);
    EXPECT_EQ(textOf(*e), "ab");
    key(*e, 'y', true, true);
    EXPECT_EQ(textOf(*e), "ab cd");

    auto old = editorOf(u"abcd");
    EXPECT_EQ(old->caret(), 4);
    type(*old, "xy");
    EXPECT_EQ(old->textBlock()->charAt(4)->OrigIndex, -103);
    EXPECT_EQ(old->textBlock()->charAt(5)->OrigIndex, -103);
    EXPECT_EQ(old->textBlock()->charAt(3)->OrigIndex, 3);
    // Typing over a selection refers to the first selected character.
    key(*old, 1036, false);               // Home
    key(*old, 1039, false, false, true);  // Shift+Right selects "a"
    type(*old, "q");
    EXPECT_EQ(textOf(*old), "qbcdxy");
    EXPECT_EQ(old->textBlock()->charAt(0)->OrigIndex, -100);
}

TEST_F(LumiTextEditTest, ClipboardLineEndsBecomeOneLineBreakEach) {
    struct Case {
        std::string clipboard;
        std::vector<uint32_t> codes;
    };
    const Case cases[] = {
        {"x\r\ny", {'x', 13, 'y'}},
        {"x\ny", {'x', 13, 'y'}},
        {"x\ry", {'x', 13, 'y'}},
        {"x\r\n\r\ny", {'x', 13, 13, 'y'}},
        {"x\n\ry", {'x', 13, 13, 'y'}},
        {std::string("x\0y", 3), {'x'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE9t\xE9", {0xE9, 't', 0xE9}},  // not UTF-8: 1252
        {"\x80", {0x20AC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        auto e = editorOf(u"");
        clipboard_.has = true;
        clipboard_.text = c.clipboard;
        key(*e, 'v', true, true);
        std::vector<uint32_t> codes;
        for (int i = 0; i < e->textBlock()->charCount(); ++i)
            codes.push_back(e->textBlock()->charAt(i)->Char);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(e->caret(), static_cast<int>(c.codes.size()));
    }
}

TEST_F(LumiTextEditTest, CopiesReachTheClipboardAndPasteTakesTheNewestCopy) {
    auto e = editorOf(u"hello");
    e->selectAll();
    e->setSize(40);  // the copied characters carry a size of their own
    key(*e, 'c', true, true);
    EXPECT_EQ(clipboard_.text, "hello");
    key(*e, 1035, false);  // End
    // The clipboard still holds the editor's copy: the styled scrap comes in.
    key(*e, 'v', true, true);
    EXPECT_EQ(textOf(*e), "hellohello");
    EXPECT_DOUBLE_EQ(e->textBlock()->attrAt(7)->Size, 40.0);
    // Another program copied since: its text, not the old copy.
    clipboard_.text = "zzz";
    key(*e, 'v', true, true);
    EXPECT_EQ(textOf(*e), "hellohellozzz");
    // A clipboard that cannot be read leaves the scrap.
    clipboard_.has = false;
    key(*e, 'v', true, true);
    EXPECT_EQ(textOf(*e), "hellohellozzzhello");
    // Line breaks go out as line feeds, other characters as UTF-8; Cut offers its text too.
    auto lines = editorOf(u"a\rb\u00e9\u20ac");
    lines->selectAll();
    key(*lines, 'x', true, true);
    EXPECT_EQ(clipboard_.text, "a\nb\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(textOf(*lines), "");
    key(*lines, 'v', true, true);
    EXPECT_EQ(lines->textBlock()->charCount(), 5);
    // Copying nothing leaves the other programs' clipboard alone.
    const int writes = clipboard_.writes;
    key(*lines, 'c', true, true);
    EXPECT_EQ(clipboard_.writes, writes);
    // The desktop's clipboard empty again, for the scrap's next editor.
    clipboard_.has = false;

    // The owner keeps the scrap from one editor to the next.
    TextBlock* kept = nullptr;
    int start = -1;
    int length = -1;
    e->privateScrap(&kept, &start, &length);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 5);
    auto next = editorOf(u"");
    next->setPrivateScrap(kept, start, length);
    delete kept;
    key(*next, 'v', true, true);
    EXPECT_EQ(textOf(*next), "hello");

    // A range the scrap does not hold is no range; the scrap handed back in is copied first.
    TextBlock* own = nullptr;
    next->privateScrap(&own, &start, &length);
    ASSERT_NE(own, nullptr);
    next->setPrivateScrap(own, 3, 9);
    TextBlock* check = nullptr;
    next->privateScrap(&check, &start, &length);
    EXPECT_EQ(length, 0);
    delete check;
    delete own;

    // Cut takes the selection away and one undo brings it back.
    next->selectAll();
    key(*next, 'x', true, true);
    EXPECT_EQ(textOf(*next), "");
    key(*next, 'z', true, true);
    EXPECT_EQ(textOf(*next), "hello");
}

TEST_F(LumiTextEditTest, AltArrowsStepLeadingKerningAndSpacing) {
    auto e = editorOf(u"");
    type(*e, "a");
    key(*e, 1038, false, false, false, true);  // Alt+Up
    EXPECT_DOUBLE_EQ(e->textBlock()->attrAt(0)->Leading, 84.4);
    EXPECT_DOUBLE_EQ(e->typingAttr().Leading, 84.4);
    key(*e, 1040, false, true, false, true);  // Control+Alt+Down: +10
    EXPECT_DOUBLE_EQ(e->textBlock()->attrAt(0)->Leading, 94.4);
    // Stepping to 0 or below gives automatic leading back.
    e->setLeading(1.0);
    key(*e, 1038, false, false, false, true);
    EXPECT_DOUBLE_EQ(e->textBlock()->attrAt(0)->Leading, TextAttr::kAutoLeading);

    key(*e, 1037, false, false, false, true);  // Alt+Left: kerning of the character before
    EXPECT_DOUBLE_EQ(e->textBlock()->attrAt(0)->Kerning, -20.0);
    key(*e, 1039, false, true, false, true);  // Control+Alt+Right
    EXPECT_DOUBLE_EQ(e->textBlock()->attrAt(0)->Kerning, 80.0);
    e->selectAll();
    key(*e, 1039, false, false, false, true);  // with a selection: spacing
    EXPECT_DOUBLE_EQ(e->textBlock()->attrAt(0)->Spacing, 20.0);
}

TEST_F(LumiTextEditTest, ShiftMovesKeepAnAnchor) {
    auto e = editorOf(u"abcd");
    key(*e, 1039, false, false, true);  // Shift+Right at the end: nothing
    EXPECT_EQ(e->caret(), 4);
    EXPECT_EQ(e->selectionLength(), 0);
    key(*e, 1037, false);
    key(*e, 1037, false);  // caret 2
    key(*e, 1039, false, false, true);
    EXPECT_EQ(e->caret(), 2);
    EXPECT_EQ(e->selectionLength(), 1);
    EXPECT_TRUE(e->activeEndIsRight());
    key(*e, 1037, false, false, true);
    key(*e, 1037, false, false, true);  // across the anchor
    EXPECT_EQ(e->caret(), 1);
    EXPECT_EQ(e->selectionLength(), 1);
    EXPECT_FALSE(e->activeEndIsRight());
    key(*e, 1037, false, false, true);
    key(*e, 1037, false, false, true);  // never below 0
    EXPECT_EQ(e->caret(), 0);
    EXPECT_EQ(e->selectionLength(), 2);
    key(*e, 1039, false);  // Right collapses to the selection's end
    EXPECT_EQ(e->caret(), 2);
    EXPECT_EQ(e->selectionLength(), 0);
}

TEST_F(LumiTextEditTest, LinesAndParagraphsMoveTheCaret) {
    auto e = editorOf(u"ab\rcd\ref");
    e->relayout();
    ASSERT_EQ(e->lines().size(), 3u);
    struct Case {
        int from;
        uint32_t key;
        int to;
    };
    const Case cases[] = {
        {4, 1038, 1},                // Up keeps the column
        {1, 1040, 4}, {0, 1038, 0},  // Up on the first line: the start
        {7, 1040, 8},                // Down on the last line: the end
        {4, 1036, 3}, {4, 1035, 5},  // Home, End
        {4, 1033, 3}, {3, 1033, 0},  // Page Up: the paragraph's start, then the previous one's
        {4, 1034, 5}, {5, 1034, 8},  // Page Down: the paragraph's end, then the next one's
        {4, 2038, 1},                // the alias codes
    };
    for (const Case& c : cases) {
        e->selectAll();
        key(*e, 1037, false);
        for (int i = 0; i < c.from; ++i)
            key(*e, 1039, false);
        ASSERT_EQ(e->caret(), c.from);
        key(*e, c.key, false);
        EXPECT_EQ(e->caret(), c.to) << c.from << " key " << c.key;
    }
}

TEST_F(LumiTextEditTest, TheUndoHistoryKeepsNumberUndosStates) {
    projectPrefs().numberUndos = 50;
    auto e = editorOf(u"");
    EXPECT_EQ(e->undoStateCount(), 1);
    for (int i = 0; i < 60; ++i)
        type(*e, " ");
    EXPECT_EQ(e->undoStateCount(), 50);
    EXPECT_EQ(e->undoIndex(), 49);
    // The oldest left is the text after ten spaces: the opening state is gone.
    EXPECT_EQ(e->undoState(0)->chars.size(), 10u);
    for (int i = 0; i < 60; ++i)
        key(*e, 'z', true, true);
    EXPECT_EQ(textOf(*e), std::string(10, ' '));
}

TEST_F(LumiTextEditTest, NotificationsOfTheDialogKeys) {
    struct Case {
        uint32_t key;
        bool typed;
        bool control;
        int32_t value;
    };
    const Case cases[] = {
        {27, true, false, LumiTextEdit::kNotifyCancel},
        {'m', true, true, LumiTextEdit::kNotifyAccept},  // Control+Return types Control+M
        {13, true, true, LumiTextEdit::kNotifyAccept},
        {10, true, false, LumiTextEdit::kNotifyAccept},
        {'j', true, true, LumiTextEdit::kNotifyAcceptJ},
        {'f', true, true, LumiTextEdit::kNotifyFontList},
        {1049, false, true, -1234564},
        {1053, false, true, -1234560},
        {'a', true, false, LumiTextEdit::kNotifyKey},
    };
    for (const Case& c : cases) {
        auto e = editorOf(u"x");
        parent_.reports.clear();
        key(*e, c.key, c.typed, c.control);
        ASSERT_FALSE(parent_.reports.empty()) << c.key;
        EXPECT_EQ(parent_.reports.back(), "7=" + std::to_string(c.value)) << c.key;
        EXPECT_EQ(parent_.reports.size(), 1u) << c.key;
    }
}

TEST_F(LumiTextEditTest, MouseSelectsAndDoubleClickTakesTheWordBeforeABlank) {
    auto e = editorOf(u"abc def");
    e->relayout();
    // Points of the layout: x + 5 - scroll, the first line's band from 5 down.
    const int spaceX = static_cast<int>(e->textBlock()->charAt(3)->CharPosX - 2.5 + 300) + 5 + 1;
    vlEvent ev = mouseAt(e.get(), spaceX, 30);
    e->onDoubleClick(ev);
    EXPECT_EQ(e->caret(), 0);
    EXPECT_EQ(e->selectionLength(), 3);

    vlEvent down = mouseAt(e.get(), 5, 30);
    e->onMouseDown(down);
    EXPECT_EQ(e->caret(), 0);
    vlEvent move = mouseAt(e.get(), 690, 30);
    e->onMouseMove(move);
    e->onMouseUp(move);
    EXPECT_EQ(e->caret(), 0);
    EXPECT_EQ(e->selectionLength(), 7);
    EXPECT_EQ(e->hitTest(5, 500, false), 7);  // below the last line: the end
    EXPECT_EQ(e->hitTest(5, 0, false), 0);
}

TEST_F(LumiTextEditTest, SettersChangeTheirRangeAndQueriesReportDisagreement) {
    auto e = editorOf(u"abcd");
    // Size of "bc" only: the runs are split at the edges.
    e->selectAll();
    key(*e, 1037, false);
    key(*e, 1039, false);
    key(*e, 1039, false, false, true);
    key(*e, 1039, false, false, true);
    ASSERT_EQ(e->caret(), 1);
    ASSERT_EQ(e->selectionLength(), 2);
    e->setSize(30);
    const TextBlock* b = e->textBlock();
    EXPECT_DOUBLE_EQ(b->attrAt(0)->Size, 72.0);
    EXPECT_DOUBLE_EQ(b->attrAt(1)->Size, 30.0);
    EXPECT_DOUBLE_EQ(b->attrAt(2)->Size, 30.0);
    EXPECT_DOUBLE_EQ(b->attrAt(3)->Size, 72.0);
    double size = 0;
    EXPECT_TRUE(e->sizeOfSelection(&size));
    EXPECT_DOUBLE_EQ(size, 30.0);
    e->selectAll();
    EXPECT_FALSE(e->sizeOfSelection(&size));  // 72 next to 30
    EXPECT_DOUBLE_EQ(size, 72.0);             // the last selected character's
    double leading = 0;
    EXPECT_FALSE(e->leadingOfSelection(&leading));
    EXPECT_DOUBLE_EQ(leading, -86.4);  // automatic leading reads as -1.2 x Size

    // An attribute applied with alignment -1 keeps each character's alignment.
    e->setAlignment(2);
    TextAttr wanted;
    wanted.Name = "DejaVu Sans Bold";
    wanted.Size = 50;
    wanted.Alignment = -1;
    e->applyAttribute(wanted);
    int alignment = 0;
    EXPECT_TRUE(e->alignmentOfSelection(&alignment));
    EXPECT_EQ(alignment, 2);
    EXPECT_TRUE(e->sizeOfSelection(&size));
    EXPECT_DOUBLE_EQ(size, 50.0);
    EXPECT_EQ(b->attrAt(0)->Name, "DejaVu Sans Bold");
    EXPECT_GT(b->attrAt(0)->EmWidth, 0);
    // Each setter is one undo step.
    key(*e, 'z', true, true);
    EXPECT_EQ(b->attrAt(0)->Name, "DejaVu Sans");
    key(*e, 'z', true, true);
    EXPECT_EQ(b->attrAt(0)->Alignment, 0);

    // Setting the typing font's own name again records nothing.
    const int states = e->undoStateCount();
    e->setFontName(e->typingAttr().Name.c_str());
    EXPECT_EQ(e->undoStateCount(), states);
}

TEST_F(LumiTextEditTest, AlignmentCoversEveryParagraphTheSelectionTouches) {
    auto e = editorOf(u"ab");
    key(*e, 13, true);
    type(*e, "cd");
    key(*e, 13, true);
    type(*e, "ef");
    ASSERT_EQ(textOf(*e), "ab\rcd\ref");
    // Caret inside "cd": only that paragraph (with its line break) changes.
    key(*e, 1038, false);
    e->setAlignment(1);
    const TextBlock* b = e->textBlock();
    EXPECT_EQ(b->attrAt(0)->Alignment, 0);
    EXPECT_EQ(b->attrAt(3)->Alignment, 1);
    EXPECT_EQ(b->attrAt(4)->Alignment, 1);
    EXPECT_EQ(b->attrAt(6)->Alignment, 0);
}

TEST_F(LumiTextEditTest, ScaledCharactersAreStretchedAboutTheirBaseline) {
    // The dark columns of an "M" drawn at full width and at half width.
    auto inkWidth = [this](double widthScale, int* top) {
        auto e = editorOf(u"");
        e->setWidthScale(widthScale);
        type(*e, "M");
        e->selectAll();  // no caret
        plat::Surface* s = paintedSurface(e.get());
        s->writePng(::testing::TempDir() + "/lumi_text_edit_scaled_" +
                    std::to_string(static_cast<int>(widthScale)) + ".png");
        int left = 1000;
        int right = -1;
        *top = 1000;
        for (int y = 2; y < 150; ++y)
            for (int x = 2; x < 200; ++x)
                if (s->pixel(x, y).r < 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    *top = std::min(*top, y);
                }
        return right - left + 1;
    };
    int fullTop = 0;
    int halfTop = 0;
    const int full = inkWidth(100, &fullTop);
    const int half = inkWidth(50, &halfTop);
    EXPECT_GT(full, 40);
    EXPECT_NEAR(half, full / 2, 3);
    EXPECT_NEAR(halfTop, fullTop, 2);  // the height and the baseline stay
}

TEST_F(LumiTextEditTest, TextVariablesShowInRedAndAnUnfocusedFieldInGrey) {
    // The colours of the letters' darkest pixels: exact at the glyph's solid middle.
    auto colours = [this](const std::u16string& text, bool focused) {
        auto e = editorOf(text);
        if (focused) {
            e->onSetFocus();
        } else {
            e->onKillFocus();
        }
        plat::Surface* s = paintedSurface(e.get());
        std::vector<plat::Rgb> seen;
        for (int y = 5; y < 100; ++y)
            for (int x = 5; x < 400; ++x) {
                const plat::Rgb p = s->pixel(x, y);
                if ((p == plat::Rgb{192, 64, 64} || p == plat::Rgb{0, 0, 0} ||
                     p == plat::Rgb{128, 128, 128}) &&
                    std::find(seen.begin(), seen.end(), p) == seen.end())
                    seen.push_back(p);
            }
        return seen;
    };
    const auto variable = colours(u"<<Date>>", true);
    EXPECT_NE(std::find(variable.begin(), variable.end(), plat::Rgb{192, 64, 64}), variable.end());
    const auto plain = colours(u"Date", true);
    EXPECT_NE(std::find(plain.begin(), plain.end(), plat::Rgb{0, 0, 0}), plain.end());
    EXPECT_EQ(std::find(plain.begin(), plain.end(), plat::Rgb{192, 64, 64}), plain.end());
    const auto unfocused = colours(u"Date", false);
    EXPECT_EQ(unfocused, (std::vector<plat::Rgb>{{128, 128, 128}}));
}

// The editor draws each character from its installed face: in a collection, the face of the
// attribute's full name.
TEST(FontFaceIndexTest, TheFaceOfACollectionIsFoundByItsFullName) {
    const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    const std::string dejaVu = std::string(text_fixture::kDejaVuDir) + "DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(cjk)) << cjk << " is missing: tools/deps.sh installs it";
    struct Case {
        std::string file;
        const char* fullName;
        int index;
    };
    const Case cases[] = {
        {cjk, "Noto Sans CJK JP", 0}, {cjk, "Noto Sans CJK SC", 2},
        {cjk, "Noto Sans CJK TC", 3}, {cjk, "No Such Face", 0},
        {dejaVu, "DejaVu Sans", 0},   {"/nonexistent/font.ttc", "X", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::fontFaceIndex(c.file, c.fullName), c.index) << c.fullName;
}

TEST_F(LumiTextEditTest, ThePaintShowsTheBandTheTextAndTheCaret) {
    auto e = editorOf(u"Ab", 300);
    e->onSetFocus();
    plat::Surface* s = paintedSurface(e.get());
    ASSERT_NE(s, nullptr);
    s->writePng(::testing::TempDir() + "/lumi_text_edit.png");
    // The band beyond the width, its light edge, the field, the frame.
    EXPECT_EQ(s->pixel(400, 100), (plat::Rgb{128, 128, 128}));
    EXPECT_EQ(s->pixel(302, 100), (plat::Rgb{223, 223, 223}));
    EXPECT_EQ(s->pixel(200, 250), (plat::Rgb{238, 238, 238}));
    EXPECT_EQ(s->pixel(0, 100), (plat::Rgb{100, 100, 100}));
    // The caret: one black column after the text, up from the baseline by the line's ascent.
    int x = 0;
    int baseline = 0;
    int height = 0;
    e->caretGeometry(&x, &baseline, &height);
    EXPECT_EQ(baseline, 86);
    EXPECT_EQ(height, 67);
    EXPECT_EQ(s->pixel(x + 5, baseline + 5 - 10), (plat::Rgb{0, 0, 0}));
    // Some of the letters' pixels are dark.
    int dark = 0;
    for (int y = 5; y < baseline + 5; ++y)
        for (int px = 5; px < x + 4; ++px)
            if (s->pixel(px, y).r < 100) ++dark;
    EXPECT_GT(dark, 200);
}

}  // namespace lumi_text_edit_test
