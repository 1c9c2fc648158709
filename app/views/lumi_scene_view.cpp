#include "app/views/lumi_scene_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/controls/vl_background_chooser.h"
#include "app/views/lumi_multi_scene_view.h"
#include "app/views/lumi_scene_view_top_menu.h"
#include "app/views/space_bar_hold.h"
#include "app/views/standard_cameras.h"
#include "app/views/tool_numbers.h"
#include "app/views/view_manipulator.h"
#include "core/alert_message.h"
#include "exchange/lumi_object_manager.h"
#include "materials/images/image_map.h"
#include "platform/window/native_window.h"
#include "project/camera_view_manager.h"
#include "project/camera_view_service.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_prefs.h"
#include "project/scene_object_commands.h"
#include "render/gl/multi_pass_renderer.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/current_scene_source.h"
#include "scene/object.h"
#include "scene/object_c.h"
#include "scene/scene_x.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/vl_device.h"
#include "toolkit/vl_drag_ctl.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"
#include "toolkit/vl_picture.h"

namespace {

bool gSceneViewDrawing = false;
// The warning about tweaks is shown at most once per run.
bool gTweakWarningShown = false;

constexpr char kTweakWarning[] =
    "You are about to Tweak something. Using Tweaks may make it difficult to make changes or "
    "apply the animation to other objects. We recommend that you use the Pose controls for "
    "positioning objects. \r\r\r\rSee the User Guide for more about Tweaks.";
// The reason a view could not draw with OpenGL is told once per run, not once per frame.
bool gDraftReasonTold = false;

// The views draw one pass at a time through one renderer, which keeps its targets between
// frames (and lets go of them itself when the context family is made anew).
MultiPassRenderer& sceneViewRenderer() {
    // Never destroyed: at exit the contexts its targets belong to are already gone, and letting
    // go of them then would touch a dead context.
    static MultiPassRenderer& renderer = *new MultiPassRenderer;
    return renderer;
}

struct SchemeColors {
    float background[3];
    double selectedOpacity;
    double unselectedOpacity;
    float colors[15][3];
};

// Default, Light, Dark; colours 13 and 14 repeat 11 and 12.
constexpr SchemeColors kSchemes[3] = {
    {{0.63f, 0.63f, 0.63f},
     0.5,
     0.2,
     {{0.66f, 0.09f, 0.07f},
      {0.73f, 0.73f, 0.73f},
      {0.83f, 0.83f, 0.83f},
      {0.42f, 0.29f, 0.05f},
      {0.57f, 0.68f, 0.92f},
      {0.27f, 0.48f, 0.71f},
      {0.21f, 0.21f, 0.21f},
      {0.14f, 0.14f, 0.14f},
      {0.2f, 0.2f, 0.2f},
      {0.14f, 0.14f, 0.14f},
      {0.21f, 0.36f, 0.67f},
      {0.84f, 0.05f, 0.04f},
      {0.21f, 0.36f, 0.67f},
      {0.84f, 0.05f, 0.04f},
      {0.82f, 0.11f, 0.09f}}},
    {{0.93f, 0.93f, 0.93f},
     0.8,
     0.3,
     {{0.82f, 0.11f, 0.09f},
      {0.77f, 0.77f, 0.77f},
      {0.65f, 0.65f, 0.65f},
      {0.42f, 0.29f, 0.05f},
      {0.57f, 0.68f, 0.92f},
      {0.27f, 0.48f, 0.71f},
      {0.52f, 0.52f, 0.52f},
      {0.34f, 0.34f, 0.35f},
      {0.51f, 0.51f, 0.51f},
      {0.38f, 0.38f, 0.38f},
      {0.15f, 0.39f, 0.87f},
      {1.0f, 0.06f, 0.05f},
      {0.15f, 0.39f, 0.87f},
      {1.0f, 0.06f, 0.05f},
      {0.82f, 0.11f, 0.09f}}},
    {{0.1f, 0.1f, 0.1f},
     0.5,
     0.17,
     {{0.41f, 0.05f, 0.04f},
      {0.28f, 0.28f, 0.28f},
      {0.36f, 0.36f, 0.36f},
      {0.53f, 0.36f, 0.07f},
      {0.57f, 0.68f, 0.92f},
      {0.27f, 0.48f, 0.71f},
      {0.49f, 0.49f, 0.49f},
      {0.6f, 0.6f, 0.6f},
      {0.48f, 0.48f, 0.48f},
      {0.678f, 0.678f, 0.678f},
      {0.83f, 0.69f, 0.42f},
      {0.65f, 0.07f, 0.06f},
      {0.83f, 0.69f, 0.42f},
      {0.65f, 0.07f, 0.06f},
      {0.82f, 0.11f, 0.09f}}},
};

uint16_t channel16(float value) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint16_t>(static_cast<int>(v * 255.0f) * 257);
}

}  // namespace

LumiSceneView::DrawingScope::DrawingScope() {
    gSceneViewDrawing = true;
}
LumiSceneView::DrawingScope::~DrawingScope() {
    gSceneViewDrawing = false;
}

bool LumiSceneView::isDrawing() {
    return gSceneViewDrawing;
}

LumiSceneView::LumiSceneView(const vlRect& bounds, vlWindow* parent, int32_t commandId,
                             const char* cameraName, bool /*flagA*/, bool makeContext,
                             bool /*flagC*/)
    : vlGLWindow(parent, bounds, nullptr, commandId, makeContext),
      cameraName_(cameraName != nullptr ? cameraName : "") {
    if (const RenderView* source = rendererView()) renderView_.assign(*source);
    SceneX* scene = currentProgramScene();
    if (scene != nullptr && scene->findCamera(cameraName_.c_str()) != nullptr) {
        renderView_.cameraName = cameraName_.c_str();
    }
    renderView_.isActiveView = 0;
    renderView_.useObjectList = 0;
    vlRect client;
    clientRect(&client);
    manipulator_ =
        std::make_unique<ViewManipulator>(&renderView_, camera(), IntQuad::fromRect(client), false);
    enableHoverHighlight();
    setColorScheme(1);
}

LumiSceneView::~LumiSceneView() {
    renderView_.clearReferences();
    manipulator_.reset();
    topMenu_.reset();
    busyPicture_.reset();
}

const RenderView* LumiSceneView::rendererView() {
    LumiSceneManager* manager = sceneManager();
    return manager != nullptr ? &manager->sceneRenderer().renderView() : nullptr;
}

int LumiSceneView::viewWidth() const {
    vlRect r;
    clientRect(&r);
    return std::max(1, r.width());
}

int LumiSceneView::viewHeight() const {
    vlRect r;
    clientRect(&r);
    return std::max(1, r.height());
}

Camera* LumiSceneView::camera() const {
    SceneX* scene = currentProgramScene();
    return scene != nullptr ? scene->findCamera(cameraName_.c_str()) : nullptr;
}

bool LumiSceneView::isMainCameraName() const {
    return cameraName_ == standard_cameras::kMainCamera;
}

void LumiSceneView::applyCameraToView(Camera* camera) {
    if (camera == nullptr) return;
    camera->setAspect(static_cast<double>(viewWidth()) / viewHeight());
    if (manipulator_ != nullptr) {
        vlRect client;
        clientRect(&client);
        manipulator_->setView(camera, IntQuad::fromRect(client));
    }
}

void LumiSceneView::updateToolsForCamera() {
    Camera* cam = camera();
    if (cam == nullptr || manipulator_ == nullptr) return;
    const bool orthographic = cam->projection() == CameraProjection::orthographic;
    // A perspective camera may tumble and roll again, whatever another view had taken away.
    if (!orthographic && toolShelf_ != nullptr && focusedWindow() == this) {
        toolShelf_->enableButton(tool_numbers::kTumble);
        toolShelf_->enableButton(tool_numbers::kRoll);
    }
    manipulator_->setOrthographic(orthographic && !standard_cameras::isFreeCamera(cameraName_));
    if (toolShelf_ != nullptr) toolShelf_->selectTool(toolShelf_->currentTool(), -1, false);
}

