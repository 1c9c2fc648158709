#pragma once

// Checks that convex pieces cut from a polygon with holes cover it exactly, with GEOS as
// the oracle for the polygon's area, containment and the union of the pieces. Also a
// seeded generator of polygons with holes that is the same on every machine.

#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/vector2.h"
#include "tests/geometry/loop_rings.h"

namespace piece_cover_oracle {

using loop_rings::Ring;
using loop_rings::signedArea;

// splitmix64: a sequence of its own, identical everywhere.
struct TestRandom {
    uint64_t state;
    explicit TestRandom(uint64_t seed) : state(seed) {}
    uint64_t nextBits() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // In [lo, hi).
    double uniform(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(nextBits() >> 11) * 0x1.0p-53;
    }
    int below(int n) { return static_cast<int>(nextBits() % static_cast<uint64_t>(n)); }
};

// A star-shaped ring about centre: n points at jittered angles, radii in [rmin, rmax],
// counter-clockwise.
inline Ring starRing(TestRandom& rnd, Vector2 centre, int n, double rmin, double rmax) {
    Ring ring;
    const double step = 2.0 * std::numbers::pi / n;
    for (int i = 0; i < n; ++i) {
        const double a = step * (i + rnd.uniform(0.05, 0.95));
        const double r = rnd.uniform(rmin, rmax);
        ring.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return ring;
}

struct PolygonWithHoles {
    Ring outer;
    std::vector<Ring> holes;
};

// An outer ring of radius 7 to 10 about the origin with up to four holes of radius at
// most 1.2 whose centres lie within 4 of the origin and 2.6 of each other.
inline PolygonWithHoles randomPolygon(TestRandom& rnd) {
    PolygonWithHoles poly;
    poly.outer = starRing(rnd, {0.0, 0.0}, 8 + rnd.below(60), 7.0, 10.0);
    const int holes = rnd.below(5);
    std::vector<Vector2> centres;
    for (int tries = 0; tries < 50 && static_cast<int>(centres.size()) < holes; ++tries) {
        const Vector2 c{rnd.uniform(-4.0, 4.0), rnd.uniform(-4.0, 4.0)};
        if (c.length() > 4.0) continue;
        bool apart = true;
        for (const Vector2& o : centres)
            if ((c - o).length() < 2.6) apart = false;
        if (!apart) continue;
        centres.push_back(c);
        poly.holes.push_back(starRing(rnd, c, 3 + rnd.below(10), 0.5, 1.2));
    }
    return poly;
}

// True when every turn of the ring goes left or straight on.
inline bool isConvex(const Ring& ring, double tolerance) {
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a = ring[(i + 1) % n] - ring[i];
        const Vector2 b = ring[(i + 2) % n] - ring[(i + 1) % n];
        if (a.x * b.y - a.y * b.x < -tolerance) return false;
    }
    return true;
}

struct Report {
    double polygonArea = 0.0;
    double pieceArea = 0.0;  // sum of the pieces' signed areas
    double unionArea = 0.0;
    int inverted = 0;   // pieces of area not above 0
    int nonConvex = 0;  // pieces turning right somewhere
    int outside = 0;    // pieces not covered by the polygon
};

class Oracle {
  public:
    Oracle() : ctx_(GEOS_init_r()) {}
    ~Oracle() { GEOS_finish_r(ctx_); }
    Oracle(const Oracle&) = delete;
    Oracle& operator=(const Oracle&) = delete;

    Report check(const PolygonWithHoles& poly, const std::vector<Ring>& pieces) {
        Report report;
        GEOSGeometry* polygon = makePolygon(poly.outer, poly.holes);
        GEOSArea_r(ctx_, polygon, &report.polygonArea);
        GEOSGeometry* grown = GEOSBuffer_r(ctx_, polygon, 1e-6, 8);
        const GEOSPreparedGeometry* prepared = GEOSPrepare_r(ctx_, grown);
        std::vector<GEOSGeometry*> geoms;
        for (const Ring& piece : pieces) {
            const double area = signedArea(piece);
            report.pieceArea += area;
            if (!(area > 0.0)) ++report.inverted;
            if (!isConvex(piece, 1e-9)) ++report.nonConvex;
            if (piece.size() < 3) continue;
            GEOSGeometry* g = makePolygon(piece, {});
            if (GEOSPreparedCovers_r(ctx_, prepared, g) != 1) ++report.outside;
            geoms.push_back(g);
        }
        GEOSGeometry* all = GEOSGeom_createCollection_r(ctx_, GEOS_GEOMETRYCOLLECTION, geoms.data(),
                                                        static_cast<unsigned>(geoms.size()));
        GEOSGeometry* united = GEOSUnaryUnion_r(ctx_, all);
        if (united) GEOSArea_r(ctx_, united, &report.unionArea);
        GEOSGeom_destroy_r(ctx_, united);
        GEOSGeom_destroy_r(ctx_, all);
        GEOSPreparedGeom_destroy_r(ctx_, prepared);
        GEOSGeom_destroy_r(ctx_, grown);
        GEOSGeom_destroy_r(ctx_, polygon);
        return report;
    }

  private:
    GEOSGeometry* makeRing(const Ring& ring) {
        const auto n = static_cast<unsigned>(ring.size());
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx_, n + 1, 2);
        for (unsigned i = 0; i <= n; ++i) {
            const Vector2& p = ring[i % n];
            GEOSCoordSeq_setXY_r(ctx_, seq, i, p.x, p.y);
        }
        return GEOSGeom_createLinearRing_r(ctx_, seq);
    }

    GEOSGeometry* makePolygon(const Ring& outer, const std::vector<Ring>& holes) {
        std::vector<GEOSGeometry*> rings;
        for (const Ring& h : holes)
            rings.push_back(makeRing(h));
        return GEOSGeom_createPolygon_r(ctx_, makeRing(outer), rings.data(),
                                        static_cast<unsigned>(rings.size()));
    }

    GEOSContextHandle_t ctx_;
};

}  // namespace piece_cover_oracle
