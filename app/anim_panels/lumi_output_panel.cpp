/*
 * Lays out the controls for a final render in one of three fixed arrangements, and copies values
 * between them and the scene renderer's settings. The settings hold the truth: sizes are kept in
 * pixels and converted to the chosen unit for display, and a refused entry is overwritten from
 * them. Control events arrive in onCommand, which hands them to one handler per control and asks
 * the 3D Preview to update after a size, unit, alpha, antialiasing or renderer event. The render
 * button both starts and stops a frame, so its handler can run again while the first press is
 * still rendering; rendering_ and insideRender_ keep those two calls apart.
 */
#include "app/anim_panels/lumi_output_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/anim_panels/lumi_render_window.h"
#include "app/anim_panels/output_panel_host.h"
#include "app/views/lumi_scene_view.h"
#include "core/system_utils.h"
#include "core/vl_color.h"
#include "exchange/lumi_object_manager.h"
#include "platform/cursor.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "render/images/image_conversions.h"
#include "render/images/raster_image.h"
#include "render/output/frame_render_driver.h"
#include "render/output/scene_renderer.h"
#include "scene/progress.h"
#include "scene/scene_x.h"
#include "timeline/timeline_services.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_file_dialogs.h"
#include "toolkit/vl_picture.h"

namespace lumi_output_panel_detail {

constexpr char kRenderFrameLabel[] = "Render Frame";
constexpr char kStopLabel[] = "Stop";
constexpr int kTextFileType = 31;
constexpr uint16_t kSeparatorGrey = 0x7878;

// The position in this list is the unit number stored in renderResolution, and the menu id is that
// number plus kFirstUnitItem. Reordering the names would change what saved settings mean.
constexpr const char* kUnitItems[] = {"Pixels", "Points", "Inches", "Millimeters"};
// Menu ids are the position plus one, and that id goes to setAntiAliasPreset unchanged. The order
// therefore has to match the renderer's presets.
constexpr const char* kAntiAliasItems[] = {
    "No AntiAliasing", "2x2",      "2x2 +0.6", "2x2 +1.0", "2x2 +1.5", "3x3",
    "3x3 +0.6",        "3x3 +1.0", "3x3 +1.5", "4x4",      "4x4 +0.6", "4x4 +1.0",
    "4x4 +1.5",        "5x5",      "5x5 +0.6", "5x5 +1.0", "5x5 +1.5"};
// This is a menu id and not an array position: id 6 is position 5, "3x3".
constexpr int kDefaultAntiAliasItem = 6;

// One control's rectangle in each arrangement: left, top, width, height.
struct Place {
    int x, y, w, h;
};
// Holds one control's rectangle for the three arrangements. The tables below fill it in the order
// wide, narrow, block, so swapping two entries moves the control in the wrong layout without a
// compile error.
struct Arranged {
    Place wide, narrow, block;
    const Place& in(LumiOutputPanel::Arrangement a) const {
        switch (a) {
            case LumiOutputPanel::Arrangement::wide:
                return wide;
            case LumiOutputPanel::Arrangement::narrow:
                return narrow;
            default:
                return block;
        }
    }
};

// Coordinates are relative to the panel's client area and the sizes are final, so a control does
// not stretch with the panel. A control that grows or moves must be checked against its neighbours
// in the same column of these tables.
constexpr Arranged kRenderButtonAt{{5, 12, 140, 25}, {5, 12, 140, 25}, {5, 12, 140, 25}};
constexpr Arranged kWidthCaptionAt{{165, 7, 18, 17}, {15, 52, 18, 17}, {43, 49, 18, 17}};
constexpr Arranged kWidthFieldAt{{185, 5, 50, 17}, {35, 50, 50, 17}, {66, 47, 50, 17}};
constexpr Arranged kHeightCaptionAt{{165, 29, 18, 17}, {100, 52, 18, 17}, {43, 71, 18, 17}};
constexpr Arranged kHeightFieldAt{{185, 27, 50, 17}, {118, 50, 45, 17}, {66, 69, 50, 17}};
constexpr Arranged kDpiCaptionAt{{283, 7, 30, 17}, {40, 84, 105, 17}, {185, 51, 30, 17}};
constexpr Arranged kDpiFieldAt{{310, 5, 50, 17}, {67, 82, 50, 17}, {215, 49, 50, 17}};
constexpr Arranged kUnitsMenuAt{{248, 29, 140, 17}, {5, 106, 140, 17}, {150, 71, 140, 17}};
constexpr Arranged kAlphaCheckboxAt{{423, 5, 100, 17}, {29, 133, 140, 17}, {29, 93, 100, 17}};
constexpr Arranged kAntiAliasMenuAt{{403, 27, 140, 17}, {5, 155, 140, 17}, {5, 118, 140, 17}};
constexpr Arranged kRendererMenuAt{{558, 5, 140, 17}, {5, 187, 140, 17}, {150, 104, 140, 17}};
constexpr Arranged kSeparatorAt{{708, 5, 1, 55}, {5, 214, 140, 1}, {5, 144, 285, 1}};
constexpr Arranged kTextCaptionAt{{718, 5, 140, 17}, {5, 219, 140, 17}, {5, 150, 140, 17}};
constexpr Arranged kTextButtonAt{{718, 27, 140, 17}, {5, 236, 140, 17}, {5, 167, 140, 17}};
// The batch field's corner only: its caption and arrows go with it.
constexpr Arranged kBatchFieldAt{{918, 6, 0, 0}, {50, 264, 0, 0}, {195, 151, 0, 0}};
constexpr Arranged kBatchCountAt{{968, 8, 25, 17}, {100, 266, 140, 17}, {245, 153, 140, 17}};
// The content size each arrangement reports.
// Space between the batch field's arrows and the batch count, and the count's least width.
constexpr int kCountGap = 3;
constexpr int kCountMinWidth = 25;
// Just the width and height are read from this table; the zero corners are placeholders.
constexpr Arranged kContentAt{{0, 0, 998, 35}, {0, 0, 150, 288}, {0, 0, 390, 180}};

void placeAt(vlWindow* control, const Arranged& table, LumiOutputPanel::Arrangement a) {
    if (control == nullptr) return;
    const Place& p = table.in(a);
    vlRect r;
    r.setXYWH(p.x, p.y, p.w, p.h);
    control->setBounds(r);
}

// Builds the menu at its block place, because the panel's real size is not consulted until
// layoutControls moves it. The rectangle takes edges, not sizes: the units menu {150, 71, 140, 17}
// becomes 150, 71, 290, 88. The caller owns the result.
vlMenu* makeMenu(const Arranged& table, vlWindow* parent, int32_t id) {
    const Place& p = table.block;
    return new vlMenu(vlRect(p.x, p.y, p.x + p.w, p.y + p.h), parent, id, false, false, false,
                      nullptr, false);
}

// Gives null when there is no scene manager, so callers test the result before they touch
// settings.
LumiSceneRenderer* renderer() {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? &manager->sceneRenderer() : nullptr;
}

// Pixels per unit: pixels, points, inches, millimetres at the resolution.
double pixelsPerUnit(int unit, double dpi) {
    // One unit is sent through the renderer's own conversion, so the panel and the render cannot
    // disagree about the factor. The width result alone is returned; the height is computed and
    // dropped.
    double w = 1.0;
    double h = 1.0;
    double pw = 0.0;
    double ph = 0.0;
    LumiSceneRenderer::convertRenderSize(unit, 0, dpi, w, h, pw, ph);
    return pw;
}

// The unit of the renderer's settings, brought into 0..3.
int shownUnit(const LumiSceneRenderer& r) {
    // The cast is needed to call settings() through a const reference; the value is just read. A
    // stored unit outside 0 to 3 counts as 0, pixels, which keeps the menu selection and the
    // conversions on a known unit.
    const int unit = const_cast<LumiSceneRenderer&>(r).settings().renderResolution;
    return unit >= 0 && unit <= 3 ? unit : 0;
}

// Pixels show as a rounded whole number, other units as a fraction. If one inch is 300 pixels,
// 1500 pixels shows as 5. A factor that is not positive would break the division, so the plain
// pixel value is shown then.
void showValue(vlEditField& field, double pixels, int unit, double dpi) {
    if (unit == 0) {
        field.setInt(static_cast<int>(std::lround(pixels)));
        return;
    }
    const double per = pixelsPerUnit(unit, dpi);
    field.setDouble(per > 0.0 ? pixels / per : pixels);
}

// The 3D Preview, told through the panel registry: panels do not reach into each other.
void runPreview(PanelStep step, int argument) {
    // A preview panel that is not registered makes this a no-op, so callers need not check first.
    if (ProjectPanel* preview = projectPanel(kPreviewPanel)) preview->run(step, argument);
}

// The picture a viewport shows after Render Test: the image with black bands around it.
vlPicture* viewportPicture(const RasterImage& image, const ViewportPlacement& at) {
    // The conversion yields three bytes per pixel, already placed at the offsets the renderer
    // returned. Any nonzero result means failure, and the caller then gets null and shows no
    // picture.
    BytePicture bytes;
    if (toPicture(image, nullptr, false, at.x, at.y, bytes) != 0) return nullptr;
    auto* picture = new vlPicture(bytes.width, bytes.height);
    // A picture can exist without its pixel buffer; it is deleted here because no one else holds
    // it yet. On success the caller receives the raw pointer.
    if (!picture->hasPixels()) {
        delete picture;
        return nullptr;
    }
    uint8_t* out = picture->pixels();
    // Widens three bytes per pixel to four and sets the fourth to 255, making the picture opaque.
    // Pixel 2, for example, is read from bytes 6 to 8 and written to bytes 8 to 11. The count is
    // multiplied as size_t so that a large picture does not overflow an int.
    for (size_t i = 0, n = static_cast<size_t>(bytes.width) * static_cast<size_t>(bytes.height);
         i < n; ++i) {
        out[4 * i] = bytes.bytes[3 * i];
        out[4 * i + 1] = bytes.bytes[3 * i + 1];
        out[4 * i + 2] = bytes.bytes[3 * i + 2];
        out[4 * i + 3] = 255;
    }
    return picture;
}

}  // namespace lumi_output_panel_detail

