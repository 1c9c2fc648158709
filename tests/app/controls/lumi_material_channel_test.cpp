/*
 * Checks the material channel row that the special kinds build on: its header, its list of layer
 * blocks, the thumbnail composed from them and the tree drawn beside them. Tests press buttons
 * through click or send a block's report by hand, then compare the row's state with the numbers
 * that reached the ReportingParent. Layers travel from a MaterialChannel into the row by
 * loadFromChannel and back by writeBlocksTo, and the row works on copies in between. The warning
 * sound and the shader editor's hooks are program-wide, so SetUp replaces them and TearDown puts
 * them back.
 */
#include "app/controls/lumi_material_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/lumi_material_channel_bitmaps.h"
#include "app/controls/lumi_material_channel_dialogs.h"
#include "app/controls/lumi_material_channel_transparency.h"
#include "app/controls/lumi_shader_block.h"
#include "materials/material_channel_bump.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_reflectivity.h"
#include "materials/shaders/shader_color.h"
#include "platform/cursor.h"
#include "render/images/raster_image.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace lumi_material_channel_test {

// A running total within one test: SetUp sets it to 0 and a reading does not. The expected counts
// in a table of cases therefore add up.
int beeps = 0;
// The bell's stand-in: counts.
class CountBeep : public plat::WarningSound {
  public:
    void beep() override { ++beeps; }
};
CountBeep countBeep;
// Holds the program's own sound while countBeep is in place, so that TearDown can restore it.
plat::WarningSound* keptSound = nullptr;

// The caller owns the returned layer: fill deletes the ones it is given, and the paste test puts
// them into unique_ptr.
ShaderBlock* colourLayer(float r, float g, float b) {
    auto* layer = new ShaderBlock();
    auto* s = new ShaderColor();
    s->setColor(r, g, b, 1.0f);
    layer->setRgbShader(s);
    return layer;
}

// The connector picture's height, which puts the tree's top.
int pictureForResourceHeight() {
    // The pictures are installed before the lookup, because its result is used at once without a
    // check for null.
    installMaterialChannelBitmaps();
    return pictureForResource(20648)->height();
}

class MaterialChannelRowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        plat::resetInputState();
        beeps = 0;
        keptSound = plat::warningSound();
        plat::setWarningSound(&countBeep);
        shaderEditorHooks() = ShaderEditorHooks{};
    }
    void TearDown() override {
        plat::setWarningSound(keptSound);
        // A test may leave a hook that captures its local variables by reference. Clearing the
        // hooks here keeps later tests from calling into variables that no longer exist.
        shaderEditorHooks() = ShaderEditorHooks{};
    }
    // Reduces reports such as "104=9" to 9 and empties the list, so each call returns what came in
    // since the last one.
    std::vector<int> values() {
        std::vector<int> out;
        for (const std::string& r : parent.reports)
            out.push_back(std::stoi(r.substr(r.find('=') + 1)));
        parent.reports.clear();
        return out;
    }
    // Calls the handlers directly at a point 2 pixels in from the control's corner. Both press and
    // release are needed for a complete click.
    static void click(vlWindow* w) {
        vlEvent e = mouseAt(w, 2, 2);
        w->onMouseDown(e);
        w->onMouseUp(e);
    }
    static vlRect rectOf(vlWindow* w) {
        vlRect r;
        w->bounds(&r);
        return r;
    }
    // Leaves out the fourth byte, so alpha is not part of the comparisons.
    static std::vector<uint8_t> rgbAt(const vlPictureFrame* f, int x, int y) {
        const uint8_t* p = f->picture()->pixels() + (y * f->picture()->width() + x) * 4;
        return {p[0], p[1], p[2]};
    }
    // A colour channel of the layers (top first).
    static void fill(MaterialChannel& channel, const std::vector<ShaderBlock*>& layers) {
        std::vector<const ShaderBlock*> list(layers.begin(), layers.end());
        channel.setLayers(list);
        for (ShaderBlock* l : layers)
            delete l;
    }

    ReportingParent parent{vlRect(0, 0, 400, 600)};
};

