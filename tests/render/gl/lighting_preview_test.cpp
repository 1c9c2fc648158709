#include "render/gl/lighting_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/offscreen_target.h"
#include "scene/default_scene_services.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"
#include "tests/render/software/software_test_support.h"

using software_test_support::makeGrid;

namespace {

// A library holding a "sphere" (a square facing +z, 60 units wide) and a "lightIcon" (a square
// 1000 units wide in the xz-plane, which the bulb's turn about x shows face on at 8 units).
class TestLibrary : public LibrarySceneSource {
  public:
    // The program starts first, so that the source put back afterwards is the program's own.
    TestLibrary() : previous_(startedSource()) {
        ObjectP::fromPackedGeometry(&scene_, "sphere", makeGrid(-30, -30, 30, 30, 0, 2, 2));
        PackedObjDB icon;
        const int a = icon.addPackedVertex(-500, 0, -500, 0, 0, 0, 1, 0);
        const int b = icon.addPackedVertex(500, 0, -500, 0, 0, 0, 1, 0);
        const int c = icon.addPackedVertex(500, 0, 500, 0, 0, 0, 1, 0);
        const int d = icon.addPackedVertex(-500, 0, 500, 0, 0, 0, 1, 0);
        const int corners[4] = {a, b, c, d};
        icon.appendPolygon(4, corners, 0, 0, 0);
        ObjectP::fromPackedGeometry(&scene_, "lightIcon", icon);
        setLibrarySceneSource(this);
    }
    ~TestLibrary() override { setLibrarySceneSource(previous_); }
    TestLibrary(const TestLibrary&) = delete;
    TestLibrary& operator=(const TestLibrary&) = delete;
    int load() override { return -1; }
    SceneX* scene() override { return &scene_; }
    void release() override {}

  private:
    static LibrarySceneSource* startedSource() {
        started_program::start();
        return librarySceneSource();
    }
    LibrarySceneSource* previous_;
    SceneX scene_{"Library"};
};

struct LightSetup {
    int type;  // 0 point, 1 directional, 2 spot, 3 ambient
    float grey;
    double intensity;
};

// The preview of a scene with a white first material and the lights, through an orthographic
// camera 100 units wide onto 64 x 64 pixels; lights stand at x 35 (bulbs to the right of the
// sphere).
struct PreviewScene {
    SceneX scene;
    CameraX* camera;
    std::vector<LightX*> lights;

    explicit PreviewScene(const std::vector<LightSetup>& setups) {
        started_program::start();
        camera = new CameraX(&scene, "cam");
        camera->setProjection(CameraProjection::orthographic);
        camera->setOrthoWidth(100.0);
        camera->setAspect(1.0);
        camera->setMode(CameraMode::lookAt);
        camera->setEye(Vector3{0.0, 0.0, 100.0});
        camera->setTarget(Vector3{0.0, 0.0, 0.0});
        camera->setClip(1.0, 1000.0);
        auto* white = new MaterialX(&scene, "white");
        const float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        white->setColor(rgba);
        for (size_t i = 0; i < setups.size(); ++i) {
            auto* light = new LightX(&scene, ("light" + std::to_string(i)).c_str());
            light->setType(setups[i].type);
            const float c[4] = {setups[i].grey, setups[i].grey, setups[i].grey, 1.0f};
            light->setColor(c);
            light->setIntensity(setups[i].intensity);
            light->localTransform().setTranslate(35.0, 0.0, 50.0);
            lights.push_back(light);
        }
    }

