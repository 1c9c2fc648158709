#pragma once

#include <memory>
#include <string>

#include "project/libraries/lumi_style.h"
#include "scene/merge_mode.h"

class SceneX;

// The record of one lighting style: a whole set of lights kept in a scene of the record's own,
// named as the record, with a description. The record's name is interned in its owner's name
// table and names no member. Its block is the thumbnail lines, Description and the record's scene.
class LumiLightingStyle : public LumiStyle {
  public:
    static constexpr int kThumbnailWidth = 110;
    static constexpr int kThumbnailHeight = 73;
    static constexpr size_t kMaxDescription = 254;

    // Named "New Lighting Style." made unique and file-name safe in the owner. With a source, the
    // record's scene holds a copy of each of its lights, in order, and the thumbnail (a picture
    // of the current project scene, the one being saved from) is rendered at once.
    LumiLightingStyle(Scene* owner, SceneX* source);
    // A copy of the source: its description and thumbnail, and a scene of copies of its lights
    // (by the merge mode) named after the record: the given name, made unique when the owner
    // holds it, "New Lighting Style." made unique when it is empty; then made file-name safe.
    LumiLightingStyle(Scene* owner, const LumiLightingStyle& source, const char* name,
                      MergeMode mode);
    ~LumiLightingStyle() override;

    // Nothing and -1 without a scene.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiLightingStyle"; }
    // False when the owner holds a member of that name; otherwise the scene and the record take
    // the name (no undo step).
    bool rename(const char* newName) override;
    // The preview ball lit by the record's own lights; none without a scene.
    std::unique_ptr<ImageThumbnail> renderThumbnail(int width, int height) override;
    void binThumbnailSize(int& width, int& height) const override {
        width = kThumbnailWidth;
        height = kThumbnailHeight;
    }
    // A picture of the scene with the renderer's background.
    static std::unique_ptr<ImageThumbnail> sceneThumbnail(SceneX& source, int width, int height);

    bool hasMember() const override { return scene_ != nullptr; }
    SceneX* lightScene() const { return scene_.get(); }
    // The record takes the scene (a former one is deleted) and, for a scene, its name.
    void setScene(SceneX* scene);
    const std::string& description() const { return description_; }
    // Longer texts are refused (false) and the old description stays.
    bool setDescription(const std::string& text);

  protected:
    StyleList* homeList() const override;

  private:
    void registerLightingCommands();
    void internName(const char* name);
    void copyLightsOf(SceneX& source, MergeMode mode);
    static int readName(CommandIO* io, CommandEnabler* self);
    static int readDescription(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);

    std::unique_ptr<SceneX> scene_;
    std::string description_;
};
