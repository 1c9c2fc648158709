#include "sim/fragmentation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "anim/sim_records.h"
#include "core/matrix4.h"
#include "core/random_uniform.h"
#include "geometry/packed_element.h"
#include "geometry/packed_vertex.h"
#include "geometry/plane.h"
#include "geometry/plane_slicer.h"

namespace fragmentation_detail {

// The angle range and ordinal of an emitted piece; one per piece of the output list.
struct Wedge {
    double start = 0.0;
    double end = 0.0;
    double ordinal = 0.0;
};

struct Context {
    FragmentationParams& params;
    std::vector<PackedObjDB>& out;
    std::vector<Wedge> wedges;
    int32_t objectIndex;
    size_t base = 0;  // pieces before this index were in the list before the call
    bool capped = false;
};

Matrix4 mul(const Matrix4& a, const Matrix4& b) {
    return Matrix4::multiply(a, b);
}
Vector3 apply(const Matrix4& m, const Vector3& v) {
    return Matrix4::transformPoint(m, v);
}
Matrix4 turnZ(double degrees) {
    return Matrix4::fromEuler(0.0, 0.0, degrees, "xyz");
}
Vector3 middle(const Box3& b) {
    return {(b.xMin + b.xMax) / 2.0, (b.yMin + b.yMax) / 2.0, (b.zMin + b.zMax) / 2.0};
}

// Seeds are sums of settings and counts: unsigned arithmetic wraps instead of overflowing.
void seed(uint32_t value) {
    randomUniform(static_cast<int32_t>(value));
}
uint32_t u32(int64_t v) {
    return static_cast<uint32_t>(v);
}
double draw() {
    return static_cast<double>(randomUniform(0));
}

void emit(Context& c, PackedObjDB piece, Wedge w = {}) {
    c.out.push_back(std::move(piece));
    c.wedges.push_back(w);
}

// Above this many unmatched edges a piece is left as it is: pairing them costs their square.
constexpr size_t kMaxSeamEdges = 4096;

// Joins the edges of a solid piece that meet a point of the piece in their middle. Where a cut
// runs along an earlier cap within the rounding of single precision, the cap and the polygons
// across it may place a cut point on either side of the line, and one of them lists a point the
// other passes by: the piece has a sliver of a hole there. Each such point goes into the edge
// that passes it, so that every edge has its partner at the same points.
// Open addressing over power-of-two tables kept between pieces: the check runs after every cut,
// and node-based maps cost more than the cut itself.
struct SeamTables {
    std::vector<int> positions;   // a vertex per slot, -1 for none
    std::vector<uint64_t> edges;  // an edge per slot, kNoEdge for none
    std::vector<int> uses;        // how often the slot's edge is used
    std::vector<int> same;        // per vertex, the first vertex at its position
};
constexpr uint64_t kNoEdge = ~uint64_t{0};

size_t tableSize(size_t n) {
    size_t size = 16;
    while (size < 2 * n)
        size <<= 1;
    return size;
}

uint64_t mix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    k *= 0xC4CEB9FE1A85EC53ull;
    return k ^ (k >> 33);
}

// The bits of a coordinate, with -0 as 0 so that equal numbers hash alike.
uint64_t bitsOf(float f) {
    uint32_t b = 0;
    if (f != 0.0f) std::memcpy(&b, &f, sizeof b);
    return b;
}

