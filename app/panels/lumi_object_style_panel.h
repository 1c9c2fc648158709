#pragma once

#include "app/panels/lumi_swatch_panel.h"
#include "app/panels/swatch_row_fields.h"

class LumiObjectStylePanelUIState;
class vlEditField;

// Panel 5, "Object Style Swatches": the object style library as a grid of cells or, with names
// and notes shown, as rows of a cell with the style's name and notes beside it.
class LumiObjectStylePanel : public LumiSwatchPanel {
  public:
    // Menu items.
    static constexpr int32_t kShowNamesItem = 10310;
    static constexpr int32_t kSaveItem = 10311;
    static constexpr int32_t kApplyItem = 10312;
    static constexpr int32_t kUnlinkItem = 10313;
    static constexpr int32_t kRemoveItem = 10314;
    static constexpr int32_t kDuplicateItem = 10315;
    static constexpr int32_t kSelectUnusedItem = 10316;
    static constexpr int32_t kDeleteItem = 10317;
    static constexpr int32_t kClearItem = 10322;
    static constexpr int32_t kPaneId = 3;
    // A style's cell, name and notes fields take consecutive ids from here, so that no count of
    // styles can make two of them share an id.
    static constexpr int32_t kFirstRowId = 11400;
    static constexpr int32_t kIdsPerRow = 3;
    static constexpr int kCellWidth = 74;
    static constexpr int kFieldLeft = 76;
    static constexpr int kNameHeight = 18;
    static constexpr int kNotesTop = 17;
    static constexpr int kNotesHeight = 64;
    static constexpr int kMinFieldWidth = 50;
    // Fields of a grid bin wait this far off, out of sight.
    static constexpr int kAway = 10000;
    static const char* const kNoStyleNotice;
    static const char* const kNothingToApplyNotice;
    static const char* const kRebuildQuestion;

    LumiObjectStylePanel(const vlRect& bounds, vlWindow* parent);
    ~LumiObjectStylePanel() override;

    static const SwatchPanelTraits& panelTraits();

    bool showsNames() const { return showNames_; }
    // The bin's rows that show at least in part.
    int visibleRows() const { return binLayout().visibleRows(); }
    vlEditField* nameField(int k) const;
    vlEditField* notesField(int k) const;
    int32_t nameFieldId(int k) const { return swatchId(k) + 1; }
    int32_t notesFieldId(int k) const { return swatchId(k) + 2; }
    // The names switch travels with the scroll position.
    void saveObjectState(LumiObjectStylePanelUIState& state) const;
    void applyObjectState(const LumiObjectStylePanelUIState& state);
    void run(PanelStep step, int argument) override;
    // The first swatch whose style is this extrusion style gets a new thumbnail, shown and saved.
    void refreshStyleSwatch(const ObjectXStyle* style);

  protected:
    LumiStyleManager* manager() const override;
    SwatchBinLayout::Shape binShape() const override;
    void runMenuItem(int32_t item, bool alt, bool shift) override;
    void swatchClicked(int32_t k, const vlEvent& event) override;
    bool onOwnCommand(vlEvent& event) override;
    void placeRecordExtras(int k, LumiStyle& record, int top, int left, bool rebuild,
                           bool inView) override;
    void deleteRecordExtras() override;

  private:
    void setShowNames(bool on);
    void saveObjectStyle();
    void applyObjectStyle(bool alt);
    // Unlink Object Style, or with fromDefault Remove Object Style; a beep tells it ran.
    void giveOwnStyles(bool fromDefault);
    void duplicateSelected();
    void selectUnused(bool shift);
    void rebuildThumbnails();
    void reseatSelected();

    bool showNames_ = false;
    SwatchRowFields fields_;
};
