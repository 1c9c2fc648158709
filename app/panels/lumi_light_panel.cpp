/*
 * Lets the user edit the lights of the current scene and the renderer's shadow and ambient
 * occlusion settings, which belong to no one light. Static tables give places, ranges and texts,
 * and buildControls makes the controls from them. Events enter at onCommand, which passes light
 * controls to editLight and global ones to editRenderer, while other panels reach this one through
 * run. selectLight sets the current light and index that the edits work on, and refresh reloads
 * the controls from the scene and the renderer. The swatch record is shared by the swatch control
 * and the light manager, so it must be unhooked from both before it is destroyed.
 */
#include "app/panels/lumi_light_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/controls/lumi_swatch_control.h"
#include "app/views/light_aim_dragger.h"
#include "core/global_settings.h"
#include "core/vl_rect.h"
#include "platform/window/native_window.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/current_scene_source.h"
#include "scene/dag_node.h"
#include "scene/light.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"

namespace lumi_light_panel_detail {

// Returns a reference to the one stored pointer, so the setter assigns through the same function
// that the getters read. Being local to the function, it is ready even for a call made during
// static initialisation.
LightEditorNeighbours*& registeredNeighbours() {
    static LightEditorNeighbours* neighbours = nullptr;
    return neighbours;
}

// Serves both as the chooser's label for light 0 and as the name isAmbient compares with, so
// changing it also changes which light is treated as ambient.
constexpr char kAmbientName[] = "Ambient";
constexpr int kWhitePreset = 10;
constexpr int kMidGreyPreset = 7;
// The bevelled frame drawn around the lighting viewer, outermost ring first.
constexpr int kViewerFrameWidth = 5;

// x, y, width and height in the panel's client pixels.
struct Place {
    // Kept as width and height because the layout is written that way; rect() turns them into
    // edges. The intensity slider's 26, 92, 148, 28 becomes left 26, top 92, right 174, bottom
    // 120.
    int x, y, w, h;
    vlRect rect() const { return vlRect(x, y, x + w, y + h); }
};

// What makeSlider needs for one slider. The range is in the units shown to the user, not always
// those stored in the light, and help may be null, in which case no longer text is set.
struct LightSliderRow {
    const char* label;
    Place place;
    int32_t id;
    double minimum, maximum, initial;
    bool field;
    const char* tip;
    const char* help;
};

// In the order they are made: intensity, then the two shadow sliders, then the two of ambient
// occlusion.
constexpr LightSliderRow kIntensityRow = {
    "Light Intensity",
    {26, 92, 148, 28},
    LumiLightPanel::kIntensityId,
    0,
    100,
    100,
    true,
    "Sets how bright the light is.",
    "If you choose a dark color, an intensity of\r100 will still be dark.\r\rIf using many "
    "lights you should reduce the\rintensity of them all or else you'll get hot\rspots on your "
    "objects."};
// In percent, while the light stores a fraction: the initial 70 stands for 0.7. The conversions
// are in loadControlsFromLight and editLight and must stay each other's inverse.
constexpr LightSliderRow kDarknessRow = {
    "Shadow Darkness",
    {206, 120, 148, 24},
    LumiLightPanel::kDarknessId,
    0,
    100,
    70,
    false,
    "Sets how dark a shadow appears in the\rfinal rendering.",
    "A darkness value of 0 creates no shadow.\r\rA darkness value of 100 is always too dark."};
// Unlike the percent sliders this range is the light's own unit: the value goes to and from the
// light unscaled, cut to a whole number on the way in.
constexpr LightSliderRow kSoftnessRow = {
    "Shadow Softness",
    {206, 144, 148, 24},
    LumiLightPanel::kSoftnessId,
    1,
    20,
    8,
    false,
    "Makes the edges of a shadow fuzzy.",
    "Be careful, this setting can really increase\rrendering time."};
// The range is only the two ends of the scale; buildControls bends it afterwards with setCurve, so
// that small distances get more of the slider's travel.
constexpr LightSliderRow kDistanceRow = {"Ambient Distance",
                                         {206, 346, 148, 24},
                                         LumiLightPanel::kAmbientDistanceId,
                                         1,
                                         500,
                                         20,
                                         false,
                                         "Objects within this distance will cause darkening.",
                                         nullptr};
constexpr LightSliderRow kAmbientDarknessRow = {"Ambient Darkness",
                                                {206, 370, 148, 24},
                                                LumiLightPanel::kAmbientDarknessId,
                                                0,
                                                100,
                                                80,
                                                false,
                                                "Sets how much a surface gets darkened.",
                                                nullptr};
// The ambient distance slider's non-linear scale has this middle value.
constexpr double kDistanceMiddle = 100.0;

// What makeCheckbox needs for one checkbox; as with the sliders, a null help leaves the longer
// text unset.
struct CheckRow {
    const char* text;
    Place place;
    int32_t id;
    const char* tip;
    const char* help;
};

constexpr CheckRow kOnOffRow = {"Turn On This Light",
                                {27, 30, 130, 17},
                                LumiLightPanel::kOnOffId,
                                "Turns the selected light on or off.",
                                nullptr};
constexpr CheckRow kShadowRow = {"Shadow Casting",
                                 {196, 97, 100, 17},
                                 LumiLightPanel::kShadowId,
                                 "Turns shadow casting on or off.",
                                 nullptr};
constexpr CheckRow kDisableRow = {"Disable All Shadows",
                                  {196, 202, 148, 17},
                                  LumiLightPanel::kDisableShadowsId,
                                  "Lets you turn off all shadows.",
                                  "Useful when diagnosing rendering problems."};
constexpr CheckRow kTransparentRow = {
    "Transparent Shadows",
    {196, 224, 148, 17},
    LumiLightPanel::kTransparentShadowsId,
    "Lights will use the transparency of the materials when casting shadows.",
    "This can be much slower than normal shadow rendering, but can offer more accurate shadows "
    "for\robjects with transparency."};
constexpr CheckRow kRayTraceRow = {
    "Ray Trace Shadows",
    {196, 246, 148, 17},
    LumiLightPanel::kRayTraceId,
    "Use ray tracing to calculate shadows.\rOtherwise shadow maps will be used.",
    "This can be slower than shadow maps,\rbut can offer more accurate shadows,\rand can cast true "
    "penumbras."};
constexpr CheckRow kOcclusionRow = {
    "Ambient Occlusion",
    {196, 287, 148, 17},
    LumiLightPanel::kOcclusionId,
    "Automatically darkens corners and places where objects are close to other objects. Adds "
    "realism but increases rendering time.",
    nullptr};

constexpr Place kChooserPlace = {11, 5, 140, 17};
constexpr Place kCommandsPlace = {186, 5, 140, 17};
constexpr Place kSwatchPlace = {221, 30, 60, 60};
constexpr Place kColorLabelPlace = {27, 60, 35, 17};
constexpr Place kColorPlace = {62, 57, 26, 20};
constexpr Place kDropperPlace = {92, 57, 20, 20};
// Spans 202 to 362 across and 105 to 180 down, so it overlaps the shadow checkbox and both shadow
// sliders. Moving any of those means checking this rectangle too.
constexpr Place kBackingPlace = {202, 105, 160, 75};
constexpr Place kHeadingPlace = {196, 185, 148, 17};
constexpr Place kShadowRaysPlace = {216, 263, 95, 17};
constexpr Place kQualityPlace = {216, 304, 128, 17};
constexpr Place kOcclusionRaysPlace = {216, 324, 95, 17};
// Used for the viewer's bounds and again in draw for the frame around it, so the two move
// together. The frame needs kViewerFrameWidth free pixels on every side.
constexpr Place kViewerPlace = {29, 137, 118, 120};

constexpr char kChooserTip[] = "Choose a light to edit.";
constexpr char kChooserHelp[] =
    "The bullet shows the selected light.\r\rIf the Light is in Italics the light is\rturned "
    "off.\r\rIf the Light is in Bold the light casts\rshadows.";
constexpr char kColorTip[] = "Sets the color of the selected light.";
constexpr char kColorHelp[] =
    "Dark colors will make the light seem dim.\r\rIt's better to select a light version of a "
    "color\rwhen tinting your lights.";

// Ray counts by menu item id 1 to 7.
constexpr int32_t kRayCounts[] = {1, 4, 16, 36, 64, 144, 256};
// Must stay in step with kRayCounts, entry for entry: the menu shows this text, but the number
// used is looked up by the same position in the other table.
constexpr const char* kRayItems[] = {"1 ray",   "4 rays",   "16 rays", "36 rays",
                                     "64 rays", "144 rays", "256 rays"};
// An item id, counted from 1, so 4 means 36 rays. It is the fallback in both directions of the
// lookup between ids and counts.
constexpr int32_t kDefaultRayItem = 4;
// A position in the menu rather than an item id. It holds only until loadAllLightsControls selects
// by id from the renderer's own count.
constexpr int kRayMenuStartIndex = 2;

// Ambient occlusion modes.
constexpr int32_t kOcclusionOff = 1;
// This and the next value do double duty as ids of the quality menu's items, and editRenderer
// stores the selected id directly as the mode. Renumbering one use without the other would select
// the wrong mode.
constexpr int32_t kOcclusionPerVertex = 2;
constexpr int32_t kOcclusionPerPixel = 3;

// Builds a slider from its table row. The panel takes ownership of the result, while the row's
// strings are literals that last for the whole process.
std::unique_ptr<vlSlider> makeSlider(const LightSliderRow& row, vlWindow* parent) {
    auto slider = std::make_unique<vlSlider>(row.label, row.place.rect(), parent, row.id,
                                             row.minimum, row.maximum, row.initial, 0, 1, row.field,
                                             false, 0.0, false, false, 0, false, false);
    slider->setTooltip(row.tip, false);
    if (row.help != nullptr) slider->setTooltipText(row.help, false);
    return slider;
}

std::unique_ptr<vlCheckbox> makeCheckbox(const CheckRow& row, vlWindow* parent) {
    auto box = std::make_unique<vlCheckbox>(row.place.rect(), parent, row.text, row.id, true, false,
                                            nullptr, false);
    box->setTooltip(row.tip, false);
    if (row.help != nullptr) box->setTooltipText(row.help, false);
    return box;
}

std::unique_ptr<vlMenu> makeMenu(const Place& place, vlWindow* parent, int32_t id,
                                 const char* tip) {
    auto menu =
        std::make_unique<vlMenu>(place.rect(), parent, id, false, false, false, nullptr, false);
    menu->setTooltip(tip, false);
    return menu;
}

// Fills a ray menu with ids 1 to 7, the ids rayCountOfItem and itemOfRayCount work with. Both ray
// menus use it, so one pair of lookups serves both.
void addRayItems(vlMenu& menu) {
    for (int i = 0; i < 7; ++i)
        menu.addItem(kRayItems[i], i + 1);
    menu.selectIndex(kRayMenuStartIndex);
}

void enable(vlControl& control, bool on) {
    if (on)
        control.enable();
    else
        control.disable();
}

void setChecked(vlCheckbox& box, bool on) {
    if (on)
        box.check();
    else
        box.uncheck();
}

// Goes by the name and not by the index, so a light in another position that bears this name is
// also treated as ambient by the controls.
bool isAmbient(const Light& light) {
    return std::string(light.name()) == kAmbientName;
}

// Keeps the panel usable when the catalogue has no entry: the fallback is returned as it stands,
// so it must outlive the use, as a literal does.
const char* uiText(int32_t index, const char* fallback) {
    const char* text = catalogueString(index);
    return text != nullptr ? text : fallback;
}

// Points into the scene manager's renderer, and is null without a manager. Callers fetch it anew
// for each use and do not store it, so they follow a change of manager.
RenderView* rendererView() {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? &manager->sceneRenderer().renderView() : nullptr;
}

// Does nothing when no panel is registered under the number, so callers need not know which panels
// are open.
void runPanel(int number, PanelStep step, int argument) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(step, argument);
}

}  // namespace lumi_light_panel_detail

