/*
 * Draws one swatch cell, which holds either a style record or a preset, and runs the drags between
 * cells. Painting strokes the coloured rings first and puts the thumbnail, split marker, badge or
 * empty picture inside them. During a drag the entered cell sets a highlight or split flag that
 * the next paint shows, and a drop or a double click ends in handOver, which passes the swatch
 * states to the manager of the cell's kind, or the cells themselves to the preset host. Cells
 * share the ring pens, the table of bin scrollers and the time of the last scroll check. A click
 * on the badge leaves this path and starts the repair of missing images.
 */
#include "app/controls/lumi_swatch_control.h"

#include <cstring>
#include <unordered_map>

#include "core/vl_color.h"
#include "materials/images/image_thumbnail.h"
#include "materials/material_x.h"
#include "objects/object_x_style.h"
#include "platform/clock.h"
#include "project/libraries/lumi_preset_style.h"
#include "project/libraries/lumi_style.h"
#include "project/libraries/swatch_map_repair.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace lumi_swatch_control_detail {

// Colour presets of the rings, outside to inside.
constexpr int kNormalRings[LumiSwatchControl::kRingCount] = {11, 12, 13, 14, 11};
// Both marked sets keep black (6) as the outermost and innermost ring and differ only in the three
// rings between.
constexpr int kHighlightRings[LumiSwatchControl::kRingCount] = {6, 25, 25, 25, 6};
constexpr int kSecondaryRings[LumiSwatchControl::kRingCount] = {6, 27, 27, 27, 6};
constexpr int kBlack = 6;
constexpr int kEmptyGrey = 29;

// The bins a resting drag scrolls, by drag kind: panel number and the height of a row.
struct BinScroll {
    int kind;
    int panel;
    int rowHeight;
};
// Kinds without an entry, such as kGradientPreset, do not scroll: binScrollOf gives null for them
// and dragOver does nothing.
constexpr BinScroll kBinScrolls[] = {
    {LumiSwatchControl::kMaterial, 8, 60},
    {LumiSwatchControl::kObjectStyle, kObjectStyleSwatchesPanel, 83},
    {LumiSwatchControl::kLight, kLightStylePanel, 60},
    {LumiSwatchControl::kLightingStyle, kLightingStylePanel, 83},
};

const BinScroll* binScrollOf(int kind) {
    for (const BinScroll& s : kBinScrolls)
        if (s.kind == kind) return &s;
    return nullptr;
}

// Shared by every cell: a drag resting over several cells still scrolls once per interval.
int64_t gLastScrollCheck = 0;

// A function's static is built on the first call, so a scroller can be registered before this
// file's own globals are set up. The map holds bare pointers and owns none of them.
std::unordered_map<int, SwatchBinScroller*>& scrollers() {
    static std::unordered_map<int, SwatchBinScroller*> map;
    return map;
}

// Made once and kept for the process: every cell strokes its rings with the same pens.
int sharedPens(const int (&colours)[LumiSwatchControl::kRingCount],
               LumiSwatchControl::PenList* cache, LumiSwatchControl::PenList* out) {
    // An empty first entry means the cache was not filled yet, so callers must pass a list that
    // starts out as all nulls and outlives the call.
    if ((*cache)[0] == nullptr) {
        for (int i = 0; i < LumiSwatchControl::kRingCount; ++i) {
            const vlColor colour(colours[i]);
            (*cache)[static_cast<size_t>(i)] = new vlPen(1, &colour);
        }
    }
    *out = *cache;
    return LumiSwatchControl::kRingCount;
}

// Copies the pixels, 4 bytes each, into a picture that drawPicture accepts. When either side has
// no pixels the copy is skipped and the picture is returned as constructed.
vlPicture pictureOf(const ImageThumbnail& thumbnail) {
    vlPicture picture(thumbnail.width(), thumbnail.height());
    if (picture.hasPixels() && thumbnail.hasPixels())
        std::memcpy(picture.pixels(), thumbnail.pixels(),
                    static_cast<size_t>(thumbnail.width()) * thumbnail.height() * 4);
    return picture;
}

void fill(vlDevice& device, int left, int top, int right, int bottom, int colour) {
    // The halves of a very small cell can come out empty or inverted after their margins are taken
    // off; those are skipped.
    if (right <= left || bottom <= top) return;
    device.fillRect(vlRect(left, top, right, bottom), vlBrush(vlColor(colour)));
}

