/*
 * Runs the panel of one shader layer: it builds the controls, turns their commands into changes of
 * block_ and paints small previews. A child's command enters onCommand(), runChildCommand()
 * changes block_, refresh() copies block_ back to the controls and renders the thumbnails, and the
 * new state is reported last. Edits such as invert, repeat and type report kChangeBegins before
 * they touch the block. While a transform or blur dialog runs, its live commands take the same
 * path and read the dialog through transformDialog_ or blurDialog_.
 */
#include "app/controls/lumi_shader_block.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/controls/lumi_material_channel_bitmaps.h"
#include "app/controls/lumi_material_channel_dialogs.h"
#include "core/matrix4.h"
#include "core/vector3.h"
#include "materials/colour_blend.h"
#include "materials/noise/shader_noise_perlin.h"
#include "materials/noise/shader_noise_worley.h"
#include "materials/shaders/shader.h"
#include "materials/shaders/shader_color.h"
#include "materials/shaders/shader_gradient.h"
#include "materials/shaders/shader_grid.h"
#include "materials/shaders/shader_image.h"
#include "materials/shaders/shader_layer_map.h"
#include "platform/cursor.h"
#include "render/images/raster_image.h"
#include "scene/current_scene_source.h"
#include "scene/node_transform.h"
#include "scene/scene_x.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_menu_slider.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace lumi_shader_block_detail {

constexpr int kW = LumiShaderBlock::kThumbWidth;
constexpr int kH = LumiShaderBlock::kThumbHeight;

// Expects a level from 0 to 1 and spreads it over 16 bits, so 0.6 becomes 39321. A level outside
// that range would not fit the cast to uint16_t.
vlColor grey(double level) {
    const auto c = static_cast<uint16_t>(std::lround(level * 65535.0));
    return vlColor(c, c, c, vlColor::kModelRGB);
}

// Shared by every shader block for the run: where the dialogs were last closed and the
// transform dialog's "Auto Apply".
struct SharedState {
    // The -10000 values stand until a dialog has been closed once; after that they hold its last
    // corner, which the next dialog is given as its place.
    int transformX = -10000;
    int transformY = -10000;
    bool autoApply = true;
    int blurX = -10000;
    int blurY = -10000;
};

SharedState& shared() {
    static SharedState state;
    return state;
}

// What a stored scale looks like in the transform dialog, and back: each component that is not 0
// becomes its reciprocal (the dialog shows how much the picture grows, the shader stores how much
// texture space shrinks).
void invertScale(NodeTransform& t) {
    const Vector3 s = t.scale();
    // Zero, infinite and NaN components pass through unchanged, so nothing is divided by 0. A
    // scale of (2, 0.5, 0) becomes (0.5, 2, 0), and a second call turns it back, which is why one
    // function serves both directions.
    auto inv = [](double v) { return v != 0.0 && std::isfinite(v) ? 1.0 / v : v; };
    t.setScale(inv(s.x), inv(s.y), inv(s.z));
}

// Pixels lie row by row with 4 bytes each: in a picture 10 wide, (3, 2) starts at byte (2 * 10 +
// 3) * 4 = 92. There is no bounds check, so x and y must be inside the picture.
const uint8_t* pixelAt(const vlPicture& p, int x, int y) {
    return p.pixels() +
           (static_cast<size_t>(y) * static_cast<size_t>(p.width()) + static_cast<size_t>(x)) * 4;
}

// One sample of a shader for a thumbnail pixel: transparent black outside the tile without
// repeat.
void sample(const Shader& shader, int x, int y, bool repeat, bool grey, float out[4]) {
    // Dividing by size minus 1 puts the first and last pixels exactly on 0 and 1. The vertical
    // axis is flipped: the top row, y = 0, samples v = 1.
    const float fu = static_cast<float>(x) / static_cast<float>(kW - 1);
    const float fv = 1.0f - static_cast<float>(y) / static_cast<float>(kH - 1);
    double u = fu, v = fv;
    // The transform is applied before the tile test, so a moved or scaled texture is cut off or
    // repeated at its own edges and not at those of the thumbnail.
    if (shader.transformed()) {
        const Vector3 p = Matrix4::transformPoint(shader.textureMatrix(), Vector3{u, v, 0.0});
        u = p.x;
        v = p.y;
    }
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (!thumbnailSamplePoint(u, v, repeat)) return;
    shader.evaluate(out, grey, u, v, u, v, -2.0, true, 0, 0);
}

void setAll(float c[4], float value) {
    c[0] = c[1] = c[2] = c[3] = value;
}

}  // namespace lumi_shader_block_detail

