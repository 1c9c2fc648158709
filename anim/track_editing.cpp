// Editing of a track's segment list (insertion with split and trim) and of its member lists.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <unordered_set>
#include <vector>

#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "anim/segment_factory.h"
#include "anim/text_element_groups.h"
#include "anim/track_segment.h"
#include "core/invariant_check.h"
#include "scene/camera.h"
#include "scene/dag_node.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace anim_track_edit_detail {

// Turns a frame position into an int without the undefined cast of an out-of-range double. NaN,
// the one value unequal to itself, becomes 0, and values beyond the int range stop at its ends.
// The rest is cut toward zero: 12.9 gives 12 and -0.5 gives 0.
int truncFrame(double frame) {
    if (!(frame == frame)) return 0;
    if (frame >= 2147483647.0) return 2147483647;
    if (frame <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(frame);
}

// The first segment when the frame is before the first start, else the first segment that starts
// after the frame or covers it; its index, or the count when there is none.
int nextAtOrAfter(const std::vector<AnimTrackSegment*>& list, int frame) {
    const int n = static_cast<int>(list.size());
    if (n >= 1 && frame < list[0]->startFrame()) return 0;
    for (int i = 0; i < n; ++i) {
        const AnimTrackSegment* s = list[static_cast<size_t>(i)];
        // With segments 0-9 and 20-29, frame 5 gives 0, frame 15 in the gap gives 1 and frame 40
        // gives 2, the count. The count is no valid index, so callers must test the segment they
        // look up with it for null.
        if (s->startFrame() > frame || (s->startFrame() <= frame && frame <= s->endFrame()))
            return i;
    }
    return n;
}

// A moved or split segment keeps its length only up to the next segment's start, so that the
// spans stay ascending for the lookups.
void clipToNext(const std::vector<AnimTrackSegment*>& list, int index) {
    const size_t next = static_cast<size_t>(index) + 1;
    if (next >= list.size()) return;
    AnimTrackSegment* s = list[static_cast<size_t>(index)];
    const int limit = list[next]->startFrame();
    // Both ends of a span are inclusive: a segment 10-30 before one starting at 25 gets length 15
    // and ends at 24. The second condition keeps the length at 1 or more.
    if (s->endFrame() >= limit && limit > s->startFrame()) s->setLength(limit - s->startFrame());
}

// Gives one entry per handle, in the same order. An entry is null when the name resolves to
// nothing or to a member of another type, so users of cameras() and lights() must expect nulls.
template <typename T>
std::vector<T*> resolved(const std::vector<NameHandle>& handles) {
    std::vector<T*> out;
    for (const NameHandle& h : handles)
        out.push_back(dynamic_cast<T*>(static_cast<SceneMember*>(h.target())));
    return out;
}

}  // namespace anim_track_edit_detail