using namespace lumi_output_panel_detail;

// Shortens a path to what the button can show. The part after the last slash is kept, and a name
// over 20 bytes is cut to 17 plus three dots: "customers_north_list.txt" becomes
// "customers_north_l...". An empty path, or one ending in a slash, gives the invitation to choose
// a file.
std::string textSubstitutionLabel(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 255) name.resize(255);
    if (name.empty()) return "Click to Choose...";
    if (name.size() > 20) name = name.substr(0, 17) + "...";
    return name;
}

// The wide and narrow tests cannot both hold, since one needs a height of at most 123.5 and the
// other at least 174.2. Whatever fits neither becomes block: 390 by 180 is tall enough for narrow
// but too broad. A panel of 600 by 200 is block as well, being too tall for wide.
LumiOutputPanel::Arrangement LumiOutputPanel::arrangementFor(double width, double height) {
    if (width >= 495.8 && height <= 123.5) return Arrangement::wide;
    if (height >= 174.2 && width <= 177.55) return Arrangement::narrow;
    return Arrangement::block;
}

LumiOutputPanel::LumiOutputPanel(const vlRect& bounds, vlWindow* parent)
    : vlPanelChild(bounds, parent, "LumiOutputPanel", true, false, false, false, false) {
    // The order of these steps matters. The controls are made with this window as parent,
    // refreshFromSettings writes to them without testing for null, and layoutControls places the
    // batch count from the batch field's finished arrows.
    create();
    setDescription("This is where you control the final rendering");
    setHint(
        "If you are running a plug-in version\rof the software, some settings that\rusually "
        "appear here are controlled\rby the host software instead.\r\rFor instance, resolution "
        "and animation\rlength are controlled by the host.\r\rThe plug-in version also has no "
        "Render\rMovie button because that's controlled\rby the host too.");
    buildControls();
    refreshFromSettings(false);
    layoutControls();
}