bool thumbnailSamplePoint(double& u, double& v, bool repeat) {
    // Infinity and NaN are refused even with repeat, since floor() could not bring them back into
    // the tile.
    if (!std::isfinite(u) || !std::isfinite(v)) return false;
    const bool inside = u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0;
    if (inside) return true;
    if (!repeat) return false;
    // One step instead of "plus or minus 1 until inside": the same place for any distance.
    if (u < 0.0 || u > 1.0) u -= std::floor(u);
    // Subtracting the floor keeps the fraction: 2.25 becomes 0.25 and -0.25 becomes 0.75. A
    // coordinate of exactly 1.0 counts as inside and is left alone, so the last pixel of an
    // untransformed shader shows the far edge instead of wrapping to 0.
    if (v < 0.0 || v > 1.0) v -= std::floor(v);
    return true;
}

// Writes one opaque pixel and ignores places outside the picture. Alpha only decides whether the
// pixel is black; it does not scale the colour, so callers that want a fade multiply by alpha
// first.
void putThumbnailPixel(vlPicture& picture, int x, int y, const float rgba[4]) {
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return;
    uint8_t* px =
        picture.pixels() +
        (static_cast<size_t>(y) * static_cast<size_t>(picture.width()) + static_cast<size_t>(x)) *
            4;
    // Written as a negated comparison so that a NaN alpha counts as clear too.
    const bool clear = !(rgba[3] > 0.0f);
    px[0] = clear ? 0 : channelByte(rgba[0]);
    px[1] = clear ? 0 : channelByte(rgba[1]);
    px[2] = clear ? 0 : channelByte(rgba[2]);
    px[3] = 255;
}

// Maps 0 to 1 onto 0 to 255 with rounding, so 0.5 gives 128. The negated test sends NaN to 0 along
// with negative values, and values from 1 up are clamped before the cast can overflow.
uint8_t channelByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(static_cast<double>(value) * 255.0));
}

LumiShaderBlock::LumiShaderBlock(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                 bool greyscale)
    : vlControl(bounds, parent, "LumiShaderBlock", commandId), greyscale_(greyscale) {
    // The bitmaps are installed before the picture buttons below name their pictures by number,
    // and create() runs before the children that take this block as their parent.
    installMaterialChannelBitmaps();
    create();
    const vlColor back = lumi_shader_block_detail::grey(0.7);
    setBackgroundColor(back, false);
    const int w = bounds.width();

    layerThumb_ = std::make_unique<vlPictureFrame>(vlRect(5, 5, 5 + kThumbWidth, 5 + kThumbHeight),
                                                   this, kLayerThumbId);
    layerThumb_->setTooltip("Click to select the Shader Block", false);
    layerThumb_->setTooltipText(
        "Select this thumbnail to use the Delete, Duplicate,\rCopy and Paste commands, found in "
        "the Material\rCommands menu.",
        false);
    thumbnailImage_ = std::make_unique<RasterImage>(kThumbWidth, kThumbHeight, RasterImage::kFloat);

    onOff_ = std::make_unique<vlCheckbox>(vlRect(42, 1, 60, 19), this, "", kOnOffId, true, false,
                                          &back, false);
    onOff_->setBackgroundColor(back, false);
    onOff_->setTooltip("Turn this shader On or Off", false);

    blend_ = std::make_unique<vlMenuSlider>(vlRect(102, 6, 202, 30), this, kBlendId, 0, 100, 100,
                                            false, true);
    blend_->setBackgroundColor(back, false);
    vlMenu* blendMenu = blend_->menu();
    blendMenu->setBackgroundColor(back, false);
    static const char* const kBlendNames[] = {"Normal",       "Screen",       "Multiply",
                                              "Overlay",      "Soft Light",   "Add",
                                              "Magic Glue 1", "Magic Glue 2", "Magic Glue 3"};
    // Item ids run from 1 to 9 in list order, and the selected id is stored as blendingStyle.
    // Reordering the names would therefore change what already stored styles mean.
    for (int i = 0; i < 9; ++i)
        blendMenu->addItem(kBlendNames[i], i + 1);
    if (vlSlider* s = blend_->bottomSlider()) s->setBackgroundColor(back, false);
    blend_->setTooltip("Blend Mode\rThe slider sets Opacity");
    blend_->setTooltipText(
        "Sets how this shader is combined\rwith the shaders below it.\r\rThe slider sets how "
        "much this layer\rcontributes to the blending.\r\rIf slider dragging gets slow, hold\rthe "
        "Shift key down to turn off\rreal-time interaction.");

    // Describes one button at the right end of the header: slot is the member that takes
    // ownership, and right is the distance from the block's right edge to the button's left side.
    // In a block 240 wide, a distance of 22 places the button from x 218 to 233.
    struct Corner {
        std::unique_ptr<vlPictureButton>* slot;
        int right;
        int32_t id;
        int32_t picture;
        const char* tip;
    };
    const Corner corners[] = {
        {&delete_, 22, kDeleteId, 20645, "Delete this shader"},
        {&moveDown_, 37, kMoveDownId, 20650, "Move this shader down in the stack"},
        {&moveUp_, 52, kMoveUpId, 20649, "Move this shader up in the stack"},
    };
    for (const Corner& c : corners) {
        auto b = std::make_unique<vlPictureButton>(vlRect(w - c.right, 5, w - c.right + 15, 20),
                                                   this, c.id, 0, 0, 0, 0, 0);
        b->setPicture1(c.picture);
        b->setPicture2(c.picture);
        b->setTooltip(c.tip, false);
        *c.slot = std::move(b);
    }
    // Both groups come from the same code; the alpha group is the RGB layout moved 142 pixels to
    // the right, with its ids raised by kAlphaGroupOffset.
    buildGroup(0, 0);
    buildGroup(1, 142);
    block_.setRgbShader(nullptr);
    block_.setAlphaShader(nullptr);
}

