/*
 * Steps the scene's undo history one level back or forward and then refreshes the interface, and
 * also writes a project or scene to a memory block and reads a project back. The code answered by
 * the undo step selects a constant table of steps, or none, and the table is run from top to
 * bottom. An entry calls a registered hook or a panel and is passed over when the panel it names
 * is not built. The hooks sit behind one pointer, and a do-nothing object stands in while that is
 * null.
 */
#include "project/project_undo.h"

#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/global_settings.h"
#include "core/mem_cmd_io.h"
#include "core/system_utils.h"
#include "platform/memory_block.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_blocks.h"
#include "project/project_files.h"
#include "project/swatch_library_service.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

namespace project_undo_detail {

// One step of a refresh: a manager hook or a panel step.
enum class Hook {
    none,
    rememberSelection,
    reselectRemembered,
    deselectAll,
    removeOrphanObjects,
    relayoutAndRebuildText,
    selectionChanged,
    refreshKeepingSelection,
    rebuildTimeline,
    evaluate,
    removeOrphanTracks,
    syncTimelineRange,
    refreshTimelineRows,
    ensureTracksUnlessSetMode,
};

// A hook (hook != none), or a panel step; either runs only while its panel (when it names one)
// is built, and with ifShown only while that panel is not hidden.
struct Step {
    Hook hook;
    int argument;
    // 0 names no panel, so the step then runs whatever panels exist.
    int panel;
    PanelStep panelStep;
    bool ifShown;
};

constexpr Step hook(Hook h, int argument = 0) {
    return {h, argument, 0, PanelStep::refresh, false};
}
constexpr Step panel(int number, PanelStep step, int argument, bool ifShown = false) {
    return {Hook::none, argument, number, step, ifShown};
}

// The Timeline when built and shown: refresh, redraw every row, show the current frame.
#define FF_TIMELINE_SHOWN(flag)                                                       \
    panel(kTimelinePanel, PanelStep::refresh, 0, true),                               \
        Step{Hook::refreshTimelineRows, 0, kTimelinePanel, PanelStep::refresh, true}, \
        panel(kTimelinePanel, PanelStep::showFrame, flag, true)

// Order matters: the selection is remembered before deselectAll empties it, and is restored only
// after orphans are gone and the object list is rebuilt, so selectionChanged reports the restored
// selection. evaluate runs twice, first unforced, then forced once the text objects have been
// rebuilt.
constexpr Step kObjectSteps[] = {
    hook(Hook::rememberSelection),
    hook(Hook::deselectAll),
    panel(kMaterialEditorPanel, PanelStep::reloadEdited, 0),
    panel(kMaterialDocksPanel, PanelStep::refresh, 0),
    panel(kObjectDrawingPanel, PanelStep::resetView, 0),
    hook(Hook::removeOrphanObjects),
    hook(Hook::refreshKeepingSelection, 0),
    hook(Hook::rebuildTimeline),
    hook(Hook::evaluate, 0),
    panel(kAnimationControlsPanel, PanelStep::refresh, 0, true),
    FF_TIMELINE_SHOWN(0),
    hook(Hook::relayoutAndRebuildText, 0),
    hook(Hook::removeOrphanTracks, 1),
    panel(kObjectListPanel, PanelStep::rebuildLayers, 1),
    panel(kObjectListPanel, PanelStep::refresh, 1),
    panel(kTimelinePanel, PanelStep::showFrame, 1),
    hook(Hook::evaluate, 1),
    hook(Hook::reselectRemembered),
    hook(Hook::selectionChanged, 1),
    panel(kPreviewPanel, PanelStep::refresh, 1),
};

constexpr Step kLightSteps[] = {
    panel(kLightEditorPanel, PanelStep::reloadEdited, 0),
    panel(kLightEditorPanel, PanelStep::refresh, 0),
    hook(Hook::refreshKeepingSelection, 0),
    hook(Hook::rebuildTimeline),
    panel(kObjectListPanel, PanelStep::rebuildLayers, 1),
    panel(kObjectListPanel, PanelStep::refresh, 1),
    hook(Hook::evaluate, 0),
    panel(kPreviewPanel, PanelStep::refresh, 1),
};

// The rows hook names no panel here, so unlike in FF_TIMELINE_SHOWN it runs even with the timeline
// hidden or not built.
constexpr Step kGlobalsSteps[] = {
    hook(Hook::syncTimelineRange, 0),
    panel(kTimelinePanel, PanelStep::refresh, 0),
    panel(kTimelinePanel, PanelStep::showFrame, 0),
    panel(kAnimationControlsPanel, PanelStep::refresh, 0),
    hook(Hook::refreshTimelineRows),
    panel(kPreviewPanel, PanelStep::refresh, 1),
};

constexpr Step kTrackSteps[] = {
    hook(Hook::removeOrphanObjects),
    hook(Hook::refreshKeepingSelection, 0),
    hook(Hook::rebuildTimeline),
    panel(kObjectListPanel, PanelStep::rebuildLayers, 1),
    hook(Hook::evaluate, 0),
    panel(kAnimationControlsPanel, PanelStep::refresh, 0, true),
    FF_TIMELINE_SHOWN(0),
    hook(Hook::removeOrphanTracks, 0),
    panel(kObjectControlsPanel, PanelStep::refresh, 0),
    panel(kObjectListPanel, PanelStep::rebuildLayers, 1),
    panel(kObjectListPanel, PanelStep::refresh, 1),
    panel(kPreviewPanel, PanelStep::refresh, 0),
    hook(Hook::selectionChanged, 0),
    panel(kTimelinePanel, PanelStep::showFrame, 0),
    hook(Hook::evaluate, 0),
    panel(kPreviewPanel, PanelStep::refresh, 1),
};

constexpr Step kTextSteps[] = {
    hook(Hook::refreshKeepingSelection, 0),
    panel(kAnimationControlsPanel, PanelStep::refresh, 0, true),
    FF_TIMELINE_SHOWN(0),
    hook(Hook::relayoutAndRebuildText, 1),
    hook(Hook::rebuildTimeline),
    hook(Hook::ensureTracksUnlessSetMode),
    panel(kObjectControlsPanel, PanelStep::refresh, 0),
    panel(kObjectListPanel, PanelStep::rebuildLayers, 1),
    panel(kObjectListPanel, PanelStep::refresh, 1),
    hook(Hook::selectionChanged, 0),
    hook(Hook::evaluate, 0),
    panel(kTimelinePanel, PanelStep::showFrame, 0),
    panel(kPreviewPanel, PanelStep::refresh, 1),
};

#undef FF_TIMELINE_SHOWN

bool trackManagerExists(const UndoRefreshHooks& h) {
    return h.hasTrackManager();
}

void runHook(const Step& s) {
    UndoRefreshHooks& h = undoRefreshHooks();
    switch (s.hook) {
        case Hook::none:
            break;
        case Hook::rememberSelection:
            h.rememberSelection();
            break;
        case Hook::reselectRemembered:
            h.reselectRemembered();
            break;
        case Hook::deselectAll:
            h.deselectAll();
            break;
        case Hook::removeOrphanObjects:
            h.removeOrphanObjects();
            break;
        case Hook::relayoutAndRebuildText:
            h.relayoutTextBlocks();
            h.rebuildTextObjects(s.argument);
            break;
        case Hook::selectionChanged:
            h.selectionChanged(s.argument);
            break;
        case Hook::refreshKeepingSelection:
            h.refreshKeepingSelection(s.argument);
            break;
        case Hook::rebuildTimeline:
            h.rebuildTimeline();
            break;
        case Hook::evaluate:
            h.evaluate(s.argument != 0);
            break;
        case Hook::removeOrphanTracks:
            h.removeOrphanTracks(s.argument);
            break;
        case Hook::syncTimelineRange:
            h.syncTimelineRange(s.argument);
            break;
        case Hook::refreshTimelineRows:
            h.refreshTimelineRows();
            break;
        case Hook::ensureTracksUnlessSetMode:
            // In set mode tracks are neither added nor removed. Otherwise the orphan removal gets
            // flag 1, whatever the step's argument.
            if (h.setMode()) break;
            h.ensureTracksForObjects();
            h.removeOrphanTracks(1);
            break;
    }
}

template <size_t N>
void runSteps(const Step (&steps)[N]) {
    for (const Step& s : steps) {
        ProjectPanel* p = s.panel != 0 ? projectPanel(s.panel) : nullptr;
        if (s.panel != 0 && (p == nullptr || (s.ifShown && p->isHidden()))) continue;
        // p is null for a step that names no panel, so an entry with Hook::none must carry a
        // non-zero panel number.
        if (s.hook != Hook::none)
            runHook(s);
        else
            p->run(s.panelStep, s.argument);
    }
}

int step(LumiSceneManager& manager, bool redo) {
    SceneX* scene = manager.scene();
    int position = 0, redoCount = 0;
    if (scene != nullptr) undoState(scene, position, redoCount);
    // Without a scene both counts stay 0, so a null scene never reaches the steps below. With
    // position 3 and redoCount 0, undo goes ahead while redo beeps and returns -1.
    if ((redo ? redoCount : position) == 0) {
        beep();
        return -1;
    }
    DynArray<SceneMember*> list;
    const int code = redo ? redoStep(scene, list) : undoStep(scene, list);
    refreshAfterUndo(code);
    return code;
}

// Returned by reference so that the setter can assign through it; the local static is ready on the
// first call, whatever the order of static initialisation.
UndoRefreshHooks*& registeredHooks() {
    static UndoRefreshHooks* hooks = nullptr;
    return hooks;
}

}  // namespace project_undo_detail

