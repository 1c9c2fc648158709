/*
 * Runs an inset scene view in which the bevel profiles of the edited object are shown and edited
 * as outlines. The work is done on copies held by editor_: they are built there, handed to the
 * base view by showCopies and committed after an edit. Whenever the copies are replaced,
 * showCopies and then rebuildSelectionLists must run, because the base view and the render view
 * hold pointers to them. The mouse handlers first offer a press to the grips on the frame, which
 * move or size the inset, and pass the rest to the base view's vector tools. Dragged materials
 * travel through two adapters, one for the docks and one for the split editor.
 */
#include "app/vector/lumi_scene_view_profile.h"

#include <cmath>
#include <vector>

#include "app/vector/bevel_editor_host.h"
#include "app/vector/lumi_profile_viewer.h"
#include "app/vector/profile_curve_editor.h"
#include "app/views/tool_numbers.h"
#include "app/views/view_manipulator.h"
#include "exchange/lumi_object_manager.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "platform/cursor.h"
#include "project/object_scrap.h"
#include "project/panel_registry.h"
#include "scene/current_scene_source.h"
#include "scene/scene_x.h"
#include "toolkit/vl_drag_ctl.h"
#include "toolkit/vl_event.h"

namespace lumi_scene_view_profile_detail {

constexpr uint32_t kBackspace = 8;
constexpr uint32_t kBackquote = 96;

// What identifies the copies the view shows: a rebuild that replaced any of them leaves the
// view's selection pointing into outlines that are gone.
struct CopiesState {
    ObjectX* object = nullptr;
    Profile* perim = nullptr;
    Profile* hole = nullptr;
    // Compares addresses and not contents, so points moved inside a copy leave two states equal.
    bool operator==(const CopiesState&) const = default;
};

CopiesState copiesState(const BevelProfileEditor& editor) {
    return CopiesState{editor.editedObject(), editor.perimCopy(), editor.holeCopy()};
}

// The Material Docks panel as the drag sees it, for the one material being dragged: a dock
// holding it answers its name, an empty dock "", any other dock a name no material has.
class DockAdapter : public BevelMaterialDrag::Docks {
  public:
    // Binds to the view's dragMaterial_ variable itself and not to its value, so each new drag is
    // seen without making a new adapter. That variable must outlive the adapter.
    explicit DockAdapter(MaterialX* const& material) : material_(material) {}
    std::string dockMaterial(int dock) const override {
        // Fetched again at each call, since setMaterialDockService can exchange the service
        // between calls.
        MaterialDockService& docks = materialDockService();
        if (material_ != nullptr && docks.dockHolds(dock, material_)) return material_->name();
        if (docks.dockEmpty(dock)) return "";
        return "\r";
    }
    void showDockMaterial(int dock, const std::string& material) override {
        MaterialDockService& docks = materialDockService();
        // The name only tells whether to empty or fill the dock. What goes in is the dragged
        // material itself, not one looked up by name.
        if (material.empty()) {
            docks.emptyDock(dock);
        } else if (material_ != nullptr) {
            docks.showDockMaterial(dock, material_);
        }
    }

  private:
    MaterialX* const& material_;
};

// The view's profile curve editor in its material mode.
class SplitAdapter : public BevelMaterialDrag::SplitEditor {
  public:
    explicit SplitAdapter(LumiSceneViewProfile& view) : view_(view) {}
    void beginMaterialDrag(int dock, int x, int y) override {
        if (ProfileCurveEditor* editor = view_.splitEditor()) {
            // Mode and material index come before the press, so that the press already acts with
            // them; dropAt sets the mode back to 1.
            editor->setMode(2);
            editor->setMaterialIndex(dock);
            editor->mouseDown(x, y, 0);
        }
    }
    void dragTo(int x, int y) override {
        if (ProfileCurveEditor* editor = view_.splitEditor()) editor->mouseDrag(x, y);
    }
    // The drop point is not needed: mouseUp takes no position, so the editor finishes with the
    // place the last press or drag gave it. The hovered part is read and applied before the mode
    // changes back.
    void dropAt(int, int) override {
        ProfileCurveEditor* editor = view_.splitEditor();
        if (editor == nullptr) return;
        editor->mouseUp();
        int index = -1;
        int part = 0;
        int highlight = -1;
        editor->hoveredPart(index, part, highlight);
        if (LumiObjectManager* objects = objectManager())
            objects->applySplitMaterial(index, part, false, -1);
        editor->setMode(1);
        if (ProjectPanel* preview = projectPanel(kPreviewPanel)) preview->run(PanelStep::update, 1);
    }
    void redraw() override { view_.invalidate(); }

