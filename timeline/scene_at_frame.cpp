// The main scene at a frame: the order of the tracks, the warp and follow passes.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "anim/anim_globals.h"
#include "anim/anim_track.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "materials/images/image_services.h"
#include "objects/profile_m.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "timeline/object_simulation.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace {

// Cuts toward zero: 12.9 gives 12 and -3.7 gives -3. Values beyond the int range are pinned to its
// limits first, since casting them would be undefined behaviour in C++; infinities and NaN give 0.
int truncatedFrame(double frame) {
    if (!std::isfinite(frame)) return 0;
    if (frame >= 2147483647.0) return 2147483647;
    if (frame <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(frame);
}

// A null node counts as hidden, so callers can pass a track's node without a check of their own.
bool visibleNode(const DAGNode* node) {
    return node != nullptr && node->isVisible(true);
}

}  // namespace

// Stores the box as distances from the origin, the lower sides with their sign turned. For Axis 1
// or 2, a box with x from -3 to 5 and y from -1 to 2 gives 3, 5, 2, 1. For other axis values, the
// old extents stay unless a case below applies.
void setWarpExtents(WarpInstance& warp, const Box3& box) {
    double* e = warp.extents;
    if (warp.Axis == 1 || warp.Axis == 2) {
        e[0] = -box.xMin;
        e[1] = box.xMax;
        e[2] = box.yMax;
        e[3] = -box.yMin;
    } else if (warp.Axis == 3) {
        e[0] = -box.xMin;
        e[1] = box.xMax;
        // The second pair follows the larger of the y and z sizes, a tie going to y. With y from
        // -1 to 1 and z from -1 to 6, the sizes are 2 and 7, so e[2] is 6 and e[3] is 1.
        if (box.yMax - box.yMin >= box.zMax - box.zMin) {
            e[2] = box.yMax;
            e[3] = -box.yMin;
        } else {
            e[2] = box.zMax;
            e[3] = -box.zMin;
        }
    }
    // Stands after the axis cases so that it overrides what they stored.
    if (warp.Style == 14) {  // Spherify bends in the picture plane whatever the axis
        e[0] = -box.xMin;
        e[1] = box.xMax;
        e[2] = box.yMax;
        e[3] = -box.yMin;
    }
}

// Must run before any track is evaluated, so that the globals, the profiles and the scene time
// agree on the frame.
void LumiTrackManager::setTrackEvaluationFrame(SceneX& scene, AnimGlobals& globals, double frame) {
    globals.setCurrFrame(frame);
    setProfileFrame(truncatedFrame(frame));
    const float fps = globals.framesPerSecond();
    // Frame 45 at 30 frames per second is 1.5 seconds; a rate of zero gives 0 instead of a
    // division by zero.
    setSceneTimeSeconds(fps > 0.0f ? frame / fps : 0.0);
    if (scene.cameraCount() > 0) {
        if (Camera* camera = scene.camera(0)) camera->setMode(CameraMode::orbit);
    }
}

double LumiTrackManager::clampToRange(const AnimGlobals& globals, double frame) const {
    if (!keepInRange_) return frame;
    if (frame < globals.frameStart()) frame = globals.frameStart();
    if (frame > globals.frameEnd()) frame = globals.frameEnd();
    return frame;
}

