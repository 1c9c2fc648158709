// The release: zoom, click and rectangle selection, or the commit into the animation poses.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/views/view_manipulator.h"
#include "app/views/view_manipulator_impl.h"
#include "core/system_utils.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_picking.h"
#include "project/lumi_scene_manager.h"
#include "scene/camera.h"
#include "scene/dag_node.h"
#include "scene/object.h"
#include "scene/render_view.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "timeline/track_manager.h"

namespace view_manipulator_release_detail {

// Cameras are told apart by exact name: zoom and commit write a camera's move into the animation
// poses when it bears this one.
constexpr char kMainCameraName[] = "dflt_cam";
constexpr char kProfileCameraName[] = "profile_cam";
// Zoom factors of one click, in and out; their product is 1.
constexpr double kZoomIn = 0.6;
constexpr double kZoomOut = 1.6666666666666667;
// A zoom rectangle is a drag of more than this many pixels both ways.
constexpr double kZoomRectMinimum = 10.0;

// A null camera matches no name, so callers may pass vm.camera_ unchecked.
bool named(const Camera* camera, const char* name) {
    return camera != nullptr && std::strcmp(camera->name(), name) == 0;
}

// The selection as it stands, to be put back after a swap.
void saveSelection(SceneX& scene, DynArray<SceneMember*>& out) {
    // Emptied first, so a list used before ends up holding just the present selection. The entries
    // are bare pointers: the members must outlive the swap.
    out.setCount(0);
    out.reserve(scene.selectionCount());
    for (int i = 0; i < scene.selectionCount(); ++i)
        out.append(scene.selected(i));
}

// Puts a saved selection back without telling the members.
void restoreSelection(SceneX& scene, const DynArray<SceneMember*>& saved) {
    scene.clearSelection(false);
    for (SceneMember* member : saved)
        scene.addToSelection(member, false, false, false);
}

// The view fractions of a rectangle fitted to the render frame, as the picker fits a point.
void fitToFrame(const RenderView& view, double cameraAspect, double frameAspect, double& f) {
    // Scales f about the centre 0.5 when the camera's view is wider than the frame. With camera
    // aspect 2.0 and frame aspect 1.6, f = 0.25 becomes 0.5 - 0.25 * 1.25 = 0.1875, while 0.5
    // stays put.
    if (view.flatView == 0 && frameAspect > 0.0 && cameraAspect > frameAspect)
        f = 0.5 - (0.5 - f) * cameraAspect / frameAspect;
}

}  // namespace view_manipulator_release_detail

// Ends the gesture along one of four paths, tested in this order: zoom mode zooms whether or not
// the mouse moved; a still press is a click, unless the target is a light or the view a drawing
// editor; pick mode selects by rectangle; the rest commits. A still press in pick mode in a
// drawing editor therefore reaches selectRectangle.
void ViewManipulator::mouseUp(bool groupMode, int32_t* groupResult, bool alt, bool extend,
                              bool renderAspect) {
    RenderView* view = renderView();
    const bool drawingEditor = view != nullptr && view->is2DView != 0;
    // A view without width or height has no pixels to zoom about or select in.
    if (camera_ != nullptr && !viewport_.empty() && activeMode_ != -1) {
        if (activeMode_ == kZoom) {
            Impl::zoom(*this);
        } else if (moved_ == 0 && targetKind_ != kTargetLight && !drawingEditor) {
            Impl::click(*this, groupMode, groupResult, alt, extend, renderAspect);
        } else if (activeMode_ == kPick) {
            Impl::selectRectangle(*this, groupMode, groupResult, alt, extend, renderAspect);
        } else {
            Impl::commit(*this);
        }
    }
    // Reset even when the test above skipped the release, so that no mode stays active. This has
    // to come after the paths above, because commit still reads the member list.
    activeKind_ = -1;
    activeMode_ = -1;
    members_ = DynArray<SceneMember*>(0, 10);
}

