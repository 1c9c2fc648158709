/*
 * Runs the drawing panel: a tool shelf and a multi view that holds the drawing canvas, with a
 * smaller edge view set into the canvas. Shelf commands go through onCommand to the multi view;
 * scene changes arrive in run, which turns the steps it knows into a refresh, a rebuild of lists
 * or a clearing of the views. attachScene ties both views to their named cameras in the current
 * scene and drops the tracing picture, so a saved state has to be applied after it. The free
 * functions let callers that hold only the base panel and record types save, apply and refresh.
 */
#include "app/panels/lumi_object_editor_panel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <utility>

#include "app/controls/lumi_tool_shelf.h"
#include "app/controls/vl_background_chooser.h"
#include "app/panels/lumi_object_editor_panel_ui_state.h"
#include "app/vector/lumi_scene_view_profile.h"
#include "app/vector/lumi_scene_view_vector.h"
#include "app/vector/tool_shelf_vector_tools.h"
#include "app/views/lumi_multi_scene_view.h"
#include "scene/camera_x.h"
#include "scene/current_scene_source.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_menu_slider.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace lumi_object_editor_panel_detail {

// One control of the tool shelf: its number and tooltip title; a gap follows the last of a group.
struct ShelfControl {
    // The key for createButton and later for findButton, by which the saved state reaches its
    // controls again.
    int number;
    const char* title;
    bool gapAfter;
};

// Buttons are created in row order, so the rows also set the order of creation and the places of
// the separators.
constexpr ShelfControl kShelfControls[] = {
    {13, "Selection Tools (V)\rRepeat V to cycle through sub-tools", false},
    {14, "Pen Tools (P)\rRepeat P to cycle through sub-tools", false},
    {15, "Pencil Tool (N)", false},
    {16, "Cornering Tool (C) -\rRepeat C to cycle through sub-tools", false},
    {17, "Shape Tools (S) -\rRepeat S to cycle through sub-tools", false},
    {18, "Text Tool (T)", true},
    {7, "Pan (M) or Spacebar", false},
    {8, "Dolly (D) or Control+Spacebar", false},
    {9, "Zoom (Z) Hold Option/Alt to zoom out", true},
    {20, "Click to change Shading Mode", true},
    {25, "Background Color and Image", true},
    {29, "Set Color of Lines and Paths", false},
    {36, "Transfer Background", true},
};
// A row added or removed here stops the build until kShelfRowCount agrees.
static_assert(std::size(kShelfControls) == LumiObjectEditorPanelUIState::kShelfRowCount,
              "the saved state bounds LastSubTool by the shelf's row");

// These repeat numbers from the rows above. If 20 or 29 no longer matched its row, the lookup and
// cast in saveUIState and applyUIState would find no such control and skip it silently.
constexpr int kShadingButton = 20;
constexpr int kLinesButton = 29;
constexpr int kSelectionTool = 13;

// The drawing canvas of the panel: the background chooser's picture is the canvas's tracing
// picture, which Trace applies and the Arrow can move; a newly chosen picture is fitted.
class DrawingCanvas : public LumiSceneViewVector {
  public:
    DrawingCanvas(const vlRect& bounds, vlWindow* parent)
        : LumiSceneViewVector(bounds, parent, LumiObjectEditorPanel::kCanvasId,
                              LumiObjectEditorPanel::kCanvasCamera) {}

    // Decides between loading a picture and only changing the flags of the one shown. With "a.png"
    // on the canvas, the name "b.png" is fresh and is loaded and fitted; "a.png" again changes
    // only on and locked. With reload set, "a.png" is loaded again but not fitted, so its
    // placement is not recomputed. The picture argument is ignored, as the canvas works from the
    // path.
    void setShelfBackgroundImage(const std::string* name, const vlPicture*, bool on, bool locked,
                                 bool reload) override {
        // A null name and an empty one both become a null path, which is never fresh: without
        // reload the current picture then stays.
        const char* path = name != nullptr && !name->empty() ? name->c_str() : nullptr;
        const char* now = backgroundImagePath();
        // The null test on now has to come first, since comparing a string with a null pointer is
        // undefined.
        const bool fresh = path != nullptr && (now == nullptr || *name != now);
        if (reload || fresh) {
            setTracingImage(path, on, locked, fresh);
        } else {
            setTracingImage(now, on, locked, false);
        }
    }
};