using namespace lumi_light_panel_detail;

// --- neighbours ---

void LightEditorNeighbours::refreshPreview(int mode) {
    // The mode becomes the argument of the preview panel's refresh step; its meaning is up to that
    // panel.
    runPanel(kPreviewPanel, PanelStep::refresh, mode);
}

void LightEditorNeighbours::redrawPreviewViews() {
    refreshPreview(1);
}

// Looks up the registration at each call, so a later one takes effect at once. With none
// registered the caller gets a shared default object that adds nothing to the base class, and so
// never has to test for null.
LightEditorNeighbours& lightEditorNeighbours() {
    class Defaults : public LightEditorNeighbours {};
    static Defaults defaults;
    LightEditorNeighbours* registered = registeredNeighbours();
    return registered != nullptr ? *registered : defaults;
}

// Only the pointer is kept: the caller goes on owning the object and must register another or null
// before destroying it. Null brings back the defaults.
void setLightEditorNeighbours(LightEditorNeighbours* neighbours) {
    registeredNeighbours() = neighbours;
}

// Unlike lightEditorNeighbours this can return null, which tells a caller that nothing is
// registered.
LightEditorNeighbours* registeredLightEditorNeighbours() {
    return registeredNeighbours();
}

// --- free helpers ---

int32_t rayCountOfItem(int32_t itemId) {
    // Ids outside 1 to 7, such as a menu with no selection might give, yield 36 rays instead of
    // reading past the table. Id 5 reads entry 4, which is 64.
    if (itemId < 1 || itemId > 7) return kRayCounts[kDefaultRayItem - 1];
    return kRayCounts[itemId - 1];
}

