/*
 * Holds one process-wide pointer, not owned, to the solo reader.
 */
#include "render/gl/track_solo.h"

namespace {

TrackSoloStates* installed = nullptr;

}  // namespace

TrackSoloStates* trackSoloStates() {
    return installed;
}

void setTrackSoloStates(TrackSoloStates* states) {
    installed = states;
}
