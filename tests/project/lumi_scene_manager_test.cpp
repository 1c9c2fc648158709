#include "project/lumi_scene_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/global_settings.h"
#include "core/read_budget.h"
#include "materials/images/image_map.h"
#include "materials/images/image_thumbnail.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "project/version_signature.h"
#include "render/images/image_cache.h"
#include "render/images/image_services_install.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "timeline/track_manager.h"

namespace lumi_scene_manager_test {

using ff_test::alerts;
using ff_test::recordAlert;

// A manager with a default project, user folders in the test's home, alerts recorded.
class SceneManagerTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        alerts().clear();
        setAlertMessageHandler(recordAlert);
        projectPrefs() = ProjectPrefs{};
        manager = std::make_unique<LumiSceneManager>();
        manager->setScene(buildDefaultScene("Untitled", true));
        manager->setLightBinScene(new SceneX(kLightBinSceneName));
        manager->fixUpProjectScene();
    }
    void TearDown() override {
        if (sceneManager() == manager.get()) setSceneManager(nullptr);
        imageCache()->clearAll();
        manager.reset();
        setAlertMessageHandler(nullptr);
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    // Reads the text as a file into the current scenes; the loader's result.
    int readText(const std::string& text) {
        const std::string file = path("in.vlp");
        put(file, text);
        return loadProject(*manager, file.c_str(), false);
    }
    std::string saved(LumiSceneManager& m, const char* name) {
        const std::string file = path(name);
        EXPECT_EQ(writeProjectFile(m, file.c_str(), true), 0);
        return get(file);
    }

    std::unique_ptr<LumiSceneManager> manager;
};

TEST_F(SceneManagerTest, ProjectRoundTripKeepsSettingsAndBytes) {
    LumiSceneManager& m = *manager;
    m.viewerMode = LumiSceneManager::kLightMode;
    m.viewerTool = 12;
    m.objectAxisMode = true;
    m.multiThreadedRendering = false;
    m.textVariableFile = "/data/names.txt";
    m.textVariableBatchNumber = 3;
    m.textVariableRows = {{"Alice", "Paris"},
                          {"Bob", "", "Rome"},
                          {std::string(1500, 'q')},
                          {"Привет", "日本語"},
                          {"say \"hi\"", "C:\\dir\\"}};
    m.outerWindowRect[0] = 10;
    m.outerWindowRect[1] = 20;
    m.outerWindowRect[2] = 800;
    m.outerWindowRect[3] = 600;
    m.innerWindowMaximized = 1;
    m.sceneRenderer().settings().view.outputWidth = 720;
    m.sceneRenderer().settings().view.outputHeight = 405;
    const std::string first = saved(m, "a.vlp");
    EXPECT_EQ(first.rfind(" Version \"Facetforge (Win 32-Bit) v", 0), 0u) << first.substr(0, 80);
    EXPECT_NE(first.find(" begin SceneX\n"), std::string::npos);

    LumiSceneManager other;
    ASSERT_EQ(loadProject(other, path("a.vlp").c_str(), true), 0)
        << (alerts().empty() ? "" : alerts()[0]);
    EXPECT_EQ(other.viewerMode, LumiSceneManager::kLightMode);
    EXPECT_EQ(other.viewerTool, 12);
    EXPECT_TRUE(other.objectAxisMode);
    EXPECT_FALSE(other.multiThreadedRendering);
    EXPECT_EQ(other.textVariableFile, "/data/names.txt");
    EXPECT_EQ(other.textVariableBatchNumber, 3);
    EXPECT_EQ(other.textVariableRows, m.textVariableRows);
    EXPECT_EQ(other.outerWindowRect[2], 800);
    EXPECT_EQ(other.innerWindowMaximized, 1);
    EXPECT_EQ(other.sceneRenderer().settings().view.outputWidth, 720);
    ASSERT_NE(other.scene(), nullptr);
    EXPECT_NE(other.scene()->findCamera("dflt_cam"), nullptr);
    EXPECT_EQ(saved(other, "b.vlp"), first);
    EXPECT_TRUE(alerts().empty()) << alerts()[0];
}

