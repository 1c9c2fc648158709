/*
 * Drives a LumiShaderBlock through its child controls and checks the numbers its parent receives,
 * the state in block() and the pixels of the thumbnails. The fixture installs a counting bell,
 * fake dialogs and empty editor hooks as program-wide settings before a test and takes them out
 * again afterwards. A fake dialog or hook runs a lambda of the test while the control is still
 * inside the click, so the test can look at the control in mid-edit. Reports pile up in the parent
 * until values() drains them, so tests often call it after refresh() to start from an empty list.
 */
#include "app/controls/lumi_shader_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/controls/lumi_material_channel_dialogs.h"
#include "materials/shaders/shader_color.h"
#include "materials/shaders/shader_grid.h"
#include "materials/shaders/shader_layer_map.h"
#include "platform/cursor.h"
#include "render/images/raster_image.h"
#include "scene/node_transform.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_menu_slider.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/vl_picture.h"

namespace lumi_shader_block_test {

using Reports = std::vector<std::string>;

// Global because the bell object has no state of its own; SetUp zeroes it, so a count belongs to
// one test.
int beeps = 0;
// The bell's stand-in: counts.
class CountBeep : public plat::WarningSound {
  public:
    void beep() override { ++beeps; }
};
// The platform is handed the address of this object, so it has static storage and outlives the
// fixtures.
CountBeep countBeep;
// The sound that was installed before the test. TearDown puts it back so that later tests in the
// same program don't ring this counter.
plat::WarningSound* keptSound = nullptr;

// A transform dialog whose modal run is a script of the test.
class FakeTransformDialog : public LumiTransformEditor {
  public:
    // The window and command id are kept because a live edit is reported by sending that id back
    // to that window, while run() is still going on.
    FakeTransformDialog(vlWindow* to, int32_t commandId,
                        std::function<bool(FakeTransformDialog&)> run)
        : target(to), id(commandId), script(std::move(run)) {}
    // Copies the received scale out to the factory as well. The dialog belongs to whoever asked
    // for it, so a test can't count on reading the dialog itself once the click has returned.
    void setup(const NodeTransform& t) override {
        fields = t;
        if (given) *given = t.scale();
    }
    // Writes translation, rotation and scale only; whatever else the caller's transform holds
    // stays as it was.
    void applyTo(NodeTransform& t) const override {
        const Vector3 tr = fields.translate(), r = fields.rotate(), s = fields.scale();
        t.setTranslate(tr.x, tr.y, tr.z);
        t.setRotate(r.x, r.y, r.z);
        t.setScale(s.x, s.y, s.z);
    }
    bool autoApply() const override { return autoApplyOn; }
    void setAutoApply(bool on) override { autoApplyOn = on; }
    // Calling an empty std::function throws, so a dialog without a script answers false, the same
    // answer the scripts give for a cancel.
    bool run() override { return script ? script(*this) : false; }
    void position(int* x, int* y) const override {
        *x = 120;
        *y = 80;
    }
    // The dialog's user changes the scale and the live update goes out.
    void editScale(double x, double y) {
        // The fields change before the command goes out, because the control may read them back
        // while it handles the command. The z scale is set to 1 whatever it was before.
        fields.setScale(x, y, 1.0);
        target->sendCommand(id, 0, 22);
    }

    // Not owned. It must stay alive as long as a script can still send an edit.
    vlWindow* target;
    int32_t id;
    std::function<bool(FakeTransformDialog&)> script;
    NodeTransform fields;
    // Set by the factory to its own member, which outlives the dialog; setup() skips the copy
    // while it is null.
    Vector3* given = nullptr;
    bool autoApplyOn = false;
};

// Works like the transform dialog above, but with a single number. The control sets the value,
// runs the script, then can read the value back.
class FakeValueDialog : public LumiValueEditor {
  public:
    FakeValueDialog(vlWindow* to, int32_t commandId, std::function<bool(FakeValueDialog&)> run)
        : target(to), id(commandId), script(std::move(run)) {}
    void setValue(double v) override { current = v; }
    double value() const override { return current; }
    bool run() override { return script ? script(*this) : false; }
    void position(int* x, int* y) const override {
        *x = 33;
        *y = 44;
    }
    // Changes the value and sends the live command. A script that assigns current directly leaves
    // the command out, so the new number can reach the control only when the dialog is accepted.
    void edit(double v) {
        current = v;
        target->sendCommand(id, 0, 22);
    }
    vlWindow* target;
    int32_t id;
    std::function<bool(FakeValueDialog&)> script;
    // Lies outside the range of 0 to 10 that the blur test expects, so a dialog that was never
    // given a value can't pass for one that was.
    double current = -1;
};

// Hands out the fakes and records what the control asked for. A script is copied into the dialog
// when it is made, so a test has to set it before the click that opens the dialog.
class FakeDialogs : public LumiMaterialChannelDialogs {
  public:
    std::unique_ptr<LumiTransformEditor> makeTransformDialog(const vlRect& bounds,
                                                             const char* title, vlWindow* target,
                                                             int32_t commandId) override {
        // Rectangles are collected rather than overwritten. A later opening can then be compared
        // with the position that an earlier dialog reported.
        transformRects.push_back(bounds);
        transformTitle = title;
        auto d = std::make_unique<FakeTransformDialog>(target, commandId, transformScript);
        d->given = &given;
        return d;
    }
    std::unique_ptr<LumiValueEditor> makeValueDialog(const vlRect& bounds, vlWindow*,
                                                     const char* title, const char* label,
                                                     double minimum, double maximum,
                                                     vlWindow* target, int32_t commandId) override {
        valueRects.push_back(bounds);
        // std::to_string prints a double with six decimals, so a range of 0 to 10 is recorded as
        // "0.000000|10.000000".
        valueText = std::string(title) + "|" + label + "|" + std::to_string(minimum) + "|" +
                    std::to_string(maximum);
        return std::make_unique<FakeValueDialog>(target, commandId, blurScript);
    }
    std::vector<int> layerMapIds() const override { return layerMaps; }