// Half the cell as an empty frame, the thumbnail showing in the other half: where a dragged
// swatch would go in.
void drawSplit(vlDevice& device, const vlPicture& thumb, int b, int w, int h, int clientW,
               int halfW, int halfH, bool vertical) {
    if (vertical) {
        // For b = 5 and a thumbnail of 60 x 60 the cell is 70 wide and halfW is 35: black covers x
        // 0 to 35, grey 6 to 33 inside it, and the thumbnail starts at 35. It keeps its full size,
        // so its right part runs past the cell's edge.
        fill(device, 0, 0, halfW, h + 2 * b, kBlack);
        fill(device, b + 1, b + 1, halfW - 2, h + b - 1, kEmptyGrey);
        device.drawPicture(thumb, halfW, b);
    } else {
        fill(device, 0, 0, clientW, halfH, kBlack);
        fill(device, b + 1, b + 1, w + b - 1, halfH - 2, kEmptyGrey);
        device.drawPicture(thumb, b, halfH);
    }
}

void runPanel(int number, PanelStep step, int argument) {
    // A panel that projectPanel does not find is passed over, so callers need not check which
    // panels exist.
    if (ProjectPanel* panel = projectPanel(number)) panel->run(step, argument);
}

}  // namespace lumi_swatch_control_detail

// A second scroller for the same panel replaces the first, and null removes the entry. As only the
// pointer is kept, a scroller has to be unregistered before it is destroyed.
void registerSwatchBinScroller(int panelNumber, SwatchBinScroller* scroller) {
    if (scroller != nullptr)
        lumi_swatch_control_detail::scrollers()[panelNumber] = scroller;
    else
        lumi_swatch_control_detail::scrollers().erase(panelNumber);
}

SwatchBinScroller* swatchBinScroller(int panelNumber) {
    const auto it = lumi_swatch_control_detail::scrollers().find(panelNumber);
    return it != lumi_swatch_control_detail::scrollers().end() ? it->second : nullptr;
}

LumiSwatchControl::LumiSwatchControl(vlWindow* parent, const vlRect& bounds, int32_t commandId,
                                     int32_t dragKind, bool showSelection, bool acceptAnyDrop,
                                     bool insertOnDrop, bool verticalSplit)
    : vlDragCtl(bounds, parent, "", commandId, dragKind),
      showSelection_(showSelection),
      acceptAnyDrop_(acceptAnyDrop),
      insertOnDrop_(insertOnDrop),
      verticalSplit_(verticalSplit) {
    // Mouse moves keep coming while the button rests, so a drag held near a bin's edge scrolls.
    setAutoRepeat(true);
    create();
}

LumiSwatchControl::~LumiSwatchControl() {
    // The base's own check cannot see this cell's payload any more: the cell lets it go here, so
    // the current payload never names a cell that is gone.
    if (currentDragPayload() == &state_) {
        // The flag has to be set before the refresh: while it is false, dragPayload fills state_
        // and hands out its address again.
        dying_ = true;
        refreshPayload();
    }
}

void LumiSwatchControl::setEmptyPicture(int32_t bitmapId) {
    setBackgroundPictureId(bitmapId);
}

void LumiSwatchControl::refreshTooltip() {
    if (record_ != nullptr)
        setTooltip(record_->name(), false);
    else if (preset_ != nullptr)
        setTooltip(preset_->name().c_str(), false);
    else
        setTooltip("", false);
}

// Keeps the bare pointer and leaves preset_ as it is; where both are set, the tooltip, the frame
// and the content go by the record. Without redraw the cell shows its old picture until something
// else refreshes it, while the tooltip changes at once.
void LumiSwatchControl::setRecord(LumiStyle* record, bool redraw) {
    record_ = record;
    if (redraw) refresh();
    refreshTooltip();
}

void LumiSwatchControl::setPreset(LumiPresetStyle* preset, bool redraw) {
    preset_ = preset;
    if (redraw) refresh();
    refreshTooltip();
}

// A negative row stands for a cell outside a bin: scrollBinNear then leaves the bin alone.
void LumiSwatchControl::setBinPosition(int32_t row, int32_t column) {
    binRow_ = row;
    binColumn_ = column;
}

void LumiSwatchControl::binPosition(int32_t* row, int32_t* column) const {
    *row = binRow_;
    *column = binColumn_;
}

