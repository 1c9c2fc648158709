/*
 * Builds and runs the 3D preview panel: a tool shelf on top, up to four scene viewports in a split
 * view, and a bottom row with the split, grid and test render controls. Shelf and menu events
 * reach onCommand, which writes the settings into the scene renderer's RenderView or the scene
 * manager and then has the viewports sync or redraw. Each split layout has its own remembered
 * camera names, saved from the viewports before a switch and put back after it. The same settings
 * go to and from a UI state record, through free hook functions that first check the panel's type.
 * Other panels drive this one through run, whose step decides what the argument means.
 */
#include "app/views/lumi_3d_panel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

#include "app/controls/lumi_tool_shelf.h"
#include "app/controls/vl_background_chooser.h"
#include "app/views/lumi_3d_panel_ui_state.h"
#include "app/views/lumi_multi_scene_view.h"
#include "app/views/lumi_scene_view.h"
#include "app/views/render_test_service.h"
#include "app/views/standard_cameras.h"
#include "app/views/view_manipulator.h"
#include "core/vl_color.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/current_scene_source.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace {

constexpr uint16_t kPanelGrey = 15531;  // 0.237 of the 16-bit channel

// The layout number doubles as the menu item's id, so it arrives in onCommand as event.value and
// goes to switchLayout as it is.
struct SplitItem {
    const char* text;
    int layout;
};

// "Two Vertical " keeps its trailing blank: saved workspaces compare the text.
constexpr SplitItem kSplitItems[] = {
    {"No Split", 1}, {"Two Vertical ", 2}, {"Two Horizontal", 3}, {"Four Views", 4}};

struct GridItem {
    const char* text;
    int32_t id;
};

// Each overlay is carried flag by flag, so a new row also needs its own line in applyGrids,
// saveUIState, applyUIState and applyUIStateToRenderer.
constexpr GridItem kGridItems[] = {
    {"Floor", 10003},       {"Alpha Checkers", 10004}, {"---", vlMenu::kSeparatorId},
    {"Action Safe", 10005}, {"Title Safe", 10006},     {"Lower Third", 10007},
    {"Upper Third", 10008}, {"12 Field Grid", 10009},  {"4:3 Inside 16:9", 10010},
};

// How many viewports a split layout shows.
int shownViewports(int layout) {
    // An unknown layout gives 0, which makes the loops from 1 to this count do nothing instead of
    // reaching for viewports that are not shown.
    switch (layout) {
        case 1:
            return 1;
        case 2:
        case 3:
            return 2;
        case 4:
            return 4;
        default:
            return 0;
    }
}

// The renderer's RenderView holds the settings the whole panel shares: the shelf, the grid menu
// and the UI state write here. It is null while there is no scene manager, so callers test it
// first.
RenderView* rendererView() {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? &manager->sceneRenderer().renderView() : nullptr;
}

}  // namespace

vlPanelChild* makePreviewPanel(const vlRect& bounds, vlWindow* parent) {
    return new Lumi3DPanel(bounds, parent);
}

std::unique_ptr<vlUIState> makePreviewPanelUIState() {
    return Lumi3DPanelUIState::create();
}

namespace {

// The panel and record a hook was given, or none (with a message) when they are others.
template <typename Action>
void withPreviewPanel(vlPanelChild& panel, vlUIState* state, const char* hook, Action action) {
    // The pointer form of dynamic_cast yields null on a wrong type, so a mismatch ends in the
    // message and not in an exception. A null state is accepted, as the refresh hook has no record
    // to give; a state of the wrong type is not.
    auto* preview = dynamic_cast<Lumi3DPanel*>(&panel);
    auto* record = state != nullptr ? dynamic_cast<Lumi3DPanelUIState*>(state) : nullptr;
    if (preview == nullptr || (state != nullptr && record == nullptr)) {
        std::fprintf(stderr, "%s: not the 3D Preview panel or its record\n", hook);
        return;
    }
    // The record is null here only if the caller passed a null state. The save, apply and reset
    // hooks pass the address of a reference, so their actions may dereference it; the refresh
    // action must not.
    action(*preview, record);
}

}  // namespace

void savePreviewPanelUIState(vlPanelChild& panel, vlUIState& state) {
    withPreviewPanel(panel, &state, "savePreviewPanelUIState",
                     [](Lumi3DPanel& p, Lumi3DPanelUIState* s) { p.saveUIState(*s); });
}

void applyPreviewPanelUIState(vlPanelChild& panel, vlUIState& state) {
    withPreviewPanel(panel, &state, "applyPreviewPanelUIState",
                     [](Lumi3DPanel& p, Lumi3DPanelUIState* s) { p.applyUIState(*s); });
}

void resetPreviewPanelUIState(vlPanelChild& panel, vlUIState& state) {
    withPreviewPanel(panel, &state, "resetPreviewPanelUIState",
                     [](Lumi3DPanel& p, Lumi3DPanelUIState* s) { p.resetUIState(*s); });
}

void refreshPreviewPanel(vlPanelChild& panel) {
    withPreviewPanel(panel, nullptr, "refreshPreviewPanel",
                     [](Lumi3DPanel& p, Lumi3DPanelUIState*) { p.refreshScene(); });
}