// Matches exactly, with no rounding to the nearest: 64 gives item 5, but 50 is not in the table
// and gives item 4, so the menu then shows 36 rays.
int32_t itemOfRayCount(int32_t count) {
    for (int i = 0; i < 7; ++i)
        if (kRayCounts[i] == count) return i + 1;
    return kDefaultRayItem;
}

// Index 0 is labelled by position alone, with no on or off state. For others, off wins over
// shadows: light 2 reads "Light 2 (OFF)" even if it casts them, and "Light 2 (ON, Shadows)" once
// visible.
std::string lightLabel(int index, const Light& light) {
    if (index == 0) return kAmbientName;
    std::string label = "Light " + std::to_string(index);
    if (!light.isVisibleInherited()) return label + " (OFF)";
    return label + (light.castsShadow() ? " (ON, Shadows)" : " (ON)");
}

uint16_t colorChannelOf(float value) {
    // A channel outside 0 to 1 (a light read from a file) would wrap round in 16 bits.
    const double clamped = std::clamp(static_cast<double>(value), 0.0, 1.0);
    // Rounds to the nearest step, where a plain cast would cut down: 0.5 gives 32767.5 and so
    // 32768, and 1.0 gives 65535, the largest value 16 bits hold.
    return static_cast<uint16_t>(std::lround(clamped * 65535.0));
}

