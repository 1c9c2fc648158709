#pragma once

#include <cstdint>

// The tick count at which the space bar went down, kept by the Animation Timeline panel while it
// lives. The frame window's and the 3D views' key handlers record the press (only while nothing
// is recorded) and the release there, and the views move the camera while it is held.
class SpaceBarHold {
  public:
    virtual ~SpaceBarHold() = default;

    // tick: when the bar went down (spaceDownTick), 0 when it came up. Only a change between held
    // and not held is recorded.
    virtual void setSpaceHeld(uint32_t tick) = 0;
    // The recorded tick, 0 while the bar is up.
    virtual uint32_t spaceHeldSince() const = 0;

  protected:
    SpaceBarHold() = default;
    SpaceBarHold(const SpaceBarHold&) = default;
    SpaceBarHold& operator=(const SpaceBarHold&) = default;
};

// The keeper while one lives (the timeline panel registers itself), or none. Main thread.
SpaceBarHold* spaceBarHold();
void setSpaceBarHold(SpaceBarHold* hold);

// The tick a press records: milliseconds of the steady clock, never 0 (which means up).
uint32_t spaceDownTick();
