/*
 * Tests the straight step from p0 to p1 against the packed mesh and, on a hit, returns the hit
 * point moved one unit along the triangle's normal. segmentHitsMesh shares the elements out over
 * OpenMP threads, tries each one by its bounding box and then as a fan of triangles. The threads
 * share one flag and write the result under a lock, so a single hit is reported, and it need not
 * be the nearest.
 */
#include "geometry/packed_obj_db.h"

#include <atomic>
#include <cmath>
#include <cstdint>

#include "core/box3.h"
#include "scene/dag_node.h"

namespace segment_collision {

Vector3f sub(const Vector3f& a, const Vector3f& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3f cross(const Vector3f& a, const Vector3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vector3f& a, const Vector3f& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3f positionOf(const PackedObjDB& db, int i) {
    const Vector3 p = db.vertex(i);
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

}  // namespace segment_collision

bool PackedObjDB::segmentHitsMesh(const float p0[3], const float p1[3], float out[3]) const {
    using segment_collision::cross;
    using segment_collision::dot;
    using segment_collision::sub;
    if (p0 == nullptr || p1 == nullptr || out == nullptr) return false;
    const Vector3f start{p0[0], p0[1], p0[2]};
    float length = 0.0f;
    // d has unit length, so t below is a distance and can be compared with length directly.
    const Vector3f d = sub(Vector3f{p1[0], p1[1], p1[2]}, start).normalized(&length);
    // Also false for a non-finite step.
    if (!(length > 0.0f)) return false;
    const Vector3 a{p0[0], p0[1], p0[2]};
    const Vector3 b{p1[0], p1[1], p1[2]};

    // Set once by the first recorded hit; every thread looks at it before each element and each
    // triangle so that the team stops soon after.
    std::atomic<uint8_t> found{0};
    bool result = false;
    const int n = elementCount();
#pragma omp parallel
    {
        // Declared inside the parallel region so that each thread fills its own list, reused from
        // element to element.
        DynArray<int> run;
#pragma omp for schedule(static)
        for (int i = 0; i < n; ++i) {
            // An OpenMP loop may not be left with break, so the remaining iterations are skipped
            // one by one.
            if (found.load(std::memory_order_relaxed) != 0) continue;
            int kind = 0;
            int material = 0;
            run.setCount(0);
            elementVertexIndices(i, kind, material, run);
            if (run.count() < 3) continue;
            Box3 box;
            for (int v : run)
                box.include(vertex(v));
            if (!segmentHitsBox(box, a, b)) continue;

            // The fan turns around the first vertex: a run of five gives the triangles (0,1,2),
            // (0,2,3) and (0,3,4).
            const Vector3f p = segment_collision::positionOf(*this, run[0]);
            const Vector3f s = sub(start, p);
            for (int k = 1; k + 1 < run.count(); ++k) {
                if (found.load(std::memory_order_relaxed) != 0) break;
                // Ray against triangle (Moeller-Trumbore), in floats.
                const Vector3f e1 = sub(segment_collision::positionOf(*this, run[k]), p);
                const Vector3f e2 = sub(segment_collision::positionOf(*this, run[k + 1]), p);
                const Vector3f pv = cross(d, e2);
                const float det = dot(e1, pv);
                // det is d times the unnormalised normal e1 x e2, so this drops triangles that are
                // edge-on or have almost no area, and keeps the divisions below away from zero.
                if (std::fabs(det) < 0.0001f) continue;
                const float u = dot(s, pv) / det;
                if (u < 0.0f || u > 1.0f) continue;
                const Vector3f q = cross(s, e1);
                const float v = dot(q, d) / det;
                if (v < 0.0f || u + v > 1.0f) continue;
                const float t = dot(q, e2) / det;
                // Starting on a surface is no crossing; one past p1 is not reached this step.
                if (t < 0.001f || !(t < length)) continue;
                const Vector3f off = cross(e1, e2).normalized();
                // One whole hit reaches out, whichever thread gets here first.
#pragma omp critical(ff_segment_hit)
                {
                    // Tested again under the lock, because another thread may have recorded its
                    // hit since the check at the top of the loop.
                    if (found.load(std::memory_order_relaxed) == 0) {
                        out[0] = start.x + d.x * t + off.x;
                        out[1] = start.y + d.y * t + off.y;
                        out[2] = start.z + d.z * t + off.z;
                        result = true;
                        found.store(1, std::memory_order_relaxed);
                    }
                }
            }
        }
    }
    return result;
}
