// How objects enter object tracks: new objects get tracks of their own, objects move into a
// track next to a reference object, duplicates join their source's track, and tracks of older
// projects get their nodes.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "objects/object_p.h"
#include "objects/primitive_settings.h"
#include "scene/group.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace membership_detail {

// Shared by the paths in this file that create a track, so a track made here starts under the same
// name whichever method made it.
constexpr const char* kNewTrackName = "Object Track.1";

// Narrower than isNull: a null whose nullType is 1 fails here but passes there. addObjectsToTrack
// uses this test to pick the segments an object enters and isNull to decide on dirty bits, so the
// two must stay separate. A null pointer or an object that is not an ObjectP gives false, because
// the dynamic_cast then yields null.
bool isPlainNull(const Object* o) {
    const auto* p = dynamic_cast<const ObjectP*>(o);
    return p != nullptr &&
           (p->primitiveType() == kPrimitiveNull || p->primitiveType() == kPrimitiveGroupNull) &&
           p->nullType() != 1;
}

bool isNull(const Object* o) {
    const auto* p = dynamic_cast<const ObjectP*>(o);
    return p != nullptr &&
           (p->primitiveType() == kPrimitiveNull || p->primitiveType() == kPrimitiveGroupNull);
}

// Whether one of the track's transitions orders its elements by their boxes (top to bottom ...
// outside in).
bool launchesByPlace(const AnimTrack& track) {
    // One matching transition in any segment is enough. The test is a range check on the enum
    // values, so it holds only while the launch types that go by place stay contiguous from
    // TopBottom to OutIn; a type added between them counts as one by place.
    for (const AnimTrackSegment* segment : track.segments()) {
        const auto* transition = dynamic_cast<const AnimTransition*>(segment);
        if (transition == nullptr) continue;
        const int32_t type = transition->sequence.launchType;
        if (type >= static_cast<int32_t>(LaunchType::TopBottom) &&
            type <= static_cast<int32_t>(LaunchType::OutIn))
            return true;
    }
    return false;
}

}  // namespace membership_detail

using namespace membership_detail;

