// The gradient editor's presets: the list read from the gradient folder, its 40 swatches and scroll
// bar, the "Presets" menu (save, duplicate, delete, clear), renaming through the name field and
// reordering by drops. Each change reaches the folder at once.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dialogs/gradient_preset_names.h"
#include "app/dialogs/lumi_gradient_editor.h"
#include "app/dialogs/lumi_gradient_preview.h"
#include "app/dialogs/lumi_prompts.h"
#include "core/alert_message.h"
#include "materials/images/image_thumbnail.h"
#include "project/libraries/gradient_presets.h"
#include "project/libraries/lumi_preset_style.h"
#include "project/libraries/swatch_library_files.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace lumi_gradient_editor_presets_detail {

// 8 columns by 5 rows give 40 swatches, so the command ids run from kFirstSwatchId (40) to 79.
// buildPresetControls, refreshPresetSwatches and presetCommand all rely on this count.
constexpr int kSwatchCount = LumiGradientEditor::kSwatchColumns * LumiGradientEditor::kSwatchRows;
// The kind passed with the swatch commands the editor sends to itself. presetCommand tells those
// apart by id and value and looks at the kind for the scroll bar alone.
constexpr int32_t kNotifyKind = 22;
// Scroll kinds of the preset bar.
constexpr int32_t kLineForward = 14;
constexpr int32_t kLineBack = 15;
constexpr int32_t kPageForward = 16;
constexpr int32_t kPageBack = 17;
constexpr int32_t kThumb = 18;

constexpr char kSelectFirst[] = "\rPlease select a preset first.";
constexpr char kCannotDelete[] = "\rUnable to delete preset file.";
constexpr char kCannotRename[] = "\rUnable to rename preset file.";

// The thumbnail framing of each gradient type: angle and scale.
struct Framing {
    double angle;
    double scale;
};
// Indexed by gradient type, so it needs one entry for each of the six types, in type order.
constexpr Framing kThumbnailFraming[6] = {{45, 1.0}, {0, 1.0},  {0, 0.5},
                                          {0, 0.6},  {0, 0.52}, {0, 0.9}};

// Renders the gradient at 50 x 50 and copies the pixels as one block of 50 * 50 * 4 = 10000 bytes,
// which requires both pictures to be packed at four bytes a pixel with no row padding. If either
// has no pixels, the copy is skipped and the thumbnail is returned as constructed.
std::unique_ptr<ImageThumbnail> thumbnailOf(const Gradient& gradient) {
    // The clamp keeps the table lookup in range: a type of 9 is drawn as 5, a type of -1 as 0.
    const int type = std::clamp(gradient.type, 0, 5);
    const Framing& f = kThumbnailFraming[type];
    std::unique_ptr<vlPicture> picture = renderGradientPreview(
        gradient, 50, 50, type, f.angle, f.scale, true, false, true, false, 4);
    auto thumbnail = std::make_unique<ImageThumbnail>(50, 50);
    if (picture && picture->hasPixels() && thumbnail->hasPixels())
        std::memcpy(thumbnail->pixels(), picture->pixels(), static_cast<size_t>(50) * 50 * 4);
    return thumbnail;
}

// The preset receives a Gradient object of its own, so it can outlive the argument, which may be
// the one in the editor. The thumbnail is rendered here once; a preset whose gradient changed
// later would need a new one.
std::unique_ptr<LumiPresetStyle> newPreset(const std::string& name, const Gradient& gradient) {
    auto copy = std::make_unique<Gradient>();
    copy->assign(gradient);
    auto preset = std::make_unique<LumiPresetStyle>(name.c_str(), std::move(copy));
    preset->setThumbnail(thumbnailOf(gradient));
    return preset;
}

// The cast is unchecked. It holds because presets enter the list with a Gradient payload, from
// newPreset or loadPresets. The reference is good for as long as the preset keeps that payload.
const Gradient& gradientOf(const LumiPresetStyle& preset) {
    return *static_cast<const Gradient*>(preset.payload());
}

