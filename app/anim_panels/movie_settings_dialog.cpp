#include "app/anim_panels/movie_settings_dialog.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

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
constexpr CodecItem kCodecs[] = {
    {plat::MovieCodec::uncompressed, "None (Uncompressed)"},
    {plat::MovieCodec::motionJpeg, "Motion JPEG"},
    {plat::MovieCodec::mpeg4, "MPEG-4 Video"},
    {plat::MovieCodec::png, "PNG (keeps alpha)"},
};
constexpr int kCodecCount = static_cast<int>(sizeof kCodecs / sizeof kCodecs[0]);

// One "key=value" field of a block: false when the text is not exactly that with a whole number.
bool field(std::string_view text, std::string_view key, int& value) {
    if (text.size() <= key.size() + 1 || text.substr(0, key.size()) != key ||
        text[key.size()] != '=')
        return false;
    const char* first = text.data() + key.size() + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

}  // namespace movie_settings_dialog_detail

using namespace movie_settings_dialog_detail;

std::vector<uint8_t> encodeMovieCompression(const MovieCompression& settings) {
    const std::string text = "codec=" + std::to_string(static_cast<int>(settings.codec)) +
                             ";quality=" + std::to_string(settings.quality);
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool decodeMovieCompression(const std::vector<uint8_t>& block, MovieCompression& out) {
    // Ours are short: anything long is not a block of this kind.
    if (block.empty() || block.size() > 64) return false;
    const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
    const size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return false;
    int codec = -1;
    int quality = -1;
    if (!field(text.substr(0, semicolon), "codec", codec) ||
        !field(text.substr(semicolon + 1), "quality", quality))
        return false;
    if (codec < 0 || codec >= kCodecCount || quality < 0 || quality > 100) return false;
    out.codec = kCodecs[codec].codec;
    out.quality = quality;
    return true;
}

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

MovieCompression LumiMovieSettingsDialog::chosen() const {
    MovieCompression out;
    const int item = codecMenu_->selectedId(nullptr) - 1;
    out.codec = kCodecs[item >= 0 && item < kCodecCount ? item : 2].codec;
    const double q = qualitySlider_->currentValue();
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
    if (mapConfirmKeys(event, kOk, kCancel)) return true;
    return LumiDialog::onKeyDown(event);
}

bool LumiMovieSettingsDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

bool chooseMovieCompression(const std::vector<uint8_t>& start, std::vector<uint8_t>& chosen) {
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