// A negative trackIndex first makes a new track for the objects; after that both cases run the
// same steps. Each object gets its parent, leaves the track that held it, and receives an element
// in the track's segments next to the reference; the track's member list and row are updated once
// at the end. The result is 0 on every path, so a caller cannot tell from it whether anything was
// added.
int LumiTrackManager::addObjectsToTrack(int trackIndex, const std::vector<Object*>& objects,
                                        Object* reference, bool insertAfter, bool keepParent) {
    SceneX* scene = mainScene();
    if (scene == nullptr || objects.empty()) return 0;
    DAGNode* root = scene->root();
    // Kept because the loop moves reference on to the object just added and may clear insertAfter,
    // while insertMembers at the end needs the values the caller passed.
    Object* const firstReference = reference;
    const bool firstInsertAfter = insertAfter;
    if (trackIndex < 0) {
        if (timelineControl_ == nullptr) return 0;
        std::vector<DAGNode*> oldParents;
        // An object hanging from a member of some track is lifted to the root before newTrack
        // runs. Its old parent is noted first, at the same index as the object, so that it can be
        // given back below.
        for (Object* o : objects) {
            oldParents.push_back(o->parent());
            Object* p = asObject(o->parent());
            if (p != nullptr && trackOfObject(p) != nullptr) o->reparent(root->nameHandle());
        }
        std::vector<SceneMember*> members(objects.begin(), objects.end());
        // The new row is selected: the timeline puts the first pose on the selected row.
        AnimTrack* made =
            newTrack(kNewTrackName, members, AnimTrack::kObjectTrack, true, true, true, true, -1);
        if (made == nullptr) return 0;
        trackIndex = sceneTrackIndex(made);
        // The old parent is restored when it is not an Object, such as the root, or when the new
        // track refers to it too. Otherwise the object goes under the new track's node. For
        // example, if a parent P and its child C are both listed, C returns to P; if only C is
        // listed and P belongs to another track, C ends under the new node.
        for (size_t i = 0; i < objects.size(); ++i) {
            DAGNode* old = oldParents[i];
            Object* oldObject = asObject(old);
            const bool back = old != nullptr &&
                              (oldObject == nullptr || made->refersTo(oldObject, nullptr, -1.0));
            DAGNode* to = back ? old : made->node();
            if (to != nullptr && objects[i]->parent() != to) objects[i]->reparent(to->nameHandle());
        }
    }
    AnimTrack* track = sceneTrackAt(trackIndex);
    if (track == nullptr) return 0;
    DAGNode* node = track->node();
    // This tests the caller's reference, before the loop changes it. With keepParent and a
    // reference the objects are not released here, and the loop takes each one out of its earlier
    // track instead.
    if (!(keepParent && reference != nullptr)) {
        std::vector<NameHandle> handles;
        for (Object* o : objects)
            handles.push_back(o->nameHandle());
        releaseObjectsFromTracks(handles, 0, false);
    }
    // The fraction is dropped, so 12.7 looks up the segment at frame 12.
    const int frame = static_cast<int>(std::trunc(sceneCurrentFrame()));
    for (Object* o : objects) {
        DAGNode* parent = o->parent();
        DAGNode* chosen = node;
        // An object nested under a member of this track stays with that member rather than moving
        // up to the track's node. A parent that hangs directly from the root does not qualify, and
        // the track's node is chosen then.
        if (parent != nullptr && parent != root && parent->parent() != root &&
            asObject(parent) != nullptr && track->refersTo(asObject(parent), nullptr, -1.0))
            chosen = parent;
        DAGNode* decided = nullptr;
        if (chosen == o) {
            // The track's node itself: its parent stays, and it anchors nothing.
            reference = nullptr;
            insertAfter = false;
        } else {
            if (keepParent && reference != nullptr) {
                // The object's own parent wins here, unless it is missing, is the root, or sits
                // directly under the root; in those cases the chosen node is used. As reference is
                // set after each object, this branch can apply from the second object on even when
                // the caller passed no reference.
                decided = parent == root || parent == nullptr ? chosen : parent;
                if (decided != nullptr && decided->parent() == root) decided = chosen;
            } else if (reference != nullptr && asObject(reference->parent()) != nullptr) {
                decided = reference->parent();
            } else {
                decided = chosen;
            }
            if (decided != nullptr && o->parent() != decided) o->setParentByName(decided->name());
        }
        // The track that had it loses it and is recomputed. The recompute evaluates that track,
        // which hangs its members under its node: the listed objects go back where they were.
        if (LumiTrackControl* had = trackRowOfObject(o, nullptr)) {
            // The parents are noted after this object got its new one, so putting them back
            // preserves that choice as well as the parents of objects not yet reached.
            std::vector<DAGNode*> noted;
            noted.reserve(objects.size());
            for (Object* listed : objects)
                noted.push_back(listed->parent());
            had->track()->removeObjects({o});
            recomputeTracks(had);
            for (size_t i = 0; i < objects.size(); ++i)
                if (noted[i] != nullptr && objects[i]->parent() != noted[i])
                    objects[i]->setParentByName(noted[i]->name());
        }
        if (!isNull(o) && !o->hasFlag(ObjectFlags::isFragment)) o->addDirtyBits(0x40);
        // While this stays null the object enters every segment. A plain null on a per-segment
        // track enters just the one at the current frame, but if no segment is found there it
        // falls back to all of them.
        AnimTrackSegment* only = nullptr;
        if (isPlainNull(o) && track->animType() == AnimTrack::kPerSegment)
            only = track->segmentAtFrame(frame, true, nullptr, nullptr);
        for (AnimTrackSegment* s : track->segments()) {
            if (only != nullptr && s != only) continue;
            const auto& caches = s->elementCaches();
            Object* anchor = nullptr;
            SceneMember* elementParent = decided;
            // Anchor and element parent are worked out per segment, because the reference may have
            // an element in one segment and none in another.
            if (AnimElementCache* r = reference != nullptr ? AnimTrackSegment::findElementCache(
                                                                 caches, reference, nullptr)
                                                           : nullptr) {
                anchor = reference;
                // The track's own node is where a direct member's element hangs: the reference's
                // parent would pull an object beside a letter into that letter's text group.
                bool parentIsElement = elementParent != nullptr && elementParent == node;
                for (const auto& c : caches)
                    parentIsElement = parentIsElement || c->object() == elementParent;
                if (!parentIsElement) elementParent = r->parentMember();
            } else if (!insertAfter && !caches.empty() && caches[0]->object() != nullptr) {
                anchor = caches[0]->object();
                elementParent = caches[0]->parentMember();
            } else {
                // No anchor is left here, so the first element's object, if there is one, becomes
                // the parent in place of the decided node.
                elementParent = caches.empty() ? nullptr : caches[0]->object();
            }
            // A negative or out-of-range index leaves no element to hang, so the parent is set
            // only after the bounds check.
            const int at = s->addElementCacheFor(o, anchor, insertAfter, false);
            if (elementParent != nullptr && at >= 0 && at < static_cast<int>(caches.size()))
                caches[static_cast<size_t>(at)]->setParent(elementParent);
        }
        // Each object becomes the anchor for the next, which keeps the given order: with
        // insertAfter true and reference r, the objects a, b and c are anchored on r, a and b in
        // turn.
        reference = o;
    }
    track->insertMembers(objects, firstReference, firstInsertAfter);
    if (LumiTrackControl* row = rowOfTrack(track)) {
        row->rebuildBars();
        row->setSelected(true);
    }
    return 0;
}

