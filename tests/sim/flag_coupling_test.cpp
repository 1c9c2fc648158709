/*
 * Checks how a flag's unit settings, its cloth and a mesh are kept in step: a cloth is built on a
 * 6 x 5 grid, taken to a frame, and its particles are copied into mesh vertices. A time request
 * sets the sub-frame that a later copy blends by, so the copy test calls setTime before copyInto.
 * The last tests cover when a cloth is rebuilt and how wind, gravity and placement are recorded
 * frame by frame along with the pre-roll.
 */
#include "sim/flag_coupling.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/packed_obj_db.h"
#include "sim/flag_unit_manager.h"
#include "sim/forces_manager.h"

namespace flag_coupling_test {

PackedObjDB planeOf(int vertices) {
    PackedObjDB mesh;
    for (int i = 0; i < vertices; ++i)
        mesh.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 1);
    return mesh;
}

struct Small {
    LumiFlagUnitManager manager;
    FlagCoupling flag;
    // Grid and pre-roll are set before ensureCloth, since the cloth takes its 6 x 5 = 30 particles
    // from the unit as it is built.
    Small() {
        flag.unit.Nu = 6;
        flag.unit.Nv = 5;
        flag.unit.PreRollFrames = 12;
        flag.ensureCloth(true, manager);
    }
};

TEST(FlagCoupling, StepTimeAndSubFrame) {
    struct Case {
        double sloMo, frame, step, subFrame;
    };
    // The step is frame * SloMo + PreRollFrames: 3.0 * 0.5 + 12 = 13.5 leaves sub-frame 0.5 and
    // the cloth at step 14.
    for (const Case c :
         {Case{1.0, 10.5, 22.5, 0.5}, Case{0.5, 3.0, 13.5, 0.5}, Case{1.0, 4.0, 16.0, 0.0}}) {
        Small s;
        s.flag.unit.SloMo = c.sloMo;
        EXPECT_TRUE(s.flag.setTime(c.frame, true));
        EXPECT_EQ(s.flag.subFrame, c.subFrame);
        // The step reached is the one a request for the step time reaches.
        EXPECT_EQ(s.flag.cloth->currentStep(), static_cast<int>(std::floor(c.step)) + 1);
    }
    // Without a cloth, or not pre-rolled with simulation off, nothing changes.
    FlagCoupling none;
    EXPECT_FALSE(none.setTime(3.0, true));
    Small s;
    EXPECT_FALSE(s.flag.setTime(3.0, false));
    s.flag.preRollSteps = 12;
    EXPECT_TRUE(s.flag.setTime(3.0, false));
}

TEST(FlagCoupling, CopyBlendsScalesAndLeavesExtraVertices) {
    Small s;
    s.flag.setTime(10.5, true);
    PackedObjDB mesh = planeOf(40);
    Matrix4 saved = Matrix4::translationMatrix(100.0, 0.0, 0.0);
    ASSERT_EQ(s.flag.copyInto(mesh, saved), 30);
    const double k = 1.0 / s.flag.unit.ScaleX;
    // Frame 10.5 leaves sub-frame 0.5, so each vertex is the midpoint of the particle's two
    // positions, taken back by the saved translation and divided by ScaleX.
    for (int i = 0; i < 30; ++i) {
        const vlParticle& p = s.flag.cloth->particles[static_cast<size_t>(i)];
        const Vector3 want = ((p.position + p.previousPosition) * 0.5 - Vector3{100, 0, 0}) * k;
        EXPECT_NEAR((mesh.vertex(i) - want).length(), 0.0, 1e-4) << i;
    }
    EXPECT_EQ(mesh.vertex(35), Vector3{});

    // With local forces the particles are copied without the saved transform; a smaller plane
    // takes only its own vertices.
    s.flag.unit.UseLocalForces = true;
    PackedObjDB small = planeOf(7);
    EXPECT_EQ(s.flag.copyInto(small, saved), 7);
    const vlParticle& p = s.flag.cloth->particles[6];
    EXPECT_NEAR((small.vertex(6) - (p.position + p.previousPosition) * (0.5 * k)).length(), 0.0,
                1e-4);
}

TEST(FlagCoupling, ClothIsKeptWhileItFits) {
    Small s;
    const vlFlag* first = s.flag.cloth.get();
    // A scale change within 0.001 of the scaled size keeps the cloth.
    s.flag.unit.ScaleX += 0.0009 / 64.0;
    EXPECT_FALSE(s.flag.ensureCloth(false, s.manager));
    EXPECT_EQ(s.flag.cloth.get(), first);
    // With the width of 64 used above, 0.01 more ScaleX widens the cloth by 0.64, past the
    // tolerance, so it is rebuilt.
    s.flag.unit.ScaleX += 0.01;
    EXPECT_TRUE(s.flag.ensureCloth(false, s.manager));
    s.flag.unit.Nu = 9;
    EXPECT_TRUE(s.flag.ensureCloth(false, s.manager));
    EXPECT_EQ(s.flag.cloth->columns, 9);
    // Nothing has changed since the last call; the first argument alone forces the rebuild.
    EXPECT_TRUE(s.flag.ensureCloth(true, s.manager));
    EXPECT_EQ(s.manager.currentUnit(), nullptr);
}

TEST(FlagCoupling, RecordingCoversTheRangeWithoutItsLastFrame) {
    Small s;
    LumiForcesManager forces;
    forces.curveFrames = {0, 100};
    forces.curveValues = {4.0, 14.0};
    std::vector<int> asked;
    auto at = [&](int f) {
        asked.push_back(f);
        NodeTransform t;
        t.setTranslate(f, 0.0, 0.0);
        return t;
    };
    s.flag.recordAndPreRoll(0, 100, at, forces, true);
    EXPECT_EQ(s.flag.unit.windSpeedRecords.size(), 100u);
    EXPECT_EQ(s.flag.unit.placementRecords.size(), 100u);
    EXPECT_EQ(s.flag.unit.extraRecords.size(), 100u);
    EXPECT_EQ(asked.back(), 99);
    // Frame 50 lies halfway between the curve keys 4.0 at 0 and 14.0 at 100, hence 9.0.
    EXPECT_DOUBLE_EQ(s.flag.unit.windSpeedRecords[50], 9.0);
    EXPECT_EQ(s.flag.unit.gravityRecords[3].y, -9.8);
    EXPECT_EQ(s.flag.preRollSteps, 12);
    EXPECT_TRUE(s.flag.unit.useRecordedPlacement);

    // An empty range records nothing; the pre-roll still runs, over 0 steps without simulation.
    s.flag.recordAndPreRoll(10, 10, at, forces, false);
    EXPECT_TRUE(s.flag.unit.windSpeedRecords.empty());
    EXPECT_EQ(s.flag.preRollSteps, 0);

    // Local forces place the cloth by the identity and the nudge alone.
    s.flag.unit.UseLocalForces = true;
    s.flag.recordAndPreRoll(0, 3, at, forces, false);
    EXPECT_FALSE(s.flag.unit.useRecordedPlacement);
    const Vector3 offset = s.flag.unit.FlagNudge * s.flag.unit.ScaleX;
    // Without simulation the pre-roll moves nothing, so the first particle is still at its rest
    // position plus the nudge, which is unscaled and so multiplied by ScaleX.
    EXPECT_NEAR(
        (s.flag.cloth->particles[0].position - (s.flag.cloth->restParticles[0].position + offset))
            .length(),
        0.0, 1e-9);
}

}  // namespace flag_coupling_test
