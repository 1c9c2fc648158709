/*
 * Turns presses, drags and nudges over a viewport into moves of the camera, a light or the
 * selected objects. The target kind and mode are chosen beforehand; mouseDown copies them, lists
 * and filters the selection, sizes the base lists and starts the matching worker. A nudge runs
 * press, drag and release in one call. The Impl helpers share lists in which slot i belongs to
 * members_[i], so filtering has to come before sizing, and selectionPivot stores the world
 * matrices that applyWorld builds on. Light aiming and the Split tool are handed to helper
 * objects.
 */
#include "app/views/view_manipulator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "app/views/view_manipulator_impl.h"
#include "core/system_utils.h"
#include "objects/object_picking.h"
#include "project/lumi_scene_manager.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/dag_node.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/track_manager.h"

namespace view_manipulator_detail {

// Tool shelf tool numbers.
constexpr int32_t kToolTumble = 4;
// The last tool in kToolModes. modeForTool tests against this and kToolTumble before it indexes,
// so a tool added at either end needs its row and its bound changed together.
constexpr int32_t kToolSplit = 19;

// The mode of each tool from Tumble (4) to Split (19).
constexpr int32_t kToolModes[] = {
    ViewManipulator::kTumble,  // 4 Tumble
    ViewManipulator::kRoll,    // 5 Roll
    ViewManipulator::kTrack,   // 6 Track
    ViewManipulator::kTrack,   // 7 Hand
    ViewManipulator::kDolly,   // 8 Dolly
    ViewManipulator::kZoom,    // 9 Zoom
    ViewManipulator::kZoom,    // 10 ZoomOut
    ViewManipulator::kScale,   // 11 Scale
    ViewManipulator::kPick,    // 12 Pick
    ViewManipulator::kPick,    // 13 Arrow
    ViewManipulator::kPick,    // 14 Pen
    ViewManipulator::kPick,    // 15 Pencil
    ViewManipulator::kPick,    // 16 Corner
    ViewManipulator::kPick,    // 17 Shape
    ViewManipulator::kPick,    // 18 Text
    ViewManipulator::kSplit,   // 19 Split
};

// The object flags the member filters read; none for members that are not objects.
bool objectFlag(SceneMember* member, uint32_t bits) {
    Object* object = asObject(member);
    return object != nullptr && object->hasFlag(bits);
}

// Both flags are needed: an object whose fragments exist but are not shown still moves as a whole.
bool showsFragments(SceneMember* member) {
    return objectFlag(member, ObjectFlags::hasFragments) &&
           objectFlag(member, ObjectFlags::fragmentsShown);
}

// Cuts toward zero, so 7.9 gives 7 and -0.5 gives 0.
int32_t truncated(double v) {
    return static_cast<int32_t>(v);
}

}  // namespace view_manipulator_detail

// --- tool shelf mapping ---

int32_t ViewManipulator::modeForTool(int32_t tool) {
    using namespace view_manipulator_detail;
    if (tool < kToolTumble || tool > kToolSplit) return kPick;
    // The table starts at Tumble, so tool 9 reads entry 5, which is kZoom.
    return kToolModes[tool - kToolTumble];
}

// Modes 1 and 2, object and set, both fall to the default, as does any number the shelf does not
// use.
int32_t ViewManipulator::targetKindForShelfMode(int32_t shelfMode) {
    switch (shelfMode) {
        case 0:
            return kTargetCamera;
        case 3:
            return kTargetLight;
        default:
            return kTargetObjects;
    }
}

// --- set-up ---

ViewManipulator::ViewManipulator(RenderView* renderView, Camera* camera, const IntQuad& viewport,
                                 bool keepAllSelected)
    : renderView_(renderView),
      keepAllSelected_(keepAllSelected),
      baseWorld_(0, 10),
      baseParentInverse_(0, 10),
      scaleInto_(0, 10),
      scaleBack_(0, 10),
      baseOrigins_(0, 10),
      basePoints_(0, 10),
      baseAngles_(0, 10),
      axisX_(0, 10),
      axisY_(0, 10),
      members_(0, 10),
      pickFilter_(0, 10) {
    // init leaves clickDeselects_ and pickFilterOn_ alone, so they get their starting values after
    // it.
    init(camera, viewport);
    clickDeselects_ = true;
    pickFilterOn_ = false;
}

ViewManipulator::~ViewManipulator() = default;

