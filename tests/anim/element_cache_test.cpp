/*
 * Checks the record kept for one animated element: the object, camera, group and parent it refers
 * to, its start and tweak transforms, and the transforms computed for its frames. Most tests save
 * the record to text, load it into a second cache on the same scene and compare. Members are
 * looked up by name in the cache's scene, and the version given at construction decides whether a
 * tweak has an origin. The object classes are prepared before any scene is built.
 */
#include "anim/element_cache.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "objects/object_p.h"
#include "scene/camera_x.h"
#include "scene/group.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/anim/track_segment_test_io.h"

namespace {

using anim_record_test::loadRecordLines;
using anim_record_test::savedRecordLines;

// Fills origin, translate and rotate with nine consecutive numbers, so a swapped component shows
// up in the text. Base 1 gives origin 1 2 3, translate 4 5 6 and rotate 7 8 9. The scales are
// powers of two and stay exact.
void setCacheTransform(NodeTransform& t, double base) {
    t.setOrigin(base, base + 1, base + 2);
    t.setTranslate(base + 3, base + 4, base + 5);
    t.setRotate(base + 6, base + 7, base + 8);
    t.setScale(2, 0.5, 4);
}

TEST(AnimElementCache, EveryFieldChangedRoundTripsByteForByte) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* body = new ObjectP(&scene, "Body");
    auto* holder = new ObjectP(&scene, "Holder");
    new Group(&scene, "Word 1");
    body->setFlag(ObjectFlags::hasFragments, true);

    // The numbers after the scene are the major and minor animation version.
    AnimElementCache cache(&scene, 5, 0);
    cache.setObject(body);
    cache.setParent(holder);
    cache.setGroup(scene.findGroup("Word 1"));
    cache.setInherited(false);
    cache.setAnimated(false);
    cache.setGroupType(2);
    cache.setAnimateBy(4);
    cache.setAnimateFragmentsBy(AnimElementCache::kFragmentsByObject);
    cache.startTransform().setRotateOrder("zxy");
    setCacheTransform(cache.startTransform(), 1);
    setCacheTransform(cache.tweakTransform(), 10);
    cache.setReverseArch(true);
    const std::string first = savedRecordLines(cache);
    // The writer uses its own fixed order, not that of the setters: flags and types, then names,
    // then start and tweak. Start values count up from 1 and tweak values from 10, so a mix-up
    // between the two transforms is visible.
    EXPECT_EQ(first,
              "isInherited \"false\"\nisAnimated \"false\"\ngroupType SOFT\nanimateBy WORD\n"
              "animateFragmentsBy OBJECT\ngroup \"Word 1\"\nobject \"Body\"\nparent \"Holder\"\n"
              "startTranslate 4 5 6\nstartRotate 7 8 9\nstartRotateOrder zxy\n"
              "startScale 2 0.5 4\nstartOrigin 1 2 3\ntweakTranslate 13 14 15\n"
              "tweakRotate 16 17 18\ntweakScale 2 0.5 4\ntweakOrigin 10 11 12\nreverseArch 1\n");

    // Must be major version 5 too: under 4 the tweakOrigin line would read as zero and the second
    // text would differ.
    AnimElementCache back(&scene, 5, 0);
    ASSERT_EQ(loadRecordLines(back, first), 0);
    EXPECT_EQ(savedRecordLines(back), first);
    // The fragment mode comes back as written, not as the default.
    EXPECT_EQ(back.animateFragmentsBy(), AnimElementCache::kFragmentsByObject);
    // Both caches use one scene, so the saved names lead back to the very same objects.
    EXPECT_EQ(back.object(), body);
    EXPECT_EQ(back.parentMember(), holder);
}

