#pragma once

#include <cstdint>
#include <memory>

#include "app/vector/bevel_inset_placement.h"
#include "app/vector/bevel_material_drag.h"
#include "app/vector/bevel_profile_editor.h"
#include "app/vector/lumi_scene_view_vector.h"
#include "core/dyn_array.h"
#include "core/name_handle.h"
#include "core/vector3.h"

// The bevel editor's window: a small drawing view placed as an inset inside the vector drawing
// view, looking at the bevel cross-sections of the selected extruded object through its own
// camera. The drawing tools edit the editor's laid-out copies of the bevels; every release, key
// and redraw of the editing marks writes the copies back (BevelProfileEditor). The inset is moved
// by its border, resized by a corner and maximised to the whole drawing area with the backquote
// key.
class MaterialX;
class ProfileCurveEditor;

class LumiSceneViewProfile : public LumiSceneViewVector {
  public:
    static constexpr int32_t kCommandId = 3;
    static constexpr char kCameraName[] = "|VectorEdgeCam";
    // Width of the grey border and of the grip band along the inset's edge, in pixels.
    static constexpr int kFrameWidth = 5;

    LumiSceneViewProfile(const vlRect& bounds, vlWindow* parent);
    ~LumiSceneViewProfile() override;
    LumiSceneViewProfile(const LumiSceneViewProfile&) = delete;
    LumiSceneViewProfile& operator=(const LumiSceneViewProfile&) = delete;

    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    // From a press on the grip band until its release.
    bool draggedByBorder() const override { return placement_.dragging(); }
    bool onKeyDown(vlEvent& event) override;
    // Materials dragged from a swatch bin (through a free dock of the Material Docks panel) or
    // from a dock go onto the edge split or face under the pointer.
    bool dragEnter(vlDragCtl* drag, vlEvent& event) override;
    bool dragLeave(vlDragCtl* drag, vlEvent& event) override;
    bool dragOver(vlDragCtl* drag, vlEvent& event, bool* showOutline) override;
    bool drop(vlDragCtl* drag, vlEvent& event) override;
    const BevelMaterialDrag& materialDrag() const { return *materialDrag_; }
    // The profile curve editor of the view's manipulator; none without one.
    ProfileCurveEditor* splitEditor() const;
    // The Edit menu works on the shapes of the bevel copies.
    bool hasSelection() override { return selectedProfiles().count() > 0; }
    bool copy() override;
    bool cut() override;
    bool paste(int32_t offset, int32_t unused) override;
    bool duplicate() override;

    // The members the view follows; the copies are made again for the new selection and framed.
    void setViewMembers(const DynArray<NameHandle>& members);
    // Upright (set) or lying layout of the copies; a change makes them again.
    void setProfileFlag(bool upright);
    // With now the copies are written back first; then they follow a change of edited object.
    void drawEditing(bool now) override;
    // The press's first change: the bevels are written back and snapshotted once.
    void checkpointBeforeEdit() override;
    bool deleteSelectedPoints(const Vector2* at, bool keepJoined) override;
    // The end points (0, 0) and (0, 100) of each shown bevel where its layout puts them, the
    // lines through them and, with the hole bevel shown, the lines across both at 0 and 100.
    void anchorSnapTargets(AnchorSnapTargets& out) const override;
    // Before the scene is replaced: the copies go and nothing of the scene is held.
    void dropCopies();
    // Makes the copies again from the current selection and shows them.
    void buildTempProfiles(bool force);
    // The copies made again by force, unwritten edits dropped; a separately editable hole copy
    // is left without selection.
    void reloadTempProfiles();

    // Fits the camera to the bevels and the given points.
    void frameBevels(bool selectedOnly, const DynArray<Vector3>* points);
    // The whole drawing area and back; with relayout the inset takes its new place at once.
    void toggleMaximized(bool relayout);
    // The placement fractions the Object Drawing panel stores (the saved ones while maximised).
    double placementLeft() const { return placement_.left(); }
    double placementRight() const { return placement_.right(); }
    double placementTop() const { return placement_.top(); }
    double placementBottom() const { return placement_.bottom(); }
    // Sets the placement and lays the inset out in its parent.
    void setPlacement(double left, double right, double top, double bottom);
    const BevelInsetPlacement& placement() const { return placement_; }
    // The inset's bounds for the placement in its parent's area.
    void layoutInParent();

    BevelProfileEditor& editor() { return editor_; }
    bool showsBevelCopies() const { return editor_.showsBevelCopies(); }
    bool showsNoBevelCopies() const { return editor_.showsNoBevelCopies(); }

  private:
    // The drawing area's size in pixels: the parent's client area, else the view's own.
    void areaSize(int* width, int* height) const;
    // A point of the view's client area in the area's pixels.
    vlPoint toArea(const vlPoint& client) const;
    void showCopies();
    void bevelChanged();

    BevelProfileEditor editor_;
    BevelInsetPlacement placement_;
    // The material a swatch drag carries while it is over the view.
    MaterialX* dragMaterial_ = nullptr;
    std::unique_ptr<BevelMaterialDrag::Docks> docks_;
    std::unique_ptr<BevelMaterialDrag::SplitEditor> splits_;
    std::unique_ptr<BevelMaterialDrag> materialDrag_;
};
