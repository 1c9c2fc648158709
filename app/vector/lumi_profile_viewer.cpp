/*
 * Shows the bevel profiles of the scene's first selected object in an OpenGL window and turns
 * mouse and material-drag events into calls on the toolbar's curve editor or manipulator. Drawing
 * requests meet in drawProfile, where one flag shared by the viewers lets a single drawing run and
 * puts the others off until idle. A mouse edit runs from press through moves to release; the
 * release passes on the hovered part, rebuilds the fragments and updates the dependent panels. A
 * material drag has to begin with dragEnter, which chooses the dock that dragOver, drop and
 * dragLeave rely on.
 */
#include "app/vector/lumi_profile_viewer.h"

#include <vector>

#include "app/gl_views/gl_view_windows.h"
#include "app/vector/lumi_profile_panel.h"
#include "app/vector/profile_curve_editor.h"
#include "app/views/view_manipulator.h"
#include "core/vl_rect.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "platform/window/native_window.h"
#include "project/camera_view_manager.h"
#include "project/camera_view_service.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "render/gl/bevel_view.h"
#include "render/output/scene_renderer.h"
#include "scene/current_scene_source.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_drag_ctl.h"
#include "toolkit/vl_event.h"

namespace lumi_profile_viewer_detail {

// Returns the pointer by reference so that the setter can assign through it. A static inside the
// function is set up at its first use, so a registration made during start-up works whatever the
// order of the files.
MaterialDockService*& registeredDocks() {
    static MaterialDockService* service = nullptr;
    return service;
}

// One drawing at a time across every profile viewer: the views share the renderer's state.
bool gDrawing = false;

// A number without a panel is passed over silently, so the handlers below need not check which
// panels exist.
void updatePanel(int number, PanelStep step, int argument) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(step, argument);
}

// Null for an empty selection and also when the first selected member is not an ObjectX;
// drawProfile hands that null on to the drawing call.
ObjectX* shownObject(SceneX& scene) {
    return scene.selectionCount() > 0 ? dynamic_cast<ObjectX*>(scene.selected(0)) : nullptr;
}

}  // namespace lumi_profile_viewer_detail

using namespace lumi_profile_viewer_detail;

MaterialDockService& materialDockService() {
    // The safe answers: no swatch material, no dock holding or free.
    class NoDocks : public MaterialDockService {};
    // Static, because the caller gets a reference that must stay valid after the return.
    static NoDocks none;
    MaterialDockService* service = registeredDocks();
    return service != nullptr ? *service : none;
}

MaterialDockService* registeredMaterialDockService() {
    return registeredDocks();
}

// The pointer is kept as given and not deleted here, so the service must outlive its registration.
// Null brings back the fallback answers.
void setMaterialDockService(MaterialDockService* service) {
    registeredDocks() = service;
}

LumiProfileViewer::LumiProfileViewer(vlWindow* parent, const vlRect& bounds,
                                     LumiProfilePanel* panel)
    : vlGLWindow(parent, bounds, "LumiProfileViewer", 0, false), panel_(panel) {}

LumiProfileViewer::~LumiProfileViewer() {
    // The context goes before the window does.
    destroyContext();
}

// The flag is a plain bool and not a count, so scopes must not nest: the end of an inner one would
// let others draw while the outer still runs. drawProfile therefore tests the flag before it takes
// a scope.
LumiProfileViewer::DrawingScope::DrawingScope() {
    gDrawing = true;
}

LumiProfileViewer::DrawingScope::~DrawingScope() {
    gDrawing = false;
}

void LumiProfileViewer::redraw() {
    if (handle() == nullptr) {
        drawProfile();
        return;
    }
    // onIdle draws while this is set. drawProfile clears it, so several requests made before the
    // next idle share one idle drawing.
    drawPending_ = true;
    markForRedraw();
}

bool LumiProfileViewer::draw(vlEvent&) {
    drawProfile();
    return false;
}

void LumiProfileViewer::onIdle() {
    if (drawPending_) drawProfile();
}

