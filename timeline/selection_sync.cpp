// Selection between the scene and the timeline: which track and object the selection means,
// the timeline's selection from the scene's and the scene's from the timeline's.
#include <cmath>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "objects/object_p.h"
#include "objects/primitive_settings.h"
#include "scene/group.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace selection_sync_detail {

// Casting NaN or infinity to int is undefined, so those give frame 0. Truncation goes toward zero:
// 12.9 gives 12 and -0.5 gives 0.
int currentFrameOf(const LumiTrackManager& manager) {
    const double frame = manager.sceneCurrentFrame();
    return std::isfinite(frame) ? static_cast<int>(std::trunc(frame)) : 0;
}

// A null node gives a null cast and so false, which lets callers pass any parent without checking
// it.
bool isTextBlockNull(const DAGNode* node) {
    const auto* p = dynamic_cast<const ObjectP*>(node);
    return p != nullptr &&
           (p->primitiveType() == kPrimitiveNull || p->primitiveType() == kPrimitiveGroupNull) &&
           p->nullType() == 1;
}

}  // namespace selection_sync_detail

using namespace selection_sync_detail;

// Looks in the segment under the current frame or, when none covers it, in one at an end of the
// track. With segments on 10 to 20 and 21 to 40, frame 5 uses the first and frame 50 the last. An
// uncovered frame between two segments also uses the last.
AnimElementCache* LumiTrackManager::elementCacheOfObject(Object* object) const {
    AnimTrack* track = trackOfObject(object);
    if (track == nullptr || track->segmentCount() == 0) return nullptr;
    const int frame = currentFrameOf(*this);
    AnimTrackSegment* s = track->segmentCoveringFrame(frame, nullptr);
    if (s == nullptr)
        s = frame < track->segmentAt(0)->startFrame() ? track->segmentAt(0)
                                                      : track->segmentAt(track->segmentCount() - 1);
    return AnimTrackSegment::findElementCache(s->elementCaches(), object, nullptr);
}

// The first row whose track refers to the object wins. The index is that row's position, and it is
// -1 whenever the result is null.
LumiTrackControl* LumiTrackManager::trackRowOfObject(Object* object, int* indexOut) const {
    if (indexOut != nullptr) *indexOut = -1;
    if (timelineControl_ == nullptr || object == nullptr) return nullptr;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        // Receives the track's own index from refersTo and is then dropped; the row number handed
        // out is r.
        int index = -1;
        if (row->track() != nullptr && row->track()->refersTo(object, &index, -1.0)) {
            if (indexOut != nullptr) *indexOut = r;
            return row;
        }
    }
    return nullptr;
}

// An object that no row refers to is left alone. A row that was found has a track, since the
// search passes over rows without one.
void LumiTrackManager::addObjectToItsTrack(Object* object, bool regroup) {
    LumiTrackControl* row = trackRowOfObject(object, nullptr);
    if (row == nullptr) return;
    row->track()->addObjectAtFrame(object, sceneCurrentFrame(), regroup);
}

// Only members directly under the track's node count; deeper ones are passed over. The last match
// wins, and the result is null when the track has no node or no such member.
Object* LumiTrackManager::memberUnderTrackNode(int trackIndex) const {
    AnimTrack* track = sceneTrackAt(trackIndex);
    if (track == nullptr) return nullptr;
    const DAGNode* node = track->node();
    std::vector<Object*> members;
    track->collectMembers(members, sceneCurrentFrame(), false);
    Object* last = nullptr;
    for (Object* m : members)
        if (m != nullptr && node != nullptr && m->parent() == node) last = m;
    return last;
}

// The position in the scene's track list is used as the row number, so this relies on rows and
// tracks standing in the same order.
LumiTrackControl* LumiTrackManager::trackRowByDisplayName(const std::string& name) const {
    if (timelineControl_ == nullptr) return nullptr;
    const std::vector<AnimTrack*> tracks = sceneTracks();
    for (size_t i = 0; i < tracks.size(); ++i)
        if (name == tracks[i]->displayName()) return timelineControl_->row(static_cast<int>(i));
    return nullptr;
}

