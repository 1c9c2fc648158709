/*
 * Shades single samples with MaterialX::shade and compares the resulting RGBA, or the rays sent
 * out, with values worked out by hand. A test puts materials and fake lights with fixed factors
 * into a scene, fills a ShadingRecord looking straight at the surface, and shades it. Rays go to
 * the globally installed MaterialRayCaster, which the ray tests replace with one that counts or
 * records and reports no hit. The fixture saves the installed caster and puts it back. The cartoon
 * colour helpers and castSecondaryRays are also called directly, without a material.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/math_constants.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_highlight.h"
#include "materials/material_channel_rays.h"
#include "materials/material_channel_transparency.h"
#include "materials/material_ray.h"
#include "materials/material_shading.h"
#include "materials/material_x.h"
#include "materials/shading_record.h"
#include "scene/light.h"
#include "scene/scene_x.h"

namespace material_shade_test {

// A light whose diffuse factor, shadow and highlight are given outright.
class FakeLight : public Light {
  public:
    // The diffuse factor is kept here as a double and narrowed to float when asked for; the
    // intensity goes to the base light. For an ambient light the tests vary the intensity and
    // leave the diffuse factor at 0.
    FakeLight(Scene* scene, const char* name, LightType type, double diffuse, float intensity)
        : Light(scene, name), type_(type), diffuse_(diffuse) {
        setIntensity(intensity);
    }
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "FakeLight"; }
    void markWithDependencies() override {}
    // Ignores both points, so the position of the sample has no effect on the light. The default
    // of 1 darkens nothing: diffuse 1 gives the full colour.
    float shadowFactor(const Vector3&, const Vector3&) const override { return shadow; }
    float diffuseIntensity(const Vector3&, const Vector3&) const override {
        return static_cast<float>(diffuse_);
    }
    void specularColor(float out[4], const Vector3&, const Vector3&, const Vector3&, double,
                       const float*) const override {
        // Fills the fourth component too, so a highlight would reach alpha as well as the colour.
        for (int i = 0; i < 4; ++i)
            out[i] = highlight;
    }
    LightType lightType() const override { return type_; }

    float shadow = 1.0f;
    float highlight = 0.0f;

  private:
    LightType type_;
    double diffuse_;
};

// A sample seen head-on from z = 10, normal toward the eye.
ShadingRecord headOn() {
    ShadingRecord r;
    r.rayOrigin = Vector3{0, 0, 10};
    r.point = Vector3{0, 0, 0};
    r.normal = Vector3{0, 0, 1};
    r.surfaceU = Vector3{1, 0, 0};
    r.surfaceV = Vector3{0, 1, 0};
    // Has to follow the geometry above. A test that changes the normal afterwards calls it again
    // before shading.
    r.copyLayers();
    return r;
}

// Uses EXPECT, not ASSERT, so a failure still reports the remaining channels; the label tells
// which case of a loop it came from.
void expectRgba(const float* got, float r, float g, float b, float a, const std::string& what) {
    EXPECT_NEAR(got[0], r, 1e-5) << what;
    EXPECT_NEAR(got[1], g, 1e-5) << what;
    EXPECT_NEAR(got[2], b, 1e-5) << what;
    EXPECT_NEAR(got[3], a, 1e-5) << what;
}

class MaterialShade : public ::testing::Test {
  protected:
    // Test casters stand in for the ray tracer while the test runs.
    void SetUp() override { kept_ = materialRayCaster(); }
    // The test casters are locals of a test body, so the global pointer must be put back before
    // another test shades.
    void TearDown() override { setMaterialRayCaster(kept_); }

    // A caster answering through a function.
    class FunctionCaster : public MaterialRayCaster {
      public:
        // Takes a plain function pointer, so the callback cannot capture anything; what it finds
        // goes into the globals castCount and seenRays.
        explicit FunctionCaster(bool (*cast)(Ray&, Scene*, double)) : cast_(cast) {}
        bool castRay(Ray& ray, Scene* target, double maxDistance) const override {
            return cast_(ray, target, maxDistance);
        }

      private:
        bool (*cast_)(Ray&, Scene*, double);
    };

    const MaterialRayCaster* kept_ = nullptr;

    // Adds a material to the fixture's scene. The three default colour components differ, so
    // swapped channels show up in a comparison.
    MaterialX& material(int32_t style, float r = 0.8f, float g = 0.4f, float b = 0.2f) {
        auto* m = new MaterialX(&scene, "m");
        m->setMaterialStyle(style);
        m->colorChannel(0).setColor(r, g, b, 1.0f);
        // Without a highlight the expected colours follow from diffuse and ambient light alone.
        m->specularChannel(0).brightness = 0.0;
        return *m;
    }
    // Builds a new record for each call, so two calls in one test start from the same state.
    float* shade(const MaterialX& m, float out[4], ShadeOptions options = {}) {
        ShadingRecord r = headOn();
        return m.shade(out, r, options);
    }

    // GoogleTest constructs a new fixture for each test, so lights added here do not reach another
    // test.
    SceneX scene;
};

TEST_F(MaterialShade, MatteAndAbsolute) {
    // A full-strength light that neither style may react to: matte stays black with alpha -1, and
    // absolute shows its own colour.
    new FakeLight(&scene, "key", LightType::point, 1.0, 1.0f);
    float out[4];
    shade(material(kStyleMatte), out);
    expectRgba(out, 0, 0, 0, -1, "matte");
    // Absolute: its colour times its opacity factor, whatever the lights.
    MaterialX& a = material(kStyleAbsolute);
    // Scales colour and alpha alike: 0.8 * 0.5 = 0.4, 0.4 * 0.5 = 0.2, 0.2 * 0.5 = 0.1, and alpha
    // 1 * 0.5 = 0.5.
    a.transparencyChannel(0).amount = 0.5;
    shade(a, out);
    expectRgba(out, 0.4f, 0.2f, 0.1f, 0.5f, "absolute");
}

TEST_F(MaterialShade, AmbientAndDiffuseLimits) {
    float out[4];
    MaterialX& m = material(kStyleStandard);
    // No lights: black at the colour's alpha.
    shade(m, out);
    expectRgba(out, 0, 0, 0, 1, "no lights");
    auto* ambient = new FakeLight(&scene, "amb", LightType::ambient, 0.0, 1.0f);
    shade(m, out);
    expectRgba(out, 0.8f, 0.4f, 0.2f, 1, "one ambient light");
    // Goes before the two half lights come. With its 1.0 still counted, the limit at the colour
    // would give the same result whatever the halves add up to.
    delete ambient;
    new FakeLight(&scene, "amb1", LightType::ambient, 0.0, 0.5f);
    new FakeLight(&scene, "amb2", LightType::ambient, 0.0, 0.5f);
    float two[4];
    shade(m, two);
    expectRgba(two, 0.8f, 0.4f, 0.2f, 1, "two half ambient lights");
    // A diffuse factor of 2 never goes above the colour.
    SceneX other;
    // Lives in a second scene, away from the ambient lights above, and keeps the style a new
    // MaterialX starts with. 0.5 * 2 would be 1.0, but the limit holds it at 0.5.
    auto* m2 = new MaterialX(&other, "m2");
    m2->colorChannel(0).setColor(0.5f, 0.5f, 0.5f, 1.0f);
    m2->specularChannel(0).brightness = 0.0;
    new FakeLight(&other, "bright", LightType::point, 2.0, 1.0f);
    ShadingRecord r = headOn();
    m2->shade(out, r, ShadeOptions{});
    expectRgba(out, 0.5f, 0.5f, 0.5f, 1, "diffuse 2");
    // Request mask 0 is every channel.
    ShadeOptions all;
    // Sets the five lowest bits. The result must match out, which the default options gave for the
    // same material and light.
    all.requestMask = 0x1f;
    float masked[4];
    r = headOn();
    m2->shade(masked, r, all);
    expectRgba(masked, out[0], out[1], out[2], out[3], "mask 0x1f");
}

// The lit colour (diffuse light plus ambient light, times the colour) stops at the colour itself,
// channel by channel, after the ambient part is added; below it the light scales it.
TEST_F(MaterialShade, TheLitColourStopsAtTheColourItself) {
    struct Case {
        double diffuse;
        float ambient;  // 0: no ambient light
        float r, g, b;
    };
    // Below the limit the sum scales the colour: 0.5 + 0.25 = 0.75 gives 0.8 * 0.75 = 0.6. The
    // pair 0.75 and 0.5 shows where the limit sits: neither part exceeds 1, but the sum of 1.25
    // does, so the result is the plain colour.
    const Case cases[] = {
        {0.5, 0.0f, 0.4f, 0.2f, 0.1f},   {0.5, 0.25f, 0.6f, 0.3f, 0.15f},
        {1.0, 0.0f, 0.8f, 0.4f, 0.2f},   {2.0, 0.0f, 0.8f, 0.4f, 0.2f},
        {2.0, 0.25f, 0.8f, 0.4f, 0.2f},  {0.75, 0.5f, 0.8f, 0.4f, 0.2f},
        {0.0, 0.25f, 0.2f, 0.1f, 0.05f},
    };
    for (const Case& c : cases) {
        const std::string what =
            "diffuse " + std::to_string(c.diffuse) + " ambient " + std::to_string(c.ambient);
        // A scene for each case, as the lights of earlier cases would otherwise add to the sum.
        SceneX own;
        auto* m = new MaterialX(&own, "m");
        m->setMaterialStyle(kStyleStandard);
        m->colorChannel(0).setColor(0.8f, 0.4f, 0.2f, 1.0f);
        m->specularChannel(0).brightness = 0.0;
        new FakeLight(&own, "key", LightType::point, c.diffuse, 1.0f);
        if (c.ambient > 0.0f) new FakeLight(&own, "amb", LightType::ambient, 0.0, c.ambient);
        float out[4];
        ShadingRecord r = headOn();
        m->shade(out, r, ShadeOptions{});
        expectRgba(out, c.r, c.g, c.b, 1, what);
    }
}

TEST_F(MaterialShade, CartoonBandsByLightSum) {
    struct Case {
        double sum;
        float want[4];
    };
    // Colour (0.4, 0.6, 0.8): light tone (0.7, 0.8, 0.9), dark tone by the shadow factor.
    float dark[4];
    const float colour[4] = {0.4f, 0.6f, 0.8f, 1.0f};
    // The dark tone comes from the helper, whose own values CartoonColours checks; here it matters
    // that shade() uses the same tone.
    cartoonShadowColor(colour, dark);
    // The light tone lies halfway to white: (0.4 + 1) / 2 = 0.7. At 0.755 the result is halfway
    // between colour and light tone, (0.4 + 0.7) / 2 = 0.55, so the step between these bands is
    // blended and not hard.
    const Case cases[] = {
        {0.5, {0.4f, 0.6f, 0.8f, 1.0f}},
        {0.8, {0.7f, 0.8f, 0.9f, 1.0f}},
        {0.755, {0.55f, 0.7f, 0.85f, 1.0f}},
        {0.3, {dark[0], dark[1], dark[2], 1.0f}},
    };
    for (const Case& c : cases) {
        SceneX s;
        auto* m = new MaterialX(&s, "toon");
        m->setMaterialStyle(kStyleCartoon);
        m->colorChannel(0).setColor(0.4f, 0.6f, 0.8f, 1.0f);
        m->specularChannel(0).brightness = 0.0;
        // The sole light, with intensity 1, so its diffuse factor is the whole light sum.
        new FakeLight(&s, "key", LightType::point, c.sum, 1.0f);
        ShadingRecord r = headOn();
        float out[4];
        m->shade(out, r, ShadeOptions{});
        expectRgba(out, c.want[0], c.want[1], c.want[2], c.want[3], std::to_string(c.sum));
    }
}

TEST_F(MaterialShade, CartoonColours) {
    struct Case {
        float in[4];
        float want[4];
    };
    // The darkening depends on the colour: white is scaled by 0.85, pure red by 0.75 and the dark
    // grey by 0.5.
    const Case cases[] = {
        {{1, 1, 1, 1}, {0.85f, 0.85f, 0.85f, 1}},
        {{1, 0, 0, 1}, {0.75f, 0, 0, 1}},
        {{0.2f, 0.2f, 0.2f, 1}, {0.1f, 0.1f, 0.1f, 1}},
    };
    for (const Case& c : cases) {
        float out[4];
        cartoonShadowColor(c.in, out);
        expectRgba(out, c.want[0], c.want[1], c.want[2], c.want[3], "shadow colour");
    }
    const float colour[4] = {0.4f, 0.6f, 0.8f, 1.0f};
    float ramp[64 * 3];
    cartoonRamp(colour, 64, ramp);
    float dark[4];
    cartoonShadowColor(colour, dark);
    for (int i = 0; i < 64; ++i) {
        // Entries 0 to 25 hold the dark tone, 26 to 47 the colour and 48 to 63 the light tone. The
        // null pointer marks the last band until light is declared below.
        const float* want = i <= 25 ? dark : (i <= 47 ? colour : nullptr);
        const float light[3] = {0.7f, 0.8f, 0.9f};
        if (want == nullptr) want = light;
        EXPECT_NEAR(ramp[3 * i], want[0], 1e-6) << i;
        EXPECT_NEAR(ramp[3 * i + 2], want[2], 1e-6) << i;
    }
    // The value is the largest component, 0.8. The saturation is (0.8 - 0.4) / 0.8 = 0.5.
    const HsvColour hsv = rgbToHsv(colour);
    EXPECT_NEAR(hsv.value, 0.8, 1e-6);
    EXPECT_NEAR(hsv.saturation, 0.5, 1e-6);
}

TEST_F(MaterialShade, FresnelBlendsTheEdgeSetByAngle) {
    struct Case {
        double degrees;  // between the normal and the direction back to the eye
        double start;
        double end;
        double edgeWeight;
    };
    // The weight is ((angle / 90 - start) / (end - start)) to the fifth power. At 60 degrees with
    // 0 to 1 that is (2/3)^5, about 0.132; with 0.2 to 0.7 it is (0.4667 * 2)^5, about 0.708. The
    // range 0.3 to 1.3 is expected to weigh like 0 to 1.
    const Case cases[] = {
        {0.0, 0.0, 1.0, 0.0},
        {90.0, 0.0, 1.0, 1.0},
        {60.0, 0.0, 1.0, std::pow(2.0 / 3.0, 5.0)},
        {60.0, 0.2, 0.7, std::pow((2.0 / 3.0 - 0.2) * 2.0, 5.0)},
        {60.0, 0.3, 1.3, std::pow(2.0 / 3.0, 5.0)},
    };
    for (const Case& c : cases) {
        SceneX s;
        auto* m = new MaterialX(&s, "f");
        m->setMaterialStyle(kStyleFresnel);
        m->setFresnelStart(c.start);
        m->setFresnelEnd(c.end);
        // Set 0 is pure red and set 1 pure blue, so the red and blue of the result read directly
        // as the weights of the two sets.
        for (int set = 0; set < 2; ++set) {
            m->colorChannel(set).setColor(set == 0 ? 1.0f : 0.0f, 0.0f, set == 1 ? 1.0f : 0.0f,
                                          1.0f);
            m->specularChannel(set).brightness = 0.0;
        }
        // Ambient light at 1 gives both sets their full colour at any tilt, leaving the blend as
        // the one thing the angle changes.
        new FakeLight(&s, "amb", LightType::ambient, 0.0, 1.0f);
        ShadingRecord r = headOn();
        const double a = c.degrees * kPi / 180.0;
        // The eye lies along +z, so a normal turned by a in the xz plane makes exactly the angle a
        // with it.
        r.normal = Vector3{std::sin(a), 0.0, std::cos(a)};
        r.copyLayers();
        float out[4];
        m->shade(out, r, ShadeOptions{});
        EXPECT_NEAR(out[2], c.edgeWeight, 1e-4) << c.degrees << " " << c.start;
        EXPECT_NEAR(out[0], 1.0 - c.edgeWeight, 1e-4) << c.degrees << " " << c.start;
    }
}

TEST_F(MaterialShade, HiddenFillIsUnlit) {
    new FakeLight(&scene, "key", LightType::point, 1.0, 1.0f);
    MaterialX& m = material(kStyleHiddenLine);
    const float fill[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    m.setHiddenFillColor(fill);
    ShadingRecord r = headOn();
    // This marker selects the fill colour. The key light is there to show that it leaves the fill
    // unchanged.
    r.fillMarker = -1;
    float out[4];
    m.shade(out, r, ShadeOptions{});
    expectRgba(out, 0.25f, 0.5f, 0.75f, 1.0f, "hidden fill");
}

// Counts the rays cast and answers no hit.
std::atomic<int> castCount{0};
bool countRays(Ray& /*ray*/, Scene* /*scene*/, double /*maxDistance*/) {
    ++castCount;
    return false;
}