// The format must contain exactly one %s and no other conversion. The buffer then suffices: "a%sb"
// with "xyz" reserves 4 + 3 + 1 = 8 bytes and needs 6. The name is passed as an argument, so a
// percent sign in it is printed as it stands.
std::string filled(const char* format, const std::string& name) {
    std::vector<char> text(std::strlen(format) + name.size() + 1);
    std::snprintf(text.data(), text.size(), format, name.c_str());
    return text.data();
}

}  // namespace lumi_gradient_editor_presets_detail

using namespace lumi_gradient_editor_presets_detail;

std::unique_ptr<LumiPresetStyle> makeGradientPreset(const std::string& name,
                                                    const Gradient& gradient) {
    return newPreset(name, gradient);
}

// Appends to swatches_ without clearing it, so it must run once, and before showPresets or
// refreshPresetSwatches, which use the bar and the swatches unchecked.
void LumiGradientEditor::buildPresetControls() {
    presetMenu_ = std::make_unique<vlMenu>(vlRect(22, 305, 122, 322), this, kPresetMenuId, false,
                                           false, false, nullptr, false);
    presetMenu_->addItem("Save Preset...", kSavePreset);
    presetMenu_->addItem("Duplicate Preset", kDuplicatePreset);
    presetMenu_->addItem("Delete Preset...", kDeletePreset);
    presetMenu_->addSeparator();
    presetMenu_->addItem("Clear Current", kClearCurrent);
    presetMenu_->setTitle("Presets", false, false);
    nameCaption_ = std::make_unique<vlCaption>(vlRect(328, 306, 403, 323), this, "Preset Name:", 0,
                                               0, nullptr, false, 0, 0, "Arial", 11);
    nameField_ =
        std::make_unique<vlEditField>(vlRect(402, 305, 502, 322), this, kPresetNameId, false, false,
                                      false, false, false, false, false, true, false);
    // Swatch 13 falls in row 1, column 5: its corner is x = 22 + 300 = 322, y = 330 + 60 = 390 and
    // its id is 53. presetCommand turns the id back into a list index, so the order must stay row
    // by row.
    for (int i = 0; i < kSwatchCount; ++i) {
        const int row = i / kSwatchColumns;
        const int col = i % kSwatchColumns;
        const int x = 22 + kSwatchSide * col;
        const int y = 330 + kSwatchSide * row;
        auto swatch = std::make_unique<LumiSwatchControl>(
            this, vlRect(x, y, x + kSwatchSide, y + kSwatchSide), kFirstSwatchId + i,
            LumiSwatchControl::kGradientPreset, true, true, true, false);
        swatch->setBinPosition(row, col);
        swatches_.push_back(std::move(swatch));
    }
    // Made last, so a non-null presetBar_ also means that the name field and the swatches exist;
    // clearPresetSelection tests for that. Its height of 300 matches five rows of 60, and
    // showPresets sets its range once the list is known.
    presetBar_ = std::make_unique<vlScrollbar>(vlRect(502, 330, 518, 630), this, kPresetBarId, true,
                                               0, 0, 0);
    presetBar_->setPageStep(kSwatchRows);
}

int LumiGradientEditor::presetScrollRow() const {
    return presetBar_ ? presetBar_->position() : 0;
}

// ---- the list ----

void LumiGradientEditor::loadPresets() {
    // The swatches hold plain pointers into presets_, so they let go of them before the list is
    // destroyed.
    for (auto& swatch : swatches_)
        swatch->setPreset(nullptr, false);
    presets_.clear();
    // The name list decides the order. A preset whose file fails to load is left out and the rest
    // still load. The swatches stay empty until showPresets or refreshPresetSwatches fills them.
    for (const std::string& name : readSwatchNameList(presetFolder_.c_str(), kGradientPresets)) {
        auto preset = std::make_unique<LumiPresetStyle>("", std::make_unique<Gradient>());
        if (loadGradientPreset(presetFolder_.c_str(), name, *preset) != 0) continue;
        // The file's stem names the preset: a Name line that says otherwise would send a later
        // rename or delete to another file.
        preset->setName(name.c_str());
        presets_.push_back(std::move(preset));
    }
}

