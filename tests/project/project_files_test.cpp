#include "project/project_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ios>
#include <new>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/folders.h"
#include "core/read_budget.h"
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/material_channel.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_image.h"
#include "objects/object_p.h"
#include "platform/file_handle.h"
#include "project/camera_view_manager.h"
#include "project/held_keys_source.h"
#include "project/lumi_scene_manager.h"
#include "project/project_prefs.h"
#include "project/version_signature.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/light_x.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace project_files_test {

using ff_test::alerts;
using ff_test::recordAlert;

// User folders and the program folder in the test's own folder; alerts recorded.
class ProjectFilesTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
        std::filesystem::create_directories(path("program"));
        started_program::start();
        alerts().clear();
        setAlertMessageHandler(recordAlert);
        projectPrefs() = ProjectPrefs{};
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    size_t alertsContaining(const std::string& part) const {
        size_t n = 0;
        for (const std::string& text : alerts())
            n += text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    LumiSceneManager manager;
};

TEST_F(ProjectFilesTest, NothingToReadGivesTheDefaultProject) {
    EXPECT_EQ(newProject(manager, nullptr, true), 0);
    ASSERT_NE(manager.scene(), nullptr);
    EXPECT_STREQ(manager.scene()->name(), "Untitled");
    EXPECT_NE(manager.scene()->findCamera("dflt_cam"), nullptr);
    EXPECT_NE(manager.lightBinScene(), nullptr);
    const RenderView& view = manager.sceneRenderer().settings().view;
    EXPECT_EQ(view.outputWidth, 640);
    EXPECT_EQ(view.outputHeight, 480);
    EXPECT_EQ(view.shadowMapSize, 512);
    EXPECT_NEAR(view.backgroundColor[0], 0.898, 0.001);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(ProjectFilesTest, BadOrMissingProjectsLeaveTheDefaultProject) {
    const std::string junk = path("junk.vlp");
    put(junk, "\x89PNG not a project at all\n");
    newProject(manager, junk.c_str(), true);
    EXPECT_EQ(alertsContaining("This doesn't seem to be a valid Facetforge file."), 1u);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_STREQ(manager.scene()->name(), "Untitled");
    EXPECT_NE(manager.scene()->findCamera("dflt_cam"), nullptr);

    alerts().clear();
    const std::string empty = path("empty.vlp");
    put(empty, "");
    newProject(manager, empty.c_str(), true);
    EXPECT_EQ(alertsContaining("This doesn't seem to be a valid Facetforge file."), 1u);
    EXPECT_EQ(alerts().size(), 1u);

    alerts().clear();
    const std::string missing = path("missing.vlp");
    newProject(manager, missing.c_str(), true);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "\rUnable to open:\r" + missing + "\r\rno such file");
    EXPECT_STREQ(manager.scene()->name(), "Untitled");
}

// A project another program reads opens here too; one that cannot be read says why.
TEST_F(ProjectFilesTest, AProjectReadElsewhereOpensAndARefusalSaysWhy) {
    newProject(manager, nullptr, true);
    const std::string saved = path("shared.vlp");
    ASSERT_EQ(writeProjectFile(manager, saved.c_str(), true), 0);
    {
        plat::FileHandle otherReader;
        ASSERT_TRUE(otherReader.open(saved.c_str(), plat::FileHandle::Mode::read));
        alerts().clear();
        bool opened = false;
        newProject(manager, saved.c_str(), true, false, &opened);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(alerts().empty()) << alerts()[0];
    }
    std::filesystem::create_directory(path("folder.vlp"));
    ASSERT_EQ(::mkfifo(path("pipe.vlp").c_str(), 0600), 0);
    std::filesystem::create_symlink(path("gone.vlp"), path("link.vlp"));
    plat::FileHandle saving;
    ASSERT_TRUE(saving.createSafe(saved.c_str()));
    const std::pair<std::string, const char*> cases[] = {
        {path("folder.vlp"), "is a folder"},
        {path("pipe.vlp"), "a FIFO (named pipe), not a file"},
        {path("link.vlp"), "a link to a file that is not there"},
        {saved, "locked by another program"},
    };
    for (const auto& [file, why] : cases) {
        SCOPED_TRACE(file);
        alerts().clear();
        newProject(manager, file.c_str(), true);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0], "\rUnable to open:\r" + file + "\r\r" + why);
    }
    saving.abandon();
}

