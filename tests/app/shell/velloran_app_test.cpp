#include "app/shell/velloran_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/panels/lumi_material_panel_ui_state.h"
#include "app/shell/app_command_table.h"
#include "app/shell/app_frame_manager.h"
#include "app/shell/app_parts.h"
#include "app/shell/app_services.h"
#include "app/shell/lumi_frame_manager.h"
#include "app/shell/lumi_frame_window.h"
#include "core/alert_message.h"
#include "core/folders.h"
#include "materials/material_x.h"
#include "objects/flag_cluster.h"
#include "platform/file_handle.h"
#include "platform/user_folders.h"
#include "platform/window/native_window.h"
#include "project/libraries/swatch_library_files.h"
#include "project/lumi_scene_manager.h"
#include "project/object_scrap.h"
#include "project/panel_registry.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "project/project_windows.h"
#include "project/render_picture_saver.h"
#include "project/version_signature.h"
#include "scene/camera.h"
#include "scene/camera_state.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_services.h"
#include "sim/flag_cloth.h"
#include "tests/support/factory_files.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_file_dialog_window.h"
#include "toolkit/vl_window.h"

namespace {

// A panel that records the command events sent to it.
class RecordingPanel : public vlWindow {
  public:
    RecordingPanel()
        : vlWindow(vlRect(0, 0, 10, 10), nullptr, "panel", false, false, false, false, false, false,
                   false) {}
    void sendCommand(int32_t id, int32_t value, int32_t kind) override {
        sent.push_back({id, value, kind});
    }
    struct Sent {
        int id, value, kind;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;
};

// Panels 0, 1, 2, 4 and 15 as recording stand-ins; no frame window.
class RecordingFrames : public AppFrameManager {
  public:
    vlWindow* panel(int number) override {
        if (number == 0 || number == 1 || number == 2 || number == 4 || number == 15)
            return &panels[static_cast<size_t>(number)];
        return nullptr;
    }
    RecordingPanel panels[16];
};

class VelloranAppTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(started_program::start());
        setAlertMessageHandler(ff_test::recordAlert);
        ff_test::alerts().clear();
    }
    void TearDown() override {
        setModalDialogHook(nullptr);
        VelloranApp::setStepObserver(nullptr);
        app_.reset();
        setAlertMessageHandler(showAlertMessage);
        ff_test::TempHomeTest::TearDown();
    }
    // A started application with a new project's scene.
    VelloranApp& startedApp() {
        app_ = std::make_unique<VelloranApp>(true);
        app_->setSplashShown(false);
        EXPECT_TRUE(app_->startUp(true));
        newProject(*app_->sceneManager(), nullptr, true);
        return *app_;
    }
    // Gives the scene an undo level.
    void makeHistory() {
        SceneX* scene = app_->sceneManager()->scene();
        ASSERT_NE(scene, nullptr);
        ASSERT_GT(scene->cameraCount(), 0);
        checkpointMember(scene->camera(0), false);
        int position = 0, redo = 0;
        undoState(scene, position, redo);
        ASSERT_GT(position, 0);
    }
    // Every modal dialog is answered with a press of the item; the questions are kept.
    void answerWith(int item) {
        setModalDialogHook([this, item](vlModalDialog& dialog) {
            questions.push_back(dialog.itemText(11));
            dialog.press(item);
        });
    }

    std::unique_ptr<VelloranApp> app_;
    std::vector<std::string> questions;
};

TEST_F(VelloranAppTest, StartUpMakesTheManagersInTheirOrder) {
    std::vector<std::string> steps;
    VelloranApp::setStepObserver([&steps](const char* step) { steps.emplace_back(step); });
    app_ = std::make_unique<VelloranApp>(true);
    app_->setSplashShown(false);
    ASSERT_TRUE(app_->startUp(true));
    const std::vector<std::string> expected = {
        "strings",        "built-in content",       "user folders",
        "preferences",    "scene manager",          "camera view manager",
        "object manager", "object style manager",   "material manager",
        "light manager",  "lighting style manager", "track manager",
        "text manager",   "flag unit manager",      "frame manager",
        "forces manager", "object clipboard",       "movie probe",
        "splash",
    };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(theApp(), app_.get());
    EXPECT_EQ(sceneManager(), app_->sceneManager());
    EXPECT_EQ(objectScrap(), app_->objectScrap());
    // One set of flag units and wind forces: the one the Forces panel and the flags use.
    EXPECT_EQ(app_->forcesManager(), flagEnvironment().forces);
    EXPECT_EQ(app_->flagUnitManager(), flagEnvironment().flagUnits);
    // Flags find their tracks in the program's track manager, and none once it is gone.
    EXPECT_EQ(flagEnvironment().tracks, app_->trackManager());
    // The movie layer writes here, so the notice is not shown.
    EXPECT_TRUE(VelloranApp::movieProbeAvailable());
    EXPECT_TRUE(ff_test::alerts().empty());
    app_.reset();
    EXPECT_EQ(theApp(), nullptr);
    EXPECT_EQ(sceneManager(), nullptr);
    EXPECT_EQ(flagEnvironment().tracks, nullptr);
}

