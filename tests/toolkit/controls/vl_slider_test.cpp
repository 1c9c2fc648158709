#include "toolkit/controls/vl_slider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"

namespace {

using Reports = std::vector<std::string>;

// A 220-pixel slider whose track runs from x 10 to x 210 (200 pixels).
std::unique_ptr<vlSlider> makeSlider(vlWindow* parent, double min, double max, double value,
                                     int decimals, bool field = false, bool curve = false,
                                     double mid = 0, bool dual = false, int second = 0) {
    auto s =
        std::make_unique<vlSlider>("", vlRect(0, 0, 220, 28), parent, 6, min, max, value, decimals,
                                   0, field, curve, mid, dual, false, second, false, false);
    s->setLabelWidth(10);
    return s;
}

void press(vlSlider& s, int x, bool shift = false) {
    vlEvent e = mouseAt(&s, x, 20);
    e.shift = shift;
    s.onMouseDown(e);
}
void drag(vlSlider& s, int x) {
    vlEvent e = mouseAt(&s, x, 20);
    s.onMouseMove(e);
}
void release(vlSlider& s, int x, bool shift = false) {
    vlEvent e = mouseAt(&s, x, 20);
    e.shift = shift;
    s.onMouseUp(e);
}

class SliderTest : public ::testing::Test {
  protected:
    void SetUp() override { setRealtimeSliders(true); }
    void TearDown() override { setRealtimeSliders(true); }
    ReportingParent parent{vlRect(0, 0, 400, 200)};
};

TEST_F(SliderTest, ValuesShownWithTheirDecimals) {
    const struct {
        double value;
        int decimals;
        const char* shown;
    } cases[] = {{42.6, 0, "43"},  {-2.5, 0, "-3"},       {0.5, 2, "0.5"}, {1.0, 2, "1"},
                 {1.25, 1, "1.2"}, {3.14159, 3, "3.142"}, {-2.0, 1, "-2"}};
    for (const auto& c : cases)
        EXPECT_EQ(vlSlider::formatValue(c.value, c.decimals), c.shown);

    // A field with 0 decimals makes the value the integer it shows.
    auto s = makeSlider(&parent, 0, 100, 42.6, 0, true);
    ASSERT_NE(s->firstField(), nullptr);
    EXPECT_EQ(s->firstField()->getText(), "43");
    EXPECT_EQ(s->currentValue(), 43.0);
    // A value set by the program shows in the fields too, without a report.
    s->setCurrentValue(17);
    EXPECT_EQ(s->firstField()->getText(), "17");
    auto pair = makeSlider(&parent, 0, 100, 10, 1, true, false, 0, true, 20);
    ASSERT_NE(pair->secondField(), nullptr);
    pair->setCurrentValue(12.5);
    pair->setSecondValue(40);
    EXPECT_EQ(pair->firstField()->getText(), "12.5");
    EXPECT_EQ(pair->secondField()->getText(), "40");
}

TEST_F(SliderTest, CurveModeReadingsAndPositions) {
    auto s = makeSlider(&parent, 0, 100, 0, 2, false, true, 10);
    const struct {
        int x;
        double value;
    } drags[] = {{60, 5.0}, {110, 11.1699}, {160, 40.2633}, {210, 100.0}, {5, 0.0}};
    for (const auto& c : drags) {
        press(*s, c.x);
        release(*s, c.x);
        EXPECT_NEAR(s->currentValue(), c.value, 1e-3) << c.x;
    }
    s->setCurrentValue(10);
    EXPECT_EQ(s->valueToPosition(true), 10 + static_cast<int>(0.48284 * 200));

    auto low = makeSlider(&parent, 0, 2, 0, 2, false, true, 0.2);
    for (int x = 110; x <= 210; x += 10) {
        press(*low, x);
        release(*low, x);
        EXPECT_GE(low->currentValue(), 1.0) << x;
    }
}

TEST_F(SliderTest, EmptyRangeNeitherDividesByZeroNorMovesTheValue) {
    auto s = makeSlider(&parent, 5, 5, 5, 1);
    EXPECT_EQ(s->valueToPosition(true), 10);
    press(*s, 150);
    drag(*s, 170);
    release(*s, 170);
    EXPECT_EQ(s->currentValue(), 5.0);
    auto curve = makeSlider(&parent, 5, 5, 5, 1, false, true, 5);
    press(*curve, 150);
    release(*curve, 150);
    EXPECT_EQ(curve->currentValue(), 5.0);
    EXPECT_EQ(curve->valueToPosition(true), 10);
}

TEST_F(SliderTest, PressDragAndReleaseReports) {
    struct Case {
        const char* what;
        bool realtime;
        bool shift;
        int pressX;
        int dragX;
        Reports reports;
    };
    // The thumb of value 50 sits at x 110.
    const Case cases[] = {
        {"track, realtime", true, false, 150, 150, {"6=-12345", "6=1", "6=0"}},
        {"track, at the end", false, false, 150, 150, {"6=-12345", "6=1", "6=0"}},
        {"track, shift reverses", true, true, 150, 150, {"6=-12345", "6=1", "6=0"}},
        {"thumb still, realtime", true, false, 110, 110, {"6=-12345"}},
        {"thumb still, at the end", false, false, 110, 110, {"6=-12345", "6=0"}},
        {"thumb dragged, realtime", true, false, 110, 130, {"6=-12345", "6=1", "6=0"}},
    };
    for (const Case& c : cases) {
        setRealtimeSliders(c.realtime);
        auto s = makeSlider(&parent, 0, 100, 50, 0);
        parent.reports.clear();
        press(*s, c.pressX, c.shift);
        if (c.dragX != c.pressX) drag(*s, c.dragX);
        release(*s, c.dragX, c.shift);
        EXPECT_EQ(parent.reports, c.reports) << c.what;
        EXPECT_EQ(s->dragTarget(), 0) << c.what;
    }
}

TEST_F(SliderTest, TwoThumbsWithoutCrossingAndWithASpan) {
    auto s = makeSlider(&parent, 0, 100, 20, 0, false, false, 0, true, 60);
    // First thumb at x 50 dragged past the second (x 130): it stops at the second's value.
    press(*s, 50);
    drag(*s, 190);
    release(*s, 190);
    EXPECT_EQ(s->currentValue(), 60.0);
    s->setCurrentValue(20);
    s->setMaxSpan(20);
    EXPECT_EQ(s->secondValue(), 40.0);
    press(*s, 50);
    drag(*s, 30);  // first to 10: the second follows to 30
    release(*s, 30);
    EXPECT_EQ(s->currentValue(), 10.0);
    EXPECT_EQ(s->secondValue(), 30.0);
}

// A typed value that changes the slider begins with the notice a panel takes its undo level on,
// whichever way the entry ends (Enter, Tab, the focus leaving); an entry that changes nothing
// gives none.
TEST_F(SliderTest, TypedValuesAreReadInFullHeldToTheFieldRangeAndBeginAChange) {
    enum class End { enter, tab, focusLost };
    struct Case {
        const char* typed;
        bool clampHigh;
        End end;
        double value;
        Reports reports;
    };
    const Reports changed{"6=-12345", "6=1", "6=0"};
    const Case cases[] = {
        {"250", true, End::enter, 100.0, changed},
        {"250", false, End::enter, 250.0, changed},
        {"12.3456789", true, End::enter, 12.3456789, changed},
        {"-", true, End::enter, 50.0, {"6=1", "6=0"}},  // no number: the value stays
        {"50", true, End::enter, 50.0, {"6=1", "6=0"}},
        {"70", true, End::tab, 70.0, {"6=-12345", "6=1", "6=0", "6=2"}},
        {"70", true, End::focusLost, 70.0, {"6=-12345", "6=0"}},
    };
    for (const Case& c : cases) {
        auto s = makeSlider(&parent, 0, 100, 50, 9, true);
        s->setClampHigh(c.clampHigh);
        parent.reports.clear();
        vlEditField* f = s->firstField();
        f->focus();
        for (const char* p = c.typed; *p; ++p) {
            vlEvent k(f, 0, 0, 0);
            k.key = static_cast<uint8_t>(*p);
            f->onKeyDown(k);
        }
        if (c.end == End::focusLost) {
            f->onFocusLost();
        } else {
            vlEvent end(f, 0, 0, 0);
            end.key = c.end == End::enter ? static_cast<uint32_t>('\r') : kKeyTab;
            f->onKeyDown(end);
        }
        EXPECT_DOUBLE_EQ(s->currentValue(), c.value) << c.typed;
        EXPECT_EQ(parent.reports, c.reports) << c.typed;
    }
}

// A value a panel sets that the field shows rounded (0.55 x 100 is 55.00000000000001, shown
// "55") is no typed change when the entry ends on that text: no notice, so no second undo level
// that would hold the changed value.
TEST_F(SliderTest, AnEntryEndingOnTheShownTextOfASetValueBeginsNoChange) {
    enum class End { enter, tab, focusLost };
    for (const End end : {End::enter, End::tab, End::focusLost}) {
        auto s = makeSlider(&parent, 0, 100, 50, 0, true);
        const double set = 0.55 * 100.0;
        s->setCurrentValue(set);
        ASSERT_EQ(s->firstField()->getText(), "55");
        parent.reports.clear();
        vlEditField* f = s->firstField();
        f->focus();
        if (end == End::focusLost) {
            f->onFocusLost();
        } else {
            vlEvent key(f, 0, 0, 0);
            key.key = end == End::enter ? static_cast<uint32_t>('\r') : kKeyTab;
            f->onKeyDown(key);
        }
        EXPECT_EQ(std::count(parent.reports.begin(), parent.reports.end(), "6=-12345"), 0)
            << static_cast<int>(end);
        EXPECT_DOUBLE_EQ(s->currentValue(), set) << static_cast<int>(end);
    }
}

TEST_F(SliderTest, DrawsTrackAndThumb) {
    auto s = makeSlider(&parent, 0, 100, 50, 0);
    plat::Surface* surface = paintedSurface(s.get());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->pixel(40, 20), (plat::Rgb{0, 0, 0}));         // the track at y 20
    EXPECT_EQ(surface->pixel(110, 24), (plat::Rgb{228, 228, 228}));  // inside the thumb
    EXPECT_EQ(surface->pixel(40, 10), (plat::Rgb{140, 140, 140}));
    // A paint that finds the field's text unchanged leaves the field alone.
    auto withField = makeSlider(&parent, 0, 1, 0.25, 2, true);
    paintedSurface(withField.get());
    EXPECT_EQ(withField->firstField()->getText(), "0.25");
    EXPECT_FALSE(withField->firstField()->needsRedraw());
    s->disable();
    surface = paintedSurface(s.get());
    EXPECT_EQ(surface->pixel(110, 24), (plat::Rgb{140, 140, 140}));  // no thumb when disabled
}

