/*
 * Builds file choosers that carry a panel of extra options, for importing, exporting, locating a
 * file and opening Illustrator files. The panel owns its controls in a map keyed by option id. A
 * click on a box arrives as a command and goes to the dialog's optionChanged, which stores it; the
 * Illustrator and export dialogs then show their options again on the boxes. The choosing
 * functions for Illustrator, import and export copy the caller's values in, run the dialog and
 * write the results back once a file is chosen. The scale text is read just then.
 */
#include "toolkit/controls/vl_file_option_dialogs.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_types.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_illustrator_thumbnail.h"
#include "toolkit/vl_picture.h"

using namespace file_option_items;

namespace vl_file_option_dialogs_detail {

// The options' font is 6 x 13 pixels to four by eight dialog units.
int unitsToWidth(int units) {
    return units * 3 / 2;
}
int unitsToHeight(int units) {
    // 55 units are 715 / 8, so 89 pixels; multiplying first keeps the loss below one pixel.
    return units * 13 / 8;
}

constexpr int kPreviewSize = 128;

// The preview of the Illustrator dialog: a black frame of 128 x 128, white inside, and the
// thumbnail centred there.
class vlThumbnailView : public vlControl {
  public:
    // The view keeps the dialog, not a picture, and asks it for the current preview at each draw,
    // so a new selection needs no more than a redraw. The dialog owns the view through its panel,
    // and the pointer is not the view's to delete.
    vlThumbnailView(const vlRect& r, vlWindow* parent, const vlIllustratorFileDialog* dialog)
        : vlControl(r, parent, "preview", kPreview), dialog_(dialog) {
        create();
    }
    std::string className() const override { return "vlAiThumb"; }
    bool draw(vlEvent&) override {
        vlPaintDevice paint(this);
        vlOffscreenDevice off(this);
        vlRect r;
        clientRect(&r);
        vlBrush face(212 * 257, 208 * 257, 200 * 257);
        off.fillRect(r, face);
        const vlRect box(0, 0, kPreviewSize, kPreviewSize);
        vlBrush black(0, 0, 0);
        off.frameRect(box, black);
        vlBrush white(65535, 65535, 65535);
        off.fillRect(vlRect(1, 1, kPreviewSize - 1, kPreviewSize - 1), white);
        if (const vlPicture* p = dialog_->preview()) {
            const int inner = kPreviewSize - 2;
            // Centres in the 126 pixels inside the frame: a picture 100 wide starts at 1 + 13 =
            // 14. One wider than 126 would give a negative offset, which max holds at the frame's
            // inner edge.
            const int x = 1 + std::max(0, (inner - p->width()) / 2);
            const int y = 1 + std::max(0, (inner - p->height()) / 2);
            off.drawPicture(*p, x, y);
        }
        off.copyTo(&paint);
        return false;
    }
    bool onMouseDown(vlEvent&) override { return false; }
    bool onMouseUp(vlEvent&) override { return false; }

  private:
    const vlIllustratorFileDialog* dialog_;
};

// The model import dialog: "Move Objects to Center" and the scale in percent.
class vlImportFileDialog : public vlOptionFileDialog {
  public:
    vlImportFileDialog(const vlImportOptions& options, int filterIndex, std::string folder,
                       std::vector<vlFileFilter> filters)
        : vlOptionFileDialog(false, std::move(filters), filterIndex, folder, nullptr, nullptr,
                             nullptr, unitsToHeight(55)),
          options_(options) {
        addCaption("Please select a file to import", 6, 0, 200);
        vlCheckbox* center = addBox(kMoveToCenter, "Move Objects to Center", 99, 30, 110, false);
        if (options_.moveToCenter) center->check();
        addCaption("Scale:", 99, 13, 26);
        addField(kScale, 127, 10, 40, 14)
            ->setText(scaleAsPercentText(options_.scalePercent / 100).c_str());
    }
    std::string className() const override { return "vlImportFileDialog"; }
    vlImportOptions options_;