// Builds the controls in order of need: the shelf, the menus, the split view, then the viewports
// that are children of that view and are tied to the shelf. The bounds given to the bottom row are
// provisional, since newScene ends in layoutControls, which places it again: with h = 600 a menu
// is made at 580 to 597 and moved to 579 to 596.
Lumi3DPanel::Lumi3DPanel(const vlRect& bounds, vlWindow* parent)
    : vlPanelChild(bounds, parent, "Lumi3DPanel", true, false, false, false, false) {
    create();
    setDescription("This is where you get your 3D scene ready for rendering");
    setHint(
        "The 3D Preview panel is where you position your\robjects in 3D space.\r\rThis panel "
        "operates in draft mode.  Click the Render\rPreview button to look at a test rendering "
        "of the final\routput.\r\rFor more control you can split this window into 2 or 4\rviews "
        "so you can look at the top, front and side all at\rthe same time.");
    const int w = bounds.width();
    const int h = bounds.height();
    buildToolShelf();
    separator_ = std::make_unique<vlFill>(
        vlRect(0, 40, w, 41), this, vlColor(kPanelGrey, kPanelGrey, kPanelGrey, vlColor::kModelRGB),
        false);

    splitMenu_ = std::make_unique<vlMenu>(vlRect(5, h - 20, 105, h - 3), this, kSplitMenuId, false,
                                          false, false, nullptr, false);
    for (const SplitItem& item : kSplitItems)
        splitMenu_->addItem(item.text, item.layout);
    // Entry 3 of kSplitItems is "Four Views", which has to agree with the setLayout(4) call
    // further down.
    splitMenu_->selectIndex(3);
    splitMenu_->setTooltip("Splits the screen into multiple views", false);
    splitMenu_->setTooltipText(
        "Once the screen has been split, you can adjust the\rcamera and the view for each "
        "sub-screen.",
        false);

    gridsMenu_ = std::make_unique<vlMenu>(vlRect(110, h - 20, 210, h - 3), this, kGridsMenuId,
                                          false, false, false, nullptr, false);
    // Several overlays can be on at once, so the rows are checked independently of each other.
    gridsMenu_->setMultiCheck(true);
    for (const GridItem& item : kGridItems) {
        if (item.id == vlMenu::kSeparatorId) {
            gridsMenu_->addSeparator();
        } else {
            gridsMenu_->addItem(item.text, item.id);
        }
    }
    gridsMenu_->setTitle("Grids", false, false);
    gridsMenu_->setTooltip("Enables various overlay grids", false);

    // The left edge never goes below 215, which keeps the control clear of the grid menu ending at
    // 210. With w = 800 it spans 695 to 795; with w = 300 it starts at 215 and not at 195.
    const vlRect testRect(std::max(215, w - 105), h - 20, std::max(215, w - 105) + 100, h - 3);
    renderTestButton_ =
        std::make_unique<vlButton>(testRect, this, "Render Test", kRenderTestId, false, nullptr);
    renderTestButton_->setTooltip("Renders the Main Camera at full quality", false);
    // The menu shares the button's place and its command id, so onCommand treats both alike.
    // updateRenderTestControl decides which of the two is visible.
    renderTestMenu_ = std::make_unique<vlMenu>(testRect, this, kRenderTestId, false, false, false,
                                               nullptr, false);
    renderTestMenu_->setTitle("Render Test", false, false);
    renderTestMenu_->setTooltip("Renders the Main Camera at full quality", false);

    multiView_ = new LumiMultiSceneView(vlRect(0, 41, w, std::max(41, h - 26)), this, kMultiViewId);
    toolShelf_->setMultiView(multiView_);

    // Starting cameras for each layout, by viewport number. The four-view names also name the
    // viewports made below; later rememberCameras overwrites the slots of the layout in use.
    oneCamera_ = "dflt_cam";
    twoVertCamera1_ = "dflt_cam";
    twoVertCamera2_ = "|CamTop";
    twoHorizCamera1_ = "|CamTop";
    twoHorizCamera2_ = "dflt_cam";
    fourCamera1_ = "|CamTop";
    fourCamera2_ = "dflt_cam";
    fourCamera3_ = "|CamFront";
    fourCamera4_ = "|CamRight";

    vlRect multiBounds;
    multiView_->bounds(&multiBounds);
    const std::string* fourCameras[] = {&fourCamera1_, &fourCamera2_, &fourCamera3_, &fourCamera4_};
    // Each viewport makes its OpenGL surface when first drawn: a panel behind a tab, or a
    // viewport the layout hides, costs none at start.
    for (int k = 0; k < kViewportCount; ++k) {
        // The panel keeps plain pointers to the viewports and deletes them itself in the
        // destructor, before the split view that is their parent.
        auto* view = new LumiSceneView(multiBounds, multiView_, kFirstViewportId + k,
                                       fourCameras[k]->c_str(), true, false, false);
        views_.push_back(view);
    }
    views_[0]->renderView().showPlaybackLabel = 1;
    // Standard camera numbers by viewport, index k going to views_[k].
    const int startCameras[] = {8, 1, 4, 7};
    for (int k = 0; k < kViewportCount; ++k) {
        LumiSceneView* view = views_[static_cast<size_t>(k)];
        view->setStandardCamera(startCameras[k]);
        RenderView& rv = view->renderView();
        rv.showMotionPaths = 1;
        rv.showSelectionLabel = 1;
        rv.showRenderCamera = 1;
        rv.showLights = 0;
        view->setEscapeDeselects(true);
        view->setToolShelf(toolShelf_.get());
        view->updateToolsForCamera();
        multiView_->addView(view, true);
        toolShelf_->addView(view);
    }
    // Set directly and not through switchLayout: the viewports already have their four-view
    // cameras, so there is nothing to remember or to switch back to.
    multiView_->setLayout(4, false);
    multiView_->setVertSplit(0.5);
    multiView_->setHorizSplit(0.5);
    toolShelf_->selectMode(0);
    toolShelf_->selectTool(4, -1, true);
    // Needs everything above: it walks the viewports, reads the shelf's background chooser, fills
    // the test render menu and moves every control.
    newScene();
    // Comes last, so that a lookup of the preview panel finds it only once it is fully built.
    registerProjectPanel(kPreviewPanel, this);
}