void LumiSceneView::setToolShelf(LumiToolShelf* shelf) {
    toolShelf_ = shelf;
    if (shelf == nullptr) return;
    if (vlBackgroundChooser* chooser = shelf->backgroundChooser()) {
        chooser->setColor(renderView_.backgroundColor[0], renderView_.backgroundColor[1],
                          renderView_.backgroundColor[2]);
        chooser->setImageOpacity(static_cast<float>(renderView_.backgroundOpacity));
    }
}

void LumiSceneView::notifyToolShelf() {
    if (topMenu_ != nullptr && toolShelf_ != nullptr) toolShelf_->notifyOwner();
}

void LumiSceneView::setManipulatorSubject(int subject) {
    if (manipulator_ != nullptr) manipulator_->setTargetKind(subject);
}

void LumiSceneView::setManipulatorMode(int mode) {
    if (manipulator_ != nullptr) manipulator_->setMode(mode);
}

void LumiSceneView::shelfToolChanged(bool, bool takeTool, bool updateCursor) {
    if (takeTool && toolShelf_ != nullptr) {
        mode_ = toolShelf_->currentMode();
        tool_ = toolShelf_->currentTool();
        subTool_ = toolShelf_->currentSubTool();
    }
    if (!updateCursor) return;
    setMode(mode_);
    setTool(tool_);
    if (toolShelf_ != nullptr) toolShelf_->updateCursor(tool_, subTool_);
}

void LumiSceneView::setShelfBackgroundColor(const std::array<float, 4>& color) {
    setSceneBackgroundColor(color[0], color[1], color[2], color[3]);
}

std::array<float, 4> LumiSceneView::shelfBackgroundColor() const {
    return {renderView_.backgroundColor[0], renderView_.backgroundColor[1],
            renderView_.backgroundColor[2], static_cast<float>(renderView_.backgroundOpacity)};
}

void LumiSceneView::setShelfBackgroundImage(const std::string* name, const vlPicture*, bool on,
                                            bool, bool reload) {
    if (reload) {
        setBackgroundImage(name != nullptr ? name->c_str() : nullptr, nullptr, on);
    } else {
        renderView_.useBackgroundMedia = on ? 1 : 0;
    }
}

void LumiSceneView::setMode(int mode) {
    mode_ = mode;
    if (manipulator_ != nullptr) {
        manipulator_->setTargetKind(ViewManipulator::targetKindForShelfMode(mode));
    }
}

void LumiSceneView::setTool(int tool) {
    tool_ = tool;
    if (manipulator_ != nullptr && tool >= 0) {
        manipulator_->setMode(ViewManipulator::modeForTool(tool));
    }
}

void LumiSceneView::setBounds(const vlRect& rect) {
    if (busy_) setBusy(false);
    vlGLWindow::setBounds(rect);
    applyCameraToView(camera());
    renderView_.viewWidth = viewWidth();
    renderView_.viewHeight = viewHeight();
    const RenderView* source = rendererView();
    if (!isWindowless() && !isMainCameraName()) {
        renderView_.outputWidth = viewWidth();
        renderView_.outputHeight = viewHeight();
        renderView_.pixelAspect = 1.0;
    } else if (source != nullptr) {
        renderView_.outputWidth = source->outputWidth;
        renderView_.outputHeight = source->outputHeight;
        renderView_.pixelAspect = source->pixelAspect;
    }
}

void LumiSceneView::setCameraByName(Scene* scene, const char* name) {
    const std::string newName = name != nullptr ? name : "";
    const bool changed = newName != cameraName_;
    cameraName_ = newName;
    renderView_.cameraName = cameraName_.c_str();
    Camera* found = scene != nullptr ? scene->findCamera(cameraName_.c_str()) : nullptr;
    if (found == nullptr) {
        const std::string text = "Missing Camera: " + cameraName_;
        alertMessage(text.c_str());
        return;
    }
    applyCameraToView(found);
    if (changed && busy_) setBusy(false);
}

void LumiSceneView::setStandardCamera(int number) {
    renderView_.pixelAspect = 1.0;
    renderCameraLook_ = false;
    mainCameraFlag_ = false;
    if (number == 1) {
        setCameraByName(currentProgramScene(), standard_cameras::kMainCamera);
        renderCameraLook_ = true;
        mainCameraFlag_ = true;
        if (const RenderView* source = rendererView()) {
            renderView_.pixelAspect = source->pixelAspect;
            renderView_.outputWidth = source->outputWidth;
            renderView_.outputHeight = source->outputHeight;
        }
    } else if (const char* name = standard_cameras::name(number)) {
        setCameraByName(currentProgramScene(), name);
    }
    updateToolsForCamera();
    if (topMenu_ != nullptr) topMenu_->syncToStandardCamera(number);
    requestRedraw();
}

void LumiSceneView::resetToDefaultCamera() {
    const int32_t drawMode = renderView_.glRenderMode;
    if (const RenderView* source = rendererView()) renderView_.assign(*source);
    renderView_.glRenderMode = drawMode;
    renderView_.cameraName = standard_cameras::kMainCamera;
}

void LumiSceneView::setTopMenu(LumiSceneViewTopMenu* menu) {
    if (topMenu_.get() != menu) topMenu_.reset(menu);
}

void LumiSceneView::setBusyPicture(vlPicture* picture) {
    const bool bothNone = picture == nullptr && busyPicture_ == nullptr;
    if (picture != busyPicture_.get()) busyPicture_.reset(picture);
    if (!bothNone) requestRedraw();
}

void LumiSceneView::resetContents() {
    busy_ = false;
    memberHandles_ = DynArray<NameHandle>();
    renderView_.clearReferences();
    renderView_.useObjectList = 0;
    renderView_.useBackgroundMedia = 0;
    requestRedraw();
}

void LumiSceneView::setBackgroundImage(const char* path, const ImageThumbnail* thumbnail,
                                       bool show) {
    if (path != nullptr && *path == 0) path = nullptr;
    RenderView* shared = nullptr;
    if (LumiSceneManager* manager = sceneManager()) {
        shared = &manager->sceneRenderer().renderView();
    }
    renderView_.useBackgroundMedia = show ? 1 : 0;
    if (shared != nullptr) shared->useBackgroundMedia = show ? 1 : 0;
    SceneX* scene = currentProgramScene();
    if (scene == nullptr) return;
    const std::string mapName = backgroundMapName();
    auto* map = dynamic_cast<ImageMap*>(scene->findImageMap(mapName.c_str()));
    auto refer = [&](ImageMap* to) {
        const NameHandle handle =
            to != nullptr ? NameHandle(scene->nameTable(), to->name()) : NameHandle();
        renderView_.backgroundMedia = handle;
        if (shared != nullptr) shared->backgroundMedia = handle;
    };
    if (map != nullptr && path != nullptr && map->imageFileName() != nullptr &&
        std::strcmp(map->imageFileName(), path) == 0) {
        map->setAlwaysMark(1);
        refer(map);
        return;
    }
    // A view without a picture of its own, told to show none, leaves the renderer's picture be:
    // it is the other views' (the drawing view, opened without one, would take it from the 3D
    // views, which then let go of theirs).
    if (map == nullptr && path == nullptr) {
        renderView_.backgroundMedia = NameHandle();
        return;
    }
    refer(nullptr);
    if (map != nullptr) {
        const std::string oldFile = map->imageFileName() != nullptr ? map->imageFileName() : "";
        SceneMember* file = map->imageFileMember();
        map->setAlwaysMark(0);
        delete map;
        // The picture's file goes too, unless another map still shows it; that map then keeps it
        // as long as it is kept itself, so that the file is never left behind it.
        if (file != nullptr) {
            file->setAlwaysMark(0);
            if (scene->findImageMapByFile(oldFile.c_str()) == nullptr) delete file;
        }
    }
    if (path == nullptr) return;
    map = new ImageMap(scene, mapName.c_str());
    map->setAlwaysMark(1);
    map->setImageFileName(path);
    if (thumbnail != nullptr) map->setThumbnail(thumbnail, true);
    if (SceneMember* file = map->imageFileMember()) file->setAlwaysMark(1);
    refer(map);
}

