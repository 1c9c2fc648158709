#pragma once

#include <memory>

class SwatchPanelUIState;
class vlPanelChild;
class vlRect;
class vlUIState;
class vlWindow;

// The swatch bin panels by number, as the start-up unit hands them to the frame manager.
namespace swatch_panels {

inline constexpr int kNumbers[] = {5, 8, 10, 11};

// The panel of that number (none for another number).
std::unique_ptr<vlPanelChild> make(int number, const vlRect& bounds, vlWindow* parent);
// Its saved state, BinScrollPos 0.
std::unique_ptr<vlUIState> makeUIState(int number);
// The scroll position out of and into a panel; a record or panel of another kind is left alone.
void saveUIState(vlPanelChild& panel, vlUIState& state);
void applyUIState(vlPanelChild& panel, vlUIState& state);
// A project was opened or made.
void refreshFromScene(vlPanelChild& panel);

}  // namespace swatch_panels