TEST_F(SceneManagerTest, KeywordLinesFollowTheirRules) {
    LumiSceneManager& m = *manager;
    EXPECT_EQ(readText(" ViewerTool \"PICK\"\n"), 0);
    EXPECT_EQ(m.viewerTool, 12);
    EXPECT_EQ(m.viewerMode, 0);

    alerts().clear();
    EXPECT_EQ(readText(" ViewerMode \"GROUP\"\n"), -1);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(readText(" ViewerTool \"SPIN\"\n"), -1);
    EXPECT_EQ(m.viewerTool, 12);

    EXPECT_EQ(readText(" RenderMethod \"0\"\n RenderFields 0\n NumShadowRays \"36\"\n"), 0);
    EXPECT_EQ(m.sceneRenderer().settings().view.renderType, 1);
    EXPECT_EQ(m.sceneRenderer().settings().view.numShadowRays, 36);

    EXPECT_EQ(readText(" OuterWindowPos -20000 15\n"), 0);
    EXPECT_EQ(m.outerWindowRect[0], 0);
    EXPECT_EQ(m.outerWindowRect[1], 15);
    EXPECT_TRUE(m.windowRectLoaded);

    EXPECT_EQ(readText(" InnerWindowState NORMAL\n"), 0);
    EXPECT_EQ(m.innerWindowMaximized, 1);

    EXPECT_EQ(readText(" TextVariableFile \"rows.txt\"\n TextVariableFileBatch \"a\tb\"\n"
                       " TextVariableFileBatch \"#skip\"\n TextVariableFileBatch \"c\"\n"),
              0);
    EXPECT_EQ(m.textVariableRowCount(), 2);
    EXPECT_EQ(readText(" TextVariableFile \"other.txt\"\n"), 0);
    EXPECT_EQ(m.textVariableRowCount(), 0);
    // The rows of the file itself, and the current batch's row.
    put(path("rows.txt"), "# names\nAlice\tParis\nBob\n");
    m.textVariableFile = path("rows.txt");
    m.loadTextSubstitutionFile();
    EXPECT_EQ(m.textVariableRowCount(), 2);
    m.textVariableBatchNumber = 5;
    EXPECT_EQ(m.textRowAt(-1), (std::vector<std::string>{"Bob"}));

    // A scene block that fails fails the file instead of passing for a loaded project.
    alerts().clear();
    EXPECT_NE(readText(" begin SceneX\n  begin NoSuchMember \"x\"\n  end NoSuchMember\n"
                       " end SceneX\n ViewerTool \"ROLL\"\n"),
              0);
    EXPECT_EQ(m.viewerTool, 12);
    EXPECT_FALSE(alerts().empty());

    // Lines after the manager's own end are not read.
    EXPECT_EQ(readText(" end LumiSceneManager\n ViewerTool \"ROLL\"\n"), 0);
    EXPECT_EQ(m.viewerTool, 12);

    // An unknown block: its keywords warn, and its end line stops the load.
    alerts().clear();
    EXPECT_NE(readText(" begin Mystery\n  colour 3\n end Mystery\n ViewerTool \"ROLL\"\n"), 0);
    EXPECT_EQ(m.viewerTool, 12);
    EXPECT_FALSE(alerts().empty());
}

// The key sets the preference and the switch the dragging controls read; fresh preferences turn
// the switch back on.
TEST_F(SceneManagerTest, RealtimeSlidersKeySetsTheProcessWideSwitch) {
    EXPECT_EQ(readText(" RealtimeSliders 0\n"), 0);
    EXPECT_EQ(projectPrefs().realtimeSliders, 0);
    EXPECT_FALSE(gRealtimeSliders);
    EXPECT_EQ(readText(" RealtimeSliders 7\n"), 0);
    EXPECT_EQ(projectPrefs().realtimeSliders, 1);
    EXPECT_TRUE(gRealtimeSliders);
    EXPECT_EQ(readText(" RealtimeSliders 0\n"), 0);
    projectPrefs() = ProjectPrefs{};
    EXPECT_TRUE(gRealtimeSliders);
}

