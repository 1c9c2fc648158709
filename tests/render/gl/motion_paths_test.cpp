/*
 * Checks motion path drawing on three levels: the pixels of one list of positions, the plan that
 * decides for an element whether to sample, draw or clear, and the whole route from a view through
 * the timeline's tracks to recorded positions. The path tests draw into a 64 x 16 offscreen target
 * whose units are pixels and look at the alpha of row 8, where the positions lie. The track tests
 * build a PathScene, whose poses move objects along a known line, and count pose evaluations to
 * tell a fresh sampling from a redraw. PathScene installs its paths through a global pointer, so
 * two of them must not be alive at once.
 */
#include "render/gl/motion_paths.h"

#include <gtest/gtest.h>

#include <vector>

#include "anim/element_cache.h"
#include "anim/segment_factory.h"
#include "render/gl/gl_calls.h"
#include "render/gl/offscreen_target.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/timeline/timeline_test_support.h"
#include "timeline/motion_path_tracks.h"

TEST_F(GLTest, PathTypesDrawDotsLinesBothOrNothing) {
    OffscreenTarget target;
    ASSERT_TRUE(target.create(64, 16, 8, true, 0));
    // Three recorded positions along y = 8.5; a dot at each, a line between them.
    const std::vector<Vector3> positions = {{4.5, 8.5, 0}, {32.5, 8.5, 0}, {60.5, 8.5, 0}};
    struct Case {
        int type;
        bool dot;
        bool line;
    };
    // Type 4 is the one that draws nothing; type 5 comes out like type 3, with both dots and line.
    const Case cases[] = {
        {1, true, false}, {2, false, true}, {3, true, true}, {4, false, false}, {5, true, true}};
    for (const Case& c : cases) {
        RenderView view;
        view.displayPathType = c.type;
        target.begin(true);
        drawMotionPath(view, positions, false);
        target.end();
        std::vector<unsigned char> bytes(64 * 16 * 4);
        // The read comes after end(), so the target's frame buffer is bound by hand and the
        // binding is set back to 0 before the next case.
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glReadPixels(0, 0, 64, 16, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Positions at y 8.5 fall in pixel row 8. For x 32 the alpha byte is (8 * 64 + 32) * 4 + 3
        // = 2179.
        const auto alpha = [&](int x) {
            return bytes[(8u * 64u + static_cast<size_t>(x)) * 4 + 3];
        };
        // Dots are opaque (RGB only); the line, drawn after them, keeps its colour's alpha of 0.5.
        EXPECT_EQ(alpha(32) > 0, c.dot || c.line) << c.type;
        if (!c.line) {
            EXPECT_EQ(alpha(32) == 255, c.dot) << c.type;
        }
        // Column 18 lies between the dots at 4.5 and 32.5, out of reach of both, so only the line
        // can colour it.
        EXPECT_EQ(alpha(18) > 0, c.line) << c.type;
    }
}

TEST(MotionPathPlan, ElementRulesDecideSamplingAndDrawing) {
    // Facts: group, group visible, object, object visible, camera, stands alone, has positions.
    struct Case {
        const char* what;
        PathElementFacts facts;
        // The element's place in its list. Index 0 is special: the facts that get an object alone
        // a new path at index 1 give it nothing at index 0 unless all pivots are asked for.
        int index;
        bool allPivots;
        bool sample;
        bool draw;
    };
    // Sampling and drawing are expected separately because they can differ: a hidden element that
    // already has positions is still drawn, but it is not sampled, and without positions it gets
    // neither.
    const Case cases[] = {
        {"plain object inside a group",
         {false, false, true, true, false, false, false},
         1,
         false,
         false,
         false},
        {"plain object with a path keeps it",
         {false, false, true, true, false, false, true},
         1,
         false,
         false,
         true},
        {"object alone, no path yet",
         {false, false, true, true, false, true, false},
         1,
         false,
         true,
         true},
        {"object alone with its path",
         {false, false, true, true, false, true, true},
         1,
         false,
         false,
         false},
        {"first element never alone without all pivots",
         {false, false, true, true, false, true, false},
         0,
         false,
         false,
         false},
        {"first element alone with all pivots",
         {false, false, true, true, false, false, false},
         0,
         true,
         true,
         true},
        {"camera", {false, false, false, false, true, false, false}, 1, false, true, true},
        {"visible group", {true, true, true, true, false, true, false}, 1, false, true, true},
        {"hidden group keeps what it has",
         {true, false, true, true, false, true, true},
         1,
         false,
         false,
         true},
        {"hidden object keeps what it has",
         {false, false, true, false, false, true, true},
         1,
         false,
         false,
         true},
        {"hidden object samples nothing",
         {false, false, true, false, false, true, false},
         1,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        // Starts false for each row, and the one-path rule is off (fourth argument), so no row may
        // come back cleared.
        bool seen = false;
        const PathElementPlan plan = planPathElement(c.facts, c.index, c.allPivots, false, seen);
        EXPECT_EQ(plan.sample, c.sample) << c.what;
        EXPECT_EQ(plan.draw, c.draw) << c.what;
        EXPECT_FALSE(plan.cleared) << c.what;
    }
}

TEST(MotionPathPlan, OnePathPerGroupClearsEveryLaterElement) {
    // Both elements already have positions, so a missing path in the results below can only come
    // from the one-path rule.
    const PathElementFacts camera{false, false, false, false, true, false, true};
    const PathElementFacts groupedOnly{false, false, true, true, false, false, true};
    // Carried by reference from call to call; it remembers whether the group's one path has been
    // taken.
    bool seen = false;
    // An element outside the rule does not count as the group's first.
    EXPECT_FALSE(planPathElement(groupedOnly, 1, false, true, seen).cleared);
    // The camera at index 2 is the first element that counts, so it keeps its path although
    // another element was planned before it.
    EXPECT_FALSE(planPathElement(camera, 2, false, true, seen).cleared);
    // The same facts again, now with the group's path taken: cleared, and neither drawn nor
    // sampled.
    const PathElementPlan later = planPathElement(camera, 3, false, true, seen);
    EXPECT_TRUE(later.cleared);
    EXPECT_FALSE(later.draw);
    EXPECT_FALSE(later.sample);
}

namespace {

// Counts evaluate() calls of all moving poses together. A count that stays the same across a draw
// proves that the scene was not moved for it.
int gMovingEvaluations = 0;

// A pose that carries each element's object along x, 12 units a frame from x 8.5, at y 8.5 (pixel
// centres of the test target).
class MovingPose : public anim_track_test::TestPose {
  public:
    using anim_track_test::TestPose::TestPose;
    // Frame 2 of a segment starting at frame 0 gives x = 8.5 + 12 * 2 = 32.5. Caches without an
    // object are passed over.
    void evaluate(double frame, bool, bool) override {
        ++gMovingEvaluations;
        for (const auto& cache : elementCaches())
            if (Object* object = cache->object())
                object->localTransform().setTranslate(8.5 + 12.0 * (frame - startFrame()), 8.5,
                                                      0.0);
    }
    static AnimTrackSegment* make(SceneX* scene, AnimTrack* track, int32_t trackType) {
        return new MovingPose(scene, track, trackType);
    }
};

// Tracks of moving poses over frames 0..4 in a manager scene, their paths installed for the
// views; one row per named track.
struct PathScene : timeline_test::ManagerScene {
    // Built after the base scene and destroyed before it, so the manager it refers to outlives it.
    TrackMotionPaths paths{manager};
    std::vector<Object*> nodes;

    explicit PathScene(int trackCount) {
        // Registered before any track is added, so that the segments the tracks receive are moving
        // poses.
        registerSegmentClass("AnimPose", MovingPose::make);
        for (int k = 0; k < trackCount; ++k) {
            const std::string name = "mover" + std::to_string(k);
            AnimTrack* track = addTrack(name.c_str(), AnimTrack::kObjectTrack);
            Object* node = scene.findObject(name.c_str());
            AnimTrackSegment* s = track->segmentAt(0);
            // Five frames, 0 to 4, which is why a sampled path holds five positions.
            s->setLength(5);
            s->addObjectElements({node});
            nodes.push_back(node);
        }
        // Installed once the tracks stand; the counter is then reset so that evaluations made
        // during the setup are not counted.
        setMotionPathTracks(&paths);
        gMovingEvaluations = 0;
    }
    // The global pointer refers to a member of this object, so it is taken back before the member
    // dies. Copying is deleted for the same reason: a copy's destructor would uninstall the
    // original's paths.
    ~PathScene() { setMotionPathTracks(nullptr); }
    PathScene(const PathScene&) = delete;
    PathScene& operator=(const PathScene&) = delete;

    // The positions recorded for the track's only element; empty until a helper drawing has
    // sampled them.
    const std::vector<Vector3>& path(int track) {
        return tracks[static_cast<size_t>(track)]->segmentAt(0)->elementCaches()[0]->sampleList();
    }
};

// The floor is off so that its lines cannot add alpha to the row being read. All pivots are on
// because each track's one element is the first of its list, and as a plain object that gets a new
// path only with them.
RenderView pathView() {
    RenderView view;
    view.showHelpers = 1;
    view.showMotionPaths = 1;
    view.showAllPivots = 1;
    view.showFloor = 0;
    view.displayPathType = static_cast<int>(PathDisplay::dotsAndLines);
    return view;
}

// Draws the helpers of the view into a 64 x 16 target whose units are pixels; the alpha row y 8.
std::vector<unsigned char> pathRow(Scene& scene, RenderView& view) {
    OffscreenTarget target;
    EXPECT_TRUE(target.create(64, 16, 8, true, 0));
    target.begin(true);
    // Besides drawing, this call samples the paths that have no positions yet, so a caller
    // interested only in the samples can ignore the returned row.
    drawHelperGeometry(scene, view);
    target.end();
    std::vector<unsigned char> bytes(64 * 16 * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glReadPixels(0, 0, 64, 16, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<unsigned char> row(64);
    for (size_t x = 0; x < 64; ++x)
        row[x] = bytes[(8u * 64u + x) * 4 + 3];
    return row;
}

}  // namespace

TEST_F(GLTest, MotionPathIsSampledFromTheTrackOnceThenRedrawn) {
    PathScene m(1);
    // Frame 2 is neither the first nor the last sampled frame, so a scene left where the sampling
    // ended would show up in the checks below.
    m.manager.updateAnimation(2.0, true, 0, true);
    RenderView view = pathView();
    const std::vector<unsigned char> first = pathRow(m.scene, view);
    // Five frames sampled at the object's placements, the scene put back on frame 2.
    ASSERT_EQ(m.path(0).size(), 5u);
    // The expected x values are 8.5, 20.5, 32.5, 44.5 and 56.5, so the samples fall in pixel
    // columns 8, 20, 32, 44 and 56.
    for (size_t f = 0; f < 5; ++f) {
        EXPECT_DOUBLE_EQ(m.path(0)[f].x, 8.5 + 12.0 * static_cast<double>(f)) << f;
        EXPECT_DOUBLE_EQ(m.path(0)[f].y, 8.5) << f;
    }
    EXPECT_DOUBLE_EQ(m.globals().currFrame(), 2.0);
    EXPECT_DOUBLE_EQ(m.nodes[0]->localTransform().translate().x, 32.5);
    // The line runs from the first sample to the last (the dots reach a pixel further), nothing
    // beyond.
    for (size_t x = 0; x < 64; ++x) {
        // Columns 7 and 57 are left out, as a dot may or may not touch them.
        if (x < 7 || x > 57 || (x >= 8 && x <= 56)) {
            EXPECT_EQ(first[x] > 0, x >= 8 && x <= 56) << x;
        }
    }

    // The next picture draws the recorded path without moving the scene again: dots only, one
    // opaque dot on each sample.
    const int evaluations = gMovingEvaluations;
    view.displayPathType = static_cast<int>(PathDisplay::dots);
    const std::vector<unsigned char> dots = pathRow(m.scene, view);
    EXPECT_EQ(gMovingEvaluations, evaluations);
    for (int x : {8, 20, 32, 44, 56})
        EXPECT_EQ(dots[static_cast<size_t>(x)], 255) << x;
    // Columns outside the path or halfway between two samples must stay empty, which shows that no
    // line is drawn.
    for (int x : {4, 14, 26, 38, 50, 60})
        EXPECT_EQ(dots[static_cast<size_t>(x)], 0) << x;
    // Drawing again must not append to the recorded positions.
    EXPECT_EQ(m.path(0).size(), 5u);
}

TEST_F(GLTest, MotionPathsFollowTheViewAndTheTracksSwitches) {
    struct Case {
        const char* what;
        int solo[2];
        int vis[2];
        int displayType;
        bool playing;
        bool duringPlayback;
        // Judged by the recorded positions and not by pixels: a path that is not to be shown must
        // not even be sampled.
        bool sampled[2];
    };
    // A solo state of 0 marks the soloed track. Next to it a track at 1 loses its path and one at
    // 2 keeps it. A visibility state of 1 hides a track.
    const Case cases[] = {
        {"both shown", {1, 1}, {0, 0}, 3, false, false, {true, true}},
        {"type 4 shows none", {1, 1}, {0, 0}, 4, false, false, {false, false}},
        {"a hidden track", {1, 1}, {1, 0}, 2, false, false, {false, true}},
        {"solo without ghost", {0, 1}, {0, 0}, 1, false, false, {true, false}},
        {"solo with a ghost", {0, 2}, {0, 0}, 3, false, false, {true, true}},
        {"while playing", {1, 1}, {0, 0}, 3, true, false, {false, false}},
        {"while playing, asked for", {1, 1}, {0, 0}, 3, true, true, {true, true}},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so that both paths start out empty.
        PathScene m(2);
        for (int k = 0; k < 2; ++k) {
            m.tracks[static_cast<size_t>(k)]->setSoloState(c.solo[k]);
            m.tracks[static_cast<size_t>(k)]->setVisState(c.vis[k]);
        }
        setTimelinePlaying(c.playing);
        RenderView view = pathView();
        view.displayPathType = c.displayType;
        view.showPathsDuringPlayback = c.duringPlayback ? 1 : 0;
        pathRow(m.scene, view);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(!m.path(k).empty(), c.sampled[k]) << c.what << " track " << k;
    }
}

TEST_F(GLTest, FloorIsHiddenWhileTheTimelinePlays) {
    PathScene m(0);
    RenderView view = pathView();
    // With no tracks and motion paths off, any alpha in the target has to come from the floor.
    view.showMotionPaths = 0;
    view.showFloor = 1;
    view.floorHalfSize = 30.0;
    view.floorSpacing = 4.0;
    // The floor plane y = 0 seen from the top of this 2D target is the line at y 0: look at the
    // whole target instead.
    const auto anything = [&] {
        OffscreenTarget target;
        EXPECT_TRUE(target.create(64, 16, 8, true, 0));
        target.begin(true);
        // Turns a floor point (x, 0, z) into (x, z, 0), so the grid faces the viewer instead of
        // being seen edge on.
        glRotated(-90.0, 1.0, 0.0, 0.0);  // the floor's z comes up the picture
        drawHelperGeometry(m.scene, view);
        target.end();
        std::vector<unsigned char> bytes(64 * 16 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glReadPixels(0, 0, 64, 16, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Steps through the alpha bytes of the whole target, since the grid lines need not fall on
        // any given row.
        for (size_t i = 3; i < bytes.size(); i += 4)
            if (bytes[i] != 0) return true;
        return false;
    };
    EXPECT_TRUE(anything());
    // Nothing but the playing state changes between the two drawings, so it alone accounts for the
    // floor's absence.
    setTimelinePlaying(true);
    EXPECT_FALSE(anything());
}
