// The drags: every step recomputed from the state saved at the press.
#include <algorithm>
#include <cmath>

#include "app/views/view_manipulator.h"
#include "app/views/view_manipulator_impl.h"
#include "core/box3.h"
#include "core/math_constants.h"
#include "scene/camera.h"
#include "scene/dag_node.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace view_manipulator_drag_detail {

// Radians per drag unit of the object tumble and roll: a whole view width (200 units) is 3.
constexpr double kTurnPerUnit = 0.015;
// Needed only by the look-at tumble, whose direct steps come in degrees while rotation vectors
// take radians: 5 becomes 0.0873.
constexpr double kRadiansPerDegree = kPi / 180.0;

// The four axis directions, then (scale only) the four diagonals.
constexpr double kConstraintDirections[8][2] = {
    {1.0, 0.0},     {0.0, 1.0},      {-1.0, 0.0},      {0.0, -1.0},
    {0.707, 0.707}, {-0.707, 0.707}, {-0.707, -0.707}, {0.707, -0.707},
};

// Matrix products here apply their left factor first, so a turn about the pivot reads
// translation(-pivot), rotation, translation(pivot) from left to right.
Matrix4 translation(const Vector3& v) {
    return Matrix4::translationMatrix(v.x, v.y, v.z);
}

// The length of the scene box's diagonal; 0 for an empty box or one whose corners coincide.
double sceneDiagonal(SceneX* scene) {
    // A length of 0 gives zero camera axes, so a pointer drag that scales by it leaves the eye and
    // target at their saved points.
    if (scene == nullptr) return 0.0;
    Box3 box;
    scene->contentBounds(box);
    // A minimum above its maximum marks a box that holds nothing. Without this test the negative
    // differences would be squared into a plausible positive length.
    if (box.xMin > box.xMax || box.yMin > box.yMax || box.zMin > box.zMax) return 0.0;
    const Vector3 d{box.xMax - box.xMin, box.yMax - box.yMin, box.zMax - box.zMin};
    return d.length();
}

// Rows 0, 1 and 2 are the camera's right, up and backward axes; the view direction is minus row 2.
Vector3 localRow(Camera& camera, unsigned row) {
    return camera.localTransform().matrix().row(row);
}

}  // namespace view_manipulator_drag_detail

