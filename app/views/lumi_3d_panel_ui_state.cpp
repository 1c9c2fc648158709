#include "app/views/lumi_3d_panel_ui_state.h"

#include <cstring>
#include <utility>

#include "app/controls/lumi_tool_shelf.h"
#include "core/command_io.h"
#include "core/global_settings.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_thumbnail.h"
#include "project/lumi_scene_manager.h"
#include "toolkit/vl_picture.h"

// The keyword handlers; a friend, so that the thumbnail's announced size stays private.
// A value that cannot be read keeps its field and the reading goes on: the stream notes the
// value and warns, and the keys after it are not lost.
struct Lumi3DPanelUIStateKeys {
    using State = Lumi3DPanelUIState;

    static State& self(CommandEnabler* object) { return *static_cast<State*>(object); }

    template <int32_t State::*Field>
    static int readTool(CommandIO* io, CommandEnabler* object) {
        std::string keyword;
        if (io->readTokenText(keyword) != 0) return -1;
        // A word the shelf does not know keeps the field: taking Tumble for it would put a
        // tool where a mode belongs.
        const int number = LumiToolShelf::findToolIndex(keyword);
        if (number >= 0) self(object).*Field = number;
        return 0;
    }

    template <std::string State::*Field>
    static int readName(CommandIO* io, CommandEnabler* object) {
        std::string name;
        if (io->readTokenText(name) != 0) return -1;
        self(object).*Field = std::move(name);
        return 0;
    }

    template <bool State::*Field>
    static int readFlag(CommandIO* io, CommandEnabler* object) {
        int value = 0;
        if (io->readOnOff(&value) != 0) return 0;
        self(object).*Field = value != 0;
        return 0;
    }

    template <double State::*Field>
    static int readNumber(CommandIO* io, CommandEnabler* object) {
        io->readDouble(&(self(object).*Field));
        return 0;
    }

    static int readViewQuality(CommandIO* io, CommandEnabler* object) {
        io->readOnOff(&self(object).viewQuality);
        return 0;
    }

    static int readBackgroundColor(CommandIO* io, CommandEnabler* object) {
        float rgba[4];
        std::memcpy(rgba, self(object).backgroundColor, sizeof(rgba));
        if (io->readColor(rgba, 4) != 0) return 0;
        std::memcpy(self(object).backgroundColor, rgba, sizeof(rgba));
        return 0;
    }

    // The panel offers layouts 1 to 4: a value below is the single view, one above the largest
    // split, so that a damaged file never selects a layout the panel cannot show.
    static int readViewsActive(CommandIO* io, CommandEnabler* object) {
        int value = 0;
        if (io->readOnOff(&value) != 0) return 0;
        if (value < State::kMinLayout) value = State::kMinLayout;
        if (value > State::kMaxLayout) value = State::kMaxLayout;
        self(object).viewsActive = value;
        return 0;
    }

    // Only remembers the size: the picture is made from the data that follow, at the size the
    // JPEG data themselves have, so that an announced size never decides how many bytes are
    // decoded into it.
    static int readThumbnailSize(CommandIO* io, CommandEnabler* object) {
        State& state = self(object);
        state.thumbnail.reset();
        state.pendingThumbnailWidth_ = 0;
        state.pendingThumbnailHeight_ = 0;
        int width = 0;
        int height = 0;
        if (io->readInt(&width) != 0 || io->readInt(&height) != 0) return 0;
        if (width < 1 || height < 1 || width > vlPicture::kMaxSide ||
            height > vlPicture::kMaxSide || int64_t{width} * height > vlPicture::kMaxPixels) {
            return 0;
        }
        state.pendingThumbnailWidth_ = width;
        state.pendingThumbnailHeight_ = height;
        return 0;
    }

