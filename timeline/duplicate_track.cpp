// Duplicate Track: object tracks with copies of their objects, and warp tracks, copied with
// their whole animation right below their sources.
#include <cstdio>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "core/alert_message.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace duplicate_track_detail {

constexpr char kOneTrackMessage[] =
    "You cannot duplicate more than one Track at a time.\rSelect a single Track and try again.";
constexpr char kKindMessage[] = "\rOnly Object Tracks and Warp Tracks may be duplicated.";

// A free variant of the name in the scene (its trailing digits counted up).
std::string freeVariant(SceneX& scene, const char* name) {
    // The name is cut to fit the buffer, then makeUniqueName changes it in place.
    char buffer[Scene::kNameBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", name);
    scene.makeUniqueName(nullptr, buffer);
    return buffer;
}

// The copy takes the source's segments, members and settings, its node and members then
// standing for the copies at the same places.
void copyAnimation(AnimTrack& copy, const AnimTrack& source,
                   const std::vector<SceneMember*>& oldList,
                   const std::vector<SceneMember*>& newList) {
    // The copy must come first: retargeting before it would be undone when the source's references
    // are copied in.
    copy.copyFrom(source);
    copy.retargetFrom(source, oldList, newList);
}

}  // namespace duplicate_track_detail

using namespace duplicate_track_detail;

int LumiTrackManager::duplicateTrackAsOneLevel() {
    UndoAction level(UndoAction::Level::contentWhenKept, mainScene());
    // The track count decides whether the undo level is kept, because duplicateTrack also returns
    // 0 when there were no rows or nothing was copied.
    const size_t tracks = sceneTracks().size();
    const int result = duplicateTrack();
    if (result == 0 && sceneTracks().size() != tracks) level.keep();
    return result;
}