  protected:
    // Only the box is followed here; the scale is read from its field by typedScale after the
    // dialog closes.
    void optionChanged(int id) override {
        if (id == kMoveToCenter) options_.moveToCenter = box(id)->isChecked();
    }
};

// The locate-a-file dialog's "Skip All" box, stored into the caller's flag at every change.
class vlLocateFileDialog : public vlOptionFileDialog {
  public:
    vlLocateFileDialog(std::vector<vlFileFilter> filters, const char* prompt, bool* skipAll)
        : vlOptionFileDialog(false, std::move(filters), 0, fileDialogFolder(),
                             promptLine(prompt).c_str(), "Locate file", nullptr, unitsToHeight(42)),
          skipAll_(skipAll) {
        setItemText(2, "Skip");
        vlCheckbox* b = addBox(kSkipAll, "Skip All", 6, 0, 80, false);
        if (skipAll_ && *skipAll_) b->check();
        addCaption(
            "If you decide to skip you will see a question mark on the swatch with the "
            "missing image.",
            16, 14, 300);
        addCaption("Delete the swatch and the program will stop asking.", 16, 24, 300);
    }
    std::string className() const override { return "vlLocateFileDialog"; }

  protected:
    void optionChanged(int id) override {
        // Written straight to the caller, so a tick holds even when the dialog ends without a
        // file.
        if (id == kSkipAll && skipAll_) *skipAll_ = box(id)->isChecked();
    }

  private:
    // The prompt's opening line breaks, which space an alert's text, leave the one prompt line
    // empty.
    static std::string promptLine(const char* prompt) {
        std::string line = prompt ? prompt : "";
        // "\n\nFind it" becomes "Find it". If nothing but line breaks is there, the search gives
        // npos and the whole line is erased.
        line.erase(0, line.find_first_not_of("\r\n"));
        return line;
    }
    bool* skipAll_;
};

// The scale typed into a panel's field; the value stays when the text holds no number.
double typedScale(vlOptionFileDialog& d, double percent) {
    double scale = percent / 100;
    scaleFromPercentText(d.field(kScale)->getText(), scale);
    return scale;
}

// Makes dialog filters from the model table, leaving out its first rows. Callers must give
// modelFilterIndexForCode the same start, 0 for import and 1 for export, to keep the preselected
// filter in step with this list.
std::vector<vlFileFilter> modelFilters(size_t first) {
    std::vector<vlFileFilter> out;
    const auto& table = modelFormats();
    for (size_t i = first; i < table.size(); ++i)
        out.push_back({table[i].description, table[i].pattern});
    return out;
}

}  // namespace vl_file_option_dialogs_detail

using namespace vl_file_option_dialogs_detail;

// Keeps one rule between two of the flags: a layer cycle needs layers. Starting with both off,
// ticking the cycle turns both on, and clearing the layers then turns both off; clearing the cycle
// alone leaves the layers on. The other flags are independent.
void vlIllustratorOptions::click(int item, bool checked) {
    switch (item) {
        case kOpenAsLayers:
            openAsLayers = checked;
            if (!checked) layerCycle = false;
            break;
        case kLayerCycle:
            layerCycle = checked;
            if (checked) openAsLayers = true;
            break;
        case kUseColors:
            useColors = checked;
            break;
        case kDismantleGroups:
            dismantleGroups = checked;
            break;
        case kMoveToCenter:
            moveToCenter = checked;
            break;
        default:
            break;
    }
}

vlOptionFileDialog::~vlOptionFileDialog() = default;

// Takes dialog units relative to the options area and gives pixels. Position and size are
// converted separately: 99, 30, 110, 10 starts 148 right and 48 down and is 165 by 16.
vlRect vlOptionFileDialog::panelRect(int x, int y, int width, int height) const {
    const int left = optionsArea().left() + unitsToWidth(x);
    const int top = optionsArea().top() + unitsToHeight(y);
    return vlRect(left, top, left + unitsToWidth(width), top + unitsToHeight(height));
}

// Stores the new box under its id and returns a plain pointer that holds only while panel_ keeps
// it. Using an id twice would destroy the first control, so ids must differ across boxes and
// fields.
vlCheckbox* vlOptionFileDialog::addBox(int id, const char* text, int x, int y, int width,
                                       bool radio) {
    auto b = std::make_unique<vlCheckbox>(panelRect(x, y, width, 10), this, text, id, true, radio,
                                          nullptr, false);
    vlCheckbox* raw = b.get();
    panel_[id] = std::move(b);
    return raw;
}

void vlOptionFileDialog::addCaption(const char* text, int x, int y, int width) {
    auto c = std::make_unique<vlCaption>(panelRect(x, y, width, 9), this, text, 0, 1, nullptr,
                                         false, 0, 0, nullptr, 0);
    panel_[--nextCaptionId_] = std::move(c);
}

