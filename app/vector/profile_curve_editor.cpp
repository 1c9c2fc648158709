/*
 * Edits the material splits along the perimeter and hole profiles of an ObjectXStyle with the
 * mouse. A press or drag converts the pixel to drawing units, then picks an edge or split (mode 1)
 * or a material label (mode 2), leaving the result in shared members such as side_, hoverShape_
 * and hoverFraction_. The drag and the release read those members to move, add or merge splits or
 * assign materials, with an undo snapshot requested before the first change. fillBevelEditState
 * and hoveredPart report the same state outward.
 */
#include "app/vector/profile_curve_editor.h"

#include <cmath>

#include "core/box3.h"
#include "core/vector3.h"
#include "geometry/composite_curve2.h"
#include "geometry/input_profile2.h"
#include "geometry/knot_fractions.h"
#include "geometry/profile_geometry.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "render/gl/bevel_view.h"
#include "scene/camera.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"

namespace profile_curve_editor_detail {

// The perimeter side is shown mirrored; the mapping is its own inverse.
Vector2 mirrored(const Vector2& p) {
    return Vector2{-ProfileCurveEditor::kMirrorOffset - p.x, p.y};
}

// Brings a drawn point into the side's own coordinates. Mirroring keeps distances, so a reach
// measured there equals the one in the drawing.
Vector2 toSide(int side, const Vector2& p) {
    return side == ProfileCurveEditor::kPerimeterSide ? mirrored(p) : p;
}

double distanceOf(const Vector2& a, const Vector2& b) {
    return (a - b).length();
}

int32_t materialOf(const ProfileProperty::Entry& entry, int i) {
    return i >= 0 && i < entry.intervals.count() ? entry.intervals[i].material : 0;
}

}  // namespace profile_curve_editor_detail

using namespace profile_curve_editor_detail;

ProfileCurveEditor::ProfileCurveEditor(Camera* camera, const IntQuad& viewport) {
    setViewport(camera, viewport);
}

ProfileCurveEditor::~ProfileCurveEditor() = default;

std::unique_ptr<ViewCurveEditor> ProfileCurveEditor::make(Camera* camera, const IntQuad& viewport) {
    return std::make_unique<ProfileCurveEditor>(camera, viewport);
}

void ProfileCurveEditor::setViewport(Camera* camera, const IntQuad& viewport) {
    camera_ = camera;
    viewport_ = viewport;
    // A view not laid out yet counts as one pixel, so that no conversion divides by zero.
    width_ = std::max(1.0, double(viewport.right) - double(viewport.left));
    height_ = std::max(1.0, double(viewport.bottom) - double(viewport.top));
    lastShape_ = -1;
}

// A mode outside 1 to 3 keeps the current one, but the pick is dropped in every case, so no side,
// shape or split found in one mode is carried into the next.
void ProfileCurveEditor::setMode(int mode) {
    if (mode >= 1 && mode <= 3) mode_ = mode;
    hoverFraction_ = -1.0;
    currentSplitFraction_ = -1.0;
    hoverShape_ = -1;
    splitIndex_ = -1;
    lastShape_ = -1;
    pickState_ = kPickNone;
    side_ = kNoSide;
}

// Setting the same style again does nothing, so the snap fractions are gathered only when the
// style changes. A missing perimeter profile ends the gathering for both sides, while a missing
// outline skips only its own side.
void ProfileCurveEditor::setObject(ObjectXStyle* style, bool fit) {
    if (style == style_) return;
    style_ = style;
    perimShapes_.setCount(0);
    holeShapes_.setCount(0);
    if (style == nullptr) return;
    if (camera_ != nullptr && fit) fitView();
    for (int side : {kPerimeterSide, kHoleSide}) {
        Profile* profile = sideProfile(side);
        if (side == kPerimeterSide && profile == nullptr) return;
        InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
        if (outline == nullptr) continue;
        DynArray<ShapePointFractions>& list = side == kPerimeterSide ? perimShapes_ : holeShapes_;
        for (int s = 0; s < outline->shapes.count(); ++s) {
            // A copy is turned upward, which leaves the outline alone. pickEdge orients its curve
            // the same way, so a fraction stored here names the same point there.
            CompositeCurve2 upward(outline->shapes[s]);
            upward.orientUpward();
            ShapePointFractions record;
            record.shape = s;
            knotFractions(upward, record.fractions);
            list.append(record);
        }
    }
}