using namespace project_undo_detail;

UndoRefreshHooks& undoRefreshHooks() {
    static UndoRefreshHooks safeAnswers;
    UndoRefreshHooks* hooks = registeredHooks();
    return hooks != nullptr ? *hooks : safeAnswers;
}

UndoRefreshHooks* registeredUndoRefreshHooks() {
    return registeredHooks();
}

// Only the pointer is kept, so the object must outlive its registration. Null brings back the
// do-nothing hooks.
void setUndoRefreshHooks(UndoRefreshHooks* hooks) {
    registeredHooks() = hooks;
}

int undoProject(LumiSceneManager& manager) {
    return step(manager, false);
}

int redoProject(LumiSceneManager& manager) {
    return step(manager, true);
}

// Codes without a case, such as 7, 10 or a negative one, change nothing. Code 12, for example,
// runs kTrackSteps.
void refreshAfterUndo(int code) {
    switch (code) {
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
        case 8:
        case 9:
            runSteps(kObjectSteps);
            break;
        case 3:
            runSteps(kLightSteps);
            break;
        case 11:
            if (trackManagerExists(undoRefreshHooks())) runSteps(kGlobalsSteps);
            break;
        case 12:
            runSteps(kTrackSteps);
            break;
        case 15:
            runSteps(kTextSteps);
            break;
        default:
            break;  // image files, the root, code 0 and none refresh nothing
    }
}