void LumiSceneView::releaseBackgroundImage(bool show) {
    renderView_.useBackgroundMedia = show ? 1 : 0;
    LumiSceneManager* manager = sceneManager();
    RenderView* shared = manager != nullptr ? &manager->sceneRenderer().renderView() : nullptr;
    if (shared != nullptr) shared->useBackgroundMedia = show ? 1 : 0;
    if (shared != nullptr && shared->backgroundMedia.name() != nullptr &&
        backgroundMapName() == shared->backgroundMedia.name()) {
        shared->backgroundMedia = NameHandle();
    }
    renderView_.backgroundMedia = NameHandle();
}

const char* LumiSceneView::backgroundImagePath() const {
    SceneX* scene = currentProgramScene();
    if (scene == nullptr) return nullptr;
    auto* map = dynamic_cast<ImageMap*>(scene->findImageMap(backgroundMapName().c_str()));
    return map != nullptr ? map->imageFileName() : nullptr;
}

void LumiSceneView::setColorScheme(int scheme) {
    colorScheme_ = scheme;
    const SchemeColors& s = kSchemes[scheme == 2 ? 1 : scheme == 3 ? 2 : 0];
    for (int i = 0; i < 3; ++i)
        renderView_.backgroundColor[i] = s.background[i];
    renderView_.backgroundColor[3] = 1.0f;
    renderView_.ghostOpacitySelected = s.selectedOpacity;
    renderView_.ghostOpacity = s.unselectedOpacity;
    for (int c = 0; c < 15; ++c) {
        // The floor grid and its axes keep their own greys: the scheme's colours 14 and 15 are
        // line reds, which would paint the floor of every view red.
        if (c == static_cast<int>(DrawingColor::floorGrid) ||
            c == static_cast<int>(DrawingColor::floorAxis))
            continue;
        for (int i = 0; i < 3; ++i)
            renderView_.drawingColors[c][i] = s.colors[c][i];
        renderView_.drawingColors[c][3] = 1.0f;
    }
    // Its callers ask for the redraw; a hidden view's is drawn when shown, not kept.
    forgetKeptPicture();
}

void LumiSceneView::sceneBackgroundColor(float out[4]) const {
    std::memcpy(out, renderView_.backgroundColor, sizeof(renderView_.backgroundColor));
}

void LumiSceneView::setSceneBackgroundColor(float red, float green, float blue,
                                            float imageOpacity) {
    renderView_.backgroundColor[0] = red;
    renderView_.backgroundColor[1] = green;
    renderView_.backgroundColor[2] = blue;
    renderView_.backgroundColor[3] = 1.0f;
    renderView_.backgroundOpacity = imageOpacity;
    forgetKeptPicture();
}

double LumiSceneView::directionAngle(const vlPoint& point, const vlRect& rect) {
    const int cx = rect.left() + (rect.right() - rect.left()) / 2;
    const int cy = rect.top() + (rect.bottom() - rect.top()) / 2;
    const double dx = point.x() - cx;
    const double dy = cy - point.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0) return 90.0;
    const double angle = std::acos(std::clamp(dy / length, -1.0, 1.0)) * 57.2957786667;
    return dx < 0 ? 360.0 - angle : angle;
}

void LumiSceneView::viewToWorld(Vector3* out, const vlPoint& point, double* scale) const {
    *out = Vector3{0.0, 0.0, 0.0};
    if (scale != nullptr) *scale = 0.0;
    Camera* cam = camera();
    if (cam == nullptr || cam->projection() != CameraProjection::orthographic) return;
    const double w = viewWidth();
    const double h = viewHeight();
    const double s = cam->orthoWidth() / w;
    const Vector3 eye = cam->worldMatrix().translation();
    const double x0 = eye.x - cam->orthoWidth() * 0.5;
    const double y0 = eye.y - (cam->orthoWidth() / (w / h)) * 0.5;
    *out = Vector3{point.x() * s + x0, (h - point.y()) * s + y0, 0.0};
    if (scale != nullptr) *scale = s;
}

void LumiSceneView::worldToView(vlPoint* out, const Vector3& world, double* scale) const {
    out->set(0, 0);
    if (scale != nullptr) *scale = 0.0;
    Camera* cam = camera();
    if (cam == nullptr || cam->projection() != CameraProjection::orthographic) return;
    const double w = viewWidth();
    const double h = viewHeight();
    const double s = cam->orthoWidth() / w;
    if (s <= 0.0) return;
    const Vector3 eye = cam->worldMatrix().translation();
    const double x0 = eye.x - cam->orthoWidth() * 0.5;
    const double y0 = eye.y - (cam->orthoWidth() / (w / h)) * 0.5;
    out->set(static_cast<int32_t>((world.x - x0) / s),
             static_cast<int32_t>(h - static_cast<int32_t>((world.y - y0) / s)));
    if (scale != nullptr) *scale = s;
}

namespace {

Object* objectOf(const NameHandle& handle) {
    return dynamic_cast<Object*>(static_cast<SceneMember*>(handle.target()));
}

}  // namespace

void LumiSceneView::setViewMembers(const DynArray<NameHandle>& members, bool refresh) {
    // A new array, not a shortened one: handles left in a shortened array's spare slots would keep
    // names of a scene that may be deleted before the view.
    DynArray<NameHandle> kept(0, 10);
    for (int i = 0; i < members.count(); ++i) {
        members[i].resolve();
        if (members[i].target() != nullptr) kept.append(members[i]);
    }
    membersGiven_ = kept.count() > 0;
    memberHandles_ = std::move(kept);
    rebuildViewLists();
    if (refresh) frameMembers(false);
}

void LumiSceneView::rebuildViewLists() {
    renderView_.objectList.setCount(0);
    renderView_.objectListStates.setCount(0);
    renderView_.soloOffMembers.setCount(0);
    renderView_.soloOffStates.setCount(0);
    std::vector<SceneMember*> rows;
    ProjectPanel* objectList = projectPanel(kObjectListPanel);
    const bool fromRows = (membersGiven_ || drawingEditor_) && objectList != nullptr &&
                          objectList->layerRowMembers(rows) && !rows.empty();
    if (fromRows) {
        rebuildFromRows(rows);
        indexMembers();
        return;
    }
    renderView_.useObjectList = memberHandles_.count() > 0 ? 1 : 0;
    if (memberHandles_.count() == 0) return;
    DynArray<Object*> editable;
    for (int i = 0; i < memberHandles_.count(); ++i) {
        Object* object = objectOf(memberHandles_[i]);
        const bool locked = object != nullptr && object->isLocked(true);
        renderView_.objectList.append(memberHandles_[i]);
        renderView_.objectListStates.append(locked ? 1 : 0);
        if (object != nullptr && !locked) editable.append(object);
    }
    manipulator_->setPickFilter(editable);
    indexMembers();
}

