/*
 * Builds the User Preferences window from tables of positions, labels and help texts, fills it
 * from the stored settings, and writes changes back as its controls report them. The constructor
 * runs build and then showValues; from then on the controls are reached by command id through the
 * lookup methods. onCommand receives the reports: edit fields go on to applyField, and the two
 * clipping fields further to applyClipping, which settles the pair with clippingToApply. OK first
 * commits the fields again, then stores the GL switches, the shadow offset and the reflection
 * style, which wait until that moment. Some settings live twice, in the preferences record and in
 * a global such as gAsciiSaveMode or gRealtimeSliders, and both have to change together.
 */
#include "app/dialogs/lumi_preferences_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "core/alert_message.h"
#include "core/global_settings.h"
#include "core/vl_color.h"
#include "materials/colour_blend.h"
#include "materials/material_settings.h"
#include "project/lumi_scene_manager.h"
#include "project/project_prefs.h"
#include "render/gl/glsl_program.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_tooltip.h"

namespace lumi_preferences_dialog_detail {

using D = LumiPrefsDialog;

// The values a control reports besides its own: the start of a change, and a Tab request.
constexpr int32_t kChangeBegins = -12345;
constexpr int32_t kTabRequest = 2;
// What a committed field or a clicked check box reports last.
constexpr int32_t kFinished = 0;

// Stands in for a typed near distance of 0 or less, fills the field when there is no camera, and
// is quoted in the caption's help. ClipDistances starts from the same pair of numbers, so the two
// places must agree.
constexpr double kDefaultNear = 0.1;
constexpr double kDefaultFar = 30000.0;
// The clipping a distance gives way to when the current one does not fit either.
constexpr double kClipRatio = 1000.0;

// The cameras whose clipping the preferences set.
constexpr const char* kClippedCameras[] = {"dflt_cam", "|CamAlt1", "|CamAlt2"};

// Whether the restart notice of the tooltip switch has been shown in this run.
bool tooltipNoticeShown = false;

// A place in the tables as left, top, width and height, while vlRect takes the right and bottom
// edges. The first caption's {25, 15, 95, 17} becomes vlRect(25, 15, 120, 32).
struct Rect {
    int x, y, w, h;
    vlRect rect() const { return vlRect(x, y, x + w, y + h); }
};

// One caption of the upper section. A null help text means that none is set from the table; the
// two clipping captions get their long help in build, because it contains a number printed at run
// time.
struct CaptionRow {
    const char* text;
    Rect at;
    const char* shortHelp;
    const char* longHelp;
};

// The captions of the upper section (Arial 11), with the help of the control beside them.
const CaptionRow kCaptions[] = {
    {"Shadow Map Size",
     {25, 15, 95, 17},
     "Sets the quality of the shadows",
     "If shadows are too grainy or washed\rout, increase this size.\r\rThe higher this setting, "
     "the longer\ra rendering will take.\r\rWhen more than one light is casting\rshadows the "
     "rendering will take longer."},
    {"Reflectivity Blending Style",
     {25, 105, 150, 24},
     "Sets how reflections are applied during rendering.",
     "The default value is Add, but Over can be used when dark areas need to be reflected."},
    {"Duplication Offset",
     {25, 145, 100, 12},
     "Distance duplicates will be placed",
     "The distance away from the original object\rthat the duplicated object will be "
     "placed.\r\rA setting of 0, 0, 0 will create a duplicate\rat exactly the same location as "
     "the\roriginal."},
    {"X", {130, 145, 11, 12}, nullptr, nullptr},
    {"Y", {192, 145, 11, 12}, nullptr, nullptr},
    {"Z", {254, 145, 11, 12}, nullptr, nullptr},
    {"Default Hard Shading",
     {25, 170, 115, 15},
     "Set where surfaces appear smooth or with an edge",
     nullptr},
    {"o", {185, 165, 11, 12}, nullptr, nullptr},
    {"Shader Texture   Width",
     {25, 195, 120, 15},
     "Affects OpenGL rendering only",
     "The larger the setting the higher quality\rthe textures.\r\rThis setting affects textures "
     "only for\rOpenGL rendering.  Lumenbright rendering is\rresolution independent."},
    {"Height", {192, 195, 38, 18}, nullptr, nullptr},
    {"Save Project Data As", {25, 220, 100, 12}, nullptr, nullptr},
    {"Number of Undos", {25, 245, 100, 12}, "If set too high you may run out of memory", nullptr},
    {"Camera Clipping Near",
     {25, 270, 120, 15},
     "Set the near distance for camera clipping",
     nullptr},
    {"Far", {207, 270, 33, 18}, "Set the far distance for camera clipping", nullptr},
    {"Ground Y Offset", {25, 330, 80, 12}, "Raises the level of the grid lines", nullptr},
};

// One edit field. The row's place in the table matters as well as its contents, since build adds
// the fields to the Tab order in table order.
struct FieldRow {
    int32_t id;
    Rect at;
    bool digitsOnly;
};

// In the Tab order: offsets, hard shading, texture size, undos, clipping, ground.
const FieldRow kFields[] = {
    {D::kOffsetXId, {142, 143, 40, 18}, true},      {D::kOffsetYId, {203, 143, 40, 18}, true},
    {D::kOffsetZId, {265, 143, 40, 18}, true},      {D::kHardShadingId, {142, 168, 40, 18}, true},
    {D::kTextureWidthId, {142, 193, 40, 18}, true}, {D::kTextureHeightId, {228, 193, 40, 18}, true},
    {D::kUndosId, {142, 243, 40, 18}, false},       {D::kNearId, {142, 268, 60, 18}, true},
    {D::kFarId, {228, 268, 60, 18}, true},          {D::kGroundId, {142, 328, 40, 18}, true},
};

// The fields OK commits, in this order.
constexpr int32_t kCommitOrder[] = {
    D::kOffsetXId, D::kOffsetYId, D::kOffsetZId, D::kHardShadingId,  D::kGroundId,
    D::kUndosId,   D::kNearId,    D::kFarId,     D::kTextureWidthId, D::kTextureHeightId};

// One slider with its range. The slider is created standing at its minimum, and showValues then
// moves it to the stored value.
struct SliderRow {
    int32_t id;
    const char* label;
    Rect at;
    double minimum, maximum;
    const char* shortHelp;
    const char* longHelp;
};

// These three sliders hold whole numbers, but a drag can leave a fraction in them. onCommand
// rounds the value when the slider reports, so a row added here needs its own case there.
const SliderRow kSliders[] = {
    {D::kShadowOffsetId,
     "GL Shadow Offset",
     {216, 11, 130, 24},
     1,
     99,
     "Set the bias for GL shadow maps.",
     "Larger values help remove self-shadowing\ror moire patterns, but may\rreduce shadow "
     "realism."},
    {D::kBouncesId,
     "Ray Trace Max Ray Bounces",
     {15, 40, 188, 24},
     0,
     10,
     "The number of reflections and refractions calculated per rendered pixel.",
     "If your scene has a lot of reflections or transparency,\rlowering this number can speed up "
     "the render."},
    {D::kShadowBouncesId,
     "Ray Trace Max Shadow Bounces",
     {15, 65, 188, 24},
     0,
     10,
     "The number of times shadows are calculated, one per bounce.",
     "If your scene has a lot of reflections or transparency,\rand you don't need shadows at "
     "every reflection point,\rlowering this number can speed up the render."},
};

// One check box. Its id decides when the tick takes effect: at the click, at OK, or, for the
// restore choices, when they are acted on.
struct CheckRow {
    int32_t id;
    const char* label;
    Rect at;
    const char* shortHelp;
    const char* longHelp;
};

const CheckRow kChecks[] = {
    {D::kMultiThreadId,
     "Use Multi-Threaded Rendering",
     {25, 355, 250, 15},
     "Use all of your processors when using the Software Renderer.",
     "Turning multi-threading off can sometimes\rfix crashes that occur during rendering.\r\rTo "
     "turn off multi-threading when a project\ropens, hold down the Option/Alt + Shift "
     "keys\rwhile opening the project file."},
    {D::kRealtimeId,
     "Real-time Slider Interaction",
     {25, 370, 220, 15},
     "Makes modeling and materials\rupdate as you drag sliders.",
     "When this option is OFF the model or\rmaterial will  be updated once you\rrelease the mouse "
     "button.\r\rReal-time interaction can be temporarily\rdisabled by holding down the Shift "
     "key\rwhile you drag."},
    {D::kTooltipsId, "Show Tooltips", {25, 385, 220, 15}, "Disables Tooltips", nullptr},
    {D::kDraftShadersId,
     "Use GL Shaders in Draft Mode",
     {25, 400, 220, 15},
     "Use high quality GL shaders when drawing objects in Draft mode.\r\rThese shaders may not be "
     "available on all systems.",
     nullptr},
    {D::kDraftShadowsId,
     "Show Shadows",
     {45, 415, 220, 15},
     "Show shadows for the first light with shadows turned on.",
     nullptr},
    {D::kFinalShadersId,
     "Use GL Shaders in Final Mode",
     {25, 430, 220, 15},
     "Use high quality GL shaders when drawing objects in Final mode.\r\rThese shaders may not be "
     "available on all systems.",
     nullptr},
    {D::kFinalShadowsId,
     "Show Shadows",
     {45, 445, 220, 15},
     "Show shadows for the first light with shadows turned on.",
     nullptr},
    {D::kRestoreSwatchesId,
     "All Swatches (Materials, Object Styles, Lights, Lighting Styles)",
     {35, 535, 350, 15},
     "Resets all swatches and maps",
     "When you upgrade software you will need to\rRestore All Swatches to get any "
     "new\rmaterials included in the upgrade.\r\rIf you have custom swatches that you\rwant to "
     "keep, remove them from the\rswatches folder in your user documents.\r\rReplace your custom "
     "swatches once you\rhave restored the files to factory settings."},
    {D::kRestoreWorkspacesId,
     "Workspaces (menu and buttons)",
     {35, 550, 350, 15},
     "Resets the layout of the panels",
     nullptr},
    {D::kRestoreGradientsId,
     "Gradient presets",
     {35, 565, 350, 15},
     "Resets the presets found inside\rthe Gradient shader",
     nullptr},
    {D::kRestorePrefsId,
     "User prefs (number of undos, real-time sliders, etc.)",
     {35, 580, 350, 15},
     "Resets so many things I can't keep them straight",
     "Resets the following:\r- Default window position.\r- The settings inside the User Prefs "
     "window.\r- Easter Eggs"},
};

// One menu line: the text shown and the id by which the menu selects it. For the shadow size and
// save mode menus, that id also comes back as the value of the command.
struct MenuItem {
    const char* text;
    int32_t id;
};

// The texts are round figures; the ids are the sizes actually stored, so choosing "1000" stores
// 1024. The rows must stay in ascending order, because showValues stops at the first id that is
// not below the stored size.
const MenuItem kShadowSizes[] = {{"250", 256},   {"500", 512},   {"1000", 1024}, {"1500", 1536},
                                 {"2000", 2048}, {"3000", 3072}, {"4000", 4096}};
// The ids are the blending style values themselves: OK copies the selected id straight into
// ReflectivityBlendingStyle, and showValues selects by it. Changing an id therefore changes what
// is stored, while the order of the rows is free.
const MenuItem kBlendStyles[] = {{"Replace", kBlendNormal},    {"Screen", kBlendScreen},
                                 {"Multiply", kBlendMultiply}, {"Overlay", kBlendOverlay},
                                 {"Add", kBlendAdd},           {"Magic Glue 1", 7},
                                 {"Magic Glue 2", 8},          {"Magic Glue 3", 9}};
// Ids 1 and 2 stand for save modes 0 and 1. The order counts too, since showValues selects by
// position (0 for binary, 1 for ASCII) while onCommand decides by id.
const MenuItem kSaveModes[] = {{"Binary (for smaller files)", 1},
                               {"ASCII (for Macintosh compatibility)", 2}};

// The separator lines: a light line over a dark one.
constexpr int kSeparatorTops[] = {305, 480, 615};

// Null when there is no scene manager, or when the manager has no scene. Callers test for it, so
// the dialog also works with no project scene.
SceneX* currentScene() {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? manager->scene() : nullptr;
}

// The camera the clipping fields show: the main view's ("dflt_cam"), else the scene's first.
Camera* referenceCamera() {
    // The result can be null, at least when there is no scene, and the callers then fall back on
    // the default distances.
    SceneX* scene = currentScene();
    if (scene == nullptr) return nullptr;
    if (Camera* main = scene->findCamera(kClippedCameras[0])) return main;
    return scene->camera(0);
}

// A number as printf writes it, however many digits that takes: a field that showed a cut text
// would store a different number when OK commits it.
std::string printed(const char* format, double value) {
    // The first call has no buffer and just counts the characters, without the terminator. The
    // second is given one byte more than that, so its closing zero lands on the string's own
    // terminator. A count of 0 or less, which includes a formatting error, gives an empty text.
    const int n = std::snprintf(nullptr, 0, format, value);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

// Prints the default with two decimals, so the help ends in 0.10 for near and 30000.00 for far.
// The text is built from the constants so that it follows them if they change.
std::string clipHelp(double value) {
    return std::string(
               "This value must be greater than zero.\rThis affects the main camera and the user "
               "cameras only.\r\rThe default value is: ") +
           printed("%.2f", value);
}

// A null text is skipped rather than passed on, so table rows can leave out either help.
void setHelp(vlWindow& window, const char* shortHelp, const char* longHelp) {
    if (shortHelp != nullptr) window.setTooltip(shortHelp, false);
    if (longHelp != nullptr) window.setTooltipText(longHelp, false);
}

}  // namespace lumi_preferences_dialog_detail

using namespace lumi_preferences_dialog_detail;

// The defaults replace typed values of 0 or less before the pair is compared, so both distances
// are positive from there on. Equal distances count as a conflict, because far has to be strictly
// greater.
ClipDistances clippingToApply(double typedNear, double typedFar, const ClipDistances& current,
                              bool farTyped) {
    ClipDistances clip{typedNear > 0.0 ? typedNear : kDefaultNear,
                       typedFar > 0.0 ? typedFar : kDefaultFar};
    if (clip.nearDistance < clip.farDistance) return clip;
    // With near 50 and far 20 just typed, a current far of 30000 fits and is kept. With near 40000
    // it does not fit, so far becomes 40000 x 1000 = 40000000. As near is positive here, the
    // product is beyond it.
    if (farTyped) {
        clip.farDistance = current.farDistance > clip.nearDistance ? current.farDistance
                                                                   : clip.nearDistance * kClipRatio;
    } else {
        // The mirror case, with the extra test that the current near distance is positive. For
        // near 500 typed against far 100, a current near of 0.1 is kept; a current near of 200
        // does not fit, and near becomes 100 / 1000 = 0.1.
        clip.nearDistance = current.nearDistance > 0.0 && current.nearDistance < clip.farDistance
                                ? current.nearDistance
                                : clip.farDistance / kClipRatio;
    }
    return clip;
}

// Sets the distances as given, without checking their order, so callers should pass a pair that
// clippingToApply has settled. Without a scene nothing happens, and names that the scene does not
// have are skipped.
void setMainCameraClipping(const ClipDistances& clip) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return;
    for (const char* name : kClippedCameras) {
        if (Camera* camera = scene->findCamera(name))
            camera->setClip(clip.nearDistance, clip.farDistance);
    }
}

