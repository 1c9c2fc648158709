#include "sim/flag_cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_track.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "core/box3.h"
#include "core/file_path.h"
#include "core/folders.h"
#include "geometry/packed_obj_db.h"
#include "materials/material_x.h"
#include "objects/flag_cluster.h"
#include "objects/object_p.h"
#include "render/gl/view_cloth.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "sim/flag_unit.h"
#include "sim/flag_unit_manager.h"
#include "sim/forces_manager.h"
#include "sim/vl_flag.h"
#include "tests/scene/scene_test_members.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "tests/timeline/timeline_service_doubles.h"
#include "timeline/object_simulation.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace flag_cloth_test {

FlagUnit& unitOf(FlagCluster& flag) {
    return simFlagClothOf(flag)->coupling.unit;
}

// A flag object in a scene of its own, on a small cloth so that rebuilds stay quick.
struct FlagScene {
    // Started before the scene is made: the scene takes its animation globals from the classes
    // that start-up registers.
    struct Started {
        Started() { started_program::start(); }
    } started;
    SceneX scene;
    FlagCluster* flag = nullptr;

    FlagCluster& make(int lockEdge = 2) {
        flag = new FlagCluster(&scene, "Flag.1");
        FlagUnit& u = unitOf(*flag);
        u.Nu = 6;
        u.Nv = 5;
        u.PreRollFrames = 12;
        u.LockEdge = lockEdge;
        return *flag;
    }
    ObjectP* member(const char* suffix) {
        return dynamic_cast<ObjectP*>(scene.findObject(flag->memberName(suffix).c_str()));
    }
    Vector3 at(const char* suffix) {
        ObjectP* m = member(suffix);
        return m != nullptr ? m->localTransform().translate() : Vector3{-1e9, -1e9, -1e9};
    }
};

bool sameBits(const std::vector<vlParticle>& a, const std::vector<vlParticle>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i].position, &b[i].position, sizeof(Vector3)) != 0) return false;
        if (std::memcmp(&a[i].previousPosition, &b[i].previousPosition, sizeof(Vector3)) != 0)
            return false;
    }
    return true;
}

TEST(FlagCluster, NewFlagHasDefaultsAndEveryChangeBit) {
    FlagScene s;
    FlagCluster* flag = new FlagCluster(&s.scene, "Flag.1");
    EXPECT_STREQ(flag->className(), "ObjectC-FlagCluster");
    EXPECT_EQ(flag->clusterType(), kClusterFlag);
    const FlagUnit& u = unitOf(*flag);
    EXPECT_EQ(u.Name, "FlagCluster");
    EXPECT_EQ(u.Width, 64.0);
    EXPECT_EQ(u.Height, 48.0);
    EXPECT_FALSE(flag->unit().hasCloth());
    for (uint32_t bit : {0x20u, 0x400u, 0x800u, 0x1000u})
        EXPECT_TRUE(flag->hasChangeBits(bit)) << bit;
    EXPECT_TRUE(flag->needsRebuild(0));

    // 0x20 alone brings 0x400 with it; with other bits it does not.
    struct Case {
        uint32_t add;
        bool refresh;
    };
    for (const Case c : {Case{0x20, true}, Case{0x820, false}, Case{0x1000, false}}) {
        flag->clearChangeBits(~0u);
        flag->addDirtyBits(c.add);
        EXPECT_TRUE(flag->hasChangeBits(c.add));
        EXPECT_EQ(flag->hasChangeBits(0x400), c.refresh) << c.add;
    }
    // The member factory makes flags from the class token.
    SceneMember* made = newClusterFromToken("ObjectC-FlagCluster", &s.scene, "Flag.2");
    EXPECT_NE(dynamic_cast<FlagCluster*>(made), nullptr);
}