void LumiSwatchControl::refreshIfShown() {
    if (!isHidden()) refresh();
}

// Fills the list from a cache made on the first call and returns the number of rings. The pens
// belong to the cache, so callers must not delete them.
int LumiSwatchControl::normalPens(PenList* out) {
    static PenList pens{};
    return lumi_swatch_control_detail::sharedPens(lumi_swatch_control_detail::kNormalRings, &pens,
                                                  out);
}

int LumiSwatchControl::highlightPens(PenList* out) {
    static PenList pens{};
    return lumi_swatch_control_detail::sharedPens(lumi_swatch_control_detail::kHighlightRings,
                                                  &pens, out);
}

int LumiSwatchControl::primaryPens(PenList* out) {
    // The primary selection wears the drag highlight's rings.
    static PenList pens{};
    return lumi_swatch_control_detail::sharedPens(lumi_swatch_control_detail::kHighlightRings,
                                                  &pens, out);
}

int LumiSwatchControl::secondaryPens(PenList* out) {
    static PenList pens{};
    return lumi_swatch_control_detail::sharedPens(lumi_swatch_control_detail::kSecondaryRings,
                                                  &pens, out);
}

// Strokes the rings from the cell's edge inwards and returns their number, which is also the
// border width that draw passes on as the offset of the content.
int LumiSwatchControl::drawFrame(vlDevice& device) {
    int selection = 0;
    if (record_ != nullptr)
        selection = record_->selection();
    else if (preset_ != nullptr)
        selection = preset_->selected ? LumiStyle::kPrimary : LumiStyle::kNotSelected;
    PenList pens{};
    // Selection comes before the drag highlight, so a selected cell looks the same while a drag is
    // over it. With showSelection_ off the selection is ignored and only the highlight can change
    // the rings.
    if (showSelection_ && selection == LumiStyle::kPrimary)
        primaryPens(&pens);
    else if (showSelection_ && selection == LumiStyle::kAdditional)
        secondaryPens(&pens);
    else if (dragHighlight_)
        highlightPens(&pens);
    else
        normalPens(&pens);
    vlRect ring;
    clientRect(&ring);
    for (vlPen* pen : pens) {
        pen->select(&device);
        device.strokeRect(ring);
        pen->deselect();
        // Each ring lies one pixel further in than the one before, so five rings take up pixels 0
        // to 4 and the content begins at 5.
        ring.inset(1, 1);
    }
    return kRingCount;
}

const vlPicture& LumiSwatchControl::badgePicture() {
    // A red disc with a white exclamation mark: images of the swatch are missing.
    static const vlPicture badge = [] {
        vlPicture p(kBadgeSide, kBadgeSide);
        const vlFloatColor clear{0.0f, 0.0f, 0.0f, 0.0f};
        const vlFloatColor red{0.85f, 0.1f, 0.1f, 1.0f};
        const vlFloatColor white{1.0f, 1.0f, 1.0f, 1.0f};
        for (int y = 0; y < kBadgeSide; ++y) {
            for (int x = 0; x < kBadgeSide; ++x) {
                const double dx = x - 7.5, dy = y - 7.5;
                // The centre lies between pixels 7 and 8. Pixel (7, 1) gives 0.25 + 42.25 = 42.5,
                // within 56.25, and is red; (7, 0) gives 0.25 + 56.25 = 56.5 and stays clear, so
                // the disc does not touch the picture's edge.
                const bool inDisc = dx * dx + dy * dy <= 7.5 * 7.5;
                // Two columns wide: rows 3 to 9 are the stroke, rows 11 and 12 the dot, and row 10
                // stays red between them.
                const bool mark = (x == 7 || x == 8) && ((y >= 3 && y <= 9) || y == 12 || y == 11);
                p.setPixel(x, y, !inDisc ? clear : mark && y != 10 ? white : red);
            }
        }
        return p;
    }();
    return badge;
}

