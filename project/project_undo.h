#pragma once

#include <cstddef>
#include <string>

class LumiSceneManager;
namespace plat {
class MemoryBlock;
}

// What the refresh after undo and redo asks of the object and track managers. Optional: the
// object manager registers what it has, and each operation's own body is the safe answer for
// what nobody supplies (the step is skipped).
class UndoRefreshHooks {
  public:
    virtual ~UndoRefreshHooks() = default;

    // Object manager.
    virtual void deselectAll() {}
    // The names of the selected objects, kept before the refresh empties the selection, and the
    // members still bearing them selected again before the panels hear of it.
    virtual void rememberSelection() {}
    virtual void reselectRemembered() {}
    virtual void removeOrphanObjects() {}
    virtual void relayoutTextBlocks() {}
    virtual void rebuildTextObjects(int /*flag*/) {}
    virtual void selectionChanged(int /*force*/) {}
    // Track manager: whether the program keeps one (none until the timeline panel does; the
    // animation globals then refresh nothing), and its steps.
    // The animation panels' track manager answers this; until then, none.
    virtual bool hasTrackManager() const { return false; }
    // The animation panels' track manager answers this; until then, skipped.
    virtual void refreshKeepingSelection(int /*flag*/) {}
    // The timeline panel answers this; until then, skipped.
    virtual void rebuildTimeline() {}
    // The animation panels' track manager answers this; until then, skipped.
    virtual void evaluate(bool /*force*/) {}
    // The animation panels' track manager answers this; until then, skipped.
    virtual void removeOrphanTracks(int /*flag*/) {}
    // The timeline panel answers this; until then, skipped.
    virtual void syncTimelineRange(int /*flag*/) {}
    // The timeline panel answers this; until then, skipped.
    virtual void refreshTimelineRows() {}
    // The animation panels' track manager answers this; until then, skipped.
    virtual void ensureTracksForObjects() {}
    // The animation panels' track manager answers this; until then, skipped.
    virtual bool setMode() { return false; }
};
// The registered hooks, or the safe answers above when none are registered. Main thread.
UndoRefreshHooks& undoRefreshHooks();
UndoRefreshHooks* registeredUndoRefreshHooks();
void setUndoRefreshHooks(UndoRefreshHooks* hooks);

// Edit > Undo and Edit > Redo of the current scene: one level, then the refresh by the code the
// step answers. A beep and nothing else when there is nothing to step. The refresh code, or -1.
int undoProject(LumiSceneManager& manager);
int redoProject(LumiSceneManager& manager);
// Brings panels, text objects and the timeline in line with the restored scene.
void refreshAfterUndo(int code);

// Writes the project (wholeProject) or only the scene into the block from offset on; the block
// grows as the text needs. Without keepEverything objects, tracks and text blocks are left out.
// 0 or the writer's error; size receives the bytes in the block.
int sceneSnapshot(LumiSceneManager& manager, plat::MemoryBlock& block, size_t offset, size_t& size,
                  bool wholeProject, bool keepEverything);
// Reads a whole-project snapshot back into fresh scenes: 0, or the failing command's result
// (the error text shown), the scenes then holding what was read before it.
int loadProjectStream(LumiSceneManager& manager, plat::MemoryBlock& block, bool activate);