int LumiProfileViewer::drawProfile() {
    if (gDrawing) {
        // Another viewer is drawing: this picture is owed, not lost.
        drawPending_ = true;
        markForRedraw();
        return -1;
    }
    // Cleared before the checks below, so a request made without a scene or editor is dropped and
    // not tried again at each idle.
    drawPending_ = false;
    SceneX* scene = currentProgramScene();
    ProfileCurveEditor* editor = panel_ != nullptr ? panel_->toolbar()->editor() : nullptr;
    if (scene == nullptr || editor == nullptr) return -1;
    // Held until the return statement has finished drawing; the destructor clears the flag on the
    // way out.
    DrawingScope flag;
    // Counts drawings begun, whatever the renderer returns.
    ++drawCount_;
    int w = 0;
    int h = 0;
    drawingSize(&w, &h);
    RenderView view;
    // A window of size 0 is passed on as 1 by 1, so the viewport setup gets no empty size. Without
    // a scene manager the view keeps its default values.
    if (LumiSceneManager* manager = sceneManager())
        manager->sceneRenderer().setupViewportView(view, std::max(1, w), std::max(1, h));
    ObjectX* object = shownObject(*scene);
    ObjectXStyle* style = editor->style();
    // The face label rows the editor picks against: 0 and 100, a lathe's bevel ends widened.
    if (style != nullptr && style->isLathe()) {
        // The plain range is the starting value, so an end that bevelViewRange does not write
        // stays at 0 or 100.
        double low = 0.0;
        double high = 100.0;
        bevelViewRange(style, true, low, high);
        editor->setLabelRows(low, high);
    } else {
        editor->setLabelRows(0.0, 100.0);
    }
    BevelEditState state;
    editor->fillBevelEditState(state);
    return drawBevelViewInWindow(this, *scene, view, scene->findCamera("profile_cam"), object,
                                 state);
}

vlPoint LumiProfileViewer::localPoint(const vlEvent& event) const {
    vlPoint p = event.point;
    if (handle() == nullptr) {
        // A window without its own handle gets its host's coordinates.
        vlRect r;
        bounds(&r);
        // With bounds that start at (40, 30), a host point of (55, 42) becomes (15, 12).
        p.set(p.x() - r.left(), p.y() - r.top());
    }
    return p;
}

bool LumiProfileViewer::onMouseDown(vlEvent& event) {
    LumiProfileToolbar* toolbar = panel_ != nullptr ? panel_->toolbar() : nullptr;
    // Cleared at each press, so a switch left from a press whose release was missed cannot
    // suppress Control and Alt below.
    switchedByKeys_ = false;
    // Space borrows another tool for the length of one press. The current tool is saved first,
    // because onMouseUp puts it back.
    if (toolbar != nullptr && plat::keyState(plat::key::kSpace)) {
        savedTool_ = toolbar->currentTool();
        toolbar->setTool(event.control ? LumiProfileToolbar::kBiggerSmallerTool
                                       : LumiProfileToolbar::kSideToSideTool);
        switchedByKeys_ = true;
    }
    const vlPoint p = localPoint(event);
    // Control has already chosen the borrowed tool, so it must not act a second time as a
    // modifier: Space with Control picks kBiggerSmallerTool and passes control as false.
    const bool control = event.control && !switchedByKeys_;
    const bool alt = event.alt && !switchedByKeys_;
    pressPoint_ = p;
    buttonDown_ = true;
    if (toolbar != nullptr) {
        if (toolbar->toolKind() == LumiProfileToolbar::kToolKindEditor && toolbar->editor())
            toolbar->editor()->mouseDown(p.x(), p.y(), event.shift ? 1 : 0);
        else if (toolbar->toolKind() == LumiProfileToolbar::kToolKindManipulator &&
                 toolbar->manipulator())
            toolbar->manipulator()->mouseDown(p.x(), p.y(), event.shift, control, alt);
    }
    redraw();
    // Capture brings moves and the release here even outside the window; onMouseUp gives it back.
    captureMouse();
    return false;
}

// Hands the part under the editor's pointer to the object manager. Drags pass false and keep the
// highlight; release and drop pass true, which sends -1 in its place.
void LumiProfileViewer::syncHoveredPart(bool clearHighlight) {
    ProfileCurveEditor* editor = panel_ != nullptr ? panel_->toolbar()->editor() : nullptr;
    LumiObjectManager* manager = objectManager();
    if (editor == nullptr || manager == nullptr) return;
    int index = -1;
    int part = 0;
    int highlight = -1;
    editor->hoveredPart(index, part, highlight);
    manager->applySplitMaterial(index, part, false, clearHighlight ? -1 : highlight);
}