    // Red of the RGBA picture at (x, y) from the bottom.
    std::vector<unsigned char> draw(const Light* selected) {
        OffscreenTarget target;
        EXPECT_TRUE(target.create(64, 64, 8, true, 0));
        RenderView view;
        view.outputWidth = view.outputHeight = 64;
        for (float& c : view.clearColor)
            c = 0.0f;
        EXPECT_EQ(drawLightingPreviewInTarget(target, scene, view, *camera, selected), 0);
        std::vector<unsigned char> bytes(64 * 64 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return bytes;
    }
};

unsigned char red(const std::vector<unsigned char>& rgba, int x, int y) {
    return rgba[static_cast<size_t>((y * 64 + x) * 4)];
}

}  // namespace

TEST_F(GLTest, LightingPreviewLightsTheSphereByThePreviewsTypeRule) {
    TestLibrary library;
    struct Case {
        const char* what;
        std::vector<LightSetup> lights;
        int centreMin;
        int centreMax;
        bool bulb;
    };
    const Case cases[] = {
        {"directional first", {{1, 0.5f, 1.0}}, 100, 255, true},
        {"point first: neither lit nor shown", {{0, 0.5f, 1.0}}, 0, 0, false},
        // Lit and shown, though set up as the point light it is: dimmer at the centre.
        {"point second is lit", {{3, 0.0f, 0.0}, {0, 0.5f, 1.0}}, 40, 255, true},
        {"ambient: the material's colour times the light", {{3, 1.0f, 0.5}}, 120, 135, false},
    };
    for (const Case& c : cases) {
        PreviewScene scene(c.lights);
        const std::vector<unsigned char> picture = scene.draw(nullptr);
        EXPECT_GE(red(picture, 32, 32), c.centreMin) << c.what;
        EXPECT_LE(red(picture, 32, 32), c.centreMax) << c.what;
        // The bulb, drawn unlit in half grey, around x 35 (pixel 54).
        EXPECT_EQ(red(picture, 54, 32), c.bulb ? 128 : 0) << c.what;
    }
}

TEST_F(GLTest, SelectedBulbIsWhiteInsideItsBox) {
    TestLibrary library;
    PreviewScene scene({{1, 1.0f, 1.0}});
    const std::vector<unsigned char> picture = scene.draw(scene.lights[0]);
    EXPECT_EQ(red(picture, 54, 32), 255);
    // The box, half as large again as the bulb, crosses the row a few pixels right of the bulb.
    bool boxSeen = false;
    for (int x = 58; x < 64; ++x)
        boxSeen = boxSeen || (picture[static_cast<size_t>((32 * 64 + x) * 4)] == 210 &&
                              picture[static_cast<size_t>((32 * 64 + x) * 4 + 1)] == 27);
    EXPECT_TRUE(boxSeen);
}

TEST_F(GLTest, IconListsAreBuiltOncePerFamilyAndDeletedTogether) {
    TestLibrary library;
    PreviewScene scene({{1, 1.0f, 1.0}});
    EXPECT_FALSE(iconListsBuilt());
    scene.draw(nullptr);
    EXPECT_TRUE(iconListsBuilt());
    deleteIconLists();
    EXPECT_FALSE(iconListsBuilt());
    scene.draw(nullptr);
    // A new family forgets the lists of the old one.
    destroyGLContexts();
    ASSERT_TRUE(loadGLExtensions(nullptr));
    ASSERT_NE(makeSharedCurrent(), nullptr);
    EXPECT_FALSE(iconListsBuilt());
}

TEST_F(GLTest, BasicLightSetupWidensTheSpotByOneDegree) {
    started_program::start();
    SceneX scene;
    struct Case {
        int type;
        double inner;
        double outer;
        float cutoff;
        float exponent;
    };
    const Case cases[] = {
        {2, 30.0, 40.0, 41.0f,
         static_cast<float>(std::log(0.9) / std::log(std::cos(35.0 * M_PI / 180.0)))},
        {2, 30.0, 120.0, 90.0f, -1.0f},
        {0, 0.0, 0.0, 180.0f, -1.0f},
        {1, 0.0, 0.0, 180.0f, -1.0f},
    };
    for (const Case& c : cases) {
        LightX light(&scene, "l");
        light.setType(c.type);
        light.setAngles(0, c.inner, c.outer);
        const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
        light.setColor(color);
        light.setIntensity(2.0);
        setupGLLightBasic(light, 3);
        float cutoff = 0.0f;
        glGetLightfv(GL_LIGHT3, GL_SPOT_CUTOFF, &cutoff);
        EXPECT_FLOAT_EQ(cutoff, c.cutoff) << c.type << " " << c.outer;
        if (c.exponent >= 0.0f) {
            float exponent = 0.0f;
            glGetLightfv(GL_LIGHT3, GL_SPOT_EXPONENT, &exponent);
            EXPECT_NEAR(exponent, c.exponent, 1e-4) << c.outer;
        }
        float diffuse[4] = {};
        glGetLightfv(GL_LIGHT3, GL_DIFFUSE, diffuse);
        EXPECT_FLOAT_EQ(diffuse[0], 2.0f);
        EXPECT_FLOAT_EQ(diffuse[1], 1.0f);
        EXPECT_FLOAT_EQ(diffuse[2], 0.5f);
        EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
        glDisable(GL_LIGHT3);
    }
}

// The preview as the program draws it, from the built-in library's sphere (radius 1) and bulb
// (an arrow from 1 to 1.86 units behind the light, pointing at it): an orthographic camera 6
// units wide onto 64 x 64 pixels, a half-grey ambient light and a directional light shining
// along -x, whose bulb therefore lies on the +x axis between pixels 43 and 52, just beyond
// the sphere's rim.
TEST_F(GLTest, LightingPreviewDrawsTheBuiltInSphereAndBulb) {
    started_program::start();
    ASSERT_NE(findLibraryObject("sphere"), nullptr);
    ASSERT_NE(findLibraryObject("lightIcon"), nullptr);
    SceneX scene;
    auto* camera = new CameraX(&scene, "cam");
    camera->setProjection(CameraProjection::orthographic);
    camera->setOrthoWidth(6.0);
    camera->setAspect(1.0);
    camera->setMode(CameraMode::lookAt);
    camera->setEye(Vector3{0.0, 0.0, 10.0});
    camera->setTarget(Vector3{0.0, 0.0, 0.0});
    camera->setClip(1.0, 100.0);
    auto* white = new MaterialX(&scene, "white");
    const float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    white->setColor(rgba);
    auto* sun = new LightX(&scene, "sun");
    sun->setType(1);
    sun->setColor(rgba);
    sun->setIntensity(1.0);
    sun->localTransform().setRotate(0.0, 90.0, 0.0);
    auto* ambient = new LightX(&scene, "ambient");
    ambient->setType(3);
    ambient->setColor(rgba);
    ambient->setIntensity(0.5);

    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        OffscreenTarget target;
        ASSERT_TRUE(target.create(64, 64, 8, true, 0));
        RenderView view;
        view.outputWidth = view.outputHeight = 64;
        for (float& c : view.clearColor)
            c = 0.0f;
        ASSERT_EQ(
            drawLightingPreviewInTarget(target, scene, view, *camera, selected ? sun : nullptr), 0);
        std::vector<unsigned char> picture(64 * 64 * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        // The sphere: lit everywhere by the ambient light, brighter on the sun's side, with the
        // background beyond its rim (10.7 pixels from the centre).
        const int left = red(picture, 24, 32);
        const int right = red(picture, 40, 32);
        EXPECT_GT(left, 40);
        EXPECT_GT(right, left + 40);
        EXPECT_GT(red(picture, 32, 41), 0);
        EXPECT_EQ(red(picture, 32, 44), 0);
        EXPECT_EQ(red(picture, 20, 32), 0);
        // The bulb beyond the sphere, unlit: half grey, white when selected, only along the +x
        // axis.
        const int bulb = selected ? 255 : 128;
        int bulbFrom = 64;
        int bulbTo = -1;
        for (int x = 43; x < 64; ++x) {
            if (red(picture, x, 32) != bulb) continue;
            bulbFrom = std::min(bulbFrom, x);
            bulbTo = std::max(bulbTo, x);
        }
        EXPECT_LE(bulbFrom, 45);
        EXPECT_GE(bulbTo, 50);
        EXPECT_LE(bulbTo, 52);
        EXPECT_EQ(red(picture, 47, 36), 0);
    }
}