// Works in three stages: Shift snaps the pointer, an axis request may lock one coordinate and
// replace the mode, then target kind and mode choose a worker. The workers measure from the press
// point, so a skipped or repeated step does not accumulate error.
int32_t ViewManipulator::mouseDrag(double x, double y, bool shift, bool control, bool movePivot,
                                   bool alt, bool direct, int32_t axisRequest) {
    using namespace view_manipulator_drag_detail;
    // Stored ahead of the early returns, so the current point is up to date even when no gesture
    // is active or the view is empty.
    curX_ = x;
    curY_ = y;
    shift_ = shift;
    control_ = control;
    alt_ = alt;
    // -1 in either field means that no gesture is active.
    if (activeKind_ == -1 || activeMode_ == -1) return 0;
    // A view without width or height has no units to drag in.
    if (viewport_.empty() || camera_ == nullptr) return activeMode_ == kPick ? 1 : 0;

    // Shift keeps the motion on the nearest axis (and for scaling the nearest diagonal).
    if (shift_ && !((activeMode_ == kRoll || activeMode_ == kDolly) && !control_)) {
        // A plain roll reads only x and a plain dolly only y, so they skip the snap. With Control
        // held the snap applies to them too, since a camera roll or dolly then becomes a tumble or
        // track that reads both.
        const double dx = x - downX_;
        const double dy = y - downY_;
        const int candidates = activeMode_ == kScale ? 8 : 4;
        double best = -1.0;
        int chosen = 0;
        for (int i = 0; i < candidates; ++i) {
            // The direction with the largest projection wins, and the first one wins a tie. From a
            // press at (100, 100), a pointer at (130, 110) projects to 30, 10, -30 and -10, so the
            // snapped point is (130, 100). At the press point itself the projections are 0, which
            // beats the initial -1 and leaves the pointer in place.
            const double d = kConstraintDirections[i][0] * dx + kConstraintDirections[i][1] * dy;
            if (d > best) {
                best = d;
                chosen = i;
            }
        }
        // Scaling gets equal horizontal and vertical units along a diagonal.
        const double q = activeMode_ == kScale
                             ? viewport_.spanX() / (double(viewport_.bottom) - viewport_.top)
                             : 1.0;
        // For a scale in a view 800 wide and 400 high q is 2: a diagonal snap of 25 pixels
        // vertically becomes 50 horizontally, and both are 12.5 of the 200 units dragObjectScale
        // counts across the view.
        x = downX_ + best * kConstraintDirections[chosen][0] * q;
        y = downY_ + best * kConstraintDirections[chosen][1];
    }
    // The snapped point is kept, but the axis lock below is not: it alters only what the workers
    // receive, so moved_ still notices motion along the locked coordinate.
    curX_ = x;
    curY_ = y;
    int32_t workMode = activeMode_;
    if (axisRequest == 1 || axisRequest == 2 || axisRequest == 4) {
        // Request 1 leaves vertical motion (pitch), 2 leaves horizontal motion (yaw), and 4 rolls
        // by horizontal motion.
        if (axisRequest == 1) x = downX_;
        if (axisRequest == 2 || axisRequest == 4) y = downY_;
        workMode = axisRequest == 4 ? kRoll : kTumble;
        // Control has to be cleared, or the switches below would swap the requested tumble and
        // roll.
        shift_ = alt_ = control_ = false;
    }

    int32_t result = 0;
    if (activeKind_ == kTargetCamera) {
        // While this test holds, the camera stays as it is and cameraChanged_ is not set; only
        // moved_ is still updated.
        if (!Impl::mainCameraOffPose(*this)) {
            // Must come before the worker, because moved_ is 0 only until the end of the first
            // step that leaves the press point.
            if (moved_ == 0) Impl::checkpoint(*this, false);
            const bool ortho = orthographic_;
            bool ran = true;
            switch (workMode) {
                case kTumble:
                case kRoll:
                    // Control swaps tumble and roll; an orthographic camera only tracks.
                    if (ortho) {
                        dragCameraTrack(x, y, direct);
                    } else if ((workMode == kRoll) != control_) {
                        // Reached when exactly one of roll mode and Control holds; both together
                        // cancel out and tumble.
                        dragCameraRoll(x, y, direct);
                    } else {
                        dragCameraTumble(x, y, direct);
                    }
                    break;
                case kTrack:
                    // Control may change in mid-drag. The worker switched to then saves its base
                    // at its first step, from the camera as the other worker left it, but still
                    // measures from the same press point.
                    control_ ? dragCameraDolly(x, y, direct) : dragCameraTrack(x, y, direct);
                    break;
                case kDolly:
                    control_ ? dragCameraTrack(x, y, direct) : dragCameraDolly(x, y, direct);
                    break;
                case kZoom:
                    // A zoom drag moves nothing until the release, so the camera is not marked as
                    // changed.
                    ran = false;
                    break;
                case kPick:
                    ran = false;
                    result = 1;
                    break;
                default:
                    ortho ? dragCameraTrack(x, y, direct) : dragCameraTumble(x, y, direct);
                    break;
            }
            if (ran) cameraChanged_ = true;
        }
    } else if (targetKind_ == kTargetLight) {
        // The dragger gets the point after the snap and the axis lock. Neither change flag is set
        // for a light.
        if (lightDragger_ != nullptr) lightDragger_->drag(x, y);
    } else {
        // A drag of no object (nothing selected, or only what cannot move) changes nothing: it
        // takes no undo level, and its release writes no placements into the poses (which would
        // record every pose under the frame afresh). Nor does a drag of objects that are inside
        // a transition of their tracks: no pose takes the move, and the release puts them back.
        const bool anyMember = !members_.isEmpty();
        if (moved_ == 0 && workMode != kZoom && workMode != kPick && anyMember) {
            // Asked while the objects still stand at their press placements; once moved_ is 1 the
            // answer is kept for the rest of the gesture.
            putBack_ = Impl::animationPutsBack(*this);
            if (!putBack_) Impl::checkpoint(*this, true);
        }
        bool ran = true;
        switch (workMode) {
            case kTumble:
                control_ ? dragObjectRoll(x, y, direct) : dragObjectTumble(x, y, direct);
                break;
            case kRoll:
                control_ ? dragObjectTumble(x, y, direct) : dragObjectRoll(x, y, direct);
                break;
            case kTrack:
            case kDolly:
                // Track and dolly share one worker, since they differ only in the axes their
                // starts saved.
                dragObjectMove(x, y, direct, movePivot);
                break;
            case kZoom:
                ran = false;
                break;
            case kPick:
                ran = false;
                result = 1;
                break;
            case kScale:
                dragObjectScale(x, y, direct);
                break;
            default:
                dragObjectTumble(x, y, direct);
                break;
        }
        if (ran && anyMember) objectsChanged_ = true;
    }
    // Sticky on purpose: a drag from 100 to 105 and back to 100 still counts as moved.
    if (moved_ != 0 || curX_ != downX_ || curY_ != downY_) moved_ = 1;
    return result;
}

