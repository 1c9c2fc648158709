#pragma once

#include <memory>
#include <string>

#include "core/command_enabler.h"
#include "materials/images/image_thumbnail.h"

// A named preset with a thumbnail: it owns its payload (a Gradient for the gradient presets) and
// writes a Name line, the thumbnail lines and the payload's block. The thumbnail lines take the
// binary form unless the program saves text files (gAsciiSaveMode).
class LumiPresetStyle : public CommandEnabler {
  public:
    static constexpr size_t kMaxName = 255;

    // The name is cut to kMaxName bytes, never inside a character.
    LumiPresetStyle(const char* name, std::unique_ptr<CommandEnabler> payload);
    ~LumiPresetStyle() override = default;
    LumiPresetStyle(const LumiPresetStyle&) = delete;
    LumiPresetStyle& operator=(const LumiPresetStyle&) = delete;

    // Nothing, and -1, without a payload; a preset without a thumbnail is written without the
    // thumbnail lines.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiPresetStyle"; }

    const std::string& name() const { return name_; }
    void setName(const char* name);
    ImageThumbnail* thumbnail() const { return thumbnail_.get(); }
    void setThumbnail(std::unique_ptr<ImageThumbnail> picture) { thumbnail_ = std::move(picture); }
    CommandEnabler* payload() const { return payload_.get(); }

    // The preset chosen in the editor's list.
    bool selected = false;

  private:
    static int readName(CommandIO* io, CommandEnabler* self);
    static int readThumbnailSize(CommandIO* io, CommandEnabler* self);
    static int readJpegText(CommandIO* io, CommandEnabler* self);
    static int readJpegBinary(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);
    static int readEnd(CommandIO* io, CommandEnabler* self);
    int readJpeg(CommandIO* io, bool binary);

    std::string name_;
    std::unique_ptr<ImageThumbnail> thumbnail_;
    std::unique_ptr<CommandEnabler> payload_;
};
