/*
 * Takes swatches out of the bins, reorders them, picks out unused ones and keeps their files and
 * index on disk in step, and puts a lighting style onto a scene's lights. The shared
 * LumiStyleManager methods walk the bin's StyleList and call removeRecord, afterRemoval and
 * refreshPanels, through which each kind adds its own handling of members, purging and panels. A
 * removal therefore runs in a fixed order: the records, the purge, the layout and index, then the
 * panels. All four managers hang off one static StyleManagers, whose pointers stay null until
 * registerStyleManagers has run.
 */
#include "project/libraries/style_managers.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/dyn_array.h"

#include "core/alert_message.h"
#include "project/libraries/swatch_map_repair.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "scene/light.h"
#include "scene/scene_loader.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

namespace style_managers_detail {

// Panels the bins refresh after their swatches changed.
constexpr int kMaterialSwatchesPanel = 8;
constexpr int kLightSwatchesPanel = 10;

void refreshPanel(int number) {
    // A panel that is not built is skipped, so bins can change without their interface.
    if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::refresh, 0);
}

SceneX* currentScene() {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? manager->scene() : nullptr;
}

// A safe save of the record's lines: empty, or the path and why it failed.
std::string writeSwatchFile(LumiStyle& record, const SwatchKind& kind) {
    const std::string file = swatchFileName(record.name(), kind.extension);
    const std::string path = libraryFilePath(kSwatchesFolder, kind.subFolder, file.c_str());
    // The result must not be empty here, because the caller takes an empty string as success.
    if (path.empty()) return file + ": no libraries folder";
    std::string reason;
    // A record that cannot write itself keeps its old file.
    if (saveLibraryFile(
            path, nullptr, [&record](CommandIO* io) { return record.writeCommands(io); }, reason) ==
        0)
        return {};
    // Without a reason the path alone still marks the failure; "\r" starts a new line in the
    // alert.
    return reason.empty() ? path : path + "\r" + reason;
}

void purgeCurrentScene() {
    if (SceneX* scene = currentScene()) {
        // The purge is no save: edits made before it must still be offered for saving on close.
        dropUndoLevels(scene);
        scene->purgeUnused(1, true);
    }
}

// Left to the end of the process: their records name members of scenes that may go first.
StyleManagers& runningManagers() {
    // Built at the first call. The struct holds plain pointers, so its own destruction at exit
    // deletes no manager.
    static StyleManagers managers;
    return managers;
}

}  // namespace style_managers_detail

using namespace style_managers_detail;

// One pass writes the swatch files and gathers the index names. A file that fails does not stop
// the others or the index; only the first failure is shown, and it turns the result into -1 even
// when the index was written.
int LumiStyleManager::writeSwatchIndex(LumiStyle* only, bool indexOnly) {
    // Without a libraries folder there is nowhere to write, and nothing is reported.
    if (libraryFilePath(kSwatchesFolder, kind_.subFolder, kind_.indexName).empty()) return 0;
    std::vector<std::string> names;
    std::string failed;
    for (int i = 0; i < list_.count(); ++i) {
        LumiStyle* record = list_.at(i);
        if (!record->inBin()) continue;
        if (!indexOnly && (only == nullptr || only == record)) {
            const std::string error = writeSwatchFile(*record, kind_);
            if (!error.empty() && failed.empty()) failed = error;
        }
        // A record without a member can get a swatch file but no index entry. A record whose file
        // has just failed is still listed, since its old file was kept.
        if (record->hasMember()) names.emplace_back(record->name());
    }
    // The leading :: picks the free function; without it the name would find this method, which
    // takes other arguments.
    const int result = ::writeSwatchIndex(kSwatchesFolder, kind_, names);
    if (!failed.empty()) {
        alertMessage(("\rUnable to write the swatch file:\r" + failed).c_str());
        return -1;
    }
    return result;
}

void LumiStyleManager::removeRecord(LumiStyle* record, bool deleteFiles) {
    if (deleteFiles) deleteSwatchFile(kSwatchesFolder, kind_, record->name());
    list_.remove(record);
}

int LumiStyleManager::removeSwatches(bool selectedOnly, bool deleteFiles) {
    // Walking backwards keeps the indices still to come valid whether removeRecord deletes the
    // record or, as materials may, leaves it listed.
    for (int i = list_.count(); i-- > 0;) {
        LumiStyle* record = list_.at(i);
        if (selectedOnly && !record->isSelected()) continue;
        removeRecord(record, deleteFiles);
    }
    afterRemoval();
    list_.updateRowCount();
    int result = 0;
    // Without deleteFiles the gaps stay in the bin and the index on disk is not touched.
    if (deleteFiles) {
        list_.compact();
        result = writeSwatchIndex(nullptr, true);
    }
    refreshPanels();
    return result;
}