void LumiSceneView::rebuildFromRows(const std::vector<SceneMember*>& rows) {
    struct Passing {
        Object* object;
        bool visible, solo, ghost, locked;
    };
    std::vector<Passing> passing;
    passing.reserve(rows.size());
    std::unordered_set<const Object*> seen;  // a track's head row can name one of its members
    for (SceneMember* member : rows) {
        auto* object = dynamic_cast<Object*>(member);
        if (object == nullptr || !seen.insert(object).second) continue;
        if (skipNullObjects_ && isNullObject(object)) continue;
        // A drawing view edits outlines: extruded objects that select as one.
        if (drawingEditor_ &&
            (!object->hasFlag(ObjectFlags::selectionOwner) || object->subkind() != 2))
            continue;
        if (!includeUndrawn_ && !object->isDrawn()) continue;
        if (selectedOnly_ && !object->isSelected()) continue;
        if (editorVisibility_) {
            passing.push_back({object, object->isEditorVisible(true), object->isEditorSolo(true),
                               object->isEditorSoloGhost(true), object->isLocked(true)});
        } else {
            passing.push_back({object, object->isVisible(true), object->isSolo(true),
                               object->isSoloGhost(true), object->isLocked(true)});
        }
    }
    renderView_.useObjectList = 1;
    // The solo and ghost members first: with any of them the others are ghosts or not drawn.
    bool anySolo = false;
    bool anyGhost = false;
    for (const Passing& p : passing) {
        if (!p.visible || !(p.solo || p.ghost)) continue;
        renderView_.objectList.append(p.object->nameHandle());
        renderView_.objectListStates.append(p.locked ? 1 : 0);
        anySolo = true;
        anyGhost = anyGhost || p.ghost;
    }
    DynArray<Object*> editable;
    for (const Passing& p : passing) {
        if (!p.locked) editable.append(p.object);
        if (!(p.visible || showHidden_) || p.solo || p.ghost) continue;
        if (!anySolo) {
            renderView_.objectList.append(p.object->nameHandle());
            renderView_.objectListStates.append(p.locked ? 1 : 0);
        } else if (anyGhost) {
            renderView_.soloOffMembers.append(p.object->nameHandle());
            renderView_.soloOffStates.append(p.locked ? 1 : 0);
        }
    }
    manipulator_->setPickFilter(editable);
    DynArray<NameHandle> drawn(0, 10);
    for (int i = 0; i < renderView_.objectList.count(); ++i)
        if (objectOf(renderView_.objectList[i]) != nullptr) drawn.append(renderView_.objectList[i]);
    memberHandles_ = std::move(drawn);
}

void LumiSceneView::indexMembers() const {
    const DynArray<NameHandle>* lists[2] = {&renderView_.objectList, &renderView_.soloOffMembers};
    memberPlaces_.clear();
    memberPlaces_.reserve(static_cast<size_t>(lists[0]->count() + lists[1]->count()));
    indexedRenames_.clear();
    for (int l = 0; l < 2; ++l) {
        for (int i = 0; i < lists[l]->count(); ++i) {
            const NameHandle& handle = (*lists[l])[i];
            const NameEntry* entry = handle.entry();
            if (entry == nullptr) continue;
            // The first place wins: that is the entry whose state counts.
            memberPlaces_.try_emplace(entry, MemberPlace{l, i});
            const NameTable* table = handle.table();
            if (std::none_of(indexedRenames_.begin(), indexedRenames_.end(),
                             [&](const auto& seen) { return seen.first == table; }))
                indexedRenames_.emplace_back(table, handle.table()->renameCount());
        }
        indexedCounts_[l] = lists[l]->count();
    }
}

bool LumiSceneView::memberIndexStale(const NameTable* table) const {
    if (indexedCounts_[0] != renderView_.objectList.count() ||
        indexedCounts_[1] != renderView_.soloOffMembers.count())
        return true;
    for (const auto& [seen, renames] : indexedRenames_) {
        if (seen == table) return table->renameCount() != renames;
    }
    return false;
}

bool LumiSceneView::isEditableInView(const Object* object) const {
    if (object == nullptr) return false;
    if (renderView_.useObjectList != 0) {
        const DynArray<NameHandle>* lists[2] = {&renderView_.objectList,
                                                &renderView_.soloOffMembers};
        const DynArray<uint8_t>* states[2] = {&renderView_.objectListStates,
                                              &renderView_.soloOffStates};
        const NameHandle& name = object->nameHandle();
        if (memberIndexStale(name.table())) indexMembers();
        const NameEntry* entry = name.entry();
        const auto place = entry != nullptr ? memberPlaces_.find(entry) : memberPlaces_.end();
        // The name's place must still hold this object: its member may have been deleted.
        if (place == memberPlaces_.end() ||
            objectOf((*lists[place->second.list])[place->second.index]) != object)
            return false;
        const auto [l, i] = place->second;
        if (i < states[l]->count() && (*states[l])[i] != 0) return false;
    }
    return object->isVisibleInherited();
}

void LumiSceneView::frameMembers(bool selectedOnly) {
    SceneX* scene = currentProgramScene();
    Camera* cam = camera();
    if (scene == nullptr || cam == nullptr) return;
    // Asking a cluster for its bounds may rebuild it, and a rebuild may delete members and make
    // them anew (a flag read from a file makes its plane afresh): the clusters are asked first,
    // held by name and as the fit asks them, and the objects are taken after.
    // The view's listed members, else every object of the scene.
    const auto eachMember = [&](const auto& visit) {
        if (memberHandles_.count() > 0) {
            for (int i = 0; i < memberHandles_.count(); ++i)
                visit(objectOf(memberHandles_[i]));
        } else {
            for (int i = 0; i < scene->objectCount(); ++i)
                visit(scene->object(i));
        }
    };
    {
        std::vector<NameHandle> clusters;
        std::unordered_set<const Object*> seen;
        auto note = [&](Object* object) {
            if (object == nullptr || !seen.insert(object).second) return false;
            if (dynamic_cast<ObjectC*>(object) != nullptr) clusters.push_back(object->nameHandle());
            return true;
        };
        // An object seen already came with its descendants.
        eachMember([&](Object* object) {
            if (!note(object)) return;
            DynArray<NameHandle> below(0, 10);
            object->collectDescendants(below, false);
            for (int i = 0; i < below.count(); ++i)
                note(objectOf(below[i]));
        });
        for (const NameHandle& h : clusters) {
            auto* cluster = dynamic_cast<ObjectC*>(objectOf(h));
            if (cluster == nullptr) continue;
            Box3 bounds;
            if (drawingEditor_)
                cluster->boundsWithChildren(bounds, 2);
            else
                cluster->localBounds(bounds, 0);
        }
    }
    DynArray<DAGNode*> nodes;
    std::unordered_set<const DAGNode*> taken;
    auto take = [&](Object* object) {
        if (object == nullptr || (selectedOnly && !object->isSelected())) return;
        // An object already taken came with its descendants.
        if (!taken.insert(object).second) return;
        nodes.append(object);
        DynArray<NameHandle> below(0, 10);
        object->collectDescendants(below, false);
        for (int i = 0; i < below.count(); ++i) {
            Object* descendant = objectOf(below[i]);
            if (descendant != nullptr && taken.insert(descendant).second) nodes.append(descendant);
        }
    };
    eachMember(take);
    if (nodes.count() > 1) {
        // A null under the root, or one carrying a text block's characters, has no box of its own
        // to frame: a Null far off would shrink everything else to a dot.
        DynArray<DAGNode*> framed;
        for (int i = 0; i < nodes.count(); ++i) {
            auto* object = static_cast<Object*>(nodes[i]);
            if (object->subkind() == 1 && isNullObject(object) &&
                (object->isTopLevel() || isTextBlockNull(object)))
                continue;
            framed.append(object);
        }
        nodes = std::move(framed);
    }
    if (nodes.count() == 0) return;
    cam->frameObjects(nodes, 0.1, false, drawingEditor_, nullptr);
    requestRedraw();
}

// --- drawing ---

void LumiSceneView::requestRedraw() {
    renderWanted_ = true;
    vlGLWindow::requestRedraw();
}

void LumiSceneView::invalidate() {
    renderWanted_ = true;
    vlGLWindow::invalidate();
}

void LumiSceneView::setBusy(bool on) {
    if (busy_ && !on) renderWanted_ = true;
    busy_ = on;
}

bool LumiSceneView::showPicture(const unsigned char* rgba, int width, int height) {
    // The window keeps what it shows; the view notes what the drawing stood for.
    const bool shown = vlGLWindow::showPicture(rgba, width, height);
    notePictureShown(shown, width, height);
    return shown;
}

bool LumiSceneView::showPictureMemory(int width, int height) {
    const bool shown = vlGLWindow::showPictureMemory(width, height);
    notePictureShown(shown, width, height);
    return shown;
}