int sceneSnapshot(LumiSceneManager& manager, plat::MemoryBlock& block, size_t offset, size_t& size,
                  bool wholeProject, bool keepEverything) {
    SceneX* scene = manager.scene();
    MemCmdIO io(&manager);
    int result = io.attachWrite(&block, offset);
    if (result == 0 && scene != nullptr) {
        scene->markForWrite(1, true);
        // The marks go to 0 for the reduced snapshot and to 1 after it, also when the write
        // failed.
        if (!keepEverything) scene->setMarksAndSaved(0);
        // The save mode is global, so it is off only for this write and is put back on success and
        // failure alike. A return added in between would leave it changed.
        const bool ascii = gAsciiSaveMode;
        gAsciiSaveMode = false;
        result = wholeProject ? manager.writeCommands(&io) : scene->writeCommands(&io);
        if (result == 0) result = io.finishWrite();
        gAsciiSaveMode = ascii;
        if (!keepEverything) scene->setMarksAndSaved(1);
    }
    // Set on failure too, and counted from the block's start: offset 100 with 50 bytes written
    // gives 150.
    size = offset + io.bytesWritten();
    return result;
}

int loadProjectStream(LumiSceneManager& manager, plat::MemoryBlock& block, bool activate) {
    // The open project is closed before the block is looked at, so a failed read does not bring it
    // back; the manager is left with the new scenes.
    closeProject(manager, true);
    manager.offscreenChecked = false;
    manager.loadingPrefs = false;
    manager.setScene(new SceneX());
    manager.setLightBinScene(new SceneX(kLightBinSceneName));
    MemCmdIO io(manager.scene());
    if (io.attachRead(&block, 0) != 0) return -1;
    // Taken before the manager is pushed, so the loop ends once the manager's own block is closed.
    // With a depth of 0 it reads on while the stack holds at least 1.
    const int depth = io.stackDepth();
    io.pushObject(&manager);
    {
        ProjectFileRead reading;
        while (io.stackDepth() > depth && io.hasMore()) {
            // Emptied before each command, so text found afterwards belongs to that command; it is
            // shown even if the command answered 0.
            commandErrorText[0] = 0;
            const int result = io.processNext();
            if (commandErrorText[0] != 0) alertMessage(commandErrorText);
            // -3 ends the read as a success and goes on to the fix-up; another non-zero result
            // returns at once and skips it.
            if (result == -3) break;
            if (result != 0) return result;
        }
    }
    manager.fixUpProjectScene();
    // Without activate the scenes are still read and fixed up, but this function then purges
    // nothing, skips the older-project check and does not reload the swatch libraries.
    if (activate) {
        manager.scene()->purgeUnused(1, true);
        warnOlderProject(manager, false);
        // The bins let go of their records with the old scenes: they are filled again from the
        // libraries against the restored project.
        if (SwatchLibraryService* swatches = swatchLibraryService())
            swatches->loadAllSwatchLibraries(1);
    }
    return 0;
}