// Returns the new segment's index, or -1 when the range is refused or a segment cannot be made.
// segOut does not receive the new segment: it is set only when an existing segment is split in
// two, and then to the rear part.
int AnimTrack::insertSegment(const std::vector<Object*>& objects,
                             const std::vector<Camera*>& cameras, const std::vector<Light*>& lights,
                             int kind, int s, int e, AnimTrackSegment** segOut, int* indexOut) {
    using namespace anim_track_edit_detail;
    if (segOut != nullptr) *segOut = nullptr;
    if (indexOut != nullptr) *indexOut = -1;
    // A saved track whose segments are empty, reversed or overlapping cannot be read again: the
    // new segment needs a free first frame, and the range needs a frame at all.
    if (e < s) return -1;
    {
        const AnimTrackSegment* k = segmentCoveringFrame(s, nullptr);
        if (k != nullptr && k->startFrame() == s && e >= k->endFrame()) return -1;
    }
    // Made before any existing segment is touched, so a failure here leaves the track as it was.
    // Until the insertion at the end the track does not own it, which is why the failing split
    // below deletes it.
    AnimTrackSegment* fresh =
        makeSegment(kind == 1 ? "AnimTransition" : "AnimPose", sceneX_, this, trackType_);
    if (fresh == nullptr) return -1;

    // 1. Split or trim the segment the range falls in.
    int ic = -1;
    // Remembers which segment covered the first frame before the trimming below, since afterwards
    // none does. The pose branch needs it to find the transitions on either side.
    segmentCoveringFrame(s, &ic);
    int iA = -1;
    AnimTrackSegment* a = segmentAtFrame(s, true, &iA, nullptr);
    const int iB = nextAtOrAfter(segments_, e);
    AnimTrackSegment* b = segmentAt(iB);
    // Only a range lying wholly inside one segment is handled here; one that runs past the
    // segment's end is left to the trim further down.
    if (a != nullptr && a == b && a->startFrame() <= s && e <= a->endFrame()) {
        const int aStart = a->startFrame();
        const int aEnd = a->endFrame();
        if (aStart == s && aEnd == e) {
            if (indexOut != nullptr) *indexOut = iA;
        } else if (aStart == s) {
            // The range takes the segment's front, so the segment moves behind it. A segment 10-20
            // with range 10-15 now starts at 16, and if the next one starts at 21 it is clipped to
            // 16-20.
            a->setStartFrame(e + 1);
            clipToNext(segments_, iA);
        } else if (aEnd == e) {
            // The range takes the segment's rear: 0-29 with range 20-29 leaves length 20, frames
            // 0-19.
            a->setLength(s - aStart);
        } else {
            AnimTrackSegment* tail = makeSegment(a->className(), sceneX_, this, trackType_);
            if (tail == nullptr) {
                delete fresh;
                return -1;
            }
            // The range lies in the middle, so the rear part becomes a segment of its own. Start
            // and length are set after the copy so that they hold whatever copyFrom brings over.
            tail->copyFrom(*a);
            tail->setStartFrame(e + 1);
            // Reads the full length, so it must come before the front part is shortened. For 0-29
            // and range 10-19 the tail starts at 20 with length 30, the front becomes 0-9, and
            // clipToNext cuts the tail to 20-29 if the next segment starts at 30.
            tail->setLength(a->length());
            segments_.insert(segments_.begin() + iA + 1, tail);
            a->setLength(s - aStart);
            clipToNext(segments_, iA + 1);
            a->setDirty(true);
            tail->setDirty(true);
            if (segOut != nullptr) *segOut = tail;
            if (indexOut != nullptr) *indexOut = iA + 1;
        }
    }

    // A range that starts inside a segment and reaches past its end shortens that segment to
    // end before the range, so that the new one starts on a free frame.
    {
        int ik = -1;
        AnimTrackSegment* k = segmentCoveringFrame(s, &ik);
        // After a split or trim above nothing covers the first frame any more and this does
        // nothing. Otherwise a segment 0-29 with range 20-40 is cut to 0-19.
        if (k != nullptr && k->startFrame() < s && k->endFrame() >= s) {
            k->setLength(s - k->startFrame());
            k->setDirty(true);
        }
    }

    // 2. Neighbours, and 3. the end clipped before the next segment.
    AnimTrackSegment* prev = segmentAtFrame(s - 1, true, nullptr, nullptr);
    // No segment covers the first frame by now, so this finds the first one starting after it, or
    // the count. The same index is the insertion place that keeps the list ascending.
    const int iN = nextAtOrAfter(segments_, s);
    AnimTrackSegment* next = segmentAt(iN);
    // With the next segment starting at 35, a range 20-40 ends at 34. The next start lies after
    // the first frame, so at least one frame remains.
    if (next != nullptr && e >= next->startFrame()) e = next->startFrame() - 1;

    // 4. The new segment.
    fresh->setStartFrame(s);
    fresh->setLength(e - s + 1);
    fresh->setDirty(true);

    if (kind == 0) {
        // 5. A pose: the transitions beside the covered segment must follow it.
        const int last = segmentCount() - 1;
        // The new segment is not in the list yet, so these indices still mean the direct
        // neighbours of the segment that was covered. The tests against 0 and the last index keep
        // both lookups inside the list.
        if (ic > 0 && segments_[static_cast<size_t>(ic - 1)]->isTransition() != 0)
            segments_[static_cast<size_t>(ic - 1)]->setDirty(true);
        if (ic < last && segments_[static_cast<size_t>(ic + 1)]->isTransition() != 0)
            segments_[static_cast<size_t>(ic + 1)]->setDirty(true);
        // With a neighbour to copy from, the passed objects only decide that copying takes place;
        // the elements themselves are the neighbour's. The list is turned into elements only when
        // there is no neighbour, and cameras or lights passed without objects skip the copying.
        if (prev != nullptr && !objects.empty()) {
            fresh->copyElementsAndGroupsFrom(*prev);
        } else if (next != nullptr && !objects.empty()) {
            fresh->copyElementsAndGroupsFrom(*next);
            next->setAllInherited();
        } else if (!cameras.empty()) {
            fresh->addObjectElements(objects);
            fresh->addCameraElements(cameras);
        } else if (!lights.empty()) {
            fresh->addObjectElements(objects);
            fresh->addLightElements(lights);
        } else if (!objects.empty()) {
            fresh->addObjectElements(objects);
        }
        // A pose captures its whole start state: transforms, camera settings and centre.
        if (auto* pose = dynamic_cast<AnimPose*>(fresh))
            pose->captureStart();
        else
            fresh->captureStartTransforms();
    } else {
        // 6. A transition.
        if (prev != nullptr) {
            // Unlike a pose, a transition copies from a neighbour even when no objects were
            // passed. No start is captured in this case, because the transition starts from the
            // end of the segment before it.
            fresh->copyElementsAndGroupsFrom(*prev);
        } else if (next != nullptr) {
            fresh->copyElementsAndGroupsFrom(*next);
            next->setAllInherited();
            recentreGroups(*fresh);
            fresh->captureStartTransforms();
        } else {
            fresh->addObjectElements(objects);
        }
    }
    // 7.
    fresh->setAllInherited();
    // From here on the track owns the segment, and the indices of all segments behind it grow by
    // one.
    segments_.insert(segments_.begin() + iN, fresh);
    // The lookups above walk the segments in order of their first frames.
    if (iN > 0) FF_CHECK_LE(segments_[static_cast<size_t>(iN) - 1]->startFrame(), s);
    if (static_cast<size_t>(iN) + 1 < segments_.size())
        FF_CHECK_LE(s, segments_[static_cast<size_t>(iN) + 1]->startFrame());
    return iN;
}

