/*
 * Turns the saved state of the 3D preview into text lines and back. The constructor binds keys to
 * readers that each store into a field of the record, and writeCommands prints the fields under
 * the same keys, so a key has to change in both places at once. The command table is shared by the
 * records of the class, while the values live in each record. The layout number has a reader of
 * its own because it must be brought into range; the other keys registered here by name use
 * general readers for numbers, flags and text.
 */
#include "app/views/lumi_3d_panel_ui_state.h"

#include "core/command_io.h"

namespace lumi_3d_panel_ui_state {

using State = Lumi3DPanelUIState;

// The panel offers layouts 1 to 4: a value below is the single view, one above the largest split,
// so that a damaged file never selects a layout the panel cannot show.
int readViewsActive(CommandIO* io, CommandEnabler* object) {
    int value = 0;
    // A failed read leaves viewsActive as it was and still returns 0, just as a good read does.
    if (io->readOnOff(&value) != 0) return 0;
    // A stored 0 becomes 1 and a stored 7 becomes 4, while 1 to 4 pass unchanged.
    if (value < State::kMinLayout) value = State::kMinLayout;
    if (value > State::kMaxLayout) value = State::kMaxLayout;
    static_cast<State*>(object)->viewsActive = value;
    return 0;
}

}  // namespace lumi_3d_panel_ui_state

Lumi3DPanelUIState::Lumi3DPanelUIState() {
    registerUIStateCommands();
}

Lumi3DPanelUIState::~Lumi3DPanelUIState() = default;

std::unique_ptr<Lumi3DPanelUIState> Lumi3DPanelUIState::create() {
    return std::make_unique<Lumi3DPanelUIState>();
}

NameTable& Lumi3DPanelUIState::commandTable() {
    // Built on the first call and shared from then on, so nothing that belongs to a single record
    // may be kept in it.
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Called from the constructor, so it runs once for each new record. A key must be spelled here
// exactly as writeCommands prints it, or the saved line no longer reaches its field.
void Lumi3DPanelUIState::registerUIStateCommands() {
    using S = Lumi3DPanelUIState;
    using lumi_3d_panel_ui_state::readViewsActive;
    registerShelfPanelCommands();
    registerCommand("BackgroundOpacity", readNumber<&S::backgroundOpacity>);
    registerCommand("ObjectAxisMode", readFlag<&S::objectAxisMode>);
    registerCommand("SimulationOn", readFlag<&S::simulationOn>);
    registerCommand("ViewsActive", readViewsActive);
    // Both values are fractions in spite of their keys: the default 0.5 stands for one half, not
    // for half a percent.
    registerCommand("ViewsHorizPercent", readNumber<&S::viewsHorizPercent>);
    registerCommand("ViewsVertPercent", readNumber<&S::viewsVertPercent>);
    registerCommand("OneCamera", readText<&S::oneCamera>);
    registerCommand("TwoVertCamera1", readText<&S::twoVertCamera1>);
    registerCommand("TwoVertCamera2", readText<&S::twoVertCamera2>);
    registerCommand("TwoHorizCamera1", readText<&S::twoHorizCamera1>);
    registerCommand("TwoHorizCamera2", readText<&S::twoHorizCamera2>);
    registerCommand("FourCamera1", readText<&S::fourCamera1>);
    registerCommand("FourCamera2", readText<&S::fourCamera2>);
    registerCommand("FourCamera3", readText<&S::fourCamera3>);
    registerCommand("FourCamera4", readText<&S::fourCamera4>);
    registerCommand("ShowFloor", readFlag<&S::showFloor>);
    registerCommand("AlphaCheckers", readFlag<&S::alphaCheckers>);
    registerCommand("GridActionSafe", readFlag<&S::gridActionSafe>);
    registerCommand("GridTitleSafe", readFlag<&S::gridTitleSafe>);
    registerCommand("GridLowerThird", readFlag<&S::gridLowerThird>);
    registerCommand("GridUpperThird", readFlag<&S::gridUpperThird>);
    registerCommand("Grid12Field", readFlag<&S::grid12Field>);
    registerCommand("Grid4x3Inside16x9", readFlag<&S::grid4x3Inside16x9>);
}

// Results are gathered with |=, so a line that fails does not keep the later ones from being
// tried.
int Lumi3DPanelUIState::writeCommands(CommandIO* io) {
    // Names go through the stream's one quoting rule, so that any name reads back unchanged.
    auto line = [io](const char* key, const std::string& text) {
        return io->printLine("%s %s\n", key, CommandIO::quoted(text).c_str());
    };
    int r = writeToolLines(io);
    r |= io->printLine("ViewQuality %d\n", viewQuality);
    r |= io->printLine("BackgroundColor %g %g %g %g\n", double{backgroundColor[0]},
                       double{backgroundColor[1]}, double{backgroundColor[2]},
                       double{backgroundColor[3]});
    r |= io->printLine("BackgroundOpacity %g\n", backgroundOpacity);
    // Just the picture depends on this test; its on and locked switches below are written in
    // either case.
    if (!writingPreferences()) r |= writeBackgroundImage(io);
    r |= io->printLine("BackgroundImageOn %d\n", backgroundImageOn ? 1 : 0);
    r |= io->printLine("BackgroundImageLocked %d\n", backgroundImageLocked ? 1 : 0);
    r |= io->printLine("ObjectAxisMode %d\n", objectAxisMode ? 1 : 0);
    r |= io->printLine("SimulationOn %d\n", simulationOn ? 1 : 0);
    r |= io->printLine("ViewsActive %d\n", viewsActive);
    // %g keeps six significant digits, so a split of one third is written as 0.333333 and reads
    // back as that.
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
    // Several error codes may be mixed in r by now, so only zero or not zero still means
    // something.
    return r != 0 ? -1 : 0;
}
