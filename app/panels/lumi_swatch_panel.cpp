/*
 * Runs a docked bin of swatch cells for derived panels, which supply the library, the menu
 * commands and any extra controls through virtual methods. Scrolling, resizing, showing and
 * refreshing lead to layoutBins, which gets the records from shownRecords, places the fixed
 * controls, then positions and binds one cell per record. A record's index in that list, its
 * cell's index in swatches_ and its command id correspond, so swatchRecord can turn an id back
 * into a record. The scroll bar holds the bin's position between layouts.
 */
#include "app/panels/lumi_swatch_panel.h"

#include <algorithm>
#include <cmath>

#include "app/controls/lumi_timeline_controls.h"
#include "app/panels/swatch_panel_ui_state.h"
#include "core/vl_color.h"
#include "project/libraries/style_managers.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace lumi_swatch_panel_detail {

// Every control starts on this placeholder until the first layout places it.
const vlRect kPlaceholder(0, 24, 0, 25);
constexpr int kSeparatorPreset = 4;
constexpr int32_t kDeleteButtonStyle = 5;
constexpr int kMenuTop = 5;
constexpr int kMenuHeight = 17;
constexpr int kDeleteSide = 15;
constexpr int kDeleteGap = 20;

}  // namespace lumi_swatch_panel_detail

using namespace lumi_swatch_panel_detail;

const char* const LumiSwatchPanel::kDeleteQuestion =
    "Are you sure you want to delete the selected\rswatch(es)? This will also delete them from "
    "the disk.\r\rThis cannot be undone.";

// Makes the controls without laying them out. A layout calls manager(), which is pure virtual and
// has no derived version to reach while this constructor runs, so constructed_ stays false until
// finishConstruction.
LumiSwatchPanel::LumiSwatchPanel(const vlRect& bounds, vlWindow* parent,
                                 const SwatchPanelTraits& traits)
    : vlPanelChild(bounds, parent, traits.windowName, true, false, false, false, false),
      traits_(traits) {
    create();
    setDescription(traits_.description);
    setHint(traits_.hint);
    deleteButton_ = std::make_unique<vlPictureButton>(kPlaceholder, this, traits_.deleteButtonId, 0,
                                                      0, 0, 0, 0);
    deleteButton_->setKind(kDeleteButtonStyle);
    deleteButton_->setPicture1(kDeletePicture);
    deleteButton_->setPicture2(kDeletePicture);
    deleteButton_->setTooltip("Delete the selected swatches", false);
    menu_ =
        std::make_unique<vlMenu>(kPlaceholder, this, kMenuId, false, false, false, nullptr, false);
    buildMenu();
    menu_->setTooltip(traits_.menuTooltip, false);
    separator_ = std::make_unique<vlFill>(kPlaceholder, this, vlColor(kSeparatorPreset), false);
    scrollBar_ = std::make_unique<vlScrollbar>(kPlaceholder, this, kScrollBarId, true, 0, 0, 0);
    scrollBar_->setPageStep(traits_.shape.unit);
    pane_ = std::make_unique<LumiPane>(kPlaceholder, this, traits_.paneId, traits_.paneDragKind);
    registerSwatchBinScroller(traits_.number, this);
}

void LumiSwatchPanel::finishConstruction() {
    constructed_ = true;
    if (!vlPanelChild::isHidden()) layoutBins(true, false);
}

// Each registration is withdrawn only if it still names this panel, so another panel registered
// since under the same number keeps its place.
LumiSwatchPanel::~LumiSwatchPanel() {
    if (swatchBinScroller(traits_.number) == this)
        registerSwatchBinScroller(traits_.number, nullptr);
    if (projectPanel(traits_.number) == this) registerProjectPanel(traits_.number, nullptr);
    deleteButton_.reset();
    scrollBar_.reset();
    menu_.reset();
    separator_.reset();
    // Cells go before the pane they were created in. deleteRecordExtras is not called, because in
    // a base destructor it would reach only this class's empty version; extras must go with the
    // derived part.
    swatches_.clear();
    pane_.reset();
}

