#pragma once

#include <cstdint>
#include <memory>

#include "materials/shaders/shader_block.h"
#include "toolkit/vl_control.h"

class LumiTransformEditor;
class LumiValueEditor;
class NodeTransform;
class RasterImage;
class Scene;
class Shader;
class vlCaption;
class vlCheckbox;
class vlDevice;
class vlMenu;
class vlMenuSlider;
class vlPicture;
class vlPictureButton;
class vlPictureFrame;

// The control for one layer of a material channel: its own copy of a ShaderBlock with an on/off
// box, the blend mode and opacity, move and delete buttons, and for each of the RGB and the
// alpha shader a thumbnail, settings, transform, blur, invert and repeat buttons and a type
// menu. It never touches the material: every change is reported to the parent (the channel row)
// under the control's command id, and the row and the panel carry it into the material.
class LumiShaderBlock : public vlControl {
  public:
    // Thumbnail size in pixels.
    static constexpr int kThumbWidth = 36;
    static constexpr int kThumbHeight = 32;

    // Command ids of the children.
    static constexpr int32_t kLayerThumbId = 9;
    static constexpr int32_t kOnOffId = 10;
    static constexpr int32_t kBlendId = 11;
    static constexpr int32_t kMoveUpId = 12;
    static constexpr int32_t kMoveDownId = 13;
    static constexpr int32_t kDeleteId = 14;
    // The RGB group; the alpha group's ids are 7 higher.
    static constexpr int32_t kRgbThumbId = 15;
    static constexpr int32_t kRgbSettingsId = 16;
    static constexpr int32_t kRgbTransformId = 17;
    static constexpr int32_t kRgbBlurId = 18;
    static constexpr int32_t kRgbInvertId = 19;
    static constexpr int32_t kRgbRepeatId = 20;
    static constexpr int32_t kRgbTypeId = 21;
    static constexpr int32_t kAlphaGroupOffset = 7;
    // Live updates of the dialogs the control opens: transform (1 RGB, 2 alpha), blur (3, 4),
    // shader editor (5, 6).
    static constexpr int32_t kRgbTransformLive = 1;
    static constexpr int32_t kRgbBlurLive = 3;
    static constexpr int32_t kRgbEditorLive = 5;

    // Values reported to the parent besides the children's ids.
    static constexpr int32_t kAboutToSelect = 7;
    static constexpr int32_t kSelected = 8;

    // Parts of renderThumbnails.
    static constexpr int kLayerPart = 1;
    static constexpr int kRgbPart = 2;
    static constexpr int kAlphaPart = 4;

    LumiShaderBlock(const vlRect& bounds, vlWindow* parent, int32_t commandId, bool greyscale);
    ~LumiShaderBlock() override;

    // Loads the layer (its own useLumForAlpha kept), binds it to the current scene, sets the
    // children from it and renders the thumbnails.
    void refresh(const ShaderBlock& source, bool greyscale);
    using vlControl::refresh;

    // The layer thumbnail as premultiplied float RGBA, 36 x 32.
    const RasterImage& thumbnailImage() const { return *thumbnailImage_; }
    // The layer when its thumbnail is selected, else none.
    ShaderBlock* selectedBlock();
    // The RGB shader when its thumbnail is selected and it exists, else the alpha shader the
    // same way, else none.
    Shader* selectedShader();
    bool hasShaderSelection() const;
    // Into the selected shader slot, a clone; false when no shader slot is selected.
    bool pasteShader(const Shader& shader);
    // Selects the layer thumbnail with the selection reports (7, then 8).
    void selectThumbnail();
    // Deselects the three thumbnails without reports.
    void clearSelection();
    void bindScene(Scene* scene);

    // A new shader for a type menu item (ids 2 to 7 the types, from 8 a layer map), copying the
    // current shader's settings when it is of the same type; none for "None" and unknown ids.
    static Shader* makeShader(int32_t itemId, const Shader* current);
    // Renders the asked parts (kRgbPart, kAlphaPart, kLayerPart) of the layer.
    void renderThumbnails(const ShaderBlock& block, bool greyscale, int parts);

    ShaderBlock& block() { return block_; }
    const ShaderBlock& block() const { return block_; }
    bool greyscale() const { return greyscale_; }
    vlPictureFrame* layerThumbnail() const { return layerThumb_.get(); }
    vlPictureFrame* rgbThumbnail() const { return groups_[0].thumb.get(); }
    vlPictureFrame* alphaThumbnail() const { return groups_[1].thumb.get(); }
    vlCheckbox* onOffBox() const { return onOff_.get(); }
    vlMenuSlider* blendControl() const { return blend_.get(); }
    vlMenu* typeMenu(bool alpha) const { return groups_[alpha ? 1 : 0].type.get(); }
    // The child picture button of the id (12 to 14, 16 to 20, 23 to 27), else none.
    vlPictureButton* button(int32_t id) const;
    // The transform and blur dialogs while their modal loops run.
    LumiTransformEditor* transformDialog() const { return transformDialog_; }
    LumiValueEditor* blurDialog() const { return blurDialog_; }

    std::string className() const override { return "LumiShaderBlock"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;

  private:
    // One of the two shader groups: RGB (index 0) or alpha (index 1).
    struct Group {
        std::unique_ptr<vlCaption> caption;
        std::unique_ptr<vlPictureFrame> thumb;
        std::unique_ptr<vlPictureButton> settings, transform, blur, invert, repeat;
        std::unique_ptr<vlMenu> type;
    };
    void buildGroup(int index, int x);
    void fillTypeMenu(vlMenu& menu);
    Shader* shaderOf(bool alpha) const;
    void setShaderOf(bool alpha, Shader* shader);
    // Runs the command of a child; false when the row says stop (no refresh, no report).
    bool runChildCommand(int32_t id, int32_t value, int32_t* report);
    bool openShaderEditor(bool alpha, bool fromThumbnail);
    void chooseType(bool alpha, int32_t itemId);
    // The transform as it was when the dialog opened is kept by value: live updates change the
    // shader's own.
    NodeTransform editTransform(NodeTransform current, int which);
    double editBlur(double current, int which);
    void setFromBlock();
    void report(int32_t value) { notifyParent(value, 22); }

    bool greyscale_ = false;
    ShaderBlock block_;
    std::unique_ptr<vlPictureFrame> layerThumb_;
    std::unique_ptr<RasterImage> thumbnailImage_;
    std::unique_ptr<vlCheckbox> onOff_;
    std::unique_ptr<vlMenuSlider> blend_;
    std::unique_ptr<vlPictureButton> delete_, moveDown_, moveUp_;
    Group groups_[2];
    LumiTransformEditor* transformDialog_ = nullptr;
    LumiValueEditor* blurDialog_ = nullptr;
};

// The sample position of a texture coordinate for a thumbnail: kept when inside [0, 1]; with
// repeat brought inside by its fractional part, without it none. Non-finite coordinates give
// none.
bool thumbnailSamplePoint(double& u, double& v, bool repeat);
// A float channel as the byte a picture stores: clamped to [0, 1], then to the nearest of 0 to
// 255.
uint8_t channelByte(float value);
// The float colour into a picture's pixel: each channel to channelByte; black where alpha is 0
// or less.
void putThumbnailPixel(vlPicture& picture, int x, int y, const float rgba[4]);