int AnimTrack::insertSegmentForObjects(const std::vector<Object*>& objects, int kind,
                                       int startFrame, int endFrame, AnimTrackSegment** segOut,
                                       int* indexOut) {
    return insertSegment(objects, {}, {}, kind, startFrame, endFrame, segOut, indexOut);
}

// The empty object list keeps a new pose from copying a neighbour's elements, so it gets the
// cameras instead. A transition does not read the camera list at all: its elements come from a
// neighbour.
int AnimTrack::insertSegmentForCameras(const std::vector<Camera*>& cameras, int kind,
                                       int startFrame, int endFrame, AnimTrackSegment** segOut,
                                       int* indexOut) {
    return insertSegment({}, cameras, {}, kind, startFrame, endFrame, segOut, indexOut);
}

// The camera list must stay empty here, as insertSegment turns to the lights only when no cameras
// are given.
int AnimTrack::insertSegmentForLights(const std::vector<Light*>& lights, int kind, int startFrame,
                                      int endFrame, AnimTrackSegment** segOut, int* indexOut) {
    return insertSegment({}, {}, lights, kind, startFrame, endFrame, segOut, indexOut);
}

// The index must be valid. The neighbours keep their spans, so the frames of the removed segment
// become a gap, and the member list is not changed.
void AnimTrack::removeSegmentAt(int index) {
    delete segments_[static_cast<size_t>(index)];
    segments_.erase(segments_.begin() + index);
}

void AnimTrack::setFragmentationOfAllSegments(const FragmentationParams& params) {
    for (AnimTrackSegment* segment : segments_)
        segment->fragmentation() = params;
}

void AnimTrack::removeUnusedElementGroups() {
    // Each segment passes its own index as the first one to look at, so a group stays if this
    // segment or a later one uses it; use by an earlier segment does not keep it.
    const std::span<AnimTrackSegment* const> list(segments_.data(), segments_.size());
    for (int i = 0; i < segmentCount(); ++i)
        removeUnusedGroups(*segments_[static_cast<size_t>(i)], list, i);
}