int LumiTrackManager::duplicateTrack() {
    if (timelineControl_ == nullptr) return -1;
    SceneX* scene = mainScene();
    if (scene == nullptr) return -1;
    // Counts the selected top-level objects. More than one is refused; none is allowed, since the
    // rows with a selected segment decide what is copied.
    int topLevel = 0;
    for (int i = 0; i < scene->selectionCount(); ++i) {
        Object* o = asObject(scene->selected(i));
        topLevel += o != nullptr && o->isTopLevel() ? 1 : 0;
    }
    if (topLevel > 1) {
        alertMessage(kOneTrackMessage);
        return -1;
    }
    // Comes after the refusals, so a refused call adds no selection checkpoint.
    checkpointSelection(scene);
    const int rowCount = timelineControl_->rowCount();
    if (rowCount == 0) return 0;

    // Selection and tracks are noted before any copy is made, because newTrack adds rows to the
    // timeline. Every index and target below refers to this first layout.
    std::vector<bool> selected;
    std::vector<AnimTrack*> rowTracks;
    for (int i = 0; i < rowCount; ++i) {
        selected.push_back(timelineControl_->row(i)->hasSelectedSegment());
        rowTracks.push_back(timelineControl_->row(i)->track());
    }
    struct Made {
        AnimTrack* track;
        int target;  // the row (and track) index it goes to
    };
    std::vector<Made> made;
    // These three carry the state of the last copied object track down to the warp tracks under
    // it: whether one is in force, how many warps have been copied since, and where its copy will
    // stand.
    bool afterObjectCopy = false;
    int warpCopies = 0;
    int objectCopyPosition = 0;
    // Read once, so that the members are collected and the animation is updated at the end for the
    // same frame.
    const double frame = sceneCurrentFrame();
    for (int i = 0; i < rowCount; ++i) {
        AnimTrack* source = rowTracks[static_cast<size_t>(i)];
        if (source == nullptr) continue;
        const int type = source->trackType();
        // Warp tracks below a copied object track come along even when they are not selected.
        const bool warpBelowCopy = afterObjectCopy && type == AnimTrack::kWarpTrack;
        if (!selected[static_cast<size_t>(i)] && !warpBelowCopy) {
            // An object track that is not copied ends the run, so warps further down are no longer
            // taken along unless selected.
            if (type == AnimTrack::kObjectTrack) {
                afterObjectCopy = false;
                warpCopies = 0;
            }
            continue;
        }
        // A selected track of another kind gets the notice and is passed over; the remaining rows
        // are still handled.
        if (type != AnimTrack::kObjectTrack && type != AnimTrack::kWarpTrack) {
            alertMessage(kKindMessage);
            continue;
        }
        DAGNode* sourceNode = source->node();
        std::vector<Object*> members;
        source->collectMembers(members, frame, false);
        std::vector<Object*> oldObjects;
        // The source's own node is left out because it is paired separately, at the head of
        // oldList.
        for (Object* o : members)
            if (o != nullptr && o != sourceNode && !o->isTopLevel()) oldObjects.push_back(o);
        // oldList and newList are parallel: index 0 holds the track nodes, the rest an object and
        // its copy. Both must grow in the same order, or the animation would be retargeted to the
        // wrong objects.
        std::vector<SceneMember*> oldList{sourceNode};
        std::vector<SceneMember*> newList;
        AnimTrack* copy = nullptr;
        int target = 0;
        if (type == AnimTrack::kWarpTrack) {
            const std::string name = freeVariant(*scene, source->displayName());
            std::vector<SceneMember*> none;
            copy = newTrack(name.c_str(), none, AnimTrack::kWarpTrack, true, true, true, true, -1);
            if (copy == nullptr) continue;
            copy->rename(name.c_str());
            // With an object track at row 2 and its warps at rows 3 and 4, the object copy goes to
            // 5 and the warp copies to 5 + 1 + 0 = 6 and 5 + 1 + 1 = 7.
            target = afterObjectCopy ? objectCopyPosition + 1 + warpCopies : i + 1;
            ++warpCopies;
            newList.push_back(copy->node());
        } else {
            TimelineObjectEditor* editor = timelineObjectEditor();
            if (editor == nullptr) continue;
            std::vector<Object*> copies;
            editor->duplicateObjects(oldObjects, copies);
            // Forces one slot per original, null where no copy came back, so both lists keep the
            // same length.
            copies.resize(oldObjects.size(), nullptr);
            const std::string name = freeVariant(*scene, source->displayName());
            // The new track gets only the copies that exist; the nulls stay in copies to hold the
            // places for newList.
            std::vector<SceneMember*> pasted;
            for (Object* o : copies)
                if (o != nullptr) pasted.push_back(o);
            copy =
                newTrack(name.c_str(), pasted, AnimTrack::kObjectTrack, true, true, true, true, -1);
            if (copy == nullptr) continue;
            // The copies that hung from the root go under the new node, as the originals hang
            // under theirs.
            DAGNode* node = copy->node();
            // Only copies whose parent is the root are moved. One that hangs under another object
            // keeps that parent, so the hierarchy inside the track survives.
            for (Object* o : copies)
                if (o != nullptr && node != nullptr && o->parent() == scene->root())
                    o->reparent(node->nameHandle());
            newList.push_back(node);
            oldList.insert(oldList.end(), oldObjects.begin(), oldObjects.end());
            newList.insert(newList.end(), copies.begin(), copies.end());
            // Steps past the warp tracks directly below the source, so that the copy does not come
            // between the source and its own warps.
            target = i + 1;
            while (target < rowCount && rowTracks[static_cast<size_t>(target)] != nullptr &&
                   rowTracks[static_cast<size_t>(target)]->trackType() == AnimTrack::kWarpTrack)
                ++target;
            afterObjectCopy = true;
            warpCopies = 0;
            objectCopyPosition = target;
        }
        if (DAGNode* node = copy->node(); node != nullptr && sourceNode != nullptr) {
            // Clearing the flags the new node started with comes first; setting the source's alone
            // would leave extra ones behind.
            node->setFlag(node->flagWord(), false);
            node->setFlag(sourceNode->flagWord(), true);
        }
        copyAnimation(*copy, *source, oldList, newList);
        // The copy's row was made before its segments were replaced: its bars follow them now.
        for (int r = 0; timelineControl_ != nullptr && r < timelineControl_->rowCount(); ++r)
            if (timelineControl_->row(r)->track() == copy) timelineControl_->row(r)->rebuildBars();
        made.push_back({copy, target});
    }

    // The copies stand at the end in the order made; each moves to its place, the rows following
    // the tracks.
    for (size_t k = 0; k < made.size(); ++k) {
        AnimTrack* track = made[k].track;
        scene->detachAnimTrack(track->name());
        scene->insertAnimTrack(track, made[k].target - 1);
    }
    // The rows have to match the new track order before anything below looks up a row with
    // rowOfTrack.
    rebuildTimeline();
    recomputeTracks(nullptr);
    removeOrphanTracks(false);
    updateAnimation(frame, false, 0, true);
    for (size_t k = 0; k < made.size(); ++k) {
        // The first copy replaces the old selection and the later ones add to it, so exactly the
        // copies end up selected.
        const bool extend = k != 0;
        selectTrackRows(rowOfTrack(made[k].track), 1, extend, true);
        if (made[k].track->trackType() == AnimTrack::kObjectTrack)
            selectObjectsOfTrack(made[k].track, extend, true);
    }
    // The object manager's panels and selection catch up with the copies.
    if (TimelineObjectEditor* editor = timelineObjectEditor(); editor != nullptr && !made.empty())
        editor->finishImportedObjects();
    return 0;
}