LumiShaderBlock::~LumiShaderBlock() = default;

void LumiShaderBlock::buildGroup(int index, int dx) {
    Group& g = groups_[index];
    const bool alpha = index == 1;
    const int32_t base = alpha ? kRgbThumbId + kAlphaGroupOffset : kRgbThumbId;
    const vlColor back = lumi_shader_block_detail::grey(0.7);
    const vlRect captionRect = alpha ? vlRect(162, 53, 195, 68) : vlRect(24, 53, 53, 68);
    g.caption = std::make_unique<vlCaption>(captionRect, this, alpha ? "Alpha" : "RGB", 0, 1, &back,
                                            true, 0, 0, nullptr, 0);
    g.thumb = std::make_unique<vlPictureFrame>(
        vlRect(53 + dx, 44, 53 + dx + kThumbWidth, 44 + kThumbHeight), this, base);
    vlPicture first(kThumbWidth, kThumbHeight);
    // Until the first refresh the alpha thumbnail is plain white and the RGB one plain black.
    first.fill(alpha ? vlFloatColor{1, 1, 1, 1} : vlFloatColor{0, 0, 0, 1});
    g.thumb->setPicture(&first);
    g.thumb->setTooltip(alpha ? "Double-click to change the settings for the Alpha shader"
                              : "Double-click to change the settings for the RGB shader",
                        false);
    struct Button {
        std::unique_ptr<vlPictureButton>* slot;
        int x;
        int32_t up, down;
        const char* tip;
        const char* body;
    };
    // Invert and repeat have different up and down pictures because setFromBlock() shows their
    // flags as the button state. The other three use one picture for both states.
    const Button buttons[] = {
        {&g.settings, 91, 20638, 20638,
         alpha ? "Change the settings for the Alpha shader"
               : "Change the settings for the RGB shader",
         nullptr},
        {&g.transform, 105, 20651, 20651,
         alpha ? "Change the transform for the Alpha shader"
               : "Change the transform for the RGB shader",
         nullptr},
        {&g.blur, 119, 20837, 20837, alpha ? nullptr : "Change the blur amount for the RGB shader",
         alpha ? nullptr
               : "Since the blur effect must be done for every shader evaluation,\rthis "
                 "operation can increase render times."},
        {&g.invert, 133, 20652, 20653,
         alpha ? "Flips the effect of the alpha channel" : "Invert the RGB shader",
         alpha ? nullptr : "This is a quick way to invert a\rblack and white image."},
        {&g.repeat, 147, 20654, 20655,
         "ON repeats the texture. OFF limits\rthe texture to 1 application.", nullptr},
    };
    // Ids are dealt out in table order: the thumbnail has base, then come settings, transform,
    // blur, invert and repeat, and the type menu takes the next one. button() and
    // runChildCommand() look controls up by named constants, so the table order must agree with
    // those constants.
    int32_t id = base + 1;
    for (const Button& b : buttons) {
        auto button = std::make_unique<vlPictureButton>(vlRect(b.x + dx, 44, b.x + dx + 14, 58),
                                                        this, id++, 0, 0, 0, 0, 0);
        button->setKind(1);
        button->setPicture1(b.up);
        button->setPicture2(b.down);
        if (b.tip) button->setTooltip(b.tip, false);
        if (b.body) button->setTooltipText(b.body, false);
        *b.slot = std::move(button);
    }
    g.type = std::make_unique<vlMenu>(vlRect(91 + dx, 59, 161 + dx, 76), this, id, false, false,
                                      false, nullptr, false);
    g.type->setBackgroundColor(back, false);
    fillTypeMenu(*g.type);
    g.type->setTooltip(alpha ? "Choose which type of shader\rwill create the Alpha mask"
                             : "Choose which type of shader\rwill create the RGB color",
                       false);
    g.type->setTooltipText(
        "If you are running the plug-in version,\rLayer Maps will appear at the bottom\rof this "
        "menu.\r\rTo get Layer Maps to appear, activate\rthem in the host's Effect "
        "Controls\rwindow.",
        false);
}

