#include "app/panels/lumi_object_editor_panel_ui_state.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "app/controls/lumi_tool_shelf.h"
#include "core/command_io.h"
#include "core/global_settings.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_thumbnail.h"
#include "project/lumi_scene_manager.h"
#include "toolkit/vl_picture.h"

namespace lumi_object_editor_panel_ui_state {

// The shortest text that reads back as exactly this number, '.' as decimal point: a value
// written and read again is the same value, and a plain one ("0.65") keeps its plain form.
template <typename F>
std::string number(F value) {
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("0");
}

const char* schemeName(int scheme) {
    switch (scheme) {
        case LumiObjectEditorPanelUIState::kSchemeLight:
            return "Light";
        case LumiObjectEditorPanelUIState::kSchemeDark:
            return "Dark";
        default:
            return "Default";
    }
}

}  // namespace lumi_object_editor_panel_ui_state

// The keyword handlers; a friend, so that the thumbnail's announced size stays private. A value
// that cannot be read keeps its field and the reading goes on: the stream notes the value and
// warns, and the keys after it are not lost.
struct LumiObjectEditorPanelUIStateKeys {
    using State = LumiObjectEditorPanelUIState;

    static State& self(CommandEnabler* object) { return *static_cast<State*>(object); }

    // A word the shelf does not know keeps the field: taking Tumble for it would put a tool
    // where a mode belongs.
    template <int32_t State::*Field>
    static int readTool(CommandIO* io, CommandEnabler* object) {
        std::string keyword;
        if (io->readTokenText(keyword) != 0) return -1;
        const int number = LumiToolShelf::findToolIndex(keyword);
        if (number >= 0) self(object).*Field = number;
        return 0;
    }

    // Position, then keyword. A position outside the shelf's row is refused, so that a file
    // never sizes the list; an unknown word (the empty text of a control that remembered
    // nothing) reads as none, -1, which writes back as it was.
    static int readLastSubTool(CommandIO* io, CommandEnabler* object) {
        int index = 0;
        if (io->readOnOff(&index) != 0) return 0;
        std::string keyword;
        if (io->readTokenText(keyword) != 0) return -1;
        if (index < 0 || index >= State::kShelfRowCount) {
            io->warnUnreadableValue(std::to_string(index).c_str());
            return 0;
        }
        std::vector<int32_t>& list = self(object).lastSubTools;
        if (list.size() <= static_cast<size_t>(index))
            list.resize(static_cast<size_t>(index) + 1, 0);
        list[static_cast<size_t>(index)] = LumiToolShelf::findToolIndex(keyword);
        return 0;
    }

