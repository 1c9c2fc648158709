#pragma once

// Track evaluation as it first was: every member is hung under the track node by name on every
// frame (each re-attachment moves it to the end of the node's children), then the segment that
// answers for the frame places the elements. Kept as the reference that the evaluation must match
// in child order and in every placement. Covers evaluations without follow pass, track
// transform or warp.

#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "scene/dag_node.h"
#include "scene/object.h"

namespace track_evaluation_reference {

inline void evaluate(AnimTrack& track, double frame) {
    const int n = frame >= 2147483647.0    ? 2147483647
                  : frame <= -2147483648.0 ? -2147483647 - 1
                                           : static_cast<int>(frame);
    AnimTrackSegment* segment = track.segmentAt(track.evaluationIndex(n));
    if (segment == nullptr) return;
    DAGNode* node = track.node();
    if (node == nullptr || !node->isVisible(true)) return;
    std::vector<Object*> members;
    track.collectMembers(members, -1.0, false);
    const std::string nodeName = node->name();
    for (Object* member : members)
        if (member != nullptr) member->setParentByName(nodeName.c_str());
    segment->evaluate(frame, false, false);
}

}  // namespace track_evaluation_reference