// A name drawn above the track, measured in its own font, ends before the field: a short one
// leaves the field where it stands, a long one moves it right as far as the slider's edge, at
// construction, when the name is given again and when the slider is moved.
TEST_F(SliderTest, ANameAboveTheTrackEndsBeforeItsField) {
    const struct {
        const char* name;
        int width;
        bool moved;
    } cases[] = {
        {"Reflectivity", 158, false},
        {"Ray Trace Reflectivity", 158, true},
        {"Ray Trace Reflectivity", 300, false},
    };
    const auto fieldLeft = [](const vlSlider& s) {
        vlRect r;
        s.firstField()->bounds(&r);
        return r.left();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.width));
        const int nameEnd = 6 + textWidthInUIFont(&parent, c.name, true);
        const int usual = c.width - 37 - 10;
        vlSlider made(c.name, vlRect(0, 0, c.width, 25), &parent, 6, 0, 100, 0, 0, 1, true, false,
                      0, false, false, 0, false, false);
        EXPECT_LT(nameEnd, fieldLeft(made));
        EXPECT_EQ(fieldLeft(made) != usual, c.moved);
        EXPECT_LE(fieldLeft(made) + 37, c.width);
        // Named afresh: a short name first puts the field back, the long one moves it again.
        made.setName("Falloff");
        made.setLabelWidth(-1);
        EXPECT_EQ(fieldLeft(made), usual);
        made.setName(c.name);
        made.setLabelWidth(-1);
        EXPECT_LT(nameEnd, fieldLeft(made));
        made.setBounds(vlRect(0, 0, c.width, 25));
        EXPECT_LT(nameEnd, fieldLeft(made));
    }
}

}  // namespace
