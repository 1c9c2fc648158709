/*
 * Steps a cloth of particles joined by springs and keeps cached frames so that earlier times can
 * be revisited. simulateTo turns a time into a step, restores a suitable cached frame, then runs
 * the missing steps or, when the cache cannot help, has rebuildTo replay from rest. runStep moves
 * the free particles, pulls the springs back into tolerance and resolves self-collision, by
 * spheres in mode 2 and by triangles in mode 3. Derived cloths join in through prepareStep,
 * applyParticleForces, computeNormals and mayCollide. These paths share currentStep_, the frames
 * in ascending order of step, and the replaying switch.
 */
#include "sim/vl_spring_system.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <omp.h>

#include "core/command_io.h"

namespace spring_system_detail {

// The object is popped only when the name after "end" is this object's class name; a missing or
// different name gives -1 and leaves it in place.
int readEnd(CommandIO* io, CommandEnabler* self) {
    char token[64];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, self->className()) != 0) return -1;
    io->popObject();
    return 0;
}

double length2(const Vector3& v) {
    return Vector3::dot(v, v);
}

// Cell coordinates held to 21 bits each, so that far or huge positions share boundary cells
// rather than overflow; sharing a cell only adds candidates that the exact test then refuses.
int64_t cellOf(double v, double inverseSize) {
    const double c = std::floor(v * inverseSize);
    constexpr double kLimit = 1 << 20;
    // The shift makes the result 0 to 2^21 - 1, so it fits its 21 bits: v = -0.5 with cells of
    // size 1 has floor -1 and cell 1048575.
    return static_cast<int64_t>(std::clamp(c, -kLimit, kLimit - 1.0)) + (int64_t{1} << 20);
}

uint64_t cellKey(int64_t x, int64_t y, int64_t z) {
    // x takes the bits from 42 up, y those from 21 and z the lowest, so different cells in range
    // have different keys.
    return (static_cast<uint64_t>(x) << 42) | (static_cast<uint64_t>(y) << 21) |
           static_cast<uint64_t>(z);
}

bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The triangle test of accurate self-collision on x; true when it moved x.
bool pushOutOfTriangle(const std::vector<vlParticle>& ps, const ClothTriangle& tri, size_t i,
                       double t, double t2, Vector3& x) {
    const size_t v[3] = {static_cast<size_t>(tri.first), static_cast<size_t>(tri.second),
                         static_cast<size_t>(tri.third)};
    // A particle lies on its own triangles, so they would push it in every step.
    if (v[0] == i || v[1] == i || v[2] == i) return false;
    const Box3& b = tri.bounds;
    // Only an inner triangle may be refused by its box: the corner and edge rules of a border
    // triangle reach sideways beyond it.
    if (tri.borderEdges == 0 && tri.cornerVertices == 0 &&
        !(b.xMin <= x.x && x.x <= b.xMax && b.yMin <= x.y && x.y <= b.yMax && b.zMin <= x.z &&
          x.z <= b.zMax))
        return false;
    // Corners are tried first, then border edges, then the surface; the first rule that moves x
    // ends the test.
    for (int k = 0; k < 3; ++k) {
        if ((tri.cornerVertices & (1u << k)) == 0) continue;
        const vlParticle& p = ps[v[k]];
        if (length2(x - p.position) < t2) {
            x = p.stepStartPosition + (x - p.stepStartPosition).normalized() * t;
            return true;
        }
    }
    for (int k = 0; k < 3; ++k) {
        if ((tri.borderEdges & (1u << k)) == 0) continue;
        const Vector3& p = ps[v[k]].stepStartPosition;
        const Vector3& q = ps[v[(k + 1) % 3]].stepStartPosition;
        const Vector3 e = q - p;
        const double u = Vector3::dot(x - p, e) / length2(e);
        // Written as a negation so that an edge of zero length, whose u is not a number or
        // infinite, is skipped as well.
        if (!(u >= 0.0 && u <= 1.0)) continue;
        const Vector3 c = p + e * u;
        if (length2(x - c) < t2) {
            x = c + (x - c).normalized() * t;
            return true;
        }
    }
    // The surface is tested as two copies of the triangle, shifted by t to either side along the
    // vertex normals. When a segment of length t from x meets a copy, x is moved to the meeting
    // point on it.
    Vector3 w[3];
    for (int k = 0; k < 3; ++k)
        w[k] = ps[v[k]].stepStartPosition + ps[v[k]].normal * t;
    const Vector3 n = Vector3::cross(w[1] - w[0], w[2] - w[0]).normalized();
    Vector3 crossing;
    if (segmentCrossesTriangle(x, x + n * t, w[0], w[1], w[2], crossing)) {
        x = crossing;
        return true;
    }
    for (int k = 0; k < 3; ++k)
        w[k] = ps[v[k]].stepStartPosition - ps[v[k]].normal * t;
    if (segmentCrossesTriangle(x, x - n * t, w[0], w[1], w[2], crossing)) {
        x = crossing;
        return true;
    }
    return false;
}

}  // namespace spring_system_detail