// Fills the shelf by button number. Numbers 20 (shading) and 32 (object axes) are looked up again
// when settings are applied, saved or restored; if one is changed here alone, those lookups find
// null and that setting is skipped or takes its default.
void Lumi3DPanel::buildToolShelf() {
    vlRect client;
    clientRect(&client);
    // The right edge is held at 5 or more, so a client area narrower than that cannot turn the
    // rectangle inside out.
    toolShelf_ = std::make_unique<LumiToolShelf>(vlRect(5, 5, std::max(5, client.width()), 36),
                                                 this, kToolShelfId, false, false, false);
    LumiToolShelf& shelf = *toolShelf_;
    for (int number : {0, 3, 1})
        shelf.createButton(number);
    shelf.addSeparator(LumiToolShelf::kSeparatorWidth);
    for (int number : {4, 5, 6, 8, 11})
        shelf.createButton(number);
    shelf.addSeparator(LumiToolShelf::kSeparatorWidth);
    shelf.createButton(13);
    if (vlControl* selection = shelf.findButton(13))
        selection->setTooltip("Selection Tool (V)", false);
    shelf.createButton(9);
    shelf.addSeparator(LumiToolShelf::kSeparatorWidth);
    shelf.createButton(20);
    shelf.addSeparator(LumiToolShelf::kSeparatorWidth);
    // The chooser has its lock only while the scene's background is one of the program's own.
    const LumiSceneManager* manager = sceneManager();
    const char* image = manager != nullptr ? manager->backgroundImageFile() : nullptr;
    // A leading '|' marks a background of the program's own, the same test update makes. A name
    // such as "|Sky" picks button 25, while a plain file name or no image picks 26.
    shelf.createButton(image != nullptr && image[0] == '|' ? 25 : 26);
    shelf.addSeparator(LumiToolShelf::kSeparatorWidth);
    shelf.createButton(32);
    shelf.relayout();
}

// Returns false and leaves out untouched when there is no first viewport, so the caller must not
// read the colour in that case.
bool Lumi3DPanel::viewBackgroundColor(float out[4]) const {
    if (views_.empty() || views_[0] == nullptr) return false;
    views_[0]->sceneBackgroundColor(out);
    return true;
}

// A missing chooser, a null name and an empty name all count as no image.
bool Lumi3DPanel::hasBackgroundImage() const {
    const vlBackgroundChooser* chooser = toolShelf_->backgroundChooser();
    return chooser != nullptr && chooser->imageName() != nullptr && !chooser->imageName()->empty();
}

// Copies one way, from the shelf to the renderer and the scene. Without a renderer view the
// colours and render mode are skipped, but the background image can still go to the manager.
void Lumi3DPanel::applyToolbarSettings() {
    RenderView* rv = rendererView();
    LumiSceneManager* manager = sceneManager();
    if (rv != nullptr) {
        const auto* shading = dynamic_cast<const vlPictureButton*>(toolShelf_->findButton(20));
        if (shading != nullptr) rv->glRenderMode = shading->isDown() ? 2 : 0;
    }
    if (vlBackgroundChooser* chooser = toolShelf_->backgroundChooser()) {
        if (rv != nullptr) {
            rv->useBackgroundMedia = chooser->isImageOn() ? 1 : 0;
            const std::array<float, 4> color = chooser->color();
            // The chooser's fourth value is an opacity and not a colour alpha, so it is split off:
            // (0.2, 0.3, 0.4, 0.5) becomes the colour (0.2, 0.3, 0.4, 1) with backgroundOpacity
            // 0.5.
            std::copy(color.begin(), color.begin() + 3, std::begin(rv->backgroundColor));
            rv->backgroundColor[3] = 1.0f;
            rv->backgroundOpacity = color[3];
        }
        // A fixed image stays; otherwise the scene takes the chooser's image when it changed.
        if (manager != nullptr && !chooser->lockForced()) {
            const std::string* name = chooser->imageName();
            const char* current = manager->backgroundImageFile();
            // A null on either side never counts as the same, so a chooser without an image sends
            // null to the manager and the scene loses its background. That is why the chooser must
            // be kept in step with the scene.
            const bool same = name != nullptr && current != nullptr && *name == current;
            if (!same) {
                manager->setBackgroundMedia(name != nullptr ? name->c_str() : nullptr, nullptr,
                                            true);
            }
        }
    }
    updateRenderTestControl();
    if (ProjectPanel* list = projectPanel(kObjectListPanel)) {
        if (rv != nullptr) mainViewBackgroundColor(rv->backgroundColor);
        list->run(PanelStep::update, 1);
    }
}

Lumi3DPanel::~Lumi3DPanel() {
    // Another panel may have registered under this name since, and its entry must stay.
    if (projectPanel(kPreviewPanel) == this) registerProjectPanel(kPreviewPanel, nullptr);
    // The viewports hold a pointer to the shelf. It is taken from them before the shelf goes, so
    // none is left pointing at a deleted shelf while it is torn down.
    for (LumiSceneView* view : views_)
        view->setToolShelf(nullptr);
    // The shelf was given the split view and every viewport, so it is destroyed while those still
    // exist.
    toolShelf_.reset();
    // The viewports are the multi view's children; they own their strips.
    for (LumiSceneView* view : views_)
        delete view;
    views_.clear();
    delete multiView_;
    multiView_ = nullptr;
}

