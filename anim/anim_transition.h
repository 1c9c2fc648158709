#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "anim/anim_path.h"
#include "anim/anim_vis.h"
#include "anim/path_action.h"
#include "anim/sequence_params.h"
#include "anim/sim_records.h"
#include "anim/smoothing.h"
#include "anim/track_segment.h"
#include "core/vector3.h"
#include "geometry/curve2.h"
#include "scene/node_transform.h"

class AnimElementCache;
class CommandIO;
class Object;

// The segment kind that moves a track's elements from the pose before it to the pose after it.
// It stores only how the elements travel (path, launch order and timing, easing, smoothing, an
// extra path action, a visibility change); the per-element working arrays are rebuilt from the
// neighbouring poses by recompute and read by evaluate.
class AnimTransition : public AnimTrackSegment {
  public:
    // Transition, schedule and evaluation work through the track's span of segments.
    using SegmentSpan = std::span<AnimTrackSegment* const>;

    AnimTransition(SceneX* scene, AnimTrack* track, int32_t trackType);
    ~AnimTransition() override;

    // --- the segment operations ---
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "AnimTransition"; }
    int isTransition() const override { return 1; }
    void setWarp(const WarpInstance& /*warp*/) override {}
    void addObjectElements(const std::vector<Object*>& objects) override;
    void addCameraElements(const std::vector<Camera*>& cameras) override;
    void addLightElements(const std::vector<Light*>& lights) override;
    WarpInstance* warp() override { return warpCurrent_.get(); }
    // Rebuilds the per-element arrays from the neighbouring poses (transition_schedule.cpp): 0
    // when done or nothing to do, -1 when the transition does not sit between two poses.
    int recompute(SegmentSpan segments, int index, int single) override;
    int assignFrom(int mode, const AnimTrackSegment& other) override;
    int copyContentsFrom(const AnimTrackSegment& other) override;
    // Places the elements at a frame (transition_evaluate.cpp).
    void evaluate(double frame, bool startOnly, bool withTweaks) override;

    // --- settings, for the panels and the track ---
    void setPath(const AnimPath& value) { path = value; }
    void setPathAction(const AnimPathAction& value) { pathAction = value; }
    void setVis(const AnimVis& value) { vis = value; }
    void setSmoothing(const AnimSmoothingParams& value) { smoothing = value; }
    void setSequenceParams(const AnimSequenceParams& value) { sequence = value; }
    // Every setting back to its default; frames, elements and groups stay.
    std::vector<std::unique_ptr<AnimElementCache>>& resetSettings();
    void clearLaunchOrder() { launchOrder.clear(); }
    void reverseLaunchOrder();
    // Flips reverseArch of the elements of the given objects: true when any changed.
    bool toggleReverseArch(const std::vector<Object*>& objects);
    void copyFromTransition(const AnimTransition& other);
    void copyTransitionSettings(const AnimTransition& other);
    // Rebuilds launchOrder from the launch type (launch_order.h does the ordering).
    void computeLaunchOrder();

    // --- schedule and evaluation (transition_schedule.cpp, transition_evaluate.cpp) ---
    struct Progress {
        double segmentTime = 0.0;
        double elementTime = 0.0;
        double actionTime = 0.0;
        double visibilityTime = 0.0;
    };
    // The four fractions of an element at a frame; with fromElementTime the given (eased) element
    // time stands for the frame.
    Progress elementProgress(double frame, int element, bool fromElementTime,
                             double elementTime) const;
    void buildEaseCurve(double startEase, double endEase, double easeAmount);
    void evaluateElement(NodeTransform& result, double frame, AnimElementCache& cache, int element,
                         bool startOnly, bool withTweaks, bool applyVisibility);
    // The point of an element's path at t, as a transform whose translate is the point.
    NodeTransform samplePathPoint(const AnimPath& elementPath,
                                  const std::vector<SmoothingCurve>* curves, double t,
                                  Vector3* side, Vector3* forward, bool isFollow2D, double follow,
                                  bool launching, int launchIndex, int count, bool archUp) const;
    int interpolateWarp(double frame);
    void buildAutoSmoothCurves(SegmentSpan segments, int index);

    // --- settings records and saved state ---
    bool doAutoSmooth = false;
    AnimSmoothingParams smoothing;
    AnimPath path;
    AnimSequenceParams sequence;
    AnimPathAction pathAction;
    AnimVis vis;
    std::vector<int> launchOrder;

    // --- working state rebuilt by recompute; never saved ---
    Curve2 easeCurve;
    std::vector<std::vector<SmoothingCurve>> smoothCurves;
    double followAmount = 1.0;
    int launchCount = 0;
    std::vector<AnimPath> elementPaths;
    std::vector<int> launchPositions;
    std::vector<double> startFractions;
    std::vector<double> endFractions;
    std::vector<NodeTransform> fromTransforms;
    std::vector<NodeTransform> toTransforms;
    std::vector<uint8_t> launchingFlags;
    std::vector<int> launchIndices;
    std::vector<NodeTransform> pathFrames;
    std::vector<NodeTransform> travelFrames;
    std::vector<Vector3> blendStartRotation;
    std::vector<Vector3> followStartRotation;
    std::vector<Vector3> blendEndRotation;
    std::vector<uint8_t> blendCaptured;

    WarpInstance* warpFrom() { return warpFrom_.get(); }
    WarpInstance* warpTo() { return warpTo_.get(); }

  private:
    // The times of one pass over an element: at the end-blend point B (the first of two passes,
    // which captures the element's blend state) or at the frame.
    Progress passTimes(double frame, int element, bool atBlendPoint) const;
    // The second pass of an evaluation: the path action turns the placed elements about their
    // common centre (or, for fragments, about their parent's centre).
    void evaluateAboutCommonCentre(double frame, bool fragmentTurns);
    void registerCommands();
    // Steps of recompute (transition_schedule.cpp).
    void capturePreviousPose(AnimTrackSegment& prev);
    void buildToTransforms(AnimTrackSegment& next, std::vector<NodeTransform>& to);
    void scheduleElements(const std::vector<NodeTransform>& to);

    static int readLaunchOrder(CommandIO* io, CommandEnabler* self);
    static int readDoAutoSmooth(CommandIO* io, CommandEnabler* self);
    static int readBegin(CommandIO* io, CommandEnabler* self);

    std::unique_ptr<WarpInstance> warpCurrent_;
    std::unique_ptr<WarpInstance> warpFrom_;
    std::unique_ptr<WarpInstance> warpTo_;
};

// Registers "AnimTransition" with the segment factory. Main thread, at start-up.
void registerAnimTransitionClass();
