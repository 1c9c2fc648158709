/*
 * Rewrites a segment's element list and group list so that text characters or chosen scene members
 * move together. For text, regroupTextElements runs groupTextElements over the segments in order:
 * the first pass creates the group nulls, and later passes reuse them. For other members,
 * makeGroup builds a group, inheritGroupsFrom carries groups over from the preceding segment and
 * removeUnusedGroups deletes those that have emptied. A group made here normally appears twice in
 * a segment, as an AnimGroup and as an element for the same node, so edits keep the two lists in
 * step. Placements are worked out on the live scene nodes and then stored as the elements' start
 * transforms.
 */
#include "anim/text_element_groups.h"

#include <algorithm>
#include <cstring>

#include "anim/anim_group.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/system_utils.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "scene/camera.h"
#include "scene/group.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"
#include "text/text_block.h"

namespace text_element_groups_detail {

using CacheList = std::vector<std::unique_ptr<AnimElementCache>>;

// These values are compared with what animateBy() returns. textGroupNullName switches on the same
// numbers as literals, so a new or renumbered level has to be changed in both places and in
// nextTextGroup.
constexpr int kLevelBlock = 1;
constexpr int kLevelParagraph = 2;
constexpr int kLevelLine = 3;
constexpr int kLevelWord = 4;

// An index past the end appends: 7 in a list of three elements inserts at 3. inheritGroupsFrom
// depends on this, because it passes an index from another segment's list, which may be the longer
// one.
void insertAt(CacheList& list, size_t i, std::unique_ptr<AnimElementCache> cache) {
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(i, list.size())),
                std::move(cache));
}

// Looks the element up by address because earlier erasures shift indexes. The list owns its
// elements, so the pointer passed in dangles once this has found it.
void eraseCache(CacheList& list, const AnimElementCache* cache) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == cache) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Whether the element stands for a node at all; elements without one share an identity
// transform that must not be written to.
bool hasNode(const AnimElementCache& cache) {
    return cache.object() != nullptr || cache.camera() != nullptr || cache.light() != nullptr ||
           cache.group() != nullptr;
}

// Writes to the live scene node, whereas startFromNode goes the other way and stores the node's
// present placement in the element. Callers use the pair around a change: nodes go to the
// segment's start pose, the change is made, and the result is read back.
void placeAtStartTransform(AnimElementCache& cache) {
    if (hasNode(cache)) cache.nodeTransform() = cache.startTransform();
}

void startFromNode(AnimElementCache& cache) {
    if (hasNode(cache)) cache.setStartTransform(cache.nodeTransform());
}

// The walk begins at the member itself, so a member that is the target counts. A null member, or
// one that is not a DAGNode, gives false.
bool leadsUpTo(const SceneMember* member, const DAGNode* target) {
    for (auto* node = dynamic_cast<const DAGNode*>(member); node != nullptr;
         node = node->parent()) {
        if (node == target) return true;
    }
    return false;
}

// Does nothing without a scene or root, or when the node already hangs directly under the root.
void putUnderRoot(SceneX* scene, DAGNode* node) {
    Root* root = scene != nullptr ? scene->root() : nullptr;
    if (root != nullptr && node->parent() != root) node->setParentByName(root->name());
}

DynArray<Object*> toDynArray(const std::vector<Object*>& objects) {
    DynArray<Object*> out(static_cast<int>(objects.size()), 10);
    for (Object* object : objects)
        out.append(object);
    return out;
}

std::vector<Object*> membersOf(const AnimGroup& group) {
    DynArray<Object*> list;
    group.members(list);
    std::vector<Object*> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list[i]);
    return out;
}

bool isPose(const AnimTrackSegment& segment) {
    return segment.isTransition() == 0;
}

// Some member of the preceding segment's group is an inherited element of this segment that no
// group of this segment holds.
bool hasUngroupedInheritedMember(const AnimTrackSegment& segment, const AnimGroup& group) {
    for (Object* member : membersOf(group)) {
        if (member == nullptr) continue;
        const AnimElementCache* cache =
            AnimTrackSegment::findElementCache(segment.elementCaches(), member, nullptr);
        if (cache == nullptr || !cache->isInherited()) continue;
        if (AnimTrackSegment::findGroupContaining(segment.groups(), member, nullptr) == nullptr)
            return true;
    }
    return false;
}

