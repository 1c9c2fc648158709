// Track and segment commands of the timeline: new tracks, the rows rebuilt from the tracks,
// segment deletion with the repair of the pose/transition sequence, and flipping segments.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "anim/anim_globals.h"
#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/sim_records.h"
#include "anim/text_element_groups.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "objects/object_p.h"
#include "scene/group.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_services.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_elements.h"
#include "timeline/track_manager.h"

namespace {

// Drops the fraction toward zero, so 29.97 gives 29 and -0.5 gives 0. An infinite or NaN frame
// gives 0, because converting one to int is undefined.
int truncated(double frame) {
    return std::isfinite(frame) ? static_cast<int>(std::trunc(frame)) : 0;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// plain char can hold for bytes above 127.
std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A name differing only in case counts as taken; a taken name has its trailing number (after a
// point) replaced by the first free one, or ".1" and up appended, within maxLength characters.
void makeTrackNameUnique(SceneX& scene, char* base, size_t maxLength) {
    // Names from each scene list are gathered, not just those of tracks, because newTrack gives
    // the resulting base to a null object as well.
    std::unordered_set<std::string> taken;
    for (int list = 0; list < SceneX::kListCount; ++list) {
        for (SceneMember* m : scene.memberList(list))
            if (m != nullptr && m->name() != nullptr) taken.insert(lowered(m->name()));
    }
    std::string name = base;
    if (taken.count(lowered(name)) == 0) return;
    // Steps back over the trailing digits, so p is the index of the first of them, or the name's
    // size when there are none.
    size_t p = name.size();
    while (p > 0 && std::isdigit(static_cast<unsigned char>(name[p - 1])))
        --p;
    // "Cube.3" keeps "Cube." and its number is counted again from 1, while "Cube3" has no point
    // before the digits and becomes "Cube3.1". A name made of digits alone stops at p = 0 and also
    // gets a point appended.
    std::string prefix =
        p > 0 && p < name.size() && name[p - 1] == '.' ? name.substr(0, p) : name + ".";
    for (long n = 1;; ++n) {
        const std::string number = std::to_string(n);
        // The prefix gives way to the number: with a limit of 10, a nine-character prefix fits
        // before 9 but is cut to eight characters before 10. The cut stays for the numbers after
        // it.
        if (prefix.size() + number.size() > maxLength)
            prefix.resize(maxLength > number.size() ? maxLength - number.size() : 0);
        const std::string candidate = prefix + number;
        if (taken.count(lowered(candidate)) == 0) {
            // The extra byte copies the terminator. The caller's buffer must hold maxLength
            // characters plus that byte.
            std::memcpy(base, candidate.c_str(), candidate.size() + 1);
            return;
        }
    }
}

// The element caches of the members come first, in the members' order; the rest keep theirs.
void putCachesInMemberOrder(AnimTrackSegment& segment, const std::vector<Object*>& members) {
    // Everything before place is already in its final position, so the search for the next member
    // starts there. A member without a cache in this segment is passed over and does not use up a
    // place.
    auto& caches = segment.elementCaches();
    size_t place = 0;
    for (const Object* member : members) {
        if (member == nullptr) continue;
        for (size_t j = place; j < caches.size(); ++j) {
            if (caches[j] == nullptr || caches[j]->object() != member) continue;
            // Rotating moves cache j up to place and shifts the ones between down by one, which
            // keeps their relative order. With caches X, Y, A and place 0, moving A gives A, X, Y;
            // a swap would give A, Y, X.
            std::rotate(caches.begin() + static_cast<std::ptrdiff_t>(place),
                        caches.begin() + static_cast<std::ptrdiff_t>(j),
                        caches.begin() + static_cast<std::ptrdiff_t>(j) + 1);
            ++place;
            break;
        }
    }
}

// The segment of the bar whose settings the Animation Controls show: rows made again keep it.
const AnimTrackSegment* currentBarSegment(const LumiMultiTrackControl* rows) {
    // Null rows end the loop at once, so callers may pass the control without checking it. The
    // first bar marked current decides.
    for (int r = 0; rows != nullptr && r < rows->rowCount(); ++r)
        for (int i = 0; i < rows->row(r)->barCount(); ++i)
            if (rows->row(r)->segmentControl(i)->isCurrent())
                return rows->row(r)->segmentControl(i)->segment();
    return nullptr;
}

// Only a selected bar of that segment takes the mark: a segment gone meanwhile marks nothing.
void markCurrentBar(const LumiMultiTrackControl* rows, const AnimTrackSegment* segment) {
    for (int r = 0; rows != nullptr && segment != nullptr && r < rows->rowCount(); ++r)
        for (int i = 0; i < rows->row(r)->barCount(); ++i) {
            LumiTrackSegmentControl* bar = rows->row(r)->segmentControl(i);
            // The segment pointer from before the rebuild is compared here and not dereferenced,
            // so it does no harm if that segment has been deleted since.
            if (bar->segment() == segment && bar->isSelected()) bar->setCurrent(true);
        }
}

}  // namespace

// Passing null detaches the timeline and leaves keepInRange_ as it is; it is not switched back on
// here.
void LumiTrackManager::setTimelineControl(LumiMultiTrackControl* control) {
    timelineControl_ = control;
    // The timeline's own bounds take over from the frame range.
    if (control != nullptr) keepInRange_ = false;
}

LumiTrackControl* LumiTrackManager::trackRowAt(int index) const {
    return timelineControl_ != nullptr ? timelineControl_->row(index) : nullptr;
}

// Without a timeline there are no rows that could be out of date, so the answer is true. Otherwise
// row i must show track i and bar k must show segment k, compared by address, so a replaced
// segment counts as a mismatch even when the counts agree.
bool LumiTrackManager::rowsMatchTracks() const {
    if (timelineControl_ == nullptr) return true;
    const std::vector<AnimTrack*> tracks = sceneTracks();
    if (static_cast<int>(tracks.size()) != timelineControl_->rowCount()) return false;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const LumiTrackControl* row = timelineControl_->row(static_cast<int>(i));
        if (row->track() != tracks[i] || row->barCount() != tracks[i]->segmentCount()) return false;
        for (int k = 0; k < row->barCount(); ++k)
            if (row->segmentControl(k)->segment() != tracks[i]->segmentAt(k)) return false;
    }
    return true;
}

// Returns the checkpoint's result, or -1 when there is no scene to record.
int LumiTrackManager::takeUndoLevel() {
    SceneX* scene = mainScene();
    return scene != nullptr ? checkpointSceneContent(scene, true) : -1;
}

int LumiTrackManager::firstPoseEnd() const {
    // One second of frames, rounded, when the scene is long enough.
    const double x = sceneFrameStart() + static_cast<double>(sceneFramesPerSecond()) + 0.5 - 1.0;
    // With start 1 and 24 frames per second x is 24.5, so the pose ends at frame 24 and covers 24
    // frames. At 29.97 from frame 0, x is 29.47 and the end is 29, which makes 30 frames. A scene
    // that ends sooner cuts the pose at its last frame.
    return x < sceneFrameEnd() ? static_cast<int>(std::trunc(x)) : sceneFrameEnd();
}

// With create set, a track and its null node are made from the name; otherwise the name must be
// that of an existing animation track, or null is returned. The track is then given its members by
// type, gets its row, and receives a first pose if asked. The members list is also changed for the
// caller: an object track's node is put at its head.
AnimTrack* LumiTrackManager::newTrack(const char* name, std::vector<SceneMember*>& members,
                                      int trackType, bool create, bool selectRow, bool addPose,
                                      bool moveMembers, int insertIndex, bool recompute) {
    SceneX* scene = mainScene();
    if (scene == nullptr || name == nullptr) return nullptr;
    AnimTrack* track = nullptr;
    if (create) {
        // The base name leaves room for a number and "_AnimTrack" within the name limit.
        constexpr size_t kSuffix = sizeof(AnimTrack::kTrackNameSuffix) - 1;
        constexpr size_t kBaseMax = static_cast<size_t>(SceneMember::kMaxName) - kSuffix - 6;
        char base[Scene::kNameBufferSize] = {};
        // strncpy writes no terminator when the name fills the limit; the zeroed buffer supplies
        // it.
        std::strncpy(base, name, kBaseMax);
        makeTrackNameUnique(*scene, base, kBaseMax);
        const std::string trackName = std::string(base) + AnimTrack::kTrackNameSuffix;
        track = new AnimTrack(scene, trackName.c_str(), trackType);
        // The node takes the bare base name and the track the same base with the suffix, so the
        // two belong together by name. The track refers to its node through a name handle, not a
        // pointer.
        ObjectP* node = ObjectP::createNullObject(scene, base, 0);
        node->setOpenHierarchy(true);
        track->setTrackNode(node->nameHandle());
    } else {
        track = dynamic_cast<AnimTrack*>(scene->findAnimTrack(name));
        if (track == nullptr) return nullptr;
    }

    std::vector<Object*> expanded;
    const double frame = sceneCurrentFrame();
    switch (trackType) {
        case AnimTrack::kObjectTrack: {
            for (SceneMember* m : members) {
                if (m == nullptr) continue;
                // A group is replaced by its direct children that are objects; the group itself
                // does not become a member, and groups nested inside it are not opened.
                if (auto* group = dynamic_cast<Group*>(m)) {
                    for (int c = 0; c < group->childCount(false); ++c)
                        if (Object* child = asObject(group->child(c))) expanded.push_back(child);
                } else if (Object* o = asObject(m)) {
                    expanded.push_back(o);
                }
            }
            Object* node = asObject(track->node());
            // The track's node must head the member list; moveTrackMember relies on finding it at
            // index 0. It is inserted here unless the caller already put it first.
            if (node != nullptr && (expanded.empty() || expanded.front() != node)) {
                expanded.insert(expanded.begin(), node);
                members.insert(members.begin(), node);
            }
            if (moveMembers) {
                // Only the objects themselves leave the other tracks: releasing their
                // descendants would pull a flag's parts or a group's children out from under
                // a top-level object that is being tracked.
                for (AnimTrack* other : sceneTracks())
                    if (other != track) other->removeObjects(expanded);
            }
            // Comes after the other tracks have let go of the objects and before this track takes
            // them, so the recompute sees the other tracks without them.
            if (recompute) recomputeTracks(nullptr);
            track->setMembers(expanded);
            break;
        }
        case AnimTrack::kCameraTrack:
            scene->detachAnimTrack(track->name());
            // Detaching and inserting again changes the track's place in the scene's list, which
            // is why the row index is looked up only after this switch.
            scene->insertAnimTrack(track, -1);
            if (scene->cameraCount() > 0) track->setCameras({scene->camera(0)});
            break;
        case AnimTrack::kLightTrack: {
            Light* light = !members.empty() ? dynamic_cast<Light*>(members.front()) : nullptr;
            if (light != nullptr) track->setLights({light});
            break;
        }
        case AnimTrack::kWarpTrack:
            // An index outside the list leaves the track where it is. The range is checked before
            // detaching, while the track still counts.
            if (insertIndex >= 0 && insertIndex < scene->animTrackCount()) {
                scene->detachAnimTrack(track->name());
                scene->insertAnimTrack(track, insertIndex);
            }
            // An existing track keeps the warp instance it has; a new one needs its own.
            if (create) track->setWarpInstance(std::make_unique<WarpInstance>());
            if (timelineControl_ == nullptr) track->setActive(true);
            break;
        default:
            break;
    }
    if (timelineControl_ != nullptr) {
        // The index is read from the scene after the switch because camera and warp tracks may
        // have moved within the list, and the row has to follow that order.
        const int index = sceneTrackIndex(track);
        LumiTrackControl* row = timelineControl_->addTrackRow(track, index - 1);
        if (selectRow) selectTrackRows(row, 1, false, true);
    }
    // The panel is asked first and its answer selects the branch. When there is no timeline or the
    // panel declines, the pose is inserted directly below, except for a warp track, which then
    // stays without one.
    if (addPose && timelineControl_ != nullptr &&
        timelineUserInterface().timelineCommand(
            TimelineCommands::addPose, TimelineCommands::addFirstPose, TimelineCommands::kind)) {
        // The panel placed the first pose; a warp's starts out covering the objects it bends.
        if (trackType == AnimTrack::kWarpTrack) {
            fitFirstWarpPose(*track);
            updateAnimation(sceneCurrentFrame(), true, 0, true);
        }
    } else if (addPose && trackType != AnimTrack::kWarpTrack) {
        const TrackElements e(*track, frame);
        // Kind 0 makes a pose; repairRow passes 1 for a transition. The elements are those at the
        // current frame, although the pose itself starts at the scene's first frame.
        track->insertSegment(e.objects, e.cameras, e.lights, 0, sceneFrameStart(), firstPoseEnd(),
                             nullptr, nullptr);
        if (LumiTrackControl* row = rowOfTrack(track)) row->rebuildBars();
    }
    return track;
}

// Fits the warp of the track's first pose to the object track before it. Returns -1 when no fitter
// is registered, no object track precedes the warp track, or the first segment is absent, a
// transition or without a warp.
int LumiTrackManager::fitFirstWarpPose(AnimTrack& warpTrack) {
    TimelineWarpFitter* fitter = timelineWarpFitter();
    AnimTrack* objects = objectTrackBeforeWarpTrack(&warpTrack, nullptr);
    AnimTrackSegment* first = warpTrack.segmentAt(0);
    WarpInstance* warp = first != nullptr && first->isTransition() == 0 ? first->warp() : nullptr;
    if (fitter == nullptr || objects == nullptr || warp == nullptr) return -1;
    return fitter->fitWarpToTrack(*warp, *objects, renderQuality_);
}

// Returns -1 for a track that is not in the scene's list, and also when there is no scene.
int LumiTrackManager::sceneTrackIndex(const AnimTrack* track) const {
    SceneX* scene = mainScene();
    for (int i = 0; scene != nullptr && i < scene->animTrackCount(); ++i)
        if (scene->animTrack(i) == track) return i;
    return -1;
}

// Searches by track pointer instead of using the track's index, so it still finds the right row
// when rows and tracks are out of step.
LumiTrackControl* LumiTrackManager::rowOfTrack(const AnimTrack* track) const {
    if (timelineControl_ == nullptr) return nullptr;
    for (int i = 0; i < timelineControl_->rowCount(); ++i)
        if (timelineControl_->row(i)->track() == track) return timelineControl_->row(i);
    return nullptr;
}

// Puts the scene in order first and then makes the rows from it: the object list and the element
// caches are brought into member order, group nodes are ensured, the rows are refreshed, and the
// tracks are recomputed. Returns -1 without a timeline, 0 without a scene, and otherwise the
// result of the recompute.
int LumiTrackManager::rebuildTimeline() {
    // A playback in progress would step over rows that are about to go.
    if (TimelinePlaybackService* playback = timelinePlaybackService()) playback->stopPlayback();
    if (timelineControl_ == nullptr) return -1;
    SceneX* scene = mainScene();
    // Has to be read before clearRows, since the mark sits on the bars and goes with them.
    const AnimTrackSegment* current = currentBarSegment(timelineControl_);
    timelineControl_->clearRows();
    if (scene == nullptr) return 0;
    int objectPosition = 0;
    std::vector<Object*> members;
    std::vector<Object*> order;
    for (AnimTrack* track : sceneTracks()) {
        if (track->trackType() == AnimTrack::kObjectTrack) {
            // The scene's object list starts with the objects of the object tracks, in order.
            for (Object* object : track->collectMembers(members, -1.0, false)) {
                if (object == nullptr) continue;
                // objectPosition runs on across the object tracks, so the second track's objects
                // follow the first's. An object already in its place is left alone, which avoids
                // needless detaching.
                const int at = scene->indexOfObject(object);
                if (at >= 0 && at != objectPosition) {
                    scene->detachObject(object->name());
                    scene->insertObject(object, objectPosition - 1);
                }
                ++objectPosition;
            }
        }
        for (AnimTrackSegment* s : track->segments()) {
            if (track->trackType() == AnimTrack::kObjectTrack) {
                // A per-segment track can have a different member order in each segment, so the
                // order is collected again at the segment's start frame. Other tracks share the
                // list gathered above.
                const bool perSegment = track->animType() == AnimTrack::kPerSegment;
                if (perSegment) track->collectMembers(order, s->startFrame(), false);
                putCachesInMemberOrder(*s, perSegment ? order : members);
            }
            ensureGroupNodes(*s);
        }
    }
    refreshTimelineRows();
    // refreshTimelineRows keeps the mark by itself, but it finds no bars here because the rows
    // were cleared earlier. The segment remembered at the start has to be marked again.
    markCurrentBar(timelineControl_, current);
    return recomputeTracks(nullptr);
}

// Remakes the rows alone and leaves object order, caches and animation untouched, which makes it
// the lighter step that rebuildTimeline ends with. Bars lose the current mark with their rows, so
// it is carried over by segment.
int LumiTrackManager::refreshTimelineRows() {
    if (timelineControl_ == nullptr) return -1;
    const AnimTrackSegment* current = currentBarSegment(timelineControl_);
    timelineControl_->clearRows();
    if (mainScene() == nullptr) return 0;
    for (AnimTrack* track : sceneTracks()) {
        // Rows are appended in track order: row i shows track i.
        auto* row = timelineControl_->appendRow(track);
        if (!track->isActive()) {
            // Clearing the row's selection would clear the segments' too: keep them.
            for (int k = 0; k < row->barCount(); ++k)
                row->segmentControl(k)->select(track->segmentAt(k)->isSelected());
        }
    }
    markCurrentBar(timelineControl_, current);
    return 0;
}

// --- segment deletion and repair ---

int LumiTrackManager::deleteSelectedSegments(bool snapshot) {
    if (timelineControl_ == nullptr) return 0;
    const int rows = timelineControl_->rowCount();
    for (int r = 0; r < rows; ++r) {
        const LumiTrackControl* row = timelineControl_->row(r);
        // A first pass only checks, so a refusal leaves the other rows untouched and takes no undo
        // level. A lone transition is refused: between two poses it would leave a gap that
        // repairRow fills with a transition again.
        const int first = row->firstSelectedSegment();
        if (first < 0 || first != row->lastSelectedSegment()) continue;
        if (row->segmentControl(first)->isPose()) continue;
        char text[512];
        std::snprintf(text, sizeof text,
                      "\rBefore deleting, you must select more than just a transition in track: "
                      "%s",
                      row->track()->displayName());
        alertMessage(text);
        return 0;
    }
    // Taken after the check and before the first change, so one undo level covers the deletion,
    // the repair and the new poses.
    if (snapshot) takeUndoLevel();
    for (int r = 0; r < rows; ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        const int first = row->firstSelectedSegment();
        if (first < 0) continue;
        // The objects take the placement of the pose the deleted span leads into.
        applyPoseAtFrame(row, row->segmentControl(first)->segment()->startFrame(),
                         row->segmentControl(row->lastSelectedSegment())->segment()->endFrame());
        row->deleteSelectedSegmentBars();
    }
    // Runs once the bars are gone from each row, because deleting poses can leave gaps,
    // neighbouring transitions, or transitions at either end.
    repairSegmentSequence();
    // An emptied track gets a pose again at the current frame.
    const int frame = truncated(sceneCurrentFrame());
    // One second of frames, but at least one: 29.97 gives 30, and a rate below 0.5 would otherwise
    // give an empty pose. The pose then covers frame to frame + length - 1.
    const int length = std::max(1, static_cast<int>(std::lround(sceneFramesPerSecond())));
    TimelineUserInterface& ui = timelineUserInterface();
    for (int r = 0; r < rows; ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        if (row->barCount() > 0) continue;
        if (registeredTimelineUserInterface() != nullptr) {
            // The panel places the pose on the selected row, taking the undo level when asked.
            selectTrackRows(row, 1, false, true);
            if (ui.timelineCommand(
                    TimelineCommands::addPose,
                    snapshot ? TimelineCommands::addPoseWithUndo : TimelineCommands::addPoseNoUndo,
                    TimelineCommands::kind))
                continue;
        }
        // Reached when no panel is registered or it declined. A warp track is left empty here, as
        // in newTrack; other types get the pose directly.
        if (row->track()->trackType() == AnimTrack::kWarpTrack) continue;
        const TrackElements e(*row->track(), frame);
        row->track()->insertSegment(e.objects, e.cameras, e.lights, 0, frame, frame + length - 1,
                                    nullptr, nullptr);
        row->rebuildBars();
        selectTrackRows(row, 1, false, true);
    }
    ui.showFrame(truncated(sceneCurrentFrame()), true);
    ui.refreshPanel(TimelinePanel::animationControls);
    refreshTimeline(nullptr);
    return 0;
}

// Restores the row's sequence in three passes: gaps between poses are bridged, then transitions
// are merged, fitted or dropped, then what trails is removed. It may move the scene's current
// frame while bridging, so it should be called through repairSegmentSequence, which puts the frame
// back.
bool LumiTrackManager::repairRow(LumiTrackControl& row) {
    bool changed = false;
    AnimTrack& track = *row.track();
    // Looks the segment up afresh on each call. Inserting and deleting shift the indices, so a
    // pointer kept across such a step could belong to another segment or to none.
    auto seg = [&](int i) { return track.segmentAt(i); };
    auto isPose = [&](int i) { return seg(i) != nullptr && seg(i)->isTransition() == 0; };
    // A transition fills the frames between two poses.
    auto bridge = [&](int i) {
        // For a pose on frames 1 to 10 followed by one starting at 21, from is 11 and to is 20.
        // Poses that touch or overlap give to < from, and there is nothing to fill.
        const int from = seg(i)->startFrame() + seg(i)->length();
        const int to = seg(i + 1)->startFrame() - 1;
        if (to < from) return false;
        if (registeredTimelineUserInterface() != nullptr) {
            // The panel's Add Transition fills the gap at the current frame; the caller puts
            // the frame back.
            const int before = track.segmentCount();
            // The command works at the current frame, so the scene is moved to the start of the
            // gap first. rowInRepair_ names the row for the length of the call and is reset
            // straight after it.
            setSceneCurrentFrame(from);
            rowInRepair_ = &row;
            const bool taken = timelineUserInterface().timelineCommand(
                TimelineCommands::addTransition, TimelineCommands::addTransitionInRepair,
                TimelineCommands::kind);
            rowInRepair_ = nullptr;
            // Once the panel has taken the command, a higher segment count is the proof that a
            // transition was made. The direct insertion below is tried only when the panel
            // declined.
            if (taken) return track.segmentCount() > before;
        }
        const TrackElements e(track, from);
        if (track.insertSegment(e.objects, e.cameras, e.lights, 1, from, to, nullptr, nullptr) < 0)
            return false;
        row.rebuildBars();
        return true;
    };
    // Pass 1: gaps between poses.
    for (int i = 0; i + 1 < track.segmentCount(); ++i) {
        // A new transition lands at i + 1, so the next step meets it, finds it is no pose, and
        // moves on to the pose behind it.
        if (isPose(i) && isPose(i + 1) && seg(i)->endFrame() != seg(i + 1)->startFrame() - 1 &&
            bridge(i))
            changed = true;
    }
    // Pass 2: merged and trimmed transitions, none dangling.
    bool poseSeen = false;
    // The index advances only past a segment that stays. After a deletion the following segment
    // slides into place i and has to be examined there.
    for (int i = 0; i < track.segmentCount();) {
        const bool hasNext = i + 1 < track.segmentCount();
        if (isPose(i)) {
            poseSeen = true;
            if (hasNext && isPose(i + 1) && seg(i)->endFrame() != seg(i + 1)->startFrame() - 1) {
                if (bridge(i)) changed = true;
            } else if (hasNext && !isPose(i + 1)) {
                if (i + 2 < track.segmentCount() && !isPose(i + 2)) {
                    // Two transitions in a row: the first takes over the second's frames.
                    const int first = seg(i + 2)->startFrame();
                    const int last = seg(i + 2)->endFrame();
                    // With transitions on 11-15 and 16-20, the second is deleted and the first
                    // gets length 20 - 11 + 1 = 10, so it covers 11 to 20. The second's frames are
                    // read beforehand because the segment is gone afterwards.
                    row.deleteSegmentsInRange(first, last);
                    AnimTrackSegment* t = seg(i + 1);
                    if (t != nullptr) t->setLength(last - t->startFrame() + 1);
                    changed = true;
                }
                AnimTrackSegment* t = seg(i + 1);
                const int start = seg(i)->startFrame() + seg(i)->length();
                if (t != nullptr && t->startFrame() != start) {
                    // The end is saved before the start moves, so that the transition still ends
                    // where it did. If the pose ends at 12 and the transition covers 11 to 20, it
                    // is set to start at 13 with length 8.
                    const int end = t->endFrame();
                    t->setStartFrame(start);
                    t->setLength(end - start + 1);
                }
            }
            ++i;
        } else if (poseSeen && hasNext) {
            AnimTrackSegment* t = seg(i);
            if (t->length() >= 1) {
                // Stretches or trims the transition to end just before the next segment: starting
                // at 11 with the next at 21, its length becomes 10. If the next segment starts at
                // or before it, the length falls below 1 and the transition is deleted.
                t->setLength(seg(i + 1)->startFrame() - t->startFrame());
                if (t->length() >= 1) {
                    ++i;
                    continue;
                }
            }
            row.deleteSegmentBarAt(i);
            changed = true;
        } else {
            // Reached by a transition with no pose before it or no segment after it; it has
            // nothing to lead from or into.
            row.deleteSegmentBarAt(i);
            changed = true;
        }
    }
    // Pass 3: no trailing transition.
    while (track.segmentCount() > 0 && !isPose(track.segmentCount() - 1)) {
        const AnimTrackSegment* t = seg(track.segmentCount() - 1);
        row.deleteSegmentsInRange(t->startFrame(), t->endFrame());
        changed = true;
    }
    if (track.segmentCount() > 0) {
        // Copied by value, since the call below writes to the segments, the first one included.
        // The first segment's settings are the ones that apply to the whole track.
        const FragmentationParams settings = seg(0)->fragmentation();
        track.setFragmentationOfAllSegments(settings);
    }
    return changed;
}

bool LumiTrackManager::repairSegmentSequence() {
    if (timelineControl_ == nullptr) return false;
    // The current frame is kept exactly as it was (a fractional frame stays fractional).
    const double frame0 = sceneCurrentFrame();
    bool changed = false;
    // repairRow is called for each row, also after one has reported a change; the flag must not
    // cut the loop short.
    for (int r = 0; r < timelineControl_->rowCount(); ++r)
        if (repairRow(*timelineControl_->row(r))) changed = true;
    if (sceneCurrentFrame() != frame0) setSceneCurrentFrame(frame0);
    return changed;
}

// Reverses the order of the selected run in each row and lays the segments end to end again from
// the run's first frame. Returns -1 when a row's selection cannot be flipped, before anything has
// changed.
int LumiTrackManager::flipSelectedSegments() {
    if (timelineControl_ == nullptr) return 0;
    const int rows = timelineControl_->rowCount();
    for (int r = 0; r < rows; ++r) {
        const LumiTrackControl* row = timelineControl_->row(r);
        const int first = row->firstSelectedSegment();
        if (first < 0) continue;
        const int last = row->lastSelectedSegment();
        // Both ends must be of one kind so that poses and transitions still alternate with their
        // neighbours. In P T P T P, flipping the middle P T would give P T T P P, while flipping
        // the first P T P leaves the pattern intact.
        if (first == last ||
            row->segmentControl(first)->isPose() != row->segmentControl(last)->isPose()) {
            alertMessage(
                "\rThe selected segments cannot be flipped.\r\rMake sure that the "
                "selection starts and ends with segments of the same type.");
            return -1;
        }
    }
    takeUndoLevel();
    for (int r = 0; r < rows; ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        const int first = row->firstSelectedSegment();
        const int last = row->lastSelectedSegment();
        if (first < 0 || first == last) continue;
        AnimTrack& track = *row->track();
        std::vector<AnimTrackSegment*> order = track.segments();
        // Read before the order changes: after the reversal another segment stands first, with a
        // start frame that belongs to the other end of the run.
        int running = order[static_cast<size_t>(first)]->startFrame();
        std::reverse(order.begin() + first, order.begin() + last + 1);
        track.reorderSegments(order);
        // Lengths 10, 5 and 20 starting at frame 1 become 20 at 1, 5 at 21 and 10 at 26. The sum
        // of the lengths is unchanged, so a run without gaps still ends at frame 35 and the
        // segments behind it need not move.
        for (int k = first; k <= last; ++k) {
            AnimTrackSegment* s = track.segmentAt(k);
            s->setStartFrame(running);
            running += s->length();
            s->setDirty(true);
        }
        // Bars follow their segments: the selection stays on the flipped run.
        row->rebuildBars();
        row->sortSegmentBars();
        // The followers recompute with the track and the scene shows the flipped run.
        recomputeTracks(row);
        refreshTimeline(row);
    }
    return 0;
}

// --- deleting tracks ---

int LumiTrackManager::deleteTracks(LumiTrackControl* given, bool withoutSelection, bool ask) {
    SceneX* scene = mainScene();
    if (timelineControl_ == nullptr || timelineControl_->rowCount() == 0 || scene == nullptr)
        return 0;
    std::vector<LumiTrackControl*> rows;
    bool anySelected = false;
    const char* question = nullptr;
    bool asked = false;
    LumiTrackControl* owner = nullptr;  // the nearest non-warp row above
    for (int i = 0; i < timelineControl_->rowCount(); ++i) {
        LumiTrackControl* row = timelineControl_->row(i);
        const int type = row->track()->trackType();
        const bool selected = row->hasSelectedSegment();
        anySelected = anySelected || selected;
        // A given row is the target whatever is selected; without one, rows with a selected
        // segment are.
        const bool own = given != nullptr ? row == given : selected;
        // A warp row goes with the selected object row it belongs to.
        const bool follows = type == AnimTrack::kWarpTrack && owner != nullptr &&
                             owner->track()->trackType() == AnimTrack::kObjectTrack &&
                             owner->hasSelectedSegment();
        // Warp rows do not become the owner, so several warp rows in succession belong to the same
        // object row above them.
        if (type != AnimTrack::kWarpTrack) owner = row;
        if (!own && !follows) continue;
        rows.push_back(row);
        // There is one question for the whole command, worded for the type of the first row that
        // is a target itself. Rows that merely follow do not influence it.
        if (!own || asked) continue;
        asked = true;
        switch (type) {
            case AnimTrack::kObjectTrack: {
                std::vector<Object*> members;
                // A given object row without members is deleted without a question, since no
                // objects are at stake.
                row->track()->collectMembers(members, -1.0, false);
                if (given == nullptr || !members.empty())
                    question =
                        "\rAre you sure you want to delete the selected tracks and the objects "
                        "in them?";
                break;
            }
            case AnimTrack::kCameraTrack:
                question = "\rAre you sure you want to delete this camera track?";
                break;
            case AnimTrack::kLightTrack:
                question = "\rAre you sure you want to delete this light track?";
                break;
            default:
                question = "\rAre you sure you want to delete this warp track?";
                break;
        }
    }
    if (ask && question != nullptr) {
        const char* const buttons[] = {"Yes", "No"};
        // The answer is the button's index, so anything but 0, "Yes", cancels. No undo level has
        // been taken and nothing has been changed by then.
        if (askTimelineQuestion(question, buttons, 2) != 0) return 0;
    }
    if (rows.empty() || (!anySelected && !withoutSelection && given == nullptr)) return 0;
    takeUndoLevel();
    scene->clearSelection(false);

    // The members go into the selection only after the rows, their tracks and nodes are gone,
    // and never a node already deleted with its row.
    // Members are kept by name: deleting a node may take objects with it.
    std::vector<std::string> doomed;
    std::vector<Object*> members;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        LumiTrackControl* row = *it;
        AnimTrack* track = row->track();
        if (given == nullptr) {
            // Names are gathered while the track still exists. For a given row nothing is
            // gathered, so the object deletion at the end does not run for it.
            for (Object* m : track->collectMembers(members, -1.0, false))
                if (m != nullptr) doomed.emplace_back(m->name());
        }
        // The node has to be fetched before the row and the track go, as it is reached through the
        // track.
        SceneMember* node = track->node();
        // The index is looked up for each row because earlier removals shift the positions.
        timelineControl_->removeRow(timelineControl_->indexOfRow(row));
        // The scene's root may serve as a track's node and must survive the track.
        if (node != nullptr && node->typeId() != kMemberRoot) deleteSceneMember(node);
        // Deleting the node may have taken the track with it.
        for (SceneMember* listed : scene->memberList(SceneX::kAnimTrackList)) {
            if (listed == track) {
                // The pointer was only compared against the scene's list, so a track that went
                // with its node is not deleted twice. The loop is left at once because the
                // deletion may change the list being walked.
                delete track;
                break;
            }
        }
    }
    if (given == nullptr) {
        for (const std::string& name : doomed)
            if (Object* m = scene->findObject(name.c_str()))
                scene->addToSelection(m, false, false, false);
        // Through the object manager, so that a text's letters take their text with them: a
        // text left without letters was saved on, and the level's Redo dropped it.
        if (TimelineObjectEditor* editor = timelineObjectEditor())
            editor->deleteSelectedObjects();
        else
            scene->deleteSelected(true);
    }
    return 0;
}

