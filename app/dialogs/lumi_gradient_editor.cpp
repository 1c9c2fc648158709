/*
 * Runs the gradient editor dialog on a private copy of a gradient unit and writes that copy back
 * when the user accepts. Commands from the type boxes, blend menu, colour picker and stop control
 * arrive in one handler, which pushes an undo level before a change, alters the gradient, and then
 * brings the controls and the preview picture up to date. The stop control edits the same gradient
 * in place, so it has to be attached again when the gradient is replaced as a whole. The functions
 * at the end open the dialog and carry its position, scroll row, current stops and undo history
 * from one opening to the next.
 */
#include "app/dialogs/lumi_gradient_editor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dialogs/lumi_gradient_preview.h"
#include "app/dialogs/lumi_lens_dialog.h"
#include "materials/shaders/shader_gradient.h"
#include "platform/window/native_window.h"
#include "project/libraries/lumi_gradient_manager.h"
#include "project/libraries/lumi_preset_style.h"
#include "project/libraries/swatch_library_files.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_opacity_picker.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace {

// The type icons' bitmaps, in type order.
constexpr int32_t kTypeIcons[6] = {1155, 1156, 1160, 1157, 1158, 1159};

// A type icon: its bitmap when the program's artwork has one, otherwise a grey sample of the
// type's pattern drawn here, so that no type box stands without its picture.
class TypeIcon : public vlPictureButton {
  public:
    // The base is built without pictures; the normal one is then tried from the bitmap. If that
    // yields no pixels, a dark-to-light gradient is rendered in the icon's own size and shape
    // type.
    TypeIcon(const vlRect& bounds, vlWindow* parent, int32_t commandId, int type, int32_t bitmap)
        : vlPictureButton(bounds, parent, commandId, 0, 0, 0, 0, 0) {
        setPicture1(bitmap);
        if (picture(kNormal) != nullptr && picture(kNormal)->hasPixels()) return;
        Gradient grey;
        // Clears the list first, so that the ramp consists of just the two end stops added below,
        // at positions 0 and 1.
        grey.clearStops();
        for (int end = 0; end < 2; ++end) {
            const auto v = static_cast<uint16_t>(end == 0 ? 0x2000 : 0xF000);
            ColorStop colour;
            colour.setRGB(v, v, v);
            colour.position = end;
            grey.addStop(false, colour);
            // Opacity is stored as a grey level in an ordinary stop, so 0xFFFF in all three
            // channels means fully opaque at both ends.
            ColorStop opacity(true);
            opacity.setRGB(0xFFFF, 0xFFFF, 0xFFFF);
            opacity.position = end;
            grey.addStop(true, opacity);
        }
        // The shapes reach their last stop within the icon at half size.
        const double scale = type >= Gradient::circle ? 0.5 : 1.0;
        pictures_[kNormal] = renderGradientPreview(grey, bounds.width(), bounds.height(), type, 0.0,
                                                   scale, false, true, true, false, 2)
                                 .release();
        // release() above gave up the smart pointer's hold on the rendered picture, so the button
        // has to be marked as its owner.
        ownsNormalPicture_ = true;
    }
};

// The stop control's current stops, carried from one opening to the next for the run.
struct CarriedStops {
    bool hasColor = false;
    ColorStop color;
    bool hasOpacity = false;
    ColorStop opacity{true};
};
// The static is built at the first call and lives until the program ends; callers get a reference
// and update it in place.
CarriedStops& carriedStops() {
    static CarriedStops stops;
    return stops;
}

// Where the window was last closed; the first opening is at (300, 100).
vlPoint& rememberedPosition() {
    static vlPoint position(300, 100);
    return position;
}

}  // namespace