void LumiSwatchPanel::buildMenu() {
    menu_->clear();
    menu_->setTitle(catalogueString(traits_.menuTitleIndex), false, false);
    for (int i = 0; i < traits_.menuRowCount; ++i) {
        const SwatchPanelTraits::MenuRow& row = traits_.menuRows[i];
        if (row.itemId == vlMenu::kSeparatorId)
            menu_->addSeparator();
        else
            menu_->addItem(catalogueString(row.catalogueIndex), row.itemId);
    }
    menu_->selectIndex(0);
}

// The pointers are borrowed from the library's list and hold only while it keeps those records.
// Without a manager the result is empty, which makes layoutBins drop any remaining cells.
std::vector<LumiStyle*> LumiSwatchPanel::shownRecords() const {
    std::vector<LumiStyle*> shown;
    LumiStyleManager* m = manager();
    if (m == nullptr) return shown;
    const StyleList& list = m->list();
    shown.reserve(static_cast<size_t>(list.count()));
    for (int i = 0; i < list.count(); ++i)
        if (shows(*list.at(i))) shown.push_back(list.at(i));
    return shown;
}

void LumiSwatchPanel::deleteBinControls() {
    deleteRecordExtras();
    swatches_.clear();
}

// Sets paneRight_, from which layoutBins takes the bin's width, so it must run before the layout
// is computed. With a client 300 wide and a menu inset of 100, the menu starts at 200, the button
// covers 180 to 195 and the pane ends at 284.
void LumiSwatchPanel::placeFixedControls(const vlRect& client) {
    const int w = client.right() - client.left();
    const int menuLeft = w - traits_.menuRightInset;
    menu_->setBounds(
        vlRect(menuLeft, kMenuTop, menuLeft + traits_.menuWidth, kMenuTop + kMenuHeight));
    const int buttonLeft = menuLeft - kDeleteGap;
    deleteButton_->setBounds(
        vlRect(buttonLeft, kMenuTop + 1, buttonLeft + kDeleteSide, kMenuTop + 1 + kDeleteSide));
    paneRight_ = client.right() - kScrollBarWidth - client.left();
    const int bottom = std::max(client.bottom(), kBinTop);
    pane_->setBounds(vlRect(client.left(), kBinTop, paneRight_, bottom));
    pane_->refresh();
    if (placesScrollBar())
        scrollBar_->setBounds(vlRect(paneRight_, kBinTop, paneRight_ + kScrollBarWidth, bottom));
}

void LumiSwatchPanel::layoutBins(bool redraw, bool rebuild) {
    if (!constructed_ || skipsLayout()) return;
    const std::vector<LumiStyle*> shown = shownRecords();
    if (rebuild || swatches_.size() != shown.size()) {
        deleteBinControls();
        // Passed on to placeRecordExtras below, so extras deleted with the cells are made again
        // even if the caller asked for no rebuild.
        rebuild = true;
    }
    // Tested after the cleanup, so losing the library still removes old cells.
    if (manager() == nullptr) return;
    vlRect client;
    clientRect(&client);
    placeFixedControls(client);
    const int visible = std::max(client.bottom() - kBinTop, 0);
    const int count = static_cast<int>(shown.size());
    const SwatchBinLayout::Shape shape = binShape();
    // The bar's position goes in and the layout's value goes back to the bar, so that bar and
    // cells agree even after the range has changed.
    layout_ = SwatchBinLayout::make(shape, count, paneRight_ - client.left(), visible,
                                    scrollBar_->position());
    scrollBar_->set(0, layout_.hiddenRows, layout_.value);
    scrollBar_->setPageStep(layout_.pageStep);
    const int v = layout_.value;
    // The cells were cleared above, so this leaves null entries, which the loop takes as fresh and
    // fills.
    if (rebuild) swatches_.resize(shown.size());
    const int unit = layout_.unit;
    const int cellWidth = shape.cellWidth;
    for (int k = 0; k < count; ++k) {
        int row = 0;
        int column = 0;
        layout_.cellOf(k, &row, &column);
        // Tops are relative to the first visible row. With v = 2 and a unit of 64, row 3 starts at
        // 64, while row 1 starts at -64, ends at 0 and counts as out of view.
        const int top = (row - v) * unit;
        const int left = column * cellWidth;
        const vlRect cell(left, top, left + cellWidth, top + unit);
        auto& swatch = swatches_[static_cast<size_t>(k)];
        const bool fresh = swatch == nullptr;
        if (fresh) {
            swatch = std::make_unique<LumiSwatchControl>(
                pane_.get(), cell, swatchId(k), traits_.swatchDragKind, true, false, true, true);
        } else {
            swatch->setBounds(cell);
        }
        // Cells scrolled out of the pane are hidden, so a redraw costs the visible ones only.
        const bool inView = top + unit > 0 && top < visible;
        if (inView && swatch->isHidden()) swatch->show();
        if (!inView && !swatch->isHidden()) swatch->hide();
        swatch->setBinPosition(row - v, column);
        // Bound on each layout, not only when the cell is made, because index k can come to mean
        // another record while the count stays the same.
        swatch->setRecord(shown[static_cast<size_t>(k)], redraw);
        afterPlacingCell(*swatch, fresh);
        placeRecordExtras(k, *shown[static_cast<size_t>(k)], top, client.left(), rebuild, inView);
    }
    if (redraw) refresh();
}

