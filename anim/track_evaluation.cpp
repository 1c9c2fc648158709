// Evaluation of a track at a frame, the recompute order of its segments and the member queries.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/text_element_groups.h"
#include "anim/track_segment.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace anim_track_eval_detail {

// A frame truncated toward zero, clamped to the int range.
int truncFrame(double frame) {
    // NaN is the one value that differs from itself. It has to be caught first, because both range
    // tests below are false for it and converting it to int is undefined.
    if (!(frame == frame)) return 0;
    // Both limits are exact as doubles, so whatever passes these two tests fits an int: 12.9 gives
    // 12, -0.5 gives 0 and 1e12 gives 2147483647.
    if (frame >= 2147483647.0) return 2147483647;
    if (frame <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(frame);
}

Object* objectOf(const NameHandle& handle) {
    return asObject(static_cast<SceneMember*>(handle.target()));
}

// Whether hanging every member under the node again would leave the node's children as they are:
// each member (other than the node) is already a child, the children end with exactly those
// members in list order, and no child appears twice. Re-attaching a child moves it to the end of
// the list, so then the whole pass only re-checks the placements.
bool membersAlreadyInPlace(DAGNode* node, const std::vector<Object*>& members) {
    // The children the node should end with, in list order. With members A, B the children X, A, B
    // pass, while A, X, B fail because the last two are X, B.
    std::vector<const DAGNode*> tail;
    tail.reserve(members.size());
    for (const Object* member : members) {
        if (member == nullptr || member == node) continue;
        if (member->parent() != node) return false;
        tail.push_back(member);
    }
    const int count = node->childCount(false);
    // Keeps the subtraction from children.end() below inside the vector.
    if (static_cast<size_t>(count) < tail.size()) return false;
    std::vector<const DAGNode*> children(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        children[static_cast<size_t>(i)] = node->child(i);
    if (!std::equal(tail.begin(), tail.end(),
                    children.end() - static_cast<std::ptrdiff_t>(tail.size())))
        return false;
    // Sorting loses the child order, so it comes after the tail has been compared. Equal pointers
    // then lie side by side for adjacent_find.
    std::sort(children.begin(), children.end());
    return std::adjacent_find(children.begin(), children.end()) == children.end();
}

// What re-attaching a child to its own parent does to its placement: the local matrix is taken
// from the world placement when it drifted from it beyond the tolerances of a re-attachment.
void keepWorldPlacement(DAGNode& child, const Matrix4& parentInverse) {
    // The local matrix is the world matrix times the inverse of the parent's world matrix, so
    // multiplying by the parent's again gives back the same world placement.
    child.localTransform().setMatrixIfMoved(Matrix4::multiply(child.worldMatrix(), parentInverse));
}

// Every member becomes a child of the node, keeping its world placement. Members already under
// the node in list order only have their placement checked: re-attaching each one would shift the
// node's whole child list once per member.
void attachMembers(DAGNode* node, const std::vector<Object*>& members) {
    // While the scene is being destroyed the shortcut is not tried, and the list goes straight to
    // adoptInTurn.
    Scene* owner = node->scene();
    const bool destroying = owner != nullptr && owner->isBeingDestroyed();
    if (!destroying && membersAlreadyInPlace(node, members)) {
        // All the members checked here share this parent, so one inverse serves the whole loop.
        const Matrix4 inverse = Matrix4::inverseOf(node->worldMatrix());
        for (Object* member : members)
            if (member != nullptr && member != node) keepWorldPlacement(*member, inverse);
        return;
    }
    const std::vector<DAGNode*> nodes(members.begin(), members.end());
    node->adoptInTurn(nodes);
}

}  // namespace anim_track_eval_detail

int AnimTrack::evaluationIndex(int frame) const {
    // Stays -1 when segmentAtFrame stores no index, and evaluate() then leaves through its null
    // segment test.
    int index = -1;
    segmentAtFrame(frame, true, &index, nullptr);
    return index;
}

int AnimTrack::evaluate(double frame, bool startOnly, bool withTweaks, bool followPass,
                        bool skipTrackTransform) {
    // The whole frame picks the segment, but the segment is evaluated at the exact one: for 12.75
    // the segment is looked up at 12 and then evaluated at 12.75.
    const int n = anim_track_eval_detail::truncFrame(frame);
    AnimTrackSegment* segment = segmentAt(evaluationIndex(n));
    if (segment == nullptr) return 0;
    DAGNode* trackNodePtr = node();
    // A hidden track is not evaluated: its members keep their last placement.
    if (trackNodePtr == nullptr || !trackNodePtr->isVisible(true)) return 0;

    // This pass moves the track's node alone. It returns before the members are attached or the
    // segment evaluated, so their local transforms are not written here.
    if (followPass) {
        auto* parent =
            dynamic_cast<DAGNode*>(static_cast<SceneMember*>(segment->parentNode().target()));
        if (parent == nullptr) return 0;
        // The parent's movement since its matrix was stored in the segment: undo the stored
        // placement, then apply the present one. A parent stored at x = 10 and now at x = 14, with
        // no rotation or scale, shifts the node by 4. Before the first segment starts the movement
        // is the identity.
        Matrix4 follow = Matrix4::identity();
        if (static_cast<double>(segments_[0]->startFrame()) <= frame)
            follow = Matrix4::multiply(Matrix4::inverseOf(segment->parentMatrix()),
                                       parent->worldMatrix());
        trackNodePtr->localTransform().setMatrix(
            Matrix4::multiply(trackNodePtr->worldMatrix(), follow));
        return 0;
    }

    // A negative frame asks for the members of the whole track, so objects that appear only in
    // other segments are attached to the node as well.
    std::vector<Object*> members;
    collectMembers(members, -1.0, false);
    anim_track_eval_detail::attachMembers(trackNodePtr, members);

    segment->evaluate(frame, startOnly, withTweaks);

    // Comes after the segment's evaluation because it replaces the first member's local matrix,
    // whatever the segment put there. The first entry can be null, since the associated list keeps
    // handles that lead to no object.
    if (!skipTrackTransform && useTrackTransform_ != 0 && !startOnly && !members.empty() &&
        members[0] != nullptr) {
        members[0]->localTransform().setMatrix(trackTransform_.matrix());
    }

    // The track keeps its own copy, made the first time a segment has a warp. A segment without
    // one leaves the previous copy in place.
    if (WarpInstance* warp = segment->warp()) {
        if (warpInstance_ == nullptr) warpInstance_ = std::make_unique<WarpInstance>();
        *warpInstance_ = *warp;
    }
    return 0;
}

std::vector<Object*>& AnimTrack::collectMembers(std::vector<Object*>& out, double frame,
                                                bool associatedOnly) const {
    // The result replaces what the caller's vector held. There are two sources: the segments'
    // element caches, without nulls or repeats, or the associated list, entry for entry.
    out.clear();
    if (!associatedOnly && animType_ == kPerSegment) {
        if (segments_.empty()) return out;
        int first = 0;
        int last = segmentCount() - 1;
        // A frame of zero or more narrows the search to one segment, and a negative one takes them
        // all. Where no segment is found for the frame, the first one answers.
        if (frame >= 0.0) {
            int i = -1;
            segmentAtFrame(anim_track_eval_detail::truncFrame(frame), true, &i, nullptr);
            if (i < 0) i = 0;
            first = last = i;
        }
        for (int i = first; i <= last; ++i) {
            for (const auto& cache : segments_[static_cast<size_t>(i)]->elementCaches()) {
                Object* object = cache->object();
                // Keeps the order of first appearance: segments holding A, B and then B, C give A,
                // B, C.
                if (object != nullptr && std::find(out.begin(), out.end(), object) == out.end())
                    out.push_back(object);
            }
        }
        return out;
    }
    // Null entries are kept, so a position in the result is also a position in associatedObjects_.
    // Callers have to test each pointer.
    for (const NameHandle& handle : associatedObjects_)
        out.push_back(anim_track_eval_detail::objectOf(handle));
    return out;
}

// Poses first, so that every dirty transition sees both neighbouring poses up to date.
int AnimTrack::recompute(int index) {
    // An index within the list forces that one segment, -1 brings the whole track up to date, and
    // other values do nothing.
    const int n = segmentCount();
    const std::span<AnimTrackSegment* const> list(segments_.data(), segments_.size());
    if (index >= 0 && index < n) {
        segments_[static_cast<size_t>(index)]->setDirty(true);
        segments_[static_cast<size_t>(index)]->recompute(list, index, 1);
        return 0;
    }
    if (index != -1) return 0;
    // First pass: poses are recomputed and dirtiness spreads to the transitions on both sides.
    // With pose 0, transition 1 and a dirty pose 2, step 1 sees that pose 2 is dirty and marks
    // transition 1, and step 2 recomputes pose 2.
    for (int i = 0; i < n; ++i) {
        AnimTrackSegment* s = segments_[static_cast<size_t>(i)];
        AnimTrackSegment* next = segmentAt(i + 1);
        if (s->isTransition() == 0) {
            // The pose's dirty flag is read before its recompute, which may clear it.
            if (s->isDirty() && next != nullptr && next->isTransition() != 0) next->setDirty(true);
            s->recompute(list, i, 0);
        } else if (next != nullptr && next->isDirty() && next->isTransition() == 0) {
            s->setDirty(true);
        }
    }
    // Second pass: the transitions marked above are now computed from poses that are up to date.
    // In the example, transition 1 gets its turn here.
    for (int i = 0; i < n; ++i)
        segments_[static_cast<size_t>(i)]->recompute(list, i, 0);
    return 0;
}

// True when a segment of this track has the other track's node or one of its members as parent.
// The question has a side effect: a match marks all segments of this track dirty, so the next
// recompute() rebuilds them.
bool AnimTrack::dependsOn(const AnimTrack& other) {
    const SceneMember* otherNode = other.node();
    std::vector<Object*> otherMembers;
    other.collectMembers(otherMembers, -1.0, false);
    for (const AnimTrackSegment* segment : segments_) {
        const auto* parent = static_cast<const SceneMember*>(segment->parentNode().target());
        // Without a parent there is nothing to depend on. The test also keeps a null from matching
        // a null node or a null entry among the other's members.
        if (parent == nullptr) continue;
        const bool member =
            std::find(otherMembers.begin(), otherMembers.end(), parent) != otherMembers.end();
        if (parent == otherNode || member) {
            for (AnimTrackSegment* s : segments_)
                s->setDirty(true);
            return true;
        }
    }
    return false;
}

bool AnimTrack::hasPoseTweaks() const {
    for (const AnimTrackSegment* segment : segments_)
        if (segment->isTransition() == 0 && segment->hasTweaks()) return true;
    return false;
}

bool AnimTrack::refersTo(const Object* object, int* indexOut, double frame) const {
    // The track's own node counts as referred to but has no member index, so the result can be
    // true while the index stays -1.
    if (indexOut != nullptr) *indexOut = -1;
    if (object != nullptr && object == node()) return true;
    const int at = memberIndex(object, frame);
    if (at < 0) return false;
    if (indexOut != nullptr) *indexOut = at;
    return true;
}

int AnimTrack::memberIndex(const Object* object, double frame) const {
    // A null must not be searched for: the associated list can hold null entries, and one of them
    // would match.
    if (object == nullptr) return -1;
    std::vector<Object*> members;
    collectMembers(members, frame, false);
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i] == object) return static_cast<int>(i);
    return -1;
}