    std::function<bool(FakeTransformDialog&)> transformScript;
    std::function<bool(FakeValueDialog&)> blurScript;
    std::vector<vlRect> transformRects, valueRects;
    std::string transformTitle, valueText;
    // Starts at -1, which no case expects, so a setup() that didn't happen shows up as a mismatch.
    Vector3 given{-1, -1, -1};
    std::vector<int> layerMaps;
};

// Returns a bare pointer from new. The tests pass it to a setter of ShaderBlock and don't delete
// it, so they rely on the block as its owner.
ShaderColor* colour(float r, float g, float b, float a = 1.0f) {
    auto* s = new ShaderColor();
    s->setColor(r, g, b, a);
    return s;
}

class ShaderBlockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        plat::resetInputState();
        beeps = 0;
        // Must be read before the counting bell is installed. The other way round it would hold
        // the counter's own address and TearDown would restore nothing.
        keptSound = plat::warningSound();
        plat::setWarningSound(&countBeep);
        setMaterialChannelDialogs(&dialogs);
        shaderEditorHooks() = ShaderEditorHooks{};
    }
    void TearDown() override {
        // The dialogs are a member of the fixture, so the global pointer is cleared before the
        // fixture is destroyed and can't be left dangling.
        setMaterialChannelDialogs(nullptr);
        plat::setWarningSound(keptSound);
        // Hooks set by a test capture its local variables by reference. Those are gone by now, so
        // the lambdas must not stay reachable.
        shaderEditorHooks() = ShaderEditorHooks{};
    }
    // The reports the parent received since the last call, values only.
    std::vector<int> values() {
        std::vector<int> out;
        // A report reads "id=value", so "100007=10" gives 10. The list is cleared afterwards, and
        // the next call returns only what has arrived since.
        for (const std::string& r : parent.reports)
            out.push_back(std::stoi(r.substr(r.find('=') + 1)));
        parent.reports.clear();
        return out;
    }
    // Calls the handlers of the child directly, so finding the window under the mouse plays no
    // part. Both halves are sent, the press first.
    void click(vlWindow* w) {
        vlEvent e = mouseAt(w, 2, 2);
        w->onMouseDown(e);
        w->onMouseUp(e);
    }
    static vlRect rectOf(vlWindow* w) {
        vlRect r;
        w->bounds(&r);
        return r;
    }
    static std::vector<uint8_t> rgbAt(const vlPictureFrame* f, int x, int y) {
        // Four bytes a pixel, rows stored without padding. In a picture 36 wide, pixel (10, 10)
        // starts at byte (10 x 36 + 10) x 4 = 1480. The fourth byte is left out of the result, and
        // the coordinates are not range-checked.
        const uint8_t* p = f->picture()->pixels() + (y * f->picture()->width() + x) * 4;
        return {p[0], p[1], p[2]};
    }

    FakeDialogs dialogs;
    ReportingParent parent{vlRect(0, 0, 500, 300)};
};

