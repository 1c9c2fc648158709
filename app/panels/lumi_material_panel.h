#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/panel_registry.h"
#include "toolkit/vl_panel.h"

class LumiMaterialChannel;
class LumiMaterialPanelUIState;
class LumiStyle;
class LumiSwatchControl;
class MaterialChannel;
class MaterialX;
class Shader;
class ShaderBlock;
class vlCheckbox;
class vlDivider;
class vlEditField;
class vlMenu;
class vlPictureButton;

// Panel 6, the Material Editor: one material at a time, always reached through a material swatch
// record (the editor swatch), shown as a name field, a commands menu, a preview ball, eight style
// boxes and one collapsible row per channel the material's style uses. Every edit goes straight
// into the material after one undo level, and a binned swatch's file follows it.
class LumiMaterialPanel : public vlPanelChild, public ProjectPanel {
  public:
    // Command ids of the controls; channel row n has kFirstRowId + n.
    static constexpr int32_t kNameFieldId = 1;
    static constexpr int32_t kCommandsMenuId = 2;
    static constexpr int32_t kPreviewId = 3;
    static constexpr int32_t kOptionsButtonId = 4;
    static constexpr int32_t kTextureSizeButtonId = 5;
    static constexpr int32_t kFirstStyleBoxId = 6;
    static constexpr int kStyleBoxCount = 8;
    static constexpr int32_t kFirstRowId = 100;
    static constexpr int kRowCount = 10;

    // Items of the commands menu.
    enum MenuItem : int32_t {
        kNewMaterial = 1,
        kDuplicateMaterial = 2,
        kSaveMaterialToBin = 3,
        kDeleteSelectedBlock = 4,
        kDuplicateSelectedBlock = 5,
        kCopySelection = 6,
        kPasteSelection = 7,
    };
    // What is selected in the rows (the first hit in channel order decides).
    enum SelectionKind : int {
        kNothingSelected = 0,
        kChannelSelected = 1,
        kBlockSelected = 2,
        kShaderSelected = 3,
    };

    // The rows' stack starts here; the content ends 5 pixels below the last row.
    static constexpr int kRowsTop = 105;
    static constexpr int kRowsLeft = 10;
    static constexpr int kRowWidth = 343;

    LumiMaterialPanel(const vlRect& bounds, vlWindow* parent);
    ~LumiMaterialPanel() override;
    LumiMaterialPanel(const LumiMaterialPanel&) = delete;
    LumiMaterialPanel& operator=(const LumiMaterialPanel&) = delete;

    std::string className() const override { return "LumiMaterialPanel"; }
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    // A press that changed the material ends when the mouse button is up again: the files of the
    // records edited during it are written then, once.
    void onIdle() override;
    bool cut() override;
    bool copy() override;
    bool duplicate() override { return duplicateSelectedBlock(); }
    // A shader clipboard that fits the rows' selection is pasted there; anything else goes on to
    // the objects.
    bool paste(int32_t, int32_t) override { return pasteSelection(); }
    bool takeDeleteKey() override { return deleteSelection(); }
    void reload(int32_t) override { refreshFromScene(); }
    void onTabActivated(int32_t) override {}

    // Makes the swatch (none: a new material) the editor swatch.
    void editSwatch(LumiStyle* swatch);
    // Shows the editor swatch: style boxes, options button, visible rows, name, row contents.
    void rebuild();
    void loadChannelRows();
    // Stacks the visible rows and sets the content height; the bottom of the last row.
    int layoutRows(bool notify);
    // A new material for a new or opened project (an edited loose one offered for keeping first);
    // a material of the current scene already in the editor stays.
    void refreshFromScene();
    void refreshSwatchPreview();
    bool showMaterialName(bool update);
    void deselectAllBlocks();
    // The updates after an edit of the editor material.
    void swatchEdited();
    void updateMenuItems();
    // The options window of the material's style (Wireframe, Hidden Line, Fresnel) and the
    // preview-texture window, each after one undo level; false when none opened.
    bool openStyleOptions();
    bool openPreviewTexture();
    void runMenuItem(int32_t item);
    // Lets go of the editor swatch (the project that holds its material closes).
    void dropEditorSwatch();