vlEditField* vlOptionFileDialog::addField(int id, int x, int y, int width, int height) {
    auto f = std::make_unique<vlEditField>(panelRect(x, y, width, height), this, id, true, false,
                                           false, false, false, false, false, false, false);
    vlEditField* raw = f.get();
    addToTabOrder(raw);
    panel_[id] = std::move(f);
    return raw;
}

vlCheckbox* vlOptionFileDialog::box(int id) const {
    const auto it = panel_.find(id);
    return it == panel_.end() ? nullptr : dynamic_cast<vlCheckbox*>(it->second.get());
}

vlEditField* vlOptionFileDialog::field(int id) const {
    const auto it = panel_.find(id);
    return it == panel_.end() ? nullptr : dynamic_cast<vlEditField*>(it->second.get());
}

// Acts through the box's own mouse handlers instead of changing options directly, so the change
// follows the same path as a real click. The point lies 3 pixels inside the box's corner. A
// missing or disabled box is left alone.
void vlOptionFileDialog::clickOption(int id) {
    vlCheckbox* b = box(id);
    if (!b || b->isDisabled()) return;
    vlEvent e(b, 0, 0, 0);
    e.point.set(b->boxRect().left() + 3, b->boxRect().top() + 3);
    b->onMouseDown(e);
    b->onMouseUp(e);
}

// Keeps the reports of the panel's controls away from the file dialog, whose items have ids of
// their own; other commands go on to it. Panel reports other than the click value and Tab end here
// without effect.
bool vlOptionFileDialog::onCommand(vlEvent& event) {
    // Tab from the scale field moves the focus like Tab from any item.
    if (panel_.count(event.id) != 0 && event.id > 0 && event.value != vlEditField::kTabbed) {
        // A box reports its click as a change beginning and then done; a field its commit.
        if (event.value == vlControl::kClick) optionChanged(event.id);
        return false;
    }
    return vlFileDialog::onCommand(event);
}

vlIllustratorFileDialog::vlIllustratorFileDialog(const vlIllustratorOptions& options,
                                                 const std::string& folder, plat::Window owner)
    : vlOptionFileDialog(false, {{"Adobe Illustrator Files", "*.ai"}, {"All files", "*.*"}}, 0,
                         folder, nullptr, nullptr, nullptr, unitsToHeight(84), owner),
      options_(options) {
    addCaption("Please select an Illustrator format vector file to open.", 6, 0, 250);
    panel_[kPreview] = std::make_unique<vlThumbnailView>(panelRect(9, 1, 86, 80), this, this);
    addBox(kOpenAsLayers, "Open as Layers", 100, 1, 150, false);
    addBox(kLayerCycle, "Open as Layer Cycle Object", 112, 12, 150, false);
    addBox(kUseColors, "Use Illustrator Colors", 100, 26, 150, false);
    addBox(kDismantleGroups, "Dismantle Incoming Groups", 100, 38, 150, false);
    addBox(kMoveToCenter, "Move Objects to Center", 100, 50, 150, false);
    if (options_.optionsDisabled) {
        // Disabled boxes show no layer choice; nothing of theirs is given back.
        options_.openAsLayers = options_.layerCycle = false;
        for (int id : {kOpenAsLayers, kLayerCycle, kUseColors, kDismantleGroups, kMoveToCenter})
            box(id)->disable();
    }
    // Hidden, not left out: showOptions still looks this box up and uses it without a null test.
    if (!options_.showLayerCycle) box(kLayerCycle)->hide();
    showOptions();
}

vlIllustratorFileDialog::~vlIllustratorFileDialog() = default;

vlControl* vlIllustratorFileDialog::previewWindow() const {
    const auto it = panel_.find(kPreview);
    return it == panel_.end() ? nullptr : it->second.get();
}

// Brings the boxes in line with options_, touching and redrawing just those that differ. It is
// what makes a second box change when one click has changed two flags.
void vlIllustratorFileDialog::showOptions() {
    const std::pair<int, bool> states[] = {{kOpenAsLayers, options_.openAsLayers},
                                           {kLayerCycle, options_.layerCycle},
                                           {kUseColors, options_.useColors},
                                           {kDismantleGroups, options_.dismantleGroups},
                                           {kMoveToCenter, options_.moveToCenter}};
    for (const auto& [id, on] : states) {
        vlCheckbox* b = box(id);
        if (b->isChecked() == on) continue;
        if (on)
            b->check();
        else
            b->uncheck();
        b->requestRedraw();
    }
}

