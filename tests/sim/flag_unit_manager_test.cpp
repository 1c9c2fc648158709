/*
 * Checks how a cloth is built from a unit and pinned, how a pole is sized to go with it, how a
 * scene is emptied for flags, and how a frame is found at which the cloth loops. Pins are read
 * back from the particles' locked marks as (column, row) pairs. The loop search moves the scene's
 * frame and asks a lookup for the flag at each one; LoopScene supplies a lookup that simulates the
 * cloth to that frame and logs it, so the tests can see which frames were visited.
 */
#include "sim/flag_unit_manager.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "materials/material_x.h"
#include "scene/light_x.h"
#include "sim/flag_unit.h"
#include "sim/vl_flag.h"
#include "tests/anim/track_segment_test_io.h"
#include "tests/timeline/timeline_test_support.h"

namespace flag_unit_manager_test {

using Pins = std::set<std::pair<int, int>>;

// Particles are stored row by row, so column i of row j is at j * columns + i. The set drops that
// order, letting the cases list their pins in any order.
Pins pinsOf(const vlFlag& cloth) {
    Pins out;
    for (int j = 0; j < cloth.rows; ++j)
        for (int i = 0; i < cloth.columns; ++i)
            if (cloth.particles[static_cast<size_t>(j * cloth.columns + i)].locked)
                out.insert({i, j});
    return out;
}

TEST(LumiFlagUnitManager, PinsByLockEdgeAndLockPoints) {
    struct Case {
        int nu, nv, lockEdge, lockPoints;
        Pins pins;
    };
    // Edges 2 and 3 are the first and last column, 4 and 5 the first and last row; 7 joins both
    // rows, 8 all four sides, and 9 is the one centre point. Along an edge the centre is count / 2
    // rounded down (10 columns give 5, 7 rows give 3), and point setting 5 splits it in thirds (7
    // rows: 0, 2, 4, 6). Edge 1, point setting 1 and values out of range pin nothing.
    const Case cases[] = {
        {21, 21, 2, 4, {{0, 0}, {0, 10}, {0, 20}}},
        {21, 21, 2, 6, {{0, 5}, {0, 15}}},
        {21, 21, 2, 3, {{0, 0}, {0, 20}}},
        {4, 21, 4, 5, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {10, 7, 3, 5, {{9, 0}, {9, 2}, {9, 4}, {9, 6}}},
        {10, 7, 5, 6, {{2, 6}, {7, 6}}},
        {10, 7, 7, 3, {{0, 0}, {9, 0}, {0, 6}, {9, 6}}},
        {10, 7, 8, 4, {{0, 0}, {9, 0}, {0, 6}, {9, 6}, {0, 3}, {9, 3}, {5, 0}, {5, 6}}},
        {10, 7, 9, 1, {{5, 3}}},
        {10, 7, 9, 5, {{5, 3}}},
        {10, 7, 1, 2, {}},
        {10, 7, 2, 1, {}},
        {10, 7, 12, 2, {}},
        {10, 7, 2, 9, {}},
    };
    for (const Case& c : cases) {
        FlagUnit unit("FlagCluster", 64, 48, 10);
        unit.Nu = c.nu;
        unit.Nv = c.nv;
        unit.LockEdge = c.lockEdge;
        unit.LockPoints = c.lockPoints;
        LumiFlagUnitManager manager;
        const auto cloth = manager.buildFlag(&unit);
        ASSERT_NE(cloth, nullptr);
        EXPECT_EQ(manager.currentCloth(), cloth.get());
        EXPECT_EQ(pinsOf(*cloth), c.pins)
            << c.nu << "x" << c.nv << " " << c.lockEdge << "/" << c.lockPoints;
    }
}

TEST(LumiFlagUnitManager, EdgeAndAllPinWholeEdges) {
    FlagUnit unit("FlagCluster", 64, 48, 10);
    unit.Nu = 6;
    unit.Nv = 5;
    unit.LockEdge = 8;
    unit.LockPoints = 2;
    LumiFlagUnitManager manager;
    const auto cloth = manager.buildFlag(&unit);
    // Everything but the 4 x 3 inside.
    EXPECT_EQ(pinsOf(*cloth).size(), 30u - 12u);
}

TEST(LumiFlagUnitManager, PinsFollowTheClothsGridNotTheUnitsLaterCounts) {
    FlagUnit unit("FlagCluster", 64, 48, 10);
    unit.LockEdge = 3;
    unit.LockPoints = 2;
    vlFlag cloth(unit);
    // The unit now names a larger grid than the cloth was built with.
    unit.Nu = 40;
    unit.Nv = 40;
    // Taking 40 columns from the unit would aim at column 39, which this 21 x 21 cloth does not
    // have.
    pinFlag(cloth, unit.LockEdge, unit.LockPoints);
    Pins expected;
    for (int j = 0; j < 21; ++j)
        expected.insert({20, j});
    EXPECT_EQ(pinsOf(cloth), expected);
}

TEST(LumiFlagUnitManager, BuiltClothIsSettledAndPlaced) {
    FlagUnit unit("FlagCluster", 64, 48, 10);
    unit.placement.setTranslate(100.0, 0.0, -50.0);
    LumiFlagUnitManager manager;
    EXPECT_EQ(manager.buildFlag(nullptr), nullptr);
    // A null unit falls back on the manager's current one, which must be set first; with none, the
    // build above returned null.
    manager.setCurrent(&unit, nullptr);
    const auto cloth = manager.buildFlag(nullptr);
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->particles.size(), cloth->restParticles.size());
    const Vector3 offset = unit.FlagNudge * unit.ScaleX;
    for (size_t i = 0; i < cloth->particles.size(); i += 37) {
        const vlParticle& p = cloth->particles[i];
        const Vector3 want = cloth->restParticles[i].position + offset + Vector3{100, 0, -50};
        EXPECT_NEAR((p.position - want).length(), 0.0, 1e-9) << i;
        EXPECT_EQ(p.previousPosition.x, p.position.x);
        EXPECT_EQ(cloth->flatParticles[i].position.x, cloth->restParticles[i].position.x);
    }
}

TEST(LumiFlagUnitManager, SuggestPole) {
    struct Case {
        int choice, lockEdge;
        double length, radius;
        Vector3 pivot;
    };
    // For edges 2, 3 and 6 the pivot height is length / 2 - height / 2 - height / 10: 96 / 2 - 24
    // - 4.8 = 19.2. Choice 0 keeps the length and radius passed in but still derives the pivot (5
    // - 28.8 = -23.8). A newly chosen length brings a radius of a hundredth of it. Edges 1 and 9
    // leave the pivot as passed.
    const Case cases[] = {
        {1, 2, 96.0, 0.96, {0.0, 19.2, 0.0}},
        {1, 4, 128.0, 1.28, {0.0, 0.0, 0.0}},
        {6, 6, 52.8, 0.528, {0.0, 26.4 - 24.0 - 4.8, 0.0}},
        {5, 8, 448.0, 4.48, {0.0, 0.0, 0.0}},
        {3, 9, 256.0, 2.56, {7.0, 7.0, 7.0}},
        {0, 3, 10.0, 1.0, {0.0, 5.0 - 24.0 - 4.8, 0.0}},
        {2, 1, 10.0, 1.0, {7.0, 7.0, 7.0}},
    };
    for (const Case& c : cases) {
        double length = 10.0;
        double radius = 1.0;
        Vector3 pivot{7.0, 7.0, 7.0};
        suggestPole(c.choice, c.lockEdge, 64.0, 48.0, length, radius, pivot);
        EXPECT_NEAR(length, c.length, 1e-9) << c.choice << "/" << c.lockEdge;
        EXPECT_NEAR(radius, c.radius, 1e-9) << c.choice << "/" << c.lockEdge;
        EXPECT_NEAR((pivot - c.pivot).length(), 0.0, 1e-9) << c.choice << "/" << c.lockEdge;
    }
}

TEST(LumiFlagUnitManager, PreparesOnlyAFreshScene) {
    timeline_test::registerClasses();
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    // The object and light constructors enter them in the scene, as the counts of 1 below show, so
    // no pointer is kept here.
    new ObjectP(&scene, "Word");
    new LightX(&scene, "Key");
    new MaterialX(&scene, "FlagMaterial");
    EXPECT_EQ(prepareSceneForFlags(scene, false), -1);
    EXPECT_EQ(scene.objectCount(), 1);
    EXPECT_EQ(scene.lightCount(), 1);
    EXPECT_EQ(scene.cameraCount(), 0);

    EXPECT_EQ(prepareSceneForFlags(scene, true), 0);
    EXPECT_EQ(scene.objectCount(), 0);
    EXPECT_EQ(scene.lightCount(), 0);
    ASSERT_NE(scene.findCamera("dflt_cam"), nullptr);
    EXPECT_NE(scene.findMaterial("FlagMaterial"), nullptr);
    EXPECT_NE(scene.findMaterial("FlagPoleMaterial"), nullptr);
    const int materials = scene.materialCount();
    // Preparing twice must not pile up cameras or materials.
    EXPECT_EQ(prepareSceneForFlags(scene, true), 0);
    EXPECT_EQ(scene.materialCount(), materials);
    EXPECT_EQ(scene.cameraCount(), 1);
}

// A flag whose cloth the lookup brings to the scene's frame, as the scene evaluation does.
struct LoopScene : timeline_test::ManagerScene {
    FlagUnit unit{"FlagCluster", 16, 12, 10};
    LumiFlagUnitManager flags;
    std::unique_ptr<vlFlag> cloth;
    std::vector<double> asked;

