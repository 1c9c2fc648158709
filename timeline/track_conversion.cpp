// Bringing object tracks of the older placement model to the current animation format.
#include <string>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

// Gives true when the caller may go on, either because nothing needs converting or because the
// conversion has just been done; false means the user declined. A negative rowIndex picks the
// first row with a selected segment.
bool LumiTrackManager::confirmConvertTrack(int rowIndex) {
    if (timelineControl_ == nullptr) return true;
    LumiTrackControl* row = nullptr;
    if (rowIndex >= 0) {
        row = timelineControl_->row(rowIndex);
    } else {
        for (int r = 0; r < timelineControl_->rowCount() && row == nullptr; ++r)
            if (timelineControl_->row(r)->hasSelectedSegment()) row = timelineControl_->row(r);
        // With nothing selected, a lone row is unambiguous; with two or more rows no track is
        // chosen and no question is asked.
        if (row == nullptr && timelineControl_->rowCount() == 1) row = timelineControl_->row(0);
    }
    if (row == nullptr || row->track() == nullptr) return true;
    AnimTrack* track = row->track();
    // Only object tracks whose first segment is of the older model are converted.
    if (track->trackType() != AnimTrack::kObjectTrack || track->firstSegmentAnimVersion() > 3)
        return true;
    const std::string question = std::string("\rThis operation requires track '") + track->name() +
                                 "' to be converted to the new animation format.\rConversion "
                                 "may cause slight changes in position.";
    const char* const buttons[] = {"Convert", "Cancel"};
    // Answer 0 is the first button, "Convert"; any other result leaves the track untouched.
    if (askTimelineQuestion(question.c_str(), buttons, 2) != 0) return false;
    convertTracks(track);
    return true;
}

// A null track upgrades the segments of every row, otherwise just the rows that show that track.
int LumiTrackManager::convertTracks(AnimTrack* track) {
    if (timelineControl_ == nullptr) return 0;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        if (track != nullptr && row->track() != track) continue;
        for (int i = 0; i < row->barCount(); ++i)
            if (AnimTrackSegment* s = row->segmentControl(i)->segment()) s->upgradeAnimVersion();
    }
    // Runs once after the loops, so the recompute sees all segments already upgraded.
    recomputeTracks(nullptr);
    return 0;
}
