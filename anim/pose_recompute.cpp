/*
 * Rebuilds the stored placements of a pose when it is dirty. recompute puts the elements at their
 * starts without tweaks, shuffles the animated ones, has distributeElements lay them out, and
 * stores the result as each cache's single frame transform before the tweaks are shown on top.
 * distributeElements is a fixed chain working in place on the members' local transforms: centring,
 * spread, layout, jitter, move, then scales and rotations, each step reading what the one before
 * left. It also sets the pose centre that the global steps and the path action share.
 */
#include <algorithm>
#include <cmath>

#include "anim/anim_group.h"
#include "anim/anim_pose.h"
#include "anim/element_cache.h"
#include "anim/pose_layouts.h"
#include "anim/pose_scatter.h"
#include "anim/text_element_groups.h"
#include "core/matrix4.h"
#include "core/random_uniform.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"

namespace pose_recompute_detail {

// Compares exactly, so a setting counts as unused only at precisely its default, and the step it
// guards is then skipped whole.
bool isAll(const double v[3], double value) {
    return v[0] == value && v[1] == value && v[2] == value;
}

// The pivot lies at translation plus origin; setPivot is the inverse and moves the translation
// alone. With an origin of 5, putting the pivot at 20 gives a translation of 15.
Vector3 pivotOf(const NodeTransform& t) {
    return t.translate() + t.origin();
}

void setPivot(NodeTransform& t, const Vector3& pivot) {
    const Vector3 o = t.origin();
    t.setTranslate(pivot.x - o.x, pivot.y - o.y, pivot.z - o.z);
}

Box3 worldBox(Object* object) {
    Box3 box;
    object->hierarchyBoundsAt(box, 0, false, nullptr);
    return box;
}

Vector3 boxCentre(const Box3& b) {
    return {(b.xMin + b.xMax) * 0.5, (b.yMin + b.yMax) * 0.5, (b.zMin + b.zMax) * 0.5};
}

// Inverted on one axis is enough to be empty. A flat box, with minimum equal to maximum, still
// counts as a box.
bool isBoxEmpty(const Box3& b) {
    return b.xMin > b.xMax || b.yMin > b.yMax || b.zMin > b.zMax;
}

// The member's box about its pivot as the object reports it: the lines ask every member for its
// plain box, the other layouts let a text character answer with its typographic box. Only the
// extents and the pivot's place in them count, never where the member stands, so that a member
// moved or turned at the pose is laid out where the others are.
LayoutElement layoutElementOf(Object* object, bool plain) {
    Box3 box;
    Vector3 centre;
    object->boundsAroundPivot(box, centre, plain);
    // A member without extent (a null without children answers with the point where it stands)
    // is laid out as its pivot alone, wherever it stood.
    if (isBoxEmpty(box) || (box.xMin == box.xMax && box.yMin == box.yMax && box.zMin == box.zMax))
        return {};
    return {Vector3{box.xMin, box.yMin, box.zMin}, Vector3{box.xMax, box.yMax, box.zMax}, centre};
}

bool measuresPlain(int32_t type) {
    return type == static_cast<int32_t>(DistributeType::HorizontalLine) ||
           type == static_cast<int32_t>(DistributeType::VerticalLine) ||
           type == static_cast<int32_t>(DistributeType::DepthLine);
}

ScatterBox scatterBoxOf(Object* object) {
    const Box3 box = worldBox(object);
    // A member without bounds shrinks to a point at its pivot, so it still takes part in the
    // common box and gets an offset of its own.
    if (isBoxEmpty(box)) {
        const Vector3 pivot = pivotOf(object->localTransform());
        return {pivot, pivot};
    }
    return {Vector3{box.xMin, box.yMin, box.zMin}, Vector3{box.xMax, box.yMax, box.zMax}};
}

// Percentages multiply the scale already there: 2 at 150 percent becomes 3.
void scaleBy(NodeTransform& t, const double s[3]) {
    const Vector3 c = t.scale();
    t.setScale(c.x * s[0] / 100.0, c.y * s[1] / 100.0, c.z * s[2] / 100.0);
}

}  // namespace pose_recompute_detail

// The copy is needed because groupPivot takes scene members, and a vector of Object pointers does
// not convert to a vector of base pointers.
Vector3 animPoseGroupPivot(const AnimTrackSegment& segment, const std::vector<Object*>& members) {
    const std::vector<SceneMember*> list(members.begin(), members.end());
    return groupPivot(segment, segment.scene(), list, nullptr, nullptr);
}