// Passes no single preset, just the records in list order, so this call carries the order of the
// list and no new gradient. The pointers are borrowed for the call; presets_ keeps ownership.
void LumiGradientEditor::writePresetIndex() {
    std::vector<LumiPresetStyle*> records;
    for (auto& p : presets_)
        records.push_back(p.get());
    saveGradientPreset(presetFolder_.c_str(), "", nullptr, true, &records);
}

// Brings the bar, name field, selection flags and swatches into line with presets_ and
// selectedPreset_, so call it after the list has changed. With loadSelected it overwrites the
// edited gradient without recording an undo level; a caller that wants one must call pushUndo
// first.
void LumiGradientEditor::showPresets(bool scrollToSelection, bool loadSelected) {
    // Rounds up to whole rows: 40 presets give 47 / 8 = 5 rows and no scrolling, 41 give 48 / 8 =
    // 6 rows and a range of 0 to 1.
    const int rows = (presetCount() + kSwatchColumns - 1) / kSwatchColumns;
    presetBar_->setRange(0, std::max(rows - kSwatchRows, 0));
    presetBar_->setPageStep(kSwatchRows);
    if (selectedPreset_ < 0 || selectedPreset_ >= presetCount()) {
        selectedPreset_ = -1;
        nameField_->setText("");
        nameField_->disable();
    } else {
        nameField_->enable();
        nameField_->setText(presets_[static_cast<size_t>(selectedPreset_)]->name().c_str());
        if (loadSelected) {
            gradient().assign(gradientOf(*presets_[static_cast<size_t>(selectedPreset_)]));
            setEditedGradient(true);
        }
        // Scrolls no further than needed to show the selected row. With row 2 on top, preset 60
        // (row 7) moves the top to 7 - 4 = 3, preset 5 (row 0) moves it to 0, and a row from 2 to
        // 6 leaves it alone.
        if (scrollToSelection) {
            const int s = selectedPreset_ / kSwatchColumns;
            int first = presetBar_->position();
            if (s < first) first = s;
            if (s >= first + kSwatchRows) first = s - (kSwatchRows - 1);
            presetBar_->setPosition(first);
        }
    }
    selectPresetOnly(selectedPreset_);
    refreshPresetSwatches();
    presetBar_->refresh();
}

// Swatches are a window on the list: at bar position 2 the first one shows preset 16, and those
// past the end get null. Call it after each change of the list or of the bar position, as the
// swatches don't follow either by themselves.
void LumiGradientEditor::refreshPresetSwatches() {
    const int first = presetBar_->position() * kSwatchColumns;
    for (int i = 0; i < kSwatchCount; ++i) {
        const int index = first + i;
        LumiPresetStyle* preset =
            index < presetCount() ? presets_[static_cast<size_t>(index)].get() : nullptr;
        swatches_[static_cast<size_t>(i)]->setPreset(preset, true);
    }
}

// An index of -1 matches no preset and so clears every flag. This sets the flags alone;
// selectedPreset_ is the caller's to keep in step.
void LumiGradientEditor::selectPresetOnly(int index) {
    for (int i = 0; i < presetCount(); ++i)
        presets_[static_cast<size_t>(i)]->selected = i == index;
}

void LumiGradientEditor::clearPresetSelection(bool clearName) {
    // Before buildPresetControls has finished there is no selection to clear, and the name field
    // used below may not exist yet.
    if (presetBar_ == nullptr) return;
    selectedPreset_ = -1;
    selectPresetOnly(-1);
    for (auto& swatch : swatches_)
        if (swatch->preset() != nullptr) swatch->refresh();
    if (clearName) {
        nameField_->setText("");
        nameField_->disable();
    }
}