  private:
    LumiSceneViewProfile& view_;
};

// Materials go onto the bevels of the scene's first selected member when it is an extruded
// object with a style.
bool takesMaterials() {
    SceneX* scene = currentProgramScene();
    if (scene == nullptr || scene->selectionCount() == 0) return false;
    auto* object = dynamic_cast<ObjectX*>(scene->selected(0));
    return object != nullptr && object->style() != nullptr;
}

}  // namespace lumi_scene_view_profile_detail

using namespace lumi_scene_view_profile_detail;

// materialDrag_ refers to both adapters, so the class must declare them before it: members are
// initialised in the order of their declaration, not of this list, and destroyed in reverse.
LumiSceneViewProfile::LumiSceneViewProfile(const vlRect& bounds, vlWindow* parent)
    : LumiSceneViewVector(bounds, parent, kCommandId, kCameraName),
      docks_(std::make_unique<DockAdapter>(dragMaterial_)),
      splits_(std::make_unique<SplitAdapter>(*this)),
      materialDrag_(std::make_unique<BevelMaterialDrag>(*docks_, *splits_)) {
    setBevelEditor(true);
    // The bevels are its members, not the Object List's rows.
    setDrawingEditor(false);
    setEditorVisibility(false);
    RenderView& view = renderView();
    view.isProfileView = 1;
    view.editingBevel = 1;
    view.bevelIsActive = 1;
    view.profileBandVertical = 1;
    // The inset stands out from the drawing by a grey border as wide as its grip band.
    view.showViewBorder = 1;
    view.wideBorder = 1;
    view.borderWidth = kFrameWidth;
    setMainCamera(false);
    // The flag is read before it is set, so the copies are built here only if it really changes.
    // The base view and the editor each hold a flag, and both are set before the build because
    // showCopies reads the editor's.
    const bool wasUpright = LumiSceneView::profileFlag();
    LumiSceneView::setProfileFlag(true);
    editor_.setProfileFlag(true);
    if (!wasUpright) buildTempProfiles(true);
}

LumiSceneViewProfile::~LumiSceneViewProfile() {
    // The placement the panel keeps is the one before maximising.
    if (placement_.maximised()) placement_.toggleMaximized();
    // Goes straight to the editor: the class's own dropCopies would also rebuild the selection
    // lists of a view that is being destroyed.
    editor_.dropCopies();
}

// --- placement ---

void LumiSceneViewProfile::areaSize(int* width, int* height) const {
    // The area is sought in order: the parent's client area, then the inset container if it has a
    // size, then the view's own client area. A width or height of 0 comes back as 1, so the
    // placement does not work with an empty area.
    vlRect r;
    if (vlWindow* p = parent()) {
        p->clientRect(&r);
    } else if (insetContainer().width() > 0 && insetContainer().height() > 0) {
        r = insetContainer();
    } else {
        clientRect(&r);
    }
    *width = r.width() > 0 ? r.width() : 1;
    *height = r.height() > 0 ? r.height() : 1;
}

