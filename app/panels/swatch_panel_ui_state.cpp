#include "app/panels/swatch_panel_ui_state.h"

#include "core/command_io.h"
#include "core/name_table.h"

namespace swatch_panel_ui_state_detail {

SwatchPanelUIState& self(CommandEnabler* object) {
    return *static_cast<SwatchPanelUIState*>(object);
}

// A scroll position read from a file is a row count: a negative one is brought to the top, with
// a warning, so the scroll bar never gets a range that ends below its start.
int readBinScrollPos(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    if (value < 0) {
        io->warnBroughtIntoRange(value);
        value = 0;
    }
    self(object).binScrollPos = value;
    return 0;
}

// Class names are at most 64 characters: a longer token names no record of ours.
constexpr size_t kMaxClassName = 64;

int readEnd(CommandIO* io, CommandEnabler* object) {
    std::string name;
    if (io->readTokenText(name) != 0 || name.size() > kMaxClassName) return -1;
    if (name != self(object).className()) return -1;
    io->popObject();
    return 0;
}

int readShowNames(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    static_cast<LumiObjectStylePanelUIState*>(object)->showNames = value != 0;
    return 0;
}

}  // namespace swatch_panel_ui_state_detail

SwatchPanelUIState::SwatchPanelUIState(const char* className) : className_(className) {
    registerBinCommands();
}

void SwatchPanelUIState::registerBinCommands() {
    registerCommand("BinScrollPos", swatch_panel_ui_state_detail::readBinScrollPos);
    registerCommand("end", swatch_panel_ui_state_detail::readEnd);
}

SwatchPanelUIState::~SwatchPanelUIState() = default;

NameTable& SwatchPanelUIState::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int SwatchPanelUIState::writeCommands(CommandIO* io) {
    return io->printLine("BinScrollPos %d\n", binScrollPos) != 0 ? -1 : 0;
}

std::unique_ptr<LumiLightingStylePanelUIState> LumiLightingStylePanelUIState::create() {
    return std::make_unique<LumiLightingStylePanelUIState>();
}

std::unique_ptr<LumiLightStylePanelUIState> LumiLightStylePanelUIState::create() {
    return std::make_unique<LumiLightStylePanelUIState>();
}

std::unique_ptr<LumiMaterialStylePanelUIState> LumiMaterialStylePanelUIState::create() {
    return std::make_unique<LumiMaterialStylePanelUIState>();
}

LumiObjectStylePanelUIState::LumiObjectStylePanelUIState()
    : SwatchPanelUIState("LumiObjectStylePanelUIState") {
    // A table of its own: the other records must not take this record's keyword.
    registerBinCommands();
    registerCommand("ShowStyleNamesAndNotes", swatch_panel_ui_state_detail::readShowNames);
}

std::unique_ptr<LumiObjectStylePanelUIState> LumiObjectStylePanelUIState::create() {
    return std::make_unique<LumiObjectStylePanelUIState>();
}

NameTable& LumiObjectStylePanelUIState::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int LumiObjectStylePanelUIState::writeCommands(CommandIO* io) {
    if (SwatchPanelUIState::writeCommands(io) != 0) return -1;
    return io->printLine("ShowStyleNamesAndNotes %d\n", showNames ? 1 : 0) != 0 ? -1 : 0;
}
