#pragma once

#include "app/panels/lumi_swatch_panel.h"
#include "app/panels/swatch_row_fields.h"

class LumiLightingStyle;
class vlEditField;

// Panel 11, "Lighting Style Swatches": the lighting style library as a list of rows, each a
// thumbnail with the style's name and description in fields beside it.
class LumiLightingStylePanel : public LumiSwatchPanel {
  public:
    // Menu items.
    static constexpr int32_t kSaveItem = 10311;
    static constexpr int32_t kApplyItem = 10312;
    static constexpr int32_t kDuplicateItem = 10315;
    static constexpr int32_t kDeleteItem = 10317;
    static constexpr int32_t kClearItem = 10322;
    // A row's three controls take consecutive ids from here, so that no count of rows can make
    // one row's field share an id with another row's cell.
    static constexpr int32_t kFirstRowId = 11400;
    static constexpr int32_t kIdsPerRow = 3;
    static constexpr int kFieldLeft = 122;
    static constexpr int kNameHeight = 18;
    static constexpr int kDescriptionTop = 17;
    static constexpr int kDescriptionHeight = 64;
    static constexpr int kMinFieldWidth = 50;

    LumiLightingStylePanel(const vlRect& bounds, vlWindow* parent);
    ~LumiLightingStylePanel() override;

    static const SwatchPanelTraits& panelTraits();
    // Row k's name and description fields.
    vlEditField* nameField(int k) const;
    vlEditField* descriptionField(int k) const;
    int32_t nameFieldId(int k) const { return swatchId(k) + 1; }
    int32_t descriptionFieldId(int k) const { return swatchId(k) + 2; }

  protected:
    LumiStyleManager* manager() const override;
    void runMenuItem(int32_t item, bool alt, bool shift) override;
    void swatchClicked(int32_t k, const vlEvent& event) override;
    bool onOwnCommand(vlEvent& event) override;
    void placeRecordExtras(int k, LumiStyle& record, int top, int left, bool rebuild,
                           bool inView) override;
    void deleteRecordExtras() override;
    bool skipsLayout() const override { return vlPanelChild::isHidden(); }
    bool answerOtherCommands() const override { return false; }

  private:
    void saveLightingStyle();
    void applyLightingStyle();
    void duplicateSelected();

    SwatchRowFields fields_;
};
