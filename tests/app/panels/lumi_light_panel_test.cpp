/*
 * Checks three conversions of the light panel with tables of inputs: ray menu items to ray counts
 * and back, a light's label from its index and flags, and a float colour channel to 16 bits. Only
 * the labels need the program started and a scene.
 */
#include "app/panels/lumi_light_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "scene/light_x.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"

namespace lumi_light_panel_test {

TEST(RayMenus, ItemsAndCountsMapBothWays) {
    struct Case {
        int32_t item;
        int32_t count;
    };
    const Case offered[] = {{1, 1}, {2, 4}, {3, 16}, {4, 36}, {5, 64}, {6, 144}, {7, 256}};
    for (const Case& c : offered) {
        EXPECT_EQ(rayCountOfItem(c.item), c.count) << c.item;
        EXPECT_EQ(itemOfRayCount(c.count), c.item) << c.count;
    }
    // Anything else is 36 rays.
    for (int32_t item : {0, 8, -1, 10605})
        EXPECT_EQ(rayCountOfItem(item), 36) << item;
    // There is no rounding to the nearest offer: 3 rays give item 4 (36 rays), not item 2 (4
    // rays).
    for (int32_t count : {0, 2, 3, 35, 37, 255, 1000, -4})
        EXPECT_EQ(itemOfRayCount(count), 4) << count;
}

TEST(LightLabels, SayWhetherTheLightIsOnAndCastsShadows) {
    started_program::start();
    SceneX scene("labels");
    auto* light = new LightX(&scene, "Key");
    struct Case {
        int index;
        bool visible;
        bool shadow;
        const char* label;
    };
    // A light that is off does not mention its shadows, and index 0 reads "Ambient" with neither
    // number nor state.
    const Case cases[] = {
        {2, true, true, "Light 2 (ON, Shadows)"}, {2, true, false, "Light 2 (ON)"},
        {2, false, true, "Light 2 (OFF)"},        {2, false, false, "Light 2 (OFF)"},
        {12, true, false, "Light 12 (ON)"},       {0, false, true, "Ambient"},
    };
    for (const Case& c : cases) {
        light->setVisible(c.visible);
        light->setCastsShadow(c.shadow);
        EXPECT_EQ(lightLabel(c.index, *light), c.label);
    }
}

TEST(LightColour, ChannelsAreClampedAndRounded) {
    struct Case {
        float value;
        uint16_t channel;
    };
    // The value is clamped to 0..1, multiplied by 65535 and rounded: 0.5 gives 32767.5, so 32768,
    // and 0.87 gives 57015.45, so 57015.
    const Case cases[] = {{0.0f, 0},      {1.0f, 65535}, {0.5f, 32768},
                          {1.5f, 65535},  {-0.25f, 0},   {2.0f, 65535},
                          {0.87f, 57015}, {1e-6f, 0},    {0.99999f, 65534}};
    for (const Case& c : cases)
        EXPECT_EQ(colorChannelOf(c.value), c.channel) << c.value;
}

}  // namespace lumi_light_panel_test
