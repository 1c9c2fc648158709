#include "app/shell/velloran_app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "app/anim_panels/lumi_render_panel.h"
#include "app/controls/lumi_direction_control.h"
#include "app/dialogs/lumi_about_dialog.h"
#include "app/dialogs/lumi_lens_dialog.h"
#include "app/dialogs/lumi_startup_dialog.h"
#include "app/panels/lumi_material_panel_ui_state.h"
#include "app/shell/app_frame_manager.h"
#include "app/shell/app_menu_bar.h"
#include "app/shell/app_parts.h"
#include "app/shell/command_line_file.h"
#include "app/shell/lumi_frame_manager.h"
#include "app/shell/ui_strings.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/folders.h"
#include "core/name_table.h"
#include "exchange/lumi_object_manager.h"
#include "platform/clock.h"
#include "platform/file_handle.h"
#include "platform/movie/movie.h"
#include "platform/user_folders.h"
#include "platform/window/native_window.h"
#include "project/camera_view_manager.h"
#include "project/camera_view_service.h"
#include "project/collect_files.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_library_loaders.h"
#include "project/lumi_scene_manager.h"
#include "project/object_scrap.h"
#include "project/panel_registry.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "project/project_prefs_scenes.h"
#include "project/project_windows.h"
#include "project/render_picture_saver.h"
#include "project/version_signature.h"
#include "render/images/image_cache.h"
#include "scene/light.h"
#include "scene/node_transform.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_services.h"
#include "sim/flag_cloth.h"
#include "text/text_manager.h"
#include "text/text_services.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_file_dialog_window.h"
#include "toolkit/vl_file_dialogs.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_string_table.h"
#include "toolkit/vl_tooltip.h"
#include "toolkit/vl_window.h"

namespace velloran_app_detail {

VelloranApp*& singleton() {
    static VelloranApp* app = nullptr;
    return app;
}

VelloranApp::StepObserver& observer() {
    static VelloranApp::StepObserver watching;
    return watching;
}

// Loading the movie libraries (FFmpeg and the hundred-odd codec libraries under it) costs more
// processor time than anything the first picture needs: the probe runs once per process on a
// thread of its own, begun once the window is drawn and idle, and its answer is waited for where
// it is read.
std::shared_future<bool>& movieProbe() {
    static std::shared_future<bool> probe;
    return probe;
}

void startMovieProbe() {
    if (movieProbe().valid()) return;
    try {
        movieProbe() = std::async(std::launch::async, plat::movieOutputAvailable).share();
    } catch (const std::system_error&) {
        // No thread to spare: the answer is found when it is first read.
        movieProbe() = std::async(std::launch::deferred, plat::movieOutputAvailable).share();
    }
}

bool movieAvailable() {
    startMovieProbe();
    return movieProbe().get();
}

// The start-up's notice of missing movie libraries, once the probe has answered: later idle
// passes look again meanwhile, so the window stays live.
void noticeMissingMovieLibraries() {
    const std::shared_future<bool>& probe = movieProbe();
    if (probe.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        wakeIdleWithin(50);
        runWhenDrawnAndIdle(noticeMissingMovieLibraries);
        return;
    }
    if (!probe.get()) {
        if (VelloranApp* app = theApp()) app->noticeMissingMovieLayer();
    }
}

// "begin LumiSceneManager" hands the block to the scene manager; other names are passed over.
int readAppBegin(CommandIO* io, CommandEnabler* self) {
    std::string name;
    if (io->readTokenText(name) != 0) return -1;
    auto* app = static_cast<VelloranApp*>(self);
    if (name.size() <= 64 && name == "LumiSceneManager" && app->sceneManager() != nullptr)
        io->pushObject(app->sceneManager());
    return 0;
}

int readAppEnd(CommandIO* io, CommandEnabler*) {
    std::string name;
    if (io->readTokenText(name) != 0) return -1;
    CommandEnabler* top = io->topObject();
    if (top == nullptr || name.size() > 64 || name != top->className()) return -1;
    io->popObject();
    return 0;
}

// The save dialog over project files, proposing the name of the path: false on Cancel. It
// opens in the project's own folder; a project never saved goes to the user's documents, not to
// whatever folder the program was started from.
bool chooseProjectSaveName(std::string& path) {
    static constexpr int kProjectFiles[] = {19};
    vlFileChoice chosen;
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    setFileDialogFolder(slash == std::string::npos ? plat::documentsFolder()
                                                   : path.substr(0, std::max<size_t>(slash, 1)));
    int type = 0;
    int index = 0;
    if (!chosen.chooseSaveFile(1, kProjectFiles, "Save Scene As", name.c_str(), &type, &index))
        return false;
    path = chosen.path();
    return !path.empty();
}

// The material the Material Editor's saved state names, or "".
std::string editorMaterialName() {
    auto* frames = dynamic_cast<AppFrameManagerPart*>(&appFrameManager());
    auto* state = frames != nullptr ? dynamic_cast<LumiMaterialPanelUIState*>(
                                          frames->manager().uiState(kMaterialEditorPanel))
                                    : nullptr;
    return state != nullptr ? state->currentMaterial : std::string();
}

// The Material Editor's material over the swatch libraries' load, whose purge of unused members
// takes a material that only the editor shows: a copy in a scene of its own, put back under its
// name when the scene lost it.
class EditorMaterialKeeper {
  public:
    EditorMaterialKeeper(SceneX* scene, std::string name) : name_(std::move(name)) {
        SceneMember* material =
            scene != nullptr && !name_.empty() ? scene->findMaterial(name_.c_str()) : nullptr;
        if (material == nullptr) return;
        saved_ = std::make_unique<SceneX>("__vlSaveMatScene");
        if (cloneMember(saved_.get(), material, "__vlSaveMat") == nullptr) saved_.reset();
    }
    void restore(SceneX* scene) {
        if (saved_ == nullptr || scene == nullptr || scene->findMaterial(name_.c_str()) != nullptr)
            return;
        if (SceneMember* copy = saved_->findMaterial("__vlSaveMat"))
            cloneMember(scene, copy, name_.c_str());
    }