// Does nothing when the scene already has a camera of that name, so attachScene can run again on
// the same scene without a second camera or a reset view. The views pick the camera up afterwards
// by name.
void ensureDrawingCamera(SceneX* scene, const char* name) {
    if (scene == nullptr || scene->findCamera(name) != nullptr) return;
    auto* camera = new CameraX(scene, name);
    setCameraStandardView(camera, 0, false, false, false, false);
    setCameraLensPreset(camera, 0);
}

// The panel and record a hook was given, or none (with a message) when they are others.
template <typename Action>
void withPanel(vlPanelChild& panel, vlUIState* state, const char* hook, Action action) {
    // A null state is allowed and reaches the action as a null record; a state of another type is
    // refused. Either way the action runs only with a real drawing panel, so it may take that
    // reference as given, but it must not touch the record unless its caller passed a state.
    auto* drawing = dynamic_cast<LumiObjectEditorPanel*>(&panel);
    auto* record = state != nullptr ? dynamic_cast<LumiObjectEditorPanelUIState*>(state) : nullptr;
    if (drawing == nullptr || (state != nullptr && record == nullptr)) {
        std::fprintf(stderr, "%s: not the Object Drawing panel or its record\n", hook);
        return;
    }
    action(*drawing, record);
}

}  // namespace lumi_object_editor_panel_detail

using namespace lumi_object_editor_panel_detail;

vlPanelChild* makeObjectEditorPanel(const vlRect& bounds, vlWindow* parent) {
    return new LumiObjectEditorPanel(bounds, parent);
}

std::unique_ptr<vlUIState> makeObjectEditorPanelUIState() {
    return LumiObjectEditorPanel::newUIState();
}

void saveObjectEditorPanelUIState(vlPanelChild& panel, vlUIState& state) {
    withPanel(panel, &state, "saveObjectEditorPanelUIState",
              [](LumiObjectEditorPanel& p, LumiObjectEditorPanelUIState* s) { p.saveUIState(*s); });
}

void applyObjectEditorPanelUIState(vlPanelChild& panel, vlUIState& state) {
    withPanel(
        panel, &state, "applyObjectEditorPanelUIState",
        [](LumiObjectEditorPanel& p, LumiObjectEditorPanelUIState* s) { p.applyUIState(*s); });
}

// Changes the record only: captureUIState reads nothing from the panel and alters nothing in it.
void resetObjectEditorPanelUIState(vlPanelChild& panel, vlUIState& state) {
    withPanel(
        panel, &state, "resetObjectEditorPanelUIState",
        [](LumiObjectEditorPanel& p, LumiObjectEditorPanelUIState* s) { p.captureUIState(*s); });
}

// There is no record here, so the action's second argument is null and is left unnamed.
void refreshObjectEditorPanel(vlPanelChild& panel) {
    withPanel(
        panel, nullptr, "refreshObjectEditorPanel",
        [](LumiObjectEditorPanel& p, LumiObjectEditorPanelUIState*) { p.refreshFromScene(); });
}

// With no panel registered under the number, or one of another class, the cast gives null and the
// call does nothing.
void transferObjectEditorBackground() {
    if (auto* panel = dynamic_cast<LumiObjectEditorPanel*>(projectPanel(kObjectDrawingPanel)))
        panel->transferBackground();
}