// Viewports are numbered from 1, as in the remembered slots and the test render menu: k = 1 is
// views_[0], and with four viewports both 0 and 5 give null.
LumiSceneView* Lumi3DPanel::viewport(int k) const {
    return k >= 1 && k <= static_cast<int>(views_.size()) ? views_[static_cast<size_t>(k - 1)]
                                                          : nullptr;
}

int Lumi3DPanel::standardCameraNumber(const char* name) {
    return standard_cameras::number(name != nullptr ? name : "");
}

const char* Lumi3DPanel::cameraDisplayName(int number) {
    return standard_cameras::displayName(number);
}

// Searches all viewports, including those the layout hides, and takes the first with the main
// camera. Null is a normal answer, as no viewport need show it.
LumiSceneView* Lumi3DPanel::mainView() const {
    for (LumiSceneView* view : views_) {
        if (view->isMainCameraName()) return view;
    }
    return nullptr;
}

// Finds a slot by layout and viewport, both from 1: layout 3 with viewport 2 is slots[2][1],
// twoHorizCamera2_. Pairs the layout does not use, such as layout 2 with viewport 3, give null, as
// do numbers out of range. The returned pointer is to the member itself, so writing through it
// changes what is remembered.
std::string* Lumi3DPanel::rememberedSlot(int layout, int k) {
    std::string* slots[4][4] = {
        {&oneCamera_, nullptr, nullptr, nullptr},
        {&twoVertCamera1_, &twoVertCamera2_, nullptr, nullptr},
        {&twoHorizCamera1_, &twoHorizCamera2_, nullptr, nullptr},
        {&fourCamera1_, &fourCamera2_, &fourCamera3_, &fourCamera4_},
    };
    if (layout < 1 || layout > 4 || k < 1 || k > 4) return nullptr;
    return slots[layout - 1][k - 1];
}

const std::string* Lumi3DPanel::rememberedCamera(int layout, int k) const {
    // Dropping const is harmless because the lookup changes nothing and the caller gets a pointer
    // to const.
    return const_cast<Lumi3DPanel*>(this)->rememberedSlot(layout, k);
}

// Stores the cameras of the shown viewports into the slots of the current layout. Hidden viewports
// are left out, because the layout has no slots for them.
void Lumi3DPanel::rememberCameras() {
    const int layout = multiView_->layout();
    for (int k = 1; k <= shownViewports(layout); ++k) {
        if (std::string* slot = rememberedSlot(layout, k)) *slot = viewport(k)->cameraName();
    }
}

// Takes the layout as an argument and does not ask the split view, so it works both before and
// after setLayout. Viewports beyond the shown count keep the camera they have.
void Lumi3DPanel::switchToRemembered(int layout) {
    for (int k = 1; k <= shownViewports(layout); ++k) {
        if (const std::string* name = rememberedSlot(layout, k)) {
            viewport(k)->setStandardCamera(standardCameraNumber(name->c_str()));
        }
    }
}

void Lumi3DPanel::switchLayout(int layout) {
    // Must come before setLayout: rememberCameras asks the split view for its layout, so run
    // afterwards it would store the old layout's cameras in the new layout's slots and lose the
    // ones kept there. Going from 4 to 2, the four-view slots are saved first, then viewports 1
    // and 2 get the two-vertical cameras.
    rememberCameras();
    multiView_->setLayout(layout, true);
    switchToRemembered(layout);
    multiView_->redrawViews();
    updateRenderTestControl();
    clearBusy();
}

int Lumi3DPanel::splitLayout() const {
    return splitMenu_->selectedId(nullptr);
}

// Selects the menu row and then sends the command with the layout as its value, the form in which
// onCommand's split case passes it to switchLayout.
void Lumi3DPanel::setSplitLayout(int layout) {
    splitMenu_->selectId(layout);
    sendCommand(kSplitMenuId, layout, kEventOther);
}

double Lumi3DPanel::horizSplit() const {
    return multiView_->horizSplit();
}
double Lumi3DPanel::vertSplit() const {
    return multiView_->vertSplit();
}
void Lumi3DPanel::setHorizSplit(double fraction) {
    multiView_->setHorizSplit(fraction);
}
void Lumi3DPanel::setVertSplit(double fraction) {
    multiView_->setVertSplit(fraction);
}

const std::string& Lumi3DPanel::viewportCameraName(int k) const {
    // Static, so the reference returned for a bad viewport number stays valid after the call.
    static const std::string none;
    const LumiSceneView* view = viewport(k);
    return view != nullptr ? view->cameraName() : none;
}

// A viewport the layout hides is changed only with force; with a layout outside 1 to 4 even force
// does nothing. No remembered slot is written here, so the new camera is kept for the layout once
// rememberCameras next runs.
void Lumi3DPanel::setViewportCamera(int k, const char* name, bool force) {
    LumiSceneView* view = viewport(k);
    const int layout = multiView_->layout();
    if (view == nullptr || layout < 1 || layout > 4) return;
    if (k <= shownViewports(layout) || force) {
        view->setStandardCamera(standardCameraNumber(name));
    }
}