// --- object starts ---

// Records each movable member's placement at the press and the world box of the selection (with
// childBounds, a group counts by its children's boxes); the first movable member, or none.
DAGNode* ViewManipulator::recordMovePlacements(Box3& box, bool childBounds) {
    DAGNode* first = nullptr;
    const int n = members_.count();
    for (int i = 0; i < n; ++i) {
        // Skipped members keep their index, so the per-member arrays stay aligned with members_.
        DAGNode* node = Impl::movable(members_[i]);
        if (node == nullptr) continue;
        if (first == nullptr) first = node;
        NodeTransform& local = node->localTransform();
        // Nothing here grows the arrays; they must already have a slot for each member.
        basePoints_[i] = local.translate();
        baseOrigins_[i] = local.origin();
        baseParentInverse_[i] = Matrix4::inverseOf(Impl::parentWorld(node));
        Box3 bounds;
        // When childBounds is off the count stays 0, which selects the node's own box and skips
        // the loop, just as for a node without children.
        const int children = childBounds ? node->childCount(false) : 0;
        if (children == 0) {
            node->worldBounds(bounds);
            box.unite(bounds);
        }
        for (int c = 0; c < children; ++c) {
            if (DAGNode* child = node->child(c)) {
                child->worldBounds(bounds);
                box.unite(bounds);
            }
        }
    }
    return first;
}

// Saves axes as long as half the visible width and height at the selection's depth, so that a drag
// across the whole view moves the objects by what the view shows there.
void ViewManipulator::beginObjectTrack() {
    // Set before the early return, so a selection with nothing movable is not measured again at
    // each step.
    started_ |= Impl::kStartMove;
    const Matrix4 cameraWorld = camera_->worldMatrix();
    const Vector3 camPos = cameraWorld.translation();
    const Vector3 f = (-cameraWorld.row(2)).normalized();
    Box3 box;
    const int n = members_.count();
    DAGNode* first = recordMovePlacements(box, true);
    if (first == nullptr) return;
    Vector3 ax;
    Vector3 ay;
    if (localAxes_) {
        // The rows of a local matrix are the object's axes in its parent's frame, the frame in
        // which translations are written.
        const Matrix4 m = first->localTransform().matrix();
        ax = m.row(0);
        ay = m.row(1);
    } else {
        // The camera's right and up axes in the first member's parent's frame.
        const Matrix4 t = Matrix4::transposeOf(
            Matrix4::multiply(Impl::parentWorld(first), Matrix4::inverseOf(cameraWorld)));
        // The product carries the parent's coordinates into the camera's. For rotations the
        // transpose is the inverse, so its rows are the camera's axes seen from the parent;
        // normalizing below drops their length.
        ax = t.row(0);
        ay = t.row(1);
    }
    // Half the visible width at the depth of the selection's centre.
    const double s =
        camera_->projection() == CameraProjection::orthographic
            ? camera_->orthoWidth() * 0.5
            : Vector3::dot(box.center() - camPos, f) * 0.5 * camera_->aperture() / camera_->lens();
    // With depth 100 and aperture / lens 0.5, s is 25: the view shows 50 units across at that
    // depth. An aspect of 2 makes unitY 12.5 long.
    const Vector3 unitX = ax.normalized() * s;
    const Vector3 unitY = ay.normalized() * (s / camera_->aspect());
    // The members share the first one's axes, and each applies the same numbers in its own
    // parent's frame.
    for (int i = 0; i < n; ++i) {
        axisX_[i] = unitX;
        axisY_[i] = unitY;
    }
}

