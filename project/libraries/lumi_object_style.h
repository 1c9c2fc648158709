#pragma once

#include <memory>
#include <string>
#include <vector>

#include "project/libraries/lumi_style.h"
#include "scene/merge_mode.h"

class ObjectXStyle;

// The record of one object style swatch: an extrusion style of its owner scene with a
// description and two settings of its own. Its block is the thumbnail lines, Description,
// UseDefaultScene, NeedsUpdate and a scene "Object Style Swatch" holding a copy of the style.
class LumiObjectStyle : public LumiStyle {
  public:
    static constexpr int kThumbnailWidth = 64;
    static constexpr int kThumbnailHeight = 73;
    // Descriptions have at most this many bytes.
    static constexpr size_t kMaxDescription = 254;

    // To read a swatch into: named "New Object Style." made unique and file-name safe.
    explicit LumiObjectStyle(Scene* scene);
    // A copy of the source's style brought into the owner by the merge mode under the name ("New
    // Object Style." when empty), with the source's thumbnail, description and use-default-scene
    // setting. A source without a style raises std::bad_alloc.
    LumiObjectStyle(Scene* owner, const LumiStyle& source, const char* name, MergeMode mode);
    // The record of a style (brought into the owner when it belongs to another scene); its
    // thumbnail is rendered at once.
    LumiObjectStyle(Scene* owner, SceneMember* style, bool useDefaultScene, MergeMode mode);
    ~LumiObjectStyle() override;

    // Nothing and -1 when the style is gone.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiObjectStyle"; }
    std::unique_ptr<ImageThumbnail> renderThumbnail(int width, int height) override;
    void binThumbnailSize(int& width, int& height) const override {
        width = kThumbnailWidth;
        height = kThumbnailHeight;
    }
    // Whether a material stack of the style wears the material.
    bool usesMaterial(const SceneMember* material) const;
    bool hasMissingImages() const override;
    void collectMissingImages(std::vector<ImageFile*>& list) const override;

    // The style the record shows, or none.
    ObjectXStyle* styleMember() const;
    const std::string& description() const { return description_; }
    // Longer texts are refused (false) and the old description stays.
    bool setDescription(const std::string& text);
    bool useDefaultScene = true;

  protected:
    StyleList* homeList() const override;

  private:
    void registerObjectStyleCommands();
    static int readName(CommandIO* io, CommandEnabler* self);
    static int readDescription(CommandIO* io, CommandEnabler* self);
    static int readUseDefaultScene(CommandIO* io, CommandEnabler* self);
    static int readNeedsUpdate(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);

    std::string description_;
};