// --- members ---

void AnimTrack::setMembers(const std::vector<Object*>& objects) {
    // The index describes the former list, so it is dropped before the list is refilled; otherwise
    // appendMemberRead would test new names against old content.
    memberIndex_.drop();
    associatedObjects_.clear();
    for (const Object* object : objects)
        if (object != nullptr) associatedObjects_.push_back(intern(object->name()));
    putNodeFirst();
}

void AnimTrack::insertMembers(const std::vector<Object*>& objects, const Object* anchor,
                              bool after) {
    memberIndex_.drop();
    int pos = -1;
    if (anchor != nullptr && !associatedObjects_.empty()) {
        int i = -1;
        for (size_t k = 0; k < associatedObjects_.size() && i < 0; ++k)
            if (associatedObjects_[k].target() == anchor) i = static_cast<int>(k);
        if (i >= 0) {
            // Inserting after an ordinary anchor skips the anchor's children, which are taken to
            // follow it in the list: an anchor at 2 with a count of 3 gives 5, so the first object
            // lands at 6. Behind the track node, or when the first object is the anchor's own
            // child, it goes directly after the anchor.
            const bool firstIsChild =
                !objects.empty() && objects[0] != nullptr && objects[0]->parent() == anchor;
            if (static_cast<const DAGNode*>(anchor) == node() || firstIsChild || !after)
                pos = i;
            else
                pos = i + anchor->childCount(true);
        }
    }
    for (const Object* object : objects) {
        if (object == nullptr) continue;
        const NameHandle handle = intern(object->name());
        // A name already in the list stays where it is and does not advance the position.
        if (std::find(associatedObjects_.begin(), associatedObjects_.end(), handle) !=
            associatedObjects_.end())
            continue;
        if (pos < 0) {
            associatedObjects_.push_back(handle);
            const int count = static_cast<int>(associatedObjects_.size());
            // Chosen so that, after the increment below, the next object also goes to the end.
            // With four entries now, `after` gives 2, then 3, and inserts at 4; otherwise it is 3,
            // then 4, and inserts at 4.
            pos = after ? count - 2 : count - 1;
        } else {
            const int at =
                std::min(after ? pos + 1 : pos, static_cast<int>(associatedObjects_.size()));
            associatedObjects_.insert(associatedObjects_.begin() + at, handle);
        }
        // Keeps the objects in their given order on both sides. Putting C and D at a childless A
        // in [N, A, B] gives [N, A, C, D, B] after it and [N, C, D, A, B] before it.
        ++pos;
    }
    putNodeFirst();
}

void AnimTrack::appendMemberRead(const Object* object) {
    if (object == nullptr) return;
    NameHandle handle = intern(object->name());
    // The index is asked before the list grows, and the handle is moved away only afterwards, so
    // these two steps cannot change places. A name already listed is ignored.
    if (!memberIndex_.addIfNew(associatedObjects_, handle)) return;
    associatedObjects_.push_back(std::move(handle));
    putNodeFirst();
}

void AnimTrack::putNodeFirst() {
    if (node() == nullptr) return;
    // Only the first place is looked at. An empty list gets the track node as its sole member, so
    // setMembers with no objects still leaves one entry on a track that has a node.
    if (associatedObjects_.empty() || !(associatedObjects_[0] == trackNode_))
        associatedObjects_.insert(associatedObjects_.begin(), trackNode_);
}

void AnimTrack::removeMemberAt(int index) {
    memberIndex_.drop();
    associatedObjects_.erase(associatedObjects_.begin() + index);
}

// Handles go by identity: the collected list of a per_segment track does not line up with its
// member list, so removing by position would drop the wrong names.
void AnimTrack::removeObjects(const std::vector<Object*>& objects) {
    memberIndex_.drop();
    for (AnimTrackSegment* segment : segments_)
        segment->removeElements(objects);
    // A launch order belongs to the set of elements it was made for, so the transitions lose
    // theirs once the elements are gone.
    for (AnimTrackSegment* segment : segments_)
        if (auto* transition = dynamic_cast<AnimTransition*>(segment))
            transition->clearLaunchOrder();
    removeMembers(objects);
}