// Uses the same start bit as the track, and dragObjectMove falls back to the track start when the
// bit is clear. A dolly therefore has to run this before its first step.
void ViewManipulator::beginObjectDolly() {
    started_ |= Impl::kStartMove;
    const Matrix4 cameraWorld = camera_->worldMatrix();
    const Vector3 camPos = cameraWorld.translation();
    const Vector3 f = (-cameraWorld.row(2)).normalized();
    Box3 box;
    const int n = members_.count();
    DAGNode* first = recordMovePlacements(box, false);
    if (first == nullptr) return;
    // Minus row 2 points away from the viewer, so a positive vertical amount pushes the objects
    // deeper.
    const Vector3 ay = localAxes_ ? -first->localTransform().matrix().row(2)
                                  : -Matrix4::transposeOf(Matrix4::inverseOf(cameraWorld)).row(2);
    // Near objects still move at a useful rate: the depth counts as at least 50.
    const double depth = std::max(std::fabs(Vector3::dot(box.center() - camPos, f)), 50.0);
    // A depth of 10 counts as 50 and one of -80 as 80, so a centre behind the camera does not
    // reverse the drag. With aperture / lens 0.5, a depth of 80 gives a step length of 20.
    const double s = depth * 0.5 * camera_->aperture() / camera_->lens();
    const Vector3 unitY = ay.normalized() * s;
    for (int i = 0; i < n; ++i) {
        // A zero X axis makes pointer drags ignore horizontal motion.
        axisX_[i] = Vector3{};
        axisY_[i] = unitY;
    }
}

// Saves what tumble, roll and scale share: the pivot and the parent inverses. Roll and scale call
// it when its bit is clear.
void ViewManipulator::beginObjectTumble() {
    started_ |= Impl::kStartTurn;
    pivot_ = Impl::selectionPivot(*this);
    const int n = members_.count();
    DAGNode* first = nullptr;
    for (int i = 0; i < n; ++i) {
        DAGNode* node = Impl::movable(members_[i]);
        if (node == nullptr) continue;
        if (first == nullptr) first = node;
        baseParentInverse_[i] = Matrix4::inverseOf(Impl::parentWorld(node));
    }
    // Without local axes the drag uses cameraAxes_ and world Y, so there is nothing more to save.
    if (first == nullptr || !localAxes_) return;
    const Matrix4 m = first->localTransform().matrix();
    // Slot n lies just past the members' own slots, so the arrays need room beyond the member
    // count. For a single member the row keeps its length, which multiplies the angle of a pointer
    // drag; direct steps normalize it.
    axisX_[n] = n > 1 ? m.row(0).normalized() : m.row(0);
    axisY_[n] = n > 1 ? m.row(1).normalized() : m.row(1);
}

void ViewManipulator::beginObjectRoll() {
    // A roll needs the tumble's pivot and parent inverses. The roll axis has its own bit because a
    // tumble alone does not save it.
    if ((started_ & Impl::kStartTurn) == 0) beginObjectTumble();
    started_ |= Impl::kStartRollAxis;
    if (!localAxes_) return;
    const int n = members_.count();
    for (int i = 0; i < n; ++i) {
        if (DAGNode* node = Impl::movable(members_[i])) {
            // Slot n + 1 leaves the tumble axes in slot n intact, so Control can switch between
            // the two during a drag. Only the first movable member supplies the axis.
            axisX_[n + 1] = node->worldMatrix().row(2);
            return;
        }
    }
}

