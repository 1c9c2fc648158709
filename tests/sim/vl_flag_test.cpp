/*
 * Checks the cloth built from a flag unit's settings and how it is stepped through time. The
 * constructor lays out a grid of particles joined by springs and triangles; simulateTo then brings
 * the cloth to a time, running steps forward or restoring a cached frame and replaying from there.
 * The cloth keeps reading its unit while it runs, so the unit must outlive it and later changes to
 * the unit take effect. Most tests compare particles bit for bit, because the same settings and
 * time must give the same cloth by whatever route it was reached.
 */
#include "sim/vl_flag.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "sim/flag_unit.h"
#include "tests/anim/track_segment_test_io.h"

namespace vl_flag_test {

// A cloth set up as the flag unit manager leaves it: left edge pinned, flat and rest states
// saved, placed by the scaled nudge.
std::unique_ptr<vlFlag> readyFlag(FlagUnit& unit, int threads = 1) {
    auto flag = std::make_unique<vlFlag>(unit);
    // Column 0 is the left edge; the pins are set first so that they are already in place when
    // settling runs.
    for (int row = 0; row < flag->rows; ++row)
        flag->lockPoint(0, row);
    // The order matters: the flat state is taken before settling and the rest state after it, and
    // placement comes last so that neither saved state includes it.
    flag->saveFlatState();
    flag->settle(true);
    flag->saveRestState();
    flag->placeAll(Matrix4::identity(), unit.FlagNudge * unit.ScaleX, nullptr);
    flag->setThreadCount(threads);
    return flag;
}

// Compares raw bytes, so even 0.0 and -0.0 count as different. The previous positions are included
// because two cloths that look alike now could still move apart on the next step. Mass, normal and
// lock are not compared.
bool sameBits(const std::vector<vlParticle>& a, const std::vector<vlParticle>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i].position, &b[i].position, sizeof(Vector3)) != 0) return false;
        if (std::memcmp(&a[i].previousPosition, &b[i].previousPosition, sizeof(Vector3)) != 0)
            return false;
    }
    return true;
}

TEST(vlFlag, DefaultFlagClothOfTheFlagObject) {
    // The size is multiplied by the scale: 64 * 10 = 640 wide and 48 * 10 = 480 high. With 21
    // points a side there are 20 gaps, so neighbours are 32 apart across and 24 apart down.
    FlagUnit unit("FlagCluster", 64, 48, 10);
    vlFlag flag(unit);
    EXPECT_EQ(flag.columns, 21);
    EXPECT_EQ(flag.rows, 21);
    EXPECT_EQ(flag.width, 640.0);
    EXPECT_EQ(flag.height, 480.0);
    ASSERT_EQ(flag.particles.size(), 441u);
    // Each direction has 21 * 20 = 420 structural and 21 * 19 = 399 bend springs, and each of the
    // 400 cells has two shear springs: 2 * 819 + 800 = 2438.
    EXPECT_EQ(flag.springs.size(), 2438u);
    EXPECT_EQ(flag.triangles.size(), 800u);
    EXPECT_EQ(flag.iterations, 12);
    EXPECT_EQ(flag.damping, 0.05);
    EXPECT_EQ(flag.collisionThickness, 32.0);
    EXPECT_EQ(flag.timeStep, 1.0 / 30.0);
    EXPECT_EQ(flag.windSpeed, 11.0);
    struct Probe {
        int column, row;
        double x, y, mass;
    };
    // Row 0 is the top and the grid is centred on the origin: column 5 lies at -320 + 5 * 32 =
    // -160 and row 7 at 240 - 7 * 24 = 72. The probes on the border weigh 0.9, those inside 1.0.
    const Probe probes[] = {
        {0, 0, -320, 240, 0.9},   {20, 0, 320, 240, 0.9}, {0, 20, -320, -240, 0.9},
        {20, 20, 320, -240, 0.9}, {10, 10, 0, 0, 1.0},    {1, 1, -288, 216, 1.0},
        {5, 0, -160, 240, 0.9},   {0, 7, -320, 72, 0.9},
    };
    for (const Probe& p : probes) {
        // Particles are stored row by row, so the index is row * columns + column.
        const vlParticle& q = flag.particles[static_cast<size_t>(p.row * 21 + p.column)];
        EXPECT_NEAR(q.position.x, p.x, 1e-9) << p.column << "," << p.row;
        EXPECT_NEAR(q.position.y, p.y, 1e-9) << p.column << "," << p.row;
        EXPECT_EQ(q.position.z, 0.0);
        EXPECT_NEAR(q.mass, p.mass, 1e-15);
        EXPECT_EQ(q.normal, (Vector3{0, 0, -1}));
        EXPECT_FALSE(q.locked);
    }
    // Spring order: horizontal structural from the bottom row, then bend, vertical, shear.
    EXPECT_EQ(flag.springs[0].first, 420);
    // Particles 420 and 421 are the first two of the bottom row, 20 * 21 = 420.
    EXPECT_EQ(flag.springs[0].second, 421);
    EXPECT_NEAR(flag.springs[0].restLength, 32.0, 1e-9);
    // One hundredth of the rest length of 32.
    EXPECT_NEAR(flag.springs[0].tolerance, 0.32, 1e-12);
    // A bend spring skips one particle, so it spans two gaps of 32. It follows the 420 horizontal
    // structural springs.
    EXPECT_NEAR(flag.springs[420].restLength, 64.0, 1e-9);   // first bend spring
    EXPECT_NEAR(flag.springs[819].restLength, 24.0, 1e-9);   // first vertical spring
    // The diagonal of a 32 by 24 cell is 40. The shear springs start after 819 horizontal and 819
    // vertical ones.
    EXPECT_NEAR(flag.springs[1638].restLength, 40.0, 1e-9);  // first shear: TL-BR
    EXPECT_EQ(flag.springs[1638].first, 0);
    // One row down and one column right of particle 0: 21 + 1.
    EXPECT_EQ(flag.springs[1638].second, 22);
}