void AnimTrack::removeMembers(const std::vector<Object*>& objects) {
    memberIndex_.drop();
    // Holds the pointers as SceneMember, the type the handles resolve to, so that both sides
    // compare alike.
    const std::unordered_set<const SceneMember*> leaving(objects.begin(), objects.end());
    std::erase_if(associatedObjects_, [&leaving](const NameHandle& handle) {
        const auto* target = static_cast<const SceneMember*>(handle.target());
        // A handle that resolves to nothing stays in the list, even when the passed objects
        // include a null.
        return target != nullptr && leaving.count(target) != 0;
    });
}

void AnimTrack::expandGroupMembers(DAGNode* group) {
    memberIndex_.drop();
    if (group == nullptr) return;
    // Takes out children that are already listed, so that none appears twice after the insertion
    // below. Going backwards keeps the places still to be visited valid while erasing.
    for (size_t k = associatedObjects_.size(); k-- > 0;) {
        const auto* n =
            dynamic_cast<const DAGNode*>(static_cast<SceneMember*>(associatedObjects_[k].target()));
        if (n != nullptr && n->parent() == group)
            associatedObjects_.erase(associatedObjects_.begin() + static_cast<long>(k));
    }
    // Searched after the erasing, which may have moved the group. If the group is not a member,
    // the children go behind the first entry, or to the front of an empty list.
    int p = 0;
    for (size_t k = 0; k < associatedObjects_.size(); ++k)
        if (associatedObjects_[k].target() == group) p = static_cast<int>(k);
    const int p1 = std::min(p + 1, static_cast<int>(associatedObjects_.size()));
    // Inserting from last to first at one fixed place yields the group's own order. For G with
    // children X and Y, [N, Y, G, B] first shrinks to [N, G, B] and ends as [N, G, X, Y, B].
    for (int c = group->childCount(false) - 1; c >= 0; --c)
        associatedObjects_.insert(associatedObjects_.begin() + p1,
                                  intern(group->childHandle(c).name()));
    Object* asObj = asObject(group);
    for (AnimTrackSegment* segment : segments_)
        if (asObj != nullptr) segment->rebuildChildElements(asObj);
}

void AnimTrack::setCameras(const std::vector<Camera*>& list) {
    cameraList_.clear();
    for (const Camera* c : list)
        if (c != nullptr) cameraList_.push_back(intern(c->name()));
}

void AnimTrack::listCamerasOfElements() {
    // Fills the list only on a camera track that has none yet; a list already set is kept. Cameras
    // are listed once, in the order in which the segments first use them.
    if (trackType_ != kCameraTrack || !cameraList_.empty()) return;
    std::vector<Camera*> named;
    for (const AnimTrackSegment* segment : segments_)
        for (const auto& element : segment->elementCaches())
            if (Camera* camera = element->camera();
                camera != nullptr && std::find(named.begin(), named.end(), camera) == named.end())
                named.push_back(camera);
    setCameras(named);
}

void AnimTrack::setLights(const std::vector<Light*>& list) {
    lightList_.clear();
    for (const Light* l : list)
        if (l != nullptr) lightList_.push_back(intern(l->name()));
}

void AnimTrack::cameras(std::vector<Camera*>& out) const {
    out = anim_track_edit_detail::resolved<Camera>(cameraList_);
}

void AnimTrack::lights(std::vector<Light*>& out) const {
    out = anim_track_edit_detail::resolved<Light>(lightList_);
}

// --- per-element changes ---

void AnimTrack::segmentsAtFrame(double frame, std::vector<AnimTrackSegment*>& out) const {
    out.clear();
    if (segments_.empty()) return;
    if (animType_ == kPerSegment) {
        AnimTrackSegment* s =
            segmentAtFrame(anim_track_edit_detail::truncFrame(frame), true, nullptr, nullptr);
        // Falls back to the first segment, so a track with segments yields at least one entry and
        // callers may use reached[0] after testing for empty.
        out.push_back(s != nullptr ? s : segments_[0]);
        return;
    }
    out = segments_;
}

