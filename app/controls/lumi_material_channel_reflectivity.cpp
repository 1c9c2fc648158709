/*
 * Lays out four sliders and a menu below one another in the row's header and keeps the dependent
 * ones enabled only as far as they matter. Ray tracing governs blur and falloff, and blur in turn
 * governs the ray count. A command first passes through the base row, then updates these enabled
 * states from the current slider values, and only then is reported. Activity has two independent
 * sources, the reflection map and the ray tracing.
 */
#include "app/controls/lumi_material_channel_reflectivity.h"

#include "app/controls/lumi_material_channel_single_slider.h"
#include "app/controls/lumi_material_channel_transparency.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"

LumiMaterialChannelReflectivity::LumiMaterialChannelReflectivity(const vlRect& bounds,
                                                                 vlWindow* parent,
                                                                 int32_t commandId,
                                                                 int closedHeight, bool greyscale)
    : LumiMaterialChannel(bounds, parent, commandId, closedHeight, greyscale) {
    // Five controls reach down to 121 in the contents pane, so the row is told of extra header
    // height.
    setHeaderExtra(kHeaderExtra);
    vlWindow* in = contents();
    slider_ = makeChannelSlider(in, vlRect(144, 3, 302, 28), "Reflectivity", kSliderId, 0, 100, 0);
    slider_->setTooltip("Uses a picture as the reflection that appears in a surface.", false);
    rayTraceSlider_ = makeChannelSlider(in, vlRect(144, 28, 302, 53), "Ray Trace Reflectivity",
                                        kRayTraceSliderId, 0, 100, 0);
    rayTraceSlider_->setTooltip("Makes a surface reflect other objects in the scene.", false);
    // Start and end distance on a scale that gives the near distances more room.
    falloffSlider_ =
        std::make_unique<vlSlider>("Falloff", vlRect(144, 53, 302, 78), in, kFalloffSliderId, 0,
                                   1000, 0, 0, 1, true, true, 200.0, true, false, 0, false, false);
    falloffSlider_->setBackgroundColor(paneContentsColor(), false);
    falloffSlider_->setTooltip(
        "Sets the distance that reflected objects start to disappear, and the distance where "
        "reflected objects can't be seen anymore.",
        false);
    blurrySlider_ = makeChannelSlider(in, vlRect(144, 78, 302, 103), "Blurry Reflections",
                                      kBlurrySliderId, 0, 100, 0);
    blurrySlider_->setTooltip(
        "Sets how blurry the objects reflected\rby this material will appear.", false);
    blurrySlider_->setTooltipText("Increase the number of rays to improve the blurry quality.",
                                  false);
    raysMenu_ = std::make_unique<vlMenu>(vlRect(144, 104, 302, 121), in, kRaysMenuId, false, false,
                                         false, nullptr, false);
    raysMenu_->setBackgroundColor(paneContentsColor(), false);
    fillRaysMenu(*raysMenu_);
    raysMenu_->setTooltip(
        "Set how many rays the ray tracer will use\rwhen reflecting objects with this material.",
        false);
    raysMenu_->setTooltipText(
        "More rays will increase render time,\rbut improve the quality of the blurriness.", false);
}

LumiMaterialChannelReflectivity::~LumiMaterialChannelReflectivity() {
    // The reverse of the order of creation. It is spelled out because the members are declared in
    // another order, so their automatic destruction would start with the falloff slider.
    raysMenu_.reset();
    blurrySlider_.reset();
    falloffSlider_.reset();
    rayTraceSlider_.reset();
    slider_.reset();
}

// The map part needs the base row to be active and a nonzero amount; the ray trace part needs only
// the channel switched on. Ray tracing at 30 with the map at 0 is therefore active, whatever the
// layers are.
bool LumiMaterialChannelReflectivity::isActive() const {
    return (LumiMaterialChannel::isActive() && slider_->currentValue() != 0.0) ||
           (isChannelOn() && rayTraceSlider_->currentValue() != 0.0);
}

bool LumiMaterialChannelReflectivity::onCommand(vlEvent& event) {
    if (LumiMaterialChannel::onCommand(event)) return true;
    // Covers all five controls, ids 600 to 604; anything else is answered as handled with no
    // report.
    if (event.id < kSliderId || event.id > kFalloffSliderId) return true;
    // Ray trace 30 with blur 0 enables blur and falloff but not the ray menu; raising blur to 10
    // enables the menu too. Ray trace 0 disables all three, whatever the blur value is.
    if (rayTraceSlider_->currentValue() > 0.0) {
        blurrySlider_->enable();
        falloffSlider_->enable();
        if (blurrySlider_->currentValue() > 0.0)
            raysMenu_->enable();
        else
            raysMenu_->disable();
    } else {
        blurrySlider_->disable();
        raysMenu_->disable();
        falloffSlider_->disable();
    }
    // Sent after the enabled states are settled, so a listener finds the controls consistent with
    // the values.
    report(kValueChanged);
    return true;
}