LumiOutputPanel::~LumiOutputPanel() = default;

void LumiOutputPanel::buildControls() {
    auto caption = [this](const Arranged& at, const char* text) {
        const Place& p = at.block;
        return std::make_unique<vlCaption>(vlRect(p.x, p.y, p.x + p.w, p.y + p.h), this, text, 0, 1,
                                           nullptr, false, 0, 0, nullptr, 0);
    };
    // Makes a number field and adds it to the tab order, so the order of the calls below is the
    // order Tab follows: width, height, DPI.
    auto field = [this](const Arranged& at, int32_t id, double low, double high) {
        const Place& p = at.block;
        auto f =
            std::make_unique<vlEditField>(vlRect(p.x, p.y, p.x + p.w, p.y + p.h), this, id, true,
                                          false, false, false, false, false, false, false, false);
        f->setRange(low, high);
        addToTabOrder(f.get());
        return f;
    };
    // The block rectangles used while building are temporary; layoutControls gives the controls
    // their real places.
    widthCaption_ = caption(kWidthCaptionAt, "W:");
    widthField_ = field(kWidthFieldAt, kWidthField, 1.0, 10000.0);
    widthField_->setTooltip("Set the output width - in pixels", false);
    heightCaption_ = caption(kHeightCaptionAt, "H:");
    heightField_ = field(kHeightFieldAt, kHeightField, 1.0, 10000.0);
    heightField_->setTooltip("Set the output height - in pixels", false);
    dpiCaption_ = caption(kDpiCaptionAt, "DPI:");
    dpiField_ = field(kDpiFieldAt, kDpiField, kMinimumDpi, kMaximumDpi);
    dpiField_->setTooltip("Set the dots per inch", false);

    unitsMenu_.reset(makeMenu(kUnitsMenuAt, this, kUnitsMenu));
    for (int i = 0; i < 4; ++i)
        unitsMenu_->addItem(kUnitItems[i], kFirstUnitItem + i);
    unitsMenu_->setTooltip("Select a resolution unit", false);

    const Place& a = kAlphaCheckboxAt.block;
    alphaCheckbox_ =
        std::make_unique<vlCheckbox>(vlRect(a.x, a.y, a.x + a.w, a.y + a.h), this, "Alpha Channel",
                                     kAlphaCheckbox, true, false, nullptr, false);
    // The checked box, and the antialiasing and renderer selections further down, are starting
    // values. refreshFromSettings replaces them when a renderer exists; without one they stay as
    // set here.
    alphaCheckbox_->check();
    alphaCheckbox_->setTooltip(
        "If checked, an alpha channel\rwill be exported with the video/images", false);

    antiAliasMenu_.reset(makeMenu(kAntiAliasMenuAt, this, kAntiAliasMenu));
    for (int i = 0; i < 17; ++i)
        antiAliasMenu_->addItem(kAntiAliasItems[i], i + 1);
    antiAliasMenu_->selectId(kDefaultAntiAliasItem);
    antiAliasMenu_->setTooltip("AntiAliasing\rSmoothes object\redges during final\rrendering",
                               false);
    antiAliasMenu_->setTooltipText(
        "Higher value = smoother edges.\rDoesn't affect Lumenbright Renderer too\rmuch but can "
        "slow down OpenGL a lot.",
        false);

    // The ids 1 to 3 are stored directly as the view's renderType, and onCommand accepts exactly
    // this range. A new renderer needs both places changed.
    rendererMenu_.reset(makeMenu(kRendererMenuAt, this, kRendererMenu));
    rendererMenu_->addItem("Lumenbright Renderer", 1);
    rendererMenu_->addItem("OpenGL Renderer", 2);
    rendererMenu_->addItem("Ray Tracer", 3);
    rendererMenu_->selectIndex(0);
    rendererMenu_->setTooltip("Select which renderer to use", false);
    rendererMenu_->setTooltipText(
        "OpenGL is the fastest but doesn't\rsupport true reflections or refractions.\r\r"
        "Lumenbright Renderer is high quality\rand supports all features.\r\rThe Ray Tracer has "
        "the highest quality, but may be slower,\rand doesn't support wireframe or hidden line "
        "rendering.",
        false);

    const Place& b = kRenderButtonAt.block;
    renderButton_ = std::make_unique<vlButton>(vlRect(b.x, b.y, b.x + b.w, b.y + b.h), this,
                                               kRenderFrameLabel, kRenderButton, false, nullptr);
    renderButton_->setTooltip("Render the current frame\rto a separate window", false);

    const Place& s = kSeparatorAt.block;
    separator_ = std::make_unique<vlFill>(
        vlRect(s.x, s.y, s.x + s.w, s.y + s.h), this,
        vlColor(kSeparatorGrey, kSeparatorGrey, kSeparatorGrey, vlColor::kModelRGB), false);

    textSubstitutionCaption_ = caption(kTextCaptionAt, "Text Substitution File:");
    const Place& t = kTextButtonAt.block;
    textSubstitutionButton_ =
        std::make_unique<vlButton>(vlRect(t.x, t.y, t.x + t.w, t.y + t.h), this,
                                   "Click to Choose...", kTextSubstitutionButton, false, nullptr);
    static constexpr char kTextHelp[] =
        "Create a tab-delimited control file\rwhere each column is a different\rtype of data "
        "(name, position, city, etc.)\rand each row is a different batch.\r\rUse variables "
        "(<<1>>, <<2>>, etc.) in\rthe 3D text blocks and new 3D models\rwill be created for "
        "every batch.\r\rIn <<1:ColumnLabel>> the number names\rthe column of the control "
        "file;\ranything after the number is ignored.";
    for (vlWindow* w : {static_cast<vlWindow*>(textSubstitutionCaption_.get()),
                        static_cast<vlWindow*>(textSubstitutionButton_.get())}) {
        w->setTooltip("Changes 3D text models during batch rendering", false);
        w->setTooltipText(kTextHelp, false);
    }

    const Place& f = kBatchFieldAt.block;
    // Only the corner of the table entry is used, as its width and height are zero. The caption,
    // field and arrows take their extent from the numbers passed here.
    batchField_ = std::make_unique<vlCapEd>(this, kBatchField, "Batch #:", false, f.x, f.y, 50, 1.0,
                                            1.0, 10.0, 45, true);
    // This range is a fixed outer limit. Whether a batch really exists depends on the rows of the
    // loaded file, which batchEntered checks.
    batchField_->field()->setRange(1.0, 100.0);
    batchField_->setTooltip("Set the batch number for Text Substitution", false);
    batchField_->setTooltipBody(
        "Each row in a Text Substitution\rfile is a different batch. Changing\rthe batch number "
        "will substitute\rall text variables at once.");
    batchCountCaption_ = caption(kBatchCountAt, "");
}