// Null both when no panel is registered and when the registered one is of another type, so the
// result must be tested.
LumiLightPanel* lightEditorPanel() {
    return dynamic_cast<LumiLightPanel*>(projectPanel(kLightEditorPanel));
}

// --- panel ---

LumiLightPanel::LumiLightPanel(const vlRect& bounds, vlWindow* parent)
    : vlPanelChild(bounds, parent, "LumiLightPanel", true, false, false, false, false) {
    // The panel's own window is made first because buildControls passes this panel as the parent
    // of every control.
    create();
    setDescription("This is where you control the settings of\rindividual lights.");
    setHint(
        "Velloran' built-in lights are all parallel\rstyle lighting.\r\rFor more control use the "
        "host's lights\rand turn on the Use Comp Lights option.\r(plug-in version).");
    buildControls();
    if (viewer_->isHidden()) viewer_->show();
    viewer_->setBounds(kViewerPlace.rect());
    viewer_->resetManipulator();
    // Fills the chooser before selectLight picks an entry in it.
    refresh(0);
    // Starts on the first light after the ambient one. In a scene with fewer than two lights this
    // call returns early and leaves the selection as refresh left it.
    selectLight(1);
}

LumiLightPanel::~LumiLightPanel() {
    hide();
    // Clears the registration only if it is still this panel's, so that destroying an old panel
    // does not remove one registered since.
    if (projectPanel(kLightEditorPanel) == this) registerProjectPanel(kLightEditorPanel, nullptr);
    // The light manager may still point at the record, so it is let go here, before the members
    // are destroyed.
    releaseSwatchRecord();
}

// Makes the controls in an order that matters in two places: the dropper needs the colour control,
// and the backing is made after the controls it must lie under. All of them must exist before
// refresh or selectLight runs, since those use them without testing for null.
void LumiLightPanel::buildControls() {
    chooser_ = makeMenu(kChooserPlace, this, kChooserId, kChooserTip);
    chooser_->setTooltipText(kChooserHelp, false);

    commands_ = makeMenu(kCommandsPlace, this, kCommandsId, "Commands which act on lights.");
    commands_->setTitle(uiText(219, "Light Commands..."), false, false);
    commands_->addItem(uiText(220, "Save Light To Bin"), kSaveToBinItem);
    commands_->selectIndex(0);

    swatch_ = std::make_unique<LumiSwatchControl>(
        this, kSwatchPlace.rect(), kSwatchId, LumiSwatchControl::kLight, true, true, false, true);
    swatch_->setEditorSwatch(true);

    onOff_ = makeCheckbox(kOnOffRow, this);

    colorLabel_ = std::make_unique<vlCaption>(kColorLabelPlace.rect(), this, "Color", 0, 1, nullptr,
                                              false, 0, 0, nullptr, 0);
    colorLabel_->setTooltip(kColorTip, false);
    colorLabel_->setTooltipText(kColorHelp, false);
    color_ = std::make_unique<vlColorControl>(kColorPlace.rect(), this, "", kColorId,
                                              vlColor(kWhitePreset));
    color_->setTooltip(kColorTip, false);
    color_->setTooltipText(kColorHelp, false);
    // The dropper's two functions capture this raw pointer, so color_ must not be replaced while
    // the dropper can still be used. The dropper has no colour of its own: it reads and writes
    // that of the colour control, which is why editLight can treat both ids alike.
    vlColorControl* colorControl = color_.get();
    vlDropper::Target target;
    target.setColor = [colorControl](const vlColor& c) { colorControl->setColor(c); };
    target.current = [colorControl] { return colorControl->color(); };
    dropper_ = std::make_unique<vlDropper>(kDropperPlace.rect(), this, kDropperId, target);
    dropper_->setTooltip("Choose a light's color from any pixel on\rthe screen.", false);

    intensity_ = makeSlider(kIntensityRow, this);
    shadow_ = makeCheckbox(kShadowRow, this);
    darkness_ = makeSlider(kDarknessRow, this);
    softness_ = makeSlider(kSoftnessRow, this);
    // Made after the three controls it overlaps, so they are raised above it next; otherwise it
    // could cover them.
    shadowBacking_ =
        std::make_unique<vlFill>(kBackingPlace.rect(), this, vlColor(kMidGreyPreset), false);
    // The backing lies under the controls it groups.
    for (vlWindow* above :
         {static_cast<vlWindow*>(shadow_.get()), static_cast<vlWindow*>(darkness_.get()),
          static_cast<vlWindow*>(softness_.get())})
        if (above->handle() != nullptr) plat::raiseWindow(above->handle());

    allLightsHeading_ = std::make_unique<vlCaption>(kHeadingPlace.rect(), this, "All Lights", 0, 1,
                                                    nullptr, false, 0, 0, nullptr, 0);
    disableShadows_ = makeCheckbox(kDisableRow, this);
    transparentShadows_ = makeCheckbox(kTransparentRow, this);
    rayTrace_ = makeCheckbox(kRayTraceRow, this);
    shadowRays_ = makeMenu(kShadowRaysPlace, this, kShadowRaysId,
                           "Set the number of rays to cast\rwhen calculating ray traced "
                           "shadows.\rMore rays makes shadows smoother but adds rendering time.");
    addRayItems(*shadowRays_);
    occlusion_ = makeCheckbox(kOcclusionRow, this);
    occlusionQuality_ = makeMenu(kQualityPlace, this, kOcclusionQualityId,
                                 "'Faster' is sampled per vertex.\r'More Accurate' is sampled per "
                                 "pixel.");
    occlusionQuality_->setTooltipText("", false);
    // There is no item for occlusion being off: that state comes from the checkbox, and the ids
    // here are the two remaining mode values.
    occlusionQuality_->addItem("Faster", kOcclusionPerVertex);
    occlusionQuality_->addItem("More Accurate", kOcclusionPerPixel);
    occlusionRays_ = makeMenu(kOcclusionRaysPlace, this, kOcclusionRaysId,
                              "Set the number of rays to cast\rwhen calculating ambient "
                              "occlusion.\rMore rays give a smoother result but\rincreases "
                              "rendering time.");
    addRayItems(*occlusionRays_);
    ambientDistance_ = makeSlider(kDistanceRow, this);
    // Puts 100 at the middle of a range of 1 to 500, where an even scale would have about 250.
    ambientDistance_->setCurve(true, kDistanceMiddle);
    ambientDarkness_ = makeSlider(kAmbientDarknessRow, this);

    // Takes this panel twice, as parent window and as the panel it works for.
    viewer_ = std::make_unique<LumiLightingViewer>(kViewerPlace.rect(), this, this);
    viewer_->setTooltip("Drag to set the direction of the selected light.", false);
    viewer_->setTooltipText(
        "The view of the sphere matches the view of\rthe Main Camera.\r\rThe selected light is "
        "shown with a red box\raround its arrow.",
        false);
}