// Takes the objects from firstIndex to the end of the list, so with five objects and firstIndex 3
// it handles those at 3 and 4. They share one track, or get one each with onePerObject. An index
// outside the list does nothing.
int LumiTrackManager::ensureObjectTrack(int firstIndex, int option, bool onePerObject) {
    (void)option;
    SceneX* scene = mainScene();
    if (scene == nullptr || firstIndex < 0 || firstIndex >= scene->objectCount()) return 0;
    std::vector<SceneMember*> objects;
    // The members are copied before any track is made, so the loop does not depend on the scene's
    // list staying unchanged while newTrack runs.
    const auto& list = scene->memberList(SceneX::kObjectList);
    for (int i = firstIndex; i < list.count(); ++i)
        objects.push_back(list[i]);
    auto make = [this](std::vector<SceneMember*> members) {
        AnimTrack* t =
            newTrack(kNewTrackName, members, AnimTrack::kObjectTrack, true, true, true, true, -1);
        if (t != nullptr) recomputeTracks(rowOfTrack(t));
    };
    if (onePerObject) {
        for (SceneMember* o : objects)
            make({o});
    } else {
        make(objects);
    }
    // Runs once after all tracks exist, rather than after each one.
    updateAnimation(sceneCurrentFrame(), true, 0, true);
    return 0;
}

// Gathers the objects that carry the selectionOwner flag and belong to no track, and puts them all
// into a single new track. With none found, no empty track is made.
int LumiTrackManager::trackUntrackedObjects() {
    SceneX* scene = mainScene();
    if (scene == nullptr) return 0;
    std::vector<SceneMember*> untracked;
    for (SceneMember* m : scene->memberList(SceneX::kObjectList)) {
        Object* o = asObject(m);
        if (o != nullptr && o->hasFlag(ObjectFlags::selectionOwner) && trackOfObject(o) == nullptr)
            untracked.push_back(o);
    }
    if (!untracked.empty())
        newTrack(kNewTrackName, untracked, AnimTrack::kObjectTrack, true, false, true, true, -1);
    return 0;
}

// An object without a track row is left alone and gives 0; otherwise the result is that of the
// recompute.
int LumiTrackManager::extendTrackOfObject(Object* object) {
    LumiTrackControl* row = trackRowOfObject(object, nullptr);
    if (row == nullptr) return 0;
    row->track()->addObjectAtFrame(object, sceneCurrentFrame(), false);
    return recomputeTracks(row);
}

// The target track comes from trackIndex, not from the source; the source's index only helps
// decide whether the duplicate is placed beside a reference.
int LumiTrackManager::addDuplicateToTrack(Object* duplicate, int sourceIndex, int trackIndex,
                                          int afterIndex, bool insertAfter) {
    SceneX* scene = mainScene();
    if (scene == nullptr || duplicate == nullptr) return 0;
    const auto& list = scene->memberList(SceneX::kObjectList);
    auto at = [&list](int i) { return i >= 0 && i < list.count() ? asObject(list[i]) : nullptr; };
    Object* source = at(sourceIndex);
    Object* after = at(afterIndex);
    // An afterIndex that names no object falls back to the last one in the list, and insertAfter
    // is forced on. With four objects and afterIndex 9, the reference is the object at 3.
    if (after == nullptr && list.count() > 0) {
        after = asObject(list[list.count() - 1]);
        insertAfter = true;
    }
    // With neither a source nor a position asked for, the fallback found above is ignored and the
    // duplicate is added without a reference.
    if (source == nullptr && afterIndex < 0)
        return addObjectsToTrack(trackIndex, {duplicate}, nullptr, true, false);
    return addObjectsToTrack(trackIndex, {duplicate}, after, insertAfter, false);
}

