/*
 * Checks the profile kind that lists other profiles and lets one of them serve, chosen by the
 * program's frame. currentIndex() turns frame, start frame, change counter and cycle option into a
 * list position; setProfileFrame() wires the switch ports to the profile at that position, so
 * readers connected to those ports follow. The frame, its count and the pointer to the current
 * scene are shared state, which the fixture resets around each test and some tests repoint for a
 * while. The later tests cover files, damaged input and copies between scenes.
 */
#include "objects/profile_m.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/command_io.h"
#include "core/numbered_name.h"
#include "core/random_uniform.h"
#include "objects/profile_classes.h"
#include "objects/profile_i.h"
#include "scene/default_scene_services.h"
#include "scene/member_class_registry.h"
#include "scene/port_input.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/current_scene.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

namespace profile_m_test {

using namespace curve_builders;

// A closed rectangle from (0, 0) to (width, 10).
InputProfile2 box(double width) {
    return outlineOf({ring({{0, 0}, {width, 0}, {width, 10}, {0, 10}})});
}

// The random order as a plain eager build on the shared generator: whole blocks, each list index
// drawn once (draws already in the block drawn again) and held for c frames, until the order
// covers the frame count.
std::vector<int> referenceOrder(int n, int c, int seed, int frameCount) {
    // n and c must be positive, since a block of 0 frames would leave the outer loop without
    // progress. The order grows by whole blocks and may run past the frame count: 5 entries held
    // for 1 frame over 23 frames give 25 places.
    std::vector<int> order;
    // A nonzero argument restarts the generator and 0 draws from it, so the cases using this
    // function leave out seed -1, which would arrive here as 0.
    randomUniform(seed + 1);
    const int block = n * c;
    while (static_cast<int>(order.size()) < frameCount) {
        const size_t start = order.size();
        while (static_cast<int>(order.size() - start) < block) {
            // The float product is part of what is compared: a wider type could truncate to
            // another index for the same draw.
            const int r = static_cast<int>(randomUniform(0) * static_cast<float>(n));
            bool taken = false;
            // Steps of c visit one place per held index. With n 4 and c 2 the block has 8 places,
            // and when it is half filled the places checked are start and start + 2.
            for (size_t k = start; k < order.size(); k += static_cast<size_t>(c))
                taken = taken || order[k] == r;
            if (taken) continue;
            for (int k = 0; k < c; ++k)
                order.push_back(r);
        }
    }
    return order;
}

// A port that reads one input, counting its computations.
class Consumer : public OutputPort {
  public:
    Consumer() : OutputPort("Consumer", nullptr), in("In", this) {}
    bool compute(Settings*) override {
        ++computes;
        // A null pull makes the computation fail, and getOutput() then returns null, which is what
        // the test that deletes the target looks for.
        seen = in.pull();
        return seen != nullptr;
    }
    // The counter's address is a non-null result that does not change, so a null from getOutput()
    // points to a failed computation.
    void* outputPointer() override { return &computes; }

    int computes = 0;
    void* seen = nullptr;
    PortInput in;
};

class ProfileMTest : public scene_files::WithSceneFiles<> {
  protected:
    // The scoped helper is given the address of this pointer rather than the scene, so a test
    // switches the current scene by a plain assignment.
    static SceneX* current;
    std::optional<current_scene::ScopedCurrentScene> serving_;

    void SetUp() override {
        started_program::start();
        current = &scene;
        serving_.emplace(&current);
        // Frame and count outlive a single test, so both are set to known values here, the count
        // first because it limits the frame.
        ASSERT_EQ(setProfileFrameCount(30), 0);
        setProfileFrame(0);
    }
    void TearDown() override {
        serving_.reset();
        current = nullptr;
        setProfileFrameCount(30);
        setProfileFrame(0);
    }

    // Artwork profiles "a0", "a1", ... of widths 10, 20, ... and a frame-switched profile
    // listing them.
    ProfileM* listing(SceneX& s, const char* name, int n) {
        auto* m = new ProfileM(&s, name);
        for (int i = 0; i < n; ++i) {
            // A name already in the scene is reused, so two lists built in one scene share their
            // artwork instead of creating it twice.
            const std::string own = numberedName("a", i);
            auto* p = dynamic_cast<ProfileI*>(s.findProfile(own.c_str()));
            if (p == nullptr) {
                p = new ProfileI(&s, own.c_str());
                p->profilePort()->setOutline(box(10.0 * (i + 1)));
            }
            m->appendProfile(p);
        }
        return m;
    }
    // The range includes both ends, and the program is left on the last frame, which a caller may
    // go on to use.
    std::vector<int> indices(ProfileM* m, int first, int last) {
        std::vector<int> out;
        for (int f = first; f <= last; ++f) {
            setProfileFrame(f);
            out.push_back(m->currentIndex());
        }
        return out;
    }

