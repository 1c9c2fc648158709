/*
 * Places the elements of a pose at a frame, and turns edits made on the scene objects back into
 * stored starts or tweaks. evaluate pushes the stored placements out of the caches, then runs
 * placeElement on the elements that pass its visibility and fragment tests; placeElement adds the
 * path action and the tweak. captureStartsAt and storeTransforms go the other way: they run
 * placeElement into a scratch transform, take the tweak off and keep the difference from where the
 * object stands. A step added to placeElement therefore also changes what those two subtract.
 */
#include <cmath>

#include "anim/anim_globals.h"
#include "anim/anim_group.h"
#include "anim/anim_pose.h"
#include "anim/element_cache.h"
#include "core/matrix4.h"
#include "objects/object_p.h"
#include "scene/camera.h"
#include "scene/camera_state.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace pose_placement_detail {

// The window time of p inside [s, e] given in percent.
double windowTime(double p, double startPercent, double endPercent) {
    // The order of the tests keeps the division away from zero: with start and end both at 40, p
    // up to 0.4 gives 0 and anything above gives 1. With a window of 25 to 75, p = 0.5 gives (0.5
    // - 0.25) / 0.5 = 0.5.
    const double s = startPercent / 100.0;
    const double e = endPercent / 100.0;
    if (p <= s) return 0.0;
    if (p >= e) return 1.0;
    return (p - s) / (e - s);
}

// Relies on the title actions having consecutive ids; a new one has to fall inside this range for
// placeElement to convert its time.
bool isTitleAction(int32_t type) {
    return type >= kActionPoseTitleRollUp && type <= kActionPoseTitleCrawlLeft;
}

// Falls back to 30 when there is no scene, when its globals are of another type or when the stored
// rate is not above zero, so placeElement can divide by the result.
double framesPerSecondOf(SceneX* scene) {
    const auto* globals =
        scene != nullptr ? dynamic_cast<const AnimGlobals*>(scene->animGlobals()) : nullptr;
    const double fps = globals != nullptr ? globals->framesPerSecond() : 30.0;
    return fps > 0.0 ? fps : 30.0;
}

// A null member, or one that is not an ObjectP, fails the cast and answers false.
bool isTextNullObject(const SceneMember* member) {
    const auto* p = dynamic_cast<const ObjectP*>(member);
    if (p == nullptr) return false;
    const int type = p->primitiveType();
    return (type == kPrimitiveNull || type == kPrimitiveGroupNull) && p->nullType() == 1;
}

// Puts a stored placement on a node. A placement kept as a matrix has its angles found by a
// search that starts from the receiving node's angles; read back on a copy first, they depend on
// the stored placement alone, not on where the node stood at the frame shown before.
void placeFromStored(NodeTransform& node, const NodeTransform& stored) {
    NodeTransform settled(stored);
    (void)settled.rotate();
    node = settled;
}

// Built on first use and then shared, so it is handed out as const: a change would reach every
// later tweak reset made from it.
const NodeTransform& sharedIdentity() {
    static const NodeTransform identity("trs", "xyz");
    return identity;
}

}  // namespace pose_placement_detail

// The first frame maps to 0 and the last to 1, over length - 1 steps: with start 10 and length 5,
// frame 12 gives 2 / 4 = 0.5 and frame 14 gives 1. A length of 1 divides by zero: the start frame
// itself yields NaN, which counts as finished, and earlier frames yield minus infinity, which
// becomes 0.
double AnimPose::poseTime(double frame) const {
    if (length() == 0) return 0.0;
    const double p = (frame - startFrame()) / (static_cast<double>(length()) - 1.0);
    if (std::isnan(p) || p >= 1.0) return 1.0;
    if (p < 0.0) return 0.0;
    return p;
}

// All caches are pushed and the parents relinked before the first element is placed, and the
// parents are relinked again once the node transforms have changed. withTweaks has an effect only
// together with startOnly.
void AnimPose::evaluate(double frame, bool startOnly, bool withTweaks) {
    if (length() < 1) return;
    for (const auto& cache : elementCaches())
        (void)cache->pushToObjectAndPlacement(-1);
    relinkElementParents();
    const auto& list = elementCaches();
    for (size_t i = 0; i < list.size(); ++i) {
        AnimElementCache& cache = *list[i];
        Object* object = cache.object();
        if (object != nullptr && !object->isVisibleInherited()) continue;
        // The flags first: whether the element launches alone is the dearer question.
        if (object != nullptr && object->hasFlag(ObjectFlags::hasFragments) && !object->isDrawn() &&
            !cache.launchesAlone(false)) {
            // Such an object gets the identity and skips placeElement, so neither opacity, path
            // action nor tweak reaches it.
            object->localTransform() = NodeTransform("trs", "xyz");
            continue;
        }
        if (object != nullptr) object->setFlag(ObjectFlags::animated, cache.isAnimatedFlag());
        placeElement(cache.nodeTransform(), frame, cache, static_cast<int>(i), startOnly,
                     withTweaks, true);
    }
    relinkElementParents();
}