TEST_F(ShaderBlockTest, ChildrenSitAtTheirPlacesWithTheirIds) {
    // The block sits at (33, 45) in its parent while the expected places start near zero. That
    // shows the children's bounds are measured from the block's own corner.
    LumiShaderBlock b(vlRect(33, 45, 353, 125), &parent, 100000, false);
    struct Case {
        vlWindow* child;
        int32_t id;
        vlRect place;
    };
    const Case cases[] = {
        {b.layerThumbnail(), 9, vlRect(5, 5, 41, 37)},
        {b.onOffBox(), 10, vlRect(42, 1, 60, 19)},
        {b.blendControl(), 11, vlRect(102, 6, 202, 30)},
        {b.button(14), 14, vlRect(298, 5, 313, 20)},
        {b.button(13), 13, vlRect(283, 5, 298, 20)},
        {b.button(12), 12, vlRect(268, 5, 283, 20)},
        {b.rgbThumbnail(), 15, vlRect(53, 44, 89, 76)},
        {b.button(16), 16, vlRect(91, 44, 105, 58)},
        {b.button(17), 17, vlRect(105, 44, 119, 58)},
        {b.button(18), 18, vlRect(119, 44, 133, 58)},
        {b.button(19), 19, vlRect(133, 44, 147, 58)},
        {b.button(20), 20, vlRect(147, 44, 161, 58)},
        {b.typeMenu(false), 21, vlRect(91, 59, 161, 76)},
        {b.alphaThumbnail(), 22, vlRect(195, 44, 231, 76)},
        {b.button(23), 23, vlRect(233, 44, 247, 58)},
        {b.button(24), 24, vlRect(247, 44, 261, 58)},
        {b.button(25), 25, vlRect(261, 44, 275, 58)},
        {b.button(26), 26, vlRect(275, 44, 289, 58)},
        {b.button(27), 27, vlRect(289, 44, 303, 58)},
        {b.typeMenu(true), 28, vlRect(233, 59, 303, 76)},
    };
    for (const Case& c : cases) {
        // Asserted rather than expected, since the next lines dereference the child.
        ASSERT_NE(c.child, nullptr) << c.id;
        EXPECT_EQ(c.child->commandId(), c.id);
        EXPECT_TRUE(rectOf(c.child).equals(c.place)) << c.id;
    }
    // The same size as the thumbnail frames: 41 - 5 = 36 wide and 37 - 5 = 32 high.
    EXPECT_EQ(b.thumbnailImage().width(), 36);
    EXPECT_EQ(b.thumbnailImage().height(), 32);
    // rfind with position 0 is a test for a prefix, so the rest of the tooltip may change without
    // breaking this.
    EXPECT_EQ(
        std::string(b.layerThumbnail()->tooltipText()).rfind("Click to select the Shader Block", 0),
        0u);
}

TEST_F(ShaderBlockTest, MenusListBlendModesShaderTypesAndLayerMaps) {
    // One id below 1000 and two from 1000 up, because the menu names them differently: 3 becomes
    // "Layer Map 3", while 1000 is "Flag Image" and 1500 plain "Layer Map". The menu id is the
    // layer map id plus 7, so 3 is 10, 1000 is 1007 and 1500 is 1507.
    dialogs.layerMaps = {3, 1000, 1500};
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
    // Flattens a menu into "text:id," pairs, so one comparison fixes the order, the wording and
    // the ids together.
    auto items = [](vlMenu* m) {
        std::string s;
        for (int i = 0; i < m->itemCount(); ++i) {
            std::string t;
            m->textAt(i, &t);
            bool found = false;
            s += t + ":" + std::to_string(m->idOfText(t.c_str(), &found)) + ",";
        }
        return s;
    };
    EXPECT_EQ(items(b.blendControl()->menu()),
              "Normal:1,Screen:2,Multiply:3,Overlay:4,Soft Light:5,Add:6,Magic Glue 1:7,"
              "Magic Glue 2:8,Magic Glue 3:9,");
    for (bool alpha : {false, true}) {
        vlMenu* m = b.typeMenu(alpha);
        // The list below names ten of the twelve entries; the count covers the other two.
        ASSERT_EQ(m->itemCount(), 12);
        const std::pair<const char*, int> expected[] = {
            {"None", 1},          {"Color", 2},          {"Image", 3}, {"Gradient", 4},
            {"Cloudy Noise", 5},  {"Cellular Noise", 6}, {"Grid", 7},  {"Layer Map 3", 10},
            {"Flag Image", 1007}, {"Layer Map", 1507}};
        for (const auto& [text, id] : expected) {
            const int index = m->indexOfId(id);
            // Stops here when the id is missing, before the index is used to fetch a text.
            ASSERT_GE(index, 0) << text;
            std::string t;
            m->textAt(index, &t);
            EXPECT_EQ(t, text);
        }
    }
}

TEST_F(ShaderBlockTest, EmptyLayerShowsNoneAndWhiteThumbnails) {
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
    b.refresh(ShaderBlock(), false);
    for (bool alpha : {false, true}) {
        EXPECT_EQ(b.typeMenu(alpha)->shownText(), "None");
        EXPECT_EQ(b.typeMenu(alpha)->selectedId(nullptr), 1);
    }
    // The first pixel, the last pixel of a 36 x 32 picture and one inside, so a fill that stops
    // short of an edge is noticed.
    for (const vlPictureFrame* f : {b.rgbThumbnail(), b.alphaThumbnail(), b.layerThumbnail()})
        for (auto [x, y] : {std::pair{0, 0}, {35, 31}, {17, 9}})
            EXPECT_EQ(rgbAt(f, x, y), (std::vector<uint8_t>{255, 255, 255}));
    float px[4];
    b.thumbnailImage().getPixel(20, 20, px);
    EXPECT_FLOAT_EQ(px[0], 1.0f);
    EXPECT_FLOAT_EQ(px[3], 1.0f);
    EXPECT_FALSE(b.thumbnailImage().hasTransparentPixels());
}

