#include "app/panels/lumi_material_panel_ui_state.h"

#include <string>

#include "core/command_io.h"
#include "project/lumi_scene_manager.h"
#include "scene/current_scene_source.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"

namespace lumi_material_panel_ui_state {

LumiMaterialPanelUIState& self(CommandEnabler* object) {
    return *static_cast<LumiMaterialPanelUIState*>(object);
}

// The name is kept even when the scene has no such material (the record is applied later, to
// whatever scene is current then); a material that is there is written with the scene from now
// on, used by an object or not.
int readCurrentMaterial(CommandIO* io, CommandEnabler* object) {
    std::string name;
    if (io->readTokenText(name) != 0) return -1;
    if (name.size() > LumiMaterialPanelUIState::kMaxNameLength)
        name.resize(LumiMaterialPanelUIState::kMaxNameLength);
    self(object).currentMaterial = name;
    if (SceneX* scene = currentProgramScene()) {
        if (SceneMember* material = scene->findMaterial(name.c_str())) material->setAlwaysMark(1);
    }
    return 0;
}

// A channel number outside the rows is skipped with a warning: it must never size the list.
int readChannelOpen(CommandIO* io, CommandEnabler* object) {
    int index = 0;
    int open = 0;
    if (io->readOnOff(&index) != 0 || io->readOnOff(&open) != 0) return 0;
    if (index < 0 || index >= LumiMaterialPanelUIState::kChannelCount) {
        io->warnUnreadableValue(std::to_string(index).c_str());
        return 0;
    }
    std::vector<bool>& list = self(object).channelOpen;
    list.resize(static_cast<size_t>(index) + 1, false);
    list[static_cast<size_t>(index)] = open != 0;
    return 0;
}

int readEnd(CommandIO* io, CommandEnabler* object) {
    std::string name;
    if (io->readTokenText(name) != 0) return -1;
    if (name != self(object).className()) return -1;
    io->popObject();
    return 0;
}

}  // namespace lumi_material_panel_ui_state

LumiMaterialPanelUIState::LumiMaterialPanelUIState() {
    registerUIStateCommands();
}

LumiMaterialPanelUIState::~LumiMaterialPanelUIState() = default;

std::unique_ptr<LumiMaterialPanelUIState> LumiMaterialPanelUIState::create() {
    return std::make_unique<LumiMaterialPanelUIState>();
}

NameTable& LumiMaterialPanelUIState::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiMaterialPanelUIState::registerUIStateCommands() {
    namespace k = lumi_material_panel_ui_state;
    registerCommand("CurrentMaterial", k::readCurrentMaterial);
    registerCommand("ChannelOpen", k::readChannelOpen);
    registerCommand("end", k::readEnd);
}

int LumiMaterialPanelUIState::writeCommands(CommandIO* io) {
    const LumiSceneManager* manager = sceneManager();
    if (manager != nullptr && manager->writingPrefs) return 0;
    int r = io->printLine("CurrentMaterial %s\n", CommandIO::quoted(currentMaterial).c_str());
    for (size_t i = 0; i < channelOpen.size(); ++i)
        r |= io->printLine("ChannelOpen %d %d\n", static_cast<int>(i), channelOpen[i] ? 1 : 0);
    return r != 0 ? -1 : 0;
}
