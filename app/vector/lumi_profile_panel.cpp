/*
 * Shows the material splits of the current style in a viewer under a toolbar, and keeps the
 * toolbar's buttons, the split editor and the camera manipulator in step. A button press or
 * setTool records in toolKind_ which of the two tools is in use and sets that tool's mode;
 * currentTool reads the number back from the same state. Neither tool exists until refreshPanel
 * has called createTools, so the toolbar tests for null before using them. The panel hands size
 * changes down to the viewer, both tools and the camera, which is looked up by name in the current
 * scene at each use.
 */
#include "app/vector/lumi_profile_panel.h"

#include <algorithm>

#include "app/vector/lumi_profile_viewer.h"
#include "app/vector/profile_curve_editor.h"
#include "app/views/int_quad.h"
#include "app/views/view_manipulator.h"
#include "core/vl_color.h"
#include "core/vl_rect.h"
#include "exchange/lumi_object_manager.h"
#include "scene/camera.h"
#include "scene/current_scene_source.h"
#include "scene/scene_x.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_event.h"

namespace lumi_profile_panel_detail {

constexpr char kProfileCameraName[] = "profile_cam";
constexpr int kButtonWidth = 24;
constexpr int kButtonHeight = 22;
// A button spans y 5 to 27, inside the toolbar's 30 rows (7 to 37 in the panel).
constexpr int kButtonY = 5;
// The colour of the one-pixel lines.
constexpr int kLinePreset = 4;

// x is the button's left edge within the toolbar; a null longHelp leaves the button with its
// tooltip alone.
struct ToolbarButton {
    int32_t id;
    int x;
    int32_t pictures[3];
    const char* tooltip;
    const char* longHelp;
};

// In the order the buttons are made: visibility, split, side to side, zoom, bigger or smaller.
constexpr ToolbarButton kButtons[LumiProfileToolbar::kButtonCount] = {
    {LumiProfileToolbar::kVisibilityId,
     0,
     {168, 174, 174},
     "Turn the visibility of Splits on or off",
     nullptr},
    {LumiProfileToolbar::kSplitId,
     36,
     {178, 179, 179},
     "Create or move a Split",
     "Click on a profile's edge to split it.\r\rCreate Splits to color bevels differently from "
     "sides.\r\rSlide an arrow along the edge to move the Split.\r\rDrag a Split arrow off the "
     "profile to delete it."},
    {LumiProfileToolbar::kTrackId, 72, {171, 189, 189}, "Move the profile side to side.", nullptr},
    {LumiProfileToolbar::kZoomId,
     120,
     {170, 190, 190},
     "Click to zoom in, Option/Alt click to zoom out.\r\rDouble click to Fit All.",
     nullptr},
    {LumiProfileToolbar::kDollyId,
     96,
     {119, 120, 120},
     "Move the profile bigger or smaller\rby dragging up or down.",
     nullptr},
};

// The viewport (left, right, bottom, top) of a rectangle laid out from its top-left corner.
IntQuad viewportOf(const vlRect& rect) {
    // y grows downwards, so bottom is the larger number: a rectangle (0, 41, 300, 241) becomes (0,
    // 300, 241, 41).
    return IntQuad(rect.left(), rect.right(), rect.bottom(), rect.top());
}

}  // namespace lumi_profile_panel_detail

using namespace lumi_profile_panel_detail;

// The camera is found anew at each call, so callers here get the one of the scene current at that
// moment, and null when there is no scene.
Camera* profileCamera() {
    SceneX* scene = currentProgramScene();
    return scene != nullptr ? scene->findCamera(kProfileCameraName) : nullptr;
}

// The cast also turns an unregistered panel, or one of another type, into null.
LumiProfilePanel* materialSplitsPanel() {
    return dynamic_cast<LumiProfilePanel*>(projectPanel(kMaterialSplitsPanel));
}

// Each link of the chain is tested in turn; the editor is still null on a panel that has not been
// refreshed.
const ProfileProperty::Entry* materialSplitsEditorEntry(bool perimeter, int shape) {
    LumiProfilePanel* panel = materialSplitsPanel();
    ProfileCurveEditor* editor = panel != nullptr ? panel->toolbar()->editor() : nullptr;
    return editor != nullptr ? editor->propertyAt(perimeter, shape) : nullptr;
}

// --- toolbar ---

