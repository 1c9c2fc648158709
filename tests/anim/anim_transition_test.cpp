/*
 * Puts transitions through their text form and their settings. The round trip fills a record,
 * saves it to lines, reads those into a second record and compares the two texts; the other tests
 * feed in short hand-written lines, copy settings between transitions, or compute and reverse the
 * launch order. Tests declare a TransitionScene first, because transitions take the address of its
 * scene and their elements come from its objects.
 */
#include "anim/anim_transition.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/element_cache.h"
#include "anim/segment_factory.h"
#include "objects/object_p.h"
#include "scene/scene_x.h"
#include "tests/anim/track_segment_test_io.h"
#include "tests/support/started_program.h"

namespace anim_transition_test {

using anim_record_test::loadRecordLines;
using anim_record_test::savedRecordLines;

// As a local declared before the transitions, the fixture is destroyed after them, so the scene
// they point to outlives them.
struct TransitionScene {
    TransitionScene() {
        anim_record_test::prepareObjectClasses();
        // Elements hang under the track's node, which stands under the root.
        new ObjectP(&scene, "Holder");
    }
    // Numbering runs on between calls: a first call for three gives T0 to T2 and the next starts
    // at T3. Names therefore stay distinct within one scene. Holder must already exist, since the
    // parent is set by name.
    std::vector<Object*> objects(int count) {
        std::vector<Object*> out;
        for (int i = 0; i < count; ++i) {
            const std::string name = "T" + std::to_string(next++);
            out.push_back(new ObjectP(&scene, name.c_str()));
            out.back()->setParentByName("Holder");
        }
        return out;
    }
    SceneX scene;
    int next = 0;
};

// A transition with every record and line moved off its default.
void changeEverything(AnimTransition& t, TransitionScene& s) {
    t.setStartFrame(30);
    t.setLength(30);
    t.setDescription("swoop in");
    // Elements come before the next line, which indexes the second cache, and there are three of
    // them to match the entries 0 to 2 in launchOrder below.
    t.addObjectElements(s.objects(3));
    t.elementCaches()[1]->setReverseArch(true);
    t.doAutoSmooth = true;
    t.smoothing.startSmooth = 40;
    t.smoothing.endSmooth = 70;
    t.path.bowAmount = 35;
    t.path.twist = 90;
    t.sequence.overlap = 50;
    t.sequence.launchType = static_cast<int32_t>(LaunchType::RevBirth);
    t.sequence.launchSeed = 777;
    t.sequence.startGaps = 10;
    t.sequence.clumps = 3;
    t.sequence.startEase = 20;
    t.sequence.minimizeRotations = false;
    t.pathAction.actionType = kActionSpin;
    t.pathAction.randomSeed = 99;
    t.pathAction.amount[0] = 720;
    t.pathAction.startTime = 10;
    t.vis.visType = AnimVis::kFadeOn;
    t.vis.endTime = 40;
    // RevBirth over three elements would give 2 1 0. Storing 2 0 1 instead lets the round trip
    // show that loading keeps the stored list rather than computing a new one.
    t.launchOrder = {2, 0, 1};
    t.fragmentation().Enabled = true;
}

// The second record starts from defaults, so a setting that is written but not read back makes the
// texts differ. One that was never written would not, which is why expected lines are searched for
// first.
TEST(AnimTransition, BlockRoundTripIsByteExact) {
    TransitionScene s;
    AnimTransition original(&s.scene, nullptr, 0);
    changeEverything(original, s);
    const std::string saved = savedRecordLines(original);
    // The newline belongs to each search text, so "launchOrder 1" cannot be met by an entry such
    // as 10.
    for (const char* line :
         {"launchOrder 2\n", "launchOrder 0\n", "launchOrder 1\n", "doAutoSmooth 1\n",
          "begin AnimPath\n", "begin AnimSequenceParams\n", "begin AnimSmoothingParams\n",
          "begin AnimPathAction\n", "begin AnimVis\n", "begin AnimElementCache\n"}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line;
    }
    // Blocks in their order: path, launch order, smoothing, sequence, action, visibility.
    EXPECT_LT(saved.find("begin AnimPath\n"), saved.find("launchOrder 2"));
    EXPECT_LT(saved.find("doAutoSmooth"), saved.find("begin AnimSmoothingParams"));
    EXPECT_LT(saved.find("begin AnimSequenceParams"), saved.find("begin AnimPathAction"));
    EXPECT_LT(saved.find("begin AnimPathAction"), saved.find("begin AnimVis"));

    AnimTransition reread(&s.scene, nullptr, 0);
    ASSERT_EQ(loadRecordLines(reread, saved), 0);
    EXPECT_EQ(savedRecordLines(reread), saved);
    EXPECT_EQ(reread.startFrame(), 30);
    EXPECT_EQ(reread.length(), 30);
    EXPECT_EQ(reread.launchOrder, (std::vector<int>{2, 0, 1}));
    EXPECT_TRUE(reread.doAutoSmooth);
    // A freshly loaded transition counts as dirty, just as a copied one does further down.
    EXPECT_TRUE(reread.isDirty());
    EXPECT_EQ(reread.elementCount(), 3);
}

TEST(AnimTransition, DamagedBlocksFail) {
    TransitionScene s;
    // A launchOrder entry of 4 loads although the transition has no elements, so an entry beyond
    // the element count is not a load failure.
    const struct {
        const char* body;
        bool ok;
    } cases[] = {
        {"begin AnimPose\n", false},
        {"animVersion 5.7\n", false},
        {"animVersion 6.0\n", false},
        {"animVersion 5.5\nlaunchOrder 4\n", true},
        {"animateTextBy 1\ndoAutoSmooth 3\n", true},
    };
    for (const auto& c : cases) {
        // A new transition for each case keeps lines read by one case from affecting the next.
        AnimTransition t(&s.scene, nullptr, 0);
        EXPECT_EQ(loadRecordLines(t, c.body) == 0, c.ok) << c.body;
    }
    AnimTransition t(&s.scene, nullptr, 0);
    ASSERT_EQ(loadRecordLines(t, "doAutoSmooth 3\n"), 0);
    // The flag is not limited to 0 and 1: a stored 3 reads as true.
    EXPECT_TRUE(t.doAutoSmooth);
}

TEST(AnimTransition, FrameLinesInEitherOrder) {
    TransitionScene s;
    AnimTransition a(&s.scene, nullptr, 0);
    ASSERT_EQ(loadRecordLines(a, "frameStart 10\nframeEnd 29\n"), 0);
    EXPECT_EQ(a.startFrame(), 10);
    // The end frame is inclusive, so the length is 29 - 10 + 1 = 20.
    EXPECT_EQ(a.length(), 20);
}

// Usable entries keep their order and the missing elements follow in ascending order. With 5 1 1
// -3 0 and three elements, 5, the second 1 and -3 go, 1 0 stays, and 2 is appended.
TEST(AnimTransition, CopiedLaunchOrderFitsTheElements) {
    TransitionScene s;
    const struct {
        std::vector<int> source;
        int elements;
        std::vector<int> expected;
    } cases[] = {
        {{2, 0, 1}, 2, {0, 1}},
        {{2, 0, 1}, 4, {2, 0, 1, 3}},
        {{2, 0, 1}, 3, {2, 0, 1}},
        // Entries from a damaged file: out of range, negative and repeated ones are dropped.
        {{5, 1, 1, -3, 0}, 3, {1, 0, 2}},
        {{}, 2, {0, 1}},
    };
    for (const auto& c : cases) {
        AnimTransition source(&s.scene, nullptr, 0);
        source.launchOrder = c.source;
        source.doAutoSmooth = true;
        source.sequence.overlap = 30;
        AnimTransition target(&s.scene, nullptr, 0);
        // The target needs its elements before the copy, because the copied order is fitted to the
        // target's count and not to the source, which has none.
        target.addObjectElements(s.objects(c.elements));
        target.copyTransitionSettings(source);
        EXPECT_EQ(target.launchOrder, c.expected);
        EXPECT_TRUE(target.doAutoSmooth);
        EXPECT_EQ(target.sequence.overlap, 30);
    }
}

TEST(AnimTransition, ReverseArchResetAndCopies) {
    TransitionScene s;
    AnimTransition t(&s.scene, nullptr, 0);
    const std::vector<Object*> objects = s.objects(3);
    t.addObjectElements(objects);
    t.setStartFrame(5);
    t.setLength(12);
    const std::vector<Object*> stranger = s.objects(1);
    // The result is false when no listed object is an element of this transition.
    EXPECT_FALSE(t.toggleReverseArch(stranger));
    EXPECT_TRUE(t.toggleReverseArch({objects[1]}));
    EXPECT_TRUE(t.elementCaches()[1]->reverseArch());
    EXPECT_FALSE(t.elementCaches()[0]->reverseArch());

    t.launchOrder = {1, 2, 0};
    t.reverseLaunchOrder();
    // The stored list itself is turned round, whatever the launch type says.
    EXPECT_EQ(t.launchOrder, (std::vector<int>{0, 2, 1}));

    AnimTransition copy(&s.scene, nullptr, 0);
    ASSERT_EQ(copy.assignFrom(0, t), 0);
    EXPECT_EQ(copy.startFrame(), 5);
    EXPECT_EQ(copy.length(), 12);
    EXPECT_EQ(copy.elementCount(), 3);
    EXPECT_TRUE(copy.isDirty());
    // Comparing the texts also covers settings not checked one by one, such as the reversed arch
    // of the second element and the launch order 0 2 1.
    EXPECT_EQ(savedRecordLines(copy), savedRecordLines(t));

    t.sequence.overlap = 80;
    t.pathAction.actionType = kActionTwirl;
    // A reset keeps the frames and the elements but clears the launch order, the sequence and
    // action settings and the elements' reversed arches.
    t.resetSettings();
    EXPECT_EQ(t.startFrame(), 5);
    EXPECT_EQ(t.length(), 12);
    EXPECT_EQ(t.elementCount(), 3);
    EXPECT_TRUE(t.launchOrder.empty());
    EXPECT_EQ(t.sequence.overlap, 0);
    EXPECT_EQ(t.pathAction.actionType, kActionNone);
    EXPECT_FALSE(t.elementCaches()[1]->reverseArch());
}

TEST(AnimTransition, RegisteredByClassName) {
    TransitionScene s;
    started_program::start();
    std::unique_ptr<AnimTrackSegment> made(makeSegment("AnimTransition", &s.scene, nullptr, 0));
    // A null result ends the test here, since the checks below go through the pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->isTransition(), 1);
    EXPECT_STREQ(made->className(), "AnimTransition");
}

TEST(AnimTransition, LaunchOrderByType) {
    TransitionScene s;
    AnimTransition t(&s.scene, nullptr, 0);
    t.addObjectElements(s.objects(5));
    t.sequence.launchType = static_cast<int32_t>(LaunchType::RevBirth);
    t.sequence.launchSeed = 5;
    t.computeLaunchOrder();
    EXPECT_EQ(t.launchOrder, (std::vector<int>{4, 3, 2, 1, 0}));
    t.sequence.launchType = static_cast<int32_t>(LaunchType::Random);
    t.computeLaunchOrder();
    const std::vector<int> first = t.launchOrder;
    // Computing twice must agree, and the stored seed must still be 5 afterwards, so a recompute
    // never moves a Random order the user has already seen.
    t.computeLaunchOrder();
    EXPECT_EQ(t.launchOrder, first);
    EXPECT_EQ(t.sequence.launchSeed, 5);
}

}  // namespace anim_transition_test