// The order matters: build makes the controls as children of this window, and showValues uses them
// without testing for null, so it cannot run before build. The window is shown last, with its
// values already in place. The preferences are held by reference and must outlive the dialog.
LumiPrefsDialog::LumiPrefsDialog(const vlRect& bounds, const char* title, ProjectPrefs& prefs)
    : LumiDialog(bounds, title), prefs_(prefs) {
    create();
    build();
    showValues();
    show();
}

// Defined here because the header merely declares the control classes, and destroying the
// unique_ptr members needs their full definitions.
LumiPrefsDialog::~LumiPrefsDialog() = default;

// The variable is named in full because the member function of the same name hides it inside the
// class. It belongs to the run and not to one dialog, so it outlasts the window.
bool LumiPrefsDialog::tooltipNoticeShown() {
    return lumi_preferences_dialog_detail::tooltipNoticeShown;
}

// Each control gets this window as its parent, while the dialog's own containers own the object.
// Controls that are looked up later go into the map of their kind under their command id; captions
// and lines go into decorations_.
void LumiPrefsDialog::build() {
    for (const CaptionRow& row : kCaptions) {
        auto caption = std::make_unique<vlCaption>(row.at.rect(), this, row.text, 0, 1, nullptr,
                                                   false, 0, 0, nullptr, 0);
        setHelp(*caption, row.shortHelp, row.longHelp);
        // The caption is recognised by its exact text, so rewording the table row without changing
        // this comparison would silently drop the long help. The same holds for "Far" below.
        if (std::strcmp(row.text, "Camera Clipping Near") == 0)
            caption->setTooltipText(clipHelp(kDefaultNear).c_str(), false);
        if (std::strcmp(row.text, "Far") == 0)
            caption->setTooltipText(clipHelp(kDefaultFar).c_str(), false);
        decorations_.push_back(std::move(caption));
    }
    auto restoreCaption = std::make_unique<vlCaption>(vlRect(25, 505, 25 + 210, 505 + 18), this,
                                                      "Restore files to factory settings", 1, 1,
                                                      nullptr, false, 0, 0, nullptr, 0);
    restoreCaption->setTooltip("Click the Restore button to reset the options marked below", false);
    decorations_.push_back(std::move(restoreCaption));
    // Each separator is two fills, each one pixel high and 327 wide. For the top at 305, one
    // covers row 305 and the other row 306.
    for (const int top : kSeparatorTops) {
        decorations_.push_back(
            std::make_unique<vlFill>(vlRect(24, top, 24 + 327, top + 1), this, vlColor(2), false));
        decorations_.push_back(std::make_unique<vlFill>(vlRect(24, top + 1, 24 + 327, top + 2),
                                                        this, vlColor(4), false));
    }

    // The row count is passed separately because the tables differ in length and an array handed
    // over as a pointer no longer carries its size.
    auto addMenu = [this](int32_t id, const Rect& at, const MenuItem* items, size_t count) {
        auto menu =
            std::make_unique<vlMenu>(at.rect(), this, id, false, false, false, nullptr, false);
        for (size_t i = 0; i < count; ++i)
            menu->addItem(items[i].text, items[i].id);
        menus_[id] = std::move(menu);
    };
    addMenu(kShadowMapId, {122, 14, 90, 16}, kShadowSizes, std::size(kShadowSizes));
    addMenu(kReflectivityId, {175, 105, 90, 16}, kBlendStyles, std::size(kBlendStyles));
    addMenu(kSaveModeId, {142, 219, 90, 16}, kSaveModes, std::size(kSaveModes));

    for (const SliderRow& row : kSliders) {
        auto slider = std::make_unique<vlSlider>(row.label, row.at.rect(), this, row.id,
                                                 row.minimum, row.maximum, row.minimum, 0, 1, false,
                                                 false, 0.0, false, false, 0, false, false);
        setHelp(*slider, row.shortHelp, row.longHelp);
        sliders_[row.id] = std::move(slider);
    }

    // The fields are created empty; showValues fills them. The Tab order takes a plain pointer,
    // while fields_ keeps the ownership.
    for (const FieldRow& row : kFields) {
        auto field =
            std::make_unique<vlEditField>(row.at.rect(), this, row.id, row.digitsOnly, false, false,
                                          false, false, false, false, false, false);
        addToTabOrder(field.get());
        fields_[row.id] = std::move(field);
    }

    for (const CheckRow& row : kChecks) {
        auto box = std::make_unique<vlCheckbox>(row.at.rect(), this, row.label, row.id, true, false,
                                                nullptr, false);
        setHelp(*box, row.shortHelp, row.longHelp);
        checkboxes_[row.id] = std::move(box);
    }
    // Every restore choice starts ticked.
    for (const int32_t id :
         {kRestoreSwatchesId, kRestoreWorkspacesId, kRestoreGradientsId, kRestorePrefsId})
        checkbox(id)->check();

    buttons_[kRestoreId] = std::make_unique<vlButton>(vlRect(263, 504, 263 + 72, 504 + 20), this,
                                                      "Restore", kRestoreId, true, nullptr);
    buttons_[kOkId] = std::make_unique<vlButton>(vlRect(153, 640, 153 + 72, 640 + 20), this, "OK",
                                                 kOkId, true, nullptr);
}