  private:
    std::string name_;
    std::unique_ptr<SceneX> saved_;
};

// After an error that ended the run: the panels and the frame window go before the managers
// they use do.
void releasePanelsAfterError() {
    appFrameManager().hideFrameWindow();
    appFrameManager().destroyPanels();
}

}  // namespace velloran_app_detail

using namespace velloran_app_detail;

VelloranApp* theApp() {
    return singleton();
}

void setTheApp(VelloranApp* app) {
    singleton() = app;
}

void refreshAppMenus() {
    if (VelloranApp* app = theApp()) app->updateMenus(-1);
}

void VelloranApp::setStepObserver(StepObserver watch) {
    observer() = std::move(watch);
}

LumiFlagUnitManager* VelloranApp::flagUnitManager() const {
    return flagEnvironment().flagUnits;
}

LumiForcesManager* VelloranApp::forcesManager() const {
    return flagEnvironment().forces;
}

ObjectScrap* VelloranApp::objectScrap() const {
    return ::objectScrap();
}

bool VelloranApp::movieProbeAvailable() {
    return movieAvailable();
}

void VelloranApp::step(const char* name) const {
    if (observer()) observer()(name);
}

VelloranApp::VelloranApp(bool standalone) : standalone_(standalone) {
    registerCommand("begin", readAppBegin);
    registerCommand("end", readAppEnd);
    setTheApp(this);
}

NameTable& VelloranApp::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

vlWindow* VelloranApp::setOwnedObject(vlWindow* object) {
    ownedObject_.reset(object);
    return object;
}

void VelloranApp::makeMenuBar() {
    if (menuBar_ != nullptr) return;
    menuBar_ = std::make_unique<AppMainMenuBar>();
    AppParts parts;
    parts.menuBar = menuBar_.get();
    setAppParts(parts);
}

void VelloranApp::setFrameWindows(plat::Window frame, plat::Window mdiClient) {
    frameHwnd_ = frame;
    mdiClientHwnd_ = mdiClient;
}