// Searches the rows themselves, so the result is a row number whatever the order of the scene's
// tracks. Rows without a track are skipped.
int LumiTrackManager::indexOfRowByDisplayName(const std::string& name) const {
    if (timelineControl_ == nullptr) return -1;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        const AnimTrack* t = timelineControl_->row(r)->track();
        if (t != nullptr && name == t->displayName()) return r;
    }
    return -1;
}

// Three sources are tried in turn: the first selected scene member, then, if asked for, the first
// row with a selected segment that is not a camera row, and last the set's track in set mode. Both
// outputs are reset first, so a null result leaves -1 and null. The row fallback gives a row but
// no object.
LumiTrackControl* LumiTrackManager::trackOfSelectedObject(int* rowOut, Object** objectOut,
                                                          bool fallBackToRow, bool walkUp) const {
    if (objectOut != nullptr) *objectOut = nullptr;
    if (rowOut != nullptr) *rowOut = -1;
    SceneX* scene = mainScene();
    if (timelineControl_ == nullptr || scene == nullptr) return nullptr;
    if (scene->selectionCount() > 0) {
        Object* member = asObject(scene->selected(0));
        int index = -1;
        LumiTrackControl* row = trackRowOfObject(member, &index);
        // A selected object found on a camera or light track does not decide the answer; the
        // search goes on with the row fallback and set mode.
        if (row != nullptr && row->track()->trackType() == AnimTrack::kObjectTrack) {
            if (rowOut != nullptr) *rowOut = index;
            Object* meant = member;
            if (member->parent() != scene->root()) {
                if (walkUp) {
                    // Read from the selected member before the climb, because an ancestor with
                    // fragments counts only when the member itself is one. The nearest matching
                    // ancestor is taken, and without a match the member itself stays the answer.
                    const bool fragment = member->hasFlag(ObjectFlags::isFragment);
                    for (DAGNode* up = member->parent(); up != nullptr && up != scene->root();
                         up = up->parent()) {
                        Object* o = asObject(up);
                        if (o == nullptr) continue;
                        if (isTextBlockNull(up) ||
                            (fragment && o->hasFlag(ObjectFlags::hasFragments))) {
                            meant = o;
                            break;
                        }
                    }
                }
            } else if (member->childCount(false) > 0) {
                // An object directly under the root that has children stands for its track, so the
                // member under the track's node is meant. That can be null while a row is still
                // returned.
                meant = memberUnderTrackNode(index);
            }
            if (objectOut != nullptr) *objectOut = meant;
            return row;
        }
    }
    if (fallBackToRow) {
        for (int r = 0; r < timelineControl_->rowCount(); ++r) {
            LumiTrackControl* row = timelineControl_->row(r);
            if (row->hasSelectedSegment() && row->track()->trackType() != AnimTrack::kCameraTrack) {
                if (rowOut != nullptr) *rowOut = r;
                return row;
            }
        }
    }
    if (!setMode_) return nullptr;
    const int set = setTrackIndex();
    if (rowOut != nullptr) *rowOut = set;
    if (objectOut != nullptr) *objectOut = memberUnderTrackNode(set);
    return timelineControl_->row(set);
}

// A bar needs both marks, selected and current, to be found here.
LumiTrackSegmentControl* LumiTrackManager::firstCurrentSegmentBar() const {
    if (timelineControl_ == nullptr) return nullptr;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        const LumiTrackControl* row = timelineControl_->row(r);
        for (int i = 0; i < row->barCount(); ++i) {
            LumiTrackSegmentControl* b = row->segmentControl(i);
            if (b->isSelected() && b->isCurrent()) return b;
        }
    }
    return nullptr;
}

void LumiTrackManager::clearTimelineSelection(LumiTrackControl* only) {
    if (timelineControl_ == nullptr) return;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        // Done ahead of the filter below: every track loses its active flag even when only one row
        // has its bars cleared.
        if (row->track() != nullptr) row->track()->setActive(false);
        if (only != nullptr && row != only) continue;
        for (int i = 0; i < row->barCount(); ++i) {
            row->segmentControl(i)->select(false);
            row->segmentControl(i)->setCurrent(false);
        }
    }
}