// A start and a tweak computed to more digits than "%g" writes (a transition's start is the
// previous pose's placement) place the element the same once written and read back: the letters
// of a title saved and opened again stood 48.938700 for 48.938692.
TEST(AnimElementCache, StartAndTweakPlaceTheSameOnceWrittenAndRead) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    AnimElementCache cache(&scene, 5, 0);
    NodeTransform start("trs", "xyz");
    start.setTranslate(48.938692, -219.352216, 283.290410);
    // At six significant digits 90.00000049 would become 90, and the scale 1.00000012 would become
    // 1.
    start.setRotate(0.1234567, 90.00000049, -1e-9);
    start.setScale(1.00000012, 1, 0.99999987);
    start.setOrigin(12.3456789, 0, -0.5);
    NodeTransform tweak("trs", "xyz");
    tweak.setTranslate(0.33333333, -1234.56789, 7);
    tweak.setRotate(1e-7, 0, 45.000001);
    cache.setStartTransform(start);
    cache.setTweak(tweak);
    const std::string written = savedRecordLines(cache);
    AnimElementCache back(&scene, 5, 0);
    ASSERT_EQ(loadRecordLines(back, written), 0);
    EXPECT_EQ(savedRecordLines(back), written);
    // Each cache applies its own tweak to its own start, so digits lost in either transform reach
    // the result.
    const NodeTransform placed = cache.applyTweak(cache.startTransform());
    const NodeTransform placedBack = back.applyTweak(back.startTransform());
    for (const auto& [name, v, w] :
         {std::tuple{"translate", placed.translate(), placedBack.translate()},
          std::tuple{"rotate", placed.rotate(), placedBack.rotate()},
          std::tuple{"scale", placed.scale(), placedBack.scale()},
          std::tuple{"origin", placed.origin(), placedBack.origin()}}) {
        // Exact equality is needed here. The two texts would agree even if the first writing had
        // dropped digits, as the second would repeat the shortened values; the placements would
        // not.
        EXPECT_EQ(v.x, w.x) << name;
        EXPECT_EQ(v.y, w.y) << name;
        EXPECT_EQ(v.z, w.z) << name;
    }
}

TEST(AnimElementCache, IndexModeWritesPositions) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    new ObjectP(&scene, "First");
    auto* body = new ObjectP(&scene, "Body");
    AnimElementCache cache(&scene, 5, 0);
    cache.setObject(body);
    cache.setParent(scene.findObject("First"));
    // The flag makes the writer store positions in the scene instead of names: First was created
    // first and is 0, Body is 1.
    const std::string text = savedRecordLines(cache, true);
    EXPECT_NE(text.find("object \"1\"\nparent \"0\"\n"), std::string::npos);
}

TEST(AnimElementCache, CameraElementsWriteTheirCaches) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* camera = new CameraX(&scene, "Cam");
    AnimElementCache cache(&scene, 5, 0);
    cache.setCamera(camera);
    cache.cameraCache().eye = Vector3{1, 2, 3};
    cache.cameraCache().distance = 250;
    cache.cameraCache().roll = 5;
    cache.setTweakCameraCacheUsed(true);
    cache.tweakCameraCache().tumbleUpDown = -15;
    const std::string text = savedRecordLines(cache);
    EXPECT_NE(text.find("camera \"Cam\"\n"), std::string::npos);
    // Of the ten numbers the eye comes first, distance is seventh, tumbleUpDown ninth and roll
    // tenth. Values not set above appear as their defaults, such as the tweak's eye 0 0 100 and
    // distance 100.
    EXPECT_NE(text.find("cameraCache  1 2 3  0 0 0  250 0 0 5\ntweakCameraCacheUsed 1\n"
                        "tweakCameraCache  0 0 100  0 0 0  100 0 -15 0\n"),
              std::string::npos);
    AnimElementCache back(&scene, 5, 0);
    ASSERT_EQ(loadRecordLines(back, text), 0);
    EXPECT_EQ(savedRecordLines(back), text);
}

TEST(AnimElementCache, TweakOriginOfOldVersionsReadsAsZero) {
    anim_record_test::prepareObjectClasses();
    struct Case {
        int major;
        double expectedX;
    };
    for (const Case c : {Case{3, 0.0}, Case{4, 0.0}, Case{5, 1.0}}) {
        SceneX scene;
        AnimElementCache cache(&scene, c.major, 0);
        // The line loads without failure in each version, but below major version 5 its values are
        // dropped.
        ASSERT_EQ(loadRecordLines(cache, "tweakOrigin 1 2 3\n"), 0);
        EXPECT_DOUBLE_EQ(cache.tweakTransform().origin().x, c.expectedX) << c.major;
    }
}

