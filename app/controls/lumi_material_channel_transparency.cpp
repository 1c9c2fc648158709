/*
 * Builds the transparency row and keeps its index of refraction. The constructor stacks two
 * sliders and two menus in the header; a command from one of them arrives in onCommand(), which
 * first updates the stored index or the state of the ray menu and then reports kValueChanged. The
 * index lives in refractionIndex_, not in the menu, so a custom number needs no menu item of its
 * own.
 */
#include "app/controls/lumi_material_channel_transparency.h"

#include <cmath>
#include <string>

#include "app/controls/lumi_material_channel_dialogs.h"
#include "app/controls/lumi_material_channel_single_slider.h"
#include "core/alert_message.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

// Each entry holds the item text, the item id and the index that is stored. The text may be
// rounded: "Water (1.33)" stores 1.333 and "Diamond (2.42)" stores 2.417, so the number must not
// be read back from the text.
const LumiMaterialChannelTransparency::RefractionPreset
    LumiMaterialChannelTransparency::kRefractionPresets[7] = {
        {"No Refraction", 1, 1.0},    {"Ice (1.31)", 2, 1.31},   {"Water (1.33)", 3, 1.333},
        {"Plastic (1.40)", 4, 1.4},   {"Glass (1.52)", 5, 1.52}, {"Amber (1.55)", 6, 1.55},
        {"Diamond (2.42)", 7, 2.417},
};

// The item id is the ray count itself, so the selected id can be used directly: the item "16 rays"
// has id 16. The list starts at 1, which is the one count that takes the singular "ray".
void fillRaysMenu(vlMenu& menu) {
    for (int rays : {1, 4, 16, 36, 64, 144, 256}) {
        const std::string text = std::to_string(rays) + (rays == 1 ? " ray" : " rays");
        menu.addItem(text.c_str(), rays);
    }
    menu.selectIndex(0);
}

LumiMaterialChannelTransparency::LumiMaterialChannelTransparency(const vlRect& bounds,
                                                                 vlWindow* parent,
                                                                 int32_t commandId,
                                                                 int closedHeight, bool greyscale)
    : LumiMaterialChannel(bounds, parent, commandId, closedHeight, greyscale) {
    setHeaderExtra(kHeaderExtra);
    const vlColor back = paneContentsColor();
    vlWindow* in = contents();
    slider_ = makeChannelSlider(in, vlRect(144, 3, 302, 28), "Transparency", kSliderId, 0, 100, 0);
    slider_->setTooltip("Lets you see through an object.", false);
    refractionMenu_ = std::make_unique<vlMenu>(vlRect(144, 30, 302, 47), in, kRefractionMenuId,
                                               false, false, false, nullptr, false);
    refractionMenu_->setBackgroundColor(back, false);
    for (const RefractionPreset& p : kRefractionPresets)
        refractionMenu_->addItem(p.text, p.id);
    refractionMenu_->addItem("Custom...", kCustomRefractionId);
    refractionMenu_->selectIndex(-1);
    refractionMenu_->setTooltip("Set how light moves through the transparent material.", false);
    refractionMenu_->setTooltipText(
        "The ray tracer will be used if the material has any refraction.", false);
    fuzzySlider_ = makeChannelSlider(in, vlRect(144, 51, 302, 76), "Fuzzy Transparency",
                                     kFuzzySliderId, 0, 100, 0);
    fuzzySlider_->setTooltip(
        "Sets how diffused, or fuzzy, the objects\rbehind the transparent material will appear.",
        false);
    fuzzySlider_->setTooltipText("Increase the number of rays to improve the fuzzy quality.",
                                 false);
    raysMenu_ = std::make_unique<vlMenu>(vlRect(144, 77, 302, 94), in, kRaysMenuId, false, false,
                                         false, nullptr, false);
    raysMenu_->setBackgroundColor(back, false);
    fillRaysMenu(*raysMenu_);
    raysMenu_->setTooltip(
        "Set how many rays the ray tracer will use\rfor this transparent material.", false);
    raysMenu_->setTooltipText(
        "More rays will increase render time,\rbut improve the quality of the fuzziness.", false);
}

LumiMaterialChannelTransparency::~LumiMaterialChannelTransparency() {
    raysMenu_.reset();
    fuzzySlider_.reset();
    refractionMenu_.reset();
    slider_.reset();
}

void LumiMaterialChannelTransparency::chooseRefraction(int32_t itemId) {
    for (const RefractionPreset& p : kRefractionPresets) {
        if (p.id == itemId) {
            refractionIndex_ = p.index;
            return;
        }
    }
    if (itemId != kCustomRefractionId) return;
    const double before = refractionIndex_;
    LumiMaterialChannelDialogs& dialogs = materialChannelDialogs();
    for (;;) {
        // The answer starts again from the old index on each pass, so a rejected entry is not
        // carried into the next prompt. Cancelling returns with refractionIndex_ untouched.
        double answer = before;
        if (!dialogs.askNumber(this, "Refraction Index:", before, &answer)) return;
        // Text that is no number reads as 0; an index must be a finite number above 0.
        if (std::isfinite(answer) && answer > 0.0) {
            refractionIndex_ = answer;
            return;
        }
        alertMessage("Refraction indices should be larger than zero.\r\rPlease try again.", this);
    }
}

// A non-zero amount makes the row active by itself as long as the channel is on, even when the
// base row says it is not.
bool LumiMaterialChannelTransparency::isActive() const {
    return LumiMaterialChannel::isActive() || (isChannelOn() && slider_->currentValue() != 0.0);
}

bool LumiMaterialChannelTransparency::onCommand(vlEvent& event) {
    if (LumiMaterialChannel::onCommand(event)) return true;
    // The range test relies on the four header controls having the ids 500 to 503 without a gap. A
    // control added to the header needs an id inside the tested range, or its commands end here
    // without a report.
    if (event.id < kSliderId || event.id > kFuzzySliderId) return true;
    if (event.id == kRefractionMenuId) chooseRefraction(event.value);
    // The ray menu can be used only while the fuzziness is above 0. This is worked out again for a
    // command from any of the four controls, not just the fuzzy slider.
    if (fuzzySlider_->currentValue() > 0.0)
        raysMenu_->enable();
    else
        raysMenu_->disable();
    // The report also goes out when the custom prompt was cancelled, so a listener can receive
    // kValueChanged with the same index as before.
    report(kValueChanged);
    return true;
}