bool LumiProfileViewer::onMouseMove(vlEvent& event) {
    if (!buttonDown_) return false;
    LumiProfileToolbar* toolbar = panel_ != nullptr ? panel_->toolbar() : nullptr;
    if (toolbar == nullptr) return false;
    const vlPoint p = localPoint(event);
    const bool control = event.control && !switchedByKeys_;
    const bool alt = event.alt && !switchedByKeys_;
    bool edited = false;
    if (toolbar->toolKind() == LumiProfileToolbar::kToolKindManipulator && toolbar->manipulator()) {
        toolbar->manipulator()->mouseDrag(p.x(), p.y(), event.shift, control, alt, alt, false, 0);
    } else if (toolbar->toolKind() == LumiProfileToolbar::kToolKindEditor && toolbar->editor()) {
        toolbar->editor()->mouseDrag(p.x(), p.y());
        syncHoveredPart(false);
        edited = true;
    }
    panel_->refreshViewer();
    // Only a drag in the editor updates the preview; a manipulator drag leaves it alone.
    if (edited) updatePanel(kPreviewPanel, PanelStep::update, 1);
    return false;
}

// The rebuild comes first and the timeline selection is restored after it; onMouseUp captures that
// selection before it calls this.
void LumiProfileViewer::afterEdit() {
    if (LumiObjectManager* manager = objectManager()) manager->rebuildFragments({}, false);
    LumiSceneManager* scenes = sceneManager();
    if (LumiTrackManager* tracks = scenes != nullptr ? scenes->trackManager() : nullptr)
        tracks->restoreTimelineSelection();
    if (auto* cameras = dynamic_cast<LumiCameraManager*>(cameraViewService()))
        cameras->refreshCurrentView();
}

bool LumiProfileViewer::onMouseUp(vlEvent& event) {
    LumiProfileToolbar* toolbar = panel_ != nullptr ? panel_->toolbar() : nullptr;
    LumiSceneManager* scenes = sceneManager();
    if (LumiTrackManager* tracks = scenes != nullptr ? scenes->trackManager() : nullptr)
        tracks->captureTimelineSelection();
    if (switchedByKeys_ && toolbar != nullptr) {
        toolbar->setTool(savedTool_);
        switchedByKeys_ = false;
    }
    // A release without a press in this window does not reach the tools, though the rebuild and
    // panel updates below still run.
    const bool wasDown = buttonDown_;
    buttonDown_ = false;
    if (toolbar != nullptr && wasDown) {
        if (toolbar->toolKind() == LumiProfileToolbar::kToolKindManipulator &&
            toolbar->manipulator()) {
            toolbar->manipulator()->mouseUp(false, nullptr, event.alt, false, false);
        } else if (toolbar->toolKind() == LumiProfileToolbar::kToolKindEditor &&
                   toolbar->editor()) {
            toolbar->editor()->mouseUp();
            syncHoveredPart(true);
        }
    }
    releaseMouse();
    afterEdit();
    updatePanel(kPreviewPanel, PanelStep::update, 1);
    updatePanel(kObjectStyleSwatchesPanel, PanelStep::refreshStyleSwatch, 0);
    updatePanel(kObjectDrawingPanel, PanelStep::update, 0);
    updatePanel(kObjectListPanel, PanelStep::update, 0);
    redraw();
    return false;
}

// Handled as a release: it ends an edit if the button is still held, otherwise it repeats just the
// work that follows one.
bool LumiProfileViewer::onDoubleClick(vlEvent& event) {
    return onMouseUp(event);
}

