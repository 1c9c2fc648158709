#pragma once

#include "core/dyn_array.h"
#include "scene/current_scene_source.h"

class SceneMember;
class SceneX;

// What undo and redo need from the managers above the scene library, one interface per manager.
// The scene manager's current scene (CurrentSceneSource) and the object manager's selection are
// required: the start-up unit registers them. The track manager's track list and the timeline
// panel's playback are optional: until the program keeps them, the operations below do what the
// scene library can do on its own. The operations speak for the current scene only; any other scene
// is served by the scene library itself.

// The object manager's selection of the current scene.
class ObjectSelectionService {
  public:
    virtual ~ObjectSelectionService() = default;
    // LumiObjectManager::deselectAll: clears the current scene's selection and forgets the
    // cached selected object.
    virtual void deselectAll() = 0;

  protected:
    ObjectSelectionService() = default;
    ObjectSelectionService(const ObjectSelectionService&) = default;
    ObjectSelectionService& operator=(const ObjectSelectionService&) = default;
};

// The track manager's track list of the current scene (optional).
class TrackListService {
  public:
    virtual ~TrackListService() = default;
    // LumiTrackManager::clearTracks. False when there is no track manager to ask: the scene's own
    // track list is used then.
    virtual bool clearTracks(bool deleteNodes) = 0;
    // The main scene's tracks and, when asked, their nodes, appended to the list; false as above.
    virtual bool collectTracksAndNodes(DynArray<SceneMember*>& list, bool withNodes) = 0;

  protected:
    TrackListService() = default;
    TrackListService(const TrackListService&) = default;
    TrackListService& operator=(const TrackListService&) = default;
};

// The Animation Timeline panel's playback (optional).
class TimelinePlaybackService {
  public:
    virtual ~TimelinePlaybackService() = default;
    // LumiAnimTimelinePanel::stopPlayback: ends a playback or drag in progress.
    virtual void stopPlayback() = 0;

  protected:
    TimelinePlaybackService() = default;
    TimelinePlaybackService(const TimelinePlaybackService&) = default;
    TimelinePlaybackService& operator=(const TimelinePlaybackService&) = default;
};

// The registered services, or none. Main thread.
ObjectSelectionService* objectSelectionService();
void setObjectSelectionService(ObjectSelectionService* service);
TrackListService* trackListService();
void setTrackListService(TrackListService* service);
TimelinePlaybackService* timelinePlaybackService();
void setTimelinePlaybackService(TimelinePlaybackService* service);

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