    static int readThumbnailData(CommandIO* io, CommandEnabler* object, bool raw) {
        State& state = self(object);
        if (state.pendingThumbnailWidth_ < 1) return 0;
        state.pendingThumbnailWidth_ = 0;
        state.pendingThumbnailHeight_ = 0;
        std::vector<uint8_t> data;
        bool valid = true;
        if (jpeg_thumbnail::read(io, raw, vlPicture::kMaxThumbnailBytes, data, valid) != 0) {
            return -1;
        }
        JpegImage image;
        if (!valid ||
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
        state.thumbnail = std::move(picture);
        return 0;
    }

    static int readEnd(CommandIO* io, CommandEnabler* object) {
        std::string name;
        if (io->readTokenText(name) != 0) return -1;
        if (name != self(object).className()) return -1;
        io->popObject();
        return 0;
    }
};

Lumi3DPanelUIState::Lumi3DPanelUIState() {
    registerUIStateCommands();
}

Lumi3DPanelUIState::~Lumi3DPanelUIState() = default;

std::unique_ptr<Lumi3DPanelUIState> Lumi3DPanelUIState::create() {
    return std::make_unique<Lumi3DPanelUIState>();
}

NameTable& Lumi3DPanelUIState::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void Lumi3DPanelUIState::registerUIStateCommands() {
    using K = Lumi3DPanelUIStateKeys;
    using S = Lumi3DPanelUIState;
    registerCommand("Mode", K::readTool<&S::mode>);
    registerCommand("Tool", K::readTool<&S::tool>);
    registerCommand("SubTool", K::readTool<&S::subTool>);
    registerCommand("ViewQuality", K::readViewQuality);
    registerCommand("BackgroundColor", K::readBackgroundColor);
    registerCommand("BackgroundImage", K::readName<&S::backgroundImage>);
    registerCommand("ThumbnailSize", K::readThumbnailSize);
    registerCommand("JPEGThumbnail", [](CommandIO* io, CommandEnabler* object) {
        return K::readThumbnailData(io, object, false);
    });
    registerCommand("JPEGBinaryThumbnail", [](CommandIO* io, CommandEnabler* object) {
        return K::readThumbnailData(io, object, true);
    });
    registerCommand("BackgroundOpacity", K::readNumber<&S::backgroundOpacity>);
    registerCommand("BackgroundImageOn", K::readFlag<&S::backgroundImageOn>);
    registerCommand("BackgroundImageLocked", K::readFlag<&S::backgroundImageLocked>);
    registerCommand("ObjectAxisMode", K::readFlag<&S::objectAxisMode>);
    registerCommand("SimulationOn", K::readFlag<&S::simulationOn>);
    registerCommand("ViewsActive", K::readViewsActive);
    registerCommand("ViewsHorizPercent", K::readNumber<&S::viewsHorizPercent>);
    registerCommand("ViewsVertPercent", K::readNumber<&S::viewsVertPercent>);
    registerCommand("OneCamera", K::readName<&S::oneCamera>);
    registerCommand("TwoVertCamera1", K::readName<&S::twoVertCamera1>);
    registerCommand("TwoVertCamera2", K::readName<&S::twoVertCamera2>);
    registerCommand("TwoHorizCamera1", K::readName<&S::twoHorizCamera1>);
    registerCommand("TwoHorizCamera2", K::readName<&S::twoHorizCamera2>);
    registerCommand("FourCamera1", K::readName<&S::fourCamera1>);
    registerCommand("FourCamera2", K::readName<&S::fourCamera2>);
    registerCommand("FourCamera3", K::readName<&S::fourCamera3>);
    registerCommand("FourCamera4", K::readName<&S::fourCamera4>);
    registerCommand("ShowFloor", K::readFlag<&S::showFloor>);
    registerCommand("AlphaCheckers", K::readFlag<&S::alphaCheckers>);
    registerCommand("GridActionSafe", K::readFlag<&S::gridActionSafe>);
    registerCommand("GridTitleSafe", K::readFlag<&S::gridTitleSafe>);
    registerCommand("GridLowerThird", K::readFlag<&S::gridLowerThird>);
    registerCommand("GridUpperThird", K::readFlag<&S::gridUpperThird>);
    registerCommand("Grid12Field", K::readFlag<&S::grid12Field>);
    registerCommand("Grid4x3Inside16x9", K::readFlag<&S::grid4x3Inside16x9>);
    registerCommand("end", K::readEnd);
}

int Lumi3DPanelUIState::writeCommands(CommandIO* io) {
    // Names go through the stream's one quoting rule, so that any name reads back unchanged.
    auto line = [io](const char* key, const std::string& text) {
        return io->printLine("%s %s\n", key, CommandIO::quoted(text).c_str());
    };
    int r = 0;
    r |= line("Mode", LumiToolShelf::toolName(mode));
    r |= line("Tool", LumiToolShelf::toolName(tool));
    r |= line("SubTool", LumiToolShelf::toolName(subTool));
    r |= io->printLine("ViewQuality %d\n", viewQuality);
    r |= io->printLine("BackgroundColor %g %g %g %g\n", double{backgroundColor[0]},
                       double{backgroundColor[1]}, double{backgroundColor[2]},
                       double{backgroundColor[3]});
    r |= io->printLine("BackgroundOpacity %g\n", backgroundOpacity);
    // The preferences are shared by every project: a picture chosen for one scene stays with it.
    const LumiSceneManager* manager = sceneManager();
    if (manager == nullptr || !manager->writingPrefs) {
        r |= line("BackgroundImage", backgroundImage);
        if (thumbnail != nullptr && thumbnail->hasPixels()) {
            r |= thumbnail->writeThumbnail(io, !gAsciiSaveMode);
        }
    }
    r |= io->printLine("BackgroundImageOn %d\n", backgroundImageOn ? 1 : 0);
    r |= io->printLine("BackgroundImageLocked %d\n", backgroundImageLocked ? 1 : 0);
    r |= io->printLine("ObjectAxisMode %d\n", objectAxisMode ? 1 : 0);
    r |= io->printLine("SimulationOn %d\n", simulationOn ? 1 : 0);
    r |= io->printLine("ViewsActive %d\n", viewsActive);
    r |= io->printLine("ViewsHorizPercent %g\n", viewsHorizPercent);
    r |= io->printLine("ViewsVertPercent %g\n", viewsVertPercent);
    r |= line("OneCamera", oneCamera);
    r |= line("TwoVertCamera1", twoVertCamera1);
    r |= line("TwoVertCamera2", twoVertCamera2);
    r |= line("TwoHorizCamera1", twoHorizCamera1);
    r |= line("TwoHorizCamera2", twoHorizCamera2);
    r |= line("FourCamera1", fourCamera1);
    r |= line("FourCamera2", fourCamera2);
    r |= line("FourCamera3", fourCamera3);
    r |= line("FourCamera4", fourCamera4);
    r |= io->printLine("ShowFloor %d\n", showFloor ? 1 : 0);
    r |= io->printLine("AlphaCheckers %d\n", alphaCheckers ? 1 : 0);
    r |= io->printLine("GridActionSafe %d\n", gridActionSafe ? 1 : 0);
    r |= io->printLine("GridTitleSafe %d\n", gridTitleSafe ? 1 : 0);
    r |= io->printLine("GridLowerThird %d\n", gridLowerThird ? 1 : 0);
    r |= io->printLine("GridUpperThird %d\n", gridUpperThird ? 1 : 0);
    r |= io->printLine("Grid12Field %d\n", grid12Field ? 1 : 0);
    r |= io->printLine("Grid4x3Inside16x9 %d\n", grid4x3Inside16x9 ? 1 : 0);
    return r != 0 ? -1 : 0;
}
