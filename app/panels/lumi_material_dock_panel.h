#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/panels/material_dock_mapping.h"
#include "app/vector/lumi_profile_viewer.h"
#include "project/panel_registry.h"
#include "toolkit/vl_panel.h"

class LumiStyle;
class LumiSwatchControl;
class Object;
class PartMaterialStack;
class vlCapEd;
class vlCaption;
class vlDivider;
class vlFill;
class vlMenu;
class vlPictureButton;
class vlPictureFrame;
class vlPoint;
class vlTransform;
class vlTwirlyPane;

// Panel 7, "Material Docks": the six material docks of the primary selection as swatches, with
// the mapping of the selected dock in a pane below. What a dock holds lives in the scene (the
// first item of the part's material stack); putting a material into a dock gives it to that part
// of every selected object. Every drop, delete and swap is one undo level.
class LumiPalettePanel : public vlPanelChild, public ProjectPanel {
  public:
    static constexpr int kDockCount = material_dock_mapping::kDockCount;
    // Command ids.
    static constexpr int32_t kMenuId = 1;
    static constexpr int32_t kDeleteButtonId = 3;
    static constexpr int32_t kMappingPaneId = 5;
    static constexpr int32_t kPictureId = 6;
    static constexpr int32_t kMappingMenuId = 7;
    static constexpr int32_t kPlacementId = 8;
    static constexpr int32_t kTilingMenuId = 9;
    static constexpr int32_t kRepeatXId = 10;
    static constexpr int32_t kRepeatYId = 11;
    static constexpr int32_t kFirstDockId = 10801;
    static constexpr int32_t kFirstNumberId = 10807;
    // Items of the Palette Commands menu.
    static constexpr int32_t kSwapItem = 3;
    static constexpr int32_t kDeleteItem = 4;
    static const char* const kSwapMessage;
    static const char* const kSpreadQuestion;

    LumiPalettePanel(const vlRect& bounds, vlWindow* parent);
    ~LumiPalettePanel() override;
    LumiPalettePanel(const LumiPalettePanel&) = delete;
    LumiPalettePanel& operator=(const LumiPalettePanel&) = delete;

    std::string className() const override { return "LumiPalettePanel"; }
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    void reload(int32_t) override { refresh(0); }
    void onTabActivated(int32_t) override { refresh(0); }

    // ProjectPanel: the managers reach the panel by its number.
    void run(PanelStep step, int argument) override;
    bool isHidden() const override { return vlPanelChild::isHidden(); }

    // Panel hooks.
    void resetForProject(int32_t) {}
    using vlPanelChild::refresh;
    // Reads the docks from the primary object again; a dock the material manager changed (a
    // drop) first gives its material to the selection.
    void refresh(int32_t hint);

    // Dock i shows the record (none empties it), which goes to that part of every selected object
    // without an undo level of its own (the caller takes it).
    void showDockMaterial(int dock, LumiStyle* record);
    void applyDockMaterialById(int32_t id) { applyDockMaterial(id - kFirstDockId, false, true); }
    // The Material Editor changed the named material.
    void materialChanged(const char* name);
    // Whether a dock of the primary object holds a material of that name.
    static bool isMaterialDocked(const char* name);
    // The two Palette Commands; each is one undo level when it changes anything.
    void swapDockMaterials();
    void clearSelectedDocks();

    LumiSwatchControl* dockSwatch(int dock) const;
    vlPictureButton* dockNumber(int dock) const;
    vlCaption* dockCaption(int dock) const;
    vlCaption* selectionNameCaption() const { return selectionNameCaption_.get(); }
    vlMenu* commandsMenu() const { return commandsMenu_.get(); }
    vlPictureButton* deleteButton() const { return deleteButton_.get(); }
    vlTwirlyPane* mappingPane() const { return mappingPane_.get(); }
    vlDivider* paneDivider() const { return paneDivider_.get(); }
    vlMenu* mappingMenu() const { return mappingMenu_; }
    vlMenu* tilingMenu() const { return tilingMenu_; }
    vlCapEd* repeatX() const { return repeatX_; }
    vlCapEd* repeatY() const { return repeatY_; }
    vlTransform* placement() const { return placement_; }
    int selectedDock() const { return selectedDock_; }
    // The docks shown now, in order.
    int shownDockCount() const;

  private:
    void buildDocks();
    void buildMappingPane();
    void reloadDocks();
    void syncDockSelection();
    void syncMappingPane();
    void updateSelectionName();
    // Applies what the material manager put into the docks since the last refresh.
    void takeManagerDocks();
    // The material of the record (none: "defaultMtl") to part i of the selection.
    bool applyDockMaterial(int dock, bool undo, bool ask);
    void afterDockChange();
    void runPaletteCommand(int32_t item);
    void commandTail();
    void dockClicked(int dock, bool shift);
    // Whether the point (client coordinates) lies over one of the panel's controls.
    bool overControl(const vlPoint& point) const;

    // The mapping pane (lumi_material_dock_mapping.cpp).
    PartMaterialStack* shownStack(Object* primary) const;
    void fillMappingPane(PartMaterialStack* stack, const char* title, LumiStyle* record);
    void storeMappingPane(PartMaterialStack& stack);
    void applyMappingStyle(int style, bool spread);
    void chooseMapping(int style, bool shift);
    void storeMappingInSelection();

    std::unique_ptr<vlPictureButton> deleteButton_;
    std::unique_ptr<vlCaption> selectionNameCaption_;
    std::unique_ptr<vlMenu> commandsMenu_;
    std::unique_ptr<vlFill> headerLine_;
    std::array<std::unique_ptr<LumiSwatchControl>, kDockCount> dockSwatches_;
    std::array<std::unique_ptr<vlCaption>, kDockCount> dockCaptions_;
    std::array<std::unique_ptr<vlPictureButton>, kDockCount> dockNumberButtons_;
    std::unique_ptr<vlDivider> paneDivider_;
    int selectedDock_ = -1;
    std::unique_ptr<vlTwirlyPane> mappingPane_;
    // The pane's controls, kept by the pane.
    vlPictureFrame* picture_ = nullptr;
    vlMenu* mappingMenu_ = nullptr;
    vlTransform* placement_ = nullptr;
    vlMenu* tilingMenu_ = nullptr;
    vlCapEd* repeatX_ = nullptr;
    vlCapEd* repeatY_ = nullptr;
    // The records the docks showed after the last refresh: a difference in the material
    // manager's docks is a drop to apply.
    std::array<LumiStyle*, kDockCount> shownRecords_{};
    bool refreshing_ = false;
};

// The bevel profile toolbar's Swap and Delete: panel 7's commands, when it is built.
void swapPaletteMaterials();
void deletePaletteMaterials();

// What the Material Splits viewer asks of the docks, answered by panel 7 when it is built; the
// start-up unit registers it.
class PaletteDockService : public MaterialDockService {
  public:
    MaterialX* draggedMaterial(vlDragCtl& drag) override;
    bool dockHolds(int dock, const MaterialX* material) override;
    bool dockEmpty(int dock) override;
    void showDockMaterial(int dock, MaterialX* material) override;
    void emptyDock(int dock) override;
};
