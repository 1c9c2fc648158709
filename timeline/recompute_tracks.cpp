// Re-evaluation after track edits: parent placements carried along a track's segments, the
// track recomputed, then the tracks that follow it.
#include <optional>
#include <unordered_set>

#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/track_segment.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace {

// A recorded parent matrix is a placement, whose last element is 1; the all-zero matrix of a
// segment that never recorded one is not (a real turn may well have a 0 first element).
bool isRecorded(const Matrix4& m) {
    return m.m[15] != 0.0;
}

// A null segment gives a null parent. The cast is unchecked, so it relies on a segment's parent
// node pointing at a scene member; callers that need a world matrix test for a DAGNode themselves.
SceneMember* parentOf(const AnimTrackSegment* segment) {
    return segment != nullptr ? static_cast<SceneMember*>(segment->parentNode().target()) : nullptr;
}

// Replaces the matrix alone: the parent node and flag are read back from the segment and handed in
// again. The handle is copied to a local first, so the pointer given to setParent does not lead
// into the segment being changed.
void setParentMatrix(AnimTrackSegment& segment, const Matrix4& matrix) {
    const NameHandle node = segment.parentNode();
    segment.setParent(&node, matrix, segment.parentFlag());
}

}  // namespace

// One segment is enough, at whatever frame it lies: the follower counts as soon as a segment's
// parent is the leader's own node or one of the leader's members.
bool LumiTrackManager::followsTrack(const AnimTrack& follower, const AnimTrack& leader) const {
    std::vector<Object*> members;
    leader.collectMembers(members, -1.0, false);
    const DAGNode* node = leader.node();
    for (const AnimTrackSegment* s : follower.segments()) {
        const SceneMember* parent = parentOf(s);
        if (parent == nullptr) continue;
        if (parent == node) return true;
        for (const Object* m : members)
            if (m == parent) return true;
    }
    return false;
}

int LumiTrackManager::recomputeTrack(AnimTrack* track, int segmentIndex) {
    if (track == nullptr) return -1;
    // Taken before the work starts, because the recompute moves the scene to segment boundaries
    // through updateAnimation; the forced update at the end returns it to this frame.
    const double frame = sceneCurrentFrame();
    // Each track once per call, so followers in a ring end.
    std::unordered_set<const AnimTrack*> done;
    recomputeOneTrack(*track, segmentIndex, done);
    updateAnimation(frame, true, 0, true);
    return 0;
}

void LumiTrackManager::recomputeOneTrack(AnimTrack& track, int segmentIndex,
                                         std::unordered_set<const AnimTrack*>& done) {
    // If A follows B and B follows A, a call for A enters A, goes on to B, and the second visit to
    // A returns here.
    if (!done.insert(&track).second) return;
    // Followers are gathered up front but recomputed last, since their placements are read from
    // what this track moves.
    std::vector<AnimTrack*> followers;
    for (AnimTrack* other : sceneTracks())
        if (other != &track && followsTrack(*other, track)) followers.push_back(other);

    // The placement carried along a run of neighbouring segments with the same parent; runStart is
    // the first segment of that run.
    Matrix4 running = Matrix4::identity();
    bool runningSet = false;
    const AnimTrackSegment* runStart = track.segmentAt(0);
    for (int k = 0; k < track.segmentCount(); ++k) {
        AnimTrackSegment* segment = track.segmentAt(k);
        if (k == 0) {
            running = segment->parentMatrix();
            runningSet = isRecorded(running);
        }
        // Only the first segment can get here, because runningSet stays true from then on. Its
        // placement is taken from the parent's world matrix, or stays the identity without a
        // parent.
        if (!runningSet) {
            running = Matrix4::identity();
            if (auto* parent = dynamic_cast<DAGNode*>(parentOf(segment))) {
                Object* parentObject = asObject(parent);
                if (AnimTrack* parentTrack =
                        parentObject != nullptr ? trackOfObject(parentObject) : nullptr) {
                    // Brings the parent's track to the run's first frame, so that the world matrix
                    // read below belongs to that frame and not to wherever the scene happens to
                    // stand.
                    parentTrack->recompute(-1);
                    parentTrack->evaluate(runStart->startFrame(), false, false, false, false);
                }
                running = parent->worldMatrix();
            }
            runningSet = true;
        }
        const AnimTrackSegment* previous = k > 0 ? track.segmentAt(k - 1) : nullptr;
        // At a change of parent the old placement is expressed relative to the old parent at the
        // previous segment's end, then carried to the new parent at this segment's start. With
        // plain x shifts, an old parent at 10, a placement of 4 and a new parent at 3 give a = -6
        // and b = -3. Without a new parent, b is the identity.
        if (k > 0 && parentOf(segment) != parentOf(previous)) {
            runStart = segment;
            Matrix4 a = Matrix4::identity();
            Matrix4 b = Matrix4::identity();
            if (parentOf(segment) != nullptr) {
                if (auto* before = dynamic_cast<DAGNode*>(parentOf(previous))) {
                    updateAnimation(previous->endFrame(), true, 0, true);
                    // The previous segment's matrix was already rewritten in the last pass of the
                    // loop, so segments must be handled in order.
                    a = Matrix4::multiply(Matrix4::inverseOf(before->worldMatrix()),
                                          previous->parentMatrix());
                }
                updateAnimation(segment->startFrame(), true, 0, true);
                if (auto* now = dynamic_cast<DAGNode*>(parentOf(segment)))
                    b = Matrix4::multiply(now->worldMatrix(), a);
            }
            setParentMatrix(*segment, b);
            running = b;
        } else {
            setParentMatrix(*segment, running);
        }
        const auto* transition = dynamic_cast<const AnimTransition*>(segment);
        if (k == segmentIndex || (transition != nullptr && transition->doAutoSmooth))
            segment->setDirty(true);
    }
    if (SimulationOn) track.markMembersChanged();
    if (AnimTrackSegment* s = track.segmentAt(segmentIndex)) s->setDirty(true);
    track.recompute(-1);
    for (AnimTrack* follower : followers)
        recomputeOneTrack(*follower, -1, done);
}