TEST_F(ProjectFilesTest, SavedProjectOpensUnderItsNameAndIsRemembered) {
    newProject(manager, nullptr, true);
    manager.viewerTool = 8;
    const std::string saved = path("Logo.vlp");
    ASSERT_EQ(saveProjectAs(manager, path("Logo"), false), 0);
    ASSERT_TRUE(std::filesystem::is_regular_file(saved));
    // Saved under a name, the scene is named after its file, in the file and after it.
    EXPECT_STREQ(manager.scene()->name(), "Logo.vlp");
    EXPECT_NE(get(saved).find("\n begin SceneX\n  name \"Logo.vlp\"\n"), std::string::npos);
    ASSERT_FALSE(projectPrefs().recentProjects.empty());
    EXPECT_EQ(projectPrefs().recentProjects[0], saved);
    // The save rewrote the preferences with the project at the front.
    EXPECT_NE(get(prefsFilePath()).find(" RecentProject \"" + saved + "\"\n"), std::string::npos);

    LumiSceneManager other;
    EXPECT_EQ(newProject(other, saved.c_str(), true), 0);
    EXPECT_STREQ(other.scene()->name(), "Logo.vlp");
    EXPECT_EQ(other.viewerTool, 8);
    EXPECT_TRUE(alerts().empty()) << alerts()[0];
}

// A saved project opens with its main camera as it was saved: the new project's camera, whose
// field of view does not come from its lens preset, and cameras given a preset or a focal length.
TEST_F(ProjectFilesTest, TheMainCameraOpensAsItWasSaved) {
    struct Case {
        const char* lensType;  // null: as the new project makes it
        double orthoWidth;
    };
    const Case cases[] = {{nullptr, 0.0}, {"5", 0.0}, {"#135", 0.0}, {"0", 640.0}};
    setSceneManager(&manager);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lensType != nullptr ? c.lensType : "new");
        newProject(manager, nullptr, true);
        Camera* camera = manager.mainCamera();
        ASSERT_NE(camera, nullptr);
        if (c.lensType != nullptr) {
            setCameraLensType(camera, c.lensType);
            if (c.orthoWidth > 0.0) camera->setOrthoWidth(c.orthoWidth);
        }
        // Every camera change through the camera manager records the current view.
        auto* views = dynamic_cast<LumiCameraManager*>(cameraViewService());
        ASSERT_NE(views, nullptr);
        ASSERT_TRUE(views->refreshCurrentView());
        const double lens = camera->lens();
        const double orthoWidth = camera->orthoWidth();
        const CameraProjection projection = camera->projection();
        char lensType[16] = {};
        camera->lensType(lensType, sizeof lensType);
        const std::string saved = path("camera.vlp");
        ASSERT_EQ(writeProjectFile(manager, saved.c_str(), true), 0);

        bool opened = false;
        newProject(manager, saved.c_str(), true, false, &opened);
        ASSERT_TRUE(opened) << (alerts().empty() ? std::string() : alerts()[0]);
        camera = manager.mainCamera();
        ASSERT_NE(camera, nullptr);
        EXPECT_NEAR(camera->lens(), lens, 1e-6);
        EXPECT_NEAR(camera->orthoWidth(), orthoWidth, 1e-6);
        EXPECT_EQ(camera->projection(), projection);
        char reopened[16] = {};
        camera->lensType(reopened, sizeof reopened);
        EXPECT_STREQ(reopened, lensType);
    }
    setSceneManager(nullptr);
}

// The first line at which two files part, with its number; empty when they are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    int line = 1;
    while (at < a.size() && at < b.size()) {
        const size_t endA = std::min(a.find('\n', at), a.size());
        const size_t endB = std::min(b.find('\n', at), b.size());
        if (a.compare(at, endA - at, b, at, endB - at) != 0)
            return "line " + std::to_string(line) + ": \"" + a.substr(at, endA - at) +
                   "\" against \"" + b.substr(at, endB - at) + "\"";
        at = endA + 1;
        ++line;
    }
    return a.size() == b.size() ? "" : "line " + std::to_string(line) + ": one file ends there";
}

// The camera view blocks of a project file, in their order.
std::string cameraViewBlocks(const std::string& project) {
    const std::string begin = " begin LumiCameraView\n";
    const std::string end = " end LumiCameraView\n";
    std::string views;
    for (size_t at = project.find(begin); at != std::string::npos;
         at = project.find(begin, at + 1)) {
        const size_t stop = project.find(end, at);
        if (stop == std::string::npos) break;
        views += project.substr(at, stop + end.size() - at);
    }
    return views;
}

