// Dragging swatches: reordering within a bin, placing and copying onto empty cells, the material
// docks and editors, and applying a dropped style to the scene.

#include <cstdio>
#include <memory>
#include <string>

#include "core/dyn_array.h"
#include "core/vl_point.h"
#include "core/vl_rect.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_map_repair.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

namespace style_managers_drops_detail {

// Not owned here. It is null until setSelectionStyleApplier is called, and until then the material
// drop at a point and the style drop on a selection return false.
SelectionStyleApplier* gApplier = nullptr;

SceneX* dropScene() {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? manager->scene() : nullptr;
}

// Does nothing when no panel is found under the number, so the drop code can call it without
// checking.
void runPanel(int number, PanelStep step, int argument) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(step, argument);
}

// A null target passes, because the drop methods give a drop outside the swatches a meaning of its
// own; the source must match in any case.
bool sameKind(const SwatchControlState& source, const SwatchControlState* target, int kind) {
    return source.kind == kind && (target == nullptr || target->kind == kind);
}

// A drop onto another record of the bin, when there is one to reorder against.
bool isReorder(const SwatchControlState& source, const SwatchControlState* target) {
    // Both records must exist and differ, which lets the callers use target->record without
    // testing it again.
    return target != nullptr && target->record != nullptr && target->isBinCell() &&
           source.dragged() != nullptr && source.dragged() != target->record;
}

// A null target is not an empty cell, so callers may read the row and column once this returns
// true.
bool isEmptyCell(const SwatchControlState* target) {
    return target != nullptr && target->record == nullptr && target->isBinCell();
}

// The undo snapshot of the selected members that material drops take first.
void checkpointSelectedMembers() {
    SceneX* scene = dropScene();
    // An empty selection takes no checkpoint, which avoids an undo step with nothing in it.
    if (scene == nullptr || scene->selectionCount() == 0) return;
    DynArray<SceneMember*> members(0, 10);
    for (int i = 0; i < scene->selectionCount(); ++i)
        members.append(scene->selected(i));
    checkpointMemberList(members, false);
}

}  // namespace style_managers_drops_detail

using namespace style_managers_drops_detail;

SelectionStyleApplier* selectionStyleApplier() {
    return gApplier;
}

// Keeps the bare pointer, so the applier must stay alive until another one, or null, is set here.
void setSelectionStyleApplier(SelectionStyleApplier* applier) {
    gApplier = applier;
}

// A null target or an empty record passes null to the list, which leaves no swatch selected.
void LumiStyleManager::selectDropTarget(const SwatchControlState* target) {
    list_.select(target != nullptr ? target->record : nullptr, false);
}

// The common end of a successful drop. The list is compacted first, so that the panels and the
// index see the settled positions. A record that entered the bin gets its own index write; a
// reorder, or an entered record that is not in the bin, takes the other form with a null record.
void LumiStyleManager::finishDrop(LumiStyle* entered) {
    list_.compact();
    refreshPanels();
    if (entered != nullptr && entered->inBin())
        writeSwatchIndex(entered, false);
    else
        writeSwatchIndex(nullptr, true);
}

// --- lighting styles ---

bool LumiLightingStyleManager::dropSwatch(const SwatchControlState& source,
                                          const SwatchControlState* target) {
    if (!sameKind(source, target, SwatchControlState::kLightingStyle)) return false;
    LumiStyle* dragged = source.dragged();
    // Dropping a swatch on itself is refused before anything changes, so neither the panels nor
    // the index are touched.
    if (dragged == nullptr || (target != nullptr && target->record == dragged)) return false;
    LumiStyle* entered = nullptr;
    // A drop outside the swatches applies the style's light scene to the current scene. When
    // either is missing nothing is applied, but the selection is still cleared and the drop counts
    // as handled.
    if (target == nullptr) {
        auto* style = dynamic_cast<LumiLightingStyle*>(dragged);
        SceneX* scene = dropScene();
        if (style != nullptr && style->lightScene() != nullptr && scene != nullptr)
            applyLightingStyle(*style->lightScene(), *scene);
        list().select(nullptr, false);
    } else if (isReorder(source, target)) {
        reorderSwatch(dragged, target->record);
        selectDropTarget(target);
    } else if (isEmptyCell(target)) {
        LumiStyle* placed = dragged;
        if (source.copy) {
            auto* style = dynamic_cast<LumiLightingStyle*>(dragged);
            if (style == nullptr) return false;
            // Lighting style names belong to no member: the bin keeps them apart.
            const std::string name = list().freeName(style->name());
            // The new record is put in the list first, and the place call below then gives it the
            // target cell, as it does for a plain move. For a target at row 1, column 3 the copy
            // ends there and the dragged swatch stays where it was.
            placed = list().placeNew(new LumiLightingStyle(dropScene(), *style, name.c_str(), 2),
                                     -2, -2);
            entered = placed;
        }
        list().place(placed, target->row, target->column);
        selectDropTarget(target);
    } else {
        return false;
    }
    finishDrop(entered);
    return true;
}

// --- object styles ---