// Unhooks the record from the swatch, then from the light manager, and only then destroys it, so
// that neither is left with a dangling pointer. The manager's pointer is cleared only if it still
// names this record, as another editor may have set its own. It may be called with no record held.
void LumiLightPanel::releaseSwatchRecord() {
    if (swatch_ != nullptr) swatch_->setRecord(nullptr, false);
    if (LumiLightManager* lights = styleManagers().lights;
        lights != nullptr && lights->editorRecord == swatchRecord_.get())
        lights->editorRecord = nullptr;
    swatchRecord_.reset();
}

// For a scene that has been replaced: repeats the constructor's last steps, so the selection goes
// back to light 1 and does not keep the old index.
void LumiLightPanel::refreshFromScene() {
    viewer_->resetManipulator();
    refresh(0);
    selectLight(1);
}

// Mode 0 rebuilds the chooser and the settings for all lights and then reloads the selected light.
// Mode 1 only brings the viewer up to date and leaves the controls alone. Any other mode skips the
// rebuild but still reloads the selected light.
void LumiLightPanel::refresh(int mode) {
    SceneX* scene = currentProgramScene();
    if (mode == 0) {
        chooser_->clear();
        const int count = scene != nullptr ? scene->lightCount() : 0;
        for (int i = 0; i < count; ++i) {
            Light* light = scene->light(i);
            if (light == nullptr) continue;
            const std::string name = std::string(light->name()).substr(0, 255);
            // The item id carries the scene's index, so it still names the right light when an
            // empty slot was skipped. The text is provisional: updateLightLabels replaces it
            // below.
            chooser_->addItem(name.c_str(), kFirstLightItem + i);
        }
        loadAllLightsControls();
        updateLightLabels();
    }
    // Comes before the manipulator is fetched, so that the aim is worked out for the scene now
    // current.
    viewer_->followCurrentScene();
    if (LightAimDragger* manipulator = viewer_->manipulator()) {
        LumiSceneManager* manager = sceneManager();
        updateAimFromEyeTarget(*manipulator, manager != nullptr ? manager->mainCamera() : nullptr);
    }
    // Reselecting by index fetches the light pointer from the scene again, so a pointer from
    // before the change is not kept.
    if (mode != 1) selectLight(currentIndex_);
    if (!isHidden()) viewer_->requestRedraw();
}

