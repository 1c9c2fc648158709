/*
 * Checks the wind variation that the clock reading takes from the current flag. The reader
 * returned by hudClockReader fills a reading from the scene's frame and from whichever flag the
 * shared flag environment holds as current. Each test therefore starts the program first and sets
 * the current flag through a guard that clears it again. Expected values come from a second flag
 * with identical settings, so the flag being read is never its own reference.
 */
#include "sim/view_wind.h"

#include <limits>

#include <gtest/gtest.h>

#include "anim/anim_globals.h"
#include "render/gl/hud_marks.h"
#include "scene/scene_x.h"
#include "sim/flag_cloth.h"
#include "sim/flag_unit.h"
#include "sim/flag_unit_manager.h"
#include "tests/support/started_program.h"

namespace view_wind_test {

// Makes the unit the current flag for the test's length; none again afterwards.
struct CurrentFlag {
    explicit CurrentFlag(FlagUnit* unit) { flagEnvironment().flagUnits->setCurrent(unit, nullptr); }
    // The environment is left holding a plain pointer to a local flag, so it must be cleared
    // before that flag goes away.
    ~CurrentFlag() { flagEnvironment().flagUnits->setCurrent(nullptr, nullptr); }
    // A copy's destructor would clear the current flag while the first guard is still in use.
    CurrentFlag(const CurrentFlag&) = delete;
    CurrentFlag& operator=(const CurrentFlag&) = delete;
};

// Equal seeds give equal curves, which lets one unit predict another's variation.
FlagUnit gustyUnit() {
    FlagUnit unit("F", 64, 48, 10);
    unit.WindVariation = 5.0;
    unit.WindVariationSeed = 777;
    return unit;
}

TEST(ViewWind, ClockReadingCarriesTheCurrentFlagsVariation) {
    started_program::start();
    SceneX scene;
    auto* globals = dynamic_cast<AnimGlobals*>(scene.animGlobals());
    ASSERT_NE(globals, nullptr);
    globals->setFrameEnd(300);
    FlagUnit unit = gustyUnit();
    FlagUnit same = gustyUnit();
    // Installing once more (a second start-up) keeps one wind reader over the clock.
    installFlagObjects();
    installViewWind();
    // Declared after the unit, so it is destroyed first and the pointer is cleared while the unit
    // still exists.
    const CurrentFlag current(&unit);
    struct Case {
        double frame;
        double expected;
    };
    // The fraction is dropped, not rounded: 45.9 reads the variation of frame 45, not 46.
    const Case cases[] = {
        {45.9, same.windVariationAt(45)},
        {120.0, same.windVariationAt(120)},
        {-2.5, 5.0},  // before the start: the full amplitude, as in the pre-roll
    };
    for (const Case& c : cases) {
        globals->setCurrFrame(c.frame);
        HudClockReading reading;
        ASSERT_TRUE(hudClockReader()(scene, reading));
        // The reported frame keeps its fraction even though the variation is looked up by whole
        // frame.
        EXPECT_EQ(reading.frame, c.frame);
        EXPECT_EQ(reading.endFrame, 300);
        EXPECT_EQ(reading.windVariation, c.expected) << c.frame;
    }
    // Guards the cases above: a variation that ignored the frame would otherwise pass the first
    // two.
    EXPECT_NE(same.windVariationAt(45), same.windVariationAt(120));
}

TEST(ViewWind, NoFlagOrAStillFlagGivesNoVariation) {
    started_program::start();
    SceneX scene;
    auto* globals = dynamic_cast<AnimGlobals*>(scene.animGlobals());
    ASSERT_NE(globals, nullptr);
    globals->setCurrFrame(40.0);
    HudClockReading reading;
    // A leftover value shows that the reader writes 0 rather than leaving the field alone.
    reading.windVariation = 9.0;
    ASSERT_TRUE(hudClockReader()(scene, reading));
    EXPECT_EQ(reading.windVariation, 0.0);

    // A flag without variation adds nothing and makes no curve.
    FlagUnit still("F", 64, 48, 10);
    const CurrentFlag current(&still);
    ASSERT_TRUE(hudClockReader()(scene, reading));
    EXPECT_EQ(reading.windVariation, 0.0);
    EXPECT_TRUE(still.variationValues.empty());
}

TEST(ViewWind, FramesBeyondTheIntegersAreReadAtTheNearestOne) {
    started_program::start();
    FlagUnit unit = gustyUnit();
    FlagUnit same = gustyUnit();
    const CurrentFlag current(&unit);
    // Converting a double outside the range of int is undefined in C++, so the frame has to be
    // limited before the conversion.
    const double huge = std::numeric_limits<double>::max();
    EXPECT_EQ(currentFlagWindVariation(huge),
              same.windVariationAt(std::numeric_limits<int>::max()));
    EXPECT_EQ(currentFlagWindVariation(-huge), 5.0);
    EXPECT_EQ(currentFlagWindVariation(std::numeric_limits<double>::infinity()),
              same.windVariationAt(std::numeric_limits<int>::max()));
    // NaN has no nearest integer, so it gives no variation.
    EXPECT_EQ(currentFlagWindVariation(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

}  // namespace view_wind_test