void ProfileCurveEditor::fitView() {
    if (camera_ == nullptr || style_ == nullptr) return;
    Profile* perim = style_->perimProfile();
    Profile* hole = style_->holeProfile();
    if (perim == nullptr || hole == nullptr) return;
    ProfileBounds holeBox;
    ProfileBounds perimBox;
    hole->bounds(holeBox);
    perim->bounds(perimBox);
    double xMin = holeBox.minX;
    double xMax = holeBox.maxX;
    double yMin = holeBox.minY;
    double yMax = holeBox.maxY;
    // Mirroring swaps the ends: the perimeter's maxX gives its leftmost drawn x. A box with minX
    // above maxX is empty and must stay out of the union.
    if (perimBox.minX <= perimBox.maxX) {
        xMin = std::min(xMin, -kMirrorOffset - perimBox.maxX);
        xMax = std::max(xMax, -kMirrorOffset - perimBox.minX);
        yMin = std::min(yMin, perimBox.minY);
        yMax = std::max(yMax, perimBox.maxY);
    }
    if (xMin > xMax || yMin > yMax) return;
    const double margin = style_->isLathe() ? 30.0 : 15.0;
    yMin -= margin;
    yMax += margin;
    Box3 box;
    DynArray<Vector3> corners{0, 8};
    // Bits 0 and 1 of i choose x and y and bit 2 is not used, so each corner of the flat box
    // appears twice: i = 1 and i = 5 both give (xMax, yMin).
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner{(i & 1) != 0 ? xMax : xMin, (i & 2) != 0 ? yMax : yMin, 0.0};
        corners.append(corner);
        box.include(corner);
    }
    // The width follows from the larger of the box's proportions and the view's, so that both
    // profiles fit whichever way the view is longer.
    camera_->framePoints(box, corners, 0.2, false);
}

Vector2 ProfileCurveEditor::toProfile(double x, double y) {
    if (camera_ == nullptr) return Vector2{x, y};
    // The camera's orthographic window is what the profile drawing shows, so a press lands on
    // the point drawn under it whatever the view's proportions.
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    camera_->orthoBounds(left, right, bottom, top);
    const Vector3 t = camera_->target();
    unitsPerPixel_ = (top - bottom) / height_;
    return Vector2{t.x + left + (x / width_) * (right - left),
                   t.y + top - (y / height_) * (top - bottom)};
}

Profile* ProfileCurveEditor::sideProfile(int side) const {
    if (style_ == nullptr) return nullptr;
    if (side == kPerimeterSide) return style_->perimProfile();
    if (side == kHoleSide) return style_->holeProfile();
    return nullptr;
}

ProfileProperty::Entry* ProfileCurveEditor::propertyAt(bool perimeter, int shape) const {
    if (style_ == nullptr || shape < 0) return nullptr;
    return perimeter ? style_->perimPropertyAt(shape) : style_->holePropertyAt(shape);
}

bool ProfileCurveEditor::upwardShape(int side, int shape, CompositeCurve2& out) const {
    Profile* profile = sideProfile(side);
    InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
    if (outline == nullptr || shape < 0 || shape >= outline->shapes.count()) return false;
    out = outline->shapes[shape];
    out.orientUpward();
    return true;
}