void LumiSwatchPanel::redrawSwatches() {
    for (auto& swatch : swatches_)
        if (swatch) swatch->refresh();
}

void LumiSwatchPanel::clearSelection() {
    if (LumiStyleManager* m = manager()) m->list().select(nullptr, false);
}

// Reverses swatchId. With a base of 11400 and a stride of 3, id 11406 gives k = 2, while 11407
// leaves a remainder and is refused. The 64-bit offset keeps the subtraction from overflowing. A
// refused id leaves k untouched, but a cell without a record still sets it.
LumiStyle* LumiSwatchPanel::swatchRecord(int32_t id, int32_t* k) const {
    const int64_t offset = int64_t{id} - traits_.swatchIdBase;
    if (offset < 0 || offset % traits_.swatchIdStride != 0) return nullptr;
    const int64_t index = offset / traits_.swatchIdStride;
    if (index >= static_cast<int64_t>(swatches_.size())) return nullptr;
    *k = static_cast<int32_t>(index);
    const auto& swatch = swatches_[static_cast<size_t>(index)];
    return swatch ? swatch->record() : nullptr;
}

void LumiSwatchPanel::runDeleteItem() {
    sendCommand(kMenuId, traits_.deleteItem, kEventOther);
}

void LumiSwatchPanel::scrollCommand(const vlEvent& event) {
    const int before = scrollBar_->position();
    switch (event.kind) {
        case kEventScrollLineDown:
            scrollBar_->moveBy(1);
            break;
        case kEventScrollLineUp:
            scrollBar_->moveBy(-1);
            break;
        case kEventScrollPageDown:
            scrollBar_->stepBy(1);
            break;
        case kEventScrollPageUp:
            scrollBar_->stepBy(-1);
            break;
        case kEventScrollTo:
        case vlScrollbar::kThumbJumpKind:
            scrollBar_->setPosition(event.value);
            break;
        default:
            break;
    }
    // An Alt+click jump sets the position as a drag of the thumb does.
    const int32_t kind = event.kind == vlScrollbar::kThumbJumpKind ? kEventScrollTo : event.kind;
    // The default relayoutAfterScroll accepts kEventScrollTo even when the position is unchanged;
    // other kinds need a real move.
    if (relayoutAfterScroll(scrollBar_->position() != before, kind)) layoutBins(true, false);
}

