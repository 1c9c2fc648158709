#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "project/version_signature.h"
#include "scene/camera_state.h"
#include "timeline/timeline_services.h"

class Camera;
class CommandIO;
class ImageCache;
class ImageThumbnail;
class LumiSceneRenderer;
class LumiTextManager;
class LumiTrackManager;
class SceneMember;
class SceneX;

// The name of the scene that holds the members of light swatches.
inline constexpr char kLightBinSceneName[] = "##Lumenbright Light Bin Scene##";

// The settings of the project kept outside its scenes, apart so that they can be kept and put
// back whole (a project set aside while another one is read).
struct LumiProjectSettings {
    // Viewer modes and tools as stored in viewerMode and viewerTool.
    enum ViewerMode { kCameraMode = 0, kObjectMode = 1, kLightMode = 3 };

    bool windowRectLoaded = false;
    bool offscreenChecked = false;
    bool loadingPrefs = false;
    bool writingPrefs = false;  // the writer's preference mode, set only while "Prefs" is saved
    bool motionPathQuestionAsked = false;
    bool projectIsOlder = false;
    // Image relinking: the user declined to locate missing images (it stops asking), and
    // resolving is suppressed altogether.
    uint8_t imagesDeclined = 0;
    uint8_t imageResolvingSuppressed = 0;
    CameraState userCameraState;
    CameraState animatedCameraState;
    bool cameraAnimationOn = false;
    // When set, camera gestures in the views are not written into camera poses.
    bool cameraAnimationLock = false;
    bool animatedCameraStateValid = false;
    int viewerMode = kCameraMode;
    int viewerTool = 4;
    bool objectAxisMode = false;
    bool multiThreadedRendering = true;
    VersionSignature fileVersion;
    bool fileIsLegacy = false;
    std::string legacySignature;
    bool animationWindowIsAdvanced = false;
    int outerWindowRect[4] = {0, 0, 0, 0};
    int fragDialogPos[2] = {0, 0};
    int innerWindowMaximized = 0;
    std::string textVariableFile;
    int textVariableBatchNumber = 1;
    std::vector<std::vector<std::string>> textVariableRows;
    // The render-to-file path of the Output panel, emptied by newProject.
    std::string renderFilePath;
};