void LumiSceneView::notePictureShown(bool shown, int width, int height) {
    kept_.valid = shown && keeping_;
    kept_.width = width;
    kept_.height = height;
    kept_.key = pictureKey();
    if (!shown || !keeping_) return;
    LumiSceneManager* manager = sceneManager();
    const LumiTrackManager* tracks = manager != nullptr ? manager->trackManager() : nullptr;
    const double frame = tracks != nullptr ? tracks->sceneCurrentFrame() : 0.0;
    if (pictureFrameKnown_ && frame == pictureFrame_) return;
    ++framePicturesShown_;
    pictureFrameKnown_ = true;
    pictureFrame_ = frame;
}

namespace {

void mixInto(uint64_t& hash, const void* data, size_t size) {
    // FNV-1a over the bytes.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
}

template <class T>
void mixValue(uint64_t& hash, const T& value) {
    mixInto(hash, &value, sizeof value);
}

}  // namespace

uint64_t LumiSceneView::pictureKey() const {
    uint64_t hash = 14695981039346656037ull;
    mixValue(hash, viewWidth());
    mixValue(hash, viewHeight());
    mixValue(hash, static_cast<const void*>(currentProgramScene()));
    if (Camera* cam = camera()) {
        // The placement by every mode's fields, the node's own, and the lens.
        const Vector3 eye = cam->eye();
        const Vector3 target = cam->target();
        for (double v : {eye.x, eye.y, eye.z, target.x, target.y, target.z, cam->distance(),
                         cam->tumbleLeftRight(), cam->tumbleUpDown(), cam->roll(), cam->lens(),
                         cam->orthoWidth(), cam->aspect(), cam->clipNear(), cam->clipFar()})
            mixValue(hash, v);
        mixValue(hash, cam->placementMatrix().m);
        mixValue(hash, cam->worldMatrix().m);
        mixValue(hash, cam->projection());
        mixValue(hash, cam->mode());
    }
    return hash;
}

bool LumiSceneView::showKeptPicture() {
    if (!kept_.valid || kept_.width != viewWidth() || kept_.height != viewHeight() ||
        kept_.key != pictureKey())
        return false;
    if (!showLastPicture()) return false;
    ++keptShowCount_;
    return true;
}

bool LumiSceneView::draw(vlEvent&) {
    // A hidden view keeps its redraw request for when it is shown.
    if (isHidden()) return false;
    if (busy_) {
        drawBusyPicture();
        return false;
    }
    setBusyPicture(nullptr);
    // A request through the window's own flag counts as one of ours.
    if (needsRedraw()) renderWanted_ = true;
    if (!renderWanted_ && !drawPending_ && slicesLeft() && slicesKey_ == pictureKey()) {
        // The slices go on at idle; a paint meanwhile shows what the window had.
        showWhileSlicing();
        return false;
    }
    if (!renderWanted_ && !drawPending_ && showKeptPicture()) return false;
    if (gSceneViewDrawing) {
        // Another view is drawing: this one is drawn at the next idle pass instead of not at all.
        drawPending_ = true;
        markForRedraw();
        return false;
    }
    drawScene();
    return false;
}

void LumiSceneView::onIdle() {
    syncToolMode();
    if (drawPending_ && !gSceneViewDrawing && !isHidden()) drawScene();
    if (slicesLeft() && !gSceneViewDrawing) continueSlices();
}

bool LumiSceneView::spaceHeld() const {
    if (!isSpaceDown()) return false;
    const SpaceBarHold* hold = spaceBarHold();
    return hold == nullptr || hold->spaceHeldSince() != 0;
}

void LumiSceneView::updateSpaceNavigation(bool control, bool alt) {
    if (!spaceHeld()) {
        spaceNavigation_ = false;
        return;
    }
    if (!spaceNavigation_) {
        savedKind_ = manipulator_->targetKind();
        savedMode_ = manipulator_->mode();
        spaceSavedTool_ = tool_;
    }
    manipulator_->setTargetKind(ViewManipulator::kTargetCamera);
    const bool canTumble = !manipulator_->orthographic() && alt && renderView_.isEditorView == 0;
    int tool = tool_numbers::kTrack;
    int mode = ViewManipulator::kTrack;
    if (control && canTumble) {
        tool = tool_numbers::kRoll;
        mode = ViewManipulator::kRoll;
    } else if (control) {
        tool = tool_numbers::kDolly;
        mode = ViewManipulator::kDolly;
    } else if (canTumble) {
        tool = tool_numbers::kTumble;
        mode = ViewManipulator::kTumble;
    }
    tool_ = tool;
    manipulator_->setMode(mode);
    spaceNavigation_ = true;
    if (toolShelf_ != nullptr) toolShelf_->updateCursor(tool_, subTool_);
}

void LumiSceneView::endSpaceNavigation() {
    manipulator_->setTargetKind(savedKind_);
    manipulator_->setMode(savedMode_);
    if (spaceSavedTool_ != -1) tool_ = spaceSavedTool_;
    spaceSavedTool_ = -1;
    spaceNavigation_ = false;
}

void LumiSceneView::syncToolMode() {
    const bool space = keysEnabled_ && spaceHeld();
    const bool alt = isAltDown();
    if (restorePending_) {
        restorePending_ = false;
        if (spaceActive_) {
            spaceActive_ = false;
            endSpaceNavigation();
        }
        if (savedTool_ != -1 && !alt && !isControlKeyDown()) {
            altZoomOut_ = false;
            setTool(savedTool_);
            savedTool_ = -1;
            if (toolShelf_ != nullptr) toolShelf_->updateCursor(tool_, subTool_);
            return;
        }
    }
    if (focusedWindow() != this) return;
    if (space) {
        spaceActive_ = true;
        updateSpaceNavigation(isControlKeyDown(), alt);
        return;
    }
    if (spaceActive_) {
        // Space was just released.
        spaceActive_ = false;
        endSpaceNavigation();
    }
    if (!altZoomOut_) {
        if (alt && savedTool_ == -1 && tool_ == tool_numbers::kZoom) {
            savedTool_ = tool_;
            altZoomOut_ = true;
            setTool(tool_numbers::kZoomOut);
        }
    } else if (!alt && savedTool_ != -1) {
        altZoomOut_ = false;
        if (tool_ == tool_numbers::kZoomOut) setTool(savedTool_);
        savedTool_ = -1;
    }
}

void LumiSceneView::drawScene() {
    drawPending_ = false;
    repeatAllowed_ = true;
    // Twice at most: a drawing that keeps asking for another pass must not hold the interface.
    for (int pass = 0; pass < 2; ++pass) {
        if (!drawPass()) break;
        repeatAllowed_ = false;
    }
}

bool LumiSceneView::slicesLeft() const {
    return firstSliceLeft_ || (slices_ != nullptr && slices_->started());
}

void LumiSceneView::setSlicing(bool on) {
    // The idle pass draws the next slice, and the loops neither sleep nor call the program idle
    // until the last.
    requestIdle(this, on);
    setDrawingLeft(this, on);
}

void LumiSceneView::setTrianglesPerSlice(int64_t triangles) {
    if (triangles <= 0) stopSlices();
    trianglesPerSlice_ = triangles;
}

void LumiSceneView::stopSlices() {
    if (slices_ == nullptr) return;
    slices_->restart();
    firstSliceLeft_ = false;
    setSlicing(false);
}

void LumiSceneView::continueSlices() {
    if (isHidden()) {
        // Drawn again in full once shown.
        stopSlices();
        renderWanted_ = true;
        return;
    }
    // Input and paints already queued go first: a slice is drawn only when nothing waits.
    if (plat::peekMessage(nullptr, false)) return;
    // Anything that changes the picture begins it again.
    if (renderWanted_ || needsRedraw() || slicesKey_ != pictureKey()) {
        drawScene();
        return;
    }
    // One slice a resting pass of the loop, each after what is shown was told.
    if (loopRestingPasses() == slicePass_) return;
    slicePass_ = loopRestingPasses();
    firstSliceLeft_ = false;
    if (drawSlice() && repeatAllowed_) {
        repeatAllowed_ = false;
        drawPass();
    }
}

void LumiSceneView::fillBackground() {
    if (handle() == nullptr) return;
    vlRect r;
    clientRect(&r);
    vlDevice device(this, true);
    vlBrush brush(vlColor(channel16(renderView_.backgroundColor[0]),
                          channel16(renderView_.backgroundColor[1]),
                          channel16(renderView_.backgroundColor[2]), vlColor::kModelRGB));
    device.fillRect(r, brush);
}