void ViewManipulator::beginObjectScale() {
    using view_manipulator_drag_detail::translation;
    // The modifiers are read here only. The drag uses scaleMode_, so releasing Control in mid-drag
    // does not change the scaled axes.
    if (shift_ && control_) {
        scaleMode_ = kScaleUniform;
    } else if (control_) {
        scaleMode_ = kScaleZ;
    } else {
        scaleMode_ = kScaleXY;
    }
    // Has to precede the loop, which reads pivot_ and baseParentInverse_.
    if ((started_ & Impl::kStartTurn) == 0) beginObjectTumble();
    started_ |= Impl::kStartScale;
    for (int i = 0; i < members_.count(); ++i) {
        if (Impl::movable(members_[i]) == nullptr) continue;
        // The member's own rotation about the pivot, read once: the drags scale along it. The
        // world matrix goes into those axes at the pivot, and after the scale back and into the
        // parent's frame.
        const NodeTransform t =
            NodeTransform::fromMatrix(baseWorld_[i], pivot_.x, pivot_.y, pivot_.z, "trs", "xyz");
        const Vector3 r = t.rotate();
        // Negated angles in the reverse order undo the xyz rotation, which leaves the member
        // aligned with its own axes and the pivot at the origin.
        scaleInto_[i] = Matrix4::multiply(Matrix4::multiply(baseWorld_[i], translation(-pivot_)),
                                          Matrix4::fromEuler(-r.x, -r.y, -r.z, "zyx"));
        // Rotation, pivot and parent follow in the opposite order. With a scale of 1 the two
        // matrices multiply to the press world matrix times the parent's inverse, which is the
        // local matrix at the press.
        scaleBack_[i] = Matrix4::multiply(
            Matrix4::multiply(Matrix4::fromEuler(r.x, r.y, r.z, "xyz"), translation(pivot_)),
            baseParentInverse_[i]);
    }
}

// --- object drags ---

void ViewManipulator::dragObjectMove(double x, double y, bool direct, bool movePivot) {
    if ((started_ & Impl::kStartMove) == 0) beginObjectTrack();
    // The factor 2 matches axes of half the view's length: 200 pixels in a view 800 wide give u =
    // 0.5, so an axis of length 20 moves the object 10 of the 40 visible units.
    const double u = (x - downX_) * 2.0 / viewport_.spanX();
    // The vertical span is negative, so moving up the screen gives a positive v.
    const double v = (y - downY_) * 2.0 / viewport_.spanY();
    for (int i = 0; i < members_.count(); ++i) {
        DAGNode* node = Impl::movable(members_[i]);
        if (node == nullptr) continue;
        // Direct amounts are distances along the axes, hence the normalizing; pointer amounts are
        // fractions of the axes' length.
        const Vector3 delta = direct ? axisX_[i].normalized() * x + axisY_[i].normalized() * y
                                     : axisX_[i] * u + axisY_[i] * v;
        NodeTransform& local = node->localTransform();
        if (movePivot) {
            // A step writes either the origin or the translation. If movePivot changes during the
            // drag, the other one keeps what the last step gave it.
            const Vector3 o = baseOrigins_[i] + delta;
            local.setOrigin(o.x, o.y, o.z);
        } else {
            const Vector3 t = basePoints_[i] + delta;
            local.setTranslate(t.x, t.y, t.z);
        }
    }
}