    // Reads a scene holding one ProfileM block "m" with the given lines into s.
    int readBlock(SceneX& s, const std::string& body) {
        const std::string file = path("block.vlscene");
        {
            std::ofstream out(file, std::ios::binary);
            out << " name \"s\"\n begin ProfileM\n  name \"m\"\n"
                << body << " end ProfileM\nend SceneX\n";
        }
        commandErrorText[0] = 0;
        return loadSceneFile(file.c_str(), &s, false);
    }

    SceneX scene;
};

SceneX* ProfileMTest::current = nullptr;

TEST_F(ProfileMTest, NewProfileIsKindThreeWithSwitchPortsAndNothingCurrent) {
    auto* m = new ProfileM(&scene, "m");
    EXPECT_EQ(m->kind(), kProfileM);
    EXPECT_STREQ(m->className(), "ProfileM");
    EXPECT_EQ(m->startFrame(), 0);
    EXPECT_EQ(m->changeCounter(), 1);
    EXPECT_EQ(m->cycleOption(), kCycleLoop);
    EXPECT_EQ(m->randomSeed(), 1);
    EXPECT_EQ(m->showBeforeStart(), 1);
    // Seven switch ports in this order, and none of the outline ports of the other kinds.
    const char* names[] = {"Profile",
                           "Preview2DFlattenedProfile",
                           "PreviewFlattenedProfile",
                           "RenderFlattenedProfile",
                           "Preview2DBounds",
                           "PreviewBounds",
                           "RenderBounds"};
    ASSERT_EQ(m->ports().count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(m->ports()[i].name, names[i]);
        EXPECT_NE(dynamic_cast<ProfileM::SwitchPort*>(m->ports()[i].port), nullptr);
    }
    EXPECT_EQ(m->profilePort(), nullptr);

    // Without a current profile every service answers none; bounds are four zeros.
    EXPECT_EQ(m->currentProfile(), nullptr);
    EXPECT_EQ(m->outline(), nullptr);
    EXPECT_EQ(m->outlineStamp(), 0u);
    EXPECT_EQ(m->flattened(true, false, false, 1.5, 30), nullptr);
    EXPECT_EQ(m->flattenedFixed(true, false, 4, 30, false), nullptr);
    for (int q : {kProfilePreview, kProfileRender, kProfilePreview2D})
        EXPECT_EQ(m->flattenedProfile(q), nullptr);
    EXPECT_FALSE(m->updateAutoHandles());
    EXPECT_EQ(m->currentFilename(), nullptr);
    ProfileBounds b;
    m->bounds(b);
    EXPECT_EQ(b, (ProfileBounds{0, 0, 0, 0}));
    EXPECT_TRUE(m->switchPort("Profile")->hasUnconnectedInput());
    EXPECT_TRUE(m->switchPort("Profile")->isUpToDate());
}

TEST_F(ProfileMTest, CurrentIndexFollowsTheCycleOption) {
    struct Case {
        const char* what;
        int32_t option;
        int n;
        int start;
        int counter;
        int showBeforeStart;
        int firstFrame;
        std::vector<int> expected;  // from firstFrame on
    };
    // The step is (frame - start) / counter, and the option maps it to a position. Ping-pong
    // repeats after 2n - 2 steps: three entries give 0, 1, 2, 1 and then 0 again, while one entry
    // has a period of 0 and gives -1. Before the start the first entry to be played shows, unless
    // hidden; for the reverse options that is the last one, so start 2 gives 2, 2, 2, 1, 0. A
    // counter of 0 or less and an empty list give -1.
    const Case cases[] = {
        {"loop", kCycleLoop, 3, 0, 1, 1, 0, {0, 1, 2, 0, 1, 2, 0}},
        {"loop, two frames each", kCycleLoop, 3, 0, 2, 1, 0, {0, 0, 1, 1, 2, 2, 0}},
        {"ping-pong of three", kCyclePingPong, 3, 0, 1, 1, 0, {0, 1, 2, 1, 0, 1, 2}},
        {"ping-pong of two", kCyclePingPong, 2, 0, 1, 1, 0, {0, 1, 0, 1, 0}},
        {"ping-pong of one", kCyclePingPong, 1, 0, 1, 1, 0, {-1, -1}},
        {"reverse loop", kCycleReverseLoop, 3, 0, 1, 1, 0, {2, 1, 0, 2, 1}},
        {"play once from 5", kCyclePlayOnce, 3, 5, 1, 1, 3, {0, 0, 0, 1, 2, -1, -1}},
        {"play once, hidden before", kCyclePlayOnce, 3, 5, 1, 0, 3, {-1, -1, 0, 1, 2, -1}},
        {"play then hold", kCyclePlayThenHold, 3, 0, 1, 1, 0, {0, 1, 2, 2, 2, 2}},
        {"reverse play once", kCycleReversePlayOnce, 3, 0, 1, 1, 0, {2, 1, 0, -1, -1}},
        {"reverse play then hold", kCycleReversePlayThenHold, 3, 0, 1, 1, 0, {2, 1, 0, 0, 0}},
        {"reverse, before start", kCycleReverseLoop, 3, 2, 1, 1, 0, {2, 2, 2, 1, 0}},
        {"change counter 0", kCycleLoop, 3, 0, 0, 1, 0, {-1, -1}},
        {"change counter below 0", kCycleLoop, 3, 0, -2, 1, 0, {-1, -1}},
        {"empty list", kCycleLoop, 0, 0, 1, 1, 0, {-1, -1}},
        {"unknown option", 9, 3, 1, 1, 1, 0, {0, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX s;
        // The frame calls act on the current scene, so the pointer moves to the local one before
        // them, and back before that scene is destroyed at the end of the pass.
        current = &s;
        ProfileM* m = listing(s, "m", c.n);
        m->setCycleOption(c.option);
        ASSERT_EQ(m->setStartFrame(c.start), 0);
        m->setChangeCounter(c.counter);
        m->setShowBeforeStart(c.showBeforeStart);
        const int last = c.firstFrame + static_cast<int>(c.expected.size()) - 1;
        EXPECT_EQ(indices(m, c.firstFrame, last), c.expected);
        // The current profile is the listed one at that index.
        const int i = m->currentIndex();
        // indices() left the program on the last frame, so this checks the profile behind the
        // final expected position; a position of -1 must give null.
        EXPECT_EQ(m->currentProfile(), i >= 0 ? m->profileNameAt(i) : nullptr);
        current = &scene;
    }
}

TEST_F(ProfileMTest, FrameAndStartFrameAreCheckedAgainstTheFrameCount) {
    ProfileM* m = listing(scene, "m", 3);
    // The frame may equal the count, so 40 is cut to 30, while a negative frame leaves it
    // unchanged. A start frame must lie below the count, so 30 is refused further down and 29
    // accepted.
    setProfileFrame(40);
    EXPECT_EQ(profileFrame(), 30);
    setProfileFrame(7);
    setProfileFrame(-1);
    EXPECT_EQ(profileFrame(), 7);

    for (int bad : {-1, 30, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(m->setStartFrame(bad), -1);
        EXPECT_EQ(m->startFrame(), 0);
    }
    EXPECT_EQ(m->setStartFrame(29), 0);

    // A smaller count pulls the frame back; counts outside the range change nothing.
    EXPECT_EQ(setProfileFrameCount(5), 0);
    EXPECT_EQ(profileFrame(), 5);
    EXPECT_EQ(sceneProfileFrameCount(&scene), 5);
    for (int bad : {-1, kMaxProfileFrameCount + 1}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(setProfileFrameCount(bad), -1);
        EXPECT_EQ(profileFrameCount(), 5);
        EXPECT_EQ(m->frameCount(), 5);
    }
}

TEST_F(ProfileMTest, SetProfileFrameRewiresEvenWithoutAFrame) {
    ProfileM* m = listing(scene, "m", 2);
    setProfileFrame(0);
    auto* a0 = dynamic_cast<Profile*>(scene.findProfile("a0"));
    auto* a1 = dynamic_cast<Profile*>(scene.findProfile("a1"));
    EXPECT_EQ(m->switchPort("RenderBounds")->target(), a0->boundsPort(kProfileRender));
    // The list changes under the profile; only the re-wiring makes the ports follow.
    m->clearList();
    m->appendProfile(a1);
    // Changing the list does not touch the wiring: the port still points at the bounds of a0
    // although the list now holds only a1.
    EXPECT_EQ(m->switchPort("RenderBounds")->target(), a0->boundsPort(kProfileRender));
    // A negative frame keeps the current one but still rewires, so it serves as a refresh after
    // the list has been edited.
    setProfileFrame(-1);
    EXPECT_EQ(m->switchPort("RenderBounds")->target(), a1->boundsPort(kProfileRender));
    EXPECT_EQ(m->switchPort("Profile")->target(), a1->profilePort());
    m->clearList();
    setProfileFrame(-1);
    EXPECT_EQ(m->switchPort("Profile")->target(), nullptr);
}

TEST_F(ProfileMTest, ServicesAnswerForTheCurrentProfile) {
    ProfileM* m = listing(scene, "m", 2);
    auto* a0 = dynamic_cast<ProfileI*>(scene.findProfile("a0"));
    auto* a1 = dynamic_cast<ProfileI*>(scene.findProfile("a1"));
    a1->setFilename("/art/two.ai");
    for (int frame : {0, 1}) {
        SCOPED_TRACE(frame);
        setProfileFrame(frame);
        ProfileI* p = frame == 0 ? a0 : a1;
        EXPECT_EQ(m->currentProfile(), p);
        EXPECT_EQ(m->outline(), p->outline());
        EXPECT_EQ(m->outlineStamp(), p->outlineStamp());
        ProfileBounds b;
        m->bounds(b);
        // The bounds run min x, max x, min y, max y: {0, 10, 0, 10} for a0 and {0, 20, 0, 10} for
        // a1.
        EXPECT_EQ(b, (ProfileBounds{0, 10.0 * (frame + 1), 0, 10}));
        for (int q : {kProfilePreview, kProfileRender, kProfilePreview2D})
            EXPECT_EQ(m->flattenedProfile(q), p->flattenedProfile(q));
        // The same pointer is expected on both sides, so the call with explicit settings has to
        // end at the current profile's preview port rather than build geometry of its own.
        EXPECT_EQ(m->flattened(true, false, false, 2.0, 30), p->flattenedProfile(kProfilePreview));
        EXPECT_STREQ(m->currentFilename()->c_str(), frame == 0 ? "" : "/art/two.ai");
    }
    m->setCurrentFilename("C:\\art\\b.ai");
    EXPECT_STREQ(a1->filename().c_str(), "C:/art/b.ai");
}

TEST_F(ProfileMTest, ConsumersOfTheSwitchPortsSeeEveryChangeOfTheTarget) {
    ProfileM* m = listing(scene, "m", 2);
    auto* a0 = dynamic_cast<ProfileI*>(scene.findProfile("a0"));
    auto* a1 = dynamic_cast<ProfileI*>(scene.findProfile("a1"));
    setProfileFrame(0);
    Consumer consumer;
    // The consumer names the switch port and not a listed profile, so the connection holds while
    // the current profile changes.
    consumer.in.connect(m->nameHandle(), "PreviewFlattenedProfile");
    Profile::FlattenedProfileSettings request;
    request.tolerance = 5.0;
    consumer.in.setSettings(&request);

    ASSERT_NE(consumer.getOutput(), nullptr);
    EXPECT_EQ(consumer.computes, 1);
    EXPECT_EQ(consumer.seen, a0->flattenedPort(kProfilePreview)->outputPointer());
    // The pull carries the consumer's request through the switch port to the profile behind it, so
    // the preview port of a0 now holds the tolerance of 5.0.
    EXPECT_FALSE(request.differs(*a0->flattenedPort(kProfilePreview)->settings()));
    consumer.getOutput();
    EXPECT_EQ(consumer.computes, 1);

    // A new current profile: the request goes along and the consumer recomputes.
    setProfileFrame(1);
    // Checked before the next pull: the rewiring itself has to hand the request to the new target.
    EXPECT_FALSE(request.differs(*a1->flattenedPort(kProfilePreview)->settings()));
    ASSERT_NE(consumer.getOutput(), nullptr);
    EXPECT_EQ(consumer.computes, 2);
    EXPECT_EQ(consumer.seen, a1->flattenedPort(kProfilePreview)->outputPointer());

    // The target recomputed for another reader first: the consumer must still notice.
    a1->profilePort()->setOutline(box(70));
    // This pull leaves the port of a1 up to date, so the consumer cannot rely on finding its
    // target stale. It has to notice that the result is newer than the one it last took, or it
    // would keep the old one.
    ASSERT_NE(a1->flattenedPort(kProfilePreview)->getOutput(), nullptr);
    consumer.getOutput();
    EXPECT_EQ(consumer.computes, 3);
    consumer.getOutput();
    EXPECT_EQ(consumer.computes, 3);

    // The target profile is deleted: nothing is forwarded, and nothing dangles.
    delete a1;
    // No frame call comes between the deletion and this check, so the switch port has to drop its
    // target as part of the deletion.
    EXPECT_EQ(m->switchPort("PreviewFlattenedProfile")->target(), nullptr);
    EXPECT_EQ(consumer.getOutput(), nullptr);
    EXPECT_EQ(consumer.seen, nullptr);
    EXPECT_EQ(m->flattenedProfile(kProfilePreview), nullptr);
    EXPECT_EQ(m->currentProfile(), nullptr);
}

TEST_F(ProfileMTest, ListsThatLeadBackToAFrameSwitchedProfileEnd) {
    auto* a = new ProfileI(&scene, "art");
    a->profilePort()->setOutline(box(10));
    auto* m1 = new ProfileM(&scene, "m1");
    auto* m2 = new ProfileM(&scene, "m2");
    // m1 lists itself directly and again by way of m2, so following the lists without a stop would
    // not end.
    m1->appendProfile(m1);
    m1->appendProfile(m2);
    m1->appendProfile(a);
    m2->appendProfile(m1);
    m1->setCycleOption(kCyclePlayThenHold);
    for (int frame : {0, 1, 2}) {
        SCOPED_TRACE(frame);
        setProfileFrame(frame);
        // The position is worked out without regard to what is listed there, so it is valid even
        // where the entry cannot serve. Play then hold makes it equal to the frame for frames 0 to
        // 2.
        EXPECT_EQ(m1->currentIndex(), frame);
        // Only the artwork profile serves.
        EXPECT_EQ(m1->currentProfile(), frame == 2 ? a : nullptr);
        EXPECT_EQ(m1->flattenedProfile(kProfilePreview) != nullptr, frame == 2);
        // At frame 2 m1 does have artwork current, and m2 still answers null: a listed
        // frame-switched profile is not followed further.
        EXPECT_EQ(m2->currentProfile(), nullptr);
        EXPECT_EQ(m2->outline(), nullptr);
    }
    // Cleared first so that the marks found afterwards come from this walk, which has to reach m2
    // and the artwork and still return in spite of the loop.
    scene.clearMarks();
    m1->markWithDependencies();
    EXPECT_TRUE(m1->isMarked());
    EXPECT_TRUE(m2->isMarked());
    EXPECT_TRUE(a->isMarked());
}

TEST_F(ProfileMTest, RandomOrderMatchesTheEagerBuild) {
    struct Case {
        int n;
        int counter;
        int seed;
        int frameCount;
    };
    const Case cases[] = {{3, 1, 1, 30},  {4, 2, 7, 30},  {5, 1, 1000, 23},
                          {2, 3, -2, 40}, {7, 1, 0, 100}, {1, 1, 5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.counter << " " << c.seed);
        SceneX s;
        current = &s;
        ASSERT_EQ(setProfileFrameCount(c.frameCount), 0);
        ProfileM* m = listing(s, "m", c.n);
        m->setCycleOption(kCycleRandomize);
        m->setChangeCounter(c.counter);
        m->setRandomSeed(c.seed);
        // Built in full before the profile is asked for a position, so the draws of the reference
        // cannot mix with those of the profile.
        const std::vector<int> order = referenceOrder(c.n, c.counter, c.seed, c.frameCount);
        // Frames from the end backwards too: the order is drawn on demand.
        for (int f = c.frameCount; f >= 0; --f) {
            setProfileFrame(f);
            // Three entries over 30 frames fill ten blocks exactly, so frame 30 has no place and
            // expects -1. Four entries held for 2 frames round up to 32 places, so there frame 30
            // still has one.
            const int expected = f < static_cast<int>(order.size()) ? order[f] : -1;
            ASSERT_EQ(m->currentIndex(), expected) << "frame " << f;
        }
        current = &scene;
    }
}

TEST_F(ProfileMTest, RandomOrderFollowsSeedAndStartFrame) {
    ProfileM* m = listing(scene, "m", 6);
    m->setCycleOption(kCycleRandomize);
    auto orderOf = [&] { return indices(m, 0, 29); };
    const std::vector<int> first = orderOf();
    m->setRandomSeed(2);
    const std::vector<int> second = orderOf();
    EXPECT_NE(first, second);
    m->setRandomSeed(1);
    EXPECT_EQ(orderOf(), first);
    // A longer list draws anew.
    m->appendProfileName("a0");
    // With seven entries, thirty frames contain four whole blocks, so position 6 must turn up.
    const std::vector<int> longer = orderOf();
    EXPECT_NE(std::find(longer.begin(), longer.end(), 6), longer.end());

    // Before the start the entry at the start frame shows.
    m->clearList();
    // The list is back to six entries with seed 1, so the order recorded at first applies again.
    for (int i = 0; i < 6; ++i)
        m->appendProfileName((numberedName("a", i)).c_str());
    ASSERT_EQ(m->setStartFrame(4), 0);
    setProfileFrame(1);
    // The order is read by frame number and not counted from the start frame: with start 4, frame
    // 1 shows the place of frame 4, where counting from the start would give first[0].
    EXPECT_EQ(m->currentIndex(), first[4]);
    m->setShowBeforeStart(0);
    EXPECT_EQ(m->currentIndex(), -1);
}

TEST_F(ProfileMTest, LongListsAndLargeCountsStayBounded) {
    // Lists long enough for the generator's draws to repeat before a block fills: every block is
    // still a permutation of the list.
    ASSERT_EQ(setProfileFrameCount(900), 0);
    auto* m = new ProfileM(&scene, "m");
    // These names belong to no profile in the scene; choosing a position needs only the length of
    // the list.
    for (int i = 0; i < 300; ++i)
        m->appendProfileName((numberedName("p", i)).c_str());
    m->setCycleOption(kCycleRandomize);
    const auto began = std::chrono::steady_clock::now();
    for (int block = 0; block < 3; ++block) {
        std::set<int> seen;
        for (int f = block * 300; f < block * 300 + 300; ++f) {
            setProfileFrame(f);
            seen.insert(m->currentIndex());
        }
        // 300 different positions with 0 as the smallest and 299 as the largest can only be a
        // permutation of the list.
        EXPECT_EQ(seen.size(), 300u);
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), 299);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));

    // The largest frame count with a huge change counter: one draw serves the last frame.
    ASSERT_EQ(setProfileFrameCount(kMaxProfileFrameCount), 0);
    // 300 entries held for 2,000,000,000 frames each make a block of 600,000,000,000 frames, more
    // than 32 bits hold, so the block length must not be formed in an int, nor the block laid out
    // frame by frame.
    m->setChangeCounter(2'000'000'000);
    setProfileFrame(kMaxProfileFrameCount - 1);
    const int i = m->currentIndex();
    EXPECT_GE(i, 0);
    EXPECT_LT(i, 300);
    m->setCycleOption(kCycleLoop);
    EXPECT_EQ(m->currentIndex(), 0);
}

TEST_F(ProfileMTest, WrittenAndReadBackUnchanged) {
    struct Case {
        const char* what;
        int32_t option;
        int start;
        int counter;
        int seed;
        int show;
        int frames;
    };
    // Several values sit at an edge: start 99 is the last one that 100 frames allow, one seed is
    // the largest 32-bit int, and a show value of 7 has to come back as 7 and not as 1.
    const Case cases[] = {
        {"defaults", kCycleLoop, 0, 1, 1, 1, 30},
        {"play once", kCyclePlayOnce, 5, 2, 9, 0, 48},
        {"randomize", kCycleRandomize, 3, 4, -17, 1, 12},
        {"reverse play then hold", kCycleReversePlayThenHold, 0, 1, 2147483647, 7, 1},
        {"ping-pong", kCyclePingPong, 99, 1, 0, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX s;
        current = &s;
        // The count comes before the start frame, which is checked against it: start 99 would be
        // refused at 30 frames.
        ASSERT_EQ(setProfileFrameCount(c.frames), 0);
        ProfileM* m = listing(s, "layers", 3);
        ASSERT_EQ(m->setStartFrame(c.start), 0);
        m->setCycleOption(c.option);
        m->setChangeCounter(c.counter);
        m->setRandomSeed(c.seed);
        m->setShowBeforeStart(c.show);
        // A renamed entry is written under its new name, a deleted one as "".
        s.findProfile("a1")->setName("second layer");
        auto* gone = new ProfileI(&s, "gone");
        m->appendProfile(gone);
        // Deleting the profile keeps its place in the list, so the reread list has four entries
        // and the last one leads to null.
        delete gone;
        const std::string file = write(s, "m.vlscene");
        const std::string text = readAll(file);
        EXPECT_NE(text.find(numberedName("startFrame ", c.start) + "\n"), std::string::npos);
        EXPECT_NE(text.find(numberedName("totalFrames ", c.frames) + "\n"), std::string::npos);
        EXPECT_NE(text.find(std::string("cycleOption \"") + cycleOptionName(c.option) + "\""),
                  std::string::npos);
        EXPECT_NE(text.find("profileName \"second layer\"\n"), std::string::npos) << text;
        EXPECT_NE(text.find("profileName \"\"\n"), std::string::npos) << text;
        // The order of the first two lines matters on reading: startFrame may raise the count to
        // one more than itself, and totalFrames after it then has the last word.
        const size_t lines[] = {text.find("startFrame"),    text.find("totalFrames"),
                                text.find("changeCounter"), text.find("cycleOption"),
                                text.find("randomSeed"),    text.find("showBeforeStart"),
                                text.find("profileName")};
        for (size_t k = 1; k < 7; ++k)
            EXPECT_LT(lines[k - 1], lines[k]) << k;

        SceneX back;
        current = &back;
        ASSERT_EQ(loadSceneFile(file.c_str(), &back, false), 0) << commandErrorText;
        auto* q = dynamic_cast<ProfileM*>(back.findProfile("layers"));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->startFrame(), c.start);
        EXPECT_EQ(q->cycleOption(), c.option);
        EXPECT_EQ(q->changeCounter(), c.counter);
        EXPECT_EQ(q->randomSeed(), c.seed);
        EXPECT_EQ(q->showBeforeStart(), c.show);
        EXPECT_EQ(sceneProfileFrameCount(&back), c.frames);
        ASSERT_EQ(q->listCount(), 4);
        EXPECT_EQ(q->profileNameAt(1), back.findProfile("second layer"));
        EXPECT_EQ(q->profileNameAt(3), nullptr);
        EXPECT_EQ(readAll(write(back, "m2.vlscene")), text);
        current = &scene;
    }
}

TEST_F(ProfileMTest, ReadingAScenePutsItsFrameCountOnThatSceneOnly) {
    ProfileM* m = listing(scene, "m", 3);
    setProfileFrame(20);
    // Like an undo step or the clipboard read into a scene of its own.
    SceneX other;
    // The file is read into a scene that is not the current one, so its count of 10 must not reach
    // the program's frame or the main scene.
    ASSERT_EQ(readBlock(other, "startFrame 4\ntotalFrames 10\nprofileName \"x\"\n"), 0)
        << commandErrorText;
    EXPECT_EQ(profileFrame(), 20);
    EXPECT_EQ(sceneProfileFrameCount(&scene), 30);
    EXPECT_EQ(m->frameCount(), 30);
    EXPECT_EQ(sceneProfileFrameCount(&other), 10);
    EXPECT_EQ(m->currentIndex(), 2);  // frame 20 of a loop of three
    // The other scene's profiles see the frame within their own count.
    auto* q = dynamic_cast<ProfileM*>(other.findProfile("m"));
    ASSERT_NE(q, nullptr);
    q->appendProfileName("y");
    q->appendProfileName("z");
    EXPECT_EQ(q->currentIndex(), 0);  // frame 10, start 4: step 6 of three

    // startFrame alone sets the count to one more than the start.
    SceneX third;
    ASSERT_EQ(readBlock(third, "startFrame 50\n"), 0) << commandErrorText;
    EXPECT_EQ(sceneProfileFrameCount(&third), 51);
    EXPECT_EQ(dynamic_cast<ProfileM*>(third.findProfile("m"))->startFrame(), 50);

    // The count lives while the scene's frame-switched profiles do.
    delete third.findProfile("m");
    // With its only frame-switched profile gone, the scene falls back to the program's count, 30
    // here, instead of its own 51.
    EXPECT_EQ(sceneProfileFrameCount(&third), profileFrameCount());
}

TEST_F(ProfileMTest, DamagedBlocksFailCleanly) {
    struct Case {
        const char* what;
        const char* body;
        int result;
        int start;
        int frames;
        int counter;
        int32_t option;
        int listed;
        const char* failure;  // part of commandErrorText, or null
    };
    // A line that fails keeps the value it would have replaced, so the failing cases show start 0,
    // 30 frames and counter 1. A stored start is not held to the stored count as setStartFrame()
    // would hold it: 40 stays beside 20 frames. An unknown option name is no failure and leaves
    // the loop in place.
    const Case cases[] = {
        {"negative start", "startFrame -3\n", -1, 0, 30, 1, kCycleLoop, 0, "<<startFrame>>"},
        {"start past the largest count", "startFrame 1000000\n", -1, 0, 30, 1, kCycleLoop, 0,
         "<<startFrame>>"},
        {"start overflowing", "startFrame 99999999999999\n", -1, 0, 30, 1, kCycleLoop, 0,
         "<<startFrame>>"},
        {"negative count", "totalFrames -1\n", -1, 0, 30, 1, kCycleLoop, 0, "<<totalFrames>>"},
        {"huge count", "totalFrames 2147483647\n", -1, 0, 30, 1, kCycleLoop, 0, "<<totalFrames>>"},
        {"count not a number", "totalFrames many\n", -1, 0, 30, 1, kCycleLoop, 0,
         "<<totalFrames>>"},
        {"start above the stored count", "startFrame 40\ntotalFrames 20\n", 0, 40, 20, 1,
         kCycleLoop, 0, nullptr},
        {"counter not a number", "changeCounter x\n", -1, 0, 30, 1, kCycleLoop, 0,
         "<<changeCounter>>"},
        {"unknown option", "cycleOption \"SIDEWAYS\"\n", 0, 0, 30, 1, kCycleLoop, 0, nullptr},
        {"option word", "cycleOption PING_PONG\n", 0, 0, 30, 1, kCyclePingPong, 0, nullptr},
        {"on for the counter", "changeCounter on\n", 0, 0, 30, 1, kCycleLoop, 0, nullptr},
        {"empty name", "profileName \"\"\nprofileName \"a\"\n", 0, 0, 30, 1, kCycleLoop, 2,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX s;
        const int result = readBlock(s, c.body);
        EXPECT_EQ(result, c.result) << commandErrorText;
        auto* m = dynamic_cast<ProfileM*>(s.findProfile("m"));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->startFrame(), c.start);
        EXPECT_EQ(sceneProfileFrameCount(&s), c.frames);
        EXPECT_EQ(m->changeCounter(), c.counter);
        EXPECT_EQ(m->cycleOption(), c.option);
        EXPECT_EQ(m->listCount(), c.listed);
        if (c.failure != nullptr) {
            EXPECT_NE(std::string(commandErrorText)
                          .find(std::string(c.failure) + " for class <<ProfileM>>"),
                      std::string::npos)
                << commandErrorText;
        }
        // Damage in another scene leaves the frame and the main scene's count alone.
        EXPECT_EQ(profileFrame(), 0);
        EXPECT_EQ(sceneProfileFrameCount(&scene), 30);
    }
    // A listed name longer than a member name is cut as member names are.
    SceneX s;
    ASSERT_EQ(readBlock(s, "profileName \"" + std::string(400, 'n') + "\"\n"), 0);
    EXPECT_EQ(std::string(dynamic_cast<ProfileM*>(s.findProfile("m"))->listedName(0)),
              std::string(255, 'n'));
}

TEST_F(ProfileMTest, AnotherClassNameClosingTheBlockFails) {
    SceneX s;
    const std::string file = path("end.vlscene");
    {
        std::ofstream out(file, std::ios::binary);
        // The block opens as ProfileM and closes as ProfileI, so the reader has to compare the
        // class name on the end line.
        out << " name \"s\"\n begin ProfileM\n  name \"m\"\n end ProfileI\nend SceneX\n";
    }
    commandErrorText[0] = 0;
    EXPECT_NE(loadSceneFile(file.c_str(), &s, false), 0);
    EXPECT_NE(std::string(commandErrorText).find("<<end>> for class <<ProfileM>>"),
              std::string::npos)
        << commandErrorText;
}

TEST_F(ProfileMTest, CopiesBringTheListedProfilesAlong) {
    ProfileM* m = listing(scene, "m", 2);
    ASSERT_EQ(m->setStartFrame(3), 0);
    m->setCycleOption(kCyclePingPong);
    m->setChangeCounter(2);
    m->setRandomSeed(11);
    m->setShowBeforeStart(0);
    // The third entry names no profile, which shows how each way of copying treats a name that
    // leads nowhere.
    m->appendProfileName("nothing here");
    auto sameSettings = [&](ProfileM* p) {
        EXPECT_EQ(p->startFrame(), 3);
        EXPECT_EQ(p->cycleOption(), kCyclePingPong);
        EXPECT_EQ(p->changeCounter(), 2);
        EXPECT_EQ(p->randomSeed(), 11);
        EXPECT_EQ(p->showBeforeStart(), 0);
        EXPECT_EQ(p->listCount(), 3);
    };

    // A clone in the same scene lists the same names.
    ProfileM* clone = ProfileM::cloneNamed(&scene, "clone", *m);
    sameSettings(clone);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(clone->profileNameAt(i), m->profileNameAt(i));
    auto* viaRegistry = dynamic_cast<ProfileM*>(
        MemberClassRegistry::instance().cloneNamed("ProfileM", &scene, "registered", m));
    ASSERT_NE(viaRegistry, nullptr);
    sameSettings(viaRegistry);

    // Into another scene: the listed artwork comes along, a name of nothing becomes the default.
    SceneX second;
    // A profile named a1 already waits in the second scene. The copy has to update it in place, so
    // the same pointer is expected afterwards, now with the new layer.
    auto* stale = new ProfileI(&second, "a1");
    stale->setLayer("old");
    dynamic_cast<ProfileI*>(scene.findProfile("a1"))->setLayer("new");
    ProfileM* copy = ProfileM::copyFrom(&second, *m, 0);
    sameSettings(copy);
    EXPECT_STREQ(copy->name(), "m");
    auto* a0 = dynamic_cast<ProfileI*>(copy->profileNameAt(0));
    ASSERT_NE(a0, nullptr);
    EXPECT_EQ(a0->scene(), &second);
    EXPECT_TRUE(*a0->outline() == box(10));
    EXPECT_EQ(copy->profileNameAt(1), stale);
    EXPECT_STREQ(stale->layer(), "new");
    EXPECT_STREQ(copy->listedName(2), "defaultProfileI");

    // Mode 5 lists the names only.
    SceneX third;
    // The third scene has no a0, so the name is kept but leads nowhere, and the name of nothing is
    // not replaced by the default.
    ProfileM* named = ProfileM::copyFrom(&third, *m, 5);
    EXPECT_STREQ(named->listedName(0), "a0");
    EXPECT_EQ(named->profileNameAt(0), nullptr);
    EXPECT_STREQ(named->listedName(2), "nothing here");

    // Mode 2 within the scene makes new artwork profiles under free names.
    ProfileM* twin = ProfileM::copyFrom(&scene, *m, 2);
    // The name "m" is taken in this scene, so the copy gets another one, and its list points at
    // new artwork, equal in outline but separate.
    EXPECT_STRNE(twin->name(), "m");
    auto* a0copy = dynamic_cast<ProfileI*>(twin->profileNameAt(0));
    ASSERT_NE(a0copy, nullptr);
    EXPECT_NE(a0copy, m->profileNameAt(0));
    EXPECT_TRUE(*a0copy->outline() == box(10));

    // Assigning into a profile of another scene brings the listed profiles there too.
    SceneX fourth;
    auto* target = new ProfileM(&fourth, "t");
    // This entry has to vanish in the assignment: sameSettings() expects three entries, not four.
    target->appendProfileName("leftover");
    target->assignFrom(*m);
    sameSettings(target);
    ASSERT_NE(dynamic_cast<ProfileI*>(target->profileNameAt(1)), nullptr);
    EXPECT_EQ(target->profileNameAt(1)->scene(), &fourth);
    EXPECT_STREQ(target->listedName(2), "defaultProfileI");
}

}  // namespace profile_m_test
