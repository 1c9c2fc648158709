#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/vector3.h"

class AnimElementCache;

// The timing arithmetic of a transition's schedule, over plain numbers: each launching element's
// window (start and end fractions of the transition), the random gaps and clumps that move the
// windows, and the angle rewrites applied to the two ends of every element's motion.

// The largest blending range a transition uses.
inline constexpr double kMaxBlendingRange = 0.49;
// A blending range as used: capped at 0.49.
double cappedBlendingRange(double range);

struct TransitionWindow {
    double start = 0.0;
    double end = 1.0;
};

// The spacing of the launch windows: o = (100 - overlap) x 0.01, L = length + 1 and
// D = L / ((1 - o) x launchCount + o), the length of one window in frames.
struct WindowSpacing {
    double o = 1.0;
    double L = 1.0;
    double D = 1.0;
};
WindowSpacing windowSpacing(double overlapPercent, int32_t length, int launchCount);

// The window of the element with this launch index: [0, 1] for k < 0; the last launching element
// ends at 1.
TransitionWindow launchWindow(int k, const WindowSpacing& spacing);

// The window of a fragment inside its parent's window: f is the parent's place among the
// fragmented objects (of fragmentedCount), s the number of the parent's fragments launched before
// this one, fragmentCount the parent's fragments, fragOverlap in percent.
TransitionWindow fragmentWindow(int f, int fragmentedCount, int s, int fragmentCount,
                                double fragOverlapPercent, const WindowSpacing& spacing);

// Random shifts of the start (seed position + 1000) and the end (seed position + 2000), each only
// when its percentage is above 0, each clamped to [0, 1]; an end before the start is raised to
// the start.
void applyGaps(TransitionWindow& window, int position, double startGapsPercent,
               double endGapsPercent, const WindowSpacing& spacing);

// Draws consecutive scheduled elements together: each clump's later starts are pulled toward the
// first one's start by the blend factor. One state runs across a schedule pass.
class ClumpState {
  public:
    void apply(TransitionWindow& window, int position, double clumps, double blend);

  private:
    int remaining_ = -1;
    double clumpStart_ = 0.0;
};

// (-180, y, -180) within 0.001 is the same rotation as (0, -(y + 180), 0), which is written so
// that the rotations compare by their shorter form.
Vector3 canonicalEulerAngles(const Vector3& degrees);
// Both angle sets wrapped into [0, 360); then each of to's angles moves by a whole turn when that
// brings it within 180 of from's.
void minimizeRotationPair(Vector3& from, Vector3& to);

// The launch position entries of a pass: elements that launch alone take the stored order's
// entries one after another (after the order has been made a permutation of them: entries that
// name no such element or repeat are dropped, the missing ones appended); every other element
// keeps its own index. order is repaired in place.
std::vector<int> launchPositionsFor(std::vector<int>& order,
                                    std::span<const uint8_t> launchesAlone);

// Launch ranks: for each element, its rank among the launching elements in launch order, or -1.
// Returns the number of launching elements.
int launchRanks(std::span<const int> positions, std::span<const uint8_t> launching,
                std::vector<int>& ranks);

// The rank an element without its own rank moves with: that of the nearest lower element index
// that has one (element 0's when none does).
int inheritedLaunchRank(std::span<const int> ranks, int element);

// Whether an element rides along with an animated group above it (and so gets no window).
bool movesWithGroup(const AnimElementCache& cache);
