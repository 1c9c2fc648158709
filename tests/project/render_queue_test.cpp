#include "project/render_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anim/anim_globals.h"
#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "materials/material_channel.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_image.h"
#include "objects/flag_cluster.h"
#include "platform/whole_file.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "render/output/batch_queue.h"
#include "render/output/frame_render_driver.h"
#include "render/output/render_saving.h"
#include "render/output/scene_renderer.h"
#include "scene/progress.h"
#include "scene/root.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "sim/flag_cloth.h"
#include "tests/support/movie_tools.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/swapped_service.h"
#include "tests/support/test_files.h"
#include "timeline/track_manager.h"

namespace render_queue_test {

using ff_test::decodeErrors;
using ff_test::haveFfmpegTools;
using ff_test::probeVideo;
using ff_test::quoted;
using ff_test::runCommand;

TEST(RenderQueueNames, StillsMoviesAndLogs) {
    EXPECT_EQ(queueStillPath("/o/title", false, 0, 7), "/o/title_0007");
    EXPECT_EQ(queueStillPath("/o/title", true, 2, 30), "/o/title_2_0030");
    EXPECT_EQ(queueStillPath("title", false, 0, 12345), "title_12345");
    EXPECT_EQ(queueMoviePath("/o/clip", false, 0, ".mov"), "/o/clip.mov");
    EXPECT_EQ(queueMoviePath("/o/clip.mov", false, 0, ".mov"), "/o/clip.mov");
    EXPECT_EQ(queueMoviePath("/o/clip", true, 2, ".mov"), "/o/clip_2.mov");
    // The whole frame number gives way to "####", also past frame 9999.
    EXPECT_EQ(hashedStillPath("/o/t_0030.png"), "/o/t_####.png");
    EXPECT_EQ(hashedStillPath("/o/t_1_10000.png"), "/o/t_1_####.png");
    EXPECT_EQ(queueLogPath("/o/t_10000.png", true), "/o/t_####.log");
    EXPECT_EQ(queueLogPath("/o/clip_2.mov", false), "/o/clip_2.log");
    EXPECT_EQ(queueLogPath("/o.d/clip", false), "/o.d/clip.log");
}

TEST(RenderQueueNames, LogText) {
    EXPECT_EQ(renderLogText("/o/t_####.png", 0, {}, {}),
              "*** Output File: /o/t_####.png\n\n** Total Render Time: \n\n");
    const std::string text = renderLogText("x", 2000, {3, 4, 5}, {500, 200, 900});
    EXPECT_NE(text.find("* Fastest Frame: 4 0.200 seconds\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("* Slowest Frame: 5 0.900 seconds\n\n"), std::string::npos);
    EXPECT_NE(text.find("* Per Frame Average: 0.533 seconds\n\n"), std::string::npos);
    EXPECT_NE(text.find("Frame 3 - 0.500 seconds\nFrame 4 - 0.200 seconds\n"), std::string::npos);
}

using ff_test::alerts;
using ff_test::recordAlert;

// A tiny project rendering frames 0..2 at 24 x 18, saved in the test's folder.
class RenderQueueTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
        started_program::start();
        setAlertMessageHandler(recordAlert);
        alerts().clear();
        projectPrefs() = ProjectPrefs{};
        // Logs are off in fresh preferences; these tests read them.
        projectPrefs().saveRenderLogs = 1;
        std::filesystem::create_directories(path("out"));
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    // workEnd -1: the work area a new scene has, 0 to 0 as stored, in an animation of frames
    // 0..2.
    std::string saveProject(const std::vector<TextRow>& rows, int workEnd = 2) {
        LumiSceneManager m;
        newProject(m, nullptr, true, true);
        SceneX* scene = m.scene();
        LumiTrackManager tracks;
        tracks.setSceneSource([scene] { return scene; });
        EXPECT_NE(tracks.sceneGlobals(), nullptr);
        tracks.setSceneWorkFrameStart(0);
        if (workEnd < 0) {
            tracks.setSceneFrameEnd(2);
            tracks.sceneGlobals()->restoreWorkFrameEnd(0);
        } else {
            tracks.setSceneWorkFrameEnd(workEnd);
        }
        RenderView& view = m.sceneRenderer().renderView();
        view.outputWidth = 24;
        view.outputHeight = 18;
        view.renderWhat = 1;
        m.textVariableRows = rows;
        const std::string file = path("p.vlp");
        EXPECT_EQ(writeProjectFile(m, file.c_str(), true), 0);
        return file;
    }
    RenderItemUnit entry(const std::string& project, int type, int variableIndex = -1) {
        RenderItemUnit item;
        item.projectPath.assign(project.c_str(), false);
        item.outputPath.assign(path("out/title").c_str(), false);
        item.outputType = type;
        item.variableIndex = variableIndex;
        return item;
    }
    bool exists(const std::string& name) const {
        return std::filesystem::is_regular_file(path("out/" + name));
    }

    LumiSceneManager manager;
};

TEST_F(RenderQueueTest, StillsAndALogPerBatch) {
    const RenderItemUnit item = entry(saveProject({}), kOutputPng);
    std::vector<std::string> titles;
    ASSERT_EQ(renderQueueItem(manager, item, nullptr,
                              [&titles](const std::string& t) { titles.push_back(t); }),
              0);
    for (const char* name : {"title_0000.png", "title_0001.png", "title_0002.png"}) {
        EXPECT_TRUE(exists(name)) << name;
        EXPECT_EQ(runCommand("identify -format '%m %wx%h' " + quoted(path("out/") + name)),
                  "PNG 24x18");
    }
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[2].rfind("title_0002.png - Frame 2 of 2 - ", 0), 0u) << titles[2];
    const std::string log = get(path("out/title_####.log"));
    EXPECT_EQ(log.rfind("*** Output File: " + path("out/title_####.png") + "\n\n", 0), 0u);
    EXPECT_NE(log.find("\nFrame 2 - "), std::string::npos);

    // With text rows: one pass per row, or only the batch asked for (a number past the rows
    // names its files after itself).
    const std::string rows = saveProject({{"a"}, {"b"}, {"c"}});
    ASSERT_EQ(renderQueueItem(manager, entry(rows, kOutputPng), nullptr), 0);
    for (int b = 1; b <= 3; ++b)
        EXPECT_TRUE(exists("title_" + std::to_string(b) + "_0001.png")) << b;
    EXPECT_TRUE(exists("title_2_####.log"));
    titles.clear();
    ASSERT_EQ(renderQueueItem(manager, entry(rows, kOutputPng, 5), nullptr,
                              [&titles](const std::string& t) { titles.push_back(t); }),
              0);
    EXPECT_TRUE(exists("title_5_0000.png"));
    ASSERT_FALSE(titles.empty());
    EXPECT_NE(titles[0].find(" - Text Batch 5 - Frame 0 of 2"), std::string::npos) << titles[0];
    EXPECT_EQ(manager.textVariableBatchNumber, 5);

    // Fresh preferences write no log.
    std::filesystem::remove(path("out/title_####.log"));
    projectPrefs().saveRenderLogs = ProjectPrefs{}.saveRenderLogs;
    std::filesystem::remove(path("out/title_0002.png"));
    ASSERT_EQ(renderQueueItem(manager, entry(saveProject({}), kOutputPng), nullptr), 0);
    EXPECT_TRUE(exists("title_0002.png"));
    EXPECT_FALSE(exists("title_####.log"));
}

// A scene whose work area was never set (0 to 0, as a new scene's) renders its animation, not
// one frame: the work area's end is the frame end then.
TEST_F(RenderQueueTest, AnUnsetWorkAreaRendersTheWholeAnimation) {
    std::vector<std::string> titles;
    ASSERT_EQ(renderQueueItem(manager, entry(saveProject({}, -1), kOutputPng), nullptr,
                              [&titles](const std::string& t) { titles.push_back(t); }),
              0);
    for (const char* name : {"title_0000.png", "title_0001.png", "title_0002.png"})
        EXPECT_TRUE(exists(name)) << name;
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[2].rfind("title_0002.png - Frame 2 of 2 - ", 0), 0u) << titles[2];
}