// Objects, lights and cameras are placed; other members (group nodes) have no pivot of their own.
DAGNode* placedNode(SceneMember* member) {
    if (auto* object = dynamic_cast<Object*>(member)) return object;
    if (auto* light = dynamic_cast<Light*>(member)) return light;
    if (auto* camera = dynamic_cast<Camera*>(member)) return camera;
    return nullptr;
}

// The pivot is stored in the node's local space, so the node's own world matrix carries it into
// the world.
Vector3 worldOrigin(DAGNode* node) {
    return Matrix4::transformPoint(node->worldMatrix(), node->localTransform().origin());
}

// The group whose node is `node` is dropped from the segment with the element standing for it.
void dropGroupOn(AnimTrackSegment& segment, const Group* node) {
    if (node == nullptr) return;
    // The two lists are searched separately, since a group can exist without an element and the
    // reverse. The node is not deleted here; removeUnusedGroups goes on using it after this call.
    int index = -1;
    if (AnimTrackSegment::findGroupByNode(segment.groups(), node, &index) != nullptr)
        segment.groups().erase(segment.groups().begin() + index);
    int at = -1;
    if (AnimTrackSegment::findElementCacheByGroup(segment.elementCaches(), node, &at) != nullptr)
        segment.elementCaches().erase(segment.elementCaches().begin() + at);
}

}  // namespace text_element_groups_detail

// --- text grouping ---

const char* textGroupNullName(int level) {
    switch (level) {
        case 1:
            return "Block Group";
        case 2:
            return "Paragraph Group";
        case 3:
            return "Line Group";
        case 4:
            return "Word Group";
        default:
            return nullptr;
    }
}

// The vector is both the cursor and the result: an empty one asks for the first group, and the
// last group passed back in asks for the next. Callers must therefore leave it unchanged between
// calls. At block level the first call returns all characters and the second clears the vector and
// returns false.
bool nextTextGroup(const TextBlock& block, int level, std::vector<ObjectX*>& group) {
    using namespace text_element_groups_detail;
    switch (level) {
        case kLevelBlock: {
            // The one group holds every character, so nothing follows it.
            const bool first = group.empty();
            group.clear();
            if (!first) return false;
            collectCharObjects(block, group);
            return !group.empty();
        }
        case kLevelParagraph:
            return nextParagraphGroup(block, group);
        case kLevelLine:
            return nextLineGroup(block, group);
        case kLevelWord:
            return nextWordGroup(block, group);
        default:
            group.clear();
            return false;
    }
}

