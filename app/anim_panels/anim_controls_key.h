#pragma once

#include <cstdint>

#include "toolkit/controls/vl_picture_button.h"

// The small picture keys of the Animation Controls panel (the Easy strip's move arrows and the
// action panes' tabs): a grey key with a black symbol, drawn from the button's picture number so
// that no bitmap files are needed; sunk while pressed or latched down.
class AnimControlsKey : public vlPictureButton {
  public:
    // Picture numbers of the symbols.
    static constexpr int32_t kUpArrow = 1062;
    static constexpr int32_t kLeftArrow = 1063;
    static constexpr int32_t kDownArrow = 1064;
    static constexpr int32_t kRightArrow = 1065;
    static constexpr int32_t kBackward = 1066;
    static constexpr int32_t kForward = 1052;
    static constexpr int32_t kMotion = 1067;
    static constexpr int32_t kVisibility = 1068;
    static constexpr int32_t kFragments = 1069;

    AnimControlsKey(const vlRect& bounds, vlWindow* parent, int32_t commandId)
        : vlPictureButton(bounds, parent, commandId, 0, 0, 0, 0, 0) {}
    std::string className() const override { return "AnimControlsKey"; }
    void drawButton(vlDevice& device) override;
};