// Joins the loaded names with those read afresh from the folder, so a preset that failed to load
// still blocks its name. A name found in both places appears twice.
std::vector<std::string> LumiGradientEditor::takenPresetNames() const {
    std::vector<std::string> names;
    for (const auto& p : presets_)
        names.push_back(p->name());
    for (const std::string& name : readSwatchNameList(presetFolder_.c_str(), kGradientPresets))
        names.push_back(name);
    return names;
}

// Looks through the loaded list first, then through the files of the folder, which may hold
// presets that are not in the list.
bool LumiGradientEditor::presetNameClashes(const std::string& name, int except) const {
    for (int i = 0; i < presetCount(); ++i)
        if (i != except && samePresetName(presets_[static_cast<size_t>(i)]->name(), name))
            return true;
    // A file on disk counts too, in whatever case it is written: the folder may ignore case.
    const std::string file = swatchFileName(name, kGradientPresets.extension);
    // The file of the excepted preset must not count against it. Renaming "Sky" to "sky" finds the
    // file of "Sky", equal but for case, and passes because that file is its own.
    const std::string own = except >= 0
                                ? swatchFileName(presets_[static_cast<size_t>(except)]->name(),
                                                 kGradientPresets.extension)
                                : std::string();
    const std::string index = libraryFilePath(presetFolder_.c_str(), nullptr, "");
    std::error_code ec;
    if (index.empty()) return false;
    // With the error code, a folder that cannot be opened, such as one not made yet, yields an
    // empty loop instead of an exception, and no clash is reported.
    for (const auto& entry : std::filesystem::directory_iterator(index, ec)) {
        const std::string existing = entry.path().filename().string();
        if (samePresetName(existing, file) && existing != own) return true;
    }
    return false;
}

// Changes memory alone: the callers write the file and the index and refresh the swatches. An
// index equal to the count appends, and the new preset becomes the selected one.
void LumiGradientEditor::insertPreset(int index, std::unique_ptr<LumiPresetStyle> preset) {
    index = std::clamp(index, 0, presetCount());
    presets_.insert(presets_.begin() + index, std::move(preset));
    selectedPreset_ = index;
}

// ---- commands ----

bool LumiGradientEditor::presetCommand(vlEvent& event) {
    // Returns true once an id belongs to a preset control, even if nothing had to be done, and
    // false for other ids, so that the caller can tell them apart.
    const int32_t id = event.id;
    const int32_t value = event.value;
    if (id == kPresetMenuId) {
        // A positive value names the item directly; otherwise the menu is asked which one is
        // selected.
        presetMenuChosen(value > 0 ? value : presetMenu_->selectedId(nullptr));
        presetMenu_->refresh();
        return true;
    }
    if (id == kPresetNameId) {
        // Renaming waits until the entry is finished. Other events of the field are taken as
        // handled, so half-typed names never reach the folder.
        if (value == vlEditField::kFinished) renamePreset();
        return true;
    }
    if (id == kPresetBarId) {
        if (value < 0) return true;
        switch (event.kind) {
            case kLineForward:
                presetBar_->stepBy(1);
                break;
            case kLineBack:
                presetBar_->stepBy(-1);
                break;
            case kPageForward:
                presetBar_->stepBy(kSwatchRows);
                break;
            case kPageBack:
                presetBar_->stepBy(-kSwatchRows);
                break;
            case kThumb:
                presetBar_->setPosition(value);
                break;
            default:
                break;
        }
        refreshPresetSwatches();
        return true;
    }
    if (id < kFirstSwatchId || id >= kFirstSwatchId + kSwatchCount) return false;
    // Adds the rows scrolled out of view: id 53 at bar position 2 is 13 + 16 = preset 29.
    const int index = id - kFirstSwatchId + kSwatchColumns * presetBar_->position();
    if (value == 1) {
        // A double-click: the selected preset's gradient is loaded, as an undoable edit.
        pushUndo();
        // Remembers which preset the edited gradient came from; savePreset builds its suggested
        // name from this when the name field is empty.
        currentPresetName_ = selectedPreset_ >= 0 && selectedPreset_ < presetCount()
                                 ? presets_[static_cast<size_t>(selectedPreset_)]->name()
                                 : std::string();
        showPresets(false, true);
        return true;
    }
    // Value 0 selects the clicked swatch, and an empty one past the end deselects. Value 2, sent
    // after saving and duplicating, keeps the selection and just brings the flags, name field and
    // swatches up to date.
    if (value == 0) selectedPreset_ = index < presetCount() ? index : -1;
    if (value == 0 || value == 2) {
        selectPresetOnly(selectedPreset_);
        if (selectedPreset_ >= 0 && selectedPreset_ < presetCount()) {
            nameField_->enable();
            nameField_->setText(presets_[static_cast<size_t>(selectedPreset_)]->name().c_str());
        } else {
            nameField_->setText("");
            nameField_->disable();
        }
        refreshPresetSwatches();
    }
    return true;
}

