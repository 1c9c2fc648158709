#pragma once

#include "app/panels/lumi_swatch_panel.h"

// Panel 8, "Material Swatches": the material library's binned records as a grid of swatch
// cells; material swatches dropped on the bin's empty space move to its end.
class LumiMaterialStylePanel : public LumiSwatchPanel {
  public:
    // Menu items.
    static constexpr int32_t kDuplicateItem = 10315;
    static constexpr int32_t kSelectUnusedItem = 10316;
    static constexpr int32_t kDeleteItem = 10317;
    static constexpr int32_t kClearItem = 10322;
    static constexpr int32_t kFirstSwatchId = 11200;
    static constexpr int32_t kPaneId = 3;
    static const char* const kRebuildQuestion;

    LumiMaterialStylePanel(const vlRect& bounds, vlWindow* parent);
    ~LumiMaterialStylePanel() override;

    static const SwatchPanelTraits& panelTraits();

    bool onCommand(vlEvent& event) override;
    // Every shown cell refreshes.
    void refreshSwatches();
    // The cell showing the record refreshes (every cell for none).
    void refreshSwatchOf(const LumiStyle* record);
    // The selected records go to the end of the bin, still selected, and are saved.
    void moveSelectedToEnd();
    // Every record's thumbnail is rendered again, then the library is saved.
    void rebuildThumbnails();

  protected:
    LumiStyleManager* manager() const override;
    bool shows(const LumiStyle& record) const override;
    void runMenuItem(int32_t item, bool alt, bool shift) override;
    void swatchClicked(int32_t k, const vlEvent& event) override;
    bool onOwnCommand(vlEvent& event) override;
    bool placesScrollBar() const override { return !vlPanelChild::isHidden(); }
    bool relayoutAfterScroll(bool, int32_t) const override { return true; }
    void afterPlacingCell(LumiSwatchControl& swatch, bool fresh) override;

  private:
    void duplicateSelected();
    void selectUnused(bool shift);
};
