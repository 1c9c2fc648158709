// Shown, solo and lock questions about animated objects, and the transform snapshot.
#include "anim/anim_track.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "timeline/object_simulation.h"
#include "timeline/track_manager.h"

// Walks the tracks from last to first. State 0 is a plain solo, 2 a ghosting one. A plain solo
// overwrites the index each time, while a ghosting one fills it only when nothing was found yet,
// so plain solos win over ghosting ones. States 2, 0, 1, 0 give index 1, the lowest plain solo;
// states 2, 2 give index 1, the highest ghosting one. With no solo the result is false and the
// index -1.
bool LumiTrackManager::anySoloedTrack(bool& anyGhost, int* index) const {
    anyGhost = false;
    int at = -1;
    bool any = false;
    const std::vector<AnimTrack*> tracks = sceneTracks();
    for (int i = static_cast<int>(tracks.size()) - 1; i >= 0; --i) {
        const int solo = tracks[static_cast<size_t>(i)]->soloState();
        if (solo == 0) {
            any = true;
            at = i;
        } else if (solo == 2) {
            any = true;
            anyGhost = true;
            if (at == -1) at = i;
        }
    }
    if (index != nullptr) *index = at;
    return any;
}

// Gathers the solo facts once from a track list the caller already holds, so a loop over many
// objects needs no track scan for each of them.
LumiTrackManager::SoloState LumiTrackManager::soloState(
    const std::vector<AnimTrack*>& tracks) const {
    SoloState s;
    for (const AnimTrack* track : tracks) {
        const int solo = track->soloState();
        if (solo == 0 || solo == 2) s.inForce = true;
        if (solo == 2) s.anyGhost = true;
    }
    return s;
}

// Gives the answer of isObjectShownInScene from a lookup and solo state the caller prepared. Both
// describe the tracks as they were when built, so they must be made afresh after tracks or their
// states change.
bool LumiTrackManager::shownInScene(Object* object, const TrackLookup& lookup,
                                    const SoloState& solo) const {
    if (object == nullptr || !object->isVisible(true)) return false;
    const AnimTrack* track = lookup.find(object);
    if (track != nullptr && track->visState() == 1) return false;
    // A ghosted track anywhere shows every object; the views draw the others ghosted.
    if (solo.inForce && !solo.anyGhost && (track == nullptr || track->soloState() == 1))
        return false;
    return true;
}

// The form for a single question: it finds the object's track and scans the solo states on each
// call. An object without a track is hidden by a plain solo, since it cannot be the soloed one.
bool LumiTrackManager::isObjectShownInScene(Object* object) const {
    SceneX* scene = mainScene();
    if (scene == nullptr || object == nullptr) return false;
    if (!object->isVisible(true)) return false;
    const AnimTrack* track = trackOfObject(object);
    if (track != nullptr && track->visState() == 1) return false;
    bool anyGhost = false;
    if (anySoloedTrack(anyGhost, nullptr) && !anyGhost &&
        (track == nullptr || track->soloState() == 1))
        return false;
    return true;
}

// Stricter on solo than the scene question: a ghosting track does not lift the hiding here. It
// asks for opacity instead of the visible flag.
bool LumiTrackManager::isObjectShown(Object* object) const {
    if (object == nullptr) return false;
    const AnimTrack* track = trackOfObject(object);
    if (track != nullptr && track->visState() == 1) return false;
    // Written as a negated comparison so that a NaN opacity also counts as not shown.
    if (!(object->opacity() > 0.0)) return false;
    bool anyGhost = false;
    if (anySoloedTrack(anyGhost, nullptr) && (track == nullptr || track->soloState() == 1))
        return false;
    return true;
}

void LumiTrackManager::markHiddenForRender() {
    SceneX* scene = mainScene();
    if (scene == nullptr) return;
    const TrackLookup lookup(*scene);
    const SoloState solo = soloState(lookup.tracks);
    for (int i = 0; i < scene->objectCount(); ++i) {
        Object* object = scene->object(i);
        if (object == nullptr) continue;
        // Cleared before the track is looked up, so an object that has since left its track loses
        // an old mark. Objects without a track stay rendered even while a solo is in force.
        object->DAGNode::setFlag(DAGNodeFlags::noRender, false);
        const AnimTrack* track = lookup.find(object);
        if (track == nullptr) continue;
        if ((solo.inForce && track->soloState() == 1) || track->visState() == 1)
            object->DAGNode::setFlag(DAGNodeFlags::noRender, true);
    }
}

// An object without a track answers 1, the same value a track in lock state 1 gives.
int LumiTrackManager::lockStateOfObject(Object* object) const {
    const AnimTrack* track = trackOfObject(object);
    return track != nullptr ? track->lockState() : 1;
}

// Entry 0 holds the first camera and entry i + 1 holds object i. The comparison must finish before
// the entries are overwritten, or the scene would be compared with itself.
void LumiTrackManager::snapshotCameras() {
    SceneX* scene = mainScene();
    if (scene == nullptr) return;
    const int objects = scene->objectCount();
    Camera* camera = scene->cameraCount() > 0 ? scene->camera(0) : nullptr;
    const size_t entries = static_cast<size_t>(objects) + 1;

    // A differing entry count is a change in itself, and it also keeps the loop below from reading
    // past the old snapshot's end.
    bool changed = transformSnapshot_.empty() || transformSnapshot_.size() != entries;
    const ObjectSimulation* simulation = objectSimulation();
    for (size_t i = 0; !changed && i < entries; ++i) {
        if (i == 0) {
            if (camera != nullptr &&
                !camera->localTransform().isEqual(transformSnapshot_[0], true, 0.1))
                changed = true;
            continue;
        }
        Object* object = scene->object(static_cast<int>(i - 1));
        if (object == nullptr) continue;
        // Warped geometry and cloth flags change without their transforms moving.
        if (!object->warpInstances().isEmpty() ||
            (simulation != nullptr && simulation->isFlag(*object)) ||
            !object->localTransform().isEqual(transformSnapshot_[i], true, 0.1))
            changed = true;
    }
    sceneChanged_ = changed;

    // Sized before the parallel loop, because growing the vector inside it would move entries
    // other threads write to. Entries without a node keep what they held.
    transformSnapshot_.resize(entries, NodeTransform("trs", "xyz"));
    if (camera != nullptr) transformSnapshot_[0] = camera->localTransform();
    // Each iteration reads one node and writes only its own entry. A copy allocates its order
    // texts, so threads only pay off for very large scenes (at 10,000 objects they contend for
    // the allocator and take a hundred times longer than one thread).
    constexpr int kParallelFrom = 200000;
#pragma omp parallel for schedule(static) if (objects >= kParallelFrom)
    for (int i = 0; i < objects; ++i) {
        if (Object* object = scene->object(i))
            transformSnapshot_[static_cast<size_t>(i) + 1] = object->localTransform();
    }
    snapshotFrame_ = sceneCurrentFrame();
}

void LumiTrackManager::expandObjectInItsTrack(Object* object) {
    if (AnimTrack* track = trackOfObject(object)) track->expandGroupMembers(object);
}