void LumiGradientEditor::presetDropped(LumiSwatchControl* dragged, LumiSwatchControl* target) {
    if (dragged == nullptr || dragged->dragType() != LumiSwatchControl::kGradientPreset) return;
    LumiPresetStyle* payload = dragged->preset();
    auto indexOf = [this](const LumiPresetStyle* p) {
        for (int i = 0; i < presetCount(); ++i)
            if (presets_[static_cast<size_t>(i)].get() == p) return i;
        return -1;
    };
    const int from = indexOf(payload);
    if (target == nullptr) {
        if (from >= 0) selectedPreset_ = from;
        int row = 0;
        int col = 0;
        dragged->binPosition(&row, &col);
        // Row 1, column 5 gives id 40 + 8 + 5 = 53. Value 1 is the one presetCommand answers by
        // loading the selected preset, which is why selectedPreset_ is set before this.
        sendCommand(kFirstSwatchId + kSwatchColumns * row + col, 1, kNotifyKind);
    } else {
        if (target->dragType() != LumiSwatchControl::kGradientPreset) return;
        // Dropping a preset on itself, or dragging a swatch whose preset is not in the list,
        // changes nothing.
        if (target->preset() == payload || from < 0) return;
        // Ownership is taken out before the erase, so the preset survives it and the pointers the
        // swatches hold to it stay valid.
        std::unique_ptr<LumiPresetStyle> moved = std::move(presets_[static_cast<size_t>(from)]);
        presets_.erase(presets_.begin() + from);
        if (target->preset() == nullptr) {
            presets_.push_back(std::move(moved));
            selectedPreset_ = presetCount() - 1;
        } else {
            // Looked up after the erase, so the moved preset lands just before the target. In A B
            // C D, dragging A onto C leaves B C D, finds C at 1 and gives B A C D; dragging D onto
            // B gives A D B C.
            const int t = indexOf(target->preset());
            presets_.insert(presets_.begin() + t, std::move(moved));
            selectedPreset_ = t;
        }
    }
    selectPresetOnly(selectedPreset_);
    refreshPresetSwatches();
    writePresetIndex();
}

void LumiGradientEditor::presetMenuChosen(int32_t item) {
    switch (item) {
        case kSavePreset:
            savePreset();
            break;
        case kDuplicatePreset:
            duplicatePreset();
            break;
        case kDeletePreset:
            deletePreset();
            break;
        case kClearCurrent:
            // No undo level, and the preset selection stays.
            gradient().setWhiteDefault();
            // The gradient was changed in place, so the stop control and the preview have to be
            // told.
            control_->setGradient(&gradient());
            refreshPreview();
            break;
        default:
            break;
    }
}