TEST(vlFlag, GridSizesAndMeshTypes) {
    struct Case {
        int nu, nv, meshType, selfCollision;
        size_t particles, springs;
        int firstShearFirst;
        uint32_t firstTriangleBorders;
    };
    // Grid sizes below 2 are raised to 2, so 1 and 0 still give one whole cell with 4 structural
    // and 2 shear springs. The 4 by 4 grid has 24 structural, 16 bend and 18 shear springs, 58 in
    // all.
    const Case cases[] = {
        {1, 0, 1, 3, 4, 6, 0, 0b11},   // a 2 x 2 grid: top and right borders
        {3, 2, 2, 3, 6, 13, 1, 0b11},  // TR-BL first: top and left borders
        {4, 4, 6, 1, 16, 58, 0, 0},    // chessboard, no triangles set up
        {21, 21, 4, 2, 441, 2438, 0, 0b01},
    };
    for (const Case& c : cases) {
        FlagUnit unit("F", 64, 48, 10);
        unit.Nu = c.nu;
        unit.Nv = c.nv;
        unit.MeshType = c.meshType;
        unit.SelfCollision = c.selfCollision;
        vlFlag flag(unit);
        EXPECT_EQ(flag.particles.size(), c.particles) << c.nu;
        EXPECT_EQ(flag.springs.size(), c.springs) << c.nu;
        // Shear springs come last, two per cell, so counting back from the end finds the first:
        // with 13 springs and 2 cells it is number 9.
        const size_t shear =
            flag.springs.size() - 2 * static_cast<size_t>((flag.rows - 1) * (flag.columns - 1));
        // Particle 0 means that the first diagonal starts at the cell's top left, 1 that it starts
        // at the top right.
        EXPECT_EQ(flag.springs[shear].first, c.firstShearFirst) << c.nu;
        EXPECT_EQ(flag.triangles[0].borderEdges, c.firstTriangleBorders) << c.nu;
    }
}

TEST(vlFlag, TinySizesAndFlatNormals) {
    // A zero size is raised to 0.001, which keeps the particles of a row apart and the rest
    // lengths above zero.
    FlagUnit unit("F", 0, 0, 10);
    vlFlag flag(unit);
    EXPECT_EQ(flag.width, 0.001);
    EXPECT_NEAR(flag.particles.front().position.x, -0.0005, 1e-18);
    EXPECT_NEAR(flag.particles[20].position.x, 0.0005, 1e-15);
    // Column -1 and row 21 are just outside the grid and must be ignored; row 21 would otherwise
    // index particle 441, one past the end.
    flag.lockPoint(-1, 0);
    flag.lockPoint(0, 21);
    for (const vlParticle& p : flag.particles)
        EXPECT_FALSE(p.locked);
}