void AnimTrack::markMembersChanged() {
    // Read over the whole track, so objects that appear in just one segment are marked too.
    std::vector<Object*> members;
    collectMembers(members, -1.0, false);
    for (Object* member : members)
        if (member != nullptr) member->addDirtyBits(32);
}

bool AnimTrack::hasTweaksFor(const std::vector<Object*>& objects) const {
    std::vector<Object*> members;
    collectMembers(members, -1.0, false);
    // Differences below this count as no tweak: a translation of 0.0000005 is ignored and one of
    // 0.000002 counts. Scale is measured from 1, its neutral value, while translation and rotation
    // are measured from 0.
    constexpr double kTolerance = 1e-6;
    for (const Object* object : objects) {
        if (object == nullptr) continue;
        // The track's node is accepted beside the members, since a segment may hold an element
        // cache for it too. Objects foreign to the track are skipped.
        const bool ours =
            object == node() || std::find(members.begin(), members.end(), object) != members.end();
        if (!ours) continue;
        for (const AnimTrackSegment* segment : segments_) {
            if (segment->isTransition() != 0) continue;
            const AnimElementCache* cache =
                AnimTrackSegment::findElementCache(segment->elementCaches(), object, nullptr);
            if (cache == nullptr) continue;
            const NodeTransform& tweak = cache->tweakTransform();
            const Vector3 t = tweak.translate();
            const Vector3 r = tweak.rotate();
            const Vector3 sc = tweak.scale();
            for (int k = 0; k < 3; ++k) {
                if (std::fabs(t[k]) >= kTolerance || std::fabs(r[k]) >= kTolerance ||
                    std::fabs(sc[k] - 1.0) >= kTolerance)
                    return true;
            }
        }
    }
    return false;
}