// out may be the cache's own node transform, as in evaluate, or a scratch one, as in the two
// capturing methods. Those pass applyVisibility as false so that measuring leaves the object's
// opacity alone.
void AnimPose::placeElement(NodeTransform& out, double frame, AnimElementCache& cache, int index,
                            bool startOnly, bool withTweaks, bool applyVisibility) {
    using pose_placement_detail::windowTime;
    // Held by value: out can be the cache's node transform, which is overwritten below while the
    // path action still reads this as its base.
    const NodeTransform placement = cache.pushToObjectAndPlacement(0);
    if (Camera* camera = cache.camera()) {
        // A camera's tweak is a whole second state that replaces the cached one instead of being
        // added to it, and the path action is skipped.
        const CameraState& state =
            cache.tweakCameraCacheUsed() ? cache.tweakCameraCache() : cache.cameraCache();
        state.applyToCamera(*camera);
        out = camera->localTransform();
        return;
    }
    const double p = poseTime(frame);
    Object* object = cache.object();
    if (applyVisibility && object != nullptr)
        object->setOpacity(vis.opacityAt(windowTime(p, vis.startTime, vis.endTime)));
    if (startOnly) {
        pose_placement_detail::placeFromStored(out, cache.startTransform());
        if (withTweaks) out = cache.applyTweak(out);
        return;
    }
    pose_placement_detail::placeFromStored(out, placement);
    // An object that belongs to a group takes the path action here only if its cache has a group
    // member.
    const bool ownGroupOrNone =
        cache.groupMember() != nullptr || findGroupContaining(groups(), object, nullptr) == nullptr;
    if (cache.isAnimatedFlag() && cache.launchesAlone(false) && ownGroupOrNone) {
        NodeTransform delta("trs", "xyz");
        int pending = 0;
        double q = windowTime(p, pathAction.startTime, pathAction.endTime);
        // Title actions run on seconds instead of a 0 to 1 share: half of a 60 frame pose at 30
        // frames per second gives 0.5 * 60 / 30 = 1.
        if (pose_placement_detail::isTitleAction(pathAction.actionType))
            q = q * length() / pose_placement_detail::framesPerSecondOf(scene());
        PathActionInputs in;
        in.progress = q;
        in.windowTime = q;
        in.elementIndex = index;
        in.applyCommonCenter = true;
        in.pivotFromElement = true;
        in.elementTransform = &out;
        in.baseTransform = &placement;
        in.fromTransform = &placement;
        if (animVersionMajor() >= 4) {
            // Below version 4 the action never receives this pointer, so pending stays 0 and its
            // angles are simply added.
            in.commonCenterPending = &pending;
            pathAction.applyV4(delta, in);
        } else {
            pathAction.apply(delta, in);
        }
        if (pending == 0) {
            out.setTranslate(out.translate().x + delta.translate().x,
                             out.translate().y + delta.translate().y,
                             out.translate().z + delta.translate().z);
            out.setRotate(out.rotate().x + delta.rotate().x, out.rotate().y + delta.rotate().y,
                          out.rotate().z + delta.rotate().z);
        } else {
            // The rotation about the common centre joins out's rotation; pivot and translation
            // stay those of the placement plus the action's translation.
            const Vector3 o = out.origin();
            // Origin and translation are read before out is rebuilt from the matrix product, which
            // would otherwise lose them.
            const Vector3 tr = out.translate() + delta.translate();
            out = NodeTransform::fromMatrix(Matrix4::multiply(out.matrix(), delta.matrix()), 0, 0,
                                            0, "trs", "xyz");
            out.setOrigin(o.x, o.y, o.z);
            out.setTranslate(tr.x, tr.y, tr.z);
        }
    }
    // The normal path always shows the tweak.
    out = cache.applyTweak(out);
}