// A project opened while another is open (as the start-up dialog opens a recent project) and
// saved is the file it was read from, its camera views included: the recorded current view and
// the views saved by name. Opened and saved once more, it does not change.
TEST_F(ProjectFilesTest, AProjectOpenedAndSavedAgainIsTheFileItWasReadFrom) {
    setSceneManager(&manager);
    auto* views = dynamic_cast<LumiCameraManager*>(cameraViewService());
    ASSERT_NE(views, nullptr);
    const std::string file = path("again.vlp");
    struct Case {
        const char* name;
        std::string bytes;  // the project to open; empty: one made and saved here
    };
    const Case cases[] = {
        {"made here", ""},
        {"examples/title.vlp",
         get((std::filesystem::path(FF_TEST_DATA_DIR).parent_path().parent_path() / "examples" /
              "title.vlp")
                 .string())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newProject(manager, nullptr, true);
        const bool madeHere = c.bytes.empty();
        std::string source = c.bytes;
        if (madeHere) {
            Camera* camera = manager.mainCamera();
            ASSERT_NE(camera, nullptr);
            camera->setEye({120.0, -40.0, 600.0});
            ASSERT_NE(views->addCameraView("Hero \"wide\" shot", camera), nullptr);
            camera->setEye({-80.0, 30.0, 450.0});
            ASSERT_TRUE(views->refreshCurrentView());
            // Opened, the scene takes its file's name.
            manager.scene()->setName("again.vlp");
            ASSERT_EQ(writeProjectFile(manager, file.c_str(), true), 0);
            source = get(file);
            ASSERT_NE(source.find("Name \"Hero \\\"wide\\\" shot\""), std::string::npos);
            ASSERT_NE(source.find("Name \"##LumiCurrentCameraView##\""), std::string::npos);
            newProject(manager, nullptr, true);
        } else {
            put(file, source);
        }
        ASSERT_FALSE(cameraViewBlocks(source).empty());
        std::string saved[2];
        for (std::string& bytes : saved) {
            alerts().clear();
            bool opened = false;
            newProject(manager, file.c_str(), true, false, &opened);
            ASSERT_TRUE(opened) << (alerts().empty() ? std::string() : alerts()[0]);
            ASSERT_EQ(writeProjectFile(manager, file.c_str(), true), 0);
            bytes = get(file);
        }
        EXPECT_EQ(firstDifference(saved[0], saved[1]), "") << "a second round changed the file";
        // The bundled project also keeps the windows' records and the timeline's settings, which
        // a program without windows does not write: there its views are what must stay.
        if (madeHere) {
            EXPECT_EQ(firstDifference(source, saved[0]), "");
        }
        EXPECT_EQ(cameraViewBlocks(saved[0]), cameraViewBlocks(source));
    }
    views->resetCurrentView();
    setSceneManager(nullptr);
}

TEST_F(ProjectFilesTest, StartupProjectIsReadAndStaysInPlace) {
    LumiSceneManager seed;
    newProject(seed, nullptr, true);
    seed.viewerTool = 9;
    const std::string startup = startupProjectPath();
    ASSERT_EQ(writeProjectFile(seed, startup.c_str(), true), 0);
    const std::string before = get(startup);

    newProject(manager, nullptr, true);
    EXPECT_EQ(manager.viewerTool, 9);
    EXPECT_TRUE(std::filesystem::is_regular_file(startup));
    EXPECT_EQ(get(startup), before);
    // The preferences now carry what the startup project set.
    EXPECT_TRUE(std::filesystem::is_regular_file(prefsFilePath()));
}

TEST_F(ProjectFilesTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    newProject(manager, nullptr, true);
    const std::string file = path("kept.vlp");
    put(file, "old contents\n");
    {
        ff_test::ScopedFileSizeLimit limit(64);
        EXPECT_EQ(writeProjectFile(manager, file.c_str(), true), -1);
    }
    EXPECT_EQ(get(file), "old contents\n");
    EXPECT_EQ(alertsContaining("\rUnable to save:\r" + file), 1u);
    // No temporary file is left beside it.
    for (const std::string& name : entries())
        EXPECT_EQ(name.find("kept.vlp."), std::string::npos) << name;

    // The scene is still not saved: its history, which the close question reads, stays.
    alerts().clear();
    ASSERT_EQ(checkpointSceneContent(manager.scene(), true), 0);
    EXPECT_EQ(saveProjectAs(manager, path("no/such/folder/x"), false), -1);
    EXPECT_EQ(alerts().size(), 1u);
    // The scene keeps its name: the file it would be named after was not written.
    EXPECT_STREQ(manager.scene()->name(), "Untitled");
    int position = 0, redo = 0;
    undoState(manager.scene(), position, redo);
    EXPECT_EQ(position, 1);
}

// A light that throws once it has written its lines, as a writer does whose memory runs out or
// whose stream gives up in the middle of a save.
class ThrowingLight : public LightX {
  public:
    explicit ThrowingLight(Scene* scene) : LightX(scene, "Thrower") {}
    int writeCommands(CommandIO* io) override {
        const int written = LightX::writeCommands(io);
        if (thrower) thrower();
        return written;
    }
    std::function<void()> thrower;
};

// A save whose writer throws fails as a failed write does, and keeps the work: Save As keeps the
// scene's name and makes no file, a save over the project's file leaves its bytes, the history
// (which the close question reads) and the recent list stay, no temporary file is left, and the
// program goes on: once the writer writes, Save As saves the project. The exception once left
// the save with the scene named after a file never written, and the stream it unwound put its
// half-written bytes in place of the old file.
TEST_F(ProjectFilesTest, ASaveWhoseWriterThrowsKeepsTheWorkAndTheOldFile) {
    newProject(manager, nullptr, true);
    const std::string saved = path("Logo.vlp");
    ASSERT_EQ(saveProjectAs(manager, saved, false), 0);
    const std::string bytes = get(saved);
    const std::vector<std::string> recent = projectPrefs().recentProjects;
    auto* thrower = new ThrowingLight(manager.scene());
    ASSERT_EQ(checkpointSceneContent(manager.scene(), true), 0);
    const struct {
        const char* name;
        std::function<void()> thrower;
        const char* why;
    } cases[] = {
        {"memory ran out", [] { throw std::bad_alloc(); }, "not enough memory"},
        {"a stream gave up", [] { throw std::ios_base::failure("write"); },
         "the writing stopped on an error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        thrower->thrower = c.thrower;
        for (const bool saveAs : {true, false}) {
            SCOPED_TRACE(saveAs ? "Save As" : "Save");
            alerts().clear();
            const std::string target = saveAs ? path("Other.vlp") : saved;
            EXPECT_EQ(saveProjectAs(manager, saveAs ? path("Other") : saved, false), -1);
            EXPECT_EQ(alerts(),
                      std::vector<std::string>{"\rUnable to save:\r" + target + "\r\r" + c.why});
            EXPECT_EQ(get(saved), bytes);
            EXPECT_FALSE(std::filesystem::exists(path("Other.vlp")));
            EXPECT_STREQ(manager.scene()->name(), "Logo.vlp");
            int position = 0, redo = 0;
            undoState(manager.scene(), position, redo);
            EXPECT_EQ(position, 1);
            EXPECT_EQ(projectPrefs().recentProjects, recent);
            EXPECT_FALSE(manager.writingPrefs);
        }
    }
    for (const std::string& name : entries())
        EXPECT_EQ(name.find(".vlp."), std::string::npos) << name;

    thrower->thrower = nullptr;
    alerts().clear();
    ASSERT_EQ(saveProjectAs(manager, path("Other"), false), 0);
    EXPECT_TRUE(alerts().empty()) << alerts()[0];
    EXPECT_STREQ(manager.scene()->name(), "Other.vlp");
    EXPECT_NE(get(path("Other.vlp")).find("name \"Thrower\"\n"), std::string::npos);
    EXPECT_EQ(get(saved), bytes);
}

// A project save empties the undo history; a preference save is no save of the scene and keeps
// it, so that closing still asks.
TEST_F(ProjectFilesTest, AProjectSaveEmptiesTheUndoHistoryAPreferenceSaveKeepsIt) {
    newProject(manager, nullptr, true);
    SceneX* scene = manager.scene();
    for (bool prefs : {true, false}) {
        SCOPED_TRACE(prefs);
        ASSERT_EQ(checkpointSceneContent(scene, true), 0);
        int position = 0, redo = 0;
        undoState(scene, position, redo);
        ASSERT_GT(position, 0);
        const int before = position;
        if (prefs)
            savePrefs(manager);
        else
            ASSERT_EQ(writeProjectFile(manager, path("u.vlp").c_str(), false), 0);
        undoState(scene, position, redo);
        EXPECT_EQ(position, prefs ? before : 0);
    }
}

// A project whose picture moved finds it where the picture locator looks.
TEST_F(ProjectFilesTest, OpeningAProjectFindsItsMovedPictures) {
    FilePath libraries;
    librariesFolder(libraries, kProductName, nullptr, true);
    const std::string moved = std::string(libraries.c_str()) + "/Velloran Maps/brick.png";
    put(moved, "not really a png");
    newProject(manager, nullptr, true);
    // The background picture: its map is always kept, and with it the file.
    auto* map = new ImageMap(manager.scene(), "defaultBGImageMap");
    map->setImageFileName("/nowhere/brick.png");
    manager.linkBackgroundMedia();
    const std::string saved = path("Wall.vlp");
    ASSERT_EQ(writeProjectFile(manager, saved.c_str(), true), 0);
    ASSERT_NE(get(saved).find("/nowhere/brick.png"), std::string::npos);

    LumiSceneManager other;
    bool opened = false;
    newProject(other, saved.c_str(), true, false, &opened);
    ASSERT_TRUE(opened);
    auto* read = dynamic_cast<ImageMap*>(other.backgroundImageMap());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->imageFile(), nullptr);
    EXPECT_EQ(std::string(read->imageFile()->pathText()), moved);
}

// A project opened in place of one with a background picture: the set-aside project's render
// settings let go of its background map before its scene is closed (they had released the name
// into the closed scene's table), and the opened project shows its own background.
TEST_F(ProjectFilesTest, AProjectOpensInPlaceOfOneWithABackgroundPicture) {
    newProject(manager, nullptr, true);
    manager.setBackgroundMedia("/nowhere/sky.png", nullptr, false);
    const std::string saved = path("Sky.vlp");
    ASSERT_EQ(writeProjectFile(manager, saved.c_str(), true), 0);
    for (int open = 1; open <= 2; ++open) {
        SCOPED_TRACE(open);
        bool opened = false;
        newProject(manager, saved.c_str(), true, false, &opened);
        ASSERT_TRUE(opened);
        EXPECT_STREQ(manager.backgroundImageFile(), "/nowhere/sky.png");
        EXPECT_STREQ(manager.sceneRenderer().settings().view.backgroundMedia.name(),
                     "defaultBGImageMap");
    }
}

// A material copied in the project (a swatch duplicated or dropped, a pasted set) shows its
// picture through the map the original shows: a saved layer names only its picture, and the
// opened project links every layer of it to one map. The timing set on the copy's layer (as the
// movie timing dialog sets it) is then the one opened again, and the next save writes the same
// file. (The copy had a map of its own, whose timing the opening left behind and the next save
// dropped.)
TEST_F(ProjectFilesTest, ACopiedMaterialsPictureKeepsItsTimingOpenedAgain) {
    newProject(manager, nullptr, true);
    SceneX* scene = manager.scene();
    const std::string picture = std::string(FF_TEST_DATA_DIR) + "/images/palette.png";
    const auto layerOf = [](SceneX* s, const std::string& material) -> ShaderImage* {
        auto* m = dynamic_cast<MaterialX*>(s->findMaterial(material.c_str()));
        if (m == nullptr || m->channel(0)->layerCount() == 0) return nullptr;
        return dynamic_cast<ShaderImage*>(m->channel(0)->layerAt(0)->rgbShader());
    };
    auto* clip = new MaterialX(scene, "Clip");
    clip->channel(0)->appendLayer(nullptr);
    auto* image = dynamic_cast<ShaderImage*>(clip->channel(0)->ensureImageShader().rgbShader());
    ASSERT_NE(image, nullptr);
    image->setKey(picture.c_str());
    clip->relinkChannels();
    MaterialX* copy = MaterialX::copyFrom(scene, *clip, 2);
    ASSERT_NE(copy, nullptr);
    const std::string copyName = copy->name();
    ASSERT_NE(copyName, "Clip");
    (new ObjectP(scene, "Card"))->setMaterialByName(0, "Clip", true);
    (new ObjectP(scene, "Copy card"))->setMaterialByName(0, copyName.c_str(), true);
    ShaderImage* copied = layerOf(scene, copyName);
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->imageMap(), nullptr);
    copied->imageMap()->setStartTime(3.0);
    copied->imageMap()->setLoop(false);
    EXPECT_EQ(copied->imageMap(), image->imageMap()) << "the copy shows another map";

    const std::string file = path("Clips.vlp");
    // Opened, the scene takes its file's name.
    scene->setName("Clips.vlp");
    ASSERT_EQ(writeProjectFile(manager, file.c_str(), true), 0);
    const std::string first = get(file);
    bool opened = false;
    newProject(manager, file.c_str(), true, false, &opened);
    ASSERT_TRUE(opened);
    for (const std::string& material : {std::string("Clip"), copyName}) {
        SCOPED_TRACE(material);
        ShaderImage* layer = layerOf(manager.scene(), material);
        ASSERT_NE(layer, nullptr);
        const ImageMap* map = layer->imageMap();
        ASSERT_NE(map, nullptr);
        EXPECT_STREQ(map->imageFileName(), picture.c_str());
        EXPECT_EQ(map->startTime(), 3.0);
        EXPECT_FALSE(map->loop());
    }
    ASSERT_EQ(writeProjectFile(manager, file.c_str(), true), 0);
    EXPECT_EQ(firstDifference(first, get(file)), "") << "the save after opening changed the file";
}