std::vector<Light*>& AnimTrack::lightsAtFrameZero(std::vector<Light*>& out) const {
    out.clear();
    if (segments_.empty()) return out;
    AnimTrackSegment* segment = segmentAtFrame(0, true, nullptr, nullptr);
    // Where no segment is found for frame 0, the first one supplies the lights.
    if (segment == nullptr) segment = segments_[0];
    for (const auto& cache : segment->elementCaches())
        if (Light* light = cache->light()) out.push_back(light);
    return out;
}

void AnimTrack::recomputeAll(const WarpInstance& warp) {
    // The caller may pass the track's own instance, which then needs no copying onto itself. A
    // track without an instance does not get one here.
    if (warpInstance_ != nullptr && warpInstance_.get() != &warp) *warpInstance_ = warp;
    // All poses take the warp before the first transition is recomputed, because a transition
    // depends on the poses on both sides of it.
    for (AnimTrackSegment* segment : segments_)
        if (segment->isTransition() == 0) segment->setWarp(warp);
    const std::span<AnimTrackSegment* const> list(segments_.data(), segments_.size());
    for (int i = 0; i < segmentCount(); ++i)
        if (segments_[static_cast<size_t>(i)]->isTransition() != 0)
            segments_[static_cast<size_t>(i)]->recompute(list, i, 1);
}