LumiProfileToolbar::LumiProfileToolbar(const vlRect& rect, vlWindow* parent)
    : vlWindow(rect, parent, "Profile Toolbar", true, false, false, false, false, false, false) {
    create();
    // The table rows must keep the order of ButtonIndex, because the row number becomes the index
    // button() takes. Zoom is row 3 although it stands at x = 120, to the right of row 4 at x =
    // 96.
    for (int i = 0; i < kButtonCount; ++i) {
        const ToolbarButton& entry = kButtons[i];
        auto button = std::make_unique<vlPictureButton>(
            vlRect(entry.x, kButtonY, entry.x + kButtonWidth, kButtonY + kButtonHeight), this,
            entry.id, 0, 0, 0, 0, 0);
        button->setPicture1(entry.pictures[0]);
        button->setPicture2(entry.pictures[1]);
        button->setPicture3(entry.pictures[2]);
        button->setTooltip(entry.tooltip, false);
        if (entry.longHelp != nullptr) button->setTooltipText(entry.longHelp, false);
        buttons_[static_cast<size_t>(i)] = std::move(button);
    }
    // onCommand relies on this: a double-click on Zoom arrives there with event.value 1 and fits
    // the view.
    button(kZoom)->setReportsDoubleClick(true);
    button(kVisibility)->setDown();
    // Split is only remembered here, not pressed; setTool presses it when the panel is refreshed.
    current_ = button(kSplit);
}

LumiProfileToolbar::~LumiProfileToolbar() = default;

// Both old tools are destroyed before the new ones are made, and nothing is copied from them:
// style, mode and flags have to be set again. The viewport uses last-pixel numbers, so 300 by 200
// gives (0, 299, 199, 0).
void LumiProfileToolbar::createTools(const vlRect& rect) {
    manipulator_.reset();
    editor_.reset();
    Camera* camera = profileCamera();
    const IntQuad viewport(0, rect.width() - 1, rect.height() - 1, 0);
    manipulator_ = std::make_unique<ViewManipulator>(nullptr, camera, viewport, false);
    editor_ = std::make_unique<ProfileCurveEditor>(camera, viewport);
}

// The panel's constructor gets here through layout before the tools exist, hence the null tests.
// The editor is also given the camera again, so it follows a change of scene.
void LumiProfileToolbar::layoutTools(const vlRect& rect) {
    const IntQuad viewport = viewportOf(rect);
    if (manipulator_ != nullptr) manipulator_->setView(nullptr, viewport);
    if (editor_ != nullptr) editor_->setViewport(profileCamera(), viewport);
}

// A style given while there is no editor is not remembered, so it must be given again after
// createTools.
void LumiProfileToolbar::setObject(ObjectXStyle* style) {
    if (editor_ != nullptr) editor_->setObject(style, true);
}

// Presses the visibility button and sets both flags together, the same pair the button itself
// toggles, so that button and editor agree.
void LumiProfileToolbar::showSplits() {
    if (!button(kVisibility)->isDown()) button(kVisibility)->setDown();
    if (editor_ != nullptr)
        editor_->setFlagBits(ProfileCurveEditor::kSnapToPoints | ProfileCurveEditor::kSplitsVisible,
                             true);
}

// Tools 0 to 2 belong to the split editor and 3 to 5 to the manipulator. A number outside that
// range only presses the Split button; toolKind_ and the modes stay as they were.
void LumiProfileToolbar::setTool(int tool) {
    if (tool < kSplitTool || tool > kZoomTool) {
        selectToolButton(button(kSplit));
        return;
    }
    if (tool <= kConvertTool) {
        selectToolButton(button(kSplit));
        if (tool == kSplitTool) showSplits();
        toolKind_ = kToolKindEditor;
        // Editor modes count from 1, so kConvertTool (2) becomes mode 3, which currentTool maps
        // back.
        if (editor_ != nullptr) editor_->setMode(tool + 1);
        return;
    }
    const int index = tool == kBiggerSmallerTool ? kDolly
                      : tool == kSideToSideTool  ? kTrack
                                                 : kZoom;
    const int mode = tool == kBiggerSmallerTool ? ViewManipulator::kDolly
                     : tool == kSideToSideTool  ? ViewManipulator::kTrack
                                                : ViewManipulator::kZoom;
    selectToolButton(button(index));
    toolKind_ = kToolKindManipulator;
    if (manipulator_ != nullptr) {
        manipulator_->setTargetKind(ViewManipulator::kTargetCamera);
        manipulator_->setMode(mode);
    }
}