// The first segment's call fills createdElements with copies of the new group elements, and calls
// for later segments read them back by position. The calls must therefore share the same vectors
// and start with firstSegment true. Nulls that drop out are only collected in replacedNulls;
// deleting them is left to the caller.
void groupTextElements(AnimTrackSegment& segment, Object* textNull,
                       std::vector<std::unique_ptr<AnimElementCache>>& createdElements,
                       std::vector<Object*>& replacedNulls, bool firstSegment) {
    using namespace text_element_groups_detail;
    if (textNull == nullptr || !isTextBlockNull(textNull)) return;
    TextBlock* block = textBlockOfObject(textNull);
    if (block == nullptr) return;
    if (firstSegment) createdElements.clear();
    // Group nulls are centred on where the characters stand when the segment starts.
    segment.evaluate(static_cast<double>(segment.startFrame()), true, false);
    const int level = block->animateBy();
    CacheList& list = segment.elementCaches();
    int nullIndex = -1;
    if (AnimTrackSegment::findElementCache(list, textNull, &nullIndex) == nullptr) return;

    // Dissolve the previous groups: their members go back under the text's null.
    std::vector<AnimElementCache*> visited;
    // Relies on the list order: the elements belonging to the text come straight after its null's
    // element. The scan ends at the first element whose parent does not lead up to that null, so
    // elements further on are not touched.
    for (size_t i = static_cast<size_t>(nullIndex) + 1; i < list.size(); ++i) {
        AnimElementCache& cache = *list[i];
        SceneMember* parent = cache.parentMember();
        Object* object = cache.object();
        // A fragment whose element has no parent, or the same parent as its object has in the
        // scene, is passed over without ending the scan, so the text's elements behind it are
        // still reached.
        if (object != nullptr && object->hasFlag(ObjectFlags::isFragment) &&
            (parent == nullptr || static_cast<SceneMember*>(object->parent()) == parent))
            continue;
        if (parent == nullptr || !leadsUpTo(parent, textNull)) break;
        visited.push_back(&cache);
        cache.clearMatrixCache();
        if (object != nullptr && isNullObject(object)) {
            // The children are copied out first because setParentByName takes them away from this
            // null, which would upset a loop running over its live child list.
            std::vector<DAGNode*> children;
            for (int c = 0; c < object->childCount(false); ++c) {
                if (DAGNode* child = object->child(c)) children.push_back(child);
            }
            for (DAGNode* child : children) {
                child->setParentByName(textNull->name());
                auto* childObject = dynamic_cast<Object*>(child);
                if (AnimElementCache* childCache =
                        AnimTrackSegment::findElementCache(list, childObject, nullptr))
                    childCache->setParent(textNull);
            }
            // Collected rather than deleted at once, because elements of later segments may still
            // refer to the same null. The search keeps a null from being listed, and so deleted,
            // twice.
            if (firstSegment && std::find(replacedNulls.begin(), replacedNulls.end(), object) ==
                                    replacedNulls.end())
                replacedNulls.push_back(object);
            // Clearing the object marks the element for the sweep below. Erasing it here would
            // shift the list under the running index.
            cache.setObject(nullptr);
        } else {
            // This matters most in later segments: by then the first pass has moved the characters
            // under its new nulls, so the old null may have no children left to go through, while
            // this segment's elements still name it as parent.
            cache.setParent(textNull);
        }
    }
    for (AnimElementCache* cache : visited) {
        if (cache->object() == nullptr) eraseCache(list, cache);
    }
    // A level outside 1 to 4 means no grouping. The dissolving above has already happened, so the
    // characters stay directly under the text's null.
    if (level < kLevelBlock || level > kLevelWord) return;

    SceneX* scene = segment.scene();
    size_t nextCreated = 0;
    std::vector<ObjectX*> group;
    while (nextTextGroup(*block, level, group)) {
        std::unique_ptr<AnimElementCache> cache = segment.newElementCache();
        Object* groupNull = nullptr;
        if (firstSegment) {
            // The level was checked above, so textGroupNullName cannot return null here. The
            // zero-filled buffer and the limit of 255 copied characters guarantee a terminator.
            char name[256] = {};
            std::strncpy(name, textGroupNullName(level), sizeof(name) - 1);
            scene->makeUniqueNameInPlace(name);
            groupNull = ObjectP::createNullObject(scene, name, 0);
            groupNull->setParentByName(textNull->name());
        } else {
            // The later segments reuse the first one's nulls, in the same order.
            if (nextCreated >= createdElements.size()) break;
            *cache = *createdElements[nextCreated++];
            groupNull = cache->object();
            if (groupNull == nullptr) continue;
        }

        DynArray<SceneMember*> members(static_cast<int>(group.size()), 10);
        for (ObjectX* character : group)
            members.append(character);
        Vector3 centre;
        scene->boundsOfMembers(centre, members, nullptr);
        groupNull->localTransform().setOrigin(centre.x, centre.y, centre.z);
        if (firstSegment) {
            cache->setObject(groupNull);
            cache->setParent(textNull);
            cache->setAnimated(true);
            cache->setInherited(true);
        }
        // All segments share the one null, so the next segment's pass overwrites the origin set
        // above. The element's start transform is what preserves the centre measured for this
        // segment.
        cache->setStartTransform(groupNull->localTransform());
        if (firstSegment) {
            // The copy has to be made before the insertion below, which gives the original to the
            // segment's list. createdElements needs elements of its own that later calls can read.
            auto kept = segment.newElementCache();
            *kept = *cache;
            createdElements.push_back(std::move(kept));
        }

        // The group's element goes before the first element of its characters (or of their
        // descendants).
        std::vector<DAGNode*> withDescendants;
        for (ObjectX* character : group) {
            withDescendants.push_back(character);
            // The vector grows while it is walked, so size() is read again on each turn and
            // children of children are reached too. The walk begins at the character just pushed,
            // which keeps earlier characters' descendants from being gathered twice.
            for (size_t k = withDescendants.size() - 1; k < withDescendants.size(); ++k) {
                DAGNode* node = withDescendants[k];
                for (int c = 0; c < node->childCount(false); ++c) {
                    if (DAGNode* child = node->child(c)) withDescendants.push_back(child);
                }
            }
        }
        size_t position = list.size();
        Object* firstWithElement = nullptr;
        // The order of the characters in the group decides which element is taken, not the lowest
        // list index. When none has an element, position stays at the list's size and the group's
        // element is appended.
        for (DAGNode* node : withDescendants) {
            auto* object = dynamic_cast<Object*>(node);
            int at = -1;
            if (object != nullptr &&
                AnimTrackSegment::findElementCache(list, object, &at) != nullptr) {
                position = static_cast<size_t>(at);
                firstWithElement = object;
                break;
            }
        }
        insertAt(list, position, std::move(cache));

        if (firstSegment && firstWithElement != nullptr) {
            // The null was created after the characters, so it is moved next to them in the
            // scene's object list. The index is looked up after the detach because taking the null
            // out can shift the objects behind it.
            Object* detached = scene->detachObject(groupNull->name());
            if (detached != nullptr) {
                const int before = scene->indexOfObject(firstWithElement);
                scene->insertObject(detached, before - 1);
            }
        }
        // The scene parent and the element's parent are changed together so that they agree. A
        // character without an element in this segment keeps the parent it has.
        for (ObjectX* character : group) {
            AnimElementCache* characterCache =
                AnimTrackSegment::findElementCache(list, character, nullptr);
            if (characterCache == nullptr) continue;
            character->setParentByName(groupNull->name());
            characterCache->setParent(groupNull);
        }
    }
    segment.setDirty(true);
}

