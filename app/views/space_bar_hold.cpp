#include "app/views/space_bar_hold.h"

#include "platform/clock.h"

namespace space_bar_hold {

SpaceBarHold* gHold = nullptr;

}  // namespace space_bar_hold

SpaceBarHold* spaceBarHold() {
    return space_bar_hold::gHold;
}

void setSpaceBarHold(SpaceBarHold* hold) {
    space_bar_hold::gHold = hold;
}

uint32_t spaceDownTick() {
    // The counter wraps like a 32-bit tick count; its one zero a wrap is taken as 1.
    const auto tick = static_cast<uint32_t>(plat::monotonicMillis());
    return tick != 0 ? tick : 1;
}
