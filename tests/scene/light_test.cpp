/*
 * Checks a scene light end to end: its keyword text, its diffuse, specular and shadow shading, its
 * copies and comparison, and the sample tables behind its soft shadows. The fixture swaps in a ray
 * caster that sends shadow rays to a log, so a test sets the answer first, calls the shading
 * method and then reads back what was cast. Shading works from a placement captured by
 * updateDirection, so tests that move or retype a light call it again before expecting the new
 * placement. The render switches are globals, saved and restored around each fixture test.
 */
#include "scene/light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/command_io.h"
#include "core/global_settings.h"
#include "scene/light_services.h"
#include "scene/light_x.h"
#include "scene/scene_x.h"
#include "tests/scene/keyword_lines.h"

namespace light_test {

using keyword_lines::plainLines;
using keyword_lines::readLines;
using keyword_lines::writeLines;

// The lines after the camera's last line.
std::string lightPart(const std::string& raw) {
    // Text that has already been through plainLines comes out unchanged, so callers may pass
    // either raw or plain lines.
    const std::string text = plainLines(raw);
    const size_t last = text.find("scale-vertically ");
    if (last == std::string::npos) return text;
    // plainLines ends each line it keeps with a newline, so the search finds one and the result
    // starts at the light's "type" line.
    return text.substr(text.find('\n', last) + 1);
}

// Every shadow ray the light casts, and what the stand-in ray tracer answers.
struct RayLog {
    struct Cast {
        ShadowRay ray;
        double maxDistance;
    };
    std::vector<Cast> casts;
    bool hit = false;
    double hitDistance = 1.0;
    float opacity = 1.0f;
};
// Points into the running fixture from SetUp to TearDown. Both helper functions below dereference
// it unchecked, so a cast outside that span would go through a null pointer.
RayLog* activeLog = nullptr;

bool recordCast(ShadowRay& ray, Scene* /*scene*/, double maxDistance) {
    // The ray is copied before hitDistance is filled in, so the log shows the ray as the light
    // sent it, not the answer it got.
    activeLog->casts.push_back({ray, maxDistance});
    if (activeLog->hit) ray.hitDistance = activeLog->hitDistance;
    return activeLog->hit;
}

void shadeBlocker(const ShadowRay& /*ray*/, float rgba[4]) {
    // Only the alpha varies between tests: it carries the blocker's opacity, while the colour
    // stays a fixed grey.
    rgba[0] = rgba[1] = rgba[2] = 0.5f;
    rgba[3] = activeLog->opacity;
}

// A shadow map over a 100 x 100 image that answers one lookup value.
class FlatShadowMap : public ShadowMap {
  public:
    Matrix4 viewMatrix() const override { return Matrix4::identity(); }
    void bounds(double out[6]) const override { std::copy(box, box + 6, out); }
    double focalFactor() const override { return 1.0; }
    int width() const override { return 100; }
    int height() const override { return 100; }
    // The interface makes this const, so the arguments are kept in mutable members. Only the
    // latest call is remembered, and lastX and lastY stay at -1 until a first lookup happens.
    double lookup(int x, int y, double depth) const override {
        lastX = x;
        lastY = y;
        lastDepth = depth;
        return value;
    }

    // Minimum x, y, z followed by maximum x, y, z. The x and y extents are 100 units over 100
    // pixels, so a directional lookup moves one pixel per unit.
    double box[6] = {-50.0, -50.0, -100.0, 50.0, 50.0, 100.0};
    double value = 0.0;
    mutable int lastX = -1;
    mutable int lastY = -1;
    mutable double lastDepth = 0.0;
};

// The shadow rays answered by the log.
class RecordingCaster : public ShadowRayCaster {
  public:
    bool castShadowRay(ShadowRay& ray, Scene* scene, double maxDistance) const override {
        return recordCast(ray, scene, maxDistance);
    }
    void shadeShadowHit(const ShadowRay& ray, float rgba[4]) const override {
        shadeBlocker(ray, rgba);
    }
};

class LightTest : public ::testing::Test {
  protected:
    RecordingCaster caster;
    // The caster that was registered before the test. It is put back in TearDown, before the
    // fixture's own caster is destroyed, so no pointer to a dead object stays registered.
    const ShadowRayCaster* kept = nullptr;
    void SetUp() override {
        // The values must follow the declaration order of Switches, since this is an aggregate
        // assignment: three bools that would swap silently, then the ray count.
        saved = {RenderShadows, RayTraceShadows, ShadowsHaveTransparency, NumShadowRays};
        activeLog = &log;
        kept = shadowRayCaster();
        setShadowRayCaster(&caster);
    }
    void TearDown() override {
        setShadowRayCaster(kept);
        activeLog = nullptr;
        RenderShadows = saved.render;
        RayTraceShadows = saved.rayTrace;
        ShadowsHaveTransparency = saved.transparency;
        NumShadowRays = saved.rays;
    }