void regroupTextElements(Object* textNull, std::span<AnimTrackSegment* const> segments,
                         double /*frame*/, bool regroup) {
    if (textNull == nullptr || !isTextBlockNull(textNull)) return;
    TextBlock* block = textBlockOfObject(textNull);
    if (block == nullptr) return;
    // Every segment's element for the text receives the level, even when regroup is false and the
    // elements are otherwise left alone.
    for (AnimTrackSegment* segment : segments) {
        AnimElementCache* cache =
            AnimTrackSegment::findElementCache(segment->elementCaches(), textNull, nullptr);
        if (cache != nullptr) cache->setAnimateBy(block->animateBy());
    }
    if (!regroup) return;
    std::vector<std::unique_ptr<AnimElementCache>> created;
    std::vector<Object*> replaced;
    for (size_t i = 0; i < segments.size(); ++i)
        groupTextElements(*segments[i], textNull, created, replaced, i == 0);
    // Deleted only after the last segment is done: until then elements could still name these
    // nulls as parents, and leadsUpTo climbs through them to find the text.
    for (Object* null : replaced)
        delete null;
}

// --- element groups ---

AnimGroup* makeGroup(AnimTrackSegment& segment, SceneX* scene, const char* name,
                     const std::vector<SceneMember*>& members, bool hard) {
    using namespace text_element_groups_detail;
    Group* found = scene->findGroup(name);
    const int32_t type = hard ? 1 : 0;
    // A single member that is itself a group node means a change of type only. The group is looked
    // up by name, nothing is gathered, and the result is null when the segment has no group on
    // that node.
    if (members.size() == 1 && dynamic_cast<Group*>(members.front()) != nullptr) {
        AnimGroup* existing = AnimTrackSegment::findGroupByNode(segment.groups(), found, nullptr);
        if (existing != nullptr) {
            existing->setGroupType(type);
            beep();
        }
        segment.setDirty(true);
        return existing;
    }
    segment.setDirty(true);
    CacheList& list = segment.elementCaches();
    AnimGroup* reused = found != nullptr
                            ? AnimTrackSegment::findGroupByNode(segment.groups(), found, nullptr)
                            : nullptr;
    std::unique_ptr<AnimGroup> fresh;
    size_t position = list.size();
    bool atEnd = false;
    if (reused == nullptr) {
        fresh = std::make_unique<AnimGroup>(scene, name, type);
        if (Group* node = fresh->groupNode()) putUnderRoot(scene, node);
        std::vector<Object*> added;
        // Tracks where the group's element will go: the lowest index among the members' elements,
        // or the end of the list if any accepted member has none. Members at 5 and 2 give 2.
        // Objects that addMember refuses with a non-zero result affect neither.
        auto add = [&](Object* object) {
            if (object == nullptr || fresh->addMember(object) != 0) return;
            added.push_back(object);
            int at = -1;
            if (AnimTrackSegment::findElementCache(list, object, &at) != nullptr)
                position = std::min(position, static_cast<size_t>(at));
            else
                atEnd = true;
        };
        for (SceneMember* member : members) {
            if (auto* object = dynamic_cast<Object*>(member)) {
                add(object);
            } else if (auto* groupNode = dynamic_cast<Group*>(member)) {
                for (int c = 0; c < groupNode->childCount(false); ++c)
                    add(dynamic_cast<Object*>(groupNode->child(c)));
            }
        }
        if (added.empty()) {
            // The node pointer is fetched before the group is released, since the group is the
            // only way to reach it here. Deleting the node keeps an empty group from staying in
            // the scene.
            Group* node = fresh->groupNode();
            fresh.reset();
            delete node;
            return nullptr;
        }
        const DynArray<Object*> moved = toDynArray(added);
        // The new group is not yet in segment.groups(), so this strips the objects from the other
        // groups without emptying the new one. Adding it to the list earlier would undo the
        // members just gathered.
        for (const auto& other : segment.groups())
            other->removeMembersAndUnparent(moved);
    }
    // Every element's node goes to its start transform first, because centreNode works from where
    // the members stand now and the scene may be showing some other frame.
    for (const auto& cache : list)
        placeAtStartTransform(*cache);
    AnimGroup* group = reused != nullptr ? reused : fresh.get();
    group->centreNode(true);
    // For a reused group the member list and type passed in are ignored on this path, and no start
    // transform is written.
    if (reused != nullptr) return reused;

    Group* node = fresh->groupNode();
    auto cache = segment.newElementCache();
    cache->setInherited(false);
    cache->setAnimated(true);
    cache->setGroup(node);
    insertAt(list, atEnd ? list.size() : position, std::move(cache));
    // The move hands over ownership without relocating the AnimGroup, so the plain pointer in
    // group stays valid for the return. node was read beforehand because fresh is empty from here
    // on.
    segment.groups().push_back(std::move(fresh));
    segment.relinkElementParents();
    // Only the new group's element and its members' elements take their start transform from the
    // nodes, since the regrouping concerned just them. The others were placed from their own start
    // transforms above.
    for (const auto& element : list) {
        const bool ofNode = element->group() == node;
        Object* object = element->object();
        bool member = false;
        if (object != nullptr) {
            for (const auto& g : segment.groups())
                member = member || (g->groupNode() == node && g->containsMember(object, nullptr));
        }
        if (ofNode || member) startFromNode(*element);
    }
    return group;
}

