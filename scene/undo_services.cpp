#include "scene/undo_services.h"

#include "scene/anim_track_interface.h"

#include "core/name_handle.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"

namespace undo_services_detail {

// The hooks speak for the scene manager's current scene only; any other scene is served by the
// scene library itself.
bool isCurrentScene(SceneX* scene) {
    return scene != nullptr && undoServices().currentScene != nullptr &&
           undoServices().currentScene() == scene;
}

// The member a track animates, when that is a live member of the track's scene.
SceneMember* animatedMember(SceneMember* track) {
    const auto* animated = dynamic_cast<const AnimTrackInterface*>(track);
    const NameHandle* handle = animated != nullptr ? animated->animatedNode() : nullptr;
    return handle != nullptr ? static_cast<SceneMember*>(handle->target()) : nullptr;
}

}  // namespace undo_services_detail

UndoServices& undoServices() {
    static UndoServices services;
    return services;
}

SceneX* currentUndoScene(SceneX* fallback) {
    SceneX* current =
        undoServices().currentScene != nullptr ? undoServices().currentScene() : nullptr;
    return current != nullptr ? current : fallback;
}

void deselectAllMembers(SceneX* scene) {
    if (undo_services_detail::isCurrentScene(scene) && undoServices().deselectAll != nullptr) {
        undoServices().deselectAll();
    } else if (scene != nullptr) {
        scene->clearSelection(true);
    }
}

void stopTimelinePlayback() {
    if (undoServices().stopPlayback != nullptr) undoServices().stopPlayback();
}

void clearSceneTracks(SceneX* scene) {
    if (scene == nullptr) return;
    if (undo_services_detail::isCurrentScene(scene) && undoServices().clearTracks != nullptr) {
        undoServices().clearTracks(true);
        return;
    }
    for (int i = scene->animTrackCount() - 1; i >= 0; --i) {
        if (i >= scene->animTrackCount()) continue;
        SceneMember* track = scene->animTrack(i);
        SceneMember* node = undo_services_detail::animatedMember(track);
        if (node != nullptr && node != track && node->scene() == scene &&
            node->typeId() != kMemberRoot)
            deleteSceneMember(node);
        // Deleting the node may have taken the track with it.
        for (SceneMember* listed : scene->memberList(SceneX::kAnimTrackList)) {
            if (listed == track) {
                delete track;
                break;
            }
        }
    }
}

void collectSceneTracks(SceneX* scene, DynArray<SceneMember*>& list, bool withNodes) {
    if (scene == nullptr) return;
    if (undo_services_detail::isCurrentScene(scene) &&
        undoServices().collectTracksAndNodes != nullptr) {
        undoServices().collectTracksAndNodes(list, withNodes);
        return;
    }
    for (int i = 0; i < scene->animTrackCount(); ++i) {
        SceneMember* track = scene->animTrack(i);
        list.append(track);
        if (!withNodes) continue;
        if (SceneMember* node = undo_services_detail::animatedMember(track)) list.append(node);
    }
}

void renameAnimatedMember(SceneMember* track, SceneMember* member, const char* name) {
    if (auto* animated = dynamic_cast<AnimTrackInterface*>(track)) {
        animated->rename(name);
    } else if (member != nullptr) {
        member->setName(name);
    }
}