void LumiOutputPanel::placeBatchCount(Arrangement a) {
    // The table's places start the count where the batch field's arrows are drawn: it begins
    // after them instead, keeping room for "of 99".
    const Place& p = kBatchCountAt.in(a);
    // The arrows must already stand at their new place, so the batch field is moved before this is
    // called. In the wide layout, arrows ending at 985 push the count's left edge from 968 to 988,
    // and its right edge from 993 to 1013 to keep the least width of 25. Arrows ending at 950
    // leave the table's place as it is.
    vlRect arrows;
    batchField_->arrows()->bounds(&arrows);
    const int left = std::max(p.x, arrows.right() + kCountGap);
    const int right = std::max(p.x + p.w, left + kCountMinWidth);
    vlRect r;
    r.setXYWH(left, p.y, right - left, p.h);
    batchCountCaption_->setBounds(r);
}

void LumiOutputPanel::layoutControls() {
    vlRect client;
    clientRect(&client);
    // A panel without height, such as a collapsed one, keeps its last arrangement and places.
    if (client.height() <= 0) return;
    arrangement_ = arrangementFor(client.width(), client.height());
    const Arrangement a = arrangement_;
    placeAt(renderButton_.get(), kRenderButtonAt, a);
    placeAt(widthCaption_.get(), kWidthCaptionAt, a);
    placeAt(widthField_.get(), kWidthFieldAt, a);
    placeAt(heightCaption_.get(), kHeightCaptionAt, a);
    placeAt(heightField_.get(), kHeightFieldAt, a);
    placeAt(dpiCaption_.get(), kDpiCaptionAt, a);
    placeAt(dpiField_.get(), kDpiFieldAt, a);
    placeAt(unitsMenu_.get(), kUnitsMenuAt, a);
    placeAt(alphaCheckbox_.get(), kAlphaCheckboxAt, a);
    placeAt(antiAliasMenu_.get(), kAntiAliasMenuAt, a);
    placeAt(rendererMenu_.get(), kRendererMenuAt, a);
    placeAt(separator_.get(), kSeparatorAt, a);
    placeAt(textSubstitutionCaption_.get(), kTextCaptionAt, a);
    placeAt(textSubstitutionButton_.get(), kTextButtonAt, a);
    batchField_->moveTo(kBatchFieldAt.in(a).x, kBatchFieldAt.in(a).y);
    placeBatchCount(a);
    // The dock is not asked to arrange itself again: the size is only reported.
    setContentWidth(kContentAt.in(a).w, false);
    setContentHeight(kContentAt.in(a).h, false);
    requestRedraw();
}

