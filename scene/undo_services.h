#pragma once

#include "core/dyn_array.h"

class SceneMember;
class SceneX;

// What undo and redo need from the subsystems above the scene library: the scene manager's current
// scene, the object manager's deselection, the timeline panel's playback, the track manager's track
// list and the animation track's rename. Each hook is filled in by the subsystem that supplies it
// when it starts; an empty hook (null) means the service is absent, and the operations below then
// do what the scene library can do on its own.
struct UndoServices {
    // The scene manager's current scene (absent or none: the scene the operation was given).
    SceneX* (*currentScene)() = nullptr;
    // LumiObjectManager::deselectAll: clears the current scene's selection and forgets the cached
    // selected object (absent: the scene's selection is cleared with notification).
    void (*deselectAll)() = nullptr;
    // LumiAnimTimelinePanel::stopPlayback on the Animation Timeline panel when it is open (absent:
    // nothing).
    void (*stopPlayback)() = nullptr;
    // LumiTrackManager::clearTracks (absent: see clearSceneTracks).
    void (*clearTracks)(bool deleteNodes) = nullptr;
    // collectTracksAndNodes: the main scene's tracks and, when asked, their nodes (absent: the
    // scene's own track list and the nodes the tracks animate).
    void (*collectTracksAndNodes)(DynArray<SceneMember*>& list, bool withNodes) = nullptr;
};

// The process-wide hooks; filled in at start-up, main thread only.
UndoServices& undoServices();

// The scene manager's current scene, or the fallback without one.
SceneX* currentUndoScene(SceneX* fallback);
// The object manager's deselectAll, or the scene's own clearSelection.
void deselectAllMembers(SceneX* scene);
// Ends a playback or drag of the timeline before an undo.
void stopTimelinePlayback();
// The track manager's clearTracks with deleteNodes set; without one, every track of the scene from
// the last to the first: the node it animates is deleted, then the track.
void clearSceneTracks(SceneX* scene);
// Appends the scene's tracks (and, with withNodes, the members they animate) to the list.
void collectSceneTracks(SceneX* scene, DynArray<SceneMember*>& list, bool withNodes);
// Gives the track (through AnimTrackInterface::rename) or, for a track without it, the member
// the track animates the name.
void renameAnimatedMember(SceneMember* track, SceneMember* member, const char* name);