TEST_F(SceneManagerTest, VersionLineWarnsOnlyForANewerMajorOfThisProduct) {
    struct Case {
        std::string signature;
        size_t alerts;
        bool older;
        bool legacy;
    };
    const std::vector<Case> cases = {
        {"Facetforge (Win 32-Bit) v99.0.0", 1, false, false},
        {"Facetforge (Win 32-Bit) v6.9.0", 0, false, false},
        {"Stridemaker (Win 32-Bit) v99.1.0", 0, false, false},
        {"Lumenbright WIN32-Pro Scene Format 4.0", 0, true, true},
        {"Whatever", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        LumiSceneManager m;
        alerts().clear();
        m.readVersion(c.signature);
        EXPECT_EQ(alerts().size(), c.alerts);
        EXPECT_EQ(m.projectIsOlder, c.older);
        EXPECT_EQ(m.fileIsLegacy, c.legacy);
        EXPECT_EQ(m.legacySignature, c.legacy ? c.signature : "");
    }
    LumiSceneManager m;
    m.loadingPrefs = true;
    alerts().clear();
    m.readVersion("Facetforge (Win 32-Bit) v99.0.0");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].rfind("\rPrefs file version error. The 'Velloran Facetforge ", 0), 0u);
}

TEST_F(SceneManagerTest, PreferenceModeWritesUserSettingsOnly) {
    LumiSceneManager& m = *manager;
    for (int i = 0; i < 12; ++i)
        projectPrefs().recentProjects.push_back("/p/" + std::to_string(i) + ".vlp");
    m.sceneRenderer().settings().view.useBackgroundMedia = 1;
    savePrefs(m);
    const std::string text = get(prefsFilePath());
    EXPECT_EQ(text.find("Version"), std::string::npos);
    EXPECT_NE(text.find(" UseBackgroundMedia 0\n"), std::string::npos);
    EXPECT_NE(text.find(" CompBackgroundMedia 0\n"), std::string::npos);
    EXPECT_NE(text.find(" begin SceneX\n"), std::string::npos);
    EXPECT_EQ(text.find("dflt_cam"), std::string::npos);
    EXPECT_EQ(text.find("MultiThreadedRendering"), std::string::npos);

    projectPrefs().recentProjects.clear();
    m.loadingPrefs = true;
    EXPECT_EQ(loadProject(m, prefsFilePath().c_str(), false), 0);
    EXPECT_EQ(projectPrefs().recentProjects.size(), 10u);
    EXPECT_EQ(projectPrefs().recentProjects[9], "/p/9.vlp");
    EXPECT_EQ(m.sceneRenderer().settings().view.useBackgroundMedia, 0);
}

// The background picture: set with its timing and thumbnail, kept through a second setting with
// its start time, cleared without losing the map, and nothing at all without a scene.
TEST_F(SceneManagerTest, BackgroundMediaIsSetAndCleared) {
    const std::string picture = std::string(FF_TEST_DATA_DIR) + "/images/palette.png";
    const RenderView& view = manager->sceneRenderer().settings().view;
    const ImageThumbnail thumbnail(37, 32);
    manager->setBackgroundMedia(picture.c_str(), &thumbnail, false);
    auto* map = dynamic_cast<ImageMap*>(manager->backgroundImageMap());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->alwaysMark(), 1);
    ASSERT_NE(manager->backgroundImageFile(), nullptr);
    EXPECT_EQ(std::string(manager->backgroundImageFile()), picture);
    ASSERT_NE(manager->backgroundThumbnail(), nullptr);
    EXPECT_EQ(manager->backgroundThumbnail()->width(), 37);
    EXPECT_EQ(map->startTime(), -1.0);
    EXPECT_TRUE(map->holdFirstFrame());
    EXPECT_TRUE(map->holdLastFrame());
    EXPECT_FALSE(map->loop());
    ASSERT_FALSE(view.backgroundMedia.isEmpty());
    EXPECT_STREQ(view.backgroundMedia.name(), "defaultBGImageMap");

    map->setStartTime(2.5);
    manager->setBackgroundMedia(picture.c_str(), nullptr, true);
    EXPECT_EQ(map->startTime(), 2.5);
    EXPECT_EQ(manager->backgroundImageMap(), map);

    manager->setBackgroundMedia(nullptr, nullptr, false);
    EXPECT_EQ(manager->backgroundImageMap(), map);
    EXPECT_EQ(map->alwaysMark(), 0);
    EXPECT_TRUE(view.backgroundMedia.isEmpty());

    LumiSceneManager bare;
    bare.setBackgroundMedia(picture.c_str(), nullptr, false);
    EXPECT_EQ(bare.backgroundImageMap(), nullptr);
    EXPECT_EQ(bare.backgroundImageFile(), nullptr);
}