TEST_F(VelloranAppTest, CloseAsksOnlyWithHistoryAndKeepsTheSceneUnlessAllowed) {
    startedApp();
    // Without history nothing is asked.
    answerWith(1);
    EXPECT_TRUE(app_->confirmClose());
    EXPECT_TRUE(questions.empty());
    ASSERT_NO_FATAL_FAILURE(makeHistory());

    struct Case {
        const char* name;
        int item;  // the button pressed: 1 Yes, 2 No, 10 Cancel; 0 for an alert that cannot show
        bool mayClose;
    };
    const Case cases[] = {
        {"No discards", 2, true},
        {"Cancel keeps", 10, false},
        // An alert that could not be shown is no permission to lose the scene.
        {"no answer keeps", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        if (c.item == 0)
            setModalDialogHook(nullptr);
        else
            answerWith(c.item);
        EXPECT_EQ(app_->confirmClose(), c.mayClose);
        if (c.item != 0) {
            EXPECT_EQ(questions, std::vector<std::string>{kSaveQuestion});
        }
    }
}

// Levels let go by a swatch removal's purge or a new undo depth are no save: closing still asks,
// until a save.
TEST_F(VelloranAppTest, DroppedLevelsStillAskUntilSaved) {
    startedApp();
    ASSERT_NO_FATAL_FAILURE(makeHistory());
    dropUndoLevels(app_->sceneManager()->scene());
    answerWith(10);
    EXPECT_FALSE(app_->confirmClose());
    EXPECT_EQ(questions, std::vector<std::string>{kSaveQuestion});
    app_->setProjectPath(path("p.vlp"));
    answerWith(1);
    EXPECT_TRUE(app_->confirmClose());
    EXPECT_FALSE(get(path("p.vlp")).empty());
    questions.clear();
    EXPECT_TRUE(app_->confirmClose());
    EXPECT_TRUE(questions.empty()) << "the saved scene was offered for saving again";
}

TEST_F(VelloranAppTest, YesSavesAndAFailedSaveKeepsTheProgramRunning) {
    startedApp();
    ASSERT_NO_FATAL_FAILURE(makeHistory());
    answerWith(1);
    // A project path in a folder that does not exist cannot be saved.
    app_->setProjectPath(path("missing/folder/p.vlp"));
    EXPECT_FALSE(app_->confirmClose());
    app_->setProjectPath(path("p.vlp"));
    ASSERT_NO_FATAL_FAILURE(makeHistory());
    questions.clear();
    EXPECT_TRUE(app_->confirmClose());
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_FALSE(get(path("p.vlp")).empty());
}

TEST_F(VelloranAppTest, QuietAlertsStillOfferToSave) {
    app_ = std::make_unique<VelloranApp>(true);
    app_->setSplashShown(false);
    ASSERT_TRUE(app_->startUp(false));
    newProject(*app_->sceneManager(), nullptr, true);
    ASSERT_NO_FATAL_FAILURE(makeHistory());
    answerWith(2);
    ff_test::alerts().clear();
    app_->alert("\rSomething happened.", true);
    EXPECT_TRUE(ff_test::alerts().empty());
    EXPECT_EQ(questions, std::vector<std::string>{kSaveQuestion});
}

// Counts the preference files put in place.
class PrefsSaves : public plat::FileEventObserver {
  public:
    PrefsSaves() { plat::setFileEventObserver(this); }
    ~PrefsSaves() override { plat::setFileEventObserver(nullptr); }
    void fileEvent(plat::FileEvent event, const std::string& file) override {
        if (event == plat::FileEvent::renamed && file == prefsFilePath()) ++count;
    }
    int count = 0;
};

TEST_F(VelloranAppTest, ExitSavesThePreferencesOnceBeforeTheTeardown) {
    startedApp();
    appFrameManager().createPanels(false, false);
    ASSERT_NE(appFrameManager().frameWindow(), nullptr);
    PrefsSaves saves;
    EXPECT_TRUE(app_->dispatchMenuCommand(1018));
    EXPECT_EQ(saves.count, 1);
    EXPECT_TRUE(app_->shuttingDown());
    // The run's after-loop work releases the panels and the frame window: no second save.
    app_->refreshMedia();
    EXPECT_EQ(appFrameManager().frameWindow(), nullptr);
    EXPECT_EQ(saves.count, 1);
    // The quit that Exit posted outside a loop is not left for the next test.
    plat::Message m;
    while (plat::peekMessage(&m, true)) {
    }
}

// The run makes the lights after the first directional in a fresh default scene only: a loaded
// project keeps the lights it was saved with.
TEST_F(VelloranAppTest, OnlyAFreshDefaultSceneGetsDirectionalLights) {
    startedApp();
    app_->setLoopRunner([](vlWindow*) {});
    app_->runStartupChoice(1, 0, 0, false);
    SceneX* scene = app_->sceneManager()->scene();
    ASSERT_GE(scene->lightCount(), 2);
    scene->light(1)->setType(static_cast<int>(LightType::point));
    ASSERT_EQ(saveProjectAs(*app_->sceneManager(), path("p.vlp"), false), 0);
    ASSERT_TRUE(app_->run(false, nullptr));
    EXPECT_EQ(app_->sceneManager()->scene()->light(1)->lightType(), LightType::directional);

    ASSERT_TRUE(app_->openCommandLineFile(path("p.vlp")));
    ASSERT_EQ(app_->sceneManager()->scene()->light(1)->lightType(), LightType::point);
    ASSERT_TRUE(app_->run(false, nullptr));
    EXPECT_EQ(app_->sceneManager()->scene()->light(1)->lightType(), LightType::point);
}

// The Material Editor's material outlives the swatch libraries' load, whose purge takes the
// materials nothing uses: one that only the editor shows is put back under its name.
TEST_F(VelloranAppTest, TheMaterialEditorsMaterialOutlivesTheLibraryLoad) {
    startedApp();
    app_->setLoopRunner([](vlWindow*) {});
    // Just before the libraries load, the scene gains two materials that no object uses and the
    // editor's saved state names one of them.
    bool named = false;
    VelloranApp::setStepObserver([this, &named](const char* step) {
        if (std::string(step) != "swatch libraries") return;
        SceneX* scene = app_->sceneManager()->scene();
        new MaterialX(scene, "Kept Gold");
        new MaterialX(scene, "Loose Tin");
        auto* frames = dynamic_cast<AppFrameManagerPart*>(&appFrameManager());
        auto* state = frames != nullptr ? dynamic_cast<LumiMaterialPanelUIState*>(
                                              frames->manager().uiState(kMaterialEditorPanel))
                                        : nullptr;
        if (state != nullptr) state->currentMaterial = "Kept Gold";
        named = state != nullptr;
    });
    ASSERT_TRUE(app_->run(false, nullptr));
    ASSERT_TRUE(named);
    SceneX* scene = app_->sceneManager()->scene();
    EXPECT_NE(scene->findMaterial("Kept Gold"), nullptr);
    // The purge ran: the material nothing shows went.
    EXPECT_EQ(scene->findMaterial("Loose Tin"), nullptr);
}

// An application error that leaves the run is reported as fatal with its code; the guarded run
// answers 100. A scene without history asks nothing more.
TEST_F(VelloranAppTest, AnApplicationErrorLeavingTheRunIsReportedAsFatal) {
    startedApp();
    app_->setLoopRunner([](vlWindow*) { throw AppError{7}; });
    EXPECT_EQ(app_->runGuarded(false), 100);
    EXPECT_EQ(ff_test::alerts(),
              std::vector<std::string>{"\rFatal Lumenbright error (7) occurred during operation."});
}

// Start-up choice 7: a new scene holding one flag.
TEST_F(VelloranAppTest, StartUpChoiceSevenStartsAFreshSceneWithAFlag) {
    startedApp();
    app_->runStartupChoice(7, 0, 0, false);
    SceneX* scene = app_->sceneManager()->scene();
    ASSERT_NE(scene, nullptr);
    std::vector<std::string> flags;
    for (int i = 0; i < scene->objectCount(); ++i)
        if (dynamic_cast<FlagCluster*>(scene->object(i)) != nullptr)
            flags.emplace_back(scene->object(i)->name());
    EXPECT_EQ(flags, std::vector<std::string>{"Flag.1"});
    EXPECT_TRUE(app_->projectPath().empty());
}

// A camera animation left showing when the loop ends gives the main camera back the user's
// view, once; without the pending flag the camera stays as the loop left it.
TEST_F(VelloranAppTest, APendingCameraRestoreGivesBackTheUserViewAfterTheLoop) {
    startedApp();
    LumiSceneManager& manager = *app_->sceneManager();
    Camera& camera = *manager.scene()->camera(0);
    camera.setEye({1.0, 2.0, 300.0});
    manager.userCameraState.fromCamera(camera);
    for (const bool pending : {true, false}) {
        app_->setLoopRunner([&](vlWindow*) {
            camera.setEye({7.0, 8.0, 9.0});  // the animation moves the camera
            manager.setPendingCameraRestore(pending);
        });
        ASSERT_TRUE(app_->run(false, nullptr));
        const Vector3 expected = pending ? Vector3{1.0, 2.0, 300.0} : Vector3{7.0, 8.0, 9.0};
        EXPECT_EQ(camera.eye(), expected) << pending;
        EXPECT_FALSE(manager.pendingCameraRestore());
        if (pending) {
            EXPECT_EQ(manager.animatedCameraState.eye, (Vector3{7.0, 8.0, 9.0}));
        }
    }
}

TEST_F(VelloranAppTest, AWindowRegisteredTwiceIsListedAndDeletedOnce) {
    startedApp();
    auto* render = new vlWindow(vlRect(0, 0, 20, 20), nullptr, "Render 1", false, false, false,
                                false, false, false, false);
    auto* other = new vlWindow(vlRect(0, 0, 20, 20), nullptr, "Render 2", false, false, false,
                               false, false, false, false);
    app_->registerWindow(render);
    app_->registerWindow(render);
    app_->registerWindow(other);
    EXPECT_EQ(app_->windows(), (std::vector<vlWindow*>{render, other}));
    vlWindow stranger(vlRect(0, 0, 20, 20), nullptr, "stranger", false, false, false, false, false,
                      false, false);
    app_->unregisterWindow(&stranger);
    EXPECT_EQ(app_->windows().size(), 2u);
    app_->unregisterWindow(render);
    EXPECT_EQ(app_->windows(), std::vector<vlWindow*>{other});
    app_->registerWindow(render);
    // The application deletes both once at the end (the sanitizer sees a second delete).
    app_.reset();
}

// A document window that shows a rendering and answers the save with a set result.
class PictureWindow : public vlWindow, public RenderPictureSaver {
  public:
    explicit PictureWindow(int answer)
        : vlWindow(vlRect(0, 0, 20, 20), nullptr, "Render 1.tga", false, false, false, false, false,
                   false, false),
          answer_(answer) {}
    int savePicture(int typeCount, const int* fileTypes) override {
        offered.assign(fileTypes, fileTypes + typeCount);
        return answer_;
    }
    std::vector<int> offered;

  private:
    int answer_;
};

// Save Picture asks the active listed window that shows a rendering for its save; a failed save
// (or no picture, -1) is reported, a cancelled or done one (0) is not. Other windows, windows the
// application does not list and no window at all get the request to select a rendering window.
TEST_F(VelloranAppTest, SavePictureAsksTheActiveRenderWindow) {
    startedApp();
    struct Case {
        int answer;
        bool listed;
        std::vector<std::string> alerts;
    };
    const Case cases[] = {
        {0, true, {}},
        {-1, true, {kSavePictureFailed}},
        {3, true, {kSavePictureFailed}},
        {0, false, {kNoRenderWindow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        auto* window = new PictureWindow(c.answer);
        std::unique_ptr<PictureWindow> unlisted(c.listed ? nullptr : window);
        if (c.listed) app_->registerWindow(window);
        setActiveWindow(window);
        ff_test::alerts().clear();
        EXPECT_TRUE(app_->dispatchMenuCommand(1009));
        EXPECT_EQ(ff_test::alerts(), c.alerts);
        if (c.listed) {
            EXPECT_EQ(window->offered, (std::vector<int>{10, 7, 8, 11, 9, 13}));
        }
        EXPECT_TRUE(c.listed || window->offered.empty());
    }
    auto* plain = new vlWindow(vlRect(0, 0, 20, 20), nullptr, "Plain", false, false, false, false,
                               false, false, false);
    app_->registerWindow(plain);
    for (vlWindow* active : {plain, static_cast<vlWindow*>(nullptr)}) {
        setActiveWindow(active);
        ff_test::alerts().clear();
        EXPECT_TRUE(app_->dispatchMenuCommand(1009));
        EXPECT_EQ(ff_test::alerts(), std::vector<std::string>{kNoRenderWindow});
    }
}

TEST_F(VelloranAppTest, RenameWindowsRetitlesThoseWithTheOldPrefix) {
    startedApp();
    auto* a = new vlWindow(vlRect(0, 0, 20, 20), nullptr, "Untitled - Render", false, false, false,
                           false, false, false, false);
    auto* b = new vlWindow(vlRect(0, 0, 20, 20), nullptr, "Other", false, false, false, false,
                           false, false, false);
    app_->registerWindow(a);
    app_->registerWindow(b);
    // Windows without a platform window keep their names; an empty title changes nothing.
    app_->renameWindows("Untitled", "");
    EXPECT_STREQ(a->name(), "Untitled - Render");
    ASSERT_EQ(a->create(), 0);
    app_->renameWindows("Untitled", "Title");
    EXPECT_STREQ(a->name(), "Title - Render");
    EXPECT_STREQ(b->name(), "Other");
}

TEST(AppCommandTable, RowsAreSortedAndEveryRangeIsTakenOnce) {
    int previous = 0;
    for (const AppCommand& row : appCommands()) {
        EXPECT_LE(row.first, row.last) << row.item;
        EXPECT_GT(row.first, previous) << row.item;
        previous = row.last;
    }
    struct Case {
        int id;
        bool routed;
    };
    const Case cases[] = {{1001, true},  {1018, true}, {201, true},   {299, true},   {2003, true},
                          {3002, true},  {3014, true}, {4014, true},  {4016, true},  {4017, false},
                          {5099, true},  {7010, true}, {1500, false}, {6000, false}, {1019, false},
                          {7011, false}, {200, false}};
    for (const Case& c : cases)
        EXPECT_EQ(findAppCommand(c.id) != nullptr, c.routed) << c.id;
}

// The frame window's keys name commands of the table: Shift and Alt choose among a letter's rows,
// Delete without Alt is the Delete command, and the 3D Preview's Control+Alt keys name its panel.
TEST(AppCommandTable, KeysNameTheirCommands) {
    struct Case {
        uint32_t key;
        bool control, shift, alt;
        int command;  // 0: no command (the panel's, or none)
        int panel;    // -1: none
    };
    const Case cases[] = {
        {'C', true, false, false, 2005, -1},
        {'c', true, true, false, 1012, -1},
        {'Z', true, false, false, 2001, -1},
        {'Z', true, true, false, 2002, -1},
        {'V', true, true, false, 2007, -1},
        {'A', true, true, false, 2017, -1},
        {'D', true, false, true, 2014, 1},
        {'R', true, false, true, 0, 1},
        {'P', true, true, false, 3019, -1},
        {kKeyDelete, false, false, false, 2009, -1},
        {plat::key::kBackspace, false, true, false, 2009, -1},
        {plat::key::kEscape, false, false, false, 3020, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const AppKey* row = findAppKey(c.key, c.control, c.shift, c.alt);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->command, c.command);
        EXPECT_EQ(row->panel, c.panel);
        if (row->command != 0) {
            EXPECT_NE(findAppCommand(row->command), nullptr);
        }
    }
    // Alt with Delete is the timeline's; a letter without Control is a viewer key.
    EXPECT_EQ(findAppKey(kKeyDelete, false, false, true), nullptr);
    EXPECT_EQ(findAppKey('C', false, false, false), nullptr);
    EXPECT_EQ(findAppKey('M', true, false, false), nullptr);
}

TEST_F(VelloranAppTest, MenuCommandsReachTheirPanels) {
    startedApp();
    RecordingFrames frames;
    setAppFrameManager(&frames);
    using Sent = RecordingPanel::Sent;
    struct Case {
        int id;
        int panel;
        Sent sent;
    };
    const Case cases[] = {
        {2009, 4, {10, 0, 22}},       {2010, 4, {6, 0, 22}},        {2012, 1, {16, 0, 22}},
        {2015, 4, {2, 1001, 22}},     {2016, 4, {2, 1003, 22}},     {2017, 4, {2, 1002, 22}},
        {2019, 4, {11, 0, 22}},       {3001, 4, {8, 0, 22}},        {3003, 4, {3, 3, 22}},
        {3004, 4, {3, 19, 22}},       {3005, 4, {3, 4, 22}},        {3006, 4, {3, 20, 22}},
        {3011, 4, {3, 1, 22}},        {3012, 4, {3, 15, 22}},       {3016, 4, {18, 0, 22}},
        {7001, 4, {3, 5, 22}},        {7010, 4, {3, 14, 22}},       {1014, 0, {11, 0, 22}},
        {3017, 15, {1000013, 0, 22}}, {3018, 15, {1000014, 0, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (RecordingPanel& p : frames.panels)
            p.sent.clear();
        EXPECT_TRUE(app_->dispatchMenuCommand(c.id));
        EXPECT_EQ(frames.panels[c.panel].sent, std::vector<Sent>{c.sent});
    }
    // Ids of no item are consumed without effect; ids outside every range are not taken.
    for (RecordingPanel& p : frames.panels)
        p.sent.clear();
    for (int id : {2003, 2008, 2013, 2018, 3002, 3007, 3010, 3014})
        EXPECT_TRUE(app_->dispatchMenuCommand(id)) << id;
    EXPECT_FALSE(app_->dispatchMenuCommand(1500));
    EXPECT_FALSE(app_->dispatchMenuCommand(6000));
    for (RecordingPanel& p : frames.panels)
        EXPECT_TRUE(p.sent.empty());
    setAppFrameManager(nullptr);
}

// Counts the stops asked of the timeline's playback.
class PlaybackStops : public TimelinePlaybackService {
  public:
    PlaybackStops() : kept_(timelinePlaybackService()) { setTimelinePlaybackService(this); }
    ~PlaybackStops() override { setTimelinePlaybackService(kept_); }
    void stopPlayback() override { ++count; }
    int count = 0;

  private:
    TimelinePlaybackService* kept_;
};

TEST_F(VelloranAppTest, MostCommandsStopThePlaybackFirst) {
    startedApp();
    RecordingFrames frames;
    setAppFrameManager(&frames);
    struct Case {
        int id;
        bool stops;
    };
    const Case cases[] = {{2009, true}, {3003, true}, {7005, true}, {1014, true},
                          {5004, true}, {2003, true}, {5002, false}};
    for (const Case& c : cases) {
        PlaybackStops stops;
        app_->dispatchMenuCommand(c.id);
        EXPECT_EQ(stops.count > 0, c.stops) << c.id;
    }
    setAppFrameManager(nullptr);
}

TEST_F(VelloranAppTest, UndoAndRedoAreOfferedByTheHistory) {
    startedApp();
    EXPECT_FALSE(app_->updateMenus(2001));
    EXPECT_FALSE(app_->updateMenus(2002));
    ASSERT_NO_FATAL_FAILURE(makeHistory());
    EXPECT_TRUE(app_->updateMenus(2001));
    EXPECT_FALSE(app_->updateMenus(2002));
    // Saving is always offered; ids without a rule and -1 answer enabled.
    for (int id : {1007, 1008, 3013, 1001, -1})
        EXPECT_TRUE(app_->updateMenus(id)) << id;
}

// A camera's undo level puts the camera back and redraws the 3D Preview, whatever kind of member
// the level holds; a step with nothing to undo or redo redraws nothing.
TEST_F(VelloranAppTest, UndoAndRedoOfACameraRedrawThePreview) {
    startedApp();
    RecordingFrames frames;
    setAppFrameManager(&frames);
    SceneX* scene = app_->sceneManager()->scene();
    ASSERT_GT(scene->cameraCount(), 0);
    const std::string name = scene->camera(0)->name();
    const double before = scene->camera(0)->eye().x;
    checkpointMember(scene->camera(0), false);
    scene->camera(0)->setEye(scene->camera(0)->eye() + Vector3{5.0, 0.0, 0.0});
    vlWindow& preview = frames.panels[1];
    struct Step {
        int id;
        double eyeX;
        bool redrawn;
    };
    for (const Step& step : {Step{2001, before, true}, Step{2002, before + 5.0, true},
                             Step{2002, before + 5.0, false}}) {
        preview.setNeedsRedraw(false);
        app_->dispatchMenuCommand(step.id);
        Camera* camera = scene->findCamera(name.c_str());
        ASSERT_NE(camera, nullptr);
        EXPECT_DOUBLE_EQ(camera->eye().x, step.eyeX) << step.id;
        EXPECT_EQ(preview.needsRedraw(), step.redrawn) << step.id;
    }
    setAppFrameManager(nullptr);
}

TEST_F(VelloranAppTest, ClearRecentScenesEmptiesTheListWithoutAsking) {
    startedApp();
    ASSERT_NO_FATAL_FAILURE(makeHistory());
    projectPrefs().recentProjects = {path("a.vlp"), path("b.vlp")};
    answerWith(10);
    app_->dispatchMenuCommand(201 + 2);
    EXPECT_TRUE(projectPrefs().recentProjects.empty());
    EXPECT_TRUE(questions.empty());
}

TEST_F(VelloranAppTest, ARecentSceneThatCannotBeOpenedLeavesTheList) {
    startedApp();
    projectPrefs().recentProjects = {path("gone.vlp"), path("b.vlp")};
    app_->dispatchMenuCommand(201);
    EXPECT_EQ(projectPrefs().recentProjects, std::vector<std::string>{path("b.vlp")});
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0], "\rUnable to open:\r" + path("gone.vlp"));
}

TEST_F(VelloranAppTest, CommandLineOpensProjectsOfEitherCaseAndRefusesOthers) {
    startedApp();
    // A saved project to open.
    ASSERT_EQ(saveProjectAs(*app_->sceneManager(), path("p.vlp"), false), 0);
    put(path("P.VLP"), get(path("p.vlp")));
    EXPECT_TRUE(app_->openCommandLineFile(path("P.VLP")));
    EXPECT_EQ(app_->projectPath(), path("P.VLP"));
    ff_test::alerts().clear();
    EXPECT_FALSE(app_->openCommandLineFile(path("p.vlpx")));
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_NE(ff_test::alerts()[0].find("Unable to open: " + path("p.vlpx")), std::string::npos);
    // The project stays as it was.
    EXPECT_EQ(app_->projectPath(), path("P.VLP"));
}

// The desktop entry and ./run.sh name the project as typed, often relative to the working folder,
// and a new user has no preferences file yet: the project opened is still the one Save writes to
// without asking, and the Render Queue's "Add Current" gets its whole path.
TEST_F(VelloranAppTest, ACommandLineProjectKeepsItsWholePathSoSaveAsksNothing) {
    startedApp();
    ASSERT_EQ(saveProjectAs(*app_->sceneManager(), path("p.vlp"), false), 0);
    const std::string saved = get(path("p.vlp"));
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    std::filesystem::create_directories(path("sub"));
    std::filesystem::current_path(path("sub"));
    struct Case {
        const char* typed;
        bool prefsFile;
    };
    for (const Case& c : {Case{"./../sub/../p.vlp", true}, Case{"../p.vlp", false}}) {
        SCOPED_TRACE(c.typed);
        if (!c.prefsFile) std::filesystem::remove(prefsFilePath());
        app_->setProjectPath("");
        EXPECT_TRUE(app_->openCommandLineFile(c.typed));
        EXPECT_EQ(app_->projectPath(), path("p.vlp"));
        // Save writes the opened file again and asks nothing.
        std::filesystem::remove(path("p.vlp"));
        answerWith(2);
        questions.clear();
        app_->dispatchMenuCommand(1007);
        EXPECT_TRUE(questions.empty()) << "Save asked for a name";
        EXPECT_FALSE(get(path("p.vlp")).empty());
        put(path("p.vlp"), saved);
    }
    std::filesystem::current_path(workingFolder);
}

// Save As opens its dialog where the project lies; a new scene, never saved, in the user's
// documents, wherever the program was started or the last dialog ended.
TEST_F(VelloranAppTest, SaveAsOpensInTheProjectsFolderOrTheDocuments) {
    startedApp();
    std::filesystem::create_directories(path("sub"));
    struct Case {
        std::string project;  // "" for a new scene
        std::string shown;
    };
    const Case cases[] = {{"", plat::documentsFolder()}, {path("sub/p.vlp"), path("sub")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        app_->setProjectPath(c.project);
        setFileDialogFolder(path(""));
        std::string shown;
        setModalDialogHook([&shown](vlModalDialog& dialog) {
            if (auto* files = dynamic_cast<vlFileDialog*>(&dialog))
                shown = files->browser().folder();
            dialog.press(2);
        });
        app_->dispatchMenuCommand(1008);
        std::error_code ec;
        EXPECT_TRUE(std::filesystem::equivalent(shown, c.shown, ec)) << shown;
    }
}

// The open dialog answered with a chosen file, or Cancel when there is none.
class ChosenFile : public ProjectWindows {
  public:
    bool chooseFileToOpen(const char*, const std::vector<int>&, int, std::string& path) override {
        path = chosen;
        return !chosen.empty();
    }
    std::string chosen;
};

// Save writes the project the user opened last, however it was opened: Cancel keeps the file;
// a file that could not be read leaves the default scene, which has no file yet. Before, the
// open dialog left the earlier project's path, so Save wrote the new project over the old file.
TEST_F(VelloranAppTest, SaveWritesTheProjectOpenedThroughTheDialog) {
    startedApp();
    ASSERT_EQ(saveProjectAs(*app_->sceneManager(), path("a.vlp"), false), 0);
    ASSERT_EQ(saveProjectAs(*app_->sceneManager(), path("b.vlp"), false), 0);
    put(path("bad.vlp"), "not a project\n");
    ProjectWindows* previous = projectWindows();
    ChosenFile dialog;
    setProjectWindows(&dialog);
    struct Case {
        const char* chosen;  // "" cancels
        bool throughStartupChoice;
        const char* savedTo;  // "" when Save has to ask for a name
    };
    for (const Case& c : {Case{"b.vlp", false, "b.vlp"}, Case{"", false, "a.vlp"},
                          Case{"bad.vlp", false, ""}, Case{"b.vlp", true, "b.vlp"}}) {
        SCOPED_TRACE(std::string(c.chosen) + (c.throughStartupChoice ? " at start-up" : ""));
        ASSERT_TRUE(app_->openCommandLineFile(path("a.vlp")));
        dialog.chosen = *c.chosen != 0 ? path(c.chosen) : "";
        ff_test::alerts().clear();
        if (c.throughStartupChoice)
            app_->runStartupChoice(2, 0, 0, false);
        else
            app_->dispatchMenuCommand(1002);
        const std::string a = get(path("a.vlp"));
        const std::string b = get(path("b.vlp"));
        answerWith(2);
        questions.clear();
        app_->dispatchMenuCommand(1007);
        EXPECT_EQ(questions.size(), *c.savedTo != 0 ? 0u : 1u) << "Save asked for a name";
        EXPECT_EQ(app_->projectPath(), *c.savedTo != 0 ? path(c.savedTo) : "");
        // Only the file saved to changed (compared whole, without printing two projects).
        if (std::string(c.savedTo) != "a.vlp") {
            EXPECT_TRUE(get(path("a.vlp")) == a) << "a.vlp";
        }
        if (std::string(c.savedTo) != "b.vlp") {
            EXPECT_TRUE(get(path("b.vlp")) == b) << "b.vlp";
        }
    }
    setProjectWindows(previous);
}

// Every project opened after the start (the open dialog, a recent scene, Revert) names the main
// window and its Window menu item after itself, as the first one did.
TEST_F(VelloranAppTest, AProjectOpenedLaterNamesTheMainWindow) {
    startedApp();
    appFrameManager().createPanels(false, false);
    vlWindow* frame = appFrameManager().frameWindow();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(saveProjectAs(*app_->sceneManager(), path("a.vlp"), false), 0);
    ASSERT_EQ(saveProjectAs(*app_->sceneManager(), path("b.vlp"), false), 0);
    app_->renameWindows("", "a.vlp");
    bool opened = false;
    newProject(*app_->sceneManager(), path("b.vlp").c_str(), true, false, &opened);
    ASSERT_TRUE(opened);
    EXPECT_STREQ(frame->name(), "b.vlp");
    app_->refreshMedia();
}

// A recent scene that is there but cannot be read leaves the default scene without a file, as the
// open dialog does: Save then asks for a name rather than writing the empty scene over the
// damaged file, which may still hold the user's work.
TEST_F(VelloranAppTest, ARecentSceneThatFailsToLoadIsNotSavedOver) {
    startedApp();
    ASSERT_EQ(saveProjectAs(*app_->sceneManager(), path("a.vlp"), false), 0);
    const std::string damaged = get(path("a.vlp")).substr(0, 200);
    put(path("cut.vlp"), damaged);
    struct Case {
        const char* name;
        bool fromStartupDialog;
    };
    for (const Case& c : {Case{"menu", false}, Case{"start-up dialog", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(app_->openCommandLineFile(path("a.vlp")));
        projectPrefs().recentProjects = {path("cut.vlp")};
        if (c.fromStartupDialog)
            app_->runStartupChoice(12, 0, 0, false);
        else
            app_->dispatchMenuCommand(201);
        EXPECT_EQ(app_->projectPath(), "");
        answerWith(2);
        questions.clear();
        app_->dispatchMenuCommand(1007);
        EXPECT_EQ(questions.size(), 1u) << "Save did not ask for a name";
        EXPECT_TRUE(get(path("cut.vlp")) == damaged) << "the damaged file was written over";
    }
}

// Saving under a name given in the save dialog retitles the main window and its Window menu item
// from the name the dialog proposed to the file's; saving under the same name changes nothing.
TEST_F(VelloranAppTest, SavingUnderANewNameRetitlesTheMainWindow) {
    startedApp();
    appFrameManager().createPanels(false, false);
    vlWindow* frame = appFrameManager().frameWindow();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(saveProjectAs(*app_->sceneManager(), path("a.vlp"), false), 0);
    ASSERT_TRUE(app_->openCommandLineFile(path("a.vlp")));
    app_->renameWindows("", "a.vlp");
    std::string typed;
    setModalDialogHook([&](vlModalDialog& dialog) {
        if (auto* files = dynamic_cast<vlFileDialog*>(&dialog))
            files->setItemText(vlFileDialog::kNameItem, typed);
        dialog.press(1);
    });
    struct Case {
        int command;
        const char* typed;
        const char* title;
    };
    for (const Case& c :
         {Case{1008, "b", "b.vlp"}, Case{1007, "", "b.vlp"}, Case{1008, "c.vlp", "c.vlp"}}) {
        SCOPED_TRACE(c.command);
        typed = *c.typed != 0 ? path(c.typed) : "";
        app_->dispatchMenuCommand(c.command);
        EXPECT_STREQ(frame->name(), c.title);
    }
    EXPECT_EQ(app_->projectPath(), path("c.vlp"));
    app_->refreshMedia();
}

TEST(AppQuestions, AClosedAlertIsTheLastButton) {
    struct Case {
        int alert, count, answer;
    };
    const Case cases[] = {{1, 2, 0}, {2, 2, 1}, {-1, 2, 1}, {3, 3, 2}, {-1, 3, 2},
                          {3, 2, 1}, {1, 1, 0}, {-1, 1, 0}, {2, 4, 1}, {-1, 4, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(questionAnswer(c.alert, c.count), c.answer) << c.alert << " of " << c.count;
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The user's material swatch folder under the test's home.
std::string userMaterialSwatches() {
    FilePath libraries;
    librariesFolder(libraries, kProductName, nullptr, false);
    return std::string(libraries.c_str()) + "/" + kSwatchesFolder + "/" +
           kMaterialSwatches.subFolder;
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class VelloranAppFactoryTest : public VelloranAppTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(VelloranAppTest::SetUp());
        ASSERT_TRUE(factory_files::makeProgramFolder(path("program")));
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
    }
};

// A first start copies the factory swatches whole; a start after the user made the folder their
// own changes nothing in it, neither their swatch of a factory name nor by adding the others.
TEST_F(VelloranAppFactoryTest, AStartSeedsOnlyWhatIsMissingAndKeepsTheUsersOwnSwatches) {
    const std::string factory = factory_files::materialSwatchFolder();
    ASSERT_GE(std::distance(fs::directory_iterator(factory), fs::directory_iterator()), 13);

    app_ = std::make_unique<VelloranApp>(true);
    app_->setSplashShown(false);
    ASSERT_TRUE(app_->startUp(true));
    const std::string user = userMaterialSwatches();
    int copied = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(factory)) {
        const fs::path mine = fs::path(user) / e.path().filename();
        EXPECT_EQ(bytesOf(mine), bytesOf(e.path())) << mine;
        ++copied;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), copied);
    app_.reset();

    // The user's own Gold and none of the rest: the next start leaves the folder as it is.
    for (const fs::directory_entry& e : fs::directory_iterator(user))
        fs::remove(e.path());
    put(user + "/Gold.vlm", "the user's own gold");
    app_ = std::make_unique<VelloranApp>(true);
    app_->setSplashShown(false);
    ASSERT_TRUE(app_->startUp(true));
    EXPECT_EQ(bytesOf(user + "/Gold.vlm"), "the user's own gold");
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);
    EXPECT_TRUE(ff_test::alerts().empty());
}

}  // namespace