void recentreGroups(AnimTrackSegment& segment) {
    using namespace text_element_groups_detail;
    for (size_t i = 0; i < segment.groups().size(); ++i) {
        AnimGroup& group = *segment.groups()[i];
        Group* node = group.groupNode();
        // A group whose node is gone has nothing to centre.
        if (node == nullptr) continue;
        // With an empty member list makeGroup has nothing to gather. It finds the group by its
        // node's name and takes the reuse path, which recentres it.
        makeGroup(segment, segment.scene(), node->name(), {}, group.groupType() != 0);
    }
    segment.relinkElementParents();
    for (const auto& cache : segment.elementCaches())
        startFromNode(*cache);
}

// Centres the groups around their members' present placement; unlike makeGroup, it does not put
// the nodes at their start transforms first. Only the groups' own elements get a new start
// transform, and nodes without a group in this segment are skipped.
void recentreGroupsOf(AnimTrackSegment& segment, const std::vector<Group*>& nodes) {
    segment.setDirty(true);
    segment.relinkElementParents();
    for (Group* node : nodes) {
        AnimGroup* group = AnimTrackSegment::findGroupByNode(segment.groups(), node, nullptr);
        if (group == nullptr) continue;
        group->centreNode(true);
        if (AnimElementCache* cache =
                AnimTrackSegment::findElementCacheByGroup(segment.elementCaches(), node, nullptr))
            cache->setStartTransform(node->localTransform());
    }
}

void moveIntoGroup(AnimTrackSegment& segment, Group* node, const std::vector<Object*>& objects) {
    using namespace text_element_groups_detail;
    AnimGroup* target = AnimTrackSegment::findGroupByNode(segment.groups(), node, nullptr);
    if (target == nullptr) return;
    const DynArray<Object*> moved = toDynArray(objects);
    // The target is stripped as well, so an object that already belongs to it is removed and then
    // appended once rather than twice.
    for (const auto& group : segment.groups())
        group->removeMembersAndUnparent(moved);
    target->appendMembers(moved);
    segment.relinkElementParents();
    // All members of the target are read back, old ones included, so what gets stored is the
    // placement their nodes have at the time of the call.
    for (const auto& cache : segment.elementCaches()) {
        Object* object = cache->object();
        if (object != nullptr && target->containsMember(object, nullptr)) startFromNode(*cache);
    }
}