// A view given at construction wins. Otherwise the scene manager is asked at each call, and the
// result is null while there is no manager.
RenderView* ViewManipulator::renderView() const {
    if (renderView_ != nullptr) return renderView_;
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? &manager->sceneRenderer().renderView() : nullptr;
}

void ViewManipulator::init(Camera* camera, const IntQuad& viewport) {
    camera_ = camera;
    viewport_ = viewport;
    minDistance_ = 1.0;
    minOrthoWidth_ = 2.0;
    targetKind_ = kTargetCamera;
    mode_ = kTrack;
    // The active pair stays at -1 until the first mouseDown copies the chosen kind and mode into
    // it.
    activeKind_ = -1;
    activeMode_ = -1;
    objectAxisMode_ = 0;
    pivot_ = Vector3{};
    lightDragger_ = std::make_unique<LightAimDragger>(camera, viewport);
    // Light 0 of a scene is the ambient light; the first light after it is the one to aim.
    Scene* scene = camera != nullptr ? camera->scene() : nullptr;
    if (scene != nullptr && scene->lightCount() > 1) lightDragger_->setLight(scene->light(1));
    ViewCurveEditorMaker maker = viewCurveEditorMaker();
    curveEditor_ = maker != nullptr ? maker(camera, viewport) : nullptr;
}

void ViewManipulator::setView(Camera* camera, const IntQuad& viewport) {
    viewport_ = viewport;
    // Without a camera only the viewport changes: the old camera stays, and the dragger and the
    // curve editor keep the view they had.
    if (camera == nullptr) return;
    camera_ = camera;
    if (lightDragger_ != nullptr) {
        lightDragger_->setView(camera, viewport);
    } else {
        lightDragger_ = std::make_unique<LightAimDragger>(camera, viewport);
    }
    Scene* scene = camera->scene();
    // A light already chosen survives a change of view; light 1 is taken only when the dragger has
    // none.
    if (scene != nullptr && scene->lightCount() > 1 && lightDragger_->light() == nullptr)
        lightDragger_->setLight(scene->light(1));
    if (curveEditor_ != nullptr) {
        curveEditor_->setViewport(camera, viewport);
    } else if (ViewCurveEditorMaker maker = viewCurveEditorMaker()) {
        // A maker registered after init ran is picked up here, at the next change of view.
        curveEditor_ = maker(camera, viewport);
    }
}

// Choosing the light forces kTumble and takes the curve editor out of Split. The earlier mode is
// not remembered, so going back to the camera or the objects stays in kTumble until setMode is
// called.
void ViewManipulator::setTargetKind(int32_t kind) {
    targetKind_ = kind;
    if (kind == kTargetLight) {
        mode_ = kTumble;
        if (curveEditor_ != nullptr) curveEditor_->setMode(0);
    }
}

void ViewManipulator::setMode(int32_t mode) {
    mode_ = mode;
    if (curveEditor_ != nullptr) curveEditor_->setMode(mode == kSplit ? 1 : 0);
}

void ViewManipulator::setObjectAxisMode(int32_t mode) {
    objectAxisMode_ = mode;
    if (LumiSceneManager* manager = sceneManager()) manager->objectAxisMode = mode != 0;
}

// An empty list turns the filter on as well: pickAt then hands the picker an empty list, not null.
void ViewManipulator::setPickFilter(const DynArray<Object*>& objects) {
    pickFilter_ = objects;
    pickFilterOn_ = true;
}

void ViewManipulator::selectLightByIndex(int32_t index) {
    if (camera_ == nullptr || lightDragger_ == nullptr) return;
    Scene* scene = camera_->scene();
    if (scene == nullptr) return;
    const int count = scene->lightCount();
    // An index out of range falls back to light 0, unlike init and setView, which start from light
    // 1. A scene with no lights clears the dragger's light.
    if (index < 0 || index >= count) index = 0;
    lightDragger_->setLight(count > 0 ? scene->light(index) : nullptr);
}

vlPoint ViewManipulator::startPoint() const {
    using view_manipulator_detail::truncated;
    return {truncated(downX_), truncated(downY_)};
}

vlPoint ViewManipulator::currentPoint() const {
    using view_manipulator_detail::truncated;
    return {truncated(curX_), truncated(curY_)};
}

// A positive inset pushes both corners outward. A press at (10, 40) dragged to (30, 20) with inset
// 2 gives (8, 18) here and (32, 42) from bandMaxCorner, whichever way the drag ran.
vlPoint ViewManipulator::bandMinCorner(int32_t inset) const {
    using view_manipulator_detail::truncated;
    return {truncated(std::min(downX_, curX_) - inset), truncated(std::min(downY_, curY_) - inset)};
}