void ViewManipulator::dragObjectTumble(double x, double y, bool direct) {
    using namespace view_manipulator_drag_detail;
    if ((started_ & Impl::kStartTurn) == 0) beginObjectTumble();
    const int n = members_.count();
    // Measures the drag in 200ths of the view, which makes the turn independent of the window
    // size.
    const double dx = (x - downX_) * 200.0 / viewport_.spanX();
    const double dy = (y - downY_) * 200.0 / viewport_.spanY();
    Vector3 pitch;
    Vector3 yaw;
    const Vector3 pitchAxis = localAxes_ ? axisX_[n] : cameraAxes_[0];
    if (direct) {
        // Direct amounts are radians here, unlike those of the camera tumble.
        pitch = pitchAxis.normalized() * -y;
        yaw = localAxes_ ? axisY_[n].normalized() * x : Vector3{0.0, x, 0.0};
    } else {
        // 80 pixels down a view 800 high give dy = -20, and so a pitch of 0.3 radians, about 17
        // degrees.
        pitch = pitchAxis * (-dy * kTurnPerUnit);
        yaw = (localAxes_ ? axisY_[n] : Vector3{0.0, 1.0, 0.0}) * (dx * kTurnPerUnit);
    }
    // Yaw comes before pitch, so the world Y turn happens before the tilt about the camera's right
    // axis. Swapping them would change the result of a diagonal drag.
    const Matrix4 m = Matrix4::multiply(
        Matrix4::multiply(Matrix4::multiply(translation(-pivot_), Matrix4::fromRotationVector(yaw)),
                          Matrix4::fromRotationVector(pitch)),
        translation(pivot_));
    // m holds the whole turn since the press, and the same m goes to each member, so the selection
    // turns as one body about pivot_.
    for (int i = 0; i < members_.count(); ++i)
        Impl::applyWorld(*this, i, m);
}

void ViewManipulator::dragObjectRoll(double x, double /*y*/, bool direct) {
    using namespace view_manipulator_drag_detail;
    // Tests the roll's own bit: a preceding tumble has set the turn bit but not the axis in slot n
    // + 1.
    if ((started_ & Impl::kStartRollAxis) == 0) beginObjectRoll();
    const double dx = (x - downX_) * 200.0 / viewport_.spanX();
    const Vector3 axis = localAxes_ ? axisX_[members_.count() + 1] : cameraAxes_[2];
    const Vector3 turn = direct ? axis.normalized() * -x : axis * (-dx * kTurnPerUnit);
    const Matrix4 m = Matrix4::multiply(
        Matrix4::multiply(translation(-pivot_), Matrix4::fromRotationVector(turn)),
        translation(pivot_));
    for (int i = 0; i < members_.count(); ++i)
        Impl::applyWorld(*this, i, m);
}

void ViewManipulator::dragObjectScale(double x, double y, bool direct) {
    using namespace view_manipulator_drag_detail;
    if ((started_ & Impl::kStartScale) == 0) beginObjectScale();
    const double dx = (x - downX_) * 200.0 / viewport_.spanX();
    const double dy = (y - downY_) * 200.0 / viewport_.spanY();
    // The exponential keeps the factor positive and makes opposite drags cancel: 50 units give
    // 1.65 and -50 give 0.61. A direct 0.1 gives 1.1.
    const double ex = direct ? 1.0 + x : std::exp(0.01 * dx);
    const double ey = direct ? 1.0 + y : std::exp(0.01 * dy);
    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
    if (scaleMode_ == kScaleXY) {
        sx = ex;
        sy = ey;
    } else if (scaleMode_ == kScaleZ) {
        // Z follows vertical motion, while the uniform scale below follows horizontal motion.
        sz = ey;
    } else {
        sx = sy = sz = ex;
    }
    const Matrix4 scale = Matrix4::scaling(sx, sy, sz);
    for (int i = 0; i < members_.count(); ++i) {
        DAGNode* node = Impl::movable(members_[i]);
        if (node == nullptr) continue;
        // Replaces the whole local matrix from the saved pair, so scales of successive steps do
        // not multiply up.
        node->localTransform().setMatrix(
            Matrix4::multiply(Matrix4::multiply(scaleInto_[i], scale), scaleBack_[i]));
    }
}

// --- camera starts ---

