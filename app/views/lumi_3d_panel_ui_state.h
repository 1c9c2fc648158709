#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_shelf_panel_ui_state.h"

// The saved state of the 3D Preview panel: the tool shelf's mode and tools, the draft quality,
// the background colour and image, the split layout with its fractions, the camera each viewport
// shows in each layout, and the floor and overlay grids. The names of the selected objects are
// kept in memory only, to carry the selection across a store and a later apply.
class Lumi3DPanelUIState : public LumiShelfPanelUIState {
  public:
    Lumi3DPanelUIState();
    ~Lumi3DPanelUIState() override;
    Lumi3DPanelUIState(const Lumi3DPanelUIState&) = delete;
    Lumi3DPanelUIState& operator=(const Lumi3DPanelUIState&) = delete;

    static std::unique_ptr<Lumi3DPanelUIState> create();

    // One line per key in a fixed order; the background image and its thumbnail are left out
    // while the scene manager writes the preferences. 0, or -1 when the stream could not write.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "Lumi3DPanelUIState"; }

    // The split layouts the panel offers; a read value outside them is brought into range.
    static constexpr int kMinLayout = 1;
    static constexpr int kMaxLayout = 4;

    std::vector<std::string> selectedNames;
    bool objectAxisMode = false;
    bool simulationOn = true;
    int32_t viewsActive = 4;
    double viewsHorizPercent = 0.5;
    double viewsVertPercent = 0.5;
    std::string oneCamera = "dflt_cam";
    std::string twoVertCamera1 = "dflt_cam";
    std::string twoVertCamera2 = "|CamTop";
    std::string twoHorizCamera1 = "|CamTop";
    std::string twoHorizCamera2 = "dflt_cam";
    std::string fourCamera1 = "|CamTop";
    std::string fourCamera2 = "dflt_cam";
    std::string fourCamera3 = "|CamFront";
    std::string fourCamera4 = "|CamRight";
    bool showFloor = true;
    bool alphaCheckers = false;
    bool gridActionSafe = false;
    bool gridTitleSafe = false;
    bool gridLowerThird = false;
    bool gridUpperThird = false;
    bool grid12Field = false;
    bool grid4x3Inside16x9 = false;

  private:
    void registerUIStateCommands();
};
