#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/dialogs/lumi_dialog.h"
#include "materials/shaders/shader.h"

class ImageMap;
class vlButton;
class vlCaption;
class vlCheckbox;
class vlEditField;

// "Movie Options": when a movie used as a texture starts in scene time, and whether it holds its
// first and last frames or loops. OK writes the four settings into the image map; Cancel leaves
// the map as it was. Times show as full timecodes at the given frame rate.
class LumiTextureOptionsDialog : public LumiDialog {
  public:
    static constexpr int kWidth = 180;
    static constexpr int kHeight = 150;
    static constexpr int32_t kOkId = 1;
    static constexpr int32_t kCancelId = 2;
    static constexpr int32_t kStartId = 3;
    static constexpr int32_t kHoldFirstId = 4;
    static constexpr int32_t kHoldLastId = 5;
    static constexpr int32_t kLoopId = 6;

    LumiTextureOptionsDialog(const vlRect& bounds, const char* title, ImageMap* map,
                             double framesPerSecond);
    ~LumiTextureOptionsDialog() override;

    vlEditField* startField() const { return start_.get(); }
    vlCheckbox* checkBox(int32_t id) const;
    vlButton* button(int32_t id) const;

    // The start time as the field shows it, and the seconds of a typed time.
    std::string timeText(double seconds) const;
    double secondsOf(const std::string& text) const;

    std::string className() const override { return "LumiTextureOptionsDialog"; }
    bool onCommand(vlEvent& event) override;
    bool onKeyDown(vlEvent& event) override;
    bool draw(vlEvent& event) override;
    void resetFields() override {}

  private:
    ImageMap* map_ = nullptr;
    double framesPerSecond_ = 30.0;
    std::unique_ptr<vlCaption> startCaption_;
    std::unique_ptr<vlEditField> start_;
    std::unique_ptr<vlCheckbox> holdFirst_;
    std::unique_ptr<vlCheckbox> holdLast_;
    std::unique_ptr<vlCheckbox> loop_;
    std::unique_ptr<vlButton> cancelButton_;
    std::unique_ptr<vlButton> okButton_;
};

// The image shader's movie timing editor: "Movie Options" on the map, run modally.
EditorResult runMovieOptionsDialog(ImageMap& map, double framesPerSecond);
