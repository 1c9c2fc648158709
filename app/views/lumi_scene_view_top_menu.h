#pragma once

#include <memory>
#include <string>

#include "toolkit/vl_window.h"

class Camera;
class LumiSceneView;
class vlMenu;

// The strip of three menus over a viewport: the camera menu switches among the nine standard
// cameras, the lens menu sets the camera's lens and the view menu points the camera at a
// standard view or frames the scene. The viewport owns the strip.
class LumiSceneViewTopMenu : public vlWindow {
  public:
    static constexpr int kHeight = 27;
    enum MenuId : int32_t { kCameraMenuId = 1, kLensMenuId = 2, kViewMenuId = 3 };
    enum LensId : int32_t {
        kOrthographic = 10503,
        kFisheye = 10504,
        kWideAngle = 10505,
        kNormal = 10506,
        kPortrait = 10507,
        kTelephoto = 10508,
        kWildlife = 10509,
        kOtherLens = 10510,
    };
    enum ViewId : int32_t {
        kFirstStandardView = 10512,
        kFitAll = 10522,
        kFitSelected = 10523,
        kSaveView = 10524,
        // Saved view n of the camera view list (1 up) is 10525 + n.
        kFirstSavedView = 10526,
    };

    LumiSceneViewTopMenu(const vlRect& bounds, vlWindow* parent, const char* cameraName,
                         LumiSceneView* view);
    ~LumiSceneViewTopMenu() override;
    LumiSceneViewTopMenu(const LumiSceneViewTopMenu&) = delete;
    LumiSceneViewTopMenu& operator=(const LumiSceneViewTopMenu&) = delete;

    std::string className() const override { return "LumiSceneViewTopMenu"; }
    bool onCommand(vlEvent& event) override;
    // The menus keep their places while the strip has room for them all; a narrower strip
    // narrows them alike, so that none runs past its edge.
    void setBounds(const vlRect& rect) override;

    void setCameraName(const char* name) { cameraName_ = name != nullptr ? name : ""; }
    const std::string& cameraName() const { return cameraName_; }
    // Follows the viewport to standard camera 1 to 9: the free cameras (1 to 3) show the lens and
    // view menus, the fixed views hide them; other numbers change neither.
    void syncToStandardCamera(int number);
    bool hasCameraMenu() const { return cameraMenu_ != nullptr; }
    // Titles the lens menu from a camera's lens type: "#35" is a focal length ("35 mm"), a
    // number a preset.
    void setLensLabel(const std::string& lensType);

    vlMenu* cameraMenu() const { return cameraMenu_.get(); }
    vlMenu* lensMenu() const { return lensMenu_.get(); }
    vlMenu* viewMenu() const { return viewMenu_.get(); }

  private:
    Camera* camera() const;
    void fillViewMenu();
    void applyLensPreset(int preset);
    // "Other...": the focal length typed in the lens dialog, one undo level of the camera.
    void askLensLength();
    // "Save View...": the camera's placement kept under a name the user gives; false when nothing
    // was saved.
    bool saveCameraView();

    std::string cameraName_;
    LumiSceneView* view_;
    std::unique_ptr<vlMenu> cameraMenu_;
    std::unique_ptr<vlMenu> lensMenu_;
    std::unique_ptr<vlMenu> viewMenu_;
};