// Fills the area inside a border of b pixels. It relies on the frame being drawn already: the
// split marker paints over the rings and strokes them again, and the badge overlaps the innermost
// one.
void LumiSwatchControl::drawContent(vlDevice& device, int b) {
    vlRect client;
    clientRect(&client);
    const int clientW = client.width(), clientH = client.height();
    const int w = clientW - 2 * b, h = clientH - 2 * b;
    const int halfW = clientW / 2, halfH = clientH / 2;
    if (record_ != nullptr || preset_ != nullptr) {
        const ImageThumbnail* thumb = nullptr;
        // A record is asked for a thumbnail of the inner size, so nothing is requested when the
        // rings leave no room; a preset gives the one it has.
        if (w > 0 && h > 0)
            thumb = record_ != nullptr ? record_->thumbnail(w, h, nullptr) : preset_->thumbnail();
        if (thumb != nullptr && thumb->hasPixels()) {
            const vlPicture picture = lumi_swatch_control_detail::pictureOf(*thumb);
            if (!splitMarker_) {
                device.drawPicture(picture, b, b);
            } else {
                lumi_swatch_control_detail::drawSplit(device, picture, b, w, h, clientW, halfW,
                                                      halfH, verticalSplit_);
                // The black half of the marker starts at the cell's corner and has covered the
                // rings there.
                drawFrame(device);
            }
        }
        if (record_ != nullptr && record_->hasMissingImages()) {
            const int thumbH = thumb != nullptr && thumb->hasPixels() ? thumb->height() : h;
            // The badge sits over the thumbnail's lower left corner: with b = 5 and a thumbnail 60
            // high its top left pixel is at (4, 50).
            device.drawPicture(badgePicture(), b - 1, thumbH - 2 * b);
        }
        // A filled cell whose thumbnail is not available shows just its frame and badge; the empty
        // picture is kept for cells that hold nothing.
        return;
    }
    const vlPicture* empty = backgroundPicture();
    // A picture set directly goes before the resource id, and the grey fill is the last resort.
    if (empty == nullptr && backgroundPictureId() != 0)
        empty = pictureForResource(backgroundPictureId());
    if (empty != nullptr && empty->hasPixels())
        device.drawPicture(*empty, b, b);
    else
        lumi_swatch_control_detail::fill(device, b, b, b + w, b + h,
                                         lumi_swatch_control_detail::kEmptyGrey);
}

bool LumiSwatchControl::draw(vlEvent&) {
    vlPaintDevice paint(this);
    // Everything is composed off screen and copied in one step, so the overlapping layers do not
    // flicker.
    vlOffscreenDevice off(this);
    const int b = drawFrame(off);
    drawContent(off, b);
    off.copyTo(&paint);
    return true;
}

// The pointer leads into this cell, so it is valid only as long as the cell lives; the destructor
// withdraws it for that reason.
void* LumiSwatchControl::dragPayload() {
    if (dying_) return nullptr;
    return const_cast<SwatchControlState*>(&swatchState());
}

// Refills the one state_ member on each call, so a reference from an earlier call shows the new
// values too. Whoever needs a lasting state must copy it, as handOver does. The preset is not part
// of it, since presets are handed over as cells.
const SwatchControlState& LumiSwatchControl::swatchState() {
    state_.kind = dragType();
    state_.record = record_;
    state_.editor = editorSwatch_;
    state_.editorRecord = editorSwatch_ ? record_ : nullptr;
    state_.row = binRow_;
    state_.column = binColumn_;
    state_.commandId = commandId();
    state_.copy = altAtPress();
    return state_;
}

bool LumiSwatchControl::onCommand(vlEvent& event) {
    return parent() != nullptr ? parent()->onCommand(event) : true;
}

bool LumiSwatchControl::onKeyDown(vlEvent& event) {
    return parent() != nullptr ? parent()->onKeyDown(event) : true;
}

// Refuses other drag kinds. An empty cell, or one that accepts any drop, is highlighted as a
// whole; a filled one takes the drag only with insertOnDrop_ and then shows the split marker.
bool LumiSwatchControl::dragEnter(vlDragCtl* dragged, vlEvent&) {
    if (dragged == nullptr || dragged->dragType() != dragType()) return false;
    if ((record_ == nullptr && preset_ == nullptr) || acceptAnyDrop_) {
        dragHighlight_ = true;
        refresh();
        return true;
    }
    if (!insertOnDrop_) return false;
    // A swatch dragged over its own cell would go back where it is: no marker.
    auto* source = dynamic_cast<LumiSwatchControl*>(dragged);
    // Compares contents, not cells: another cell showing the same record counts as this one. A
    // null record or preset on this side is left out of the comparison.
    const bool itself = source != nullptr && (record_ == nullptr || record_ == source->record()) &&
                        (preset_ == nullptr || preset_ == source->preset());
    if (!itself) splitMarker_ = true;
    refresh();
    return true;
}

