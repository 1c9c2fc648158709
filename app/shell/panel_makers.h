#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/vl_rect.h"

class vlPanelChild;
class vlUIState;
class vlWindow;

// The 3D Preview panel's viewport settings as a workspace carries them.
struct PreviewViewSettings {
    int viewType = 0;  // 1 One, 2 Two Vertical, 3 Two Horizontal, 4 Four; 0 undefined
    double horizSplit = 0.5;
    double vertSplit = 0.5;
    std::string cameras[4];
};

// How the frame manager makes and talks to the panel of one number. The library that owns a
// panel gives its maker; the start-up unit registers it, so the frame manager creates exactly
// the panels that are registered. Only `make` is required; an empty hook is skipped.
struct PanelMaker {
    // The panel's content at `bounds` under `parent` (the frame holder); owned by its holder.
    std::function<std::unique_ptr<vlPanelChild>(const vlRect& bounds, vlWindow* parent)> make;
    // The record that keeps the panel's state across files and re-creation; made once with the
    // frame manager, which owns it.
    std::function<std::unique_ptr<vlUIState>()> makeUIState;
    std::function<void(vlPanelChild&, vlUIState&)> saveUIState;
    std::function<void(vlPanelChild&, vlUIState&)> applyUIState;
    // Clears the scene-dependent part of the record.
    std::function<void(vlPanelChild&, vlUIState&)> resetUIState;
    // Shows the scene afresh (a new or reloaded scene).
    std::function<void(vlPanelChild&)> refresh;
    // Drops cached drawing data (scene views' display lists and the like).
    std::function<void(vlPanelChild&)> releaseCaches;
    // Last words before the panel is deleted at shut-down (the Material Editor hands over the
    // name of the material it has open).
    std::function<void(vlPanelChild&)> beforeDestroy;
    // The 3D Preview only: its viewport settings, read for a saved workspace and applied when
    // one is used.
    std::function<void(vlPanelChild&, PreviewViewSettings&)> readViewSettings;
    std::function<void(vlPanelChild&, const PreviewViewSettings&)> applyViewSettings;
};

// The registered makers by panel number (0 to 16). Main thread.
class PanelMakers {
  public:
    static constexpr int kPanelCount = 17;

    // Registers (or, with an empty `make`, removes) the maker of that number; numbers outside
    // 0 to 16 are refused (false).
    bool registerMaker(int number, PanelMaker maker);
    // The maker of that number, or none.
    const PanelMaker* maker(int number) const;
    void clear();

  private:
    std::array<std::unique_ptr<PanelMaker>, kPanelCount> makers_;
};

// The program's makers, filled by the start-up unit.
PanelMakers& panelMakers();