// The renderer's reference to the background map goes with the scene that holds the map: a
// replaced scene, and the manager going, leave no reference into a freed name table.
TEST_F(SceneManagerTest, TheBackgroundGoesWithItsScene) {
    const std::string picture = std::string(FF_TEST_DATA_DIR) + "/images/palette.png";
    const RenderView& view = manager->sceneRenderer().settings().view;
    manager->setBackgroundMedia(picture.c_str(), nullptr, false);
    ASSERT_FALSE(view.backgroundMedia.isEmpty());
    manager->setScene(buildDefaultScene("Other", true));
    EXPECT_TRUE(view.backgroundMedia.isEmpty());
    manager->setBackgroundMedia(picture.c_str(), nullptr, false);
    ASSERT_FALSE(view.backgroundMedia.isEmpty());
    manager->deleteScenes();
    EXPECT_TRUE(view.backgroundMedia.isEmpty());
    manager->setScene(buildDefaultScene("Last", true));
    manager->setBackgroundMedia(picture.c_str(), nullptr, false);
    manager.reset();
}

TEST_F(SceneManagerTest, FixUpCreatesEachInternalCameraOnce) {
    LumiSceneManager& m = *manager;
    m.setScene(new SceneX());
    m.fixUpProjectScene();
    SceneX& scene = *m.scene();
    EXPECT_EQ(scene.cameraCount(), 8);
    EXPECT_NE(scene.findMaterial("defaultMtl"), nullptr);
    EXPECT_NE(scene.findObjectStyle("defaultObjXStyle"), nullptr);
    // The two side cameras stand where a new scene puts them: both at the same view.
    const auto* left = scene.findCamera("|CamLeft");
    const auto* right = scene.findCamera("|CamRight");
    EXPECT_GT(right->eye().x, 0.0);
    EXPECT_EQ(left->eye().x, right->eye().x);
    EXPECT_EQ(left->eye().z, right->eye().z);
    m.fixUpProjectScene();
    EXPECT_EQ(scene.cameraCount(), 8);
}

// Saving and loading purge unused members; the default material and extrusion style, which nothing
// refers to, must survive it (rebuilding text needs the style) and be saved again.
TEST_F(SceneManagerTest, DefaultsSurviveTheLoadPurgeAndAreSaved) {
    manager->setScene(new SceneX());  // defaults made by the fix-up, not by a scene load
    manager->fixUpProjectScene();
    const std::string first = saved(*manager, "first.vlp");
    ASSERT_EQ(loadProject(*manager, path("first.vlp").c_str(), false), 0);
    EXPECT_NE(manager->scene()->findMaterial("defaultMtl"), nullptr);
    EXPECT_NE(manager->scene()->findObjectStyle("defaultObjXStyle"), nullptr);
    const std::string again = saved(*manager, "again.vlp");
    EXPECT_NE(again.find("name \"defaultObjXStyle\""), std::string::npos);
    EXPECT_NE(again.find("name \"defaultMtl\""), std::string::npos);
    EXPECT_EQ(again, first);
}

// A view's own map of its background, named after its camera and referred to by nothing in the
// scene, outlives the purge of an opening in its place: the view takes it up again there.
TEST_F(SceneManagerTest, AViewsBackgroundMapSurvivesTheLoadPurgeInPlace) {
    manager->setScene(new SceneX());
    manager->fixUpProjectScene();
    SceneX& scene = *manager->scene();
    new CameraX(&scene, "shot");
    for (const char* name : {"shot_BKGDIMG", "|CamTop_BKGDIMG"}) {
        auto* map = new ImageMap(&scene, name);
        map->setAlwaysMark(1);
        map->setImageFileName("/pictures/sky.png");
    }
    const std::string first = saved(*manager, "first.vlp");
    ASSERT_EQ(loadProject(*manager, path("first.vlp").c_str(), false), 0);
    EXPECT_NE(manager->scene()->findImageMap("shot_BKGDIMG"), nullptr);
    const std::string again = saved(*manager, "again.vlp");
    const size_t shot = again.find("name \"shot_BKGDIMG\"");
    ASSERT_NE(shot, std::string::npos);
    EXPECT_LT(shot, again.find("name \"|CamTop_BKGDIMG\""));
    EXPECT_LT(first.find("name \"shot_BKGDIMG\""), first.find("name \"|CamTop_BKGDIMG\""));
}