bool LumiOutputPanel::onSize(vlEvent&) {
    layoutControls();
    return true;
}

bool LumiOutputPanel::draw(vlEvent&) {
    vlPaintDevice paint(this);
    drawBackground(paint);
    return true;
}

// Writes the fields from the stored pixel size, in the shown unit. It serves both to display a
// change and to undo an entry that was refused.
void LumiOutputPanel::showSize() {
    LumiSceneRenderer* r = renderer();
    if (r == nullptr) return;
    const RenderView& view = r->renderView();
    const int unit = shownUnit(*r);
    showValue(*widthField_, view.outputWidth, unit, r->settings().renderDPI);
    showValue(*heightField_, view.outputHeight, unit, r->settings().renderDPI);
}

void LumiOutputPanel::refreshFromSettings(bool) {
    LumiSceneRenderer* r = renderer();
    if (r == nullptr) return;
    const RenderView& view = r->renderView();
    dpiField_->setInt(static_cast<int>(r->settings().renderDPI));
    showSize();
    unitsMenu_->selectIndex(shownUnit(*r));
    // The checkbox is the reverse of the stored flag: flattening onto the background means no
    // alpha channel. onCommand makes the same inversion when it writes.
    if (view.flattenOntoBackground != 0)
        alphaCheckbox_->uncheck();
    else
        alphaCheckbox_->check();
    antiAliasMenu_->selectId(r->antiAliasPresetIndex());
    rendererMenu_->selectId(view.renderType);
    updateTextSubstitutionControls();
}

