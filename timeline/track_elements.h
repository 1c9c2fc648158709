#pragma once

#include <algorithm>
#include <vector>

#include "anim/anim_track.h"

class Camera;
class Light;
class Object;

// The objects, cameras and lights a new segment of the track is made for at the frame.
struct TrackElements {
    std::vector<Object*> objects;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    TrackElements(const AnimTrack& track, double frame) {
        track.collectMembers(objects, frame, false);
        objects.erase(std::remove(objects.begin(), objects.end(), nullptr), objects.end());
        track.cameras(cameras);
        track.lights(lights);
    }
};
