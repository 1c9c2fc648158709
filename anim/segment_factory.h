#pragma once

#include <cstdint>

class AnimTrack;
class AnimTrackSegment;
class SceneX;

// The segment kinds a track creates when its block reads "begin <class>": each kind registers
// its class name ("AnimPose", "AnimTransition") and a maker at start-up, before scenes load.
using SegmentMaker = AnimTrackSegment* (*)(SceneX* scene, AnimTrack* track, int32_t trackType);

// A later registration of the same name replaces the maker (a null maker makes none). Main thread,
// at start-up.
void registerSegmentClass(const char* className, SegmentMaker maker);
// The maker registered for the name, or none (tests restore a registration with it).
SegmentMaker findSegmentClass(const char* className);
// A new segment of the named kind, or none for a name no kind registered.
AnimTrackSegment* makeSegment(const char* className, SceneX* scene, AnimTrack* track,
                              int32_t trackType);