// Brings the file button, batch number and row count in line with the scene manager. With five
// rows the count reads "of 5"; with none it is blank.
void LumiOutputPanel::updateTextSubstitutionControls() {
    LumiSceneManager* manager = sceneManager();
    if (manager == nullptr) return;
    textSubstitutionButton_->setText(textSubstitutionLabel(manager->textVariableFile).c_str());
    batchField_->field()->setInt(manager->textVariableBatchNumber);
    batchField_->refresh();
    const int count = manager->textVariableRowCount();
    const std::string counted = count > 0 ? "of " + std::to_string(count) : std::string();
    batchCountCaption_->setName(counted.c_str());
    batchCountCaption_->requestRedraw();
}

bool LumiOutputPanel::onCommand(vlEvent& event) {
    // Set for events that can alter the picture, and it also becomes the return value. DPI, batch,
    // file and render button events leave it false, so they do not trigger the preview update at
    // the end.
    bool changed = false;
    // Tab in the DPI and batch fields moves on along the panel's tab order once the value is
    // taken; the size fields go to each other.
    switch (event.id) {
        case kWidthField:
        case kHeightField:
            changed = sizeEntered(event.id, event.value);
            break;
        case kDpiField:
            if (event.value == vlEditField::kTabbed) return vlPanelChild::onCommand(event);
            if (event.value == vlEditField::kFinished) dpiEntered();
            break;
        case kUnitsMenu:
            unitChosen(event.value);
            changed = true;
            break;
        case kAlphaCheckbox:
            // The control has already toggled when the command arrives, so its present state is
            // what gets stored.
            if (LumiSceneRenderer* r = renderer())
                r->renderView().flattenOntoBackground = alphaCheckbox_->isChecked() ? 0 : 1;
            changed = true;
            break;
        case kAntiAliasMenu:
            // A negative value, meaning no usable item, does not reach the presets.
            if (event.value >= 0)
                if (LumiSceneRenderer* r = renderer()) r->setAntiAliasPreset(event.value);
            changed = true;
            break;
        case kRendererMenu:
            // Only the three renderers the menu offers reach the settings.
            if (event.value >= 1 && event.value <= 3)
                if (LumiSceneRenderer* r = renderer()) r->renderView().renderType = event.value;
            changed = true;
            break;
        case kRenderButton:
            renderFramePressed();
            break;
        case kTextSubstitutionButton:
            chooseTextSubstitutionFile();
            break;
        case kBatchField:
            if (event.value == vlEditField::kTabbed) return vlPanelChild::onCommand(event);
            if (event.value == vlEditField::kFinished) batchEntered();
            break;
        default:
            // Commands that are not this panel's go to the base class, and so do tabs from the DPI
            // and batch fields, as handled above.
            return vlPanelChild::onCommand(event);
    }
    if (changed) refreshPreview();
    return changed;
}

// Takes a typed width or height when the field reports it finished, and returns true only when the
// size was stored. A tab stores nothing: it reads sizeRefused_, left by the last finished entry,
// so the finish has to arrive before the tab for the focus to stay on a refused field.
bool LumiOutputPanel::sizeEntered(int32_t command, int32_t value) {
    vlEditField& field = command == kWidthField ? *widthField_ : *heightField_;
    if (value == vlEditField::kTabbed) {
        // Tab moves on to the other size unless the size was refused.
        if (!sizeRefused_) (command == kWidthField ? *heightField_ : *widthField_).focus();
        return false;
    }
    if (value != vlEditField::kFinished) return false;
    LumiSceneRenderer* r = renderer();
    if (r == nullptr) return false;
    const int unit = shownUnit(*r);
    const double dpi = r->settings().renderDPI;
    // The limits are those of the number typed, in the unit shown; past them only a size no
    // picture could have is refused.
    const std::optional<double> typed = field.numberValue();
    // Text that is no number becomes NaN, which fails the comparisons below. Those are written as
    // negated "in range" tests for this reason; turned round into "less than or greater than",
    // they would let NaN through.
    const double shown = typed ? *typed : std::nan("");
    const double pixels = shown * pixelsPerUnit(unit, dpi);
    // Two limits apply. With inches at 300 pixels each, typing 5 checks 5 against the side limits
    // and 1500 against kLargestPixelSide.
    if (!(shown >= kMinimumSide && shown <= kMaximumSide) || !(pixels <= kLargestPixelSide)) {
        sizeRefused_ = true;
        char text[96];
        std::snprintf(text, sizeof text, "\rRender %s must be between %d and %d",
                      command == kWidthField ? "width" : "height", static_cast<int>(kMinimumSide),
                      static_cast<int>(kMaximumSide));
        alertDialog(this, text, "OK", nullptr, nullptr, 0, "");
        // The old size goes back into both fields before the focus returns, so the user continues
        // from a valid value.
        showSize();
        field.focus();
        return false;
    }
    sizeRefused_ = false;
    RenderView& view = r->renderView();
    // A fraction of a pixel is still one pixel.
    const double side = std::max(pixels, kMinimumSide);
    // The output side and the view side are set together, here and in unitChosen, so that the two
    // do not drift apart.
    if (command == kWidthField)
        view.outputWidth = view.viewWidth = side;
    else
        view.outputHeight = view.viewHeight = side;
    return true;
}