void ViewManipulator::beginCameraTrack() {
    using namespace view_manipulator_drag_detail;
    // Camera workers keep their state in the same arrays as the members, at fixed slots. Points
    // take two entries, 2 * slot and 2 * slot + 1, so the arrays must reach that far.
    constexpr int slot = Impl::kCameraTrackSlot;
    started_ |= Impl::kStartCameraTrack;
    const CameraMode cameraMode = camera_->mode();
    double s = 0.0;
    if (camera_->projection() == CameraProjection::orthographic) {
        s = camera_->orthoWidth() * 0.5;
    } else if (cameraMode == CameraMode::orbit) {
        // Half the visible width at the target's distance; the modes below have their speed set by
        // the size of the scene instead.
        s = camera_->distance() * 0.5 * camera_->aperture() / camera_->lens();
    } else {
        s = sceneDiagonal(Impl::scene(*this));
    }
    // Negative because the camera moves against the pointer, which makes the scene appear to
    // follow it.
    axisX_[slot] = localRow(*camera_, 0) * -s;
    axisY_[slot] = localRow(*camera_, 1) * (-s / camera_->aspect());
    // ORBIT moves its target, HANDHELD its eye, LOOKAT both.
    basePoints_[2 * slot] = cameraMode == CameraMode::orbit ? camera_->target() : camera_->eye();
    // Read back in look-at mode only, where the target shifts by the same amount as the eye.
    basePoints_[2 * slot + 1] = camera_->target();
}

void ViewManipulator::beginCameraDolly() {
    using namespace view_manipulator_drag_detail;
    constexpr int slot = Impl::kCameraDollySlot;
    started_ |= Impl::kStartCameraDolly;
    savedOrthoWidth_ = camera_->orthoWidth();
    // The x of this slot holds a distance, not an angle.
    baseAngles_[slot].x = camera_->distance();
    const double s = sceneDiagonal(Impl::scene(*this));
    // Row 2 points backward, so -s makes a positive amount move the camera forward.
    axisX_[slot] = localRow(*camera_, 2) * -s;
    basePoints_[2 * slot] = camera_->eye();
    basePoints_[2 * slot + 1] = camera_->target();
}

void ViewManipulator::beginCameraTumble() {
    using namespace view_manipulator_drag_detail;
    constexpr int slot = Impl::kCameraLookAtSlot;
    started_ |= Impl::kStartCameraTumble;
    // Index 0 keeps the two tumble angles, and the look-at slot below keeps the eye's offset from
    // the target. The slots must differ, or the offset would overwrite the angles.
    baseAngles_[0] = Vector3{camera_->tumbleLeftRight(), camera_->tumbleUpDown(), 0.0};
    baseAngles_[slot] = camera_->eye() - camera_->target();
    // Saved once because the camera's axes turn with the eye; live axes would make the result
    // depend on the path of the drag.
    axisX_[slot] = localRow(*camera_, 0);
    axisY_[slot] = localRow(*camera_, 1);
}

void ViewManipulator::beginCameraRoll() {
    started_ |= Impl::kStartCameraRoll;
    baseAngles_[Impl::kCameraRollSlot].z = camera_->roll();
}

// --- camera drags ---

void ViewManipulator::dragCameraTrack(double x, double y, bool direct) {
    constexpr int slot = Impl::kCameraTrackSlot;
    if ((started_ & Impl::kStartCameraTrack) == 0) beginCameraTrack();
    const CameraMode cameraMode = camera_->mode();
    if (cameraMode == CameraMode::transform) return;
    // In orbit mode, 200 pixels right in a view 800 wide give du = 0.5; with s = 20 the target
    // moves 10 to the left, a quarter of the visible 40.
    const double k = cameraMode == CameraMode::handheld ? 0.52
                     : cameraMode == CameraMode::lookAt ? 0.67
                                                        : 2.0;
    const double du = (x - downX_) * k / viewport_.spanX();
    const double dv = (y - downY_) * k / viewport_.spanY();
    const Vector3 d = direct ? axisX_[slot].normalized() * x + axisY_[slot].normalized() * y
                             : axisX_[slot] * du + axisY_[slot] * dv;
    if (cameraMode == CameraMode::orbit) {
        // Orbit mode writes the target alone; its point was saved in the slot that holds the eye
        // in the other modes.
        camera_->setTarget(basePoints_[2 * slot] + d);
        return;
    }
    camera_->setEye(basePoints_[2 * slot] + d);
    if (cameraMode == CameraMode::lookAt) camera_->setTarget(basePoints_[2 * slot + 1] + d);
}

