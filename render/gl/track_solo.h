#pragma once

#include <cstdint>
#include <vector>

class Object;
class Scene;

// What the views read of the timeline's solo and vis switches for the objects they draw.
struct TrackSoloReading {
    // Some track is soloed "on" or "ghost"; some is "ghost".
    bool anySoloed = false;
    bool anyGhosted = false;
    // Per object asked: its track's solo state (0 on, 1 off, 2 ghost; 1 when it has no track),
    // and whether the timeline shows it now (its node visible, its track's vis state on, and,
    // while a track is soloed and none ghosted, its own track soloed).
    std::vector<int8_t> soloState;
    std::vector<uint8_t> drawnNow;
};

// The timeline's answers over the scene's tracks. The timeline library implements it and the
// start-up unit installs it; without one no track is soloed and every object is shown.
class TrackSoloStates {
  public:
    virtual ~TrackSoloStates() = default;

    // One reading for the objects in order (empty entries answer off and not shown).
    virtual TrackSoloReading read(Scene& scene, const std::vector<Object*>& objects) = 0;

  protected:
    TrackSoloStates() = default;
    TrackSoloStates(const TrackSoloStates&) = default;
    TrackSoloStates& operator=(const TrackSoloStates&) = default;
};

// The installed reader, or none. Main thread.
TrackSoloStates* trackSoloStates();
void setTrackSoloStates(TrackSoloStates* states);