// Gives "None" id 1, the built-in types ids 2 to 7 and a layer map its own id plus 7, so layer map
// 3 becomes item 10. makeShader() compares the ids with the Shader kind constants and subtracts
// the 7 again, so these places must change together. Without layer maps the second separator is
// left out as well.
void LumiShaderBlock::fillTypeMenu(vlMenu& menu) {
    menu.addItem("None", 1);
    menu.addSeparator();
    static const char* const kTypes[] = {"Color",        "Image",          "Gradient",
                                         "Cloudy Noise", "Cellular Noise", "Grid"};
    for (int i = 0; i < 6; ++i)
        menu.addItem(kTypes[i], i + 2);
    const std::vector<int> ids = materialChannelDialogs().layerMapIds();
    if (ids.empty()) return;
    menu.addSeparator();
    for (int id : ids) {
        // Ids below 1000 show their number, 1000 itself is the flag image, and higher ids get the
        // plain text without a number.
        std::string text = id < 1000    ? "Layer Map " + std::to_string(id)
                           : id == 1000 ? std::string("Flag Image")
                                        : std::string("Layer Map");
        menu.addItem(text.c_str(), id + 7);
    }
}

// Finds a picture button by command id and keeps ownership of it. Ids of other controls, such as
// the thumbnails and type menus, give nullptr, so the result must be checked.
vlPictureButton* LumiShaderBlock::button(int32_t id) const {
    switch (id) {
        case kMoveUpId:
            return moveUp_.get();
        case kMoveDownId:
            return moveDown_.get();
        case kDeleteId:
            return delete_.get();
        default:
            break;
    }
    for (int i = 0; i < 2; ++i) {
        const Group& g = groups_[i];
        // Taking the offset off folds the alpha ids onto the RGB constants, so one switch serves
        // both groups.
        const int32_t k = id - (i == 1 ? kAlphaGroupOffset : 0);
        switch (k) {
            case kRgbSettingsId:
                return g.settings.get();
            case kRgbTransformId:
                return g.transform.get();
            case kRgbBlurId:
                return g.blur.get();
            case kRgbInvertId:
                return g.invert.get();
            case kRgbRepeatId:
                return g.repeat.get();
            default:
                break;
        }
    }
    return nullptr;
}

Shader* LumiShaderBlock::shaderOf(bool alpha) const {
    return alpha ? block_.alphaShader() : block_.rgbShader();
}

// Callers pass a newly made or cloned shader and keep no pointer to it, or pass nullptr to empty
// the slot.
void LumiShaderBlock::setShaderOf(bool alpha, Shader* shader) {
    if (alpha)
        block_.setAlphaShader(shader);
    else
        block_.setRgbShader(shader);
}

// ---- selection ----

ShaderBlock* LumiShaderBlock::selectedBlock() {
    return layerThumb_->isHighlighted() ? &block_ : nullptr;
}

// The RGB thumbnail is asked first. A highlighted thumbnail whose slot is empty yields nothing, so
// the result can be nullptr although hasShaderSelection() is true.
Shader* LumiShaderBlock::selectedShader() {
    if (groups_[0].thumb->isHighlighted() && block_.rgbShader()) return block_.rgbShader();
    if (groups_[1].thumb->isHighlighted() && block_.alphaShader()) return block_.alphaShader();
    return nullptr;
}

bool LumiShaderBlock::hasShaderSelection() const {
    return groups_[0].thumb->isHighlighted() || groups_[1].thumb->isHighlighted();
}

// Puts a clone into the slot of the highlighted thumbnail, RGB before alpha, and leaves the given
// shader untouched. The slot may be empty beforehand. False means that neither thumbnail was
// highlighted; the previews are not rendered again here.
bool LumiShaderBlock::pasteShader(const Shader& shader) {
    for (int i = 0; i < 2; ++i) {
        if (!groups_[i].thumb->isHighlighted()) continue;
        setShaderOf(i == 1, shader.clone());
        groups_[i].thumb->setHighlighted(true, false);
        return true;
    }
    return false;
}

void LumiShaderBlock::selectThumbnail() {
    // The frame's own select step: it reports 1, highlights and reports 2.
    vlEvent e(layerThumb_.get(), 0, 0, 0);
    layerThumb_->onMouseUp(e);
}

void LumiShaderBlock::clearSelection() {
    layerThumb_->setHighlighted(false, false);
    groups_[0].thumb->setHighlighted(false, false);
    groups_[1].thumb->setHighlighted(false, false);
}

void LumiShaderBlock::bindScene(Scene* scene) {
    block_.relinkMedia(scene);
}

// ---- refresh and thumbnails ----

void LumiShaderBlock::refresh(const ShaderBlock& source, bool greyscale) {
    // onCommand() passes block_ itself to have the panel redrawn, and in that case there is
    // nothing to copy.
    if (&source != &block_) {
        // Luminance alpha belongs to the channel, never to the layer loaded.
        const bool lum = block_.useLumForAlpha;
        block_.assign(source);
        block_.useLumForAlpha = lum;
    }
    // Relinking comes after the copy so that it acts on the shaders just loaded, and before the
    // thumbnails, which evaluate them.
    block_.relinkMedia(currentProgramScene());
    setFromBlock();
    renderThumbnails(block_, greyscale, kLayerPart | kRgbPart | kAlphaPart);
    requestRedraw();
}

