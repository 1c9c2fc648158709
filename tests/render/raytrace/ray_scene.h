#pragma once

// Scenes of triangle soups for the ray tracer's tests: objects made from hand-built meshes, their
// ray trees, and a brute-force cast through every element of every object as the oracle.

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "core/matrix4.h"
#include "geometry/packed_obj_db.h"
#include "materials/material_ray.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "objects/object_ports.h"
#include "objects/ray_record.h"
#include "render/raytrace/ray_caster.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace ray_scene {

// n triangles with corners scattered around random centres inside [-extent, extent]^3.
inline PackedObjDB randomSoup(std::mt19937& rng, int n, double extent, double size) {
    std::uniform_real_distribution<double> centre(-extent, extent);
    std::uniform_real_distribution<double> offset(-size, size);
    PackedObjDB db;
    for (int i = 0; i < n; ++i) {
        const Vector3 c{centre(rng), centre(rng), centre(rng)};
        Vector3 p[3];
        for (Vector3& q : p)
            q = c + Vector3{offset(rng), offset(rng), offset(rng)};
        const Vector3 normal = Vector3::cross(p[1] - p[0], p[2] - p[0]).normalized();
        int idx[3];
        for (int k = 0; k < 3; ++k) {
            idx[k] = db.addPackedVertex(static_cast<float>(p[k].x), static_cast<float>(p[k].y),
                                        static_cast<float>(p[k].z), static_cast<float>(k == 1),
                                        static_cast<float>(k == 2), static_cast<float>(normal.x),
                                        static_cast<float>(normal.y), static_cast<float>(normal.z));
        }
        db.appendPolygon(3, idx, 0, 0, i);
    }
    db.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    return db;
}

// An axis-aligned quad (two triangles as one element) at height y, from (x0, z0) to (x1, z1),
// facing +y.
inline void addQuadY(PackedObjDB& db, double y, double x0, double z0, double x1, double z1) {
    const double xs[4] = {x0, x1, x1, x0};
    const double zs[4] = {z0, z0, z1, z1};
    int idx[4];
    for (int k = 0; k < 4; ++k) {
        idx[k] = db.addPackedVertex(static_cast<float>(xs[k]), static_cast<float>(y),
                                    static_cast<float>(zs[k]), 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    }
    // Counter-clockwise seen from +y.
    const int ccw[4] = {idx[0], idx[3], idx[2], idx[1]};
    db.appendPolygon(4, ccw, 0, 0, db.elementCount());
    db.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
}

// Makes the object structures and the scene tree of every object of the scene (in list order).
inline void buildTrees(SceneX& scene) {
    DynArray<int> indices;
    for (int i = 0; i < scene.objectCount(); ++i) {
        scene.object(i)->buildRayStructure(nullptr);
        indices.append(i);
    }
    scene.buildRayTree(&indices, nullptr);
}

// The nearest hit over every element of every object, as the element test sees it one by one.
struct BruteHit {
    int object = -1;
    int element = -1;
    double t = 0.0;
};

inline BruteHit bruteForce(SceneX& scene, const Vector3& origin, const Vector3& direction,
                           double limit) {
    BruteHit best;
    double nearest = limit > 0.0 ? limit : DBL_MAX;
    for (int i = 0; i < scene.objectCount(); ++i) {
        Object* object = scene.object(i);
        for (int e = 0; e < object->elementBoxes().count(); ++e) {
            RayRecord record;
            record.origin = origin;
            record.direction = direction;
            record.occlusionOnly = 1;
            double bound = nearest;
            if (!rayHitsElement(object, e, record, &bound)) continue;
            if (record.t > nearest) continue;
            nearest = record.t;
            best = {i, e, record.t};
        }
    }
    return best;
}

inline Vector3 randomDirection(std::mt19937& rng) {
    std::normal_distribution<double> g(0.0, 1.0);
    for (;;) {
        const Vector3 d{g(rng), g(rng), g(rng)};
        const double length = d.length();
        if (length > 1e-6) return d * (1.0 / length);
    }
}

}  // namespace ray_scene

namespace ray_scene {

// A latitude-longitude sphere around the centre, normals outwards; with tilt its poles lie along
// an oblique axis, so that its edges line up with no axis-symmetric set of directions.
inline PackedObjDB sphere(const Vector3& centre, double radius, int rings, int segments,
                          bool tilt = false) {
    const Matrix4 turn =
        Matrix4::rotationBetween({0.0, 1.0, 0.0}, Vector3{0.3, 0.9, 0.2}.normalized());
    constexpr double kPi = 3.14159265358979323846;
    PackedObjDB db;
    std::vector<int> index(static_cast<size_t>((rings + 1) * (segments + 1)));
    for (int r = 0; r <= rings; ++r) {
        const double theta = kPi * r / rings;
        for (int s = 0; s <= segments; ++s) {
            const double phi = 2.0 * kPi * s / segments;
            Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                      std::sin(theta) * std::sin(phi)};
            if (tilt) n = Matrix4::transformPoint(turn, n).normalized();
            const Vector3 p = centre + n * radius;
            index[static_cast<size_t>(r * (segments + 1) + s)] = db.addPackedVertex(
                static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 0.0f,
                0.0f, static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = index[static_cast<size_t>(r * (segments + 1) + s)];
            const int b = index[static_cast<size_t>(r * (segments + 1) + s + 1)];
            const int c = index[static_cast<size_t>((r + 1) * (segments + 1) + s + 1)];
            const int d = index[static_cast<size_t>((r + 1) * (segments + 1) + s)];
            const int quad[4] = {a, b, c, d};
            db.appendPolygon(4, quad, 0, 0, 0);
        }
    }
    db.setFlags(PackedObjDB::kHasTexCoords | PackedObjDB::kHasNormals);
    return db;
}

}  // namespace ray_scene