TEST_F(MaterialShade, TransmissionRaysFollowTheSettings) {
    const FunctionCaster caster(countRays);
    setMaterialRayCaster(&caster);
    struct Case {
        const char* what;
        bool rayTraced;
        double refraction;
        int rays;
        double spread;
        float alpha;
        int cast;
    };
    // Four rays without spread would share one direction, so one is cast; with spread all four
    // are. When rasterised, a ray is needed only where refraction bends the view and the colour's
    // alpha lets something through.
    const Case cases[] = {
        {"traced, 4 rays without spread", true, 1.0, 4, 0.0, 0.5f, 1},
        {"traced, 4 rays with spread", true, 1.0, 4, 0.1, 0.5f, 4},
        {"rasterised, no refraction", false, 1.0, 1, 0.0, 0.5f, 0},
        {"rasterised, refraction", false, 1.5, 1, 0.0, 0.5f, 1},
        {"rasterised, refraction, opaque", false, 1.5, 1, 0.0, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SceneX s;
        auto* m = new MaterialX(&s, "glass");
        m->colorChannel(0).setColor(0.5f, 0.5f, 0.5f, c.alpha);
        m->transparencyChannel(0).refraction = c.refraction;
        m->transparencyChannel(0).setNumRays(c.rays);
        m->transparencyChannel(0).setSpread(c.spread);
        ShadingRecord r = headOn();
        r.rayTraced = c.rayTraced ? 1 : 0;
        // The count is global and would otherwise run on over the cases: 1 after the first, then 1
        // + 4 = 5.
        castCount = 0;
        resetSecondaryRayPoll();
        float out[4];
        m->shade(out, r, ShadeOptions{});
        EXPECT_EQ(castCount.load(), c.cast) << c.what;
    }
}

TEST_F(MaterialShade, OneAndEightThreadsGiveTheSameSamples) {
    new FakeLight(&scene, "key", LightType::point, 0.7, 1.0f);
    new FakeLight(&scene, "amb", LightType::ambient, 0.0, 0.2f);
    MaterialX& m = material(kStyleCartoon);
    m.specularChannel(0).brightness = 0.5;
    constexpr int kSamples = 4096;
    // Thread t takes samples t, t + threads, t + 2 * threads and so on. No two threads write the
    // same pixel, so the image needs no lock, and they share nothing but the material and its
    // scene.
    auto run = [&](int threads) {
        std::vector<float> image(kSamples * 4);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            // Takes t by value because the loop goes on changing it; the rest is captured by
            // reference and outlives the threads, which are joined below.
            pool.emplace_back([&, t] {
                for (int i = t; i < kSamples; i += threads) {
                    ShadingRecord r = headOn();
                    // The tilt runs from 0 to just under 1.5 radians, about 86 degrees, so the
                    // normal stays on the eye's side.
                    const double a = i * 1.5 / kSamples;
                    r.normal = Vector3{std::sin(a), 0.0, std::cos(a)};
                    r.ua = r.ub = i / double(kSamples);
                    r.copyLayers();
                    m.shade(&image[static_cast<size_t>(i) * 4], r, ShadeOptions{});
                }
            });
        }
        // The threads write into image, so they must end before it is returned.
        for (auto& th : pool)
            th.join();
        return image;
    };
    // Compares floats exactly, without a tolerance; a NaN in either image would fail as well.
    EXPECT_EQ(run(1), run(8));
}