// Copies the block's state to the controls and never the other way. The amount is stored as a
// fraction and shown as a percentage, so 0.35 puts the slider at 35; the kBlendId command
// multiplies by 0.01 on the way back.
void LumiShaderBlock::setFromBlock() {
    if (block_.active)
        onOff_->check();
    else
        onOff_->uncheck();
    blend_->menu()->selectId(block_.blendingStyle);
    blend_->setValue(block_.blendingAmount * 100.0, false);
    // The two arrays run in parallel: a flag and the button that shows it share an index.
    const bool flags[4] = {block_.rgbInverted, block_.rgbRepeat, block_.alphaInverted,
                           block_.alphaRepeat};
    vlPictureButton* const buttons[4] = {groups_[0].invert.get(), groups_[0].repeat.get(),
                                         groups_[1].invert.get(), groups_[1].repeat.get()};
    for (int i = 0; i < 4; ++i) {
        if (flags[i])
            buttons[i]->setDown();
        else
            buttons[i]->setUp();
    }
    for (int i = 0; i < 2; ++i) {
        vlMenu& menu = *groups_[i].type;
        const Shader* s = shaderOf(i == 1);
        if (s == nullptr) {
            menu.selectId(1);
            menu.setTitle("None", true, false);
            continue;
        }
        const auto* layer = dynamic_cast<const ShaderLayerMap*>(s);
        // A layer map is found by its index plus 7, as fillTypeMenu() numbered it; other shaders
        // use their kind. The title is then set from the shader itself, so it does not depend on
        // the menu having a matching item.
        menu.selectId(layer != nullptr ? layer->layerIndex() + 7 : s->kind());
        menu.setTitle(s->typeName(), true, false);
    }
}

// Renders the thumbnails chosen by the bits in parts. The layer preview is put together from the
// pictures held by the two group frames, so it comes last, and asking for kLayerPart alone uses
// whatever those frames last received.
void LumiShaderBlock::renderThumbnails(const ShaderBlock& block, bool greyscale, int parts) {
    const Shader* rgb = block.rgbShader();
    const Shader* alpha = block.alphaShader();
    if ((parts & kRgbPart) != 0) {
        vlPicture pic(kThumbWidth, kThumbHeight);
        float c[4];
        for (int y = 0; y < kThumbHeight; ++y) {
            for (int x = 0; x < kThumbWidth; ++x) {
                // Without an RGB shader the preview is white, not black.
                if (rgb == nullptr) {
                    lumi_shader_block_detail::setAll(c, 1.0f);
                } else {
                    lumi_shader_block_detail::sample(*rgb, x, y, block.rgbRepeat, greyscale, c);
                    if (block.rgbInverted) {
                        if (greyscale) {
                            lumi_shader_block_detail::setAll(c, 1.0f - c[0]);
                        } else {
                            c[0] = 1.0f - c[0];
                            c[1] = 1.0f - c[1];
                            c[2] = 1.0f - c[2];
                        }
                    }
                    // The stored pixels are opaque, so alpha is worked into the colour here. It
                    // also keeps the area outside the tile black after a colour inversion: (0, 0,
                    // 0, 0) turns into (1, 1, 1, 0), and the product is 0 again.
                    c[0] *= c[3];
                    c[1] *= c[3];
                    c[2] *= c[3];
                }
                putThumbnailPixel(pic, x, y, c);
            }
        }
        groups_[0].thumb->setPicture(&pic);
    }
    if ((parts & kAlphaPart) != 0) {
        vlPicture pic(kThumbWidth, kThumbHeight);
        float c[4];
        for (int y = 0; y < kThumbHeight; ++y) {
            for (int x = 0; x < kThumbWidth; ++x) {
                if (alpha != nullptr) {
                    lumi_shader_block_detail::sample(*alpha, x, y, block.alphaRepeat, true, c);
                    if (block.alphaInverted) lumi_shader_block_detail::setAll(c, 1.0f - c[0]);
                    c[0] *= c[3];
                    c[1] *= c[3];
                    c[2] *= c[3];
                } else if (rgb == nullptr) {
                    lumi_shader_block_detail::setAll(c, 1.0f);
                } else {
                    // With no alpha shader the mask is taken from the RGB shader: its own alpha
                    // or, with useLumForAlpha, its luminance. It is sampled with the RGB repeat
                    // flag, and alphaInverted flips the result, so 0.25 becomes 0.75.
                    lumi_shader_block_detail::sample(*rgb, x, y, block.rgbRepeat, false, c);
                    if (block.useLumForAlpha) {
                        c[3] = shaderLuminance(c);
                        premultiplyRGBA(c);
                        unpremultiplyRGBA(c);
                    }
                    lumi_shader_block_detail::setAll(c, block.alphaInverted ? 1.0f - c[3] : c[3]);
                }
                putThumbnailPixel(pic, x, y, c);
            }
        }
        groups_[1].thumb->setPicture(&pic);
    }
    if ((parts & kLayerPart) != 0) {
        const vlPicture* rgbPic = groups_[0].thumb->picture();
        const vlPicture* alphaPic = groups_[1].thumb->picture();
        vlPicture pic(kThumbWidth, kThumbHeight);
        bool transparent = false;
        for (int y = 0; y < kThumbHeight; ++y) {
            for (int x = 0; x < kThumbWidth; ++x) {
                const uint8_t* cp = lumi_shader_block_detail::pixelAt(*rgbPic, x, y);
                // The mask is read from the first byte of the alpha thumbnail's pixel.
                const int a = lumi_shader_block_detail::pixelAt(*alphaPic, x, y)[0];
                uint8_t* out = pic.pixels() + (static_cast<size_t>(y) * kThumbWidth + x) * 4;
                float f[4];
                for (int k = 0; k < 3; ++k) {
                    // Adding 127 before the division rounds to the nearest step: colour 200 under
                    // mask 128 gives 25727 / 255 = 100. A mask of 255 leaves the colour exactly as
                    // it was.
                    out[k] = static_cast<uint8_t>((cp[k] * a + 127) / 255);
                    f[k] = static_cast<float>(out[k]) / 255.0f;
                }
                out[3] = 255;
                f[3] = static_cast<float>(a) / 255.0f;
                if (a < 255) transparent = true;
                // The float image receives the colour already multiplied by the mask, with the
                // mask as its fourth channel, while the picture shown in the frame stays opaque.
                thumbnailImage_->setPixel(x, y, f);
            }
        }
        // One mask byte below 255 is enough to mark the whole image as having transparent pixels.
        thumbnailImage_->setHasTransparentPixels(transparent);
        layerThumb_->setPicture(&pic);
    }
    // The tooltips follow the shaders.
    groups_[0].thumb->setTooltip(rgb != nullptr ? rgb->hint().c_str() : "", true);
    groups_[1].thumb->setTooltip(alpha != nullptr ? alpha->hint().c_str() : "", true);
}

