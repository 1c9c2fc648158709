/*
 * Checks the special kinds of material channel row: the controls in their headers, the values they
 * keep, when they count as active and what they report to their parent. A test builds a row on a
 * ReportingParent, hands it a report through send as if a header control had made it, then looks
 * at the row and at the list returned by values. That list is emptied by each reading, so a check
 * covers just the reports since the one before. The number prompt and the alert box are replaced
 * through program-wide hooks, which SetUp installs and TearDown removes. Several tests run their
 * cases on one shared row, so there the state left by one case is the start of the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_material_channel_color.h"
#include "app/controls/lumi_material_channel_dialogs.h"
#include "app/controls/lumi_material_channel_double_slider.h"
#include "app/controls/lumi_material_channel_reflectivity.h"
#include "app/controls/lumi_material_channel_single_slider.h"
#include "app/controls/lumi_material_channel_slider_menu.h"
#include "app/controls/lumi_material_channel_transparency.h"
#include "app/controls/lumi_shader_block.h"
#include "core/alert_message.h"
#include "materials/material_channel_color.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/controls/vl_slider.h"

namespace lumi_material_channel_kinds_test {

// Kept outside the fixture because the alert handler is a plain function and has no object to
// store into. SetUp empties it, so texts do not carry over between tests.
std::vector<std::string> alerts;
void recordAlert(const char* text, vlWindow*) {
    alerts.emplace_back(text);
}

// The number prompt answers from a list: a value, or cancel when the list runs out.
class ScriptedPrompt : public LumiMaterialChannelDialogs {
  public:
    // The question is logged before the list is consulted, so a cancelled question counts as asked
    // too. On cancel the answer holds the default and the result is false.
    bool askNumber(vlWindow*, const char* prompt, double defaultValue, double* answer) override {
        prompts.emplace_back(prompt);
        defaults.push_back(defaultValue);
        *answer = defaultValue;
        if (answers.empty()) return false;
        *answer = answers.front();
        // Each answer is used once. With {-1} the first question gets -1 and the second is
        // cancelled.
        answers.erase(answers.begin());
        return true;
    }
    std::vector<double> answers;
    std::vector<std::string> prompts;
    std::vector<double> defaults;
};

// The prompt and the parent are members, so they outlive the rows that the test bodies create as
// locals.
class ChannelKindsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        plat::resetInputState();
        alerts.clear();
        setAlertMessageHandler(recordAlert);
        // The hook holds the address of a member, so TearDown must clear it before the fixture is
        // destroyed.
        setMaterialChannelDialogs(&prompt);
    }
    void TearDown() override {
        setMaterialChannelDialogs(nullptr);
        setAlertMessageHandler(nullptr);
    }
    // Takes the number after the equals sign of each report, so "103=2" gives 2, and then empties
    // the list. Calling it without using the result discards the reports made during set-up.
    std::vector<int> values() {
        std::vector<int> out;
        for (const std::string& r : parent.reports)
            out.push_back(std::stoi(r.substr(r.find('=') + 1)));
        parent.reports.clear();
        return out;
    }
    static vlRect rectOf(vlWindow* w) {
        vlRect r;
        w->bounds(&r);
        return r;
    }
    // A report of a header control as the row's contents pass it on.
    static void send(LumiMaterialChannel& row, int32_t id, int32_t value) {
        // Goes straight to the row's contents, with no mouse event and no change to the control
        // itself. A test that needs a new slider value must set it before sending.
        row.contents()->sendCommand(id, value, 22);
    }

    ScriptedPrompt prompt;
    ReportingParent parent{vlRect(0, 0, 400, 600)};
};

// The rows are only built here, never shown or loaded, so the places, ids and texts are those set
// by construction.
TEST_F(ChannelKindsTest, HeaderControlsOfEachKind) {
    LumiMaterialChannelColor colour(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    LumiMaterialChannelSingleSlider bump(vlRect(0, 0, 340, 45), &parent, 102, 45, true);
    LumiMaterialChannelDoubleSlider specular(vlRect(0, 0, 340, 56), &parent, 101, 56, false);
    LumiMaterialChannelSliderMenu sliderMenu(vlRect(0, 0, 340, 56), &parent, 110, 56, false);
    LumiMaterialChannelTransparency transparency(vlRect(0, 0, 340, 102), &parent, 103, 102, true);
    LumiMaterialChannelReflectivity reflectivity(vlRect(0, 0, 340, 129), &parent, 104, 129, false);
    struct Case {
        vlWindow* control;
        int32_t id;
        vlRect place;
    };
    // Places are left, top, right, bottom within the row. The ids of a kind start at their own
    // hundred, which lets a row tell its own controls from those of another kind.
    const Case cases[] = {
        {colour.baseColorBox(), 100, vlRect(168, 13, 243, 30)},
        {colour.baseColorSwatch(), 101, vlRect(246, 12, 272, 32)},
        {colour.dropper(), 102, vlRect(274, 12, 294, 32)},
        {bump.slider(), 200, vlRect(144, 6, 302, 34)},
        {specular.slider1(), 300, vlRect(144, 3, 302, 28)},
        {specular.slider2(), 301, vlRect(144, 28, 302, 53)},
        {sliderMenu.slider(), 400, vlRect(144, 3, 302, 28)},
        {sliderMenu.menu(), 401, vlRect(144, 28, 302, 45)},
        {transparency.slider(), 500, vlRect(144, 3, 302, 28)},
        {transparency.refractionMenu(), 501, vlRect(144, 30, 302, 47)},
        {transparency.raysMenu(), 502, vlRect(144, 77, 302, 94)},
        {transparency.fuzzySlider(), 503, vlRect(144, 51, 302, 76)},
        {reflectivity.slider(), 600, vlRect(144, 3, 302, 28)},
        {reflectivity.rayTraceSlider(), 601, vlRect(144, 28, 302, 53)},
        {reflectivity.raysMenu(), 602, vlRect(144, 104, 302, 121)},
        {reflectivity.blurrySlider(), 603, vlRect(144, 78, 302, 103)},
        {reflectivity.falloffSlider(), 604, vlRect(144, 53, 302, 78)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.control->commandId(), c.id);
        EXPECT_TRUE(rectOf(c.control).equals(c.place)) << c.id;
    }
    // The extra is the part of the header that these kinds add, and it pushes the connector tree
    // down. Taken from the row heights it leaves the same rest: 102 - 58 = 44 and 129 - 85 = 44.
    EXPECT_EQ(transparency.headerExtra(), 58);
    EXPECT_EQ(reflectivity.headerExtra(), 85);
    EXPECT_EQ(colour.headerExtra(), 0);
    EXPECT_EQ(colour.baseColorBox()->text(), "Base Color");
    EXPECT_STREQ(bump.slider()->name(), "Value");
    EXPECT_STREQ(reflectivity.falloffSlider()->name(), "Falloff");
    EXPECT_TRUE(reflectivity.falloffSlider()->isDual());
    EXPECT_DOUBLE_EQ(reflectivity.falloffSlider()->maximum(), 1000);
    // The ray menus: seven counts, the first chosen; no refraction preset chosen yet.
    for (vlMenu* m : {transparency.raysMenu(), reflectivity.raysMenu()}) {
        // Stops the test here on a wrong count, since the text of item 6 is read below.
        ASSERT_EQ(m->itemCount(), 7);
        EXPECT_EQ(m->selectedId(nullptr), 1);
        std::string last;
        m->textAt(6, &last);
        EXPECT_EQ(last, "256 rays");
        // Item ids are not positions: the item with id 36 stands at index 3.
        EXPECT_EQ(m->indexOfId(36), 3);
    }
    EXPECT_EQ(transparency.refractionMenu()->shownText(), "");
    // With no preset chosen the menu shows nothing, yet the row already has a usable index of 1.0.
    EXPECT_DOUBLE_EQ(transparency.refractionIndex(), 1.0);
}

// Covers each preset and an item that is not in the list. The row is shared and the items come out
// of order, so an index must follow from the item sent and not from how many were sent before.
TEST_F(ChannelKindsTest, RefractionPresetsStoreTheirIndex) {
    LumiMaterialChannelTransparency row(vlRect(0, 0, 340, 102), &parent, 103, 102, true);
    struct Case {
        int32_t item;
        double index;
    };
    const Case cases[] = {{5, 1.52}, {3, 1.333}, {7, 2.417}, {2, 1.31},
                          {4, 1.4},  {6, 1.55},  {1, 1.0},   {42, 1.0}};
    for (const Case& c : cases) {
        send(row, LumiMaterialChannelTransparency::kRefractionMenuId, c.item);
        EXPECT_DOUBLE_EQ(row.refractionIndex(), c.index) << c.item;
        // A menu sends no -12345: the change arrives as 2 alone.
        EXPECT_EQ(values(), (std::vector<int>{2})) << c.item;
    }
    // Choosing a preset must not open the number prompt, which belongs to the custom item alone.
    EXPECT_TRUE(prompt.prompts.empty());
}

TEST_F(ChannelKindsTest, CustomRefractionAsksUntilTheIndexIsAboveZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> answers;
        double index;
        size_t alerts;
        size_t asked;
    };
    // The last two numbers are alerts and questions. In "retries" -2, 0 and NaN are refused and
    // 2.5 is taken, so there are three alerts and four questions. In "given up" -1 is refused and
    // the next question is cancelled: one alert, two questions, and the index stays 1.52.
    const Case cases[] = {
        {"accepted", {1.7}, 1.7, 0, 1},
        // Negative, zero and letters (which read as 0) ask again.
        {"retries", {-2, 0, nan, 2.5}, 2.5, 3, 4},
        {"cancelled", {}, 1.52, 0, 1},
        {"given up", {-1}, 1.52, 1, 2},
        {"infinite", {std::numeric_limits<double>::infinity(), 1.9}, 1.9, 1, 2},
    };
    for (const Case& c : cases) {
        // A new row for each case, so an index accepted in one case cannot pass for the kept value
        // in the next.
        LumiMaterialChannelTransparency row(vlRect(0, 0, 340, 102), &parent, 103, 102, true);
        // A start value other than the default 1.0 lets a cancel that keeps the index be told from
        // one that resets it.
        row.setRefractionIndex(1.52);
        alerts.clear();
        prompt.prompts.clear();
        prompt.defaults.clear();
        prompt.answers = c.answers;
        // Drops whatever was reported so far, so the check at the end sees the reports of this
        // choice alone.
        values();
        // Item 100 is the custom entry. The call returns after the whole run of questions has
        // ended, by an accepted number or by a cancel.
        send(row, LumiMaterialChannelTransparency::kRefractionMenuId, 100);
        EXPECT_DOUBLE_EQ(row.refractionIndex(), c.index) << c.what;
        EXPECT_EQ(alerts.size(), c.alerts) << c.what;
        ASSERT_EQ(prompt.prompts.size(), c.asked) << c.what;
        EXPECT_EQ(prompt.prompts[0], "Refraction Index:");
        // Every question starts from the index as it was before the first answer.
        for (double d : prompt.defaults)
            EXPECT_DOUBLE_EQ(d, 1.52) << c.what;
        // Cases without a refused answer have no alert to look at.
        if (!alerts.empty()) {
            EXPECT_EQ(alerts[0],
                      "Refraction indices should be larger than zero.\r\rPlease try again.");
        }
        // The row reports one change however many questions were asked, and does so after a cancel
        // as well.
        EXPECT_EQ(values(), (std::vector<int>{2})) << c.what;
    }
}

TEST_F(ChannelKindsTest, RayControlsFollowFuzzinessAndRayTracing) {
    LumiMaterialChannelTransparency t(vlRect(0, 0, 340, 102), &parent, 103, 102, true);
    // Zero comes before and after 10, so the ray menu is seen both being enabled and being
    // disabled again.
    for (double fuzzy : {0.0, 10.0, 0.0}) {
        t.fuzzySlider()->setCurrentValue(fuzzy);
        // The report carries the id of the main slider, not of the fuzzy one: the ray menu is
        // brought up to date on this report too.
        send(t, LumiMaterialChannelTransparency::kSliderId, 0);
        EXPECT_EQ(t.raysMenu()->isDisabled(), fuzzy == 0.0) << fuzzy;
        EXPECT_EQ(values(), (std::vector<int>{2}));
    }
    LumiMaterialChannelReflectivity r(vlRect(0, 0, 340, 129), &parent, 104, 129, false);
    struct Case {
        double rayTrace, blurry;
        bool blurryOn, falloffOn, raysOn;
    };
    // Blurriness and falloff need ray tracing above 0, and the ray count needs blurriness as well.
    // In the second case the blurry slider holds 50, but without ray tracing that does not enable
    // the menu.
    const Case cases[] = {
        {0, 0, false, false, false},
        {0, 50, false, false, false},
        {30, 0, true, true, false},
        {30, 50, true, true, true},
    };
    for (const Case& c : cases) {
        r.rayTraceSlider()->setCurrentValue(c.rayTrace);
        r.blurrySlider()->setCurrentValue(c.blurry);
        send(r, LumiMaterialChannelReflectivity::kFalloffSliderId, 0);
        EXPECT_EQ(!r.blurrySlider()->isDisabled(), c.blurryOn) << c.rayTrace << "," << c.blurry;
        EXPECT_EQ(!r.falloffSlider()->isDisabled(), c.falloffOn) << c.rayTrace << "," << c.blurry;
        EXPECT_EQ(!r.raysMenu()->isDisabled(), c.raysOn) << c.rayTrace << "," << c.blurry;
        EXPECT_EQ(values(), (std::vector<int>{2}));
    }
}

// The rules differ between kinds. A layer alone makes colour and transparency active, while bump,
// specular and reflectivity also need an amount. Specular, transparency and reflectivity can be
// active through their sliders with no layer at all.
TEST_F(ChannelKindsTest, EachKindCountsAsActiveByItsOwnRule) {
    LumiMaterialChannelColor colour(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    LumiMaterialChannelSingleSlider bump(vlRect(0, 0, 340, 45), &parent, 102, 45, true);
    LumiMaterialChannelDoubleSlider specular(vlRect(0, 0, 340, 56), &parent, 101, 56, false);
    LumiMaterialChannelTransparency transparency(vlRect(0, 0, 340, 102), &parent, 103, 102, true);
    LumiMaterialChannelReflectivity reflectivity(vlRect(0, 0, 340, 129), &parent, 104, 129, false);
    struct Case {
        const char* what;
        LumiMaterialChannel* row;
        bool channelOn;
        int layers;  // active layers
        std::function<void()> set;
        bool active;
    };
    // The order matters, because the rows are shared. The third colour case sets nothing and
    // relies on the case before it having turned the base colour off.
    const Case cases[] = {
        {"colour, base on, no layers", &colour, true, 0, [&] { colour.setBaseColorOn(true); },
         true},
        {"colour, base off, no layers", &colour, true, 0, [&] { colour.setBaseColorOn(false); },
         false},
        {"colour, base off, a layer", &colour, true, 1, [&] {}, true},
        {"colour, channel off", &colour, false, 1, [&] { colour.setBaseColorOn(true); }, false},
        {"bump, no layers", &bump, true, 0, [&] { bump.setSliderValue(50); }, false},
        {"bump, layer, value 0", &bump, true, 1, [&] { bump.setSliderValue(0); }, false},
        {"bump, layer and value", &bump, true, 1, [&] { bump.setSliderValue(50); }, true},
        {"specular, both 0, layers", &specular, true, 1,
         [&] {
             specular.setSlider1Value(0);
             specular.setSlider2Value(0);
         },
         false},
        {"specular, second set, no layers", &specular, true, 0,
         [&] { specular.setSlider2Value(20); }, true},
        {"transparency, slider, no layers", &transparency, true, 0,
         [&] { transparency.slider()->setCurrentValue(30); }, true},
        {"transparency, slider 0, layer", &transparency, true, 1,
         [&] { transparency.slider()->setCurrentValue(0); }, true},
        {"transparency, off", &transparency, false, 1,
         [&] { transparency.slider()->setCurrentValue(30); }, false},
        {"reflectivity, layer, amount 0", &reflectivity, true, 1,
         [&] { reflectivity.slider()->setCurrentValue(0); }, false},
        {"reflectivity, layer and amount", &reflectivity, true, 1,
         [&] { reflectivity.slider()->setCurrentValue(40); }, true},
        {"reflectivity, ray trace only", &reflectivity, true, 0,
         [&] {
             reflectivity.slider()->setCurrentValue(0);
             reflectivity.rayTraceSlider()->setCurrentValue(10);
         },
         true},
    };
    for (const Case& c : cases) {
        // The row is brought to the wanted number of layers from whatever the previous case left,
        // by deleting from the top or adding empty ones.
        while (c.row->blockCount() > c.layers)
            c.row->deleteBlock(0);
        while (c.row->blockCount() < c.layers)
            c.row->addBlock(nullptr, -1);
        c.row->setChannelOn(c.channelOn);
        // Runs after the layers and the channel switch are in place, so isActive sees the complete
        // state of the case.
        c.set();
        EXPECT_EQ(c.row->isActive(), c.active) << c.what;
    }
}

TEST_F(ChannelKindsTest, BaseColourIsClampedAndRoundedAndFillsTheThumbnail) {
    LumiMaterialChannelColor row(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in[3];
        uint16_t word[3];
    };
    // Values are limited to 0 to 1, then rounded to 16 bits: 0.5 * 65535 = 32767.5 becomes 32768,
    // and 0.25 * 65535 = 16383.75 becomes 16384. NaN becomes 0.
    const Case cases[] = {
        {{1.5f, -0.2f, 0.5f}, {65535, 0, 32768}},
        {{nan, 1.0f, 0.25f}, {0, 65535, 16384}},
        {{0.8f, 0.0f, 1e9f}, {52428, 0, 65535}},
    };
    for (const Case& c : cases) {
        row.setBaseColor(c.in[0], c.in[1], c.in[2]);
        const vlColor& got = row.baseColorSwatch()->color();
        EXPECT_EQ(got.rgbRed(), c.word[0]);
        EXPECT_EQ(got.rgbGreen(), c.word[1]);
        EXPECT_EQ(got.rgbBlue(), c.word[2]);
        float rgba[4];
        row.baseColor(rgba);
        // Reading back gives the stored step, not the number passed in: 1.5 comes back as 1.0 and
        // 0.5 as 32768 / 65535, slightly above a half.
        EXPECT_FLOAT_EQ(rgba[0], c.word[0] / 65535.0f);
        EXPECT_FLOAT_EQ(rgba[3], 1.0f);
    }
    // Base colour on, no layers: the thumbnail is the base colour everywhere.
    row.setBaseColor(0.5f, 0.25f, 1.0f);
    row.setChannelOn(true);
    row.setBaseColorOn(true);
    MaterialChannelColor channel;
    row.loadFromChannel(&channel);
    const vlPicture* p = row.channelThumbnail()->picture();
    // The first two points lie in squares of different grey in the checkerboard, so an uncovered
    // background would show. The third is the last pixel of the 36 by 32 picture. The bytes are
    // rounded: 0.25 * 255 = 63.75 gives 64.
    for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {35, 31}}) {
        const uint8_t* px = p->pixels() + (y * p->width() + x) * 4;
        EXPECT_EQ(px[0], 128);
        EXPECT_EQ(px[1], 64);
        EXPECT_EQ(px[2], 255);
    }
}

// Every commit of a colour row reads its base colour back from the swatch's 16-bit steps, and the
// next load sets it again: each step read back and set again is the same step, so a colour the
// user left alone moves once to its nearest step and then never again. Steps cut instead of
// rounded would walk half of them one step darker at each commit.
TEST_F(ChannelKindsTest, BaseColourReadBackAndSetAgainKeepsItsStep) {
    LumiMaterialChannelColor row(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    int moved = 0;
    // Goes through all 65536 steps, since a rounding fault may touch some steps and not others.
    for (int word = 0; word <= 65535; ++word) {
        const float v = static_cast<float>(word) / 65535.0f;
        row.setBaseColor(v, v, v);
        float rgba[4];
        row.baseColor(rgba);
        row.setBaseColor(rgba[0], rgba[1], rgba[2]);
        // Adds one for each step that did not come back as itself, which gives a single result at
        // the end instead of thousands of failures.
        moved += row.baseColorSwatch()->color().rgbRed() != word;
    }
    EXPECT_EQ(moved, 0);
}

TEST_F(ChannelKindsTest, KindControlsReportValueChanges) {
    LumiMaterialChannelColor colour(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    LumiMaterialChannelSingleSlider bump(vlRect(0, 0, 340, 45), &parent, 102, 45, true);
    LumiMaterialChannelDoubleSlider specular(vlRect(0, 0, 340, 56), &parent, 101, 56, false);
    LumiMaterialChannelSliderMenu sliderMenu(vlRect(0, 0, 340, 56), &parent, 110, 56, false);
    struct Case {
        LumiMaterialChannel* row;
        int32_t id;
        int32_t value;
        std::vector<int> reported;
    };
    // The expected lists keep their order. The colour controls send no announcement here, so the
    // row puts -12345 in front of the 2 itself. The sliders' -12345 goes up unchanged, and their
    // later value becomes a plain 2, so the change is not announced twice.
    const Case cases[] = {
        {&colour, 100, 0, {-12345, 2}},
        {&colour, 101, 0, {-12345, 2}},
        {&colour, 102, 0, {-12345, 2}},
        // The sliders announce their own changes; the row passes them on first.
        {&bump, 200, -12345, {-12345}},
        {&bump, 200, 0, {2}},
        {&specular, 300, 1, {2}},
        {&specular, 301, 0, {2}},
        {&sliderMenu, 401, 3, {2}},
        // Ids the kind does not have are taken and ignored.
        {&bump, 300, 0, {}},
    };
    for (const Case& c : cases) {
        send(*c.row, c.id, c.value);
        EXPECT_EQ(values(), c.reported) << c.id;
    }
    // Setting values and labels by program reports nothing.
    bump.setSliderLabel("Amount");
    bump.setSliderValue(30);
    // Narrowing the range pulls the present value in with it: 30 becomes 20, the new maximum.
    bump.setSliderRange(0, 20);
    EXPECT_DOUBLE_EQ(bump.sliderValue(), 20);
    EXPECT_STREQ(bump.slider()->name(), "Amount");
    specular.setSlider2Label("Sharpness");
    specular.setSlider2Value(12);
    EXPECT_DOUBLE_EQ(specular.slider2Value(), 12);
    EXPECT_TRUE(values().empty());
}

}  // namespace lumi_material_channel_kinds_test