// Builds the matrix that scales about a point: shift the centre to the origin, scale, shift back.
// With the centre at 10 and 200 percent, x = 30 goes to (30 - 10) * 2 + 10 = 50. A null centre
// means the origin.
void AnimPose::centerScaleTransform(NodeTransform& out, bool /*flag*/, const double scale[3],
                                    const Vector3* centre) {
    const Vector3 c = centre != nullptr ? *centre : Vector3{};
    const Matrix4 m = Matrix4::multiply(
        Matrix4::multiply(Matrix4::translationMatrix(-c.x, -c.y, -c.z),
                          Matrix4::scaling(scale[0] / 100.0, scale[1] / 100.0, scale[2] / 100.0)),
        Matrix4::translationMatrix(c.x, c.y, c.z));
    out.setMatrix(m);
}

void AnimPose::centerRotationTransform(NodeTransform& out, bool global,
                                       const Vector3* centre) const {
    const Vector3 c = centre != nullptr ? *centre : Vector3{};
    // The flag picks which of the two rotation settings is used; the matrix is built in the same
    // way as in centerScaleTransform.
    const double* r = global ? poseSettings.globalCenterRotation : poseSettings.localCenterRotation;
    const Matrix4 m =
        Matrix4::multiply(Matrix4::multiply(Matrix4::translationMatrix(-c.x, -c.y, -c.z),
                                            Matrix4::fromEuler(r[0], r[1], r[2])),
                          Matrix4::translationMatrix(c.x, c.y, c.z));
    out.setMatrix(m);
}

