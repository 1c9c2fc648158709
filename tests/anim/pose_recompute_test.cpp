#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_pose.h"
#include "anim/element_cache.h"
#include "core/random_uniform.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "objects/profile_t.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "tests/anim/track_segment_test_io.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/started_program.h"
#include "text/text_block.h"

namespace pose_recompute_test {

// Objects E0.. under the object Holder (elements launch alone below a node of the root); with
// caches, a pose over 0..29 whose elements start at
// x = 10 · (index + 1).
struct RecomputeScene {
    RecomputeScene(int count, bool withCaches) {
        anim_record_test::prepareObjectClasses();
        pose = std::make_unique<AnimPose>(&scene, nullptr);
        pose->setLength(30);
        holder = new ObjectP(&scene, "Holder");
        for (int i = 0; i < count; ++i) {
            const std::string name = "E" + std::to_string(i);
            auto* object = new ObjectP(&scene, name.c_str());
            object->setParentByName("Holder");
            objects.push_back(object);
            if (!withCaches) continue;
            AnimElementCache& cache = addCache(object);
            cache.startTransform().setTranslate(10.0 * (i + 1), 0, 0);
        }
        pose->setDirty(true);
    }
    AnimElementCache& addCache(Object* object) {
        pose->elementCaches().push_back(pose->newElementCache());
        pose->elementCaches().back()->setObject(object);
        pose->elementCaches().back()->setParent(holder);
        return *pose->elementCaches().back();
    }
    double x(size_t i) const { return objects[i]->localTransform().translate().x; }
    SceneX scene;
    Object* holder = nullptr;
    std::unique_ptr<AnimPose> pose;
    std::vector<Object*> objects;
};

// Every component of every object, in order, for bitwise comparison.
std::vector<double> componentsOf(const std::vector<Object*>& objects) {
    std::vector<double> out;
    for (Object* object : objects) {
        const NodeTransform& t = object->localTransform();
        for (const Vector3& v : {t.origin(), t.translate(), t.rotate(), t.scale()}) {
            out.push_back(v.x);
            out.push_back(v.y);
            out.push_back(v.z);
        }
        out.push_back(object->opacity());
    }
    return out;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(PoseRecompute, TweaksReachEveryPlacedElement) {
    // A hidden object and a camera element stand before the placed ones in the list.
    RecomputeScene s(3, false);
    s.objects[0]->setVisible(false);
    s.addCache(s.objects[0]);
    s.addCache(s.objects[1]).startTransform().setTranslate(10, 0, 0);
    auto* camera = new CameraX(&s.scene, "Shot");
    s.pose->elementCaches().push_back(s.pose->newElementCache());
    s.pose->elementCaches().back()->setCamera(camera);
    s.addCache(s.objects[2]).startTransform().setTranslate(20, 0, 0);
    NodeTransform tweak("trs", "xyz");
    tweak.setTranslate(0, 1, 0);
    for (const auto& cache : s.pose->elementCaches())
        cache->setTweak(tweak);
    s.pose->poseSettings.moveDistance = 5;  // along (0, 0, -1)

    ASSERT_EQ(s.pose->recompute({}, 0, 1), 0);
    EXPECT_FALSE(s.pose->isDirty());
    for (const size_t i : {size_t{1}, size_t{2}}) {
        SCOPED_TRACE(i);
        const NodeTransform& node = s.objects[i]->localTransform();
        EXPECT_EQ(node.translate().x, 10.0 * static_cast<double>(i));
        EXPECT_EQ(node.translate().y, 1);  // the tweak
        EXPECT_EQ(node.translate().z, -5);
        const AnimElementCache* cache =
            AnimTrackSegment::findElementCache(s.pose->elementCaches(), s.objects[i], nullptr);
        ASSERT_EQ(cache->frameTransformCount(), 1);
        EXPECT_EQ(cache->firstFrameTransform().translate().y, 0);  // stored without the tweak
        EXPECT_EQ(cache->firstFrameTransform().translate().z, -5);
    }
    // Recompute runs only while dirty.
    s.objects[1]->localTransform().setTranslate(0, 0, 0);
    s.pose->recompute({}, 0, 1);
    EXPECT_EQ(s.x(1), 0);
}

TEST(PoseRecompute, ShuffleStaysWithinItsBlocks) {
    bool someMoved = false;
    bool someLeftItsPair = false;
    for (int32_t seed = 1; seed <= 20; ++seed) {
        for (const int32_t type : {2, -1}) {
            RecomputeScene s(6, true);
            s.pose->poseSettings.shuffleType = type;
            s.pose->poseSettings.shuffleSeed = seed;
            s.pose->recompute({}, 0, 1);
            std::vector<double> xs;
            for (size_t i = 0; i < 6; ++i) {
                xs.push_back(s.x(i));
                const bool inPair =
                    std::abs(s.x(i) - 10.0 * static_cast<double>(i + 1)) < 1e-9 ||
                    static_cast<int>(s.x(i) / 10.0 - 1.0) / 2 == static_cast<int>(i) / 2;
                if (type == 2) {
                    EXPECT_TRUE(inPair) << "seed " << seed << " element " << i;
                }
                if (type == -1 && !inPair) someLeftItsPair = true;
                if (s.x(i) != 10.0 * static_cast<double>(i + 1)) someMoved = true;
            }
            // Places are exchanged, never lost.
            std::sort(xs.begin(), xs.end());
            EXPECT_EQ(xs, (std::vector<double>{10, 20, 30, 40, 50, 60}));
        }
    }
    EXPECT_TRUE(someMoved);
    EXPECT_TRUE(someLeftItsPair);
    // shuffleType 1 moves nothing.
    RecomputeScene s(6, true);
    s.pose->poseSettings.shuffleType = 1;
    s.pose->poseSettings.shuffleSeed = 3;
    s.pose->recompute({}, 0, 1);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(s.x(i), 10.0 * static_cast<double>(i + 1));
}

TEST(PoseRecompute, PassStepsTable) {
    struct Case {
        const char* name;
        void (*set)(AnimPoseSettings&);
        double x0, x1;  // the elements' x after the pass (they start at 10 and 20)
        double y0, z0;
        double scale;
    };
    const Case cases[] = {
        {"nothing", [](AnimPoseSettings&) {}, 10, 20, 0, 0, 1},
        {"move", [](AnimPoseSettings& p) { p.moveDistance = 3; }, 10, 20, 0, -3, 1},
        {"local scale", [](AnimPoseSettings& p) { p.localScale[0] = 0; }, 10, 20, 0, 0, 0.001},
        {"local rotation", [](AnimPoseSettings& p) { p.localCenterRotation[1] = 30; }, 10, 20, 0, 0,
         1},
        // No camera: moving to the centre does nothing.
        {"to centre", [](AnimPoseSettings& p) { p.moveToCenter = true; }, 10, 20, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecomputeScene s(2, true);
        c.set(s.pose->poseSettings);
        s.pose->recompute({}, 0, 1);
        EXPECT_DOUBLE_EQ(s.x(0), c.x0);
        EXPECT_DOUBLE_EQ(s.x(1), c.x1);
        EXPECT_DOUBLE_EQ(s.objects[0]->localTransform().translate().y, c.y0);
        EXPECT_DOUBLE_EQ(s.objects[0]->localTransform().translate().z, c.z0);
        EXPECT_DOUBLE_EQ(s.objects[0]->localTransform().scale().x, c.scale);
    }
    // Randomize stays within its distance on enabled axes only.
    RecomputeScene s(8, true);
    s.pose->poseSettings.randomizeDistance = 2;
    s.pose->poseSettings.randomizeSeed = 11;
    s.pose->poseSettings.randomizeXYZ[1] = false;
    s.pose->recompute({}, 0, 1);
    for (size_t i = 0; i < 8; ++i) {
        const Vector3 t = s.objects[i]->localTransform().translate();
        EXPECT_LE(std::abs(t.x - 10.0 * static_cast<double>(i + 1)), 2);
        EXPECT_EQ(t.y, 0);
        EXPECT_LE(std::abs(t.z), 2);
    }
}

// A hand move at a pose taken into the starts (an object moved at a pose in set mode): the moved
// element's start takes the move alone and the others keep theirs bit for bit, so that the
// laid-out pose shows each element where it stood. The laid-out placement once became the start
// and was laid out again: every element moved once more by the layout.
TEST(PoseRecompute, AHandMoveTakenIntoTheStartsIsLaidOutWhereItWasLeft) {
    struct Case {
        const char* name;
        void (*set)(AnimPoseSettings&);
    };
    const Case cases[] = {
        {"no layout", [](AnimPoseSettings&) {}},
        {"moved", [](AnimPoseSettings& p) { p.moveDistance = 3; }},
        {"jittered and turned",
         [](AnimPoseSettings& p) {
             p.randomizeDistance = 40;
             p.randomizeSeed = 11;
             p.localCenterRotation[1] = 90;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecomputeScene s(3, true);
        c.set(s.pose->poseSettings);
        s.pose->recompute({}, 0, 1);
        s.pose->evaluate(5, false, true);
        NodeTransform& hand = s.objects[1]->localTransform();
        hand.setTranslate(hand.translate().x + 4, hand.translate().y - 1, hand.translate().z);
        hand.setRotate(hand.rotate().x, hand.rotate().y + 15, hand.rotate().z);
        const std::vector<double> left = componentsOf(s.objects);
        const NodeTransform unmoved = s.pose->elementCaches()[0]->startTransform();
        s.pose->captureStartsAt(5);
        EXPECT_TRUE(s.pose->elementCaches()[0]->startTransform() == unmoved);
        s.pose->setDirty(true);
        s.pose->recompute({}, 0, 1);
        s.pose->evaluate(5, false, true);
        const std::vector<double> shown = componentsOf(s.objects);
        ASSERT_EQ(shown.size(), left.size());
        for (size_t k = 0; k < shown.size(); ++k)
            EXPECT_NEAR(shown[k], left[k], 1e-9) << "component " << k;
        EXPECT_FALSE(s.pose->hasTweaks());
    }
}

TEST(PoseRecompute, PoseCentreTable) {
    struct Case {
        const char* name;
        int32_t type;
        int major;
        Vector3 centre;
    };
    const Case cases[] = {
        // A cylinder of size 0 bends nothing and has radius 0: the centre is the move offset.
        {"cylinder", static_cast<int32_t>(DistributeType::Cylinder), 5, {0, 0, -4}},
        {"circle", static_cast<int32_t>(DistributeType::CircleZ), 5, {0, 0, -4}},
        // Older records take the average of the members' world origins.
        {"version 3", static_cast<int32_t>(DistributeType::None), 3, {15, 0, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecomputeScene s(2, true);
        s.pose->setAnimVersion(c.major, 0);
        s.pose->poseSettings.distributeType = c.type;
        s.pose->poseSettings.distributeSize = 0;
        s.pose->poseSettings.moveDistance = 4;
        s.pose->poseSettings.globalScale[0] = 200;
        s.pose->recompute({}, 0, 1);
        EXPECT_DOUBLE_EQ(s.pose->poseCenter.x, c.centre.x);
        EXPECT_DOUBLE_EQ(s.pose->poseCenter.y, c.centre.y);
        EXPECT_DOUBLE_EQ(s.pose->poseCenter.z, c.centre.z);
        EXPECT_DOUBLE_EQ(s.pose->pathAction.commonCenter.x, c.centre.x);
        EXPECT_DOUBLE_EQ(s.objects[0]->localTransform().scale().x, 2);
    }
    // The cylinder scales about its centre: x doubles from 0.
    RecomputeScene s(2, true);
    s.pose->poseSettings.distributeType = static_cast<int32_t>(DistributeType::Cylinder);
    s.pose->poseSettings.distributeSize = 0;
    s.pose->poseSettings.moveDistance = 4;
    s.pose->poseSettings.globalScale[0] = 200;
    s.pose->recompute({}, 0, 1);
    EXPECT_DOUBLE_EQ(s.x(0), 20);
    EXPECT_DOUBLE_EQ(s.x(1), 40);
    EXPECT_DOUBLE_EQ(s.objects[1]->localTransform().translate().z, -4);
}

// Members of different heights, the first one dragged up to y = 33 at the pose before the layout
// runs. The layouts measure each member by its box about its pivot, never by where it stands:
// a line stands every member on its row by half its plain height, whatever height it was left
// at; a circle stands a text character by its typographic box (the character's base line and
// shift). Measured by their world boxes, the height a member was dragged to entered its place.
TEST(PoseRecompute, LayoutsMeasureMembersAboutTheirPivots) {
    started_program::start();
    anim_record_test::prepareObjectClasses();
    using curve_builders::outlineOf;
    using curve_builders::ring;
    struct Pivot {
        double x, y, z;
    };
    struct Case {
        const char* name;
        DistributeType type;
        const char* members;        // c: cubes 10 x 20 and 30 x 40; n: a null; a, l: letters
        std::vector<Pivot> pivots;  // of the first members, in order
    };
    // Cubes (depth 10): the row runs from -50 to 50, the first one's left edge on -50 and the
    // last one's right edge on 50; each stands by half its height. The letters' meshes are 10.06
    // by 10.06 and 4.06 by 20.06 (the bevel adds 0.03 about the outline); their metrics are base
    // line 1 and shift 2, so that on the circle the first one stands 6 above the circle's top at
    // y = 50: its base 1.03 below its pivot and its centre 2 + 5.03 above it.
    const Case cases[] = {
        {"cubes on a horizontal line",
         DistributeType::HorizontalLine,
         "cc",
         {{-45, 10, 0}, {35, 20, 0}}},
        {"cubes on a depth line", DistributeType::DepthLine, "cc", {{0, 10, 0}, {0, 20, -100}}},
        // A null is its pivot alone: it ends the row on 50 and stands on the row.
        {"a null on a horizontal line",
         DistributeType::HorizontalLine,
         "cn",
         {{-45, 10, 0}, {50, 0, 0}}},
        {"letters on a horizontal line",
         DistributeType::HorizontalLine,
         "al",
         {{-44.97, 5.03, 0}, {47.97, 10.03, 0}}},
        {"letters on a circle", DistributeType::CircleZ, "al", {{0, 56, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecomputeScene s(0, false);
        new ObjectXStyle(&s.scene, "st", ObjectXStyle::kAllParts);
        auto* words = new TextBlock(&s.scene, "Words Block");
        for (const uint32_t code : {'a', 'l'}) {
            TextChar* ch = words->addChar();
            ch->Char = code;
            ch->CharWidth = 12;
            ch->CharBaseY = 1;
            ch->CharBaseShift = 2;
        }
        (new ProfileT(&s.scene, "a face", words, 0))
            ->setOutline(outlineOf({ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}})}));
        (new ProfileT(&s.scene, "l face", words, 1))
            ->setOutline(outlineOf({ring({{0, 0}, {4, 0}, {4, 20}, {0, 20}})}));
        int cubes = 0;
        for (const char* m = c.members; *m != '\0'; ++m) {
            const std::string name = std::string("M") + *m + std::to_string(m - c.members);
            Object* object = nullptr;
            if (*m == 'a' || *m == 'l') {
                auto* x = new ObjectX(&s.scene, name.c_str());
                x->setFace(*m == 'a' ? "a face" : "l face");
                x->setStyle("st");
                object = x;
            } else {
                auto* p = new ObjectP(&s.scene, name.c_str());
                p->setPrimitiveType(*m == 'n' ? kPrimitiveNull : kPrimitiveCube);
                p->setPrimVal1(cubes == 0 ? 10 : 30);
                p->setPrimVal2(cubes == 0 ? 20 : 40);
                p->setPrimVal3(10);
                if (*m == 'c') ++cubes;
                object = p;
            }
            object->setParentByName("Holder");
            s.objects.push_back(object);
            const auto i = static_cast<double>(s.objects.size());
            s.addCache(object).startTransform().setTranslate(10 * i, i == 1 ? 33 : 50 * (i - 1), 0);
        }
        AnimPoseSettings& p = s.pose->poseSettings;
        p.distributeType = static_cast<int32_t>(c.type);
        p.distributeSize = 100;
        p.distributeParam1 = c.type == DistributeType::CircleZ ? 0 : 1;
        p.distributeParam2 = 0;
        p.distributeParam2b = 360;
        s.pose->setDirty(true);
        ASSERT_EQ(s.pose->recompute({}, 0, 1), 0);
        for (size_t i = 0; i < c.pivots.size(); ++i) {
            SCOPED_TRACE(i);
            const NodeTransform& t = s.objects[i]->localTransform();
            const Vector3 pivot = t.translate() + t.origin();
            EXPECT_NEAR(pivot.x, c.pivots[i].x, 1e-5);  // the letters' meshes are in floats
            EXPECT_NEAR(pivot.y, c.pivots[i].y, 1e-5);
            EXPECT_NEAR(pivot.z, c.pivots[i].z, 1e-5);
        }
    }
}

// Settings that exercise the random parts, the centre and the path action.
void busySettings(AnimPose& pose) {
    AnimPoseSettings& p = pose.poseSettings;
    p.distributeType = static_cast<int32_t>(DistributeType::FilledSquareZ);
    p.distributeSeed = 21;
    p.distributeSize = 80;
    p.distributeParam2b = 360;
    p.shuffleType = -1;
    p.shuffleSeed = 4;
    p.randomizeDistance = 3;
    p.randomizeSeed = 8;
    p.globalScale[0] = 150;
    p.globalCenterRotation[2] = 20;
    p.localCenterRotation[0] = 10;
    pose.pathAction.actionType = kActionPoseSpin;
    pose.pathAction.amount[0] = 1;
    pose.pathAction.useCommonCenter = true;
    pose.vis.visType = AnimVis::kFadeOn;
}

TEST(PoseRecompute, RepeatedPassesGiveTheSamePlacements) {
    RecomputeScene s(12, true);
    busySettings(*s.pose);
    s.pose->recompute({}, 0, 1);
    const std::vector<double> first = componentsOf(s.objects);
    for (int i = 0; i < 7; ++i)
        randomUniform(0);
    s.pose->setDirty(true);
    s.pose->recompute({}, 0, 1);
    EXPECT_TRUE(sameBits(componentsOf(s.objects), first));
}

TEST(PoseRecompute, SamePlacementsOnAnyThreadCountAndAfterReload) {
    constexpr int kElements = 40;
    RecomputeScene original(kElements, true);
    busySettings(*original.pose);
    const std::string text = anim_record_test::savedRecordLines(*original.pose);
    original.pose->recompute({}, 0, 1);

    // Eight reloaded copies, recomputed (the generator is shared: one at a time).
    constexpr int kCopies = 8;
    std::vector<std::unique_ptr<RecomputeScene>> copies;
    for (int k = 0; k < kCopies; ++k) {
        copies.push_back(std::make_unique<RecomputeScene>(kElements, false));
        RecomputeScene& c = *copies.back();
        c.pose = std::make_unique<AnimPose>(&c.scene, nullptr);
        ASSERT_EQ(anim_record_test::loadRecordLines(*c.pose, text), 0);
        EXPECT_EQ(anim_record_test::savedRecordLines(*c.pose), text);
        ASSERT_EQ(c.pose->elementCount(), kElements);
        c.pose->recompute({}, 0, 1);
        for (int e = 0; e < kElements; ++e) {
            const NodeTransform& a =
                original.pose->elementCaches()[static_cast<size_t>(e)]->firstFrameTransform();
            const NodeTransform& b =
                c.pose->elementCaches()[static_cast<size_t>(e)]->firstFrameTransform();
            EXPECT_TRUE(sameBits({a.translate().x, a.translate().y, a.translate().z, a.rotate().x,
                                  a.rotate().y, a.rotate().z},
                                 {b.translate().x, b.translate().y, b.translate().z, b.rotate().x,
                                  b.rotate().y, b.rotate().z}));
        }
    }

    // Evaluation on one thread, then on eight at once.
    const std::vector<double> frames = {0, 3.5, 12, 20, 29};
    std::vector<std::vector<double>> expected;
    for (const double f : frames) {
        original.pose->evaluate(f, false, true);
        expected.push_back(componentsOf(original.objects));
    }
    std::vector<std::vector<std::vector<double>>> got(kCopies);
    std::vector<std::thread> threads;
    for (int k = 0; k < kCopies; ++k) {
        threads.emplace_back([&, k] {
            RecomputeScene& c = *copies[static_cast<size_t>(k)];
            for (const double f : frames) {
                c.pose->evaluate(f, false, true);
                got[static_cast<size_t>(k)].push_back(componentsOf(c.objects));
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int k = 0; k < kCopies; ++k)
        for (size_t f = 0; f < frames.size(); ++f)
            EXPECT_TRUE(sameBits(got[static_cast<size_t>(k)][f], expected[f]))
                << "copy " << k << " frame " << frames[f];
}

}  // namespace pose_recompute_test
