#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/lumi_swatch_control.h"
#include "app/panels/swatch_bin_layout.h"
#include "project/panel_registry.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_panel.h"

class LumiPane;
class LumiStyle;
class LumiStyleManager;
class SwatchPanelUIState;
class vlFill;
class vlMenu;
class vlPictureButton;
class vlScrollbar;

// What tells the swatch bin panels apart: their numbers, texts, command ids, bin shape and menu.
struct SwatchPanelTraits {
    // One row of the "Swatch..." menu: a catalogue text and the item's id (a separator has
    // vlMenu::kSeparatorId and no text).
    struct MenuRow {
        int32_t catalogueIndex;
        int32_t itemId;
    };

    int number;
    const char* windowName;
    const char* description;
    const char* hint;
    const char* menuTooltip;
    int32_t deleteButtonId;
    int32_t deleteItem;  // the menu item the delete button and the Delete key run
    int32_t paneId;
    int32_t paneDragKind;
    SwatchBinLayout::Shape shape;  // the bin's cells at construction
    int32_t swatchIdBase;
    int32_t swatchIdStride;  // ids of one record's controls lie this far apart
    int32_t swatchDragKind;
    int menuRightInset;  // the menu's left edge from the client's right edge
    int menuWidth;
    int32_t menuTitleIndex;
    const MenuRow* menuRows;
    int menuRowCount;
};

// A docked panel that shows one swatch library as a scrollable bin of swatch cells, with a
// "Swatch..." menu of library commands and a delete button over it. The bin is rebuilt when the
// number of records to show changes; otherwise a layout only moves and re-binds its cells. The
// records' selection lives in the library's list, not in the panel.
class LumiSwatchPanel : public vlPanelChild, public ProjectPanel, public SwatchBinScroller {
  public:
    // Command ids of the shared controls.
    static constexpr int32_t kMenuId = 1;
    static constexpr int32_t kScrollBarId = 2;
    // The delete button's picture and the menu's placement.
    static constexpr int32_t kDeletePicture = 20828;
    static constexpr int kButtonRowHeight = 24;
    static constexpr int kBinTop = 25;
    static constexpr int kScrollBarWidth = 16;
    // Keys that delete the selected swatches.
    static constexpr uint32_t kBackspaceKey = 8;

    ~LumiSwatchPanel() override;
    LumiSwatchPanel(const LumiSwatchPanel&) = delete;
    LumiSwatchPanel& operator=(const LumiSwatchPanel&) = delete;

    std::string className() const override { return traits_.windowName; }
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    bool onMouseWheel(double dx, float dy) override;
    bool onKeyDown(vlEvent& event) override;
    void reload(int32_t) override { refreshFromScene(); }
    // A panel made hidden lays its bin out when it comes into view.
    void onTabActivated(int32_t) override { layoutBins(true, false); }
    void show() override;

    // A project was opened or made: every cell goes and the bin is built afresh.
    void refreshFromScene();
    // Mode 1 rebuilds the bin; any other mode lays it out again.
    void refreshBins(int mode);
    // The scroll position into and out of the panel's saved state.
    void saveUIState(SwatchPanelUIState& state) const;
    void applyUIState(const SwatchPanelUIState& state);
    // Places every control for the client size; rebuild makes new cells.
    void layoutBins(bool redraw, bool rebuild);
    // Every cell redraws.
    void redrawSwatches();

    // ProjectPanel
    void run(PanelStep step, int argument) override;
    bool isHidden() const override { return vlPanelChild::isHidden(); }

    // SwatchBinScroller
    int visibleBinHeight() const override;
    void scrollBinBy(int rows) override;

    // Asks whether to delete the selected swatches (and their files); whether the answer was yes.
    static bool confirmDelete(vlWindow* owner);
    static const char* const kDeleteQuestion;

    const SwatchPanelTraits& traits() const { return traits_; }
    const std::vector<std::unique_ptr<LumiSwatchControl>>& swatches() const { return swatches_; }
    vlScrollbar* scrollBar() const { return scrollBar_.get(); }
    vlMenu* menu() const { return menu_.get(); }
    vlPictureButton* deleteButton() const { return deleteButton_.get(); }
    vlFill* separator() const { return separator_.get(); }
    LumiPane* pane() const { return pane_.get(); }
    // The last layout's bin arithmetic.
    const SwatchBinLayout& binLayout() const { return layout_; }
    // The records the bin shows, in list order.
    std::vector<LumiStyle*> shownRecords() const;

  protected:
    LumiSwatchPanel(const vlRect& bounds, vlWindow* parent, const SwatchPanelTraits& traits);
    // Lays the bin out once the panel is fully made (a derived constructor's last step).
    void finishConstruction();

    // The library the panel shows; none before start-up.
    virtual LumiStyleManager* manager() const = 0;
    // The shape of the bin's cells now.
    virtual SwatchBinLayout::Shape binShape() const { return traits_.shape; }
    // Whether the bin shows the record.
    virtual bool shows(const LumiStyle&) const { return true; }
    // One command of the "Swatch..." menu, with the modifiers the choice carried.
    virtual void runMenuItem(int32_t item, bool alt, bool shift) = 0;
    // After a click on swatch k selected (or cleared) the selection.
    virtual void swatchClicked(int32_t k, const vlEvent& event) = 0;
    // Commands of the panel's own controls; whether the id was one of them.
    virtual bool onOwnCommand(vlEvent&) { return false; }
    // The extra controls of shown record k (rebuild: make them); the cell's top edge, the
    // client's left edge and whether the cell is in view.
    virtual void placeRecordExtras(int, LumiStyle&, int, int, bool, bool) {}
    virtual void deleteRecordExtras() {}
    // Whether the layout stops at once (a hidden panel that lays nothing out).
    virtual bool skipsLayout() const { return false; }
    // Whether a layout places the scroll bar now.
    virtual bool placesScrollBar() const { return true; }
    // After a scroll command: whether the bin is laid out again.
    virtual bool relayoutAfterScroll(bool changed, int32_t kind) const {
        return changed || kind == kEventScrollTo;
    }
    // Existing cells are refreshed when laid out again.
    virtual void afterPlacingCell(LumiSwatchControl&, bool) {}
    // What onCommand answers for an id that is not the menu's, the button's or the bar's.
    virtual bool answerOtherCommands() const { return false; }

    // The list's records deselected.
    void clearSelection();
    // The shown record whose cell has that command id; k gets its index.
    LumiStyle* swatchRecord(int32_t id, int32_t* k) const;
    // The id of shown record k's cell.
    int32_t swatchId(int k) const {
        return traits_.swatchIdBase + traits_.swatchIdStride * static_cast<int32_t>(k);
    }
    int paneRight() const { return paneRight_; }
    void runDeleteItem();

  private:
    void deleteBinControls();
    void buildMenu();
    void placeFixedControls(const vlRect& client);
    void scrollCommand(const vlEvent& event);

    SwatchPanelTraits traits_;
    std::unique_ptr<vlPictureButton> deleteButton_;
    std::unique_ptr<vlMenu> menu_;
    std::unique_ptr<vlFill> separator_;
    std::unique_ptr<vlScrollbar> scrollBar_;
    std::unique_ptr<LumiPane> pane_;
    std::vector<std::unique_ptr<LumiSwatchControl>> swatches_;
    SwatchBinLayout layout_;
    int paneRight_ = 0;
    bool constructed_ = false;
};
