// Hand moves written back into the pose under the time marker.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "core/box3.h"
#include "core/dyn_array.h"
#include "objects/object_p.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace {

constexpr const char* kAdjustCameraNotice =
    "\rCamera positions can only be adjusted at Poses. Move the Time Marker over the Pose you "
    "want to change, then make adjustments.";
constexpr const char* kAdjustObjectNotice =
    "\rObject positions can only be adjusted at Poses. Move the Time Marker over the Pose you "
    "want to change, then make adjustments.";

// The covering segment; else the one that ended before the frame (the first before them all);
// else the first one after it.
AnimTrackSegment* segmentForAdjust(const AnimTrack& track, int frame, int* indexOut) {
    AnimTrackSegment* s = track.segmentAtFrame(frame, true, indexOut, nullptr);
    if (s == nullptr) s = track.segmentAtFrame(frame, false, indexOut, nullptr);
    return s;
}

// A null or group null standing for a text block's node.
bool isTextBlockNull(const Object* object) {
    // Objects that are not an ObjectP, and a null pointer, fail the cast and answer false.
    const auto* p = dynamic_cast<const ObjectP*>(object);
    return p != nullptr &&
           (p->primitiveType() == kPrimitiveNull || p->primitiveType() == kPrimitiveGroupNull) &&
           p->nullType() == 1;
}

}  // namespace

int LumiTrackManager::currentWholeFrame() const {
    // Truncation goes toward zero, so 12.9 gives 12: a marker between two frames works on the
    // earlier one.
    return static_cast<int>(std::trunc(sceneCurrentFrame()));
}

// Decides whether a hand move concerns a track. For object tracks a given object list outranks
// allMembers, and allMembers outranks the selection. The selection case uses the main scene
// unchecked, so callers must make sure there is one, as adjustAtPose does.
bool LumiTrackManager::trackAffectedByAdjust(const AnimTrack& track, bool camerasMoved,
                                             bool objectsMoved, bool allMembers,
                                             const std::vector<Object*>* objects) const {
    switch (track.trackType()) {
        case AnimTrack::kObjectTrack: {
            if (!objectsMoved) return false;
            if (objects != nullptr) {
                for (Object* object : *objects)
                    if (trackOfObject(object) == &track) return true;
                return false;
            }
            if (allMembers) return true;
            SceneX* scene = mainScene();
            for (int i = 0; i < scene->selectionCount(); ++i) {
                SceneMember* m = scene->selected(i);
                if (m == nullptr) continue;
                // A selected group lets every object track through, without looking at which
                // objects the group holds.
                if (m->typeId() == kMemberGroup) return true;
                if (auto* object = dynamic_cast<Object*>(m);
                    object && trackOfObject(object) == &track)
                    return true;
            }
            return false;
        }
        case AnimTrack::kCameraTrack:
        case AnimTrack::kLightTrack:
            // Light tracks follow the camera flag, not the object flag.
            return camerasMoved;
        case AnimTrack::kWarpTrack:
            return false;
        default:
            return true;
    }
}