VelloranApp::~VelloranApp() {
    step("delete owned object");
    ownedObject_.reset();
    // The cached pictures go first, with the textures made of them.
    if (sceneManager_ != nullptr) {
        ImageCache* cache = sceneManager_->imageCache();
        if (cache != nullptr && cache->count() > 0) cache->clearAll();
    }
    step("delete managers");
    // The managers that follow the scene go first; the scene manager, which the others reach
    // through, goes last.
    if (objectManager_ != nullptr) objectManager_->setTrackManager(nullptr);
    if (sceneManager_ != nullptr) sceneManager_->setTrackManager(nullptr);
    if (flagEnvironment().tracks == trackManager_.get()) flagEnvironment().tracks = nullptr;
    trackManager_.reset();
    if (cameraManager_ != nullptr && cameraViewService() == cameraManager_.get()) {
        // The start-up unit's manager serves again, in files too.
        setCameraViewService(previousCameraViews_);
        registerCameraViewBlocks(dynamic_cast<LumiCameraManager*>(previousCameraViews_));
    }
    cameraManager_.reset();
    if (frameManager_ != nullptr) {
        setAppFrameManager(nullptr);
        frameManager_.reset();
    }
    if (::sceneManager() == sceneManager_.get()) setSceneManager(nullptr);
    sceneManager_.reset();
    if (uiStringTable() == strings_.get()) setUiStringTable(nullptr);
    strings_.reset();
    // The clipboard is the program's and outlives the application: it lets go of this one's
    // track manager and of what this run copied.
    if (ObjectScrap* scrap = ::objectScrap()) {
        scrap->setTrackManager(nullptr);
        scrap->setCurves({});
        scrap->copyShaderBlock(nullptr);
    }
    if (menuBar_ != nullptr) {
        setAppMenuBar(nullptr);
        menuBar_.reset();
    }
    step("delete document windows");
    std::vector<vlWindow*> owned;
    owned.swap(windows_);
    publishWindowList();
    for (vlWindow* window : owned)
        delete window;
    if (theApp() == this) setTheApp(nullptr);
}

bool VelloranApp::startUp(bool interactive, bool /*unused*/) {
    step("strings");
    strings_ = std::make_unique<vlStringTable>();
    fillUiStrings(*strings_);
    setUiStringTable(strings_.get());
    // The built-in library scene, the images and the preferences' thumbnail scenes come with the
    // start-up unit, before the application is made.
    step("built-in content");
    // A first start (or one after the user deleted a library) gets the factory libraries, the
    // workspaces and the preferences delivered beside the program; nothing the user has is
    // replaced, and what cannot be copied is simply missing, as with no factory files at all.
    step("user folders");
    (void)setUpUserFolders(kProductName, false, false, false, false, false);
    step("preferences");
    (void)projectPrefs();

    step("scene manager");
    sceneManager_ = std::make_unique<LumiSceneManager>();
    setSceneManager(sceneManager_.get());
    step("camera view manager");
    cameraManager_ = std::make_unique<LumiCameraManager>();
    previousCameraViews_ = cameraViewService();
    setCameraViewService(cameraManager_.get());
    registerCameraViewBlocks(cameraManager_.get());
    step("object manager");
    objectManager_ = objectManager();
    if (objectManager_ == nullptr) return false;
    styleManagers_ = &styleManagers();
    step("object style manager");
    if (styleManagers_->objectStyles == nullptr) return false;
    step("material manager");
    if (styleManagers_->materials == nullptr) return false;
    step("light manager");
    if (styleManagers_->lights == nullptr) return false;
    step("lighting style manager");
    if (styleManagers_->lightingStyles == nullptr) return false;
    step("track manager");
    trackManager_ = std::make_unique<LumiTrackManager>();
    LumiSceneManager* scenes = sceneManager_.get();
    trackManager_->setSceneSource([scenes] { return scenes->scene(); });
    sceneManager_->setTrackManager(trackManager_.get());
    objectManager_->setTrackManager(trackManager_.get());
    // Flags look their tracks up here: a flag on a track records its forces and pre-rolls, and
    // its cloth is brought back to the scene's frame after every new recording.
    flagEnvironment().tracks = trackManager_.get();
    step("text manager");
    textManager_ = dynamic_cast<LumiTextManager*>(installedFontService());
    if (textManager_ == nullptr) return false;
    sceneManager_->setTextManager(textManager_);
    // The flag units and the wind forces are the flag simulation's own, which the Forces panel
    // and the flag objects share: the program keeps no second set beside them.
    step("flag unit manager");
    step("frame manager");
    frameManager_ = std::make_unique<AppFrameManagerPart>();
    setAppFrameManager(frameManager_.get());
    step("forces manager");
    step("object clipboard");
    // The program's clipboard, made by the start-up unit, pastes sets as this track manager
    // keeps them.
    ObjectScrap* scrap = ::objectScrap();
    if (scrap == nullptr) return false;
    scrap->setTrackManager(trackManager_.get());

    // The track manager starts adjusting poses; the program starts with that off.
    trackManager_->setPoseAdjustOption(false);
    quiet_ = !interactive;

    step("movie probe");
    runWhenDrawnAndIdle([] {
        startMovieProbe();
        noticeMissingMovieLibraries();
    });
    step("splash");
    splash();
    return true;
}