    LoopScene() {
        unit.Nu = 8;
        unit.Nv = 6;
        cloth = flags.buildFlag(&unit);
        globals().setFrameEnd(200);
        globals().setVisibleFrameEnd(60);
        manager.setSceneCurrentFrame(7);
    }
    // The lookup holds a pointer to this scene, so it must not outlive it. An unknown name returns
    // an empty result before the frame is logged or the cloth moved.
    FlagLookup lookup() {
        return [this](const char* name) {
            if (std::string(name) != "Flag.1") return FlagOfObject{};
            const double frame = manager.sceneCurrentFrame();
            asked.push_back(frame);
            cloth->simulateTo(frame, true);
            return FlagOfObject{cloth.get(), &unit};
        };
    }
};

TEST(LumiFlagUnitManager, LoopFrameSearch) {
    LoopScene s;
    double best = -5.0;
    const int found = findLoopFrame(s.manager, s.lookup(), "Flag.1", 0, 0, 30, true, &best);
    // Equal reference and start frames search from one frame later.
    ASSERT_FALSE(s.asked.empty());
    EXPECT_EQ(s.asked[0], 0.0);
    EXPECT_EQ(s.asked[1], 1.0);
    // From start 1, a range of 30 ends at 31, with both ends looked at.
    EXPECT_EQ(s.asked.back(), 31.0);
    EXPECT_GE(found, 1);
    EXPECT_LE(found, 31);
    EXPECT_GE(best, 0.0);
    EXPECT_LT(best, 1e7);
    EXPECT_EQ(s.manager.sceneCurrentFrame(), 7.0);

    // Frames past the visible end are not looked at.
    LoopScene late;
    // A range of 30 from 50 would reach 80; the visible end cuts it to 60. Null is accepted when
    // the best value is not wanted.
    findLoopFrame(late.manager, late.lookup(), "Flag.1", 0, 50, 30, false, nullptr);
    EXPECT_EQ(late.asked.back(), 60.0);
}

TEST(LumiFlagUnitManager, LoopFrameSearchFailures) {
    LoopScene s;
    double best = -5.0;
    // A start before the reference is refused ahead of any lookup, so the best value keeps what it
    // held.
    EXPECT_EQ(findLoopFrame(s.manager, s.lookup(), "Flag.1", 10, 5, 30, true, &best), -1);
    EXPECT_TRUE(s.asked.empty());
    EXPECT_EQ(best, -5.0);
    EXPECT_EQ(s.manager.sceneCurrentFrame(), 7.0);

    // A missing flag still puts the scene back at its frame.
    EXPECT_EQ(findLoopFrame(s.manager, s.lookup(), "Flag.2", 0, 3, 30, true, &best), -1);
    EXPECT_EQ(s.manager.sceneCurrentFrame(), 7.0);

    // A cloth whose particle count no longer matches never wins with -1.
    LoopScene changed;
    int calls = 0;
    FlagUnit other{"Other", 16, 12, 10};
    other.Nu = 5;
    other.Nv = 5;
    LumiFlagUnitManager flags;
    auto small = flags.buildFlag(&other);
    const FlagLookup base = changed.lookup();
    // The first call, for the reference, gives the 8 x 6 cloth of 48 particles and later ones a 5
    // x 5 cloth of 25, so no frame can be compared and the best value ends at 1e7.
    const FlagLookup shrinking = [&](const char* name) {
        return ++calls == 1 ? base(name) : FlagOfObject{small.get(), &other};
    };
    EXPECT_EQ(findLoopFrame(changed.manager, shrinking, "Flag.1", 0, 1, 10, true, &best), -1);
    EXPECT_EQ(best, 1e7);
    EXPECT_EQ(changed.manager.sceneCurrentFrame(), 7.0);
}

}  // namespace flag_unit_manager_test