// Makes the objects' present transforms the new starts. Where the pose shifts an element, only the
// move is added: with a start at x = 10, shown at 100 and now standing at 105, the new start is 10
// + (105 - 100) = 15.
void AnimPose::captureStartsAt(double frame) {
    const auto& list = elementCaches();
    for (size_t i = 0; i < list.size(); ++i) {
        AnimElementCache& cache = *list[i];
        Object* object = cache.object();
        if (object == nullptr) continue;
        const NodeTransform t = object->localTransform();
        NodeTransform start = t;
        // Where the pose lays an element out away from its start, the start takes only the
        // element's move from where the pose showed it: the laid-out placement taken as the start
        // would be laid out once more, every element moving again, twice as far. Elements that
        // evaluate does not place (hidden, or a fragmented object not drawn) and cameras keep the
        // plain capture.
        const bool placed = cache.camera() == nullptr && object->isVisibleInherited() &&
                            !(object->hasFlag(ObjectFlags::hasFragments) && !object->isDrawn() &&
                              !cache.launchesAlone(false));
        if (placed) {
            NodeTransform shown("trs", "xyz");
            placeElement(shown, frame, cache, static_cast<int>(i), false, false, false);
            // Euler angles can be subtracted only in one common rotate order, so the start's order
            // is set before the angles are read.
            shown.setRotateOrder(cache.startTransform().rotateOrder());
            const NodeTransform p = cache.removeTweak(shown);
            if (!(p == cache.startTransform())) {
                start = cache.startTransform();
                const Vector3 o = start.origin() + (t.origin() - p.origin());
                const Vector3 tr = start.translate() + (t.translate() - p.translate());
                const Vector3 r = start.rotate() + (t.rotate() - p.rotate());
                start.setOrigin(o.x, o.y, o.z);
                start.setTranslate(tr.x, tr.y, tr.z);
                start.setRotate(r.x, r.y, r.z);
                const Vector3 ps = p.scale(), ts = t.scale(), ss = start.scale();
                // Scale carries over as a ratio: start 2, shown 4, now 6 gives 2 * 6 / 4 = 3. With
                // a shown scale near zero on one axis the start's scale is kept on all three.
                if (std::fabs(ps.x) >= 1e-6 && std::fabs(ps.y) >= 1e-6 && std::fabs(ps.z) >= 1e-6)
                    start.setScale(ss.x * (ts.x / ps.x), ss.y * (ts.y / ps.y),
                                   ss.z * (ts.z / ps.z));
            }
        }
        cache.setStartTransform(start);
        // The start now holds the whole move, so a tweak left in place would apply it a second
        // time. It is cleared last because removeTweak above still needs it.
        cache.setTweak(NodeTransform("trs", "xyz"));
    }
}

// Stores the objects' transforms, or those passed in, as starts or as tweaks on the pose at the
// given frame. Objects without a cache are passed over.
void AnimPose::storeTransforms(double frame, const std::vector<Object*>& objects,
                               const std::vector<NodeTransform>* transforms, bool asTweak) {
    const auto& list = elementCaches();
    // Only the first cache decides whether this is a camera pose; if so, the other arguments are
    // not used.
    if (!list.empty() && list.front()->camera() != nullptr) {
        list.front()->tweakCameraCache().fromCamera(*list.front()->camera());
        list.front()->setTweakCameraCacheUsed(true);
        relinkElementParents();
        return;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        Object* object = objects[i];
        if (object == nullptr || pose_placement_detail::isTextNullObject(object)) continue;
        AnimElementCache* cache = findElementCache(list, object, nullptr);
        NodeTransform t("trs", "xyz");
        if (transforms != nullptr && i < transforms->size())
            t = (*transforms)[i];
        else if (cache != nullptr)
            t = object->localTransform();
        // A child of a text null is stored with the parent's transform folded in, its own matrix
        // as the left factor.
        auto* parent = dynamic_cast<Object*>(object->parent());
        if (parent != nullptr && pose_placement_detail::isTextNullObject(parent))
            t.setMatrix(Matrix4::multiply(object->localTransform().matrix(),
                                          parent->localTransform().matrix()));
        if (object->hasFlag(ObjectFlags::hasFragments) &&
            !object->hasFlag(ObjectFlags::isFragment) && !object->isDrawn()) {
            if (cache != nullptr) cache->setTweak(pose_placement_detail::sharedIdentity());
            continue;
        }
        if (cache == nullptr) continue;
        if (!asTweak) {
            cache->setStartTransform(t);
            continue;
        }
        NodeTransform shown("trs", "xyz");
        placeElement(shown, frame, *cache, static_cast<int>(i), false, false, false);
        shown.setRotateOrder(cache->startTransform().rotateOrder());
        // The old tweak comes off first because the new one replaces it: untweaked at x = 100 with
        // an old tweak of 5 and now at 112, the result is 12, not 7.
        const NodeTransform p = cache->removeTweak(shown);
        const Vector3 ps = p.scale();
        const Vector3 ts = t.scale();
        const bool tiny =
            std::fabs(ps.x) < 1e-6 || std::fabs(ps.y) < 1e-6 || std::fabs(ps.z) < 1e-6;
        NodeTransform tweak("trs", "xyz");
        const Vector3 o = t.origin() - p.origin();
        const Vector3 tr = t.translate() - p.translate();
        const Vector3 r = t.rotate() - p.rotate();
        tweak.setOrigin(o.x, o.y, o.z);
        tweak.setTranslate(tr.x, tr.y, tr.z);
        tweak.setRotate(r.x, r.y, r.z);
        // Dividing by a scale near zero would blow up, so the object's scale is then stored as it
        // is.
        if (tiny)
            tweak.setScale(ts.x, ts.y, ts.z);
        else
            tweak.setScale(ts.x / ps.x, ts.y / ps.y, ts.z / ps.z);
        cache->setTweak(tweak);
    }
    relinkElementParents();
}