// A null or empty presetFolder falls back to the standard library folder. The order matters: the
// working copy exists before the manager points at it, and the controls exist before
// setEditedGradient fills them.
LumiGradientEditor::LumiGradientEditor(const GradientUnit& source, GradientUndoHistory& history,
                                       const char* presetFolder, bool selectFirstPreset,
                                       int scrollRow)
    : LumiDialog(vlRect(0, 0, 544, 687), "Gradient Editor"),
      history_(history),
      presetFolder_(presetFolder != nullptr && *presetFolder != 0 ? presetFolder
                                                                  : kGradientLibraryFolder) {
    create();
    // Edits go to this copy, so source stays untouched while the dialog is open and cancelling
    // needs no restoring.
    unit_.assign(source);
    manager_ = std::make_unique<LumiGradientManager>();
    manager_->setUnit(&unit_);
    zoom_ = 100.0;
    angle_ = unit_.rotation;
    // The preview's source is opaque white and the result is not laid over it.
    unit_.compositeOnOriginal = false;
    applyGradientPreviewFraming(unit_, zoom_, angle_);
    previewPicture_ = std::make_unique<vlPicture>(kPreviewWidth, kPreviewHeight);

    for (int t = 0; t < 6; ++t) {
        // Boxes stand 28 pixels apart, and each type takes two consecutive ids, the box first and
        // its icon second. Type 3, for example, has its box at x = 132 with id kFirstTypeId + 6,
        // and its icon has kFirstTypeId + 7.
        const int x = 48 + 28 * t;
        typeBoxes_[static_cast<size_t>(t)] = std::make_unique<vlCheckbox>(
            vlRect(x, 4, x + 16, 20), this, "", kFirstTypeId + 2 * t, true, true, nullptr, false);
        typeIcons_[static_cast<size_t>(t)] = std::make_unique<TypeIcon>(
            vlRect(x - 2, 20, x + 18, 36), this, kFirstTypeId + 2 * t + 1, t, kTypeIcons[t]);
    }
    typeBoxes_[0]->check();
    blendMenu_ = std::make_unique<vlMenu>(vlRect(395, 10, 520, 27), this, kBlendMenuId, false,
                                          false, false, nullptr, false);
    blendMenu_->addItem("Blend Color", kBlendColor);
    blendMenu_->addItem("Blend Color Wheel", kBlendColorWheel);
    blendMenu_->addItem("Blend RGB", kBlendRGB);
    vlRect pickerBounds(248, 32, 528, 190);
    picker_ = std::make_unique<vlColorOpacityPicker>(pickerBounds, this, kPickerId, kPickerStepId);
    const vlColor divider(0x6666, 0x6666, 0x6666, vlColor::kModelRGB);
    dividers_[0] = std::make_unique<vlFill>(vlRect(10, 192, 525, 194), this, divider, false);
    // Created without a gradient; setEditedGradient attaches the working copy further down, before
    // the dialog is shown.
    control_ =
        std::make_unique<LumiGradient>(vlRect(3, 194, 532, 291), this, kStopControlId, nullptr);
    dividers_[1] = std::make_unique<vlFill>(vlRect(10, 291, 525, 293), this, divider, false);
    helpButton_ =
        std::make_unique<vlButton>(vlRect(337, 655, 357, 675), this, "?", kHelpId, false, nullptr);
    cancelButton_ = std::make_unique<vlButton>(vlRect(367, 655, 427, 675), this, "Cancel",
                                               kCancelId, false, nullptr);
    okButton_ =
        std::make_unique<vlButton>(vlRect(437, 655, 497, 675), this, "OK", kOkId, false, nullptr);
    buildPresetControls();
    loadPresets();
    // The first preset replaces the stops copied from source, in the working copy alone. The cast
    // is unchecked and relies on the payload of a preset in this list being a Gradient.
    if (selectFirstPreset && !presets_.empty()) {
        selectedPreset_ = 0;
        gradient().assign(*static_cast<const Gradient*>(presets_[0]->payload()));
    }
    // The range is opened as far as the wanted row before the position is set. A negative row
    // counts as 0.
    presetBar_->setRange(0, std::max(scrollRow, 0));
    presetBar_->setPosition(std::max(scrollRow, 0));
    // Passing true takes the type from the gradient. With false, the first box, checked above as a
    // default, would force type 0 on whatever was loaded.
    setEditedGradient(true);
    showPresets(false, true);
    // Files found beside the index join it in the order they were listed; a folder that is not
    // there is not made by opening the editor.
    const std::string folder = libraryFilePath(presetFolder_.c_str(), nullptr, "");
    // The error code overload reports a failed check as false instead of throwing out of the
    // constructor.
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_directory(folder, ec)) writePresetIndex();
}

LumiGradientEditor::~LumiGradientEditor() = default;

// ---- the edited gradient ----