// The queue renders through the scene's first camera: a project whose saved render view names
// another camera, rendered by a program that was looking through another camera, gives the same
// picture as one naming none.
TEST_F(RenderQueueTest, RendersThroughTheFirstCamera) {
    const std::string example =
        (std::filesystem::path(FF_TEST_DATA_DIR).parent_path().parent_path() / "examples" /
         "anim_title.vlscene")
            .string();
    std::string stills[2];
    const char* cameras[2] = {"", "|CamBack"};
    for (int k = 0; k < 2; ++k) {
        LumiSceneManager m;
        m.setScene(openSceneFile(example.c_str()));
        ASSERT_NE(m.scene(), nullptr) << example;
        m.setLightBinScene(new SceneX(kLightBinSceneName));
        m.fixUpProjectScene();
        SceneX* scene = m.scene();
        LumiTrackManager tracks;
        tracks.setSceneSource([scene] { return scene; });
        ASSERT_NE(tracks.sceneGlobals(), nullptr);
        tracks.setSceneWorkFrameStart(40);
        tracks.setSceneWorkFrameEnd(40);
        RenderView& view = m.sceneRenderer().renderView();
        view.outputWidth = 32;
        view.outputHeight = 18;
        view.renderWhat = 1;
        // One sample a pixel and one time sample: the camera is what counts here.
        view.antiAliasLevel = 1;
        view.motionBlurPasses = 1;
        view.cameraName = cameras[k];
        const std::string file = path("cam.vlp");
        ASSERT_EQ(writeProjectFile(m, file.c_str(), true), 0);
        // Opening the project keeps the program's own camera choice, which the queue must not
        // look through.
        manager.sceneRenderer().renderView().cameraName = cameras[k];
        ASSERT_EQ(renderQueueItem(manager, entry(file, kOutputPng), nullptr), 0);
        stills[k] = get(path("out/title_0040.png"));
        ASSERT_FALSE(stills[k].empty());
    }
    EXPECT_TRUE(stills[0] == stills[1]) << "the render view's camera was used";
}

