/*
 * Checks the arithmetic that gives each animated element its share of a transition, as start and
 * end fractions from 0 to 1. windowSpacing turns overlap, length and launch count into a spacing,
 * launchWindow or fragmentWindow cuts a window from it, and applyGaps or ClumpState then shifts
 * that window in place. The random expectations are recomputed here with the same seeds, so they
 * depend on randomUniform's shared state and on the order of its calls. The remaining cases cover
 * the blending cap, the rewriting of Euler angles and the launch orders that supply the ranks.
 */
#include "anim/transition_schedule.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/random_uniform.h"

namespace transition_schedule_test {

// The expected rows fit a width of 1 / (1 + (n - 1) * overlap / 100), with starts spaced by width
// * overlap / 100. Overlap 50 with 3 launches gives width 1 / 2 and step 0.25, hence 0, 0.25 and
// 0.5.
TEST(TransitionSchedule, WindowsByOverlap) {
    const struct {
        double overlap;
        int launchCount;
        std::vector<TransitionWindow> expected;
    } cases[] = {
        {0, 3, {{0, 1}, {0, 1}, {0, 1}}},
        {100, 4, {{0, .25}, {.25, .5}, {.5, .75}, {.75, 1}}},
        {50, 3, {{0, .5}, {.25, .75}, {.5, 1}}},
        {100, 1, {{0, 1}}},
    };
    for (const auto& c : cases) {
        // The length does not change the fractions.
        for (int length : {9, 30}) {
            const WindowSpacing spacing = windowSpacing(c.overlap, length, c.launchCount);
            for (int k = 0; k < c.launchCount; ++k) {
                const TransitionWindow w = launchWindow(k, spacing);
                EXPECT_NEAR(w.start, c.expected[static_cast<size_t>(k)].start, 1e-12)
                    << c.overlap << " " << k;
                EXPECT_NEAR(w.end, c.expected[static_cast<size_t>(k)].end, 1e-12)
                    << c.overlap << " " << k;
            }
        }
    }
    // Elements without a launch rank span the whole transition.
    const TransitionWindow none = launchWindow(-1, windowSpacing(100, 9, 4));
    EXPECT_EQ(none.start, 0.0);
    EXPECT_EQ(none.end, 1.0);
    // No launching element at all still divides safely.
    const WindowSpacing empty = windowSpacing(0, 9, 0);
    EXPECT_TRUE(std::isfinite(empty.D));
}

TEST(TransitionSchedule, FragmentsShareTheirParentsWindow) {
    // Two fragmented parents one after another; the second's two fragments strictly in turn.
    const WindowSpacing spacing = windowSpacing(100, 29, 2);
    // The parent of rank 1 owns 0.5 to 1, and its two fragments split that half into quarters.
    // Only the third argument, the fragment's index, differs between the two calls.
    const TransitionWindow first = fragmentWindow(1, 2, 0, 2, 100, spacing);
    const TransitionWindow second = fragmentWindow(1, 2, 1, 2, 100, spacing);
    EXPECT_NEAR(first.start, 0.5, 1e-12);
    EXPECT_NEAR(first.end, 0.75, 1e-12);
    EXPECT_NEAR(second.start, 0.75, 1e-12);
    EXPECT_NEAR(second.end, 1.0, 1e-12);
}

TEST(TransitionSchedule, GapsAreRepeatableAndNeverCrossTheEnds) {
    const WindowSpacing spacing = windowSpacing(50, 29, 4);
    const double reach = spacing.D * spacing.o / spacing.L;
    for (int position = 0; position < 20; ++position) {
        TransitionWindow a = launchWindow(1, spacing);
        TransitionWindow b = a;
        const double start = a.start;
        applyGaps(a, position, 100, 0, spacing);
        applyGaps(b, position, 100, 0, spacing);
        EXPECT_EQ(a.start, b.start);
        // A gap of 100 shifts the start by (0.5 - draw) * reach. A draw of 0 gives the full +0.5,
        // while a draw stays below 1, so -0.5 is not reached; hence GT below and LE above.
        EXPECT_GT(a.start - start, -0.5 * reach - 1e-12);
        EXPECT_LE(a.start - start, 0.5 * reach + 1e-12);
        TransitionWindow later = launchWindow(1, spacing);
        applyGaps(later, position, 50, 0, spacing);
        EXPECT_GE(later.start, start - 1e-12);  // 50 only moves starts later
    }
    // Gaps above 100 (as files may hold) can pull the end below the start: the end is raised to
    // the start.
    const WindowSpacing tight = windowSpacing(50, 9, 40);
    const double gaps = 1000;
    bool crossed = false;
    for (int position = 0; position < 200; ++position) {
        TransitionWindow w = launchWindow(10, tight);
        // A nonzero argument seeds the generator and 0 draws from it. These seeds, position + 1000
        // for the start and position + 2000 for the end, must match those in applyGaps, or the
        // crossing predicted here says nothing about the window it adjusts.
        randomUniform(position + 1000);
        const double rs = randomUniform(0);
        randomUniform(position + 2000);
        const double re = randomUniform(0);
        const double r = tight.D * tight.o / tight.L;
        const double rawStart = w.start + (0.5 - rs * 50 / 100) * r;
        // With gaps 1000, a draw of 0.5 moves the end by (0.5 - 5) * r = -4.5 r, while the start
        // moves by at most 0.5 r.
        const double rawEnd = w.end + (0.5 - re * gaps / 100) * r;
        crossed = crossed || rawEnd < rawStart;
        applyGaps(w, position, 50, gaps, tight);
        EXPECT_GE(w.end, w.start) << position;
        EXPECT_GE(w.start, 0.0);
        EXPECT_LE(w.end, 1.0);
    }
    EXPECT_TRUE(crossed);  // the table reaches the case it guards
}

TEST(TransitionSchedule, ClumpsDrawStartsTogether) {
    // clumps 4, blend 0.25: groups of 3 or 4 consecutive positions, later starts at a quarter of
    // their distance from the group's first start.
    const WindowSpacing spacing = windowSpacing(100, 99, 12);
    // One state serves all twelve calls, made in rising position, because a later member needs the
    // first start of its group.
    ClumpState state;
    std::vector<TransitionWindow> windows;
    for (int p = 0; p < 12; ++p) {
        TransitionWindow w = launchWindow(p, spacing);
        state.apply(w, p, 4, 0.25);
        windows.push_back(w);
    }
    randomUniform(100000);
    const double r0 = randomUniform(0);
    // The factor runs from 0.75 up to just under 1.25, so four clumps truncate to 3 or 4: a draw
    // of 0.2 gives 3.4 and size 3, 0.6 gives 4.2 and size 4.
    const int firstClump = static_cast<int>(std::trunc((0.5 * r0 + 0.75) * 4));
    ASSERT_TRUE(firstClump == 3 || firstClump == 4);
    const double cs = windows[0].start;
    for (int p = 1; p < firstClump; ++p) {
        const double raw = launchWindow(p, spacing).start;
        EXPECT_NEAR(windows[static_cast<size_t>(p)].start, cs + (raw - cs) * 0.25, 1e-12);
    }
    // The next group's first member keeps its own start, which shows that the pull ends at the
    // group boundary.
    EXPECT_NEAR(windows[static_cast<size_t>(firstClump)].start,
                launchWindow(firstClump, spacing).start, 1e-12);
    // One clump or less: nothing moves.
    ClumpState off;
    TransitionWindow w = launchWindow(3, spacing);
    const TransitionWindow before = w;
    off.apply(w, 3, 1, 0.25);
    EXPECT_EQ(w.start, before.start);
}

TEST(TransitionSchedule, BlendingRangeLimit) {
    const struct {
        double range, used;
    } cases[] = {{0.25, 0.25}, {0.48, 0.48}, {0.49, 0.49}, {0.6, 0.49}, {5, 0.49}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(cappedBlendingRange(c.range), c.used) << c.range;
    }
}

TEST(TransitionSchedule, RotationRewrites) {
    // Half turns about both X and Z equal a single change of Y: 30 becomes -180 - 30 = -210, the
    // same orientation. The next two lines show that near misses of 0.0005 still count and that
    // -170 does not.
    EXPECT_EQ(canonicalEulerAngles({-180, 30, -180}), (Vector3{0, -210, 0}));
    EXPECT_EQ(canonicalEulerAngles({-180.0005, 30, -179.9995}), (Vector3{0, -210, 0}));
    EXPECT_EQ(canonicalEulerAngles({-180, 30, -170}), (Vector3{-180, 30, -170}));

    const struct {
        Vector3 from, to, expectedFrom, expectedTo;
    } cases[] = {
        {{350, 0, 0}, {10, 0, 0}, {350, 0, 0}, {370, 0, 0}},
        {{10, 0, 0}, {350, 0, 0}, {10, 0, 0}, {-10, 0, 0}},
        {{-90, 720, 45}, {90, 30, 200}, {270, 0, 45}, {450, 30, 200}},
        {{0, 0, 0}, {180, 0, 0}, {0, 0, 0}, {-180, 0, 0}},
    };
    // Both ends may be rewritten: -90 becomes 270 and 720 becomes 0 before the target is brought
    // near. A difference of exactly 180 is also turned round, so 270 to 90 ends at 450 and 0 to
    // 180 ends at -180.
    for (const auto& c : cases) {
        Vector3 from = c.from, to = c.to;
        minimizeRotationPair(from, to);
        EXPECT_EQ(from, c.expectedFrom);
        EXPECT_EQ(to, c.expectedTo);
    }
}

TEST(TransitionSchedule, LaunchPositionsFromStoredOrders) {
    const struct {
        std::vector<int> order;
        std::vector<uint8_t> alone;
        std::vector<int> positions;
    } cases[] = {
        // Element 1 does not launch alone: it keeps its place; the others take the order.
        {{3, 2, 0}, {1, 0, 1, 1}, {3, 1, 2, 0}},
        {{}, {1, 1, 1}, {0, 1, 2}},
        // From a file written for other elements: bad and repeated entries dropped, missing
        // ones appended, so the positions stay a permutation.
        {{7, 2, 2, -1}, {1, 1, 1}, {2, 0, 1}},
        {{1, 0, 2, 3, 4}, {1, 1, 1}, {1, 0, 2}},
    };
    for (const auto& c : cases) {
        std::vector<int> order = c.order;
        // The result is indexed by position and holds elements. In the first case element 1 stays
        // at position 1, and 3, 2, 0 fill positions 0, 2 and 3.
        EXPECT_EQ(launchPositionsFor(order, c.alone), c.positions);
    }
    std::vector<int> ranks;
    // Walking the positions 2, 0, 1, 3 numbers only elements that launch alone: 2 gets rank 0, 0
    // gets 1, 3 gets 2, and element 1 gets -1. The return value is the number of ranks given.
    EXPECT_EQ(launchRanks(std::vector<int>{2, 0, 1, 3}, std::vector<uint8_t>{1, 0, 1, 1}, ranks),
              3);
    EXPECT_EQ(ranks, (std::vector<int>{1, -1, 0, 2}));
    // Element 1 takes the rank of element 0 before it. With no ranked element earlier the answer
    // stays -1, even though a later one has rank 4, and launchWindow gives -1 the whole
    // transition.
    EXPECT_EQ(inheritedLaunchRank(ranks, 1), 1);
    const std::vector<int> leading{-1, -1, 4};
    EXPECT_EQ(inheritedLaunchRank(leading, 1), -1);
}

}  // namespace transition_schedule_test