bool LumiObjectStyleManager::dropSwatch(const SwatchControlState& source,
                                        const SwatchControlState* target, bool modifier) {
    if (!sameKind(source, target, SwatchControlState::kObjectStyle)) return false;
    LumiStyle* dragged = source.dragged();
    if (dragged == nullptr || (target != nullptr && target->record == dragged)) return false;
    LumiStyle* entered = nullptr;
    if (target == nullptr) {
        // The null view skips picking, so the style goes to the selection, with the modifier
        // deciding whether it is shared. The result is ignored: the drop is reported as handled
        // even if no style was applied.
        applyStyleToSelection(nullptr, dragged, vlPoint(), vlRect(), modifier, nullptr);
        list().select(nullptr, false);
    } else if (isReorder(source, target)) {
        // A one-column bin: only a record of another row moves.
        if (dragged->row() != target->record->row()) reorderSwatch(dragged, target->record);
        selectDropTarget(target);
    } else if (isEmptyCell(target)) {
        LumiStyle* placed = dragged;
        if (source.copy) {
            // Unlike a lighting style, the copy keeps the name of the dragged record.
            placed = list().placeNew(new LumiObjectStyle(dropScene(), *dragged, dragged->name(), 2),
                                     -1, -1);
            entered = placed;
        }
        list().place(placed, target->row, target->column);
        selectDropTarget(target);
    } else {
        return false;
    }
    runPanel(kPreviewPanel, PanelStep::refresh, 1);
    finishDrop(entered);
    return true;
}

// --- lights ---

LumiStyle* LumiLightManager::addLightSwatch(SceneMember* light, int row, int column) {
    // The swatch is built in the scene of the light bin, not in the scene being edited. Returns
    // null when the light or that scene is missing, which dropSwatch allows for.
    LumiSceneManager* manager = sceneManager();
    SceneX* bin = manager != nullptr ? manager->lightBinScene() : nullptr;
    if (light == nullptr || bin == nullptr) return nullptr;
    return list().placeNew(new LumiLightStyle(bin, light, 2), row, column);
}

LumiStyle* LumiLightManager::duplicateSwatch(LumiStyle* record, bool intoBin) {
    if (record == nullptr) return nullptr;
    // The copy belongs to the same scene as the record it came from, and it keeps the name.
    auto* owner = dynamic_cast<SceneX*>(record->ownerScene());
    auto* copy = new LumiLightStyle(owner, *record, record->name(), 2);
    return list().placeNew(copy, intoBin ? -2 : -1, intoBin ? -2 : -1);
}

bool LumiLightManager::dropSwatch(const SwatchControlState& source,
                                  const SwatchControlState* target) {
    if (!sameKind(source, target, SwatchControlState::kLight)) return false;
    LumiStyle* dragged = source.dragged();
    if (dragged == nullptr || (target != nullptr && target->record == dragged)) return false;
    LumiStyle* entered = nullptr;
    // Held apart from target because a drop on the editor has to clear the selection instead of
    // selecting the target.
    const SwatchControlState* selected = target;
    if (isReorder(source, target)) {
        // A light dragged from the editor may have no swatch in the bin yet. It gets one first,
        // and that new record is then moved beside the target. If none could be made, the reorder
        // is skipped and entered stays null.
        if (source.editor && !dragged->inBin()) {
            dragged = addLightSwatch(dragged->member(), -2, -2);
            entered = dragged;
        }
        if (dragged != nullptr) reorderSwatch(dragged, target->record);
    } else if (isEmptyCell(target)) {
        // The editor is tested before the copy flag, so a light dragged from it makes a new swatch
        // whether or not the flag is set.
        if (source.editor) {
            entered = addLightSwatch(dragged->member(), target->row, target->column);
        } else if (source.copy) {
            entered = duplicateSwatch(dragged, true);
            if (entered != nullptr) list().place(entered, target->row, target->column);
        } else {
            list().place(dragged, target->row, target->column);
        }
    } else if (target == nullptr || target->editor) {
        // The edited light takes the swatch's settings.
        auto* light = dynamic_cast<LumiLightStyle*>(dragged);
        // Applying a record to itself is skipped, but the panels are still brought up to date.
        if (light != nullptr && editorRecord != nullptr && editorRecord != dragged)
            light->applyToLight(*editorRecord);
        runPanel(kLightEditorPanel, PanelStep::reloadEdited, 0);
        runPanel(kPreviewPanel, PanelStep::refresh, 1);
        selected = nullptr;
    } else {
        return false;
    }
    selectDropTarget(selected);
    runPanel(kLightEditorPanel, PanelStep::refresh, 0);
    finishDrop(entered);
    return true;
}

// --- materials ---

LumiStyle* LumiMaterialManager::addMaterialSwatch(SceneMember* material) {
    SceneX* scene = dropScene();
    if (material == nullptr || scene == nullptr) return nullptr;
    // The record wraps the given material in the current scene, unlike light swatches, which live
    // in the scene of their bin.
    return list().placeNew(new LumiMaterialStyle(scene, material, 1), -1, -1);
}