// Affects this segment only and leaves the node in the scene. If the argument comes from this
// segment's list it is destroyed by the call, so the caller must not use it afterwards.
void removeGroup(AnimTrackSegment& segment, const AnimGroup& group) {
    text_element_groups_detail::dropGroupOn(segment, group.groupNode());
}

// A group counts as used while a segment from firstIndex onward has a group with members on the
// same node. With five segments and firstIndex 2, segments 2, 3 and 4 are asked. A negative index
// counts as 0.
void removeUnusedGroups(AnimTrackSegment& segment, std::span<AnimTrackSegment* const> segments,
                        int firstIndex) {
    using namespace text_element_groups_detail;
    const size_t first = static_cast<size_t>(std::max(firstIndex, 0));
    for (size_t i = segment.groups().size(); i-- > 0;) {
        // The segment may itself be in the span, in which case dropGroupOn shortens the list being
        // walked. Hence the check of the index as well as the backward order.
        if (i >= segment.groups().size()) continue;
        Group* node = segment.groups()[i]->groupNode();
        if (node == nullptr) continue;
        bool used = false;
        for (size_t s = first; s < segments.size() && !used; ++s) {
            const AnimGroup* g =
                AnimTrackSegment::findGroupByNode(segments[s]->groups(), node, nullptr);
            used = g != nullptr && g->memberCount() > 0;
        }
        if (used) continue;
        for (size_t s = first; s < segments.size(); ++s)
            dropGroupOn(*segments[s], node);
        // The search now covers the whole span, including segments before firstIndex. If one of
        // them still has a group on the node, even an empty one, the node must survive.
        bool kept = false;
        for (AnimTrackSegment* other : segments)
            kept = kept ||
                   AnimTrackSegment::findGroupByNode(other->groups(), node, nullptr) != nullptr;
        if (kept) continue;
        // Needed when the segment is not part of the span, since its own entries were then not
        // dropped above. They have to go before the node they point to is deleted.
        int at = -1;
        if (AnimTrackSegment::findElementCacheByGroup(segment.elementCaches(), node, &at) !=
            nullptr)
            segment.elementCaches().erase(segment.elementCaches().begin() + at);
        if (AnimTrackSegment::findGroupByNode(segment.groups(), node, &at) != nullptr)
            segment.groups().erase(segment.groups().begin() + at);
        // The children are moved to the root so that they do not hang under a deleted node.
        // Counting down works because each move shortens the child list without shifting the lower
        // indexes.
        for (int c = node->childCount(false); c-- > 0;) {
            if (DAGNode* child = node->child(c)) putUnderRoot(segment.scene(), child);
        }
        delete node;
    }
}