    template <int32_t State::*Field>
    static int readInteger(CommandIO* io, CommandEnabler* object) {
        io->readOnOff(&(self(object).*Field));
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

    // Opacities and inset fractions are parts of a whole: a value outside 0 to 1 is brought
    // into it, with a warning, so that no slider or inset is placed outside its range.
    template <double State::*Field>
    static int readFraction(CommandIO* io, CommandEnabler* object) {
        double value = 0.0;
        if (io->readDouble(&value) != 0) return 0;
        if (value < 0.0 || value > 1.0) {
            io->warnBroughtIntoRange(value);
            value = value < 0.0 ? 0.0 : 1.0;
        }
        self(object).*Field = value;
        return 0;
    }

    static int readBackgroundColor(CommandIO* io, CommandEnabler* object) {
        float rgba[4];
        std::memcpy(rgba, self(object).backgroundColor, sizeof(rgba));
        if (io->readColor(rgba, 4) != 0) return 0;
        std::memcpy(self(object).backgroundColor, rgba, sizeof(rgba));
        return 0;
    }

    static int readBackgroundImage(CommandIO* io, CommandEnabler* object) {
        std::string path;
        if (io->readTokenText(path) != 0) return -1;
        self(object).backgroundImage = std::move(path);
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
        if (io->readOnOff(&width) != 0 || io->readOnOff(&height) != 0) return 0;
        if (width < 1 || height < 1 || width > vlPicture::kMaxSide ||
            height > vlPicture::kMaxSide || int64_t{width} * height > vlPicture::kMaxPixels) {
            io->warnUnreadableValue((std::to_string(width) + " " + std::to_string(height)).c_str());
            return 0;
        }
        state.pendingThumbnailWidth_ = width;
        state.pendingThumbnailHeight_ = height;
        return 0;
    }

    static int readThumbnailData(CommandIO* io, CommandEnabler* object, bool raw) {
        State& state = self(object);
        // The data are read even after a refused size, so that none of them is taken for a key.
        const bool announced = state.pendingThumbnailWidth_ > 0;
        state.pendingThumbnailWidth_ = 0;
        state.pendingThumbnailHeight_ = 0;
        std::vector<uint8_t> data;
        bool valid = true;
        if (jpeg_thumbnail::read(io, raw, vlPicture::kMaxThumbnailBytes, data, valid) != 0) {
            return -1;
        }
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
        state.thumbnail = std::move(picture);
        return 0;
    }

    // Origin, translation, rotation and scale, each set as soon as its triple is read.
    static int readTransform(CommandIO* io, CommandEnabler* object) {
        NodeTransform& t = self(object).backgroundImageTransform;
        double v[3];
        if (io->readVector3(v) != 0) return -1;
        t.setOrigin(v[0], v[1], v[2]);
        if (io->readVector3(v) != 0) return -1;
        t.setTranslate(v[0], v[1], v[2]);
        if (io->readVector3(v) != 0) return -1;
        t.setRotate(v[0], v[1], v[2]);
        if (io->readVector3(v) != 0) return -1;
        t.setScale(v[0], v[1], v[2]);
        return 0;
    }

    // Another word (the menu's "Medium" among them) leaves the scheme.
    static int readColorScheme(CommandIO* io, CommandEnabler* object) {
        std::string word;
        if (io->readTokenText(word) != 0) return -1;
        const struct {
            const char* word;
            int scheme;
        } schemes[] = {{"Default", State::kSchemeDefault},
                       {"Light", State::kSchemeLight},
                       {"Dark", State::kSchemeDark}};
        for (const auto& s : schemes) {
            if (word == s.word) self(object).colorScheme = s.scheme;
        }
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

LumiObjectEditorPanelUIState::LumiObjectEditorPanelUIState() {
    registerUIStateCommands();
}

LumiObjectEditorPanelUIState::~LumiObjectEditorPanelUIState() = default;

std::unique_ptr<LumiObjectEditorPanelUIState> LumiObjectEditorPanelUIState::create() {
    return std::make_unique<LumiObjectEditorPanelUIState>();
}

NameTable& LumiObjectEditorPanelUIState::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiObjectEditorPanelUIState::registerUIStateCommands() {
    using K = LumiObjectEditorPanelUIStateKeys;
    using S = LumiObjectEditorPanelUIState;
    registerCommand("Mode", K::readTool<&S::mode>);
    registerCommand("Tool", K::readTool<&S::tool>);
    registerCommand("SubTool", K::readTool<&S::subTool>);
    registerCommand("LastSubTool", K::readLastSubTool);
    registerCommand("ViewQuality", K::readInteger<&S::viewQuality>);
    registerCommand("BackgroundColor", K::readBackgroundColor);
    registerCommand("BackgroundImage", K::readBackgroundImage);
    registerCommand("ThumbnailSize", K::readThumbnailSize);
    registerCommand("JPEGThumbnail", [](CommandIO* io, CommandEnabler* object) {
        return K::readThumbnailData(io, object, false);
    });
    registerCommand("JPEGBinaryThumbnail", [](CommandIO* io, CommandEnabler* object) {
        return K::readThumbnailData(io, object, true);
    });
    registerCommand("BackgroundOpacity", K::readFraction<&S::backgroundOpacity>);
    registerCommand("BackgroundImageOn", K::readFlag<&S::backgroundImageOn>);
    registerCommand("BackgroundImageLocked", K::readFlag<&S::backgroundImageLocked>);
    registerCommand("BackgroundImageTransform", K::readTransform);
    registerCommand("ColorScheme", K::readColorScheme);
    registerCommand("ColorSchemeSelectedOpacity", K::readFraction<&S::selectedOpacity>);
    registerCommand("ColorSchemeUnselectedOpacity", K::readFraction<&S::unselectedOpacity>);
    registerCommand("InsetViewLeft", K::readFraction<&S::insetLeft>);
    registerCommand("InsetViewRight", K::readFraction<&S::insetRight>);
    registerCommand("InsetViewTop", K::readFraction<&S::insetTop>);
    registerCommand("InsetViewBottom", K::readFraction<&S::insetBottom>);
    registerCommand("end", K::readEnd);
}

int LumiObjectEditorPanelUIState::writeCommands(CommandIO* io) {
    namespace k = lumi_object_editor_panel_ui_state;
    // Texts go through the stream's one quoting rule, so that any path reads back unchanged.
    auto quotedLine = [io](const char* key, const std::string& text) {
        return io->printLine("%s %s\n", key, CommandIO::quoted(text).c_str());
    };
    auto numberLine = [io](const char* key, double value) {
        return io->printLine("%s %s\n", key, k::number(value).c_str());
    };
    auto triple = [io](const Vector3& v) {
        return io->printLine("\t%s %s %s\n", k::number(v.x).c_str(), k::number(v.y).c_str(),
                             k::number(v.z).c_str());
    };
    int r = 0;
    r |= quotedLine("Mode", LumiToolShelf::toolName(mode));
    r |= quotedLine("Tool", LumiToolShelf::toolName(tool));
    r |= quotedLine("SubTool", LumiToolShelf::toolName(subTool));
    for (size_t i = 0; i < lastSubTools.size(); ++i) {
        r |= io->printLine("LastSubTool %d %s\n", static_cast<int>(i),
                           CommandIO::quoted(LumiToolShelf::toolName(lastSubTools[i])).c_str());
    }
    r |= io->printLine("ViewQuality %d\n", viewQuality);
    r |= io->printLine("BackgroundColor %s %s %s %s\n", k::number(backgroundColor[0]).c_str(),
                       k::number(backgroundColor[1]).c_str(), k::number(backgroundColor[2]).c_str(),
                       k::number(backgroundColor[3]).c_str());
    r |= numberLine("BackgroundOpacity", backgroundOpacity);
    // The preferences are shared by every project: a picture chosen for one scene stays with it.
    const LumiSceneManager* manager = sceneManager();
    if (manager == nullptr || !manager->writingPrefs) {
        r |= quotedLine("BackgroundImage", backgroundImage);
        if (thumbnail != nullptr && thumbnail->hasPixels()) {
            r |= thumbnail->writeThumbnail(io, !gAsciiSaveMode);
        }
        r |= io->printLine("BackgroundImageOn %d\n", backgroundImageOn ? 1 : 0);
        r |= io->printLine("BackgroundImageLocked %d\n", backgroundImageLocked ? 1 : 0);
        const NodeTransform& t = backgroundImageTransform;
        r |= io->printLine("BackgroundImageTransform\n");
        r |= triple(t.origin());
        r |= triple(t.translate());
        r |= triple(t.rotate());
        r |= triple(t.scale());
    }
    r |= io->printLine("ColorScheme %s\n", k::schemeName(colorScheme));
    r |= numberLine("ColorSchemeSelectedOpacity", selectedOpacity);
    r |= numberLine("ColorSchemeUnselectedOpacity", unselectedOpacity);
    r |= numberLine("InsetViewLeft", insetLeft);
    r |= numberLine("InsetViewRight", insetRight);
    r |= numberLine("InsetViewTop", insetTop);
    r |= numberLine("InsetViewBottom", insetBottom);
    return r != 0 ? -1 : 0;
}