// A file saved with other values than the fresh preferences' keeps them, process-wide copies
// included: a stored value always wins over a default.
TEST_F(SceneManagerTest, StoredPreferencesWinOverFreshDefaults) {
    ASSERT_EQ(readText(" HardShadingAngle \"30\"\n DefaultGroup \"0\"\n NumberUndos 30\n"
                       " AdvancedGLLighting 1\n ShowTexturesSetup 1\n SaveMode 1\n"
                       " ShowNativeFonts 0\n SaveRenderLogs 1\n"
                       " RetainTexturesBetweenRenders 0\n"),
              0);
    const ProjectPrefs& p = projectPrefs();
    EXPECT_EQ(p.hardShadingAngle, 30.0);
    EXPECT_EQ(hardShadingAngleDefault(), 30.0);
    EXPECT_EQ(p.defaultGroup, 0);
    EXPECT_EQ(p.numberUndos, 30);
    EXPECT_EQ(manager->scene()->undoHistory()->depth(), 30);
    EXPECT_EQ(p.advancedGLLighting, 1);
    EXPECT_EQ(p.showTexturesSetup, 1);
    EXPECT_EQ(p.saveMode, 1);
    EXPECT_TRUE(gAsciiSaveMode);
    EXPECT_EQ(p.showNativeFonts, 0);
    EXPECT_EQ(p.saveRenderLogs, 1);
    EXPECT_EQ(p.retainTexturesBetweenRenders, 0);
    gAsciiSaveMode = false;
    setHardShadingAngleDefault(ProjectPrefs{}.hardShadingAngle);
}

// The manager's own lines of a new project and of its "Prefs" file, up to the scene block.
TEST_F(SceneManagerTest, GoldenKeywordLines) {
    LumiTrackManager tracks;  // as in the program, which always has one
    tracks.setSceneSource([this] { return manager->scene(); });
    manager->setTrackManager(&tracks);
    const std::string project = saved(*manager, "golden.vlp");
    savePrefs(*manager);
    const std::string prefs = get(prefsFilePath());
    auto head = [](const std::string& text) { return text.substr(0, text.find(" begin SceneX")); };
    const std::string data = std::string(FF_TEST_DATA_DIR) + "/project/";
    std::string expected = get(data + "golden_project_head.txt");
    // The signature carries the build's version.
    const std::string mark = "@SIGNATURE@";
    expected.replace(expected.find(mark), mark.size(), buildSignature());
    EXPECT_EQ(head(project), expected);
    EXPECT_EQ(head(prefs), get(data + "golden_prefs_head.txt"));
}

