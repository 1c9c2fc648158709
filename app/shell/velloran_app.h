#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "platform/window/message.h"

class LumiCameraManager;
class LumiFlagUnitManager;
class LumiForcesManager;
class LumiObjectManager;
class LumiSceneManager;
class LumiTextManager;
class LumiTrackManager;
class ObjectScrap;
class vlStringTable;
class vlWindow;
struct StyleManagers;

// An application error that leaves the run, with its code: the guarded run reports it as fatal.
struct AppError {
    int code = 0;
};

// The one application object: it starts the program's managers in a fixed order, runs the user
// interface, answers the File, recent-scene and Window commands itself, routes the others, owns
// the document windows and shuts everything down in a fixed order. Main thread only.
class VelloranApp : public CommandEnabler {
  public:
    explicit VelloranApp(bool standalone);
    ~VelloranApp() override;
    VelloranApp(const VelloranApp&) = delete;
    VelloranApp& operator=(const VelloranApp&) = delete;

    int writeCommands(CommandIO*) override { return 0; }
    NameTable& commandTable() override;
    const char* className() const override { return "VelloranApp"; }

    bool query(int, int) const { return false; }
    int setMode(int value) { return mode_ = value; }
    int mode() const { return mode_; }
    vlWindow* setOwnedObject(vlWindow* object);
    vlWindow* ownedObject() const { return ownedObject_.get(); }
    bool standalone() const { return standalone_; }

    // --- start-up, run, shut-down ---
    // The string catalogue, the built-in content, the preferences, the managers in their order,
    // the clipboard, the movie probe and the splash. interactive false keeps alerts quiet.
    bool startUp(bool interactive, bool unused = true);
    // The run inside a guard: 0 when run answered true, -1 when false, 100 after an error.
    int runGuarded(bool modal);
    // Offers the start-up dialog when no scene is loaded, builds the panels, acts on the choice,
    // loads the swatch libraries and runs the main loop; false after an error.
    bool run(bool modal, vlWindow* window);
    // Shows the text (unless alerts are quiet); with offerSave, then asks to save.
    void alert(const char* text, bool offerSave);
    // Whether the current scene may be discarded: true without history or after Yes (saved) or
    // No; false on Cancel or when the save failed.
    bool confirmClose();
    // Stops playback; with askFirst and a refused close, false; otherwise ends the loop.
    bool quit(bool askFirst);
    // Saves under the project path without asking for a name: 0 when saved.
    int saveProject();
    // The first half of the after-loop work: media, window location, frame window, panels.
    int refreshMedia();
    // The start-up dialog: its choice (13 quit); with act, the choice is carried out here.
    int showStartupDialog(int* value, vlWindow* window, const char* title, int* recentIndex,
                          bool act);
    void runStartupChoice(int choice, int value, int recentIndex, bool modal);
    void showAbout();
    void showHelp();
    // Opens the project the command line names (".vlp" or ".vla", any case); false when refused
    // or not opened.
    bool openCommandLineFile(const std::string& commandLine);
    // The open dialog over projects (File > Open Scene..., the start-up dialog's Open): the
    // project opened becomes the one Save writes to; a file that could not be read leaves the
    // default scene without a file; Cancel changes nothing. Whether a project opened.
    bool openProjectFromDialog();

    // --- commands (routing in app_command_table.cpp) ---
    // One command of the menu bar or a shortcut; false when no row takes the id (the frame's
    // default handling then has it).
    bool dispatchMenuCommand(int id);
    void onFileCommand(int id);
    void openRecent(int id);
    void onEditCommand(int id);
    void onObjectCommand(int id);
    void onPanelCommand(int id);
    void onWindowCommand(int id);
    // Brings the menu states up to date; whether the item of the id is enabled (true for -1 and
    // for ids without a rule).
    bool updateMenus(int id);
    // The timeline panel stops playing.
    void stopPlayback();
    // On once closing or Exit has saved the preferences: the teardown that follows saves them
    // no more.
    bool shuttingDown() const { return shuttingDown_; }
    // Brings the frame layout in step, then saves the preferences once, before anything is torn
    // down.
    void saveForExit();

    // --- document windows ---
    // A window registered twice is listed once, so that it is deleted once.
    void registerWindow(vlWindow* window);
    void unregisterWindow(vlWindow* window);
    void setWindowTitle(vlWindow* window, int menuId, const std::string& title);
    void retitleWindow(vlWindow* window, const std::string& title);
    void renameWindows(const std::string& oldPrefix, const std::string& newTitle);
    void publishWindowList();
    const std::vector<vlWindow*>& windows() const { return windows_; }