// A view whose left is 200 and top is 100 turns client point (5, 8) into (205, 108). Grip drags
// need this because they move the view itself: client coordinates would shift even under a mouse
// that stands still.
vlPoint LumiSceneViewProfile::toArea(const vlPoint& client) const {
    vlRect r;
    bounds(&r);
    return vlPoint(client.x() + r.left(), client.y() + r.top());
}

// Works out the bounds afresh from the placement and the present area size, so it has to run after
// either of them changes.
void LumiSceneViewProfile::layoutInParent() {
    int w = 0;
    int h = 0;
    areaSize(&w, &h);
    setBounds(placement_.boundsIn(w, h));
    invalidate();
}

void LumiSceneViewProfile::setPlacement(double left, double right, double top, double bottom) {
    placement_.setPlacement(left, right, top, bottom);
    layoutInParent();
}

void LumiSceneViewProfile::toggleMaximized(bool relayout) {
    placement_.toggleMaximized();
    // Without relayout only the placement changes, and the bounds stay as they are until
    // layoutInParent runs.
    if (!relayout) return;
    layoutInParent();
    frameBevels(false, nullptr);
}

// --- the copies ---

void LumiSceneViewProfile::showCopies() {
    const DynArray<Profile*>& shown = editor_.shownProfiles();
    // One object entry goes with each profile, so two shown profiles get two nulls: the copies are
    // passed without an owning object.
    DynArray<Object*> objects;
    for (int i = 0; i < shown.count(); ++i)
        objects.append(nullptr);
    setShownProfiles(shown, objects);
    // The render view holds bare pointers to the copies, so they are set anew each time; otherwise
    // it would go on drawing from copies that were dropped. The hole is null while no bevel copies
    // are shown.
    renderView().editedBevel = editor_.perimCopy();
    renderView().editedHoleBevel = editor_.showsBevelCopies() ? editor_.holeCopy() : nullptr;
    renderView().profileBandVertical = editor_.profileFlag() ? 1 : 0;
}

void LumiSceneViewProfile::buildTempProfiles(bool force) {
    editor_.buildTempProfiles(force);
    showCopies();
    rebuildSelectionLists();
}

void LumiSceneViewProfile::reloadTempProfiles() {
    editor_.reloadTempProfiles();
    showCopies();
    rebuildSelectionLists();
    // drawEditing can replace the copies once more; if so, it repeats the two steps above itself.
    drawEditing(false);
}

void LumiSceneViewProfile::dropCopies() {
    editor_.dropCopies();
    showCopies();
    rebuildSelectionLists();
}

void LumiSceneViewProfile::setViewMembers(const DynArray<NameHandle>& members) {
    LumiSceneView::setViewMembers(members, false);
    buildTempProfiles(true);
    if (manipulator() != nullptr) {
        if (auto* splits = dynamic_cast<ProfileCurveEditor*>(manipulator()->curveEditor())) {
            // Asked for after the rebuild, so the split editor gets the style of the object the
            // copies now belong to, or null when there is none.
            ObjectX* object = editor_.editedObject();
            splits->setObject(object != nullptr ? object->style() : nullptr, false);
        }
    }
    frameBevels(false, nullptr);
    invalidate();
}

void LumiSceneViewProfile::setProfileFlag(bool upright) {
    // Must be compared before the base flag is set, or the two would be equal and the copies would
    // keep their old layout.
    const bool changed = upright != LumiSceneView::profileFlag();
    LumiSceneView::setProfileFlag(upright);
    editor_.setProfileFlag(upright);
    if (changed) buildTempProfiles(true);
}

void LumiSceneViewProfile::frameBevels(bool selectedOnly, const DynArray<Vector3>* points) {
    DynArray<Vector3> all;
    // The caller's points are copied because its list is const and editor_.framePoints receives
    // the list to work on. With null the list starts empty.
    if (points != nullptr) {
        for (int i = 0; i < points->count(); ++i)
            all.append((*points)[i]);
    }
    editor_.framePoints(all);
    frameOutlines(selectedOnly, &all);
}