void LumiSceneView::showWhileSlicing() {
    if (kept_.width == viewWidth() && kept_.height == viewHeight() && kept_.key == pictureKey() &&
        showLastPicture())
        return;
    fillBackground();
}

bool LumiSceneView::drawPass() {
    ++drawCount_;
    // A request made while this drawing runs asks for the next one.
    renderWanted_ = false;
    kept_.valid = false;
    sliceCount_ = 0;
    if (trianglesPerSlice_ <= 0) return drawSlice();
    if (slices_ == nullptr) slices_ = std::make_unique<WindowSlices>();
    slices_->restart();
    firstSliceLeft_ = false;
    slicesKey_ = pictureKey();
    // A picture that may not fit one slice (its last one did not, or none was drawn yet) begins
    // at the next idle pass: the paint that asked for it ends at once, and the window around the
    // view is shown without waiting for even one slice.
    if (drawScene_ && (lastPictureTriangles_ < 0 || lastPictureTriangles_ > trianglesPerSlice_)) {
        firstSliceLeft_ = true;
        slicePass_ = loopRestingPasses();
        setSlicing(true);
        showWhileSlicing();
        return false;
    }
    return drawSlice();
}

bool LumiSceneView::drawSlice() {
    DrawingScope scope;
    if (!drawScene_) {
        stopSlices();
        drawDraft(std::string());
        return false;
    }
    // A view squeezed to nothing (its window resized small) has no pixels to draw: nothing has
    // failed, and it is drawn again once it has a size.
    int width = 0;
    int height = 0;
    drawingSize(&width, &height);
    if (width <= 0 || height <= 0) {
        stopSlices();
        renderWanted_ = true;
        return false;
    }
    RenderView copy(renderView_);
    copy.redrawRequested = 0;
    // The draft set-up of a viewport: one pass, cleared to the view's background colour.
    if (LumiSceneManager* manager = sceneManager()) {
        manager->sceneRenderer().setupViewportView(copy, viewWidth(), viewHeight());
    } else {
        std::memcpy(copy.clearColor, copy.backgroundColor, sizeof copy.clearColor);
    }
    const RenderView* source = rendererView();
    if (!isWindowless() && !isMainCameraName()) {
        copy.outputWidth = viewWidth();
        copy.outputHeight = viewHeight();
    } else if (source != nullptr) {
        copy.outputWidth = source->outputWidth;
        copy.outputHeight = source->outputHeight;
    }
    SceneX* scene = currentProgramScene();
    std::string why = "no scene";
    int result = -1;
    const bool sliced = trianglesPerSlice_ > 0 && slices_ != nullptr;
    if (scene != nullptr) {
        keeping_ = true;
        if (sliced) {
            slices_->scene.trianglesPerSlice = trianglesPerSlice_;
            result = sceneViewRenderer().renderWindowSlice(*this, *scene, copy, *slices_, &why);
            if (result == 0 && slices_->finished())
                lastPictureTriangles_ = slices_->scene.triangles;
        } else {
            result = sceneViewRenderer().renderToWindow(*this, *scene, copy, true, false, &why);
        }
        keeping_ = false;
        ++sliceCount_;
    }
    drewDraft_ = result != 0;
    if (sliced) {
        if (drewDraft_) slices_->restart();
        setSlicing(slicesLeft());
    }
    if (drewDraft_) drawDraft(scene != nullptr ? why : std::string());
    if (slicesLeft()) {
        // The first slice leaves the window what it had, or its background colour.
        if (sliceCount_ == 1) showWhileSlicing();
        return false;
    }
    return !drewDraft_ && copy.redrawRequested != 0;
}

bool LumiSceneView::draftReasonTold() {
    return gDraftReasonTold;
}

void LumiSceneView::drawDraft(const std::string& why) {
    drewDraft_ = true;
    kept_.valid = false;
    if (!why.empty() && !gDraftReasonTold) {
        gDraftReasonTold = true;
        const std::string text =
            "The 3D view cannot draw with OpenGL (" + why + "); it shows a draft instead.";
        alertMessage(text.c_str());
    }
    fillBackground();
}

void LumiSceneView::drawBusyPicture() {
    if (busyPicture_ == nullptr || handle() == nullptr) return;
    releaseContext();
    vlDevice device(this, true);
    device.drawPicture(*busyPicture_, 0, 0);
}

// --- input ---

bool LumiSceneView::onMouseDown(vlEvent& event) {
    if (busy_) return true;
    takeFocus(this);
    renderView_.isActiveView = 1;
    if (keysEnabled_) updateSpaceNavigation(event.control, event.alt);
    mouseDown_ = true;
    // Control and Alt chose the navigation; the manipulator sees them released.
    const bool control = event.control && !spaceNavigation_;
    const bool alt = event.alt && !spaceNavigation_;
    manipulator_->mouseDown(event.point.x(), event.point.y(), event.shift, control, alt);
    downPoint_ = event.point;
    lastPoint_ = event.point;
    if (tool_ == tool_numbers::kZoom || tool_ == tool_numbers::kPick ||
        tool_ == tool_numbers::kArrow) {
        renderView_.bandRect[0] = renderView_.bandRect[2] = event.point.x();
        renderView_.bandRect[1] = renderView_.bandRect[3] = event.point.y();
    }
    dragStarted_ = false;
    vlGLWindow::onMouseDown(event);
    return false;
}

bool LumiSceneView::onMouseMove(vlEvent& event) {
    if (busy_) return true;
    if (!mouseDown_) return vlGLWindow::onMouseMove(event);
    // A view that is not editable moves only its camera.
    if (!editable_ && manipulator_->targetKind() != ViewManipulator::kTargetCamera) return false;
    if (warnBeforeTweak(event)) return false;
    lastPoint_ = event.point;
    manipulator_->mouseDrag(event.point.x(), event.point.y(), event.shift,
                            event.control && !spaceNavigation_, false,
                            event.alt && !spaceNavigation_, false, 0);
    if (std::abs(event.point.x() - downPoint_.x()) > kDragThreshold &&
        std::abs(event.point.y() - downPoint_.y()) > kDragThreshold) {
        dragStarted_ = true;
    }
    if (manipulator_->mode() == ViewManipulator::kPick) {
        renderView_.bandRect[2] = event.point.x();
        renderView_.bandRect[3] = event.point.y();
    }
    // Outside Camera mode a drag seen through a standard camera moves what every viewport of the
    // 3D Preview shows, and a drag of the main camera what the Light Editor shows.
    auto* multi = dynamic_cast<LumiMultiSceneView*>(parent());
    if (multi != nullptr && mode_ != tool_numbers::kCameraMode &&
        standard_cameras::isStandardName(cameraName_)) {
        redrawPanelViews();
    } else {
        requestRedraw();
    }
    if (multi != nullptr && isMainCameraName()) {
        if (ProjectPanel* lights = projectPanel(kLightEditorPanel))
            lights->run(PanelStep::update, 1);
    }
    vlGLWindow::onMouseMove(event);
    return false;
}

void LumiSceneView::forgetTweakWarning() {
    gTweakWarningShown = false;
}

bool LumiSceneView::warnBeforeTweak(vlEvent& event) {
    LumiSceneManager* manager = sceneManager();
    const LumiTrackManager* tracks = manager != nullptr ? manager->trackManager() : nullptr;
    SceneX* scene = currentProgramScene();
    const int mode = manipulator_->mode();
    if (gTweakWarningShown || (tracks != nullptr && tracks->objectAnimationLock) ||
        projectPrefs().doIAlertAboutTweaks == 0 ||
        manipulator_->targetKind() != ViewManipulator::kTargetObjects ||
        mode == ViewManipulator::kZoom || mode == ViewManipulator::kPick ||
        mode == ViewManipulator::kSplit || scene == nullptr || scene->selectionCount() == 0) {
        return false;
    }
    // The drag is dropped before it moves anything: a step out and back would commit a gesture
    // (an undo level, and a pose rewritten from the rounded placement), and a release would
    // count as a click and change the selection. The user is asked with nothing changed.
    gTweakWarningShown = true;
    mouseDown_ = false;
    for (int32_t& v : renderView_.bandRect)
        v = -1;
    vlGLWindow::onMouseUp(event);
    requestRedraw();
    alertMessage(kTweakWarning);
    return true;
}

