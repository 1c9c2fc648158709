/*
 * Checks what happens to an animation track's poses and transitions when objects are moved by
 * hand, recentred or given a new parent. Tracks are built from span strings such as "P0-9 T10-19",
 * where P is a pose and T a transition, and the manager is then called at a chosen frame. Poses
 * made through a registered factory write a line to the shared segment log in place of storing
 * transforms, and the tests compare those lines or read the element caches directly. The factory
 * has to be registered before the tracks are built, and the log has to be cleared just before the
 * call under test, since it outlives a single scene.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/element_cache.h"
#include "core/box3.h"
#include "objects/primitive_settings.h"

#include "tests/timeline/timeline_test_support.h"

namespace adjust_at_pose_test {

using anim_track_test::segmentLog;
using timeline_test::TimelineScene;

// A pose that notes which span took a hand adjustment and for how many members.
class RecordingPose : public anim_track_test::TestPose {
  public:
    using anim_track_test::TestPose::LoggingSegment;
    // Replaces the storing itself, so a hand adjustment leaves only a log line and no changed
    // cache. The line holds the span's start frame and the number of objects handed over: "store
    // 20 0" is the pose starting at 20 with no objects.
    void storeTransforms(double, const std::vector<Object*>& objects,
                         const std::vector<NodeTransform>*, bool) override {
        segmentLog().push_back("store " + std::to_string(startFrame()) + " " +
                               std::to_string(objects.size()));
    }
    static AnimTrackSegment* make(SceneX* scene, AnimTrack* track, int32_t trackType) {
        return new RecordingPose(scene, track, trackType);
    }
};

struct AdjustScene : TimelineScene {
    // Poses are created by class name, so the registration belongs in the constructor, ahead of
    // the first call to track(). A test that needs another pose class registers it afterwards
    // under the same name.
    AdjustScene() { registerSegmentClass("AnimPose", RecordingPose::make); }
    // A track of the type over the spans ("P0-9 T10-19"), its one member object of the name.
    AnimTrack* track(const char* name, int type, const std::string& spans) {
        AnimTrack* t = trackOf(name, spans, type);
        // The member is named after its track with an "m" added, so track "A" animates "Am". Tests
        // select and look up members by that name.
        ObjectP* member = object((std::string(name) + "m").c_str());
        t->setMembers({member});
        // Segments that already hold element caches are left alone, so the member is not added to
        // them a second time.
        for (AnimTrackSegment* seg : t->segments())
            if (seg->elementCaches().empty()) seg->addObjectElements({member});
        return t;
    }
    void selectMember(const char* name) {
        scene.addToSelection(scene.findMember(name), false, false, false);
    }
    // Keeps only the log lines that start with "store", since segments may log other events too,
    // and joins them in the order in which the poses were visited.
    std::string stores() const {
        std::string out;
        for (const std::string& line : segmentLog())
            if (line.rfind("store", 0) == 0) out += (out.empty() ? "" : ", ") + line;
        return out;
    }
};

TEST(AdjustAtPose, WhichPosesTakeTheMoveAndWhichNoticeIsShown) {
    constexpr int O = AnimTrack::kObjectTrack;
    constexpr int C = AnimTrack::kCameraTrack;
    constexpr int L = AnimTrack::kLightTrack;
    constexpr int W = AnimTrack::kWarpTrack;
    struct Track {
        int type;
        const char* spans;
    };
    // Tracks are named A, B and C by their position in the list, so a case can have three at most
    // and its select string refers to Am, Bm and Cm.
    struct Case {
        const char* what;
        std::vector<Track> tracks;
        double frame;
        bool cameras;
        bool objects;
        bool offline;
        const char* select;  // member names, "" for none
        const char* stores;
        const char* notice;  // "C" camera, "O" object, "" none
    };
    // The number in a store line is the size of the whole selection, not of the track's share:
    // with Am and Bm selected, track B logs "store 0 2" although only Bm is its own. Camera and
    // light tracks need no selection and log a count of 0. Frame 9.75 still belongs to P0-9, so
    // the pose takes the move; rounding it up to 10 would land in the transition and give a notice
    // instead.
    const Case cases[] = {
        {"a transition under the marker on two object tracks: one notice, no pose changed",
         {{O, "P0-9 T10-19 P20-29"}, {O, "P0-9 T10-19 P20-29"}},
         15,
         false,
         true,
         false,
         "Am Bm",
         "",
         "O"},
        {"a camera moved after the last pose: that pose takes it",
         {{C, "P0-9 T10-19 P20-29"}},
         40,
         true,
         false,
         false,
         "",
         "store 20 0",
         ""},
        {"the offline camera: nothing, no notice",
         {{C, "P0-9 T10-19 P20-29"}},
         25,
         true,
         false,
         true,
         "",
         "",
         ""},
        {"an empty selection: the camera and light tracks only",
         {{O, "P0-29"}, {C, "P0-29"}, {L, "P0-29"}},
         5,
         true,
         true,
         false,
         "",
         "store 0 0, store 0 0",
         ""},
        {"a camera notice ends the visit",
         {{C, "P0-9 T10-19"}, {L, "P0-19"}},
         15,
         true,
         false,
         false,
         "",
         "",
         "C"},
        {"an object notice does not",
         {{O, "P0-9 T10-19"}, {O, "P0-19"}},
         15,
         false,
         true,
         false,
         "Am Bm",
         "store 0 2",
         "O"},
        {"object tracks need a selected member of theirs",
         {{O, "P0-19"}, {O, "P0-19"}},
         5,
         false,
         true,
         false,
         "Bm",
         "store 0 1",
         ""},
        {"warp tracks never, camera tracks not for object moves",
         {{W, "P0-19"}, {C, "P0-19"}},
         5,
         false,
         true,
         false,
         "Am",
         "",
         ""},
        {"a fraction of a frame counts as the frame it is in",
         {{O, "P0-9 T10-19"}},
         9.75,
         false,
         true,
         false,
         "Am",
         "store 0 1",
         ""},
    };
    for (const Case& c : cases) {
        AdjustScene m;
        const char* names[] = {"A", "B", "C"};
        for (size_t i = 0; i < c.tracks.size(); ++i)
            m.track(names[i], c.tracks[i].type, c.tracks[i].spans);
        m.rebuild();
        // Reading word by word lets one string name several members, and an empty string selects
        // nothing.
        std::istringstream in(c.select);
        for (std::string name; in >> name;)
            m.selectMember(name.c_str());
        ASSERT_EQ(m.manager.setSceneCurrentFrame(c.frame), 0) << c.what;
        // Set for each case, true or false, so that the offline case does not carry over into the
        // next one.
        setOfflineCamera(c.offline);
        // Building the scene and changing the frame may log lines of their own, so the log is
        // emptied right before the call that is measured.
        segmentLog().clear();
        EXPECT_EQ(m.manager.adjustAtPose(c.cameras, c.objects, false, nullptr, nullptr, true), 0);
        EXPECT_EQ(m.stores(), c.stores) << c.what;
        const std::string notice = TimelineScene::alert();
        // Only the beginning of the notice is compared, which leaves the rest of its wording free.
        const std::string expected = *c.notice == 'C'   ? "\rCamera positions"
                                     : *c.notice == 'O' ? "\rObject positions"
                                                        : "";
        EXPECT_EQ(notice.substr(0, expected.size()), expected) << c.what;
        // An empty prefix matches whatever text was shown, so a case without a notice needs this
        // separate comparison.
        if (expected.empty()) {
            EXPECT_EQ(notice, "") << c.what;
        }
    }
}

TEST(AdjustAtPose, WithoutWarnNoNoticeAndAGivenListIsHandedThrough) {
    AdjustScene m;
    m.track("A", AnimTrack::kObjectTrack, "P0-9 T10-19");
    AnimTrack* b = m.track("B", AnimTrack::kObjectTrack, "P0-19");
    m.rebuild();
    m.selectMember("Am");
    ASSERT_EQ(m.manager.setSceneCurrentFrame(15), 0);
    segmentLog().clear();
    // Frame 15 lies in A's transition, which brings up the object notice when the last argument is
    // true. With false the call still returns 0 but stays silent.
    EXPECT_EQ(m.manager.adjustAtPose(false, true, false, nullptr, nullptr, false), 0);
    EXPECT_EQ(TimelineScene::alert(), "");
    // Only the listed object's track, with the whole list, even with nothing selected.
    m.scene.clearSelection(false);
    // The list names Bm while the selection made further down is Am, so the result shows which of
    // the two picks the track.
    std::vector<Object*> list{dynamic_cast<Object*>(m.scene.findMember("Bm"))};
    segmentLog().clear();
    EXPECT_EQ(m.manager.adjustAtPose(false, true, false, &list, nullptr, true), 0);
    EXPECT_EQ(m.stores(), "");  // an empty selection skips object tracks
    m.selectMember("Am");
    segmentLog().clear();
    EXPECT_EQ(m.manager.adjustAtPose(false, true, false, &list, nullptr, true), 0);
    // At frame 15 track A is in its transition and B is in P0-19, so the single store with start
    // frame 0 can only come from B. The count of 1 is the length of the list.
    EXPECT_EQ(m.stores(), "store 0 1");
    EXPECT_EQ(m.manager.trackOfObject(list[0]), b);
}

// In set mode a move goes straight into the start transform of the pose's element cache and
// storeTransforms is not called, hence the empty store log at each frame.
TEST(AdjustAtPose, SetModeCapturesStartsWithoutNotices) {
    AdjustScene m;
    AnimTrack* a = m.track("A", AnimTrack::kObjectTrack, "P0-9 T10-19 P20-29");
    m.rebuild();
    m.manager.setSetMode(true);
    auto* member = dynamic_cast<Object*>(m.scene.findMember("Am"));
    ASSERT_NE(member, nullptr);
    m.selectMember("Am");
    for (const double frame : {15.0, 5.0, 40.0}) {
        ASSERT_EQ(m.manager.setSceneCurrentFrame(frame), 0);
        // The x position equals the frame number, so the value found in a cache later tells at
        // which frame it was captured. The move comes after the frame change, as a move by hand
        // would.
        member->localTransform().setTranslate(frame, 2, 3);
        segmentLog().clear();
        EXPECT_EQ(m.manager.adjustAtPose(false, true, false, nullptr, nullptr, true), 0);
        EXPECT_EQ(TimelineScene::alert(), "") << frame;
        EXPECT_EQ(m.stores(), "") << frame;
        // The pose at the frame (the last one after all of them) took the placement; a
        // transition under the marker changes nothing.
        const int pose = frame == 5.0 ? 0 : 2;
        // Frame 15 is in the transition and has no pose to inspect; the index computed for it is
        // not used. Frame 5 leads to segment 0 and frame 40 to segment 2, the last pose.
        if (frame == 15.0) continue;
        ASSERT_EQ(a->segmentAt(pose)->elementCaches().size(), 1u);
        const AnimElementCache& cache = *a->segmentAt(pose)->elementCaches().front();
        EXPECT_DOUBLE_EQ(cache.startTransform().translate().x, frame);
        // The placement goes into the start transform alone; the tweak stays at zero, so the move
        // is not counted twice.
        EXPECT_DOUBLE_EQ(cache.tweakTransform().translate().x, 0.0);
    }
}

// A hand move the animation puts back: the view takes no undo level for it. Tracks A and B each
// animate their member "Am" / "Bm"; "loose" is in no track and "A" is track A's own node.
TEST(AdjustAtPose, TransitionsPutBackOnlyMembersEveryTrackMovesThroughATransition) {
    struct Case {
        const char* what;
        const char* bSpans;
        double frame;
        const char* objects;
        bool fragments;  // the first object shown as its fragments
        bool putBack;
    };
    // Track A has its transition at 10 to 19, so frame 15 is inside it and frames 5, 9.75 and 40
    // are not. One object that fails the test makes the whole answer false, and an empty list
    // gives false too rather than passing for lack of a counterexample.
    const Case cases[] = {
        {"a member inside its track's transition", "P0-29", 15, "Am", false, true},
        {"the same member at a pose", "P0-29", 5, "Am", false, false},
        {"after the last pose, which holds it", "P0-29", 40, "Am", false, false},
        {"a fraction of a frame counts as the frame it is in", "P0-29", 9.75, "Am", false, false},
        {"two members, each inside a transition", "P0-9 T10-19", 15, "Am Bm", false, true},
        {"two members, one of them at a pose", "P0-29", 15, "Am Bm", false, false},
        {"an object no track animates", "P0-29", 15, "Am loose", false, false},
        {"a track's own node", "P0-29", 15, "A", false, false},
        {"a member shown as its fragments", "P0-29", 15, "Am", true, false},
        {"nothing", "P0-29", 15, "", false, false},
    };
    for (const Case& c : cases) {
        AdjustScene m;
        m.track("A", AnimTrack::kObjectTrack, "P0-9 T10-19 P20-29");
        m.track("B", AnimTrack::kObjectTrack, c.bSpans);
        m.object("loose");
        m.rebuild();
        ASSERT_EQ(m.manager.setSceneCurrentFrame(c.frame), 0) << c.what;
        std::vector<Object*> objects;
        std::istringstream in(c.objects);
        for (std::string name; in >> name;) {
            objects.push_back(dynamic_cast<Object*>(m.scene.findMember(name.c_str())));
            // The cast gives null for a name that is missing or is not an Object. Stopping here
            // keeps a misspelt case from passing a null pointer to the manager.
            ASSERT_NE(objects.back(), nullptr) << c.what << ": " << name;
        }
        // Both flags are set together: the object has fragments and is currently shown as them.
        // The case that asks for this names Am, so the list has a first object.
        if (c.fragments)
            objects.front()->setFlag(ObjectFlags::hasFragments | ObjectFlags::fragmentsShown, true);
        EXPECT_EQ(m.manager.transitionsPutBack(objects), c.putBack) << c.what;
    }
}

// An object whose render box is set by the test (its outline as the bevel view left it).
class BoxObject : public ObjectP {
  public:
    using ObjectP::ObjectP;
    // Limits come in pairs for x, y and z, so the centre starts at (5, 2, 1). With xMax raised to
    // 20 it becomes (10, 2, 1).
    Box3 box{0, 10, 0, 4, 0, 2};
    void localBounds(Box3& out, int) override { out = box; }
};

TEST(RecenterSelectedPivots, PivotsGoToTheBoxCentreInTheSegmentsTheFrameReaches) {
    struct Case {
        const char* what;
        int animType;
        bool textNull;
        double frame;
        double growTo;         // the box's new right side
        const char* expected;  // each segment's element origin x
    };
    // An origin of -1 means the segment was not touched. Per track, the three segments all take
    // the centre. Per segment, only the one at the frame does, and frame 40, past the last span,
    // falls back to the last segment: "-1 -1 5".
    const Case cases[] = {
        {"per track: every segment", AnimTrack::kPerTrack, false, 5, 10, "5 5 5"},
        {"an outline grown right by 10: half of it", AnimTrack::kPerTrack, false, 5, 20,
         "10 10 10"},
        {"per segment: only the one at the frame", AnimTrack::kPerSegment, false, 5, 10, "5 -1 -1"},
        {"per segment, in a gap after the last: the last one", AnimTrack::kPerSegment, false, 40,
         10, "-1 -1 5"},
        {"a text block's null is left alone", AnimTrack::kPerTrack, true, 5, 10, "-1 -1 -1"},
    };
    for (const Case& c : cases) {
        AdjustScene m;
        AnimTrack* t = m.track("A", AnimTrack::kObjectTrack, "P0-9 T10-19 P20-29");
        auto* box = new BoxObject(&m.scene, "Box");
        // A null primitive with null type 1 stands for a text block here, and its pivot must not
        // be moved to the centre of its own box.
        if (c.textNull) {
            box->setPrimitiveType(kPrimitiveNull);
            box->setNullType(1);
        }
        t->setAnimType(c.animType);
        t->setMembers({box});
        for (AnimTrackSegment* seg : t->segments()) {
            seg->addObjectElements({box});
            // The segments also hold a cache for Am, which track() added, so the one for the box
            // is looked up by object instead of being taken from the front. Starting at -1, a
            // value no centre in the table has, makes an untouched origin recognisable.
            AnimTrackSegment::findElementCache(seg->elementCaches(), box, nullptr)
                ->startTransform()
                .setOrigin(-1, 0, 0);
        }
        m.rebuild();
        // The box grows after the rebuild, so the recentring has to ask for the bounds anew to
        // reach the expected centre.
        box->box.xMax = c.growTo;
        m.selectMember("Box");
        ASSERT_EQ(m.manager.setSceneCurrentFrame(c.frame), 0);
        EXPECT_EQ(m.manager.recenterSelectedPivots(), 0);
        std::string origins;
        for (AnimTrackSegment* seg : t->segments()) {
            const AnimElementCache* cache =
                AnimTrackSegment::findElementCache(seg->elementCaches(), box, nullptr);
            ASSERT_NE(cache, nullptr) << c.what;
            if (!origins.empty()) origins += ' ';
            // A stream prints 5.0 as "5", which keeps the expected strings short; std::to_string
            // would give "5.000000".
            std::ostringstream x;
            x << cache->startTransform().origin().x;
            origins += x.str();
            // The whole centre, not only its x.
            if (cache->startTransform().origin().x != -1.0) {
                EXPECT_DOUBLE_EQ(cache->startTransform().origin().y, 2.0) << c.what;
                EXPECT_DOUBLE_EQ(cache->startTransform().origin().z, 1.0) << c.what;
            }
        }
        EXPECT_EQ(origins, c.expected) << c.what;
    }
}

// A pose that notes, when it takes a hand adjustment, where its first object hangs.
class ParentNotingPose : public anim_track_test::TestPose {
  public:
    using anim_track_test::TestPose::LoggingSegment;
    // Records the state at the moment of the call: the parent must already have been changed and
    // the world position kept by the time the pose stores. The world matrix is brought up to date
    // first because the line reads the cached copy, whose entry (3, 0) is the x translation.
    void storeTransforms(double, const std::vector<Object*>& objects,
                         const std::vector<NodeTransform>*, bool) override {
        std::ostringstream line;
        Object* first = objects.empty() ? nullptr : objects.front();
        first->updateWorldMatrix();
        line << "store " << startFrame() << " " << objects.size() << " under "
             << first->parent()->name() << " at " << first->cachedWorldMatrix()(3, 0);
        segmentLog().push_back(line.str());
    }
    static AnimTrackSegment* make(SceneX* scene, AnimTrack* track, int32_t trackType) {
        return new ParentNotingPose(scene, track, trackType);
    }
};

TEST(ReparentAnimatedObject, EachPoseAdjustedUnderTheNewParentForTheObjectAndItsDescendants) {
    AdjustScene m;
    // Takes the place of the RecordingPose that the AdjustScene constructor registered under this
    // name. It has to come before track(), which creates the poses.
    registerSegmentClass("AnimPose", ParentNotingPose::make);
    m.track("A", AnimTrack::kObjectTrack, "P0-9 T10-19 P20-29");
    m.rebuild();
    auto* member = dynamic_cast<Object*>(m.scene.findMember("Am"));
    ASSERT_NE(member, nullptr);
    ObjectP* child = m.object("child");
    // The child is in no track itself and counts only as a descendant of Am, which brings the
    // number of objects in the store lines to 2.
    child->setParentByName("Am");
    ObjectP* parent = m.object("P");
    // Parent and member stand at different places, so keeping the world x at 3 under a parent at
    // 10 requires a new local x of -7. If the local transform were carried over unchanged, the log
    // would show 13.
    parent->localTransform().setTranslate(10, 0, 0);
    member->localTransform().setTranslate(3, 0, 0);
    ObjectP* stray = m.object("stray");
    m.selectMember("Am");

    // An object that no track animates is refused with -1.
    EXPECT_EQ(m.manager.reparentAnimatedObject(parent, stray), -1);
    segmentLog().clear();
    EXPECT_EQ(m.manager.reparentAnimatedObject(parent, member), 0);
    // Both poses, not the transition, each with the object and its child, the object under the
    // new parent where it stood before.
    EXPECT_EQ(m.stores(), "store 0 2 under P at 3, store 20 2 under P at 3");
    // Every segment hangs the object under the new parent from now on.
    for (AnimTrackSegment* seg : m.manager.trackOfObject(member)->segments())
        EXPECT_EQ(AnimTrackSegment::findElementCache(seg->elementCaches(), member, nullptr)
                      ->parentMember(),
                  parent);
}

// Several objects moved at once: every pose is shown and adjusted once for all of them (with
// their descendants, each once), not once per object; objects no track animates are left.
TEST(ReparentAnimatedObject, ManyObjectsShareOneAdjustmentPerPose) {
    AdjustScene m;
    registerSegmentClass("AnimPose", ParentNotingPose::make);
    // Three poses start at 0, 20 and 40 with two transitions between them, so three store lines
    // are expected however many objects are moved.
    AnimTrack* track = m.track("A", AnimTrack::kObjectTrack, "P0-9 T10-19 P20-29 T30-39 P40-49");
    auto* first = dynamic_cast<Object*>(m.scene.findMember("Am"));
    ASSERT_NE(first, nullptr);
    ObjectP* second = m.object("Bm");
    track->setMembers({first, second});
    for (AnimTrackSegment* seg : track->segments())
        seg->addObjectElements({first, second});
    m.rebuild();
    ObjectP* child = m.object("child");
    child->setParentByName("Bm");
    ObjectP* parent = m.object("P");
    parent->localTransform().setTranslate(10, 0, 0);
    first->localTransform().setTranslate(3, 0, 0);
    ObjectP* stray = m.object("stray");
    m.selectMember("Am");
    // The frame shown comes back once the poses have been shown.
    m.manager.updateAnimation(25, true, 0, false);
    const double shown = m.manager.sceneCurrentFrame();

    segmentLog().clear();
    // The result counts distinct animated objects: the stray and the repeated first object add
    // nothing, which leaves 2. Only Am is selected, yet both are moved, so the list decides and
    // not the selection. Each store line counts 3 objects: Am, Bm and Bm's child.
    EXPECT_EQ(m.manager.reparentAnimatedObjects(parent, {first, stray, second, first}), 2);
    EXPECT_EQ(m.stores(),
              "store 0 3 under P at 3, store 20 3 under P at 3, store 40 3 under P at 3");
    EXPECT_EQ(m.manager.sceneCurrentFrame(), shown);
    EXPECT_EQ(shown, 25.0);
    // Every segment that holds an object hangs it under the new parent from now on.
    for (Object* o : {first, static_cast<Object*>(second)}) {
        int poses = 0;
        for (AnimTrackSegment* seg : track->segments()) {
            const AnimElementCache* cache =
                AnimTrackSegment::findElementCache(seg->elementCaches(), o, nullptr);
            // A segment without a cache for the object is passed over. The count of poses checked
            // after the loop makes sure that this does not hide a pose that lost the object.
            if (cache == nullptr) continue;
            poses += seg->isTransition() == 0 ? 1 : 0;
            EXPECT_EQ(cache->parentMember(), parent) << o->name() << " " << seg->startFrame();
        }
        EXPECT_EQ(poses, 3) << o->name();
    }
    EXPECT_NE(stray->parent(), parent);
}

}  // namespace adjust_at_pose_test