// Reads the first viewport, whichever camera it shows, and not the one mainView finds. There must
// be a first viewport; viewBackgroundColor is the form that checks.
void Lumi3DPanel::mainViewBackgroundColor(float out[4]) const {
    views_[0]->sceneBackgroundColor(out);
}

void Lumi3DPanel::setAimedLight(int index) {
    for (LumiSceneView* view : views_) {
        ViewManipulator* manipulator = view->manipulator();
        if (manipulator == nullptr) continue;
        vlRect r;
        view->bounds(&r);
        if (LightAimDragger* dragger = manipulator->lightDragger()) {
            // The dragger scales a drag by its viewport, so it needs the present camera and bounds
            // before it aims. In a viewport 400 wide a drag of 100 turns the light 90 degrees;
            // with old bounds of 800 it would turn only 45.
            dragger->setView(view->camera(), IntQuad::fromRect(r));
        }
        manipulator->selectLightByIndex(index);
    }
}

void Lumi3DPanel::clearBusy() {
    for (LumiSceneView* view : views_)
        view->setBusy(false);
    multiView_->redrawViews();
}

// Serves the constructor and each refresh: it resets the viewports' contents, then brings the
// chooser, the test render menu and the layout in line with the scene.
void Lumi3DPanel::newScene() {
    multiView_->syncViewsFromRenderer();
    for (LumiSceneView* view : views_)
        view->resetContents();
    // The chooser shows the scene's own background image: were it emptied, the next edit on the
    // shelf would take the scene's background away with it.
    if (vlBackgroundChooser* chooser = toolShelf_->backgroundChooser()) {
        const LumiSceneManager* manager = sceneManager();
        const char* image = manager != nullptr ? manager->backgroundImageFile() : nullptr;
        if (image != nullptr && *image != 0) {
            const std::string name = image;
            chooser->setImageFile(&name, nullptr);
        } else {
            chooser->setImageFile(nullptr, nullptr);
        }
    }
    updateRenderTestControl();
    layoutControls();
}

// Rebuilds the test render control from the layout and the camera names, so it has to run after
// either changes. Item ids are viewport numbers, which renderTestViewport relies on: layout 2
// gives items 1 and 2. With a single view there is nothing to choose, so the plain button takes
// the menu's place.
void Lumi3DPanel::updateRenderTestControl() {
    renderTestMenu_->clear();
    renderTestMenu_->show();
    renderTestButton_->hide();
    const int layout = multiView_->layout();
    for (int k = 1; k <= shownViewports(layout); ++k) {
        const char* text =
            cameraDisplayName(standardCameraNumber(viewport(k)->cameraName().c_str()));
        renderTestMenu_->addItem(text, k);
    }
    if (layout == 1) {
        renderTestMenu_->hide();
        renderTestButton_->show();
    }
}

void Lumi3DPanel::setPreviewClipRange(double nearDistance, double farDistance) {
    if (nearDistance <= 0.0) nearDistance = 0.1;
    // The far distance is corrected before the two are compared. For near 5 and far -1 this gives
    // 5 and 30000; compared first, near would have been pulled down to -1. For near 0 and far
    // 0.05, near becomes 0.1 and is then lowered to 0.05.
    if (farDistance <= 0.0) farDistance = 30000.0;
    if (nearDistance > farDistance) nearDistance = farDistance;
    SceneX* scene = currentProgramScene();
    if (scene == nullptr) return;
    // Only standard cameras 1 to 3 get the range, and one the scene does not have is skipped.
    for (int number = 1; number <= 3; ++number) {
        if (Camera* camera = scene->findCamera(standard_cameras::name(number))) {
            camera->setClip(nearDistance, farDistance);
        }
    }
}

// Places everything from the client size. At 800 by 600 the split view runs from 41 to 574 and the
// bottom row from 579 to 596. At a height of 50 the lower limits take over: the split view shrinks
// to nothing at 41 and the row stays at 45, below the shelf.
void Lumi3DPanel::layoutControls() {
    vlRect client;
    clientRect(&client);
    const int w = client.width();
    const int h = client.height();
    toolShelf_->setBounds(vlRect(5, 5, std::max(5, w), 36));
    separator_->setBounds(vlRect(0, 40, w, 41));
    multiView_->setBounds(vlRect(0, 41, w, std::max(41, h - 26)));
    const int y = std::max(45, h - 21);
    splitMenu_->setBounds(vlRect(5, y, 105, y + 17));
    gridsMenu_->setBounds(vlRect(110, y, 210, y + 17));
    const int x = std::max(215, w - 105);
    renderTestButton_->setBounds(vlRect(x, y, x + 100, y + 17));
    renderTestMenu_->setBounds(vlRect(x, y, x + 100, y + 17));
    multiView_->syncViewsFromRenderer();
}

bool Lumi3DPanel::onSize(vlEvent&) {
    layoutControls();
    return true;
}

// Writes the checks to the renderer's view first, since the sync at the end is what brings them to
// the viewports.
void Lumi3DPanel::applyGrids() {
    if (RenderView* rv = rendererView()) {
        rv->showFloor = gridsMenu_->isCheckedAt(kFloor) ? 1 : 0;
        rv->renderAlphaCheckers = gridsMenu_->isCheckedAt(kAlphaCheckers) ? 1 : 0;
        rv->renderActionSafe = gridsMenu_->isCheckedAt(kActionSafe) ? 1 : 0;
        rv->renderTitleSafe = gridsMenu_->isCheckedAt(kTitleSafe) ? 1 : 0;
        rv->renderLowerThird = gridsMenu_->isCheckedAt(kLowerThird) ? 1 : 0;
        rv->renderUpperThird = gridsMenu_->isCheckedAt(kUpperThird) ? 1 : 0;
        rv->render12FieldGrid = gridsMenu_->isCheckedAt(k12FieldGrid) ? 1 : 0;
        rv->render4x3Inside16x9 = gridsMenu_->isCheckedAt(k4x3Inside16x9) ? 1 : 0;
    }
    multiView_->syncViewsFromRenderer();
}