// The current project: its scene, the light-bin scene, the image cache, the scene renderer with
// the render settings, and the settings kept outside the scene. It is the root object of project
// and "Prefs" files: its keyword table and writer make up their format. Main thread only.
class LumiSceneManager : public CommandEnabler,
                         public SceneOfflineSwitch,
                         public LumiProjectSettings {
  public:
    LumiSceneManager();
    ~LumiSceneManager() override;
    LumiSceneManager(const LumiSceneManager&) = delete;
    LumiSceneManager& operator=(const LumiSceneManager&) = delete;

    // The project writer: project mode unless writingPrefs is set (Part of savePrefs).
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiSceneManager"; }

    SceneX* scene() const { return scene_.get(); }
    SceneX* lightBinScene() const { return lightBinScene_.get(); }
    // Replaces the scenes (the manager takes them); a null scene deletes the old one.
    void setScene(SceneX* scene);
    void setLightBinScene(SceneX* scene);
    // Releases both scenes, the light-bin scene first, after emptying the undo history.
    void deleteScenes();
    // Both scenes handed over as they are, neither the swatch bins nor the undo history told, and
    // handed back: a project set aside while another one is read. putScenes wants none held.
    struct Scenes {
        std::unique_ptr<SceneX> scene;
        std::unique_ptr<SceneX> lightBin;
    };
    Scenes takeScenes();
    void putScenes(Scenes scenes);
    // The one cache every picture of the program is loaded into (none before start-up makes
    // it): emptying it as a project closes lets the next project load its own.
    ImageCache* imageCache() const;
    LumiSceneRenderer& sceneRenderer() const { return *sceneRenderer_; }
    // The application's track manager (not owned), or none: the simulation switch and the
    // animation-window line of project files, and the activation's timeline work, need it.
    LumiTrackManager* trackManager() const { return trackManager_; }
    void setTrackManager(LumiTrackManager* tracks) { trackManager_ = tracks; }
    // The application's text manager (not owned), or none: the text dialog's placement and last
    // font travel in project files with it.
    LumiTextManager* textManager() const { return textManager_; }
    void setTextManager(LumiTextManager* texts) { textManager_ = texts; }

    // Camera 0 of the scene, or none.
    Camera* mainCamera() const;
    // The scene's "defaultBGImageMap", or none.
    SceneMember* backgroundImageMap() const;
    // Creates missing scenes, default members and the eight internal cameras.
    void fixUpProjectScene();
    // Points the renderer's background at "defaultBGImageMap" when the scene has it.
    void linkBackgroundMedia();
    // The path of the background map's picture, or none.
    const char* backgroundImageFile() const;
    // That picture's thumbnail, or none.
    ImageThumbnail* backgroundThumbnail() const;
    // With a path: "defaultBGImageMap" (made when missing) shows the picture, always written,
    // holding its first and last frames without looping, from the start of the scene unless
    // keepStartTime; the thumbnail, when given, is copied to the picture; the renderer's
    // background points at the map. Without one the renderer's background is cleared and the map
    // is no longer always written (it stays). Nothing without a scene.
    void setBackgroundMedia(const char* path, const ImageThumbnail* thumbnail, bool keepStartTime);
    // Purges the members no object or track uses and lets the program's image cache drop the
    // media of every image file and material left unmarked, so that a long session does not
    // keep pictures nothing shows.
    void cacheSceneMedia();

    // Whole-scene object operations (lumi_scene_manager_objects.cpp), through the registered
    // object commands.
    // True when an object of the scene has an outline the vector views can edit.
    bool anyEditableObject() const;
    // Empties the selection, then selects every object with an editable outline.
    void selectEditableObjects();
    // The Object Controls panel's Delete All once the user agreed: every shown, unlocked object
    // that is not top-level goes with its tracks (one undo level), the current view's camera goes
    // back to its view, the caches are forgotten, the swatch panels update, the lights take their
    // default settings and the Light Editor starts afresh.
    void deleteAllObjects();

    void enterCameraAnimation(Camera& camera);
    void leaveCameraAnimation(Camera& camera);
    void storeAnimatedCamera(Camera& camera);
    void applyAnimatedCamera(Camera& camera);
    // The same two records as the track manager uses them. storeCameraState keeps the camera as
    // the first record (userCameraState); when the second (animatedCameraState) was kept before
    // the camera takes it, else the second counts as kept from now on. holdCameraState keeps the
    // camera in the held record (the second) and restoreCameraState applies that record back.
    void storeCameraState(Camera& camera);
    void holdCameraState(Camera& camera);
    void restoreCameraState(Camera& camera);
    // A camera animation still showing when the program closes leaves the user's own view to
    // be put back: while pending, restorePendingCamera keeps the camera's (animated) state and
    // gives it the kept user state, then clears the flag.
    void setPendingCameraRestore(bool on) { pendingCameraRestore_ = on; }
    bool pendingCameraRestore() const { return pendingCameraRestore_; }
    void restorePendingCamera(Camera& camera);

    // The reader of the Version keyword's value (also used by tests): parses, sets the older and
    // legacy flags and reports a newer major version of this product once per line.
    void readVersion(const std::string& signature);
    // Takes the program's own signature into the file-version fields.
    void resetFileVersion();

    int textVariableRowCount() const { return static_cast<int>(textVariableRows.size()); }
    // Replaces the rows with those of the file at textVariableFile (none when it cannot be read).
    void loadTextSubstitutionFile();
    // The row of the index, or of the current batch for a negative index (textRow rules).
    const std::vector<std::string>& textRowAt(int index) const;

    // Above 0 while a scene operation is under way: object deletion then does nothing.
    int busyCount = 0;

    // On while a frame is rendered to a file or an animation preset is applied: the views then
    // show the offline frame.
    bool offline() const override { return offline_; }
    void setOffline(bool on) override { offline_ = on; }

  private:
    void registerManagerCommands();
    // Empties the swatch bins before a scene of the running manager goes.
    void releaseSwatchRecords();

    std::unique_ptr<SceneX> scene_;
    std::unique_ptr<SceneX> lightBinScene_;
    std::unique_ptr<LumiSceneRenderer> sceneRenderer_;
    LumiTrackManager* trackManager_ = nullptr;
    LumiTextManager* textManager_ = nullptr;
    bool offline_ = false;
    bool pendingCameraRestore_ = false;
};

// The application's scene manager once started, or none.
LumiSceneManager* sceneManager();
void setSceneManager(LumiSceneManager* manager);
// Lets the views ask whether the application's scene manager is offline (not offline without
// one) and the track manager put it offline while it applies an animation preset.
void installSceneManagerOfflineState();