// Brings the whole scene to a frame: old warps cleared, tracks put in order, warps measured,
// tracks evaluated, followers placed and warps bound, then simulation and wind. The result is 0 in
// every case, so it tells a caller nothing.
int LumiTrackManager::updateAnimation(double frame, bool force, int evalMode, bool withWarps) {
    SceneX* scene = mainScene();
    AnimGlobals* globals = sceneGlobals();
    if (scene == nullptr || globals == nullptr) return 0;
    // A frame that is no number stands for the current one.
    if (!std::isfinite(frame)) frame = -1.0;

    // A playback whose frames take long advances one frame at a time instead of skipping.
    if (stepGuardArmed_) {
        if (timelinePlaying()) {
            // With the guard at frame 10, a request for 14 becomes 11. The guard is dropped at the
            // first update after playback has stopped.
            if (frame > stepGuardFrame_ + 1.0) frame = stepGuardFrame_ + 1.0;
            stepGuardFrame_ = frame;
        } else {
            stepGuardArmed_ = false;
        }
    }
    const bool shown = globals == shownGlobals_ && globals->currFrame() == shownFrame_;
    // Compared before -1 is replaced by the current frame, so a request for -1 counts as a change,
    // unless the current frame is itself -1, and is not skipped below.
    const bool changed = frame != globals->currFrame() || !shown;
    if (!force && withWarps && !changed) return 0;
    const uint32_t started = timelineTickCount();
    if (frame == -1.0) frame = globals->currFrame();
    frame = clampToRange(*globals, frame);
    setTrackEvaluationFrame(*scene, *globals, frame);
    shownGlobals_ = globals;
    shownFrame_ = frame;

    // Warps are bound afresh below; the ports of objects that carried warps see the cleared
    // lists first. An object without warps has nothing pending from them.
    for (int i = 0; i < scene->objectCount(); ++i) {
        Object* object = scene->object(i);
        if (object == nullptr || object->warpInstances().isEmpty()) continue;
        object->clearWarpInstances();
        object->commitWarpInstances();
    }

    std::vector<AnimTrack*> tracks = sceneTracks();
    bool anyWarp = false;
    bool anyFollower = false;
    for (const AnimTrack* track : tracks) {
        if (track->trackType() == AnimTrack::kWarpTrack) anyWarp = true;
        // Only parents in force at this frame count. Without any, the lookup is not built here and
        // the tracks keep their scene order.
        if (track->trackType() == AnimTrack::kObjectTrack && segmentParentAt(*track, frame))
            anyFollower = true;
    }
    std::optional<TrackLookup> lookup;
    if (anyFollower) lookup.emplace(*scene);
    // tracks may be moved from here, so the code below must read order instead.
    const std::vector<AnimTrack*> order =
        anyFollower ? orderTracks(frame, tracks, *lookup) : std::move(tracks);

    // Runs before the main evaluation because it leaves object tracks at their warps' target
    // frames; the loop below brings them back to the frame.
    if (withWarps && anyWarp) warpPass(order, frame, lookup ? &*lookup : nullptr, evalMode);

    const bool cameraOffline = offlineCamera();
    for (AnimTrack* track : order) {
        switch (track->trackType()) {
            case AnimTrack::kCameraTrack:
                if (!cameraOffline) track->evaluate(frame, false, false, false, false);
                break;
            case AnimTrack::kObjectTrack:
                track->evaluate(frame, evalMode != 0, false, false, false);
                break;
            case AnimTrack::kLightTrack:
                // Lights animated by a track are set to the frame with everything else.
                track->evaluate(frame, false, false, false, false);
                break;
            // Warp tracks are not evaluated here; warpPass and bindWarps do that.
            default:
                break;
        }
    }

    if (anyFollower || (withWarps && anyWarp)) {
        AnimTrack* lastObject = nullptr;
        for (AnimTrack* track : order) {
            if (track->trackType() == AnimTrack::kObjectTrack) {
                // A second evaluation, after every track has had its first. Since order puts
                // leaders ahead of followers, a follower finds its leader already placed.
                track->evaluate(frame, evalMode != 0, false, true, false);
                lastObject = track;
            } else if (track->trackType() == AnimTrack::kWarpTrack && withWarps &&
                       lastObject != nullptr) {
                bindWarps(*track, *lastObject, frame);
            }
        }
    }

    // Shown objects bring their own simulation (cloth flags) to the frame.
    if (ObjectSimulation* simulation = objectSimulation()) {
        // Reuses the lookup made for followers and builds one only if there was none.
        if (!lookup) lookup.emplace(*scene);
        const SoloState solo = soloState(lookup->tracks);
        for (int i = 0; i < scene->objectCount(); ++i) {
            Object* object = scene->object(i);
            if (object == nullptr) continue;
            Object* target = asObject(selectionTarget(object));
            // Visibility is judged on the selection target, but it is the object itself that is
            // simulated.
            if (target != nullptr && shownInScene(target, *lookup, solo))
                simulation->simulateToFrame(*object, frame, SimulationOn);
        }
    }

    // The renderer's view shows the wind the current flag recorded for this frame.
    if (const ObjectSimulation* simulation = objectSimulation();
        simulation != nullptr && windView_ != nullptr) {
        // The view's present values go in, and are replaced only if a wind was recorded for the
        // frame.
        double speed = windView_->windSpeed;
        Vector3 direction = windView_->windDirection;
        if (simulation->recordedWind(static_cast<int>(std::trunc(frame)), &speed, &direction)) {
            windView_->windSpeed = speed;
            windView_->windDirection = direction;
        }
    }

    if (changed) timelineUserInterface().frameChanged();

    // If frame 20 took more than 500 ticks, the guard is armed at 20, and a following request for
    // 25 is cut to 21.
    if (timelinePlaying() && timelineTickCount() - started > 500u) {
        stepGuardArmed_ = true;
        stepGuardFrame_ = frame;
    }
    return 0;
}

