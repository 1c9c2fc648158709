#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "materials/shaders/shader_block.h"
#include "toolkit/controls/vl_twirly_pane.h"
#include "toolkit/vl_picture.h"

class LumiShaderBlock;
class MaterialChannel;
class Scene;
class Shader;
class vlCheckbox;
class vlPictureButton;
class vlPictureFrame;

// One row of the Material Editor: the editor of one channel of a material. Closed it shows its
// header (the channel's on/off box with the channel's name, a thumbnail of all layers, an add
// button and the controls its kind adds); opened with its twirl arrow it also shows one shader
// block control per layer, top layer first, joined to the thumbnail by a connector tree. The row
// keeps its own copies of the layers in the block controls and reports every change to the
// panel, which writes them into the material; the row never writes to the material itself.
class LumiMaterialChannel : public vlTwirlyPane {
  public:
    // Command ids of the header.
    static constexpr int32_t kThumbnailId = 3;
    static constexpr int32_t kChannelBoxId = 4;
    static constexpr int32_t kAddId = 5;
    // Block control i has the command id kFirstBlockId + i.
    static constexpr int32_t kFirstBlockId = 100000;
    static constexpr int kBlockLeft = 33;
    static constexpr int kBlockHeight = 80;

    // Values reported to the panel.
    static constexpr int32_t kPaneToggled = 0;
    static constexpr int32_t kLayersChanged = 1;
    static constexpr int32_t kValueChanged = 2;
    static constexpr int32_t kAboutToSelect = 9;
    static constexpr int32_t kLayerSelected = 10;

    // Closed, compact, with the given closed height (the header's).
    LumiMaterialChannel(const vlRect& bounds, vlWindow* parent, int32_t commandId, int closedHeight,
                        bool greyscale);
    ~LumiMaterialChannel() override;

    void setTitle(const char* text);
    void setChannelOn(bool on);
    bool isChannelOn() const;

    // The channel's layers into new block controls; remembered as the row's channel.
    void loadFromChannel(MaterialChannel* channel);
    // The block controls' layers into the channel's layers, extra layers removed.
    void writeBlocksTo(MaterialChannel& channel) const;
    // Lays the blocks out: the bottom of the last, or the closed height without blocks.
    int openHeight();

    // A new block control from the source (or a default layer): appended for a position below
    // 1, else inserted at that index and selected.
    void addBlock(const ShaderBlock* source, int position);
    bool deleteBlock(int index);
    bool moveBlockUp(int index);
    bool moveBlockDown(int index);
    void layoutBlocks();

    bool isChannelThumbnailSelected() const;
    void clearSelection();
    // The first selected layer and its index, or none.
    ShaderBlock* selectedBlock(int* index = nullptr);
    Shader* selectedShader();
    bool hasShaderSelection() const;
    bool pasteShader(const Shader& shader);
    // Copies of all layers while the channel thumbnail is selected, else none.
    std::vector<std::unique_ptr<ShaderBlock>> selectedChannelBlocks() const;
    // Replaces all layers by copies of the list and writes them into the channel.
    void pasteBlocks(const std::vector<std::unique_ptr<ShaderBlock>>& blocks);
    void bindScene(Scene* scene);

    // Whether the channel contributes as the row now stands: the channel box on and some layer
    // active (the kinds have their own rules).
    virtual bool isActive() const;
    // The channel thumbnail composed from the block controls' images, with the blend amounts
    // and styles of the channel's layers.
    virtual void renderChannelThumbnail(const MaterialChannel* channel);
    // The colour under the layers at a thumbnail pixel: a checkerboard of 4-pixel squares.
    virtual void backgroundColorAt(int x, int y, float rgba[4]) const;

    int blockCount() const { return static_cast<int>(blocks_.size()); }
    LumiShaderBlock* blockAt(int index) const;
    MaterialChannel* channel() const { return channel_; }
    bool greyscale() const { return greyscale_; }
    int headerExtra() const { return headerExtra_; }
    vlPictureFrame* channelThumbnail() const { return thumbnail_.get(); }
    vlCheckbox* channelBox() const { return channelBox_.get(); }
    vlPictureButton* addButton() const { return addButton_.get(); }
    const vlPicture& blankPicture() const { return blankPicture_; }
    // Whether some block control's layer is active.
    bool anyLayerActive() const;

    std::string className() const override { return "LumiMaterialChannel"; }
    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    void drawContents(vlDevice& device) override;

  protected:
    void setHeaderExtra(int extra) { headerExtra_ = extra; }
    void report(int32_t value) { notifyParent(value, 22); }

  private:
    bool headerCommand(int32_t id, int32_t value);
    bool blockCommand(int index, int32_t value);
    void add(int32_t value);
    void showTwirlForBlocks();
    void closeAndHideTwirl();
    void clearBlocks();
    void freeRetired();
    bool loadGreyscale() const;

    bool greyscale_ = false;
    MaterialChannel* channel_ = nullptr;
    std::unique_ptr<vlCheckbox> channelBox_;
    std::unique_ptr<vlPictureButton> addButton_;
    vlPicture blankPicture_;
    int headerExtra_ = 0;
    std::unique_ptr<vlPictureFrame> thumbnail_;
    std::vector<std::unique_ptr<LumiShaderBlock>> blocks_;
    // Deleted block controls whose own command may still be running (the delete button is
    // theirs); freed at the next change of the list made from outside a command.
    std::vector<std::unique_ptr<LumiShaderBlock>> retired_;
    int commandDepth_ = 0;
};
