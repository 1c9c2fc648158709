#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "project/camera_view_service.h"
#include "scene/camera_state.h"

class Camera;

// A named snapshot of a camera's viewing settings: where it stands and looks, and its lens type.
// Projects keep each as a "LumiCameraView" block.
class LumiCameraView : public CommandEnabler, public CameraPlacement {
  public:
    // "tempname" without a name; the settings of the camera when one is given.
    explicit LumiCameraView(const Camera* camera = nullptr, const char* viewName = nullptr);
    void captureFrom(const Camera& camera);
    // Refills the view from the current camera; false without one.
    bool captureFromCurrentCamera();

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiCameraView"; }

    std::string name;
    std::string lensType;  // at most 12 characters
    double orthoWidth = 0.0;
    double lens = 0.0;  // kept with the view, never written or put back

  private:
    void registerViewCommands();
};

// The views' camera manager: an ordered list of views whose first entry,
// "##LumiCurrentCameraView##", mirrors the current camera (the current scene's first camera) as
// last recorded; the entries after it are views saved by name. Main thread only.
class LumiCameraManager : public CameraViewService {
  public:
    static constexpr const char* kCurrentViewName = "##LumiCurrentCameraView##";
    // The view menu's first saved-view id (10525 + list position) and its other ids.
    static constexpr int kFitAllId = 10522;
    static constexpr int kFitSelectedId = 10523;
    static constexpr int kSaveViewId = 10524;
    static constexpr int kSavedViewBaseId = 10525;

    LumiCameraManager();
    ~LumiCameraManager() override;
    LumiCameraManager(const LumiCameraManager&) = delete;
    LumiCameraManager& operator=(const LumiCameraManager&) = delete;

    // Records the current camera in the current view (made as entry 0 when the list is empty);
    // false without a current camera.
    bool refreshCurrentView();
    // Forgets every view: nothing is put back until the camera is recorded again.
    void resetCurrentView() override;
    // Puts the current camera back at the recorded current view; nothing without one, nor for a
    // camera a track places (it stands where the frame shown puts it).
    void restoreCurrentView() override;
    // Points the current camera at the standard view of the view menu index (0-10), as below.
    void setCameraView(int view) override;
    // The view menu's index: 0-10 a standard view (Front, Back, Right, Left, Top, High Right, Low
    // Right, High Left, Low Left, -, Bottom); 11 up the list position index - 11 when that is a
    // saved view (1 up). With checkpoint, an undo level of the camera first; with frame, a
    // standard view is framed on the scene as it is placed (setCameraStandardView).
    void setCameraViewIndex(int index, bool checkpoint, Camera* camera = nullptr,
                            bool frame = false);

    LumiCameraView* addCameraView(const char* name, const Camera* camera = nullptr);
    // Takes a view read from a file (appended at the end).
    void adoptView(std::unique_ptr<LumiCameraView> view);
    LumiCameraView* findCameraView(const char* name) const;
    void removeCameraView(const char* name);
    void applyCameraView(const LumiCameraView& view, bool checkpoint, Camera* camera = nullptr);
    // Presets 0-6; other numbers do nothing.
    void setLensPreset(int preset, bool checkpoint, Camera* camera = nullptr);
    void setLensLength(int millimetres, bool checkpoint, Camera* camera = nullptr);
    void reapplyLensType();
    // The current camera back to lens preset 3, then every view deleted.
    void clearViews();

    int count() const { return static_cast<int>(views_.size()); }
    LumiCameraView* view(int i) const { return views_[static_cast<size_t>(i)].get(); }
    // The recorded current view, or none.
    const LumiCameraView* currentView() const;
    // The recorded current view put back as a copy of the one given; none forgets it.
    void putBackCurrentView(const LumiCameraView* view);

    // One item of the view menu: its id and text (an empty text is a separator).
    struct MenuItem {
        int id = 0;
        std::string text;
    };
    // The view menu's items: the ten standard views, with saved views (and more than one view)
    // a separator and the saved views, then a separator and Fit All (with saved views also Fit
    // Selected and Save View...). texts gives the catalogue's text of a string index.
    std::vector<MenuItem> viewMenuItems(bool withSavedViews, std::string (*texts)(int index)) const;

  private:
    std::vector<std::unique_ptr<LumiCameraView>> views_;
};

// The current scene's first camera, or none.
Camera* currentCamera();
// The lens length of the camera, or of the current camera.
double cameraLens(const Camera* camera);
// Keeps the built-in cameras in step with a window of width x height: "dflt_cam" takes the
// aspect (nothing for a height of 0), "lighting_cam" goes to its standard view and lens.
void setNamedCameraAspects(int width, int height);
// The standard view code of a view menu index 0-10; -1 outside.
int standardViewCode(int index);
// Reads and writes the manager's views in project files (registered by the start-up unit with
// the program's manager), and has every undo level of the current scene give back the recorded
// current view it found: a project saves that view, and a click records it without a level.
void registerCameraViewBlocks(LumiCameraManager* manager);
