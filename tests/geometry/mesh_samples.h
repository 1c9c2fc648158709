#pragma once

// Packed meshes for comparing the library with its reference versions: shapes with shared
// corners, grids, and random soups with near-coincident, duplicated and non-finite vertices.

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/packed_obj_db.h"

namespace mesh_samples {

struct Sample {
    std::string name;
    PackedObjDB mesh;
};

// Unit cube whose six quads share its 8 corners.
inline PackedObjDB cube() {
    PackedObjDB db;
    for (int i = 0; i < 8; ++i) {
        db.addPackedVertex((i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f,
                           0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces)
        db.appendPolygon(4, f, f[0] % 3, f[0] % 3, 0);
    return db;
}

// UV sphere of quads and polar triangles; with seams, the first and last column and the poles
// are separate vertices at the same places (as a reader gives them with texture seams).
inline PackedObjDB sphere(int rings, int segments, bool seams) {
    PackedObjDB db;
    const auto at = [&](int r, int s) {
        const double theta = std::numbers::pi * r / rings;
        const double phi = 2.0 * std::numbers::pi * s / segments;
        return db.addPackedVertex(static_cast<float>(std::sin(theta) * std::cos(phi)),
                                  static_cast<float>(std::sin(theta) * std::sin(phi)),
                                  static_cast<float>(std::cos(theta)),
                                  static_cast<float>(s) / static_cast<float>(segments),
                                  static_cast<float>(r) / static_cast<float>(rings), 0, 0, 0);
    };
    const int columns = seams ? segments + 1 : segments;
    std::vector<int> ids;
    for (int r = 0; r <= rings; ++r) {
        for (int s = 0; s < columns; ++s) {
            // Without seams the poles are one vertex each.
            if (!seams && (r == 0 || r == rings) && s > 0) {
                ids.push_back(ids.back());
                continue;
            }
            ids.push_back(at(r, s));
        }
    }
    const auto id = [&](int r, int s) {
        return ids[static_cast<size_t>(r * columns + (seams ? s : s % segments))];
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = id(r, s), b = id(r + 1, s), c = id(r + 1, s + 1), d = id(r, s + 1);
            if (r == 0) {
                const int tri[3] = {a, b, c};
                db.appendPolygon(3, tri, 1, 1, 0);
            } else if (r == rings - 1) {
                const int tri[3] = {a, b, d};
                db.appendPolygon(3, tri, 1, 1, 0);
            } else {
                const int quad[4] = {a, b, c, d};
                db.appendPolygon(4, quad, 2, 2, 0);
            }
        }
    }
    return db;
}

// side x side vertices on a wave, (side - 1)^2 quads; with `split`, every quad has corners of
// its own (four vertices at each inner place).
inline PackedObjDB grid(int side, bool split) {
    PackedObjDB db;
    const auto make = [&](int i, int j) {
        const double z = 0.5 * std::sin(0.3 * i) * std::cos(0.2 * j);
        return db.addPackedVertex(static_cast<float>(i), static_cast<float>(j),
                                  static_cast<float>(z),
                                  static_cast<float>(i) / static_cast<float>(side),
                                  static_cast<float>(j) / static_cast<float>(side), 0, 0, 1);
    };
    if (!split) {
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i)
                make(i, j);
        }
    }
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            int quad[4];
            if (split) {
                quad[0] = make(i, j);
                quad[1] = make(i + 1, j);
                quad[2] = make(i + 1, j + 1);
                quad[3] = make(i, j + 1);
            } else {
                const int v = j * side + i;
                quad[0] = v;
                quad[1] = v + 1;
                quad[2] = v + side + 1;
                quad[3] = v + side;
            }
            db.appendElement(0, (i / 4 + j / 4) % 3, 4, quad, -1);
        }
    }
    return db;
}