void LumiSceneViewProfile::drawEditing(bool now) {
    // The editor holds its own note of the tool, so the view's current tool is passed on before
    // the calls that depend on it, here and in the handlers below.
    editor_.setTool(vectorTool(), vectorSubTool());
    const CopiesState before = copiesState(editor_);
    editor_.beforeDrawingEdits(now);
    // beforeDrawingEdits may replace the copies. The selection lists are rebuilt only then, and
    // before the base view draws from them.
    if (!(copiesState(editor_) == before)) {
        showCopies();
        rebuildSelectionLists();
    }
    // The base view is told true whatever the caller asked; the argument now reaches only
    // beforeDrawingEdits.
    LumiSceneViewVector::drawEditing(true);
}

void LumiSceneViewProfile::checkpointBeforeEdit() {
    editor_.setTool(vectorTool(), vectorSubTool());
    editor_.snapshotSelectionOnce();
}

void LumiSceneViewProfile::anchorSnapTargets(AnchorSnapTargets& out) const {
    if (!editor_.showsBevelCopies()) {
        // A lathe's own profile, or nothing laid out: the plain drawing's end points.
        LumiSceneViewVector::anchorSnapTargets(out);
        return;
    }
    // The caller's lists may still hold targets from an earlier call, so they are emptied before
    // bevels are added.
    out.ends.clear();
    out.across.clear();
    out.through.clear();
    // Puts a point on the bevel's own axis, at x 0 and height y, through the layout matrix and
    // keeps its x and y.
    const auto placed = [](const Matrix4& m, double y) {
        const Vector3 p = Matrix4::transformPoint(m, Vector3{0.0, y, 0.0});
        return Vector2{p.x, p.y};
    };
    const auto addBevel = [&](const Matrix4& layout) {
        const Vector2 bottom = placed(layout, 0.0);
        const Vector2 top = placed(layout, InputProfile2::kBevelTop);
        out.ends.push_back(bottom);
        out.ends.push_back(top);
        // The bevel's own axis runs through its two ends.
        const bool upright = std::fabs(top.x - bottom.x) < std::fabs(top.y - bottom.y);
        // Ends at (30, 0) and (30, 100) differ by 0 in x and 100 in y, so the axis is upright and
        // is stored by its x, 30. A lying bevel is stored by its y.
        out.through.push_back({upright, upright ? bottom.x : bottom.y});
        return upright;
    };
    const bool upright = addBevel(editor_.perimMatrix());
    if (editor_.holeCopy() != nullptr) {
        addBevel(editor_.holeMatrix());
        // Both bevels' ends line up across the layout.
        const Vector2 bottom = placed(editor_.holeMatrix(), 0.0);
        const Vector2 top = placed(editor_.holeMatrix(), InputProfile2::kBevelTop);
        // The direction found for the perimeter bevel serves here too. If it is upright and the
        // hole's ends are at (80, 0) and (80, 100), two level lines result, at y 0 and y 100.
        out.across.push_back({!upright, upright ? bottom.y : bottom.x});
        out.across.push_back({!upright, upright ? top.y : top.x});
    }
}

bool LumiSceneViewProfile::deleteSelectedPoints(const Vector2* at, bool keepJoined) {
    const bool changed = LumiSceneViewVector::deleteSelectedPoints(at, keepJoined);
    // A delete that removed nothing commits nothing.
    if (changed) editor_.commitTempProfiles(false);
    return changed;
}

// Commits before it tells the host, so the host hears of the edit when the copies have already
// been committed.
void LumiSceneViewProfile::bevelChanged() {
    editor_.setTool(vectorTool(), vectorSubTool());
    editor_.commitTempProfiles(false);
    editor_.host().bevelEdited();
}

// --- mouse ---