TEST(FlagCluster, RebuildMakesAndPlacesTheDefaultMembers) {
    FlagScene s;
    FlagCluster& flag = s.make();
    ASSERT_EQ(flag.rebuild(0), 0);
    const FlagUnit& u = unitOf(flag);
    ASSERT_DOUBLE_EQ(u.FlagpoleRadius, 0.96);
    ASSERT_DOUBLE_EQ(u.FlagpoleLength, 96.0);

    EXPECT_NEAR((s.at("Flag") - Vector3{32.96, 48, 0}).length(), 0.0, 1e-9);
    EXPECT_NEAR((s.at("Pole1") - Vector3{0, 48, 0}).length(), 0.0, 1e-9);
    EXPECT_NEAR((s.at("Cap1") - Vector3{0, 96, 0}).length(), 0.0, 1e-9);
    // No placement is a negative zero, which a save writes as "-0.000000".
    for (const char* name : {"Flag", "Pole1", "Cap1"}) {
        const Vector3 t = s.member(name)->localTransform().translate();
        EXPECT_FALSE(std::signbit(t.x) || std::signbit(t.y) || std::signbit(t.z)) << name;
    }
    ObjectP* pole = s.member("Pole1");
    ASSERT_NE(pole, nullptr);
    EXPECT_EQ(pole->primitiveType(), 6);
    EXPECT_DOUBLE_EQ(pole->primVal1(), 0.96);
    EXPECT_DOUBLE_EQ(pole->primVal2(), 96.0);
    // The bottom cap style is None; the other poles are not wanted for a left edge.
    for (const char* absent : {"Cap3", "Pole2", "Pole3", "Pole4", "Cap2", "Cap4"})
        EXPECT_EQ(s.member(absent), nullptr) << absent;

    // The flag plane has one vertex per particle; members hang under the flag in order.
    ObjectP* plane = s.member("Flag");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->subdivisionsX(), 5);
    EXPECT_EQ(plane->subdivisionsY(), 4);
    EXPECT_TRUE(plane->flipV());
    ASSERT_EQ(flag.memberList().count(), 3);
    EXPECT_STREQ(flag.memberList()[0].name(), "Flag.1|Flag");
    EXPECT_STREQ(flag.memberList()[1].name(), "Flag.1|Pole1");
    EXPECT_STREQ(flag.memberList()[2].name(), "Flag.1|Cap1");
    EXPECT_EQ(plane->parent(), &flag);
    EXPECT_FALSE(flag.needsRebuild(0));
    EXPECT_TRUE(flag.unit().hasCloth());

    // Without a track the cloth is placed by the flag's own settings and copied into the
    // plane, scaled back by 1 / ScaleX.
    PackedObjDB* mesh = plane->dynGeometry(0, nullptr);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertexCount(), 30);
    const vlFlag& cloth = *simFlagClothOf(flag)->coupling.cloth;
    const vlParticle& p = cloth.particles[7];
    EXPECT_NEAR((mesh->vertex(7) - p.previousPosition * (1.0 / u.ScaleX)).length(), 0.0, 1e-4);
}

TEST(FlagCluster, PolesAndCapsFollowTheLockedEdgeAndKind) {
    FlagScene s;
    FlagCluster& flag = s.make(8);  // All: a frame of four poles around the flag
    FlagUnit& u = unitOf(flag);
    u.FlagpoleBottomCapStyle = 2;
    flag.rebuild(0);
    const double t = 0.96;
    for (const char* side : {"Pole1", "Pole2"})
        EXPECT_DOUBLE_EQ(s.member(side)->primVal2(), 2 * t + 48.0) << side;
    for (const char* side : {"Pole3", "Pole4"}) {
        EXPECT_DOUBLE_EQ(s.member(side)->primVal2(), 2 * t + 64.0) << side;
        EXPECT_DOUBLE_EQ(s.member(side)->localTransform().rotate().z, 90.0) << side;
    }
    const double angles[4] = {45, 315, 315, 45};
    const char* caps[4] = {"Cap1", "Cap2", "Cap3", "Cap4"};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(s.member(caps[i])->localTransform().rotate().z, angles[i]) << caps[i];
    EXPECT_NEAR((s.at("Cap2") - Vector3{32.96, 24.96, 0}).length(), 0.0, 1e-9);

    // A cube pole replaces the cylinder, 2R wide and deep; a new radius changes both.
    u.FlagpoleType = 3;
    flag.addDirtyBits(FlagCluster::kPolesCapsChanged);
    flag.rebuild(0);
    EXPECT_EQ(s.member("Pole1")->primitiveType(), 4);
    u.FlagpoleRadius = 2.0;
    flag.addDirtyBits(FlagCluster::kPolesCapsChanged);
    flag.rebuild(0);
    EXPECT_DOUBLE_EQ(s.member("Pole1")->primVal1(), 4.0);
    EXPECT_DOUBLE_EQ(s.member("Pole1")->primVal3(), 4.0);

    // Pole kind None deletes every pole while the caps stay.
    u.FlagpoleType = 1;
    flag.addDirtyBits(FlagCluster::kPolesCapsChanged);
    flag.rebuild(0);
    for (const char* pole : {"Pole1", "Pole2", "Pole3", "Pole4"})
        EXPECT_EQ(s.member(pole), nullptr) << pole;
    EXPECT_NE(s.member("Cap1"), nullptr);

    // Left_Right with a nudge of 5 moves the right pole 10 further out.
    u.FlagpoleType = 2;
    u.LockEdge = 6;
    u.setFlagNudge(5, 0, 0);
    flag.addDirtyBits(FlagCluster::kPolesCapsChanged);
    flag.rebuild(0);
    EXPECT_NEAR(s.at("Pole2").x, 32.0 + 2.0 + 10.0, 1e-9);
    EXPECT_NEAR(s.at("Cap4").x, 32.0 + 2.0 + 10.0, 1e-9);
    EXPECT_EQ(s.member("Pole3"), nullptr);
}