TEST(AnimElementCache, RemoveTweakUndoesApplyTweakInEveryVersion) {
    anim_record_test::prepareObjectClasses();
    // Both directions have to agree on whether the origin takes part. If only applyTweak skipped
    // it in version 4, removal would give 1 - 1 = 0; if only removeTweak did, the result would
    // stay at 2.
    for (int major : {4, 5}) {
        SceneX scene;
        AnimElementCache cache(&scene, major, 0);
        NodeTransform tweak;
        tweak.setOrigin(1, 0, 0);
        tweak.setTranslate(2, 3, 4);
        tweak.setRotate(10, 0, 5);
        tweak.setScale(2, 2, 0.5);
        cache.setTweak(tweak);
        NodeTransform t;
        setCacheTransform(t, 1);
        const NodeTransform applied = cache.applyTweak(t);
        // Old versions have no tweak origin: neither direction moves the origin.
        EXPECT_DOUBLE_EQ(applied.origin().x, major >= 5 ? 2.0 : 1.0);
        const NodeTransform back = cache.removeTweak(applied);
        EXPECT_DOUBLE_EQ(back.origin().x, 1.0) << major;
        // The values expected back are those set from base 1: translate y is 5, rotate x is 7 and
        // scale z is 4.
        EXPECT_NEAR(back.translate().y, 5.0, 1e-12);
        EXPECT_NEAR(back.rotate().x, 7.0, 1e-9);
        EXPECT_NEAR(back.scale().z, 4.0, 1e-12);
    }
}

TEST(AnimElementCache, NearZeroTweakScaleLeavesTheScale) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    AnimElementCache cache(&scene, 5, 0);
    NodeTransform tweak;
    // Removing a scale means dividing by it, which a zero in x rules out. The whole scale is then
    // left as it is: y stays 4 instead of becoming 4 / 2 = 2.
    tweak.setScale(0, 2, 2);
    cache.setTweak(tweak);
    NodeTransform t;
    t.setScale(3, 4, 5);
    EXPECT_DOUBLE_EQ(cache.removeTweak(t).scale().y, 4.0);
}

TEST(AnimElementCache, OwnObjectAsParentRecordsTheRoot) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* body = new ObjectP(&scene, "Body");
    AnimElementCache cache(&scene, 5, 0);
    cache.setObject(body);
    // An element cannot hang under itself, so the root is recorded in its place. A null parent, in
    // contrast, is kept as null.
    cache.setParent(body);
    EXPECT_EQ(cache.parentMember(), scene.root());
    cache.setParent(nullptr);
    EXPECT_EQ(cache.parentMember(), nullptr);
    auto* null = ObjectP::createNullObject(&scene, "Text", 1);
    EXPECT_TRUE(cache.setParent(null));
    EXPECT_TRUE(cache.parentIsTextNull());
}

// Tokens compare exactly: "soft" and "word" in lower case give 0, the unset value, without failing
// the load. An isAnimated value that is neither true nor false leaves the element animated.
TEST(AnimElementCache, TokensMapAsTheWriterSpellsThem) {
    anim_record_test::prepareObjectClasses();
    struct Case {
        const char* body;
        int32_t groupType, animateBy;
        bool animated;
    };
    const Case cases[] = {
        {"groupType HARD\nanimateBy BLOCK\nisAnimated \"true\"\n", 1, 1, true},
        {"groupType soft\nanimateBy CHARACTER\nisAnimated maybe\n", 0, 5, true},
        {"groupType SOFT\nanimateBy word\nisAnimated false\n", 2, 0, false},
    };
    for (const Case& c : cases) {
        SceneX scene;
        AnimElementCache cache(&scene, 5, 0);
        ASSERT_EQ(loadRecordLines(cache, c.body), 0) << c.body;
        EXPECT_EQ(cache.groupType(), c.groupType) << c.body;
        EXPECT_EQ(cache.animateBy(), c.animateBy) << c.body;
        EXPECT_EQ(cache.isAnimatedFlag(), c.animated) << c.body;
        // An unset group type has no line in the saved text.
        if (c.groupType == 0) {
            EXPECT_EQ(savedRecordLines(cache).find("groupType"), std::string::npos);
        }
    }
}

TEST(AnimElementCache, DamagedAndNestedBlocksFail) {
    anim_record_test::prepareObjectClasses();
    // One number short for a translate, nine of the ten camera numbers, a word for a flag, and a
    // nested block.
    const char* damaged[] = {"startTranslate 1 2\n", "cameraCache 1 2 3 4 5 6 7 8 9\n",
                             "reverseArch sometimes\n", "begin AnimGroup\n"};
    for (const char* body : damaged) {
        SceneX scene;
        AnimElementCache cache(&scene, 5, 0);
        EXPECT_NE(loadRecordLines(cache, body), 0) << body;
        // The fields still hold their defaults, so the numbers of a short line are not stored
        // before the line is found to be damaged.
        EXPECT_DOUBLE_EQ(cache.startTransform().translate().x, 0.0);
        EXPECT_DOUBLE_EQ(cache.cameraCache().distance, 100.0);
        EXPECT_FALSE(cache.reverseArch());
    }
    SceneX scene;
    AnimElementCache cache(&scene, 5, 0);
    anim_record_test::StringIO io;
    // Here the end line itself is at fault: it names another class and must not close this block.
    EXPECT_NE(io.load(&cache, "end AnimGroup\n"), 0);
}