// Copies the renderer's settings into the controls, the reverse of editRenderer. Without a
// renderer the controls keep what they show.
void LumiLightPanel::loadAllLightsControls() {
    const RenderView* view = rendererView();
    if (view == nullptr) return;
    // The checkbox is the inverse of the setting: it is ticked when shadows are not rendered.
    setChecked(*disableShadows_, view->renderShadows == 0);
    setChecked(*transparentShadows_, view->shadowsHaveTransparency != 0);
    setChecked(*rayTrace_, view->rayTraceShadows != 0);
    shadowRays_->selectId(itemOfRayCount(view->numShadowRays));
    enable(*shadowRays_, view->rayTraceShadows != 0);
    const bool occlusionOn = view->ambientOcclusion != kOcclusionOff;
    setChecked(*occlusion_, occlusionOn);
    enableOcclusionControls(occlusionOn);
    // Skipped when occlusion is off because the menu has no item for that mode; the menu then
    // keeps its earlier choice, which editRenderer reads when the box is ticked again.
    if (occlusionOn) occlusionQuality_->selectId(view->ambientOcclusion);
    occlusionRays_->selectId(itemOfRayCount(view->numAmbientRays));
    ambientDistance_->setCurrentValue(view->ambientDistance);
    ambientDarkness_->setCurrentValue(view->ambientDarkness * 100.0);
}

// Covers the four controls that depend on occlusion. The checkbox is left out, since it must stay
// usable to turn occlusion back on.
void LumiLightPanel::enableOcclusionControls(bool on) {
    enable(*occlusionQuality_, on);
    enable(*occlusionRays_, on);
    enable(*ambientDistance_, on);
    enable(*ambientDarkness_, on);
}

// Changes the texts in place, finding items by id, so a change of state can be shown without
// rebuilding the list.
void LumiLightPanel::updateLightLabels() {
    SceneX* scene = currentProgramScene();
    if (scene == nullptr) return;
    const int count = scene->lightCount();
    for (int i = 0; i < count; ++i) {
        if (Light* light = scene->light(i))
            chooser_->setTextOfId(kFirstLightItem + i, lightLabel(i, *light).c_str());
    }
}

// Makes a light current and loads its controls. An index out of range or an empty slot returns
// before anything is changed, so the earlier selection stands.
void LumiLightPanel::selectLight(int index) {
    SceneX* scene = currentProgramScene();
    if (scene == nullptr || index < 0 || index >= scene->lightCount()) return;
    Light* light = scene->light(index);
    if (light == nullptr) return;
    currentLight_ = light;
    currentIndex_ = index;
    chooser_->selectIndex(index);
    // The views' light dragger aims the light shown here.
    runPanel(kPreviewPanel, PanelStep::aimLight, index);
    const bool ambient = isAmbient(*light);
    // The ambient light is not aimed, so the manipulator is given no light, and the selection box
    // is hidden to match.
    if (LightAimDragger* manipulator = viewer_->manipulator())
        manipulator->setLight(ambient ? nullptr : light);
    viewer_->setSelectionShown(!ambient);
    if (ambient) {
        disableShadows_->uncheck();
        disableShadows_->disable();
        transparentShadows_->disable();
    } else {
        disableShadows_->enable();
        transparentShadows_->enable();
    }
    setChecked(*onOff_, light->isVisibleInherited());
    loadControlsFromLight(light);
}

// Fills the controls from the light and makes a new swatch record for it. Since the old record is
// destroyed first, pointers to it do not survive this call.
void LumiLightPanel::loadControlsFromLight(Light* light) {
    if (light == nullptr) return;
    releaseSwatchRecord();
    if (SceneX* scene = currentProgramScene()) {
        swatchRecord_ = std::make_unique<LumiLightStyle>(scene, light, 1);
        if (LumiLightManager* lights = styleManagers().lights)
            lights->editorRecord = swatchRecord_.get();
    }
    // Without a scene no record was made, and the swatch is then given null.
    swatch_->setRecord(swatchRecord_.get(), true);
    commands_->selectText(light->name(), false, false);

    // Starts as opaque white so that every component has a value before the light fills them in.
    float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    light->color(rgba);
    color_->setColor(vlColor(colorChannelOf(rgba[0]), colorChannelOf(rgba[1]),
                             colorChannelOf(rgba[2]), vlColor::kModelRGB));
    // Fractions become percent here: an intensity of 0.75 shows as 75. editLight divides by 100 to
    // go back.
    intensity_->setCurrentValue(light->intensity() * 100.0);
    darkness_->setCurrentValue(light->shadowDarkness() * 100.0);
    softness_->setCurrentValue(light->shadowSoftness());
    if (isAmbient(*light)) {
        shadow_->uncheck();
        shadow_->disable();
        darkness_->disable();
        softness_->disable();
    } else {
        shadow_->enable();
        setChecked(*shadow_, light->castsShadow());
        // The two shadow sliders can be used only while the light casts shadows; editLight keeps
        // the same rule when the box is clicked.
        enable(*darkness_, light->castsShadow());
        enable(*softness_, light->castsShadow());
    }
    viewer_->requestRedraw();
}

