#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/command_io.h"
#include "toolkit/vl_panel.h"

class vlPicture;

namespace ui_state_field {

template <class Member>
struct Owner;
template <class Class, class Type>
struct Owner<Type Class::*> {
    using type = Class;
};

// The field a member pointer names in the record a keyword handler reads into, whether the
// pointer is to a member of a shared base or of the record's own class.
template <auto Field>
auto& of(CommandEnabler* object) {
    return static_cast<typename Owner<decltype(Field)>::type*>(object)->*Field;
}

}  // namespace ui_state_field

// What the saved states of the panels with a tool shelf over a background picture share: the
// shelf's mode and tools, the shading switch, the background colour, and the background picture
// with its thumbnail, opacity and switches. An abstract base: each panel's record registers these
// keys beside its own and writes them in its own order.
class LumiShelfPanelUIState : public vlUIState {
  public:
    ~LumiShelfPanelUIState() override;
    LumiShelfPanelUIState(const LumiShelfPanelUIState&) = delete;
    LumiShelfPanelUIState& operator=(const LumiShelfPanelUIState&) = delete;

    int32_t mode = 0;
    int32_t tool = 4;
    int32_t subTool = 4;
    // 2 shaded, 0 plain.
    int32_t viewQuality = 2;
    // Red, green, blue and, fourth, the background image opacity.
    float backgroundColor[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    std::string backgroundImage;
    double backgroundOpacity = 1.0;
    bool backgroundImageOn = true;
    bool backgroundImageLocked = false;
    std::unique_ptr<vlPicture> thumbnail;

  protected:
    LumiShelfPanelUIState();

    // Mode, Tool, SubTool, ViewQuality, BackgroundColor, BackgroundImage, the thumbnail's three
    // keys, BackgroundImageOn, BackgroundImageLocked and end; BackgroundOpacity is the record's
    // own, as the panels take different ranges.
    void registerShelfPanelCommands();

    // The "Mode", "Tool" and "SubTool" lines, by the shelf's keywords. 0, or -1.
    int writeToolLines(CommandIO* io) const;
    // The "BackgroundImage" line and, when there is a picture, its thumbnail. 0, or -1.
    int writeBackgroundImage(CommandIO* io) const;
    // Whether the scene manager is writing the preferences, which every project shares: a
    // picture chosen for one scene stays with that scene.
    static bool writingPreferences();

    // Handlers for the fields of either record. A value that cannot be read keeps its field and
    // the reading goes on: the stream notes the value and warns, and the keys after it are read.
    template <auto Field>
    static int readFlag(CommandIO* io, CommandEnabler* object) {
        int value = 0;
        if (io->readOnOff(&value) != 0) return 0;
        ui_state_field::of<Field>(object) = value != 0;
        return 0;
    }

    template <auto Field>
    static int readNumber(CommandIO* io, CommandEnabler* object) {
        io->readDouble(&ui_state_field::of<Field>(object));
        return 0;
    }

    template <auto Field>
    static int readText(CommandIO* io, CommandEnabler* object) {
        std::string text;
        if (io->readTokenText(text) != 0) return -1;
        ui_state_field::of<Field>(object) = std::move(text);
        return 0;
    }

  private:
    template <auto Field>
    static int readTool(CommandIO* io, CommandEnabler* object);
    static int readViewQuality(CommandIO* io, CommandEnabler* object);
    static int readBackgroundColor(CommandIO* io, CommandEnabler* object);
    static int readThumbnailSize(CommandIO* io, CommandEnabler* object);
    static int readThumbnailData(CommandIO* io, CommandEnabler* object, bool raw);
    static int readEnd(CommandIO* io, CommandEnabler* object);

    // The size a "ThumbnailSize" line announced, until its data follow; 0 x 0 when none.
    int pendingThumbnailWidth_ = 0;
    int pendingThumbnailHeight_ = 0;
};