// Finds the closest point over the contours of one side, or of a single shape when shape is not
// negative. The point comes back in the side's own coordinates, not mirrored. The outputs are set
// only when the result is true, and of two equally near contours the earlier one wins.
bool ProfileCurveEditor::nearestOnSide(int side, int shape, const Vector2& p, Vector2& nearest,
                                       double& distance, int& foundShape, int& contour) const {
    Profile* profile = sideProfile(side);
    if (profile == nullptr) return false;
    // The profile's port keeps the flattened outline until the profile changes.
    ProfileGeometry* flat =
        profile->flattened(true, false, true, tolerance_, kHardShadingAngle, nullptr);
    if (flat == nullptr) return false;
    const Vector2 q = toSide(side, p);
    bool found = false;
    for (int c = 0; c < flat->numContours(); ++c) {
        const ContourRecord* record = flat->contour(c);
        if (record == nullptr) continue;
        // Contour records number shapes from 1, the outline from 0: shapeNumber 3 is shapes[2].
        const int s = record->shapeNumber - 1;
        if (shape >= 0 && s != shape) continue;
        Vector2 point;
        Vector2 normal;
        if (flat->closestPointOnContour(c, q, point, normal) != 0) continue;
        const double d = distanceOf(point, q);
        if (!found || d < distance) {
            found = true;
            distance = d;
            nearest = point;
            foundShape = s;
            contour = c;
        }
    }
    return found;
}

// Sets the hover members from the drawn point p. With no split held, the nearer side wins; with
// one held, only the side and shape it belongs to are searched, so the drag can't wander to
// another profile. When nothing is found, side_ becomes kNoSide.
void ProfileCurveEditor::pickEdge(const Vector2& p) {
    Vector2 nearest;
    double distance = 0.0;
    int shape = -1;
    int contour = -1;
    int side = kNoSide;
    if (pickState_ == kPickSplit) {
        if (side_ != kNoSide &&
            nearestOnSide(side_, hoverShape_, p, nearest, distance, shape, contour)) {
            side = side_;
        }
    } else {
        side_ = kNoSide;
        for (int s : {kPerimeterSide, kHoleSide}) {
            // The perimeter comes first in the loop, so leaving here still keeps its result; the
            // hole takes no part while the style tracks properties.
            if (s == kHoleSide && style_->trackProperties()) break;
            Vector2 n;
            double d = 0.0;
            int found = -1;
            int c = -1;
            if (nearestOnSide(s, -1, p, n, d, found, c) && (side == kNoSide || d < distance)) {
                side = s;
                nearest = n;
                distance = d;
                shape = found;
                contour = c;
            }
        }
    }
    if (side == kNoSide) {
        flags_ &= ~kEdgeHovered;
        side_ = kNoSide;
        return;
    }
    side_ = side;
    flags_ |= kEdgeHovered;
    const double u = unitsPerPixel_;
    // Beyond the reach, a fraction of -1 marks the pointer as off the profile, which the drag and
    // release read as removing a held split. A held split keeps hoverShape_, so coming back within
    // reach resumes the move; a fresh press becomes an edge pick without a shape.
    if (distance > kEdgeReach * u) {
        hoverFraction_ = -1.0;
        hoverPoint_ = p;
        if (pickState_ == kPickNone) {
            pickState_ = kPickEdge;
            hoverShape_ = -1;
            currentSplitFraction_ = -1.0;
        }
        return;
    }
    CompositeCurve2 upward;
    if (!upwardShape(side, shape, upward)) return;
    Profile* profile = sideProfile(side);
    ProfileGeometry* flat =
        profile->flattened(true, false, true, tolerance_, kHardShadingAngle, nullptr);
    double nearestFraction = 0.0;
    flat->fractionAtClosestPoint(contour, nearest, nearestFraction);
    const ProfileProperty::Entry* entry = propertyAt(side == kPerimeterSide, shape);
    Vector2 hover = nearest;
    if (pickState_ == kPickNone) {
        // Split k lies between intervals k - 1 and k, so interval 0 has none before it and the
        // search begins at 1. The split's point is first projected onto the flattened contour,
        // because nearest lies there too and the two have to be compared on the same line. The
        // first split within reach is taken.
        for (int k = 1; entry != nullptr && k < entry->intervals.count(); ++k) {
            const double start = entry->intervals[k].start;
            Vector2 normal;
            const Vector2 atSplit = upward.pointAtFraction(false, start, &normal);
            Vector2 onContour;
            Vector2 contourNormal;
            if (flat->closestPointOnContour(contour, atSplit, onContour, contourNormal) != 0)
                continue;
            if (distanceOf(onContour, nearest) <= kPickReach * u) {
                pickState_ = kPickSplit;
                startSplitFraction_ = start;
                currentSplitFraction_ = start;
                splitIndex_ = k;
                hoverFraction_ = nearestFraction;
                flags_ &= ~kEdgeHovered;
                hoverShape_ = shape;
                hoverPoint_ = hover;
                return;
            }
        }
        currentSplitFraction_ = -1.0;
        pickState_ = kPickEdge;
    }
    bool snapped = false;
    // Snapping takes the first stored fraction within reach, in list order, not the closest one.
    // The outer break is enough because setObject appends one record per shape.
    if ((flags_ & kSnapToPoints) != 0) {
        const DynArray<ShapePointFractions>& list = shapeList(side == kPerimeterSide);
        for (const ShapePointFractions& record : list) {
            if (record.shape != shape) continue;
            for (double f : record.fractions) {
                Vector2 normal;
                if (distanceOf(upward.pointAtFraction(false, f, &normal), nearest) <=
                    kPickReach * u) {
                    hoverFraction_ = f;
                    snapped = true;
                    break;
                }
            }
            break;
        }
    }
    if (!snapped) {
        hoverFraction_ = nearestFraction;
        Vector2 normal;
        hover = upward.pointAtFraction(false, nearestFraction, &normal);
    }
    hoverShape_ = shape;
    hoverPoint_ = hover;
}