// Must be called before the light is written, so that the undo level holds the old values.
void LumiLightPanel::checkpointLight() {
    if (currentLight_ != nullptr) checkpointMember(currentLight_, false);
}

// The thumbnail is marked stale before the swatch is refreshed; in the other order the refresh
// could show the old picture.
void LumiLightPanel::swatchChanged() {
    if (swatchRecord_ == nullptr) return;
    swatchRecord_->setThumbnailStale(true);
    swatch_->refresh();
}

// Brings the preview, the object list and this panel into line after an edit. refresh(0) reloads
// the current light, which replaces swatchRecord_, so a pointer to the record must not be held
// across this call.
void LumiLightPanel::commonTail() {
    lightEditorNeighbours().refreshPreview(1);
    runPanel(kObjectListPanel, PanelStep::refresh, 1);
    refresh(0);
}

// For a light turned by dragging. It leaves out commonTail because no label or slider shows the
// direction, so the chooser need not be rebuilt and the record stays in place during the drag.
void LumiLightPanel::lightTurned() {
    lightEditorNeighbours().redrawPreviewViews();
    swatchChanged();
}

// Sorts events by control id and returns false on every path.
bool LumiLightPanel::onCommand(vlEvent& event) {
    const int32_t id = event.id;
    const int32_t value = event.value;
    // Stops the swatch's events from reaching the default case, where commonTail would replace the
    // very record the swatch is showing.
    if (id == kSwatchId) return false;
    switch (id) {
        case kChooserId: {
            if (value < 0) return false;
            // Undoes the offset added in refresh. An item outside the scene's lights gives an
            // index that selectLight refuses.
            const int index = value - kFirstLightItem;
            selectLight(index);
            lightEditorNeighbours().aimPreviewLight(index);
            return false;
        }
        case kCommandsId:
            // The notice comes ahead of the real choice; acting on it as well would write the
            // swatch index twice.
            if (value == kAboutToChange) return false;
            saveLightToBin(value);
            commonTail();
            return false;
        case kOnOffId:
        case kColorId:
        case kDropperId:
        case kIntensityId:
        case kShadowId:
        case kDarknessId:
        case kSoftnessId:
            editLight(id, value);
            return false;
        case kDisableShadowsId:
        case kTransparentShadowsId:
        case kRayTraceId:
        case kShadowRaysId:
        case kOcclusionId:
        case kOcclusionQualityId:
        case kOcclusionRaysId:
        case kAmbientDistanceId:
        case kAmbientDarknessId:
            // Takes no value, because editRenderer reads the controls themselves.
            editRenderer(id);
            if (id == kDisableShadowsId) commonTail();
            return false;
        default:
            commonTail();
            return false;
    }
}

// Writes one control's value to the current light. Checkboxes and colours skip the notice and
// checkpoint at the change. Sliders checkpoint at the notice and then write every value, so a drag
// of one notice and five changes makes six writes but one undo level.
void LumiLightPanel::editLight(int32_t id, int32_t value) {
    Light* light = currentLight_;
    if (light == nullptr) return;
    switch (id) {
        case kOnOffId:
            // A click reports the notice and then the change: one undo level, at the change.
            if (value == kAboutToChange) return;
            checkpointLight();
            light->setFlag(DAGNodeFlags::vis, onOff_->isChecked());
            updateLightLabels();
            break;
        case kColorId:
        case kDropperId: {
            if (value == kAboutToChange) return;
            checkpointLight();
            // Serves the dropper as well, which has already put its colour in the colour control.
            // Channels go from 0 to 65535 back to 0 to 1, so 65535 gives 1.0, and alpha is fixed
            // at 1.
            const vlColor& c = color_->color();
            const float rgba[4] = {static_cast<float>(c.red() / 65535.0),
                                   static_cast<float>(c.green() / 65535.0),
                                   static_cast<float>(c.blue() / 65535.0), 1.0f};
            light->setColor(rgba);
            swatchChanged();
            break;
        }
        case kIntensityId:
            if (value == kAboutToChange) checkpointLight();
            light->setIntensity(intensity_->currentValue() / 100.0);
            swatchChanged();
            break;
        case kShadowId: {
            if (value == kAboutToChange) return;
            checkpointLight();
            const bool on = shadow_->isChecked();
            light->setCastsShadow(on);
            // Enabled here directly so that the sliders follow the click at once.
            enable(*darkness_, on);
            enable(*softness_, on);
            updateLightLabels();
            break;
        }
        case kDarknessId:
            if (value == kAboutToChange) checkpointLight();
            light->setShadowDarkness(darkness_->currentValue() / 100.0);
            break;
        case kSoftnessId:
            if (value == kAboutToChange) checkpointLight();
            // The cast cuts off the fraction, so 8.9 is stored as 8; the reload in commonTail then
            // puts the stored value back on the slider.
            light->setShadowSoftness(static_cast<int>(softness_->currentValue()));
            break;
        default:
            // Returns instead of breaking, so an id that changed nothing does not cause the
            // refreshes below.
            return;
    }
    commonTail();
}