// Works in two steps per track: a track without a node gets a null object as its node, then
// elements that hang from nothing or from the root are hung under the node. The second step also
// runs for tracks that already had a node. Running it again changes nothing for elements already
// hung, since their parent is then the node.
int LumiTrackManager::giveTracksNodes() {
    SceneX* scene = mainScene();
    if (scene == nullptr) return 0;
    const std::vector<AnimTrack*> tracks = sceneTracks();
    // k also serves as the track index passed to addObjectsToTrack, so the order of sceneTracks
    // must match the one sceneTrackAt uses.
    for (size_t k = 0; k < tracks.size(); ++k) {
        AnimTrack* track = tracks[k];
        if (track->node() == nullptr) {
            std::vector<Object*> members;
            track->collectMembers(members, sceneCurrentFrame(), false);
            Object* first = members.empty() ? nullptr : members.front();
            // Read before the rename: the null takes over the plain name and the track keeps it
            // with the suffix added.
            const std::string oldName = track->name();
            track->setName((oldName + AnimTrack::kTrackNameSuffix).c_str());
            ObjectP* null = ObjectP::createNullObject(scene, oldName.c_str(), 0);
            if (null == nullptr) continue;
            // In these track states 0 stands for on: 0 makes the null visible, soloed or locked. A
            // solo state of 2 sets the ghost flag instead.
            null->setVisible(track->visState() == 0);
            null->setSolo(track->soloState() == 0);
            null->setSoloGhost(track->soloState() == 2);
            null->setLocked(track->lockState() == 0);
            // Just before the first member in the object list, else at the front.
            if (Object* detached = scene->detachObject(null->name())) {
                const auto& list = scene->memberList(SceneX::kObjectList);
                int position = 0;
                for (int i = 0; i < list.count(); ++i)
                    if (list[i] == first) position = i;
                scene->insertObject(detached, position - 1);
            }
            // Must come before addObjectsToTrack, which reads the track's node. Finding that the
            // object is that node, it leaves its parent alone, drops the reference and puts its
            // element ahead of the first one in each segment it enters.
            track->setTrackNode(null->nameHandle());
            null->setOpenHierarchy(true);
            addObjectsToTrack(static_cast<int>(k), {null}, first, false, true);
        }
        DAGNode* node = track->node();
        for (AnimTrackSegment* s : track->segments()) {
            for (const auto& c : s->elementCaches()) {
                Object* o = c->object();
                SceneMember* parent = c->parentMember();
                if (o == nullptr || o == node || node == nullptr) continue;
                // Elements hung from another member, such as a nested object, keep that parent.
                if (parent != nullptr && parent != scene->root()) continue;
                o->reparent(node->nameHandle());
                c->setParent(node);
            }
        }
    }
    return 0;
}