void VelloranApp::noticeMissingMovieLayer() {
    if (standalone_) alert(kMovieMissingNotice, false);
}

void VelloranApp::splash() {
    if (splashShown_) showStartupSplash();
}

void VelloranApp::alert(const char* text, bool offerSave) {
    if (sceneManager_ != nullptr && !quiet_) alertMessage(text);
    if (offerSave) (void)confirmClose();
}

bool VelloranApp::confirmClose() {
    if (sceneManager_ == nullptr || sceneManager_->scene() == nullptr) return true;
    // Levels dropped by a swatch removal or a new undo depth still count as changes.
    if (!sceneChangedSinceSave(sceneManager_->scene())) return true;
    vlWindow* owner = appFrameManager().frameWindow();
    const int answer = alertDialog(owner, kSaveQuestion, "Yes", "No", "Cancel", 0, "");
    // An alert that could not be shown is no permission to lose the scene.
    if (answer == 3 || answer == kAlertCancel) return false;
    if (answer == 1) return saveProject() == 0;
    return true;
}

bool VelloranApp::quit(bool askFirst) {
    stopPlayback();
    if (askFirst && !confirmClose()) return false;
    endModalLoop();
    return true;
}

int VelloranApp::saveProject() {
    return saveUnderName(false);
}

int VelloranApp::saveUnderName(bool askAlways) {
    if (sceneManager_ == nullptr) return -1;
    std::string chosen = projectPath_;
    if ((askAlways || chosen.empty()) && !chooseProjectSaveName(chosen)) return -1;
    const int r = saveProjectAs(*sceneManager_, chosen, false);
    if (r != 0) return r;
    // The windows take the saved file's name in place of the one the dialog proposed.
    const std::string proposed = std::filesystem::path(projectPath_).filename().string();
    projectPath_ = projectSaveName(chosen);
    const std::string saved = std::filesystem::path(projectPath_).filename().string();
    if (saved != proposed) renameWindows(proposed, saved);
    // A queued project's row shows the frames its file renders now.
    if (auto* queue = dynamic_cast<LumiRenderPanel*>(appFrameManager().panel(kBatchRenderPanel)))
        queue->refreshList();
    return 0;
}

int VelloranApp::refreshMedia() {
    if (sceneManager_ != nullptr) sceneManager_->cacheSceneMedia();
    appFrameManager().captureWindowLocation();
    appFrameManager().hideFrameWindow();
    appFrameManager().destroyPanels();
    return 0;
}

void VelloranApp::checkInNewScene() {
    freshDefaultScene_ = true;
}

int VelloranApp::runGuarded(bool modal) {
    try {
        const bool ok = run(modal, nullptr);
        return ok ? 0 : -1;
    } catch (const AppError& error) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "\rFatal Lumenbright error (%d) occurred during operation.", error.code);
        alert(text, true);
    } catch (const std::bad_alloc&) {
        alert("\rUnable to complete the operation. (*5)", true);
    } catch (...) {
        alert("\rUnable to complete the operation. (*6)", true);
    }
    shuttingDown_ = true;
    releasePanelsAfterError();
    return 100;
}