// Builds from the outside in, because each part takes the one before it: the shelf, the multi
// view, the canvas inside that, then the edge view inside the canvas. Layout and the scene follow
// once all four exist.
LumiObjectEditorPanel::LumiObjectEditorPanel(const vlRect& bounds, vlWindow* parent)
    : vlPanelChild(bounds, parent, "LumiObjectEditorPanel", true, false, false, false, false) {
    create();
    setDescription("This is where you draw vector paths\rto create 3D objects");
    setHint(
        "This panel lets you draw and edit 3D vector\robjects, lathe objects, imported Adobe\r"
        "Illustrator files, and 3D text.  It doesn't\rshow primitives or imported 3D objects\r"
        "that were created in other programs.\r\rThe large drawing window is where you\rdraw the "
        "front faces of vector objects,\ror the profiles of lathe objects. The\rsmall drawing "
        "window is where you draw\rthe bevels of a vector object, or the cross\rsection of a "
        "lathe object.\r\rPut your cursor in the small drawing\rwindow and hit the tilde key (~) "
        "to make\rit snap to full screen.");
    vlRect client;
    clientRect(&client);
    buildToolShelf(client.right());
    multiView_ = std::make_unique<LumiMultiSceneView>(
        vlRect(0, kViewsTop, client.width(), std::max(kViewsTop, client.bottom())), this,
        kMultiViewId);
    toolShelf_->setMultiView(multiView_.get());

    vlRect area;
    multiView_->clientRect(&area);
    canvas_ = std::make_unique<DrawingCanvas>(area, multiView_.get());
    canvas_->setEscapeDeselects(true);
    // The one by one rectangle is only a placeholder; layoutParts below gives the view its real
    // bounds from the placement.
    edgeView_ = std::make_unique<LumiSceneViewProfile>(vlRect(0, 0, 1, 1), canvas_.get());
    // The order is left, right, top, bottom, as in applyUIState, so the inset starts in the lower
    // right corner.
    edgeView_->setPlacement(0.65, 1.0, 0.65, 1.0);
    canvas_->setInsetView(edgeView_.get());

    multiView_->addView(canvas_.get(), false);
    for (LumiSceneViewVector* view :
         {canvas_.get(), static_cast<LumiSceneViewVector*>(edgeView_.get())}) {
        toolShelf_->addView(view);
        // The two calls pass different objects. The cast selects the base view's setToolShelf,
        // which takes the shelf itself, while the vector view's own takes the vector tools wrapped
        // around that shelf.
        static_cast<LumiSceneView*>(view)->setToolShelf(toolShelf_.get());
        view->setToolShelf(shelfTools_.get());
    }
    // One view with its inset: the canvas fills the whole area.
    multiView_->setLayout(LumiMultiSceneView::kInset, false);
    multiView_->setHorizSplit(0.5);
    multiView_->setVertSplit(0.5);
    toolShelf_->selectMode(0);
    toolShelf_->selectTool(kSelectionTool, -1, true);
    layoutParts();
    attachScene(currentProgramScene());
    // Registration comes last: once the panel can be found by its number, run may be called, and
    // it uses the canvas and the multi view without testing them.
    registerProjectPanel(kObjectDrawingPanel, this);
}

// Needs only the right edge, as the shelf's top and bottom are fixed. An edge left of 5 gives a
// shelf of no width instead of a negative one.
void LumiObjectEditorPanel::buildToolShelf(int right) {
    toolShelf_ =
        std::make_unique<LumiToolShelf>(vlRect(5, kShelfTop, std::max(5, right), kShelfBottom),
                                        this, kToolShelfId, true, true, false);
    shelfTools_ = std::make_unique<ToolShelfVectorTools>(*toolShelf_);
    LumiToolShelf& shelf = *toolShelf_;
    for (const ShelfControl& c : kShelfControls) {
        shelf.createButton(c.number);
        // The lookup may find nothing for a number, in which case the control simply goes without
        // a tooltip.
        if (vlControl* made = shelf.findButton(c.number)) made->setTooltip(c.title, false);
        if (c.gapAfter) shelf.addSeparator(LumiToolShelf::kSeparatorWidth);
    }
    shelf.relayout();
}

// Passes the shelf's commands on with their value and kind, and still returns false after doing
// so. The null test matters because the shelf exists before the multi view does during
// construction.
bool LumiObjectEditorPanel::onCommand(vlEvent& event) {
    if (event.id == kToolShelfId && multiView_ != nullptr)
        multiView_->sendCommand(kToolShelfId, event.value, event.kind);
    return false;
}