void LumiPrefsDialog::showValues() {
    // The smallest listed size that holds the stored one; a larger one leaves the menu alone.
    for (const MenuItem& item : kShadowSizes) {
        // For a stored size of 600, the rows 256 and 512 are too small and 1024 is the first that
        // holds it, so "1000" is selected. This just sets the menu; the stored 600 is not changed
        // here.
        if (prefs_.shadowQuality <= item.id) {
            menu(kShadowMapId)->selectId(item.id);
            break;
        }
    }
    // The GL switches and the shadow offset come from the shared GLSL settings, not from the
    // preferences record, and OK writes them back to the same place.
    const GLSLSettings& gl = glslSettings();
    slider(kShadowOffsetId)->setCurrentValue(gl.shadowOffset);
    slider(kBouncesId)->setCurrentValue(prefs_.maxBounces);
    slider(kShadowBouncesId)->setCurrentValue(prefs_.maxShadowBounces);
    menu(kReflectivityId)->selectId(ReflectivityBlendingStyle);
    const int32_t offsetIds[3] = {kOffsetXId, kOffsetYId, kOffsetZId};
    const double offsets[3] = {prefs_.duplicationOffset.x, prefs_.duplicationOffset.y,
                               prefs_.duplicationOffset.z};
    for (int i = 0; i < 3; ++i)
        field(offsetIds[i])->setText(printed("%0.0f", offsets[i]).c_str());
    field(kHardShadingId)->setText(printed("%0.0f", prefs_.hardShadingAngle).c_str());
    field(kTextureWidthId)->setInt(prefs_.shaderTextureWidth);
    field(kTextureHeightId)->setInt(prefs_.shaderTextureHeight);
    menu(kSaveModeId)->selectIndex(prefs_.saveMode == 0 ? 0 : 1);
    // The closed menu shows the short word instead of the long item text. The title has to be set
    // again after each selection, as the save mode case in onCommand does.
    menu(kSaveModeId)->setTitle(prefs_.saveMode == 0 ? "Binary" : "ASCII", true, false);
    field(kUndosId)->setInt(prefs_.numberUndos);
    showClipping();
    field(kGroundId)->setInt(prefs_.groundPlaneValue);
    LumiSceneManager* manager = sceneManager();
    const auto tick = [this](int32_t id, bool on) {
        if (on)
            checkbox(id)->check();
        else
            checkbox(id)->uncheck();
    };
    // This switch is read from the scene manager rather than from the preferences record. Without
    // a manager the box is shown unticked.
    tick(kMultiThreadId, manager != nullptr && manager->multiThreadedRendering);
    tick(kRealtimeId, prefs_.realtimeSliders != 0);
    tick(kTooltipsId, prefs_.showToolTips != 0);
    tick(kDraftShadersId, gl.draftShaders);
    tick(kDraftShadowsId, gl.draftShaderShadows);
    tick(kFinalShadersId, gl.finalShaders);
    tick(kFinalShadowsId, gl.finalShaderShadows);
    // A shadow switch depends on the shader switch above it, so it is disabled while that one is
    // off. onCommand keeps the two in step once the user clicks.
    if (!gl.draftShaders) checkbox(kDraftShadowsId)->disable();
    if (!gl.finalShaders) checkbox(kFinalShadowsId)->disable();
}