bool VelloranApp::run(bool modal, vlWindow* window) {
    try {
        StartupChoice choice;
        choice.choice = -1;
        if (!modal && (sceneManager_ == nullptr || sceneManager_->scene() == nullptr)) {
            step("start-up dialog");
            choice.choice =
                showStartupDialog(&choice.value, window, nullptr, &choice.recentIndex, false);
            if (choice.choice == 13) return true;
        }
        // A fresh default scene gets directional lights; a loaded project keeps its own.
        if (freshDefaultScene_ && sceneManager_ != nullptr && sceneManager_->scene() != nullptr) {
            SceneX* scene = sceneManager_->scene();
            for (int i = 1; i < scene->lightCount(); ++i) {
                Light* light = scene->light(i);
                light->setType(static_cast<int>(LightType::directional));
                light->localTransform().setTranslate(0.0, 0.0, 0.0);
            }
        }
        step("create panels");
        appFrameManager().createPanels(!standalone_, modal);
        step("title");
        if (sceneManager_ != nullptr && sceneManager_->scene() != nullptr)
            renameWindows("", sceneManager_->scene()->name());
        if (sceneManager_ != nullptr) warnOlderProject(*sceneManager_, true, false, false);
        step("start-up choice");
        if (choice.choice != -1)
            runStartupChoice(choice.choice, choice.value, choice.recentIndex, modal);
        step("swatch libraries");
        {
            SceneX* scene = sceneManager_ != nullptr ? sceneManager_->scene() : nullptr;
            EditorMaterialKeeper kept(scene, editorMaterialName());
            if (choice.choice == -1) loadAllSwatchLibraries(1);
            kept.restore(sceneManager_ != nullptr ? sceneManager_->scene() : nullptr);
        }
        // The preview scenes of the swatches and the direction control, then the user's bevels;
        // the tooltip switch as the preferences just read have it (a change waits for a restart).
        projectPrefsScenes().initialize();
        setDirectionPreviewScene(projectPrefsScenes().directionPreviewScene());
        setTooltipsEnabled(projectPrefs().showToolTips != 0);
        step("panel states");
        appFrameManager().applyUIStates();
        appFrameManager().showFrameWindow();
        if (frameHwnd_ != nullptr) plat::showWindow(frameHwnd_, true);
        step("main loop");
        vlWindow* loopOwner = appFrameManager().frameWindow();
        if (loopOwner == nullptr && frameHwnd_ != nullptr)
            loopOwner = vlWindow::fromHandle(frameHwnd_);
        if (loopRunner_)
            loopRunner_(loopOwner);
        else if (modal)
            runModalLoop(loopOwner);
        else
            runMainLoop(loopOwner);
        step("after loop");
        setTheApp(this);
        if (sceneManager_ != nullptr && sceneManager_->pendingCameraRestore()) {
            SceneX* scene = sceneManager_->scene();
            if (scene != nullptr && scene->cameraCount() > 0)
                sceneManager_->restorePendingCamera(*scene->camera(0));
            sceneManager_->setPendingCameraRestore(false);
        }
        // However the loop ended, the panels go now without saving again.
        shuttingDown_ = true;
        refreshMedia();
        appFrameManager().hideFrameWindow();
        appFrameManager().destroyPanels();
        return true;
    } catch (const std::exception&) {
        alertMessage(kRunErrorMessage);
        shuttingDown_ = true;
        releasePanelsAfterError();
        return false;
    }
}

int VelloranApp::showStartupDialog(int* value, vlWindow* /*window*/, const char* title,
                                   int* recentIndex, bool act) {
    const std::string shownTitle = title != nullptr ? title : "Facetforge";
    plat::setPointerShape(plat::pointer::kArrow);
    const StartupChoice choice = runStartupDialog(frameHwnd_, shownTitle.c_str());
    if (value != nullptr) *value = choice.value;
    if (recentIndex != nullptr) *recentIndex = choice.recentIndex;
    if (act)
        runStartupChoice(choice.choice, choice.value,
                         recentIndex != nullptr ? choice.recentIndex : 0, false);
    return choice.choice;
}

