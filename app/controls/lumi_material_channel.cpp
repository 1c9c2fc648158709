/*
 * Edits one channel of a material as a row with a header and a stack of shader block controls.
 * Layers are copied into the blocks by loadFromChannel or pasteBlocks, edited there, and go back
 * through writeBlocksTo. Commands of the header and the blocks arrive in onCommand, which sorts
 * them by id into headerCommand and blockCommand; these change the list and report to the parent.
 * A block's id encodes its place in the list, so layoutBlocks renumbers the blocks whenever it
 * places them. Removed blocks are hidden and parked while a command is being handled, as one of
 * them may have sent it.
 */
#include "app/controls/lumi_material_channel.h"

#include <algorithm>
#include <utility>

#include "app/controls/lumi_material_channel_bitmaps.h"
#include "app/controls/lumi_shader_block.h"
#include "materials/colour_blend.h"
#include "materials/material_channel.h"
#include "platform/cursor.h"
#include "render/images/raster_image.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace lumi_material_channel_detail {

// The thumbnail of a channel that contributes nothing.
vlPicture blankThumbnail() {
    // The pictures have to be installed before the lookup. The constructor calls this in its
    // initialiser list, so the add button's picture is in place too when the body asks for it.
    installMaterialChannelBitmaps();
    return *pictureForResource(20836);
}

// RAII count of the commands being handled, so that a block control deleted from inside its own
// report is freed only after that report has returned.
class Depth {
  public:
    // A count rather than a flag, since a command can send another before it ends, as
    // headerCommand does; the outer one must still hold the blocks when the inner one returns.
    explicit Depth(int& depth) : depth_(depth) { ++depth_; }
    ~Depth() { --depth_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;

  private:
    int& depth_;
};

}  // namespace lumi_material_channel_detail

LumiMaterialChannel::LumiMaterialChannel(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                         int closedHeight, bool greyscale)
    : vlTwirlyPane(bounds, parent, commandId, "", false, true, closedHeight),
      greyscale_(greyscale),
      blankPicture_(lumi_material_channel_detail::blankThumbnail()) {
    const int w = bounds.width();
    vlWindow* in = contents();
    thumbnail_ = std::make_unique<vlPictureFrame>(
        vlRect(15, 5, 15 + LumiShaderBlock::kThumbWidth, 5 + LumiShaderBlock::kThumbHeight), in,
        kThumbnailId);
    thumbnail_->setTooltip("If blank, click to Load a Texture Map.", false);
    thumbnail_->setTooltipText(
        "Once you see a little arrow next to the thumbnail,\rclick it to disclose the shader "
        "controls.\r\rHoles in a texture map reveal the base color or\ranother map lower in the "
        "stack.",
        false);
    thumbnail_->setPicture(&blankPicture_);
    const vlColor back = paneContentsColor();
    channelBox_ = std::make_unique<vlCheckbox>(vlRect(51, 0, 146, 18), in, "Channel", kChannelBoxId,
                                               true, false, &back, false);
    channelBox_->setBackgroundColor(back, false);
    channelBox_->setTooltip("Turns this channel On or Off", false);
    addButton_ =
        std::make_unique<vlPictureButton>(vlRect(w - 22, 5, w - 7, 20), in, kAddId, 0, 0, 0, 0, 0);
    addButton_->setPicture1(20644);
    addButton_->setPicture2(20644);
    addButton_->setTooltip("Add a new shader to this channel", false);
    hideTwirl(false);
    layoutBlocks();
}

LumiMaterialChannel::~LumiMaterialChannel() {
    // The blocks go first, then the header's controls, all while the base pane still exists.
    blocks_.clear();
    retired_.clear();
    addButton_.reset();
    channelBox_.reset();
    thumbnail_.reset();
}

void LumiMaterialChannel::setTitle(const char* text) {
    channelBox_->setText(text);
}

void LumiMaterialChannel::setChannelOn(bool on) {
    if (on)
        channelBox_->check();
    else
        channelBox_->uncheck();
}

bool LumiMaterialChannel::isChannelOn() const {
    return channelBox_->isChecked();
}

LumiShaderBlock* LumiMaterialChannel::blockAt(int index) const {
    if (index < 0 || index >= blockCount()) return nullptr;
    return blocks_[static_cast<size_t>(index)].get();
}