// Looks for an interval label first, and for the front and back labels only if none was hit. The
// interval loops run on after a hit, so where labels overlap the last one tested wins.
void ProfileCurveEditor::pickLabel(const Vector2& p) {
    const double u = unitsPerPixel_;
    splitIndex_ = -1;
    hoverShape_ = -1;
    labelKind_ = kNoLabel;
    side_ = kNoSide;
    hoverPoint_ = Vector2{p.x - 6.5 * u, p.y - 6.5 * u};
    for (int side : {kPerimeterSide, kHoleSide}) {
        if (side == kHoleSide && style_->trackProperties()) break;
        Profile* profile = sideProfile(side);
        InputProfile2* outline = profile != nullptr ? profile->outline() : nullptr;
        if (outline == nullptr) continue;
        const Vector2 q = toSide(side, p);
        for (int s = 0; s < outline->shapes.count(); ++s) {
            const ProfileProperty::Entry* entry = propertyAt(side == kPerimeterSide, s);
            if (entry == nullptr) continue;
            CompositeCurve2 upward(outline->shapes[s]);
            upward.orientUpward();
            for (int i = 0; i < entry->intervals.count(); ++i) {
                const MaterialInterval& m = entry->intervals[i];
                Vector2 n;
                // The label belongs to the middle of its interval: one from 0.2 to 0.6 is placed
                // at 0.4. The anchor stands 9.5 pixels off the curve against the normal and the
                // centre of the hit circle 8 pixels lower, so at 0.1 units per pixel the shifts
                // are 0.95 and 0.8.
                const Vector2 at = upward.pointAtFraction(false, (m.start + m.end) * 0.5, &n);
                const Vector2 anchor = at - n * (9.5 * u);
                const Vector2 centre{anchor.x, anchor.y - 8.0 * u};
                if (distanceOf(q, centre) <= kPickReach * u) {
                    hoverPoint_ = anchor;
                    hoverShape_ = s;
                    splitIndex_ = i;
                    labelKind_ = kIntervalLabel;
                    side_ = side;
                }
            }
        }
    }
    if (labelKind_ != kNoLabel) return;
    const double column = style_->isLathe() ? -32.5 : -16.5;
    const Vector2 front{column, frontRow_ - 9.5 * u};
    const Vector2 back{column, backRow_ + 9.5 * u};
    for (int kind : {kFrontLabel, kBackLabel}) {
        const Vector2& anchor = kind == kFrontLabel ? front : back;
        const Vector2 centre{anchor.x, anchor.y - 8.0 * u};
        if (distanceOf(p, centre) < kPickReach * u) {
            labelKind_ = kind;
            // mouseUp handles a drop only when hoverShape_ is not negative. The face labels belong
            // to no shape, so 0 lets them pass that test.
            hoverShape_ = 0;
            hoverPoint_ = Vector2{anchor.x - 6.5 * u, anchor.y - 6.5 * u};
            return;
        }
    }
}