void VelloranApp::runStartupChoice(int choice, int value, int recentIndex, bool /*modal*/) {
    if (sceneManager_ == nullptr) return;
    LumiSceneManager& scenes = *sceneManager_;
    const auto emptyProject = [&] {
        newProject(scenes, nullptr, true);
        projectPath_.clear();
        checkInNewScene();
    };
    if (choice == 1) {
        emptyProject();
    } else if (choice == 2) {
        plat::setPointerShape(plat::pointer::kArrow);
        openProjectFromDialog();
    } else if (choice >= 3 && choice <= 11) {
        emptyProject();
        LumiObjectManager* objects = objectManager_;
        if (objects == nullptr) return;
        int r = -1;
        switch (choice) {
            case 3:
                r = objects->createIllustratorObject(false, false, false);
                break;
            case 4:
                r = objects->createIllustratorObject(false, true, false);
                break;
            case 11:
                r = objects->createIllustratorObject(false, false, true);
                break;
            case 5:
                r = objects->importModelObject(scenes.scene(), nullptr, nullptr, false);
                break;
            case 6:
                r = objects->createTextObject(nullptr, nullptr, false, nullptr, false);
                break;
            case 7:
                r = objects->createFlagObject(nullptr, true, false, 10.0);
                break;
            case 8:
                r = objects->createPrimitiveObject(scenes.scene(), true, value, true, false);
                break;
            case 9:
            case 10:
                r = objects->createExtrudedObject(choice == 9, scenes.scene(), true, nullptr, true,
                                                  false, true, false, 0.0, 0.0);
                break;
            default:
                break;
        }
        if (r == 0 && cameraManager_ != nullptr) cameraManager_->setCameraViewIndex(5, false);
    } else if (choice == 12) {
        const std::vector<std::string>& recent = projectPrefs().recentProjects;
        if (recentIndex >= 0 && recentIndex < static_cast<int>(recent.size())) {
            const std::string path = recent[static_cast<size_t>(recentIndex)];
            bool opened = false;
            const int status = newProject(scenes, path.c_str(), true, false, &opened);
            applyProjectPathAfterOpen(path, status == kProjectKept ? status : (opened ? 0 : -1));
        } else {
            emptyProject();
        }
    }
}

void VelloranApp::showAbout() {
    stopPlayback();
    showAboutWindow();
    if (vlWindow* frame = appFrameManager().frameWindow()) frame->takeFocus(frame);
}

void VelloranApp::showHelp() {
    if (!showHelpWindow(kProductName)) alertMessage("\rNo Help Available.");
}

bool VelloranApp::openCommandLineFile(const std::string& commandLine) {
    const CommandLineFileCheck check = checkCommandLineFile(commandLine);
    if (!check.opens) {
        alert(check.message.c_str(), false);
        return false;
    }
    if (sceneManager_ == nullptr || !confirmClose()) return false;
    // The desktop and ./run.sh name the file relative to the working folder; Save, Revert and the
    // render queue need where it is wherever the program later looks from.
    std::error_code ec;
    std::filesystem::path whole = std::filesystem::absolute(commandLine, ec);
    const std::string path = ec ? commandLine : whole.lexically_normal().string();
    bool opened = false;
    const int status = newProject(*sceneManager_, path.c_str(), true, false, &opened);
    // The result also tells of a missing preferences file (a new user's): the project itself
    // opened when opened says so.
    applyProjectPathAfterOpen(path, status == kProjectKept ? status : (opened ? 0 : -1));
    return opened;
}

bool VelloranApp::openProjectFromDialog() {
    if (sceneManager_ == nullptr) return false;
    LumiSceneManager& scenes = *sceneManager_;
    scenes.offscreenChecked = false;
    // The scene manager's own dialog does not tell which file it opened; Save must write that
    // file and never the one opened before it.
    ProjectWindows* windows = projectWindows();
    std::string path;
    // Projects of both kinds, Stridemaker projects, our projects, all files; kind 4.
    if (windows == nullptr ||
        !windows->chooseFileToOpen("Select Stridemaker Scene file", {22, 20, 19, 34}, 4, path))
        return false;
    if (scenes.scene() != nullptr) savePrefs(scenes);
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec);
    if (!ec) path = whole.lexically_normal().string();
    bool opened = false;
    const int status = newProject(scenes, path.c_str(), true, false, &opened);
    applyProjectPathAfterOpen(path, status == kProjectKept ? status : (opened ? 0 : -1));
    return opened;
}

