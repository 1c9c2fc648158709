#pragma once

#include <cstdint>
#include <span>

#include "core/box3.h"
#include "core/vector3.h"
#include "geometry/ray_triangle.h"
#include "objects/ray_record.h"
#include "render/raytrace/element_hierarchy.h"
#include "render/raytrace/kd_tree.h"
#include "scene/dag_node.h"

class Object;
class PackedObjDB;

// The box as the trees hold it.
inline KdBox kdBoxOf(const Box3& b) {
    KdBox k;
    k.min[0] = b.xMin;
    k.min[1] = b.yMin;
    k.min[2] = b.zMin;
    k.max[0] = b.xMax;
    k.max[1] = b.yMax;
    k.max[2] = b.zMax;
    return k;
}

// The overlap of two boxes into out; false when it is empty.
inline bool clipKdBoxes(const KdBox& own, const KdBox& child, KdBox& out) {
    for (int a = 0; a < 3; ++a) {
        out.min[a] = own.min[a] > child.min[a] ? own.min[a] : child.min[a];
        out.max[a] = own.max[a] < child.max[a] ? own.max[a] : child.max[a];
        if (out.min[a] > out.max[a]) return false;
    }
    return true;
}

// What the ray tracer walks to find the nearest element of one object: an eight-wide box hierarchy
// over the element boxes, or, only when memory does not allow that, the kd-tree it derives from;
// with the element test's triangles laid out for the cast: per triangle its first corner and two
// edges in single precision, exactly as the object's element test computes them from the world
// copy, so both find the same hits at the same distances. The element boxes are the object's
// own, which are remade only with its structure: a first render writes them once.
class ObjectRayStructure : public KdTree {
  public:
    using Triangle = ElementHierarchy::Triangle;

    explicit ObjectRayStructure(Object* object) : object_(object) {}
    ObjectRayStructure(const ObjectRayStructure&) = delete;
    ObjectRayStructure& operator=(const ObjectRayStructure&) = delete;

    // The element boxes and the fan triangles' count of every element from the world copy of the
    // mesh; false when there is none.
    bool prepare();
    // The walk of the cast, built once: an eight-wide box hierarchy over the element boxes, which
    // reaches the nearest element in fewer and smaller steps than a kd-tree's cells. Only when
    // memory does not allow it is the kd-tree built instead (the element test and the way hits
    // are kept are the same, so the nearest element found is too). False when neither could be.
    bool buildWalk();
    const ElementHierarchy& hierarchy() const { return hierarchy_; }
    bool hasHierarchy() const { return !hierarchy_.empty(); }
    // A walk of either kind is there.
    bool hasWalk() const { return hasHierarchy() || !empty(); }
    // The box of every element.
    const KdBox& bounds() const { return bounds_; }

    // What the hits' element test reads of the object, taken with the structure and again for
    // every frame as the scene's tree is built, on the thread that owns the ports. A frame is
    // rendered by one team of threads after its trees are built and nothing edits the scene
    // while it runs, so the mesh and the Gradients output stay those taken here: each hit reads
    // them without asking the ports again.
    void takeSurfaceSource();
    const ElementSurfaceSource& surfaceSource() const { return surface_; }

    Object* object() const { return object_; }
    int elementCount() const { return static_cast<int>(boxes_.size()); }
    const Box3& elementBox(int e) const { return boxes_[static_cast<size_t>(e)]; }
    // The same box as a Box3, kept beside it: every hit's cast reads it.
    const Box3& worldBox() const { return worldBox_; }

    // The element test: the first fan triangle the ray meets decides for the element; accepted
    // from 0.001 on, within distance unless that is 1e6 or more. On acceptance distance becomes
    // the hit's.
    bool hitElement(int e, const Vector3& origin, const Vector3& segmentEnd, const float o[3],
                    const float d[3], double& distance) const {
        int32_t i = e;
        int32_t end = e + 1;
        if (!single_) {
            i = first_[static_cast<size_t>(e)];
            end = first_[static_cast<size_t>(e) + 1];
        }
        return hitTriangles(boxes_[static_cast<size_t>(e)], triangles_.data() + i,
                            triangles_.data() + end, origin, segmentEnd, o, d, distance);
    }

    // The element test over the element's box and fan triangles [i, end).
    bool hitTriangles(const Box3& box, const Triangle* i, const Triangle* end,
                      const Vector3& origin, const Vector3& segmentEnd, const float o[3],
                      const float d[3], double& distance) const {
        for (; i < end; ++i) {
            const Triangle& tri = *i;
            float t = 0.0f;
            float u = 0.0f;
            float v = 0.0f;
            if (!rayMeetsTriangle(o, d, tri.a, tri.e1, tri.e2, t, u, v)) continue;
            if (distance < 1000000.0 && static_cast<double>(t) > distance) return false;
            // The element box test comes first in the object's own test; both are plain
            // predicates, so asking it only of accepted hits gives the same answers.
            if (!segmentHitsBox(box, origin, segmentEnd)) return false;
            distance = t;
            return true;
        }
        return false;
    }

  private:
    static void elementExtent(void* context, int item, KdBox& out);
    static bool elementClip(void* context, int item, const KdBox& child, KdBox& out);

    // Element e's fan triangles from the world copy (the hierarchy's source of them).
    static void writeTriangles(const void* context, int32_t e, Triangle* out);

    ElementHierarchy hierarchy_;
    KdBox bounds_;
    Box3 worldBox_;
    Object* object_;
    const PackedObjDB* mesh_ = nullptr;
    ElementSurfaceSource surface_;
    std::span<const Box3> boxes_;  // the object's element boxes
    // Per element its first triangle, then the end; empty when single_.
    ElementHierarchy::List<int32_t> first_;
    // Every element's triangles, made only for the kd-tree: the hierarchy keeps its own copies.
    ElementHierarchy::List<Triangle> triangles_;
    bool single_ = false;  // one triangle per element, at the element's index
};