int AnimPose::recompute(std::span<AnimTrackSegment* const> /*segments*/, int /*index*/,
                        int /*single*/) {
    // A pose shorter than one frame returns with its dirty flag still set, so it is computed once
    // it gets a length.
    if (!isDirty() || length() < 1) return 0;
    resetElementMatrices();
    refreshElementObjects();
    // Starts only and no tweaks: the layout has to work from the untouched starts, and a tweak
    // included here would be stored in the placement and then applied again.
    evaluate(startFrame(), true, false);

    std::vector<AnimElementCache*> active;
    activeElements(active);
    // Walks backwards so that an erase does not shift entries still to be visited. Caches without
    // an object stay in the list.
    for (size_t i = active.size(); i-- > 0;) {
        Object* object = active[i]->object();
        if (object != nullptr && !object->isVisibleInherited())
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // A pose led by a camera has no layout; the transforms evaluate produced are stored as they
    // are.
    if (!active.empty() && active.front()->camera() != nullptr) {
        for (AnimElementCache* cache : active) {
            const NodeTransform now(cache->nodeTransform());
            cache->clearMatrixCache();
            cache->appendFrameTransform(now);
        }
        setDirty(false);
        return 0;
    }

    auto placed = [](const AnimElementCache* cache) {
        return cache->object() != nullptr && cache->object()->isVisibleInherited();
    };
    // Holds indices into active, one for each animated element with a visible object. Both loops
    // below walk it with their own run of next, so their conditions must consume exactly one entry
    // per such element.
    std::vector<int> order;
    for (size_t i = 0; i < active.size(); ++i)
        if (active[i]->isAnimatedFlag() && placed(active[i])) order.push_back(static_cast<int>(i));
    if (poseSettings.shuffleType != 0)
        shuffleLayoutOrder(order, poseSettings.shuffleType, poseSettings.shuffleSeed);
    relinkElementParents();

    // The animated elements swap places before the layout.
    std::vector<NodeTransform> before;
    // The swap overwrites node transforms that later turns still need as sources, so all of them
    // are copied first.
    before.reserve(active.size());
    for (AnimElementCache* cache : active)
        before.push_back(cache->nodeTransform());
    size_t next = 0;
    for (size_t x = 0; x < active.size(); ++x) {
        AnimElementCache* cache = active[x];
        if (!cache->isAnimatedFlag()) continue;
        AnimElementCache* partner = cache;
        if (cache->object() != nullptr && next < order.size())
            partner = active[static_cast<size_t>(order[next++])];
        if (partner == cache) continue;
        // Only the pivot's position changes hands; rotation and scale stay with the element. With
        // three animated elements and the order 2, 0, 1, element 2 goes to the place of 0, element
        // 0 to that of 1 and element 1 to that of 2.
        pose_recompute_detail::setPivot(partner->nodeTransform(),
                                        pose_recompute_detail::pivotOf(before[x]));
    }

    std::vector<Object*> members;
    std::vector<AnimElementCache*> placedCaches;
    next = 0;
    for (AnimElementCache* cache : active) {
        if (!placed(cache)) continue;
        placedCaches.push_back(cache);
        // The shuffled object takes the layout slot of the animated element at this point, while
        // an element that is not animated keeps its own slot.
        if (cache->isAnimatedFlag() && next < order.size())
            members.push_back(active[static_cast<size_t>(order[next++])]->object());
        else
            members.push_back(cache->object());
    }
    distributeElements(members);
    relinkElementParents();

    // Every placed cache keeps its placement and shows its tweak, whatever stands between them
    // in the list (cameras, hidden objects, elements that do not launch alone).
    for (AnimElementCache* cache : placedCaches) {
        const NodeTransform now(cache->nodeTransform());
        // Cleared before the append so that exactly one transform remains. It is stored without
        // the tweak, because placeElement adds the tweak each time it shows the element.
        cache->clearMatrixCache();
        cache->appendFrameTransform(now);
    }
    for (AnimElementCache* cache : placedCaches)
        cache->nodeTransform() = cache->applyTweak(cache->nodeTransform());
    setDirty(false);
    return 0;
}

// The order of members is the order of the layout slots, and it also picks each member's random
// numbers.
void AnimPose::distributeElements(const std::vector<Object*>& members) {
    using namespace pose_recompute_detail;
    if (members.empty()) return;
    const AnimPoseSettings& s = poseSettings;
    const int32_t type = s.distributeType;
    const bool none = type == static_cast<int32_t>(DistributeType::None);

    std::vector<LayoutElement> boxes;
    if (!none) {
        boxes.reserve(members.size());
        // Older records measure every member by its plain extents.
        const bool plain = measuresPlain(type) || animVersionMajor() < 4;
        // Measured before the steps below change the members' transforms.
        for (Object* m : members)
            boxes.push_back(layoutElementOf(m, plain));
    }

    // Subtracting the group pivot from every translation brings the group to the origin. It is
    // done only in a scene that has a camera.
    if (s.moveToCenter && scene() != nullptr && scene()->cameraCount() > 0) {
        const Vector3 c0 = animPoseGroupPivot(*this, members);
        for (Object* m : members) {
            NodeTransform& t = m->localTransform();
            const Vector3 tr = t.translate() - c0;
            t.setTranslate(tr.x, tr.y, tr.z);
        }
    }
    if (s.spread != 0) {
        const Vector3 c0 = animPoseGroupPivot(*this, members);
        for (Object* m : members) {
            NodeTransform& t = m->localTransform();
            // Spread is a percentage of the distance from the group pivot: a member 40 away with
            // spread 50 moves 20 further, and -100 pulls it onto the pivot. The pivot is asked for
            // afresh since centring may have moved the members, and it is fixed before the first
            // one moves.
            Vector3 d = pivotOf(t) - c0;
            if (!s.spreadXYZ[0]) d.x = 0;
            if (!s.spreadXYZ[1]) d.y = 0;
            if (!s.spreadXYZ[2]) d.z = 0;
            const Vector3 tr = t.translate() + d * (s.spread / 100.0);
            t.setTranslate(tr.x, tr.y, tr.z);
        }
    }

    double cylinderRadius = 0;
    if (!none) {
        // Filled by position, so the order here has to follow the fields of LayoutSettings; the
        // settled end angle lands in param2b.
        const LayoutSettings layout{type,
                                    s.distributeSize,
                                    s.distributeParam1,
                                    s.distributeParam2,
                                    s.settledEndAngle(),
                                    s.distributeSeed};
        std::vector<LayoutPlacement> placements;
        if (animVersionMajor() >= 4) {
            placements = placeShapeLayout(layout, boxes);
        } else {
            std::vector<Vector3> extents;
            for (const LayoutElement& e : boxes)
                extents.push_back(e.boxMax - e.boxMin);
            placements = placeShapeLayoutLegacy(layout, extents);
        }
        for (size_t i = 0; i < members.size() && i < placements.size(); ++i) {
            // Members the layout does not place keep their transform, including those the scatter
            // types handle below.
            if (!placements[i].placed) continue;
            NodeTransform& t = members[i]->localTransform();
            // setPivot leaves the origin alone, so members with different origins still land with
            // their pivots on the layout.
            setPivot(t, placements[i].position);
            t.setRotate(placements[i].rotation.x, placements[i].rotation.y,
                        placements[i].rotation.z);
            t.setScale(1, 1, 1);
            t.setRotateOrder("xyz");
        }
        const bool scatter = type == static_cast<int32_t>(DistributeType::PushOut) ||
                             type == static_cast<int32_t>(DistributeType::SpreadOnGround) ||
                             type == static_cast<int32_t>(DistributeType::SpreadOnWall) ||
                             type == static_cast<int32_t>(DistributeType::Cylinder);
        if (scatter && animVersionMajor() >= 4) {
            Box3 all;
            std::vector<ScatterBox> scatterBoxes;
            // All boxes are taken before any member moves, so every member is pushed, spread or
            // bent against the same centre.
            for (Object* m : members) {
                scatterBoxes.push_back(scatterBoxOf(m));
                all.include(scatterBoxes.back().min);
                all.include(scatterBoxes.back().max);
            }
            // The middle of the common box, not an average of the members: boxes spanning 0 to 10,
            // 10 to 20 and 80 to 100 give 50.
            const Vector3 g = boxCentre(all);
            for (size_t i = 0; i < members.size(); ++i) {
                NodeTransform& t = members[i]->localTransform();
                const int index = static_cast<int>(i);
                if (type == static_cast<int32_t>(DistributeType::PushOut)) {
                    const Vector3 tr =
                        t.translate() + pushOutOffset(index, scatterBoxes[i], g, s.distributeSize,
                                                      s.distributeParam1, s.distributeParam2);
                    t.setTranslate(tr.x, tr.y, tr.z);
                } else if (type == static_cast<int32_t>(DistributeType::Cylinder)) {
                    const CylinderBend bend =
                        wrapOnCylinder(pivotOf(t), g, s.distributeSize, s.distributeMenu1);
                    // Overwritten on each pass, so the last member's radius is what the pose
                    // centre below uses.
                    cylinderRadius = bend.radius;
                    // The bend is the right-hand factor and so acts after the member's own
                    // transform. Without a bend the member stays put.
                    if (bend.bent) t.setMatrix(Matrix4::multiply(t.matrix(), bend.bend));
                } else {
                    const bool wall = type == static_cast<int32_t>(DistributeType::SpreadOnWall);
                    const Vector3 r = spreadFaceRotation(s.distributeMenu2, wall, t.rotate(), index,
                                                         s.distributeParam2);
                    t.setRotate(r.x, r.y, r.z);
                    // The box is measured again here because the rotation just set can change the
                    // extents that the offset depends on.
                    const Vector3 tr = t.translate() +
                                       spreadOnPlaneOffset(index, scatterBoxOf(members[i]), g, wall,
                                                           s.distributeSize, s.distributeParam1);
                    t.setTranslate(tr.x, tr.y, tr.z);
                }
            }
        }
    }

    if (s.randomizeDistance > 0) {
        const double r = s.randomizeDistance;
        for (size_t i = 0; i < members.size(); ++i) {
            // This call restarts the generator for the member, and the calls with 0 then draw from
            // it. The seed depends only on the setting and the member's index, so earlier draws do
            // not affect the jitter. The sum is unsigned so that a seed at the top of its range
            // wraps instead of overflowing.
            randomUniform(static_cast<int32_t>(static_cast<uint32_t>(s.randomizeSeed) + 1u +
                                               static_cast<uint32_t>(i)));
            // All three numbers are drawn even for axes switched off, so toggling one axis leaves
            // the jitter of the others unchanged. With distance 10, a draw of 0.75 gives 2 * 10 *
            // 0.75 - 10 = 5.
            const double r1 = randomUniform(0);
            const double r2 = randomUniform(0);
            const double r3 = randomUniform(0);
            NodeTransform& t = members[i]->localTransform();
            const Vector3 tr = t.translate() + Vector3{s.randomizeXYZ[0] ? 2 * r * r1 - r : 0,
                                                       s.randomizeXYZ[1] ? 2 * r * r2 - r : 0,
                                                       s.randomizeXYZ[2] ? 2 * r * r3 - r : 0};
            t.setTranslate(tr.x, tr.y, tr.z);
        }
    }

    // Stays zero without a move, since the pose centre below may be set from it either way.
    Vector3 move;
    if (s.moveDistance > 0) {
        move =
            Vector3{s.moveDirectionVector[0], s.moveDirectionVector[1], s.moveDirectionVector[2]} *
            s.moveDistance;
        for (Object* m : members) {
            NodeTransform& t = m->localTransform();
            const Vector3 tr = t.translate() + move;
            t.setTranslate(tr.x, tr.y, tr.z);
        }
    }

    // Local scale and local rotation are absent here because they act on each member in place.
    // When no centre is needed, poseCenter keeps its earlier value.
    const bool needCentre =
        !isAll(s.globalScale, 100) || !isAll(s.globalCenterRotation, 0) ||
        (pathAction.actionType != kActionPoseNone && pathAction.useCommonCenter);
    if (needCentre) {
        using DT = DistributeType;
        const auto is = [type](DT t) { return type == static_cast<int32_t>(t); };
        if (animVersionMajor() <= 3) {
            poseCenter = animPoseGroupPivot(*this, members);
        } else if (is(DT::CircleX) || is(DT::CircleZ) || is(DT::SquareX) || is(DT::SquareZ)) {
            // These layouts take the move itself as their centre, wherever the members' own pivot
            // falls.
            poseCenter = move;
        } else if (is(DT::CircleY) || is(DT::SquareY)) {
            // The Y types follow the move in x and z but take their height from the members.
            poseCenter = Vector3{move.x, animPoseGroupPivot(*this, members).y, move.z};
        } else if (is(DT::Cylinder)) {
            // With the check set, the centre sits one radius back along z: a move of 20 in z and a
            // radius of 50 give -30.
            poseCenter =
                s.distributeCheck1 ? Vector3{move.x, move.y, move.z - cylinderRadius} : move;
        } else {
            poseCenter = animPoseGroupPivot(*this, members);
        }
    }
    pathAction.commonCenter = poseCenter;

    if (!isAll(s.globalScale, 100)) {
        double g[3];
        // Zero becomes 0.1 percent, so a scale of 1 ends at 0.001 instead of 0. That stays above
        // the 1e-6 limit under which captureStartsAt and storeTransforms stop dividing by the
        // scale.
        for (int k = 0; k < 3; ++k)
            g[k] = s.globalScale[k] == 0 ? 0.1 : s.globalScale[k];
        NodeTransform centre("trs", "xyz");
        centerScaleTransform(centre, false, g, &poseCenter);
        const Matrix4 gm = centre.matrix();
        for (Object* m : members) {
            // Members that belong to a group are left out of both global steps, though the local
            // ones still reach them.
            if (findGroupContaining(groups(), m, nullptr) != nullptr) continue;
            NodeTransform& t = m->localTransform();
            // Position and size are scaled separately: the pivot goes through the matrix, while
            // the member's own scale is multiplied along its own axes, leaving its rotation as it
            // was.
            setPivot(t, Matrix4::transformPoint(gm, pivotOf(t)));
            scaleBy(t, g);
        }
    }
    if (!isAll(s.localScale, 100)) {
        double l[3];
        for (int k = 0; k < 3; ++k)
            l[k] = s.localScale[k] == 0 ? 0.1 : s.localScale[k];
        for (Object* m : members)
            scaleBy(m->localTransform(), l);
    }
    if (!isAll(s.globalCenterRotation, 0)) {
        NodeTransform centre("trs", "xyz");
        centerRotationTransform(centre, true, &poseCenter);
        const Matrix4 gm = centre.matrix();
        for (Object* m : members) {
            if (findGroupContaining(groups(), m, nullptr) != nullptr) continue;
            NodeTransform& t = m->localTransform();
            // Here the whole matrix is multiplied, so the member both travels around the centre
            // and turns with it.
            t.setMatrix(Matrix4::multiply(t.matrix(), gm));
        }
    }
    if (!isAll(s.localCenterRotation, 0)) {
        for (Object* m : members) {
            NodeTransform& t = m->localTransform();
            const Vector3 r = t.rotate();
            // Added to the Euler angles one by one, after the global turn, so each member turns in
            // place: 80 plus 30 gives 110 degrees.
            t.setRotate(r.x + s.localCenterRotation[0], r.y + s.localCenterRotation[1],
                        r.z + s.localCenterRotation[2]);
        }
    }
}