void vlIllustratorFileDialog::optionChanged(int id) {
    options_.click(id, box(id)->isChecked());
    showOptions();
}

void vlIllustratorFileDialog::selectionChanged(const std::string& path) {
    preview_ = path.empty() ? nullptr : readIllustratorThumbnail(path);
    if (vlControl* view = previewWindow()) view->requestRedraw();
}

// Offers the file types from the second table row on. draftLabels changes just the words on the
// two quality boxes, not the values they stand for. filterChanged comes last because it reaches
// for controls the lines above it create.
vlExportFileDialog::vlExportFileDialog(const vlExportOptions& options, int filterIndex,
                                       const char* prompt, bool draftLabels,
                                       const std::string& folder)
    : vlOptionFileDialog(true, modelFilters(1), filterIndex, folder, prompt, nullptr, "Untitled",
                         unitsToHeight(50)),
      options_(options) {
    addCaption("Export:", 16, 18, 26);
    addBox(kAllObjects, "All Objects", 42, 18, 70, true);
    addBox(kSelectedObjects, "Selected Objects", 42, 31, 70, true);
    addBox(kVisibleObjects, "Visible Objects", 42, 44, 70, true);
    addCaption("Quality:", 121, 18, 27);
    addBox(kBestQuality, draftLabels ? "Best" : "Final", 148, 18, 45, true);
    addBox(kDraftQuality, draftLabels ? "Draft" : "Preview", 148, 31, 45, true);
    addBox(kBakeTransforms, "Bake Transforms", 121, 44, 75, false);
    addCaption("Scale:", 200, 18, 24);
    addField(kScale, 224, 16, 40, 14)
        ->setText(scaleAsPercentText(options_.scalePercent / 100).c_str());
    showOptions();
    filterChanged();
}

// Sets the boxes from options_, which keeps one scope and one quality ticked at a time. The
// position in scopeIds is the scope value, so 1 ticks Selected Objects; a value outside 0 to 2
// would tick none.
void vlExportFileDialog::showOptions() {
    const int scopeIds[] = {kAllObjects, kSelectedObjects, kVisibleObjects};
    for (int i = 0; i < 3; ++i) {
        vlCheckbox* b = box(scopeIds[i]);
        if (options_.scope == i)
            b->check();
        else
            b->uncheck();
        b->requestRedraw();
    }
    for (int i = 0; i < 2; ++i) {
        vlCheckbox* b = box(i == 0 ? kBestQuality : kDraftQuality);
        if (options_.quality == i)
            b->check();
        else
            b->uncheck();
        b->requestRedraw();
    }
    if (options_.bake)
        box(kBakeTransforms)->check();
    else
        box(kBakeTransforms)->uncheck();
}

void vlExportFileDialog::optionChanged(int id) {
    switch (id) {
        case kAllObjects:
        case kSelectedObjects:
        case kVisibleObjects:
            // Needs the three scope ids to be consecutive and in this order, the first giving 0
            // and the last 2; the quality ids likewise.
            options_.scope = id - kAllObjects;
            break;
        case kBestQuality:
        case kDraftQuality:
            options_.quality = id - kBestQuality;
            break;
        case kBakeTransforms:
            options_.bake = box(id)->isChecked();
            break;
        default:
            return;
    }
    showOptions();
}

// Quality, transforms and scale do not apply to every file type, so their controls follow the
// chosen filter. Turning them off leaves the values in options_ as they are.
void vlExportFileDialog::filterChanged() {
    const bool on = vlExportOptions::qualityApplies(browser().filterIndex());
    for (int id : {kBestQuality, kDraftQuality, kBakeTransforms, kScale}) {
        vlControl* w = panel_[id].get();
        if (on)
            w->enable();
        else
            w->disable();
        w->requestRedraw();
    }
}