    // --- what the application keeps ---
    const std::string& projectPath() const { return projectPath_; }
    void setProjectPath(const std::string& path) { projectPath_ = path; }
    LumiSceneManager* sceneManager() const { return sceneManager_.get(); }
    LumiCameraManager* cameraManager() const { return cameraManager_.get(); }
    LumiTrackManager* trackManager() const { return trackManager_.get(); }
    // The flag simulation's managers, which the Forces panel and the flag objects use.
    LumiFlagUnitManager* flagUnitManager() const;
    LumiForcesManager* forcesManager() const;
    // The program's object clipboard (the start-up unit's).
    ObjectScrap* objectScrap() const;
    vlStringTable* strings() const { return strings_.get(); }
    plat::Window frameHandle() const { return frameHwnd_; }
    plat::Window mdiClient() const { return mdiClientHwnd_; }
    void setFrameWindows(plat::Window frame, plat::Window mdiClient);
    // Makes the main menu bar with its shortcuts and registers it (once).
    void makeMenuBar();
    // Whether the start-up's splash is shown (tests run without it).
    void setSplashShown(bool shown) { splashShown_ = shown; }

    // What runs the main loop on the window (runMainLoop unless set): the screenshot mode draws,
    // waits for the window to settle and ends instead.
    using LoopRunner = std::function<void(vlWindow* window)>;
    void setLoopRunner(LoopRunner runner) { loopRunner_ = std::move(runner); }

    // Each step of the start-up and the shut-down is told here by name, in order (tests).
    using StepObserver = std::function<void(const char* step)>;
    static void setStepObserver(StepObserver observer);

    // The movie layer's answer at the probe: whether movies can be written.
    static bool movieProbeAvailable();
    // Tells a stand-alone program's user that movies cannot be read or written (the probe found
    // no movie libraries).
    void noticeMissingMovieLayer();

  private:
    void step(const char* name) const;
    void splash();
    void applyProjectPathAfterOpen(const std::string& path, int result);
    // Saves under the project path, asking for a name when there is none or always; 0 when saved.
    int saveUnderName(bool askAlways);
    void checkInNewScene();
    void collectFilesCommand();

    std::unique_ptr<vlWindow> ownedObject_;
    int mode_ = 0;
    bool standalone_ = true;
    bool splashShown_ = true;
    bool quiet_ = false;  // alerts show nothing (a start-up that is not interactive)
    std::unique_ptr<LumiSceneManager> sceneManager_;
    std::unique_ptr<LumiCameraManager> cameraManager_;
    class CameraViewService* previousCameraViews_ = nullptr;
    LumiObjectManager* objectManager_ = nullptr;  // the program's, made by the start-up unit
    const StyleManagers* styleManagers_ = nullptr;
    std::unique_ptr<LumiTrackManager> trackManager_;
    LumiTextManager* textManager_ = nullptr;  // the program's, made by the start-up unit
    std::unique_ptr<class AppFrameManagerPart> frameManager_;
    std::unique_ptr<class AppMainMenuBar> menuBar_;
    std::unique_ptr<vlStringTable> strings_;
    plat::Window frameHwnd_ = nullptr;
    plat::Window mdiClientHwnd_ = nullptr;
    std::string projectPath_;
    std::vector<vlWindow*> windows_;  // owned: each is deleted at destruction
    bool freshDefaultScene_ = false;
    bool shuttingDown_ = false;
    LoopRunner loopRunner_;
};

// The application, or none before one is constructed.
VelloranApp* theApp();
void setTheApp(VelloranApp* app);

// The menu states brought up to date (after edits that change what the menus offer).
void refreshAppMenus();

inline constexpr char kQuitMessage[] = "\rWe are unable to continue. Quitting.";
inline constexpr char kSaveQuestion[] = "\rWould you like to save the current scene?";
inline constexpr char kMovieMissingNotice[] =
    "\rQuickTime is not installed on this computer, so some functions will not work.";
inline constexpr char kRunErrorMessage[] =
    "\rThis Velloran product has experienced an error.\rDO NOT save this project over an existing "
    "file. Save to a new file name.";
inline constexpr char kUnableToOpenRecent[] = "\rUnable to open:\r%s";
inline constexpr char kRevertQuestion[] =
    "\rAre you sure you want to revert to the last saved scene?\r\rAny unsaved changes will be "
    "lost.";
inline constexpr char kNoRenderWindow[] =
    "\rA rendering window must be selected to save a picture.";
inline constexpr char kSavePictureFailed[] = "\rError saving picture to file.";
inline constexpr char kExportFailed[] =
    "\rUnable to export this scene. Please check file/folder permissions and try again.";