TEST_F(ShaderBlockTest, ThumbnailsRoundToTheNearestByteAndMaskTheLayer) {
    struct Case {
        float rgb[3];
        float alpha;  // the alpha shader's grey
        bool greyscale, rgbInverted, alphaInverted;
        uint8_t rgbThumb[3];
        uint8_t alphaThumb;
        uint8_t layer[3];
    };
    // The columns follow the struct: inputs first, then the expected bytes of the RGB, alpha and
    // layer thumbnails.
    const Case cases[] = {
        // 0.5 x 255 = 127.5 is 128, not 127.
        {{0.5f, 0.25f, 1.0f}, 1.0f, false, false, false, {128, 64, 255}, 255, {128, 64, 255}},
        // The colour negative; the layer masked by the alpha thumbnail's byte.
        {{0.5f, 0.25f, 1.0f}, 0.5f, false, true, false, {128, 191, 0}, 128, {64, 96, 0}},
        // Greyscale inverted: 1 - r in all four, so the colour is premultiplied by it too;
        // the colour negative keeps alpha 1.
        {{0.25f, 0.25f, 0.25f}, 1.0f, true, true, false, {143, 143, 143}, 255, {143, 143, 143}},
        {{0.25f, 0.25f, 0.25f}, 1.0f, false, true, false, {191, 191, 191}, 255, {191, 191, 191}},
        // An inverted alpha of 0.25 is 0.75 in all four, premultiplied: 0.5625.
        {{1.0f, 1.0f, 1.0f}, 0.25f, false, false, true, {255, 255, 255}, 143, {143, 143, 143}},
    };
    for (const Case& c : cases) {
        LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, c.greyscale);
        ShaderBlock layer;
        layer.setRgbShader(colour(c.rgb[0], c.rgb[1], c.rgb[2]));
        layer.setAlphaShader(colour(c.alpha, c.alpha, c.alpha));
        layer.rgbInverted = c.rgbInverted;
        layer.alphaInverted = c.alphaInverted;
        b.refresh(layer, c.greyscale);
        EXPECT_EQ(rgbAt(b.rgbThumbnail(), 10, 10),
                  (std::vector<uint8_t>{c.rgbThumb[0], c.rgbThumb[1], c.rgbThumb[2]}));
        EXPECT_EQ(rgbAt(b.alphaThumbnail(), 10, 10)[0], c.alphaThumb);
        // A layer byte is the colour byte times the alpha byte over 255, rounded. In the second
        // case 191 x 128 / 255 = 95.9 gives 96, and 128 x 128 / 255 = 64.3 gives 64.
        EXPECT_EQ(rgbAt(b.layerThumbnail(), 10, 10),
                  (std::vector<uint8_t>{c.layer[0], c.layer[1], c.layer[2]}));
        float px[4];
        b.thumbnailImage().getPixel(10, 10, px);
        // The image holds floats, yet they match the rounded bytes: 128 / 255 = 0.50196 is
        // expected, not 0.5. The tolerance is tight enough to tell the two apart.
        EXPECT_NEAR(px[0], c.layer[0] / 255.0f, 1e-6);
        EXPECT_NEAR(px[3], c.alphaThumb / 255.0f, 1e-6);
        // Opaque only when the alpha byte is exactly 255.
        EXPECT_EQ(b.thumbnailImage().hasTransparentPixels(), c.alphaThumb < 255);
    }
}

TEST_F(ShaderBlockTest, AlphaFromLuminanceWithoutAnAlphaShader) {
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
    // Set on the control's own block before refresh(), and opposite to the layer's value, so the
    // check below can tell which of the two survived.
    b.block().useLumForAlpha = true;
    ShaderBlock layer;
    layer.useLumForAlpha = false;  // the control keeps its own
    layer.setRgbShader(colour(1.0f, 0.0f, 0.0f));
    b.refresh(layer, false);
    EXPECT_TRUE(b.block().useLumForAlpha);
    // 0.37333 of red: 95.2 is 95.
    EXPECT_EQ(rgbAt(b.alphaThumbnail(), 3, 3), (std::vector<uint8_t>{95, 95, 95}));
    b.block().useLumForAlpha = false;
    // The control is refreshed from its own block, so refresh() has to cope with a source that is
    // also its destination. With the luminance flag off, the alpha thumbnail is white wherever the
    // colour covers.
    b.refresh(b.block(), false);
    EXPECT_EQ(rgbAt(b.alphaThumbnail(), 3, 3), (std::vector<uint8_t>{255, 255, 255}));
}

TEST_F(ShaderBlockTest, SamplePointsWrapByTheirFractionAndRejectNonFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double u, v;
        bool repeat;
        bool inside;
        double wu, wv;
    };
    // Only values outside 0 to 1 are wrapped, so 1.0 stays 1.0 instead of becoming 0. The fraction
    // is taken downwards: -3.75 lies 0.25 above -4 and gives 0.25. A double as large as 1e300 has
    // no fraction left and gives 0. Infinities and NaN are refused with repeat on or off.
    const Case cases[] = {
        {0.0, 1.0, false, true, 0.0, 1.0},     {1.0, 0.0, true, true, 1.0, 0.0},
        {-0.5, 1.5, false, false, 0, 0},       {-0.5, 1.5, true, true, 0.5, 0.5},
        {2.25, -3.75, true, true, 0.25, 0.25}, {1e300, 0.5, true, true, 0.0, 0.5},
        {nan, 0.5, true, false, 0, 0},         {0.5, inf, true, false, 0, 0},
        {-inf, 0.5, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Copies, because the function rewrites its first two arguments in place.
        double u = c.u, v = c.v;
        EXPECT_EQ(thumbnailSamplePoint(u, v, c.repeat), c.inside) << c.u << "," << c.v;
        // The coordinates after a refusal are left unchecked; the zeros in those rows are only
        // fillers.
        if (!c.inside) continue;
        EXPECT_DOUBLE_EQ(u, c.wu) << c.u;
        EXPECT_DOUBLE_EQ(v, c.wv) << c.v;
        EXPECT_TRUE(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0);
    }
}