// The preferences dialog's setters reach the running manager's renderer and scene, and what they
// set is what the next project and "Prefs" file carry.
TEST_F(SceneManagerTest, PreferenceSettersUpdateTheRunningManager) {
    setSceneManager(manager.get());
    ProjectPrefs& p = projectPrefs();
    const RenderView& view = manager->sceneRenderer().settings().view;
    p.setShadowQuality(2048);
    p.setGroundPlane(false, -35);
    p.setNumberUndos(4);
    EXPECT_EQ(p.shadowQuality, 2048);
    EXPECT_EQ(view.shadowMapSize, 2048);
    EXPECT_EQ(p.groundPlane, 0);
    EXPECT_EQ(p.groundPlaneValue, -35);
    EXPECT_EQ(view.showFloor, 0);
    EXPECT_EQ(view.floorHeight, -35.0);
    EXPECT_EQ(p.numberUndos, 4);
    EXPECT_EQ(manager->scene()->undoHistory()->depth(), 4);

    const std::string project = saved(*manager, "setters.vlp");
    savePrefs(*manager);
    const std::string prefs = get(prefsFilePath());
    for (const std::string* text : {&project, &prefs}) {
        EXPECT_NE(text->find("ShadowQuality \"2048\"\n"), std::string::npos);
        EXPECT_NE(text->find("GroundPlane 0 -35\n"), std::string::npos);
        EXPECT_NE(text->find("NumberUndos 4\n"), std::string::npos);
    }
    // Read back into fresh preferences, the saved file restores the preference too.
    p = ProjectPrefs{};
    ASSERT_EQ(loadProject(*manager, prefsFilePath().c_str(), false), 0);
    EXPECT_EQ(p.shadowQuality, 2048);
    EXPECT_EQ(p.groundPlane, 0);
    EXPECT_EQ(p.groundPlaneValue, -35);
    EXPECT_EQ(p.numberUndos, 4);

    // A size out of the renderer's range is held to it in both places.
    p.setShadowQuality(1 << 20);
    EXPECT_EQ(p.shadowQuality, kMaxShadowMapSize);
    EXPECT_EQ(view.shadowMapSize, kMaxShadowMapSize);
    p.setShadowQuality(0);
    EXPECT_EQ(view.shadowMapSize, kMinShadowMapSize);

    // Without a running manager only the preferences change.
    setSceneManager(nullptr);
    p.setShadowQuality(256);
    p.setGroundPlane(true, 7);
    p.setNumberUndos(9);
    EXPECT_EQ(p.shadowQuality, 256);
    EXPECT_EQ(p.groundPlaneValue, 7);
    EXPECT_EQ(p.numberUndos, 9);
    EXPECT_EQ(view.shadowMapSize, kMinShadowMapSize);
    EXPECT_EQ(view.showFloor, 0);
    EXPECT_EQ(manager->scene()->undoHistory()->depth(), 4);
}

// Media of pictures nothing uses leave the program's image cache; the background's stay.
TEST_F(SceneManagerTest, CachingSceneMediaReleasesOnlyUnusedPictures) {
    const std::string images = std::string(FF_TEST_DATA_DIR) + "/images/";
    const std::string kept = images + "palette.png";
    const std::string dropped = images + "rgba.png";
    SceneX& scene = *manager->scene();
    manager->setBackgroundMedia(kept.c_str(), nullptr, false);
    auto* spare = new ImageMap(&scene, "spare");
    spare->setImageFileName(dropped.c_str());
    ImageCache& cache = *imageCache();
    auto* background = static_cast<ImageMap*>(manager->backgroundImageMap());
    ASSERT_NE(cache.lookupImage(background, 0.0, false), nullptr);
    ASSERT_NE(cache.lookupImage(spare, 0.0, false), nullptr);
    ASSERT_NE(cache.findByName(dropped.c_str()), nullptr);

    manager->cacheSceneMedia();
    EXPECT_NE(cache.findByName(kept.c_str()), nullptr);
    EXPECT_EQ(cache.findByName(dropped.c_str()), nullptr);
    EXPECT_EQ(scene.findImageMap("spare"), nullptr);
    EXPECT_STREQ(manager->backgroundImageFile(), kept.c_str());
    // A second pass finds nothing more to release.
    manager->cacheSceneMedia();
    EXPECT_NE(cache.findByName(kept.c_str()), nullptr);
    cache.clearAll();

    manager->deleteScenes();
    manager->cacheSceneMedia();  // no scene: nothing to do
}

// The simulation switch and the animation window's form are the timeline's: their lines are
// written, and the switch read, only when there is a track manager.
TEST_F(SceneManagerTest, TimelineLinesNeedATrackManager) {
    LumiSceneManager& m = *manager;
    m.animationWindowIsAdvanced = true;
    const std::string bare = saved(m, "bare.vlp");
    EXPECT_EQ(bare.find("SimulationOn"), std::string::npos);
    EXPECT_EQ(bare.find("AnimationWindowIsAdvanced"), std::string::npos);
    EXPECT_EQ(readText(" SimulationOn 0\n"), 0);  // read and ignored

    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return manager->scene(); });
    m.setTrackManager(&tracks);
    tracks.setSimulationOn(false);
    const std::string project = saved(m, "tracks.vlp");
    EXPECT_NE(
        project.find(" SimulationOn 0\n AnimationWindowIsAdvanced 1\n MultiThreadedRendering"),
        std::string::npos);
    savePrefs(m);
    const std::string prefs = get(prefsFilePath());
    EXPECT_EQ(prefs.find("SimulationOn"), std::string::npos);
    EXPECT_NE(prefs.find(" AnimationWindowIsAdvanced 1\n"), std::string::npos);

    tracks.setSimulationOn(true);
    m.animationWindowIsAdvanced = false;
    ASSERT_EQ(loadProject(m, path("tracks.vlp").c_str(), true), 0);
    EXPECT_FALSE(tracks.simulationOn());
    EXPECT_TRUE(m.animationWindowIsAdvanced);
    m.setTrackManager(nullptr);
}

