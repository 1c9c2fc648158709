// Track bookkeeping for the object commands, undo and project set-up: the tracks and their nodes
// as one list, objects taken out of every track, rows cleared with the selection kept, and the
// placements of characters and fragments written into every pose.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "anim/anim_group.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "objects/object_p.h"
#include "scene/group.h"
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

void LumiTrackManager::dropMembers(const std::vector<NameHandle>& handles) {
    std::vector<Object*> objects;
    for (const NameHandle& handle : handles)
        if (Object* object = asObject(static_cast<SceneMember*>(handle.target())))
            objects.push_back(object);
    if (objects.empty()) return;
    // Their records in the poses go too: a record left behind took the next member of the same
    // name (a paste of the deleted one) as its own, with the deleted one's parent.
    for (AnimTrack* track : sceneTracks())
        track->removeObjects(objects);
}

bool LumiTrackManager::removeOrphanTracks(bool ask) {
    // In set mode every track is a set's and stays; nothing else keeps tracks apart from it.
    (void)ask;
    return false;
}

bool LumiTrackManager::confirmTrackRemovals(int excludedRow, const std::vector<NameHandle>& objects,
                                            bool ask) {
    if (timelineControl_ == nullptr || setMode_ || !ask || objects.empty()) return true;
    std::unordered_set<const DAGNode*> doomed;
    for (const NameHandle& handle : objects)
        if (auto* node = dynamic_cast<DAGNode*>(static_cast<SceneMember*>(handle.target())))
            doomed.insert(node);
    // A member goes with a deleted ancestor; each ancestor walk stops at the first answer.
    std::unordered_map<const DAGNode*, bool> goes;
    auto isDoomed = [&](const DAGNode* node) {
        std::vector<const DAGNode*> walked;
        bool answer = false;
        for (const DAGNode* up = node; up != nullptr; up = up->parent()) {
            if (doomed.count(up) != 0) {
                answer = true;
                break;
            }
            if (auto known = goes.find(up); known != goes.end()) {
                answer = known->second;
                break;
            }
            walked.push_back(up);
        }
        for (const DAGNode* n : walked)
            goes.emplace(n, answer);
        return answer;
    };
    static const char* const kButtons[] = {"Yes", "No"};
    for (int i = 0; i < timelineControl_->rowCount(); ++i) {
        if (i == excludedRow) continue;
        AnimTrack* track = timelineControl_->row(i)->track();
        if (track == nullptr || track->trackType() != AnimTrack::kObjectTrack) continue;
        std::vector<Object*> members;
        track->collectMembers(members, -1.0, false);
        // The track's own node is not one of the objects it animates for the user.
        const SceneMember* node = track->node();
        bool emptied = false;
        for (Object* member : members) {
            if (member == nullptr || member == node) continue;
            emptied = isDoomed(member);
            if (!emptied) break;
        }
        if (!emptied) continue;
        const std::string question = "\rThis operation will remove the track:\r'" +
                                     std::string(node != nullptr ? node->name() : track->name()) +
                                     "'\r\rContinue?";
        if (askTimelineQuestion(question.c_str(), kButtons, 2) != 0) return false;
    }
    return true;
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
    // The rows can lag behind the scene (a track made since the last rebuild has none): the
    // scene's own track list says what to delete.
    if (timelineControl_ != nullptr) timelineControl_->clearRows();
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

// --- older projects: element groups become nulls ---

namespace {

// "Updated " and the group's name, the name cut (on a character boundary) to the name limit.
std::string updatedName(const char* groupName) {
    std::string name = std::string("Updated ") + (groupName != nullptr ? groupName : "");
    const size_t limit = static_cast<size_t>(SceneMember::kMaxName);
    if (name.size() > limit) {
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name;
}

int objectListIndex(SceneX& scene, const SceneMember* member) {
    const auto& list = scene.memberList(SceneX::kObjectList);
    for (int i = 0; i < list.count(); ++i)
        if (list[i] == member) return i;
    return -1;
}

// Whether the segment's elements are laid out as the previous segment's: the same count and
// parent links, compared up to the first previous element without one.
bool sameElementLayout(const AnimTrackSegment& previous, const AnimTrackSegment& segment) {
    const auto& before = previous.elementCaches();
    const auto& now = segment.elementCaches();
    if (before.size() != now.size()) return false;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i]->parentHandle().isEmpty()) break;
        if (!(before[i]->parentHandle() == now[i]->parentHandle())) return false;
    }
    return true;
}

}  // namespace

int LumiTrackManager::convertElementGroups() {
    SceneX* scene = mainScene();
    if (scene == nullptr) return 0;
    for (AnimTrack* track : sceneTracks()) {
        if (track->trackType() != AnimTrack::kObjectTrack) continue;
        const std::vector<AnimTrackSegment*> segments = track->segments();
        for (size_t si = 0; si < segments.size(); ++si) {
            AnimTrackSegment& s = *segments[si];
            for (size_t ci = 0; ci < s.elementCaches().size(); ++ci) {
                AnimElementCache& cache = *s.elementCaches()[ci];
                Group* group = cache.group();
                AnimGroup* record =
                    group != nullptr ? AnimTrackSegment::findGroupByNode(s.groups(), group, nullptr)
                                     : nullptr;
                if (record == nullptr) continue;
                const std::string name = updatedName(group->name());
                Object* null = scene->findObject(name.c_str());
                if (null == nullptr) null = ObjectP::createNullObject(scene, name.c_str(), 0);
                if (null == nullptr) continue;
                DynArray<Object*> members;
                record->members(members);
                Object* first = members.count() > 0 ? members[0] : nullptr;
                // The null stands in the object list just below the group's first member.
                if (first != nullptr && first != null) {
                    Object* detached = scene->detachObject(null->name());
                    if (detached != nullptr)
                        scene->insertObject(detached, objectListIndex(*scene, first) + 1);
                }
                cache.setParent(null);
                cache.setGroup(nullptr);
                cache.setGroupType(record->groupType() == 1 ? 1 : 2);
                track->insertMembers({null}, first, true);
                for (int k = 0; k < members.count(); ++k) {
                    Object* member = members[k];
                    if (member == nullptr || member == null) continue;
                    AnimElementCache* own =
                        AnimTrackSegment::findElementCache(s.elementCaches(), member, nullptr);
                    if (own == nullptr) continue;
                    own->setParent(null);
                    member->setParentByName(null->name());
                }
            }
            s.groups().clear();
            if (track->animType() == AnimTrack::kPerTrack && si > 0 &&
                !sameElementLayout(*segments[si - 1], s)) {
                track->setAnimType(AnimTrack::kPerSegment);
                break;
            }
        }
    }
    return 0;
}
