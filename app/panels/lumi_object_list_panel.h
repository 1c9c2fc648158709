#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/anim_panels/parent_menu_source.h"
#include "app/panels/lumi_object_list_view_sets.h"
#include "core/name_handle.h"
#include "project/panel_registry.h"
#include "toolkit/vl_panel.h"

class AnimTrack;
class LumiLayerList;
class LumiSceneView;
class LumiToolShelf;
class LumiTrackManager;
class SceneMember;
class SceneX;
class vlCaption;
class vlFill;
class vlMenu;
class vlPictureButton;

// The Object List panel: every animation track of the scene as a tree of layer rows, a small
// preview of the scene's objects above them and eight view-set buttons that store and recall
// the rows' visibility and lock states.
class LumiObjectListPanel : public vlPanelChild, public ProjectPanel {
  public:
    static constexpr int32_t kPreviewId = 2;
    static constexpr int32_t kLayerListId = 3;
    static constexpr int32_t kFirstViewSetId = 5;
    static constexpr int kSplitterBand = 6;
    static constexpr int kPreviewTop = 41;
    // The cursor over the splitter band: up and down arrows.
    static constexpr int kSplitterCursor = 364;
    static constexpr char kPreviewCamera[] = "|ObjectPreviewCam";
    static constexpr char kEmptySetTooltip[] =
        "Click to store the current view and\rlock state for the Object List.";

    // manager: the track manager whose rows the panel lists (the program's when none).
    LumiObjectListPanel(const vlRect& bounds, vlWindow* parent,
                        LumiTrackManager* manager = nullptr);
    ~LumiObjectListPanel() override;
    std::string className() const override { return "LumiObjectListPanel"; }

    // vlPanelChild
    void reload(int32_t arg) override { refresh(arg); }
    // Brought forward (mode 0) or the selection refreshed (mode 3, which refits the preview after
    // an edit): the rows brought up to date, the preview drawn only when what it shows changed
    // meanwhile, otherwise it shows the picture it kept.
    void onTabActivated(int32_t mode) override;
    // ProjectPanel
    void run(PanelStep step, int argument) override;
    bool layerRowMembers(std::vector<SceneMember*>& members) const override;

    LumiLayerList* layerList() const { return layerList_.get(); }
    LumiSceneView* preview() const { return preview_.get(); }
    LumiToolShelf* toolShelf() const { return toolShelf_.get(); }
    int previewHeight() const { return previewHeight_; }

    // Every row made afresh from the tracks: one head row per track with its members below.
    void rebuildLayers(bool syncSceneOrder);
    // Every track named "<node>" + "_AnimTrack" with its node's name unique in the scene, and an
    // object track without a node given a new null of its name; with undo, one undo level first
    // when anything is to change, and nothing while there are steps to redo. The count of tracks
    // repaired.
    int repairTrackNames(bool withUndo);
    // A redraw of the panel draws its preview anew (undo, Clear Selection), shown or not.
    void refresh() override;
    void requestRedraw() override;
    // Mode 1 only redraws the preview; 2 rebuilds the rows first; 3 also refits the preview.
    void refresh(int mode);
    // The scene moved in time: the preview draws the frame.
    void showFrame();
    void resetForProject();
    // Refits the preview: with force always, otherwise only while its Auto-Fit is on.
    void setPreviewOption(bool force);
    // A new undo level records the preview's camera: the level's number, counted from 1.
    uint64_t notePreviewLevel();
    // A level gave the preview's camera back: it stands as framed.
    void previewCameraGivenBack();
    void attachScene(SceneX* scene);
    bool hasLayerFor(const SceneMember* member) const;
    bool isLayerVisible(const SceneMember* member) const;
    // The Animation Controls' parenting menu: "No Parent" (1), "Camera" (2), then the objects of
    // every object track but the excluded one, ids from 3, then "External Tracker <n>" (32000 + n)
    // for each external tracker.
    void fillParentMenu(vlMenu& menu, const AnimTrack* excludedTrack);
    // The external trackers, ascending: the numbers of the "|ExtTracker<n>" parents the scene's
    // segments name. Nothing else in the program lists them.
    std::vector<int32_t> externalTrackers();
    void groupSelected();
    void ungroupSelected(bool withUndo);

