// A scene file's road to a picture on disk: the scene renderer with the system's software
// renderer, the output set-up and the saving of renderings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "anim/track_scene_animation.h"
#include "core/file_types.h"
#include "render/effects/image_filters.h"
#include "render/images/raster_image.h"
#include "render/output/render_saving.h"
#include "render/output/scene_renderer.h"
#include "render/software/software_ray_tracing.h"
#include "scene/dag_node.h"
#include "tests/render/software/software_test_support.h"
#include "tests/support/started_program.h"

namespace {

using software_test_support::makeGrid;
using software_test_support::Studio;

class EndToEndTest : public ::testing::Test {
  protected:
    EndToEndTest() {
        char pattern[] = "/tmp/ff_scene_render_XXXXXX";
        folder = mkdtemp(pattern);
        MaterialX* red = studio.addMaterial("red", kStyleAbsolute, 1.0f, 0.0f, 0.0f);
        studio.addObject("top", makeGrid(-60.0, 0.0, 60.0, 60.0, 0.0, 3, 2), red);
        view = renderer.renderView();
        view.cameraName = "cam";
        renderer.setupOutputView(view, 64, 64, 1.0);
        view.showProgress = 0;
    }
    ~EndToEndTest() override {
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    std::string folder;
    Studio studio;
    LumiSceneRenderer renderer;
    RenderView view;
};

TEST_F(EndToEndTest, RedOverTheUpperHalfReachesThePng) {
    struct Case {
        int32_t antiAlias;
        int32_t passes;
        int32_t fields;
        int32_t renderType;
    };
    // Plain, anti-aliased, motion-blurred (a still scene), field-rendered and ray-traced: all the
    // same picture.
    started_program::start();
    const Case cases[] = {{1, 1, 4, 1}, {3, 1, 4, 1}, {3, 4, 4, 1}, {1, 1, 6, 1}, {3, 1, 4, 3}};
    for (const Case& c : cases) {
        view.renderType = c.renderType;
        view.antiAliasLevel = c.antiAlias;
        view.motionBlurPasses = c.passes;
        view.renderFields = c.fields;
        std::unique_ptr<RasterImage> image = renderer.renderFrame(studio.scene, view);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width(), 64);
        FilePath path;
        path.assignNormalized((folder + "/frame").c_str());
        const float background[4] = {0.9f, 0.9f, 0.9f, 1.0f};
        ASSERT_EQ(saveRenderedImage(path, kFileTypePng, *image, background), 0);
        EXPECT_EQ(std::string(path.c_str()), folder + "/frame.png");

        // Files load with their bottom line in row 0.
        RasterImage back;
        ASSERT_EQ(back.load(path.c_str(), false), 0);
        for (int fileRow = 0; fileRow < 64; fileRow += 3) {
            float rgba[4];
            back.getPixel(20, 63 - fileRow, rgba);
            if (fileRow < 32) {
                EXPECT_EQ(rgba[0], 1.0f)
                    << "aa " << c.antiAlias << " type " << c.renderType << " row " << fileRow;
                EXPECT_EQ(rgba[1], 0.0f)
                    << "aa " << c.antiAlias << " type " << c.renderType << " row " << fileRow;
                EXPECT_EQ(rgba[3], 1.0f)
                    << "aa " << c.antiAlias << " type " << c.renderType << " row " << fileRow;
            } else {
                EXPECT_EQ(rgba[3], 0.0f)
                    << "aa " << c.antiAlias << " type " << c.renderType << " row " << fileRow;
            }
        }
    }
}

TEST_F(EndToEndTest, SoftnessBoxFiltersTheFinishedFrame) {
    // With an anti-alias softness the picture is the one without, softened by one box filter of
    // that size over red, green, blue and alpha.
    started_program::start();
    struct Case {
        int32_t renderType;
        int32_t antiAlias;
        double softness;
    };
    const Case cases[] = {{1, 1, 0.6}, {1, 3, 1.0}, {3, 1, 1.5}, {1, 2, 2.5}};
    view.unpremultiplyImage = 0;
    for (const Case& c : cases) {
        view.renderType = c.renderType;
        view.antiAliasLevel = c.antiAlias;
        view.antiAliasSoftness = 0.0;
        std::unique_ptr<RasterImage> expected = renderer.renderFrame(studio.scene, view);
        ASSERT_NE(expected, nullptr);
        boxFilter(*expected, static_cast<float>(c.softness), nullptr,
                  FilterRed | FilterGreen | FilterBlue | FilterAlpha);
        view.antiAliasSoftness = c.softness;
        std::unique_ptr<RasterImage> soft = renderer.renderFrame(studio.scene, view);
        ASSERT_NE(soft, nullptr);
        int differing = 0;
        int softEdge = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                float want[4];
                float got[4];
                expected->getPixel(x, y, want);
                soft->getPixel(x, y, got);
                differing += std::memcmp(want, got, sizeof want) != 0 ? 1 : 0;
                softEdge += got[3] > 0.0f && got[3] < 1.0f ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << c.renderType << " " << c.softness;
        // The edge between the red half and the empty one is softened across the picture.
        EXPECT_GE(softEdge, 64) << c.renderType << " " << c.softness;
    }
}

TEST_F(EndToEndTest, OpenGLFramesAreBlurredAfterTheirPasses) {
    // The OpenGL road softens the summed frame once, by a Gaussian over straight colour, as the
    // software frames are softened.
    started_program::start();
    view.unpremultiplyImage = 0;
    view.renderType = 2;
    view.antiAliasLevel = 2;
    view.antiAliasSoftness = 0.0;
    std::unique_ptr<RasterImage> sharp = renderer.renderFrame(studio.scene, view);
    std::unique_ptr<RasterImage> expected = renderer.renderFrame(studio.scene, view);
    ASSERT_NE(sharp, nullptr);
    ASSERT_NE(expected, nullptr);
    expected->unpremultiplyAll();
    gaussianBlur(*expected, 1.5f, nullptr);
    expected->premultiplyAll();
    view.antiAliasSoftness = 1.5;
    std::unique_ptr<RasterImage> soft = renderer.renderFrame(studio.scene, view);
    ASSERT_NE(soft, nullptr);
    int differing = 0;
    int softEdge = 0;  // pixels the blur changed
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            float want[4];
            float got[4];
            float before[4];
            expected->getPixel(x, y, want);
            soft->getPixel(x, y, got);
            sharp->getPixel(x, y, before);
            differing += std::memcmp(want, got, sizeof want) != 0 ? 1 : 0;
            softEdge += std::memcmp(before, got, sizeof got) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GE(softEdge, 64);
}

// The objects the animation marks hidden for the render, and those it does not show although it
// left them unmarked (an object in no track while a track is soloed), are left out by the
// software renderer, the OpenGL renderer and the ray tracer alike; the next render, hiding
// nothing, shows them again and leaves no mark behind.
TEST_F(EndToEndTest, ObjectsMarkedHiddenForTheRenderAreLeftOut) {
    started_program::start();
    struct HidingAnimation : TrackSceneAnimation {
        Object* hidden = nullptr;
        Object* unshown = nullptr;
        void markHiddenForRender(Scene& scene) override {
            for (int i = 0; i < scene.objectCount(); ++i)
                scene.object(i)->DAGNode::setFlag(DAGNodeFlags::noRender,
                                                  scene.object(i) == hidden);
        }
        bool isObjectShown(Scene& scene, int objectIndex) override {
            return scene.object(objectIndex) != unshown;
        }
    };
    MaterialX* green = studio.addMaterial("green", kStyleAbsolute, 0.0f, 1.0f, 0.0f);
    studio.addObject("bottom", makeGrid(-60.0, -60.0, 60.0, 0.0, 0.0, 3, 2), green);
    Object* top = studio.scene.findObject("top");
    HidingAnimation hiding;
    renderer.setAnimation(&hiding);
    const struct {
        const char* how;
        Object* hidden;
        Object* unshown;
    } ways[] = {{"marked", top, nullptr}, {"not shown", nullptr, top}, {"shown", nullptr, nullptr}};
    // OpenGL clears to transparent black as the software frames start, as an OpenGL output does.
    for (float& c : view.clearColor)
        c = 0.0f;
    for (const int32_t renderType : {1, 2, 3}) {
        // OpenGL's sums of its passes come near the colours rather than on them.
        const float near = renderType == 2 ? 0.02f : 0.0f;
        for (const auto& way : ways) {
            SCOPED_TRACE(std::to_string(renderType) + " " + way.how);
            view.renderType = renderType;
            hiding.hidden = way.hidden;
            hiding.unshown = way.unshown;
            const bool left = way.hidden != nullptr || way.unshown != nullptr;
            std::unique_ptr<RasterImage> image = renderer.renderFrame(studio.scene, view);
            ASSERT_NE(image, nullptr);
            float upper[4];
            float bottom[4];
            image->getPixel(10, 5, upper);
            image->getPixel(10, 60, bottom);
            EXPECT_NEAR(upper[3], left ? 0.0f : 1.0f, near);
            EXPECT_NEAR(upper[0], left ? 0.0f : 1.0f, near);
            EXPECT_NEAR(bottom[1], 1.0f, near);
            EXPECT_NEAR(bottom[3], 1.0f, near);
            EXPECT_FALSE(top->DAGNode::hasFlag(DAGNodeFlags::noRender));
        }
    }
    renderer.setAnimation(nullptr);
}

TEST_F(EndToEndTest, AnOpaqueOutputLiesOnTheBackground) {
    view.flattenOntoBackground = 1;
    std::unique_ptr<RasterImage> image = renderer.renderFrame(studio.scene, view);
    ASSERT_NE(image, nullptr);
    float top[4];
    float bottom[4];
    image->getPixel(10, 5, top);
    image->getPixel(10, 60, bottom);
    EXPECT_EQ(top[0], 1.0f);
    EXPECT_EQ(top[3], 1.0f);
    EXPECT_FLOAT_EQ(bottom[0], 0.9f);
    EXPECT_EQ(bottom[3], 1.0f);
}

}  // namespace