bool LumiStyleManager::reorderSwatch(LumiStyle* dragged, LumiStyle* target) {
    if (dragged == nullptr || target == nullptr || dragged == target || !target->inBin())
        return false;
    int targetIndex = -1;
    for (int i = 0; i < list_.count(); ++i)
        if (list_.at(i) == target) targetIndex = i;
    // A target can have a cell and yet not be in this manager's list; nothing has moved at this
    // point.
    if (targetIndex < 0) return false;
    const int row = target->row();
    const int column = target->column();
    const bool draggedInBin = dragged->inBin();
    const int last = list_.columnCount() - 1;
    // Last to first, each record steps into the cell its successor has just left. With 5 columns,
    // (0, 3) goes to (0, 4) and (0, 4) wraps to (1, 0). This relies on the list being in reading
    // order.
    for (int i = list_.count(); i-- > targetIndex;) {
        LumiStyle* record = list_.at(i);
        if (!record->inBin()) continue;
        if (record->column() >= last)
            record->setBinPosition(record->row() + 1, 0);
        else
            record->setBinPosition(record->row(), record->column() + 1);
    }
    // The loop may have shifted the dragged record too; this overrides it. For A B C D in one row,
    // D dropped on B gives A D B C, and A dropped on C gives B A C D once compact closes the gap.
    if (draggedInBin)
        dragged->setBinPosition(row, column);
    else
        list_.place(dragged, -2, -2);
    // The shift may have wrapped a record into a new row, so the rows are counted again before the
    // gaps close.
    list_.updateRowCount();
    list_.compact();
    refreshPanels();
    return true;
}

void LumiObjectStyleManager::findStyle(const char* name) {
    if (LumiStyle* record = findStyleByName(name)) record->needsUpdate = true;
}

LumiStyle* LumiObjectStyleManager::findStyleByName(const char* name) const {
    // The comparison reads name, so it must not be null. The first match in list order wins.
    for (int i = 0; i < list().count(); ++i)
        if (std::string(list().at(i)->name()) == name) return list().at(i);
    return nullptr;
}

void LumiObjectStyleManager::afterRemoval() {
    purgeCurrentScene();
}

void LumiObjectStyleManager::refreshPanels() {
    refreshPanel(kObjectStyleSwatchesPanel);
}

bool LumiMaterialManager::isDocked(const LumiStyle* record) const {
    for (const LumiStyle* docked : dockRecords)
        if (docked == record) return true;
    return false;
}

void LumiMaterialManager::removeRecord(LumiStyle* record, bool deleteFiles) {
    const bool edited = record == editorRecord;
    if (!edited && !isDocked(record)) {
        LumiStyleManager::removeRecord(record, deleteFiles);
        return;
    }
    // The editor or a dock still shows it: it leaves the bin but stays listed.
    record->setBinPosition(-1, -1);
    if (edited || projectPanel(kMaterialEditorPanel) == nullptr) {
        // This is the hold that selectUnusedSwatches lifts for its test; it is set before
        // afterRemoval purges the scene.
        if (SceneMember* material = record->member()) material->setAlwaysMark(1);
        if (deleteFiles) deleteSwatchFile(kSwatchesFolder, kind(), record->name());
    }
    // With extend, select toggles, so calling it for an unselected record would select it instead.
    if (record->isSelected()) list().select(record, true);
}

LumiStyle* LumiMaterialManager::findStyleForMaterial(const SceneMember* material) const {
    if (material == nullptr) return nullptr;
    for (int i = 0; i < list().count(); ++i)
        if (list().at(i)->nameHandle() == material->nameHandle()) return list().at(i);
    return nullptr;
}

void LumiMaterialManager::selectUnusedSwatches() {
    // Everything is deselected first, so the toggling select below can only add records.
    list().select(nullptr, false);
    SceneX* scene = currentScene();
    for (int i = 0; i < list().count(); ++i) {
        LumiStyle* record = list().at(i);
        if (record == editorRecord || isDocked(record)) continue;
        SceneMember* material = record->member();
        bool used = false;
        // Without a material or a current scene, used stays false and the record is selected.
        if (material != nullptr && scene != nullptr) {
            // The bin's own hold on the material must not count as a use.
            const int kept = material->alwaysMark();
            material->setAlwaysMark(0);
            used = scene->isMemberInUse(material);
            material->setAlwaysMark(kept);
        }
        if (!used) list().select(record, true);
    }
}

