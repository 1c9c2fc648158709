/*
 * Passes warp fitting on to the free function; the leading :: keeps it from calling itself.
 */
#include "sim/track_warp_fitter.h"

#include "sim/warp_fit.h"

int TrackWarpFitter::fitWarpToTrack(WarpInstance& warp, AnimTrack& objectTrack, int quality) {
    return ::fitWarpToTrack(warp, objectTrack, quality);
}