LumiObjectEditorPanel::~LumiObjectEditorPanel() {
    // Clears the entry only if it is still this panel's, so another panel registered under the
    // same number keeps its place.
    if (projectPanel(kObjectDrawingPanel) == this)
        registerProjectPanel(kObjectDrawingPanel, nullptr);
    // The edge view lives inside the canvas and holds copies in the scene: it goes first.
    if (edgeView_ != nullptr) edgeView_->dropCopies();
    // The canvas holds a plain pointer to the inset, so it has to let go before the edge view is
    // destroyed.
    if (canvas_ != nullptr) canvas_->setInsetView(nullptr);
    edgeView_.reset();
    canvas_.reset();
    toolShelf_.reset();
    shelfTools_.reset();
    multiView_.reset();
}

bool LumiObjectEditorPanel::onSize(vlEvent&) {
    layoutParts();
    return true;
}

// Needs the shelf and the multi view to exist; only the edge view may be missing. The lower limits
// keep the rectangles from turning inside out: a client right edge of 3 gives a shelf from 5 to 5,
// and a client shorter than kViewsTop gives a multi view of no height.
void LumiObjectEditorPanel::layoutParts() {
    vlRect client;
    clientRect(&client);
    toolShelf_->setBounds(vlRect(5, kShelfTop, std::max(5, client.right()), kShelfBottom));
    multiView_->setBounds(
        vlRect(0, kViewsTop, client.width(), std::max(kViewsTop, client.bottom())));
    // Comes last because the edge view is placed inside the canvas, whose area depends on the
    // multi view's bounds.
    if (edgeView_ != nullptr) edgeView_->layoutInParent();
}

// Makes both views start afresh on the scene. The cameras are ensured first because
// setCameraByName looks them up by name. The tracing picture, its placement and the chooser's file
// are all dropped, while the chooser's on and locked settings are carried over.
void LumiObjectEditorPanel::attachScene(SceneX* scene) {
    ensureDrawingCamera(scene, kCanvasCamera);
    ensureDrawingCamera(scene, kEdgeCamera);
    canvas_->setCameraByName(scene, kCanvasCamera);
    canvas_->resetContents();
    // The canvas shows the panel's outlines from its first drawing on, not every object of the
    // scene until the first refresh: a primitive would have its finest mesh built for nothing.
    canvas_->setViewMembers(panelMembers(scene, nullptr), false);
    if (edgeView_ != nullptr) {
        edgeView_->setCameraByName(scene, kEdgeCamera);
        edgeView_->resetContents();
    }
    vlBackgroundChooser* chooser = toolShelf_->backgroundChooser();
    if (chooser != nullptr) chooser->setImageFile(nullptr, nullptr);
    // Without a chooser the picture counts as on and unlocked.
    const bool on = chooser == nullptr || chooser->isImageOn();
    const bool locked = chooser != nullptr && chooser->isLocked();
    // The map of the canvas's picture stays: made anew by the state applied next, it would be
    // listed, and saved, after the edge view's.
    canvas_->releaseTracingImage(on, locked);
    canvas_->setTracingPlacement(Matrix4::identity());
    // These two describe one placement and have to change together: saveUIState compares the
    // canvas with appliedPlacement_ and, if they are equal, stores appliedTransform_.
    appliedTransform_ = NodeTransform("trs", "xyz");
    appliedPlacement_ = Matrix4::identity();
}

// Also loses the tracing picture and its placement, as attachScene drops them.
void LumiObjectEditorPanel::refreshFromScene() {
    attachScene(currentProgramScene());
}