TEST_F(RenderQueueTest, StoppingKeepsTheFramesBefore) {
    const RenderItemUnit item = entry(saveProject({}), kOutputPng);
    volatile uint8_t keepRunning = 1;
    int shown = 0;
    // Stop while the second frame is shown: it is logged but not written.
    EXPECT_EQ(renderQueueItem(manager, item, &keepRunning,
                              [&](const std::string&) {
                                  if (++shown == 2) keepRunning = 0;
                              }),
              -3);
    EXPECT_TRUE(exists("title_0000.png"));
    EXPECT_FALSE(exists("title_0001.png"));
    EXPECT_FALSE(exists("title_0002.png"));
    const std::string log = get(path("out/title_####.log"));
    EXPECT_NE(log.find("\nFrame 1 - "), std::string::npos) << log;
    EXPECT_EQ(log.find("\nFrame 2 - "), std::string::npos);
}

TEST_F(RenderQueueTest, FirstFailedSaveIsTheResult) {
    const RenderItemUnit item = entry(saveProject({}), kOutputPng);
    // A folder where the first still should go: only that save fails.
    std::filesystem::create_directories(path("out/title_0000.png"));
    EXPECT_NE(renderQueueItem(manager, item, nullptr), 0);
    EXPECT_TRUE(exists("title_0001.png"));
    EXPECT_TRUE(exists("title_0002.png"));
}