void VelloranApp::applyProjectPathAfterOpen(const std::string& path, int result) {
    // A file refused before anything closed leaves the project, and the file it saves to, open.
    if (result == kProjectKept) return;
    if (result == 0) {
        projectPath_ = path;
        freshDefaultScene_ = false;
    } else {
        projectPath_.clear();
        freshDefaultScene_ = true;
    }
}

void VelloranApp::saveForExit() {
    appFrameManager().syncFrameLayout();
    if (sceneManager_ != nullptr) savePrefs(*sceneManager_);
    shuttingDown_ = true;
}

void VelloranApp::stopPlayback() {
    if (TimelinePlaybackService* playback = timelinePlaybackService()) playback->stopPlayback();
}

// ---- File, recent and Window commands ----

void VelloranApp::onFileCommand(int id) {
    stopPlayback();
    if (sceneManager_ == nullptr) return;
    LumiSceneManager& scenes = *sceneManager_;
    switch (id) {
        case 1001:
            if (!confirmClose()) return;
            savePrefs(scenes);
            newProject(scenes, nullptr, true);
            projectPath_.clear();
            checkInNewScene();
            break;
        case 1002:
            if (!confirmClose()) return;
            openProjectFromDialog();
            break;
        case 1006: {
            vlWindow* focused = vlWindow::fromHandle(plat::focusWindow());
            if (focused == nullptr) return;
            vlWindow* host = focused->hostWindow();
            if (std::find(windows_.begin(), windows_.end(), host) == windows_.end()) return;
            unregisterWindow(host);
            delete host;
            break;
        }
        case 1007:
            saveProject();
            break;
        case 1008:
            saveUnderName(true);
            break;
        case 1009: {
            vlWindow* active = activeWindow();
            const bool listed =
                active != nullptr && active != appFrameManager().frameWindow() &&
                std::find(windows_.begin(), windows_.end(), active) != windows_.end();
            // Only a window that shows a rendering can save one.
            auto* saver = listed ? dynamic_cast<RenderPictureSaver*>(active) : nullptr;
            if (saver == nullptr) {
                alertMessage(kNoRenderWindow);
                break;
            }
            // The picture file types of the save dialog, in the order it offers them.
            static constexpr int kPictureTypes[] = {10, 7, 8, 11, 9, 13};
            if (saver->savePicture(6, kPictureTypes) != 0) alertMessage(kSavePictureFailed);
            break;
        }
        case 1010:
            if (alertDialog(nullptr, kRevertQuestion, "Yes", "No", nullptr, 0, "") != 1) return;
            if (projectPath_.empty() || projectPath_.front() != '/') return;
            {
                const std::string path = projectPath_;
                bool opened = false;
                const int status = newProject(scenes, path.c_str(), true, false, &opened);
                applyProjectPathAfterOpen(path,
                                          status == kProjectKept ? status : (opened ? 0 : -1));
            }
            break;
        case 1012:
            collectFilesCommand();
            break;
        case 1016:
            showPreferencesDialog();
            break;
        case 1018:
            if (!confirmClose()) return;
            saveForExit();
            endModalLoop();
            break;
        default:
            break;
    }
}

void VelloranApp::openRecent(int id) {
    stopPlayback();
    if (sceneManager_ == nullptr) return;
    ProjectPrefs& prefs = projectPrefs();
    const int index = id - 201;
    const int count = static_cast<int>(prefs.recentProjects.size());
    if (index == count) {
        prefs.recentProjects.clear();
        savePrefs(*sceneManager_);
        return;
    }
    if (index < 0 || index > count) return;
    const std::string path = prefs.recentProjects[static_cast<size_t>(index)];
    if (!confirmClose()) return;
    savePrefs(*sceneManager_);
    std::FILE* probe =
        plat::checkRegularFile(path.c_str()) == 0 ? std::fopen(path.c_str(), "rb") : nullptr;
    if (probe == nullptr) {
        char text[1200];
        std::snprintf(text, sizeof text, kUnableToOpenRecent, path.c_str());
        alertMessage(text);
        auto& list = prefs.recentProjects;
        list.erase(list.begin() + index);
        return;
    }
    std::fclose(probe);
    bool opened = false;
    const int status = newProject(*sceneManager_, path.c_str(), true, false, &opened);
    // A file that could not be read leaves the default scene, which must not be saved over it.
    applyProjectPathAfterOpen(path, status == kProjectKept ? status : (opened ? 0 : -1));
}

