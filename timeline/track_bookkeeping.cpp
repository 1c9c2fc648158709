// Track bookkeeping for the object commands, undo and project set-up: the tracks and their nodes
// as one list, objects taken out of every track, rows cleared with the selection kept, and the
// placements of characters and fragments written into every pose.
#include <string>
#include <unordered_set>
#include <vector>

#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace {

// Appends the node's descendants depth first, each once.
void appendDescendants(DAGNode& node, std::vector<Object*>& out,
                       std::unordered_set<const Object*>& listed) {
    for (int i = 0; i < node.childCount(false); ++i) {
        DAGNode* child = node.child(i);
        if (child == nullptr) continue;
        if (Object* o = asObject(child); o != nullptr && listed.insert(o).second) out.push_back(o);
        appendDescendants(*child, out, listed);
    }
}

bool isFragmentOf(const DAGNode* child, const Object& object) {
    const Object* o = asObject(const_cast<DAGNode*>(child));
    return o != nullptr && o->hasFlag(ObjectFlags::isFragment) && child->parent() == &object;
}

}  // namespace

void LumiTrackManager::collectTracksAndNodes(std::vector<SceneMember*>& out, bool withNodes) const {
    const std::vector<AnimTrack*> tracks = sceneTracks();
    out.insert(out.end(), tracks.begin(), tracks.end());
    if (!withNodes) return;
    for (AnimTrack* track : tracks)
        if (SceneMember* node = track->node()) out.push_back(node);
}

int LumiTrackManager::releaseObjectsFromTracks(const std::vector<NameHandle>& handles, int,
                                               bool reparent) {
    SceneX* scene = mainScene();
    if (scene == nullptr) return 0;
    DAGNode* root = scene->root();
    std::vector<Object*> released;
    std::unordered_set<const Object*> listed;
    for (const NameHandle& handle : handles) {
        auto* member = static_cast<SceneMember*>(handle.target());
        if (member == nullptr || isLightMember(member)) continue;
        Object* object = asObject(member);
        if (object == nullptr) continue;
        if (object->parent() == root) {
            // A top-level object is its set's member and stays; what hangs below it goes.
            appendDescendants(*object, released, listed);
            continue;
        }
        if (object->hasFlag(ObjectFlags::hasFragments)) {
            for (int i = 0; i < object->childCount(false); ++i) {
                DAGNode* child = object->child(i);
                if (child != nullptr && isFragmentOf(child, *object) &&
                    listed.insert(asObject(child)).second)
                    released.push_back(asObject(child));
            }
        }
        if (listed.insert(object).second) released.push_back(object);
    }
    for (AnimTrack* track : sceneTracks())
        track->removeObjects(released);
    if (reparent && root != nullptr) {
        for (auto it = released.rbegin(); it != released.rend(); ++it) {
            Object* object = *it;
            DAGNode* parent = object->parent();
            Object* parentObject = asObject(parent);
            if (parent != nullptr && parent != root && parentObject != nullptr &&
                parentObject->isTopLevel())
                object->reparent(root->nameHandle());
        }
    }
    return 0;
}

bool LumiTrackManager::removeOrphanTracks(bool ask) {
    // In set mode every track is a set's and stays; nothing else keeps tracks apart from it.
    (void)ask;
    return false;
}

int LumiTrackManager::removeUnusedElementGroups() {
    for (AnimTrack* track : sceneTracks())
        track->removeUnusedElementGroups();
    return 0;
}

void LumiTrackManager::clearTimelineRows(bool deleteTracks) {
    SceneX* scene = mainScene();
    auto deleteTrackAndNode = [scene](AnimTrack* track) {
        if (SceneMember* node = track->node(); node != nullptr && node->typeId() != kMemberRoot)
            deleteSceneMember(node);
        // Deleting the node may have taken the track with it.
        if (scene == nullptr) return;
        for (SceneMember* listed : scene->memberList(SceneX::kAnimTrackList)) {
            if (listed == track) {
                delete track;
                return;
            }
        }
    };
    if (timelineControl_ != nullptr) {
        std::vector<AnimTrack*> tracks;
        for (int i = 0; i < timelineControl_->rowCount(); ++i)
            if (AnimTrack* t = timelineControl_->row(i)->track()) tracks.push_back(t);
        timelineControl_->clearRows();
        if (deleteTracks)
            for (AnimTrack* t : tracks)
                deleteTrackAndNode(t);
        return;
    }
    if (!deleteTracks) return;
    std::vector<AnimTrack*> tracks = sceneTracks();
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
        deleteTrackAndNode(*it);
}