TEST_F(RenderQueueTest, MissingProjectStopsAtOnce) {
    EXPECT_EQ(renderQueueItem(manager, entry(path("none.vlp"), kOutputPng), nullptr), -3);
    EXPECT_FALSE(exists("title_0000.png"));
}

// The manager is offline while frames are shown and back as it was however the run ends: done,
// stopped, a failed save, a project that cannot be opened, a movie that cannot be written; an
// offline operation around the run keeps it offline.
TEST_F(RenderQueueTest, OfflineOnlyWhileRenderingOnEveryRoad) {
    const std::string project = saveProject({});
    std::filesystem::create_directories(path("out/title_0001.png"));
    const struct {
        const char* road;
        std::string project;
        int type;
        const char* output;  // under the test folder
        bool stopAtFirst;
        bool offlineBefore;
        int result;
        int framesShown;
    } cases[] = {
        {"done", project, kOutputPng, "out/a", false, false, 0, 3},
        {"stopped", project, kOutputPng, "out/b", true, false, -3, 1},
        {"failed save", project, kOutputPng, "out/title", false, false, -1, 3},
        {"no project", path("none.vlp"), kOutputPng, "out/c", false, false, -3, 0},
        {"no movie folder", project, kOutputAvi, "missing/clip", false, false, -1, 0},
        {"inside another", project, kOutputPng, "out/d", true, true, -3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        manager.setOffline(c.offlineBefore);
        RenderItemUnit item = entry(c.project, c.type);
        item.outputPath.assign(path(c.output).c_str(), false);
        volatile uint8_t keepRunning = 1;
        int shown = 0;
        int shownOffline = 0;
        const int result = renderQueueItem(manager, item, &keepRunning, [&](const std::string&) {
            ++shown;
            shownOffline += manager.offline() ? 1 : 0;
            if (c.stopAtFirst) keepRunning = 0;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(shown, c.framesShown);
        EXPECT_EQ(shownOffline, shown);
        EXPECT_EQ(manager.offline(), c.offlineBefore);
    }
    manager.setOffline(false);
}

TEST_F(RenderQueueTest, MoviesHoldEveryFrame) {
    ASSERT_TRUE(haveFfmpegTools()) << "ffmpeg and ffprobe (package ffmpeg) are needed";
    const std::string project = saveProject({});
    for (int type : {kOutputMov, kOutputAvi}) {
        SCOPED_TRACE(type);
        const std::string movie = path(type == kOutputMov ? "out/title.mov" : "out/title.avi");
        // While frames are written the movie grows under the temporary name every whole-file
        // writer uses, so one rule tells a finished file from a growing one.
        const std::string growing = plat::partialFilePath(movie);
        int growingSeen = 0;
        ASSERT_EQ(renderQueueItem(manager, entry(project, type), nullptr,
                                  [&](const std::string&) {
                                      growingSeen += std::filesystem::is_regular_file(growing);
                                  }),
                  0);
        EXPECT_EQ(growingSeen, 3);
        EXPECT_FALSE(std::filesystem::exists(growing));
        const auto probe = probeVideo(movie, "nb_read_frames,width,height");
        EXPECT_EQ(probe.at("nb_read_frames"), "3");
        EXPECT_EQ(probe.at("width"), "24");
        EXPECT_EQ(decodeErrors(movie), "");
        EXPECT_TRUE(exists("title.log"));
    }
}

// A movie is written with the compression stored in its entry; an entry without one of ours
// (none, or a block of another kind) is uncompressed.
TEST_F(RenderQueueTest, MoviesUseTheEntrysCompression) {
    ASSERT_TRUE(haveFfmpegTools()) << "ffmpeg and ffprobe (package ffmpeg) are needed";
    const std::string project = saveProject({});
    struct Case {
        int type;
        const char* block;
        const char* codec;
    };
    const Case cases[] = {
        {kOutputMov, "codec=2;quality=75", "mpeg4"}, {kOutputMov, "codec=3;quality=10", "png"},
        {kOutputAvi, "codec=1;quality=50", "mjpeg"}, {kOutputMov, "", "rawvideo"},
        {kOutputAvi, "\x01\x02opaque", "rawvideo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " " + std::to_string(c.type));
        RenderItemUnit item = entry(project, c.type);
        const std::string block = c.block;
        item.outputChunk.assign(block.begin(), block.end());
        ASSERT_EQ(renderQueueItem(manager, item, nullptr), 0);
        const std::string movie = path(c.type == kOutputMov ? "out/title.mov" : "out/title.avi");
        const auto probe = probeVideo(movie, "codec_name,nb_read_frames");
        EXPECT_EQ(probe.at("codec_name"), c.codec);
        EXPECT_EQ(probe.at("nb_read_frames"), "3");
        EXPECT_EQ(decodeErrors(movie), "");
    }
}

// A movie that fails part way (the file-size limit reached) leaves no cut movie and the older
// movie of that name as it was; a whole one replaces it.
TEST_F(RenderQueueTest, AFailedMovieKeepsTheOlderOne) {
    ASSERT_TRUE(haveFfmpegTools()) << "ffmpeg and ffprobe (package ffmpeg) are needed";
    const std::string project = saveProject({});
    for (int type : {kOutputMov, kOutputAvi}) {
        const std::string name = type == kOutputMov ? "title.mov" : "title.avi";
        SCOPED_TRACE(name);
        { std::ofstream(path("out/" + name), std::ios::binary) << "older movie"; }
        int result = 0;
        {
            // Room for the header and part of the first frame, not for the whole movie.
            ff_test::ScopedFileSizeLimit limit(2048);
            result = renderQueueItem(manager, entry(project, type), nullptr);
        }
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(get(path("out/" + name)) == "older movie") << "the older movie was lost";
        EXPECT_FALSE(std::filesystem::exists(plat::partialFilePath(path("out/" + name))));
        EXPECT_FALSE(alerts().empty());

        alerts().clear();
        ASSERT_EQ(renderQueueItem(manager, entry(project, type), nullptr), 0);
        EXPECT_EQ(probeVideo(path("out/" + name), "nb_read_frames").at("nb_read_frames"), "3");
        EXPECT_FALSE(std::filesystem::exists(plat::partialFilePath(path("out/" + name))));
    }
}

// Raises the abort flag at its first report, as the program's watcher does when it finds Escape
// held down.
class EscapeHeld : public ProgressWatcher {
  public:
    void progressed(int, int) override {
        if (reports++ == 0) setProgressAbort(true, 0);
    }
    int reports = 0;
};

// A stopped movie keeps the frames written before the stop, closed so that they play. Escape
// held stops the frame being rendered: the queue renders with its progress shown (it once
// rendered without, so that nothing looked at the key and the run went on to its last frame). A
// movie stopped before its first frame was written is not written at all, and the older movie of
// the name stays as it was (a movie without a frame, which plays nowhere, replaced it).
TEST_F(RenderQueueTest, AStoppedMovieKeepsItsFramesOrTheOlderMovie) {
    ASSERT_TRUE(haveFfmpegTools()) << "ffmpeg and ffprobe (package ffmpeg) are needed";
    const std::string project = saveProject({});
    const struct {
        const char* road;
        bool escape;
        int stopAtShown;  // 0: not stopped by the button
        int frames;       // in the movie; 0: the older movie stays
    } cases[] = {
        {"Escape in the first frame", true, 0, 0},
        {"stopped at the first frame shown", false, 1, 0},
        {"stopped at the second frame shown", false, 2, 1},
    };
    const std::string movie = path("out/title.mov");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        { std::ofstream(movie, std::ios::binary) << "older movie"; }
        EscapeHeld escape;
        const ff_test::SwappedService<ProgressWatcher> program(progressWatcher, setProgressWatcher,
                                                               c.escape ? &escape : nullptr);
        const ff_test::SwappedService<ProgressWatcher> render(renderProgressWatcher,
                                                              setRenderProgressWatcher, nullptr);
        volatile uint8_t keepRunning = 1;
        int shown = 0;
        EXPECT_EQ(renderQueueItem(manager, entry(project, kOutputMov), &keepRunning,
                                  [&](const std::string&) {
                                      if (++shown == c.stopAtShown) keepRunning = 0;
                                  }),
                  -3);
        if (c.escape) {
            EXPECT_EQ(shown, 0) << "the first frame was not stopped";
        }
        EXPECT_FALSE(std::filesystem::exists(plat::partialFilePath(movie)));
        if (c.frames == 0) {
            EXPECT_TRUE(get(movie) == "older movie") << "the older movie was lost";
        } else {
            EXPECT_EQ(probeVideo(movie, "nb_read_frames").at("nb_read_frames"),
                      std::to_string(c.frames));
            EXPECT_EQ(decodeErrors(movie), "");
        }
        setProgressAbort(false, 0);
    }
}

// A project with a cloth flag on a track of its own, frames 0..3 rendered at 120 x 90; with a
// picture, the flag shows it on both sides (an image layer of the Color channel).
std::string saveFlagProject(const std::string& file, const std::string& picture = "") {
    LumiSceneManager m;
    newProject(m, nullptr, true, true);
    SceneX* scene = m.scene();
    LumiTrackManager tracks;
    tracks.setSceneSource([scene] { return scene; });
    tracks.setSceneWorkFrameStart(0);
    tracks.setSceneWorkFrameEnd(3);
    auto* flag = new FlagCluster(scene, "Flag.1");
    flag->setParentByName(scene->root()->name());
    // Where the default camera shows the whole flag.
    flag->localTransform().setTranslate(-33.0, -40.0, -150.0);
    const std::string name = std::string("Flag.1") + AnimTrack::kTrackNameSuffix;
    auto* track = new AnimTrack(scene, name.c_str(), AnimTrack::kObjectTrack);
    track->setTrackNode(flag->nameHandle());
    AnimTrackSegment* pose = track->appendPose();
    pose->setStartFrame(0);
    pose->setLength(90);
    flag->rebuild(0);
    if (!picture.empty()) {
        auto* material = new MaterialX(scene, "Picture");
        auto* image = new ShaderImage;
        image->setKey(picture.c_str());
        material->channel(0)->appendLayer(nullptr).setRgbShader(image);
        image->attachImage(scene);
        material->relinkChannels();
        flag->applyMaterialToPart(0, "Picture", true);
    }
    RenderView& view = m.sceneRenderer().renderView();
    view.outputWidth = 120;
    view.outputHeight = 90;
    view.renderWhat = 1;
    view.antiAliasLevel = 1;
    view.motionBlurPasses = 1;
    EXPECT_EQ(writeProjectFile(m, file.c_str(), true), 0);
    return file;
}

// Render Frame's picture of the manager's scene at its current frame, as a PNG file's bytes.
std::string renderFrameBytes(LumiSceneManager& m, const std::string& file) {
    FrameRenderResult shown = renderCurrentFrame(m.sceneRenderer(), *m.scene(), "", 1);
    if (shown.image == nullptr) return "";
    FilePath still;
    still.assign(file.c_str(), false);
    shown.image->updateTransparency();
    if (saveRenderedImage(still, kOutputPng, *shown.image,
                          m.sceneRenderer().settings().view.backgroundColor) != 0)
        return "";
    std::ifstream in(still.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many pixels of a PNG file are of a strong colour, not a grey.
int colouredPixels(const std::string& file) {
    RasterImage image;
    if (loadImageFile(image, file.c_str()) != 0) return -1;
    int n = 0;
    float px[4];
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.getPixel(x, y, px) == 0 && px[3] > 0.5f &&
                std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]}) > 0.25f)
                ++n;
    return n;
}

// The queue renders a saved flag project's cloth as it waves: every frame differs from the one
// before, and each is the picture Render Frame gives at that frame of the opened project.
TEST_F(RenderQueueTest, AFlagWavesFrameByFrameAsRenderFrameShowsIt) {
    const std::string project = saveFlagProject(path("flag.vlp"));
    ASSERT_EQ(renderQueueItem(manager, entry(project, kOutputPng), nullptr), 0);
    std::string queued[4];
    for (int f = 0; f < 4; ++f) {
        queued[f] = get(path("out/title_000" + std::to_string(f) + ".png"));
        ASSERT_FALSE(queued[f].empty()) << f;
        if (f > 0) {
            EXPECT_FALSE(queued[f] == queued[f - 1]) << "frame " << f << " is the one before";
        }
    }

    // The program: the project opened, the timeline at a frame, Render Frame.
    LumiSceneManager program;
    LumiTrackManager tracks;
    tracks.setSceneSource([&program] { return program.scene(); });
    program.setTrackManager(&tracks);
    flagEnvironment().tracks = &tracks;
    bool opened = false;
    newProject(program, project.c_str(), true, false, &opened);
    ASSERT_TRUE(opened);
    for (int f : {2, 0, 3}) {
        SCOPED_TRACE(f);
        tracks.updateAnimation(f, true, 0, true);
        FrameRenderResult shown =
            renderCurrentFrame(program.sceneRenderer(), *program.scene(), "", 1);
        ASSERT_NE(shown.image, nullptr);
        FilePath still;
        still.assign(path("out/shown_" + std::to_string(f)).c_str(), false);
        shown.image->updateTransparency();
        ASSERT_EQ(saveRenderedImage(still, kOutputPng, *shown.image,
                                    program.sceneRenderer().settings().view.backgroundColor),
                  0);
        EXPECT_TRUE(get(still.c_str()) == queued[f]) << "the queue's frame is not Render Frame's";
    }
    flagEnvironment().tracks = nullptr;
}

// The queue renders the project open in the program, through the program's own manager, and the
// batch panel then opens it again: the picture on its flag shows in Render Frame as before, in
// the queue's stills too. The old project's pictures were kept in the one cache, where the
// project read anew found them and lost them with the old scene.
TEST_F(RenderQueueTest, APicturedFlagKeepsItsPictureThroughTheQueueRender) {
    const std::string picture =
        (std::filesystem::path(FF_TEST_DATA_DIR).parent_path().parent_path() / "examples" /
         "materials-image.png")
            .string();
    const std::string project = saveFlagProject(path("flag.vlp"), picture);
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return manager.scene(); });
    manager.setTrackManager(&tracks);
    flagEnvironment().tracks = &tracks;
    const auto open = [&](bool asThePanelDoes) {
        bool opened = false;
        newProject(manager, project.c_str(), true, false, &opened, true, asThePanelDoes);
        tracks.updateAnimation(2, true, 0, true);
        return opened;
    };
    ASSERT_TRUE(open(false));
    const std::string before = renderFrameBytes(manager, path("out/before"));
    ASSERT_FALSE(before.empty());
    EXPECT_GT(colouredPixels(path("out/before.png")), 100) << "the flag shows no picture";

    ASSERT_EQ(renderQueueItem(manager, entry(project, kOutputPng), nullptr), 0);
    EXPECT_GT(colouredPixels(path("out/title_0002.png")), 100) << "the queue lost the picture";
    ASSERT_TRUE(open(true));
    EXPECT_TRUE(renderFrameBytes(manager, path("out/after")) == before)
        << "Render Frame lost the picture";
    // Opened once more (File > Open of the same file): the picture stays too.
    ASSERT_TRUE(open(false));
    EXPECT_TRUE(renderFrameBytes(manager, path("out/again")) == before);
    EXPECT_GT(colouredPixels(path("out/again.png")), 100);
    flagEnvironment().tracks = nullptr;
    manager.setTrackManager(nullptr);
}

}  // namespace render_queue_test