// Collects by name the objects the panel may show. An object directly under the root, or with no
// parent, is passed over entirely. One deeper down sets sawChild, but is listed only if it is a
// selection owner of subkind 2. So a scene whose only nested object is of another subkind gives an
// empty list with sawChild true. A null scene gives an empty list and false.
DynArray<NameHandle> LumiObjectEditorPanel::panelMembers(SceneX* scene, bool* sawChild) {
    DynArray<NameHandle> members;
    if (sawChild != nullptr) *sawChild = false;
    if (scene == nullptr) return members;
    const DAGNode* root = scene->root();
    for (int i = 0; i < scene->objectCount(); ++i) {
        Object* object = scene->object(i);
        if (object == nullptr || object->parent() == nullptr || object->parent() == root) continue;
        if (sawChild != nullptr) *sawChild = true;
        if (object->hasFlag(ObjectFlags::selectionOwner) && object->subkind() == 2)
            members.append(NameHandle(scene->nameTable(), object->name()));
    }
    return members;
}

// Mode 1 only lays out and redraws. Every other mode first collects the members again, then 3 also
// rebuilds the views and the profile and selection lists, and 4 rebuilds the profile list and
// gathers profiles from the selection. A null scene is allowed and leaves the canvas with no
// members.
void LumiObjectEditorPanel::refresh(int mode) {
    SceneX* scene = currentProgramScene();
    // A missing canvas camera shows that the panel was not yet attached to this scene. This has to
    // precede the mode 1 return, or a redraw could run without the camera.
    if (scene != nullptr && scene->findCamera(kCanvasCamera) == nullptr) refreshFromScene();
    if (mode == 1) {
        multiView_->relayout();
        canvas_->requestRedraw();
        if (edgeView_ != nullptr) edgeView_->drawEditing(false);
        return;
    }
    const DynArray<NameHandle> members = panelMembers(scene, nullptr);
    canvas_->setViewMembers(members, false);
    multiView_->relayout();
    canvas_->requestRedraw();
    if (edgeView_ != nullptr) edgeView_->drawEditing(false);
    if (mode == 3) {
        multiView_->rebuildAll();
        // The recursion is one level deep, since mode 0 reaches neither this branch nor the next.
        // It gives the views their members again after rebuildAll and before the lists are made.
        refresh(0);
        canvas_->rebuildProfileList();
        canvas_->rebuildSelectionLists();
        canvas_->updateSelectionFrame(true);
    }
    if (mode == 4) {
        canvas_->rebuildProfileList();
        canvas_->gatherProfilesFromSelection();
    }
}

void LumiObjectEditorPanel::run(PanelStep step, int argument) {
    switch (step) {
        case PanelStep::refresh:
            refresh(argument);
            break;
        case PanelStep::update:
            // For an update, 1 means a redraw alone; any other argument is taken as a changed
            // selection, which costs a full rebuild.
            if (argument == 1) {
                refresh(1);
            } else {
                selectionChanged();
            }
            break;
        case PanelStep::resetView:
            // After undo or redo: the members the views held may be others now.
            reloadEdgeProfiles();
            refresh(3);
            break;
        case PanelStep::setStyle:
            setEdgeObject(nullptr);
            break;
        case PanelStep::refreshTools:
            refreshEdgeView();
            break;
        case PanelStep::clearContents:
            // The scene is about to go: neither view may keep pointers into it.
            // Its objects are deleted by now: the lists are emptied without a look at them.
            if (edgeView_ != nullptr) {
                edgeView_->dropCopies();
                edgeView_->forgetShownMembers();
                edgeView_->resetContents();
            }
            canvas_->forgetShownMembers();
            canvas_->resetContents();
            break;
        default:
            break;
    }
}

void LumiObjectEditorPanel::setEdgeObject(Object*) {
    // The edge view takes the bevels of the selection's current style itself.
    if (edgeView_ != nullptr) edgeView_->setViewMembers(DynArray<NameHandle>());
}

// Makes the same five calls that end refresh(3), but without the plain refresh that precedes them
// there.
void LumiObjectEditorPanel::selectionChanged() {
    multiView_->rebuildAll();
    refresh(0);
    canvas_->rebuildProfileList();
    canvas_->rebuildSelectionLists();
    canvas_->updateSelectionFrame(true);
}

// The temporary profiles are built before the drawing, which would otherwise show the earlier
// ones.
void LumiObjectEditorPanel::refreshEdgeView() {
    if (edgeView_ == nullptr) return;
    edgeView_->buildTempProfiles(false);
    edgeView_->drawEditing(false);
}

