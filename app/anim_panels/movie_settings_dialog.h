#pragma once

#include <cstdint>
#include <vector>

#include "app/dialogs/lumi_dialog.h"
#include "platform/movie/movie.h"

class vlMenu;
class vlSlider;
class vlButton;

// The compression a queued movie is written with, kept in the queue entry as an opaque block:
// "codec=<n>;quality=<0..100>" in ASCII.
struct MovieCompression {
    plat::MovieCodec codec = plat::MovieCodec::mpeg4;
    int quality = 75;  // percent
};
std::vector<uint8_t> encodeMovieCompression(const MovieCompression& settings);
// False, with out left as it was, for a block that is not one of ours: unknown keys, a codec
// outside the list, a quality outside 0 to 100, anything cut short.
bool decodeMovieCompression(const std::vector<uint8_t>& block, MovieCompression& out);

// "Compression Settings": the codec of a movie entry and its quality.
class LumiMovieSettingsDialog : public LumiDialog {
  public:
    enum CommandId : int32_t { kOk = 1, kCancel = 2, kCodecMenu = 3, kQualitySlider = 4 };
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 110;

    LumiMovieSettingsDialog(const vlRect& bounds, const MovieCompression& start);
    ~LumiMovieSettingsDialog() override;
    LumiMovieSettingsDialog(const LumiMovieSettingsDialog&) = delete;
    LumiMovieSettingsDialog& operator=(const LumiMovieSettingsDialog&) = delete;

    std::string className() const override { return "LumiMovieSettingsDialog"; }
    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    // Shown with the keyboard focus, so that Enter answers it at once.
    void show() override;
    bool draw(vlEvent& event) override;

    // The choice as the controls show it.
    MovieCompression chosen() const;
    vlMenu* codecMenu() const { return codecMenu_.get(); }
    vlSlider* qualitySlider() const { return qualitySlider_.get(); }

  private:
    std::unique_ptr<vlMenu> codecMenu_;
    std::unique_ptr<vlSlider> qualitySlider_;
    std::unique_ptr<vlButton> okButton_;
    std::unique_ptr<vlButton> cancelButton_;
};

// The compression for a new or edited movie entry, starting from a block (empty or not ours:
// the defaults). False when movies cannot be written here (after saying so) or on Cancel.
bool chooseMovieCompression(const std::vector<uint8_t>& start, std::vector<uint8_t>& chosen);