// Stores the moved placements in the segment that each affected track has at the current frame,
// then recomputes those tracks and refreshes the scene. Tracks standing in a transition are passed
// over, with a notice if warn is set. The result is 0 in every case, so it does not tell whether
// anything was stored.
int LumiTrackManager::adjustAtPose(bool camerasMoved, bool objectsMoved, bool allMembers,
                                   const std::vector<Object*>* objects,
                                   const std::vector<NodeTransform>* transforms, bool warn) {
    SceneX* scene = mainScene();
    if (scene == nullptr) return 0;
    // A camera moved in the offline camera belongs to no track.
    if (camerasMoved && offlineCamera()) return 0;
    // In set mode an object move captures the poses of all tracks instead, ignoring the object
    // list, the transforms and warn. A move of cameras alone still takes the path below.
    if (objectsMoved && setMode_) return capturePosesAtFrame();
    const int frame = currentWholeFrame();
    bool noticeShown = false;
    struct Adjusted {
        AnimTrack* track;
        int pose;
    };
    // Remembers each stored pose with its index in the track, so recomputing can wait until the
    // loop over the tracks is done.
    std::vector<Adjusted> adjusted;
    for (AnimTrack* track : sceneTracks()) {
        if (track == nullptr ||
            !trackAffectedByAdjust(*track, camerasMoved, objectsMoved, allMembers, objects))
            continue;
        int index = -1;
        AnimTrackSegment* segment = segmentForAdjust(*track, frame, &index);
        // A transition has no pose of its own to write to, so only a segment that is not one can
        // take the move.
        if (segment == nullptr || segment->isTransition() != 0) {
            // The user is told at most once per call, and a track without segments gives no
            // notice.
            if (warn && !noticeShown && track->segmentCount() > 0) {
                noticeShown = true;
                if (camerasMoved && !objectsMoved) {
                    alertMessage(kAdjustCameraNotice);
                    // Leaves the track loop, but poses already stored are still recomputed below.
                    // After the object notice the loop goes on instead, so other tracks that do
                    // stand at a pose take their move.
                    break;
                }
                alertMessage(kAdjustObjectNotice);
            }
            continue;
        }
        const bool cameraOrLight = track->trackType() == AnimTrack::kCameraTrack ||
                                   track->trackType() == AnimTrack::kLightTrack;
        if (!cameraOrLight && scene->selectionCount() == 0) continue;
        // The members come from the given list, from the track itself at this frame, or from the
        // selected objects. A camera or light track under allMembers leaves the list empty.
        std::vector<Object*> members;
        if (objects != nullptr) {
            members = *objects;
        } else if (allMembers && !cameraOrLight) {
            track->collectMembers(members, frame, false);
        } else if (!allMembers) {
            for (int i = 0; i < scene->selectionCount(); ++i)
                if (auto* object = dynamic_cast<Object*>(scene->selected(i)))
                    members.push_back(object);
        }
        // A camera or light pose keeps its own node's settings; the member list names objects.
        segment->storeTransforms(frame, members, transforms, true);
        syncFragmentPlacementsOf(members, false);
        adjusted.push_back({track, index});
    }
    for (const Adjusted& a : adjusted)
        recomputeTrack(a.track, a.pose);
    // Runs after the recomputing, so the scene is evaluated from the new poses.
    updateAnimation(-1, true, 0, true);
    return 0;
}

// Captures every track's pose at the current frame, whatever its type and whatever is selected.
// Tracks in a transition are skipped without a notice.
int LumiTrackManager::capturePosesAtFrame() {
    if (mainScene() == nullptr) return 0;
    const int frame = currentWholeFrame();
    for (AnimTrack* track : sceneTracks()) {
        if (track == nullptr) continue;
        AnimTrackSegment* segment = segmentForAdjust(*track, frame, nullptr);
        if (segment != nullptr && segment->isTransition() == 0) segment->captureStartsAt(frame);
    }
    recomputeTracks(nullptr);
    updateAnimation(-1, true, 0, true);
    return 0;
}

// True only when every object is placed at this frame by at least one object track, and by
// transitions alone. The segment is chosen as in adjustAtPose, which does not store into
// transitions either. One pose among an object's tracks makes the whole answer false.
bool LumiTrackManager::transitionsPutBack(const std::vector<Object*>& objects) const {
    if (mainScene() == nullptr || objects.empty()) return false;
    const int frame = currentWholeFrame();
    // Gathered once, since the same tracks are searched for each object.
    const std::vector<AnimTrack*> tracks = sceneTracks();
    for (Object* object : objects) {
        // An object whose fragments are shown settles the answer as false, as does a null entry.
        if (object == nullptr || (object->hasFlag(ObjectFlags::hasFragments) &&
                                  object->hasFlag(ObjectFlags::fragmentsShown)))
            return false;
        // Every track that places the object there moves it through a transition.
        bool placed = false;
        for (const AnimTrack* track : tracks) {
            if (track == nullptr || track->trackType() != AnimTrack::kObjectTrack) continue;
            // An object that is itself the node of an object track is not just a member moved by
            // one, so the answer is false.
            if (track->node() == object) return false;
            if (track->memberIndex(object, frame) < 0) continue;
            const AnimTrackSegment* segment = segmentForAdjust(*track, frame, nullptr);
            if (segment == nullptr || segment->isTransition() == 0) return false;
            placed = true;
        }
        // An object that no track places has no transition to move it, and this too makes the
        // answer false.
        if (!placed) return false;
    }
    return true;
}

// Moves the pivot of each selected animated object to the middle of its bounding box. Selected
// members that are not objects, or that have no track row, are left alone.
int LumiTrackManager::recenterSelectedPivots() {
    SceneX* scene = mainScene();
    if (scene == nullptr) return 0;
    // The frame keeps its fraction here, unlike in the pose functions, which work on whole frames.
    const double frame = sceneCurrentFrame();
    for (int i = 0; i < scene->selectionCount(); ++i) {
        auto* member = dynamic_cast<Object*>(scene->selected(i));
        // A text block's null only stands for the block: its pivot is the characters' business.
        if (member == nullptr || isTextBlockNull(member)) continue;
        LumiTrackControl* row = trackRowOfObject(member, nullptr);
        if (row == nullptr || row->track() == nullptr) continue;
        Box3 box;
        member->qualityBounds(box, kQualityRender);
        // The centre is the midpoint on each axis: an x range of 2 to 6 gives 4.
        const Vector3 centre{(box.xMin + box.xMax) * 0.5, (box.yMin + box.yMax) * 0.5,
                             (box.zMin + box.zMax) * 0.5};
        row->track()->setElementOrigin(member, centre, frame);
    }
    // One pass after the loop covers all the changed origins.
    recomputeTracks(nullptr);
    return 0;
}

