#include "project/libraries/lumi_preset_style.h"

#include <cstring>
#include <utility>

#include "core/command_io.h"
#include "core/global_settings.h"
#include "project/libraries/swatch_thumbnails.h"

LumiPresetStyle::LumiPresetStyle(const char* name, std::unique_ptr<CommandEnabler> payload)
    : payload_(std::move(payload)) {
    setName(name);
    registerCommand("Name", readName);
    registerCommand("ThumbnailSize", readThumbnailSize);
    registerCommand("JPEGThumbnail", readJpegText);
    registerCommand("JPEGBinaryThumbnail", readJpegBinary);
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
}

NameTable& LumiPresetStyle::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiPresetStyle::setName(const char* name) {
    name_ = name != nullptr ? name : "";
    if (name_.size() <= kMaxName) return;
    // Cut at a character boundary, so that the name written reads back as it stands.
    size_t cut = kMaxName;
    while (cut > 0 && (static_cast<unsigned char>(name_[cut]) & 0xC0) == 0x80)
        --cut;
    name_.resize(cut);
}

int LumiPresetStyle::writeCommands(CommandIO* io) {
    if (payload_ == nullptr) return -1;
    int result = io->printLine("Name %s\n", CommandIO::quoted(name_).c_str());
    // A preset whose picture is not drawn yet is kept all the same (it reads back without one,
    // for its owner to draw); dropping it would lose the preset.
    if (result == 0 && thumbnail_ != nullptr && thumbnail_->hasPixels())
        result = thumbnail_->write(io, gAsciiSaveMode);
    if (result == 0) result = payload_->writeObject(io);
    return result != 0 || io->writeFailed() ? -1 : 0;
}

int LumiPresetStyle::readName(CommandIO* io, CommandEnabler* self) {
    char name[kMaxName + 1];
    if (io->readToken(name, sizeof name) != 0) return -1;
    static_cast<LumiPresetStyle*>(self)->setName(name);
    return 0;
}

int LumiPresetStyle::readThumbnailSize(CommandIO* io, CommandEnabler* self) {
    int width = 0;
    int height = 0;
    if (io->readOnOff(&width) != 0 || io->readOnOff(&height) != 0) return -1;
    // A size no thumbnail can have leaves the preset without one; its data are then read past.
    static_cast<LumiPresetStyle*>(self)->thumbnail_ = declaredThumbnail(width, height);
    return 0;
}

int LumiPresetStyle::readJpeg(CommandIO* io, bool binary) {
    if (!readThumbnailData(io, thumbnail_.get(), binary)) thumbnail_.reset();
    return 0;
}

int LumiPresetStyle::readJpegText(CommandIO* io, CommandEnabler* self) {
    return static_cast<LumiPresetStyle*>(self)->readJpeg(io, false);
}

int LumiPresetStyle::readJpegBinary(CommandIO* io, CommandEnabler* self) {
    return static_cast<LumiPresetStyle*>(self)->readJpeg(io, true);
}

int LumiPresetStyle::readBegin(CommandIO* io, CommandEnabler* self) {
    auto* preset = static_cast<LumiPresetStyle*>(self);
    char name[64];
    if (io->readToken(name, sizeof name) != 0 || preset->payload_ == nullptr) return -1;
    if (std::strcmp(name, preset->payload_->className()) != 0)
        return io->failWith(CommandMessage::unknownClass, name);
    io->pushObject(preset->payload_.get());
    return 0;
}

int LumiPresetStyle::readEnd(CommandIO* io, CommandEnabler* self) {
    char name[64];
    if (io->readToken(name, sizeof name) != 0 || std::strcmp(name, self->className()) != 0)
        return -1;
    io->popObject();
    return 0;
}