// Clears the old pick and the snapshot flag before picking, so that the first change of this
// gesture takes its own snapshot. Mode 1 also forgets the material to assign; mode 2 keeps it,
// since that is what the release drops on a label.
bool ProfileCurveEditor::mouseDown(double x, double y, int keys) {
    press_ = Vector2{x, y};
    lastShape_ = -1;
    moved_ = false;
    snapshotTaken_ = false;
    keys_ = keys;
    if (style_ == nullptr) return false;
    const Vector2 p = toProfile(x, y);
    pickState_ = kPickNone;
    hoverFraction_ = -1.0;
    hoverShape_ = -1;
    currentSplitFraction_ = -1.0;
    splitIndex_ = -1;
    side_ = kNoSide;
    if (mode_ == 1) {
        materialToAssign_ = kNoMaterial;
        pickEdge(p);
    } else if (mode_ == 2) {
        flags_ |= kLabelHovered;
        pickLabel(p);
    }
    return false;
}

// In mode 2 the drag only moves the drop target and nothing changes until the release. In mode 1
// it picks again and, with a split held, tells three cases apart: off the profile, past a
// neighbouring split, or between the neighbours, where the split moves at once.
bool ProfileCurveEditor::mouseDrag(double x, double y) {
    if (style_ == nullptr) return false;
    const Vector2 p = toProfile(x, y);
    if (mode_ == 2) pickLabel(p);
    if (mode_ != 1) {
        moved_ = true;
        return false;
    }
    pickEdge(p);
    if (pickState_ == kPickSplit && side_ == kNoSide) return false;
    ProfileProperty::Entry* entry =
        pickState_ == kPickSplit ? propertyAt(side_ == kPerimeterSide, hoverShape_) : nullptr;
    const int k = splitIndex_;
    if (entry != nullptr && k >= 1 && k < entry->intervals.count()) {
        DynArray<MaterialInterval>& intervals = entry->intervals;
        // Each event starts with no highlight and no chosen material, so a pointer that returns
        // between the neighbours cancels a pending merge or jump.
        resetTransients(entry);
        materialToAssign_ = kNoMaterial;
        bool changed = true;
        // With a split grabbed at 0.4 and last seen at 0.3, the material of interval k - 1 is
        // chosen; last seen at 0.5, that of interval k.
        if (hoverFraction_ < 0.0) {
            // Off the profile: the split goes at the release; the merged interval keeps the
            // material of the side the split was last seen on.
            materialToAssign_ = currentSplitFraction_ <= startSplitFraction_
                                    ? materialOf(*entry, k - 1)
                                    : materialOf(*entry, k);
            entry->cached[0] = ProfileProperty::boundaryAt(intervals, currentSplitFraction_);
            flags_ |= kEdgeHovered;
        } else if (hoverFraction_ <= intervals[k - 1].start || hoverFraction_ >= intervals[k].end) {
            // Past a neighbouring split: the split jumps there at the release.
            materialToAssign_ = hoverFraction_ <= startSplitFraction_ ? materialOf(*entry, k - 1)
                                                                      : materialOf(*entry, k);
            flags_ |= kEdgeHovered;
        } else {
            // The split is looked up by its present fraction, so currentSplitFraction_ has to
            // follow every move, as it does below.
            const int i = ProfileProperty::boundaryAt(intervals, currentSplitFraction_);
            if (i < 0) {
                changed = false;
            } else {
                // The snapshot comes before the edit, and from here on the entry it returns is
                // used instead of the one found earlier.
                entry = snapshotOnce(1);
                if (entry == nullptr) return true;
                double t = hoverFraction_;
                if (ProfileProperty::canPlaceBoundary(entry->intervals, i, t)) {
                    ProfileProperty::moveBoundary(entry->intervals, i, t, -1);
                } else {
                    hoverFraction_ = t;
                }
                flags_ &= ~kEdgeHovered;
                currentSplitFraction_ = hoverFraction_;
            }
        }
        if (changed) {
            ObjectXStyle::bumpChangeCount(style_->splitChangeCount);
            lastShape_ = entry->shape;
        }
    }
    moved_ = true;
    return true;
}

