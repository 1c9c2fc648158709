#include "render/gl/light_icons.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene/light_x.h"
#include "scene/scene_x.h"

TEST(LightIcons, SpotShapes) {
    struct Case {
        double inner, outer;
        double exponent, cutoff;
    };
    const Case cases[] = {
        {30, 40, std::log(0.9) / std::log(std::cos(35.0 * M_PI / 180.0)), 40},   // about 0.53
        {10, 120, std::log(0.9) / std::log(std::cos(65.0 * M_PI / 180.0)), 89},  // cut-off stops
        {0, 0, 0.0, 0},  // no cone: no fall-off
    };
    for (const Case& c : cases) {
        double e = -1.0;
        double cut = -1.0;
        spotLightShape(c.inner, c.outer, e, cut);
        EXPECT_NEAR(e, c.exponent, 1e-9) << c.outer;
        EXPECT_DOUBLE_EQ(cut, c.cutoff) << c.outer;
    }
    double e = 0.0;
    double cut = 0.0;
    spotLightShape(30, 40, e, cut);
    EXPECT_NEAR(e, 0.53, 0.005);
}

TEST(LightIcons, ColoursAndShapesByType) {
    SceneX scene;
    struct Case {
        int type;
        double intensity;
        float grey;
        size_t lines;
    };
    const Case cases[] = {
        {0, 2.0, 0.95f, 32 + 17 + 16 + 17},  // two rayed circles
        {1, 0.0, 0.1f, 16 + 17 + 1},         // ring, short lines, axis
        {2, 0.5, 0.5f, 8 + 8 + 8 + 1},       // generators, dashes, rim, axis
        {3, 1.0, 0.95f, 0},                  // ambient: no icon
    };
    int n = 0;
    for (const Case& c : cases) {
        auto* light = new LightX(&scene, ("l" + std::to_string(n++)).c_str());
        light->setType(c.type);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        light->setColor(white);
        light->setIntensity(c.intensity);
        float color[3];
        lightIconColor(*light, color);
        EXPECT_FLOAT_EQ(color[0], c.grey) << c.type;
        EXPECT_EQ(lightIconLines(*light).size(), c.lines) << c.type;
    }
    // The point light's outer circle has radius 35 and its rays reach from 42 to 49.
    const std::vector<OverlayLine> point = lightIconLines(*scene.light(0));
    EXPECT_NEAR(point[0].a[1], 35.0f, 1e-5);
    EXPECT_NEAR(point[32].a[1], 42.0f, 1e-5);
    EXPECT_NEAR(point[32].b[1], 49.0f, 1e-5);
    // The spot's generators open at its outer angle, given in degrees: at 30 degrees the first
    // ends 50 out and 86.6 down at 100 along.
    Light* spot = scene.light(2);
    ASSERT_EQ(spot->lightType(), LightType::spot);
    spot->setAngles(0, 20.0, 30.0);
    const std::vector<OverlayLine> cone = lightIconLines(*spot);
    EXPECT_NEAR(cone[0].b[1], 50.0f, 1e-3);
    EXPECT_NEAR(cone[0].b[2], -86.6025f, 1e-3);
}