bool inheritGroupsFrom(AnimTrackSegment& segment, const AnimTrackSegment& previous) {
    using namespace text_element_groups_detail;
    bool changed = false;
    auto touch = [&] {
        segment.setDirty(true);
        changed = true;
    };
    // Inherited groups get type 1 in a pose and 0 in a transition, whatever their type in the
    // previous segment.
    const int32_t inheritedType = isPose(segment) ? 1 : 0;
    CacheList& list = segment.elementCaches();
    for (const auto& cache : list)
        placeAtStartTransform(*cache);

    const CacheList& theirs = previous.elementCaches();
    for (size_t k = 0; k < theirs.size(); ++k) {
        const AnimElementCache& element = *theirs[k];
        Group* node = element.group();
        if (node == nullptr) {
            Object* object = element.object();
            if (object == nullptr) continue;
            AnimElementCache* mine = AnimTrackSegment::findElementCache(list, object, nullptr);
            // Only inherited elements follow the previous segment's animated flag; an element the
            // segment introduced itself keeps its own. The segment is marked dirty only when
            // takeIsAnimated returns true.
            if (mine != nullptr && mine->isInherited() && mine->takeIsAnimated(element)) touch();
            continue;
        }
        const AnimGroup* theirGroup =
            AnimTrackSegment::findGroupByNode(previous.groups(), node, nullptr);
        if (AnimGroup* mineGroup =
                AnimTrackSegment::findGroupByNode(segment.groups(), node, nullptr)) {
            AnimElementCache* mine = AnimTrackSegment::findElementCacheByGroup(list, node, nullptr);
            if (mine == nullptr || !mine->isInherited()) continue;
            mineGroup->setGroupType(inheritedType);
            if (theirGroup != nullptr && mineGroup->memberCount() != theirGroup->memberCount()) {
                DynArray<Object*> members;
                theirGroup->members(members);
                mineGroup->setMembers(members);
                touch();
            }
            if (mine->takeIsAnimated(element)) touch();
            continue;
        }
        // A group is copied only if it is needed here: at least one of its members must be an
        // inherited element that no group of this segment holds yet.
        if (theirGroup == nullptr || !hasUngroupedInheritedMember(segment, *theirGroup)) continue;
        touch();
        auto group =
            std::make_unique<AnimGroup>(theirGroup->scene(), node->name(), theirGroup->groupType());
        *group = *theirGroup;
        // Set after the assignment, so that nothing copied from the previous segment's group can
        // replace it.
        group->setGroupType(inheritedType);
        Group* ownNode = group->groupNode();
        if (ownNode == nullptr) {
            segment.groups().push_back(std::move(group));
            continue;
        }
        putUnderRoot(segment.scene(), ownNode);
        AnimGroup* added = group.get();
        segment.groups().push_back(std::move(group));
        auto cache = segment.newElementCache();
        cache->setInherited(true);
        cache->setAnimated(element.isAnimatedFlag());
        cache->setGroup(ownNode);
        added->centreNode(true);
        const Vector3 t = element.startTransform().translate();
        const Vector3 o = element.startTransform().origin();
        NodeTransform& placed = ownNode->localTransform();
        // q is the freshly centred pivot and must be read before setOrigin overwrites it through
        // the reference. The old pivot o is restored, and the translation becomes the distance
        // from its old placed position, t + o, to q. Along x, o = 1, t = 2 and q = 5 give origin 1
        // and translation 5 - 3 = 2.
        const Vector3 q = placed.origin();
        placed.setOrigin(o.x, o.y, o.z);
        placed.setTranslate(q.x - (t.x + o.x), q.y - (t.y + o.y), q.z - (t.z + o.z));
        cache->setStartTransform(placed);
        cache->setParent(element.parentMember());
        insertAt(list, k, std::move(cache));
    }

    // Removes inherited groups that the previous segment no longer has. Members are unparented
    // while the group still exists to list them, and walking backward keeps the remaining indexes
    // valid after each erasure.
    for (size_t i = list.size(); i-- > 0;) {
        AnimElementCache& cache = *list[i];
        Group* node = cache.group();
        if (!cache.isInherited() || node == nullptr) continue;
        if (AnimTrackSegment::findGroupByNode(previous.groups(), node, nullptr) != nullptr)
            continue;
        int at = -1;
        AnimGroup* group = AnimTrackSegment::findGroupByNode(segment.groups(), node, &at);
        if (group == nullptr) continue;
        group->unparentMembers();
        segment.groups().erase(segment.groups().begin() + at);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        touch();
    }
    for (const auto& group : segment.groups()) {
        if (hasUngroupedInheritedMember(segment, *group)) group->setGroupType(inheritedType);
    }
    return changed;
}

