#pragma once

#include <memory>

#include "app/controls/lumi_material_channel.h"

class vlMenu;
class vlSlider;

// The row of a transparency channel: the amount, a refraction preset menu that keeps the index
// of refraction, fuzziness and the ray count of the fuzzy rays.
class LumiMaterialChannelTransparency : public LumiMaterialChannel {
  public:
    static constexpr int32_t kSliderId = 500;
    static constexpr int32_t kRefractionMenuId = 501;
    static constexpr int32_t kRaysMenuId = 502;
    static constexpr int32_t kFuzzySliderId = 503;
    static constexpr int32_t kCustomRefractionId = 100;
    static constexpr int kHeaderExtra = 58;

    // The refraction presets: item text, item id and index.
    struct RefractionPreset {
        const char* text;
        int32_t id;
        double index;
    };
    static const RefractionPreset kRefractionPresets[7];

    LumiMaterialChannelTransparency(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                                    int closedHeight, bool greyscale);
    ~LumiMaterialChannelTransparency() override;

    vlSlider* slider() const { return slider_.get(); }
    vlMenu* refractionMenu() const { return refractionMenu_.get(); }
    vlMenu* raysMenu() const { return raysMenu_.get(); }
    vlSlider* fuzzySlider() const { return fuzzySlider_.get(); }
    double refractionIndex() const { return refractionIndex_; }
    void setRefractionIndex(double index) { refractionIndex_ = index; }

    // The index for a refraction menu item: presets store theirs, "Custom..." asks for a number
    // above 0 until one is given or the prompt is cancelled; other ids change nothing.
    void chooseRefraction(int32_t itemId);

    bool isActive() const override;
    bool onCommand(vlEvent& event) override;

  private:
    std::unique_ptr<vlSlider> slider_;
    std::unique_ptr<vlMenu> refractionMenu_;
    double refractionIndex_ = 1.0;
    std::unique_ptr<vlMenu> raysMenu_;
    std::unique_ptr<vlSlider> fuzzySlider_;
};

// The ray counts of the transparency and reflectivity rows' ray menus, first selected.
void fillRaysMenu(vlMenu& menu);