void LumiObjectEditorPanel::reloadEdgeProfiles() {
    if (edgeView_ != nullptr) edgeView_->reloadTempProfiles();
}

void LumiObjectEditorPanel::transferBackground() {
    canvas_->traceOrExplain();
}

// Both pointers must be valid. Zeroing first means the caller reads 0 by 0 if the canvas writes no
// size.
void LumiObjectEditorPanel::backgroundImageSize(int* width, int* height) const {
    *width = 0;
    *height = 0;
    canvas_->tracingImageSize(width, height);
}

std::unique_ptr<vlUIState> LumiObjectEditorPanel::newUIState() {
    return LumiObjectEditorPanelUIState::create();
}

// Empties the picture's name and keeps every other field. A thumbnail left in the record does no
// harm to a later apply, which passes it on only together with a name.
void LumiObjectEditorPanel::captureUIState(LumiObjectEditorPanelUIState& state) {
    state.backgroundImage.clear();
}

// Reads the shelf and the views into the record. Where a control is missing, its fields mostly
// keep what the record held before, so the result can mix new and older values; the view quality
// is the exception and becomes 0.
void LumiObjectEditorPanel::saveUIState(LumiObjectEditorPanelUIState& state) {
    LumiToolShelf& shelf = *toolShelf_;
    state.mode = shelf.currentMode();
    state.tool = shelf.currentTool();
    state.subTool = shelf.currentSubTool();
    state.lastSubTools = shelf.lastSubTools();
    const auto* shading = dynamic_cast<const vlPictureButton*>(shelf.findButton(kShadingButton));
    state.viewQuality = shading != nullptr && shading->isDown() ? 2 : 0;
    // Cleared up front so that an old thumbnail cannot remain beside a new name, or beside none.
    state.thumbnail.reset();
    if (const vlBackgroundChooser* chooser = shelf.backgroundChooser()) {
        const std::array<float, 4> color = chooser->color();
        std::copy(color.begin(), color.end(), state.backgroundColor);
        const std::string* name = chooser->imageName();
        if (name != nullptr && !name->empty()) {
            state.backgroundImage = *name;
            if (const vlPicture* picture = chooser->imagePicture();
                picture != nullptr && picture->hasPixels()) {
                // The record takes its own copy, so it does not depend on how long the chooser
                // keeps its picture.
                state.thumbnail = std::make_unique<vlPicture>(*picture);
            }
        } else {
            state.backgroundImage.clear();
        }
        state.backgroundOpacity = chooser->imageOpacity();
        state.backgroundImageOn = chooser->isImageOn();
        state.backgroundImageLocked = chooser->isLocked();
    }
    // An unmoved picture gets back the very transform that was applied, because a matrix does not
    // hold everything the transform does: rotations of 10 and 370 degrees give the same matrix.
    // Only a moved picture has its transform worked out from the matrix.
    if (canvas_->tracingPlacement() == appliedPlacement_) {
        state.backgroundImageTransform = appliedTransform_;
    } else {
        state.backgroundImageTransform = NodeTransform("trs", "xyz");
        state.backgroundImageTransform.setMatrix(canvas_->tracingPlacement());
    }
    if (const auto* lines = dynamic_cast<const vlMenuSlider*>(shelf.findButton(kLinesButton))) {
        int32_t second = 0;
        const int32_t scheme = lines->menu()->selectedId(&second);
        // A selected id outside the known schemes leaves the record's former scheme in place.
        if (scheme >= LumiObjectEditorPanelUIState::kSchemeDefault &&
            scheme <= LumiObjectEditorPanelUIState::kSchemeDark) {
            state.colorScheme = scheme;
        }
        // The slider counts in percent and the record in fractions: 80 is stored as 0.8, and
        // applyUIState multiplies by 100 to set 80 again.
        state.selectedOpacity = lines->value(true) * 0.01;
        state.unselectedOpacity = lines->value(false) * 0.01;
    }
    if (edgeView_ != nullptr) {
        // While maximised the placement reports where it was before.
        state.insetLeft = edgeView_->placementLeft();
        state.insetRight = edgeView_->placementRight();
        state.insetTop = edgeView_->placementTop();
        state.insetBottom = edgeView_->placementBottom();
    }
}