// Called when the dialog fills its fields and again after each clipping change. Reading the camera
// back, rather than keeping the typed text, makes a replaced distance visible at once.
void LumiPrefsDialog::showClipping() {
    const Camera* camera = referenceCamera();
    field(kNearId)->setDouble(camera != nullptr ? camera->clipNear() : kDefaultNear);
    field(kFarId)->setDouble(camera != nullptr ? camera->clipFar() : kDefaultFar);
}

bool LumiPrefsDialog::draw(vlEvent&) {
    vlPaintDevice device(this);
    drawBackground(device);
    return false;
}

// The event's id names the control, and its value is either a stage of the change or the choice
// made. Most settings are stored as soon as their control reports; ids without a case of their own
// reach the default branch, which acts on edit fields alone.
bool LumiPrefsDialog::onCommand(vlEvent& event) {
    // The value 2 is also the id of the ASCII menu item. The event is therefore dropped here only
    // if the base class accepts it as a Tab request; otherwise it goes on to the switch, where it
    // can still be a save mode choice.
    if (event.value == kTabRequest && vlTabbedWindow::onCommand(event)) return false;
    const int32_t id = event.id;
    switch (id) {
        // Near is committed before far, so if both were typed and conflict, near gives way. With
        // near 500, far 100 and a camera at 0.1, the first commit puts near back to 0.1, and the
        // far commit then finds a valid pair.
        case kOkId: {
            // Text typed but not entered counts as entered.
            for (const int32_t fieldId : kCommitOrder)
                sendCommand(fieldId, kFinished, kEventOther);
            // Read after the fields are committed and before the dialog finishes. Until this point
            // a change to these controls exists in the controls alone. The shadow ticks are read
            // whether or not their boxes are enabled.
            GLSLSettings& gl = glslSettings();
            gl.shadowOffset = static_cast<float>(slider(kShadowOffsetId)->currentValue());
            gl.draftShaders = checkbox(kDraftShadersId)->isChecked();
            gl.draftShaderShadows = checkbox(kDraftShadowsId)->isChecked();
            gl.finalShaders = checkbox(kFinalShadersId)->isChecked();
            gl.finalShaderShadows = checkbox(kFinalShadowsId)->isChecked();
            ReflectivityBlendingStyle = menu(kReflectivityId)->selectedId(nullptr);
            takeFocus(this);
            finish(true);
            break;
        }
        case kShadowMapId:
            // The value is the chosen size itself. The test for a positive value also keeps out
            // the report that a change begins, which is negative.
            if (event.value > 0) prefs_.setShadowQuality(event.value);
            break;
        case kSaveModeId:
            // Without this test the starting report, which is not 1, would be taken for ASCII and
            // stored as save mode 1.
            if (event.value == kChangeBegins) break;
            // Item 1 becomes mode 0 (binary) and item 2 becomes mode 1 (ASCII). The global flag
            // and the menu title are then derived from the stored mode, so the three agree.
            prefs_.saveMode = event.value == 1 ? 0 : 1;
            gAsciiSaveMode = prefs_.saveMode != 0;
            menu(kSaveModeId)->setTitle(prefs_.saveMode == 0 ? "Binary" : "ASCII", true, false);
            break;
        case kShadowOffsetId:
            // A whole-number slider without a field shows its value cut to an integer: the
            // value is made that whole number, so that what OK stores is what the label says.
            if (event.value == kChangeBegins) break;
            // Adding a half before rounding down gives the nearest whole number: 40.6 becomes 41
            // and 40.4 becomes 40.
            slider(id)->setCurrentValue(std::floor(slider(id)->currentValue() + 0.5));
            break;
        case kBouncesId:
        case kShadowBouncesId: {
            if (event.value == kChangeBegins) break;
            // The cast cuts off the fraction, which amounts to rounding because the slider's range
            // starts at 0: 4.7 + 0.5 = 5.2 gives 5. The same count goes to the slider and to the
            // record.
            const int count = static_cast<int>(slider(id)->currentValue() + 0.5);
            // The label shows the count kept, not the drag's fraction cut down (4 for a 5 kept).
            slider(id)->setCurrentValue(count);
            if (id == kBouncesId)
                prefs_.setMaxBounces(count);
            else
                prefs_.setMaxShadowBounces(count);
            break;
        }
        case kMultiThreadId:
            if (event.value != kFinished) break;
            // The tick goes straight to the running scene manager and not into the preferences
            // record. Without a manager there is nowhere to keep it, and the click has no further
            // effect.
            if (LumiSceneManager* manager = sceneManager())
                manager->multiThreadedRendering = checkbox(id)->isChecked();
            break;
        case kRealtimeId:
            if (event.value != kFinished) break;
            // The record keeps the switch as 1 or 0, and the global flag is set from it right
            // away, so the new setting does not wait for OK.
            prefs_.realtimeSliders = checkbox(id)->isChecked() ? 1 : 0;
            gRealtimeSliders = prefs_.realtimeSliders != 0;
            break;
        case kTooltipsId:
            if (event.value != kFinished) break;
            prefs_.showToolTips = checkbox(id)->isChecked() ? 1 : 0;
            setTooltipsEnabled(prefs_.showToolTips != 0);
            // The flag is raised before the alert is shown, so the notice appears at the first
            // click of the run and not again, even when the dialog is closed and reopened.
            if (!lumi_preferences_dialog_detail::tooltipNoticeShown) {
                lumi_preferences_dialog_detail::tooltipNoticeShown = true;
                alertMessage(kTooltipNotice, this);
            }
            break;
        case kDraftShadersId:
        case kFinalShadersId: {
            if (event.value != kFinished) break;
            // Picks the shadow box that belongs to the clicked shader box. Its tick is left as it
            // is; the click just enables or disables it. The shader switch itself is stored at OK.
            vlCheckbox* shadows =
                checkbox(id == kDraftShadersId ? kDraftShadowsId : kFinalShadowsId);
            if (checkbox(id)->isChecked())
                shadows->enable();
            else
                shadows->disable();
            break;
        }
        case kRestoreId:
            restore();
            break;
        default:
            // The lookup keeps out ids that are not edit fields, such as the reflection menu or
            // the shadow boxes, and the value test keeps out reports sent before the entry is
            // finished.
            if (fields_.count(id) != 0 && event.value == kFinished) applyField(id);
            break;
    }
    return true;
}