vlSpring::vlSpring(const std::vector<vlParticle>& ps, int32_t a, int32_t b, double tol, double rest)
    : first(a), second(b), restLength(rest), tolerance(tol) {
    // A rest length of 0 asks for the present distance, so the particles must already stand in
    // their rest pose.
    if (restLength == 0.0)
        restLength =
            (ps[static_cast<size_t>(b)].position - ps[static_cast<size_t>(a)].position).length();
    // Squares let satisfy test a spring without a root. Rest 2 with tolerance 0.1 allows 1.9 to
    // 2.1, that is 3.61 to 4.41 squared, and the extra push starts below 1.6, squared 2.56.
    maxLength = restLength + tolerance;
    maxLengthSquared = maxLength * maxLength;
    minLength = restLength - tolerance;
    minLengthSquared = minLength * minLength;
    const double push = restLength - 4.0 * tolerance;
    pushLengthSquared = push * push;
}

// True means the spring was out of tolerance, even when both ends are locked and nothing moved.
bool vlSpring::satisfy(std::vector<vlParticle>& ps, double timeStep) const {
    if (timeStep == 0.0) return false;
    vlParticle& a = ps[static_cast<size_t>(first)];
    vlParticle& b = ps[static_cast<size_t>(second)];
    const Vector3 d = b.position - a.position;
    const double s = Vector3::dot(d, d);
    double target = 0.0;
    double push = 0.0;
    bool pushes = false;
    if (s > maxLengthSquared) {
        // The spring is brought back to the nearer limit, not to its rest length, so within the
        // tolerance it exerts nothing.
        target = maxLength;
    } else if (s < minLengthSquared) {
        target = minLength;
        // A strongly squeezed spring also pushes its ends along their normals, which lets the
        // cloth buckle out of its plane. With the limits 1.9 and 1.6, a length of 1 gives a push
        // of 0.9 * 0.005 = 0.0045.
        if (s < pushLengthSquared) {
            pushes = true;
            push = (minLength - std::sqrt(s)) * 0.005;
        }
    } else {
        return false;
    }
    const double root = std::sqrt(s);
    // Half the excess, directed from a to b: at length 3 with a limit of 2.1 each free end moves
    // 0.45. If one end is locked, the other takes both halves, 0.9.
    const Vector3 k = d * (0.5 * (root - target) / root);
    if (a.locked && b.locked) return true;
    if (a.locked) {
        b.move(k * -2.0);
        if (pushes) b.move(b.normal * (2.0 * push));
    } else if (b.locked) {
        a.move(k * 2.0);
        if (pushes) a.move(a.normal * (2.0 * push));
    } else {
        a.move(k);
        b.move(-k);
        if (pushes) {
            a.move(a.normal * push);
            b.move(b.normal * push);
        }
    }
    return true;
}

void ClothTriangle::updateBounds(const std::vector<vlParticle>& ps, double thickness) {
    // Starting from a fresh box drops the extent of the step before.
    bounds = Box3{};
    const size_t v[3] = {static_cast<size_t>(first), static_cast<size_t>(second),
                         static_cast<size_t>(third)};
    for (size_t k : v)
        bounds.include(ps[k].stepStartPosition + ps[k].normal * thickness);
    for (size_t k : v)
        bounds.include(ps[k].stepStartPosition - ps[k].normal * thickness);
}