// Finishes a mode 1 gesture from the last pick. Off the profile a held split is removed; on it, an
// edge pick adds a split and a held split with a chosen material jumps. Otherwise any move was
// already made during the drag, and only lastShape_ is left to set.
void ProfileCurveEditor::commitSplitRelease(ProfileProperty::Entry* entry) {
    const DynArray<MaterialInterval>& intervals = entry->intervals;
    if (hoverFraction_ < 0.0) {
        if (pickState_ != kPickSplit) return;
        const int i = ProfileProperty::boundaryAt(intervals, currentSplitFraction_);
        if (i < 0) return;
        // The merged interval always gets a material: the one chosen while dragging off.
        const int material =
            materialToAssign_ >= 0 ? materialToAssign_ : materialOf(*entry, splitIndex_ - 1);
        entry = snapshotOnce(1);
        if (entry == nullptr) return;
        // Boundary i lies between intervals i and i + 1, so split 1 is boundary 0. Both neighbours
        // get the material before the merge, which makes the result the same whichever of them
        // survives.
        entry->intervals[i + 1].material = material;
        entry->intervals[i].material = material;
        ProfileProperty::mergeAtIndex(entry->intervals, i, -1);
        ObjectXStyle::bumpChangeCount(style_->splitChangeCount);
        lastShape_ = entry->shape;
        return;
    }
    if (pickState_ == kPickEdge) {
        double t = hoverFraction_;
        if (ProfileProperty::canPlaceBoundary(intervals, -1, t)) {
            entry = snapshotOnce(1);
            if (entry == nullptr) return;
            ProfileProperty::splitAt(entry->intervals, t);
            ObjectXStyle::bumpChangeCount(style_->splitChangeCount);
            lastShape_ = entry->shape;
        } else {
            undoGesture();
        }
        return;
    }
    if (pickState_ != kPickSplit) return;
    // The drag chooses a material when the pointer is past a neighbouring split, and leaves
    // kNoMaterial while it is between them. Only the first case still has a move to make here.
    if (materialToAssign_ != kNoMaterial) {
        const int i = ProfileProperty::boundaryAt(intervals, currentSplitFraction_);
        double t = hoverFraction_;
        if (i >= 0 && ProfileProperty::canPlaceBoundary(intervals, i, t)) {
            entry = snapshotOnce(1);
            if (entry == nullptr) return;
            ProfileProperty::moveBoundary(entry->intervals, i, t, materialToAssign_);
            ObjectXStyle::bumpChangeCount(style_->splitChangeCount);
            lastShape_ = entry->shape;
        } else {
            // A refused jump also takes back the moves made earlier in the drag, if a snapshot was
            // taken.
            undoGesture();
        }
        return;
    }
    if (snapshotTaken_) lastShape_ = entry->shape;
}