bool Lumi3DPanel::onCommand(vlEvent& event) {
    // Tested ahead of the switch because the split case hands event.value to switchLayout as a
    // layout number without checking it.
    if (event.value == vlMenu::kSubmenuId) return true;
    switch (event.id) {
        case kToolShelfId:
            applyToolbarSettings();
            // Keeps the slots level with what the viewports show after a shelf command, so that a
            // UI state saved later has the present cameras.
            rememberCameras();
            return false;
        case kSplitMenuId:
            switchLayout(event.value);
            return true;
        case kGridsMenuId:
            applyGrids();
            clearBusy();
            return true;
        case kRenderTestId:
            renderTest();
            return false;
        case kMultiViewId:
            rememberCameras();
            // The menu's texts come from the viewports' camera names, so they are rebuilt after a
            // command from the split view.
            updateRenderTestControl();
            return false;
        case kClearBackgroundId:
            // The chooser lets go of its image and the shelf passes that on as any chooser edit.
            if (vlBackgroundChooser* chooser = toolShelf_->backgroundChooser()) {
                chooser->clearImage();
                // The shelf's command leads to applyToolbarSettings, which finds the chooser's
                // image different from the scene's and updates the manager, unless the chooser's
                // lock is forced.
                toolShelf_->sendCommand(25, 0, kEventOther);
            }
            multiView_->syncViewsFromRenderer();
            return false;
        default:
            return false;
    }
}

void Lumi3DPanel::refreshScene() {
    newScene();
}

void Lumi3DPanel::refresh() {
    vlPanelChild::refresh();
    // The split view exists only from its creation in the constructor to its deletion in the
    // destructor; a call outside that span goes to the base class alone. The same holds for
    // requestRedraw.
    if (multiView_ != nullptr) multiView_->redrawViews();
}

void Lumi3DPanel::requestRedraw() {
    vlPanelChild::requestRedraw();
    if (multiView_ != nullptr) multiView_->redrawViews();
}

// The argument depends on the step: the kind of update, the index of the light to aim, or for
// holdDrawing zero to draw and anything else to hold. Unknown steps are ignored.
void Lumi3DPanel::run(PanelStep step, int argument) {
    switch (step) {
        case PanelStep::refresh:
            refreshScene();
            break;
        case PanelStep::update:
            update(argument);
            break;
        case PanelStep::aimLight:
            // Kept so that update can aim the same light again after cameras or bounds have
            // changed; a negative index means there is none.
            editedLight_ = argument;
            setAimedLight(argument);
            break;
        case PanelStep::showFrame:
            // The scene moved in time: the views draw it again as it stands.
            if (multiView_ != nullptr) multiView_->redrawViews();
            break;
        case PanelStep::holdDrawing:
            // Holds only the viewport with the main camera; the others go on drawing, and with no
            // such viewport the step does nothing.
            if (LumiSceneView* view = mainView()) view->setDrawScene(argument == 0);
            break;
        default:
            break;
    }
}

// With one view the hidden menu is not asked. Otherwise the selected item's id is the viewport
// number, and an id out of range gives null, which renderTest skips.
LumiSceneView* Lumi3DPanel::renderTestViewport() const {
    if (multiView_->layout() == 1) return viewport(1);
    return viewport(renderTestMenu_->selectedId(nullptr));
}

void Lumi3DPanel::renderTest() {
    LumiSceneManager* manager = sceneManager();
    LumiTrackManager* tracks = manager != nullptr ? manager->trackManager() : nullptr;
    // Captures the timeline selection before the render and restores it at the end. An early
    // return added in between would skip the restore.
    if (tracks != nullptr) tracks->captureTimelineSelection();
    LumiSceneView* chosen = renderTestViewport();
    RenderTestService* service = renderTestService();
    if (service != nullptr && chosen != nullptr) service->renderViewport(*chosen);
    renderTestMenu_->setTitle("Render Test", false, false);
    if (tracks != nullptr) tracks->restoreTimelineSelection();
}