void LumiGradientEditor::setEditedGradient(bool keepType) {
    // Call this after the gradient was replaced as a whole. With keepType the boxes follow the
    // gradient's type; without it the new gradient takes the type of the first checked box, and
    // keeps its own if none is checked.
    Gradient& g = gradient();
    if (!keepType) {
        for (int t = 0; t < 6; ++t)
            if (typeBoxes_[static_cast<size_t>(t)]->isChecked()) {
                g.type = t;
                break;
            }
    }
    // Attached again because the control edits the stop lists directly and must not go on with
    // what it knew of the former ones.
    control_->setGradient(&g);
    for (int t = 0; t < 6; ++t) {
        if (t == g.type)
            typeBoxes_[static_cast<size_t>(t)]->check();
        else
            typeBoxes_[static_cast<size_t>(t)]->uncheck();
    }
    // An interpolation type other than these three leaves the menu and the picker's field mode as
    // they were.
    if (g.interpType == Gradient::interpRGB) {
        blendMenu_->selectIndex(blendMenu_->indexOfId(kBlendRGB));
        picker_->setFieldMode(0);
    } else if (g.interpType == Gradient::interpSpecialRGB ||
               g.interpType == Gradient::interpColorWheel) {
        blendMenu_->selectIndex(blendMenu_->indexOfId(
            g.interpType == Gradient::interpSpecialRGB ? kBlendColor : kBlendColorWheel));
        picker_->setFieldMode(1);
    }
    // A selected colour stop takes precedence here: the opacity side of the picker becomes active
    // when opacity stops alone are selected. With no selection both parts are switched off.
    const int c = g.firstSelected(false);
    const int o = g.firstSelected(true);
    if (c >= 0) {
        picker_->setFromColor(g.colorStops[static_cast<size_t>(c)].color(), true, true);
        picker_->setActiveParts(true, false);
    } else if (o >= 0) {
        // Opacity stops hold grey, so one channel is enough: red 0x8000 gives 32768 / 65535, about
        // 0.5.
        picker_->setOpacity(g.opacityStops[static_cast<size_t>(o)].color().rgbRed() / 65535.0);
        picker_->setActiveParts(false, true);
    } else {
        picker_->setActiveParts(false, false);
    }
    refreshPreview();
}

void LumiGradientEditor::showCurrentStops() {
    // Which row is active comes from the gradient's selection, but the values come from the stop
    // control's current stops. Selections in both rows, or in neither, switch both picker parts
    // off, since the picker then has no single row to edit.
    const Gradient& g = gradient();
    const bool colors = g.firstSelected(false) >= 0;
    const bool opacities = g.firstSelected(true) >= 0;
    bool hasColor = false, hasOpacity = false;
    ColorStop color, opacity(true);
    control_->getCurrentStops(&hasColor, &color, &hasOpacity, &opacity);
    if (colors && !opacities) {
        picker_->setFromColor(color.color(), true, true);
        picker_->setActiveParts(true, false);
    } else if (opacities && !colors) {
        picker_->setOpacity(opacity.color().rgbRed() / 65535.0);
        picker_->setActiveParts(false, true);
    } else {
        picker_->setActiveParts(false, false);
    }
    picker_->refresh();
}

// Records no undo level itself; a caller that wants the change undoable has to push one first.
void LumiGradientEditor::setType(int type) {
    for (int t = 0; t < 6; ++t) {
        if (t == type)
            typeBoxes_[static_cast<size_t>(t)]->check();
        else
            typeBoxes_[static_cast<size_t>(t)]->uncheck();
    }
    gradient().type = type;
    refreshPreview();
}

void LumiGradientEditor::showHelp() {
    // The help page of the editor: bitmap 1100.
    LumiHelpDialog help(vlRect(0, 0, 562, 587), "Gradient Editor Help", 1100);
    help.moveTo(0, 0);
    help.runModal();
    // The modal help window had the keyboard, so focus is fetched back for the editor's key
    // handling.
    takeFocus(this);
}

// ---- undo ----

void LumiGradientEditor::pushUndo() {
    // Stores the gradient as it stands, so this has to run before the change it is meant to undo.
    history_.push(gradient());
}

// The level's type comes back with its stops: the boxes follow the restored gradient.
void LumiGradientEditor::undo() {
    // The history writes the restored level straight into the edited gradient. When it has none to
    // give, the method leaves the controls and the preset selection alone.
    if (!history_.undo(gradient())) return;
    setEditedGradient(true);
    clearPresetSelection(true);
}

void LumiGradientEditor::redo() {
    if (!history_.redo(gradient())) return;
    setEditedGradient(true);
    clearPresetSelection(true);
}

// ---- commands and keys ----