// ---- commands ----

Shader* LumiShaderBlock::makeShader(int32_t itemId, const Shader* current) {
    if (itemId >= 8) {
        // A layer map never copies the shader it replaces.
        auto* layer = new ShaderLayerMap();
        layer->setLayerIndex(itemId - 7);
        return layer;
    }
    Shader* made = nullptr;
    switch (itemId) {
        case Shader::kColor:
            made = new ShaderColor();
            break;
        case Shader::kImage:
            made = new ShaderImage();
            break;
        case Shader::kGradient:
            made = new ShaderGradient();
            break;
        case Shader::kNoisePerlin:
            made = new ShaderNoisePerlin();
            break;
        case Shader::kNoiseWorley:
            made = new ShaderNoiseWorley();
            break;
        case Shader::kGrid:
            made = new ShaderGrid();
            break;
        default:
            return nullptr;
    }
    // Choosing the type that is already set keeps its settings, because they are copied into the
    // new object. Another type starts with its defaults.
    if (current != nullptr && current->kind() == itemId) made->assign(*current);
    return made;
}

// Replaces the shader of one slot with a new one of the chosen type; "None" makes no shader and
// empties the slot. The result of edit() is not looked at, so the new shader takes the slot
// however the editor ends.
void LumiShaderBlock::chooseType(bool alpha, int32_t itemId) {
    Shader* made = makeShader(itemId, shaderOf(alpha));
    // The editor runs before the new shader takes the slot: live updates meanwhile still show
    // the old one.
    if (made != nullptr && made->hasEditor())
        made->edit(this, alpha ? kRgbEditorLive + 1 : kRgbEditorLive, true, false);
    setShaderOf(alpha, made);
}

// The result tells runChildCommand() whether to refresh and report: an empty slot, a shader
// without an editor or an editor that returns false all stop there. kChangeBegins has gone out by
// then in each of these cases.
bool LumiShaderBlock::openShaderEditor(bool alpha, bool fromThumbnail) {
    report(kChangeBegins);
    Shader* s = shaderOf(alpha);
    if (s == nullptr) return false;
    if (!s->hasEditor()) {
        plat::beep();
        return false;
    }
    return s->edit(this, alpha ? kRgbEditorLive + 1 : kRgbEditorLive, false, fromThumbnail);
}