Vector3 groupPivot(const AnimTrackSegment& segment, SceneX* scene,
                   const std::vector<SceneMember*>& members, std::vector<Matrix4>* matricesA,
                   std::vector<Matrix4>* matricesB) {
    using namespace text_element_groups_detail;
    const Vector3 zero{0.0, 0.0, 0.0};
    if (members.empty()) return zero;
    // This branch answers in world space and leaves the matrix lists untouched; from major version
    // 4 on, the answer is in the reference's space. Three members with origins at x = 0, 0 and 9
    // give 3 here, while a box around those same points would have its centre at 4.5.
    if (segment.animVersionMajor() < 4) {
        // The older method: the mean of the placed members' world origins.
        Vector3 sum = zero;
        int counted = 0;
        for (SceneMember* member : members) {
            DAGNode* node = placedNode(member);
            if (node == nullptr) continue;
            sum = sum + worldOrigin(node);
            ++counted;
        }
        if (counted == 0) return zero;
        const double n = static_cast<double>(counted);
        return {sum.x / n, sum.y / n, sum.z / n};
    }

    // Points are given in the space of the first member's topmost ancestor below the root; a
    // first member outside the hierarchy counts as hanging under the root.
    Root* root = scene != nullptr ? scene->root() : nullptr;
    auto* firstNode = dynamic_cast<DAGNode*>(members.front());
    // The climb starts at the first member's parent and stops just below the root: for root, A, B,
    // member it ends at A. A member directly under the root has the root itself as reference.
    DAGNode* reference = firstNode != nullptr ? firstNode->parent() : nullptr;
    if (reference == nullptr) reference = root;
    while (reference != nullptr && reference->parent() != nullptr && reference->parent() != root)
        reference = reference->parent();
    const Matrix4 toReference =
        reference != nullptr ? Matrix4::inverseOf(reference->worldMatrix()) : Matrix4::identity();
    // The matrices are filled only if both lists are supplied. Entries that resize adds start as
    // identity, and those of members without a placed node stay so, which keeps index i matched to
    // members[i].
    const bool withMatrices = matricesA != nullptr && matricesB != nullptr;
    if (withMatrices) {
        matricesA->resize(members.size(), Matrix4::identity());
        matricesB->resize(members.size(), Matrix4::identity());
    }
    auto noteMatrix = [&](size_t i, DAGNode* node) {
        if (!withMatrices) return;
        const Matrix4 m = Matrix4::multiply(node->worldMatrix(), toReference);
        (*matricesA)[i] = m;
        (*matricesB)[i] = m;
    };
    // A single member gives its own pivot rather than the centre of its bounds, so grouping it
    // alone does not shift the point it turns about.
    if (members.size() == 1) {
        DAGNode* node = placedNode(members.front());
        if (node == nullptr) return zero;
        noteMatrix(0, node);
        return Matrix4::transformPoint(toReference, worldOrigin(node));
    }
    Box3 box;
    for (size_t i = 0; i < members.size(); ++i) {
        DAGNode* node = placedNode(members[i]);
        if (node == nullptr) continue;
        Box3 own;
        if (auto* object = dynamic_cast<Object*>(node))
            object->hierarchyBounds(own, kQualityPreview, false);
        else
            node->worldBounds(own);
        box.unite(own);
        noteMatrix(i, node);
    }
    const Vector3 centre{(box.xMin + box.xMax) * 0.5, (box.yMin + box.yMax) * 0.5,
                         (box.zMin + box.zMax) * 0.5};
    return Matrix4::transformPoint(toReference, centre);
}

// Appends to out without clearing it, so results of several calls can be collected. A node already
// present is not added again, and objects outside any group are skipped.
void groupNodesOfObjects(const AnimTrackSegment& segment, std::vector<Group*>& out,
                         const std::vector<Object*>& objects) {
    for (Object* object : objects) {
        const AnimGroup* group =
            AnimTrackSegment::findGroupContaining(segment.groups(), object, nullptr);
        if (group == nullptr) continue;
        Group* node = group->groupNode();
        if (std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
    }
}

// The reverse of groupNodesOfObjects, with the same handling of out: existing entries stay and
// duplicates are left out.
void membersOfGroupNodes(const AnimTrackSegment& segment, const std::vector<Group*>& nodes,
                         std::vector<Object*>& out) {
    for (Group* node : nodes) {
        const AnimGroup* group = AnimTrackSegment::findGroupByNode(segment.groups(), node, nullptr);
        if (group == nullptr) continue;
        for (Object* member : text_element_groups_detail::membersOf(*group)) {
            if (std::find(out.begin(), out.end(), member) == out.end()) out.push_back(member);
        }
    }
}

void groupNames(const AnimTrackSegment& segment, std::vector<std::string>& out) {
    out.resize(segment.groups().size());
    for (size_t i = 0; i < out.size(); ++i) {
        // A missing name becomes an empty string instead of being skipped, so out[i] always
        // belongs to groups()[i].
        const char* name = segment.groups()[i]->groupNodeHandle().name();
        out[i] = name != nullptr ? name : "";
    }
}

void ensureGroupNodes(AnimTrackSegment& segment) {
    for (const auto& group : segment.groups())
        group->ensureNode();
}

// Adds only the AnimGroup, of type 0 and without members. Unlike makeGroup, it creates no element
// for the node and does not mark the segment dirty itself.
void addGroup(AnimTrackSegment& segment, const char* nodeName) {
    segment.groups().push_back(
        std::make_unique<AnimGroup>(segment.scene(), nodeName != nullptr ? nodeName : "__grp", 0));
}