// Before item 1 is handled, a typed name is rewritten to suit the chosen file type. A name that
// leads to an existing folder is left as typed.
void vlExportFileDialog::press(int id) {
    namespace fs = std::filesystem;
    const std::string typed = itemText(kNameItem);
    if (id == 1 && !typed.empty()) {
        const std::string& here = browser().folder();
        // A relative name counts from the browsed folder, not from the process's working
        // directory: "a" in "/home" is tested as "/home/a".
        const std::string full = typed.front() == '/' ? typed : here + "/" + typed;
        std::error_code ec;
        if (!fs::is_directory(fs::path(full), ec))
            setItemText(kNameItem, exportPathForFilter(typed, browser().filterIndex()).path());
    }
    vlOptionFileDialog::press(id);
}

bool locateFile(vlFileChoice& chooser, int count, const int* typeIds, const char* prompt,
                bool* skipAll) {
    std::vector<int> types;
    if (typeIds != nullptr && count > 0) types.assign(typeIds, typeIds + count);
    vlLocateFileDialog dialog(fileFiltersForTypes(types), prompt, skipAll);
    return dialog.choose(chooser);
}

bool chooseIllustratorFile(vlFileChoice& chooser, bool optionsDisabled, bool showLayerCycle,
                           bool* openAsLayers, bool* layerCycle, bool* useColors,
                           bool* dismantleGroups, bool* moveToCenter, vlWindow* owner) {
    vlIllustratorOptions o;
    o.openAsLayers = openAsLayers && *openAsLayers;
    o.layerCycle = layerCycle && *layerCycle;
    o.optionsDisabled = optionsDisabled;
    o.showLayerCycle = showLayerCycle;
    // These three carry nothing in. They are set before the dialog opens, so a cancel or disabled
    // options leave false, false and true behind, while the two layer flags then keep the caller's
    // values.
    if (useColors) *useColors = false;
    if (dismantleGroups) *dismantleGroups = false;
    if (moveToCenter) *moveToCenter = true;
    vlIllustratorFileDialog dialog(o, fileDialogFolder(), owner ? owner->drawingHandle() : nullptr);
    if (!dialog.choose(chooser)) return false;
    // With the options disabled the dialog has cleared its layer flags, and copying them back
    // would overwrite the caller's choice.
    if (optionsDisabled) return true;
    const vlIllustratorOptions& r = dialog.options();
    if (openAsLayers) *openAsLayers = r.openAsLayers;
    if (layerCycle) *layerCycle = r.layerCycle;
    if (useColors) *useColors = r.useColors;
    if (dismantleGroups) *dismantleGroups = r.dismantleGroups;
    if (moveToCenter) *moveToCenter = r.moveToCenter;
    return true;
}

bool chooseObjectImportFile(vlFileChoice& chooser, int type, double* scale, bool* moveToCenter) {
    vlImportOptions o;
    // The caller's scale is a factor and the options hold percent: 1.5 becomes 150, and typedScale
    // turns it back.
    if (scale) o.scalePercent = *scale * 100;
    if (moveToCenter) o.moveToCenter = *moveToCenter;
    vlImportFileDialog dialog(o, modelFilterIndexForCode(type, 0), fileDialogFolder(),
                              modelFilters(0));
    if (!dialog.choose(chooser)) return false;
    if (scale) *scale = typedScale(dialog, o.scalePercent);
    if (moveToCenter) *moveToCenter = dialog.options_.moveToCenter;
    return true;
}

bool chooseObjectExportFile(vlFileChoice& chooser, const char* prompt, int type, int* scope,
                            int* quality, bool* bake, double* scale, bool draftLabels) {
    vlExportOptions o;
    if (scope) o.scope = std::clamp(*scope, 0, 2);
    if (quality) o.quality = std::clamp(*quality, 0, 1);
    if (bake) o.bake = *bake;
    if (scale) o.scalePercent = *scale * 100;
    vlExportFileDialog dialog(o, modelFilterIndexForCode(type, 1), prompt, draftLabels,
                              fileDialogFolder());
    if (!dialog.choose(chooser)) return false;
    // The filter may have been changed in the dialog, so the path is fitted to the one in force at
    // the end, not the one asked for by type.
    chooser = exportPathForFilter(chooser.path(), dialog.browser().filterIndex());
    const vlExportOptions& r = dialog.options();
    if (scope) *scope = r.scope;
    if (quality) *quality = r.quality;
    if (bake) *bake = r.bake;
    if (scale) *scale = typedScale(dialog, r.scalePercent);
    return true;
}
