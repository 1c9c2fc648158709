// The hierarchy side of Object: boxes at a quality, boxes of whole hierarchies, the pivot, and the
// fragment and top-level questions.
#include "scene/object.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "scene/output_port.h"
#include "scene/root.h"
#include "scene/scene.h"

namespace object_bounds_detail {

// A single inverted axis makes the whole box empty, while min equal to max does not: a flat box or
// a single point still counts as something to measure.
bool isEmptyBox(const Box3& box) {
    return box.xMin > box.xMax || box.yMin > box.yMax || box.zMin > box.zMax;
}

// Kinds that take part in the hierarchy.
DAGNode* asNode(SceneMember* member) {
    if (member == nullptr) return nullptr;
    switch (member->typeId()) {
        case kMemberNode:
        case kMemberObject:
        case kMemberLight:
        case kMemberCamera:
        case kMemberGroup:
        case kMemberRoot:
            // The cast has no runtime check, so the listed kinds must all derive from DAGNode. Any
            // other kind gives null, which callers have to test for.
            return static_cast<DAGNode*>(member);
        default:
            return nullptr;
    }
}

// Left out of hierarchy boxes: split objects whose fragments are shown, and such objects that are
// themselves fragments of a parent that does not show its fragments.
bool hiddenForFragments(const Object* object) {
    if (!object->hasFlag(ObjectFlags::hasFragments)) return false;
    if (object->hasFlag(ObjectFlags::isFragment)) {
        const DAGNode* parent = object->parent();
        const Object* parentObject =
            parent != nullptr ? asObject(const_cast<DAGNode*>(parent)) : nullptr;
        // With no parent object to show it, such a fragment also counts as hidden.
        return parentObject == nullptr || !parentObject->hasFlag(ObjectFlags::fragmentsShown);
    }
    return object->hasFlag(ObjectFlags::fragmentsShown);
}

// Depth-first walk that lists everything below node but not node itself. For children A (holding
// A1) and B, pre-order gives A, A1, B and post-order gives A1, A, B.
void collect(DAGNode* node, DynArray<NameHandle>& list, bool postOrder) {
    for (int i = 0; i < node->childCount(false); ++i) {
        DAGNode* child = node->child(i);
        if (child == nullptr) continue;
        if (!postOrder) list.append(child->nameHandle());
        collect(child, list, postOrder);
        if (postOrder) list.append(child->nameHandle());
    }
}

}  // namespace object_bounds_detail

void Object::growByCorners(Box3& out, const Box3& box, const Matrix4& matrix) {
    // An empty box has no corners; carrying its 1e20 sentinels through a rotation would give a huge
    // box that is not empty.
    if (object_bounds_detail::isEmptyBox(box)) return;
    // All corners are needed, because a rotation can make any of them the new extreme. The result
    // is the axis-aligned box around the turned box, so it can be larger than the contents: a
    // square of side 1 turned by 45 degrees about its normal spans about 1.414.
    for (const Vector3& corner : box.corners())
        out.include(Matrix4::transformPoint(matrix, corner));
}

void Object::qualityBounds(Box3& out, int quality) {
    Box3 local;
    localBounds(local, effectiveQuality(quality));
    // growByCorners only ever widens its target, so the output has to start empty or the caller's
    // old extents would survive. An empty local box leaves it empty.
    out = Box3();
    growByCorners(out, local, Matrix4::identity());
}

void Object::boundsWithChildren(Box3& out, int quality) {
    qualityBounds(out, quality);
}

void Object::previewBounds(Box3& out) {
    localBounds(out, kQualityPreview);
}

void Object::snapBounds(Box3& out, int quality) {
    Box3 local;
    localBounds(local, effectiveQuality(quality));
    Matrix4 world = worldMatrix();
    if (isNullObject(this)) {
        // A null's box sits at its pivot.
        const Vector3 origin = localTransform().origin();
        // This changes only the local copy of the matrix, so the object's own transform is
        // untouched.
        world.m[12] += origin.x;
        world.m[13] += origin.y;
        world.m[14] += origin.z;
    }
    out = Box3();
    growByCorners(out, local, world);
}

void Object::worldBounds(Box3& out, int quality) {
    Box3 local;
    boundsAtQuality(local, effectiveQuality(quality));
    out = Box3();
    growByCorners(out, local, worldMatrix());
}