// Expects the id of an existing edit field, because the pointer is used without a test; onCommand
// checks this before calling. Since OK commits the fields a second time, each case must give the
// same result when repeated with unchanged text.
void LumiPrefsDialog::applyField(int32_t id) {
    vlEditField* f = field(id);
    switch (id) {
        case kOffsetXId:
            prefs_.duplicationOffset.x = f->doubleValue();
            break;
        case kOffsetYId:
            prefs_.duplicationOffset.y = f->doubleValue();
            break;
        case kOffsetZId:
            prefs_.duplicationOffset.z = f->doubleValue();
            break;
        case kGroundId:
            // The setter takes the on/off state and the offset together. The current state is
            // passed back in, so that typing an offset does not switch the ground plane.
            prefs_.setGroundPlane(prefs_.groundPlane != 0, f->intValue());
            break;
        case kUndosId:
            // Held to the range by the setter; the field shows the depth kept.
            prefs_.setNumberUndos(f->intValue());
            f->setInt(prefs_.numberUndos);
            break;
        case kNearId:
        case kFarId:
            applyClipping(id == kFarId);
            break;
        case kHardShadingId:
            prefs_.hardShadingAngle = f->doubleValue();
            // The angle is stored twice, in the record and as the default of the hard shading
            // setting, so the change applies without reopening the dialog.
            setHardShadingAngleDefault(prefs_.hardShadingAngle);
            break;
        case kTextureWidthId:
        case kTextureHeightId: {
            // Held to the sides OpenGL drawing can sample; the field shows the side stored.
            if (id == kTextureWidthId) {
                prefs_.setShaderTextureWidth(f->intValue());
                f->setInt(prefs_.shaderTextureWidth);
            } else {
                prefs_.setShaderTextureHeight(f->intValue());
                f->setInt(prefs_.shaderTextureHeight);
            }
            break;
        }
        default:
            break;
    }
}

