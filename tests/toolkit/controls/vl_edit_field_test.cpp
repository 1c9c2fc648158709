/*
 * Exercises a text entry field through its key, mouse and focus handlers, then through the
 * platform's message queue and window procedure. A field keeps the text being edited apart from
 * the last accepted text: Enter or Tab commits the first into the second, while Escape or a
 * refused entry brings the accepted text back. Gaining focus selects everything, so tests that
 * want to append or edit inside the text move the caret first. Commits and focus changes reach the
 * parent as "id=value" reports, whose order the tests compare exactly. Caret positions count bytes
 * of UTF-8, though editing steps over whole characters.
 */
#include "toolkit/controls/vl_edit_field.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/native_window.h"
#include "tests/toolkit/controls/controls_test_support.h"

namespace {

using Reports = std::vector<std::string>;

// The options a test may switch on; the rest of the constructor's flags stay false in makeField.
// Designated initialisers have to name them in the order declared here.
struct Flags {
    bool numeric = false;
    bool multiLine = false;
    bool upper = false;
    bool allowEmpty = false;
    bool selectAll = false;
};

// The caller owns the result and wraps it in a unique_ptr, which goes before the fixture's parent
// does. The bounds give a field 100 wide and 16 high, which the drawing test relies on when it
// scans pixels.
vlEditField* makeField(vlWindow* parent, Flags f, int id = 40) {
    return new vlEditField(vlRect(10, 10, 110, 26), parent, id, f.numeric, f.multiLine, false,
                           f.upper, false, false, false, f.allowEmpty, f.selectAll);
}

// Characters and editing keys share this one entry: a character is passed as its code point, an
// editing key as its kKey constant. The event is sent straight to the field, so it arrives whether
// or not the field has the focus.
void key(vlEditField& field, uint32_t code, bool shift = false, bool control = false) {
    vlEvent e(&field, 0, 0, 0);
    e.key = code;
    e.shift = shift;
    e.control = control;
    field.onKeyDown(e);
}

// Types UTF-8 text one code point at a time, as the keyboard delivers it.
void type(vlEditField& field, const std::string& utf8) {
    // Takes whole sequences of one to three bytes. For C3 A9 the code point is (0x03 << 6) | 0x29
    // = 0xE9, and for E2 82 AC it is 0x2000 | 0x80 | 0x2C = 0x20AC.
    for (size_t i = 0; i < utf8.size();) {
        // Plain char may be signed, and a negative lead byte would fail both comparisons below and
        // pass as a single character.
        const auto b = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = b;
        size_t n = 1;
        if (b >= 0xE0) {
            cp = ((b & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            n = 3;
        } else if (b >= 0xC0) {
            cp = ((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            n = 2;
        }
        key(field, cp);
        i += n;
    }
}

class EditFieldTest : public ::testing::Test {
  protected:
    // Focus and other input state outlive a field, so one test could otherwise disturb the next.
    void SetUp() override { plat::resetInputState(); }
    ReportingParent parent{vlRect(0, 0, 300, 200)};
};

TEST_F(EditFieldTest, TypedCharactersPassTheFilters) {
    struct Case {
        Flags flags;
        const char* typed;
        const char* shown;
    };
    // The numeric filter drops letters, commas and spaces one by one and keeps the rest, so "a, 1"
    // leaves "1". In the third case the literal is split because "\xA95" would be read as one long
    // hex escape.
    const Case cases[] = {
        {{.numeric = true}, "a, 1", "1"},
        {{.numeric = true}, "-1.5", "-1.5"},
        {{.numeric = true},
         "\xC3\xA9"
         "5",
         "5"},
        {{.upper = true}, "abc", "ABC"},
        {{}, "h\xC3\xA9llo \xE2\x82\xAC", "h\xC3\xA9llo \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<vlEditField> field(makeField(&parent, c.flags));
        type(*field, c.typed);
        EXPECT_EQ(field->getText(), c.shown) << c.typed;
    }
}

TEST_F(EditFieldTest, NumbersShownAndRead) {
    std::unique_ptr<vlEditField> field(makeField(&parent, {}));
    // Six significant digits are shown, with an exponent once the number needs more places:
    // 1234567 becomes 1.23457e+06. Negative zero loses its sign.
    const struct {
        double value;
        const char* shown;
    } shown[] = {
        {0.0, "0"}, {-0.0, "0"}, {1234567.0, "1.23457e+06"}, {0.5, "0.5"}, {-2.25, "-2.25"}};
    for (const auto& c : shown) {
        field->setDouble(c.value);
        EXPECT_EQ(field->getText(), c.shown) << c.value;
    }
    field->setInt(-5);
    EXPECT_EQ(field->getText(), "-5");

    // intValue and doubleValue read as far as the text makes sense and fall back to 0, while
    // numberValue wants the entire text to be a number, blanks around it aside. So "1-2" reads as
    // 1 but is no number, and " -3.5e2 " is -3 as an int because that reading stops at the point.
    // Integers out of range stop at INT_MAX or INT_MIN.
    const struct {
        const char* text;
        int asInt;
        double asDouble;
        std::optional<double> number;
    } read[] = {
        {"12abc", 12, 12.0, std::nullopt},
        {"abc", 0, 0.0, std::nullopt},
        {"", 0, 0.0, std::nullopt},
        {" -3.5e2 ", -3, -350.0, -350.0},
        {"+7", 7, 7.0, 7.0},
        {"99999999999", INT_MAX, 99999999999.0, 99999999999.0},
        {"-99999999999", INT_MIN, -99999999999.0, -99999999999.0},
        {"1-2", 1, 1.0, std::nullopt},
    };
    for (const auto& c : read) {
        field->setText(c.text);
        EXPECT_EQ(field->intValue(), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(field->doubleValue(), c.asDouble) << c.text;
        EXPECT_EQ(field->numberValue(), c.number) << c.text;
    }
}

TEST_F(EditFieldTest, TextOfAnyLengthIsReadWhole) {
    std::unique_ptr<vlEditField> field(makeField(&parent, {}));
    const std::string hundred(100, 'n');
    field->setText(hundred.c_str());
    EXPECT_EQ(field->getText(), hundred);
    type(*field, "xyz");  // the caret starts at 0
    // 100 characters plus the 3 typed: nothing is cut off at a fixed size.
    EXPECT_EQ(field->getText().size(), 103u);
    key(*field, '\r');
    // Enter stores the same full text in both places, with "xyz" in front because the caret had
    // not moved.
    EXPECT_EQ(field->acceptedText(), "xyz" + hundred);
    EXPECT_EQ(field->reportedText(), "xyz" + hundred);
}

TEST_F(EditFieldTest, EnterTabEscapeReportAndRestore) {
    // One way of ending an edit: what is typed, the key that ends it, and the text and reports
    // that must follow.
    struct Case {
        const char* what;
        Flags flags;
        const char* typed;  // after clearing the field that held "5"
        uint32_t finalKey;
        const char* shown;
        Reports reports;
    };
    // A refused entry still sends the full set of commit reports, though the text goes back to
    // "5". Tab adds "40=2" after whatever Enter would send. With selectAll the commit sends only
    // "40=0", and Escape does the same after restoring the old text.
    const Case cases[] = {
        {"enter", {}, "12", '\r', "12", {"40=-12345", "40=1", "40=0"}},
        {"tab", {}, "12", kKeyTab, "12", {"40=-12345", "40=1", "40=0", "40=2"}},
        {"escape", {}, "12", 27, "5", {"40=0"}},
        {"empty refused", {}, "", '\r', "5", {"40=-12345", "40=1", "40=0"}},
        {"empty taken", {.allowEmpty = true}, "", '\r', "", {"40=-12345", "40=1", "40=0"}},
        {"no number refused", {.numeric = true}, "1-2", '\r', "5", {"40=-12345", "40=1", "40=0"}},
        {"select all on commit", {.selectAll = true}, "12", '\r', "12", {"40=0"}},
        {"tab, select all on commit", {.selectAll = true}, "12", kKeyTab, "12", {"40=0", "40=2"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<vlEditField> field(makeField(&parent, c.flags));
        field->setText("5");
        field->focus();
        ASSERT_TRUE(field->hasFocus()) << c.what;
        key(*field, kKeyDelete);  // the focus selected everything
        type(*field, c.typed);
        // Drops whatever focusing and typing reported, so that only the ending key counts.
        parent.reports.clear();
        key(*field, c.finalKey);
        EXPECT_EQ(field->getText(), c.shown) << c.what;
        EXPECT_EQ(parent.reports, c.reports) << c.what;
        // Shown and accepted text agree after every ending, including Escape, where both are the
        // "5" given by setText.
        EXPECT_EQ(field->acceptedText(), c.shown) << c.what;
        // A plain Enter gives up the focus. The other endings are left out here.
        if (c.finalKey == '\r' && !c.flags.selectAll) {
            EXPECT_FALSE(field->hasFocus()) << c.what;
        }
    }
}

TEST_F(EditFieldTest, RefusedEmptyEntryComesBackEveryTime) {
    std::unique_ptr<vlEditField> field(makeField(&parent, {}));
    field->setText("Name");
    // The second round matters: had the first refusal stored the empty text as accepted, there
    // would be no "Name" left to bring back.
    for (int round = 0; round < 2; ++round) {
        field->focus();
        // One backspace empties the field because focusing selected the whole text.
        key(*field, 8);
        EXPECT_EQ(field->getText(), "");
        key(*field, '\r');
        EXPECT_EQ(field->getText(), "Name") << round;
    }
}

TEST_F(EditFieldTest, FocusLossReportsOnlyAChange) {
    struct Case {
        const char* typed;
        bool always;
        Reports reports;
    };
    // An edit that ends in the same text is silent unless the field was told to report every loss
    // of focus.
    const Case cases[] = {{"x", false, {"40=0"}}, {"", false, {}}, {"", true, {"40=0"}}};
    for (const Case& c : cases) {
        std::unique_ptr<vlEditField> field(makeField(&parent, {}));
        field->setNotifyOnEveryFocusLoss(c.always);
        field->setText("a");
        field->focus();
        // Drops the selection made by the focus, so "x" is added after "a" and does not replace
        // it.
        key(*field, kKeyEnd);
        type(*field, c.typed);
        parent.reports.clear();
        // Giving the focus to the parent takes it from the field, which sends the report and
        // clears the selection.
        parent.takeFocus(&parent);
        EXPECT_EQ(parent.reports, c.reports) << c.typed << c.always;
        EXPECT_FALSE(field->hasSelection());
    }
}

TEST_F(EditFieldTest, KeysMoveAndSelectByWholeCharacters) {
    std::unique_ptr<vlEditField> field(makeField(&parent, {}));
    field->setText("h\xC3\xA9llo");  // "héllo", 6 bytes
    field->focus();
    EXPECT_EQ(field->selectedText(), "h\xC3\xA9llo");
    key(*field, kKeyEnd);
    // From the end at byte 6, two steps back with Shift reach byte 4 and select "lo".
    key(*field, kKeyLeft, true);
    key(*field, kKeyLeft, true);
    EXPECT_EQ(field->selectedText(), "lo");
    key(*field, kKeyLeft);  // collapses to the start of the selection
    // Bytes are counted: h is 1, é is 2 and the first l is 1, which makes 4.
    EXPECT_EQ(field->caret(), 4u);
    // Moves to byte 3, just after é, so the backspace removes bytes 1 and 2 and leaves the caret
    // after h at byte 1.
    key(*field, kKeyLeft);
    key(*field, 8);  // the two-byte character goes whole
    EXPECT_EQ(field->getText(), "hllo");
    key(*field, kKeyHome, true);
    EXPECT_EQ(field->selectedText(), "h");
    key(*field, kKeyDelete);
    EXPECT_EQ(field->getText(), "llo");
    key(*field, 'a', false, true);
    EXPECT_EQ(field->selectedText(), "llo");
}

TEST_F(EditFieldTest, MouseFocusesThenPlacesDragsAndSelectsWords) {
    std::unique_ptr<vlEditField> field(makeField(&parent, {}));
    field->setText("one two");
    // x = 95 lies to the right of the short text, so a press there puts the caret at its end.
    vlEvent at = mouseAt(field.get(), 95, 8);
    field->onMouseDown(at);  // the click that brings the focus selects all
    field->onMouseUp(at);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), "one two");
    // The field now has the focus, so the same click places the caret, at byte 7, and no longer
    // selects everything.
    field->onMouseDown(at);  // past the end of the text
    field->onMouseUp(at);
    EXPECT_FALSE(field->hasSelection());
    EXPECT_EQ(field->caret(), 7u);
    vlEvent start = mouseAt(field.get(), 0, 8);
    field->onMouseDown(start);
    vlEvent end = mouseAt(field.get(), 98, 8);
    field->onMouseMove(end);
    field->onMouseUp(end);
    EXPECT_EQ(field->selectedText(), "one two");
    // Selects only the word under the pointer and leaves out the blank after it.
    field->onDoubleClick(start);
    EXPECT_EQ(field->selectedText(), "one");
}

// The third press of a triple click selects the whole line, so that what is typed next replaces
// it; a press elsewhere after a double click only places the caret.
TEST_F(EditFieldTest, ATripleClickSelectsTheLine) {
    // Typing "1280" at the end shows what the selection would do to the text: it replaces a
    // selected line, or goes in at the caret when nothing is selected.
    struct Case {
        const char* what;
        bool multiLine;
        const char* text;
        int x, y;    // the three presses
        int thirdX;  // where the third one lands
        const char* selected;
        const char* typed;  // "1280" typed after it
    };
    const Case cases[] = {
        {"one line", false, "640", 10, 8, 10, "640", "1280"},
        {"words", false, "one two", 10, 8, 10, "one two", "1280"},
        {"second line", true, "ab cd\nef gh", 10, 20, 10, "ef gh", "ab cd\n1280"},
        {"third press elsewhere", false, "640", 10, 8, 60, "", "6401280"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built by hand because makeField's bounds are too low: this field is 30 high, which
        // leaves room for y = 20 to fall on the second line.
        std::unique_ptr<vlEditField> field(new vlEditField(vlRect(10, 10, 110, 40), &parent, 40,
                                                           false, c.multiLine, false, false, false,
                                                           false, false, false, false));
        field->setText(c.text);
        vlEvent at = mouseAt(field.get(), c.x, c.y);
        field->onMouseDown(at);  // the focus, and the whole text
        field->onMouseUp(at);
        // The triple click proper starts here, once the focus is in place: a press, a double
        // click, then the third press. Without the click before it, the first press would only
        // bring the focus.
        field->onMouseDown(at);
        field->onMouseUp(at);
        field->onDoubleClick(at);
        field->onMouseUp(at);
        vlEvent third = mouseAt(field.get(), c.thirdX, c.y);
        field->onMouseDown(third);
        field->onMouseUp(third);
        EXPECT_EQ(field->selectedText(), c.selected);
        type(*field, "1280");
        EXPECT_EQ(field->getText(), c.typed);
    }
}

TEST_F(EditFieldTest, ClipboardCutCopyAndFilteredPaste) {
    std::unique_ptr<vlEditField> text(makeField(&parent, {}));
    text->setText("alpha");
    text->focus();
    // Ctrl+X works on the selection made by the focus, so the whole text moves to the clipboard.
    key(*text, 'x', false, true);
    EXPECT_EQ(text->getText(), "");
    std::string clip;
    ASSERT_TRUE(plat::clipboardText(&clip));
    EXPECT_EQ(clip, "alpha");

    std::unique_ptr<vlEditField> number(makeField(&parent, {.numeric = true}, 41));
    plat::setClipboardText("12abc3\nlater line");
    number->focus();
    // Pasted text goes through the same filter as typed text, so the numeric field keeps "123" of
    // "12abc3".
    key(*number, 'v', false, true);
    EXPECT_EQ(number->getText(), "123");
    // Selects all first, so the copy replaces the clipboard's earlier content and the comparison
    // cannot pass on what was pasted.
    key(*number, 'a', false, true);
    key(*number, 'c', false, true);
    ASSERT_TRUE(plat::clipboardText(&clip));
    EXPECT_EQ(clip, "123");
}

TEST_F(EditFieldTest, LineLimitRefusesTheThirdLineBreak) {
    std::unique_ptr<vlEditField> field(makeField(&parent, {.multiLine = true}));
    // The limit counts line breaks, not lines: two are taken, which makes three lines. The third
    // Return is swallowed, neither breaking the line nor committing, so there is no report.
    field->setLineLimit(2);
    for (int i = 0; i < 3; ++i) {
        type(*field, "ab");
        key(*field, '\r');
    }
    EXPECT_EQ(field->getText(), "ab\nab\nab");
    EXPECT_TRUE(parent.reports.empty());
}

// Keys through the platform's queue, as the keyboard delivers them: Return and keypad Enter
// share one key number and only the keypad mark tells them apart.
TEST_F(EditFieldTest, KeypadEnterCommitsAMultiLineFieldWhereReturnBreaksTheLine) {
    // Committing shows in four ways at once: the text has no break, it becomes the accepted text,
    // the parent gets reports and the focus is given up.
    struct Case {
        const char* what;
        bool multiLine;
        bool keypad;
        const char* shown;
        bool committed;
    };
    const Case cases[] = {
        {"return, multi-line", true, false, "ab\n", false},
        {"keypad enter, multi-line", true, true, "ab", true},
        {"return, one line", false, false, "ab", true},
        {"keypad enter, one line", false, true, "ab", true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<vlEditField> field(makeField(&parent, {.multiLine = c.multiLine}));
        field->focus();
        ASSERT_TRUE(field->hasFocus()) << c.what;
        type(*field, "ab");
        parent.reports.clear();
        // Injected keys only wait in the queue; the field sees them once the loop below has taken
        // out and dispatched every message.
        plat::injectKey(plat::key::kReturn, true, "\r", c.keypad);
        plat::injectKey(plat::key::kReturn, false, "", c.keypad);
        plat::Message m;
        while (plat::peekMessage(&m, true))
            plat::dispatchMessage(m);
        EXPECT_EQ(field->getText(), c.shown) << c.what;
        // Nothing was accepted before, so an uncommitted field still has the empty text here.
        EXPECT_EQ(field->acceptedText(), c.committed ? "ab" : "") << c.what;
        EXPECT_EQ(!parent.reports.empty(), c.committed) << c.what;
        EXPECT_EQ(field->hasFocus(), !c.committed) << c.what;
    }
}

TEST_F(EditFieldTest, ControlClickNamesTheFieldByItsWindowId) {
    std::unique_ptr<vlEditField> field(makeField(&parent, {}, 77));
    vlEvent click = mouseAt(field.get(), 5, 5);
    // With Control held, the click sends the id as both number and value, and nothing else.
    click.control = true;
    field->onMouseDown(click);
    EXPECT_EQ(parent.reports, Reports{"77=77"});
}

TEST_F(EditFieldTest, DisabledFieldTakesNoInput) {
    std::unique_ptr<vlEditField> field(makeField(&parent, {}));
    field->disable();
    // A disabled field refuses the focus, and keys sent to it directly are ignored too.
    field->focus();
    EXPECT_FALSE(field->hasFocus());
    type(*field, "ab");
    EXPECT_EQ(field->getText(), "");
}

}  // namespace

namespace {

TEST_F(EditFieldTest, DrawsSelectionOnlyWhileFocused) {
    std::unique_ptr<vlEditField> field(makeField(&parent, {}));
    field->setText("MMMM");
    // Paints the field afresh on every call and counts the pixels in the selection colour, so each
    // count belongs to the state at that moment.
    auto highlighted = [&]() {
        plat::Surface* s = paintedSurface(field.get());
        int blue = 0;
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 16; ++y)
                blue += s->pixel(x, y) == plat::Rgb{51, 153, 255} ? 1 : 0;
        return blue;
    };
    EXPECT_EQ(highlighted(), 0);
    field->focus();  // selects everything
    EXPECT_GT(highlighted(), 20);
    plat::Surface* s = paintedSurface(field.get());
    EXPECT_EQ(s->pixel(0, 8), (plat::Rgb{128, 128, 128}));  // the sunken edge
    // The highlight covers the letters only; further right the field keeps its white ground even
    // with everything selected.
    EXPECT_EQ(s->pixel(90, 8), (plat::Rgb{255, 255, 255}));
    parent.takeFocus(&parent);
    EXPECT_EQ(highlighted(), 0);
}

// Through the window procedure as the keyboard delivers them: Cyrillic letters whose codes equal
// navigation keys' codes plus 1000 (А 1040 = Down, Ж 1046 = Delete, Љ 1033 = Page Up) are text,
// and the real navigation keys still move the caret.
TEST_F(EditFieldTest, TypedCharactersAreNeverNavigationKeys) {
    std::unique_ptr<vlEditField> field(makeField(&parent, {}));
    ASSERT_NE(field->handle(), nullptr);
    // Characters arrive as kChar messages and keys as kKeyDown. Keeping these apart is what lets
    // 1040 be a letter here. Each of the four code points takes two bytes in the expected text.
    for (uint64_t code : {0x410u, 0x416u, 0x409u, 0x3F1u})
        plat::sendMessage(field->handle(), plat::msg::kChar, code, 0);
    EXPECT_EQ(field->getText(), "\xD0\x90\xD0\x96\xD0\x89\xCF\xB1");
    // Home and Delete by their key numbers take away the first letter, which proves that the caret
    // moved and that both bytes of the letter went.
    plat::sendMessage(field->handle(), plat::msg::kKeyDown, plat::key::kHome, 0);
    plat::sendMessage(field->handle(), plat::msg::kKeyDown, plat::key::kDelete, 0);
    EXPECT_EQ(field->getText(), "\xD0\x96\xD0\x89\xCF\xB1");
}

}  // namespace