// The controls are children of the row's contents, not of the row itself, so their places count
// from the corner of the contents.
TEST_F(MaterialChannelRowTest, HeaderControlsAndTheirIds) {
    LumiMaterialChannel row(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    row.show();
    struct Case {
        vlWindow* child;
        int32_t id;
        vlRect place;
    };
    const Case cases[] = {
        {row.channelThumbnail(), 3, vlRect(15, 5, 51, 37)},
        {row.channelBox(), 4, vlRect(51, 0, 146, 18)},
        {row.addButton(), 5, vlRect(318, 5, 333, 20)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.child->commandId(), c.id);
        EXPECT_EQ(c.child->parent(), row.contents());
        EXPECT_TRUE(rectOf(c.child).equals(c.place)) << c.id;
    }
    EXPECT_EQ(row.channelBox()->text(), "Channel");
    row.setTitle("Color");
    EXPECT_EQ(row.channelBox()->text(), "Color");
    EXPECT_FALSE(row.isOpen());
    // With no layers there is nothing to unfold, so the arrow stays hidden.
    EXPECT_TRUE(row.twirlButton()->isHidden());
    EXPECT_EQ(row.headerExtra(), 0);
}

TEST_F(MaterialChannelRowTest, OpenHeightGrowsByEightyOnePerLayer) {
    for (int n : {0, 1, 2, 3}) {
        LumiMaterialChannel row(vlRect(0, 0, 340, 56), &parent, 101, 56, false);
        row.show();
        row.show();
        for (int i = 0; i < n; ++i)
            row.addBlock(nullptr, -1);
        // A block is 80 high with a gap of 1 before the next, and the last one has no gap after
        // it. Two layers under a 56 header give 56 + 162 - 1 = 217, the bottom edge of the second
        // block.
        EXPECT_EQ(row.openHeight(), n == 0 ? 56 : 56 + 81 * n - 1) << n;
        for (int i = 0; i < n; ++i) {
            // The id is the base 100000 plus the position, which is how the row knows which block
            // a report comes from.
            EXPECT_EQ(row.blockAt(i)->commandId(), 100000 + i);
            EXPECT_TRUE(rectOf(row.blockAt(i)).equals(vlRect(33, 56 + 81 * i, 340, 136 + 81 * i)));
        }
    }
}

TEST_F(MaterialChannelRowTest, FirstClickOnABlankThumbnailLoadsATextureMap) {
    MaterialChannelColor channel;
    // The channel starts switched off, so the later check that it is on shows that the click
    // itself turned it on.
    channel.setActive(false);
    LumiMaterialChannel row(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    row.show();
    row.loadFromChannel(&channel);
    values();
    std::vector<std::string> chooser;
    // Stands in for the file dialog and cancels it. The image layer must stay even though no file
    // was chosen.
    shaderEditorHooks().chooseOpenFile = [&](const char* prompt, const std::string&, std::string&) {
        chooser.push_back(prompt);
        return EditorResult::cancelled;
    };
    vlEvent e = mouseAt(row.channelThumbnail(), 3, 3);
    row.channelThumbnail()->onMouseUp(e);
    ASSERT_EQ(row.blockCount(), 1);
    EXPECT_TRUE(row.isChannelOn());
    EXPECT_TRUE(row.isOpen());
    EXPECT_FALSE(row.twirlButton()->isHidden());
    ASSERT_NE(row.blockAt(0)->block().rgbShader(), nullptr);
    EXPECT_EQ(row.blockAt(0)->block().rgbShader()->kind(), Shader::kImage);
    EXPECT_EQ(chooser.size(), 1u);
    const std::vector<int> got = values();
    // The entries read below need at least three reports. Only the first two and the last are
    // fixed, so others may come in between.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front(), 9);
    EXPECT_EQ(got[1], -12345);
    EXPECT_EQ(got.back(), 1);
    // Later clicks only select.
    row.channelThumbnail()->onMouseUp(e);
    EXPECT_EQ(row.blockCount(), 1);
    EXPECT_EQ(values(), (std::vector<int>{9}));
    EXPECT_TRUE(row.isChannelThumbnailSelected());
}

// The two blocks are followed through adding, moving and deleting as one sequence, so each step
// starts from the list the step before left.
TEST_F(MaterialChannelRowTest, AddAppendsMovesBeepAtTheEndsAndDeleteClosesThePane) {
    MaterialChannelColor channel;
    LumiMaterialChannel row(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    row.show();
    row.loadFromChannel(&channel);
    values();
    click(row.addButton());
    click(row.addButton());
    ASSERT_EQ(row.blockCount(), 2);
    EXPECT_TRUE(row.isOpen());
    // The layer made from the channel's new-layer template: its base colour's shader.
    EXPECT_EQ(row.blockAt(1)->block().rgbShader()->kind(), Shader::kColor);
    // Each press of the add button gives the same three reports, whether or not the pane was
    // already open.
    EXPECT_EQ(values(), (std::vector<int>{-12345, 0, 1, -12345, 0, 1}));
    LumiShaderBlock* first = row.blockAt(0);
    LumiShaderBlock* second = row.blockAt(1);
    struct Case {
        const char* what;
        vlWindow* button;
        std::vector<int> reported;
        int beeps;
    };
    // A move that is not possible beeps and reports nothing. The allowed move adds no beep, so the
    // total stays at 2.
    const Case cases[] = {
        {"top up", first->button(LumiShaderBlock::kMoveUpId), {}, 1},
        {"bottom down", second->button(LumiShaderBlock::kMoveDownId), {}, 2},
        {"top down", first->button(LumiShaderBlock::kMoveDownId), {-12345, 2}, 2},
    };
    for (const Case& c : cases) {
        click(c.button);
        EXPECT_EQ(values(), c.reported) << c.what;
        EXPECT_EQ(beeps, c.beeps) << c.what;
    }
    // The block controls themselves change places, and their ids are renumbered to match. Pointers
    // taken before the move stay good, but an id does not stay with its block.
    EXPECT_EQ(row.blockAt(0), second);
    EXPECT_EQ(row.blockAt(1), first);
    EXPECT_EQ(first->commandId(), 100001);
    // Deleted by their own buttons: the control is still inside its own report then.
    click(first->button(LumiShaderBlock::kDeleteId));
    EXPECT_EQ(values(), (std::vector<int>{-12345, 1}));
    EXPECT_TRUE(row.isOpen());
    click(second->button(LumiShaderBlock::kDeleteId));
    EXPECT_EQ(row.blockCount(), 0);
    EXPECT_FALSE(row.isOpen());
    EXPECT_TRUE(row.twirlButton()->isHidden());
    // Removing the last layer adds a 0 after the usual pair, because the pane closes as well.
    EXPECT_EQ(values(), (std::vector<int>{-12345, 1, 0}));
    // With no layers left the call changes nothing and returns false.
    EXPECT_FALSE(row.deleteBlock(0));
}

TEST_F(MaterialChannelRowTest, BlockReportsBecomeRowReports) {
    LumiMaterialChannel row(vlRect(0, 0, 340, 45), &parent, 104, 45, false);
    row.show();
    row.addBlock(nullptr, -1);
    values();
    struct Case {
        int32_t blockValue;
        std::vector<int> reported;
    };
    // A block's numbers are translated, not passed on: 7 becomes 9 and 8 becomes 10, while 5, 6
    // and 9 stop at the row. Only 10 is announced by the row itself; -12345 goes through
    // unchanged.
    const Case cases[] = {
        {7, {9}},  {8, {10}}, {10, {-12345, 2}}, {11, {2}}, {3, {2}},           {16, {2}},
        {28, {2}}, {5, {}},   {6, {}},           {9, {}},   {-12345, {-12345}},
    };
    for (const Case& c : cases) {
        row.contents()->sendCommand(100000, c.blockValue, 22);
        EXPECT_EQ(values(), c.reported) << c.blockValue;
    }
    for (const std::string& r : parent.reports)
        EXPECT_EQ(r.substr(0, 4), "104=");
}

TEST_F(MaterialChannelRowTest, ChangeAnnouncementTravelsUpFirst) {
    // A press on a layer's on/off box: the box's -12345 passes block and row unchanged, then
    // each announces its own before reporting the change.
    LumiMaterialChannel row(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    row.show();
    row.addBlock(nullptr, -1);
    values();
    click(row.blockAt(0)->onOffBox());
    // One -12345 each from the box, the block and the row, and then the 2.
    EXPECT_EQ(values(), (std::vector<int>{-12345, -12345, -12345, 2}));
    click(row.channelBox());
    // The row's own box has no block above it, so there is one announcement fewer.
    EXPECT_EQ(values(), (std::vector<int>{-12345, -12345, 2}));
}

TEST_F(MaterialChannelRowTest, LoadAndWriteCarryTheLayers) {
    MaterialChannelColor source;
    fill(source, {colourLayer(1, 0, 0), colourLayer(0, 1, 0), colourLayer(0, 0, 1)});
    // Layers 1 and 2 get different marks, so that after layer 0 is deleted their new places can be
    // recognised in the target.
    source.layerAt(1)->blendingStyle = 3;
    source.layerAt(2)->active = false;
    LumiMaterialChannel row(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    row.show();
    row.loadFromChannel(&source);
    ASSERT_EQ(row.blockCount(), 3);
    EXPECT_FALSE(row.isOpen());
    EXPECT_FALSE(row.twirlButton()->isHidden());
    row.deleteBlock(0);
    MaterialChannelColor target;
    // The target begins with more layers than the row holds, so writing has to replace its list
    // and not just overwrite the first two.
    fill(target,
         {colourLayer(1, 1, 1), colourLayer(1, 1, 1), colourLayer(1, 1, 1), colourLayer(1, 1, 1)});
    row.writeBlocksTo(target);
    ASSERT_EQ(target.layerCount(), 2);
    EXPECT_EQ(target.layerAt(0)->blendingStyle, 3);
    EXPECT_FALSE(target.layerAt(1)->active);
    EXPECT_TRUE(target.layerAt(0)->equals(*source.layerAt(1)));
    // The row's copies are its own: the source is untouched.
    EXPECT_EQ(source.layerCount(), 3);
    // Loading an empty channel closes the pane and hides the arrow.
    MaterialChannelColor empty;
    // A second load replaces the layers of the first, so a row can be used again for another
    // channel.
    row.loadFromChannel(&empty);
    EXPECT_EQ(row.blockCount(), 0);
    EXPECT_TRUE(row.twirlButton()->isHidden());
}

TEST_F(MaterialChannelRowTest, LuminanceAlphaComesFromTheChannelNotTheLayer) {
    MaterialChannelReflectivity channel;
    fill(channel, {colourLayer(1, 0, 0)});
    // The layer and the channel's default disagree on purpose; the loaded block must follow the
    // default.
    channel.layerAt(0)->useLumForAlpha = false;
    channel.defaultLayer().useLumForAlpha = true;
    LumiMaterialChannel row(vlRect(0, 0, 340, 45), &parent, 104, 45, false);
    row.show();
    row.loadFromChannel(&channel);
    ASSERT_EQ(row.blockCount(), 1);
    EXPECT_TRUE(row.blockAt(0)->block().useLumForAlpha);
    // A paste takes the channel's rule.
    std::vector<std::unique_ptr<ShaderBlock>> list;
    list.emplace_back(colourLayer(0, 1, 0));
    list.emplace_back(colourLayer(0, 0, 1));
    values();
    // Pasting replaces the present layers: one before, two in the list, two after. It also reaches
    // the channel at once, so the channel given to loadFromChannel must still exist at this point.
    row.pasteBlocks(list);
    ASSERT_EQ(row.blockCount(), 2);
    EXPECT_TRUE(row.blockAt(1)->block().useLumForAlpha);
    EXPECT_EQ(channel.layerCount(), 2);
    EXPECT_EQ(values(), (std::vector<int>{1}));
    // Copies of all layers only while the channel thumbnail is selected.
    EXPECT_TRUE(row.selectedChannelBlocks().empty());
    // Highlighting the thumbnail is what counts as selecting it; clearSelection takes it away
    // again.
    row.channelThumbnail()->setHighlighted(true, false);
    EXPECT_EQ(row.selectedChannelBlocks().size(), 2u);
    row.clearSelection();
    EXPECT_FALSE(row.isChannelThumbnailSelected());
}

TEST_F(MaterialChannelRowTest, CheckerboardUnderTheLayers) {
    LumiMaterialChannel row(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    row.show();
    struct Case {
        int x, y;
        float grey;
    };
    // Squares are 4 pixels wide, and a square is grey when x / 4 + y / 4 is odd. For (35, 31) that
    // is 8 + 7 = 15, grey; for (35, 27) it is 8 + 6 = 14, white.
    for (const Case& c : {Case{0, 0, 1.0f}, Case{4, 0, 0.8f}, Case{4, 4, 1.0f}, Case{3, 7, 0.8f},
                          Case{35, 31, 0.8f}, Case{35, 27, 1.0f}}) {
        float rgba[4];
        row.backgroundColorAt(c.x, c.y, rgba);
        EXPECT_FLOAT_EQ(rgba[0], c.grey) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(rgba[3], 1.0f);
    }
}

TEST_F(MaterialChannelRowTest, ChannelThumbnailComposesTheLayerImages) {
    MaterialChannelBump channel;
    fill(channel, {colourLayer(0.5f, 0.5f, 0.5f)});
    LumiMaterialChannel row(vlRect(0, 0, 340, 45), &parent, 102, 45, true);
    row.show();
    // Switched off before the load, so the first picture compared is the blank one although the
    // channel has a layer.
    row.setChannelOn(false);
    row.loadFromChannel(&channel);
    // Off: the blank picture.
    const vlFloatColor blank = row.blankPicture().getPixel(10, 10);
    EXPECT_EQ(rgbAt(row.channelThumbnail(), 10, 10)[0], static_cast<uint8_t>(blank.r * 255 + 0.5f));
    row.setChannelOn(true);
    row.renderChannelThumbnail(&channel);
    // An opaque 0.5 grey layer: 128, rounded.
    EXPECT_EQ(rgbAt(row.channelThumbnail(), 10, 10), (std::vector<uint8_t>{128, 128, 128}));
    // At half opacity the bottom layer without a base colour is taken as it is, its alpha
    // halved, then premultiplied: 0.5 x 0.5.
    channel.layerAt(0)->blendingAmount = 0.5;
    // The opacity was changed on the channel's own layer after the load and still takes effect, so
    // rendering reads it from the channel passed in. The byte is 0.25 * 255 = 63.75, rounded to
    // 64.
    row.renderChannelThumbnail(&channel);
    EXPECT_EQ(rgbAt(row.channelThumbnail(), 10, 10), (std::vector<uint8_t>{64, 64, 64}));
    // An inactive layer shows the blank picture again.
    row.blockAt(0)->block().active = false;
    // Here the row's copy was switched off while the channel's layer is still active, so the
    // active state comes from the block in the row.
    row.renderChannelThumbnail(&channel);
    EXPECT_FALSE(row.isActive());
    EXPECT_EQ(rgbAt(row.channelThumbnail(), 10, 10)[0], static_cast<uint8_t>(blank.r * 255 + 0.5f));
}

TEST_F(MaterialChannelRowTest, TwirlArrowOpensAndClosesWithANotice) {
    LumiMaterialChannel row(vlRect(0, 0, 340, 45), &parent, 100, 45, false);
    row.show();
    row.addBlock(nullptr, -1);
    // The layer was added by a direct call and not with the button, so the test sets the open
    // height and shows the arrow itself.
    row.setOpenHeight(row.openHeight());
    row.showTwirl(false);
    values();
    click(row.twirlButton());
    EXPECT_TRUE(row.isOpen());
    click(row.twirlButton());
    EXPECT_FALSE(row.isOpen());
    // Opening and closing each report a 0 with no -12345 before it: the pane changes, the material
    // does not.
    EXPECT_EQ(values(), (std::vector<int>{0, 0}));
}

TEST_F(MaterialChannelRowTest, ConnectorTreeRunsFromTheThumbnailToEachLayer) {
    for (int extra : {0, 58}) {
        // The transparency kind's header moves the tree down.
        std::unique_ptr<LumiMaterialChannel> made;
        // Both kinds get the same header height of 102, so the extra header space is the only
        // offset that the expected positions have to add.
        if (extra == 0)
            made = std::make_unique<LumiMaterialChannel>(vlRect(0, 0, 340, 102), &parent, 100, 102,
                                                         false);
        else
            made = std::make_unique<LumiMaterialChannelTransparency>(vlRect(0, 0, 340, 102),
                                                                     &parent, 103, 102, true);
        LumiMaterialChannel& row = *made;
        row.show();
        for (int i = 0; i < 3; ++i)
            row.addBlock(nullptr, -1);
        row.setOpenHeight(row.openHeight());
        // Opens the pane, since the tree is drawn beside the layers and must be there when the
        // contents are painted.
        row.showTwirl(true);
        plat::Surface* s = paintedSurface(row.contents());
        ASSERT_NE(s, nullptr);
        const int connectorHeight = pictureForResourceHeight();
        const int y0 = 37 + connectorHeight;
        // The height of branch i: the 81 step is the distance between blocks, as in the open
        // height. For the third layer this is y0 + 182, or y0 + 240 with an extra of 58.
        auto Y = [&](int i) { return y0 + 81 * i + 20 + extra; };
        // Reads red alone, which is enough to tell black, shadow and background apart.
        auto grey = [&](int x, int y) { return static_cast<int>(s->pixel(x, y).r); };
        // The trunk, black, with its shadow one pixel left.
        for (int y : {y0 + 2, Y(1) - 3, Y(2) - 2}) {
            EXPECT_LT(grey(24, y), 10) << extra << " " << y;
            EXPECT_NEAR(grey(23, y), 90, 3) << extra << " " << y;
        }
        // Each branch, black, and its shadow one pixel below.
        for (int i = 0; i < 3; ++i) {
            EXPECT_LT(grey(29, Y(i)), 10) << extra << " " << i;
            EXPECT_NEAR(grey(29, Y(i) + 1), 90, 3) << extra << " " << i;
        }
        // Below the last branch the trunk ends.
        EXPECT_GT(grey(24, Y(2) + 6), 100) << extra;
    }
}

}  // namespace lumi_material_channel_test