// Kind 2 passes on the strokes alone, kind 1 lays the views out again, and any other kind also
// reloads the background lock, the cameras and the view members. The path display type is copied
// for every kind.
void Lumi3DPanel::update(int kind) {
    const RenderView* source = rendererView();
    for (LumiSceneView* view : views_) {
        if (source != nullptr) view->renderView().displayPathType = source->displayPathType;
    }
    if (kind == 2) {
        if (source != nullptr) {
            for (LumiSceneView* view : views_) {
                view->renderView().strokePoints = source->strokePoints;
                view->renderView().strokeColors = source->strokeColors;
                // A picture the viewport kept from before would still show the old strokes.
                view->forgetKeptPicture();
            }
        }
        return;
    }
    if (kind == 1) {
        multiView_->relayout();
        if (editedLight_ >= 0) setAimedLight(editedLight_);
        return;
    }
    // A background of the program's own is fixed: the chooser shows it and cannot change it.
    if (vlBackgroundChooser* chooser = toolShelf_->backgroundChooser()) {
        const LumiSceneManager* manager = sceneManager();
        const char* image = manager != nullptr ? manager->backgroundImageFile() : nullptr;
        const bool fixed = image != nullptr && image[0] == '|';
        // The forced lock is what makes applyToolbarSettings leave the scene's background alone,
        // and applyUIState leave the chooser's image alone. It is set on each full update, so it
        // also comes off again when the scene takes an ordinary image.
        chooser->setLockForced(fixed);
        if (fixed) {
            const std::string name = image;
            chooser->setImageFile(&name, nullptr);
        }
    }
    for (LumiSceneView* view : views_) {
        // Sets each viewport to the camera it already names, so that the name is looked up afresh;
        // hidden viewports are included.
        view->setStandardCamera(standardCameraNumber(view->cameraName().c_str()));
    }
    multiView_->setViewMembersAll(DynArray<NameHandle>(), false);
    multiView_->relayout();
    // Follows the camera reload and the relayout, because setAimedLight hands each dragger the
    // viewport's camera and bounds as they are at that moment.
    if (editedLight_ >= 0) setAimedLight(editedLight_);
}

// --- UI state ---

void Lumi3DPanel::resetUIState(Lumi3DPanelUIState& state) {
    // Only the image and the selected names are cleared; the other fields keep their values. With
    // no names, a later applyUIState leaves the scene's selection as it is.
    state.backgroundImage.clear();
    state.selectedNames.clear();
}

// Gathers the record from the shelf, the renderer, the scene and the menus. Without a renderer
// view, or without a given shelf control, the fields that come from it keep their old values,
// apart from viewQuality.
void Lumi3DPanel::saveUIState(Lumi3DPanelUIState& state) {
    state.selectedNames.clear();
    state.mode = toolShelf_->currentMode();
    state.tool = toolShelf_->currentTool();
    state.subTool = toolShelf_->currentSubTool();
    const auto* shading = dynamic_cast<const vlPictureButton*>(toolShelf_->findButton(20));
    // The button knows two states, so the record gets 2 when it is down and 0 when it is up. A
    // shelf without the button counts as 2.
    state.viewQuality = shading == nullptr || shading->isDown() ? 2 : 0;
    if (const auto* axes = dynamic_cast<const vlCheckbox*>(toolShelf_->findButton(32)))
        state.objectAxisMode = axes->isChecked();
    if (const vlBackgroundChooser* chooser = toolShelf_->backgroundChooser())
        state.backgroundImageLocked = chooser->isLocked();
    if (const RenderView* rv = rendererView()) {
        std::copy(std::begin(rv->backgroundColor), std::begin(rv->backgroundColor) + 3,
                  state.backgroundColor);
        // The record's fourth colour value carries the opacity, and both apply functions read it
        // from there and not from backgroundOpacity.
        state.backgroundColor[3] = static_cast<float>(rv->backgroundOpacity);
        state.backgroundOpacity = rv->backgroundOpacity;
        state.backgroundImageOn = rv->useBackgroundMedia != 0;
    }
    const LumiSceneManager* manager = sceneManager();
    const char* image = manager != nullptr ? manager->backgroundImageFile() : nullptr;
    state.backgroundImage = image != nullptr ? image : "";
    state.thumbnail.reset();
    state.viewsActive = splitLayout();
    state.viewsHorizPercent = multiView_->horizSplit();
    state.viewsVertPercent = multiView_->vertSplit();
    // Takes the slots as last remembered and does not ask the viewports, so it depends on
    // onCommand having called rememberCameras after camera changes.
    state.oneCamera = oneCamera_;
    state.twoVertCamera1 = twoVertCamera1_;
    state.twoVertCamera2 = twoVertCamera2_;
    state.twoHorizCamera1 = twoHorizCamera1_;
    state.twoHorizCamera2 = twoHorizCamera2_;
    state.fourCamera1 = fourCamera1_;
    state.fourCamera2 = fourCamera2_;
    state.fourCamera3 = fourCamera3_;
    state.fourCamera4 = fourCamera4_;
    state.showFloor = gridsMenu_->isCheckedAt(kFloor);
    state.alphaCheckers = gridsMenu_->isCheckedAt(kAlphaCheckers);
    state.gridActionSafe = gridsMenu_->isCheckedAt(kActionSafe);
    state.gridTitleSafe = gridsMenu_->isCheckedAt(kTitleSafe);
    state.gridLowerThird = gridsMenu_->isCheckedAt(kLowerThird);
    state.gridUpperThird = gridsMenu_->isCheckedAt(kUpperThird);
    state.grid12Field = gridsMenu_->isCheckedAt(k12FieldGrid);
    state.grid4x3Inside16x9 = gridsMenu_->isCheckedAt(k4x3Inside16x9);
    // Saving also writes to the renderer, so its render mode and overlays match the button and the
    // menu checks just recorded.
    applyUIStateToRenderer(state);
    state.selectedNames.clear();
    if (SceneX* scene = currentProgramScene()) {
        // The selection is kept by name, since applyUIState finds the objects again by name in
        // whatever scene is current then.
        for (int i = 0; i < scene->selectionCount(); ++i) {
            if (SceneMember* member = scene->selected(i))
                state.selectedNames.emplace_back(member->name());
        }
    }
}

