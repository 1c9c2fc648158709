/*
 * Routes the scene-wide operations of undo and redo either to a registered manager or to the
 * scene's own functions. Each kind of service has one pointer, null until its setter is called,
 * and the operations read it afresh each time they run. Selection and track work goes to a manager
 * only when the scene passed in is the current one, and track work falls back to the scene's list
 * when the manager answers false.
 */
#include "scene/undo_services.h"

#include "scene/anim_track_interface.h"

#include "core/name_handle.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"

namespace undo_services_detail {

template <typename Service>
Service*& registered() {
    // Each Service type gets its own static pointer; returning it by reference lets the setter
    // write what the getter reads. The service is not owned here.
    static Service* service = nullptr;
    return service;
}

// The managers speak for the current scene only.
bool isCurrentScene(SceneX* scene) {
    return scene != nullptr && currentProgramScene() == scene;
}

// The member a track animates, when that is a live member of the track's scene.
SceneMember* animatedMember(SceneMember* track) {
    // A null track, or one without the interface, makes the cast null and so yields no member.
    const auto* animated = dynamic_cast<const AnimTrackInterface*>(track);
    const NameHandle* handle = animated != nullptr ? animated->animatedNode() : nullptr;
    return handle != nullptr ? static_cast<SceneMember*>(handle->target()) : nullptr;
}

}  // namespace undo_services_detail

ObjectSelectionService* objectSelectionService() {
    return undo_services_detail::registered<ObjectSelectionService>();
}

void setObjectSelectionService(ObjectSelectionService* service) {
    undo_services_detail::registered<ObjectSelectionService>() = service;
}

TrackListService* trackListService() {
    return undo_services_detail::registered<TrackListService>();
}

void setTrackListService(TrackListService* service) {
    undo_services_detail::registered<TrackListService>() = service;
}

TimelinePlaybackService* timelinePlaybackService() {
    return undo_services_detail::registered<TimelinePlaybackService>();
}

void setTimelinePlaybackService(TimelinePlaybackService* service) {
    undo_services_detail::registered<TimelinePlaybackService>() = service;
}

SceneX* currentUndoScene(SceneX* fallback) {
    SceneX* current = currentProgramScene();
    return current != nullptr ? current : fallback;
}

void deselectAllMembers(SceneX* scene) {
    ObjectSelectionService* selection = objectSelectionService();
    if (undo_services_detail::isCurrentScene(scene) && selection != nullptr) {
        selection->deselectAll();
    } else if (scene != nullptr) {
        scene->clearSelection(true);
    }
}

void stopTimelinePlayback() {
    if (TimelinePlaybackService* playback = timelinePlaybackService()) playback->stopPlayback();
}

void clearSceneTracks(SceneX* scene) {
    if (scene == nullptr) return;
    TrackListService* tracks = trackListService();
    if (undo_services_detail::isCurrentScene(scene) && tracks != nullptr &&
        tracks->clearTracks(true))
        return;
    for (int i = scene->animTrackCount() - 1; i >= 0; --i) {
        // One pass may remove several tracks: with 5 tracks, if index 4 leaves 3, index 3 is
        // skipped and work resumes at 2.
        if (i >= scene->animTrackCount()) continue;
        SceneMember* track = scene->animTrack(i);
        SceneMember* node = undo_services_detail::animatedMember(track);
        // The root and nodes of another scene stay; a track that animates itself is left to the
        // loop below.
        if (node != nullptr && node != track && node->scene() == scene &&
            node->typeId() != kMemberRoot)
            deleteSceneMember(node);
        // Deleting the node may have taken the track with it.
        for (SceneMember* listed : scene->memberList(SceneX::kAnimTrackList)) {
            // Compares the pointer without following it, since the track may be gone; the break
            // avoids walking a list the delete may have changed.
            if (listed == track) {
                delete track;
                break;
            }
        }
    }
}

void collectSceneTracks(SceneX* scene, DynArray<SceneMember*>& list, bool withNodes) {
    if (scene == nullptr) return;
    TrackListService* tracks = trackListService();
    if (undo_services_detail::isCurrentScene(scene) && tracks != nullptr &&
        tracks->collectTracksAndNodes(list, withNodes))
        return;
    // Each track is followed by its member, so two tracks sharing a node list that node twice.
    for (int i = 0; i < scene->animTrackCount(); ++i) {
        SceneMember* track = scene->animTrack(i);
        list.append(track);
        if (!withNodes) continue;
        if (SceneMember* node = undo_services_detail::animatedMember(track)) list.append(node);
    }
}

void renameAnimatedMember(SceneMember* track, SceneMember* member, const char* name) {
    // When the track takes the name, member is not touched here.
    if (auto* animated = dynamic_cast<AnimTrackInterface*>(track)) {
        animated->rename(name);
    } else if (member != nullptr) {
        member->setName(name);
    }
}