bool LumiGradientEditor::onCommand(vlEvent& event) {
    const int32_t id = event.id;
    if (id == kOkId || id == kCancelId) {
        finish(id == kOkId);
        return true;
    }
    if (id == kHelpId) {
        showHelp();
        helpButton_->refresh();
        return true;
    }
    // The preset controls get their turn before the gradient's own controls; a command they claim
    // goes no further.
    if (presetCommand(event)) return true;
    if (id == kBlendMenuId) {
        // Pushed before interpType is written, so that undo brings back the former blend mode as
        // well.
        pushUndo();
        const int32_t item = blendMenu_->selectedId(nullptr);
        Gradient& g = gradient();
        if (item == kBlendColor) g.interpType = Gradient::interpSpecialRGB;
        if (item == kBlendColorWheel) g.interpType = Gradient::interpColorWheel;
        if (item == kBlendRGB) g.interpType = Gradient::interpRGB;
        picker_->setFieldMode(item == kBlendRGB ? 0 : 1);
        control_->setGradient(&g);
        refreshPreview();
        clearPresetSelection(true);
        return true;
    }
    // The range covers six boxes and six icons, and halving the offset maps both to their type:
    // offsets 6 and 7 both give 3.
    if (id >= kFirstTypeId && id <= kFirstTypeId + 11) {
        // A check box reports the start of its click first; the change comes with the second.
        if (event.value == vlControl::kChangeBegins) return true;
        pushUndo();
        setType((id - kFirstTypeId) / 2);
        clearPresetSelection(true);
        return true;
    }
    if (id == kPickerId) {
        // Either value announces a change that is still to come, so the state before it is saved
        // and nothing is applied yet.
        if (event.value == 1 || event.value == vlControl::kChangeBegins) {
            pushUndo();
            return true;
        }
        Gradient& g = gradient();
        // Colour stops win when both rows have a selection; the opacity row is written only if no
        // colour stop is selected.
        if (g.firstSelected(false) >= 0) {
            g.setSelectedColor(false, picker_->color());
        } else if (g.firstSelected(true) >= 0) {
            // The cast cuts off the fraction: an opacity of 0.5 becomes 32767, and 1.0 becomes the
            // full 65535.
            const auto v = static_cast<uint16_t>(picker_->opacity() * 65535);
            g.setSelectedColor(true, vlColor(v, v, v, vlColor::kModelRGB));
        }
        // Syncing comes before the repaint because it drops the cached bar picture; the refresh
        // then draws the ramp with the new values.
        control_->syncCurrentStops();
        control_->refresh();
        // Only a report with value 0 renders the large preview too; other values update the stop
        // control alone.
        if (event.value == 0) refreshPreview();
        clearPresetSelection(true);
        return true;
    }
    if (id == kPickerStepId) {
        pushUndo();
        Gradient& g = gradient();
        const int channel = picker_->stepChannel();
        bool hasColor = false, hasOpacity = false;
        ColorStop color, opacity(true);
        control_->getCurrentStops(&hasColor, &color, &hasOpacity, &opacity);
        // Channels 1 to 6 adjust the selected colour stops and 7 the opacity stops. The local c
        // starts as the current stop's colour, is passed by address to the adjustment, and is then
        // what the picker shows.
        if (channel >= 1 && channel <= 6 && g.firstSelected(false) >= 0) {
            vlColor c = color.color();
            g.adjustSelected(false, channel, picker_->stepAmount(), &c);
            control_->syncCurrentStops();
            control_->refresh();
            picker_->setFromColor(c, true, true);
            refreshPreview();
        } else if (channel == 7 && g.firstSelected(true) >= 0) {
            vlColor c = opacity.color();
            g.adjustSelected(true, channel, picker_->stepAmount(), &c);
            control_->syncCurrentStops();
            control_->refresh();
            picker_->setOpacity(c.rgbRed() / 65535.0);
            refreshPreview();
        }
        clearPresetSelection(true);
        return true;
    }
    if (id == kStopControlId) {
        // The report arrives before the first movement is applied, so the level pushed here still
        // holds the stops as they were at the press.
        if (event.value == LumiGradient::kReportChangeBegins) {
            pushUndo();
            return true;
        }
        showCurrentStops();
        refreshPreview();
        // Plain steps keep the preset selection; it is dropped once a release reports that stops
        // were really added, moved or removed.
        if (event.value == LumiGradient::kReportChanged) clearPresetSelection(true);
        return true;
    }
    return LumiDialog::onCommand(event);
}