void LumiTrackManager::clearTimelineRowsKeepingSelection(bool withTracks) {
    SceneX* scene = mainScene();
    std::vector<std::string> names;
    if (scene != nullptr) {
        for (int i = 0; i < scene->selectionCount(); ++i)
            if (SceneMember* m = scene->selected(i); m != nullptr && m->name() != nullptr)
                names.emplace_back(m->name());
        scene->clearSelection(false);
    }
    clearTimelineRows(withTracks);
    if (scene == nullptr) return;
    // Members deleted with their tracks are not found and stay out of the selection.
    for (const std::string& name : names)
        if (SceneMember* m = scene->findMember(name.c_str()))
            scene->addToSelection(m, false, true, true);
}

// --- placements of characters and fragments ---

int LumiTrackManager::applyPlacementToAllPoses(Object* object, const NodeTransform& transform,
                                               bool asStart, bool markGroup, bool asTweak,
                                               bool resetTweak) {
    if (object == nullptr) return 0;
    for (AnimTrack* track : sceneTracks())
        for (AnimTrackSegment* s : track->segments())
            if (auto* pose = dynamic_cast<AnimPose*>(s))
                pose->setElementTransform(object, transform, asStart, markGroup, asTweak,
                                          resetTweak);
    return 0;
}

void LumiTrackManager::syncFragmentPlacements(Object* object, bool fromFragments) {
    AnimTrack* track = object != nullptr ? trackOfObject(object) : nullptr;
    if (track == nullptr) return;
    std::vector<Object*> fragments;
    for (int i = 0; i < object->childCount(false); ++i)
        if (DAGNode* child = object->child(i); child != nullptr && isFragmentOf(child, *object))
            fragments.push_back(asObject(child));
    for (AnimTrackSegment* s : track->segments()) {
        if (s->isTransition() != 0) continue;
        const auto& caches = s->elementCaches();
        AnimElementCache* own = AnimTrackSegment::findElementCache(caches, object, nullptr);
        if (own == nullptr) continue;
        if (fromFragments) {
            if (fragments.empty()) continue;
            Object* first = asObject(object->child(0));
            if (AnimElementCache* c =
                    first != nullptr ? AnimTrackSegment::findElementCache(caches, first, nullptr)
                                     : nullptr)
                own->setTweak(c->tweakTransform());
            continue;
        }
        if (object->childCount(false) == 0) continue;
        const NodeTransform placed = own->applyTweak(own->startTransform());
        const Matrix4 m = placed.matrix();
        for (Object* fragment : fragments) {
            AnimElementCache* c = AnimTrackSegment::findElementCache(caches, fragment, nullptr);
            if (c == nullptr) continue;
            // The fragment turns about its own pivot, carried where the object's placement
            // takes that point.
            const Vector3 o = c->startTransform().origin();
            NodeTransform t = placed;
            const Vector3 moved = Matrix4::transformPoint(m, o) - o;
            t.setOrigin(o.x, o.y, o.z);
            t.setTranslate(moved.x, moved.y, moved.z);
            c->setStartTransform(t);
        }
    }
}

void LumiTrackManager::syncFragmentPlacementsOf(const std::vector<Object*>& objects,
                                                bool fromFragments) {
    for (Object* o : objects)
        if (o != nullptr && o->hasFlag(ObjectFlags::hasFragments) &&
            o->hasFlag(ObjectFlags::fragmentsShown))
            syncFragmentPlacements(o, fromFragments);
}
