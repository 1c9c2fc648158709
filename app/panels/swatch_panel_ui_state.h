#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/vl_panel.h"

// The saved state of a swatch bin panel: the bin's scroll position. Each bin panel has its own
// record class, told apart by its class name, which also ends the record's block.
class SwatchPanelUIState : public vlUIState {
  public:
    ~SwatchPanelUIState() override;

    // "BinScrollPos %d\n"; the enclosing begin and end lines are the workspace writer's.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return className_.c_str(); }

    // The first visible bin row; never negative.
    int32_t binScrollPos = 0;

  protected:
    explicit SwatchPanelUIState(const char* className);
    // The keywords every bin panel's record reads, into the record's own table.
    void registerBinCommands();

  private:
    std::string className_;
};

class LumiLightingStylePanelUIState : public SwatchPanelUIState {
  public:
    LumiLightingStylePanelUIState() : SwatchPanelUIState("LumiLightingStylePanelUIState") {}
    static std::unique_ptr<LumiLightingStylePanelUIState> create();
};

class LumiLightStylePanelUIState : public SwatchPanelUIState {
  public:
    LumiLightStylePanelUIState() : SwatchPanelUIState("LumiLightStylePanelUIState") {}
    static std::unique_ptr<LumiLightStylePanelUIState> create();
};

class LumiMaterialStylePanelUIState : public SwatchPanelUIState {
  public:
    LumiMaterialStylePanelUIState() : SwatchPanelUIState("LumiMaterialStylePanelUIState") {}
    static std::unique_ptr<LumiMaterialStylePanelUIState> create();
};

// The object style panel's state adds whether the bin shows each style's name and notes.
class LumiObjectStylePanelUIState : public SwatchPanelUIState {
  public:
    LumiObjectStylePanelUIState();
    static std::unique_ptr<LumiObjectStylePanelUIState> create();

    // "BinScrollPos %d\n", then "ShowStyleNamesAndNotes %d\n" with 1 or 0.
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;

    bool showNames = false;
};