vlPoint ViewManipulator::bandMaxCorner(int32_t inset) const {
    using view_manipulator_detail::truncated;
    return {truncated(std::max(downX_, curX_) + inset), truncated(std::max(downY_, curY_) + inset)};
}

// --- picking ---

Object* ViewManipulator::pick(double x, double y) {
    return Impl::pickAt(*this, x, y, false);
}

Object* ViewManipulator::Impl::pickAt(ViewManipulator& vm, double x, double y, bool renderAspect) {
    RenderView* view = vm.renderView();
    if (vm.camera_ == nullptr || view == nullptr) return nullptr;
    const IntQuad& q = vm.viewport_;
    // The view fractions are (x - left) / (right - left) and (y - bottom) / (top - bottom) with
    // the signed spans; the picker takes the same fractions from a grid that grows each way.
    const int64_t spanX = int64_t{q.right} - q.left;
    const int64_t spanY = int64_t{q.top} - q.bottom;
    // A zero span leaves no fraction to take. Spans of INT32_MAX or more are refused because one
    // is added to them below and the sum has to fit an int.
    if (spanX == 0 || spanY == 0 || std::llabs(spanX) >= INT32_MAX ||
        std::llabs(spanY) >= INT32_MAX)
        return nullptr;
    const int64_t px = static_cast<int64_t>(x) - q.left;
    const int64_t py = static_cast<int64_t>(y) - q.bottom;
    // The offset is turned round where the span is negative. With top 0, bottom 600 and y 150,
    // spanY is -600 and py is -450, so gy is 450 on a grid of 601 steps: three quarters of the way
    // from bottom to top, as before.
    const int64_t gx = spanX > 0 ? px : -px;
    const int64_t gy = spanY > 0 ? py : -py;
    // A point outside the viewport is still passed on, as a negative or oversized offset, as long
    // as it fits an int.
    if (std::llabs(gx) > INT32_MAX || std::llabs(gy) > INT32_MAX) return nullptr;
    return pickMemberAt(*view, vm.camera_, static_cast<int>(std::llabs(spanX) + 1),
                        static_cast<int>(std::llabs(spanY) + 1), static_cast<int>(gx),
                        static_cast<int>(gy), renderAspect,
                        vm.pickFilterOn_ ? &vm.pickFilter_ : nullptr);
}

// --- the press ---