bool LumiGradientEditor::onKeyDown(vlEvent& event) {
    const uint32_t key = event.key;
    // Accepts the capital, the small letter or the control character, as key events may carry any
    // of them. For 'Z' these are 90, 122 and 26.
    const auto letter = [&](char upper) {
        return event.control &&
               (key == static_cast<uint32_t>(upper) || key == static_cast<uint32_t>(upper + 32) ||
                key == static_cast<uint32_t>(upper - 64));
    };
    // Arrow keys move stops by a fraction of the gradient's length that depends on the bar's
    // width: 500 pixels give 1/524. The lower bound of 1 rules out a division by zero.
    const double step = 1.0 / std::max(control_->barWidth() + 24, 1);
    if (letter('Z')) {
        undo();
        takeFocus(this);
    } else if (letter('Y')) {
        redo();
        takeFocus(this);
    } else if (letter('F')) {
        pushUndo();
        control_->reverseStops();
    } else if (letter('A')) {
        pushUndo();
        control_->selectAllStops();
    } else if (key == kKeyTab || key == 9) {
        if (event.shift)
            control_->selectPreviousStop();
        else
            control_->selectNextStop();
    } else if (key == kKeyDelete || key == 8) {
        control_->deleteSelectedStops();
    } else if (key == kKeyLeft || key == kKeyUp) {
        control_->nudgeSelectionLeft(step, event.shift);
    } else if (key == kKeyRight || key == kKeyDown) {
        control_->nudgeSelectionRight(step, event.shift);
    } else if (key == 13 || key == 3) {
        // Return and Escape send the same command ids as the OK and Cancel buttons, so closing by
        // key takes the same path.
        sendCommand(kOkId, 0, kEventOther);
    } else if (key == 27) {
        sendCommand(kCancelId, 0, kEventOther);
    } else {
        return LumiDialog::onKeyDown(event);
    }
    return true;
}

// ---- preview ----

void LumiGradientEditor::refreshPreview() {
    // The framing is written into the unit first because the manager renders from that same unit;
    // the other way round, the picture would lag one change behind.
    applyGradientPreviewFraming(unit_, zoom_, angle_);
    renderPreview();
    refresh();
}

void LumiGradientEditor::renderPreview() {
    const int w = kPreviewWidth, h = kPreviewHeight;
    const size_t count = static_cast<size_t>(w) * h * 4;
    // Four floats per pixel. A mask of ones lets the gradient show over the whole picture.
    std::vector<float> mask(count, 1.0f);
    std::vector<float> out(count, 0.0f);
    manager_->render(mask.data(), 0, out.data(), 0, w, h, 1.0, false);
    uint8_t* px = previewPicture_->pixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The rendered rows run from the bottom.
            const float* s = &out[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
            uint8_t* d = px + (static_cast<size_t>(y) * w + x) * 4;
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // Squares of 4 by 4 pixels alternate by the parity of their column plus row: at (5, 2)
            // the sum is 1, giving 145, and at (5, 4) it is 2, giving 209.
            const double grey = ((x / 4 + y / 4) % 2 == 0) ? 209.0 : 145.0;
            // Alpha and colour are clamped before use, since the renderer delivers floats and a
            // value outside 0 to 255 must not reach the byte cast.
            const double a = std::clamp(static_cast<double>(s[3]), 0.0, 1.0);
            for (int i = 0; i < 3; ++i) {
                const double v = std::clamp(static_cast<double>(s[i]), 0.0, 1.0) * 255.0;
                // Lays the colour over the checkerboard by its alpha: a full channel at alpha 0.5
                // over grey 145 gives 127.5 + 72.5 = 200. The outermost pixels become a black
                // frame instead.
                d[i] = border ? 0 : static_cast<uint8_t>(v * a + grey * (1.0 - a));
            }
            d[3] = 255;
        }
    }
}

bool LumiGradientEditor::draw(vlEvent&) {
    vlPaintDevice paint(this);
    // The background and the preview are composed off screen and copied in one go, so the cleared
    // background never flashes through.
    vlOffscreenDevice off(this);
    vlRect client;
    clientRect(&client);
    off.fillRect(client, vlBrush(vlColor(1)));
    if (previewPicture_) off.drawPicture(*previewPicture_, previewRect_.left(), previewRect_.top());
    off.copyTo(&paint);
    return true;
}

