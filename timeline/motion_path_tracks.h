#pragma once

#include <vector>

#include "render/gl/motion_paths.h"

class AnimTrack;
class AnimTrackSegment;
class AnimElementCache;
class LumiTrackManager;

// The views' motion paths over a track manager: rows are the scene's tracks in the timeline's
// order, positions the element caches' path samples.
class TrackMotionPaths : public MotionPathTracks {
  public:
    explicit TrackMotionPaths(LumiTrackManager& manager) : manager_(manager) {}

    bool playing() override;
    void soloSummary(bool& anySoloed, bool& anyGhosted) override;
    // Takes the rows as they stand; the other calls address this copy.
    int rowCount() override;
    bool rowTrack(int row, int& soloState, int& visState, int& segmentCount) override;
    bool segmentShowsPath(int row, int segment) override;
    void segmentFrames(int row, int segment, int& firstFrame, int& length) override;
    int elementCount(int row, int segment) override;
    PathElementFacts elementFacts(int row, int segment, int element) override;
    void clearElementPath(int row, int segment, int element) override;
    void clearSegmentPaths(int row, int segment) override;
    bool recordFrame(int row, int segment, double frame, const std::vector<uint8_t>& sample,
                     const std::vector<uint8_t>& draw, bool perGroup) override;
    const std::vector<Vector3>& elementPath(int row, int segment, int element) override;
    bool elementDrawn(int row, int segment, int element, bool& highlighted) override;
    double currentFrame() override;
    void setFrame(double frame) override;
    // The views clear their own switch; the timeline has no panel switch of its own yet.
    void hidePaths() override {}
    bool askToHidePaths() override;

  private:
    AnimTrackSegment* segment(int row, int k) const;
    AnimElementCache* element(int row, int k, int i) const;

    LumiTrackManager& manager_;
    std::vector<AnimTrack*> rows_;
    bool questionAsked_ = false;
};
