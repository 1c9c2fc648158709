#pragma once

#include <memory>

#include "project/libraries/lumi_style.h"
#include "scene/merge_mode.h"

class LightX;

// The record of one light swatch: a light of its owner scene (the light-bin scene). Its block is
// the thumbnail lines and a scene "Light Swatch" holding a copy of the light.
class LumiLightStyle : public LumiStyle {
  public:
    static constexpr int kThumbnailWidth = 50;
    static constexpr int kThumbnailHeight = 50;

    // To read a swatch into; the record starts without a name.
    explicit LumiLightStyle(Scene* scene);
    // A copy of the source's light brought into the owner by the merge mode under the name ("New
    // Light." when empty), with the source's thumbnail. A source without a light raises
    // std::bad_alloc.
    LumiLightStyle(Scene* owner, const LumiStyle& source, const char* name, MergeMode mode);
    // The record of a light (brought into the owner when it belongs to another scene); no
    // thumbnail is rendered.
    LumiLightStyle(Scene* owner, SceneMember* light, MergeMode mode);
    ~LumiLightStyle() override;

    // Nothing and -1 when the light is gone.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiLightStyle"; }
    // A ball lit by the light alone (unlit when the light is hidden).
    std::unique_ptr<ImageThumbnail> renderThumbnail(int width, int height) override;

    LightX* light() const;
    // The other record's light takes this light's settings (after an undo step) but keeps its
    // own visibility; the other record takes a copy of this thumbnail.
    void applyToLight(LumiStyle& other) const;

  protected:
    StyleList* homeList() const override;

  private:
    void registerLightCommands();
    static int readName(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);
};
