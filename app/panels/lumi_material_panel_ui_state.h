#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/vl_panel.h"

// The saved state of the Material Editor: the name of the material it shows and, per channel row
// 0 to 9, whether the row was open. The preference file carries an empty record: a material
// belongs to one project.
class LumiMaterialPanelUIState : public vlUIState {
  public:
    static constexpr int kChannelCount = 10;
    // The longest name CurrentMaterial takes.
    static constexpr size_t kMaxNameLength = 255;

    LumiMaterialPanelUIState();
    ~LumiMaterialPanelUIState() override;
    LumiMaterialPanelUIState(const LumiMaterialPanelUIState&) = delete;
    LumiMaterialPanelUIState& operator=(const LumiMaterialPanelUIState&) = delete;

    static std::unique_ptr<LumiMaterialPanelUIState> create();

    // The name and one ChannelOpen line per entry; nothing while the preferences are written.
    // 0, or -1 when the stream could not write.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "LumiMaterialPanelUIState"; }

    std::string currentMaterial;
    // Entry i: row i open. A ChannelOpen line sets the count to its index + 1.
    std::vector<bool> channelOpen;

  private:
    void registerUIStateCommands();
};