bool LumiGradientEditor::onMouseDown(vlEvent& event) {
    if (!previewRect_.containsPoint(event.point)) return false;
    // Capturing keeps the moves and the release coming here even when the pointer leaves the
    // preview during the drag.
    captureMouse();
    pressX_ = event.point.x();
    pressY_ = event.point.y();
    // Zooming is reckoned from the value at the press and not from the last step, so rounding does
    // not build up over a long drag.
    pressZoom_ = zoom_;
    dragging_ = true;
    // Handles the press as a first movement, so a click with Control held already turns the
    // gradient. It must follow dragging_ = true, without which the handler returns at once.
    onMouseMove(event);
    takeFocus(this);
    return true;
}

bool LumiGradientEditor::onMouseMove(vlEvent& event) {
    if (!dragging_) return false;
    const int x = event.point.x();
    const int y = event.point.y();
    if (event.alt) {
        zoom_ = gradientPreviewZoom(pressZoom_, pressX_, x);
        refreshPreview();
    } else if (event.control) {
        // The angle is taken from the pointer's position around the centre of the preview, so the
        // place of the press plays no part in it.
        const int cx = (previewRect_.left() + previewRect_.right()) / 2;
        const int cy = (previewRect_.top() + previewRect_.bottom()) / 2;
        angle_ = gradientPreviewAngle(gradient().type, cx, cy, x, y);
        refreshPreview();
    }
    // A plain drag pans a window over a white mask and a checkerboard exactly the preview's
    // size: the picture stays as it is.
    return true;
}

bool LumiGradientEditor::onMouseUp(vlEvent&) {
    // The mouse is released only if a press in the preview captured it; a stray release has no
    // capture to give up.
    if (dragging_) releaseMouse();
    dragging_ = false;
    return true;
}

bool LumiGradientEditor::onDoubleClick(vlEvent& event) {
    if (previewRect_.containsPoint(event.point)) {
        // The resting angle depends on the type: 180 degrees for a linear gradient, 0 for the
        // others.
        angle_ = gradient().type == Gradient::linear ? 180.0 : 0.0;
        zoom_ = 100.0;
        refreshPreview();
    }
    // Ends any drag begun by a press of the same double click, so that capture and dragging_ do
    // not outlast it.
    return onMouseUp(event);
}

namespace {

// The undo history a gradient shader keeps for its editor.
struct GradientEditorState : ShaderEditorState {
    GradientUndoHistory history;
};

}  // namespace

EditorResult editGradientShader(ShaderGradient& shader, bool selectFirstPreset) {
    // The cast gives null both when the shader has no state yet and when it holds one of another
    // kind; in either case a fresh history is installed.
    auto* state = dynamic_cast<GradientEditorState*>(shader.editorState());
    if (state == nullptr) {
        auto made = std::make_unique<GradientEditorState>();
        // The raw pointer is taken before the move, because made is empty afterwards while the
        // object itself stays at the same address.
        state = made.get();
        shader.setEditorState(std::move(made));
    }
    return runGradientEditor(shader.gradientUnit(), state->history, selectFirstPreset);
}

EditorResult runGradientEditor(GradientUnit& unit, GradientUndoHistory& history,
                               bool selectFirstPreset) {
    // Static, so the next opening starts at the row where the preset list was last left, whichever
    // gradient is edited.
    static int scrollRow = 0;
    LumiGradientEditor editor(unit, history, kGradientLibraryFolder, selectFirstPreset, scrollRow);
    vlPoint& position = rememberedPosition();
    editor.moveTo(position.x(), position.y());
    CarriedStops& carried = carriedStops();
    // Has to happen before runModal, so that the control starts with the stops carried over from
    // the last opening.
    editor.gradientControl()->setCurrentStops(carried.hasColor, carried.color, carried.hasOpacity,
                                              carried.opacity);
    const bool accepted = editor.runModal();
    // The scroll row, position and current stops are read back before the result is looked at, so
    // they are remembered after Cancel too.
    scrollRow = editor.presetScrollRow();
    int x = position.x(), y = position.y();
    // Without a window handle x and y keep the former position, which is then stored again
    // unchanged.
    if (editor.handle()) plat::screenPosition(editor.handle(), &x, &y);
    position.set(x, y);
    editor.gradientControl()->getCurrentStops(&carried.hasColor, &carried.color,
                                              &carried.hasOpacity, &carried.opacity);
    if (!accepted) return EditorResult::cancelled;
    // The one place where the caller's unit is written; a cancelled run has returned above.
    unit.assign(editor.unit());
    return EditorResult::accepted;
}