void Object::worldBoundsInFrame(Box3& out, int quality) {
    Box3 local;
    boundsAtQuality(local, effectiveQuality(quality));
    out = Box3();
    growByCorners(out, local, cachedWorldMatrix());
}

// Keeps one entry per object, reused while the port counter, the quality and the world matrix all
// match. Alternating between two qualities therefore recomputes on each call. The reference points
// into that entry, and a later call may overwrite it.
const Object::PickBounds& Object::pickBoundsAt(int quality) {
    const Matrix4 world = worldMatrix();
    PickBounds* cache = pickBounds_.get();
    if (cache == nullptr || cache->changeKey != portChangeCounter || cache->quality != quality ||
        !(cache->world == world)) {
        if (cache == nullptr) {
            pickBounds_ = std::make_unique<PickBounds>();
            cache = pickBounds_.get();
        }
        localBounds(cache->local, quality);
        // Read after the pull, which may have computed ports and moved the counter.
        cache->changeKey = portChangeCounter;
        cache->quality = quality;
        cache->world = world;
        cache->worldBox = Box3();
        growByCorners(cache->worldBox, cache->local, world);
        // The exact test runs in object space on the inverse-mapped segment: a margin keeps the
        // rounding of the two ways apart from turning a grazing hit into a miss.
        Box3& box = cache->worldBox;
        if (!object_bounds_detail::isEmptyBox(box)) {
            // The margin scales with the coordinates, as rounding does: a box from -100 to 100 on
            // each axis gets about 6e-7. The constant term keeps it above zero for a box collapsed
            // at the origin. Only the world box is widened.
            const double margin =
                1e-9 * (std::fabs(box.xMin) + std::fabs(box.xMax) + std::fabs(box.yMin) +
                        std::fabs(box.yMax) + std::fabs(box.zMin) + std::fabs(box.zMax)) +
                1e-12;
            box = Box3{box.xMin - margin, box.xMax + margin, box.yMin - margin,
                       box.yMax + margin, box.zMin - margin, box.zMax + margin};
        }
    }
    return *cache;
}

bool Object::segmentMissesBounds(const Vector3 segment[2], bool segmentIsLocal, int quality) {
    // False means only that a miss cannot be proved, so the caller still has to run its exact
    // test. Bounds that do not follow the ports could be stale under the cache key and must not
    // reject anything.
    if (!boundsFollowPorts()) return false;
    const PickBounds& cache = pickBoundsAt(quality);
    const Box3& box = segmentIsLocal ? cache.local : cache.worldBox;
    return !segmentHitsBox(box, segment[0], segment[1]);
}

bool Object::boxMissesBounds(const Box3& box, bool boxIsLocal, int quality) {
    if (!boundsFollowPorts() || object_bounds_detail::isEmptyBox(box)) return false;
    const PickBounds& cache = pickBoundsAt(quality);
    const Box3& own = boxIsLocal ? cache.local : cache.worldBox;
    // An object without extents cannot be met by any box, whereas an empty query box was answered
    // with false above.
    if (object_bounds_detail::isEmptyBox(own)) return true;
    // The comparisons are strict, so boxes that merely touch are not a miss: xMax of 5 against
    // xMin of 5 goes on to the exact test.
    return box.xMax < own.xMin || box.xMin > own.xMax || box.yMax < own.yMin ||
           box.yMin > own.yMax || box.zMax < own.zMin || box.zMin > own.zMax;
}

void Object::parentSpaceBounds(Box3& out, int quality) {
    Box3 local;
    localBounds(local, effectiveQuality(quality));
    out = Box3();
    growByCorners(out, local, localTransform().matrix());
}