void VelloranApp::collectFilesCommand() {
    if (sceneManager_ == nullptr) return;
    // A project never saved is told to be saved first: the copies are named relative to its file.
    collectFiles(*sceneManager_, projectPath_, [](std::string& folder) {
        static constexpr int kAllFiles[] = {34};
        const size_t slash = folder.find_last_of('/');
        if (slash != std::string::npos)
            setFileDialogFolder(folder.substr(0, std::max<size_t>(slash, 1)));
        vlFileChoice chosen;
        int type = 0;
        int index = 0;
        if (!chosen.chooseSaveFile(1, kAllFiles, "Collect Files Into A Folder",
                                   folder.substr(slash + 1).c_str(), &type, &index))
            return false;
        folder = chosen.path();
        return true;
    });
}

void VelloranApp::onWindowCommand(int id) {
    if (id == 5001) {
        showAbout();
        return;
    }
    if (id == 5002) {
        showHelp();
        return;
    }
    stopPlayback();
    if (id == 5004) {
        if (vlWindow* frame = appFrameManager().frameWindow()) {
            frame->takeFocus(frame);
            if (frame->drawingHandle() != nullptr) plat::raiseWindow(frame->drawingHandle());
        }
        return;
    }
    const int k = id - 5005;
    if (k >= 0 && k < static_cast<int>(windows_.size())) {
        vlWindow* window = windows_[static_cast<size_t>(k)];
        if (window->drawingHandle() != nullptr) plat::setFocus(window->drawingHandle());
        window->takeFocus(window);
    }
}

// ---- document windows ----

void VelloranApp::registerWindow(vlWindow* window) {
    if (window == nullptr) return;
    // Listed twice, a window would be deleted twice at the end.
    if (std::find(windows_.begin(), windows_.end(), window) != windows_.end()) return;
    windows_.push_back(window);
    appFrameManager().rebuildWindowMenu();
    publishWindowList();
}

void VelloranApp::unregisterWindow(vlWindow* window) {
    auto found = std::find(windows_.begin(), windows_.end(), window);
    if (found == windows_.end()) return;
    windows_.erase(found);
    windows_.shrink_to_fit();
    appFrameManager().rebuildWindowMenu();
    publishWindowList();
}

void VelloranApp::publishWindowList() {
    setDocumentWindows(windows_);
    std::vector<std::string> titles;
    titles.reserve(windows_.size());
    for (vlWindow* window : windows_)
        titles.emplace_back(window->name());
    appMenuBar().setWindowItems(titles);
}

void VelloranApp::setWindowTitle(vlWindow* window, int menuId, const std::string& title) {
    if (window == nullptr) return;
    plat::Window handle = window->drawingHandle();
    if (handle != nullptr && !plat::isWindow(handle)) return;
    window->setName(title.c_str());
    if (handle != nullptr) plat::setWindowTitle(handle, title);
    appMenuBar().setItemText(menuId, title);
}

void VelloranApp::retitleWindow(vlWindow* window, const std::string& title) {
    auto found = std::find(windows_.begin(), windows_.end(), window);
    if (found != windows_.end())
        setWindowTitle(window, 5005 + static_cast<int>(found - windows_.begin()), title);
    appFrameManager().rebuildWindowMenu();
    publishWindowList();
}

void VelloranApp::renameWindows(const std::string& oldPrefix, const std::string& newTitle) {
    if (newTitle.empty()) return;
    if (vlWindow* frame = appFrameManager().frameWindow()) setWindowTitle(frame, 5004, newTitle);
    if (!oldPrefix.empty()) {
        for (size_t i = 0; i < windows_.size(); ++i) {
            vlWindow* window = windows_[i];
            const std::string name = window->name();
            if (window->drawingHandle() == nullptr ||
                name.compare(0, oldPrefix.size(), oldPrefix) != 0)
                continue;
            setWindowTitle(window, 5005 + static_cast<int>(i),
                           newTitle + name.substr(oldPrefix.size()));
        }
    }
    appFrameManager().rebuildWindowMenu();
    publishWindowList();
}