// The answer comes from the active tool's mode, not from the pressed button, because the split,
// label and convert tools share the Split button. Before a tool has been chosen it is kSplitTool.
int LumiProfileToolbar::currentTool() const {
    if (toolKind_ == kToolKindEditor && editor_ != nullptr) {
        if (editor_->mode() == 2) return kLabelTool;
        if (editor_->mode() == 3) return kConvertTool;
        return kSplitTool;
    }
    if (toolKind_ == kToolKindManipulator && manipulator_ != nullptr) {
        switch (manipulator_->mode()) {
            case ViewManipulator::kTrack:
                return kSideToSideTool;
            case ViewManipulator::kDolly:
                return kBiggerSmallerTool;
            case ViewManipulator::kZoom:
                return kZoomTool;
            default:
                break;
        }
    }
    return kSplitTool;
}

// The same button is released and pressed again, so it ends up down whatever state it was in.
void LumiProfileToolbar::reselectCurrentButton() {
    selectToolButton(current_);
}

// The old button goes up before the new one goes down; in the other order, choosing the current
// button again would leave it up. Null leaves no tool button pressed. Visibility is a separate
// toggle and is not passed here.
void LumiProfileToolbar::selectToolButton(vlPictureButton* next) {
    if (current_ != nullptr) current_->setUp();
    current_ = next;
    if (current_ != nullptr) current_->setDown();
}

// Does nothing when the toolbar's parent is not a LumiProfilePanel.
void LumiProfileToolbar::redrawViewer() {
    if (auto* panel = dynamic_cast<LumiProfilePanel*>(parent())) panel->refreshViewer();
}

// Returns false for the five buttons handled here and true for other ids.
bool LumiProfileToolbar::onCommand(vlEvent& event) {
    switch (event.id) {
        case kVisibilityId: {
            vlPictureButton* visibility = button(kVisibility);
            // The toggle comes first, so isDown below reads the new state and the flags follow it.
            visibility->toggle();
            if (editor_ != nullptr)
                editor_->setFlagBits(
                    ProfileCurveEditor::kSnapToPoints | ProfileCurveEditor::kSplitsVisible,
                    visibility->isDown());
            redrawViewer();
            return false;
        }
        case kSplitId:
            showSplits();
            selectToolButton(button(kSplit));
            toolKind_ = kToolKindEditor;
            if (editor_ != nullptr) editor_->setMode(1);
            redrawViewer();
            return false;
        case kTrackId:
        case kDollyId:
        case kZoomId: {
            const int index = event.id == kTrackId ? kTrack : event.id == kDollyId ? kDolly : kZoom;
            selectToolButton(button(index));
            toolKind_ = kToolKindManipulator;
            if (manipulator_ != nullptr) {
                manipulator_->setTargetKind(ViewManipulator::kTargetCamera);
                manipulator_->setMode(event.id == kTrackId   ? ViewManipulator::kTrack
                                      : event.id == kDollyId ? ViewManipulator::kDolly
                                                             : ViewManipulator::kZoom);
            }
            // The zoom mode is already set at this point, so a double-click both chooses the tool
            // and fits the view.
            if (event.id == kZoomId && event.value == 1) {
                if (editor_ != nullptr) editor_->fitView();
                redrawViewer();
            }
            return false;
        }
        default:
            return true;
    }
}

// --- panel ---

LumiProfilePanel::LumiProfilePanel(const vlRect& bounds, vlWindow* parent)
    : vlPanelChild(bounds, parent, "LumiProfilePanel", true, false, false, false, false) {
    create();
    setDescription("This is where you assign materials\rto different parts of an object");
    setHint(
        "Vector and Lathe Objects can have their\redges split into several pieces so each\rpiece "
        "can be colored by a different\rmaterial.\r\rPrimitives and Imported 3D objects\rdon't "
        "show up in this window.");
    // Children are made at least one pixel in size even for empty bounds. With a height of 30 the
    // viewer starts at rows 41 to 42, and layout below, which gets the real size, hides it.
    const int w = std::max(1, bounds.width());
    const int h = std::max(1, bounds.height());
    viewer_ = std::make_unique<LumiProfileViewer>(
        this, vlRect(0, kToolbarHeight, w, std::max(h, kToolbarHeight + 1)), this);
    line1_ = std::make_unique<vlFill>(vlRect(0, 40, w, 41), this, vlColor(kLinePreset), false);
    line2_ = std::make_unique<vlFill>(vlRect(0, 40, w, 41), this, vlColor(kLinePreset), false);
    toolbar_ = std::make_unique<LumiProfileToolbar>(vlRect(10, 7, 10 + w, 37), this);
    // layout uses the viewer, the lines and the toolbar without null tests, so it comes after all
    // of them are made.
    layout(bounds.width(), bounds.height());
}