    // A light at the position, shading from there.
    LightX& lightAt(const Vector3& position, LightType type = LightType::point) {
        auto* light = new LightX(&scene, "lamp");  // the scene deletes it
        light->setType(static_cast<int>(type));
        light->localTransform().setTranslate(position.x, position.y, position.z);
        // Captures the position just set. Without this call the shading methods would still work
        // from the placement captured earlier.
        light->updateDirection();
        return *light;
    }

    struct Switches {
        bool render;
        bool rayTrace;
        bool transparency;
        int rays;
    } saved{};
    RayLog log;
    SceneX scene;
};

TEST_F(LightTest, NewLightWritesItsDefaultsAfterTheCameraLines) {
    LightX light(&scene, "lamp");
    // The plain text holds two "distance" lines: 100 from the camera part and 5000 from the light
    // part. That is why the exact comparison below is made on the light's part only.
    const std::string text = plainLines(writeLines(light));
    EXPECT_NE(text.find("mode TRANSFORM\n"), std::string::npos);
    EXPECT_NE(text.find("rotateOrder zyx\n"), std::string::npos);
    EXPECT_NE(text.find("distance 100.000000\n"), std::string::npos);  // the camera's own
    EXPECT_EQ(lightPart(text),
              "type POINT\n"
              "distance 5000.000000\n"
              "falloff NONE\n"
              "color 1.000000 1.000000 1.000000 1.000000\n"
              "intensity 1.000000\n"
              "shadow 0\n"
              "shadow-softness 6\n"
              "shadow-darkness 0.800000\n"
              "shadowmap-xres 512\n"
              "shadowmap-yres 512\n");
    EXPECT_EQ(light.typeId(), kMemberLight);
    // The tolerance leaves room for a default angle kept with fewer digits than pi / 12; the exact
    // constant is pinned down in the keyword handler test.
    EXPECT_NEAR(light.cosInner(), std::cos(15.0 * 3.14159265358979 / 180.0), 1e-8);
    EXPECT_NEAR(light.cosOuter(), std::cos(30.0 * 3.14159265358979 / 180.0), 1e-8);
}

TEST_F(LightTest, SpotAnglesRoundTripAndAreClampedOnReading) {
    LightX light(&scene, "spot");
    light.setType(2);
    light.setAngles(0, 15.0, 30.0);
    // rfind with position 0 can only match at the very start, so this is a prefix test. The
    // "angles" line sits right after "distance" for a spot; a default point light writes none.
    EXPECT_EQ(lightPart(writeLines(light))
                  .rfind("type SPOT\ndistance 5000.000000\nangles 15.000000 30.000000\n", 0),
              0u);

    struct Case {
        const char* line;
        double inner;
        double outer;
    };
    const Case cases[] = {
        {"angles 20 40\n", 20.0, 40.0},
        {"angles 40 20\n", 40.0, 40.0},    // the outer cone widens to the inner one
        {"angles 120 150\n", 90.0, 90.0},  // at most a right angle
    };
    for (const Case& c : cases) {
        // writeCommands and these cases supply only the member's own lines, so the closing "end
        // LightX" is added here; it is what ends the load loop with result 0. The same light is
        // reused, as each line replaces both angles.
        ASSERT_EQ(readLines(light, std::string(c.line) + "end LightX\n"), 0) << c.line;
        double inner = 0.0;
        double outer = 0.0;
        light.angles(0, inner, outer);
        EXPECT_NEAR(inner, c.inner, 1e-4) << c.line;
        EXPECT_NEAR(outer, c.outer, 1e-4) << c.line;
    }
}

TEST_F(LightTest, AmbientLightWritesNoRangeOrShadowAndReadsBackTheCameraDistance) {
    LightX light(&scene, "sky");
    light.setType(3);
    const std::string part = lightPart(writeLines(light));
    EXPECT_EQ(part,
              "type AMBIENT\ncolor 1.000000 1.000000 1.000000 1.000000\nintensity 1.000000\n");

    SceneX other;
    LightX copy(&other, "fresh");
    ASSERT_EQ(readLines(copy, writeLines(light) + "end LightX\n"), 0) << commandErrorText;
    EXPECT_EQ(copy.lightType(), LightType::ambient);
    // The copy starts with a range of 5000. An ambient light writes no range of its own, so the
    // camera's "distance 100.000000" is the last such line read and its value stays.
    EXPECT_EQ(copy.distance(), 100.0);
}

TEST_F(LightTest, WriteReadWriteIsByteIdentical) {
    LightX light(&scene, "key");
    light.setType(2);
    // These colours and most of the other values are exact in six decimals, so the text loses
    // nothing. Each differs from the default where it can, so a keyword that was not read back
    // would show up in the second write.
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    light.setColor(color);
    light.setIntensity(1.5);
    light.setFalloff(1);
    light.setDistance(321.5);
    light.setAngles(0, 12.0, 25.0);
    light.setCastsShadow(true);
    light.setShadowSoftness(3);
    light.setShadowDarkness(0.6);
    light.setShadowMapWidth(1024);
    light.setShadowMapHeight(256);
    light.localTransform().setTranslate(10.0, 20.0, 30.0);
    const std::string first = writeLines(light);

    SceneX other;
    LightX copy(&other, "fresh");
    ASSERT_EQ(readLines(copy, first + "end LightX\n"), 0) << commandErrorText;
    // Compares the whole text, camera lines included, so the translation set above must survive
    // the trip too; isEqual alone would not notice it.
    EXPECT_EQ(writeLines(copy), first);
    EXPECT_TRUE(copy.isEqual(&light));
    EXPECT_EQ(copy.distance(), 321.5);  // the light's line wins over the camera's
}

TEST_F(LightTest, KeywordHandlersKeepTheLightWhenAValueCannotBeUsed) {
    struct Case {
        const char* name;
        const char* text;
        int result;
    };
    // The two "cut short" cases have no "end" line, so the text runs out in the middle of the
    // value list. The others fail on a complete line.
    const Case cases[] = {
        {"unknown type", "type LASER\nend LightX\n", -1},
        {"unknown falloff", "falloff CUBIC\nend LightX\n", -1},
        {"unreadable intensity", "intensity bright\nend LightX\n", -1},
        {"colour cut short", "color 0.5 0.5", -1},
        {"unreadable colour", "color 0.5 x 0.5 1\nend LightX\n", -1},
        {"angles cut short", "angles 10", -1},
        {"unreadable shadow", "shadow maybe\nend LightX\n", -1},
        {"end of another class", "end CameraX\n", -1},
    };
    for (const Case& c : cases) {
        // A new scene and light for each case, so that a value leaking from one failed load cannot
        // hide in the next.
        SceneX fresh;
        LightX light(&fresh, "lamp");
        EXPECT_EQ(readLines(light, c.text), c.result) << c.name;
        EXPECT_EQ(light.lightType(), LightType::point) << c.name;
        EXPECT_EQ(light.falloff(), LightFalloff::none) << c.name;
        EXPECT_EQ(light.intensity(), 1.0) << c.name;
        float rgba[4];
        light.color(rgba);
        // Two of the colour cases begin with a readable 0.5. Red must still be 1, so a colour is
        // taken over only once all of its numbers have been read.
        EXPECT_EQ(rgba[0], 1.0f) << c.name;
        EXPECT_EQ(rgba[3], 1.0f) << c.name;
        EXPECT_FALSE(light.castsShadow()) << c.name;
        // The literal is the default inner angle of 15 degrees in radians, about 4e-9 above pi /
        // 12. With a tolerance of 1e-15 the cosine must come from this very constant.
        EXPECT_NEAR(light.cosInner(), std::cos(0.2617993917), 1e-15) << c.name;
    }
}

TEST_F(LightTest, FalloffAttenuatesTheDiffuseIntensity) {
    LightX& light = lightAt({0.0, 0.0, 0.0});
    light.setDistance(100.0);
    const Vector3 up{0.0, 0.0, 1.0};
    struct Case {
        int falloff;
        double depth;
        float expected;
    };
    // With a range of 100, falloff 1 is linear: 1 - 50 / 100 = 0.5, and 0 from the range outwards.
    // Falloff 0 is full inside the range and 0 beyond it. Falloff 2 is 1 / d^2 and ignores the
    // range: 1 / 1000^2 = 1e-6 at ten times the range. Falloff 3 stays at 1 at any depth.
    const Case cases[] = {
        {1, 50.0, 0.5f},  {1, 100.0, 0.0f}, {1, 150.0, 0.0f},   {0, 99.0, 1.0f},
        {0, 101.0, 0.0f}, {2, 10.0, 0.01f}, {2, 1000.0, 1e-6f}, {3, 1e6, 1.0f},
    };
    for (const Case& c : cases) {
        light.setFalloff(c.falloff);
        // The tolerance must stay below 1e-6, or the inverse-square case at depth 1000 would also
        // accept 0.
        EXPECT_NEAR(light.diffuseIntensity({0.0, 0.0, -c.depth}, up), c.expected, 1e-7)
            << "falloff " << c.falloff << " at " << c.depth;
    }
    // The surface's tilt scales the light; a surface facing away gets none.
    light.setFalloff(3);
    // Component of a unit normal tilted 45 degrees from the light's direction, and also the cosine
    // expected as the result, about 0.7071.
    const double s = std::sqrt(0.5);
    EXPECT_NEAR(light.diffuseIntensity({0.0, 0.0, -5.0}, {s, 0.0, s}), s, 1e-6);
    EXPECT_EQ(light.diffuseIntensity({0.0, 0.0, -5.0}, {0.0, 0.0, -1.0}), 0.0f);

    // A range of 0 lights nothing, not even the point under the light (no 0 / 0).
    light.setFalloff(1);
    light.setDistance(0.0);
    EXPECT_EQ(light.diffuseIntensity({0.0, 0.0, 0.0}, up), 0.0f);
}

TEST_F(LightTest, InverseSquareLightAtZeroDistanceStaysFinite) {
    // The shaded point is the light's own position, so there is no direction between the two. A
    // directional light faces along its axis instead, which here matches the normal and gives a
    // full cosine.
    LightX& light = lightAt({0.0, 0.0, 0.0}, LightType::directional);
    light.setFalloff(2);
    const float value = light.diffuseIntensity({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0});
    EXPECT_TRUE(std::isfinite(value));
    // The distance is raised to kMinFalloffDistance before squaring, so the result peaks at 1 /
    // kMinFalloffDistance^2 instead of dividing by zero.
    EXPECT_NEAR(value, 1.0 / (LightX::kMinFalloffDistance * LightX::kMinFalloffDistance), 1.0);
    float out[4];
    light.specularColor(out, {0.0, 0.0, 5.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 10.0, nullptr);
    for (float c : out)
        EXPECT_TRUE(std::isfinite(c));
}

TEST_F(LightTest, SpotConeFadesSmoothlyBetweenTheCosines) {
    LightX& light = lightAt({0.0, 0.0, 0.0}, LightType::spot);
    ASSERT_NEAR(light.direction().z, 1.0, 1e-12);  // shines down -z
    // A point on the unit sphere at the given cosine from the spot's axis, lit head-on.
    const auto at = [&](double q) {
        // Since sin^2 + cos^2 = 1 the point has length 1, and its cosine to the -z axis is exactly
        // q. Passing -p as the normal keeps the facing term at 1, so only the cone changes the
        // result.
        const Vector3 p{std::sqrt(1.0 - q * q), 0.0, -q};
        return light.diffuseIntensity(p, -p);
    };
    // The inner cosine is the larger one: about 0.966 for 15 degrees against 0.866 for 30. The
    // fade is measured in cosines, so its halfway point is their mean, 0.916, not the cosine of
    // 22.5 degrees.
    const double ci = light.cosInner();
    const double co = light.cosOuter();
    EXPECT_NEAR(at(co), 0.0, 1e-6);
    EXPECT_NEAR(at(ci), 1.0, 1e-6);
    EXPECT_NEAR(at((ci + co) / 2.0), 0.5, 1e-6);
    EXPECT_NEAR(at(1.0), 1.0, 1e-6);
    // Just outside the outer cone the result is an exact 0, whereas on the edge itself rounding
    // may leave a trace.
    EXPECT_EQ(at(co - 0.01), 0.0f);
}

TEST_F(LightTest, SpecularUsesTheRationalPowerAndTheGivenColour) {
    LightX& light = lightAt({0.0, 0.0, 10.0});
    float out[4];
    // Eye, light and normal aligned: s = 1 gives the full intensity.
    light.specularColor(out, {0.0, 0.0, 10.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 20.0, nullptr);
    for (float c : out)
        EXPECT_NEAR(c, 1.0f, 1e-6);

    // Eye off to the side: s = cos 22.5 degrees, value s / (k - s k + s).
    const float tint[4] = {0.5f, 1.0f, 0.0f, 1.0f};
    // The normal has length 2 on purpose: the expected value below holds only if it is normalized
    // before use.
    light.specularColor(out, {10.0, 0.0, 10.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 2.0}, 20.0, tint);
    // The light is straight above and the eye 45 degrees to the side, so the half vector leans
    // 22.5 degrees and s is about 0.9239. With k = 20 the value is 0.9239 / (20 - 18.4776 +
    // 0.9239), about 0.378, then scaled by each tint channel.
    const double s = std::cos(22.5 * 3.14159265358979 / 180.0);
    const double value = s / (20.0 - s * 20.0 + s);
    EXPECT_NEAR(out[0], 0.5 * value, 1e-6);
    EXPECT_NEAR(out[1], value, 1e-6);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_NEAR(out[3], value, 1e-6);

    // The eye behind the surface sees no highlight.
    light.specularColor(out, {0.0, 0.0, -10.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 20.0, tint);
    light.specularColor(out, {0.0, 0.0, 10.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, -1.0}, 20.0, tint);
    for (float c : out)
        EXPECT_EQ(c, 0.0f);
}

TEST_F(LightTest, RayTracedShadowsCastOneRayOrTheSoftSampleSet) {
    RenderShadows = true;
    RayTraceShadows = true;
    ShadowsHaveTransparency = false;
    NumShadowRays = 36;
    LightX& light = lightAt({0.0, 0.0, 100.0});
    light.setCastsShadow(true);
    const Vector3 p{0.0, 0.0, 0.0};
    const Vector3 n{0.0, 0.0, 1.0};

    // Softness 1 means a single ray to the light's centre, even though NumShadowRays asks for 36.
    light.setShadowSoftness(1);
    EXPECT_EQ(light.shadowFactor(p, n), 1.0f);
    ASSERT_EQ(log.casts.size(), 1u);
    const RayLog::Cast& hard = log.casts[0];
    EXPECT_EQ(hard.ray.depth, 0);
    EXPECT_EQ(hard.ray.options[0], 1);
    EXPECT_EQ(hard.ray.options[1], 1);
    EXPECT_EQ(hard.ray.options[2], 1);
    // The ray starts 0.1 off the surface so that it does not hit the surface it leaves. The
    // maximum distance is still the full 100 from the shaded point to the light.
    EXPECT_NEAR(hard.ray.origin.z, 0.1, 1e-12);
    EXPECT_NEAR(hard.maxDistance, 100.0, 1e-9);

    log.casts.clear();
    light.setShadowSoftness(6);
    EXPECT_EQ(light.shadowFactor(p, n), 1.0f);
    ASSERT_EQ(log.casts.size(), 36u);
    double widest = 0.0;
    for (const RayLog::Cast& c : log.casts) {
        // Walking the full distance back from the shaded point gives the sample point on the light
        // that the ray was aimed at.
        const Vector3 lightPoint = p + c.ray.direction * c.maxDistance;
        EXPECT_NEAR(lightPoint.z, 100.0, 1e-9) << "in the light's x-y plane";
        const double r = std::hypot(lightPoint.x, lightPoint.y);
        // Table samples lie in a disc of radius 0.5, and softness 6 scales that by 30, hence 15.
        // The check after the loop makes sure the outermost samples really reach the rim.
        EXPECT_LE(r, 15.0 + 1e-9);
        widest = std::max(widest, r);
    }
    EXPECT_NEAR(widest, 15.0, 1e-9);

    // Another ray count takes its own table.
    log.casts.clear();
    NumShadowRays = 4;
    light.shadowFactor(p, n);
    EXPECT_EQ(log.casts.size(), 4u);
}

TEST_F(LightTest, BlockedAndTransparentSamplesDarkenByTheShadowDarkness) {
    RenderShadows = true;
    RayTraceShadows = true;
    NumShadowRays = 16;
    LightX& light = lightAt({0.0, 0.0, 100.0});
    light.setCastsShadow(true);
    light.setShadowSoftness(1);
    const Vector3 p{0.0, 0.0, 0.0};
    const Vector3 n{0.0, 0.0, 1.0};

    log.hit = true;
    log.hitDistance = 50.0;
    // A full block leaves 1 minus the default darkness of 0.8.
    EXPECT_NEAR(light.shadowFactor(p, n), 0.2f, 1e-6);
    log.hitDistance = 150.0;  // beyond the light
    EXPECT_EQ(light.shadowFactor(p, n), 1.0f);

    log.hitDistance = 50.0;
    ShadowsHaveTransparency = true;
    log.opacity = 0.5f;
    // A blocker of opacity 0.5 takes away only half of the darkness: 1 - 0.8 * 0.5 = 0.6. At
    // opacity 0 the light passes in full.
    EXPECT_NEAR(light.shadowFactor(p, n), 0.2 + 0.8 * 0.5, 1e-6);
    // With transparency on, this option goes to 0; it is 1 in the opaque case tested above.
    EXPECT_EQ(log.casts.back().ray.options[1], 0);
    log.opacity = 0.0f;
    EXPECT_EQ(light.shadowFactor(p, n), 1.0f);

    // Facing away, or outside a spot's cone: darkened at once, without a ray.
    log.casts.clear();
    EXPECT_NEAR(light.shadowFactor(p, {0.0, 0.0, -1.0}), 0.2f, 1e-6);
    light.setType(2);
    light.updateDirection();
    EXPECT_NEAR(light.shadowFactor({500.0, 0.0, 0.0}, {1.0, 0.0, 0.0}), 0.2f, 1e-6);
    EXPECT_TRUE(log.casts.empty());

    // Shadows off globally or on the light.
    RenderShadows = false;
    EXPECT_EQ(light.shadowFactor(p, n), 1.0f);
    RenderShadows = true;
    light.setCastsShadow(false);
    EXPECT_EQ(light.shadowFactor(p, n), 1.0f);
    EXPECT_TRUE(log.casts.empty());
}

TEST_F(LightTest, ShadowMapLookupsStayInsideTheImage) {
    RenderShadows = true;
    // Selects the shadow map path; the fixture's ray caster plays no part here.
    RayTraceShadows = false;
    LightX& light = lightAt({0.0, 0.0, 0.0});
    light.setCastsShadow(true);
    const Vector3 n{0.0, 0.0, 1.0};
    EXPECT_EQ(light.shadowFactor({0.0, 0.0, -10.0}, n), 1.0f);  // no map this frame

    FlatShadowMap map;
    // The light only borrows the map. The light lives as long as the scene while the map is a
    // local, so the pointer is cleared at the end of the test.
    light.setShadowMap(&map);
    map.value = 0.0;
    // The lookup value is the lit share, so the factor is 1 - 0.8 * (1 - value): 0 gives 0.2, 0.5
    // gives 0.6 and 1 gives 1.
    EXPECT_NEAR(light.shadowFactor({0.0, 0.0, -10.0}, n), 0.2f, 1e-6);
    EXPECT_EQ(map.lastX, 50);
    EXPECT_EQ(map.lastY, 50);
    EXPECT_EQ(map.lastDepth, 10.0);
    map.value = 0.5;
    EXPECT_NEAR(light.shadowFactor({2.0, -3.0, -10.0}, n), 0.6f, 1e-6);
    EXPECT_EQ(map.lastX, 70);  // 100 * 2 / 10 + 50.5, truncated
    // 100 * -3 / 10 + 50.5 = 20.5, truncated.
    EXPECT_EQ(map.lastY, 20);
    map.value = 1.0;
    EXPECT_EQ(light.shadowFactor({0.0, 0.0, -10.0}, n), 1.0f);

    // Off the image, or no usable coordinate at all: unshadowed, never an int overflow.
    map.value = 0.0;
    // The first two project far outside the 100 pixels, the third overflows to infinity and the
    // last is not a number. Converting such values to int is undefined, so the range has to be
    // settled in floating point, with a test that NaN also fails.
    for (const Vector3& far : {Vector3{1000.0, 0.0, -10.0}, Vector3{0.0, -1000.0, -10.0},
                               Vector3{1e300, 0.0, -1e-300}, Vector3{std::nan(""), 0.0, -1.0}}) {
        EXPECT_EQ(light.shadowFactor(far, n), 1.0f) << far.x << " " << far.y;
    }

    // A directional map by its bounds; bounds of no extent cover nothing.
    light.setType(1);
    EXPECT_NEAR(light.shadowFactor({0.0, 0.0, -10.0}, n), 0.2f, 1e-6);
    EXPECT_EQ(map.lastX, 50);
    // Makes the x extent zero, which would otherwise be a division by zero when x is mapped to a
    // pixel.
    map.box[3] = map.box[0];
    EXPECT_EQ(light.shadowFactor({0.0, 0.0, -10.0}, n), 1.0f);
    light.setShadowMap(nullptr);
}

TEST_F(LightTest, ShadingReadsThePlacementCapturedBeforeTheFrame) {
    LightX& light = lightAt({0.0, 0.0, 10.0}, LightType::spot);
    light.localTransform().setRotate(90.0, 0.0, 0.0);
    // The rotation just set is not in here yet: this is the direction captured by lightAt.
    const Vector3 before = light.direction();
    light.localTransform().setTranslate(0.0, 0.0, 20.0);
    light.setType(0);
    light.setFalloff(2);
    // Not yet refreshed: still shading from z = 10.
    EXPECT_NEAR(light.diffuseIntensity({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}), 0.01f, 1e-7);
    light.updateDirection();
    EXPECT_NEAR(light.diffuseIntensity({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}), 0.0025f, 1e-7);
    EXPECT_EQ(light.direction(), before);  // a POINT light keeps its direction

    light.setType(2);
    light.updateDirection();
    // A spot takes its direction from the third row of the world matrix. The 90 degree turn about
    // x lays that axis along y; the last check uses fabs so as not to depend on the sign of the
    // turn.
    const Vector3 z = light.worldMatrix().row(2).normalized();
    EXPECT_NEAR(light.direction().x, z.x, 1e-12);
    EXPECT_NEAR(light.direction().y, z.y, 1e-12);
    EXPECT_NEAR(light.direction().z, z.z, 1e-12);
    EXPECT_NEAR(std::fabs(light.direction().y), 1.0, 1e-9);
}

TEST_F(LightTest, EqualityToleratesSmallDifferencesOnly) {
    LightX a(&scene, "a");
    LightX b(&scene, "b");
    EXPECT_TRUE(a.isEqual(&b));
    // Placement, shadow map size and lens take no part in the comparison, and intensity and colour
    // may differ by 0.0005. From here on each difference is undone before the next, so each failed
    // comparison has one cause.
    b.localTransform().setTranslate(5.0, 5.0, 5.0);
    b.setShadowMapWidth(64);
    b.setLens(10.0);
    b.setIntensity(1.0005);
    float color[4] = {1.0f, 0.9995f, 1.0f, 1.0f};
    b.setColor(color);
    EXPECT_TRUE(a.isEqual(&b));
    color[1] = 0.99f;
    b.setColor(color);
    EXPECT_FALSE(a.isEqual(&b));
    color[1] = 1.0f;
    b.setColor(color);
    b.setCastsShadow(true);
    EXPECT_FALSE(a.isEqual(&b));
    b.setCastsShadow(false);
    b.setFalloff(0);
    EXPECT_FALSE(a.isEqual(&b));
    // 3 is the default falloff, so this restores equality before the darkness is changed.
    b.setFalloff(3);
    b.setShadowDarkness(0.81);
    EXPECT_FALSE(a.isEqual(&b));
    b.setShadowDarkness(0.8);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(nullptr));
}

TEST_F(LightTest, CopiesTakeTheLightFieldsButNotTheMap) {
    LightX source(&scene, "source");
    source.setType(2);
    source.setIntensity(3.0);
    source.setDistance(42.0);
    source.setAngles(0, 5.0, 10.0);
    source.setShadowMapWidth(2048);
    FlatShadowMap map;
    source.setShadowMap(&map);

    LightX* clone = LightX::cloneNamed(&scene, "clone", source);
    EXPECT_TRUE(clone->isEqual(&source));
    // The map pointer is left out of clones and assignments, so a copy never refers to a map whose
    // lifetime is tied to the source light.
    EXPECT_EQ(clone->shadowMap(), nullptr);
    EXPECT_EQ(clone->distance(), 42.0);
    // isEqual ignores the map size, so the copied width is checked through the written text.
    EXPECT_NE(lightPart(writeLines(*clone)).find("shadowmap-xres 2048\n"), std::string::npos);

    SceneX other;
    LightX* copy = LightX::copyFrom(&other, source, 1);
    EXPECT_STREQ(copy->name(), "source");
    EXPECT_TRUE(copy->isEqual(&source));

    LightX target(&scene, "target");
    target = source;
    EXPECT_TRUE(target.isEqual(&source));
    EXPECT_EQ(target.shadowMap(), nullptr);
    EXPECT_STREQ(target.name(), "target");
    // The map is declared after the source and so is destroyed first; clearing the pointer keeps
    // the source from holding a dead one.
    source.setShadowMap(nullptr);

    // Types and falloffs outside 0-3 are ignored.
    target.setType(7);
    target.setFalloff(-1);
    EXPECT_EQ(target.lightType(), LightType::spot);
    EXPECT_EQ(target.falloff(), LightFalloff::none);
}

TEST(ConcentricDiscSamples, FourPointsSitOnTheDiagonalsInOrder) {
    DynArray<Vector3> list;
    concentricDiscSamples(list, 4, false, 0.0);
    ASSERT_EQ(list.count(), 4);
    const double pi = 3.141592653589793;
    // The 2 x 2 grid runs along x first, from the low corner: (-,-), (+,-), (-,+), (+,+). All four
    // land on the rim, at 0.5 * cos 45 degrees, about 0.354, on each axis.
    const double angles[4] = {5.0 * pi / 4.0, -pi / 4.0, 3.0 * pi / 4.0, pi / 4.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(list[i].x, 0.5 * std::cos(angles[i]), 1e-12) << i;
        EXPECT_NEAR(list[i].y, 0.5 * std::sin(angles[i]), 1e-12) << i;
        EXPECT_EQ(list[i].z, 0.0);
    }
}

TEST(ConcentricDiscSamples, SharedTablesHaveTheirSizesAndStayInTheDisc) {
    const ShadowSampleTables& tables = buildShadowSampleTables();
    // Repeated calls hand back the same object, so references into the tables can be kept.
    EXPECT_EQ(&tables, &buildShadowSampleTables());
    for (int i = 0; i < ShadowSampleTables::kTableCount; ++i) {
        ASSERT_EQ(tables.tables[i].count(), ShadowSampleTables::kSizes[i]);
        if (i == 0) continue;  // the single centre sample, (0, 1, 0)
        for (const Vector3& p : tables.tables[i]) {
            EXPECT_LE(std::hypot(p.x, p.y), 0.5 + 1e-12);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
    }
    EXPECT_EQ(tables.tables[0][0], (Vector3{0.0, 1.0, 0.0}));
    EXPECT_EQ(&tables.forRayCount(144), &tables.tables[5]);
    // 37 is not a square, so no grid has exactly that many points; the request still resolves to
    // an existing table.
    EXPECT_EQ(&tables.forRayCount(37), &tables.tables[3]);
}

TEST(ConcentricDiscSamples, OddAndTinyGridsHaveNoDivisionByZero) {
    DynArray<Vector3> list;
    for (int n : {1, 2, 9, 25}) {
        concentricDiscSamples(list, n, false, 0.0);
        // The count is rounded down to a full square grid: 2 gives 1 point, 9 gives 3 x 3 and 25
        // gives 5 x 5. Odd grids have a cell exactly in the middle, where working out the angle
        // from a ratio would be 0 / 0.
        const int m = static_cast<int>(std::sqrt(n));
        ASSERT_EQ(list.count(), m * m) << n;
        bool centre = false;
        for (const Vector3& p : list) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << n;
            centre = centre || (p.x == 0.0 && p.y == 0.0);
        }
        EXPECT_TRUE(centre) << n;
    }
    // The list still holds 25 points from the loop, so a count of 0 shows that it is emptied even
    // when there is nothing to generate.
    concentricDiscSamples(list, 0, false, 0.0);
    EXPECT_EQ(list.count(), 0);
    concentricDiscSamples(list, -5, true, 0.0);
    EXPECT_EQ(list.count(), 0);
}

TEST(ConcentricDiscSamples, HemisphereAndSpreadForms) {
    DynArray<Vector3> list;
    concentricDiscSamples(list, 4, true, 0.0);
    ASSERT_EQ(list.count(), 4);
    // In the hemisphere form y points up, so the first direction is the pole.
    EXPECT_EQ(list[0], (Vector3{0.0, 1.0, 0.0}));
    const double r2 = 1.0 / std::sqrt(2.0);
    const double r3 = 1.0 / std::sqrt(3.0);
    EXPECT_NEAR(list[1].y, r2, 1e-12);
    EXPECT_NEAR(list[1].z, r2, 1e-12);
    EXPECT_NEAR(list[2].x, r3, 1e-12);
    EXPECT_NEAR(list[3].x, -r3, 1e-12);
    EXPECT_NEAR(list[3].z, -r3, 1e-12);

    concentricDiscSamples(list, 16, true, 0.0);
    ASSERT_EQ(list.count(), 16);
    for (const Vector3& p : list) {
        EXPECT_GE(p.y, 0.1 - 1e-12);
        EXPECT_LE(p.y, 1.0);
    }
    // The last row lies on the horizon: y = 0.1 for the polar angle of 90 degrees.
    EXPECT_NEAR(list[15].y, 0.1, 1e-12);

    // A non-zero last argument yields unit vectors in both forms. With 0 the flat form stays in
    // its disc of radius 0.5 instead, so the two cannot be swapped freely.
    concentricDiscSamples(list, 16, true, 100.0);
    for (const Vector3& p : list)
        EXPECT_NEAR(p.length(), 1.0, 1e-12);
    concentricDiscSamples(list, 16, false, 100.0);
    for (const Vector3& p : list)
        EXPECT_NEAR(p.length(), 1.0, 1e-12);
}

}  // namespace light_test