// Measures each visible warp against the nearest object track before it in order, so several warp
// tracks in a row share one object. A warp track with no object track before it is skipped.
void LumiTrackManager::warpPass(const std::vector<AnimTrack*>& order, double frame,
                                const TrackLookup* lookup, int evalMode) {
    (void)evalMode;
    AnimTrack* lastObject = nullptr;
    for (AnimTrack* track : order) {
        if (track->trackType() == AnimTrack::kObjectTrack) {
            lastObject = track;
            continue;
        }
        if (track->trackType() != AnimTrack::kWarpTrack || lastObject == nullptr) continue;
        AnimTrack& w = *track;
        AnimTrack& o = *lastObject;
        if (!visibleNode(w.node()) || !visibleNode(o.node())) continue;
        w.evaluate(frame, false, false, false, false);
        WarpInstance* warp = w.warpInstance();
        if (warp == nullptr) continue;
        // The bounds are to be taken from the object as it stands at the warp's target frame, not
        // at the frame being shown.
        o.evaluate(warp->targetFrame, false, false, false, true);
        if (SceneMember* parent = segmentParentAt(o, frame)) {
            Object* parentObject = asObject(parent);
            AnimTrack* parentTrack = nullptr;
            if (parentObject != nullptr)
                parentTrack =
                    lookup != nullptr ? lookup->find(parentObject) : trackOfObject(parentObject);
            if (parentTrack != nullptr) {
                // The parent goes first, then the object, then the object's follow evaluation.
                // These leave the object at the shown frame, so the warp and the object are
                // evaluated once more below before the box is read.
                parentTrack->evaluate(frame, false, false, false, false);
                o.evaluate(frame, false, false, false, false);
                o.evaluate(frame, false, false, true, false);
            }
            w.evaluate(frame, false, false, false, false);
            o.evaluate(warp->targetFrame, false, false, false, true);
        }
        Object* node = asObject(o.node());
        if (node == nullptr) continue;
        Box3 box;
        if (warp->GlobLoc == 1) {
            // For GlobLoc 1 the box is measured through the inverse target matrix, or the identity
            // if the warp has no target.
            const Matrix4 local = warp->hasTarget ? warp->inverseTargetMatrix : Matrix4::identity();
            node->hierarchyBoundsAt(box, renderQuality_, false, &local);
        } else {
            node->hierarchyBounds(box, renderQuality_, false);
        }
        // The extents must be in place before recomputeAll is given the warp.
        setWarpExtents(*warp, box);
        w.recomputeAll(*warp);
    }
}

// Adds the warp to each visible member of the object track at the frame. It relies on
// updateAnimation having cleared the warp lists earlier in the same update; otherwise instances
// would pile up with each call.
void LumiTrackManager::bindWarps(AnimTrack& warpTrack, AnimTrack& objectTrack, double frame) {
    DAGNode* objectNode = objectTrack.node();
    if (!visibleNode(warpTrack.node()) || !visibleNode(objectNode)) return;
    warpTrack.evaluate(frame, false, false, false, false);
    const WarpInstance* warp = warpTrack.warpInstance();
    if (warp == nullptr) return;
    std::vector<Object*> members;
    objectTrack.collectMembers(members, frame, false);
    const Matrix4 frameMatrix = objectNode->worldMatrix();
    ObjectSimulation* simulation = objectSimulation();
    for (Object* member : members) {
        if (member == nullptr || !member->isVisible(true)) continue;
        // The simulation gets the object node's matrix before the member's warps are committed.
        if (simulation != nullptr) simulation->setWarpMatrix(*member, frameMatrix);
        member->addWarpInstance(*warp);
        member->commitWarpInstances();
    }
}