bool LumiSwatchPanel::onCommand(vlEvent& event) {
    if (event.id == kMenuId) {
        runMenuItem(event.value, event.alt, event.shift);
        return true;
    }
    if (event.id == traits_.deleteButtonId) {
        runDeleteItem();
        return true;
    }
    if (event.id == kScrollBarId) {
        scrollCommand(event);
        return true;
    }
    if (onOwnCommand(event)) return answerOtherCommands();
    int32_t k = -1;
    if (event.value != vlControl::kHover && event.value != vlControl::kChangeBegins) {
        const int64_t offset = int64_t{event.id} - traits_.swatchIdBase;
        // Tested here as well as in swatchRecord, because a null record alone cannot tell a
        // foreign id, which is ignored, from an empty cell, whose click clears the selection.
        if (offset >= 0 && offset % traits_.swatchIdStride == 0 &&
            offset / traits_.swatchIdStride < static_cast<int64_t>(swatches_.size())) {
            LumiStyle* record = swatchRecord(event.id, &k);
            if (LumiStyleManager* m = manager()) {
                if (record == nullptr)
                    m->list().select(nullptr, false);
                else
                    m->list().select(record, event.shift);
            }
            swatchClicked(k, event);
            if (LumiStyleManager* m = manager()) m->writeSwatchIndex(nullptr, true);
        }
    }
    return answerOtherCommands();
}

bool LumiSwatchPanel::onSize(vlEvent&) {
    vlRect client;
    clientRect(&client);
    separator_->setBounds(vlRect(0, kButtonRowHeight, client.width(), kButtonRowHeight + 1));
    layoutBins(true, false);
    return true;
}

// Part notches are cut towards zero: 2.7 moves two rows and -0.5 none.
bool LumiSwatchPanel::onMouseWheel(double, float dy) {
    if (!scrollBar_) return false;
    // dy counts notches, one down being +1: the bin moves that many rows on.
    scrollBar_->moveBy(static_cast<int>(std::trunc(dy)));
    layoutBins(true, false);
    return true;
}

bool LumiSwatchPanel::onKeyDown(vlEvent& event) {
    // Backspace arrives as the typed character 8; a typed 1046 is a letter, not Delete.
    if (event.key == kBackspaceKey || (!event.typed && event.key == kKeyDelete)) runDeleteItem();
    return false;
}

void LumiSwatchPanel::show() {
    vlPanelChild::show();
    layoutBins(true, false);
}

// Clearing first leaves no cell bound to a record of the previous project. Mode 0 is then enough:
// no cells against a non-zero record count forces the rebuild, and an empty library needs none.
void LumiSwatchPanel::refreshFromScene() {
    deleteBinControls();
    refreshBins(0);
}

void LumiSwatchPanel::refreshBins(int mode) {
    layoutBins(true, mode == 1);
}

void LumiSwatchPanel::saveUIState(SwatchPanelUIState& state) const {
    state.binScrollPos = scrollBar_->position();
}

void LumiSwatchPanel::applyUIState(const SwatchPanelUIState& state) {
    // The next layout brings the position into the bin's real range.
    const int32_t position = std::max(state.binScrollPos, 0);
    // The range is stretched to the position itself, since the real one is not known before a
    // layout. A saved 7 gives the range 0 to 7 with the bar at 7.
    scrollBar_->set(0, position, position);
}

void LumiSwatchPanel::run(PanelStep step, int argument) {
    if (step == PanelStep::refresh) refreshBins(argument);
    if (step == PanelStep::rebuildBins) refreshBins(1);
}

// Measured from the client at the time of the call, in pixels, whereas scrollBinBy counts rows.
int LumiSwatchPanel::visibleBinHeight() const {
    vlRect client;
    clientRect(&client);
    return std::max(client.bottom() - kBinTop, 0);
}

void LumiSwatchPanel::scrollBinBy(int rows) {
    scrollBar_->moveBy(rows);
    layoutBins(true, false);
}

// Only the answer 1 counts as yes; any other result means no deletion.
bool LumiSwatchPanel::confirmDelete(vlWindow* owner) {
    return alertDialog(owner, kDeleteQuestion, "Yes", "No", nullptr, 0, "") == 1;
}