// Puts the shelf, chooser and menus in place first, then the cameras and layout, then the
// renderer, and only then syncs the viewports, which would otherwise pick up the renderer's old
// values.
void Lumi3DPanel::applyUIState(Lumi3DPanelUIState& state) {
    toolShelf_->selectMode(state.mode);
    toolShelf_->selectTool(state.tool, -1, true);
    toolShelf_->selectSubTool(state.subTool, true);
    if (auto* shading = dynamic_cast<vlPictureButton*>(toolShelf_->findButton(20))) {
        if (state.viewQuality != 0) {
            shading->setDown();
        } else {
            shading->setUp();
        }
    }
    if (vlBackgroundChooser* chooser = toolShelf_->backgroundChooser()) {
        chooser->setColor(state.backgroundColor[0], state.backgroundColor[1],
                          state.backgroundColor[2]);
        chooser->setImageOpacity(state.backgroundColor[3]);
        chooser->setImageOn(state.backgroundImageOn);
        chooser->setLocked(state.backgroundImageLocked);
        // While the lock is forced, the scene's own background stays in the chooser whatever the
        // record names. Otherwise an empty name clears the image.
        if (!chooser->lockForced()) {
            if (state.backgroundImage.empty()) {
                chooser->setImageFile(nullptr, nullptr);
            } else {
                chooser->setImageFile(&state.backgroundImage, state.thumbnail.get());
            }
        }
    }
    if (auto* axes = dynamic_cast<vlCheckbox*>(toolShelf_->findButton(32))) {
        if (state.objectAxisMode) {
            axes->check();
        } else {
            axes->uncheck();
        }
    }
    splitMenu_->selectId(state.viewsActive);
    oneCamera_ = state.oneCamera;
    twoVertCamera1_ = state.twoVertCamera1;
    twoVertCamera2_ = state.twoVertCamera2;
    twoHorizCamera1_ = state.twoHorizCamera1;
    twoHorizCamera2_ = state.twoHorizCamera2;
    fourCamera1_ = state.fourCamera1;
    fourCamera2_ = state.fourCamera2;
    fourCamera3_ = state.fourCamera3;
    fourCamera4_ = state.fourCamera4;
    // Does not go through switchLayout, which starts with rememberCameras and would write the
    // cameras now on screen over slots just restored. A layout outside 1 to 4 leaves the cameras
    // and the split as they are.
    if (state.viewsActive >= 1 && state.viewsActive <= 4) {
        switchToRemembered(state.viewsActive);
        multiView_->setLayout(state.viewsActive, false);
    }
    multiView_->setHorizSplit(state.viewsHorizPercent);
    multiView_->setVertSplit(state.viewsVertPercent);
    multiView_->setObjectAxisModeAll(state.objectAxisMode ? 1 : 0);
    gridsMenu_->setCheckedAt(kFloor, state.showFloor);
    gridsMenu_->setCheckedAt(kAlphaCheckers, state.alphaCheckers);
    gridsMenu_->setCheckedAt(kActionSafe, state.gridActionSafe);
    gridsMenu_->setCheckedAt(kTitleSafe, state.gridTitleSafe);
    gridsMenu_->setCheckedAt(kLowerThird, state.gridLowerThird);
    gridsMenu_->setCheckedAt(kUpperThird, state.gridUpperThird);
    gridsMenu_->setCheckedAt(k12FieldGrid, state.grid12Field);
    gridsMenu_->setCheckedAt(k4x3Inside16x9, state.grid4x3Inside16x9);
    applyUIStateToRenderer(state);
    multiView_->syncViewsFromRenderer();
    multiView_->relayout();
    // An empty list leaves the present selection alone; otherwise it is replaced. Names the
    // current scene has no object for are skipped.
    if (!state.selectedNames.empty()) {
        if (SceneX* scene = currentProgramScene()) {
            scene->clearSelection(true);
            for (const std::string& name : state.selectedNames) {
                if (Object* object = scene->findObject(name.c_str())) {
                    scene->addToSelection(object, true, true, false);
                }
            }
        }
    }
    // Both the layout and the cameras may have changed, and the test render menu is built from
    // them.
    updateRenderTestControl();
}

void Lumi3DPanel::applyUIStateToRenderer(const Lumi3DPanelUIState& state) {
    RenderView* rv = rendererView();
    if (rv == nullptr) return;
    // Only 0 and 1 pass through; any other quality, such as 7 or -1, becomes 2.
    rv->glRenderMode = state.viewQuality == 0 ? 0 : state.viewQuality == 1 ? 1 : 2;
    std::copy(std::begin(state.backgroundColor), std::end(state.backgroundColor),
              std::begin(rv->backgroundColor));
    rv->backgroundOpacity = state.backgroundColor[3];
    // Must follow the copy above, which puts the opacity into the alpha: a fourth value of 0.5
    // ends as backgroundOpacity 0.5 with alpha 1, as applyToolbarSettings also leaves them.
    rv->backgroundColor[3] = 1.0f;
    rv->useBackgroundMedia = state.backgroundImageOn ? 1 : 0;
    rv->showFloor = state.showFloor ? 1 : 0;
    rv->renderAlphaCheckers = state.alphaCheckers ? 1 : 0;
    rv->renderActionSafe = state.gridActionSafe ? 1 : 0;
    rv->renderTitleSafe = state.gridTitleSafe ? 1 : 0;
    rv->renderLowerThird = state.gridLowerThird ? 1 : 0;
    rv->renderUpperThird = state.gridUpperThird ? 1 : 0;
    rv->render12FieldGrid = state.grid12Field ? 1 : 0;
    rv->render4x3Inside16x9 = state.grid4x3Inside16x9 ? 1 : 0;
}