bool LumiMaterialManager::offerToKeepEditorMaterial(LumiStyle* record) {
    // Row -1 is what removeRecord gives a record that it takes out of the bin but leaves listed.
    if (record == nullptr || record->row() != -1) return false;
    SceneMember* material = record->member();
    if (material == nullptr) return false;
    // Unlike in selectUnusedSwatches, the mark is not put back on the paths below that return
    // false.
    material->setAlwaysMark(0);
    SceneX* scene = currentScene();
    if (scene != nullptr && scene->isMemberInUse(material)) return false;
    char text[512];
    std::snprintf(text, sizeof text,
                  "\rDo you want to save the material (%s) in the editor? If not it will be "
                  "permanently removed.",
                  record->name());
    if (askSwatchQuestion(text, "Yes", "No", nullptr) != 1) return false;
    // The record must have its cell before writeSwatchIndex runs, which skips records outside the
    // bin. That call then writes this one swatch file and the whole index.
    list().place(record, -2, -2);
    refreshPanel(kMaterialSwatchesPanel);
    writeSwatchIndex(record, false);
    return true;
}

void LumiMaterialManager::afterRemoval() {
    purgeCurrentScene();
}

void LumiMaterialManager::refreshPanels() {
    refreshPanel(kMaterialEditorPanel);
    refreshPanel(kMaterialSwatchesPanel);
    refreshPanel(kMaterialDocksPanel);
}

void LumiLightManager::removeRecord(LumiStyle* record, bool deleteFiles) {
    if (deleteFiles) deleteSwatchFile(kSwatchesFolder, kind(), record->name());
    // The name and the member are read before list().remove deletes the record. The light is
    // deleted only if it lives in the light-bin scene; a light of another scene stays.
    SceneMember* light = record->member();
    LumiSceneManager* manager = sceneManager();
    SceneX* bin = manager != nullptr ? manager->lightBinScene() : nullptr;
    list().remove(record);
    // Deleting a member takes it out of its scene.
    if (light != nullptr && bin != nullptr && light->scene() == bin) deleteSceneMember(light);
}

void LumiLightManager::refreshPanels() {
    refreshPanel(kLightSwatchesPanel);
}

bool LumiLightingStyleManager::applyLightingStyle(SceneX& styleLights, SceneX& scene) {
    const int count = scene.lightCount();
    if (styleLights.lightCount() < count) return false;
    // Every light is checked before the first rename, so a refusal leaves both scenes as they
    // were.
    for (int i = 0; i < count; ++i)
        if (scene.light(i) == nullptr || styleLights.light(i) == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        const std::string wanted = scene.light(i)->name();
        Light* light = styleLights.light(i);
        if (wanted == light->name()) continue;
        // The bearer gives up the name before the light takes it. With scene lights Key, Fill and
        // style lights Fill, Key, the second style light first gets a free name, the first becomes
        // Key, and the next round names the second Fill. These renames stay in styleLights after
        // the call.
        if (Light* bearer = styleLights.findLight(wanted.c_str()); bearer != nullptr) {
            char free[256];
            std::snprintf(free, sizeof free, "%s", wanted.c_str());
            styleLights.makeUniqueNameInPlace(free);
            bearer->setName(free);
        }
        light->setName(wanted.c_str());
    }
    DynArray<SceneMember*> lights(0, 10);
    for (int i = 0; i < count; ++i)
        lights.append(scene.light(i));
    // The snapshot must precede the merge, which overwrites these lights; it covers the scene's
    // lights, not the renamed style lights.
    if (!lights.isEmpty()) checkpointMemberList(lights, false);
    for (int i = 0; i < count; ++i)
        mergeMember(&scene, styleLights.light(i), 0, nullptr);
    if (ProjectPanel* editor = projectPanel(kLightEditorPanel)) editor->run(PanelStep::refresh, 0);
    if (ProjectPanel* preview = projectPanel(kPreviewPanel)) preview->run(PanelStep::refresh, 1);
    return true;
}

void LumiLightingStyleManager::refreshPanels() {
    refreshPanel(kLightingStylePanel);
}

const StyleManagers& styleManagers() {
    // The reference stays the same for the whole run, so one taken before registration sees the
    // managers once they are made.
    return runningManagers();
}

void registerStyleManagers() {
    StyleManagers& managers = runningManagers();
    // objectStyles stands for the whole set: once it is filled, no manager is made again and
    // pointers already handed out stay good.
    if (managers.objectStyles != nullptr) return;
    // They live as long as the program.
    managers.objectStyles = new LumiObjectStyleManager;
    managers.materials = new LumiMaterialManager;
    managers.lights = new LumiLightManager;
    managers.lightingStyles = new LumiLightingStyleManager;
}