void ViewManipulator::dragCameraDolly(double /*x*/, double y, bool direct) {
    constexpr int slot = Impl::kCameraDollySlot;
    if ((started_ & Impl::kStartCameraDolly) == 0) beginCameraDolly();
    const CameraMode cameraMode = camera_->mode();
    const double k = cameraMode == CameraMode::handheld ? 0.67
                     : cameraMode == CameraMode::lookAt ? 1.0
                                                        : 2.0;
    const double t = (y - downY_) * k / viewport_.spanY();
    // Dragging up by half the view height in orbit mode gives t = 1 and a factor of 0.37, so a
    // width of 100 becomes 36.8. Direct steps subtract instead.
    const double width = direct ? savedOrthoWidth_ - y : std::exp(-t) * savedOrthoWidth_;
    // Only the result is limited, not the saved width, so dragging back from the limit retraces
    // the same values. This line runs in each camera mode, before the mode is tested.
    camera_->setOrthoWidth(std::max(width, minOrthoWidth_));
    if (cameraMode == CameraMode::orbit) {
        const double base = baseAngles_[slot].x;
        const double distance = direct ? base - y : std::exp(-t) * base;
        camera_->setDistance(std::max(distance, minDistance_));
        return;
    }
    if (cameraMode == CameraMode::transform) return;
    // In look-at mode eye and target shift by the same d, which keeps the distance between them.
    const Vector3 d = direct ? axisX_[slot].normalized() * y : axisX_[slot] * t;
    camera_->setEye(basePoints_[2 * slot] + d);
    if (cameraMode == CameraMode::lookAt) camera_->setTarget(basePoints_[2 * slot + 1] + d);
}

void ViewManipulator::dragCameraTumble(double x, double y, bool direct) {
    using view_manipulator_drag_detail::kRadiansPerDegree;
    constexpr int slot = Impl::kCameraLookAtSlot;
    if ((started_ & Impl::kStartCameraTumble) == 0) beginCameraTumble();
    const CameraMode cameraMode = camera_->mode();
    if (cameraMode == CameraMode::transform) return;
    // Degrees for a drag across the whole view.
    const double k = cameraMode == CameraMode::handheld ? 67.0 : 200.0;
    const double a = direct ? x : (x - downX_) * k / viewport_.spanX();
    const double b = direct ? y : (y - downY_) * k / viewport_.spanY();
    if (cameraMode == CameraMode::lookAt) {
        // Turns the eye about the target along the camera's right and up axes; a step (the
        // nudge) is in degrees, as for the other camera modes.
        const Vector3 turn = direct ? axisX_[slot].normalized() * (b * kRadiansPerDegree) +
                                          axisY_[slot].normalized() * (-a * kRadiansPerDegree)
                                    : axisX_[slot] * (0.01 * b) + axisY_[slot] * (-0.01 * a);
        // A rotation keeps the offset's length, so the eye stays at its saved distance from the
        // target. In a pointer drag, b = 50 turns it by 0.5 radians.
        const Vector3 offset =
            Matrix4::transformPoint(Matrix4::fromRotationVector(turn), baseAngles_[slot]);
        camera_->setEye(camera_->target() + offset);
        return;
    }
    // 80 pixels right in a view 800 wide give a = 20 in orbit mode, so an angle of 30 becomes 10.
    camera_->setTumbleLeftRight(baseAngles_[0].x - a);
    camera_->setTumbleUpDown(baseAngles_[0].y + b);
}

void ViewManipulator::dragCameraRoll(double x, double /*y*/, bool direct) {
    if ((started_ & Impl::kStartCameraRoll) == 0) beginCameraRoll();
    if (camera_->mode() == CameraMode::transform) return;
    // Adds to the roll saved at the start: 80 of 800 pixels add 20, and a direct step adds x
    // unchanged.
    camera_->setRoll(baseAngles_[Impl::kCameraRollSlot].z +
                     (direct ? x : (x - downX_) * 200.0 / viewport_.spanX()));
}
