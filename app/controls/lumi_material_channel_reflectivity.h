/*
 * Declares a channel row that owns its five header controls and hands out plain pointers to them,
 * so callers set values on the controls directly. It overrides the activity test and the command
 * handling of the base row.
 */
#pragma once

#include <memory>

#include "app/controls/lumi_material_channel.h"

class vlMenu;
class vlSlider;

// The row of a reflectivity channel: the reflection map's amount, ray-traced reflections with
// their blur, ray count and falloff distances.
class LumiMaterialChannelReflectivity : public LumiMaterialChannel {
  public:
    // The ids must stay consecutive, with this one lowest and the falloff id highest, because
    // onCommand() tests them as a range.
    static constexpr int32_t kSliderId = 600;
    static constexpr int32_t kRayTraceSliderId = 601;
    static constexpr int32_t kRaysMenuId = 602;
    static constexpr int32_t kBlurrySliderId = 603;
    static constexpr int32_t kFalloffSliderId = 604;
    static constexpr int kHeaderExtra = 85;

    LumiMaterialChannelReflectivity(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                    int closedHeight, bool greyscale);
    ~LumiMaterialChannelReflectivity() override;

    // The pointers remain owned by the row and are valid only as long as it lives.
    vlSlider* slider() const { return slider_.get(); }
    vlSlider* rayTraceSlider() const { return rayTraceSlider_.get(); }
    vlMenu* raysMenu() const { return raysMenu_.get(); }
    vlSlider* blurrySlider() const { return blurrySlider_.get(); }
    vlSlider* falloffSlider() const { return falloffSlider_.get(); }

    bool isActive() const override;
    bool onCommand(vlEvent& event) override;

  private:
    std::unique_ptr<vlSlider> slider_;
    std::unique_ptr<vlSlider> rayTraceSlider_;
    std::unique_ptr<vlMenu> raysMenu_;
    std::unique_ptr<vlSlider> blurrySlider_;
    std::unique_ptr<vlSlider> falloffSlider_;
};