// The older-project notice comes with the timeline's conversion: only for an older major
// version, and only when a track manager is there to convert the tracks.
TEST_F(SceneManagerTest, OlderProjectNoticeNeedsATrackManager) {
    const char* notice =
        "This project was created with an older version of the software. Conversion may cause "
        "slight changes in position.";
    int major = 0, minor = 0, patch = 0;
    programVersion(major, minor, patch);
    struct Case {
        bool withTracks;
        int fileMajor;
        bool warns;
    };
    const Case cases[] = {
        {true, major - 1, true},
        {false, major - 1, false},
        {true, major, false},
        {true, major + 1, false},
    };
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return manager->scene(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withTracks << " " << c.fileMajor);
        manager->setTrackManager(c.withTracks ? &tracks : nullptr);
        manager->fileVersion.major = c.fileMajor;
        alerts().clear();
        warnOlderProject(*manager, false);
        const std::vector<std::string> expected =
            c.warns ? std::vector<std::string>{notice} : std::vector<std::string>{};
        EXPECT_EQ(alerts(), expected);
    }
    manager->setTrackManager(nullptr);
}

// A project holding more scene members, tracks, segments or text rows than the read budget allows
// is refused naming the budget; one holding as many as it allows reads.
TEST_F(SceneManagerTest, MembersTracksSegmentsAndTextRowsCountAgainstTheReadBudget) {
    auto repeat = [](int n, const std::string& text) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            std::string copy = text;
            const size_t at = copy.find('#');
            if (at != std::string::npos) copy.replace(at, 1, std::to_string(i));
            out += copy;
        }
        return out;
    };
    const std::string null = "  begin ObjectP\n   name \"N#\"\n  end ObjectP\n";
    const std::string track =
        "  begin AnimTrack\n   name \"T#\"\n   trackType \"object\"\n"
        "   begin AnimPose\n    animVersion \"5.0\"\n    frameStart 0\n    frameEnd 9\n"
        "   end AnimPose\n  end AnimTrack\n";
    const std::string row = " TextVariableFileBatch \"a\tb\"\n";
    struct Case {
        const char* label;
        std::string body;
        bool refused;
    };
    const Case cases[] = {
        {"five members", " begin SceneX\n" + repeat(5, null) + " end SceneX\n", false},
        {"six members", " begin SceneX\n" + repeat(6, null) + " end SceneX\n", true},
        // Each track is a member, each of its poses a segment.
        {"two tracks of one pose", " begin SceneX\n" + repeat(2, track) + " end SceneX\n", false},
        {"three tracks of one pose", " begin SceneX\n" + repeat(3, track) + " end SceneX\n", true},
        {"five text rows", repeat(5, row), false},
        {"six text rows", repeat(6, row), true},
    };
    ReadLimits limits;
    limits.records = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        alerts().clear();
        setDefaultReadLimits(limits);
        const int result = readText(" ViewerMode \"CAMERA\"\n" + c.body);
        setDefaultReadLimits(ReadLimits{});
        if (c.refused) {
            EXPECT_EQ(result, -1);
            // The scene reader shows the reason before the file's own failure.
            size_t named = 0;
            for (const std::string& text : alerts())
                named += text.find("more than 5 records, the read budget of records") !=
                         std::string::npos;
            EXPECT_EQ(named, 1u) << (alerts().empty() ? "" : alerts().back());
        } else {
            EXPECT_TRUE(result == 0 || result == -3) << (alerts().empty() ? "" : alerts().back());
        }
    }
}

}  // namespace lumi_scene_manager_test