int LumiTrackManager::recomputeTracks(LumiTrackControl* row) {
    SceneX* scene = mainScene();
    if (scene == nullptr) return 0;
    std::vector<SceneMember*> selection;
    for (int i = 0; i < scene->selectionCount(); ++i)
        selection.push_back(scene->selected(i));
    // While the offline camera is on, the recompute leaves the first camera where it is: its
    // settings in the scene manager's held record, and the node placement of a camera that is
    // placed by its transform alone, which the record does not carry.
    Camera* camera = scene->cameraCount() > 0 ? scene->camera(0) : nullptr;
    const bool holdCamera = offlineCamera() && camera != nullptr;
    std::optional<NodeTransform> heldPlacement;
    if (holdCamera) {
        sceneCameraRecords().holdCameraState(*camera);
        heldPlacement = camera->localTransform();
    }
    const double frame = sceneCurrentFrame();
    // Each track once: a leader recomputes its followers, which are then not done again.
    std::unordered_set<const AnimTrack*> done;
    // Marking the segments dirty first makes the recompute cover them all; the index -1 singles
    // out no segment.
    if (row != nullptr) {
        if (AnimTrack* track = row->track()) {
            for (AnimTrackSegment* s : track->segments())
                s->setDirty(true);
            recomputeOneTrack(*track, -1, done);
        }
    } else {
        for (AnimTrack* track : sceneTracks()) {
            for (AnimTrackSegment* s : track->segments())
                s->setDirty(true);
            recomputeOneTrack(*track, -1, done);
        }
    }
    updateAnimation(frame, true, 0, true);
    if (holdCamera) {
        // Must follow the last updateAnimation, which itself sets the mode of the first camera.
        sceneCameraRecords().restoreCameraState(*camera);
        camera->localTransform() = *heldPlacement;
    }
    scene->clearSelection(false);
    for (SceneMember* member : selection)
        scene->addToSelection(member, false, false, false);
    return 0;
}

// Drops the stored element matrices of the row's track, or of the scene's tracks when row is null,
// before recomputeTracks runs over the same choice.
int LumiTrackManager::rebuildAllTrackCaches(LumiTrackControl* row) {
    if (mainScene() == nullptr) return 0;
    const auto drop = [](AnimTrack& track) {
        for (AnimTrackSegment* s : track.segments())
            s->resetElementMatrices();
    };
    if (row != nullptr) {
        if (AnimTrack* track = row->track()) drop(*track);
    } else {
        for (AnimTrack* track : sceneTracks())
            drop(*track);
    }
    return recomputeTracks(row);
}