void LumiGradientEditor::ensurePresetFolder() const {
    // The first preset of a fresh libraries folder makes the gradient folder: its name is the
    // program's, never the user's.
    const std::string path = libraryFilePath(presetFolder_.c_str(), nullptr, "");
    // The error code keeps a failure from throwing, and a folder that already exists is no error.
    // One level is created, so the libraries folder itself must be there.
    std::error_code ec;
    if (!path.empty()) std::filesystem::create_directory(path, ec);
}

// Asks until a name is accepted or the user cancels; cancelling leaves the list and the folder as
// they were. A new preset goes to the end, a replacement into the place of the old one.
void LumiGradientEditor::savePreset() {
    std::string name = nameField_->getText();
    if (name.empty()) name = makeUniquePresetName(currentPresetName_, takenPresetNames());
    int index = presetCount();
    for (;;) {
        std::string answer;
        if (!askTextInput(this, "Preset Name", "Enter Preset Name:", -1, name, answer)) return;
        name = answer;
        if (const std::string problem = presetNameProblem(name); !problem.empty()) {
            alertMessage(problem.c_str(), this);
            continue;
        }
        int existing = -1;
        // This match is exact, unlike presetNameClashes. With "Sky" in the list, typing "Sky"
        // leads to the question whether to replace it, while "sky" is refused and another name is
        // suggested.
        for (int i = 0; i < presetCount(); ++i)
            if (presets_[static_cast<size_t>(i)]->name() == name) existing = i;
        if (existing < 0) {
            // Another name for the same file (letter case only) would overwrite it.
            if (presetNameClashes(name, -1)) {
                alertMessage(
                    filled("\rThe name '%s' already exists.\r\rPlease choose another one.", name)
                        .c_str(),
                    this);
                name = makeUniquePresetName(name, takenPresetNames());
                continue;
            }
            break;
        }
        const std::string question =
            filled("\rThe preset named '%s' already exists. Do you want to replace it?", name);
        if (alertDialog(this, question.c_str(), "Yes", "No", nullptr, 0, "Replace Preset") != 1) {
            name = makeUniquePresetName(name, takenPresetNames());
            continue;
        }
        // The file goes first: if it can't be deleted, the list still holds the preset and agrees
        // with the folder.
        if (deleteSwatchFile(presetFolder_.c_str(), kGradientPresets, name) != 0) {
            alertMessage(kCannotDelete, this);
            return;
        }
        presets_.erase(presets_.begin() + existing);
        writePresetIndex();
        index = existing;
        break;
    }
    insertPreset(index, newPreset(name, gradient()));
    ensurePresetFolder();
    // Collected after the insertion, so that the index written along with the preset file includes
    // the new entry.
    std::vector<LumiPresetStyle*> records;
    for (auto& p : presets_)
        records.push_back(p.get());
    saveGradientPreset(presetFolder_.c_str(), name, presets_[static_cast<size_t>(index)].get(),
                       true, &records);
    // Scrolls to the new preset without loading it, since it was made from the gradient being
    // edited. This must precede the command below, whose id depends on the bar position: preset 29
    // at position 2 gives 40 + 29 - 16 = 53.
    showPresets(true, false);
    sendCommand(kFirstSwatchId + selectedPreset_ - kSwatchColumns * presetBar_->position(), 2,
                kNotifyKind);
}