TEST_F(ShaderBlockTest, ScaledDownTextureIsTransparentOutsideWithoutRepeat) {
    for (bool repeat : {false, true}) {
        LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
        ShaderBlock layer;
        ShaderColor* red = colour(1.0f, 0.0f, 0.0f);
        NodeTransform t;
        // A stored scale of 2 makes the texture smaller, not larger. The corner pixel then falls
        // outside it while (18, 16), the middle of the 36 x 32 thumbnail, stays inside.
        t.setScale(2.0, 2.0, 1.0);
        red->setTransform(t);
        layer.setRgbShader(red);
        layer.rgbRepeat = repeat;
        b.refresh(layer, false);
        const std::vector<uint8_t> corner = rgbAt(b.rgbThumbnail(), 0, 0);
        const std::vector<uint8_t> middle = rgbAt(b.rgbThumbnail(), 18, 16);
        EXPECT_EQ(middle, (std::vector<uint8_t>{255, 0, 0}));
        // A transparent pixel reads as black here, since rgbAt() drops the fourth byte. The alpha
        // thumbnail below tells it from a black that is really drawn.
        const std::vector<uint8_t> wanted =
            repeat ? std::vector<uint8_t>{255, 0, 0} : std::vector<uint8_t>{0, 0, 0};
        EXPECT_EQ(corner, wanted) << repeat;
        // Without an alpha shader the alpha thumbnail shows where the RGB shader covers.
        EXPECT_EQ(rgbAt(b.alphaThumbnail(), 0, 0)[0], repeat ? 255 : 0);
    }
    // A broken transform (not a number) draws a transparent thumbnail instead of hanging.
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
    ShaderBlock layer;
    ShaderColor* red = colour(1.0f, 0.0f, 0.0f);
    NodeTransform t;
    t.setScale(std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0);
    red->setTransform(t);
    layer.setRgbShader(red);
    b.refresh(layer, false);
    EXPECT_EQ(rgbAt(b.rgbThumbnail(), 18, 16), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(ShaderBlockTest, ChildReportsReachTheParentInOrder) {
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100007, false);
    b.refresh(ShaderBlock(), false);
    // Throws away what the refresh may have reported, so the first case sees only its own click.
    values();
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<int> reported;
    };
    // The rows share one control and run in this order, so their effects add up and are checked
    // together after the loop. A click that changes a setting announces it with -12345 before the
    // child's id; delete and move send their id alone.
    const Case cases[] = {
        // The box's own -12345 is passed on before the control's own.
        {"on/off", [&] { click(b.onOffBox()); }, {-12345, -12345, 10}},
        {"invert", [&] { click(b.button(19)); }, {-12345, 19}},
        {"alpha repeat", [&] { click(b.button(27)); }, {-12345, 27}},
        {"delete", [&] { click(b.button(14)); }, {14}},
        {"move up", [&] { click(b.button(12)); }, {12}},
        // A click selects: about to (7), then selected (8).
        {"layer thumbnail",
         [&] {
             vlEvent e;
             b.layerThumbnail()->onMouseUp(e);
         },
         {7, 8}},
        // Without a shader the transform and blur buttons beep and still report.
        {"transform, no shader", [&] { click(b.button(17)); }, {17}},
        {"blur, no shader", [&] { click(b.button(25)); }, {25}},
        // Settings without a shader: the change is announced, then nothing.
        {"settings, no shader", [&] { click(b.button(16)); }, {-12345}},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(values(), c.reported) << c.what;
    }
    // One beep for transform and one for blur. Settings on an empty slot stays silent.
    EXPECT_EQ(beeps, 2);
    // The clicks flipped these from their starting values: active and alphaRepeat were on,
    // rgbInverted was off.
    EXPECT_FALSE(b.block().active);
    EXPECT_TRUE(b.block().rgbInverted);
    EXPECT_FALSE(b.block().alphaRepeat);
    EXPECT_TRUE(b.button(19)->isDown());
    EXPECT_FALSE(b.button(27)->isDown());
    for (const std::string& r : parent.reports)
        EXPECT_EQ(r.substr(0, 7), "100007=");
}