std::vector<AnimTrack*> LumiTrackManager::orderTracksByParent(
    double frame, const std::vector<AnimTrack*>& tracks) const {
    SceneX* scene = mainScene();
    if (scene == nullptr) return tracks;
    const TrackLookup lookup(*scene);
    return orderTracks(frame, tracks, lookup);
}

// Places tracks in waves: first those that follow no track, then those following a track of the
// wave before. If A follows B, B follows nothing and C follows A, the waves are B, then A, then C.
std::vector<AnimTrack*> LumiTrackManager::orderTracks(double frame,
                                                      const std::vector<AnimTrack*>& tracks,
                                                      const TrackLookup& lookup) const {
    // The track each object track follows at the frame; a follower of a node that no track
    // animates is placed with the tracks that follow nothing.
    auto parentTrackOf = [&](const AnimTrack* track) -> const AnimTrack* {
        if (track->trackType() != AnimTrack::kObjectTrack) return nullptr;
        SceneMember* parent = segmentParentAt(*track, frame);
        Object* object = parent != nullptr ? asObject(parent) : nullptr;
        return object != nullptr ? lookup.find(object) : nullptr;
    };
    auto leads = [](const AnimTrack* t) {
        return t->trackType() == AnimTrack::kObjectTrack ||
               t->trackType() == AnimTrack::kCameraTrack;
    };

    std::vector<AnimTrack*> remaining = tracks;
    std::vector<AnimTrack*> ordered;
    ordered.reserve(tracks.size());
    // The null entry stands for having no parent track, which lets the first wave in.
    std::unordered_set<const AnimTrack*> placedLast = {nullptr};
    std::unordered_set<const AnimTrack*> placedNow;
    while (!placedLast.empty() && !remaining.empty()) {
        placedNow.clear();
        // Walks backwards, so entries can be erased on the way; tracks of the same wave therefore
        // come out in reverse order, X and Y as Y and X.
        for (size_t i = remaining.size(); i-- > 0;) {
            if (i >= remaining.size() || !leads(remaining[i])) continue;
            if (placedLast.count(parentTrackOf(remaining[i])) == 0) continue;
            ordered.push_back(remaining[i]);
            placedNow.insert(remaining[i]);
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
            // Light and warp tracks move along right after the track before them.
            while (i < remaining.size() && remaining[i]->trackType() != AnimTrack::kObjectTrack) {
                ordered.push_back(remaining[i]);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // A wave that places nothing ends the loop. Tracks in a ring wait for each other and so
        // stay in remaining.
        placedLast.swap(placedNow);
    }
    if (remaining.empty()) return ordered;
    // Left over: light and warp tracks with no track before them go first (a warp track there
    // binds nothing), followers in a ring last, so that every track is evaluated once.
    std::vector<AnimTrack*> head;
    size_t k = 0;
    while (k < remaining.size() && !leads(remaining[k]))
        head.push_back(remaining[k++]);
    head.insert(head.end(), ordered.begin(), ordered.end());
    head.insert(head.end(), remaining.begin() + static_cast<std::ptrdiff_t>(k), remaining.end());
    return head;
}

// Evaluates a single track, with no warps, follow pass or simulation. A frame that is not finite
// ends the call here, whereas updateAnimation takes it as the current one.
int LumiTrackManager::evaluateOneTrackAt(double frame, int trackIndex) {
    SceneX* scene = mainScene();
    AnimGlobals* globals = sceneGlobals();
    if (scene == nullptr || globals == nullptr || !std::isfinite(frame)) return 0;
    frame = clampToRange(*globals, frame);
    // Happens before the track is looked up, so an index without a track still moves the current
    // frame. shownFrame_ is not touched, which lets updateAnimation notice when the two differ.
    setTrackEvaluationFrame(*scene, *globals, frame);
    AnimTrack* track = sceneTrackAt(trackIndex);
    if (track == nullptr) return 0;
    if (track->trackType() == AnimTrack::kCameraTrack && offlineCamera()) return 0;
    track->evaluate(frame, false, false, false, false);
    return 0;
}