    // --- view sets ---
    int viewSetCount() const { return static_cast<int>(viewSets_.size()); }
    const LumiViewSet* viewSet(int i) const;
    bool isViewSetFilled(int i) const;
    // asking: the name is asked for (cancel or empty leaves everything).
    void storeViewSet(int i, bool asking);
    void applyViewSet(int i);
    void clearViewSet(int i, bool asking);
    void updateViewSetButtons();
    bool viewSetButtonOn(int i) const;
    std::string viewSetTooltip(int i) const;
    // The name prompt; tests answer it (none: the toolkit's prompt).
    static void setNamePrompt(std::function<bool(const std::string& proposed, std::string& out)> p);

    // --- saved state ---
    void saveUIState(LumiObjectListPanelUIState& record) const;
    void restoreUIState(const LumiObjectListPanelUIState& record);
    static void forgetProjectState(LumiObjectListPanelUIState& record);

    bool onCommand(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    void onIdle() override;
    void layout();

  private:
    SceneX* scene() const;
    // The track manager, taken from the scene manager once it has one.
    LumiTrackManager* tracks();
    void buildControls();
    void layerListReport(int value);
    void fillObjectParents(vlMenu& menu, const AnimTrack* excludedTrack);
    void syncSceneOrderToLayers();
    // The preview's background colour is the 3D Preview's.
    void takePreviewBackground();
    // The rows and the preview's settings brought up to date; true when what the preview shows
    // changed since it was last brought up to date (rows rebuilt, members, selection, fit).
    bool updateRows(int mode);
    // The preview given the objects it draws, the scene's objects but its nulls; fitted on them
    // when asked and they changed. Whether they changed.
    bool takeDrawnObjects(SceneX* s, bool fitWhenChanged);
    // Refits the preview under Auto-Fit when an edit was made since it was last framed.
    void refitAfterEdit();
    void previewFitted();
    // Whether the newest level to undo was recorded after the preview was last framed: an edit
    // the preview has not been refitted after.
    bool editedSinceFit() const;

    LumiTrackManager* manager_;
    bool layersChanged_ = false;
    bool rebuildPending_ = false;
    // Rows made afresh since the preview was last brought up to date.
    bool rowsRebuilt_ = false;
    bool draggingSplitter_ = false;
    int grabOffset_ = 0;
    int previewHeight_ = LumiObjectListPanelUIState::kDefaultPreviewHeight;
    std::vector<std::unique_ptr<LumiViewSet>> viewSets_;
    std::vector<NameHandle> drawnObjects_;
    // The levels that recorded the preview's camera, and their count when it was last framed.
    uint64_t levelsRecorded_ = 0;
    uint64_t fittedLevel_ = 0;
    bool freshScene_ = true;
    // The serials of the selected members as the preview was last brought up to date.
    std::vector<uint64_t> drawnSelection_;
    std::unique_ptr<LumiToolShelf> toolShelf_;
    std::unique_ptr<LumiSceneView> preview_;
    std::unique_ptr<vlCaption> viewSetsCaption_;
    std::vector<std::unique_ptr<vlPictureButton>> viewSetButtons_;
    std::array<bool, kViewSetCount> buttonOn_{};
    std::array<std::string, kViewSetCount> buttonTooltip_;
    std::unique_ptr<vlFill> separator_;
    std::unique_ptr<LumiLayerList> layerList_;
};

// The Animation Controls' Parenting menus filled by the Object List panel of the program (the
// registered panel 15); nothing to fill from while there is none.
class ObjectListParentMenus : public ParentMenuSource {
  public:
    bool fillParentMenu(vlMenu& menu, const AnimTrack* excludedTrack) override;
};