// Unites world boxes from the object's subtree. An invisible object drops out with everything
// below it, while a null or an object hidden by the fragment rule loses only its own box and its
// children are still visited. Children that are not objects are skipped together with their
// subtrees.
void Object::hierarchyBoundsOf(Box3& out, int quality, bool noRecursion, bool fragmentRule) {
    out = Box3();
    if (!isVisible(true)) return;
    auto counts = [&](Object* object) {
        if (isNullObject(object)) return false;
        return !(fragmentRule && object_bounds_detail::hiddenForFragments(object));
    };
    for (int i = 0; i < childCount(false); ++i) {
        Object* childObject = asObject(child(i));
        if (childObject == nullptr || !childObject->isVisible(true)) continue;
        Box3 box;
        if (counts(childObject)) {
            childObject->worldBounds(box, quality);
            out.unite(box);
        }
        if (!noRecursion && childObject->childCount(false) > 0) {
            // The call resets box first, which is why the child's own box was united before it.
            // The child's box may come back inside this result, but uniting it twice changes
            // nothing.
            childObject->hierarchyBoundsOf(box, quality, false, fragmentRule);
            out.unite(box);
        }
    }
    if (counts(this)) {
        Box3 own;
        worldBounds(own, quality);
        out.unite(own);
    }
}

void Object::hierarchyBounds(Box3& out, int quality, bool noRecursion) {
    hierarchyBoundsOf(out, quality, noRecursion, true);
}

void Object::hierarchyBoundsAt(Box3& out, int quality, bool noRecursion, const Matrix4* matrix) {
    // The given matrix replaces the local transform only while the boxes are measured, since
    // worldBounds reads the live transform. Any new return path before the restore would leave the
    // object moved.
    const NodeTransform saved = localTransform();
    if (matrix != nullptr) localTransform().setMatrix(*matrix);
    // The fragment rule is off here, so split objects count along with their fragments.
    hierarchyBoundsOf(out, quality, noRecursion, false);
    localTransform() = saved;
}