void LumiOutputPanel::dpiEntered() {
    LumiSceneRenderer* r = renderer();
    if (r == nullptr) return;
    // The resolution divides every conversion: only the field's range is taken.
    const std::optional<double> typed = dpiField_->numberValue();
    // An empty field, a NaN and a value out of range all end here: the stored resolution is shown
    // again and stays unchanged.
    if (!typed || !(*typed >= kMinimumDpi && *typed <= kMaximumDpi)) {
        plat::beep();
        dpiField_->setInt(static_cast<int>(r->settings().renderDPI));
        return;
    }
    r->settings().renderDPI = *typed;
}

void LumiOutputPanel::unitChosen(int32_t item) {
    const int unit = item - kFirstUnitItem;
    // Ids outside the four units leave the settings alone.
    if (unit < 0 || unit > 3) return;
    LumiSceneRenderer* r = renderer();
    if (r == nullptr) return;
    r->settings().renderResolution = unit;
    RenderView& view = r->renderView();
    // The pixel size stays; only a size the picture cannot have is brought into range.
    auto clamp = [](double v) {
        // The negated comparison also catches NaN, which becomes the minimum side.
        if (!(v >= kMinimumSide)) return kMinimumSide;
        return v > kMaximumSide ? kMaximumSide : v;
    };
    view.outputWidth = view.viewWidth = clamp(view.outputWidth);
    view.outputHeight = view.viewHeight = clamp(view.outputHeight);
    showSize();
}

void LumiOutputPanel::batchEntered() {
    LumiSceneManager* manager = sceneManager();
    if (manager == nullptr) return;
    const double typed = batchField_->field()->doubleValue();
    const int count = manager->textVariableRowCount();
    // The upper test allows a fraction above the last row, which the cast then drops: with 5 rows,
    // 5.9 selects batch 5 and 6 is refused. With no rows the test cannot succeed, so any entry
    // beeps and the stored number returns.
    if (std::isfinite(typed) && typed >= 1.0 && typed < count + 1.0) {
        manager->textVariableBatchNumber = static_cast<int>(typed);
        if (LumiObjectManager* objects = objectManager()) objects->applyTextBatch();
    } else {
        plat::beep();
        batchField_->field()->setInt(manager->textVariableBatchNumber);
    }
    // The number's field or arrows may have changed, and the count caption is placed relative to
    // the arrows.
    layoutControls();
}

void LumiOutputPanel::chooseTextSubstitutionFile() {
    LumiSceneManager* manager = sceneManager();
    if (manager == nullptr) return;
    // The dialog's prompt ends with the name of the file in use, without its folders.
    std::string prompt = "Choose a Tab-Delimited Text File: ";
    const size_t slash = manager->textVariableFile.rfind('/');
    prompt += slash == std::string::npos ? manager->textVariableFile
                                         : manager->textVariableFile.substr(slash + 1);
    vlFileChoice chosen;
    const int types[] = {kTextFileType};
    if (chosen.chooseOpenFile(1, types, prompt.c_str(), "Text Substitution"))
        manager->textVariableFile = chosen.copySlashPath();
    // Cancelled or not, the file is read again and batch 1 applied.
    manager->loadTextSubstitutionFile();
    updateTextSubstitutionControls();
    if (LumiObjectManager* objects = objectManager()) objects->applyTextBatch();
    batchField_->field()->setInt(1);
    // Reports the batch field as finished, with the same id and value that onCommand routes to
    // batchEntered, so a newly read file takes the same path as a typed number.
    sendCommand(kBatchField, vlEditField::kFinished, kEventCommand);
    layoutControls();
}

void LumiOutputPanel::refreshPreview() {
    runPreview(PanelStep::update, 1);
}

