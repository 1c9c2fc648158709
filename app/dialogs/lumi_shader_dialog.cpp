/*
 * Builds a modal editor around a shader and its parameter rows, and shades a preview from that
 * same shader. A change in a row's control takes one path: readRowValues() brings the controls'
 * values into the rows, applyRows() hands the rows to the shader, and computePreview() evaluates
 * it for each pixel. The order matters, as each step reads what the one before wrote.
 * runShaderDialog() picks the size, runs the dialog and on OK reads the controls into the rows
 * once more. Cancel undoes nothing here, so the shader keeps the changes already applied.
 */
#include "app/dialogs/lumi_shader_dialog.h"

#include <cstring>

#include "core/system_utils.h"
#include "materials/colour_blend.h"
#include "platform/window/native_window.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace lumi_shader_dialog_detail {

// Takes a width and a height, where vlRect takes the right and bottom edges.
vlRect dialogRect(int x, int y, int w, int h) {
    return vlRect(x, y, x + w, y + h);
}

// The rows start right of the preview, which ends at 5 + 250 = 255, and reach to 465, inside the
// 485 pixels of the listed windows.
constexpr int kRowsX = 265;
constexpr int kRowsWidth = 200;
constexpr int kRowGap = 5;

// The editors' window sizes by title; any other title gets the noise editor's size.
struct EditorSize {
    const char* title;
    int width, height;
};
// Titles are compared whole and with case, so renaming an editor means changing its entry here
// too.
constexpr EditorSize kEditorSizes[] = {
    {"Grid Editor", 485, 800},
    {"Cloudy Noise Editor", 485, 620},
    {"Cellular Noise Editor", 485, 660},
};

// The checkerboard behind a transparent preview: white and a light grey, in 8-pixel cells.
constexpr float kCheckWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kCheckGrey[4] = {0.8f, 0.8f, 0.8f, 0.8f};

}  // namespace lumi_shader_dialog_detail

// The shader, the rows and the notify window may each be null: the preview is then left unshaded,
// no rows are built, or there is no Apply button.
LumiShaderDialog::LumiShaderDialog(const vlRect& bounds, const char* title, Shader* shader,
                                   ShaderParamRows* rows, vlWindow* notifyWindow,
                                   int32_t notifyCommandId)
    : LumiDialog(bounds, title),
      shader_(shader),
      rows_(rows),
      notifyWindow_(notifyWindow),
      notifyCommandId_(notifyCommandId) {
    using namespace lumi_shader_dialog_detail;
    // Comes first, as every control below is made with this window as its parent.
    create();
    previewFrame_ = std::make_unique<vlPictureFrame>(dialogRect(5, 5, kPreviewSize, kPreviewSize),
                                                     this, kPreviewId);
    previewFrame_->setClickable(false);
    showRgbaBox_ = std::make_unique<vlCheckbox>(dialogRect(10, 260, 84, 15), this, "Show RGBA",
                                                kShowRgbaId, true, false, nullptr, false);
    showRgbBox_ = std::make_unique<vlCheckbox>(dialogRect(95, 260, 84, 15), this, "Show RGB",
                                               kShowRgbId, true, false, nullptr, false);
    showAlphaBox_ = std::make_unique<vlCheckbox>(dialogRect(180, 260, 84, 15), this, "Show Alpha",
                                                 kShowAlphaId, true, false, nullptr, false);
    showRgbaBox_->check();
    if (rows_ != nullptr) {
        int32_t id = kFirstRowId;
        int y = 5;
        for (auto& row : *rows_) {
            // An empty entry takes neither ids nor space.
            if (!row) continue;
            auto controls = std::make_unique<LumiShaderParamControls>(*row);
            controls->buildControls(this, id, kRowsX, y, kRowsWidth, row->height);
            controls->showValue();
            // The control has just shown the value; a flag left set would make applyRows() show it
            // again.
            row->needsRefresh = false;
            if (controls->takesTabStop()) addToTabOrder(controls->focusControl());
            // Ids and positions run on from row to row. A first row with 3 ids and a height of 20
            // puts the next at id 103 and y = 5 + 20 + 5 = 30.
            id += controls->idCount();
            y += controls->rowHeight() + kRowGap;
            controls_.push_back(std::move(controls));
        }
    }
    const int w = bounds.width();
    const int h = bounds.height();
    // The buttons are placed from the lower right corner. In a window of 485 by 620 they start at
    // x = 275, 345 and 415, with their top at 594; without Apply its place stays empty.
    if (notifyWindow_ != nullptr) {
        applyButton_ = std::make_unique<vlButton>(dialogRect(w - 210, h - 26, 60, 16), this,
                                                  "Apply", kApplyId, false, nullptr);
    }
    cancelButton_ = std::make_unique<vlButton>(dialogRect(w - 140, h - 26, 60, 16), this, "Cancel",
                                               kCancelId, false, nullptr);
    okButton_ = std::make_unique<vlButton>(dialogRect(w - 70, h - 26, 60, 16), this, "OK", kOkId,
                                           false, nullptr);
    // Shaded before show(), so the window opens with its picture in place.
    computePreview();
    show();
    takeFocus(this);
    setCursorById(-1);
}