bool LumiSwatchControl::dragLeave(vlDragCtl*, vlEvent&) {
    dragHighlight_ = false;
    splitMarker_ = false;
    refresh();
    return true;
}

bool LumiSwatchControl::dragOver(vlDragCtl* dragged, vlEvent& event, bool*) {
    // Both cells must be of a kind that has a bin, but this test does not ask for the same kind.
    if (dragged != nullptr && lumi_swatch_control_detail::binScrollOf(dragType()) != nullptr &&
        lumi_swatch_control_detail::binScrollOf(dragged->dragType()) != nullptr)
        scrollBinNear(event);
    return true;
}

void LumiSwatchControl::scrollBinNear(const vlEvent& event) {
    const int64_t now = plat::steadyMillis();
    if (now - lumi_swatch_control_detail::gLastScrollCheck <= kScrollMs) return;
    // The time is noted before the bin is looked up, so a cell that then scrolls nothing still
    // uses up the interval for all cells.
    lumi_swatch_control_detail::gLastScrollCheck = now;
    const lumi_swatch_control_detail::BinScroll* bin =
        lumi_swatch_control_detail::binScrollOf(dragType());
    SwatchBinScroller* scroller = bin != nullptr ? swatchBinScroller(bin->panel) : nullptr;
    // A cell outside a bin (an editor's own swatch) has no bin to scroll.
    if (scroller == nullptr || binRow_ < 0) return;
    const int y = event.point.y();
    // Upward scrolling needs the pointer near the top of row 0. Otherwise the cell's own y is
    // turned into a height within the bin: for a material cell in row 3 and y = 50 that is 50 + 3
    // * 60 = 230, and the bin scrolls down once this reaches its visible height less the margin.
    if (binRow_ == 0 && y <= kScrollMargin)
        scroller->scrollBinBy(-1);
    else if (y + binRow_ * bin->rowHeight >= scroller->visibleBinHeight() - kScrollMargin)
        scroller->scrollBinBy(1);
}

// Clears both markers before looking at the source, so they vanish even when the drop is ignored.
// A null or foreign control fails the cast and ends here.
bool LumiSwatchControl::drop(vlDragCtl* dragged, vlEvent& event) {
    dragHighlight_ = false;
    splitMarker_ = false;
    refresh();
    auto* source = dynamic_cast<LumiSwatchControl*>(dragged);
    if (source == nullptr || source->dragType() != dragType()) return true;
    handOver(source, this, event.alt);
    return true;
}

// Routes by this cell's kind. A null target means a double click instead of a drop, and reaches
// the manager as a null state. A manager that does not exist, or a kind not listed, makes the call
// do nothing.
void LumiSwatchControl::handOver(LumiSwatchControl* source, LumiSwatchControl* target, bool alt) {
    if (dragType() == kGradientPreset) {
        // An empty preset cell has nothing to hand over.
        auto* host = dynamic_cast<LumiSwatchPresetHost*>(parent());
        if (host != nullptr && source->preset() != nullptr) host->presetDropped(source, target);
        return;
    }
    const StyleManagers& m = styleManagers();
    // The source's state first: the target's is the same object when a cell takes its own drop.
    const SwatchControlState from = source->swatchState();
    const SwatchControlState* to = target != nullptr ? &target->swatchState() : nullptr;
    switch (dragType()) {
        case kMaterial:
            if (m.materials != nullptr) m.materials->dropSwatch(from, to);
            break;
        case kObjectStyle:
            // Object styles alone also get the Alt state of the closing event; the other managers
            // have just the copy flag in the source's state.
            if (m.objectStyles != nullptr) m.objectStyles->dropSwatch(from, to, alt);
            break;
        case kLightingStyle:
            if (m.lightingStyles != nullptr) m.lightingStyles->dropSwatch(from, to);
            break;
        case kLight:
            if (m.lights != nullptr) m.lights->dropSwatch(from, to);
            break;
        default:
            break;
    }
}

bool LumiSwatchControl::onDoubleClick(vlEvent& event) {
    onMouseUp(event);
    // Brings the payload up to date after the press has been ended, before the swatch is handed
    // over without a target cell.
    refreshPayload();
    handOver(this, nullptr, event.alt);
    return true;
}

