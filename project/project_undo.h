#pragma once

#include <cstddef>
#include <string>

class LumiSceneManager;
namespace plat {
class MemoryBlock;
}

// What the refresh after undo and redo asks of the object and track managers. The subsystems
// that supply them fill the hooks; an empty hook is skipped.
struct UndoRefreshHooks {
    // Object manager.
    void (*deselectAll)() = nullptr;
    void (*removeOrphanObjects)() = nullptr;
    void (*relayoutTextBlocks)() = nullptr;
    void (*rebuildTextObjects)(int flag) = nullptr;
    void (*selectionChanged)(int force) = nullptr;
    // Track manager (all absent when there is none).
    void (*refreshKeepingSelection)(int flag) = nullptr;
    void (*rebuildTimeline)() = nullptr;
    void (*evaluate)(bool force) = nullptr;
    void (*removeOrphanTracks)(int flag) = nullptr;
    void (*syncTimelineRange)(int flag) = nullptr;
    void (*refreshTimelineRows)() = nullptr;
    void (*ensureTracksForObjects)() = nullptr;
    bool (*setMode)() = nullptr;
};
UndoRefreshHooks& undoRefreshHooks();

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