void LumiOutputPanel::renderFramePressed() {
    // A bar's label still being typed lands before the frame renders.
    timelineUserInterface().timelineCommand(TimelineCommands::commitLabels, 0,
                                            TimelineCommands::kind);
    // The frame is rendered from the camera's own track: the offline camera switch is off for
    // the command and on again after it.
    const bool cameraWasOffline = offlineCamera();
    if (cameraWasOffline) setOfflineCamera(false);
    // rendering_ is true here only when this press arrived during the render started by an earlier
    // one. Clearing it tells that outer call to discard its image, and the abort request makes the
    // render itself end early.
    if (rendering_) {
        // The second press stops the render under way at its next check.
        rendering_ = false;
        renderButton_->setText(kRenderFrameLabel);
        setProgressAbort(true, 0);
    } else if (!insideRender_) {
        // After a stop, rendering_ is already false although the render has not yet returned.
        // insideRender_ covers that gap, so a third press does nothing instead of starting a
        // render inside the running one.
        rendering_ = true;
        renderButton_->setText(kStopLabel);
        renderCurrentFrame(nullptr);
    }
    // The render has returned by now, since it runs within this call. A Stop press nested in it
    // found the switch already off, so just the outer press restores it and refreshes the preview
    // once.
    if (cameraWasOffline) {
        setOfflineCamera(true);
        refreshPreview();
    }
}

// Has two outcomes. Given a view, a scene and a registered preview panel, it renders at the
// viewport's size and lays the picture over that viewport, leaving the button and rendering_
// untouched. Otherwise it renders to a separate window, but only if renderFramePressed has set
// rendering_ first.
void LumiOutputPanel::renderCurrentFrame(LumiSceneView* view) {
    LumiSceneManager* manager = sceneManager();
    SceneX* scene = manager != nullptr ? manager->scene() : nullptr;
    const bool withPreview = projectPanel(kPreviewPanel) != nullptr;
    if (scene != nullptr && view != nullptr && withPreview) {
        vlRect client;
        view->clientRect(&client);
        FrameRenderResult result =
            renderViewportFrame(manager->sceneRenderer(), *scene, view->cameraName().c_str(),
                                client.width(), client.height());
        // The picture stays over the viewport until the view changes (a relayout, a click).
        if (result.image != nullptr) {
            if (vlPicture* picture = viewportPicture(*result.image, result.placement)) {
                view->setBusy(true);
                view->setBusyPicture(picture);
            }
        }
        view->requestRedraw();
        return;
    }
    if (scene != nullptr && rendering_) {
        OutputPanelHost* host = outputPanelHost();
        // The preview's drawing is held for the whole render and released below. No return may be
        // added between the two calls, or the preview would stay frozen.
        runPreview(PanelStep::holdDrawing, 1);
        const std::string titleBase = host != nullptr ? host->documentTitle() : "Untitled";
        // Numbers the new window one past those the host lists; with no host it is 1.
        const int number = (host != nullptr ? host->listedWindowCount() : 0) + 1;
        FrameRenderResult result;
        {
            // The scene holds still while it renders; the Stop button's clicks and Escape reach
            // the render between its pixel blocks, and a stopped render leaves no window.
            const OfflineOperation offline(manager);
            setRenderProgressWindow(renderButton_.get());
            insideRender_ = true;
            // The leading colons select the free function; the plain name would find this member
            // instead.
            result =
                ::renderCurrentFrame(manager->sceneRenderer(), *scene, titleBase.c_str(), number);
            insideRender_ = false;
            setRenderProgressWindow(nullptr);
        }
        // rendering_ is tested again because a Stop press may have cleared it during the render.
        // An image that was finished anyway is then dropped.
        if (result.image != nullptr && rendering_) {
            // The size is read before the image is moved into the window, because the order in
            // which constructor arguments are evaluated is not fixed.
            const int w = result.image->width();
            const int h = result.image->height();
            auto* window = new LumiRenderWindow(vlRect(0, 0, w, h), result.title.c_str(),
                                                std::move(result.image), result.backgroundColor);
            // The window goes to the host if it takes it; otherwise the panel keeps it in its own
            // list.
            if (host == nullptr || !host->adoptWindow(window))
                unlistedWindows_.emplace_back(window);
            window->placeInDocumentArea();
            window->show();
            window->redrawTree(true);
            window->takeFocus(window);
        }
        runPreview(PanelStep::holdDrawing, 0);
        runPreview(PanelStep::update, 1);
    }
    // Reached after a finished, stopped or failed render, and also when there is no scene, so the
    // button does not stay on "Stop".
    rendering_ = false;
    renderButton_->setText(kRenderFrameLabel);
    requestRedraw();
}