// Tells whether the move from a to b ends inside the sphere around k of squared radius r2, and
// where along it the move entered. On the line from 0 to 3 with k at 4 and radius 2, length is 3
// and entry is 2, so the overlap is 1. The outputs mean something only when the result is true.
bool sweepHitsSphere(const Vector3& a, const Vector3& b, const Vector3& k, double r2, Vector3& u,
                     double& entry, double& length) {
    const double da = spring_system_detail::length2(a - k);
    const double db = spring_system_detail::length2(b - k);
    if (!(db < r2)) return false;
    // A move that starts inside and gets no nearer to the centre is let go, so touching particles
    // can separate.
    if (da <= r2 && da <= db) return false;
    u = (b - a).normalized(&length);
    const double p = Vector3::dot(k - a, u);
    if (p < 0.0) return false;
    // The squared distance from the centre to the line of the move; the root below is real only
    // while this is under r2.
    const double q = da - p * p;
    if (!(q < r2)) return false;
    entry = p - std::sqrt(r2 - q);
    return length > entry;
}

bool segmentCrossesTriangle(const Vector3& p0, const Vector3& p1, const Vector3& q1,
                            const Vector3& q2, const Vector3& q3, Vector3& crossing) {
    const Vector3 m = Vector3::cross(q2 - q1, q3 - q1);
    const double dm = Vector3::dot(p1 - p0, m);
    // A triangle without area and a segment nearly parallel to its plane count as no crossing. m
    // is not normalised, so the limit depends on the triangle's area and the segment's length too.
    if (Vector3::dot(m, m) == 0.0 || std::fabs(dm) < 1e-5) return false;
    const double s = -Vector3::dot(p0 - q1, m) / dm;
    if (!(s >= 0.0 && s <= 1.0)) return false;
    const Vector3 x = p0 + (p1 - p0) * s;
    const Vector3 e1 = q2 - q1;
    const Vector3 e2 = q3 - q1;
    const Vector3 w = x - q1;
    const double e12 = Vector3::dot(e1, e2);
    const double e11 = Vector3::dot(e1, e1);
    const double e22 = Vector3::dot(e2, e2);
    const double den = e12 * e12 - e11 * e22;
    // Solves x = q1 + beta * e1 + gamma * e2. For q1 at the origin and unit edges along x and y,
    // the point (0.25, 0.5, 0) gives 0.25 and 0.5, whose sum 0.75 puts it inside. Points on the
    // border count as inside.
    const double beta = (Vector3::dot(w, e2) * e12 - Vector3::dot(w, e1) * e22) / den;
    const double gamma = (Vector3::dot(w, e1) * e12 - Vector3::dot(w, e2) * e11) / den;
    if (!(beta >= 0.0 && beta <= 1.0 && gamma >= 0.0 && beta + gamma <= 1.0)) return false;
    crossing = x;
    return true;
}

vlSpringSystem::vlSpringSystem() : windDirection(Vector3{0.5, 0.1, 0.5}.normalized()) {
    registerCommand("end", spring_system_detail::readEnd);
}