void ViewManipulator::mouseDown(double x, double y, bool shift, bool control, bool alt) {
    downX_ = curX_ = x;
    downY_ = curY_ = y;
    shift_ = shift;
    control_ = control;
    alt_ = alt;
    // Flags and members are cleared before the camera test, so a press without a camera carries
    // nothing over from the press before.
    objectsChanged_ = cameraChanged_ = putBack_ = false;
    moved_ = 0;
    // The press works from its own copy of kind and mode. setMode and setTargetKind write only the
    // chosen pair, so a change during a drag leaves the active pair as it was.
    activeKind_ = targetKind_;
    activeMode_ = mode_;
    members_.setCount(0);
    started_ = 0;
    if (camera_ == nullptr) return;
    const Matrix4 cameraWorld = camera_->worldMatrix();
    for (int i = 0; i < 3; ++i)
        cameraAxes_[i] = cameraWorld.row(static_cast<unsigned>(i));

    SceneX* scene = Impl::scene(*this);
    if (scene != nullptr) {
        const int n = scene->selectionCount();
        members_.reserve(n);
        for (int i = 0; i < n; ++i)
            members_.append(scene->selected(i));
        Impl::filterMembers(*this, *scene);
    }

    const bool ortho = orthographic_;
    switch (activeKind_) {
        case kTargetCamera: {
            Impl::sizeLists(*this, Impl::kCameraSlots);
            // While the animation holds the main camera off its pose, the press beeps and begins
            // no camera worker. The lists are already sized and the flags cleared by then.
            if (Impl::mainCameraOffPose(*this)) {
                beep();
                return;
            }
            switch (activeMode_) {
                case kTumble:
                    // An orthographic view is tracked instead of tumbled or rolled, with or
                    // without Control. In other views Control swaps tumble with roll, and below it
                    // swaps track with dolly in every view.
                    if (ortho) {
                        beginCameraTrack();
                    } else if (control_) {
                        beginCameraRoll();
                    } else {
                        beginCameraTumble();
                    }
                    break;
                case kRoll:
                    if (ortho) {
                        beginCameraTrack();
                    } else if (control_) {
                        beginCameraTumble();
                    } else {
                        beginCameraRoll();
                    }
                    break;
                case kTrack:
                    control_ ? beginCameraDolly() : beginCameraTrack();
                    break;
                case kDolly:
                    control_ ? beginCameraTrack() : beginCameraDolly();
                    break;
                // Zoom and pick start no worker at the press; they have their own case to keep
                // them out of the default, which would start a track or a tumble.
                case kZoom:
                case kPick:
                    break;
                default:
                    ortho ? beginCameraTrack() : beginCameraTumble();
                    break;
            }
            break;
        }
        case kTargetLight:
            // The light dragger gets every press on this target, whatever the mode.
            if (lightDragger_ != nullptr) lightDragger_->begin(x, y, shift);
            break;
        default: {
            // Sized only now because filterMembers may have added or dropped members; a count
            // taken earlier would not match the slots.
            Impl::sizeLists(*this, members_.count() + 2);
            // Alt reverses the stored axis setting for this one press: local axes are used when
            // exactly one of the two is on.
            localAxes_ = (objectAxisMode_ != 0) != alt_;
            switch (activeMode_) {
                case kTumble:
                    control_ ? beginObjectRoll() : beginObjectTumble();
                    break;
                case kRoll:
                    control_ ? beginObjectTumble() : beginObjectRoll();
                    break;
                case kTrack:
                    control_ ? beginObjectDolly() : beginObjectTrack();
                    break;
                case kDolly:
                    control_ ? beginObjectTrack() : beginObjectDolly();
                    break;
                case kZoom:
                case kPick:
                    break;
                case kScale:
                    beginObjectScale();
                    break;
                default:
                    beginObjectTumble();
                    break;
            }
            break;
        }
    }
}

// --- the nudge ---

void ViewManipulator::nudge(int32_t direction, bool shift, bool control, bool alt) {
    // The other modes have no nudge. Returning before mouseDown keeps the state of the last press
    // intact.
    if (mode_ != kTumble && mode_ != kRoll && mode_ != kTrack && mode_ != kDolly && mode_ != kScale)
        return;
    // Pressing at (0, 0) makes the drag position below equal to the step itself.
    mouseDown(0.0, 0.0, shift, control, alt);
    double step = 0.0;
    // Control swaps tumble with roll and track with dolly at the press, and both modes of a pair
    // share a step here, so testing mode_ is enough.
    if (mode_ == kTrack || mode_ == kDolly) {
        step = shift ? 10.0 : 1.0;
    } else if (mode_ == kScale) {
        step = shift ? 0.1 : 0.01;
    } else if (targetKind_ == kTargetCamera) {
        step = shift ? 15.0 : 5.0;  // degrees
    } else {
        step = shift ? 0.26179939166666666 : 0.0872664638888889;  // 15 and 5 degrees in radians
    }
    static constexpr double kDirections[4][2] = {{-1.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0}};
    // Directions 0 to 3 are left, right, +y and -y; others are clamped, so 7 acts as 3. Direction
    // 2 with Shift in track mode drags to (0, 10).
    const int d = std::clamp(direction, 0, 3);
    // Control moves the pivot in a nudge, so the workers see Alt in its place.
    mouseDrag(kDirections[d][0] * step, kDirections[d][1] * step, shift, alt, control, alt, true,
              0);
    int32_t scratch = 0;
    mouseUp(false, &scratch, false, false, false);
}

// --- helpers ---

SceneX* ViewManipulator::Impl::scene(const ViewManipulator& vm) {
    // Null also when the camera's scene is not a SceneX; mouseDown then goes on with an empty
    // member list.
    return vm.camera_ != nullptr ? dynamic_cast<SceneX*>(vm.camera_->scene()) : nullptr;
}

LumiTrackManager* ViewManipulator::Impl::trackManager() {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? manager->trackManager() : nullptr;
}

// The cast is unchecked, so the kind test has to come first. Callers skip a null result, which
// leaves that member's slots at their reset values.
DAGNode* ViewManipulator::Impl::movable(SceneMember* member) {
    return isObjectLightOrCamera(member) ? static_cast<DAGNode*>(member) : nullptr;
}

