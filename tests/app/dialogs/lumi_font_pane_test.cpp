// The font pane without a display: its rows over a hand-made font list with favourites, the
// selection by menu id, the keys and the separator row, favourites added and removed around the
// selection, type-ahead against a fake clock, and the divider and width drags held in bounds.

#include "app/dialogs/lumi_font_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/draw/canvas.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_event.h"

namespace lumi_font_pane_test {

using P = LumiFontPane;

InstalledFont entry(const char* display, const char* full, int groupSize = 0) {
    InstalledFont f;
    f.kind = 1;
    f.displayName = display;
    f.fullName = full;
    f.groupSize = groupSize;
    return f;
}

// Two favourites, the separator, then Alpha (one font), Beta (three styles) and Gamma.
std::vector<InstalledFont> withFavorites() {
    InstalledFont separator;
    separator.displayName = "|";
    return {entry("Fav A", "Beta Bold"),
            entry("Fav B", "Gamma"),
            separator,
            entry("Alpha", "Alpha"),
            entry("Beta", "Beta", 2),
            entry("Beta Bold", "Beta Bold"),
            entry("Beta Italic", "Beta Italic"),
            entry("Gamma", "Gamma")};
}

class FakeClock : public plat::MonotonicClock {
  public:
    int64_t nowMillis() const override { return now; }
    int64_t now = 5000;
};

class FontPaneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::setMonotonicClock(&clock_);
        pane_.setFavoriteCount(2, false);
        pane_.setMaxWidth(600);
    }
    void TearDown() override { plat::setMonotonicClock(nullptr); }
    // The pane's reports, as values.
    std::vector<int> reports() {
        std::vector<int> values;
        for (const std::string& r : parent_.reports)
            if (r.rfind("34=", 0) == 0) values.push_back(std::stoi(r.substr(3)));
        parent_.reports.clear();
        return values;
    }
    void key(uint32_t code, bool control = false) {
        vlEvent e(&pane_, 0, 0, 0);
        e.key = code;
        e.control = control;
        pane_.onKeyDown(e);
    }

    FakeClock clock_;
    std::vector<InstalledFont> entries_ = withFavorites();
    ReportingParent parent_{vlRect(0, 0, 500, 400)};
    P pane_{vlRect(0, 0, 400, 300), &parent_, 34, nullptr, &entries_};
};

TEST_F(FontPaneTest, RowsAreFavoritesTheSeparatorAndOneRowPerFamily) {
    const struct {
        int row;
        const char* label;
        int styles;
    } cases[] = {{0, "Fav A", 0},          {1, "Fav B", 0},          {2, "---", 0},
                 {3, "Alpha", 0},          {4, "Beta", 3},           {5, "Gamma", 0},
                 {6, "<unknown font>", 0}, {-1, "<unknown font>", 0}};
    EXPECT_EQ(pane_.familyRowCount(), 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(pane_.familyLabel(c.row), c.label);
        EXPECT_EQ(pane_.styleCount(c.row), c.styles);
    }
    EXPECT_TRUE(pane_.isSeparatorRow(2));
    // A group size running past the list's end stops at its last entry.
    entries_.back().groupSize = 40;
    EXPECT_EQ(pane_.familyRowCount(), 6);
    EXPECT_EQ(pane_.styleCount(5), 0);
}