// A project whose main camera was renamed, or that was written without one (as a project of
// the render queue's tool is), opens as itself: its main camera is a copy of its first camera,
// or a new one when it has none, and one notice says so.
TEST_F(ProjectFilesTest, AProjectWithoutItsMainCameraOpensWithItsOwnCameras) {
    setSceneManager(&manager);
    newProject(manager, nullptr, true);
    Camera* main = manager.mainCamera();
    ASSERT_NE(main, nullptr);
    const std::string saved = path("source.vlp");
    ASSERT_EQ(writeProjectFile(manager, saved.c_str(), true), 0);
    const std::string text = get(saved);
    // Every camera block cut out of the text.
    std::string noCameras = text;
    for (size_t at; (at = noCameras.find("  begin CameraX\n")) != std::string::npos;) {
        const std::string endLine = "  end CameraX\n";
        noCameras.erase(at, noCameras.find(endLine, at) + endLine.size() - at);
    }
    struct Case {
        const char* what;
        std::string text;
        const char* kept;  // the camera the main one copies, or none
        const char* notice;
    };
    std::string renamed = text;
    renamed.replace(renamed.find("name \"dflt_cam\""), 16, "name \"Hero\"");
    const Case cases[] = {
        {"renamed", renamed, "Hero", "a copy of its camera \"Hero\""},
        {"no camera at all", noCameras, nullptr, "no camera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("Logo.vlp");
        put(file, c.text);
        alerts().clear();
        bool opened = false;
        newProject(manager, file.c_str(), true, false, &opened);
        EXPECT_TRUE(opened);
        EXPECT_STREQ(manager.scene()->name(), "Logo.vlp");
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_NE(alerts()[0].find(file), std::string::npos) << alerts()[0];
        EXPECT_NE(alerts()[0].find(c.notice), std::string::npos) << alerts()[0];
        // The project's members are there: its text block and its material.
        EXPECT_NE(manager.scene()->findMaterial("defaultMtl"), nullptr);
        main = manager.mainCamera();
        ASSERT_NE(main, nullptr);
        EXPECT_STREQ(main->name(), "dflt_cam");
        if (c.kept != nullptr) {
            Camera* own = manager.scene()->findCamera(c.kept);
            ASSERT_NE(own, nullptr);
            const Vector3 a = own->localTransform().translate();
            const Vector3 b = main->localTransform().translate();
            EXPECT_EQ(std::vector<double>({b.x, b.y, b.z}), std::vector<double>({a.x, a.y, a.z}));
        }
        // Saved and opened again, it is a project like any other.
        ASSERT_EQ(writeProjectFile(manager, file.c_str(), true), 0);
        alerts().clear();
        newProject(manager, file.c_str(), true, false, &opened);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(alerts().empty()) << alerts()[0];
    }
    setSceneManager(nullptr);
}

// A project read with problems tells them in one notice naming the file: a project of repeated
// copies, whose every copy repeats every name, gives one notice, not one per copy.
TEST_F(ProjectFilesTest, AProjectsProblemsAreToldInOneNotice) {
    newProject(manager, nullptr, true);
    const std::string saved = path("one.vlp");
    ASSERT_EQ(writeProjectFile(manager, saved.c_str(), true), 0);
    const std::string one = get(saved);
    std::string copies;
    for (int i = 0; i < 8; ++i)
        copies += one;
    const std::string file = path("copies.vlp");
    put(file, copies);
    alerts().clear();
    bool opened = false;
    newProject(manager, file.c_str(), true, false, &opened);
    EXPECT_TRUE(opened);
    ASSERT_EQ(alerts().size(), 1u);
    const std::string& told = alerts()[0];
    EXPECT_NE(told.find("problems while reading " + file + "; the first 5:\r\r"), std::string::npos)
        << told;
    EXPECT_NE(told.find("_DUPLICATE_FOUND"), std::string::npos) << told;
}

// A damaged preference file never stops the start: a bad line costs only its setting, the later
// ones are read; one notice names the file and the line; the damaged file is kept, and the
// preferences are written again at once, so that the next project (the start-up dialog's choice)
// reads a sound file and tells nothing more.
TEST_F(ProjectFilesTest, ADamagedPreferenceFileIsReadOnNamedAndKept) {
    newProject(manager, nullptr, true);
    manager.viewerTool = 8;
    projectPrefs().showToolTips = 0;
    savePrefs(manager);
    const std::string prefs = prefsFilePath();
    const std::string good = get(prefs);
    // The file with one line replaced, and the notice's words for it.
    const auto replaced = [&](const std::string& line, const std::string& by) {
        std::string text = good;
        const size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line << " in " << good.substr(0, 400);
        if (at != std::string::npos) text.replace(at, line.size(), by);
        return text;
    };
    const auto lineOf = [&](const std::string& line) {
        const size_t at = good.find(line);
        return "Line " + std::to_string(std::count(good.begin(), good.begin() + at, '\n') + 1) +
               ": ";
    };
    const std::string tool = " ViewerTool \"DOLLY\"\n";
    const std::string end = " end SceneX\n";
    const std::string undos = " NumberUndos 50\n";
    const std::string kept = prefs + " (damaged)";
    struct Case {
        const char* what;
        std::string text;
        std::string said;                // what the notice says of it
        int showToolTips;                // a setting the file gives after the damage
        int numberUndos = 50;            // the undo depth the file leaves
        const char* heldLine = nullptr;  // a line the sound file written at once holds
    };
    const std::string shadows = " ShadowQuality \"512\"\n";
    const std::string width = " ShaderTextureWidth 256\n";
    const std::string height = " ShaderTextureHeight 256\n";
    const auto held = [&](const std::string& line, const std::string& keyword,
                          const std::string& value) {
        return lineOf(line) + "Warning: Value <<" + value + ">> for <<" + keyword +
               ">> in class <<LumiSceneManager>> brought into range";
    };
    const Case cases[] = {
        {"a bad line", replaced(tool, " ViewerTool \"SIDEWAYS\"\n"),
         lineOf(tool) + "Error processing scene command <<ViewerTool>>", 0},
        // The line after the doubled one is the one that fails.
        {"a doubled end line", replaced(end, end + end),
         "Line " + std::to_string(std::stoi(lineOf(end).substr(5)) + 1) +
             ": Error processing scene command <<end>> for class <<LumiSceneManager>> at byte",
         0},
        {"a number of 70,000 digits",
         replaced(undos, " NumberUndos " + std::string(70000, '9') + "\n"),
         lineOf(undos) + "Warning: Unreadable value <<999", 0},
        {"a string of 400,000 characters",
         replaced(tool, " ViewerTool \"" + std::string(400000, 'D') + "\"\n"),
         lineOf(tool) + "Error processing scene command <<ViewerTool>>", 0},
        {"an empty file", "", "It holds no settings.", 1},
        // A depth past the range is held to it and told: the scene would keep a whole snapshot
        // per level.
        {"an undo depth past its range", replaced(undos, " NumberUndos 100000\n"),
         lineOf(undos) +
             "Warning: Value <<100000>> for <<NumberUndos>> in class <<LumiSceneManager>> brought "
             "into range",
         0, 100},
        {"a negative undo depth", replaced(undos, " NumberUndos -3\n"),
         lineOf(undos) + "Warning: Value <<-3>> for <<NumberUndos>>", 0, 0},
        // Sizes the renderer cannot make are held to the sizes it makes, and told as the undo
        // depth is (they were held without a word).
        {"a shadow map past its range", replaced(shadows, " ShadowQuality \"100000\"\n"),
         held(shadows, "ShadowQuality", "100000"), 0, 50, " ShadowQuality \"4096\"\n"},
        {"a texture width of 0", replaced(width, " ShaderTextureWidth 0\n"),
         held(width, "ShaderTextureWidth", "0"), 0, 50, " ShaderTextureWidth 8\n"},
        {"a texture height past its range", replaced(height, " ShaderTextureHeight 100000\n"),
         held(height, "ShaderTextureHeight", "100000"), 0, 50, " ShaderTextureHeight 2048\n"},
    };
    const std::string project = path("p.vlp");
    ASSERT_EQ(writeProjectFile(manager, project.c_str(), true), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(prefs, c.text);
        projectPrefs() = ProjectPrefs{};
        alerts().clear();
        // Without a project, as the start-up dialog starts one: the start goes on.
        EXPECT_EQ(newProject(manager, nullptr, true), 0);
        EXPECT_EQ(projectPrefs().showToolTips, c.showToolTips);
        EXPECT_EQ(projectPrefs().numberUndos, c.numberUndos);
        ASSERT_NE(manager.scene(), nullptr);
        EXPECT_EQ(manager.scene()->undoHistory()->depth(), c.numberUndos);
        ASSERT_EQ(alerts().size(), 1u);
        const std::string& told = alerts()[0];
        EXPECT_NE(told.find("While reading " + prefs + ":\r\r"), std::string::npos) << told;
        EXPECT_NE(told.find(c.said), std::string::npos) << told;
        EXPECT_NE(told.find(kept), std::string::npos) << told;
        EXPECT_EQ(told.find("doesn't seem to be a valid"), std::string::npos) << told;
        EXPECT_EQ(get(kept), c.text);
        EXPECT_NE(get(prefs), c.text);
        if (c.heldLine != nullptr) {
            EXPECT_NE(get(prefs).find(c.heldLine), std::string::npos) << get(prefs);
        }
        alerts().clear();
        bool opened = false;
        newProject(manager, project.c_str(), true, false, &opened);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(alerts().empty()) << alerts()[0];
        EXPECT_EQ(projectPrefs().showToolTips, c.showToolTips);
        // Exit writes the preferences again; the damaged file stays beside them.
        savePrefs(manager);
        EXPECT_EQ(get(kept), c.text);
        EXPECT_NE(get(prefs), c.text);
    }
}

// The keys a test holds down.
class HeldKeysDouble : public HeldKeysSource {
  public:
    HeldKeys heldKeys() const override { return keys; }
    HeldKeys keys;
};

// Keys held while the manager is made and while a project starts: Alt and Shift turn threaded
// rendering off; Control and Shift without Alt skip the startup project and the preferences.
TEST_F(ProjectFilesTest, KeysHeldAtTheStart) {
    LumiSceneManager seed;
    newProject(seed, nullptr, true);
    seed.viewerTool = 9;
    ASSERT_EQ(writeProjectFile(seed, startupProjectPath().c_str(), true), 0);

    HeldKeysSource* kept = registeredHeldKeysSource();
    HeldKeysDouble held;
    setHeldKeysSource(&held);
    struct Case {
        const char* what;
        HeldKeys keys;
        bool threaded;
        int viewerTool;  // 9 from the startup project, 4 when it was skipped
    };
    const Case cases[] = {
        {"none", {}, true, 9},
        {"alt and shift", {false, true, true}, false, 9},
        {"alt alone", {false, false, true}, true, 9},
        {"control and shift", {true, true, false}, true, 4},
        {"control, shift and alt", {true, true, true}, false, 9},
        {"control alone", {true, false, false}, true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        held.keys = c.keys;
        LumiSceneManager m;
        EXPECT_EQ(m.multiThreadedRendering, c.threaded);
        newProject(m, nullptr, true);
        EXPECT_EQ(m.viewerTool, c.viewerTool);
    }
    setHeldKeysSource(kept);
}

TEST(ProjectSaveName, AppendsTheExtensionWhenTheNameHasNone) {
    const std::pair<const char*, const char*> cases[] = {
        {"Logo", "Logo.vlp"},     {"Logo.final", "Logo.final.vlp"},
        {"Logo.vlp", "Logo.vlp"}, {"a/b.c/Logo", "a/b.c/Logo.vlp"},
        {"L.ab", "L.ab"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(projectSaveName(in), out) << in;
}

// A save keeps as many recent projects as reading gives back: ten.
TEST(RecentProjects, ReadingAndSavingKeepTen) {
    ProjectPrefs prefs;
    for (int i = 0; i < 12; ++i)
        prefs.appendRecentScene(std::to_string(i));
    EXPECT_EQ(prefs.recentProjects.size(), 10u);
    prefs.addRecentScene("5");
    EXPECT_EQ(prefs.recentProjects.size(), 10u);
    EXPECT_EQ(prefs.recentProjects[0], "5");
    EXPECT_EQ(prefs.recentProjects[1], "0");
    prefs.addRecentScene("new");
    EXPECT_EQ(prefs.recentProjects[0], "new");
    EXPECT_EQ(prefs.recentProjects.size(), 10u);
    EXPECT_EQ(prefs.recentProjects[9], "8");
}

// A project past the read budget is refused by the reader before anything closes: the project
// open before stays, with its undo history and what it keeps outside its scenes (forces, camera
// views), and the notice names the file and the budget. A project at the budget opens.
TEST_F(ProjectFilesTest, AProjectPastTheReadBudgetLeavesTheCurrentProjectOpen) {
    auto repeat = [](int n, const std::string& text) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += text;
        return out;
    };
    // Its settings are read before the reader meets the budget.
    const std::string settings =
        " Version \"Facetforge (Win 32-Bit) v6.0.0\"\n RenderSize 77 66\n SaveMode 1\n";
    const std::string sceneStart =
        " begin SceneX\n"
        "  begin CameraX\n   name \"dflt_cam\"\n  end CameraX\n";
    const std::string head = settings + sceneStart;
    // Records kept outside the scenes, given before the scene block.
    const std::string records =
        " begin LumiForcesManager\n  Gravity 3.5\n  WindSpeed 7\n end LumiForcesManager\n"
        " begin LumiCameraView\n  Name \"Given\"\n end LumiCameraView\n";
    const std::string null =
        "  begin ObjectP\n   name \"N\"\n   begin MaterialStack 0\n"
        "   end MaterialStack\n  end ObjectP\n";
    const std::string row = " TextVariableFileBatch \"a\tb\"\n";
    struct Case {
        const char* label;
        std::string text;
        const char* refusal;  // null: it opens
    };
    const Case cases[] = {
        {"at the budget", head + repeat(5, null) + " end SceneX\n" + repeat(2, row), nullptr},
        {"a member more", head + repeat(8, null) + " end SceneX\n",
         "The file needs more than 8 records"},
        {"a member more after forces and a camera view",
         settings + records + sceneStart + repeat(8, null) + " end SceneX\n",
         "The file needs more than 8 records"},
        {"a text row more", head + " end SceneX\n" + repeat(9, row),
         "The file needs more than 8 records"},
        {"blocks nested too deep",
         head + "  begin AnimTrack\n   name \"T\"\n   begin AnimPose\n"
                "    begin FragmentationParams\n     begin ChopParams\n     end ChopParams\n"
                "    end FragmentationParams\n   end AnimPose\n  end AnimTrack\n end SceneX\n",
         "The file needs more than 5 nesting levels"},
    };
    ReadLimits limits;
    limits.records = 8;
    limits.nesting = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        newProject(manager, nullptr, true);
        SceneX* before = manager.scene();
        ASSERT_EQ(checkpointSceneContent(before, true), 0);
        manager.sceneRenderer().settings().view.outputWidth = 321;
        manager.viewerMode = LumiSceneManager::kObjectMode;
        ASSERT_EQ(writeProjectFile(manager, path("before.vlp").c_str(), true), 0);
        const std::string file = path("big.vlp");
        put(file, c.text);
        alerts().clear();
        bool opened = true;
        setDefaultReadLimits(limits);
        const int status = newProject(manager, file.c_str(), true, false, &opened);
        setDefaultReadLimits(ReadLimits{});
        if (c.refusal == nullptr) {
            EXPECT_TRUE(opened) << (alerts().empty() ? "" : alerts()[0]);
            EXPECT_NE(status, kProjectKept);
            continue;
        }
        EXPECT_EQ(status, kProjectKept);
        EXPECT_FALSE(opened);
        EXPECT_EQ(manager.scene(), before);
        int position = 0, redo = 0;
        undoState(manager.scene(), position, redo);
        EXPECT_EQ(position, 1);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].rfind("\rUnable to open:\r" + file + "\r\r", 0), 0u) << alerts()[0];
        EXPECT_NE(alerts()[0].find(c.refusal), std::string::npos) << alerts()[0];
        // Its settings too: saved again, the same bytes.
        ASSERT_EQ(writeProjectFile(manager, path("after.vlp").c_str(), true), 0);
        EXPECT_TRUE(get(path("after.vlp")) == get(path("before.vlp")))
            << "the kept project saves other bytes";
    }
}

}  // namespace project_files_test