TEST(vlFlag, MayCollideNeedsFourRowsOrColumns) {
    FlagUnit unit("F", 64, 48, 10);
    vlFlag flag(unit);
    // The arguments are particle numbers. A multiple of 21 is a distance in rows, a small number
    // one in columns; three apart is still too near and four is enough, while a particle never
    // collides with itself.
    EXPECT_FALSE(flag.mayCollide(5, 5));
    EXPECT_FALSE(flag.mayCollide(0, 3 * 21));
    EXPECT_TRUE(flag.mayCollide(0, 4 * 21));
    EXPECT_FALSE(flag.mayCollide(0, 3));
    EXPECT_TRUE(flag.mayCollide(0, 4));
}

TEST(vlFlag, FirstPlacementPinsAndGravity) {
    FlagUnit unit("FlagCluster", 64, 48, 10);
    auto flag = readyFlag(unit);
    flag->simulateTo(0.0, true);
    // Without records the pins follow the settings' placement with the unscaled nudge.
    const vlParticle& pin = flag->particles[0];
    EXPECT_TRUE(pin.locked);
    EXPECT_NEAR(pin.position.x, -320.0, 1e-9);
    // 21.6 is the nudge as set, without the factor ScaleX that readyFlag applied to its placement.
    EXPECT_NEAR(pin.position.y, 240.0 + 21.6, 1e-9);
    // Time 0 already runs one step, so time t ends at step t + 1. The one cached frame is the
    // state before that step.
    EXPECT_EQ(flag->currentStep(), 1);
    ASSERT_EQ(flag->frames.size(), 1u);
    EXPECT_EQ(flag->frames[0].step, 0.0);
    // The free edge falls and is blown off the plane.
    flag->simulateTo(60.0, true);
    // The far end of the top row, which starts level with the pinned corner.
    const vlParticle& tip = flag->particles[20];
    EXPECT_LT(tip.position.y, 240.0 + 21.6);
    for (int row = 0; row < flag->rows; ++row)
        EXPECT_TRUE(flag->particles[static_cast<size_t>(row * 21)].locked);
}

TEST(vlFlag, StepsAndCache) {
    FlagUnit unit("F", 64, 48, 10);
    unit.Nu = unit.Nv = 9;
    auto flag = readyFlag(unit);
    flag->simulateTo(2.0, true);
    // A copy, not a reference, since the next call may change the particles.
    const auto at2 = flag->particles;
    EXPECT_EQ(flag->currentStep(), 3);
    const int64_t before = flag->stepsRun();
    flag->simulateTo(2.5, true);  // fractional frames reach the same step
    EXPECT_EQ(flag->stepsRun(), before);
    EXPECT_TRUE(sameBits(flag->particles, at2));

    flag->simulateTo(89.0, true);
    std::vector<double> steps;
    for (const CachedFrame& f : flag->frames)
        steps.push_back(f.step);
    // Time 89 ends at step 90, and a frame is cached every 30 steps, starting with step 0.
    EXPECT_EQ(steps, (std::vector<double>{0, 30, 60, 90}));

    const int64_t beforeScrub = flag->stepsRun();
    flag->simulateTo(39.0, true);  // step 40: restore 30, run 10
    EXPECT_EQ(flag->stepsRun() - beforeScrub, 10);
    EXPECT_EQ(flag->currentStep(), 40);

    // A cloth that never went back is the reference: a cached frame must hold everything the later
    // steps depend on, or the ten replayed steps would drift away from it.
    FlagUnit fresh("F", 64, 48, 10);
    fresh.Nu = fresh.Nv = 9;
    auto straight = readyFlag(fresh);
    straight->simulateTo(39.0, true);
    EXPECT_TRUE(sameBits(flag->particles, straight->particles));
}

TEST(vlFlag, ScrubbingBeforeAnEmptyCacheReplaysToTheSameCloth) {
    FlagUnit unit("F", 64, 48, 10);
    unit.Nu = unit.Nv = 9;
    auto flag = readyFlag(unit);
    flag->simulateTo(50.0, true);
    flag->clearCache();
    // The cloth stands at step 51 and nothing is cached to go back to, so step 21 can only be
    // reached by starting over.
    flag->simulateTo(20.0, true);
    EXPECT_EQ(flag->currentStep(), 21);
    const int64_t after = flag->stepsRun();
    flag->simulateTo(20.0, true);  // the replayed frame is reused
    EXPECT_EQ(flag->stepsRun(), after);

    FlagUnit fresh("F", 64, 48, 10);
    fresh.Nu = fresh.Nv = 9;
    auto straight = readyFlag(fresh);
    straight->simulateTo(20.0, true);
    EXPECT_TRUE(sameBits(flag->particles, straight->particles));
}