// Runs the transform dialog and returns the accepted transform, or current if there is no dialog
// or it was cancelled. The argument is a copy because live commands change the shader's own
// transform while the dialog is open; on cancel the caller stores this copy again and so undoes
// them.
NodeTransform LumiShaderBlock::editTransform(NodeTransform current, int which) {
    lumi_shader_block_detail::SharedState& st = lumi_shader_block_detail::shared();
    std::unique_ptr<LumiTransformEditor> dialog = materialChannelDialogs().makeTransformDialog(
        vlRect(st.transformX, st.transformY, st.transformX + 300, st.transformY + 190), "Transform",
        this, which);
    if (!dialog) return current;
    dialog->setAutoApply(st.autoApply);
    // A borrowed pointer, set only while the dialog runs so that live commands can read it. It
    // must be cleared before the unique_ptr destroys the dialog on return.
    transformDialog_ = dialog.get();
    NodeTransform shown = current;
    // The dialog works with the reciprocal scale: a stored 0.5 is shown as 2. An accepted result
    // is inverted once more below before it goes back to the shader.
    lumi_shader_block_detail::invertScale(shown);
    dialog->setup(shown);
    const bool accepted = dialog->run();
    // The position and the "Auto Apply" state are kept after a cancel too, for the next dialog of
    // any shader block.
    dialog->position(&st.transformX, &st.transformY);
    st.autoApply = dialog->autoApply();
    NodeTransform result = current;
    if (accepted) {
        dialog->applyTo(result);
        lumi_shader_block_detail::invertScale(result);
    }
    transformDialog_ = nullptr;
    return result;
}

// Works like editTransform() for one number between 0 and ShaderBlock::kMaxBlur. The old value was
// copied at the call, so a cancel gives it back even after live commands have written other blurs
// to the block.
double LumiShaderBlock::editBlur(double current, int which) {
    lumi_shader_block_detail::SharedState& st = lumi_shader_block_detail::shared();
    std::unique_ptr<LumiValueEditor> dialog = materialChannelDialogs().makeValueDialog(
        vlRect(st.blurX, st.blurY, st.blurX + 300, st.blurY + 190), this, "Shader Blur",
        "Blur Amount", 0.0, ShaderBlock::kMaxBlur, this, which);
    if (!dialog) return current;
    blurDialog_ = dialog.get();
    dialog->setValue(current);
    const bool accepted = dialog->run();
    dialog->position(&st.blurX, &st.blurY);
    const double result = accepted ? dialog->value() : current;
    blurDialog_ = nullptr;
    return result;
}

