#pragma once

#include <cstdint>
#include <vector>

#include "app/dialogs/lumi_dialog.h"
#include "platform/movie/movie.h"
#include "render/images/avi_writer.h"
#include "render/output/movie_compression.h"

class vlMenu;
class vlSlider;
class vlButton;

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

// The codec settings of AVI movies, asked with the same dialog: the codec and its quality
// (percent, stored as 0 .. 10000); key frames and data rate stay as they were.
class MovieCompressionDialog : public AviCompressionDialog {
  public:
    bool editOptions(void* parentWindow, AviCompressOptions& options) override;
};