int AnimTrack::propagateInheritance(int index) {
    // Each segment inherits from the one before it, which this loop may just have changed, so the
    // order must run forward. Index 2 starts with segment 3 taking from 2, and a negative index
    // starts with 1 taking from 0. The first refusal ends the chain.
    for (int i = index < 0 ? 1 : index + 1; i < segmentCount(); ++i) {
        if (!inheritGroupsFrom(*segments_[static_cast<size_t>(i)],
                               *segments_[static_cast<size_t>(i - 1)]))
            break;
    }
    return 0;
}

Matrix4 AnimTrack::averagePlacementAt(double frame) {
    // Moves the track to the frame for real, and nothing here puts the earlier placements back.
    // The world matrices and bounds read below depend on it.
    evaluate(frame, false, false, false, false);
    std::vector<Object*> members;
    collectMembers(members, frame, false);
    Box3 box;
    Vector3 rotate{0.0, 0.0, 0.0};
    // The sums start at the neutral scale, so the result stays 1 when no member counts. The extra
    // 1 is taken off before dividing: scales 2 and 4 give 1 + 2 + 4 = 7, then (7 - 1) / 2 = 3.
    Vector3 scale{1.0, 1.0, 1.0};
    int k = 0;
    for (Object* member : members) {
        if (member == nullptr || !member->fragmentState(false)) continue;
        DynArray<NameHandle> descendants(0, 10);
        member->collectDescendants(descendants, false);
        for (int i = 0; i < descendants.count(); ++i) {
            if (Object* d = anim_track_eval_detail::objectOf(descendants[i])) {
                Box3 b;
                d->snapBounds(b, 0);
                box.unite(b);
            }
        }
        NodeTransform world("trs", "xyz");
        world.setMatrix(member->worldMatrix());
        // A null object adds its rotation, its scale and its descendants' bounds, but no bounds of
        // its own.
        if (!isNullObject(member)) {
            Box3 b;
            member->snapBounds(b, 0);
            box.unite(b);
        }
        const Vector3 r = world.rotate();
        const Vector3 s = world.scale();
        for (int c = 0; c < 3; ++c) {
            rotate[c] += r[c];
            scale[c] += s[c];
        }
        ++k;
    }
    if (k > 0) {
        for (int c = 0; c < 3; ++c) {
            rotate[c] /= k;
            scale[c] = (scale[c] - 1.0) / k;
        }
    }
    NodeTransform acc("trs", "xyz");
    acc.setRotate(rotate.x, rotate.y, rotate.z);
    acc.setScale(scale.x, scale.y, scale.z);
    // The position is the centre of the united bounds, not the mean of the members' positions, so
    // one large member weighs more than several small ones inside it.
    const Vector3 centre = box.center();
    acc.setTranslate(centre.x, centre.y, centre.z);
    return acc.matrix();
}
