/*
 * Declares the light swatch panel: the item ids its menu and runMenuItem share, and the overrides
 * through which LumiSwatchPanel reaches the light library.
 */
#pragma once

#include "app/panels/lumi_swatch_panel.h"

// Panel 10, "Light Swatches": the light library as a grid of swatch cells.
class LumiLightStylePanel : public LumiSwatchPanel {
  public:
    // Menu items.
    static constexpr int32_t kApplyItem = 1;
    static constexpr int32_t kDuplicateItem = 2;
    static constexpr int32_t kDeleteItem = 3;
    static constexpr int32_t kClearItem = 4;
    // The traits pair this with a step of 1, one id for each cell.
    static constexpr int32_t kFirstSwatchId = 11200;

    LumiLightStylePanel(const vlRect& bounds, vlWindow* parent);
    ~LumiLightStylePanel() override;

    static const SwatchPanelTraits& panelTraits();

  protected:
    LumiStyleManager* manager() const override;
    void runMenuItem(int32_t item, bool alt, bool shift) override;
    void swatchClicked(int32_t k, const vlEvent& event) override;

  private:
    void applySwatchToLight();
    void duplicateSelected();
};
