#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/panel_registry.h"
#include "toolkit/vl_panel.h"

class Lumi3DPanelUIState;
class LumiMultiSceneView;
class LumiSceneView;
class LumiToolShelf;
class vlButton;
class vlFill;
class vlMenu;

// The 3D Preview panel (panel 1): up to four OpenGL viewports in a multi view, and along the
// bottom the split menu, the grids menu and the Render Test control. It remembers which camera
// each viewport shows in each split layout and keeps the scene renderer's draft settings (drawing
// quality, background, floor and overlay grids) in step with its controls.
// The 3D Preview is panel 1 of the project's panel registry while it exists: the commands that
// change the scene refresh it through there.
class Lumi3DPanel : public vlPanelChild, public ProjectPanel {
  public:
    enum CommandId : int32_t {
        kToolShelfId = 1,
        kSplitMenuId = 3,
        kGridsMenuId = 4,
        kRenderTestId = 6,
        kMultiViewId = 7,
        kClearBackgroundId = 16,
    };
    static constexpr int kViewportCount = 4;
    static constexpr int32_t kFirstViewportId = 8;
    // Positions of the grids menu's items (2 is the separator).
    enum GridPosition : int {
        kFloor = 0,
        kAlphaCheckers = 1,
        kActionSafe = 3,
        kTitleSafe = 4,
        kLowerThird = 5,
        kUpperThird = 6,
        k12FieldGrid = 7,
        k4x3Inside16x9 = 8,
    };

    Lumi3DPanel(const vlRect& bounds, vlWindow* parent);
    ~Lumi3DPanel() override;
    Lumi3DPanel(const Lumi3DPanel&) = delete;
    Lumi3DPanel& operator=(const Lumi3DPanel&) = delete;

    std::string className() const override { return "Lumi3DPanel"; }
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    void reload(int32_t) override { refreshScene(); }
    // ProjectPanel: refresh shows the scene afresh, update is update(argument).
    void run(PanelStep step, int argument) override;
    bool isHidden() const override { return vlPanelChild::isHidden(); }
    void onTabActivated(int32_t) override {}
    // A redraw of the panel draws its views anew (undo, Clear Selection), shown or not.
    void refresh() override;
    void requestRedraw() override;

    // A new or reloaded scene.
    void refreshScene();
    // 0 full update, 1 redraw, 2 new motion-path data.
    void update(int kind);
    void resetUIState(Lumi3DPanelUIState& state);
    void saveUIState(Lumi3DPanelUIState& state);
    void applyUIState(Lumi3DPanelUIState& state);
    // Pushes the record's draft settings into the scene renderer.
    static void applyUIStateToRenderer(const Lumi3DPanelUIState& state);

    // The first viewport that shows the main camera, or null.
    LumiSceneView* mainView() const;
    LumiSceneView* viewport(int k) const;  // 1 to 4, or null
    LumiMultiSceneView* multiView() const { return multiView_; }
    LumiToolShelf* toolShelf() const { return toolShelf_.get(); }
    // True when the shelf's background chooser holds an image.
    bool hasBackgroundImage() const override;
    bool viewBackgroundColor(float out[4]) const override;
    vlMenu* splitMenu() const { return splitMenu_.get(); }
    vlMenu* gridsMenu() const { return gridsMenu_.get(); }
    vlMenu* renderTestMenu() const { return renderTestMenu_.get(); }
    vlButton* renderTestButton() const { return renderTestButton_.get(); }

    // Applies near and far clipping to the main and user cameras of the current scene: a
    // distance of 0 or less takes its default (0.1, 30000) and near never passes far.
    static void setPreviewClipRange(double nearDistance, double farDistance);
    int splitLayout() const;
    // Runs the split command exactly as the split menu does.
    void setSplitLayout(int layout);
    double horizSplit() const;
    double vertSplit() const;
    void setHorizSplit(double fraction);
    void setVertSplit(double fraction);
    const std::string& viewportCameraName(int k) const;
    // Switches viewport k when the current layout shows it, or with force in any layout 1 to 4;
    // the remembered camera names stay.
    void setViewportCamera(int k, const char* name, bool force);
    void mainViewBackgroundColor(float out[4]) const;
    void clearBusy();
    void newScene();
    void updateRenderTestControl();
    // The remembered camera of each layout's viewports (layout 1 to 4, viewport 1 to 4); null
    // for a viewport the layout does not show.
    const std::string* rememberedCamera(int layout, int k) const;

    // Every viewport's light dragger aims the scene's light of that index (0 when out of range).
    void setAimedLight(int index);

    // The viewport Render Test renders: viewport 1 in layout 1, else the one chosen in the
    // Render Test menu.
    LumiSceneView* renderTestViewport() const;

    static int standardCameraNumber(const char* name);
    static const char* cameraDisplayName(int number);

  private:
    std::string* rememberedSlot(int layout, int k);
    void rememberCameras();
    void switchToRemembered(int layout);
    void switchLayout(int layout);
    void applyGrids();
    void layoutControls();
    void renderTest();
    void buildToolShelf();
    // The shelf's shading switch and background chooser into the scene renderer.
    void applyToolbarSettings();

    std::unique_ptr<LumiToolShelf> toolShelf_;
    std::unique_ptr<vlFill> separator_;
    LumiMultiSceneView* multiView_ = nullptr;
    std::vector<LumiSceneView*> views_;
    std::unique_ptr<vlMenu> splitMenu_;
    std::unique_ptr<vlMenu> gridsMenu_;
    std::unique_ptr<vlButton> renderTestButton_;
    std::unique_ptr<vlMenu> renderTestMenu_;
    std::string oneCamera_;
    std::string twoVertCamera1_;
    std::string twoVertCamera2_;
    std::string twoHorizCamera1_;
    std::string twoHorizCamera2_;
    std::string fourCamera1_;
    std::string fourCamera2_;
    std::string fourCamera3_;
    std::string fourCamera4_;
    int editedLight_ = -1;  // the Light Editor's light index, -1 before it told one
};

// The 3D Preview panel for the frame manager's registry of panel makers, and the hooks through
// which the frame manager keeps its saved state. A hook given another panel or record does
// nothing (a wiring slip, reported on the error stream).
vlPanelChild* makePreviewPanel(const vlRect& bounds, vlWindow* parent);
std::unique_ptr<vlUIState> makePreviewPanelUIState();
void savePreviewPanelUIState(vlPanelChild& panel, vlUIState& state);
void applyPreviewPanelUIState(vlPanelChild& panel, vlUIState& state);
void resetPreviewPanelUIState(vlPanelChild& panel, vlUIState& state);
void refreshPreviewPanel(vlPanelChild& panel);
