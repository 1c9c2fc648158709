#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/name_handle.h"
#include "project/panel_registry.h"
#include "scene/node_transform.h"
#include "toolkit/vl_panel.h"

class LumiMultiSceneView;
class LumiObjectEditorPanelUIState;
class LumiSceneViewProfile;
class LumiSceneViewVector;
class LumiToolShelf;
class Object;
class SceneX;
class ToolShelfVectorTools;

// The Object Drawing panel (panel 14): the tool shelf of drawing and view tools along the top and,
// below it, the large drawing canvas where the front faces of vector objects and the profiles of
// lathe objects are drawn, with the small edge view of the bevels as an inset over the canvas's
// lower right part. The panel handles no commands of its own: it builds and lays out its parts,
// attaches them to the scene, passes refreshes and its shelf's notices on and keeps its settings
// in its saved state.
class LumiObjectEditorPanel : public vlPanelChild, public ProjectPanel {
  public:
    enum CommandId : int32_t {
        kToolShelfId = 1,
        kCanvasId = 2,
        kEdgeViewId = 3,
        kMultiViewId = 4,
    };
    static constexpr char kCanvasCamera[] = "|VectorCanvasCam";
    static constexpr char kEdgeCamera[] = "|VectorEdgeCam";
    static constexpr int kShelfTop = 5;
    static constexpr int kShelfBottom = 72;
    static constexpr int kViewsTop = 77;

    LumiObjectEditorPanel(const vlRect& bounds, vlWindow* parent);
    ~LumiObjectEditorPanel() override;
    LumiObjectEditorPanel(const LumiObjectEditorPanel&) = delete;
    LumiObjectEditorPanel& operator=(const LumiObjectEditorPanel&) = delete;

    std::string className() const override { return "LumiObjectEditorPanel"; }
    // The shelf's notice goes on to the multi view, which gives the canvas the keyboard.
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    void reload(int32_t) override { refreshFromScene(); }
    void onTabActivated(int32_t) override {}
    // What the object manager, the project and undo ask of panel 14.
    void run(PanelStep step, int argument) override;
    bool isHidden() const override { return vlPanelChild::isHidden(); }

    // Gives both views the scene, making their cameras in it when missing.
    void attachScene(SceneX* scene);
    void refreshFromScene();
    // 1 redraws only; other modes give the views the panel's members first, 3 also rebuilds the
    // views and the canvas's selection, 4 also the canvas's selected profiles.
    using vlPanelChild::refresh;
    void refresh(int mode);
    void captureUIState(LumiObjectEditorPanelUIState& state);
    void saveUIState(LumiObjectEditorPanelUIState& state);
    void applyUIState(const LumiObjectEditorPanelUIState& state);
    static std::unique_ptr<vlUIState> newUIState();

    // The edge view shows the bevels of the object's extrusion style (the selection's).
    void setEdgeObject(Object* object);
    // After a change of selection: the views rebuild and the canvas frames the new selection.
    void selectionChanged();
    void refreshEdgeView();
    void reloadEdgeProfiles();
    // Applies the canvas's background picture as a map on the selected objects, or explains
    // what is missing.
    void transferBackground();
    // The canvas's background picture's pixel size; 0 x 0 without one.
    void backgroundImageSize(int* width, int* height) const;

    // The extruded objects the views are given: those under another object than the root that
    // are selection owners; with sawChild whether any object sat under another than the root.
    static DynArray<NameHandle> panelMembers(SceneX* scene, bool* sawChild);

    LumiToolShelf* toolShelf() const { return toolShelf_.get(); }
    LumiMultiSceneView* multiView() const { return multiView_.get(); }
    LumiSceneViewVector* canvas() const { return canvas_.get(); }
    LumiSceneViewProfile* edgeView() const { return edgeView_.get(); }

  private:
    void buildToolShelf(int right);
    void layoutParts();

    // Fields in the order they are made; destroyed edge view first (it lives inside the canvas).
    std::unique_ptr<LumiToolShelf> toolShelf_;
    std::unique_ptr<ToolShelfVectorTools> shelfTools_;
    std::unique_ptr<LumiMultiSceneView> multiView_;
    std::unique_ptr<LumiSceneViewVector> canvas_;
    std::unique_ptr<LumiSceneViewProfile> edgeView_;
    // The picture's placement as the saved state gave it: saved again while the canvas still
    // has it, so that its numbers come back as they were read rather than through a matrix.
    NodeTransform appliedTransform_{"trs", "xyz"};
    Matrix4 appliedPlacement_ = Matrix4::identity();
};

// The Object Drawing panel for the frame manager's registry of panel makers, and the hooks through
// which the frame manager keeps its saved state. A hook given another panel or record does
// nothing (a wiring slip, reported on the error stream).
vlPanelChild* makeObjectEditorPanel(const vlRect& bounds, vlWindow* parent);
std::unique_ptr<vlUIState> makeObjectEditorPanelUIState();
void saveObjectEditorPanelUIState(vlPanelChild& panel, vlUIState& state);
void applyObjectEditorPanelUIState(vlPanelChild& panel, vlUIState& state);
void resetObjectEditorPanelUIState(vlPanelChild& panel, vlUIState& state);
void refreshObjectEditorPanel(vlPanelChild& panel);
// Transfer Background of the tool shelf, run in the Object Drawing panel that is open.
void transferObjectEditorBackground();