// Both fields are read whichever one was committed, because the distances are judged as a pair;
// farTyped just decides which one gives way.
void LumiPrefsDialog::applyClipping(bool farTyped) {
    // Starts at 0.1 and 30000 and keeps those when there is no camera. In that case nothing takes
    // the new clipping, and the fields return to the defaults at the end.
    ClipDistances current;
    if (const Camera* camera = referenceCamera())
        current = ClipDistances{camera->clipNear(), camera->clipFar()};
    setMainCameraClipping(clippingToApply(field(kNearId)->doubleValue(),
                                          field(kFarId)->doubleValue(), current, farTyped));
    // The fields show what the cameras took.
    showClipping();
}

// This and the four lookups after it return null for an id that has no control of that kind. The
// dialog keeps ownership, so the pointer is good only as long as the dialog is. The dialog's own
// code uses the results untested, so an id it names must have been created in build.
vlEditField* LumiPrefsDialog::field(int32_t id) const {
    const auto it = fields_.find(id);
    return it != fields_.end() ? it->second.get() : nullptr;
}

vlCheckbox* LumiPrefsDialog::checkbox(int32_t id) const {
    const auto it = checkboxes_.find(id);
    return it != checkboxes_.end() ? it->second.get() : nullptr;
}

vlMenu* LumiPrefsDialog::menu(int32_t id) const {
    const auto it = menus_.find(id);
    return it != menus_.end() ? it->second.get() : nullptr;
}

vlSlider* LumiPrefsDialog::slider(int32_t id) const {
    const auto it = sliders_.find(id);
    return it != sliders_.end() ? it->second.get() : nullptr;
}

vlButton* LumiPrefsDialog::button(int32_t id) const {
    const auto it = buttons_.find(id);
    return it != buttons_.end() ? it->second.get() : nullptr;
}

// The separator lines share the container with the captions, so the type is tested before the name
// is compared. The match is exact and the first one wins; the text must not be null, and the
// caption stays owned by the dialog.
vlControl* LumiPrefsDialog::caption(const char* text) const {
    for (const auto& decoration : decorations_) {
        if (dynamic_cast<vlCaption*>(decoration.get()) != nullptr &&
            std::strcmp(decoration->name(), text) == 0)
            return decoration.get();
    }
    return nullptr;
}

// The dialog lives on the stack, so its controls are gone on return. What runModal returns is not
// needed, because the settings have been written to the record and the globals while the dialog
// ran.
bool runPreferencesDialog(int width, int height, ProjectPrefs& prefs) {
    LumiPrefsDialog dialog(vlRect(0, 0, width, height), "User Preferences", prefs);
    dialog.runModal();
    return true;
}