bool LumiMaterialChannel::anyLayerActive() const {
    return std::any_of(blocks_.begin(), blocks_.end(),
                       [](const auto& b) { return b->block().active; });
}

// ---- block list ----

void LumiMaterialChannel::freeRetired() {
    // During a command the depth is at least 1 and nothing is freed, so a block whose button sent
    // the command stays valid until its handler has returned. What is left waits for the next call
    // at depth 0 or for the destructor.
    if (commandDepth_ == 0) retired_.clear();
}

void LumiMaterialChannel::clearBlocks() {
    for (auto& b : blocks_) {
        // Hidden at once, because the control may live on in the retired list for a while.
        b->hide();
        retired_.push_back(std::move(b));
    }
    blocks_.clear();
    freeRetired();
}

void LumiMaterialChannel::addBlock(const ShaderBlock* source, int position) {
    freeRetired();
    vlRect client;
    clientRect(&client);
    const int y = closedHeight();
    const int count = blockCount();
    // The place and id given here are provisional; layoutBlocks sets both from the final position.
    auto control = std::make_unique<LumiShaderBlock>(
        vlRect(kBlockLeft, y, kBlockLeft + std::max(client.width() - kBlockLeft, 1),
               y + kBlockHeight),
        contents(), kFirstBlockId + count, greyscale_);
    LumiShaderBlock* made = control.get();
    if (position < 1) {
        blocks_.push_back(std::move(control));
        if (source != nullptr) made->block().assign(*source);
    } else {
        // A position past the end is cut to the end: with 3 blocks, 5 inserts at index 3. Position
        // 0 has already been appended like a negative one, so this path cannot insert in front of
        // the first block.
        const int at = std::min(position, count);
        blocks_.insert(blocks_.begin() + at, std::move(control));
        made->selectThumbnail();
        if (source != nullptr) made->block().assign(*source);
    }
    layoutBlocks();
}

// Stacks the blocks below the header with a 1-pixel gap, keeping each one's own size: with a
// closed height of 40 and blocks of 80 they start at 40, 121 and 202. The ids are renumbered as
// well, since blockCommand finds the block from the id alone.
void LumiMaterialChannel::layoutBlocks() {
    int y = closedHeight();
    for (int i = 0; i < blockCount(); ++i) {
        LumiShaderBlock& b = *blocks_[static_cast<size_t>(i)];
        vlRect r;
        b.bounds(&r);
        b.setBounds(vlRect(kBlockLeft, y, kBlockLeft + r.width(), y + r.height()));
        b.setCommandId(kFirstBlockId + i);
        y += r.height() + 1;
    }
}

int LumiMaterialChannel::openHeight() {
    layoutBlocks();
    if (blocks_.empty()) return closedHeight();
    vlRect r;
    blocks_.back()->bounds(&r);
    return r.bottom();
}

bool LumiMaterialChannel::moveBlockUp(int index) {
    if (index <= 0 || index >= blockCount()) return false;
    std::swap(blocks_[static_cast<size_t>(index)], blocks_[static_cast<size_t>(index - 1)]);
    layoutBlocks();
    return true;
}

bool LumiMaterialChannel::moveBlockDown(int index) {
    if (index < 0 || index >= blockCount() - 1) return false;
    std::swap(blocks_[static_cast<size_t>(index)], blocks_[static_cast<size_t>(index + 1)]);
    layoutBlocks();
    return true;
}

bool LumiMaterialChannel::deleteBlock(int index) {
    if (index < 0 || index >= blockCount()) return false;
    auto it = blocks_.begin() + index;
    (*it)->hide();
    retired_.push_back(std::move(*it));
    blocks_.erase(it);
    freeRetired();
    return true;
}

void LumiMaterialChannel::showTwirlForBlocks() {
    if (blocks_.empty())
        closeAndHideTwirl();
    else
        showTwirl(false);
}

void LumiMaterialChannel::closeAndHideTwirl() {
    // The arrow shows the pane's state: up before the pane closes.
    twirlButton()->setUp();
    hideTwirl(true);
}

// One component means greyscale; the flag from the constructor counts only while no channel is
// loaded.
bool LumiMaterialChannel::loadGreyscale() const {
    return channel_ != nullptr ? channel_->components() == 1 : greyscale_;
}