// --- selection capture and restore ---

void LumiTrackManager::captureTimelineSelection() {
    // The focused bar by (row, bar) position and the scene selection by name: a rebuild or an
    // edit in between may replace bars and objects, and nothing captured may dangle.
    capturedFocus_ = {-1, -1};
    // The search ends with the first bar that is both selected and current. If there is none, the
    // pair stays (-1, -1), which matches no bar on restore.
    for (int r = 0; timelineControl_ != nullptr && r < timelineControl_->rowCount(); ++r) {
        const LumiTrackControl* row = timelineControl_->row(r);
        for (int b = 0; b < row->barCount() && capturedFocus_.first < 0; ++b) {
            const LumiTrackSegmentControl* bar = row->segmentControl(b);
            if (bar->isSelected() && bar->isCurrent()) capturedFocus_ = {r, b};
        }
    }
    const std::vector<AnimTrack*> tracks = sceneTracks();
    capturedSegments_.resize(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::vector<uint8_t>& flags = capturedSegments_[i];
        // resize keeps the inner lists of an earlier capture, so the old flags have to be emptied
        // before new ones are added.
        flags.clear();
        for (const AnimTrackSegment* s : tracks[i]->segments())
            flags.push_back(s->isSelected() ? 1 : 0);
    }
    capturedSelection_.clear();
    SceneX* scene = mainScene();
    for (int i = 0; scene != nullptr && i < scene->selectionCount(); ++i) {
        SceneMember* member = scene->selected(i);
        const Object* object = asObject(member);
        // Fragments are left out of the captured names, so restoring does not select them.
        if (object != nullptr && object->hasFlag(ObjectFlags::isFragment)) continue;
        if (member != nullptr && member->name() != nullptr)
            capturedSelection_.emplace_back(member->name());
    }
}

