/*
 * Builds, searches, edits and samples the list of element caches a track segment owns, each of
 * which can stand for an object, a camera or a light. List order matters: it decides where new
 * elements land, how preset and adopted animation is handed out, and which slot a sampling mask
 * addresses. Building and editing record a parent in the element, while relinkElementParents
 * carries those records into the scene nodes. Lookups return borrowed pointers, which last only
 * until their element is erased or the list is cleared.
 */
#include "anim/segment_element_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "anim/anim_group.h"
#include "anim/element_cache.h"
#include "core/dyn_array.h"
#include "scene/camera.h"
#include "scene/group.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "text/character_objects.h"
#include "text/text_block.h"

namespace segment_element_lists_detail {

using CacheList = std::vector<std::unique_ptr<AnimElementCache>>;

// Destroys the cache unless it was moved out first. The index must be valid, since nothing checks
// it here.
void eraseAt(CacheList& list, size_t i) {
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

// Takes ownership of the cache. An index past the end is clamped to the size, so it appends
// instead of forming an invalid iterator.
void insertAt(CacheList& list, size_t i, std::unique_ptr<AnimElementCache> cache) {
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(i, list.size())),
                std::move(cache));
}

// Null never counts as contained, even if the list holds one, so elements without an object are
// not matched by accident.
bool contains(const std::vector<Object*>& objects, const Object* object) {
    return object != nullptr && std::find(objects.begin(), objects.end(), object) != objects.end();
}

// A fresh element standing for the node, starting where the node is now.
void startAtNode(AnimElementCache& cache, DAGNode* node) {
    cache.setStartTransform(node->localTransform());
    cache.setAnimated(true);
    cache.setInherited(true);
}

// The element of a text block's null animates by the block's level.
void takeTextLevel(AnimElementCache& cache, Object* object) {
    if (!isTextBlockNull(object)) return;
    // When no block is found, the element keeps the animate-by value it already had.
    if (const TextBlock* block = textBlockOfObject(object)) cache.setAnimateBy(block->animateBy());
}

}  // namespace segment_element_lists_detail

// --- building ---

void AnimTrackSegment::buildObjectElements(const std::vector<Object*>& objects) {
    // An empty request keeps the current elements, while a request holding only nulls still clears
    // them.
    if (objects.empty()) return;
    auto& list = elementCaches();
    list.clear();
    Root* root = scene()->root();
    for (Object* object : objects) {
        if (object == nullptr) continue;
        auto cache = newElementCache();
        cache->setObject(object);
        DAGNode* parent = object->parent();
        // Only the element's record is set here; the scene node keeps its parent until
        // relinkElementParents runs. For A, B and C all directly under the root, A gets no parent
        // and B and C get A. The test against the front's object keeps a repeated A from becoming
        // its own parent.
        if (parent != nullptr && parent != root) {
            cache->setParent(parent);
        } else if (!list.empty() && list.front()->object() != object) {
            // Of several objects under the root, the first stands as parent of the others.
            cache->setParent(list.front()->object());
        }
        segment_element_lists_detail::startAtNode(*cache, object);
        segment_element_lists_detail::takeTextLevel(*cache, object);
        list.push_back(std::move(cache));
    }
}

// Replaces the whole list, whatever kind of element it held, unless the input is empty. Unlike
// object elements, these get no parent and no text level.
void AnimTrackSegment::buildCameraElements(const std::vector<Camera*>& cameras) {
    if (cameras.empty()) return;
    elementCaches().clear();
    for (Camera* camera : cameras) {
        if (camera == nullptr) continue;
        auto cache = newElementCache();
        cache->setCamera(camera);
        segment_element_lists_detail::startAtNode(*cache, camera);
        elementCaches().push_back(std::move(cache));
    }
}

// Works as buildCameraElements does, so calling one after the other with non-empty input leaves
// only the second kind in the list, not both.
void AnimTrackSegment::buildLightElements(const std::vector<Light*>& lights) {
    if (lights.empty()) return;
    elementCaches().clear();
    for (Light* light : lights) {
        if (light == nullptr) continue;
        auto cache = newElementCache();
        cache->setLight(light);
        segment_element_lists_detail::startAtNode(*cache, light);
        elementCaches().push_back(std::move(cache));
    }
}

