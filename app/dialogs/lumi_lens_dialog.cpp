/*
 * Runs two modal windows: one that asks for a focal length and one that shows a help page. The
 * lens dialog works through a request its opener owns: the constructor reads the current length
 * from it, and OK writes the typed length back and marks it accepted if it is in range.
 * askFocalLength wraps this for callers and passes on accepted values alone. The help window
 * paints a picture, or built-in text when there is none, and stays up until it is closed by button
 * or click.
 */
#include "app/dialogs/lumi_lens_dialog.h"

#include <cmath>
#include <string>

#include "core/dyn_string.h"
#include "core/folders.h"
#include "core/system_utils.h"
#include "project/version_signature.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace lumi_lens_dialog_detail {

// The help page the program draws where no picture of that id exists: the keys a new user needs.
constexpr const char* kHelpLines[] = {
    "In a 3D view: C camera, O objects, L lights; then T tumble, R roll, M move, D dolly,",
    "S scale, Z zoom, V track, and drag with the mouse.",
    "Ctrl+N new scene, Ctrl+O open, Ctrl+S save, Ctrl+W close.",
    "Ctrl+Z undo, Ctrl+Y redo, Ctrl+D duplicate, Ctrl+A select all.",
    "Ctrl+T 3D text, Ctrl+L lathe object, Ctrl+I import a 3D model, Ctrl+R render a frame.",
    "The Panel menu opens the docked panels; the Window menu arranges the scenes.",
};

}  // namespace lumi_lens_dialog_detail

// ---- LumiLensDialog ----

LumiLensDialog::LumiLensDialog(const vlRect& bounds, const char* title, LumiLensRequest* request)
    : LumiDialog(bounds, title), request_(request) {
    // The window is created before the controls, which take it as their parent, and shown once
    // they are all in place.
    create();
    // Cleared at the start, so any way of closing other than an accepted OK reports false.
    if (request_ != nullptr) request_->accepted = false;
    // Arial 14 by cell height: an em of 12 pixels, as our fonts measure them.
    caption_ =
        std::make_unique<vlCaption>(vlRect(32, 10, 32 + 135, 10 + 16), this, "Focal Length (in mm)",
                                    2, 1, nullptr, false, 0, 0, "Arial", 12);
    lengthField_ =
        std::make_unique<vlEditField>(vlRect(63, 38, 63 + 58, 38 + 22), this, kFieldId, true, false,
                                      false, false, false, false, false, false, true);
    lengthField_->setInt(request_ != nullptr ? request_->focalLength : 0);
    cancelButton_ = std::make_unique<vlButton>(vlRect(18, 78, 18 + 68, 78 + 20), this, "Cancel",
                                               kCancelId, true, nullptr);
    okButton_ = std::make_unique<vlButton>(vlRect(98, 78, 98 + 68, 78 + 20), this, "OK", kOkId,
                                           true, nullptr);
    show();
}

LumiLensDialog::~LumiLensDialog() = default;

bool LumiLensDialog::onCommand(vlEvent& event) {
    if (event.id == kOkId && request_ != nullptr) {
        // Typed text not yet committed counts as typed.
        request_->focalLength = lengthField_->intValue();
        // The request already holds the typed number even when it is refused: typing 1 leaves 1
        // there with accepted still false, so readers must check accepted first. Both limits, 2
        // and 10000, are allowed.
        if (request_->focalLength >= kShortest && request_->focalLength <= kLongest) {
            request_->accepted = true;
            finish(true);
        }
    } else if (event.id == kCancelId) {
        finish(false);
    }
    return true;
}

bool LumiLensDialog::onKeyDown(vlEvent& event) {
    mapConfirmKeys(event, kOkId, kCancelId);
    return false;
}

bool askFocalLength(double current, int32_t& length) {
    LumiLensRequest request;
    // Converting a double outside the range of int32_t is undefined, so infinities, NaN and
    // magnitudes from 2e9 up become 0. A current length of 50.8 is offered as 50.
    request.focalLength =
        std::isfinite(current) && std::fabs(current) < 2e9 ? static_cast<int32_t>(current) : 0;
    {
        // The dialog keeps a pointer to the local request, so the request is declared first and
        // outlives it; the inner scope destroys the window before the answer is read.
        LumiLensDialog dialog(vlRect(0, 0, 190, 115), "", &request);
        dialog.runModal();
    }
    // On Cancel the caller's length stays untouched.
    if (request.accepted) length = request.focalLength;
    return request.accepted;
}

// ---- LumiHelpDialog ----

LumiHelpDialog::LumiHelpDialog(const vlRect& bounds, const char* title, int pictureId)
    : LumiDialog(bounds, title), pictureId_(pictureId) {
    create();
    setBackgroundPictureId(pictureId);
    // Both buttons hang from the right edge: at the standard width of 795 they span 705 to 790.
    const int right = bounds.width();
    closeButton_ = std::make_unique<vlButton>(vlRect(right - 90, 5, right - 90 + 85, 5 + 15), this,
                                              "Close", kCloseId, false, nullptr);
    docsButton_ = std::make_unique<vlButton>(vlRect(right - 90, 25, right - 90 + 85, 25 + 15), this,
                                             "Online Docs", kDocsId, false, nullptr);
    takeFocus(this);
    show();
}

LumiHelpDialog::~LumiHelpDialog() = default;

bool LumiHelpDialog::onCommand(vlEvent& event) {
    if (event.id == kCloseId) {
        endRun();
    } else if (event.id == kDocsId) {
        DynString address;
        onlineDocsUrl(kProductName, address);
        // Nothing is said when no browser can be started.
        shellOpen(address.c_str());
    }
    return false;
}

bool LumiHelpDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    // The picture is looked up again because drawBackground does not tell this method whether
    // there was one to paint. The fallback then fills the whole client area before writing.
    const vlPicture* page = pictureForResource(pictureId_);
    if (page == nullptr || !page->hasPixels()) {
        // No artwork for the page: the program writes the essentials on it.
        vlRect r;
        clientRect(&r);
        device.fillRect(r, vlBrush(62000, 62000, 60000));
        vlFont heading(3);
        heading.select(&device);
        // Stopping 110 pixels short of the right edge keeps the heading clear of the buttons,
        // which begin 90 pixels from it.
        device.drawTextInRect(name(), vlRect(24, 20, r.width() - 110, 44), 0, false);
        heading.deselect();
        vlFont body(0);
        body.select(&device);
        int y = 64;
        for (const char* line : lumi_lens_dialog_detail::kHelpLines) {
            device.drawTextInRect(line, vlRect(24, y, r.width() - 24, y + 18), 0, false);
            // Lines are 24 pixels apart from y = 64, so the six of them end at 202.
            y += 24;
        }
        body.deselect();
    }
    takeFocus(this);
    return true;
}

bool LumiHelpDialog::onMouseUp(vlEvent&) {
    endRun();
    return false;
}

bool showHelpWindow(const char* productName) {
    // A null product name becomes an empty one, since building a std::string from a null pointer
    // is undefined.
    const std::string title = std::string(productName != nullptr ? productName : "") + " Help";
    LumiHelpDialog help(vlRect(0, 0, LumiHelpDialog::kWidth, LumiHelpDialog::kHeight),
                        title.c_str(), LumiHelpDialog::kHelpPage);
    // The handle is tested before the modal run, so true means the window was run, whichever way
    // the user closed it.
    if (help.handle() == nullptr) return false;
    help.runModal();
    return true;
}