TEST_F(ShaderBlockTest, DoubleClickOnTheLayerThumbnailReportsNine) {
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
    vlEvent e = mouseAt(b.layerThumbnail(), 3, 3);
    b.layerThumbnail()->onDoubleClick(e);
    EXPECT_EQ(values(), (std::vector<int>{9, 7, 8}));
    // The selection is the control's own block, compared by address, and not a copy of it.
    EXPECT_EQ(b.selectedBlock(), &b.block());
    b.clearSelection();
    EXPECT_EQ(b.selectedBlock(), nullptr);
    // Dropping the selection reports nothing, while selecting from code below sends the same 7 and
    // 8 as a click.
    EXPECT_TRUE(values().empty());
    b.selectThumbnail();
    EXPECT_EQ(values(), (std::vector<int>{7, 8}));
}

TEST_F(ShaderBlockTest, BlendModeAnnouncesAChangeOnlyWhenTheModeChanges) {
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
    b.refresh(ShaderBlock(), false);
    values();
    vlMenuSlider* blend = b.blendControl();
    // The same mode again: no -12345 of the control's own.
    blend->menu()->selectId(1);
    blend->sendCommand(vlMenuSlider::kMenuId, 1, 22);
    EXPECT_EQ(values(), (std::vector<int>{11}));
    blend->menu()->selectId(3);
    // selectId() only moves the menu's choice; this command is what tells the control about it.
    // The announcement has to come first, so that the parent hears of the change before the new
    // mode is reported.
    blend->sendCommand(vlMenuSlider::kMenuId, 3, 22);
    EXPECT_EQ(values(), (std::vector<int>{-12345, 11}));
    EXPECT_EQ(b.block().blendingStyle, 3);
    // The slider's own -12345 passes through; its change alone brings none of the control's.
    blend->setValue(40, false);
    // Sends the start of the change and then the change itself, the order the control has to pass
    // on.
    blend->sendCommand(vlMenuSlider::kBottomSliderId, vlControl::kChangeBegins, 22);
    blend->sendCommand(vlMenuSlider::kBottomSliderId, 0, 22);
    EXPECT_EQ(values(), (std::vector<int>{-12345, 11}));
    // The slider counts in hundredths, so 40 is stored as 0.4.
    EXPECT_DOUBLE_EQ(b.block().blendingAmount, 0.4);
}

TEST_F(ShaderBlockTest, TypeMenuMakesShadersAndOpensTheirEditor) {
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
    b.refresh(ShaderBlock(), false);
    values();
    std::vector<std::string> opened;
    // A marker that is only compared, never dereferenced. Since it isn't null, finding null later
    // proves that the hook ran and saw an empty slot.
    const Shader* slotDuringEditor = reinterpret_cast<const Shader*>(1);
    shaderEditorHooks().pickColor = [&](uint8_t rgb[3], uint8_t[16][3]) {
        // Notes the red value the editor was opened with, which shows later whether a second
        // opening began from the current colour.
        opened.push_back("colour " + std::to_string(rgb[0]));
        slotDuringEditor = b.block().rgbShader();
        // The colour is edited in place, and the accepted result makes the control take it.
        rgb[0] = 255;
        rgb[1] = rgb[2] = 0;
        return EditorResult::accepted;
    };
    vlMenu* rgbMenu = b.typeMenu(false);
    rgbMenu->selectId(2);
    rgbMenu->notifyParent(2, 22);
    ASSERT_NE(b.block().rgbShader(), nullptr);
    EXPECT_EQ(b.block().rgbShader()->kind(), Shader::kColor);
    // The editor ran before the new shader took the slot.
    EXPECT_EQ(slotDuringEditor, nullptr);
    EXPECT_EQ(values(), (std::vector<int>{-12345, 21}));
    EXPECT_EQ(rgbMenu->shownText(), "Color");
    // The thumbnail's tooltip is the shader's.
    EXPECT_EQ(std::string(b.rgbThumbnail()->tooltipText()),
              "Double-click to open the Color Picker");
    EXPECT_EQ(rgbAt(b.rgbThumbnail(), 5, 5), (std::vector<uint8_t>{255, 0, 0}));
    // The same type again starts from the current settings (the editor is given red).
    rgbMenu->notifyParent(2, 22);
    // Asserted, because the next line reads the second entry.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "colour 255");
    // The first opening began from a new shader's own colour, whose red is not 255.
    EXPECT_NE(opened[0], "colour 255");
    // "None" removes the shader and opens nothing.
    rgbMenu->notifyParent(1, 22);
    EXPECT_EQ(b.block().rgbShader(), nullptr);
    EXPECT_EQ(opened.size(), 2u);
    // selectId() was not called this time, so the text comes from the control's handling of the
    // notification.
    EXPECT_EQ(rgbMenu->shownText(), "None");
    EXPECT_STREQ(b.rgbThumbnail()->tooltipText(), "");
    // A layer map has no editor and copies nothing.
    b.typeMenu(true)->notifyParent(1007, 22);
    const auto* layerMap = dynamic_cast<const ShaderLayerMap*>(b.block().alphaShader());
    ASSERT_NE(layerMap, nullptr);
    // The index is the menu id less 7: 1007 - 7 = 1000. The fixture supplied no layer map ids
    // here, so the number is worked out from the id and not looked up in that list.
    EXPECT_EQ(layerMap->layerIndex(), 1000);
}