// Sets each value on the shelf control and on the views separately, rather than counting on one to
// inform the other. A setting added here needs both, or the shelf and the drawing would disagree.
void LumiObjectEditorPanel::applyUIState(const LumiObjectEditorPanelUIState& state) {
    LumiToolShelf& shelf = *toolShelf_;
    shelf.selectMode(state.mode);
    shelf.selectTool(state.tool, -1, true);
    shelf.selectSubTool(state.subTool, true);
    for (size_t i = 0; i < state.lastSubTools.size(); ++i)
        shelf.setLastSubTool(static_cast<int>(i), state.lastSubTools[i]);

    auto* shading = dynamic_cast<vlPictureButton*>(shelf.findButton(kShadingButton));
    // Any quality other than 0 counts as shaded, so a record holding 1 is shown as 2 and saved as
    // 2 the next time.
    const bool shaded = state.viewQuality != 0;
    if (shading != nullptr) {
        if (shaded) {
            shading->setDown();
        } else {
            shading->setUp();
        }
    }
    canvas_->setShadingMode(shaded ? 2 : 0);
    if (edgeView_ != nullptr) edgeView_->setShadingMode(shaded ? 2 : 0);

    canvas_->setColorScheme(state.colorScheme);
    if (edgeView_ != nullptr) edgeView_->setColorScheme(state.colorScheme);

    const float* c = state.backgroundColor;
    vlBackgroundChooser* chooser = shelf.backgroundChooser();
    if (chooser != nullptr) {
        chooser->setColor(c[0], c[1], c[2]);
        chooser->setImageOpacity(static_cast<float>(state.backgroundOpacity));
    }
    // The colour's fourth value is the picture's opacity over it.
    canvas_->setSceneBackgroundColor(c[0], c[1], c[2], c[3]);
    if (edgeView_ != nullptr) edgeView_->setSceneBackgroundColor(c[0], c[1], c[2], c[3]);

    const bool hasImage = !state.backgroundImage.empty();
    if (chooser != nullptr) {
        // The name and the thumbnail go together: without a name both are null, which removes the
        // chooser's picture.
        chooser->setImageFile(hasImage ? &state.backgroundImage : nullptr,
                              hasImage ? state.thumbnail.get() : nullptr);
        chooser->setImageOn(state.backgroundImageOn);
        chooser->setLocked(state.backgroundImageLocked);
    }
    // The last argument is false so that the picture is not fitted; its placement comes from the
    // record just below, and has to be set after the picture.
    canvas_->setTracingImage(hasImage ? state.backgroundImage.c_str() : nullptr,
                             state.backgroundImageOn, state.backgroundImageLocked, false);
    // Kept as the reference for the next save, which can then tell whether the picture was moved
    // since.
    appliedTransform_ = state.backgroundImageTransform;
    appliedPlacement_ = appliedTransform_.matrix();
    canvas_->setTracingPlacement(appliedPlacement_);

    if (auto* lines = dynamic_cast<vlMenuSlider*>(shelf.findButton(kLinesButton))) {
        lines->menu()->selectId(state.colorScheme);
        lines->setValue(state.selectedOpacity * 100.0, true);
        lines->setValue(state.unselectedOpacity * 100.0, false);
    }
    for (LumiSceneView* view : {static_cast<LumiSceneView*>(canvas_.get()),
                                static_cast<LumiSceneView*>(edgeView_.get())}) {
        // The edge view's pointer may be null, and the cast in the list keeps it null.
        if (view == nullptr) continue;
        view->setSelectedOpacity(state.selectedOpacity);
        view->setUnselectedOpacity(state.unselectedOpacity);
    }
    if (edgeView_ != nullptr)
        edgeView_->setPlacement(state.insetLeft, state.insetRight, state.insetTop,
                                state.insetBottom);
    multiView_->relayout();
    canvas_->requestRedraw();
}