LumiShaderDialog::~LumiShaderDialog() {
    // The rows' controls first: they are children of this window.
    controls_.clear();
}

// Null for any other id. onCommand() uses the result unchecked because it passes just these three.
vlCheckbox* LumiShaderDialog::modeBox(int32_t id) const {
    switch (id) {
        case kShowRgbaId:
            return showRgbaBox_.get();
        case kShowRgbId:
            return showRgbBox_.get();
        case kShowAlphaId:
            return showAlphaBox_.get();
        default:
            return nullptr;
    }
}

void LumiShaderDialog::readRowValues(int32_t commandId) {
    for (auto& controls : controls_)
        controls->readValue(commandId);
}

void LumiShaderDialog::applyRows() {
    if (shader_ == nullptr || rows_ == nullptr) return;
    // The shader can rewrite rows during this call and marks them with needsRefresh. The flag is
    // cleared once the control shows the new value, so that later changes leave that control
    // alone.
    shader_->applyParams(*rows_);
    // A preset rewrote the rows: their controls show the preset.
    for (auto& controls : controls_) {
        if (!controls->row().needsRefresh) continue;
        controls->showValue();
        controls->row().needsRefresh = false;
    }
}

void LumiShaderDialog::computePreview() {
    using namespace lumi_shader_dialog_detail;
    if (!previewFrame_) return;
    vlRect client;
    previewFrame_->clientRect(&client);
    const int w = client.width();
    const int h = client.height();
    if (w <= 0 || h <= 0) return;
    vlPicture picture(w, h);
    if (shader_ != nullptr && picture.hasPixels()) {
        // The outer pixels land exactly on 0 and 1: with a width of 250 the step is 1/249, so x =
        // 249 gives u = 1. A picture one pixel wide or high gets step 0 instead of a division by
        // zero. v runs from 1 at the top down to 0.
        const double du = w > 1 ? 1.0 / (w - 1) : 0.0;
        const double dv = h > 1 ? 1.0 / (h - 1) : 0.0;
        // The modes are read before the loop, so that its threads touch no control.
        const bool alphaMode = showAlphaBox_->isChecked();
        const bool rgbMode = showRgbBox_->isChecked();
        // Whatever the shader prepares on first use is made here, before the threads start.
        float first[4];
        shader_->evaluate(first, false, 0, 0, 0, 0, 0.0, true, 0, 0);
        // Through a pointer to const the threads can call only const methods of the shader.
        const Shader* shader = shader_;
#pragma omp parallel for schedule(dynamic, 1)
        // Rows are handed out one at a time, as some may cost more than others. Each thread writes
        // only the pixels of its own rows.
        for (int y = 0; y < h; ++y) {
            const double v = 1.0 - y * dv;
            for (int x = 0; x < w; ++x) {
                const double u = x * du;
                // Opaque black, which stands wherever the shader leaves a channel alone.
                float c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                shader->evaluate(c, false, u, v, u, v, 0.0, true, 0, 0);
                // Alpha is shown as an opaque grey: 0.25 becomes (0.25, 0.25, 0.25, 1). The RGB
                // mode keeps the colour and ignores its alpha; otherwise a colour that is not
                // fully opaque goes over the checkerboard.
                if (alphaMode) {
                    c[0] = c[1] = c[2] = c[3];
                    c[3] = 1.0f;
                } else if (rgbMode) {
                    c[3] = 1.0f;
                } else if (c[3] < 1.0f) {
                    // White where the cell's row and column are both even or both odd: pixel (0,
                    // 0) is white, (8, 0) grey and (8, 8) white again.
                    const bool white = ((y / 8) % 2) == ((x / 8) % 2);
                    float back[4];
                    // The result of the compositing is taken from back, so it has to be a copy and
                    // not the shared constant.
                    std::memcpy(back, white ? kCheckWhite : kCheckGrey, sizeof back);
                    compositeOver(c, back, true, true);
                    std::memcpy(c, back, sizeof back);
                }
                picture.setPixel(x, y, vlFloatColor{c[0], c[1], c[2], c[3]});
            }
        }
    }
    previewFrame_->setPicture(&picture);
}

