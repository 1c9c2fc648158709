/*
 * Checks the cloth simulation from its smallest pieces upward: one spring between two particles,
 * particle copying, the geometric collision tests, then self-collision and time stepping on whole
 * flags. The two grid tests build a pair of identical flags, run the grid search on one and call
 * collideParticle for every particle in index order on the other, then compare the results bit by
 * bit. That comparison depends on both flags being crumpled from the same seed and prepared in the
 * same way before either is collided.
 */
#include "sim/vl_spring_system.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/random_uniform.h"
#include "sim/flag_unit.h"
#include "sim/vl_flag.h"

namespace vl_spring_system_test {

// The normals point in opposite directions, so a push along them shows up with opposite signs in z
// and cannot be confused with the correction along x.
std::vector<vlParticle> pair(const Vector3& b, bool lockA, bool lockB) {
    std::vector<vlParticle> ps{vlParticle({0, 0, 0}, 1.0), vlParticle(b, 1.0)};
    ps[0].locked = lockA;
    ps[1].locked = lockB;
    ps[0].normal = Vector3{0, 0, 1};
    ps[1].normal = Vector3{0, 0, -1};
    return ps;
}

TEST(vlSpring, SatisfyMovesToTheNearerBound) {
    struct Case {
        double length;  // of the pair along x; rest 10, tolerance 0.5
        bool lockA, lockB;
        // Expected return value of satisfy. It reports that the length was out of bounds, not that
        // something moved, so it is true even with both ends pinned.
        bool acts;
        double ax, bx;  // x after one call
        double az, bz;  // push along the normals
    };
    // The bounds are 10 - 0.5 = 9.5 and 10 + 0.5 = 10.5. Length 12 is 1.5 too long, so two free
    // ends move 0.75 each and a single free end moves 1.5. The push starts below 10 - 4 * 0.5 = 8:
    // length 7 is 2.5 too short, each free end moves 1.25 along x, and its push is a hundredth of
    // that, 0.0125.
    const Case cases[] = {
        {10.5, false, false, false, 0, 10.5, 0, 0},   // on maxLength: nothing
        {9.5, false, false, false, 0, 9.5, 0, 0},     // on minLength: nothing
        {12, false, false, true, 0.75, 11.25, 0, 0},  // both free: half each, to maxLength
        {12, true, false, true, 0, 10.5, 0, 0},       // A pinned: B all the way
        {12, false, true, true, 1.5, 12, 0, 0},       // B pinned: A all the way
        {12, true, true, true, 0, 12, 0, 0},          // both pinned: acts, nothing moves
        {8.5, false, false, true, -0.5, 9.0, 0, 0},   // compressed less than 4 tolerances
        // Compressed past rest - 4 tolerances: also pushed along the normals.
        {7, false, false, true, -1.25, 8.25, 0.0125, -0.0125},
        {7, true, false, true, 0, 9.5, 0, -0.025},
    };
    for (const Case& c : cases) {
        // satisfy changes the particles in place, so each case needs a fresh pair.
        auto ps = pair({c.length, 0, 0}, c.lockA, c.lockB);
        const vlSpring s(ps, 0, 1, 0.5, 10.0);
        EXPECT_EQ(s.satisfy(ps, 1.0 / 30), c.acts) << c.length;
        EXPECT_NEAR(ps[0].position.x, c.ax, 1e-12) << c.length;
        EXPECT_NEAR(ps[1].position.x, c.bx, 1e-12) << c.length;
        EXPECT_NEAR(ps[0].position.z, c.az, 1e-12) << c.length;
        EXPECT_NEAR(ps[1].position.z, c.bz, 1e-12) << c.length;
    }
    auto ps = pair({12, 0, 0}, false, false);
    const vlSpring s(ps, 0, 1, 0.5, 10.0);
    EXPECT_FALSE(s.satisfy(ps, 0.0));  // no time step, no change
    EXPECT_EQ(ps[1].position.x, 12.0);
    // A rest length of 0 makes the spring take the current distance, 12, as its rest length. The
    // push threshold is then 12 - 4 * 0.1 = 11.6, stored squared.
    const vlSpring measured(ps, 0, 1, 0.1, 0.0);
    EXPECT_EQ(measured.restLength, 12.0);
    EXPECT_NEAR(measured.pushLengthSquared, 11.6 * 11.6, 1e-9);
}

TEST(vlParticle, StateCopyKeepsPinAndCorrections) {
    vlParticle pinned({1, 2, 3}, 2.0);
    pinned.locked = true;
    pinned.correctionCount = 3;
    // Zero mass gives an inverse mass of 0 instead of a division by zero.
    vlParticle free({7, 8, 9}, 0.0);
    EXPECT_EQ(free.inverseMass, 0.0);
    // Assignment takes over the position but keeps the target's own lock and correction count, so
    // restoring a saved state cannot unpin a particle.
    pinned = free;
    EXPECT_TRUE(pinned.locked);
    EXPECT_EQ(pinned.correctionCount, 3);
    EXPECT_EQ(pinned.position, (Vector3{7, 8, 9}));
    pinned.move({1, 1, 1});
    EXPECT_EQ(pinned.position, (Vector3{7, 8, 9}));
}

TEST(SelfCollision, SweepAndCrossingTests) {
    Vector3 u;
    double e = 0, len = 0;
    // Moving into a sphere of radius 1 at x = 5 from x = 0 to 4.5: enters at 4.
    EXPECT_TRUE(sweepHitsSphere({0, 0, 0}, {4.5, 0, 0}, {5, 0, 0}, 1.0, u, e, len));
    // The sphere spans x = 4 to 6. The entry is a distance along the path, not a fraction of it,
    // which would be 4 / 4.5.
    EXPECT_NEAR(e, 4.0, 1e-12);
    EXPECT_NEAR(len, 4.5, 1e-12);
    // Starting inside and moving away from the centre.
    EXPECT_FALSE(sweepHitsSphere({5.5, 0, 0}, {5.8, 0, 0}, {5, 0, 0}, 1.0, u, e, len));
    // Ending outside.
    EXPECT_FALSE(sweepHitsSphere({0, 0, 0}, {3.9, 0, 0}, {5, 0, 0}, 1.0, u, e, len));
    Vector3 x;
    EXPECT_TRUE(
        segmentCrossesTriangle({0.2, 0.2, 1}, {0.2, 0.2, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, x));
    EXPECT_NEAR(x.z, 0.0, 1e-12);
    // Here x + y = 1.6, beyond the edge x + y = 1, so the segment meets the plane outside the
    // triangle.
    EXPECT_FALSE(
        segmentCrossesTriangle({0.8, 0.8, 1}, {0.8, 0.8, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, x));
    // This segment stops at z = 0.5, before it reaches the plane.
    EXPECT_FALSE(
        segmentCrossesTriangle({0.2, 0.2, 1}, {0.2, 0.2, 0.5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, x));
}

// A crumpled cloth whose particles lie within each other's spheres, so that many pairs hit.
void crumple(vlFlag& flag, int32_t seed) {
    RandomSequence random;
    // The negated seed starts the sequence and the zero arguments below draw from it, so equal
    // seeds give equal cloths.
    random.next(-seed);
    for (vlParticle& p : flag.particles) {
        auto r = [&random] { return static_cast<double>(random.next(0)); };
        // Braces evaluate their elements left to right, which fixes the order of the draws for x,
        // y and z.
        p.stepStartPosition = Vector3{r() * 60, r() * 60, r() * 60};
        p.position = p.stepStartPosition + Vector3{r() * 20 - 10, r() * 20 - 10, r() * 20 - 10};
    }
    flag.particles[3].locked = true;
}

TEST(SelfCollision, FastGridMatchesEveryPairInOrder) {
    for (int threads : {1, 3, 8}) {
        FlagUnit unit("F", 64, 48, 10);
        unit.Nu = unit.Nv = 12;
        unit.SelfCollision = 2;
        vlFlag grid(unit);
        vlFlag pairs(unit);
        crumple(grid, 7);
        crumple(pairs, 7);
        grid.setThreadCount(threads);
        grid.collideAllFast();
        bool hit = false;
        for (size_t i = 0; i < pairs.particles.size(); ++i) {
            const Vector3 to = pairs.particles[i].position;
            // In mode 2 the target position comes back unchanged and hit stays false; the effect
            // is gathered in correctionSum and correctionCount instead.
            EXPECT_EQ(pairs.collideParticle(i, pairs.particles[i].stepStartPosition, to, hit), to);
        }
        EXPECT_FALSE(hit);
        int corrected = 0;
        for (size_t i = 0; i < grid.particles.size(); ++i) {
            const vlParticle& a = grid.particles[i];
            const vlParticle& b = pairs.particles[i];
            EXPECT_EQ(a.correctionCount, b.correctionCount) << i;
            // Floating-point sums depend on the order of addition, so equal bytes show that
            // corrections are added in the same order at every thread count.
            EXPECT_EQ(std::memcmp(&a.correctionSum, &b.correctionSum, sizeof(Vector3)), 0) << i;
            corrected += a.correctionCount > 0 ? 1 : 0;
        }
        EXPECT_GT(corrected, 50) << "the fixture must make collisions";
        EXPECT_EQ(grid.particles[3].correctionCount, 0);  // a pinned partner takes nothing
    }
}

TEST(SelfCollision, AccurateGridMovesAsEveryTriangleInOrder) {
    struct Case {
        int grid;
        double spread;  // scales the crumpled cloth
    };
    // Spreads over many cells of the grid, and one that fits in a single cell.
    for (const Case c : {Case{6, 1.0}, Case{14, 5.0}, Case{21, 10.0}, Case{30, 20.0}}) {
        FlagUnit unit("F", 64, 48, 10);
        unit.Nu = unit.Nv = c.grid;
        unit.SelfCollision = 3;
        vlFlag grid(unit);
        vlFlag every(unit);
        for (vlFlag* f : {&grid, &every}) {
            crumple(*f, 5);
            for (vlParticle& p : f->particles) {
                p.stepStartPosition = p.stepStartPosition * c.spread;
                p.position = p.position * c.spread;
            }
            // Normals and triangle bounds derive from the particles, so they must be computed
            // after the scaling.
            f->computeNormals();
            for (ClothTriangle& t : f->triangles)
                t.updateBounds(f->particles, f->collisionThickness);
        }
        const bool gridHit = grid.collideAllAccurate();
        bool everyHit = false;
        int moved = 0;
        for (size_t i = 0; i < every.particles.size(); ++i) {
            const Vector3 before = every.particles[i].position;
            // Unlike mode 2, the result is written back at once, before the next particle is
            // tested, so the order of the loop is part of the expected result.
            every.particles[i].position =
                every.collideParticle(i, every.particles[i].stepStartPosition, before, everyHit);
            moved += every.particles[i].position == before ? 0 : 1;
        }
        EXPECT_EQ(gridHit, everyHit);
        EXPECT_GT(moved, 5) << "the fixture must make collisions";
        for (size_t i = 0; i < grid.particles.size(); ++i)
            EXPECT_EQ(std::memcmp(&grid.particles[i].position, &every.particles[i].position,
                                  sizeof(Vector3)),
                      0)
                << c.grid << " particle " << i;
    }
}

TEST(SelfCollision, ModesOffAndLockedParticlesAreLeftAlone) {
    FlagUnit unit("F", 64, 48, 10);
    unit.Nu = unit.Nv = 8;
    for (int mode : {0, 1}) {
        vlFlag flag(unit);
        flag.collisionMode = mode;
        crumple(flag, 3);
        bool hit = false;
        for (size_t i = 0; i < flag.particles.size(); ++i) {
            const Vector3 to = flag.particles[i].position;
            EXPECT_EQ(flag.collideParticle(i, flag.particles[i].stepStartPosition, to, hit), to);
            EXPECT_EQ(flag.particles[i].correctionCount, 0);
        }
        EXPECT_FALSE(hit);
    }
}

TEST(SelfCollision, AccurateModePushesOutOfACornerByTheThickness) {
    FlagUnit unit("F", 64, 48, 10);
    unit.Nu = unit.Nv = 6;
    unit.SelfCollision = 3;
    vlFlag flag(unit);
    for (vlParticle& p : flag.particles)
        p.stepStartPosition = p.position;
    for (ClothTriangle& t : flag.triangles)
        t.updateBounds(flag.particles, flag.collisionThickness);
    // Start and end are the same point below, so the hit comes from nearness to the cloth alone,
    // not from a crossing.
    const Vector3 corner = flag.particles[0].stepStartPosition;
    const size_t mover = 3 * 6 + 3;  // an inner particle, not a vertex of the corner triangles
    const Vector3 near = corner + Vector3{0, 0, 10};
    bool hit = false;
    const Vector3 out = flag.collideParticle(mover, near, near, hit);
    EXPECT_TRUE(hit);
    EXPECT_NEAR((out - corner).length(), flag.collisionThickness, 1e-9);
    flag.particles[mover].locked = true;
    hit = false;
    EXPECT_EQ(flag.collideParticle(mover, near, near, hit), near);
    EXPECT_FALSE(hit);
}

TEST(vlSpringSystem, TargetStepsAndMeanDistance) {
    FlagUnit unit("F", 64, 48, 10);
    unit.Nu = unit.Nv = 3;
    vlFlag flag(unit);
    // The frame holds its own copy of the particles, so dropping one below leaves the flag intact
    // and makes the counts differ, which is reported as -1.
    CachedFrame frame{0, flag.particles};
    EXPECT_EQ(flag.meanDistanceTo(frame), 0.0);
    frame.particles.pop_back();
    EXPECT_EQ(flag.meanDistanceTo(frame), -1.0);
    struct Case {
        double t;
        int step;
    };
    // The step is floor(t) + 1: 2.5 gives 3, and -0.5 gives 0 where truncation toward zero would
    // give 1.
    for (const Case c : {Case{2.0, 3}, Case{2.5, 3}, Case{-0.5, 0}, Case{0.0, 1}, Case{7.999, 8}}) {
        FlagUnit u("F", 64, 48, 10);
        u.Nu = u.Nv = 3;
        vlFlag f(u);
        f.saveRestState();
        f.simulateTo(c.t, true);
        EXPECT_EQ(f.currentStep(), c.step) << c.t;
    }
}

}  // namespace vl_spring_system_test