bool LumiSceneView::onMouseUp(vlEvent& event) {
    const bool alt = event.alt && !spaceNavigation_;
    // A release whose press was dropped (the tweak warning took the drag) ends no gesture.
    const bool pressed = mouseDown_;
    mouseDown_ = false;
    if (busy_) {
        setBusy(false);
        vlGLWindow::onMouseUp(event);
        return true;
    }
    lastPoint_ = event.point;
    // The release ends the manipulator's gesture: a click selects, a zoom zooms, and a move is
    // written into the poses; without it the next evaluation would put the old pose back. A
    // drawing editor's camera tools have nothing to commit.
    const bool cameraTool = (tool_ >= tool_numbers::kTumble && tool_ <= tool_numbers::kDolly) ||
                            tool_ == tool_numbers::kScale;
    const bool commit = !(renderView_.is2DView != 0 && cameraTool);
    const bool zoomTool = tool_ == tool_numbers::kZoom || tool_ == tool_numbers::kZoomOut;
    if (pressed && (zoomTool || commit) && !spaceNavigation_ && selectionEnabled_) {
        int32_t group = 0;
        manipulator_->mouseUp(false, &group, alt, false, false);
    }
    // What the release selected is told to the panels that follow the selection now, so that
    // what they derive from it (the Material Splits view framed on the style) is in the project
    // before anything else happens, not only at their next refresh.
    const bool zoomLike =
        tool_ == tool_numbers::kZoom ||
        (dragStarted_ && mode_ == tool_numbers::kCameraMode && tool_ != tool_numbers::kArrow);
    if (pressed && commit && !zoomLike && tool_ != tool_numbers::kZoomOut && !spaceNavigation_ &&
        editable_) {
        if (SceneObjectCommands* commands = sceneObjectCommands())
            commands->selectionChanged(false);
        // The project's current view follows the camera the user placed. A camera a track
        // places stands where the frame shown puts it: recorded by a click, which takes no undo
        // level, it would make the saved project depend on the frame of the last click.
        LumiSceneManager* manager = sceneManager();
        const LumiTrackManager* tracks = manager != nullptr ? manager->trackManager() : nullptr;
        if (auto* cameras = dynamic_cast<LumiCameraManager*>(cameraViewService());
            cameras != nullptr &&
            (tracks == nullptr || !tracks->tracksPlaceCamera(currentCamera())))
            cameras->refreshCurrentView();
    }
    // Objects dragged about change what the Object List's preview frames while its Auto-Fit is
    // on, and the placement the Object Controls show. Objects the animation put back moved
    // nothing the preview frames.
    if (pressed && dragStarted_ && mode_ == tool_numbers::kObjectMode) {
        ProjectPanel* list = projectPanel(kObjectListPanel);
        if (list != nullptr && !manipulator_->putBackByAnimation())
            list->run(PanelStep::refitPreview, 0);
        if (ProjectPanel* controls = projectPanel(kObjectControlsPanel))
            controls->run(PanelStep::update, 0);
    }
    for (int32_t& v : renderView_.bandRect)
        v = -1;
    redrawPanelViews();
    vlGLWindow::onMouseUp(event);
    return false;
}

LumiSceneView* LumiSceneView::viewUnderPointer() {
    // The keys may still go to another view: the click that brought the pointer here may only
    // have closed a menu, and the pointer entering a view takes the keys only once it moves.
    auto* multi = dynamic_cast<LumiMultiSceneView*>(parent());
    if (multi == nullptr) return this;
    int x = 0, y = 0;
    plat::cursorPosition(&x, &y);
    for (LumiSceneView* view : multi->views()) {
        if (view == nullptr || view->isHidden() || view->handle() == nullptr) continue;
        int vx = x, vy = y;
        plat::mapPoint(nullptr, view->handle(), &vx, &vy);
        vlRect r;
        view->clientRect(&r);
        if (r.containsPoint(vlPoint(vx, vy))) return view;
    }
    return this;
}

void LumiSceneView::redrawPanelViews() {
    // What a gesture moved shows in every view: the main camera's icon in the others as well.
    requestRedraw();
    if (auto* multi = dynamic_cast<LumiMultiSceneView*>(parent())) {
        for (LumiSceneView* view : multi->views())
            if (view != nullptr && view != this) view->requestRedraw();
    }
}

namespace {

struct DropMarker {
    int swatchKind;
    int dropKind;
    int width;
    int height;
};

constexpr DropMarker kDropMarkers[] = {
    {SwatchControlState::kMaterial, 1, 60, 60},
    {SwatchControlState::kObjectStyle, 2, 74, 83},
    {SwatchControlState::kLightingStyle, 3, 120, 83},
};

const SwatchControlState* swatchOf(vlDragCtl* drag) {
    return drag != nullptr ? static_cast<const SwatchControlState*>(drag->dragPayload()) : nullptr;
}

void updatePanels(std::initializer_list<int> numbers, int argument) {
    for (int number : numbers) {
        if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::update, argument);
    }
}

}  // namespace

void LumiSceneView::placeDropMarker(int x, int y, int width, int height) {
    renderView_.brushX = x;
    renderView_.brushY = y;
    renderView_.brushWidth = width;
    renderView_.brushHeight = height;
}

bool LumiSceneView::dragEnter(vlDragCtl* drag, vlEvent& event) {
    if (busy_) setBusy(false);
    onMouseEnter(vlPoint(0, 0));
    const SwatchControlState* swatch = swatchOf(drag);
    if (swatch == nullptr || swatch->dragged() == nullptr) return false;
    for (const DropMarker& marker : kDropMarkers) {
        if (marker.swatchKind != swatch->kind) continue;
        dropKind_ = marker.dropKind;
        placeDropMarker(event.point.x(), event.point.y(), marker.width, marker.height);
        requestRedraw();
        return true;
    }
    return false;
}

bool LumiSceneView::dragOver(vlDragCtl*, vlEvent& event, bool* allowed) {
    if (allowed != nullptr) *allowed = true;
    if (dropKind_ >= 1 && dropKind_ <= 3) {
        placeDropMarker(event.point.x(), event.point.y(), renderView_.brushWidth,
                        renderView_.brushHeight);
        requestRedraw();
    }
    return true;
}

bool LumiSceneView::dragLeave(vlDragCtl*, vlEvent&) {
    onMouseLeave(vlPoint(-1, -1));
    dropKind_ = 0;
    placeDropMarker(-1, -1, renderView_.brushWidth, renderView_.brushHeight);
    requestRedraw();
    return true;
}

bool LumiSceneView::drop(vlDragCtl* drag, vlEvent& event) {
    placeDropMarker(-1, -1, renderView_.brushWidth, renderView_.brushHeight);
    const int kind = dropKind_;
    dropKind_ = 0;
    const SwatchControlState* swatch = swatchOf(drag);
    const StyleManagers& managers = styleManagers();
    if (swatch == nullptr || swatch->dragged() == nullptr) return false;
    vlRect client;
    clientRect(&client);
    // The release arrives in the dragged control's coordinates; the entering and moving events
    // were already mapped into ours.
    vlPoint at = event.point;
    if (drag != nullptr) drag->mapPointTo(&at, this);
    bool applied = false;
    if (kind == 1 && managers.materials != nullptr) {
        applied = managers.materials->applyMaterialAtPoint(renderView_, swatch->dragged(), client,
                                                           at, false, camera());
        updatePanels({kMaterialDocksPanel, kMaterialEditorPanel, 8, kObjectListPanel}, 0);
        updatePanels({kPreviewPanel}, 1);
    } else if (kind == 2 && managers.objectStyles != nullptr) {
        applied = managers.objectStyles->applyStyleAtPoint(renderView_, swatch->dragged(), at,
                                                           client, event.alt, camera());
        updatePanels({kObjectStyleSwatchesPanel, kMaterialDocksPanel, kMaterialEditorPanel, 8,
                      kObjectDrawingPanel},
                     0);
        updatePanels({kPreviewPanel}, 1);
    } else if (kind == 3 && managers.lightingStyles != nullptr) {
        applied = managers.lightingStyles->dropSwatch(*swatch, nullptr);
        updatePanels({kLightingStylePanel}, 0);
    }
    if (applied && kind != 3) {
        if (LumiSceneManager* manager = sceneManager()) manager->cacheSceneMedia();
    }
    requestRedraw();
    return applied;
}