void closeSeams(PackedObjDB& piece) {
    thread_local SeamTables tables;
    SeamTables& t = tables;
    const DynArray<PackedVertex>& vertices = piece.vertices();
    const int vertexCount = vertices.count();
    // One number per position: vertices at the same point are one.
    const size_t positionMask = tableSize(static_cast<size_t>(vertexCount)) - 1;
    t.positions.assign(positionMask + 1, -1);
    t.same.resize(static_cast<size_t>(vertexCount));
    Box3 box;
    for (int v = 0; v < vertexCount; ++v) {
        const PackedVertex& p = vertices[v];
        box.include({p.x, p.y, p.z});
        size_t slot =
            mix(bitsOf(p.x) | bitsOf(p.y) << 32) ^ mix(bitsOf(p.z) + 0x9E3779B97F4A7C15ull);
        for (;; slot = slot + 1) {
            int& at = t.positions[slot & positionMask];
            if (at < 0) {
                at = v;
                break;
            }
            const PackedVertex& q = vertices[at];
            if (q.x == p.x && q.y == p.y && q.z == p.z) break;
        }
        t.same[static_cast<size_t>(v)] = t.positions[slot & positionMask];
    }
    const DynArray<int32_t>& indices = piece.indexList();
    const auto at = [&](const PackedElement& e, int k) {
        const int32_t i = indices[e.first + k];
        return i >= 0 && i < vertexCount ? t.same[static_cast<size_t>(i)] : -1;
    };
    const int elements = piece.elementCount();
    const auto isPolygon = [&](const PackedElement& e) {
        return e.kind == GeometryInterface::kPolygon && e.count >= 3 && e.first >= 0 &&
               int64_t{e.first} + e.count <= indices.count();
    };
    // Directed edges between positions and how often each is used.
    const size_t edgeMask = tableSize(static_cast<size_t>(indices.count())) - 1;
    t.edges.assign(edgeMask + 1, kNoEdge);
    t.uses.assign(edgeMask + 1, 0);
    const auto slotOf = [&](int a, int b) {
        const uint64_t key =
            static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
        size_t slot = mix(key);
        while (t.edges[slot & edgeMask] != kNoEdge && t.edges[slot & edgeMask] != key)
            ++slot;
        return std::make_pair(slot & edgeMask, key);
    };
    // Every polygon edge between two distinct positions, as (element, corner, from, to).
    const auto forEachEdge = [&](auto&& visit) {
        for (int i = 0; i < elements; ++i) {
            const PackedElement& e = *piece.elementRecord(i);
            if (!isPolygon(e)) continue;
            for (int k = 0; k < e.count; ++k) {
                const int a = at(e, k);
                const int b = at(e, (k + 1) % e.count);
                if (a < 0 || b < 0 || a == b) continue;
                visit(i, k, a, b);
            }
        }
    };
    forEachEdge([&](int, int, int a, int b) {
        const auto [slot, key] = slotOf(a, b);
        t.edges[slot] = key;
        ++t.uses[slot];
    });
    // Edges used more often than their reverse, and the points at their ends.
    struct Open {
        int element;
        int slot;
        int a;
        int b;
    };
    std::vector<Open> open;
    std::vector<int> ends;
    forEachEdge([&](int i, int k, int a, int b) {
        const size_t forth = slotOf(a, b).first;
        const size_t back = slotOf(b, a).first;
        if (t.edges[back] != kNoEdge && t.uses[back] >= t.uses[forth]) return;
        open.push_back({i, k, a, b});
        ends.push_back(a);
        ends.push_back(b);
    });
    if (open.empty() || open.size() > kMaxSeamEdges) return;
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

    const double size =
        std::max({box.xMax - box.xMin, box.yMax - box.yMin, box.zMax - box.zMin, 0.0});
    // A few steps of single precision at the piece's size.
    const double tolerance = size * 1e-6;
    const auto position = [&](int v) {
        const PackedVertex& p = vertices[v];
        return Vector3{p.x, p.y, p.z};
    };
    // Points to put into each open edge, by element and slot, in order along the edge.
    std::vector<std::vector<std::pair<double, int>>> into(open.size());
    bool any = false;
    for (size_t o = 0; o < open.size(); ++o) {
        const Vector3 a = position(open[o].a);
        const Vector3 d = position(open[o].b) - a;
        const double length2 = Vector3::dot(d, d);
        if (!(length2 > 0.0)) continue;
        for (const int v : ends) {
            if (v == open[o].a || v == open[o].b) continue;
            const Vector3 p = position(v);
            const double along = Vector3::dot(p - a, d) / length2;
            if (!(along > 0.0 && along < 1.0)) continue;
            if ((a + d * along - p).length() > tolerance) continue;
            into[o].emplace_back(along, v);
            any = true;
        }
        std::sort(into[o].begin(), into[o].end());
    }
    if (!any) return;

    // The index list again, with the points put in after the slots of their edges.
    std::vector<std::vector<size_t>> bySlot(static_cast<size_t>(elements));
    for (size_t o = 0; o < open.size(); ++o)
        if (!into[o].empty()) bySlot[static_cast<size_t>(open[o].element)].push_back(o);
    DynArray<int32_t> rebuilt;
    for (int i = 0; i < elements; ++i) {
        PackedElement& e = *piece.elementRecord(i);
        const std::vector<size_t>& edges = bySlot[static_cast<size_t>(i)];
        size_t added = 0;
        for (const size_t o : edges)
            added += into[o].size();
        if (!isPolygon(e) || edges.empty() || e.count + added >= 0xFFFF) {
            const int first = rebuilt.count();
            for (int k = 0; k < e.count && e.first >= 0 && e.first + k < indices.count(); ++k)
                rebuilt.append(indices[e.first + k]);
            if (e.first >= 0) e.first = first;
            continue;
        }
        const int first = rebuilt.count();
        size_t next = 0;
        for (int k = 0; k < e.count; ++k) {
            rebuilt.append(indices[e.first + k]);
            while (next < edges.size() && open[edges[next]].slot == k) {
                for (const auto& [along, v] : into[edges[next]])
                    rebuilt.append(v);
                ++next;
            }
        }
        e.first = first;
        e.count = static_cast<uint16_t>(rebuilt.count() - first);
    }
    piece.indexList().assign(rebuilt);
}