// The returned pointer is borrowed, as the segment keeps ownership. No node, start transform or
// flag is set here, so that is left to the caller.
AnimElementCache* AnimTrackSegment::addEmptyElement() {
    elementCaches().push_back(newElementCache());
    return elementCaches().back().get();
}

// Returns the index of the element for object, adding one only when none exists. An existing
// element is neither moved nor given a new tweak, so anchor, after and copyTweak matter only for a
// new one. The object must not be null, because its transform and parent are read.
int AnimTrackSegment::addElementCacheFor(Object* object, Object* anchor, bool after,
                                         bool copyTweak) {
    auto& list = elementCaches();
    Root* root = scene()->root();
    int existing = -1;
    int p = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        const AnimElementCache& cache = *list[i];
        Object* own = cache.object();
        if (own == object && object != nullptr) existing = static_cast<int>(i);
        if (anchor != nullptr && own == anchor) {
            p = static_cast<int>(i);
            // After an anchor inside a hierarchy, the new element goes past its descendants.
            if (anchor->parent() != root && cache.camera() == nullptr &&
                object->parent() != anchor && after)
                p += anchor->childCount(true);
        }
    }
    if (existing >= 0) return existing;

    auto cache = newElementCache();
    cache->setObject(object);
    segment_element_lists_detail::startAtNode(*cache, object);
    cache->setParent(object->parent());
    segment_element_lists_detail::takeTextLevel(*cache, object);
    // No position was found. Either no anchor was given, and the element goes last, or the anchor
    // has no element here, and it goes first.
    if (p < 0) {
        if (copyTweak && !list.empty()) cache->setTweak(list.back()->tweakTransform());
        if (anchor != nullptr) {
            segment_element_lists_detail::insertAt(list, 0, std::move(cache));
            return 0;
        }
        list.push_back(std::move(cache));
        return static_cast<int>(list.size()) - 1;
    }
    // p may lie past the end, since descendants counted in the scene need not have elements here,
    // so it is clamped before it indexes the list. The list cannot be empty at this point, because
    // p was set from one of its entries.
    const size_t at = std::min(static_cast<size_t>(p), list.size() - 1);
    if (copyTweak) cache->setTweak(list[at]->tweakTransform());
    // With the anchor at 1 in a list of six and two descendants, p is 3 and the new element lands
    // at 4. Placed before the anchor instead, it lands at 1 and pushes the anchor back.
    const size_t insertAt =
        std::min(after ? static_cast<size_t>(p) + 1 : static_cast<size_t>(p), list.size());
    segment_element_lists_detail::insertAt(list, insertAt, std::move(cache));
    return static_cast<int>(insertAt);
}

// Drops the elements whose recorded parent is object and adds fresh ones for its direct child
// objects, so settings held by the old child elements are lost. If object has no element of its
// own, the removal still happens but nothing is added.
void AnimTrackSegment::rebuildChildElements(Object* object) {
    auto& list = elementCaches();
    for (size_t i = list.size(); i-- > 0;)
        if (list[i]->parentMember() == object) segment_element_lists_detail::eraseAt(list, i);
    // Searched after the erasing, which may have shifted the positions.
    int own = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->object() == object) own = static_cast<int>(i);
    if (own < 0) return;
    // Walking the children backwards and inserting each right after the parent keeps their order:
    // for a, b, c the list grows as c, then b c, then a b c.
    for (int c = object->childCount(false); c-- > 0;) {
        auto* child = dynamic_cast<Object*>(object->child(c));
        if (child == nullptr) continue;
        auto cache = newElementCache();
        cache->setObject(child);
        segment_element_lists_detail::startAtNode(*cache, child);
        cache->setParent(object);
        segment_element_lists_detail::insertAt(list, static_cast<size_t>(own) + 1,
                                               std::move(cache));
    }
}

void AnimTrackSegment::copyElementsAndGroupsFrom(const AnimTrackSegment& other) {
    // Without this test, clearing the elements would empty the source as well.
    if (&other == this) return;
    clearElements();
    for (const auto& source : other.elementCaches()) {
        auto cache = newElementCache();
        cache->takeElementFrom(*source);
        elementCaches().push_back(std::move(cache));
    }
    for (const auto& source : other.groups()) {
        // A separate group is built and then assigned from the source, so this segment owns its
        // copy and the other segment keeps its groups.
        auto group =
            std::make_unique<AnimGroup>(source->scene(), source->groupNodeHandle().name(), 0);
        *group = *source;
        groups().push_back(std::move(group));
    }
}