// Maps a pixel, counted from the view's top left, to world x and y. Just the translation of the
// camera's matrix enters, not its rotation. With the camera at the origin, orthoWidth 20, a view
// of 200 by 100 and aspect 2, pixel (50, 25) gives x = -10 + 5 = -5 and y = -5 + 7.5 = 2.5.
Vector3 ViewManipulator::viewPointToPlane(const Camera& camera, double w, double h, double aspect,
                                          double px, double py) {
    if (camera.projection() != CameraProjection::orthographic || !(w > 0.0) || !(aspect > 0.0))
        return {};
    const Vector3 o = const_cast<Camera&>(camera).worldMatrix().translation();
    const double width = camera.orthoWidth();
    return {o.x - width / 2.0 + px * width / w, o.y - width / (2.0 * aspect) + (h - py) * width / w,
            0.0};
}

void ViewManipulator::Impl::zoom(ViewManipulator& vm) {
    using namespace view_manipulator_release_detail;
    Camera& camera = *vm.camera_;
    // Tested before the checkpoint, so that a refused zoom leaves no undo level behind.
    if (mainCameraOffPose(vm)) {
        beep();
        return;
    }
    checkpoint(vm, false);
    const IntQuad& q = vm.viewport_;
    RenderView* view = vm.renderView();
    const bool zoomOut = vm.alt_;
    const bool rectangle = !zoomOut && view != nullptr && view->is2DView != 0 &&
                           std::fabs(vm.curX_ - vm.downX_) > kZoomRectMinimum &&
                           std::fabs(vm.curY_ - vm.downY_) > kZoomRectMinimum;
    if (rectangle) {
        const double w = q.spanX();
        const double h = double(q.bottom) - q.top;
        const double aspect = w / h;
        Vector3 p1 = viewPointToPlane(camera, w, h, aspect,
                                      static_cast<int32_t>(std::min(vm.downX_, vm.curX_)),
                                      static_cast<int32_t>(std::min(vm.downY_, vm.curY_)));
        Vector3 p2 = viewPointToPlane(camera, w, h, aspect,
                                      static_cast<int32_t>(std::max(vm.downX_, vm.curX_)),
                                      static_cast<int32_t>(std::max(vm.downY_, vm.curY_)));
        // p1 has the smaller pixel y and so the larger world y. A rectangle too narrow for the
        // view is widened, or its top and bottom would be cut off: 40 by 40 units at aspect 2 grow
        // by (80 - 40) / 2 = 20 on each side. A wider one keeps its width, and the view shows more
        // above and below it.
        const double rectHeight = p1.y - p2.y;
        if (rectHeight > 0.0 && aspect > (p2.x - p1.x) / rectHeight) {
            // Widened symmetrically to the view's aspect.
            const double grow = (rectHeight * aspect - (p2.x - p1.x)) / 2.0;
            p1.x -= grow;
            p2.x += grow;
        }
        const Vector3 centre{(p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0, 0.0};
        // One offset for eye and target keeps the viewing direction and the distance between them.
        const Vector3 offset = centre - camera.target();
        camera.setTarget(camera.target() + offset);
        camera.setEye(camera.eye() + offset);
        if (p2.x - p1.x > 0.0) camera.setOrthoWidth(p2.x - p1.x);
    } else {
        const double u = (vm.curX_ - q.left) / q.spanX() - 0.5;
        const double v = (vm.curY_ - q.bottom) / q.spanY() - 0.5;
        const double aspect = camera.aspect();
        // Held by value, because the new eye and target must both be worked out in the frame the
        // camera had before the zoom.
        const Matrix4 m = camera.worldMatrix();
        if (camera.projection() != CameraProjection::orthographic) {
            const double lens = camera.lens();
            // Zooming in stops once the camera is no farther than its lens length.
            if (zoomOut || lens < camera.distance()) {
                // Zooming in goes half the way to the target and zooming out goes back by the
                // whole distance, so one undoes the other: 100 to 50, then 50 to 100.
                double d = camera.mode() == CameraMode::handheld
                               ? (camera.eye() - camera.target()).length()
                               : camera.distance();
                if (!zoomOut) d *= 0.5;
                // The product a * f is the width the view covers at depth d, which puts t on the
                // ray through the pixel. With lens 50, aperture 36, distance 100 and u = 0.25,
                // zooming in has d = 50, f = 1 and t.x = 9; the target shifts sideways by the same
                // 9.
                const double f = d / lens;
                const double a = camera.aperture();
                const Vector3 t = zoomOut ? Vector3{-a * f * u, -a * f * v / aspect, d}
                                          : Vector3{a * f * u, a * f * v / aspect, -d};
                const Vector3 eye = Matrix4::transformPoint(m, t);
                const Vector3 target = Matrix4::transformPoint(m, {t.x, t.y, -camera.distance()});
                camera.setEye(eye);
                camera.setTarget(target);
                camera.setDistance((eye - target).length());
            }
        } else {
            const double k = zoomOut ? kZoomOut : kZoomIn;
            // The centre moves by the share s of the pixel's offset, which holds the point under
            // the pixel still. Zooming in with width 10 and u = 0.25 moves it 10 * 0.25 * 0.4 = 1
            // and makes the width 6; the point at 2.5 is then at (2.5 - 1) / 6 = 0.25 again.
            const double s = zoomOut ? k - 1.0 : 1.0 - k;
            const double width = camera.orthoWidth();
            const Vector3 t{width * u * s, width * v * s / aspect, 0.0};
            const Vector3 p1 = Matrix4::transformPoint(m, t);
            const Vector3 p2 = Matrix4::transformPoint(m, {t.x, t.y, -camera.distance()});
            if (zoomOut) {
                // Zooming out needs the opposite shift: 2 * eye - p1 mirrors p1 in the old eye.
                const Vector3 eye = camera.eye();
                const Vector3 target = camera.target();
                camera.setEye(eye * 2.0 - p1);
                camera.setTarget(target * 2.0 - p2);
            } else {
                camera.setEye(p1);
                camera.setTarget(p2);
            }
            camera.setOrthoWidth(width * k);
        }
    }
    if (named(&camera, kMainCameraName)) {
        // The pose takes the new camera first; in the other order updateAnimation would still work
        // from the pose as it was before the zoom.
        if (LumiTrackManager* tracks = trackManager()) {
            tracks->adjustAtPose(true, true, false, nullptr, nullptr, true);
            tracks->updateAnimation(tracks->sceneCurrentFrame(), true, 0, true);
        }
    }
}

void ViewManipulator::Impl::click(ViewManipulator& vm, bool groupMode, int32_t* groupResult,
                                  bool alt, bool extend, bool renderAspect) {
    if (groupResult != nullptr) *groupResult = 0;
    SceneX* scene = Impl::scene(vm);
    RenderView* view = vm.renderView();
    if (scene == nullptr || view == nullptr) return;
    LumiTrackManager* tracks = trackManager();
    Object* picked = pickAt(vm, vm.downX_, vm.downY_, renderAspect);
    // The highest object of the chain of selected parents answers for the click.
    DAGNode* node = picked;
    // With a word selected and one of its letters picked, the climb goes from the letter to the
    // word and stops there if the word's own parent is not selected. Reaching a node without a
    // parent yields none, and the click then counts as one on empty space.
    while (node != nullptr) {
        DAGNode* parent = node->parent();
        if (parent == nullptr) {
            node = nullptr;  // climbed past the top
            break;
        }
        if (!scene->isSelected(parent)) break;
        node = parent;
    }
    Object* object = asObject(node);
    if (object == nullptr) {
        if (!vm.shift_ && !extend && vm.clickDeselects_) {
            scene->clearSelection(true);
            if (tracks != nullptr) tracks->syncSelectionToTimeline();
        }
        return;
    }
    // Both lock tests come before the selection is touched, so a refused click leaves it as it
    // was. The second one refuses without a beep.
    if (tracks != nullptr && tracks->lockStateOfObject(object) != 1) {
        beep();
        return;
    }
    if (object->isLocked(true)) return;
    if (groupMode) {
        DAGNode* top = object->topLevelAncestor();
        if (Object* topObject = asObject(top)) object = topObject;
    }
    // With clickDeselects_ off, the toggle is withheld from the sole selected object, since it
    // would leave the selection empty.
    if (!vm.shift_ && !extend) {
        scene->makePrimarySelection(object);
    } else if (vm.clickDeselects_ || !(scene->selectionCount() == 1 && scene->isSelected(object))) {
        scene->toggleSelect(object, true, true);
    }
    if (alt && tracks != nullptr) {
        // The row's objects replace the selection just made, even one extended with Shift. An
        // object without a row keeps the selection from above.
        if (LumiTrackControl* row = tracks->trackRowOfObject(object, nullptr)) {
            scene->clearSelection(true);
            tracks->selectTrackRows(row, 0, false, true);
            tracks->selectObjectsOfSelectedRows(nullptr);
            tracks->refreshTimeline(nullptr);
        }
    }
    if (tracks != nullptr) tracks->syncSelectionToTimeline();
}

void ViewManipulator::Impl::selectRectangle(ViewManipulator& vm, bool groupMode,
                                            int32_t* groupResult, bool alt, bool extend,
                                            bool renderAspect) {
    using namespace view_manipulator_release_detail;
    SceneX* scene = Impl::scene(vm);
    RenderView* view = vm.renderView();
    if (scene == nullptr || view == nullptr) return;
    LumiTrackManager* tracks = trackManager();
    Camera& camera = *vm.camera_;
    const IntQuad& q = vm.viewport_;
    const bool drawingEditor = view->is2DView != 0;
    bool thin = false;
    // A drag without width or height would span no volume, so it gets one pixel. In a drawing
    // editor such a drag also acts as a click: single ends the loop below at the first hit unless
    // Shift is down.
    if (vm.curX_ == vm.downX_) {
        vm.curX_ += 1.0;
        thin = true;
    }
    if (vm.curY_ == vm.downY_) {
        vm.curY_ += 1.0;
        thin = true;
    }
    const bool single = thin && drawingEditor;
    double umin = (std::min(vm.downX_, vm.curX_) - q.left) / q.spanX();
    double umax = (std::max(vm.downX_, vm.curX_) - q.left) / q.spanX();
    double vmin = (std::min(vm.downY_, vm.curY_) - q.bottom) / q.spanY();
    double vmax = (std::max(vm.downY_, vm.curY_) - q.bottom) / q.spanY();

    const double ow = std::trunc(view->outputWidth);
    const double oh = std::trunc(view->outputHeight);
    const double savedAspect = camera.aspect();
    double r = view->pixelAspect;
    // The camera borrows the output's proportions for the rays below. With r = 1 the frame aspect
    // then equals the camera's, so fitToFrame changes nothing.
    if (renderAspect && ow > 0.0 && oh > 0.0) {
        camera.setAspect(ow / oh);
        r = 1.0;
    }
    if (ow > 0.0 && oh > 0.0) {
        const double frameAspect = r * ow / oh;
        for (double* f : {&umin, &umax, &vmin, &vmax})
            fitToFrame(*view, camera.aspect(), frameAspect, *f);
    }
    // The near and far points of the rays through the four corners bound the volume.
    Vector3 corners[8];
    camera.worldRayAt(umin, vmin, corners[0], corners[4]);
    camera.worldRayAt(umax, vmin, corners[1], corners[5]);
    camera.worldRayAt(umin, vmax, corners[2], corners[6]);
    camera.worldRayAt(umax, vmax, corners[3], corners[7]);
    // A return added between the borrowing and this line would leave the camera with the output's
    // aspect.
    camera.setAspect(savedAspect);

    DynArray<SceneMember*> saved;
    // Saved before the clearing below, since an empty result with clickDeselects_ off brings the
    // old selection back.
    saveSelection(*scene, saved);
    if (!vm.shift_ && !extend) scene->clearSelection(true);

    const bool filtered = vm.pickFilterOn_;
    const int count = filtered ? vm.pickFilter_.count() : scene->objectCount();
    for (int i = 0; i < count; ++i) {
        Object* candidate = filtered ? vm.pickFilter_[i] : scene->object(i);
        if (candidate == nullptr || !candidate->isVisible(true) || candidate->isLocked(true))
            continue;
        if (!candidate->touchesVolume(corners, view->flatView != 0)) continue;
        if (tracks != nullptr && tracks->lockStateOfObject(candidate) != 1) continue;
        // One group per rectangle: the first hit whose parent has a group number above 0 ends the
        // loop, and other hits are passed over. Without such a hit *groupResult keeps the value
        // the caller gave it.
        if (groupMode) {
            DAGNode* parent = candidate->parent();
            const int n = parent != nullptr && isGroupName(parent->name())
                              ? groupNumberFromName(parent->name())
                              : 0;
            if (n <= 0) continue;
            if (groupResult != nullptr) *groupResult = n;
            scene->select(parent, true);
            break;
        }
        scene->addToSelection(candidate, false, false, false);
        if (single && !vm.shift_) break;
    }
    scene->normalizeSelection();
    if (!vm.clickDeselects_ && scene->selectionCount() == 0) restoreSelection(*scene, saved);
    if (alt) {
        if (LumiObjectManager* objects = objectManager()) objects->selectWholeTextBlocks(false);
    }
}

void ViewManipulator::Impl::commit(ViewManipulator& vm) {
    using namespace view_manipulator_release_detail;
    if (vm.moved_ == 0) return;
    LumiTrackManager* tracks = trackManager();
    SceneX* scene = Impl::scene(vm);
    if (vm.objectsChanged_) {
        if (tracks == nullptr || scene == nullptr) return;
        // Objects inside their transitions go back where the animation puts them. In set mode no
        // notice is due, and capturing the poses under the frame would rewrite other tracks'
        // poses without the undo level this gesture did not take.
        if (vm.putBack_ && tracks->setMode()) {
            tracks->updateAnimation(tracks->sceneCurrentFrame(), true, 0, true);
            return;
        }
        DynArray<SceneMember*> saved;
        // adjustAtPose is handed no members, so the selection is lent to it: what moved goes in,
        // the poses are written, and the former selection returns.
        const bool swap = !named(vm.camera_, kProfileCameraName);
        if (swap) {
            // The poses take the placements of what moved: the members, or for an object shown
            // as fragments every fragment below it.
            saveSelection(*scene, saved);
            scene->clearSelection(false);
            for (SceneMember* member : vm.members_) {
                Object* object = asObject(member);
                // The fragments stand in for the object, which is not added itself; handles
                // without a target are skipped.
                if (object != nullptr && object->hasFlag(ObjectFlags::hasFragments) &&
                    object->hasFlag(ObjectFlags::fragmentsShown)) {
                    DynArray<NameHandle> descendants;
                    object->collectDescendants(descendants, false);
                    for (const NameHandle& handle : descendants)
                        if (auto* d = static_cast<SceneMember*>(handle.target()))
                            scene->addToSelection(d, false, false, false);
                } else {
                    scene->addToSelection(member, false, false, false);
                }
            }
        }
        // The order matters: the poses are written while the moved members are selected, and the
        // animation is evaluated last, from the poses just written.
        tracks->adjustAtPose(false, true, false, nullptr, nullptr, true);
        if (swap) restoreSelection(*scene, saved);
        tracks->updateAnimation(tracks->sceneCurrentFrame(), true, 0, true);
        return;
    }
    if (!vm.cameraChanged_) return;
    if (mainCameraOffPose(vm)) {
        beep();
        return;
    }
    // The drag reaches the poses if neither lock is set and this is the main camera; otherwise it
    // has changed the camera alone.
    LumiSceneManager* manager = sceneManager();
    if (tracks != nullptr && manager != nullptr && !manager->cameraAnimationLock &&
        named(vm.camera_, kMainCameraName) && !tracks->objectAnimationLock)
        tracks->adjustAtPose(true, false, false, nullptr, nullptr, true);
}