bool LumiShaderDialog::onCommand(vlEvent& event) {
    // Events with value 2 are offered to the tabbed window first; one that it takes goes no
    // further.
    if (event.value == 2 && vlTabbedWindow::onCommand(event)) return false;
    switch (event.id) {
        case kOkId:
            finish(true);
            break;
        case kCancelId:
            finish(false);
            break;
        case kApplyId:
            // No single control has changed, hence -1. The window is told last, so that it finds
            // the shader up to date.
            readRowValues(-1);
            applyRows();
            if (notifyWindow_ != nullptr) notifyWindow_->sendCommand(notifyCommandId_, 0, 22);
            break;
        case kPreviewId:
            break;
        case kShowRgbaId:
        case kShowRgbId:
        case kShowAlphaId:
            // One of the three is always ticked: a click on the ticked box leaves it ticked.
            for (const int32_t id : {kShowRgbaId, kShowRgbId, kShowAlphaId}) {
                if (id == event.id)
                    modeBox(id)->check();
                else
                    modeBox(id)->uncheck();
            }
            // The ticks are already set at the first report; the shading waits for a later one.
            if (event.value == vlControl::kChangeBegins) break;
            computePreview();
            previewFrame_->invalidate();
            break;
        default:
            // A control's first report of a drag changes nothing yet.
            if (event.value == vlControl::kChangeBegins) break;
            readRowValues(event.id);
            applyRows();
            computePreview();
            previewFrame_->invalidate();
            break;
    }
    return false;
}

bool LumiShaderDialog::onKeyDown(vlEvent& event) {
    return !mapConfirmKeys(event, kOkId, kCancelId);
}

bool LumiShaderDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

// A position of -10000 in both x and y stands for "never opened"; one differing coordinate is
// enough to move the window there.
EditorResult runShaderDialog(ShaderDialogRequest& request) {
    using namespace lumi_shader_dialog_detail;
    int width = 485, height = 620;
    // A null title becomes an empty one, since strcmp cannot take null.
    const char* title = request.title != nullptr ? request.title : "";
    for (const EditorSize& size : kEditorSizes) {
        if (std::strcmp(size.title, title) == 0) {
            width = size.width;
            height = size.height;
        }
    }
    LumiShaderDialog dialog(vlRect(0, 0, width, height), title, request.shader, request.rows,
                            request.owner, request.commandId);
    // The first opening is centred; later ones open where the last one was closed.
    if (request.x != -10000 || request.y != -10000) dialog.moveTo(request.x, request.y);
    const bool accepted = dialog.runModal();
    // Asked while the window still has its handle, and on Cancel as well as on OK.
    if (dialog.handle()) plat::screenPosition(dialog.handle(), &request.x, &request.y);
    dialog.hide();
    // Hiding leaves the controls alive until the dialog goes out of scope, so they can still be
    // read. Only the rows take the values here; the shader is not applied again.
    if (accepted) dialog.readRowValues(-1);
    return accepted ? EditorResult::accepted : EditorResult::cancelled;
}