// Hands preset elements out in list order to objects that launch alone and to cameras and lights,
// repeating the last one when the preset runs short. With two preset elements and three takers,
// the takers receive 0, 1 and 1.
void AnimTrackSegment::takePresetElementsFrom(const AnimTrackSegment& preset) {
    const auto& incoming = preset.elementCaches();
    if (&preset == this || incoming.empty()) return;
    size_t next = 0;
    for (const auto& cache : elementCaches()) {
        const bool takes = cache->object() != nullptr
                               ? cache->launchesAlone(false)
                               : cache->camera() != nullptr || cache->light() != nullptr;
        if (!takes) continue;
        cache->takePresetElementFrom(*incoming[std::min(next, incoming.size() - 1)]);
        // Counts takers only, so skipped elements do not use up a preset entry.
        ++next;
    }
    setDirty(true);
}

// --- finding ---

AnimElementCache* AnimTrackSegment::findElementCache(
    const std::vector<std::unique_ptr<AnimElementCache>>& list, const Object* object, int* index) {
    // The first match wins. The null test keeps a null object from matching elements that have no
    // object either. On failure the index becomes -1, so callers can test either result.
    for (size_t i = 0; i < list.size(); ++i) {
        if (object != nullptr && list[i]->object() == object) {
            if (index != nullptr) *index = static_cast<int>(i);
            return list[i].get();
        }
    }
    if (index != nullptr) *index = -1;
    return nullptr;
}

// Same contract as findElementCache, but matched on the element's group member.
AnimElementCache* AnimTrackSegment::findElementCacheByGroup(
    const std::vector<std::unique_ptr<AnimElementCache>>& list, const SceneMember* node,
    int* index) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (node != nullptr && list[i]->groupMember() == node) {
            if (index != nullptr) *index = static_cast<int>(i);
            return list[i].get();
        }
    }
    if (index != nullptr) *index = -1;
    return nullptr;
}

// Returns the first group in list order that contains object, so a member of two groups is
// reported for the earlier one. Unlike the other lookups, it leaves a null object to
// containsMember.
AnimGroup* AnimTrackSegment::findGroupContaining(
    const std::vector<std::unique_ptr<AnimGroup>>& list, const Object* object, int* index) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->containsMember(object, nullptr)) {
            if (index != nullptr) *index = static_cast<int>(i);
            return list[i].get();
        }
    }
    if (index != nullptr) *index = -1;
    return nullptr;
}

AnimGroup* AnimTrackSegment::findGroupByNode(const std::vector<std::unique_ptr<AnimGroup>>& list,
                                             const SceneMember* node, int* index) {
    for (size_t i = 0; i < list.size(); ++i) {
        // The cast brings the group node to its SceneMember base, so both sides compare as the
        // same pointer type.
        if (node != nullptr && static_cast<const SceneMember*>(list[i]->groupNode()) == node) {
            if (index != nullptr) *index = static_cast<int>(i);
            return list[i].get();
        }
    }
    if (index != nullptr) *index = -1;
    return nullptr;
}

// The parent argument is read as well as written, so it must point to an initialised pointer. An
// object with an element is its own anchor. Without one, useFirst yields the first element's
// object and recorded parent; failing that, the result is null and parent receives the first
// element's object, if there is one.
Object* AnimTrackSegment::anchorForObject(Object* object, SceneMember** parent,
                                          bool useFirst) const {
    const auto& list = elementCaches();
    AnimElementCache* own = findElementCache(list, object, nullptr);
    if (own != nullptr) {
        // The caller's parent survives only if it has an element in this list; otherwise the
        // element's recorded parent replaces it.
        if (*parent == nullptr ||
            findElementCache(list, dynamic_cast<Object*>(*parent), nullptr) == nullptr)
            *parent = own->parentMember();
        return object;
    }
    if (useFirst) {
        if (list.empty()) {
            *parent = nullptr;
            return nullptr;
        }
        if (list.front()->object() != nullptr) {
            *parent = list.front()->parentMember();
            return list.front()->object();
        }
    }
    *parent = list.empty() ? nullptr : list.front()->object();
    return nullptr;
}

void AnimTrackSegment::fragmentedElementObjects(std::vector<Object*>& out) const {
    out.clear();
    for (const auto& cache : elementCaches()) {
        Object* object = cache->object();
        if (object != nullptr && object->hasFlag(ObjectFlags::hasFragments) &&
            object->hasFlag(ObjectFlags::fragmentsShown))
            out.push_back(object);
    }
}