// The hit area is measured from the cell's lower left corner, not from the thumbnail. With a badge
// side of 16, five rings and a cell 70 high it is x up to 21 and y from 54.
bool LumiSwatchControl::onBadge(const vlEvent& event) const {
    if (record_ == nullptr || !record_->hasMissingImages()) return false;
    vlRect client;
    clientRect(&client);
    return event.point.x() <= kBadgeSide + kRingCount &&
           event.point.y() >= client.height() - kBadgeSide;
}

bool LumiSwatchControl::onMouseDown(vlEvent& event) {
    if (onBadge(event)) {
        // A click on the badge is used up here: it neither takes the focus nor begins a drag.
        repairMissingImages();
        return true;
    }
    takeFocus(this);
    return vlDragCtl::onMouseDown(event);
}

// Asks what to do about the missing images, then repairs or removes the swatch. It uses record_
// unchecked and so must be called only with a record set, which onBadge ensures for a click.
void LumiSwatchControl::repairMissingImages() {
    const bool material = dragType() == kMaterial;
    if (!material && dragType() != kObjectStyle) return;
    LumiSceneManager* scenes = sceneManager();
    const StyleManagers& m = styleManagers();
    // The casts give both branches the common base type that the conditional needs.
    LumiStyleManager* manager = material ? static_cast<LumiStyleManager*>(m.materials)
                                         : static_cast<LumiStyleManager*>(m.objectStyles);
    if (scenes == nullptr || manager == nullptr) return;
    // Kept in a local because record_ is cleared during a deletion and a repair refreshes panels
    // before this cell.
    LumiStyle* record = record_;
    std::vector<ImageFile*> missing;
    record->collectMissingImages(missing);
    const int choice = repairMissingMaps(*scenes, static_cast<int>(missing.size()),
                                         material ? "Material" : "Object Style");
    if (choice == kRepairMaps) {
        // Has to come before the refreshes below, which ask the record for its thumbnail again.
        record->setThumbnailStale(true);
        if (material) {
            if (auto* shown = dynamic_cast<MaterialX*>(record->member()))
                shown->markMapsChanged(true);
            // The editor reloads only when it is showing this very record, so another material
            // being edited there is left alone.
            if (m.materials->editorRecord == record)
                lumi_swatch_control_detail::runPanel(kMaterialEditorPanel, PanelStep::reloadEdited,
                                                     0);
        } else {
            if (auto* style = dynamic_cast<ObjectXStyle*>(record->member()))
                style->resetShaderImages(1);
            record->needsUpdate = true;
            lumi_swatch_control_detail::runPanel(kObjectStyleSwatchesPanel, PanelStep::refresh, 0);
        }
        lumi_swatch_control_detail::runPanel(kMaterialDocksPanel, PanelStep::refresh, 0);
        lumi_swatch_control_detail::runPanel(kPreviewPanel, PanelStep::refresh, 1);
        refresh();
    } else if (choice == kDeleteSwatch) {
        // removeSwatches is given no record, so this one is made the selection first.
        manager->list().select(record, false);
        if (material) {
            lumi_swatch_control_detail::runPanel(kMaterialEditorPanel, PanelStep::refresh, 0);
            lumi_swatch_control_detail::runPanel(kMaterialDocksPanel, PanelStep::refresh, 0);
        }
        // The record may be gone once removed: the cell lets go of it first.
        setRecord(nullptr, true);
        manager->removeSwatches(true, true);
    } else {
        // With any other answer nothing has changed, and the swatch index is not written.
        return;
    }
    manager->writeSwatchIndex(nullptr, false);
}

// Null entries are skipped. Searching for a null record finds the first cell that has none, which
// may still hold a preset.
LumiSwatchControl* LumiSwatchControl::findByRecord(const std::vector<LumiSwatchControl*>& controls,
                                                   const LumiStyle* record) {
    for (LumiSwatchControl* c : controls)
        if (c != nullptr && c->record() == record) return c;
    return nullptr;
}

// Returns the first match, so the answer is definite only when no two cells in the list share a
// position.
LumiSwatchControl* LumiSwatchControl::findByBinPosition(
    const std::vector<LumiSwatchControl*>& controls, int32_t row, int32_t column) {
    for (LumiSwatchControl* c : controls) {
        if (c == nullptr) continue;
        int32_t r = 0, col = 0;
        c->binPosition(&r, &col);
        if (r == row && col == column) return c;
    }
    return nullptr;
}