NameTable& vlSpringSystem::commandTable() {
    // Built on the first call and shared by all spring systems.
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Handles one particle against the whole cloth. Mode 2 returns the target unchanged and books half
// of each overlap on both particles, for runStep to average later. Mode 3 returns the moved
// position and sets hit. A locked particle, any other mode and a replay give back the target.
Vector3 vlSpringSystem::collideParticle(size_t i, const Vector3& from, const Vector3& to,
                                        bool& hit) {
    Vector3 x = to;
    if (replaying || particles[i].locked) return x;
    if (collisionMode == 2) {
        for (size_t j = 0; j < particles.size(); ++j) {
            if (!mayCollide(i, j)) continue;
            Vector3 u;
            double e = 0.0;
            double len = 0.0;
            if (!sweepHitsSphere(from, to, particles[j].stepStartPosition,
                                 collisionThicknessSquared, u, e, len))
                continue;
            const Vector3 push = u * (len - e);
            particles[i].correctionSum = particles[i].correctionSum + push * -0.5;
            particles[i].correctionCount += 1;
            if (!particles[j].locked) {
                particles[j].correctionSum = particles[j].correctionSum + push * 0.5;
                particles[j].correctionCount += 1;
            }
        }
    } else if (collisionMode == 3) {
        bool changed = true;
        // Leaving one triangle can lead into another, so the list is gone through again until
        // nothing moves, five times at most.
        for (int pass = 0; pass < 5 && changed; ++pass) {
            changed = false;
            for (const ClothTriangle& tri : triangles)
                changed |= spring_system_detail::pushOutOfTriangle(
                    particles, tri, i, collisionThickness, collisionThicknessSquared, x);
            hit = hit || changed;
        }
    }
    return x;
}

// Fast self-collision of every particle at once. Only spheres within the thickness of a sweep's
// end can be hit, so a grid of cells one thickness wide finds the candidates; they are tested in
// ascending order and the corrections summed in the same order as one particle after the other
// would, so the result does not depend on the grid or the thread count.
void vlSpringSystem::collideAllFast() {
    namespace d = spring_system_detail;
    const size_t n = particles.size();
    const double r = collisionThickness;
    // A thickness that is zero, infinite or not a number gives no usable cell size.
    if (n == 0 || !(r > 0.0) || !std::isfinite(r)) return;
    const double inv = 1.0 / r;
    // Spheres sorted by cell, then an open-addressing table from a cell to its run of spheres.
    std::vector<std::pair<uint64_t, size_t>>& cells = fastCells_;
    cells.clear();
    for (size_t j = 0; j < n; ++j) {
        const Vector3& k = particles[j].stepStartPosition;
        if (!d::finite(k)) continue;  // can never be within reach
        cells.emplace_back(
            d::cellKey(d::cellOf(k.x, inv), d::cellOf(k.y, inv), d::cellOf(k.z, inv)), j);
    }
    // Ordering by key and then index makes each cell one unbroken run.
    std::sort(cells.begin(), cells.end());
    size_t capacity = 16;
    // Keeps the table at most half full, so a probe reaches a free slot, and a power of two, so
    // the mask can wrap it: 10 spheres get 32 slots.
    while (capacity < 2 * cells.size())
        capacity *= 2;
    std::vector<CellRun>& table = fastTable_;
    table.assign(capacity, CellRun{});
    // Takes the top bits of the product as the slot: for 32 slots the shift is 59, which leaves 0
    // to 31.
    const int shift = 64 - std::countr_zero(capacity);
    auto slotOf = [&](uint64_t key) {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
    };
    for (size_t b = 0; b < cells.size();) {
        size_t e = b + 1;
        while (e < cells.size() && cells[e].first == cells[b].first)
            ++e;
        size_t slot = slotOf(cells[b].first);
        // An end of 0 marks a free slot; a stored run has an end of at least 1.
        while (table[slot].end != 0)
            slot = (slot + 1) & (capacity - 1);
        table[slot] = CellRun{cells[b].first, static_cast<uint32_t>(b), static_cast<uint32_t>(e)};
        b = e;
    }
    fastHits_.resize(n);
    for (auto& list : fastHits_)
        list.clear();
    // Threads pay only on big cloths; the sums below are made in one order whatever the count.
    const int wanted = threadCount_ > 0 ? threadCount_ : omp_get_max_threads();
    const int threads = n >= 4096 ? wanted : 1;
#pragma omp parallel num_threads(threads)
    {
        std::vector<size_t> candidates;
#pragma omp for schedule(static, 256)
        // The loop only reads the particles and the table and writes fastHits_[i] for its own i.
        // mayCollide is called from several threads at once, so overrides must not change shared
        // state.
        for (size_t i = 0; i < n; ++i) {
            const vlParticle& p = particles[i];
            if (p.locked || !d::finite(p.position)) continue;
            candidates.clear();
            const int64_t cx = d::cellOf(p.position.x, inv);
            const int64_t cy = d::cellOf(p.position.y, inv);
            const int64_t cz = d::cellOf(p.position.z, inv);
            // A cell is one thickness wide, so a sphere centre within reach of the end lies in its
            // cell or one of the 26 around it.
            for (int64_t x = cx - 1; x <= cx + 1; ++x)
                for (int64_t y = cy - 1; y <= cy + 1; ++y)
                    for (int64_t z = cz - 1; z <= cz + 1; ++z) {
                        const uint64_t key = d::cellKey(x, y, z);
                        size_t slot = slotOf(key);
                        while (table[slot].end != 0 && table[slot].key != key)
                            slot = (slot + 1) & (capacity - 1);
                        // A key without spheres ends the probe at a free slot, whose empty run
                        // adds nothing.
                        for (uint32_t c = table[slot].begin; c < table[slot].end; ++c)
                            candidates.push_back(cells[c].second);
                    }
            std::sort(candidates.begin(), candidates.end());
            for (size_t j : candidates) {
                if (!mayCollide(i, j)) continue;
                Vector3 u;
                double e = 0.0;
                double len = 0.0;
                if (sweepHitsSphere(p.stepStartPosition, p.position, particles[j].stepStartPosition,
                                    collisionThicknessSquared, u, e, len))
                    fastHits_[i].push_back({j, u * (len - e)});
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        for (const FastHit& h : fastHits_[i]) {
            // An overlap of 1 books 0.5 back for this particle and 0.5 forward for its partner. A
            // locked partner gets nothing, and this particle still takes only its half.
            particles[i].correctionSum = particles[i].correctionSum + h.push * -0.5;
            particles[i].correctionCount += 1;
            vlParticle& other = particles[h.partner];
            if (!other.locked) {
                other.correctionSum = other.correctionSum + h.push * 0.5;
                other.correctionCount += 1;
            }
        }
    }
}

// Accurate self-collision of every particle in turn. A triangle can move a particle only when
// the particle lies within the thickness of the triangle's bounds, or through one of its grid
// corners: so each particle tests, in ascending order, only the corner triangles and those
// whose widened bounds share its cell, and looks its cell up again after every move. The moves
// are the same, in the same order, as testing every triangle.
bool vlSpringSystem::collideAllAccurate() {
    namespace d = spring_system_detail;
    const double t = collisionThickness;
    const size_t n = particles.size();
    bool hit = false;
    // No grid can be built from such a thickness, so each particle goes through the plain test of
    // every triangle.
    if (!(t > 0.0) || !std::isfinite(t)) {
        for (size_t i = 0; i < n; ++i)
            particles[i].position =
                collideParticle(i, particles[i].stepStartPosition, particles[i].position, hit);
        return hit;
    }
    const double cellSize = 2.0 * t;
    const double inv = 1.0 / cellSize;
    std::vector<uint32_t>& always = accurateAlways_;
    std::vector<std::pair<uint64_t, uint32_t>>& entries = accurateEntries_;
    always.clear();
    entries.clear();
    for (size_t k = 0; k < triangles.size(); ++k) {
        const ClothTriangle& tri = triangles[k];
        const Box3& b = tri.bounds;
        // The edge rule acts up to t away from an edge, and the edge lies inside the box, so the
        // box is widened by t before it is laid over the cells.
        const Vector3 lo{b.xMin - t, b.yMin - t, b.zMin - t};
        const Vector3 hi{b.xMax + t, b.yMax + t, b.zMax + t};
        const auto index = static_cast<uint32_t>(k);
        // The corner rule measures to the corner's live position, while the box is built from
        // step-start positions, so the box cannot bound it. Bounds that are not finite have no
        // cells at all.
        if (tri.cornerVertices != 0 || !d::finite(lo) || !d::finite(hi)) {
            always.push_back(index);
            continue;
        }
        const int64_t x0 = d::cellOf(lo.x, inv), x1 = d::cellOf(hi.x, inv);
        const int64_t y0 = d::cellOf(lo.y, inv), y1 = d::cellOf(hi.y, inv);
        const int64_t z0 = d::cellOf(lo.z, inv), z1 = d::cellOf(hi.z, inv);
        // A triangle stretched over many cells is cheaper tested always.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) * (z1 - z0 + 1) > 64) {
            always.push_back(index);
            continue;
        }
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t z = z0; z <= z1; ++z)
                    entries.emplace_back(d::cellKey(x, y, z), index);
    }
    size_t capacity = 16;
    while (capacity < 2 * entries.size())
        capacity *= 2;
    std::vector<CellRun>& table = accurateTable_;
    table.assign(capacity, CellRun{});
    const int shift = 64 - std::countr_zero(capacity);
    // Returns the key's run, or the free slot where the key would go. While counting, the caller
    // must set the key together with the first increment, because that increment marks the slot as
    // taken.
    auto runOf = [&](uint64_t key) -> CellRun& {
        size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
        while (table[slot].end != 0 && table[slot].key != key)
            slot = (slot + 1) & (capacity - 1);
        return table[slot];
    };
    // Each cell's run of triangles laid out by counting rather than by sorting the entries: the
    // entries come in ascending triangle order, and are placed back to front from each run's end.
    for (const auto& [key, index] : entries) {
        CellRun& run = runOf(key);
        run.key = key;
        ++run.end;
    }
    uint32_t offset = 0;
    for (CellRun& run : table) {
        if (run.end == 0) continue;
        // Two cells with counts 2 and 3 get the ends 2 and 5. begin starts at the end too, and the
        // filling below moves it down to 0 and 2.
        offset += run.end;
        run.begin = run.end = offset;
    }
    std::vector<uint32_t>& cellTriangles = accurateCellTriangles_;
    cellTriangles.resize(entries.size());
    for (size_t e = entries.size(); e-- > 0;) {
        CellRun& run = runOf(entries[e].first);
        cellTriangles[--run.begin] = entries[e].second;
    }
    std::vector<uint32_t>& candidates = accurateCandidates_;
    // The triangles that may move x, above index `from`, ascending. Both sources are ascending
    // already (a cell's run as laid out above, `always` as filled) and share no triangle, so a
    // merge gives the order a sort would.
    auto gather = [&](const Vector3& x, uint32_t from) {
        candidates.clear();
        const uint64_t key =
            d::cellKey(d::cellOf(x.x, inv), d::cellOf(x.y, inv), d::cellOf(x.z, inv));
        const CellRun& cell = runOf(key);
        const auto runEnd = cellTriangles.begin() + cell.end;
        // Skips the triangles below from, which this pass has already tried.
        auto run = std::lower_bound(cellTriangles.begin() + cell.begin, runEnd, from);
        auto rest = std::lower_bound(always.begin(), always.end(), from);
        while (run != runEnd && rest != always.end())
            candidates.push_back(*run < *rest ? *run++ : *rest++);
        candidates.insert(candidates.end(), run, runEnd);
        candidates.insert(candidates.end(), rest, always.end());
    };
    // Runs in index order on one thread: the corner rule reads live positions, which may be ones
    // this loop has already moved.
    for (size_t i = 0; i < n; ++i) {
        vlParticle& p = particles[i];
        if (p.locked) continue;
        Vector3 x = p.position;
        // Such a position has no meaningful cell, so it gets the plain test of every triangle.
        if (!d::finite(x)) {
            p.position = collideParticle(i, p.stepStartPosition, x, hit);
            continue;
        }
        bool changed = true;
        for (int pass = 0; pass < 5 && changed; ++pass) {
            changed = false;
            gather(x, 0);
            for (size_t c = 0; c < candidates.size(); ++c) {
                const uint32_t k = candidates[c];
                if (!d::pushOutOfTriangle(particles, triangles[k], i, t, collisionThicknessSquared,
                                          x))
                    continue;
                changed = true;
                if (!d::finite(x)) break;
                // The move may have changed the cell, so the list is made anew from the triangle
                // after k. The index is set to -1 because the loop's increment then brings it to
                // 0.
                gather(x, k + 1);
                c = static_cast<size_t>(-1);
            }
            hit = hit || changed;
            if (!d::finite(x)) break;  // no rule moves a position that is not finite
        }
        p.position = x;
    }
    return hit;
}

// A whole time maps to the step after it and a fractional one is rounded up: 5 and 5.3 both give
// 6, 0 gives 1, and -1 gives 0. Times that are lower or not a number give 0.
int vlSpringSystem::targetStep(double t) {
    double whole = 0.0;
    const double frac = std::modf(std::fabs(t), &whole);
    double x = frac == 0.0 ? t + 1.0 : t;
    if (!(x > 0.0)) x = 0.0;
    // Times beyond the int range are held at its end rather than overflow.
    return static_cast<int>(std::min(std::ceil(x), 2147483647.0));
}

void vlSpringSystem::runStep(int s) {
    ++stepsRun_;
    beginStep(s);
    // Taken before prepareStep moves the pins: collisions sweep from these positions, and they
    // become previousPosition at the end of the step.
    for (vlParticle& p : particles)
        p.stepStartPosition = p.position;
    prepareStep(s, true);
    applyParticleForces(nullptr, s);
    for (vlParticle& p : particles)
        applyParticleForces(&p, s);
    // Done while the start positions are fresh and before the particles move, since
    // collideAllAccurate sorts triangles by these boxes.
    if (!replaying && collisionMode == 3)
        for (ClothTriangle& tri : triangles)
            tri.updateBounds(particles, collisionThickness);
    const double keep = 1.0 - damping;
    const double dt2 = timeStep * timeStep;
    for (vlParticle& p : particles) {
        if (p.locked) continue;
        // The last displacement is carried on, less the damping, and the forces are added. From 0
        // to 1 with damping 0.1, velocity 2 and a time step of 0.1, the new position is 1 + 0.9 +
        // 0.2 = 2.1, plus acceleration * 0.01.
        p.position = p.position + (p.position - p.previousPosition) * keep + p.velocity * timeStep +
                     p.acceleration * dt2;
    }
    // At least one round is made, even with iterations at 0. More rounds bring the springs nearer
    // to holding together, as each correction can disturb its neighbours.
    for (int k = 0; k == 0 || k < iterations; ++k)
        for (const vlSpring& spring : springs)
            spring.satisfy(particles, timeStep);
    // The triangle test shifts its surfaces along the normals, so they must match the positions
    // the springs left.
    computeNormals();
    for (vlParticle& p : particles) {
        // Cleared in each step, or the averaging below would apply old pushes again.
        p.correctionSum = Vector3{};
        p.correctionCount = 0;
    }
    bool hit = false;
    if (collisionMode == 2 && !replaying) {
        collideAllFast();  // never reports a hit
    } else if (collisionMode == 3 && !replaying) {
        hit = collideAllAccurate();
    } else {
        for (size_t i = 0; i < particles.size(); ++i)
            particles[i].position =
                collideParticle(i, particles[i].stepStartPosition, particles[i].position, hit);
    }
    // Applies the mean of the booked pushes: pushes of 1 and 3 in one direction move the particle
    // by 2, so many contacts do not add up to a leap.
    for (vlParticle& p : particles)
        if (p.correctionCount > 0)
            p.position = p.position + p.correctionSum * (1.0 / p.correctionCount);
    if (hit) computeNormals();
    // The next step's carried motion thus includes what the springs and collisions did in this
    // one.
    for (vlParticle& p : particles)
        p.previousPosition = p.stepStartPosition;
    // The interval is tested before the remainder, which would otherwise divide by zero. Steps of
    // a replay are not cached here.
    if (!replaying && cacheInterval > 0 && s % cacheInterval == 0 &&
        (frames.empty() || frames.back().step < s))
        storeFrame(s);
}

int vlSpringSystem::simulateTo(double t, bool incremental) {
    const int target = targetStep(t);
    if (!incremental) {
        // Brings the cloth to its start, from where prepareStep sets it down rigidly for the
        // target. The call is virtual, so a derived simulateTo handles it.
        simulateTo(0.0, true);
        prepareStep(target, false);
        return 0;
    }
    restoreFromCache(target);
    const int64_t n = int64_t{target} - currentStep_;
    // Going back to before the restored state, or to step 0 from another step, needs a replay from
    // rest. During a replay the test is off; otherwise rebuildTo, which starts at step -1 and asks
    // for step 0, would call itself without end.
    if (!replaying && (n < 0 || (target == 0 && currentStep_ != 0))) {
        rebuildTo(target);
        return 0;
    }
    if (n == 0) return 0;
    beginRun(currentStep_);
    const int start = currentStep_;
    for (int64_t i = 0; i < n; ++i)
        runStep(static_cast<int>(start + 1 + i));
    currentStep_ = target;
    endRun(target);
    return 0;
}

void vlSpringSystem::saveFlatState() {
    // Saved without motion, so a cloth started from this state begins at rest.
    for (vlParticle& p : particles)
        p.previousPosition = p.position;
    flatParticles = particles;
}

void vlSpringSystem::saveRestState() {
    for (vlParticle& p : particles)
        p.previousPosition = p.position;
    restParticles = particles;
    restSprings = springs;
}

void vlSpringSystem::storeFrame(int step) {
    // Steps must strictly ascend: the binary search in restoreFromCache relies on it, and so does
    // lastCachedStep.
    if (!frames.empty() && frames.back().step >= step) return;
    // A negative capacity means no limit, and 0 caches nothing.
    if (cacheCapacity >= 0 && frames.size() >= static_cast<size_t>(cacheCapacity)) return;
    frames.push_back(CachedFrame{static_cast<double>(step), particles});
}

// True means the cloth now stands at or before the step, whether or not particles were copied.
// False leaves everything as it was.
bool vlSpringSystem::restoreFromCache(int step) {
    if (frames.empty()) return false;
    const double T = step;
    if (T < frames.front().step) return false;
    // The cloth is already past the last cached frame and moving forward, so going back would only
    // repeat steps.
    if (step >= currentStep_ && currentStep_ > frames.back().step) return false;
    const CachedFrame* chosen = &frames.back();
    if (T < frames.back().step) {
        // Finds the last frame not later than the step: of the frames 0, 10, 20 and 30, step 25
        // takes 20.
        auto above = std::upper_bound(frames.begin(), frames.end(), T,
                                      [](double v, const CachedFrame& f) { return v < f.step; });
        chosen = above == frames.begin() ? &frames.front() : &*(above - 1);
    }
    // A cloth at step 23 on its way to 25 is nearer than frame 20 and is kept.
    if (chosen->step <= currentStep_ && currentStep_ <= step) return true;
    for (size_t i = 0; i < particles.size() && i < chosen->particles.size(); ++i)
        particles[i] = chosen->particles[i];
    currentStep_ = static_cast<int>(chosen->step);
    return true;
}

int vlSpringSystem::lastCachedStep() const {
    // -1 stands for an empty cache, since 0 is a valid step.
    return frames.empty() ? -1 : static_cast<int>(frames.back().step);
}

int vlSpringSystem::rebuildTo(int target) {
    currentStep_ = 0;
    resetToRest();
    clearCache();
    // While set, collisions, runStep's caching and further rebuilds are off, so it must be cleared
    // again before returning.
    replaying = true;
    // Each request for time s - 1 runs exactly step s, so the replay ends at the target step
    // itself: a cloth replayed to a frame matches one run forward to it, and the next request
    // for the same time restores it rather than running a step or replaying again.
    for (int s = 0; s <= target; ++s)
        simulateTo(s - 1.0, true);
    if (target >= 0) storeFrame(target);
    currentStep_ = target;
    replaying = false;
    return target;
}

void vlSpringSystem::resetToRest() {
    for (size_t i = 0; i < particles.size() && i < restParticles.size(); ++i) {
        // placeAll sets this placement and movePins does not, so the cloth restarts where it was
        // last set down as a whole.
        const Vector3 at =
            Matrix4::transformPoint(placementMatrix, restParticles[i].position + placementOffset);
        particles[i].position = at;
        particles[i].previousPosition = at;
    }
    springs = restSprings;
    computeNormals();
    // Makes step 0 the next one to run.
    currentStep_ = -1;
}

// Without a target the cloth's own particles are placed from the rest state. A given list is moved
// in place from its own positions, so it must not have been placed before. The offset is added
// before the matrix, so it turns with the placement. Both cases leave no motion behind.
void vlSpringSystem::placeAll(const Matrix4& m, const Vector3& offset,
                              std::vector<vlParticle>* target) {
    placementMatrix = m;
    lastMatrix = m;
    placementOffset = offset;
    lastOffset = offset;
    if (target == nullptr) {
        for (size_t i = 0; i < particles.size() && i < restParticles.size(); ++i) {
            particles[i].position = Matrix4::transformPoint(m, restParticles[i].position + offset);
            particles[i].previousPosition = particles[i].position;
        }
        return;
    }
    for (vlParticle& p : *target) {
        p.position = Matrix4::transformPoint(m, p.position + offset);
        p.previousPosition = p.position;
    }
}

void vlSpringSystem::movePins(const Matrix4& m, const Vector3& offset) {
    lastMatrix = m;
    lastOffset = offset;
    // Pins are placed from the rest state each time rather than from where they stand, so rounding
    // does not build up over many steps.
    for (size_t i = 0; i < particles.size() && i < restParticles.size(); ++i)
        if (particles[i].locked)
            particles[i].position = Matrix4::transformPoint(m, restParticles[i].position + offset);
}

double vlSpringSystem::meanDistanceTo(const CachedFrame& frame) const {
    // -1 reports an empty cloth or a frame of another size; a real mean is not negative.
    if (particles.empty() || frame.particles.size() != particles.size()) return -1.0;
    double sum = 0.0;
    for (size_t i = 0; i < particles.size(); ++i)
        sum += (particles[i].position - frame.particles[i].position).length();
    return sum / static_cast<double>(particles.size());
}