// Fills out with borrowed pointers to the elements that launch alone. Although const, it has an
// effect: each element left out gets its matrix cache cleared.
void AnimTrackSegment::activeElements(std::vector<AnimElementCache*>& out) const {
    out.clear();
    for (const auto& cache : elementCaches())
        out.push_back(cache.get());
    // Going backwards keeps the indices still to be visited valid while entries are erased.
    for (size_t i = out.size(); i-- > 0;) {
        if (!out[i]->launchesAlone(false)) {
            out[i]->clearMatrixCache();
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Orders objects by the numbers at the start of the element objects' names, then appends those not
// yet named in their original order. With objects a, b, c and elements named "2" and "0", out
// becomes c, a, b.
void AnimTrackSegment::orderByElementIndices(std::vector<Object*>& out,
                                             const std::vector<Object*>& objects) const {
    out.clear();
    std::vector<bool> marked(objects.size(), false);
    for (const auto& cache : elementCaches()) {
        Object* object = cache->object();
        if (object == nullptr) continue;
        char* end = nullptr;
        const char* name = object->name();
        const long i = std::strtol(name, &end, 10);
        // end equals name when no number was read, so "abc" is skipped while "2abc" counts as 2.
        if (end == name || i < 0 || static_cast<size_t>(i) >= objects.size()) continue;
        if (objects[static_cast<size_t>(i)] == nullptr) continue;
        out.push_back(objects[static_cast<size_t>(i)]);
        marked[static_cast<size_t>(i)] = true;
    }
    for (size_t i = 0; i < objects.size(); ++i)
        if (!marked[i] && objects[i] != nullptr) out.push_back(objects[i]);
}

// --- editing ---

void AnimTrackSegment::removeElements(const std::vector<Object*>& objects) {
    // The groups take a DynArray, so the vector is copied over once for all of them.
    DynArray<Object*> gone(0, 10);
    for (Object* object : objects)
        gone.append(object);
    for (const auto& group : groups())
        group->removeMembers(gone);
    auto& list = elementCaches();
    for (size_t i = list.size(); i-- > 0;) {
        Object* object = list[i]->object();
        if (!segment_element_lists_detail::contains(objects, object)) continue;
        // Elements hanging under the removed object move up to its parent.
        for (const auto& other : list)
            if (other->parentMember() == object) other->setParent(object->parent());
        segment_element_lists_detail::eraseAt(list, i);
    }
}

// The target is the index the element has afterwards: moving 0 to 2 in A B C D first leaves B C D,
// then gives B C A D. Indices outside the list are ignored.
void AnimTrackSegment::moveElement(int from, int to) {
    auto& list = elementCaches();
    if (from < 0 || from >= elementCount() || to < 0 || to >= elementCount()) return;
    auto cache = std::move(list[static_cast<size_t>(from)]);
    segment_element_lists_detail::eraseAt(list, static_cast<size_t>(from));
    segment_element_lists_detail::insertAt(list, static_cast<size_t>(to), std::move(cache));
}

// The target index is checked by moveElement, so one out of range leaves the order unchanged.
void AnimTrackSegment::moveElementTo(const Object* object, int index) {
    int at = -1;
    if (findElementCache(elementCaches(), object, &at) == nullptr || at == index) return;
    moveElement(at, index);
}

void AnimTrackSegment::setElementAnimated(const Object* object, bool on) {
    AnimElementCache* cache = findElementCache(elementCaches(), object, nullptr);
    if (cache != nullptr) cache->setAnimated(on);
}

void AnimTrackSegment::setAllInherited() {
    for (const auto& cache : elementCaches())
        cache->setInherited(true);
}

void AnimTrackSegment::setAnimateFragmentsBy(Object* object,
                                             const std::vector<AnimTrackSegment*>& segments) {
    // The mode is read once from the object's present state, then written to its element in each
    // segment that has one.
    const int32_t mode = object->hasFlag(ObjectFlags::fragmentsShown)
                             ? AnimElementCache::kFragmentsByFragment
                             : AnimElementCache::kFragmentsByObject;
    for (AnimTrackSegment* segment : segments) {
        AnimElementCache* cache = segment != nullptr
                                      ? findElementCache(segment->elementCaches(), object, nullptr)
                                      : nullptr;
        if (cache != nullptr) cache->setAnimateFragmentsBy(mode);
    }
}

// Makes the objects' current placement the new start and resets their tweaks. Elements without an
// object keep both.
void AnimTrackSegment::captureStartTransforms() {
    for (const auto& cache : elementCaches()) {
        Object* object = cache->object();
        if (object == nullptr) continue;
        cache->setStartTransform(object->localTransform());
        cache->setTweak(NodeTransform("trs", "xyz"));
    }
}

void AnimTrackSegment::setElementStart(Object* object) {
    AnimElementCache* cache = findElementCache(elementCaches(), object, nullptr);
    // A null object finds no element, so it is not dereferenced here.
    if (cache != nullptr) cache->setStartTransform(object->localTransform());
}

// Changes only the origin of the start transform, then makes object the recorded parent of
// elements whose object is named in children. If object has no element, nothing happens, including
// the re-parenting.
void AnimTrackSegment::setElementStartOrigin(const Object* object, const Vector3& origin,
                                             const std::vector<NameHandle>& children) {
    AnimElementCache* cache = findElementCache(elementCaches(), object, nullptr);
    if (cache == nullptr) return;
    cache->startTransform().setOrigin(origin.x, origin.y, origin.z);
    // The start transform is edited in place through a reference, so the cached matrices are
    // cleared explicitly.
    cache->clearMatrixCache();
    for (const auto& other : elementCaches()) {
        Object* own = other->object();
        if (own == nullptr) continue;
        for (const NameHandle& child : children) {
            if (child == own->nameHandle()) {
                other->setParent(const_cast<Object*>(object));
                break;
            }
        }
    }
}

void AnimTrackSegment::restartElements(const std::vector<Object*>& objects) {
    setDirty(true);
    // Relinking comes first because a local transform is relative to the parent; read earlier, it
    // could still describe the old one.
    relinkElementParents();
    for (Object* object : objects) {
        AnimElementCache* cache = findElementCache(elementCaches(), object, nullptr);
        if (cache != nullptr) cache->setStartTransform(object->localTransform());
    }
}

void AnimTrackSegment::placeAtStart() {
    evaluate(static_cast<double>(startFrame()), false, false);
    for (const auto& cache : elementCaches()) {
        // Elements that stand for no node have nothing to place.
        if (cache->object() == nullptr && cache->camera() == nullptr && cache->light() == nullptr &&
            cache->group() == nullptr)
            continue;
        // Written after evaluate, so the start transform replaces whatever node transform the
        // evaluation left in the element.
        cache->nodeTransform() = cache->startTransform();
    }
}

// Unlike captureStartTransforms, this covers elements of all kinds and leaves their start
// transforms alone.
void AnimTrackSegment::clearTweaks() {
    for (const auto& cache : elementCaches()) {
        cache->setTweak(NodeTransform("trs", "xyz"));
        cache->setAnimVersion(5, 0);
    }
}

// Takes the other segment's description and hands its element animation out in list order.
// Animate-by, start transform and tweak origin stay this segment's own; the rest of the tweak is
// not restored after the copy.
void AnimTrackSegment::adoptAnimationFrom(const AnimTrackSegment& other) {
    setDescription(other.description());
    const auto& theirs = other.elementCaches();
    size_t k = 0;
    for (const auto& element : elementCaches()) {
        Object* object = element->object();
        // Objects whose fragmentState is false are passed over without using up a source.
        if (object != nullptr && !object->fragmentState(false)) continue;
        if (theirs.empty()) break;
        const AnimElementCache& source = *theirs[std::min(k, theirs.size() - 1)];
        // k stops at the size: with two sources it runs 0, 1, 2 and stays there, and the clamp
        // above then keeps choosing source 1.
        if (k < theirs.size()) ++k;
        const int32_t animateBy = element->animateBy();
        // These are copies, not references, so they still hold the old values after
        // copyAnimationFrom.
        const NodeTransform start = element->startTransform();
        const Vector3 tweakOrigin = element->tweakTransform().origin();
        element->copyAnimationFrom(source);
        element->setAnimateBy(animateBy);
        element->startTransform() = start;
        element->tweakTransform().setOrigin(tweakOrigin.x, tweakOrigin.y, tweakOrigin.z);
    }
}

// Brings the scene hierarchy in line with the recorded parents, where no recorded parent means the
// root. Nodes already in place are left alone. The link is made by name, so the parent's name has
// to identify it.
void AnimTrackSegment::relinkElementParents() {
    Root* root = scene()->root();
    for (const auto& cache : elementCaches()) {
        Object* object = cache->object();
        if (object == nullptr) continue;
        SceneMember* parent = cache->parentMember();
        if (parent == nullptr) {
            if (root != nullptr && object->parent() != root) object->setParentByName(root->name());
        } else if (static_cast<SceneMember*>(object->parent()) != parent) {
            object->setParentByName(parent->name());
        }
    }
}

// --- animation-path samples ---

void AnimTrackSegment::resetElementMatrices() {
    for (const auto& cache : elementCaches())
        cache->clearSamples();
}

// Appends one position per selected element. Masks are indexed by list position, and elements
// beyond a mask's end count as unselected.
bool AnimTrackSegment::sampleElementPositions(double frame, const std::vector<uint8_t>& sampleMask,
                                              const std::vector<uint8_t>& resetMask, bool keep) {
    auto& list = elementCaches();
    const int n = elementCount();
    // Truncation makes the whole first frame count: with a start of 10, both 10 and 10.75 clear
    // old samples, while 11 does not. Passing keep prevents the clearing altogether.
    if (!keep && std::trunc(frame) == static_cast<double>(startFrame())) {
        // Each iteration touches its own element's samples only; a thread team pays only for
        // thousands of elements.
#pragma omp parallel for schedule(dynamic, 10) if (n >= 4096)
        for (int i = 0; i < n; ++i)
            if (static_cast<size_t>(i) < resetMask.size() && resetMask[static_cast<size_t>(i)] != 0)
                list[static_cast<size_t>(i)]->clearSamples();
    }
    for (int i = 0; i < n; ++i) {
        if (static_cast<size_t>(i) >= sampleMask.size() || sampleMask[static_cast<size_t>(i)] == 0)
            continue;
        AnimElementCache& cache = *list[static_cast<size_t>(i)];
        DAGNode* node = cache.object();
        // Cameras are sampled too; an element with neither object nor camera adds nothing.
        if (node == nullptr) node = cache.camera();
        if (node == nullptr) continue;
        const Vector3 origin = node->localTransform().origin();
        cache.appendSample(Matrix4::transformPoint(node->worldMatrix(), origin));
    }
    return true;
}

bool AnimTrackSegment::hasSamples(int index) const {
    // An empty list answers true for any index, so true does not prove that the index is valid.
    if (elementCaches().empty()) return true;
    if (index < 0 || index >= elementCount()) return false;
    return !elementCaches()[static_cast<size_t>(index)]->sampleList().empty();
}

// Makes this list follow the other's objects, order and recorded parents. Elements present in both
// keep their own animation; only new ones are copied. From B C A against A B, C is dropped and A
// moves to the front, giving A B.
void AnimTrackSegment::matchElementCachesWith(const AnimTrackSegment& other) {
    // Elements compare by their resolved object; elements without one compare equal.
    const auto sameObject = [](const AnimElementCache& a, const AnimElementCache& b) {
        return a.object() == b.object();
    };
    auto& mine = elementCaches();
    const auto& theirs = other.elementCaches();
    for (size_t i = mine.size(); i-- > 0;) {
        bool kept = false;
        for (const auto& e : theirs)
            if (sameObject(*mine[i], *e)) kept = true;
        if (!kept) segment_element_lists_detail::eraseAt(mine, i);
    }
    for (size_t k = 0; k < theirs.size(); ++k) {
        const AnimElementCache& e = *theirs[k];
        size_t found = mine.size();
        for (size_t j = 0; j < mine.size(); ++j) {
            if (sameObject(*mine[j], e)) {
                found = j;
                break;
            }
        }
        std::unique_ptr<AnimElementCache> moved;
        if (found < mine.size()) {
            // The move leaves a null slot, which must be erased before a later comparison
            // dereferences it.
            moved = std::move(mine[found]);
            segment_element_lists_detail::eraseAt(mine, found);
        } else {
            // Built in this segment's scene: an element without an object names no other scene.
            moved = std::make_unique<AnimElementCache>(scene(), e.animVersionMajor(),
                                                       e.animVersionMinor());
            *moved = e;
        }
        const size_t at = std::min(k, mine.size());
        segment_element_lists_detail::insertAt(mine, at, std::move(moved));
        mine[at]->setParent(e.parentMember());
    }
}