TEST_F(FontPaneTest, MenuIdsSelectRowAndStyleAndZeroClears) {
    const struct {
        int id;
        int row, style;
        int flat;
        const char* name;
    } cases[] = {
        {6, 4, 1, 5, "Beta Bold"},
        {1, 0, 0, 0, "Beta Bold"},
        {4, 3, 0, 3, "Alpha"},
        {99, 3, 0, 3, "Alpha"},  // no such entry: nothing changes
        {0, -1, -1, -1, "multiple selected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        pane_.selectByMenuId(c.id);
        EXPECT_EQ(pane_.selectedRow(), c.row);
        EXPECT_EQ(pane_.selectedStyle(), c.style);
        EXPECT_EQ(pane_.highlightedRow(), c.row);
        EXPECT_EQ(pane_.flatIndexOfSelection(), c.flat);
        EXPECT_EQ(pane_.currentFontName(), c.name);
    }
    EXPECT_TRUE(reports().empty());
}

// The keys move the highlight and commit it: the separator row is stepped over, the ends hold,
// a family of one font keeps style 0 in the style column.
TEST_F(FontPaneTest, KeysStepOverTheSeparatorAndStayInTheList) {
    constexpr uint32_t kUp = 1038, kDown = 1040, kHome = 1036, kEnd = 1035, kLeft = 1037,
                       kRight = 1039, kPageDown = 1034;
    const struct {
        int fromId;
        std::vector<uint32_t> keys;
        int row, style;
    } cases[] = {
        {4, {kUp}, 1, 0},    // from the first family to the last favourite
        {2, {kDown}, 3, 0},  // from the last favourite to the first family
        {1, {kUp}, 0, 0},    // the top holds
        {8, {kDown}, 5, 0},  // the bottom holds
        {1, {kEnd}, 5, 0},
        {8, {kHome}, 0, 0},
        {5, {kLeft, kDown, kDown}, 4, 2},  // into Beta's styles
        {5, {kLeft, kDown, kDown, kDown, kPageDown}, 4, 2},
        {4, {kLeft, kDown, kEnd, kPageDown}, 3, 0},  // Alpha has one font
        {5, {kLeft, kDown, kRight, kDown}, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromId);
        pane_.selectByMenuId(c.fromId);
        key(kRight);
        for (uint32_t k : c.keys)
            key(k);
        EXPECT_EQ(pane_.highlightedRow(), c.row);
        EXPECT_EQ(pane_.highlightedStyle(), c.style);
        EXPECT_EQ(pane_.selectedRow(), c.row);
        EXPECT_FALSE(pane_.isSeparatorRow(pane_.selectedRow()));
    }
}

TEST_F(FontPaneTest, CommitsReportFavoriteIndexesOrMinusOne) {
    pane_.selectByMenuId(2);  // Fav B
    key(13);
    // The favourite's index, then Return's own report.
    EXPECT_EQ(reports(), (std::vector<int>{1, P::kNotifyDone}));
    pane_.selectByMenuId(4);
    key(13, true);
    EXPECT_EQ(reports(), std::vector<int>{P::kNotifyAcceptControl});
    key(13);
    EXPECT_EQ(reports(), (std::vector<int>{-1, -1, P::kNotifyDone}));
    pane_.selectFavorite(2);
    EXPECT_EQ(reports(), std::vector<int>{-1});
    EXPECT_EQ(pane_.selectedRow(), 1);
    pane_.selectFavorite(3);  // there are two
    EXPECT_TRUE(reports().empty());
    key('z', true);
    key('Y', true);
    EXPECT_EQ(reports(), (std::vector<int>{P::kNotifyUndo, P::kNotifyRedo}));
}

// Favourites added or removed move the selected row with the rows above it: the first one brings
// the separator, removing the last takes it away.
TEST_F(FontPaneTest, TheSelectionFollowsTheFavoriteRows) {
    const std::vector<InstalledFont> families(entries_.begin() + 3, entries_.end());
    std::vector<InstalledFont> list = families;
    P pane(vlRect(0, 0, 400, 300), &parent_, 34, nullptr, &list);
    pane.selectByMenuId(2);  // Beta, row 1 without favourites
    ASSERT_EQ(pane.selectedRow(), 1);
    // Three favourites and the separator come in above it.
    list = {entry("F1", "Alpha"), entry("F2", "Alpha"), entry("F3", "Gamma"), entries_[2]};
    list.insert(list.end(), families.begin(), families.end());
    pane.setFavoriteCount(3, true);
    EXPECT_EQ(pane.selectedRow(), 5);
    EXPECT_EQ(pane.currentFontName(), "Beta");
    list = families;
    pane.setFavoriteCount(0, true);
    EXPECT_EQ(pane.selectedRow(), 1);
    EXPECT_EQ(pane.currentFontName(), "Beta");
}

// Clicks: a family row is highlighted and committed; the separator row and the space below the
// last row keep the highlight; the style column picks a style of the highlighted family.
TEST_F(FontPaneTest, ClicksCommitRowsAndStylesButNotTheSeparator) {
    auto click = [&](int x, int y) {
        vlEvent down = mouseAt(&pane_, x, y);
        pane_.onMouseDown(down);
        vlEvent up = mouseAt(&pane_, x, y);
        pane_.onMouseUp(up);
    };
    const struct {
        const char* what;
        int x, y;
        int row, style;
        const char* name;
    } cases[] = {
        {"Beta", 300, 4 * 20 + 5, 4, 0, "Beta"},
        {"Beta Italic in the styles", 20, 2 * 20 + 5, 4, 2, "Beta Italic"},
        {"separator", 300, 2 * 20 + 5, 4, 2, "Beta Italic"},
        {"below the rows", 300, 12 * 20 + 5, 4, 2, "Beta Italic"},
        {"a favourite", 300, 0 * 20 + 5, 0, 0, "Beta Bold"},
        {"Gamma", 300, 5 * 20 + 5, 5, 0, "Gamma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        click(c.x, c.y);
        EXPECT_EQ(pane_.selectedRow(), c.row);
        EXPECT_EQ(pane_.selectedStyle(), c.style);
        EXPECT_EQ(pane_.currentFontName(), c.name);
        EXPECT_FALSE(pane_.isSeparatorRow(pane_.highlightedRow()));
    }
}

TEST_F(FontPaneTest, TypeAheadFindsPrefixesAndForgetsAfterAPause) {
    key('b');
    key('E');
    EXPECT_EQ(pane_.typeAhead(), "be");
    EXPECT_EQ(pane_.highlightedRow(), 4);
    // The favourites are not searched: "Ga" finds the family, not "Fav B".
    clock_.now += 1001;
    pane_.onIdle();
    EXPECT_EQ(pane_.typeAhead(), "");
    key('g');
    EXPECT_EQ(pane_.highlightedRow(), 5);
    // No match leaves the highlight; a twentieth character is dropped.
    for (int i = 0; i < 25; ++i)
        key('x');
    EXPECT_EQ(pane_.typeAhead().size(), 19u);
    EXPECT_EQ(pane_.highlightedRow(), 5);
    clock_.now += 999;
    pane_.onIdle();
    EXPECT_EQ(pane_.typeAhead().size(), 19u);
}

TEST_F(FontPaneTest, DividerAndWidthDragsStayInBounds) {
    auto drag = [&](int fromX, int toX) {
        vlEvent down = mouseAt(&pane_, fromX, 50);
        pane_.onMouseDown(down);
        vlEvent move = mouseAt(&pane_, toX, 50);
        pane_.onMouseMove(move);
        vlEvent up = mouseAt(&pane_, toX, 50);
        pane_.onMouseUp(up);
    };
    drag(152, 0);
    EXPECT_EQ(pane_.divider(), P::kMinDivider);
    drag(P::kMinDivider + 2, 1000);
    EXPECT_EQ(pane_.divider(), 400 - P::kRightRoom);
    // The grip: never below 142, never above the maximum width; the divider makes room.
    drag(398, 10);
    vlRect r;
    pane_.bounds(&r);
    EXPECT_EQ(r.width(), P::kMinWidth);
    EXPECT_EQ(pane_.divider(), P::kMinWidth - P::kRightRoom);
    drag(P::kMinWidth - 2, 5000);
    pane_.bounds(&r);
    EXPECT_EQ(r.width(), 600);
    std::vector<int> values = reports();
    EXPECT_FALSE(values.empty());
    for (int v : values)
        EXPECT_EQ(v, P::kNotifyResized);
}

// The painted pane: the selected family row in the selection colour, the separator as a grey
// line, the divider and the right-edge grip in their dark grey.
TEST_F(FontPaneTest, PaintsTheSelectionTheSeparatorAndTheGrips) {
    pane_.selectByMenuId(4);  // Alpha, row 3
    plat::Surface* s = paintedSurface(&pane_);
    ASSERT_NE(s, nullptr);
    const int d = pane_.divider();
    const struct {
        const char* what;
        int x, y;
        plat::Rgb expected;
    } cases[] = {
        {"selected row", 300, 3 * 20 + 2, {127, 127, 255}},
        {"separator", d + 100, 2 * 20 + 10, {64, 64, 64}},
        {"divider", d + 2, 5, {60, 60, 60}},
        {"grip", 400 - 3, 5, {60, 60, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const plat::Rgb p = s->pixel(c.x, c.y);
        EXPECT_EQ(p.r, c.expected.r);
        EXPECT_EQ(p.g, c.expected.g);
        EXPECT_EQ(p.b, c.expected.b);
    }
    // Rows other than the selection keep the background.
    EXPECT_NE(s->pixel(300, 4 * 20 + 2).b, 255);
}

// Whether a face has glyphs for a text, on faces the setup installs: a music face has no Latin
// letters, a Dingbats face has pictures in their places, a Latin face has no CJK ones.
TEST(FontDrawsTextTest, FacesWithoutTheTextsCharactersAreFound) {
    const struct {
        const char* family;
        const char* text;
        bool draws;
    } cases[] = {
        {"Noto Music", "Noto Music", false},
        // Dingbats in the letters' places: the character map claims them, the names do not.
        {"D050000L", "D050000L", false},
        {"Nimbus Sans", "Nimbus Sans", true},
        {"Noto Sans CJK JP", "Noto Sans CJK JP", true},
        {"Noto Music", "\xF0\x9D\x84\x9E", true},  // the G clef
        {"DejaVu Sans", "DejaVu Sans", true},
        {"DejaVu Sans", "\xE4\xB8\xAD", false},  // a CJK ideograph
        {"Noto Sans CJK JP", "\xE4\xB8\xAD", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " / " + c.text);
        EXPECT_EQ(plat::fontDrawsText(plat::FontChoice{c.family, 14, false, false}, c.text),
                  c.draws);
    }
}

// A family whose font cannot draw its own name (boxes) is labelled in the interface font, as it
// is with previews off; a font that can is drawn in itself.
TEST(FontPanePreviewTest, NamesAFontCannotDrawAreShownInTheInterfaceFont) {
    std::vector<InstalledFont> entries = {entry("Noto Music", "Noto Music"),
                                          entry("DejaVu Serif", "DejaVu Serif")};
    ReportingParent parent(vlRect(0, 0, 500, 400));
    P pane(vlRect(0, 0, 400, 100), &parent, 34, nullptr, &entries);
    const int d = pane.divider();
    // The label pixels of a family row.
    auto labels = [&](bool previews) {
        pane.setShowPreviews(previews);
        plat::Surface* s = paintedSurface(&pane);
        std::vector<std::vector<plat::Rgb>> rows(2);
        for (int row = 0; row < 2; ++row)
            for (int y = row * P::kRowHeight; y < (row + 1) * P::kRowHeight; ++y)
                for (int x = d + 20; x < 400 - 20; ++x)
                    rows[static_cast<size_t>(row)].push_back(s->pixel(x, y));
        return rows;
    };
    const auto plain = labels(false);
    const auto previewed = labels(true);
    EXPECT_TRUE(previewed[0] == plain[0]) << "Noto Music is drawn in its own glyphs";
    EXPECT_FALSE(previewed[1] == plain[1]) << "DejaVu Serif is not previewed";
}

// A family's label in its own font stands in its row whatever the font's ascent: a font whose
// script rises far above its Latin letters (Nushu) or whose lines are tall (P052) draws nothing
// in the row below, and its letters share the interface font's baseline.
TEST(FontPanePreviewTest, PreviewLabelsStayInTheirRow) {
    for (const char* family : {"Noto Traditional Nushu", "P052", "DejaVu Serif"}) {
        SCOPED_TRACE(family);
        std::vector<InstalledFont> entries = {entry(family, family)};
        ReportingParent parent(vlRect(0, 0, 500, 400));
        P pane(vlRect(0, 0, 400, 100), &parent, 34, nullptr, &entries);
        const int d = pane.divider();
        // The lowest and highest rows of pixels that differ from the empty pane's.
        auto inkRows = [&](bool previews) {
            pane.setShowPreviews(previews);
            plat::Surface* s = paintedSurface(&pane);
            int first = -1, last = -1;
            for (int y = 0; y < 3 * P::kRowHeight; ++y)
                for (int x = d + 20; x < 400 - 20; ++x)
                    if (!(s->pixel(x, y) == s->pixel(x, 99))) {
                        if (first < 0) first = y;
                        last = y;
                    }
            return std::pair<int, int>(first, last);
        };
        const auto plain = inkRows(false);
        const auto previewed = inkRows(true);
        ASSERT_GE(previewed.first, 0) << "no label drawn";
        EXPECT_LT(previewed.second, P::kRowHeight) << "the label reaches the row below";
        // Letters without descenders end on the baseline: the plain label's, give or take a
        // face's own overshoot (the old placement put Nushu 2 pixels lower and P052 2 higher, so
        // the two rows' letters all but touched).
        EXPECT_NEAR(previewed.second, plain.second, 1);
    }
}

}  // namespace lumi_font_pane_test