bool LumiSceneViewProfile::onMouseDown(vlEvent& event) {
    vlWindow::onMouseDown(event);
    const BevelInsetPlacement::GripHit grip =
        BevelInsetPlacement::edgeGripHit(event.point, viewWidth(), viewHeight(), kFrameWidth);
    // A press on the frame starts a placement drag and does not reach the vector tools. Its start
    // point is in area coordinates, as are the points that onMouseMove sends later.
    if (grip.hit) {
        int w = 0;
        int h = 0;
        areaSize(&w, &h);
        placement_.beginDrag(grip, toArea(event.point), w, h);
        return true;
    }
    // The shelf's choice made in another view reaches this one at its next press.
    if (VectorToolShelf* shelf = toolShelf(); shelf != nullptr && returnSubTool() == -1)
        setVectorTool(shelf->tool(), shelf->subTool());
    editor_.setTool(vectorTool(), vectorSubTool());
    // Taken before beginPress, which can replace the copies; the comparison afterwards shows
    // whether it did.
    const CopiesState before = copiesState(editor_);
    const bool goOn = editor_.beginPress(viewPointToWorld(event.point));
    if (!(copiesState(editor_) == before)) {
        // A locked bevel was copied, or its edits thrown away: the copies are new.
        showCopies();
        rebuildSelectionLists();
    }
    // The editor has used up the press, so the vector tools must not see it; the view is only
    // redrawn.
    if (!goOn) {
        invalidate();
        return true;
    }
    return LumiSceneViewVector::onMouseDown(event);
}

bool LumiSceneViewProfile::onMouseMove(vlEvent& event) {
    if (placement_.dragging()) {
        int w = 0;
        int h = 0;
        areaSize(&w, &h);
        placement_.dragTo(toArea(event.point), w, h);
        plat::setCurrentCursor(placement_.cornerDrag() ? BevelInsetPlacement::kCornerCursor
                                                       : BevelInsetPlacement::kEdgeCursor);
        layoutInParent();
        // Framing follows the layout because it has to fit the outlines into the new size.
        frameBevels(false, nullptr);
        return LumiSceneViewVector::onMouseMove(event);
    }
    // The hover cursor is worked out only with the button up, so the cursor does not change in the
    // middle of a tool's drag.
    if (!buttonDown()) {
        const int cursor =
            BevelInsetPlacement::hoverCursor(event.point, viewWidth(), viewHeight(), kFrameWidth);
        if (cursor == BevelInsetPlacement::kLeaveView) {
            onMouseLeave(event.point);
            return true;
        }
        if (cursor != BevelInsetPlacement::kToolCursor) {
            plat::setCurrentCursor(cursor);
        } else if (VectorToolShelf* shelf = toolShelf()) {
            shelf->setCursor(shelf->tool(), shelf->subTool());
        }
    }
    return LumiSceneViewVector::onMouseMove(event);
}

bool LumiSceneViewProfile::onMouseUp(vlEvent& event) {
    // Ends a grip drag without the base view's release, as its press was not passed there either.
    // The shelf's cursor replaces the grip cursor that the drag had set.
    if (placement_.dragging()) {
        if (VectorToolShelf* shelf = toolShelf()) shelf->setCursor(shelf->tool(), shelf->subTool());
        placement_.endDrag();
        return true;
    }
    editor_.setTool(vectorTool(), vectorSubTool());
    editor_.beforeToolRelease();
    // Read before the base view handles the release, so a tool change made there cannot affect the
    // choice below.
    const bool pencil = vectorTool() == tool_numbers::kPencil;
    LumiSceneViewVector::onMouseUp(event);
    if (pencil) {
        editor_.afterToolRelease();
        drawEditing(false);
    }
    return true;
}

// --- keys ---