void Object::boundsAroundPivot(Box3& out, Vector3& centreOut, bool /*plain*/) {
    if (isNullObject(this) && childCount(false) == 0) {
        NodeTransform& local = localTransform();
        out = Box3();
        out.include(local.translate() + local.origin());
        return;
    }
    Box3 box;
    hierarchyBoundsAt(box, kQualityPreview, false, nullptr);
    if (object_bounds_detail::isEmptyBox(box)) {
        // Nothing to measure: no extents rather than negative ones.
        out = Box3{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        centreOut = {0.0, 0.0, 0.0};
        return;
    }
    const double w = box.xMax - box.xMin;
    const double h = box.yMax - box.yMin;
    const double d = box.zMax - box.zMin;
    // Only the sizes survive, set around x and z and standing on y = 0. A box of x 2 to 6, y 1 to
    // 4, z 0 to 2 becomes x -2 to 2, y 0 to 3, z -1 to 1, with the centre at (0, 1.5, 0).
    out = Box3{-w / 2.0, w / 2.0, 0.0, h, -d / 2.0, d / 2.0};
    centreOut = {0.0, h / 2.0, 0.0};
}

// Without a member list the pivot is centred on the descendants and nothing is reparented. With
// one, the members are measured and then moved under this object. An empty list of either sort
// falls back to the object's own box.
void Object::pivotToCentre(Vector3& centreOut, const DynArray<NameHandle>* members) {
    DynArray<NameHandle> descendants;
    const DynArray<NameHandle>* list = members;
    if (list == nullptr) {
        collectDescendants(descendants, false);
        list = &descendants;
    }
    Box3 box;
    if (list->isEmpty()) {
        snapBounds(box, kQualityPreview);
    } else {
        for (const NameHandle& handle : *list) {
            Object* object = asObject(static_cast<SceneMember*>(handle.target()));
            if (object == nullptr || isNullObject(object)) continue;
            Box3 memberBox;
            object->snapBounds(memberBox, kQualityPreview);
            box.unite(memberBox);
        }
    }
    const Vector3 centre = object_bounds_detail::isEmptyBox(box) ? Vector3{} : box.center();
    // The boxes were measured in world space but the origin is set in object space, hence the
    // inverse.
    centreOut = Matrix4::transformPoint(Matrix4::inverseOf(worldMatrix()), centre);
    localTransform().setOrigin(centreOut.x, centreOut.y, centreOut.z);
    if (members == nullptr) return;
    for (const NameHandle& handle : *members) {
        DAGNode* node = object_bounds_detail::asNode(static_cast<SceneMember*>(handle.target()));
        // The list may contain this object, which must not become its own child.
        if (node != nullptr && node != this) node->reparent(nameHandle());
    }
}

// --- hierarchy questions ---

Object* Object::parentObject() const {
    DAGNode* node = parent();
    return node != nullptr ? asObject(node) : nullptr;
}

bool Object::isDrawn() const {
    // A fragment's answer depends on its parent alone, so one without a parent object is not
    // drawn.
    if (hasFlag(ObjectFlags::isFragment)) {
        const Object* parentObj = parentObject();
        return parentObj != nullptr && parentObj->hasFlag(ObjectFlags::fragmentsShown);
    }
    return !(hasFlag(ObjectFlags::hasFragments) && hasFlag(ObjectFlags::fragmentsShown));
}

DAGNode* Object::topLevelAncestor() {
    Root* root = scene() != nullptr ? scene()->root() : nullptr;
    if (static_cast<DAGNode*>(this) == static_cast<DAGNode*>(root)) return this;
    DAGNode* node = this;
    while (node != nullptr) {
        DAGNode* up = node->parent();
        // Testing for null before comparing with the root matters when there is no scene: root is
        // then null too, and the highest node would otherwise pass as top-level. A chain that
        // never reaches the root gives null.
        if (up == nullptr) return nullptr;
        if (up == static_cast<DAGNode*>(root)) return node;
        node = up;
    }
    return nullptr;
}

void Object::removeFragmentChildren() {
    // Runs backwards so that a removal does not shift the indices still to be visited.
    for (int i = childCount(false) - 1; i >= 0; --i) {
        const Object* childObject = asObject(child(i));
        if (childObject == nullptr || !childObject->hasFlag(ObjectFlags::isFragment)) continue;
        const NameHandle handle = childHandle(i);
        removeChild(handle);
    }
}

// Reads the digits after the prefix and stops at the first other character: "|LUMI_GROUP12" gives
// 12 and "|LUMI_GROUP7b" gives 7. Zero also stands for no parent, another name or no digits.
int Object::parentGroupNumber() const {
    static constexpr char kGroupPrefix[] = "|LUMI_GROUP";
    const DAGNode* node = parent();
    if (node == nullptr) return 0;
    const char* name = node->name();
    const size_t prefixLength = sizeof(kGroupPrefix) - 1;
    if (std::strncmp(name, kGroupPrefix, prefixLength) != 0) return 0;
    long long value = 0;
    for (const char* p = name + prefixLength; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Checked after each digit, so value never exceeds INT_MAX before the next multiplication
        // and the long long cannot overflow.
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

// Climbs a computed number of parents and answers whether the node reached sits directly under the
// root. With one level, the parent itself must be a child of the root.
bool Object::fragmentState(bool mode) {
    if (subkind_ == 3 || isTextBlockNull(this)) return false;
    if (mode && hasFlag(ObjectFlags::isFragment)) return false;
    if (!mode && !isDrawn()) return false;
    DAGNode* up = parent();
    DAGNode* upUp = up != nullptr ? up->parent() : nullptr;
    int levels = 1;
    if (!mode) {
        const Object* subject = hasFlag(ObjectFlags::isFragment) ? parentObject() : this;
        // After the isDrawn test only a fragment can pass this condition, and it needs an extra
        // step through its split object. If that object sits in a text block null, the climb takes
        // three steps: split object, null, then the node that must be under the root.
        if (subject != nullptr && subject->hasFlag(ObjectFlags::hasFragments) &&
            subject->hasFlag(ObjectFlags::fragmentsShown)) {
            levels = 2;
            if (isTextBlockNull(upUp)) levels = 3;
            const Object* upUpObject = upUp != nullptr ? asObject(upUp) : nullptr;
            if (upUpObject != nullptr && upUpObject->subkind() == 3) ++levels;
        }
    }
    if (isTextBlockNull(up)) ++levels;
    DAGNode* node = this;
    for (int i = 0; i < levels; ++i) {
        node = node->parent();
        // The chain ended before all levels were climbed, so the object is not nested deeply
        // enough.
        if (node == nullptr) return false;
    }
    Root* root = scene() != nullptr ? scene()->root() : nullptr;
    return root != nullptr && node->parent() == static_cast<DAGNode*>(root);
}

// Appends to whatever the list already holds and leaves this object out.
void Object::collectDescendants(DynArray<NameHandle>& list, bool postOrder) {
    object_bounds_detail::collect(this, list, postOrder);
}