// Carries out one child command on block_. True tells onCommand() to refresh and to report the id
// in *reported; false means there is nothing further to do, because nothing is to be shown or the
// report was already sent here.
bool LumiShaderBlock::runChildCommand(int32_t id, int32_t value, int32_t* reported) {
    *reported = id;
    // Alpha controls have ids raised by kAlphaGroupOffset, whereas the live commands of the alpha
    // side are simply the RGB ones plus 1, so both forms are tested.
    const bool alpha =
        (id >= kRgbThumbId + kAlphaGroupOffset && id <= kRgbTypeId + kAlphaGroupOffset) ||
        id == kRgbTransformLive + 1 || id == kRgbBlurLive + 1 || id == kRgbEditorLive + 1;
    // Live updates are reported under the settings id of their group, so a listener does not need
    // to know the live ids.
    const int32_t groupReport = alpha ? kRgbSettingsId + kAlphaGroupOffset : kRgbSettingsId;
    switch (id) {
        case kRgbTransformLive:
        case kRgbTransformLive + 1:
            *reported = groupReport;
            if (Shader* s = shaderOf(alpha); s != nullptr && transformDialog_ != nullptr) {
                NodeTransform t = s->transform();
                transformDialog_->applyTo(t);
                // The dialog has just written its shown scale into t, so it is turned back into
                // the stored form before the shader gets it.
                lumi_shader_block_detail::invertScale(t);
                s->setTransform(t);
            }
            return true;
        case kRgbBlurLive:
        case kRgbBlurLive + 1:
            *reported = groupReport;
            if (blurDialog_ != nullptr) {
                if (alpha)
                    block_.setAlphaBlur(blurDialog_->value());
                else
                    block_.setRgbBlur(blurDialog_->value());
            }
            return true;
        // Nothing is copied from the editor here; the command only leads to a refresh and a
        // report.
        case kRgbEditorLive:
        case kRgbEditorLive + 1:
            *reported = groupReport;
            return true;
        case kAboutToSelect:
        case kSelected:
            return true;
        case kLayerThumbId:
            // Values 1 and 2 are the frame's steps before and after it highlights itself. They are
            // passed on as selection reports, and false avoids rendering thumbnails for a mere
            // selection.
            if (value == 1 || value == 2) {
                report(value == 1 ? kAboutToSelect : kSelected);
                return false;
            }
            return true;
        case kOnOffId:
            // The report precedes the write, so a listener that reads the block during it still
            // finds the old state, even though the checkbox has already changed.
            report(kChangeBegins);
            block_.active = onOff_->isChecked();
            return true;
        case kBlendId: {
            const int32_t style = blend_->menu()->selectedId(nullptr);
            // The old style is compared before it is overwritten. When only the slider has moved,
            // no kChangeBegins is sent from here.
            if (style != block_.blendingStyle) report(kChangeBegins);
            block_.blendingStyle = style;
            block_.blendingAmount = blend_->value(false) * 0.01;
            return true;
        }
        // The block does not move or delete itself; true makes onCommand() pass the button's id
        // on.
        case kMoveUpId:
        case kMoveDownId:
        case kDeleteId:
            return true;
        default:
            break;
    }
    // The shader groups.
    const int32_t k = alpha ? id - kAlphaGroupOffset : id;
    Shader* s = shaderOf(alpha);
    switch (k) {
        case kRgbThumbId:
            if (value == 1 || value == 2) {
                report(value == 1 ? kAboutToSelect : kSelected);
                return false;
            }
            // Value 0 opens the editor, and the last argument tells it that the request came from
            // the thumbnail and not from the settings button.
            if (value == 0) return openShaderEditor(alpha, true);
            return true;
        case kRgbSettingsId:
            if (value == 0) return openShaderEditor(alpha, false);
            return true;
        case kRgbTransformId:
            // An empty slot has no transform to edit, so it beeps and skips kChangeBegins. True
            // still leads to a refresh and a report.
            if (s == nullptr) {
                plat::beep();
                return true;
            }
            report(kChangeBegins);
            // The old transform is read before the dialog opens, and its result is stored in any
            // case. After a cancel this puts back what live commands had changed.
            s->setTransform(editTransform(s->transform(), alpha ? 2 : 1));
            return true;
        case kRgbBlurId:
            if (s == nullptr) {
                plat::beep();
                return true;
            }
            report(kChangeBegins);
            // The last argument tells the dialogs apart: 1 and 2 are the RGB and alpha transforms,
            // 3 and 4 the RGB and alpha blurs.
            if (alpha)
                block_.setAlphaBlur(editBlur(block_.alphaBlur(), 4));
            else
                block_.setRgbBlur(editBlur(block_.rgbBlur(), 3));
            return true;
        case kRgbInvertId:
            report(kChangeBegins);
            if (alpha)
                block_.alphaInverted = !block_.alphaInverted;
            else
                block_.rgbInverted = !block_.rgbInverted;
            return true;
        case kRgbRepeatId:
            report(kChangeBegins);
            if (alpha)
                block_.alphaRepeat = !block_.alphaRepeat;
            else
                block_.rgbRepeat = !block_.rgbRepeat;
            return true;
        case kRgbTypeId:
            report(kChangeBegins);
            // For the type menu the event's value is the id of the chosen item, as numbered by
            // fillTypeMenu().
            chooseType(alpha, value);
            return true;
        default:
            return false;
    }
}

bool LumiShaderBlock::onCommand(vlEvent& event) {
    // A child's announcement of a coming change is passed on at once, without touching the block
    // or rendering anything.
    if (event.value == kChangeBegins) {
        report(kChangeBegins);
        return true;
    }
    int32_t reported = event.id;
    if (runChildCommand(event.id, event.value, &reported)) {
        // The refresh comes before the report, so a listener finds the controls and thumbnails
        // matching the changed block.
        refresh(block_, greyscale_);
        report(reported);
    }
    return true;
}

// ---- drawing ----

bool LumiShaderBlock::draw(vlEvent&) {
    // The panel is painted into the off-screen device and reaches the window in one copy at the
    // end, so partly drawn states are not seen.
    vlPaintDevice paint(this);
    vlOffscreenDevice off(this);
    drawBackground(off);
    vlRect r;
    clientRect(&r);
    const int w = r.width(), h = r.height();
    off.fillRect(vlRect(0, 41, 23, h), vlBrush(lumi_shader_block_detail::grey(0.5)));
    off.fillRect(vlRect(1, 1, w, 40), vlBrush(lumi_shader_block_detail::grey(0.7)));
    const vlColor edge = lumi_shader_block_detail::grey(0.6);
    vlPen pen(1, &edge);
    pen.select(&off);
    // The outline follows a stepped shape: full width along the header, then in to x = 23 below y
    // = 40, which leaves the darker strip at the left outside the frame. The separate line after
    // it divides the header from the body.
    off.moveTo(0, 0);
    off.lineTo(w - 1, 0);
    off.lineTo(w - 1, h - 1);
    off.lineTo(23, h - 1);
    off.lineTo(23, 40);
    off.lineTo(0, 40);
    off.lineTo(0, 0);
    off.moveTo(23, 40);
    off.lineTo(w - 1, 40);
    pen.deselect();
    // The connector is drawn into the left strip just below the header, and is left out when its
    // picture has no pixels.
    if (const vlPicture* connector = pictureForResource(20656); connector->hasPixels())
        off.drawPicture(*connector, 12, 41);
    off.copyTo(&paint);
    return true;
}