LumiProfilePanel::~LumiProfilePanel() {
    // The registration is cleared only while it still names this panel, so a panel registered in
    // its place is kept.
    if (projectPanel(kMaterialSplitsPanel) == this)
        registerProjectPanel(kMaterialSplitsPanel, nullptr);
}

void LumiProfilePanel::layout(int w, int h) {
    const vlRect viewerRect(0, kToolbarHeight, w, h);
    // At a height of 41 or less the toolbar leaves no row for the viewer, so it is hidden and
    // keeps its old bounds until there is room again.
    if (h <= kToolbarHeight) {
        viewer_->hide();
    } else {
        if (viewer_->isHidden()) viewer_->show();
        viewer_->setBounds(viewerRect);
    }
    toolbar_->layoutTools(viewerRect);
    line1_->setBounds(vlRect(0, 40, w, 41));
    // The lower line follows the panel's height but stops at y = 40, where it covers the first
    // line.
    line2_->setBounds(vlRect(0, std::max(40, h), w, std::max(40, h) + 1));
    toolbar_->setBounds(vlRect(10, 7, 10 + w, 37));
    // The camera keeps the viewer's proportions; the profiles stay where the user put them.
    Camera* camera = profileCamera();
    // The guard keeps the division from meeting zero or a negative height. A panel of 300 by 241
    // leaves 200 rows for the viewer and gives 1.5.
    if (camera != nullptr && w > 0 && h > kToolbarHeight)
        camera->setAspect(double(w) / double(h - kToolbarHeight));
}

// The children are laid out from the current client size, not from the event, before the base
// class handles it.
bool LumiProfilePanel::onSize(vlEvent& event) {
    vlRect r;
    clientRect(&r);
    layout(r.width(), r.height());
    return vlPanelChild::onSize(event);
}

bool LumiProfilePanel::onCommand(vlEvent& event) {
    // The style swatches are told the edited style through the object manager's refresh.
    (void)event;
    return true;
}

void LumiProfilePanel::setObject(ObjectXStyle* style) {
    toolbar_->setObject(style);
}

void LumiProfilePanel::setTool(int tool) {
    toolbar_->setTool(tool);
}

int LumiProfilePanel::currentTool() const {
    return toolbar_->currentTool();
}

int LumiProfilePanel::toolKind() const {
    return toolbar_->toolKind();
}

void LumiProfilePanel::refreshViewer() {
    if (!viewer_->isHidden()) viewer_->redraw();
}

// The order matters: createTools replaces the editor, so viewport and tool are set on the new one
// afterwards, and the camera gets its aspect before fitView so that the fit works with the final
// proportions.
void LumiProfilePanel::refreshPanel() {
    vlRect r;
    clientRect(&r);
    toolbar_->createTools(r);
    vlRect area(r.left(), kToolbarHeight, r.right(), r.bottom());
    // A client area ending above the toolbar's lower edge gives an empty rectangle instead of an
    // inverted one, and the aspect and the fit are then skipped.
    if (r.bottom() < kToolbarHeight)
        area = vlRect(r.left(), kToolbarHeight, r.left(), kToolbarHeight);
    if (ProfileCurveEditor* editor = toolbar_->editor()) {
        // createTools gave the editor the whole client area; this narrows it to the part below the
        // toolbar.
        editor->setViewport(editor->camera(), viewportOf(area));
        toolbar_->setTool(LumiProfileToolbar::kSplitTool);
    }
    Camera* camera = profileCamera();
    if (camera != nullptr && area.width() > 0 && area.height() > 0) {
        camera->setAspect(double(area.width()) / double(area.height()));
        if (ProfileCurveEditor* editor = toolbar_->editor()) editor->fitView();
    }
    refreshViewer();
}

// The kind makes no difference: every update is a redraw of the viewer.
void LumiProfilePanel::update(int) {
    refreshViewer();
}

void LumiProfilePanel::run(PanelStep step, int argument) {
    switch (step) {
        case PanelStep::refresh:
            refreshPanel();
            break;
        case PanelStep::update:
            update(argument);
            break;
        // The style goes to the editor that exists now, so this step has to come after a refresh,
        // which makes a new editor. Without a manager, null is passed on.
        case PanelStep::setStyle: {
            LumiObjectManager* manager = objectManager();
            setObject(manager != nullptr ? manager->currentStyle() : nullptr);
            refreshViewer();
            break;
        }
        default:
            break;
    }
}