// Puts back what captureTimelineSelection stored, matching segments by position and scene members
// by name. It depends on the tracks and their segments having the same counts as at the capture.
void LumiTrackManager::restoreTimelineSelection() {
    SceneX* scene = mainScene();
    const std::vector<AnimTrack*> tracks = sceneTracks();
    // With a different number of tracks the stored positions no longer say which track they meant,
    // so the present selection is left alone.
    if (scene == nullptr || tracks.size() != capturedSegments_.size()) return;
    for (int r = 0; timelineControl_ != nullptr && r < timelineControl_->rowCount(); ++r)
        timelineControl_->row(r)->setSelected(false);
    for (size_t i = 0; i < tracks.size(); ++i) {
        const std::vector<uint8_t>& flags = capturedSegments_[i];
        if (static_cast<size_t>(tracks[i]->segmentCount()) != flags.size()) return;
        LumiTrackControl* row = trackRowAt(static_cast<int>(i));
        for (size_t k = 0; k < flags.size(); ++k) {
            LumiTrackSegmentControl* bar =
                row != nullptr ? row->segmentControl(static_cast<int>(k)) : nullptr;
            // Without a row for this track the flag is written to the segment itself; where a bar
            // exists, the selection goes through the bar.
            if (bar == nullptr) {
                tracks[i]->segmentAt(static_cast<int>(k))->setSelected(flags[k] != 0);
                continue;
            }
            bar->select(flags[k] != 0);
            // The focus is set after the bar has been selected, since a current bar is expected to
            // be a selected one, as in markCurrentBar. The track index serves as the row index, so
            // rows must stand in track order.
            if (capturedFocus_ == std::pair<int, int>(static_cast<int>(i), static_cast<int>(k)))
                bar->setCurrent(true);
        }
    }
    // Segments come first and scene members second; the member selection is emptied here and
    // filled again from the stored names.
    scene->clearSelection(true);
    // Objects deleted since the capture are not found and stay unselected.
    for (const std::string& name : capturedSelection_)
        if (SceneMember* member = scene->findMember(name.c_str()))
            scene->addToSelection(member, true, true, true);
    refreshTimeline(nullptr);
}