// ---- loading and writing ----

void LumiMaterialChannel::loadFromChannel(MaterialChannel* channel) {
    // Set before the blocks are made, because loadGreyscale reads it.
    channel_ = channel;
    clearBlocks();
    if (channel != nullptr) {
        const bool grey = loadGreyscale();
        for (int i = 0; i < channel->layerCount(); ++i) {
            // The block starts from the channel's default layer and is then refreshed from the
            // real one; appending keeps the channel's order.
            addBlock(&channel->defaultLayer(), -1);
            blocks_.back()->refresh(*channel->layerAt(i), grey);
        }
    }
    renderChannelThumbnail(channel);
    showTwirlForBlocks();
    layoutBlocks();
}

void LumiMaterialChannel::writeBlocksTo(MaterialChannel& channel) const {
    std::vector<const ShaderBlock*> layers;
    layers.reserve(blocks_.size());
    for (const auto& b : blocks_)
        layers.push_back(&b->block());
    channel.setLayers(layers);
}

void LumiMaterialChannel::pasteBlocks(const std::vector<std::unique_ptr<ShaderBlock>>& list) {
    clearBlocks();
    const bool grey = loadGreyscale();
    for (const auto& source : list) {
        if (!source) continue;
        addBlock(channel_ != nullptr ? &channel_->defaultLayer() : nullptr, -1);
        LumiShaderBlock& b = *blocks_.back();
        b.block().useLumForAlpha = channel_ != nullptr && channel_->usesLuminanceAlpha();
        b.refresh(*source, grey);
    }
    // The channel is written before the report, so a listener that reads it finds the pasted
    // layers.
    if (channel_ != nullptr) writeBlocksTo(*channel_);
    report(kLayersChanged);
    renderChannelThumbnail(channel_);
    showTwirlForBlocks();
    layoutBlocks();
}

void LumiMaterialChannel::bindScene(Scene* scene) {
    if (channel_ != nullptr) channel_->relinkMedia(scene);
    for (auto& b : blocks_)
        b->bindScene(scene);
}

// ---- selection ----

bool LumiMaterialChannel::isChannelThumbnailSelected() const {
    return thumbnail_->isHighlighted();
}

void LumiMaterialChannel::clearSelection() {
    thumbnail_->setHighlighted(false, false);
    for (auto& b : blocks_)
        b->clearSelection();
}

// Scans from the top and stops at the first block that has a selection. Without one the index is
// set to -1, so the caller does not go on with a stale value.
ShaderBlock* LumiMaterialChannel::selectedBlock(int* index) {
    for (int i = 0; i < blockCount(); ++i) {
        if (ShaderBlock* s = blocks_[static_cast<size_t>(i)]->selectedBlock()) {
            if (index != nullptr) *index = i;
            return s;
        }
    }
    if (index != nullptr) *index = -1;
    return nullptr;
}

Shader* LumiMaterialChannel::selectedShader() {
    for (auto& b : blocks_)
        if (Shader* s = b->selectedShader()) return s;
    return nullptr;
}

bool LumiMaterialChannel::hasShaderSelection() const {
    return std::any_of(blocks_.begin(), blocks_.end(),
                       [](const auto& b) { return b->hasShaderSelection(); });
}

bool LumiMaterialChannel::pasteShader(const Shader& shader) {
    for (auto& b : blocks_)
        if (b->pasteShader(shader)) return true;
    return false;
}

// The list owns its copies, so it stays usable when the row's blocks are cleared, which
// pasteBlocks does before it reads its list.
std::vector<std::unique_ptr<ShaderBlock>> LumiMaterialChannel::selectedChannelBlocks() const {
    std::vector<std::unique_ptr<ShaderBlock>> list;
    if (!isChannelThumbnailSelected()) return list;
    list.reserve(blocks_.size());
    for (const auto& b : blocks_)
        list.push_back(std::make_unique<ShaderBlock>(b->block()));
    return list;
}

// ---- the channel thumbnail ----

bool LumiMaterialChannel::isActive() const {
    return isChannelOn() && anyLayerActive();
}

