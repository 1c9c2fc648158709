#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/node_transform.h"
#include "toolkit/vl_panel.h"

class vlPicture;

// The saved state of the Object Drawing panel: the tool shelf's mode, tool and remembered
// sub-tools, the shading switch, the drawing canvas's background colour and picture with its
// placement, the colour scheme of lines and paths with its two opacities, and where the bevel
// inset sits. The background picture belongs to one project, so the preference file carries none.
class LumiObjectEditorPanelUIState : public vlUIState {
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

    int32_t mode = 0;
    int32_t tool = 4;
    int32_t subTool = 4;
    // By position in the shelf's row; -1 where a control remembers none.
    std::vector<int32_t> lastSubTools;
    // 2 shaded, 0 plain.
    int32_t viewQuality = 2;
    float backgroundColor[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    std::string backgroundImage;
    double backgroundOpacity = 1.0;
    bool backgroundImageOn = true;
    bool backgroundImageLocked = false;
    std::unique_ptr<vlPicture> thumbnail;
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

    // The size a "ThumbnailSize" line announced, until its data follow; 0 x 0 when none.
    int pendingThumbnailWidth_ = 0;
    int pendingThumbnailHeight_ = 0;

    friend struct LumiObjectEditorPanelUIStateKeys;
};