bool LumiSceneViewProfile::onKeyDown(vlEvent& event) {
    // A typed key of 1000 or more is still a character: key 1200 with typed set gives false here.
    // Delete therefore counts only when it is not typed, while Backspace is accepted either way.
    const bool navigation = !event.typed && event.key >= 1000;
    if ((navigation && event.key == kKeyDelete) || event.key == kBackspace) {
        // The base version is called because bevelChanged commits next; this class's override
        // would commit as well.
        LumiSceneViewVector::deleteSelectedPoints(nullptr, true);
        bevelChanged();
        drawEditing(false);
        return true;
    }
    if (!navigation && event.key == kBackquote) {
        toggleMaximized(true);
        return true;
    }
    if (LumiSceneViewVector::onKeyDown(event)) {
        editor_.setTool(vectorTool(), vectorSubTool());
        // A key the base view handled may have changed the outlines, so the copies are committed
        // after it.
        editor_.commitTempProfiles(false);
    }
    // Keys count as handled even when the base view had no use for them.
    return true;
}

// --- Edit menu ---

bool LumiSceneViewProfile::copy() {
    copyShapesToScrap();
    return true;
}

bool LumiSceneViewProfile::cut() {
    // Copying comes first, since the deletion takes away the very points to be copied.
    copy();
    deleteSelection(false);
    bevelChanged();
    drawEditing(false);
    return true;
}

bool LumiSceneViewProfile::paste(int32_t offset, int32_t) {
    editor_.setTool(vectorTool(), vectorSubTool());
    // When the editor pastes nothing, the view is left as it was. Any offset other than 0 counts
    // as true, and the second argument is ignored.
    if (!editor_.paste(offset != 0)) return false;
    rebuildSelectionLists();
    frameBevels(false, nullptr);
    invalidate();
    return true;
}

// Goes through copy and paste, so it also writes to the scrap; the 1 asks paste for an offset.
bool LumiSceneViewProfile::duplicate() {
    copy();
    return paste(1, 0);
}

// --- materials ---

ProfileCurveEditor* LumiSceneViewProfile::splitEditor() const {
    // Null without a manipulator, or when its curve editor is of another kind, so callers have to
    // check.
    return manipulator() != nullptr
               ? dynamic_cast<ProfileCurveEditor*>(manipulator()->curveEditor())
               : nullptr;
}

bool LumiSceneViewProfile::dragEnter(vlDragCtl* drag, vlEvent& event) {
    if (drag == nullptr) return false;
    const bool editable = takesMaterials();
    const int x = event.point.x();
    const int y = event.point.y();
    if (drag->dragType() == kMaterialSwatchDrag) {
        // The service is asked only when the selection can take a material, because asking may
        // copy a swatch from a bin into the scene.
        dragMaterial_ = editable ? materialDockService().draggedMaterial(*drag) : nullptr;
        const std::string name = dragMaterial_ != nullptr ? dragMaterial_->name() : "";
        return materialDrag_->enterSwatch(editable, name, x, y);
    }
    if (drag->dragType() == kMaterialDockDrag)
        return materialDrag_->enterDock(editable, drag->commandId(), x, y);
    return false;
}

bool LumiSceneViewProfile::dragOver(vlDragCtl*, vlEvent& event, bool* showOutline) {
    if (!materialDrag_->over(event.point.x(), event.point.y())) return false;
    if (showOutline != nullptr) *showOutline = false;
    return true;
}

bool LumiSceneViewProfile::dragLeave(vlDragCtl*, vlEvent&) {
    materialDrag_->leave();
    if (ProjectPanel* docks = projectPanel(kMaterialDocksPanel)) docks->run(PanelStep::refresh, 0);
    // Cleared after leave, because the dock adapter reads this variable while leave is running.
    dragMaterial_ = nullptr;
    return true;
}

bool LumiSceneViewProfile::drop(vlDragCtl*, vlEvent& event) {
    const bool handled = materialDrag_->drop(event.point.x(), event.point.y());
    // Forgotten whether or not the drop was handled, so the next drag starts without a material.
    dragMaterial_ = nullptr;
    return handled;
}
