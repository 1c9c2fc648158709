/*
 * Adds the current flag's wind variation to the clock reading of the views' display.
 * installViewWind puts readClockWithWind in place of the reader it finds and keeps that one in
 * clockBeforeWind. Each reading runs the kept reader first, because the variation is looked up at
 * the frame it fills in.
 */
#include "sim/view_wind.h"

#include <cmath>
#include <limits>

#include "render/gl/hud_marks.h"
#include "sim/flag_cloth.h"
#include "sim/flag_unit.h"
#include "sim/flag_unit_manager.h"

namespace {

HudClockReader& clockBeforeWind() {
    static HudClockReader reader = nullptr;
    return reader;
}

bool readClockWithWind(Scene& scene, HudClockReading& out) {
    const HudClockReader clock = clockBeforeWind();
    if (clock == nullptr || !clock(scene, out)) return false;
    out.windVariation = currentFlagWindVariation(out.frame);
    return true;
}

}  // namespace

double currentFlagWindVariation(double frame) {
    LumiFlagUnitManager* units = flagEnvironment().flagUnits;
    FlagUnit* unit = units != nullptr ? units->currentUnit() : nullptr;
    if (unit == nullptr || std::isnan(frame)) return 0.0;
    // A frame past the integers the curve is keyed by reads as the nearest one.
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    const double f = std::trunc(frame);
    return unit->windVariationAt(f <= kLowest    ? std::numeric_limits<int>::min()
                                 : f >= kHighest ? std::numeric_limits<int>::max()
                                                 : static_cast<int>(f));
}

void installViewWind() {
    const HudClockReader current = hudClockReader();
    // Without this test a second install would keep readClockWithWind as its own predecessor, and
    // a reading would call itself without end.
    if (current == readClockWithWind) return;
    clockBeforeWind() = current;
    setHudClockReader(readClockWithWind);
}