// Works from the last pick, as a release brings no position of its own. In mode 2 the chosen
// material goes to the picked interval or face, provided its index is below partCount(); in mode 1
// commitSplitRelease decides.
bool ProfileCurveEditor::mouseUp() {
    lastShape_ = -1;
    if (style_ == nullptr) return false;
    ProfileProperty::Entry* entry =
        side_ != kNoSide ? propertyAt(side_ == kPerimeterSide, hoverShape_) : nullptr;
    if ((mode_ == 1 || mode_ == 2) && entry != nullptr) resetTransients(entry);
    const bool validMaterial = materialToAssign_ >= 0 && materialToAssign_ < partCount();
    if (mode_ == 2 && hoverShape_ >= 0) {
        if (labelKind_ == kIntervalLabel && entry != nullptr && splitIndex_ >= 0 &&
            splitIndex_ < entry->intervals.count() && validMaterial) {
            entry = snapshotOnce(0);
            if (entry == nullptr) return true;
            entry->intervals[splitIndex_].material = materialToAssign_;
            ObjectXStyle::bumpChangeCount(style_->splitChangeCount);
            lastShape_ = entry->shape;
        } else if ((labelKind_ == kFrontLabel || labelKind_ == kBackLabel) && validMaterial) {
            snapshotOnce(0);
            if (labelKind_ == kFrontLabel)
                style_->setFrontMtlIdx(materialToAssign_);
            else
                style_->setBackMtlIdx(materialToAssign_);
            ObjectXStyle::bumpChangeCount(style_->faceChangeCount);
        }
        flags_ &= ~kLabelHovered;
    } else if (mode_ == 1 && entry != nullptr) {
        commitSplitRelease(entry);
    }
    flags_ &= ~(kEdgeHovered | kLabelHovered | kReservedHover);
    return true;
}

// In mode 1 index is the shape the gesture last changed, or -1 when there is none, and highlight
// is the boundary index that a drag off the profile left in cached[0]. In mode 2 a face label
// gives index 0 and its own part.
void ProfileCurveEditor::hoveredPart(int& index, int& part, int& highlight) const {
    index = -1;
    part = 0;
    highlight = -1;
    const uint16_t sidePart =
        side_ == kPerimeterSide ? ObjectXStyle::kPerimPart : ObjectXStyle::kHolePart;
    if (mode_ == 1 && lastShape_ >= 0) {
        index = lastShape_;
        part = sidePart;
        const ProfileProperty::Entry* entry = propertyAt(side_ == kPerimeterSide, hoverShape_);
        if (entry != nullptr) highlight = entry->cached[0];
    } else if (mode_ == 2) {
        if (labelKind_ == kIntervalLabel) {
            index = lastShape_;
            part = sidePart;
        } else if (labelKind_ == kFrontLabel || labelKind_ == kBackLabel) {
            index = 0;
            part = labelKind_ == kFrontLabel ? ObjectXStyle::kFrontPart : ObjectXStyle::kBackPart;
        }
    }
}

// With a style the count is at least 6, so even 2 stacks allow the indices 0 to 5. Without one it
// is 0, which makes setMaterialIndex refuse every index.
int ProfileCurveEditor::partCount() const {
    return style_ != nullptr ? std::max(6, style_->mainFrontStacks().count()) : 0;
}

void ProfileCurveEditor::setMaterialIndex(int i) {
    if (i >= 0 && i < partCount()) materialToAssign_ = i;
}

void ProfileCurveEditor::setPartMaterial(int slot, const char* name) {
    if (style_ == nullptr) return;
    style_->setPartMaterial(slot, name != nullptr ? name : "", true);
}

const char* ProfileCurveEditor::partMaterialName(int slot) const {
    // Asking never adds stacks: a slot the style has not filled yet has no name.
    if (style_ == nullptr || slot < 0 || slot >= style_->mainFrontStacks().count()) return nullptr;
    const PartMaterialStack* stack = style_->mainFrontStacks().at(slot);
    return stack != nullptr ? stack->materialName(0) : nullptr;
}

void ProfileCurveEditor::resetPartMaterial(int slot) {
    setPartMaterial(slot, "defaultMtl");
}