void AnimTrack::setElementAnimatedAt(const Object* object, double frame, bool flag) {
    // The frame -1 stands for all segments. Any other frame reaches a single segment, also on
    // tracks where segmentsAtFrame would return them all.
    if (frame == -1.0) {
        for (AnimTrackSegment* segment : segments_)
            segment->setElementAnimated(object, flag);
        return;
    }
    AnimTrackSegment* s = segmentAt(evaluationIndex(anim_track_edit_detail::truncFrame(frame)));
    if (s != nullptr) s->setElementAnimated(object, flag);
}

void AnimTrack::setElementOrigin(const Object* object, const Vector3& point, double frame) {
    std::vector<AnimTrackSegment*> reached;
    segmentsAtFrame(frame, reached);
    for (AnimTrackSegment* segment : reached)
        segment->setElementStartOrigin(object, point, {});
}

void AnimTrack::setElementOriginOnMembers(Object* object, Vector3& point,
                                          const std::vector<NameHandle>& members, double frame) {
    if (object == nullptr) return;
    std::vector<AnimTrackSegment*> reached;
    segmentsAtFrame(frame, reached);
    for (AnimTrackSegment* segment : reached) {
        // The members stand where the segment starts from: a pose's start, or the end of the
        // segment a transition leaves.
        int anchor = segment->startFrame();
        // For a transition 10-19 behind a segment 0-9 the members are measured at frame 9. A
        // transition that is first in the list has nothing to leave and keeps its own first frame.
        if (segment->isTransition() != 0) {
            const auto at = std::find(segments_.begin(), segments_.end(), segment);
            if (at != segments_.begin() && at != segments_.end()) anchor = (*(at - 1))->endFrame();
        }
        // Must run before the boxes and the world matrix are read, since both depend on the
        // evaluated frame.
        evaluate(static_cast<double>(anchor), false, false, false, false);
        // The centre of the members' world box, taken into the object's own space; null objects
        // have no box. No member with a box: the world origin.
        Box3 box;
        for (const NameHandle& handle : members) {
            Object* member = asObject(static_cast<SceneMember*>(handle.target()));
            if (member == nullptr || isNullObject(member)) continue;
            Box3 memberBox;
            member->snapBounds(memberBox, kQualityPreview);
            box.unite(memberBox);
        }
        const Vector3 centre = box.xMin <= box.xMax ? box.center() : Vector3{};
        // The world matrix is read before the new origin is set. If it only shifts by 10 in x, a
        // centre at x 12 becomes x 2. With several segments, `point` returns the value of the last
        // one.
        point = Matrix4::transformPoint(Matrix4::inverseOf(object->worldMatrix()), centre);
        object->localTransform().setOrigin(point.x, point.y, point.z);
        segment->setElementStartOrigin(object, point, {});
        for (const NameHandle& handle : members) {
            if (Object* member = asObject(static_cast<SceneMember*>(handle.target())))
                segment->setElementStart(member);
        }
    }
}

void AnimTrack::refreshElementsOf(Object* object) {
    for (AnimTrackSegment* segment : segments_)
        segment->restartElements({object});
}

void AnimTrack::matchSegmentsToFrame(double frame) {
    // The segment evaluated at the frame serves as the model: the others are matched to its
    // elements, and the member list is then rebuilt from its objects. Elements without an object
    // add no member.
    AnimTrackSegment* chosen =
        segmentAt(evaluationIndex(anim_track_edit_detail::truncFrame(frame)));
    if (chosen == nullptr) return;
    for (AnimTrackSegment* segment : segments_)
        if (segment != chosen) segment->matchElementCachesWith(*chosen);
    std::vector<Object*> objects;
    for (const auto& cache : chosen->elementCaches())
        if (Object* o = cache->object()) objects.push_back(o);
    setMembers(objects);
}