// Rebuilds the timeline's marks from the scene's selection. Every selected object's bar at the
// current frame is selected, but just the first one found, in the scene's selection order, becomes
// current.
int LumiTrackManager::syncSelectionToTimeline() {
    SceneX* scene = mainScene();
    if (timelineControl_ == nullptr || scene == nullptr) return 0;
    const int frame = currentFrameOf(*this);
    // Has to be read before the clearing, which removes the marks this lookup goes by.
    LumiTrackSegmentControl* wasCurrent = firstCurrentSegmentBar();
    clearTimelineSelection(nullptr);
    LumiTrackSegmentControl* firstBar = nullptr;
    for (int k = 0; k < scene->selectionCount(); ++k) {
        SceneMember* member = scene->selected(k);
        if (auto* group = dynamic_cast<Group*>(member)) {
            // A group stands for its first child.
            member = group->childCount(false) > 0 ? group->child(0) : nullptr;
        }
        Object* object = asObject(member);
        if (object == nullptr) continue;
        LumiTrackControl* row = trackRowOfObject(object, nullptr);
        if (row == nullptr) continue;
        // The track becomes active even when no segment covers the current frame; only the
        // selecting of a bar depends on that.
        row->track()->setActive(true);
        int index = -1;
        if (row->track()->segmentCoveringFrame(frame, &index) == nullptr) continue;
        if (LumiTrackSegmentControl* bar = row->segmentControl(index)) {
            bar->select(true);
            if (firstBar == nullptr) firstBar = bar;
        }
    }
    if (firstBar != nullptr) {
        firstBar->setCurrent(true);
    } else if (wasCurrent != nullptr) {
        // Nothing new was selected, so the earlier bar gets its current mark back, though not its
        // selected one.
        wasCurrent->setCurrent(true);
    }
    return 0;
}

// The scene's selection is dropped and built again from the rows with a selected segment, so it is
// emptied even when no row has one.
int LumiTrackManager::selectObjectsOfSelectedRows(Object* except) {
    SceneX* scene = mainScene();
    if (scene == nullptr) return 0;
    scene->clearSelection(false);
    if (timelineControl_ != nullptr) {
        const double frame = sceneCurrentFrame();
        for (int r = timelineControl_->rowCount() - 1; r >= 0; --r) {
            LumiTrackControl* row = timelineControl_->row(r);
            if (!row->hasSelectedSegment()) continue;
            std::vector<Object*> members;
            row->track()->collectMembers(members, frame, false);
            for (Object* m : members)
                if (m != nullptr) scene->toggleSelect(m, false, false);
        }
    }
    // The call toggles, so without the check an unselected object would be added here instead of
    // left out.
    if (except != nullptr && scene->isSelected(except)) scene->toggleSelect(except, false, false);
    return 0;
}

int LumiTrackManager::selectObjectsOfTrack(AnimTrack* track, bool keep, bool includeFirst) {
    SceneX* scene = mainScene();
    if (scene == nullptr || track == nullptr) return 0;
    // Clearing comes before the search for the row, so a track that no row shows leaves the
    // selection empty unless it is to be kept.
    if (!keep) scene->clearSelection(false);
    if (timelineControl_ == nullptr) return 0;
    const double frame = sceneCurrentFrame();
    for (int r = timelineControl_->rowCount() - 1; r >= 0; --r) {
        LumiTrackControl* row = timelineControl_->row(r);
        if (row->track() != track) continue;
        std::vector<Object*> members;
        track->collectMembers(members, frame, false);
        // Leaving out the first means starting at index 1: of three members, the second and third
        // are toggled. A list with one member then toggles nothing.
        for (size_t i = includeFirst ? 0 : 1; i < members.size(); ++i)
            if (members[i] != nullptr) scene->toggleSelect(members[i], false, false);
    }
    return 0;
}