// A soup of polygons over vertices that cluster: many lie within 0.0001 of others (chains of
// near places whose grouping depends on the walk order), some repeat exactly with -0 for +0,
// some straddle multiples of the search cells, a few are infinite, NaN or very large. Some
// corners name vertices outside the store.
inline PackedObjDB soup(uint32_t seed, int vertexCount, int elementCount, double spread) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> pick(0, vertexCount - 1);
    PackedObjDB db;
    std::vector<PackedVertex> made;
    for (int v = 0; v < vertexCount; ++v) {
        PackedVertex p;
        const double kind = unit(rng);
        if (!made.empty() && kind < 0.35) {
            // Close to an earlier vertex: within, around or just past 0.0001.
            p = made[static_cast<size_t>(
                std::uniform_int_distribution<int>(0, static_cast<int>(made.size()) - 1)(rng))];
            const double step = 0.00015 * unit(rng);
            const int axis = static_cast<int>(3.0 * unit(rng));
            float* c = axis == 0 ? &p.x : (axis == 1 ? &p.y : &p.z);
            *c = static_cast<float>(*c + (unit(rng) < 0.5 ? -step : step));
            p.u = static_cast<float>(unit(rng));
        } else if (!made.empty() && kind < 0.45) {
            // The same place exactly, written with -0 where the other has +0.
            p = made[made.size() - 1];
            if (p.x == 0.0f) p.x = -0.0f;
            if (p.y == 0.0f) p.y = -0.0f;
            p.nx = 1.0f;
        } else if (kind < 0.5) {
            // On a cell boundary, give or take a float step.
            const float base = static_cast<float>(0.004 * std::floor(spread * unit(rng) / 0.004));
            p.x = std::nextafter(base, unit(rng) < 0.5 ? -1.0f : 1.0f);
            p.y = base;
            p.z = 0.0f;
        } else if (kind < 0.52) {
            const float special[] = {std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(), 3e30f, -0.0f};
            p.x = static_cast<float>(spread * unit(rng));
            p.y = special[static_cast<size_t>(5.0 * unit(rng)) % 5];
            p.z = unit(rng) < 0.5 ? p.y : 0.0f;
            if (unit(rng) < 0.5) std::swap(p.x, p.y);
        } else {
            p.x = static_cast<float>(spread * unit(rng));
            p.y = static_cast<float>(spread * unit(rng));
            p.z = static_cast<float>(spread * unit(rng));
        }
        made.push_back(p);
        db.addPackedVertex(p.x, p.y, p.z, p.u, p.v, p.nx, p.ny, p.nz);
    }
    for (int e = 0; e < elementCount; ++e) {
        const int count = 3 + static_cast<int>(3.0 * unit(rng));
        int run[6];
        for (int k = 0; k < count; ++k)
            run[k] = pick(rng);
        // Now and then a corner repeats, leaving a degenerate element.
        if (unit(rng) < 0.05) run[1] = run[0];
        db.appendPolygon(count, run, e % 4, e % 4, e);
    }
    // Corners edited by hand to name no vertex.
    DynArray<int32_t>& indices = db.indexList();
    for (int k = 7; k < indices.count(); k += 97)
        indices[k] = vertexCount + k;
    return db;
}

inline std::vector<Sample> all() {
    std::vector<Sample> samples;
    samples.push_back({"cube", cube()});
    samples.push_back({"sphere", sphere(12, 24, false)});
    samples.push_back({"sphere with seams", sphere(16, 20, true)});
    samples.push_back({"grid", grid(40, false)});
    samples.push_back({"split grid", grid(25, true)});
    samples.push_back({"dense soup", soup(1, 3000, 2000, 0.002)});
    samples.push_back({"sparse soup", soup(2, 3000, 2000, 1.0)});
    samples.push_back({"soup with chains", soup(3, 6000, 3000, 0.0005)});
    samples.push_back({"empty", PackedObjDB{}});
    return samples;
}

}  // namespace mesh_samples