// The same frame gives the same cloth whatever order the frames were asked in and however many
// threads the collision tests use.
TEST(vlFlag, DeterministicAcrossOrderAndThreads) {
    for (int mode : {1, 2, 3}) {
        FlagUnit a("F", 64, 48, 10);
        a.Nu = a.Nv = 15;
        a.SelfCollision = mode;
        // The variation must follow from the seed and the frame, not from how many values were
        // drawn before; otherwise the jumps below would change it.
        a.WindVariation = 4;
        a.WindVariationSeed = 99;
        FlagUnit b("F", 64, 48, 10);
        // Settings are copied before either cloth is built, so only the thread count and the order
        // of frames differ.
        b.assign(a);
        auto forward = readyFlag(a, 1);
        auto scrubbed = readyFlag(b, 4);
        forward->simulateTo(75.0, true);
        // Runs past the target, goes back to a fractional time, then forward to 75, where the
        // other cloth stands.
        for (double t : {10.0, 130.0, 40.5, 75.0})
            scrubbed->simulateTo(t, true);
        EXPECT_TRUE(sameBits(forward->particles, scrubbed->particles)) << mode;
    }
}

TEST(vlFlag, SavedAndReloadedSettingsGiveTheSameCloth) {
    FlagUnit unit("F", 64, 48, 10);
    unit.Nu = 13;
    unit.Nv = 11;
    // One third has no exact decimal form, so a value saved with too few digits would show up in
    // the bit comparison after 150 frames.
    unit.ScaleX = 1.0 / 3.0;
    unit.Stretch = 0.7;
    unit.WindVariation = 3.3;
    unit.WindVariationSeed = 123456;
    unit.SelfCollision = 2;
    unit.MeshType = 6;
    // Built with another name and other sizes, so whatever matches afterwards came from the
    // record.
    FlagUnit reloaded("x", 1, 1, 1);
    ASSERT_EQ(anim_record_test::loadRecordLines(reloaded, anim_record_test::savedRecordLines(unit)),
              0);
    auto original = readyFlag(unit);
    auto again = readyFlag(reloaded);
    original->simulateTo(150.0, true);
    again->simulateTo(150.0, true);
    EXPECT_TRUE(sameBits(original->particles, again->particles));
}

TEST(vlFlag, LoopBlendIsKeptInsideTheLoop) {
    struct Case {
        int anchor, repeat, blend;
    };
    // Blends at, past and far past the loop length, and a negative one.
    const Case cases[] = {{30, 60, 10}, {30, 60, 32}, {30, 60, 500}, {5, 8, 40}, {30, 60, -4}};
    for (const Case& c : cases) {
        FlagUnit unit("F", 64, 48, 10);
        unit.Nu = unit.Nv = 6;
        unit.PreRollFrames = 10;
        unit.LoopOn = true;
        unit.LoopAnchor = c.anchor;
        unit.LoopRepeat = c.repeat;
        unit.LoopBlend = c.blend;
        auto flag = readyFlag(unit);
        // Times include the pre-roll of 10, so flag frame 0 is time 10.
        for (int frame = 0; frame < 120; ++frame)
            flag->simulateTo(10 + frame, true);
        // A loop replays at most its own length per frame, never the whole run from rest.
        EXPECT_LT(flag->stepsRun(), 120 * 40) << c.blend;
        // A blend longer than the loop must not lead to NaN or infinite positions.
        for (const vlParticle& p : flag->particles)
            ASSERT_TRUE(std::isfinite(p.position.x));
        // Looping repeats: frames one loop apart outside the blend zone show the same cloth.
        const int length = c.repeat + 2 - (c.anchor + 1);
        // With anchor 30 and repeat 60 the loop is 62 - 31 = 31 frames long, so times 42 and 73
        // are compared.
        flag->simulateTo(10 + c.anchor + 2, true);
        const auto first = flag->particles;
        flag->simulateTo(10 + c.anchor + 2 + length, true);
        // Only without a blend must the two be identical; a blend may mix other frames into either
        // of them.
        if (c.blend <= 0) {
            EXPECT_TRUE(sameBits(first, flag->particles)) << c.blend;
        }
    }
}