int AnimTrack::setElementParentInSegments(int index, SceneMember* parent, double frame) {
    std::vector<AnimTrackSegment*> reached;
    segmentsAtFrame(frame, reached);
    int result = 0;
    // No parent means the track's node. The same element index is used in each segment reached, so
    // their elements must stand in the same order; the result is that of the last one.
    SceneMember* to = parent != nullptr ? parent : node();
    for (AnimTrackSegment* segment : reached)
        result = segment->setElementParent(index, to);
    return result;
}

int AnimTrack::setMemberParentAt(const Object* member, SceneMember* parent, double frame) {
    const int index = memberIndex(member, frame);
    if (index < 0) return index;
    return setElementParentInSegments(index, parent, frame);
}

void AnimTrack::takeFragmentModeFrom(Object* object, double frame) {
    std::vector<AnimTrackSegment*> reached;
    segmentsAtFrame(frame, reached);
    if (reached.empty()) return;
    AnimTrackSegment::setAnimateFragmentsBy(object, reached);
    std::vector<Object*> objects;
    for (const auto& cache : reached[0]->elementCaches())
        if (Object* o = cache->object()) objects.push_back(o);
    setMembers(objects);
}

void AnimTrack::takeGroupTypeFrom(const Object* object, double frame) {
    std::vector<AnimTrackSegment*> reached;
    segmentsAtFrame(frame, reached);
    for (AnimTrackSegment* segment : reached)
        segment->takeElementGroupType(object);
}

bool AnimTrack::findLightElement(const Light* light, int* indexOut) const {
    if (indexOut != nullptr) *indexOut = -1;
    // A null light is turned away first, as it would compare equal to an element that has no
    // light. Only the first segment is searched, and the index refers to its elements.
    if (segments_.empty() || light == nullptr) return false;
    const auto& caches = segments_[0]->elementCaches();
    for (size_t i = 0; i < caches.size(); ++i) {
        if (caches[i]->light() == light) {
            if (indexOut != nullptr) *indexOut = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void AnimTrack::addObjectAtFrame(Object* object, double frame, bool regroup) {
    std::vector<AnimTrackSegment*> reached;
    segmentsAtFrame(frame, reached);
    if (reached.empty()) return;
    if (object != nullptr)
        regroupTextElements(object, std::span<AnimTrackSegment* const>(reached), frame, regroup);
    // Collected after the regrouping, which may replace group nulls and delete the old ones. With
    // a null object nothing is regrouped, but the member list is still rebuilt.
    std::vector<Object*> objects;
    for (const auto& cache : reached[0]->elementCaches())
        if (Object* o = cache->object()) objects.push_back(o);
    setMembers(objects);
}

void AnimTrack::retargetFrom(const AnimTrack& source, const std::vector<SceneMember*>& oldMembers,
                             const std::vector<SceneMember*>& newMembers) {
    // Old and new members are paired by position; surplus entries of the longer list are ignored.
    const size_t n = std::min(oldMembers.size(), newMembers.size());
    // The first old member of the same name wins.
    auto mapped = [&](const NameHandle& h) -> SceneMember* {
        for (size_t k = 0; k < n; ++k) {
            if (oldMembers[k] != nullptr && newMembers[k] != nullptr &&
                std::strcmp(oldMembers[k]->name(), h.name()) == 0)
                return newMembers[k];
        }
        return nullptr;
    };
    if (SceneMember* to = mapped(trackNode_)) trackNode_ = intern(to->name());
    // Each handle is mapped once, from its old name, so chains do not run on: with A to B and B to
    // C, [A, B] becomes [B, C]. Names without a counterpart stay.
    for (NameHandle& h : associatedObjects_)
        if (SceneMember* to = mapped(h)) h = intern(to->name());
    for (int i = 0; i < segmentCount(); ++i) {
        // Segments are paired by index; those beyond the source's last one keep their settings.
        const AnimTrackSegment* from = source.segmentAt(i);
        if (from == nullptr) continue;
        segments_[static_cast<size_t>(i)]->copySettingsFrom(source.node(), node(), *from,
                                                            oldMembers, newMembers, nullptr);
    }
    // Copies the content, so the two tracks do not share one instance; if either has none, nothing
    // changes.
    if (warpInstance_ != nullptr && source.warpInstance_ != nullptr)
        *warpInstance_ = *source.warpInstance_;
}