// Handles the changed objects in two groups. Those with fragments have them rebuilt and their
// tracks recomputed; the others matter only to tracks whose launch order goes by place. The
// timeline selection is captured before and restored after, so new exits must lie outside that
// pair.
int LumiTrackManager::recomputeTracksOfObjects(const std::vector<Object*>& objects) {
    captureTimelineSelection();
    // Bit 64: the change the object commands leave for this pass.
    for (Object* object : objects)
        if (object != nullptr) object->clearChangeBits(64);
    struct Fragmented {
        AnimTrack* track;
        std::vector<Object*> objects;
    };
    // Grouping by track means one rebuild and one recompute per track: three such objects on two
    // tracks cause two recomputes, not three.
    std::vector<Fragmented> byTrack;
    for (Object* object : objects) {
        if (object == nullptr || !object->hasFlag(ObjectFlags::hasFragments)) continue;
        AnimTrack* track = trackOfObject(object);
        if (track == nullptr) continue;
        auto it = std::find_if(byTrack.begin(), byTrack.end(),
                               [track](const Fragmented& f) { return f.track == track; });
        if (it == byTrack.end()) {
            byTrack.push_back({track, {}});
            // The iterator is taken anew because push_back may have moved the vector's storage.
            it = byTrack.end() - 1;
        }
        it->objects.push_back(object);
    }
    for (const Fragmented& f : byTrack) {
        if (TimelineObjectEditor* editor = timelineObjectEditor())
            editor->rebuildFragments(f.objects);
        // The row is looked up after the rebuild. The first object stands for the whole group, and
        // a group is never empty because it is created together with its first entry.
        recomputeTracks(trackRowOfObject(f.objects.front(), nullptr));
    }
    // A launch order by place follows the shapes: a track whose transition orders its elements
    // by place works that order out again now when it animates a changed object, as reading the
    // project, Undo and Redo do, so that the order saved is the one they give. Each track's
    // members are gathered once.
    std::unordered_set<const Object*> changed;
    for (Object* object : objects) {
        if (object == nullptr || object->hasFlag(ObjectFlags::hasFragments)) continue;
        // The set holds what selectionTarget returns, not the object itself, so the membership
        // test below compares against those targets.
        if (const Object* target = asObject(selectionTarget(object))) changed.insert(target);
    }
    for (AnimTrack* track : sceneTracks()) {
        if (changed.empty()) break;
        if (track == nullptr || !membership_detail::launchesByPlace(*track)) continue;
        std::vector<Object*> members;
        track->collectMembers(members, -1.0, false);
        // The track's node is tested on its own as well as the gathered members, so a change to
        // the node alone is enough.
        const bool animatesChanged =
            changed.count(asObject(track->node())) != 0 ||
            std::any_of(members.begin(), members.end(),
                        [&changed](const Object* m) { return changed.count(m) != 0; });
        if (!animatesChanged) continue;
        if (LumiTrackControl* row = rowOfTrack(track)) recomputeTracks(row);
    }
    restoreTimelineSelection();
    return 0;
}

// Turns the groups into members of object tracks and deletes them, in set mode only. Groups 0 and
// 1 feed the tracks with the same index; groups from 2 up have their children moved to the root,
// and the objects among them are kept for group 0.
void LumiTrackManager::convertSetGroups() {
    SceneX* scene = mainScene();
    if (!setMode_ || scene == nullptr || scene->root() == nullptr) return;
    Root* root = scene->root();
    // Nodes of tracks are sets themselves, never loose objects to gather into another set.
    std::unordered_set<const DAGNode*> trackNodes;
    for (AnimTrack* track : sceneTracks())
        if (track != nullptr && track->node() != nullptr) trackNodes.insert(track->node());
    // Returns a copy, because reparenting changes the child list that would otherwise be walked.
    auto childrenOf = [](DAGNode* node) {
        std::vector<DAGNode*> out;
        for (int i = 0; i < node->childCount(false); ++i)
            if (DAGNode* c = node->child(i)) out.push_back(c);
        return out;
    };
    std::vector<Object*> leftovers;
    // Counting down means leftovers is complete when group 0 is reached, and deleting a group does
    // not shift the indices still to visit.
    for (int g = scene->groupCount() - 1; g >= 0; --g) {
        Group* group = scene->group(g);
        if (group == nullptr) continue;
        group->localTransform() = NodeTransform("trs", "xyz");
        if (g >= 2) {
            for (DAGNode* child : childrenOf(group)) {
                child->reparent(root->nameHandle());
                if (Object* o = asObject(child)) leftovers.push_back(o);
            }
            deleteSceneMember(group);
            continue;
        }
        std::vector<Object*> list;
        for (DAGNode* child : childrenOf(group))
            if (Object* o = asObject(child)) list.push_back(o);
        if (g == 0) list.insert(list.end(), leftovers.begin(), leftovers.end());
        AnimTrack* track = sceneTrackAt(g);
        DAGNode* node = track != nullptr ? track->node() : nullptr;
        if (node != nullptr) {
            // Objects already in the list are skipped when the root's children are gathered. This
            // matters for group 0, whose leftovers were hung from the root earlier and would
            // otherwise be added twice.
            std::unordered_set<const Object*> listed(list.begin(), list.end());
            for (DAGNode* child : childrenOf(root)) {
                Object* o = asObject(child);
                if (o != nullptr && !listed.count(o) && !trackNodes.count(o)) list.push_back(o);
            }
            // The node must not become its own parent, so it is left out of the move.
            for (Object* o : list)
                if (o != node) o->reparent(node->nameHandle());
        }
        if (!list.empty()) addObjectsToTrack(g, list, nullptr, true, true);
        deleteSceneMember(group);
    }
}