    // --- the rows' selection and the shader clipboard ---

    int selectionKind() const;
    using vlPanelChild::canPaste;
    bool canPaste(int* kind) const;
    bool pasteSelection();
    bool deleteSelectedBlock();
    bool duplicateSelectedBlock();
    // The Delete and Backspace keys: whether the panel took the key.
    bool deleteSelection();
    Shader* selectedShader() const;
    std::vector<std::unique_ptr<ShaderBlock>> selectedChannelBlocks() const;

    // --- UI state ---

    void saveUIState(LumiMaterialPanelUIState& state) const;
    void applyUIState(const LumiMaterialPanelUIState& state);

    // ProjectPanel
    void run(PanelStep step, int argument) override;
    bool isHidden() const override { return vlPanelChild::isHidden(); }

    // The material the editor swatch names, or none.
    MaterialX* editorMaterial() const;
    LumiStyle* editorSwatch() const { return editorSwatch_; }
    bool pristine() const { return pristine_; }
    vlEditField* nameField() const { return nameField_.get(); }
    vlMenu* commandsMenu() const { return commandsMenu_.get(); }
    LumiSwatchControl* preview() const { return preview_.get(); }
    vlPictureButton* optionsButton() const { return optionsButton_.get(); }
    vlPictureButton* textureSizeButton() const { return textureSizeButton_.get(); }
    vlCheckbox* styleBox(int index) const { return styleBoxes_[static_cast<size_t>(index)].get(); }
    vlDivider* divider() const { return divider_.get(); }
    LumiMaterialChannel* row(int channel) const {
        return rows_[static_cast<size_t>(channel)].get();
    }
    const std::vector<LumiMaterialChannel*>& visibleRows() const { return visibleRows_; }

  private:
    void makeControls();
    void makeRows();
    // Commits row 100 + n into channel n of the editor material.
    void commitRow(int channel);
    void loadRow(LumiMaterialChannel& row, MaterialChannel& channel, int index);
    bool renameFromField();
    // Objects that use the editor material are brought up to date.
    void propagate();
    void refreshOtherPanel(int number, int argument);
    // The one undo level of an edit.
    void checkpoint();
    void endPress();
    // The editor swatch is none; a loose one leaves the material manager's list (removeLoose).
    void letGoOfEditorSwatch(bool removeLoose);

    LumiStyle* editorSwatch_ = nullptr;
    bool pristine_ = true;
    bool pressOpen_ = false;
    // The level of an announced change is taken, and the change has not reached the material yet:
    // a control announces it at each step of its nesting (a layer's box, its layer, its row), and
    // a blank thumbnail's click announces the new layer and then its picture, all one edit.
    bool changeAnnounced_ = false;
    std::unique_ptr<vlEditField> nameField_;
    std::unique_ptr<vlMenu> commandsMenu_;
    std::unique_ptr<LumiSwatchControl> preview_;
    std::unique_ptr<vlPictureButton> optionsButton_;
    std::unique_ptr<vlPictureButton> textureSizeButton_;
    std::array<std::unique_ptr<vlCheckbox>, kStyleBoxCount> styleBoxes_;
    std::unique_ptr<vlDivider> divider_;
    std::array<std::unique_ptr<LumiMaterialChannel>, kRowCount> rows_;
    std::vector<LumiMaterialChannel*> visibleRows_;
};

// The title a transparency row's refraction menu shows for an index, selecting its item: a
// preset's name within 0.0001, else "Custom (x.xx)".
void showRefraction(vlMenu& menu, double index);

// The open Material Editor, or none.
LumiMaterialPanel* materialEditorPanel();

// What the start-up unit registers for panel 6.
vlPanelChild* makeMaterialPanel(const vlRect& bounds, vlWindow* parent);
std::unique_ptr<vlUIState> makeMaterialPanelUIState();
void saveMaterialPanelUIState(vlPanelChild& panel, vlUIState& state);
void applyMaterialPanelUIState(vlPanelChild& panel, vlUIState& state);
void refreshMaterialPanel(vlPanelChild& panel);