TEST(vlFlag, PerFrameRecordsByStep) {
    struct Case {
        double sloMo;
        double t;
        double windSpeed;  // record k holds k
    };
    // The default pre-roll is 120 frames and the rest is divided by SloMo: time 130 at 0.5 gives
    // (130 - 120) / 0.5 = record 20, and 140 at 2.0 gives record 10. Zero and negative values
    // count as 1.
    const Case cases[] = {
        {1.0, 130, 10},  {0.5, 130, 20}, {0.0, 130, 10},
        {-1.0, 130, 10}, {1.0, 5, 0},  // pre-roll: the first record
        {1.0, 500, 39},                // past the records: the last one
        {2.0, 140, 10},
    };
    for (const Case& c : cases) {
        FlagUnit unit("F", 64, 48, 10);
        unit.Nu = unit.Nv = 4;
        unit.SloMo = c.sloMo;
        // Each record holds its own number, so the value read back tells which record was used.
        for (int k = 0; k < 40; ++k) {
            unit.windSpeedRecords.push_back(k);
            unit.gravityRecords.push_back(Vector3{0, -1.0 * k, 0});
        }
        // Shorter and empty lists beside it fall back rather than read past their ends.
        unit.nudgeRecords.push_back(Vector3{1, 2, 3});
        auto flag = readyFlag(unit);
        flag->prepareStep(c.t, true);
        EXPECT_EQ(flag->windSpeed, c.windSpeed) << c.sloMo << " " << c.t;
        EXPECT_EQ(flag->gravity.y, -c.windSpeed) << c.sloMo << " " << c.t;
        // There are no direction records at all, so the unit's own direction is used, brought to
        // length 1.
        EXPECT_EQ(flag->windDirection, unit.localWindDirection.normalized());
    }
    // During the pre-roll the pins stay where frame 0 put them.
    FlagUnit unit("F", 64, 48, 10);
    unit.Nu = unit.Nv = 4;
    unit.windSpeedRecords = {1, 2, 3};
    NodeTransform moved;
    moved.setTranslate(100, 0, 0);
    // Record 0 leaves the flag in place and the later two move it by 100, so a pin that moved too
    // early would be noticed.
    unit.placementRecords = {NodeTransform(), moved, moved};
    unit.nudgeRecords = {Vector3{}, Vector3{}, Vector3{}};
    auto flag = readyFlag(unit);
    flag->prepareStep(0.0, true);
    const Vector3 pin = flag->particles[0].position;
    flag->prepareStep(60.0, true);
    EXPECT_EQ(flag->particles[0].position, pin);
    // Two frames after the pre-roll of 120, hence record 2, which carries the move.
    flag->prepareStep(122.0, true);
    EXPECT_NEAR(flag->particles[0].position.x, pin.x + 100, 1e-9);
}

TEST(vlFlag, FlattenShowsThePlacedFlatFlag) {
    FlagUnit unit("F", 64, 48, 10);
    unit.Nu = unit.Nv = 5;
    unit.PreRollFrames = 0;
    auto flag = readyFlag(unit);
    flag->simulateTo(10.0, true);
    EXPECT_TRUE(flag->displayParticles.empty());
    // Changed on the unit after the cloth was built; the next call must pick it up even though the
    // time stays the same.
    unit.Flatten = 100;
    flag->simulateTo(10.0, true);
    ASSERT_EQ(flag->displayParticles.size(), 25u);
    for (size_t i = 0; i < 25; ++i) {
        // The expected shape is the flat state saved by readyFlag, shifted by the latest
        // placement, without any of the simulated motion.
        const Vector3 expected = flag->flatParticles[i].position + flag->lastOffset;
        EXPECT_NEAR(flag->displayParticles[i].position.x, expected.x, 1e-9);
        EXPECT_NEAR(flag->displayParticles[i].position.y, expected.y, 1e-9);
        EXPECT_NEAR(flag->displayParticles[i].position.z, 0.0, 1e-9);
    }
}

TEST(vlFlag, WindDirectionFromAngles) {
    const Vector3 straight = windDirectionFromAngles(0, 0);
    EXPECT_NEAR(straight.z, -1.0, 1e-12);
    const Vector3 d = windDirectionFromAngles(85, 5);
    EXPECT_NEAR(d.length(), 1.0, 1e-12);
    // Turned 85 degrees and tilted by 5, the sideways part is sin 85 * cos 5, about 0.99; fabs
    // leaves open to which side it points.
    EXPECT_GT(std::fabs(d.x), 0.9);
}

}  // namespace vl_flag_test
