#include "app/controls/lumi_shelf_panel_ui_state.h"

#include <cstring>
#include <utility>
#include <vector>

#include "app/controls/lumi_tool_shelf.h"
#include "core/global_settings.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_thumbnail.h"
#include "project/lumi_scene_manager.h"
#include "toolkit/vl_picture.h"

LumiShelfPanelUIState::LumiShelfPanelUIState() = default;

LumiShelfPanelUIState::~LumiShelfPanelUIState() = default;

// A word the shelf does not know keeps the field: taking Tumble for it would put a tool where a
// mode belongs.
template <auto Field>
int LumiShelfPanelUIState::readTool(CommandIO* io, CommandEnabler* object) {
    std::string keyword;
    if (io->readTokenText(keyword) != 0) return -1;
    const int number = LumiToolShelf::findToolIndex(keyword);
    if (number >= 0) ui_state_field::of<Field>(object) = number;
    return 0;
}

int LumiShelfPanelUIState::readViewQuality(CommandIO* io, CommandEnabler* object) {
    io->readOnOff(&static_cast<LumiShelfPanelUIState*>(object)->viewQuality);
    return 0;
}

int LumiShelfPanelUIState::readBackgroundColor(CommandIO* io, CommandEnabler* object) {
    float* color = static_cast<LumiShelfPanelUIState*>(object)->backgroundColor;
    float rgba[4];
    std::memcpy(rgba, color, sizeof(rgba));
    if (io->readColor(rgba, 4) != 0) return 0;
    std::memcpy(color, rgba, sizeof(rgba));
    return 0;
}

// Only remembers the size: the picture is made from the data that follow, at the size the JPEG
// data themselves have, so that an announced size never decides how many bytes are decoded into
// it.
int LumiShelfPanelUIState::readThumbnailSize(CommandIO* io, CommandEnabler* object) {
    auto& state = *static_cast<LumiShelfPanelUIState*>(object);
    state.thumbnail.reset();
    state.pendingThumbnailWidth_ = 0;
    state.pendingThumbnailHeight_ = 0;
    int width = 0;
    int height = 0;
    if (io->readOnOff(&width) != 0 || io->readOnOff(&height) != 0) return 0;
    if (width < 1 || height < 1 || width > vlPicture::kMaxSide || height > vlPicture::kMaxSide ||
        int64_t{width} * height > vlPicture::kMaxPixels) {
        io->warnUnreadableValue((std::to_string(width) + " " + std::to_string(height)).c_str());
        return 0;
    }
    state.pendingThumbnailWidth_ = width;
    state.pendingThumbnailHeight_ = height;
    return 0;
}

int LumiShelfPanelUIState::readThumbnailData(CommandIO* io, CommandEnabler* object, bool raw) {
    auto& state = *static_cast<LumiShelfPanelUIState*>(object);
    // The data are read even without a size, or after a refused one, so that none of their bytes
    // is taken for a key.
    const bool announced = state.pendingThumbnailWidth_ > 0;
    state.pendingThumbnailWidth_ = 0;
    state.pendingThumbnailHeight_ = 0;
    std::vector<uint8_t> data;
    bool valid = true;
    if (jpeg_thumbnail::read(io, raw, vlPicture::kMaxThumbnailBytes, data, valid) != 0) return -1;
    JpegImage image;
    if (!announced || !valid ||
        JpegCodec::decompress(data.data(), data.size(), vlPicture::kMaxPixels, image) != 0) {
        // Unreadable picture data: the record goes on without a thumbnail.
        return 0;
    }
    auto picture = std::make_unique<vlPicture>(image.width, image.height);
    if (!picture->hasPixels() ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        return 0;
    }
    std::memcpy(picture->pixels(), image.rgba.data(), image.rgba.size());
    picture->keepThumbnailData(std::move(data));
    state.thumbnail = std::move(picture);
    return 0;
}

int LumiShelfPanelUIState::readEnd(CommandIO* io, CommandEnabler* object) {
    std::string name;
    if (io->readTokenText(name) != 0) return -1;
    if (name != object->className()) return -1;
    io->popObject();
    return 0;
}

void LumiShelfPanelUIState::registerShelfPanelCommands() {
    using S = LumiShelfPanelUIState;
    registerCommand("Mode", readTool<&S::mode>);
    registerCommand("Tool", readTool<&S::tool>);
    registerCommand("SubTool", readTool<&S::subTool>);
    registerCommand("ViewQuality", readViewQuality);
    registerCommand("BackgroundColor", readBackgroundColor);
    registerCommand("BackgroundImage", readText<&S::backgroundImage>);
    registerCommand("ThumbnailSize", readThumbnailSize);
    registerCommand("JPEGThumbnail", [](CommandIO* io, CommandEnabler* object) {
        return readThumbnailData(io, object, false);
    });
    registerCommand("JPEGBinaryThumbnail", [](CommandIO* io, CommandEnabler* object) {
        return readThumbnailData(io, object, true);
    });
    registerCommand("BackgroundImageOn", readFlag<&S::backgroundImageOn>);
    registerCommand("BackgroundImageLocked", readFlag<&S::backgroundImageLocked>);
    registerCommand("end", readEnd);
}

int LumiShelfPanelUIState::writeToolLines(CommandIO* io) const {
    // Through the stream's one quoting rule, like every text of the record.
    auto line = [io](const char* key, int32_t number) {
        return io->printLine("%s %s\n", key,
                             CommandIO::quoted(LumiToolShelf::stateKeyword(number)).c_str());
    };
    int r = line("Mode", mode);
    r |= line("Tool", tool);
    r |= line("SubTool", subTool);
    return r != 0 ? -1 : 0;
}

int LumiShelfPanelUIState::writeBackgroundImage(CommandIO* io) const {
    int r = io->printLine("BackgroundImage %s\n", CommandIO::quoted(backgroundImage).c_str());
    if (thumbnail != nullptr && thumbnail->hasPixels()) {
        r |= thumbnail->writeThumbnail(io, !gAsciiSaveMode);
    }
    return r != 0 ? -1 : 0;
}

bool LumiShelfPanelUIState::writingPreferences() {
    const LumiSceneManager* manager = sceneManager();
    return manager != nullptr && manager->writingPrefs;
}