void LumiMaterialChannel::backgroundColorAt(int x, int y, float rgba[4]) const {
    // White where the two square numbers are both even or both odd: pixel (5, 2) lies in squares 1
    // and 0 and gets 0.8, pixel (5, 6) lies in 1 and 1 and is white.
    const bool white = ((x / 4) % 2 == 0) == ((y / 4) % 2 == 0);
    rgba[0] = rgba[1] = rgba[2] = white ? 1.0f : 0.8f;
    rgba[3] = 1.0f;
}

void LumiMaterialChannel::renderChannelThumbnail(const MaterialChannel* channel) {
    const bool active = isActive();
    vlPicture pic(LumiShaderBlock::kThumbWidth, LumiShaderBlock::kThumbHeight);
    const int count = blockCount();
    const bool hasBase = channel != nullptr && channel->usesBaseColor();
    for (int y = 0; y < LumiShaderBlock::kThumbHeight; ++y) {
        for (int x = 0; x < LumiShaderBlock::kThumbWidth; ++x) {
            if (!active) {
                const vlFloatColor c = blankPicture_.getPixel(x, y);
                const float rgba[4] = {c.r, c.g, c.b, 1.0f};
                putThumbnailPixel(pic, x, y, rgba);
                continue;
            }
            float result[4];
            backgroundColorAt(x, y, result);
            // Index 0 is the top layer, so the walk runs from the last block upwards, each active
            // layer going over what is already there.
            for (int i = count - 1; i >= 0; --i) {
                const LumiShaderBlock& control = *blocks_[static_cast<size_t>(i)];
                if (!control.block().active) continue;
                float layer[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                control.thumbnailImage().getPixel(x, y, layer);
                // Amounts and styles come from the channel's layer; the control's own copy
                // stands in where the channel has no such layer.
                const ShaderBlock* settings = channel != nullptr ? channel->layerAt(i) : nullptr;
                if (settings == nullptr) settings = &control.block();
                const auto amount = static_cast<float>(settings->blendingAmount);
                // An amount of 1 or more leaves the alpha alone; 0.5 turns an alpha of 0.8 into
                // 0.4.
                if (amount < 1.0f) layer[3] *= amount;
                // Without a base colour the bottom layer replaces the ground together with its
                // alpha instead of blending over it. This goes by position: if the bottom block is
                // switched off, the layers above it blend over the ground.
                if (i == count - 1 && !hasBase) {
                    std::copy(layer, layer + 4, result);
                } else {
                    blendPixel(layer, settings->blendingStyle, result, true);
                }
            }
            // The layers are combined with straight alpha; colour is multiplied by alpha only
            // once, at the end.
            premultiplyRGBA(result);
            putThumbnailPixel(pic, x, y, result);
        }
    }
    thumbnail_->setPicture(&pic);
}

// ---- commands ----

void LumiMaterialChannel::add(int32_t value) {
    // A negative value adds an image layer, 0 appends a default layer and a higher one inserts at
    // that index. The change is announced before anything is touched, so a listener still sees the
    // old state.
    report(vlControl::kChangeBegins);
    if (!isChannelOn()) setChannelOn(true);
    if (value < 0) {
        addBlock(channel_ != nullptr ? &channel_->defaultImageLayer() : nullptr, -1);
        // The new layer is the only one: its image shader's editor lets the user pick a picture.
        blocks_.front()->sendCommand(LumiShaderBlock::kRgbSettingsId, 0, 22);
    } else {
        addBlock(channel_ != nullptr ? &channel_->defaultLayer() : nullptr, value);
    }
    if (!blocks_.empty()) {
        // addBlock may have cut the position: with 2 blocks and value 5 the new one sits at index
        // 2, blockAt(5) is null and the last block is taken instead.
        LumiShaderBlock* fresh = value > 0 ? blockAt(value) : blocks_.back().get();
        if (fresh == nullptr) fresh = blocks_.back().get();
        fresh->refresh(fresh->block(), greyscale_);
    }
    showTwirl(true);
    report(kLayersChanged);
}

bool LumiMaterialChannel::headerCommand(int32_t id, int32_t value) {
    switch (id) {
        case kThumbnailId:
            if (value == 1) report(kAboutToSelect);
            // A first click on a blank thumbnail loads a texture map.
            if (blocks_.empty()) sendCommand(kAddId, -1, 22);
            break;
        case kChannelBoxId:
            report(vlControl::kChangeBegins);
            report(kValueChanged);
            break;
        case kAddId:
            add(value);
            break;
        default:
            break;
    }
    return false;
}

bool LumiMaterialChannel::blockCommand(int index, int32_t value) {
    switch (value) {
        case LumiShaderBlock::kAboutToSelect:
            report(kAboutToSelect);
            break;
        case LumiShaderBlock::kSelected:
            report(kLayerSelected);
            break;
        case LumiShaderBlock::kOnOffId:
            report(vlControl::kChangeBegins);
            report(kValueChanged);
            break;
        case LumiShaderBlock::kMoveUpId:
        case LumiShaderBlock::kMoveDownId:
            // A move past either end is refused: it beeps and reports nothing, so no change is
            // opened.
            if (value == LumiShaderBlock::kMoveUpId ? moveBlockUp(index) : moveBlockDown(index)) {
                report(vlControl::kChangeBegins);
                report(kValueChanged);
            } else {
                plat::beep();
            }
            break;
        case LumiShaderBlock::kDeleteId:
            report(vlControl::kChangeBegins);
            // The block stays allocated through the reports below, since onCommand still holds the
            // depth count.
            if (deleteBlock(index)) {
                report(kLayersChanged);
                showTwirlForBlocks();
            }
            break;
        default:
            if ((value >= 1 && value <= 4) || value == LumiShaderBlock::kBlendId ||
                (value >= LumiShaderBlock::kRgbThumbId && value <= 28))
                report(kValueChanged);
            break;
    }
    return true;
}

bool LumiMaterialChannel::onCommand(vlEvent& event) {
    const lumi_material_channel_detail::Depth depth(commandDepth_);
    // Passed on before any id is looked at, so the announcement reaches the parent whichever
    // control sent it.
    if (event.value == vlControl::kChangeBegins) {
        report(vlControl::kChangeBegins);
        return true;
    }
    // The base pane gets the first look; after it, ids below 100000 belong to the header, and
    // 100002, for example, means block 2.
    if (vlTwirlyPane::onCommand(event)) return true;
    if (event.id < kFirstBlockId) return headerCommand(event.id, event.value);
    return blockCommand(event.id - kFirstBlockId, event.value);
}

// ---- drawing ----

bool LumiMaterialChannel::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    off.copyTo(&paint);
    return true;
}

