#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_shelf_panel_ui_state.h"
#include "scene/node_transform.h"

// The saved state of the Object Drawing panel: the tool shelf's mode, tool and remembered
// sub-tools, the shading switch, the drawing canvas's background colour and picture with its
// placement, the colour scheme of lines and paths with its two opacities, and where the bevel
// inset sits. The background picture belongs to one project, so the preference file carries none.
class LumiObjectEditorPanelUIState : public LumiShelfPanelUIState {
  public:
    // The controls of the panel's tool shelf row: a LastSubTool line names one of them by its
    // position, so a position outside the row is refused.
    static constexpr int kShelfRowCount = 13;
    // Colour schemes: 1 is the menu's "Medium", written "Default".
    static constexpr int kSchemeDefault = 1;
    static constexpr int kSchemeLight = 2;
    static constexpr int kSchemeDark = 3;

    LumiObjectEditorPanelUIState();
    ~LumiObjectEditorPanelUIState() override;
    LumiObjectEditorPanelUIState(const LumiObjectEditorPanelUIState&) = delete;
    LumiObjectEditorPanelUIState& operator=(const LumiObjectEditorPanelUIState&) = delete;

    static std::unique_ptr<LumiObjectEditorPanelUIState> create();

    // One line per key in a fixed order, numbers in the shortest form that reads back exactly;
    // the picture's lines are left out while the preferences are written. 0, or -1 when the
    // stream could not write.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiObjectEditorPanelUIState"; }

    // By position in the shelf's row; -1 where a control remembers none.
    std::vector<int32_t> lastSubTools;
    NodeTransform backgroundImageTransform{"trs", "xyz"};
    int32_t colorScheme = kSchemeLight;
    double selectedOpacity = 0.75;
    double unselectedOpacity = 0.25;
    double insetLeft = 0.65;
    double insetRight = 1.0;
    double insetTop = 0.65;
    double insetBottom = 1.0;

  private:
    void registerUIStateCommands();
};