TEST_F(ShaderBlockTest, ShaderEditorLiveUpdatesAndThumbnailDoubleClick) {
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
    ShaderBlock layer;
    // One shader with an editor dialog and one without, to take both paths through the settings
    // buttons.
    layer.setRgbShader(new ShaderGrid());
    layer.setAlphaShader(new ShaderLayerMap());
    b.refresh(layer, false);
    values();
    std::vector<int> commandIds;
    shaderEditorHooks().shaderDialog = [&](ShaderDialogRequest& r) {
        commandIds.push_back(r.commandId);
        EXPECT_EQ(r.owner, &b);
        // Sends a live update while the dialog is still open, before the result is returned. It
        // reaches the parent as the first 16.
        r.owner->sendCommand(r.commandId, 0, 22);
        return EditorResult::accepted;
    };
    click(b.button(16));
    // The announcement, then 16 for the live update, then 16 again when the dialog is accepted.
    // After the double-click below, the closing report is 15, the thumbnail's id, in place of the
    // second 16.
    EXPECT_EQ(values(), (std::vector<int>{-12345, 16, 16}));
    // The double-click on the RGB thumbnail: opens the editor, then the frame's selection.
    vlEvent e = mouseAt(b.rgbThumbnail(), 3, 3);
    b.rgbThumbnail()->onDoubleClick(e);
    EXPECT_EQ(values(), (std::vector<int>{-12345, 16, 15, 7, 8}));
    EXPECT_EQ(commandIds, (std::vector<int>{5, 5}));
    EXPECT_EQ(b.selectedShader(), b.block().rgbShader());
    EXPECT_TRUE(b.hasShaderSelection());
    // The alpha layer map has no editor: a beep and nothing further.
    click(b.button(23));
    EXPECT_EQ(values(), (std::vector<int>{-12345}));
    EXPECT_EQ(beeps, 1);
    // A paste replaces the selected slot's shader by a copy.
    ShaderColor blue;
    blue.setColor(0, 0, 1, 1);
    EXPECT_TRUE(b.pasteShader(blue));
    ASSERT_NE(b.block().rgbShader(), nullptr);
    EXPECT_EQ(b.block().rgbShader()->kind(), Shader::kColor);
    // The slot must hold a copy: blue is a local variable and dies with the test.
    EXPECT_NE(b.block().rgbShader(), &blue);
    b.clearSelection();
    // Without a selection there is no slot to paste into, so the call is refused.
    EXPECT_FALSE(b.pasteShader(blue));
    EXPECT_EQ(b.selectedShader(), nullptr);
}

TEST_F(ShaderBlockTest, TransformDialogShowsAndStoresTheStoredScale) {
    // stored is the scale in the shader, shown what the dialog must be given, and result the scale
    // in the shader once the dialog has closed.
    struct Case {
        const char* what;
        Vector3 stored;
        Vector3 shown;
        std::function<bool(FakeTransformDialog&)> script;
        Vector3 result;
        std::vector<int> reported;
    };
    // The dialog shows the reciprocal of the stored scale: 0.5 appears as 2, and an entry of 5 is
    // stored as 1 / 5 = 0.2. Zero has no reciprocal and passes through both ways unchanged. In the
    // reports, 16 is the live update and 17 the closing of the dialog, which is sent after a
    // cancel too.
    const Case cases[] = {
        // OK with nothing changed gives back the stored scale, not its reciprocal.
        {"ok unchanged",
         {0.5, 0.25, 1},
         {2, 4, 1},
         [](FakeTransformDialog&) { return true; },
         {0.5, 0.25, 1},
         {-12345, 17}},
        // A zero component is shown and kept as 0.
        {"zero",
         {0, 0.5, 1},
         {0, 2, 1},
         [](FakeTransformDialog&) { return true; },
         {0, 0.5, 1},
         {-12345, 17}},
        {"edited",
         {0.5, 0.5, 1},
         {2, 2, 1},
         [](FakeTransformDialog& d) {
             d.editScale(4, 5);
             return true;
         },
         {0.25, 0.2, 1},
         {-12345, 16, 17}},
        // Live changes are undone by a cancel.
        {"cancelled",
         {0.5, 0.5, 1},
         {2, 2, 1},
         [](FakeTransformDialog& d) {
             d.editScale(8, 8);
             return false;
         },
         {0.5, 0.5, 1},
         {-12345, 16, 17}},
    };
    // Every case builds a new control, but the dialogs belong to the fixture. The last rectangle
    // checked after the loop therefore shows that the dialog position outlives the control that
    // opened it.
    for (const Case& c : cases) {
        LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
        ShaderBlock layer;
        ShaderColor* s = colour(1, 0, 0);
        NodeTransform t;
        t.setScale(c.stored.x, c.stored.y, c.stored.z);
        s->setTransform(t);
        layer.setRgbShader(s);
        b.refresh(layer, false);
        values();
        std::vector<Vector3> live;
        dialogs.transformScript = [&](FakeTransformDialog& d) {
            // The control exposes the dialog only while it is running; after the click the pointer
            // must be null again.
            EXPECT_EQ(b.transformDialog(), &d);
            const bool ok = c.script(d);
            // Read after the script but before the control learns the answer, so it catches the
            // effect of the live update alone. In the cancelled case this is 1 / 8 = 0.125, and
            // the control then goes back to 0.5.
            live.push_back(b.block().rgbShader()->transform().scale());
            return ok;
        };
        click(b.button(17));
        EXPECT_EQ(values(), c.reported) << c.what;
        EXPECT_DOUBLE_EQ(dialogs.given.x, c.shown.x) << c.what;
        EXPECT_DOUBLE_EQ(dialogs.given.y, c.shown.y) << c.what;
        const Vector3 after = b.block().rgbShader()->transform().scale();
        EXPECT_DOUBLE_EQ(after.x, c.result.x) << c.what;
        EXPECT_DOUBLE_EQ(after.y, c.result.y) << c.what;
        EXPECT_EQ(b.transformDialog(), nullptr);
        // A live update reaches the shader already inverted back.
        if (std::string(c.what) == "edited") {
            EXPECT_DOUBLE_EQ(live[0].x, 0.25);
        }
    }
    EXPECT_EQ(dialogs.transformTitle, "Transform");
    // The dialog opens where it was last closed, 300 x 190.
    const vlRect& last = dialogs.transformRects.back();
    EXPECT_TRUE(last.equals(vlRect(120, 80, 420, 270)));
}