// A node without a parent, or no node at all, counts as standing in world space, hence the
// identity.
Matrix4 ViewManipulator::Impl::parentWorld(DAGNode* node) {
    DAGNode* parent = node != nullptr ? node->parent() : nullptr;
    return parent != nullptr ? parent->worldMatrix() : Matrix4::identity();
}

// True when the camera's track has no pose of its own at the current frame. The first camera track
// that drives this camera and has segments decides; later ones are not looked at, and without such
// a track the answer is false.
bool ViewManipulator::Impl::cameraOffPose(LumiTrackManager& tracks, const Camera* camera) {
    SceneX* scene = tracks.mainScene();
    if (scene == nullptr || camera == nullptr) return false;
    // A current frame between two whole frames is cut toward zero, so 12.8 looks up frame 12.
    const int frame = static_cast<int>(std::trunc(tracks.sceneCurrentFrame()));
    const int count = scene->animTrackCount();
    for (int i = 0; i < count; ++i) {
        auto* track = dynamic_cast<AnimTrack*>(scene->animTrack(i));
        if (track == nullptr || track->trackType() != AnimTrack::kCameraTrack ||
            track->node() != camera || track->segmentCount() == 0)
            continue;
        AnimTrackSegment* segment = track->segmentAtFrame(frame, true, nullptr, nullptr);
        // The second lookup, with the flag off, runs only when the first finds nothing. If both
        // fail, or the segment found is a transition, the camera counts as off its pose.
        if (segment == nullptr) segment = track->segmentAtFrame(frame, false, nullptr, nullptr);
        return segment == nullptr || segment->isTransition() != 0;
    }
    return false;
}

// Only the scene manager's main camera can be refused, and only while cameraAnimationLock is off;
// every other camera gives false and may be moved.
bool ViewManipulator::Impl::mainCameraOffPose(const ViewManipulator& vm) {
    LumiSceneManager* manager = sceneManager();
    if (manager == nullptr || vm.camera_ == nullptr || vm.camera_ != manager->mainCamera() ||
        manager->cameraAnimationLock)
        return false;
    LumiTrackManager* tracks = manager->trackManager();
    return tracks != nullptr && cameraOffPose(*tracks, vm.camera_);
}

bool ViewManipulator::Impl::animationPutsBack(const ViewManipulator& vm) {
    LumiTrackManager* tracks = trackManager();
    if (tracks == nullptr) return false;
    std::vector<Object*> objects;
    objects.reserve(static_cast<size_t>(vm.members_.count()));
    for (SceneMember* member : vm.members_) {
        auto* object = dynamic_cast<Object*>(member);
        // A single member that is not an Object, such as a light or a camera, settles the answer
        // as false for the whole selection.
        if (object == nullptr) return false;
        objects.push_back(object);
    }
    return tracks->transitionsPutBack(objects);
}

// Saves the tracks and their nodes ahead of what is about to move: the members when objectsToo is
// set, otherwise the camera. It has to run before the first change, since the checkpoint records
// the state it finds.
void ViewManipulator::Impl::checkpoint(ViewManipulator& vm, bool objectsToo) {
    std::vector<SceneMember*> tracks;
    if (LumiTrackManager* manager = trackManager()) manager->collectTracksAndNodes(tracks, false);
    DynArray<SceneMember*> list(static_cast<int>(tracks.size()) + vm.members_.count() + 1, 10);
    for (SceneMember* track : tracks)
        list.append(track);
    if (objectsToo) {
        for (SceneMember* member : vm.members_)
            list.append(member);
    } else if (vm.camera_ != nullptr) {
        list.append(vm.camera_);
    }
    if (!list.isEmpty()) checkpointMemberList(list, objectsToo);
}

// Replaces the local matrix with base world times m times the inverse of the base parent. Since it
// starts from the stored base and not from the node's present matrix, m is the whole change since
// the base was taken; passing only the latest step would lose the earlier ones.
void ViewManipulator::Impl::applyWorld(ViewManipulator& vm, int i, const Matrix4& m) {
    DAGNode* node = movable(vm.members_[i]);
    if (node == nullptr) return;
    const Matrix4 world = Matrix4::multiply(vm.baseWorld_[i], m);
    node->localTransform().setMatrix(Matrix4::multiply(world, vm.baseParentInverse_[i]));
}

