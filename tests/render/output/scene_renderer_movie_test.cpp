// A movie texture in frames rendered one after another: every pass shows the movie's frame at
// the time being rendered, not the frame that was ready when the scene was read.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "materials/images/image_map.h"
#include "materials/images/image_services.h"
#include "materials/shaders/shader_image.h"
#include "render/images/image_cache.h"
#include "render/images/image_services_install.h"
#include "render/images/raster_image.h"
#include "render/output/scene_renderer.h"
#include "scene/progress.h"
#include "scene/scene_x.h"
#include "tests/support/movie_tools.h"
#include "tests/support/started_program.h"

namespace scene_renderer_movie_test {

constexpr double kFramesPerSecond = 10.0;

// Moves the scene time as the track manager does before it renders a frame.
struct ClockAnimation : SceneAnimation {
    double frame = 0.0;
    double currentFrame(Scene&) override { return frame; }
    void setCurrentFrame(Scene&, double t) override { frame = t; }
    void updateAnimation(Scene&, double t) override {
        frame = t;
        setSceneTimeSeconds(t / kFramesPerSecond);
    }
    bool snapshotMoved(Scene&) override { return true; }
};

const ShaderImage* gShader = nullptr;

// Every pixel takes the texture's colour over an area of the movie's top half, sampled as a
// render thread samples it.
int textureFrame(RasterImage& image, Scene&, const RenderView&) {
    float rgba[4];
    gShader->evaluate(rgba, false, 0.25, 0.75, 0.75, 0.95, sceneTimeSeconds(), false, 0, 0);
    image.fill(rgba);
    return 0;
}

class SceneRendererMovieTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        ASSERT_TRUE(ff_test::haveFfmpegTools())
            << "ffmpeg or ffprobe is missing: tools/deps.sh installs them";
        char templ[] = "/tmp/ff_scene_renderer_movie_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        renderer_.setSoftwareFrame(textureFrame);
        renderer_.setAnimation(&clock_);
        view_.renderType = 1;
        view_.viewWidth = 2;
        view_.viewHeight = 2;
        view_.unpremultiplyImage = 0;
        setProgressAbort(false, 0);
    }
    void TearDown() override {
        gShader = nullptr;
        setSceneTimeSeconds(0.0);
        imageCache()->clearAll();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // 10 frames a second for 4 seconds: frame N has red (N % 20) * 12 and green (N / 20) * 24 in
    // its top half.
    std::string makeMovie() {
        const std::string file = dir_ + "/clip.mov";
        int status = 0;
        ff_test::runCommand(
            "ffmpeg -nostdin -v error -y -f lavfi -i color=c=black:s=32x24:r=10:d=4 -vf "
            "\"format=rgba,geq=r='mod(N\\,20)*12':g='floor(N/20)*24':b='if(lt(Y\\,12)\\,0\\,250)'"
            ":a=255\" -c:v png -pix_fmt rgba " +
                ff_test::quoted(file) + " >/dev/null 2>&1",
            &status);
        EXPECT_EQ(status, 0);
        return file;
    }

    std::string dir_;
    ClockAnimation clock_;
    LumiSceneRenderer renderer_;
    RenderView view_;
};

TEST_F(SceneRendererMovieTest, EachPassShowsTheMovieFrameOfItsTime) {
    SceneX scene;
    const std::string movie = makeMovie();
    // Read with the scene at frame 0: the movie's first frame is made ready.
    setSceneTimeSeconds(0.0);
    ShaderImage shader;
    shader.setKey(movie.c_str());
    shader.relinkMedia(&scene);
    ASSERT_NE(shader.imageMap(), nullptr);
    shader.imageMap()->setLoop(false);
    shader.imageMap()->setHoldLastFrame(true);
    gShader = &shader;

    struct Case {
        double frame;
        int passes;
        double shutter;  // frames
        double red;      // in 0..255: the mean of the frames the passes show
        double green;
    };
    const Case cases[] = {
        {23, 1, 0.0, 3 * 12, 24},
        {7, 1, 0.0, 7 * 12, 0},
        // Two passes, at frames 24 and 28.
        {24, 2, 8.0, (4 + 8) * 12 / 2.0, 24},
        {0, 1, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        view_.motionBlurPasses = c.passes;
        view_.motionBlurShutter = c.shutter;
        clock_.updateAnimation(scene, c.frame);
        auto image = renderer_.renderFrame(scene, view_);
        ASSERT_NE(image, nullptr) << c.frame;
        float rgba[4];
        image->getPixel(1, 1, rgba);
        EXPECT_NEAR(rgba[0] * 255.0, c.red, 2.0) << "frame " << c.frame;
        EXPECT_NEAR(rgba[1] * 255.0, c.green, 2.0) << "frame " << c.frame;
        EXPECT_NEAR(rgba[2] * 255.0, 0.0, 2.0) << "frame " << c.frame;
    }
}

}  // namespace scene_renderer_movie_test