// --- secondary rays ---

struct Seen {
    Vector3 direction;
    int depth;
    uint8_t active;
    int exclusions;
};
// One pointer per thread, null until a test sets it, so rays cast on another thread are not
// recorded.
thread_local std::vector<Seen>* seenRays = nullptr;

bool recordRay(Ray& ray, Scene* /*scene*/, double /*maxDistance*/) {
    if (seenRays != nullptr)
        seenRays->push_back({ray.direction, ray.depth, ray.active, ray.exclusion.count()});
    return false;
}

TEST_F(MaterialShade, SecondaryRayDirections) {
    const FunctionCaster caster(recordRay);
    setMaterialRayCaster(&caster);
    std::vector<Seen> seen;
    seenRays = &seen;
    struct Case {
        const char* what;
        double reflection;
        double transmission;
        double index;
        Vector3 want;
    };
    // The view runs from z = 10 to the origin, direction (0, 0, -1). A mirror turns it to (0, 0,
    // 1). Head-on, transmission keeps the direction, and index 0 or -2 must still give one such
    // ray.
    const Case cases[] = {
        {"mirror head-on reflects straight back", 1.0, 0.0, 1.0, Vector3{0, 0, 1}},
        {"index 1.5 head-on goes straight on", 0.0, 1.0, 1.5, Vector3{0, 0, -1}},
        {"index 0 counts as 1", 0.0, 1.0, 0.0, Vector3{0, 0, -1}},
        {"index -2 counts as 1", 0.0, 1.0, -2.0, Vector3{0, 0, -1}},
    };
    for (const Case& c : cases) {
        seen.clear();
        ShadingRecord r = headOn();
        // The cast ray must carry the record's depth plus one, which is checked as 2 below.
        r.depth = 1;
        resetSecondaryRayPoll();
        float out[4];
        castSecondaryRays(out, nullptr, r, c.reflection, c.transmission, c.index, 0, 0, nullptr,
                          nullptr, nullptr);
        // Stops before seen[0] is read from an empty list. With one of the two weights at 0, a
        // single ray is due.
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_NEAR(seen[0].direction.x, c.want.x, 1e-12) << c.what;
        EXPECT_NEAR(seen[0].direction.z, c.want.z, 1e-12) << c.what;
        EXPECT_EQ(seen[0].depth, 2) << c.what;
    }
    seen.clear();
    float out[4];
    ShadingRecord r = headOn();
    // With both weights at 0 no ray leaves, and out is still written, as zeros.
    castSecondaryRays(out, nullptr, r, 0.0, 0.0, 1.0, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(seen.empty());
    expectRgba(out, 0, 0, 0, 0, "no weights");
    // Bent rays: Snell's law entering glass at 45 degrees.
    seen.clear();
    const Vector3 in = Vector3{1.0, 0.0, -1.0}.normalized();
    castSecondaryRays(out, nullptr, r, 0.0, 1.0, 1.5, 0, 0, nullptr, nullptr, &in);
    ASSERT_EQ(seen.size(), 1u);
    // For a unit direction in the xz plane x is the sine of the angle to the normal: sin 45 / 1.5,
    // about 0.471.
    EXPECT_NEAR(seen[0].direction.x, std::sin(std::asin(std::sin(kPi / 4) / 1.5)), 1e-9);
    // The list is a local of this test, so the pointer must not outlive it.
    seenRays = nullptr;
}

}  // namespace material_shade_test
