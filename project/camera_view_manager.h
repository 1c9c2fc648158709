#pragma once

#include <optional>
#include <string>

#include "project/camera_view_service.h"
#include "scene/camera_state.h"

class Camera;

// A named snapshot of a camera's viewing settings: where it stands and looks, and its lens type.
struct LumiCameraView : CameraPlacement {
    // "tempname" without a name; the settings of the camera when one is given.
    explicit LumiCameraView(const Camera* camera = nullptr, const char* viewName = nullptr);
    void captureFrom(const Camera& camera);

    std::string name;
    std::string lensType;
    double orthoWidth = 0.0;
    double lens = 0.0;  // kept with the view, never put back
};

// The views' camera manager: its current view mirrors the current camera (the current scene's
// first camera) as last recorded, and Delete All puts the camera back there. Main thread only.
class LumiCameraManager : public CameraViewService {
  public:
    static constexpr const char* kCurrentViewName = "##LumiCurrentCameraView##";

    // Records the current camera in the current view; false without a current camera.
    bool refreshCurrentView();
    // Forgets the recorded current view: nothing is put back until the camera is recorded again.
    void resetCurrentView() override;
    // Puts the current camera back at the recorded view; nothing without a record or a camera.
    void restoreCurrentView() override;
    // Points the current camera at the standard view without framing; nothing without a camera.
    void setCameraView(int view) override;

    // The recorded view, or none.
    const LumiCameraView* currentView() const { return current_ ? &*current_ : nullptr; }

  private:
    std::optional<LumiCameraView> current_;
};