// Writes one control's setting to the renderer's view. The four shadow settings are also copied to
// globals of the same meaning, and both must be written together or they would disagree; the
// occlusion settings live in the view alone.
void LumiLightPanel::editRenderer(int32_t id) {
    RenderView* view = rendererView();
    if (view == nullptr) return;
    switch (id) {
        case kDisableShadowsId:
            view->renderShadows = disableShadows_->isChecked() ? 0 : 1;
            RenderShadows = view->renderShadows != 0;
            break;
        case kTransparentShadowsId:
            view->shadowsHaveTransparency = transparentShadows_->isChecked() ? 1 : 0;
            ShadowsHaveTransparency = view->shadowsHaveTransparency != 0;
            break;
        case kRayTraceId:
            view->rayTraceShadows = rayTrace_->isChecked() ? 1 : 0;
            RayTraceShadows = view->rayTraceShadows != 0;
            enable(*shadowRays_, rayTrace_->isChecked());
            break;
        case kShadowRaysId:
            view->numShadowRays = rayCountOfItem(shadowRays_->selectedId(nullptr));
            NumShadowRays = view->numShadowRays;
            break;
        case kOcclusionId:
        case kOcclusionQualityId:
            // The checkbox and the quality menu share this case, since the mode depends on both:
            // ticked gives the menu's item id, 2 or 3, and unticked gives kOcclusionOff whatever
            // the menu shows.
            if (occlusion_->isChecked()) {
                view->ambientOcclusion = occlusionQuality_->selectedId(nullptr);
                enableOcclusionControls(true);
            } else {
                view->ambientOcclusion = kOcclusionOff;
                enableOcclusionControls(false);
            }
            break;
        case kOcclusionRaysId:
            view->numAmbientRays = rayCountOfItem(occlusionRays_->selectedId(nullptr));
            break;
        case kAmbientDistanceId:
            view->ambientDistance = ambientDistance_->currentValue();
            break;
        case kAmbientDarknessId:
            // Percent back to a fraction, the inverse of loadAllLightsControls: 80 is stored as
            // 0.8.
            view->ambientDarkness = ambientDarkness_->currentValue() * 0.01;
            break;
        default:
            break;
    }
}

// Adds the current light to the bin, refreshes the style panel and then writes the index, in that
// order so that the index includes the new swatch. Any other command only writes the index, with
// the second argument true.
void LumiLightPanel::saveLightToBin(int32_t value) {
    LumiLightManager* lights = styleManagers().lights;
    if (lights == nullptr) return;
    if (value == kSaveToBinItem) {
        if (currentLight_ != nullptr) lights->addLightSwatch(currentLight_, -2, -2);
        runPanel(kLightStylePanel, PanelStep::refresh, 0);
        lights->writeSwatchIndex(nullptr, false);
    } else {
        lights->writeSwatchIndex(nullptr, true);
    }
}

bool LumiLightPanel::draw(vlEvent&) {
    vlPaintDevice paint(this);
    drawBackground(paint);
    // The five pens are shared with the swatch cells' plain frame and live for the process.
    LumiSwatchControl::PenList pens{};
    LumiSwatchControl::normalPens(&pens);
    vlRect ring = kViewerPlace.rect();
    // The negative inset grows the rectangle: the viewer's 29, 137 to 147, 257 becomes 24, 132 to
    // 152, 262. Each pass then steps in by one pixel, so the fifth ring lies just outside the
    // viewer.
    ring.inset(-kViewerFrameWidth, -kViewerFrameWidth);
    for (vlPen* pen : pens) {
        pen->select(&paint);
        paint.strokeRect(ring);
        // Taken off the device after each ring, since the pens outlive this paint device and are
        // used by other drawing too.
        pen->deselect();
        ring.inset(1, 1);
    }
    return true;
}

// The entry point for other panels. For refresh and update the argument is the mode refresh takes;
// the other steps ignore it.
void LumiLightPanel::run(PanelStep step, int argument) {
    switch (step) {
        case PanelStep::refresh:
        case PanelStep::update:
            refresh(argument);
            break;
        case PanelStep::reloadEdited:
            selectLight(currentIndex_);
            break;
        case PanelStep::reset:
            // The scene is going: nothing of it may be held until the next light is loaded.
            releaseSwatchRecord();
            // With no current light, editLight and checkpointLight do nothing until selectLight
            // succeeds again. currentIndex_ is kept, so a later refresh tries the same position in
            // the new scene.
            currentLight_ = nullptr;
            if (LightAimDragger* manipulator = viewer_->manipulator())
                manipulator->setLight(nullptr);
            viewer_->setSelectionShown(false);
            break;
        default:
            break;
    }
}