void LumiSceneView::deselectAll() {
    if (!selectionEnabled_) return;
    SceneX* scene = currentProgramScene();
    if (scene == nullptr) return;
    scene->clearSelection(true);
    if (LumiSceneManager* manager = sceneManager()) {
        if (LumiTrackManager* tracks = manager->trackManager()) tracks->syncSelectionToTimeline();
    }
    if (SceneObjectCommands* commands = sceneObjectCommands()) commands->selectionChanged(false);
    for (int number : {kPreviewPanel, kObjectDrawingPanel, kObjectListPanel}) {
        if (ProjectPanel* panel = projectPanel(number)) panel->run(PanelStep::update, 0);
    }
    requestRedraw();
}

bool LumiSceneView::onMouseEnter(const vlPoint& point) {
    if (isMouseButtonDown() || busy_) return vlGLWindow::onMouseEnter(point);
    restorePending_ = true;
    syncToolMode();
    const bool result = vlGLWindow::onMouseEnter(point);
    takeFocus(this);
    renderView_.isActiveView = 1;
    updateToolsForCamera();
    requestRedraw();
    if (toolShelf_ != nullptr) {
        // A fixed orthographic view cannot tumble, roll or scale its camera: it tracks instead.
        const bool tracks = manipulator_->orthographic() && toolShelf_->currentMode() == 0 &&
                            (tool_ == tool_numbers::kTumble || tool_ == tool_numbers::kRoll ||
                             tool_ == tool_numbers::kScale);
        if (tracks) {
            toolShelf_->updateCursor(tool_numbers::kTrack, tool_numbers::kTrack);
        } else {
            toolShelf_->updateCursor(tool_, subTool_);
        }
    }
    return result;
}

bool LumiSceneView::onMouseLeave(const vlPoint& point) {
    if (!isMouseButtonDown() && !busy_) {
        renderView_.isActiveView = 0;
        restorePending_ = true;
        syncToolMode();
    }
    return vlGLWindow::onMouseLeave(point);
}

bool LumiSceneView::onDoubleClick(vlEvent& event) {
    onMouseUp(event);
    const bool picks = toolShelf_ != nullptr
                           ? toolShelf_->allowsDoubleClick(tool_, subTool_)
                           : mode_ != tool_numbers::kLightMode && tool_ != tool_numbers::kZoom &&
                                 tool_ != tool_numbers::kZoomOut;
    if (!editable_ || !picks || isWindowless()) return false;
    Object* object = manipulator_->pick(event.point.x(), event.point.y());
    if (object != nullptr && object->hasFlag(ObjectFlags::isFragment)) {
        object = dynamic_cast<Object*>(object->parent());
    }
    LumiObjectManager* objects = objectManager();
    if (object != nullptr && objects != nullptr) objects->editTextObject(object);
    return false;
}

void LumiSceneView::onKillFocus() {
    renderView_.isActiveView = 0;
    requestRedraw();
}

bool LumiSceneView::handleToolKey(uint32_t key) {
    using namespace tool_numbers;
    struct KeyChoice {
        char key;
        bool isMode;
        int number;
    };
    static constexpr KeyChoice kChoices[] = {
        {'c', true, kCameraMode}, {'o', true, kObjectMode}, {'l', true, kLightMode},
        {'d', false, kDolly},     {'m', false, kTrack},     {'r', false, kRoll},
        {'s', false, kScale},     {'t', false, kTumble},    {'v', false, kArrow},
        {'z', false, kZoom},
    };
    const uint32_t lower = key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
    for (const KeyChoice& choice : kChoices) {
        if (static_cast<uint32_t>(choice.key) != lower) continue;
        // The shelf chooses for every view of the panel; without one the key does nothing.
        if (toolShelf_ == nullptr) return true;
        if (choice.isMode) {
            toolShelf_->selectMode(choice.number);
        } else if (!toolShelf_->selectTool(choice.number, -1, true) && choice.key == 'm') {
            // A shelf without a Track tool (the drawing views') pans with the Hand instead.
            toolShelf_->selectTool(kHand, -1, true);
        }
        return true;
    }
    return false;
}

bool LumiSceneView::onKeyUp(vlEvent& event) {
    // A release the server repeats while the key stays down (auto-repeat) is no release.
    const bool spaceUp = event.key == plat::key::kSpace && !isSpaceDown();
    if (isMouseButtonDown() || spaceUp) {
        if (SpaceBarHold* hold = spaceBarHold()) hold->setSpaceHeld(0);
    }
    return vlGLWindow::onKeyUp(event);
}

void LumiSceneView::timelineHome(bool workArea) {
    LumiSceneManager* manager = sceneManager();
    LumiTrackManager* tracks = manager != nullptr ? manager->trackManager() : nullptr;
    if (tracks == nullptr) return;
    timelineUserInterface().showFrame(
        workArea ? tracks->sceneWorkFrameStart() : tracks->sceneFrameStart(), false);
}

void LumiSceneView::stepSegmentSelection(int step, bool extend) {
    LumiSceneManager* manager = sceneManager();
    LumiTrackManager* tracks = manager != nullptr ? manager->trackManager() : nullptr;
    LumiTrackControl* row =
        tracks != nullptr ? tracks->firstRowWithSelectedSegment(nullptr) : nullptr;
    if (row == nullptr) return;
    // The segment selection is the tracks': one undo level for the step.
    tracks->takeUndoLevel();
    if (step < 0)
        tracks->selectPreviousSegment(row, extend);
    else
        tracks->selectNextSegment(row, extend);
}

void LumiSceneView::nudge(int direction, bool shift) {
    manipulator_->nudge(direction, shift, false, false);
    requestRedraw();
}

bool LumiSceneView::onKeyDown(vlEvent& event) {
    if (!keysEnabled_) return true;
    if (event.key == plat::key::kSpace) {
        SpaceBarHold* hold = spaceBarHold();
        if (hold != nullptr && hold->spaceHeldSince() == 0) {
            hold->setSpaceHeld(spaceDownTick());
            return true;
        }
    }
    if (event.control) {
        if (parent() != nullptr) parent()->onKeyDown(event);
        return false;
    }
    bool handled = false;
    const uint32_t key = event.key;
    if (event.typed || key < 1000) {
        handled = viewUnderPointer()->handleToolKey(key);
        if (!handled && (key == 'F' || key == 'f')) {
            handled = true;
            frameMembers(key == 'f');
        }
        if (!handled && key == 27) {
            handled = true;
            deselectAll();
        }
    } else if (key == kKeyHome) {
        handled = true;
        if (editable_ && event.alt) timelineHome(event.shift);
    } else if (key >= kKeyLeft && key <= kKeyDown) {
        // Left, Up, Right, Down nudge in directions 0, 2, 1, 3, or with Alt step the timeline's
        // segment selection back (Left, Up) or on; a view that is not editable swallows them.
        handled = true;
        if (editable_ && event.alt) {
            stepSegmentSelection(key == kKeyLeft || key == kKeyUp ? -1 : 1, event.shift);
        } else if (editable_) {
            static constexpr int kDirections[] = {0, 2, 1, 3};
            nudge(kDirections[key - kKeyLeft], event.shift);
        }
    }
    if (handled) {
        requestRedraw();
        return true;
    }
    if (parent() != nullptr) parent()->onKeyDown(event);
    return false;
}