void LumiGradientEditor::duplicatePreset() {
    if (selectedPreset_ < 0 || selectedPreset_ >= presetCount()) {
        alertMessage(kSelectFirst, this);
        return;
    }
    nameField_->enable();
    // The copy is made from the stored preset, not from the gradient being edited. The reference
    // outlasts the insertion because the list moves its owning pointers and not the presets
    // themselves.
    const LumiPresetStyle& source = *presets_[static_cast<size_t>(selectedPreset_)];
    const std::string name = makeUniquePresetName(source.name(), takenPresetNames());
    insertPreset(selectedPreset_ + 1, newPreset(name, gradientOf(source)));
    std::vector<LumiPresetStyle*> records;
    for (auto& p : presets_)
        records.push_back(p.get());
    // insertPreset has moved the selection to the copy, so selectedPreset_ now means the new
    // preset: duplicating number 4 saves number 5.
    saveGradientPreset(presetFolder_.c_str(), name,
                       presets_[static_cast<size_t>(selectedPreset_)].get(), true, &records);
    showPresets(true, false);
    sendCommand(kFirstSwatchId + selectedPreset_ - kSwatchColumns * presetBar_->position(), 2,
                kNotifyKind);
}

void LumiGradientEditor::deletePreset() {
    if (selectedPreset_ < 0 || selectedPreset_ >= presetCount()) {
        alertMessage(kSelectFirst, this);
        return;
    }
    const std::string name = presets_[static_cast<size_t>(selectedPreset_)]->name();
    const std::string question = filled("\rDelete '%s'?\r\rThis cannot be undone.", name);
    if (alertDialog(this, question.c_str(), "Yes", "No", nullptr, 0, "Delete Preset") != 1) return;
    // The file is deleted before the list is touched, so a failure leaves the preset listed and
    // selected.
    if (deleteSwatchFile(presetFolder_.c_str(), kGradientPresets, name) != 0) {
        alertMessage(kCannotDelete, this);
        return;
    }
    // The swatches must drop their pointers before the erase destroys the preset one of them may
    // show.
    for (auto& swatch : swatches_)
        swatch->setPreset(nullptr, false);
    presets_.erase(presets_.begin() + selectedPreset_);
    selectedPreset_ = -1;
    writePresetIndex();
    // With the selection at -1 nothing is loaded, despite the second argument: the edited gradient
    // stays, and the name field is emptied and disabled.
    showPresets(false, true);
}

void LumiGradientEditor::renamePreset() {
    const std::string typed = nameField_->getText();
    // With no preset selected there is nothing to rename, so typed text is answered with a message
    // and the field is emptied and disabled.
    if (selectedPreset_ < 0 || selectedPreset_ >= presetCount()) {
        if (!typed.empty()) {
            alertMessage(kSelectFirst, this);
            nameField_->setText("");
            nameField_->disable();
            takeFocus(this);
        }
        return;
    }
    LumiPresetStyle& preset = *presets_[static_cast<size_t>(selectedPreset_)];
    // A copy, because the old name is still needed for the file rename and for restoring the
    // field.
    const std::string old = preset.name();
    if (typed.empty() || typed[0] == ' ' || typed == old) return;
    if (const std::string problem = presetNameProblem(typed); !problem.empty()) {
        alertMessage(problem.c_str(), this);
        nameField_->setText(old.c_str());
        return;
    }
    // The selected preset is excepted, so a change of letter case alone is allowed.
    if (presetNameClashes(typed, selectedPreset_)) {
        alertMessage(
            filled("\rThe name '%s' already exists.\r\rPlease choose another one.", typed).c_str(),
            this);
        nameField_->setText(old.c_str());
        return;
    }
    // A rename that fails keeps the preset under its old name: saving it anew would leave two.
    if (renameSwatchFile(presetFolder_.c_str(), kGradientPresets, old, typed) != 0) {
        alertMessage(kCannotRename, this);
        nameField_->setText(old.c_str());
        return;
    }
    // The record takes the new name after the file has it, so the two agree; the save that follows
    // also writes the index with the new name.
    preset.setName(typed.c_str());
    std::vector<LumiPresetStyle*> records;
    for (auto& p : presets_)
        records.push_back(p.get());
    saveGradientPreset(presetFolder_.c_str(), typed, &preset, true, &records);
    refreshPresetSwatches();
}