// --- member order ---

int LumiTrackManager::moveTrackMember(int trackIndex, int from, int to) {
    AnimTrack* track = sceneTrackAt(trackIndex);
    if (track == nullptr) return -1;
    const double frame = sceneCurrentFrame();
    std::vector<Object*> members;
    // Collected at the current frame because a per-segment track may order its members differently
    // from one segment to the next.
    track->collectMembers(members, frame, false);
    const int n = static_cast<int>(members.size());
    // Both ends checked: the place after the removal lies in the list, and the track's node
    // keeps its place at the head.
    const int at = to - 1;
    // Head is the lowest index that may move or be moved to: 1 when the track's node leads the
    // list, otherwise 0.
    const int head = n > 0 && members[0] == asObject(track->node()) ? 1 : 0;
    // An empty list fails here too, as no index is below n = 0. The value n - 1 is allowed for at:
    // the list has n - 1 items after the removal, and inserting there appends.
    if (from < head || from >= n || at < head || at > n - 1) return -1;
    // With members N, A, B, C, from 1 and to 3, at is 2: taking A out leaves N, B, C, and
    // inserting at 2 gives N, B, A, C. The member ends at index to - 1, whichever way it moves.
    auto move = [from, at](auto& list) {
        auto item = std::move(list[static_cast<size_t>(from)]);
        list.erase(list.begin() + from);
        list.insert(list.begin() + at, std::move(item));
    };
    move(members);
    std::vector<AnimTrackSegment*> segments;
    // A per-segment track changes order only in the segment under the current frame; otherwise the
    // order is shared and the caches of each segment must move along.
    if (track->animType() == AnimTrack::kPerSegment) {
        if (AnimTrackSegment* s = track->segmentAtFrame(truncated(frame), true, nullptr, nullptr))
            segments.push_back(s);
    } else {
        segments = track->segments();
    }
    for (AnimTrackSegment* s : segments) {
        auto& caches = s->elementCaches();
        // The same two indices are used for caches and members, which works because the caches
        // stand in member order. A segment with too few caches for either index is left as it is.
        if (from < static_cast<int>(caches.size()) && at < static_cast<int>(caches.size()))
            move(caches);
    }
    // The members are handed over after the caches have moved, so both already agree in order when
    // the track takes the new list.
    track->setMembers(members);
    return 0;
}