void LumiMaterialChannel::drawContents(vlDevice& device) {
    if (blocks_.empty()) return;
    const vlPicture* connector = pictureForResource(20648);
    int pictureHeight = 0;
    if (connector->hasPixels()) {
        device.drawPicture(*connector, 20, 37);
        pictureHeight = connector->height();
    }
    // With the built-in 9 x 5 stem the trunk starts at y 42 and runs at x 24, the stem's middle
    // column. Without pixels it starts at 37.
    const int y0 = pictureHeight + 37;
    const int n = blockCount();
    // The step of 81 is the block height plus the 1-pixel gap of layoutBlocks and has to change
    // with them. With y0 at 42 and no header extra the branches lie at 62, 143 and 224.
    auto Y = [&](int i) { return y0 + 81 * i + 20 + headerExtra_; };
    const vlColor black(0, 0, 0, vlColor::kModelRGB);
    vlPen ink(1, &black);
    ink.select(&device);
    device.moveTo(24, y0);
    device.lineTo(24, Y(n - 1));
    for (int i = 0; i < n; ++i) {
        device.moveTo(24, Y(i));
        device.lineTo(32, Y(i));
    }
    ink.deselect();
    const vlColor dark(23129, 23129, 23129, vlColor::kModelRGB);
    vlPen shadow(1, &dark);
    shadow.select(&device);
    device.moveTo(23, y0);
    device.lineTo(23, Y(n - 1) + 1);
    for (int i = 0; i < n; ++i) {
        const bool end = i == 0 || i == n - 1;
        // The first and last shadows start at x 23, on the trunk's own shadow; those between start
        // at 25, right of the black trunk, and leave it unbroken.
        device.moveTo(end ? 23 : 25, Y(i) + 1);
        device.lineTo(32, Y(i) + 1);
    }
    shadow.deselect();
}