// A new size keeps the plane (its mesh type is unchanged) and gives it the size a new plane is made
// with. The kept plane once stayed at its first size, while the same flag read back (the mesh type
// is not saved, so the plane is made anew) had the new one: a save and its reopen differed.
TEST(FlagCluster, AKeptPlaneTakesTheSizeANewOneIsMadeWith) {
    const struct { double width, height; } cases[] = {{100, 48}, {64, 30}, {10, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        FlagScene s;
        FlagCluster& flag = s.make();
        flag.rebuild(0);
        ObjectP* plane = s.member("Flag");
        ASSERT_NE(plane, nullptr);
        FlagUnit& u = unitOf(flag);
        u.Width = c.width;
        u.Height = c.height;
        flag.addDirtyBits(FlagCluster::kClothSettingsChanged);
        flag.rebuild(0);
        ASSERT_EQ(s.member("Flag"), plane) << "the plane was made anew";
        EXPECT_DOUBLE_EQ(plane->primVal1(), c.width);
        EXPECT_DOUBLE_EQ(plane->primVal2(), c.height);
        EXPECT_DOUBLE_EQ(plane->primVal3(), c.width);
    }
}

TEST(FlagCluster, PartsOfMembersMapToFlagParts) {
    FlagScene s;
    FlagCluster& flag = s.make(8);
    unitOf(flag).FlagpoleBottomCapStyle = 2;
    flag.rebuild(0);
    struct Case {
        const char* member;
        int part, want;
    };
    for (const Case c : {Case{"Flag", 1, 1}, Case{"Flag", 0, 0}, Case{"Flag", 4, 0},
                         Case{"Pole3", 5, 2}, Case{"Pole1", 0, 2}, Case{"Cap4", 1, 3}})
        EXPECT_EQ(flag.clusterPartOf(s.member(c.member), c.part), c.want) << c.member << c.part;
    ObjectP other(&s.scene, "Other");
    EXPECT_EQ(flag.clusterPartOf(&other, 4), 4);
    EXPECT_EQ(flag.clusterPartOf(nullptr, 2), 2);
    EXPECT_EQ(flag.flagMaterialStack(6, true, false), nullptr);
    ASSERT_NE(flag.flagMaterialStack(5, true, false), nullptr);
    EXPECT_STREQ(flag.flagMaterialStack(5, true, false)->materialName(0), "defaultMtl");
}

TEST(FlagCluster, DroppedMaterialsReachTheMembersOfTheirPart) {
    FlagScene s;
    FlagCluster& flag = s.make();
    new MaterialX(&s.scene, "Red");
    new MaterialX(&s.scene, "Blue");
    new MaterialX(&s.scene, "Brass");
    flag.rebuild(0);
    auto shown = [&](const char* member, int part) {
        const PartMaterialStack* stack = s.member(member)->materialSet(true).at(part);
        return std::string(stack != nullptr ? stack->materialName(0) : "");
    };
    // The back shows the default material: a front drop colours both sides.
    flag.applyMaterialToPart(0, "Red", true);
    EXPECT_EQ(shown("Flag", 0), "Red");
    EXPECT_EQ(shown("Flag", 1), "Red");
    // Once the back has its own material, only the front changes.
    flag.applyMaterialToPart(1, "Blue", true);
    flag.applyMaterialToPart(0, "Brass", true);
    EXPECT_EQ(shown("Flag", 0), "Brass");
    EXPECT_EQ(shown("Flag", 1), "Blue");
    // Poles take it on every part, caps on their whole tree; the flag keeps its own stacks.
    flag.applyMaterialToPart(2, "Blue", true);
    flag.applyMaterialToPart(3, "Red", true);
    for (int p = 0; p <= 5; ++p)
        EXPECT_EQ(shown("Pole1", p), "Blue") << p;
    EXPECT_EQ(shown("Cap1", 0), "Red");
    EXPECT_STREQ(flag.flagMaterialStack(2, true, false)->materialName(0), "Blue");
    ASSERT_NE(flag.flagMaterialStack(3, true, true), nullptr);
    // A cap showing a material of its own makes the caps stack ambiguous.
    s.member("Cap1")->setMaterialByName(2, "Brass", true);
    EXPECT_EQ(flag.flagMaterialStack(3, true, true), nullptr);
}

TEST(FlagCluster, BlockReadsBackWithItsSettingsAndRefusesForeignTokens) {
    FlagScene s;
    FlagCluster& flag = s.make();
    unitOf(flag).Width = 80.5;
    unitOf(flag).topCapName = "Brass \"Knob\"";
    unitOf(flag).FlagpoleTopCapStyle = 3;
    s.scene.markForWrite(1, true);
    const std::string text = scene_test_members::writeSceneToMemory(s.scene);
    EXPECT_NE(text.find("begin FlagUnit"), std::string::npos) << text;

    SceneX back;
    ASSERT_EQ(scene_test_members::readSceneFromMemory(back, text), 0);
    auto* read = dynamic_cast<FlagCluster*>(back.findObject("Flag.1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(unitOf(*read).Width, 80.5);
    EXPECT_EQ(unitOf(*read).Nu, 6);
    EXPECT_EQ(unitOf(*read).topCapName, "Brass \"Knob\"");
    // No cap file has the name: None, with the name kept for the file.
    EXPECT_EQ(unitOf(*read).FlagpoleTopCapStyle, 1);
    EXPECT_FALSE(read->unit().hasCloth());
    EXPECT_TRUE(read->hasChangeBits(0x1403));
    back.markForWrite(1, true);
    EXPECT_EQ(scene_test_members::writeSceneToMemory(back), text);

    // A stack index beyond the six parts, or an unknown block, fails the load.
    for (const char* bad : {"begin MaterialStack 4000000", "begin Unknown"}) {
        std::string damaged = text;
        damaged.insert(damaged.find("begin FlagUnit"), std::string(bad) + "\n");
        SceneX refused;
        EXPECT_NE(scene_test_members::readSceneFromMemory(refused, damaged), 0) << bad;
    }
}

// A flag on an animation track in the main scene of a track manager.
struct TrackedFlag : FlagScene {
    LumiTrackManager tracks;
    AnimTrack* track = nullptr;
    TrackedFlag() {
        tracks.setSceneSource([this] { return &scene; });
        flagEnvironment().tracks = &tracks;
        make();
        std::string name = std::string("Flag.1") + AnimTrack::kTrackNameSuffix;
        track = new AnimTrack(&scene, name.c_str(), AnimTrack::kObjectTrack);
        track->setTrackNode(flag->nameHandle());
        AnimTrackSegment* pose = track->appendPose();
        pose->setStartFrame(0);
        pose->setLength(101);
    }
    ~TrackedFlag() { flagEnvironment().tracks = nullptr; }
    TrackedFlag(const TrackedFlag&) = delete;
    TrackedFlag& operator=(const TrackedFlag&) = delete;
};

TEST(FlagCluster, TrackManagerSimulatesTheFlagAsSteppingByHand) {
    TrackedFlag s;
    FlagCluster& flag = *s.flag;
    flag.rebuild(0);
    FlagUnit& u = unitOf(flag);
    // The frame range is recorded without its last frame.
    ASSERT_EQ(static_cast<int>(u.windSpeedRecords.size()),
              s.tracks.sceneFrameEnd() - s.tracks.sceneFrameStart());
    ASSERT_NE(objectSimulation(), nullptr);
    ASSERT_TRUE(objectSimulation()->isFlag(flag));
    s.tracks.updateAnimation(9.5, true, 0, true);
    EXPECT_TRUE(flag.hasChangeBits(FlagCluster::kRefreshFlagGeometry));
    EXPECT_DOUBLE_EQ(flag.subFrame(), 0.5);

    // The same settings and records stepped by hand reach the same cloth bit for bit.
    FlagCoupling hand;
    hand.unit.assign(u);
    LumiFlagUnitManager manager;
    hand.ensureCloth(true, manager);
    const NodeTransform placed = flag.localTransform().copy();
    hand.recordAndPreRoll(
        s.tracks.sceneFrameStart(), s.tracks.sceneFrameEnd(), [&](int) { return placed.copy(); },
        *flagEnvironment().forces, true);
    hand.setTime(9.5, true);
    EXPECT_TRUE(sameBits(hand.cloth->particles, simFlagClothOf(flag)->coupling.cloth->particles));

    // The next geometry request copies the blended cloth into the plane.
    ASSERT_TRUE(flag.needsRebuild(0));
    flag.rebuild(0);
    PackedObjDB* mesh = s.member("Flag")->dynGeometry(0, nullptr);
    const vlParticle& p = hand.cloth->particles[12];
    const Vector3 mid = (p.position + p.previousPosition) * (0.5 / u.ScaleX);
    const Vector3 want =
        Matrix4::transformPoint(Matrix4::inverseOf(placed.copy().matrix()), mid * u.ScaleX) *
        (1.0 / u.ScaleX);
    EXPECT_NEAR((mesh->vertex(12) - want).length(), 0.0, 1e-3);
}

// A flag placed away from the origin, scaled, or both, keeps its locked edge on its pole at every
// frame: the cloth is simulated where the flag stands, and drawn back in the flag's own space.
TEST(FlagCluster, TheLockedEdgeStaysOnThePoleWhereverTheFlagStands) {
    const struct {
        const char* what;
        Vector3 at;
        double size;
    } cases[] = {{"at the origin", {0, 0, 0}, 1.0},
                 {"moved", {100, -50, 3}, 1.0},
                 {"scaled", {0, 0, 0}, 0.5},
                 {"moved and scaled", {-40, 250, 0}, 2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrackedFlag s;
        FlagCluster& flag = *s.flag;
        flag.localTransform().setTranslate(c.at.x, c.at.y, c.at.z);
        flag.localTransform().setScale(c.size, c.size, c.size);
        flag.rebuild(0);
        const FlagUnit& u = unitOf(flag);
        const vlFlag& cloth = *simFlagClothOf(flag)->coupling.cloth;
        for (int frame : {0, 20, 60}) {
            SCOPED_TRACE(frame);
            s.tracks.updateAnimation(frame, true, 0, true);
            flag.rebuild(0);
            const PackedObjDB* mesh = s.member("Flag")->dynGeometry(0, nullptr);
            ASSERT_NE(mesh, nullptr);
            const Matrix4 plane = s.member("Flag")->worldMatrix();
            const Vector3 pole =
                Matrix4::transformPoint(s.member("Pole1")->worldMatrix(), Vector3{0, 0, 0});
            int locked = 0;
            for (int i = 0; i < mesh->vertexCount(); ++i) {
                if (!cloth.particles[static_cast<size_t>(i)].locked) continue;
                ++locked;
                const Vector3 v = Matrix4::transformPoint(plane, mesh->vertex(i));
                EXPECT_NEAR(v.x, pole.x + u.FlagpoleRadius * c.size, 1e-6 * (1 + c.size)) << i;
                EXPECT_NEAR(v.z, pole.z, 1e-6 * (1 + c.size)) << i;
            }
            EXPECT_GT(locked, 0);
        }
    }
}

// The bundled example's flag, scaled and placed below the title, holds to its pole over the
// frames the example plays.
TEST(FlagCluster, TheExamplesFlagHoldsToItsPole) {
    started_program::start();
    const std::string path = std::string(FF_TEST_DATA_DIR) + "/../../examples/sim_example.vlscene";
    SceneX scene;
    ASSERT_EQ(loadSceneFile(path.c_str(), &scene, false), 0) << path;
    auto* flag = dynamic_cast<FlagCluster*>(scene.findObject("Flag.1"));
    ASSERT_NE(flag, nullptr);
    LumiTrackManager tracks;
    tracks.setSceneSource([&scene] { return &scene; });
    flagEnvironment().tracks = &tracks;
    for (AnimTrack* track : tracks.sceneTracks())
        track->recompute(-1);
    const double size = flag->localTransform().scale().x;
    ASSERT_NE(size, 1.0) << "the example's flag is expected to be scaled";
    for (int frame : {0, 100, 200}) {
        SCOPED_TRACE(frame);
        tracks.updateAnimation(frame, true, 0, true);
        flag->rebuild(kQualityPreview);
        ObjectP* plane = dynamic_cast<ObjectP*>(scene.findObject(flag->memberName("Flag").c_str()));
        ObjectP* pole = dynamic_cast<ObjectP*>(scene.findObject(flag->memberName("Pole1").c_str()));
        ASSERT_TRUE(plane != nullptr && pole != nullptr);
        const PackedObjDB* mesh = plane->dynGeometry(kQualityPreview, nullptr);
        ASSERT_NE(mesh, nullptr);
        const vlFlag& cloth = *simFlagClothOf(*flag)->coupling.cloth;
        const Matrix4 world = plane->worldMatrix();
        const Vector3 foot = Matrix4::transformPoint(pole->worldMatrix(), Vector3{0, 0, 0});
        const double edge = foot.x + unitOf(*flag).FlagpoleRadius * size;
        int locked = 0;
        for (int i = 0; i < mesh->vertexCount(); ++i) {
            if (!cloth.particles[static_cast<size_t>(i)].locked) continue;
            ++locked;
            EXPECT_NEAR(Matrix4::transformPoint(world, mesh->vertex(i)).x, edge, 1e-6 * size) << i;
        }
        EXPECT_GT(locked, 0);
    }
    flagEnvironment().tracks = nullptr;
}

// The views draw a selected flag's cloth as a lattice of its particles: it lies on the flag as
// drawn, wherever the flag stands and however it is scaled, not at the size the cloth is
// simulated at (ScaleX times the flag's).
TEST(FlagCluster, TheViewsLatticeBoundsTheWavingFlag) {
    const struct {
        const char* what;
        Vector3 at;
        double size;
    } cases[] = {{"at the origin", {0, 0, 0}, 1.0}, {"moved and scaled", {-40, 250, 7}, 2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TrackedFlag s;
        FlagCluster& flag = *s.flag;
        flag.localTransform().setTranslate(c.at.x, c.at.y, c.at.z);
        flag.localTransform().setScale(c.size, c.size, c.size);
        flag.rebuild(0);
        s.tracks.updateAnimation(20.5, true, 0, true);
        flag.rebuild(0);
        const PackedObjDB* mesh = s.member("Flag")->dynGeometry(0, nullptr);
        ASSERT_NE(mesh, nullptr);
        const Matrix4 plane = s.member("Flag")->worldMatrix();
        ASSERT_NE(viewCloth(), nullptr);
        ClothReading lattice;
        ASSERT_TRUE(viewCloth()->readCloth(flag, lattice));
        ASSERT_EQ(static_cast<int>(lattice.positions.size()), mesh->vertexCount());
        Box3 drawn;
        Box3 marked;
        double farthest = 0.0;
        for (int i = 0; i < mesh->vertexCount(); ++i) {
            const Vector3 v = Matrix4::transformPoint(plane, mesh->vertex(i));
            const Vector3& p = lattice.positions[static_cast<size_t>(i)];
            drawn.include(v);
            marked.include(p);
            farthest = std::max(farthest, (p - v).length());
        }
        // The mesh holds floats: each particle on its vertex within their rounding.
        EXPECT_LT(farthest, 1e-4 * c.size * (1.0 + c.at.length()));
        const double tolerance = 1e-3 * c.size;
        EXPECT_NEAR(marked.xMin, drawn.xMin, tolerance);
        EXPECT_NEAR(marked.xMax, drawn.xMax, tolerance);
        EXPECT_NEAR(marked.yMin, drawn.yMin, tolerance);
        EXPECT_NEAR(marked.yMax, drawn.yMax, tolerance);
        EXPECT_NEAR(marked.zMin, drawn.zMin, tolerance);
        EXPECT_NEAR(marked.zMax, drawn.zMax, tolerance);
        // Waving: the cloth has left its flat plane.
        EXPECT_GT(drawn.zMax - drawn.zMin, 1.0 * c.size);
    }
}

TEST(FlagCluster, SameClothWhateverTheOrderOfFramesAndAfterReloading) {
    std::vector<vlParticle> direct;
    {
        TrackedFlag s;
        s.flag->rebuild(0);
        s.tracks.updateAnimation(20.0, true, 0, true);
        direct = simFlagClothOf(*s.flag)->coupling.cloth->particles;

        // Past the frame and back again (from the step cache), then from a fresh start.
        s.tracks.updateAnimation(47.0, true, 0, true);
        s.tracks.updateAnimation(20.0, true, 0, true);
        EXPECT_TRUE(sameBits(direct, simFlagClothOf(*s.flag)->coupling.cloth->particles));
        s.tracks.updateAnimation(0.0, true, 0, true);
        s.tracks.updateAnimation(20.0, true, 0, true);
        EXPECT_TRUE(sameBits(direct, simFlagClothOf(*s.flag)->coupling.cloth->particles));

        s.scene.markForWrite(1, true);
        const std::string text = scene_test_members::writeSceneToMemory(s.scene);
        SceneX back;
        ASSERT_EQ(scene_test_members::readSceneFromMemory(back, text), 0);
        LumiTrackManager tracks;
        tracks.setSceneSource([&back] { return &back; });
        flagEnvironment().tracks = &tracks;
        auto* read = dynamic_cast<FlagCluster*>(back.findObject("Flag.1"));
        ASSERT_NE(read, nullptr);
        read->rebuild(0);
        tracks.updateAnimation(20.0, true, 0, true);
        EXPECT_TRUE(sameBits(direct, simFlagClothOf(*read)->coupling.cloth->particles));
        flagEnvironment().tracks = &s.tracks;
    }
}

// A flag on a track waiting for its resimulation is placed, pre-rolled and stepped to the frame
// by its next rebuild: the frames shown before it step nothing (a new flag, built before it
// joined its track, was stepped to the frame shown, and through the motion paths' frames, before
// its pre-roll), and the rebuild steps once to the cloth of a flag simulated straight there. A
// flag without a track, which the rebuild only places, still steps at each frame.
TEST(FlagCluster, AWaitingResimulationStepsTheClothOnlyOnce) {
    std::vector<vlParticle> direct;
    {
        TrackedFlag s;
        s.flag->rebuild(0);
        s.tracks.updateAnimation(20.0, true, 0, true);
        direct = simFlagClothOf(*s.flag)->coupling.cloth->particles;
    }
    TrackedFlag s;
    FlagCluster& flag = *s.flag;
    // Built as a new flag is, before the track manager has it; then it joins the track.
    flagEnvironment().tracks = nullptr;
    flag.rebuild(0);
    flagEnvironment().tracks = &s.tracks;
    const vlFlag& cloth = *simFlagClothOf(flag)->coupling.cloth;
    flag.addDirtyBits(FlagCluster::kResimulateCloth);
    const int64_t before = cloth.stepsRun();
    for (const double frame : {20.0, 0.0, 1.0, 2.0, 47.0, 20.0})
        s.tracks.updateAnimation(frame, true, 0, true);
    EXPECT_EQ(cloth.stepsRun(), before) << "a cloth waiting for its resimulation was stepped";
    ASSERT_TRUE(flag.needsRebuild(0));
    flag.rebuild(0);
    EXPECT_FALSE(flag.hasChangeBits(FlagCluster::kResimulateCloth));
    // The pre-roll's steps 0 to PreRollFrames, then those up to the step of frame 20, the 21st
    // after them.
    EXPECT_EQ(cloth.stepsRun() - before, unitOf(flag).PreRollFrames + 1 + 21);
    EXPECT_TRUE(sameBits(direct, cloth.particles));

    FlagScene alone;
    alone.make().rebuild(0);
    ASSERT_TRUE(simFlagClothOf(*alone.flag)->coupling.cloth != nullptr);
    const vlFlag& untracked = *simFlagClothOf(*alone.flag)->coupling.cloth;
    alone.flag->addDirtyBits(FlagCluster::kResimulateCloth);
    const int64_t unstepped = untracked.stepsRun();
    alone.flag->setTime(3.0, true);
    EXPECT_GT(untracked.stepsRun(), unstepped) << "a flag without a track was not stepped";
}

// A resimulation from the records the cloth ran from, bit for bit (a new member of the flag's
// track marks the flag as it marks its other members), keeps the cloth and its steps: every flag
// of a track was pre-rolled and stepped to the frame again when a primitive or a copy joined it.
// Other records (a stronger wind) run the pre-roll again, to the cloth of a flag simulated
// straight there with them.
TEST(FlagCluster, AResimulationFromTheSameRecordsKeepsTheSteps) {
    LumiForcesManager& forces = *flagEnvironment().forces;
    const double wind = forces.WindSpeed;
    const struct {
        const char* name;
        double windSpeed;
        bool stepsAgain;
    } cases[] = {{"the same records", wind, false}, {"a stronger wind", 2.0 * wind, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vlParticle> direct;
        forces.WindSpeed = c.windSpeed;
        {
            TrackedFlag s;
            s.flag->rebuild(0);
            s.tracks.updateAnimation(20.0, true, 0, true);
            direct = simFlagClothOf(*s.flag)->coupling.cloth->particles;
        }
        forces.WindSpeed = wind;
        TrackedFlag s;
        FlagCluster& flag = *s.flag;
        flag.rebuild(0);
        s.tracks.updateAnimation(20.0, true, 0, true);
        const vlFlag& cloth = *simFlagClothOf(flag)->coupling.cloth;
        flag.addDirtyBits(FlagCluster::kResimulateCloth);
        ASSERT_TRUE(flag.needsRebuild(0));
        const int64_t before = cloth.stepsRun();
        forces.WindSpeed = c.windSpeed;
        flag.rebuild(0);
        forces.WindSpeed = wind;
        EXPECT_EQ(cloth.stepsRun() > before, c.stepsAgain) << cloth.stepsRun() - before;
        EXPECT_TRUE(sameBits(direct, cloth.particles));
    }
}

class FlagCapFiles : public ff_test::TempHomeTest {};

TEST_F(FlagCapFiles, NamedCapsComeFromTheCapLibraryWithTheirOwnTree) {
    TrackedFlag s;
    FilePath folder;
    librariesFolder(folder, "Libraries", "Flagpole Top Caps", true);
    std::filesystem::create_directories(folder.c_str());
    {
        // A cap file of two objects: a knob and a spike under it.
        SceneX file;
        ObjectP::createSphere(&file, "Knob", 1.0);
        ObjectP::createCone(&file, "Spike", 0.5, 2.0)->setParentByName("Knob");
        file.setWriteAll(true);
        const std::string path = std::string(folder.c_str()) + "/Brass.vlo";
        ASSERT_EQ(writeSceneFile(path.c_str(), &file), 0);
    }
    FlagUnit& u = unitOf(*s.flag);
    u.FlagpoleTopCapStyle = 3;
    u.FlagpoleTopCapScale = 2.0;
    u.topCapName = "Brass";
    // The object manager's creation tail runs once per cap brought in.
    int finished = 0;
    timeline_test::ScriptedObjectEditor editor;
    editor.finish = [&finished] { ++finished; };
    s.flag->rebuild(0);
    EXPECT_EQ(finished, 1);
    ObjectP* cap = s.member("Cap1");
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->primitiveType(), 1);
    EXPECT_EQ(cap->localTransform().scale().x, 0.96 * 2.0);
    ASSERT_EQ(s.flag->memberList().count(), 4);
    EXPECT_STREQ(s.flag->memberList()[3].name(), "Spike");
    // Kept from rebuild to rebuild until removed.
    s.flag->addDirtyBits(FlagCluster::kPolesCapsChanged);
    s.flag->rebuild(0);
    EXPECT_EQ(s.member("Cap1"), cap);
    EXPECT_EQ(finished, 1);
    s.flag->removeCaps(true);
    EXPECT_EQ(s.member("Cap1"), nullptr);
    EXPECT_EQ(s.scene.findObject("Spike"), nullptr);

    // A missing file, or a name that would leave the library folder, gives no cap.
    for (const char* name : {"Missing", "../Flagpole Top Caps/Brass", ".."}) {
        u.topCapName = name;
        s.flag->addDirtyBits(FlagCluster::kPolesCapsChanged);
        s.flag->rebuild(0);
        EXPECT_EQ(s.member("Cap1"), nullptr) << name;
    }
    EXPECT_EQ(finished, 1);
}

TEST(FlagCluster, WarpTrackGivesItsObjectTheFrameMatrix) {
    started_program::start();
    SceneX scene;
    LumiTrackManager tracks;
    tracks.setSceneSource([&] { return &scene; });
    auto* node = new ObjectP(&scene, "Word");
    node->localTransform().setTranslate(3.0, 4.0, 5.0);
    auto* member = ObjectP::createSphere(&scene, "Letter", 2.0);
    auto* objectTrack = new AnimTrack(&scene, "Word_AnimTrack", AnimTrack::kObjectTrack);
    objectTrack->setTrackNode(node->nameHandle());
    objectTrack->appendPose()->setLength(50);
    objectTrack->setMembers({member});
    auto* warpTrack = new AnimTrack(&scene, "Bend_AnimTrack", AnimTrack::kWarpTrack);
    auto* warpNode = new ObjectP(&scene, "Bend");
    warpTrack->setTrackNode(warpNode->nameHandle());
    warpTrack->appendPose()->setLength(50);
    auto warp = std::make_unique<WarpInstance>();
    warp->Style = 2;
    warp->Amount = 50.0;
    warpTrack->setWarpInstance(std::move(warp));

    tracks.updateAnimation(5.0, true, 0, true);
    ASSERT_EQ(member->warpInstances().count(), 1);
    const Matrix4 want = node->worldMatrix();
    const Matrix4& got = member->animationMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(got.m[i], want.m[i]) << i;
    EXPECT_NE(got.m[12] + got.m[13] + got.m[14], 0.0);
}

// The views' wind line shows the gust of the flag built last, and none without one.
TEST(FlagCluster, ViewsWindLineReadsTheCurrentFlagsGust) {
    started_program::start();
    const ObjectSimulation* simulation = objectSimulation();
    ASSERT_NE(simulation, nullptr) << "start-up gives the views the flags' gust";
    const auto gust = [simulation](int frame) { return simulation->windVariation(frame); };
    LumiFlagUnitManager& units = *flagEnvironment().flagUnits;
    FlagUnit* const keptUnit = units.currentUnit();
    vlFlag* const keptCloth = units.currentCloth();
    units.setCurrent(nullptr, nullptr);
    EXPECT_EQ(gust(40), 0.0);

    FlagUnit unit("F", 64, 48, 10);
    FlagUnit same("F", 64, 48, 10);
    for (FlagUnit* u : {&unit, &same}) {
        u->WindVariation = 5.0;
        u->WindVariationSeed = 777;
    }
    units.setCurrent(&unit, nullptr);
    bool anyGust = false;
    for (int frame : {-3, 0, 17, 40, 90}) {
        const double expected = same.windVariationAt(frame);
        EXPECT_EQ(gust(frame), expected) << frame;
        anyGust = anyGust || expected != 0.0;
    }
    EXPECT_TRUE(anyGust);

    // A flag that goes takes its gust with it.
    {
        SimFlagCloth gone;
        gone.coupling.unit.assign(same);
        gone.handToManager();
        EXPECT_EQ(units.currentUnit(), &gone.coupling.unit);
        EXPECT_EQ(gust(40), same.windVariationAt(40));
    }
    EXPECT_EQ(units.currentUnit(), nullptr);
    EXPECT_EQ(gust(40), 0.0);
    units.setCurrent(keptUnit, keptCloth);
}

// The renderer's wind follows the current flag's records at the whole frame, held at the last
// record past the end and at the first before the start; a flag without records gives none.
TEST(FlagCluster, RecordedWindOfTheCurrentFlagAtAFrame) {
    started_program::start();
    const ObjectSimulation* simulation = objectSimulation();
    ASSERT_NE(simulation, nullptr) << "start-up gives the track manager the flags' recorded wind";
    const auto wind = [simulation](int frame, double* speed, Vector3* direction) {
        return simulation->recordedWind(frame, speed, direction);
    };
    LumiFlagUnitManager& units = *flagEnvironment().flagUnits;
    FlagUnit* const keptUnit = units.currentUnit();
    vlFlag* const keptCloth = units.currentCloth();
    FlagUnit unit("F", 64, 48, 10);
    units.setCurrent(&unit, nullptr);
    double speed = -1.0;
    Vector3 direction{7, 7, 7};
    EXPECT_FALSE(wind(1, &speed, &direction)) << "no records yet";
    EXPECT_EQ(speed, -1.0);

    unit.windSpeedRecords = {10.0, 11.0, 12.0};
    unit.windDirectionRecords = {{1, 0, 0}, {0, 1, 0}};
    struct Case {
        int frame;
        double speed;
        double directionY;
    };
    const Case cases[] = {
        {0, 10.0, 0.0}, {1, 11.0, 1.0}, {2, 12.0, 1.0}, {50, 12.0, 1.0}, {-4, 10.0, 0.0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(wind(c.frame, &speed, &direction)) << c.frame;
        EXPECT_EQ(speed, c.speed) << c.frame;
        EXPECT_EQ(direction.y, c.directionY) << c.frame;
    }
    units.setCurrent(nullptr, nullptr);
    EXPECT_FALSE(wind(1, &speed, &direction));
    units.setCurrent(keptUnit, keptCloth);
}

}  // namespace flag_cloth_test
