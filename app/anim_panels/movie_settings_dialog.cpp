/*
 * Asks the user for a movie codec and a quality in a modal dialog, on behalf of two callers that
 * store the answer differently. chooseMovieCompression works on an encoded byte block, editOptions
 * on the AVI options. Both turn their input into a MovieCompression, open the dialog on it, and
 * read chosen() only after runModal() reports OK. A cancelled dialog therefore leaves the caller's
 * data as it was.
 */
#include "app/anim_panels/movie_settings_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/alert_message.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"

namespace movie_settings_dialog_detail {

struct CodecItem {
    plat::MovieCodec codec;
    const char* text;
};
// The order is fixed: the constructor selects an entry by the numeric value of its codec, and
// chosen() goes back from the menu id to an index here. A new codec needs its place at the index
// equal to its enum value.
constexpr CodecItem kCodecs[] = {
    {plat::MovieCodec::uncompressed, "None (Uncompressed)"},
    {plat::MovieCodec::motionJpeg, "Motion JPEG"},
    {plat::MovieCodec::mpeg4, "MPEG-4 Video"},
    {plat::MovieCodec::png, "PNG (keeps alpha)"},
};
constexpr int kCodecCount = static_cast<int>(sizeof kCodecs / sizeof kCodecs[0]);

}  // namespace movie_settings_dialog_detail

using namespace movie_settings_dialog_detail;

LumiMovieSettingsDialog::LumiMovieSettingsDialog(const vlRect& bounds,
                                                 const MovieCompression& start)
    : LumiDialog(bounds, "Compression Settings") {
    create();
    const int w = bounds.width();
    const int h = bounds.height();
    codecMenu_ = std::make_unique<vlMenu>(vlRect(10, 10, w - 10, 27), this, kCodecMenu, false,
                                          false, false, nullptr, false);
    for (int i = 0; i < kCodecCount; ++i)
        codecMenu_->addItem(kCodecs[i].text, i + 1);
    // Menu ids are the table index plus 1, so a codec with value 2 selects id 3, the third entry.
    codecMenu_->selectId(static_cast<int32_t>(start.codec) + 1);
    codecMenu_->setTooltip("The codec the movie frames are compressed with", false);
    qualitySlider_ = std::make_unique<vlSlider>("Quality", vlRect(10, 35, w - 10, 63), this,
                                                kQualitySlider, 0.0, 100.0, start.quality, 0, 1,
                                                true, false, 0.0, false, false, 0, false, false);
    cancelButton_ = std::make_unique<vlButton>(vlRect(w - 142, h - 30, w - 80, h - 10), this,
                                               "Cancel", kCancel, false, nullptr);
    okButton_ = std::make_unique<vlButton>(vlRect(w - 72, h - 30, w - 10, h - 10), this, "OK", kOk,
                                           false, nullptr);
}

LumiMovieSettingsDialog::~LumiMovieSettingsDialog() = default;

// Both values are brought into range here, so callers need no checks of their own. An id outside
// the table gives entry 2, MPEG-4.
MovieCompression LumiMovieSettingsDialog::chosen() const {
    MovieCompression out;
    const int item = codecMenu_->selectedId(nullptr) - 1;
    out.codec = kCodecs[item >= 0 && item < kCodecCount ? item : 2].codec;
    const double q = qualitySlider_->currentValue();
    // The fraction is dropped, not rounded: 79.6 gives 79. A value that is not finite gives 75,
    // since converting it to int would be undefined.
    out.quality = std::isfinite(q) ? static_cast<int>(std::fmin(std::fmax(q, 0.0), 100.0)) : 75;
    return out;
}

bool LumiMovieSettingsDialog::onCommand(vlEvent& event) {
    if (event.value == 2 && vlTabbedWindow::onCommand(event)) return false;
    if (event.id == kOk) finish(true);
    if (event.id == kCancel) finish(false);
    return false;
}

void LumiMovieSettingsDialog::show() {
    LumiDialog::show();
    takeFocus(this);
}

bool LumiMovieSettingsDialog::onKeyDown(vlEvent& event) {
    // Confirm keys are tried first; the base class sees only the keys they leave over.
    if (mapConfirmKeys(event, kOk, kCancel)) return true;
    return LumiDialog::onKeyDown(event);
}

bool LumiMovieSettingsDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

bool chooseMovieCompression(const std::vector<uint8_t>& start, std::vector<uint8_t>& chosen) {
    // Tested before any dialog opens, so nobody picks settings that cannot be used.
    if (!plat::movieOutputAvailable()) {
        alertMessage("\rQuickTime is not installed on this computer. Unable to proceed.");
        return false;
    }
    MovieCompression settings;
    decodeMovieCompression(start, settings);
    LumiMovieSettingsDialog dialog(
        vlRect(0, 0, LumiMovieSettingsDialog::kWidth, LumiMovieSettingsDialog::kHeight), settings);
    if (!dialog.runModal()) return false;
    chosen = encodeMovieCompression(dialog.chosen());
    return true;
}

bool MovieCompressionDialog::editOptions(void*, AviCompressOptions& options) {
    MovieCompression start;
    // The options count quality in hundredths of a percent: 7550 opens at 75, and 12000 is capped
    // to 10000 and opens at 100.
    start.codec = options.codec;
    // A codec's own choice (below 0) opens at the dialog's default.
    if (options.quality >= 0) start.quality = std::min(options.quality, 10000) / 100;
    LumiMovieSettingsDialog dialog(
        vlRect(0, 0, LumiMovieSettingsDialog::kWidth, LumiMovieSettingsDialog::kHeight), start);
    if (!dialog.runModal()) return false;
    const MovieCompression chosen = dialog.chosen();
    options.codec = chosen.codec;
    // Back to hundredths, 75 becoming 7500. OK stores an explicit quality even where the options
    // held a negative one before.
    options.quality = chosen.quality * 100;
    return true;
}
