/*
 * Carries out the library and scene work that the swatch bin panels share. The functions keep no
 * state of their own: they reach the scene, the style libraries and the panels through global
 * accessors, or work on the manager passed in. Where a library's bin is emptied, the library
 * changes first and the panel is refreshed after, so the panel draws the new contents.
 */
#include "app/panels/swatch_panel_commands.h"

#include <memory>
#include <vector>

#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "platform/file_system.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_library_files.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "scene/light.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

namespace swatch_panel_commands {

namespace {
constexpr int kMaterialSwatchesPanel = 8;
}  // namespace

LumiStyle* firstSelected(const StyleList& list) {
    for (int i = 0; i < list.count(); ++i)
        if (list.at(i)->selection() == LumiStyle::kPrimary) return list.at(i);
    return nullptr;
}

void checkpointSceneLights() {
    LumiSceneManager* manager = sceneManager();
    SceneX* scene = manager != nullptr ? manager->scene() : nullptr;
    if (scene == nullptr) return;
    DynArray<SceneMember*> lights(0, 10);
    for (int i = 0; i < scene->lightCount(); ++i)
        if (scene->light(i) != nullptr) lights.append(scene->light(i));
    // A scene whose light slots are all empty leaves no undo level behind.
    if (!lights.isEmpty()) checkpointMemberList(lights, false);
}

void refreshPanel(int number, int mode) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::refresh, mode);
}

void clearOtherBins(int ownPanel) {
    const StyleManagers& m = styleManagers();
    if (ownPanel != kLightStylePanel && m.lights != nullptr) {
        m.lights->removeSwatches(false, true);
        refreshPanel(kLightStylePanel, 0);
    }
    if (ownPanel != kLightingStylePanel && m.lightingStyles != nullptr) {
        m.lightingStyles->removeSwatches(false, true);
        refreshPanel(kLightingStylePanel, 0);
    }
    if (ownPanel != kMaterialSwatchesPanel && m.materials != nullptr) {
        m.materials->removeSwatches(false, true);
        refreshPanel(kMaterialEditorPanel, 0);
    }
    if (m.objectStyles != nullptr) {
        m.objectStyles->removeSwatches(false, true);
        m.objectStyles->list().deleteAll();
        refreshPanel(kObjectStyleSwatchesPanel, 0);
    }
}

bool renameSwatch(LumiStyleManager& manager, LumiStyle& record, const std::string& newName) {
    const std::string old = record.name();
    // The record first: when it cannot take the name nothing on disk has moved.
    if (!record.rename(newName.c_str())) return false;
    // The list is told after each change of a record's name, here and again when the old name is
    // put back.
    manager.list().namesChanged();
    const SwatchKind& kind = manager.kind();
    const std::string fromFile = swatchFileName(old, kind.extension);
    // The target is built from the name the record now holds, not from newName, so file and record
    // agree even if the two differ.
    const std::string toFile = swatchFileName(record.name(), kind.extension);
    const std::string from = libraryFilePath(kSwatchesFolder, kind.subFolder, fromFile.c_str());
    const std::string to = libraryFilePath(kSwatchesFolder, kind.subFolder, toFile.c_str());
    // The move is tried last. No source path, an unchanged path or no file on disk leaves nothing
    // to move, and the record's new name stands.
    if (from.empty() || from == to || !plat::pathExists(from.c_str()) ||
        plat::movePath(from.c_str(), to.c_str()))
        return true;
    // The file keeps its name, so the record goes back to it: the two never disagree.
    record.rename(old.c_str());
    manager.list().namesChanged();
    alertMessage(("\rUnable to rename the swatch file:\r" + from).c_str());
    return false;
}

void reseatSelected(LumiStyleManager& manager) {
    StyleList& list = manager.list();
    // The selected records are collected before any is moved, because release and place change the
    // list that this loop walks by index.
    std::vector<LumiStyle*> selected;
    for (int i = 0; i < list.count(); ++i)
        if (list.at(i)->isSelected()) selected.push_back(list.at(i));
    for (LumiStyle* record : selected) {
        if (record->row() == -1) {
            list.place(record, -2, -2);
        } else {
            // It travels unselected and takes its selection back after, so the list's count of
            // selected records stays what it was whatever the list counts on the way.
            const int row = record->row();
            const int column = record->column();
            const int32_t selection = record->selection();
            record->deselect();
            std::unique_ptr<LumiStyle> taken = list.release(record);
            if (taken == nullptr) continue;
            LumiStyle* owned = taken.release();
            // Another result than owned means the list did not take the record, so it is still
            // owned here and must be deleted. The continue then keeps the deleted record away from
            // writeSwatchIndex.
            if (list.place(owned, row, column) != owned) {
                delete owned;
                continue;
            }
            if (selection == LumiStyle::kPrimary) record->select();
            if (selection == LumiStyle::kAdditional) record->selectInAddition();
        }
        manager.writeSwatchIndex(record, false);
    }
    list.updateRowCount();
}

}  // namespace swatch_panel_commands
