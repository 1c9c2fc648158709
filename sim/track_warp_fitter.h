#pragma once

#include "timeline/timeline_services.h"

// The track manager's warp fitting, done by the warp fit of this library.
class TrackWarpFitter : public TimelineWarpFitter {
  public:
    int fitWarpToTrack(WarpInstance& warp, AnimTrack& objectTrack, int quality) override;
};