// With cached[0] back at -1, hoveredPart has no boundary to highlight.
void ProfileCurveEditor::resetTransients(ProfileProperty::Entry* entry) const {
    for (int32_t& v : entry->cached)
        v = -1;
}

// Takes the snapshot before the first change of a gesture and not again, so the later moves of a
// drag share it. The entry is looked up after the snapshot and may be null, which callers that
// edit it have to check.
ProfileProperty::Entry* ProfileCurveEditor::snapshotOnce(int kind) {
    if (!snapshotTaken_ && style_ != nullptr) {
        snapshotTaken_ = true;
        takeSnapshot(kind);
    }
    return propertyAt(side_ == kPerimeterSide, hoverShape_);
}

// Checkpoints the styles collected from the selection, or the edited style alone when that gives
// none. If the style's scene is not a SceneX there is no checkpoint, but the caller's edit still
// goes on.
void ProfileCurveEditor::takeSnapshot(int kind) {
    auto* scene = dynamic_cast<SceneX*>(style_->scene());
    if (scene == nullptr) return;
    DynArray<SceneMember*> selected{0, 4};
    for (int i = 0; i < scene->selectionCount(); ++i)
        selected.append(scene->selected(i));
    DynArray<SceneMember*> styles{0, 4};
    scene->collectObjectStyles(selected, styles);
    if (styles.isEmpty()) styles.append(style_);
    checkpointMembers(scene->undoHistory(), styles, kUndoMemberList, kind, true, false);
}

// Does nothing unless this gesture has a snapshot, so that a refused edit can't undo an earlier,
// unrelated step. Clearing the flag lets a later change take a new snapshot.
void ProfileCurveEditor::undoGesture() {
    if (!snapshotTaken_ || style_ == nullptr) return;
    snapshotTaken_ = false;
    auto* scene = dynamic_cast<SceneX*>(style_->scene());
    if (scene == nullptr) return;
    DynArray<SceneMember*> list{0, 4};
    undoStep(scene, list);
    // The level's inverse would redo the refused gesture: it has no business being redone.
    if (UndoHistory* history = scene->existingUndoHistory()) history->dropRedo();
}

void ProfileCurveEditor::fillBevelEditState(BevelEditState& state) const {
    state.style = style_;
    state.flattenTolerance = tolerance_;
    // The bits add up: visible splits give 2, and a held split with the edge flag set adds 4,
    // making 6. The bits 4 and 8 can't occur together, as they need different modes.
    int display = 0;
    if ((flags_ & kSplitsVisible) != 0) display |= 2;
    if (mode_ == 1 && pickState_ == kPickSplit && (flags_ & kEdgeHovered) != 0) display |= 4;
    if (mode_ == 2 && (flags_ & kLabelHovered) != 0) display |= 8;
    state.displayFlags = display;
    state.editedSide = side_;
    state.pointer = side_ == kPerimeterSide && mode_ == 1 ? mirrored(hoverPoint_) : hoverPoint_;
    state.dragFraction = hoverFraction_;
    state.selectedShape = hoverShape_;
    state.splitIndex = splitIndex_;
    state.draggedMaterial = materialToAssign_;
    state.dropTarget = labelKind_;
    // Slot 0 holds the perimeter and slot 1 the hole, each indexed by shape number. A number past
    // the end grows the array with empty lists in between: a record for shape 2 alone gives three
    // lists, the first two empty.
    for (int side : {0, 1}) {
        const DynArray<ShapePointFractions>& list = shapeList(side == 0);
        auto& out = state.anchorFractions[side];
        out.clear();
        for (const ShapePointFractions& record : list) {
            if (record.shape < 0) continue;
            if (static_cast<size_t>(record.shape) >= out.size())
                out.resize(static_cast<size_t>(record.shape) + 1);
            out[static_cast<size_t>(record.shape)].assign(record.fractions.begin(),
                                                          record.fractions.end());
        }
    }
}
