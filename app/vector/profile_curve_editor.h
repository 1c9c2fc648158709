#pragma once

#include <cstdint>
#include <memory>

#include "app/views/int_quad.h"
#include "app/views/view_curve_editor.h"
#include "core/dyn_array.h"
#include "core/vector2.h"
#include "objects/profile_property.h"

class Camera;
class CompositeCurve2;
class ObjectXStyle;
class Profile;
struct BevelEditState;

// The fractions along one profile shape (oriented upward) at which its curve points lie.
struct ShapePointFractions {
    int32_t shape = -1;
    DynArray<double> fractions{0, 8};
};

// The windowless mouse logic behind edge splits: shows a style's perimeter profile mirrored left
// of X = -33 and its hole profile as is, and turns presses, drags and releases (view pixels) into
// new, moved and deleted splits and into material assignments of intervals and faces. It draws
// nothing; the profile drawing reads its state (see fillBevelEditState).
class ProfileCurveEditor : public ViewCurveEditor {
  public:
    // Pick states.
    static constexpr int kPickNone = 0;
    static constexpr int kPickEdge = 1;
    static constexpr int kPickSplit = 2;
    // Flag bits.
    static constexpr int kSnapToPoints = 1;
    static constexpr int kSplitsVisible = 2;
    static constexpr int kEdgeHovered = 4;
    static constexpr int kLabelHovered = 8;
    static constexpr int kReservedHover = 16;
    // Sides.
    static constexpr int kPerimeterSide = 0;
    static constexpr int kHoleSide = 1;
    static constexpr int kNoSide = 2;
    // Label kinds.
    static constexpr int kNoLabel = 0;
    static constexpr int kFrontLabel = 1;
    static constexpr int kBackLabel = 2;
    static constexpr int kIntervalLabel = 3;
    // Material to assign when none.
    static constexpr int kNoMaterial = -2;

    // Pixels: how far from the edge a press still hovers it, and how close to a split, a curve
    // point or a label's hit centre it must come.
    static constexpr double kEdgeReach = 30.0;
    static constexpr double kPickReach = 5.0;
    // Where the perimeter profile is mirrored: X = -kMirrorOffset - x.
    static constexpr double kMirrorOffset = 33.0;
    static constexpr double kFlattenTolerance = 0.2;
    static constexpr double kHardShadingAngle = 30.0;

    ProfileCurveEditor(Camera* camera, const IntQuad& viewport);
    ~ProfileCurveEditor() override;
    ProfileCurveEditor(const ProfileCurveEditor&) = delete;
    ProfileCurveEditor& operator=(const ProfileCurveEditor&) = delete;

    // The maker startup registers with setViewCurveEditorMaker.
    static std::unique_ptr<ViewCurveEditor> make(Camera* camera, const IntQuad& viewport);

    void setViewport(Camera* camera, const IntQuad& viewport) override;
    // 1 to 3 become the mode; every value resets the pick state. -1.
    void setMode(int mode) override;
    int mode() const { return mode_; }

    // Takes the style (none clears it); with fit the camera frames both profiles. The same style
    // again changes nothing, so the camera stays where the user put it.
    void setObject(ObjectXStyle* style, bool fit);
    // Frames both profiles in the camera; nothing without camera, style or profiles.
    void fitView();

    bool mouseDown(double x, double y, int keys);
    bool mouseDrag(double x, double y);
    bool mouseUp();

    // The part the pointer is over (index, part flag, highlighted interval); -1, 0, -1 for none.
    void hoveredPart(int& index, int& part, int& highlight) const;
    void setMaterialIndex(int i);
    int partCount() const;
    void clearHover() { flags_ &= ~(kEdgeHovered | kLabelHovered | kReservedHover); }

    Camera* camera() const { return camera_; }
    ObjectXStyle* style() const { return style_; }
    ProfileProperty::Entry* propertyAt(bool perimeter, int shape) const;

    // Material slots through the style; nothing (an empty name) without one.
    void setPartMaterial(int slot, const char* name);
    const char* partMaterialName(int slot) const;
    void resetPartMaterial(int slot);

    // What the profile drawing reads each frame.
    void fillBevelEditState(BevelEditState& state) const;
    // The drawing writes the label rows back (0 and 100, or a lathe's bevel ends widened by 25).
    void setLabelRows(double front, double back) {
        frontRow_ = front;
        backRow_ = back;
    }

    int flags() const { return flags_; }
    void setFlags(int flags) { flags_ = flags; }
    void setFlagBits(int bits, bool on) { flags_ = on ? (flags_ | bits) : (flags_ & ~bits); }
    int pickState() const { return pickState_; }
    int side() const { return side_; }
    int lastShape() const { return lastShape_; }
    int hoverShape() const { return hoverShape_; }
    double hoverFraction() const { return hoverFraction_; }
    Vector2 hoverPoint() const { return hoverPoint_; }
    double currentSplitFraction() const { return currentSplitFraction_; }
    int splitIndex() const { return splitIndex_; }
    int materialToAssign() const { return materialToAssign_; }
    int labelKind() const { return labelKind_; }
    double unitsPerPixel() const { return unitsPerPixel_; }
    const IntQuad& viewport() const { return viewport_; }
    const DynArray<ShapePointFractions>& shapeList(bool perimeter) const {
        return perimeter ? perimShapes_ : holeShapes_;
    }
    // View pixels to profile coordinates (sets the units per pixel).
    Vector2 toProfile(double x, double y);

  private:
    Profile* sideProfile(int side) const;
    // The nearest point of the side's flattened profile (contours of `shape` only when it is 0
    // or more) to p, in the side's own coordinates; false when there is none.
    bool nearestOnSide(int side, int shape, const Vector2& p, Vector2& nearest, double& distance,
                       int& foundShape, int& contour) const;
    void pickEdge(const Vector2& p);
    void pickLabel(const Vector2& p);
    bool upwardShape(int side, int shape, CompositeCurve2& out) const;
    void resetTransients(ProfileProperty::Entry* entry) const;
    // One undo level of the styles the selection uses, once per gesture; the hovered entry is
    // looked up afresh after recording, so that edits go to the live style's entry.
    ProfileProperty::Entry* snapshotOnce(int kind);
    void takeSnapshot(int kind);
    void undoGesture();
    void commitSplitRelease(ProfileProperty::Entry* entry);

    Camera* camera_ = nullptr;
    ObjectXStyle* style_ = nullptr;
    double tolerance_ = kFlattenTolerance;
    IntQuad viewport_;
    double width_ = 1.0;
    double height_ = 1.0;
    double frontRow_ = 0.0;
    double backRow_ = 100.0;
    Vector2 press_;
    bool moved_ = false;
    int keys_ = 0;
    bool snapshotTaken_ = false;
    double unitsPerPixel_ = 1.0;
    double startSplitFraction_ = -1.0;
    int mode_ = 0;
    int pickState_ = kPickNone;
    int flags_ = kSnapToPoints | kSplitsVisible;
    int lastShape_ = -1;
    int side_ = kNoSide;
    Vector2 hoverPoint_;
    double hoverFraction_ = -1.0;
    int hoverShape_ = -1;
    double currentSplitFraction_ = -1.0;
    int splitIndex_ = -1;
    DynArray<ShapePointFractions> perimShapes_{0, 4};
    DynArray<ShapePointFractions> holeShapes_{0, 4};
    int materialToAssign_ = 0;
    int labelKind_ = kNoLabel;
};