// The piece with every element convex when that needed a rebuild; a solid piece's edges joined
// where a point lies in the middle of one of them.
void cleanUp(PackedObjDB& piece, bool solid) {
    PackedObjDB rebuilt;
    if (piece.convexifyElements(rebuilt, true) != 0) piece = std::move(rebuilt);
    if (solid) closeSeams(piece);
}

void cut(Context& c, const PackedObjDB& mesh, const Plane& plane, PackedObjDB& a, PackedObjDB& b) {
    const bool solid = c.params.ShellSolid == 2;
    PlaneSlicer::sliceByPlane(mesh, solid, static_cast<int16_t>(c.params.SolidMtlIdx - 1), plane, a,
                              b);
}

void fragment(Context& c, const PackedObjDB& mesh, const Vector3& centre, const Box3& box,
              int level, int sliceIndex, double angleLow, double angleHigh);

// Hands the mesh to the next level, or emits it when there is none.
void next(Context& c, PackedObjDB&& mesh, const Vector3& centre, const Box3& box, int level,
          int sliceIndex, bool parallel, Wedge w) {
    if (parallel && level < 2)
        fragment(c, mesh, centre, box, level + 1, sliceIndex, 0.0, 0.0);
    else
        emit(c, std::move(mesh), w);
}

void fragment(Context& c, const PackedObjDB& mesh, const Vector3& centre, const Box3& box,
              int level, int sliceIndex, double angleLow, double angleHigh) {
    FragmentationParams& params = c.params;
    ChopParams& chop = params.levels[static_cast<size_t>(level)];
    const bool radialStyle = params.Style == 2;
    const bool radial = radialStyle && level == 0;
    const bool parallel = !radial;
    const Vector3 p = params.CenterOffset + chop.CenterOffset;

    if (level == 0) {
        for (ChopParams& l : params.levels) {
            l.rotation = Matrix4::fromEuler(l.Direction.x, l.Direction.y, l.Direction.z, "xyz");
            l.inverseRotation = Matrix4::inverseOf(l.rotation);
        }
    }
    int n = chop.NumSlices;
    if (!(radialStyle && level > 0)) n = n <= 0 ? 0 : std::max(0, n + params.SliceIncrease);

    // Past the limit a mesh is no longer cut.
    if (static_cast<int>(c.out.size()) >= kMaxPieces) c.capped = true;
    auto noCut = [&] {
        if (parallel && level < 2 && !c.capped)
            fragment(c, mesh, centre, box, level + 1, 0, angleLow, angleHigh);
        else
            emit(c, mesh);
    };
    if (!chop.Enabled || n < 1 || c.capped) return noCut();

    // The slicing frame and the two boxes.
    Matrix4 frame;
    Box3 frameBox;
    Box3 centring;
    const int vertices = mesh.vertexCount();
    if (radialStyle && level > 0) {
        const double m = (angleLow + angleHigh) / 2.0;
        const Matrix4 turn = turnZ(level == 1 ? m + 90.0 : m);
        frame = mul(Matrix4::translationMatrix(p.x - centre.x, p.y - centre.y, p.z - centre.z),
                    Matrix4::inverseOf(turn));
        for (int v = 0; v < vertices; ++v)
            frameBox.include(apply(frame, mesh.vertex(v)));
        centring = frameBox;
    } else if (params.DivisionType == 3) {
        frame = mul(Matrix4::translationMatrix(p.x, p.y, p.z), chop.inverseRotation);
        for (int v = 0; v < vertices; ++v)
            frameBox.include(apply(frame, mesh.vertex(v)));
        centring = frameBox;
    } else {
        const Vector3 shift = radial ? p * -1.0 : p;
        frame = mul(Matrix4::translationMatrix(shift.x, shift.y, shift.z), chop.inverseRotation);
        for (int k = 0; k < 8; ++k) {
            const Vector3 q{(k & 1) != 0 ? box.xMax : box.xMin, (k & 2) != 0 ? box.yMax : box.yMin,
                            (k & 4) != 0 ? box.zMax : box.zMin};
            frameBox.include(apply(frame, q));
        }
        for (int v = 0; v < vertices; ++v)
            centring.include(apply(chop.inverseRotation, mesh.vertex(v)));
    }

    const double width = frameBox.xMax - frameBox.xMin;
    if (!(width > 0.0)) return noCut();
    double step = width / (n + 1);
    double start = frameBox.xMin + step;
    int count = n;
    if (parallel && params.DivisionType == 2 && sliceIndex % 2 != 0) {
        count = n + 1;
        start -= step / 2.0;
    }
    if (radial) step = 180.0 / n;
    const Matrix4 frameInverse = Matrix4::inverseOf(frame);

    // Random draws, each series from its own seed.
    const auto pieces = static_cast<int64_t>(c.out.size());
    std::vector<double> ro;
    std::vector<double> po;
    std::vector<double> sk;
    if (params.Style != 3) {
        seed(u32(int64_t{sliceIndex} * 2000 + int64_t{c.objectIndex} * 1969 +
                 chop.RotationOffsetSeed + pieces));
        if (chop.RotationOffsetStyle == 3)
            for (int k = 0; k < count; ++k)
                ro.push_back(chop.RotationOffset +
                             draw() * (chop.RotationOffset2 - chop.RotationOffset));
        seed(u32(int64_t{sliceIndex} * 2003 + int64_t{c.objectIndex} * 1975 +
                 chop.PositionOffsetSeed + pieces));
        if (chop.PositionOffsetStyle == 3)
            for (int k = 0; k < count; ++k)
                po.push_back(chop.PositionOffset +
                             draw() * (chop.PositionOffset2 - chop.PositionOffset));
    }
    seed(u32(int64_t{sliceIndex} * 2011 + int64_t{c.objectIndex} * 1941 + chop.SliceSkipSeed +
             pieces));
    if (chop.SliceSkip > 0.0)
        for (int k = 0; k < count; ++k)
            sk.push_back(std::fabs(static_cast<double>(static_cast<float>(draw()))));

    const Vector3 mid = middle(centring);
    PackedObjDB cur = mesh;
    double prev = 0.0;
    double prev2 = 0.0;
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        if (!sk.empty() && sk[static_cast<size_t>(i)] <= chop.SliceSkip) {
            if (last && cur.vertexCount() > 0)
                next(c, std::move(cur), centre, box, level, i, parallel,
                     {i * step, i * step, double(i)});
            continue;
        }
        const double pos = start + i * step;
        double theta = radial ? i * step : 0.0;
        Vector3 q[3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, -1}};
        auto turn = [&](const Matrix4& m) {
            for (Vector3& v : q)
                v = apply(m, v);
        };
        const uint32_t orientSeed =
            u32(int64_t{i} * 11 + int64_t{sliceIndex} * 1999 + int64_t{c.objectIndex} * 1943 +
                chop.RotationOffsetSeed + pieces);
        const double rspan = chop.RotationOffset2 - chop.RotationOffset;
        if (params.Style == 3) {
            seed(orientSeed);
            const double a1 = draw() * rspan + chop.RotationOffset;
            const double a2 = draw() * rspan + chop.RotationOffset;
            const double a3 = draw() * rspan + chop.RotationOffset;
            turn(Matrix4::fromEuler(a1, a2, a3, "xyz"));
        } else {
            switch (chop.RotationOffsetStyle) {
                case 2:
                    if (theta != 0.0 || chop.RotationOffset != 0.0) {
                        theta += chop.RotationOffset;
                        turn(turnZ(theta));
                    }
                    break;
                case 3: {
                    const double r = ro[static_cast<size_t>(i)];
                    if (theta != 0.0 || r != 0.0) {
                        theta += r;
                        turn(turnZ(theta));
                    }
                    break;
                }
                case 4: {
                    const double o = i % 2 == 0 ? chop.RotationOffset : chop.RotationOffset2;
                    theta += o;
                    if (theta != 0.0 || o != 0.0) turn(turnZ(theta));
                    break;
                }
                default:
                    if (theta != 0.0) turn(turnZ(theta));
                    break;
            }
        }
        if (parallel)
            for (Vector3& v : q)
                v.x += pos;
        if (params.Style != 3) {
            const double span = parallel ? step : width;
            double o = 0.0;
            if (chop.PositionOffsetStyle == 2) o = chop.PositionOffset * span;
            if (chop.PositionOffsetStyle == 3) o = po[static_cast<size_t>(i)] * span;
            if (chop.PositionOffsetStyle == 4)
                o = (i % 2 == 0 ? chop.PositionOffset : chop.PositionOffset2) * span;
            Vector3 offset{o, 0.0, 0.0};
            if (radial && chop.PositionOffsetStyle != 1) offset = apply(turnZ(theta), offset);
            for (Vector3& v : q)
                v = v + offset;
        }
        if (i == 0) prev = theta + 180.0;

        if (params.Style == 1) {
            for (Vector3& v : q)
                v = apply(chop.rotation, v + Vector3{0.0, mid.y, mid.z});
        } else if (radial) {
            const Vector3 at = params.GlobLoc == 2 ? centre : mid;
            for (Vector3& v : q)
                v = apply(frameInverse, v + at);
        } else if (radialStyle) {
            for (Vector3& v : q)
                v = apply(frameInverse, v + Vector3{0.0, mid.y, mid.z});
        } else {
            seed(orientSeed);
            const double pspan = chop.PositionOffset2 - chop.PositionOffset;
            const double o1 = (draw() * pspan + chop.PositionOffset) * step;
            const double o2 = (draw() * pspan + chop.PositionOffset) * step;
            const double o3 = (draw() * pspan + chop.PositionOffset) * step;
            for (Vector3& v : q)
                v = apply(chop.rotation, v + Vector3{o1, mid.y + o2, mid.z + o3});
        }
        if (params.GlobLoc == 2)
            for (Vector3& v : q)
                v = apply(params.worldToLocal, v);
        Plane plane;
        planeFromPoints(plane, q[0], q[1], q[2]);

        if (radial) {
            // The wedges made so far are cut by the new plane too.
            const size_t existing = c.out.size();
            std::vector<size_t> removed;
            for (size_t j = c.base; j < existing; ++j) {
                PackedObjDB a;
                PackedObjDB b;
                cut(c, c.out[j], plane, a, b);
                const bool da = a.isDegenerate();
                const bool db = b.isDegenerate();
                Wedge& w = c.wedges[j];
                if (a.vertexCount() > 0 && b.vertexCount() > 0 && !da && !db) {
                    cleanUp(a, c.params.ShellSolid == 2);
                    cleanUp(b, c.params.ShellSolid == 2);
                    removed.push_back(j);
                    const Wedge wa{theta + 180.0, w.end, w.ordinal + 1.0};
                    const Wedge wb{prev + 180.0, theta + 180.0, w.ordinal};
                    emit(c, std::move(a), wa);
                    emit(c, std::move(b), wb);
                } else {
                    if (!da && (w.start == prev || w.start == prev + 180.0))
                        w.start = theta + 180.0;
                    if (!db && (w.start == prev || w.start == prev + 180.0)) w.end = theta + 180.0;
                }
            }
            for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
                c.out.erase(c.out.begin() + static_cast<std::ptrdiff_t>(*it));
                c.wedges.erase(c.wedges.begin() + static_cast<std::ptrdiff_t>(*it));
            }
        }

        PackedObjDB a;
        PackedObjDB b;
        cut(c, cur, plane, a, b);
        if (i == 0) prev2 = theta + 180.0;
        if (a.vertexCount() > 0) {
            cleanUp(a, c.params.ShellSolid == 2);
            const Wedge w = i == 0 ? Wedge{prev, prev + 180.0, double(c.out.size())}
                                   : Wedge{prev, theta, double(i - 1)};
            next(c, std::move(a), centre, box, level, i, parallel, w);
        }
        if (last) {
            if (b.vertexCount() > 0) {
                cleanUp(b, c.params.ShellSolid == 2);
                const double a0 = theta + prev2 - prev;
                next(c, std::move(b), centre, box, level, i + 1, parallel,
                     {a0, theta + a0 - prev, double(i)});
            }
        } else {
            cur = std::move(b);
        }
        prev = prev2 = theta;
    }

    if (radial) {
        // Every wedge is cut further by the sub-levels, which append behind; then the wedges go.
        const size_t k = c.out.size();
        for (size_t j = c.base; j < k; ++j) {
            // The list grows behind; the wedge itself is dropped afterwards.
            const PackedObjDB wedge = std::move(c.out[j]);
            const Wedge w = c.wedges[j];
            fragment(c, wedge, centre, box, 1, static_cast<int>(w.ordinal), w.start, w.end);
        }
        const auto from = static_cast<std::ptrdiff_t>(c.base);
        const auto to = static_cast<std::ptrdiff_t>(k);
        c.out.erase(c.out.begin() + from, c.out.begin() + to);
        c.wedges.erase(c.wedges.begin() + from, c.wedges.begin() + to);
    }
}

}  // namespace fragmentation_detail

bool fragmentObject(FragmentationParams& params, const PackedObjDB& mesh,
                    std::vector<PackedObjDB>& out, const FragmentationRequest& request) {
    using namespace fragmentation_detail;
    // Levels 0 to 2 are always there, whatever a reader left: missing ones are the defaults.
    const FragmentationParams defaults;
    const size_t levelCount = FragmentationParams::kLevelCount;
    params.levels.resize(std::min(params.levels.size(), levelCount));
    while (params.levels.size() < levelCount)
        params.levels.push_back(defaults.levels[params.levels.size()]);
    Context c{params, out, {}, request.objectIndex, out.size()};
    // Earlier pieces in the list are not this call's wedges.
    c.wedges.resize(out.size());
    fragment(c, mesh, request.centre, request.box, 0, 0, 0.0, 0.0);
    return !c.capped;
}