bool LumiProfileViewer::dragEnter(vlDragCtl* drag, vlEvent& event) {
    ProfileCurveEditor* editor = panel_ != nullptr ? panel_->toolbar()->editor() : nullptr;
    if (drag == nullptr || editor == nullptr || editor->style() == nullptr) return false;
    MaterialDockService& docks = materialDockService();
    // Nothing of an earlier drag may survive, since validDock and dragLeave decide from these
    // fields alone.
    dragActive_ = false;
    dragDock_ = -1;
    usedDock_ = -1;
    dockHeldAlready_ = false;
    dragMaterial_ = nullptr;
    if (drag->dragType() == kMaterialSwatchDrag) {
        MaterialX* material = docks.draggedMaterial(*drag);
        if (material == nullptr) return false;
        // A dock that already holds the material wins over an earlier empty one. With docks 0 and
        // 2 empty and 3 holding it, usedDock_ is 0 at first and ends as 3; if none held it, dock 0
        // would be used.
        for (int dock = 0; dock < MaterialDockService::kDockCount; ++dock) {
            if (docks.dockHolds(dock, material)) {
                usedDock_ = dock;
                dockHeldAlready_ = true;
                break;
            }
            if (usedDock_ < 0 && docks.dockEmpty(dock)) usedDock_ = dock;
        }
        // The dock is filled for the time of the drag; dragLeave empties it again. With no dock
        // found, usedDock_ stays -1 and validDock refuses the drag.
        if (usedDock_ >= 0 && !dockHeldAlready_) docks.showDockMaterial(usedDock_, material);
        if (usedDock_ >= 0) {
            dragActive_ = true;
            dragDock_ = usedDock_;
            dragMaterial_ = material;
        }
    } else if (drag->dragType() == kMaterialDockDrag) {
        dragActive_ = true;
        // Command id 10809 gives dock 2. An id outside the dock range is turned away by validDock,
        // and usedDock_ stays -1, so leaving empties no dock.
        dragDock_ = drag->commandId() - MaterialDockService::kFirstDockId;
    }
    if (!validDock()) return false;
    panel_->setTool(LumiProfileToolbar::kLabelTool);
    editor->setMaterialIndex(dragDock_);
    const vlPoint p = localPoint(event);
    // The drag is played to the editor as a mouse press, with dragOver as its drag and drop as its
    // release. Tool and material index are set first so that the press starts with them.
    editor->mouseDown(p.x(), p.y(), 0);
    redraw();
    return true;
}

bool LumiProfileViewer::dragOver(vlDragCtl*, vlEvent& event, bool* showOutline) {
    ProfileCurveEditor* editor = panel_ != nullptr ? panel_->toolbar()->editor() : nullptr;
    if (!validDock() || editor == nullptr) return false;
    const vlPoint p = localPoint(event);
    editor->mouseDrag(p.x(), p.y());
    redraw();
    if (showOutline != nullptr) *showOutline = false;
    return true;
}

bool LumiProfileViewer::dragLeave(vlDragCtl*, vlEvent&) {
    dragActive_ = false;
    redraw();
    // Only a dock that this drag filled is emptied; one that held the material beforehand keeps
    // it.
    if (usedDock_ >= 0 && !dockHeldAlready_) materialDockService().emptyDock(usedDock_);
    usedDock_ = -1;
    if (ProfileCurveEditor* editor = panel_ != nullptr ? panel_->toolbar()->editor() : nullptr)
        editor->clearHover();
    if (panel_ != nullptr) panel_->refreshViewer();
    return true;
}

bool LumiProfileViewer::drop(vlDragCtl*, vlEvent&) {
    ProfileCurveEditor* editor = panel_ != nullptr ? panel_->toolbar()->editor() : nullptr;
    if (!validDock() || editor == nullptr) {
        usedDock_ = -1;
        return false;
    }
    // Over a part the material stays in its dock, so that the dock index means it from now on.
    if (editor->hoverShape() >= 0 && usedDock_ >= 0 && dragMaterial_ != nullptr)
        materialDockService().showDockMaterial(usedDock_, dragMaterial_);
    dragActive_ = false;
    editor->mouseUp();
    syncHoveredPart(true);
    // dragEnter switched to the label tool; after a drop the split tool is chosen, whichever tool
    // was active before the drag.
    panel_->setTool(LumiProfileToolbar::kSplitTool);
    afterEdit();
    updatePanel(kPreviewPanel, PanelStep::update, 1);
    redraw();
    // With the dock forgotten, a later dragLeave cannot empty it and take the dropped material
    // away.
    usedDock_ = -1;
    return true;
}