// Averages the members' origins in world space: origins at x 0 and x 4 give 2. It also fills
// baseWorld_ for each movable member, so it needs the lists sized first and has to run before
// applyWorld.
Vector3 ViewManipulator::Impl::selectionPivot(ViewManipulator& vm) {
    const int n = vm.members_.count();
    Vector3 sum;
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        DAGNode* node = movable(vm.members_[i]);
        if (node == nullptr) continue;
        vm.baseWorld_[i] = node->worldMatrix();
        sum = sum + Matrix4::transformPoint(vm.baseWorld_[i], node->localTransform().origin());
        ++counted;
    }
    // Divides by the members counted, not by n, so skipped ones do not pull the pivot; with none
    // counted the pivot is the world origin.
    return counted > 0 ? sum * (1.0 / counted) : Vector3{};
}

void ViewManipulator::Impl::filterMembers(ViewManipulator& vm, SceneX& scene) {
    using namespace view_manipulator_detail;
    DynArray<SceneMember*>& members = vm.members_;
    if (!vm.keepAllSelected_) {
        // A text null stands for its characters: they move, each once, and the null does not.
        std::unordered_set<const SceneMember*> listed(members.begin(), members.end());
        // The count is fixed before the loop because characters are appended to the same list;
        // they are not searched for children in turn.
        const int n = members.count();
        for (int i = 0; i < n; ++i) {
            if (!isTextBlockNull(members[i])) continue;
            auto* null = static_cast<DAGNode*>(members[i]);
            const int children = null->childCount(false);
            for (int c = 0; c < children; ++c) {
                DAGNode* child = null->child(c);
                // The set starts with the whole selection, so a character that was selected along
                // with its null is not listed twice and would not be moved twice.
                if (child != nullptr && listed.insert(child).second) members.append(child);
            }
        }
        // The nulls go only after their children are listed. Top-level primitives are dropped in
        // the same pass, and both stay when keepAllSelected_ is set.
        SceneMember** kept = std::remove_if(members.begin(), members.end(), [](SceneMember* m) {
            Object* object = asObject(m);
            return isTextBlockNull(m) || (object != nullptr && object->isTopLevelPrimitive());
        });
        members.setCount(static_cast<int>(kept - members.begin()));
    }
    // Each member is judged by the scene's selection alone, so one pass keeps the survivors in
    // their order.
    const bool keepAll = vm.keepAllSelected_;
    // A true result drops the member. Without this pass a child selected together with its parent
    // would move twice, once by itself and once carried by the parent.
    SceneMember** kept =
        std::remove_if(members.begin(), members.end(), [&scene, keepAll](SceneMember* member) {
            DAGNode* node = movable(member);
            DAGNode* parent = node != nullptr ? node->parent() : nullptr;
            if (parent != nullptr && scene.isSelected(member) && scene.isSelected(parent)) {
                // A selected parent carries the member, unless the member moves on its own: a
                // shown fragment, or a character of a text whose null alone is selected of its
                // family.
                const bool shownFragment = objectFlag(member, ObjectFlags::isFragment) &&
                                           objectFlag(parent, ObjectFlags::fragmentsShown);
                DAGNode* grandparent = parent->parent();
                // Take a null and one of its characters, both selected. The null was dropped
                // above, so the character stays and moves itself; if the null's own parent is
                // selected too, that parent carries the character, which is dropped. With keepAll
                // the null is still listed and carries it.
                const bool character = !keepAll && !showsFragments(member) &&
                                       isTextBlockNull(parent) &&
                                       (grandparent == nullptr || !scene.isSelected(grandparent));
                return !(shownFragment || character);
            }
            // An object split into shown fragments moves through them.
            return showsFragments(member);
        });
    members.setCount(static_cast<int>(kept - members.begin()));
}

// Resets every slot as well as resizing, so a slot that a worker does not fill holds zero or the
// identity and not a value from an earlier drag. At least two slots exist even for a smaller n.
void ViewManipulator::Impl::sizeLists(ViewManipulator& vm, int n) {
    n = std::max(n, 2);
    for (DynArray<Vector3>* list :
         {&vm.baseOrigins_, &vm.basePoints_, &vm.baseAngles_, &vm.axisX_, &vm.axisY_}) {
        list->setCount(n);
        std::fill(list->begin(), list->end(), Vector3{});
    }
    for (DynArray<Matrix4>* list :
         {&vm.baseWorld_, &vm.baseParentInverse_, &vm.scaleInto_, &vm.scaleBack_}) {
        list->setCount(n);
        std::fill(list->begin(), list->end(), Matrix4::identity());
    }
}