TEST_F(ShaderBlockTest, BlurDialogKeepsTheValueItWasGivenOnCancel) {
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
    ShaderBlock layer;
    layer.setAlphaShader(colour(1, 1, 1));
    layer.setAlphaBlur(2.0);
    b.refresh(layer, false);
    values();
    double during = -1;
    // Checks the starting value, sends a live edit and cancels. The 6.0 must reach the block
    // during the run and be gone afterwards.
    dialogs.blurScript = [&](FakeValueDialog& d) {
        EXPECT_DOUBLE_EQ(d.value(), 2.0);
        d.edit(6.0);
        during = b.block().alphaBlur();
        return false;
    };
    click(b.button(25));
    EXPECT_DOUBLE_EQ(during, 6.0);
    EXPECT_DOUBLE_EQ(b.block().alphaBlur(), 2.0);
    // 23 is the live update, and 25 the button's own report, sent although the dialog was
    // cancelled.
    EXPECT_EQ(values(), (std::vector<int>{-12345, 23, 25}));
    EXPECT_EQ(dialogs.valueText, "Shader Blur|Blur Amount|0.000000|10.000000");
    dialogs.blurScript = [&](FakeValueDialog& d) {
        // No live command is sent here, so 7.5 can get into the block only by being read from the
        // accepted dialog.
        d.current = 7.5;
        return true;
    };
    click(b.button(25));
    EXPECT_DOUBLE_EQ(b.block().alphaBlur(), 7.5);
    // The first dialog reported (33, 44), and the second opens there at 300 x 190: 33 + 300 = 333
    // and 44 + 190 = 234.
    EXPECT_TRUE(dialogs.valueRects.back().equals(vlRect(33, 44, 333, 234)));
    EXPECT_EQ(b.blurDialog(), nullptr);
}

TEST_F(ShaderBlockTest, WithoutDialogWindowsButtonsChangeNothing) {
    // Undoes the fixture's setup for this test. The slot has a shader, so the clicks get past the
    // empty-slot case and meet the absence of dialogs instead.
    setMaterialChannelDialogs(nullptr);
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
    ShaderBlock layer;
    ShaderColor* s = colour(1, 0, 0);
    NodeTransform t;
    t.setScale(0.5, 0.5, 1);
    s->setTransform(t);
    layer.setRgbShader(s);
    layer.setRgbBlur(3.0);
    b.refresh(layer, false);
    click(b.button(17));
    click(b.button(18));
    // 0.5 rather than 2 shows that the reciprocal made for display was not left behind in the
    // shader.
    EXPECT_DOUBLE_EQ(b.block().rgbShader()->transform().scale().x, 0.5);
    EXPECT_DOUBLE_EQ(b.block().rgbBlur(), 3.0);
}

TEST_F(ShaderBlockTest, DrawsItsFrameAndStrips) {
    LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
    b.refresh(ShaderBlock(), false);
    plat::Surface* s = paintedSurface(&b);
    ASSERT_NE(s, nullptr);
    // The areas are grey, so the red channel is enough.
    auto grey = [&](int x, int y) { return static_cast<int>(s->pixel(x, y).r); };
    // 50 % of 255 is 127.5. The tolerance of 2 leaves room for rounding but still separates 128,
    // 153 and 179.
    EXPECT_NEAR(grey(10, 60), 128, 2);   // the left strip, 50 %
    EXPECT_NEAR(grey(300, 30), 179, 2);  // the header band, 70 %
    EXPECT_NEAR(grey(0, 20), 153, 2);    // the outline, 60 %
    EXPECT_NEAR(grey(200, 40), 153, 2);
}

}  // namespace lumi_shader_block_test