int LumiTrackManager::reparentAnimatedObject(DAGNode* newParent, Object* object) {
    // The -1 tells the caller that the object has no track and was not reparented here.
    if (trackOfObject(object) == nullptr) return -1;
    reparentAnimatedObjects(newParent, {object});
    return 0;
}

// Puts animated objects under a new parent and rewrites their poses to match. The result counts
// the distinct objects that have a track; the others are not touched, so the caller has to
// reparent those itself.
int LumiTrackManager::reparentAnimatedObjects(DAGNode* newParent,
                                              const std::vector<Object*>& objects) {
    // The objects by track, each track's in the order given.
    std::vector<std::pair<AnimTrack*, std::vector<Object*>>> byTrack;
    int animated = 0;
    for (Object* object : objects) {
        AnimTrack* track = object != nullptr ? trackOfObject(object) : nullptr;
        if (track == nullptr) continue;
        auto it = std::find_if(byTrack.begin(), byTrack.end(),
                               [track](const auto& entry) { return entry.first == track; });
        if (it == byTrack.end()) {
            byTrack.push_back({track, {}});
            it = byTrack.end() - 1;
        }
        // An object listed twice is handled and counted once: for A, A and an object without a
        // track the result is 1.
        if (std::find(it->second.begin(), it->second.end(), object) == it->second.end()) {
            it->second.push_back(object);
            ++animated;
        }
    }
    // With a null parent the call only counts and changes nothing.
    if (newParent == nullptr || byTrack.empty()) return animated;
    // Each pose is shown to be adjusted; the frame the user looks at comes back after them.
    const double frame = sceneCurrentFrame();
    for (auto& entry : byTrack) {
        AnimTrack* track = entry.first;
        const std::vector<Object*>& members = entry.second;
        // Evaluating a segment hangs its elements under their recorded parents: each segment
        // records the new one once it holds the new placement, or an object would fall back
        // under the old parent keeping the new local placement.
        auto recordParent = [&](AnimTrackSegment& segment) {
            // A member without an element cache in this segment is skipped, so no new cache is
            // made for it.
            for (Object* object : members)
                if (AnimElementCache* cache = AnimTrackSegment::findElementCache(
                        segment.elementCaches(), object, nullptr))
                    cache->setParent(newParent);
        };
        // The segment list is copied: adjusting a pose may recompute the track, never reorder it.
        const std::vector<AnimTrackSegment*> segments = track->segments();
        // Poses come first, because each has to be shown, changed and stored in turn; transitions
        // only get the new parent afterwards.
        for (AnimTrackSegment* segment : segments) {
            if (segment->isTransition() != 0) continue;
            // Brings the scene to this pose before anything is moved. adjustAtPose takes its frame
            // from the scene, so without this step it would write to whichever segment the marker
            // happens to be in.
            updateAnimation(segment->startFrame(), false, 0, false);
            // Each object with its descendants, each once, in the order given.
            std::vector<Object*> moved;
            std::unordered_set<const Object*> seen;
            auto take = [&](Object* o) {
                // The seen set matters when a member is also a descendant of another member: it
                // would otherwise be listed twice.
                if (o != nullptr && seen.insert(o).second) moved.push_back(o);
            };
            for (Object* object : members) {
                // Repeated at each pose, because showing the pose has just hung the object under
                // the parent that the segment still records.
                object->reparent(newParent->nameHandle());
                take(object);
                DynArray<NameHandle> descendants;
                object->collectDescendants(descendants, false);
                for (const NameHandle& handle : descendants)
                    take(asObject(static_cast<SceneMember*>(handle.target())));
            }
            // The explicit list names what moved, so the members stored are not taken from the
            // selection, and warn is off to keep this internal pass silent. In set mode the call
            // ends in capturePosesAtFrame instead.
            adjustAtPose(false, true, false, &moved, nullptr, false);
            recordParent(*segment);
        }
        for (AnimTrackSegment* segment : segments)
            if (segment->isTransition() != 0) recordParent(*segment);
        // Waits until every segment of the track, transitions included, records the new parent.
        recomputeTrack(track, -1);
    }
    // Returns to the frame saved before the loop, with its fraction.
    updateAnimation(frame, true, 0, false);
    return animated;
}
