#include "app/panels/lumi_object_editor_panel_ui_state.h"

#include <charconv>

#include "app/controls/lumi_tool_shelf.h"
#include "core/command_io.h"

namespace lumi_object_editor_panel_ui_state {

using State = LumiObjectEditorPanelUIState;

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
        case State::kSchemeLight:
            return "Light";
        case State::kSchemeDark:
            return "Dark";
        default:
            return "Default";
    }
}

// The record's own keyword handlers follow. A value that cannot be read keeps its field and the
// reading goes on: the stream notes the value and warns, and the keys after it are not lost.
State& self(CommandEnabler* object) {
    return *static_cast<State*>(object);
}

// Position, then keyword. A position outside the shelf's row is refused, so that a file never
// sizes the list; an unknown word (the empty text of a control that remembered nothing) reads as
// none, -1, which writes back as it was.
int readLastSubTool(CommandIO* io, CommandEnabler* object) {
    int index = 0;
    if (io->readOnOff(&index) != 0) return 0;
    std::string keyword;
    if (io->readTokenText(keyword) != 0) return -1;
    if (index < 0 || index >= State::kShelfRowCount) {
        io->warnUnreadableValue(std::to_string(index).c_str());
        return 0;
    }
    std::vector<int32_t>& list = self(object).lastSubTools;
    if (list.size() <= static_cast<size_t>(index)) list.resize(static_cast<size_t>(index) + 1, 0);
    list[static_cast<size_t>(index)] = LumiToolShelf::findToolIndex(keyword);
    return 0;
}

// Opacities and inset fractions are parts of a whole: a value outside 0 to 1 is brought into it,
// with a warning, so that no slider or inset is placed outside its range.
template <auto Field>
int readFraction(CommandIO* io, CommandEnabler* object) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return 0;
    if (value < 0.0 || value > 1.0) {
        io->warnBroughtIntoRange(value);
        value = value < 0.0 ? 0.0 : 1.0;
    }
    ui_state_field::of<Field>(object) = value;
    return 0;
}

// Origin, translation, rotation and scale, each set as soon as its triple is read.
int readTransform(CommandIO* io, CommandEnabler* object) {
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
int readColorScheme(CommandIO* io, CommandEnabler* object) {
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

}  // namespace lumi_object_editor_panel_ui_state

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
    namespace k = lumi_object_editor_panel_ui_state;
    using S = LumiObjectEditorPanelUIState;
    registerShelfPanelCommands();
    registerCommand("LastSubTool", k::readLastSubTool);
    registerCommand("BackgroundOpacity", k::readFraction<&S::backgroundOpacity>);
    registerCommand("BackgroundImageTransform", k::readTransform);
    registerCommand("ColorScheme", k::readColorScheme);
    registerCommand("ColorSchemeSelectedOpacity", k::readFraction<&S::selectedOpacity>);
    registerCommand("ColorSchemeUnselectedOpacity", k::readFraction<&S::unselectedOpacity>);
    registerCommand("InsetViewLeft", k::readFraction<&S::insetLeft>);
    registerCommand("InsetViewRight", k::readFraction<&S::insetRight>);
    registerCommand("InsetViewTop", k::readFraction<&S::insetTop>);
    registerCommand("InsetViewBottom", k::readFraction<&S::insetBottom>);
}

int LumiObjectEditorPanelUIState::writeCommands(CommandIO* io) {
    namespace k = lumi_object_editor_panel_ui_state;
    auto numberLine = [io](const char* key, double value) {
        return io->printLine("%s %s\n", key, k::number(value).c_str());
    };
    auto triple = [io](const Vector3& v) {
        return io->printLine("\t%s %s %s\n", k::number(v.x).c_str(), k::number(v.y).c_str(),
                             k::number(v.z).c_str());
    };
    int r = writeToolLines(io);
    for (size_t i = 0; i < lastSubTools.size(); ++i) {
        r |= io->printLine("LastSubTool %d %s\n", static_cast<int>(i),
                           CommandIO::quoted(LumiToolShelf::stateKeyword(lastSubTools[i])).c_str());
    }
    r |= io->printLine("ViewQuality %d\n", viewQuality);
    r |= io->printLine("BackgroundColor %s %s %s %s\n", k::number(backgroundColor[0]).c_str(),
                       k::number(backgroundColor[1]).c_str(), k::number(backgroundColor[2]).c_str(),
                       k::number(backgroundColor[3]).c_str());
    r |= numberLine("BackgroundOpacity", backgroundOpacity);
    if (!writingPreferences()) {
        r |= writeBackgroundImage(io);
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