LumiStyle* LumiMaterialManager::duplicateSwatch(LumiStyle* record, bool intoBin) {
    if (record == nullptr) return nullptr;
    auto* owner = dynamic_cast<SceneX*>(record->ownerScene());
    // As with lights, the copy stays in the scene of its source. The docks ask for it with intoBin
    // false, because their copies are not meant for a cell.
    auto* copy = new LumiMaterialStyle(owner, *record, record->name(), 2);
    return list().placeNew(copy, intoBin ? -2 : -1, intoBin ? -2 : -1);
}

// Returns either the record it was given or a new one that is not in the list yet. The caller
// compares pointers to tell them apart, since a new record needs placeNew and the old one needs
// place.
LumiStyle* LumiMaterialManager::copyIfAlreadyInBin(LumiStyle* record) {
    if (record == nullptr) return nullptr;
    LumiStyle* listed = list().find(record->nameHandle());
    if (listed == nullptr || !listed->inBin()) return record;
    char text[600];
    std::snprintf(text, sizeof text,
                  "\rA swatch of this material (%s) is already in the bin.  Would you like to "
                  "make a copy?",
                  record->name());
    // Any answer other than the first button keeps the record itself, so the existing swatch is
    // moved and not doubled.
    if (askSwatchQuestion(text, "Yes", "No", nullptr) != 1) return record;
    auto* owner = dynamic_cast<SceneX*>(record->ownerScene());
    return new LumiMaterialStyle(owner, *record, record->name(), 2);
}

bool LumiMaterialManager::dropSwatch(const SwatchControlState& source,
                                     const SwatchControlState* target) {
    if (!sameKind(source, target, SwatchControlState::kMaterial)) return false;
    LumiStyle* dragged = source.dragged();
    if (dragged == nullptr || (target != nullptr && target->record == dragged)) return false;
    // A negative number means that this end of the drag is not a dock, and a missing target counts
    // as -1.
    const int fromDock = source.dock();
    const int toDock = target != nullptr ? target->dock() : -1;
    LumiStyle* entered = nullptr;
    // Reordering changes only the bin, so it returns before the undo checkpoint of the selected
    // members is taken.
    if (source.isBinCell() && isReorder(source, target)) {
        reorderSwatch(dragged, target->record);
        selectDropTarget(target);
        finishDrop(nullptr);
        runPanel(kMaterialDocksPanel, PanelStep::refresh, 0);
        return true;
    }
    // Has to come before the branches below, so that undo goes back to the members as they were
    // before the drop.
    checkpointSelectedMembers();
    // Between docks, a plain drag moves: from dock 0 to dock 2, dock 2 gets the record and dock 0
    // becomes empty. With the copy flag, dock 0 keeps its record and dock 2 gets a duplicate.
    if (fromDock >= 0 && toDock >= 0) {
        if (source.copy) {
            dockRecords[toDock] = duplicateSwatch(dragged, false);
        } else {
            dockRecords[toDock] = dragged;
            dockRecords[fromDock] = nullptr;
        }
    } else if ((target == nullptr || target->editor) && source.copy) {
        // With the copy flag, the edited record stays the same one and takes over the dragged
        // settings, so a refresh is enough. In the next branch the editor switches to the dragged
        // record, and the panel must reload it.
        auto* material = dynamic_cast<LumiMaterialStyle*>(dragged);
        if (material != nullptr && editorRecord != nullptr && editorRecord != dragged)
            material->copyToSwatch(*editorRecord);
        runPanel(kMaterialEditorPanel, PanelStep::refresh, 0);
    } else if ((target == nullptr || target->editor) && !source.editor) {
        editorRecord = dragged;
        runPanel(kMaterialEditorPanel, PanelStep::reloadEdited, 0);
    } else if (source.editor && toDock >= 0) {
        // No copy is made: the editor and the dock share the record, so an edit reaches both.
        dockRecords[toDock] = dragged;
    } else if (isEmptyCell(target) && (source.editor || fromDock >= 0)) {
        LumiStyle* placed = copyIfAlreadyInBin(dragged);
        // A record that came back unchanged only needs its cell. A fresh copy must also be entered
        // in the list.
        placed = placed == dragged ? list().place(placed, target->row, target->column)
                                   : list().placeNew(placed, target->row, target->column);
        entered = placed;
        // When a copy went into the bin, the editor or dock that the drag started from switches to
        // it, so that later edits there reach the new swatch and not the old record.
        if (placed != dragged) {
            if (source.editor) editorRecord = placed;
            if (fromDock >= 0) dockRecords[fromDock] = placed;
        }
    } else if (isEmptyCell(target)) {
        // What is left is a move within the bin. The record is passed on as entered, so that its
        // index entry is written with the new cell.
        entered = list().place(dragged, target->row, target->column);
    } else if (source.isBinCell() && toDock >= 0) {
        // Without the copy flag the dock works on a material of its own.
        dockRecords[toDock] = source.copy ? dragged : duplicateSwatch(dragged, false);
    } else {
        return false;
    }
    selectDropTarget(target);
    finishDrop(entered);
    return true;
}