TEST(AnimElementCache, MissingMembersAreCreatedOnlyWhenAsked) {
    anim_record_test::prepareObjectClasses();
    for (bool create : {false, true}) {
        SceneX scene;
        new CameraX(&scene, "First");
        AnimElementCache cache(&scene, 5, 0);
        // With create set, the missing object is made, whereas the missing camera is replaced by
        // the scene's existing one. Without it both stay null, and the load succeeds either way.
        ASSERT_EQ(loadRecordLines(cache, "object \"Ghost\"\ncamera \"Other\"\n", create), 0);
        EXPECT_EQ(cache.object() != nullptr, create);
        EXPECT_EQ(cache.camera(), create ? scene.findCamera("First") : nullptr);
    }
}

TEST(AnimElementCache, PlacementPicksTheFrameTransform) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* body = new ObjectP(&scene, "Body");
    AnimElementCache cache(&scene, 5, 0);
    cache.setObject(body);
    cache.setAnimated(false);
    cache.startTransform().setTranslate(-1, 0, 0);
    // Each frame's x equals its index and the start has -1, so the x of a placement tells which
    // transform was picked.
    for (int i = 0; i < 3; ++i) {
        NodeTransform t;
        t.setTranslate(i, 0, 0);
        cache.appendFrameTransform(t);
    }
    // A frame past the end uses the last transform, and a negative one uses the start.
    EXPECT_DOUBLE_EQ(cache.pushToObjectAndPlacement(7).translate().x, 2.0);
    EXPECT_DOUBLE_EQ(cache.pushToObjectAndPlacement(1).translate().x, 1.0);
    EXPECT_DOUBLE_EQ(cache.pushToObjectAndPlacement(-1).translate().x, -1.0);
    // The push also writes flags to the object: animated follows the cache's setting, and
    // fragmentsShown is turned on.
    EXPECT_FALSE(body->hasFlag(ObjectFlags::animated));
    EXPECT_TRUE(body->hasFlag(ObjectFlags::fragmentsShown));

    NodeTransform fresh;
    // A new start makes the frame transforms computed from the old one stale, so they are dropped.
    cache.setStartTransform(fresh);
    EXPECT_EQ(cache.frameTransformCount(), 0);
    EXPECT_EQ(cache.lastFrameTransform(), nullptr);
}

TEST(AnimElementCache, CopiesReinternNamesAndAppendFrames) {
    anim_record_test::prepareObjectClasses();
    SceneX source;
    auto* body = new ObjectP(&source, "Body");
    AnimElementCache from(&source, 4, 2);
    from.setObject(body);
    from.setGroupType(1);
    from.tweakTransform().setTranslate(1, 2, 3);
    from.appendFrameTransform(NodeTransform());

    SceneX target;
    AnimElementCache to(&target, 5, 0);
    // Assignment takes over the version 4.2 but keeps the target scene. The object is therefore
    // null until that scene has a Body of its own, and the later lookup finds it by name.
    to = from;
    EXPECT_EQ(to.animVersionMajor(), 4);
    EXPECT_EQ(to.animVersionMinor(), 2);
    EXPECT_EQ(to.object(), nullptr);
    auto* late = new ObjectP(&target, "Body");
    EXPECT_EQ(to.object(), late);
    EXPECT_EQ(to.groupType(), 1);
    EXPECT_EQ(to.frameTransformCount(), 1);

    AnimElementCache same(&source, 5, 0);
    same.appendFrameTransform(NodeTransform());
    same.appendFrameTransform(NodeTransform());
    // Unlike assignment this keeps the cache's own version. Its two frames are replaced by the
    // single one from the source, not added to.
    same.takeAnimationFrom(from);
    EXPECT_EQ(same.frameTransformCount(), 1);
    EXPECT_EQ(same.object(), body);
    EXPECT_EQ(same.animVersionMajor(), 5);
}

}  // namespace
