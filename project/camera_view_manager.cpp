#include "project/camera_view_manager.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "core/command_io.h"
#include "core/name_table.h"
#include "project/lumi_scene_manager.h"
#include "project/project_blocks.h"
#include "scene/camera.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_slot.h"
#include "timeline/track_manager.h"

namespace camera_view_manager_detail {

// The longest lens type text a view keeps; a longer one read from a file is cut there.
constexpr size_t kLensTypeLength = 12;

int readViewName(CommandIO* io, CommandEnabler* self) {
    std::string text;
    if (io->readTokenText(text) != 0) return -1;
    static_cast<LumiCameraView*>(self)->name = text.substr(0, 255);
    return 0;
}

int readViewLensType(CommandIO* io, CommandEnabler* self) {
    std::string text;
    if (io->readTokenText(text) != 0) return -1;
    static_cast<LumiCameraView*>(self)->lensType = text.substr(0, kLensTypeLength);
    return 0;
}

int readViewVector(CommandIO* io, Vector3& out) {
    double v[3] = {0.0, 0.0, 0.0};
    if (io->readVector3(v) != 0) return -1;
    out = Vector3{v[0], v[1], v[2]};
    return 0;
}

int readViewEye(CommandIO* io, CommandEnabler* self) {
    return readViewVector(io, static_cast<LumiCameraView*>(self)->eye);
}

int readViewTarget(CommandIO* io, CommandEnabler* self) {
    return readViewVector(io, static_cast<LumiCameraView*>(self)->target);
}

template <double LumiCameraView::*Field>
int readViewField(CommandIO* io, CommandEnabler* self) {
    return io->readDouble(&(static_cast<LumiCameraView*>(self)->*Field));
}

template <double CameraPlacement::*Field>
int readViewPlacement(CommandIO* io, CommandEnabler* self) {
    return io->readDouble(&(static_cast<LumiCameraView*>(self)->*Field));
}

// A block nested in a view (written by other versions) is passed over whole.
int readViewNestedBegin(CommandIO* io, CommandEnabler*) {
    std::string token;
    if (io->readTokenText(token) != 0) return -1;
    int depth = 1;
    while (depth > 0) {
        if (io->readTokenText(token) != 0 || token == kEndOfStream) return -1;
        if (token == "begin" || token == "end") {
            depth += token == "begin" ? 1 : -1;
            if (io->readTokenText(token) != 0) return -1;
        }
    }
    return 0;
}

int readViewEnd(CommandIO* io, CommandEnabler* self) {
    std::string text;
    if (io->readTokenText(text) != 0) return -1;
    if (text.substr(0, 256) != self->className()) return -1;
    io->popObject();
    return 0;
}

bool placedByTracks(const Camera* camera) {
    LumiSceneManager* scenes = sceneManager();
    const LumiTrackManager* tracks = scenes != nullptr ? scenes->trackManager() : nullptr;
    return tracks != nullptr && tracks->tracksPlaceCamera(camera);
}

void checkpointViewCamera(Camera* camera) {
    if (camera != nullptr) checkpointMember(camera, false);
}

// Standard view codes of the view menu's indexes 0-10.
constexpr int kStandardViewCodes[] = {0, 8, 1, 2, 3, 4, 5, 6, 7, 10, 9};

// The catalogue indexes and ids of the ten standard views, in menu order.
struct StandardItem {
    int textIndex;
    int id;
    const char* text;
};
constexpr StandardItem kStandardItems[] = {
    {79, 10512, "Front"},     {80, 10513, "Back"},      {81, 10514, "High Right"},
    {82, 10515, "High Left"}, {83, 10516, "Low Right"}, {84, 10517, "Low Left"},
    {85, 10518, "Right"},     {86, 10519, "Left"},      {87, 10520, "Top"},
    {88, 10521, "Bottom"},
};

// Every view of the program's manager, written into project files and read back from them.
class CameraViewBlocks : public ProjectBlockOwner {
  public:
    explicit CameraViewBlocks(LumiCameraManager* manager) : manager_(manager) {}

    int readBlock(CommandIO& io, LumiSceneManager& /*manager*/) override {
        auto view = std::make_unique<LumiCameraView>();
        const int r = readRecordBlock(io, *view);
        if (r != 0) return r;
        // Read whole, the view joins the list once.
        if (manager_ != nullptr) manager_->adoptView(std::move(view));
        return 0;
    }
    int writeBlocks(CommandIO& io, const LumiSceneManager& /*manager*/) override {
        if (manager_ == nullptr) return 0;
        for (int i = 0; i < manager_->count(); ++i) {
            if (manager_->view(i)->writeObject(&io) != 0) return -1;
        }
        return 0;
    }
    void beginFileRead() override {
        // A project's views replace the list; the camera itself is left where it is.
        if (manager_ != nullptr) manager_->resetCurrentView();
    }
    std::unique_ptr<KeptProjectRecords> keepRecords() override {
        if (manager_ == nullptr) return nullptr;
        auto kept = std::make_unique<KeptViews>(*manager_);
        for (int i = 0; i < manager_->count(); ++i)
            kept->views.push_back(*manager_->view(i));
        return kept;
    }

  private:
    // The views of the project set aside; when that project closes instead, the close forgets
    // every view, and the read's come back after it.
    struct KeptViews : KeptProjectRecords {
        explicit KeptViews(LumiCameraManager& owner) : manager(owner) {}
        void putBack() override { replaceViews(views); }
        void beforeClose() override {
            read.clear();
            for (int i = 0; i < manager.count(); ++i)
                read.push_back(*manager.view(i));
        }
        void afterClose() override { replaceViews(read); }
        void replaceViews(const std::vector<LumiCameraView>& with) {
            manager.resetCurrentView();
            for (const LumiCameraView& view : with)
                manager.adoptView(std::make_unique<LumiCameraView>(view));
        }
        LumiCameraManager& manager;
        std::vector<LumiCameraView> views;
        std::vector<LumiCameraView> read;
    };

    LumiCameraManager* manager_;
};

}  // namespace camera_view_manager_detail

using namespace camera_view_manager_detail;

Camera* currentCamera() {
    LumiSceneManager* scenes = sceneManager();
    return scenes != nullptr ? scenes->mainCamera() : nullptr;
}

double cameraLens(const Camera* camera) {
    if (camera == nullptr) camera = currentCamera();
    return camera != nullptr ? camera->lens() : 0.0;
}

void setNamedCameraAspects(int width, int height) {
    LumiSceneManager* scenes = sceneManager();
    SceneX* scene = scenes != nullptr ? scenes->scene() : nullptr;
    if (scene == nullptr) return;
    // A window of no height has no aspect: the camera keeps its own.
    if (Camera* main = scene->findCamera("dflt_cam"); main != nullptr && height != 0)
        main->setAspect(static_cast<double>(width) / height);
    if (Camera* lighting = scene->findCamera("lighting_cam")) {
        setCameraStandardView(lighting, 10, true, false, false, false);
        setCameraLensPreset(lighting, 4);
    }
}

int standardViewCode(int index) {
    return index >= 0 && index <= 10 ? kStandardViewCodes[index] : -1;
}

namespace camera_view_manager_detail {

LumiCameraManager*& undoCameraViews() {
    static LumiCameraManager* manager = nullptr;
    return manager;
}

// The recorded current view as an undo level found it (none when there was none).
class RecordedCurrentView : public UndoSideValue {
  public:
    explicit RecordedCurrentView(const LumiCameraManager& views) {
        if (const LumiCameraView* view = views.currentView()) view_.emplace(*view);
    }
    std::unique_ptr<UndoSideValue> restore() override {
        LumiCameraManager* views = undoCameraViews();
        if (views == nullptr) return nullptr;
        auto replaced = std::make_unique<RecordedCurrentView>(*views);
        views->putBackCurrentView(view_ ? &*view_ : nullptr);
        return replaced;
    }

  private:
    std::optional<LumiCameraView> view_;
};

std::unique_ptr<UndoSideValue> recordedViewForLevel(const UndoHistory* history) {
    LumiCameraManager* views = undoCameraViews();
    LumiSceneManager* scenes = sceneManager();
    SceneX* scene = scenes != nullptr ? scenes->scene() : nullptr;
    if (views == nullptr || scene == nullptr || scene->undoHistory() != history) return nullptr;
    return std::make_unique<RecordedCurrentView>(*views);
}

}  // namespace camera_view_manager_detail

void registerCameraViewBlocks(LumiCameraManager* manager) {
    static CameraViewBlocks* blocks = nullptr;
    delete blocks;
    blocks = manager != nullptr ? new CameraViewBlocks(manager) : nullptr;
    registerProjectBlockOwner("LumiCameraView", blocks);
    undoCameraViews() = manager;
    setUndoSideValueSource(UndoSideValueKind::currentCameraView,
                           manager != nullptr ? recordedViewForLevel : nullptr);
}

// ---- LumiCameraView ----

LumiCameraView::LumiCameraView(const Camera* camera, const char* viewName)
    : name(viewName != nullptr ? viewName : "tempname") {
    registerViewCommands();
    if (camera != nullptr) captureFrom(*camera);
}

NameTable& LumiCameraView::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiCameraView::registerViewCommands() {
    registerCommand("Name", readViewName);
    registerCommand("Lens-type", readViewLensType);
    registerCommand("Eye", readViewEye);
    registerCommand("Target", readViewTarget);
    registerCommand("Distance", readViewPlacement<&CameraPlacement::distance>);
    registerCommand("Tumble-left-right", readViewPlacement<&CameraPlacement::tumbleLeftRight>);
    registerCommand("Tumble-up-down", readViewPlacement<&CameraPlacement::tumbleUpDown>);
    registerCommand("Roll", readViewPlacement<&CameraPlacement::roll>);
    registerCommand("OrthoWidth", readViewField<&LumiCameraView::orthoWidth>);
    registerCommand("begin", readViewNestedBegin);
    registerCommand("end", readViewEnd);
}

int LumiCameraView::writeCommands(CommandIO* io) {
    int r = 0;
    const auto check = [&r](int result) {
        if (result != 0) r = -1;
    };
    check(io->printLine("Name %s\n", CommandIO::quoted(name).c_str()));
    check(io->printLine("Lens-type %s\n", CommandIO::quoted(lensType).c_str()));
    check(io->printLine("Eye %lf %lf %lf\n", eye.x, eye.y, eye.z));
    check(io->printLine("Target %lf %lf %lf\n", target.x, target.y, target.z));
    check(io->printLine("Distance %lf\n", distance));
    check(io->printLine("Tumble-left-right %lf\n", tumbleLeftRight));
    check(io->printLine("Tumble-up-down %lf\n", tumbleUpDown));
    check(io->printLine("Roll %lf\n", roll));
    check(io->printLine("OrthoWidth %lf\n", orthoWidth));
    return r;
}

void LumiCameraView::captureFrom(const Camera& camera) {
    char type[16] = {};
    camera.lensType(type, sizeof type);
    lensType = std::string(type).substr(0, kLensTypeLength);
    capturePlacement(camera);
    orthoWidth = camera.orthoWidth();
    lens = camera.lens();
}

bool LumiCameraView::captureFromCurrentCamera() {
    const Camera* camera = currentCamera();
    if (camera == nullptr) return false;
    captureFrom(*camera);
    return true;
}

// ---- LumiCameraManager ----

LumiCameraManager::LumiCameraManager() = default;
LumiCameraManager::~LumiCameraManager() = default;

const LumiCameraView* LumiCameraManager::currentView() const {
    if (views_.empty() || views_.front()->name != kCurrentViewName) return nullptr;
    return views_.front().get();
}

void LumiCameraManager::putBackCurrentView(const LumiCameraView* view) {
    const bool recorded = currentView() != nullptr;
    if (view == nullptr) {
        if (recorded) views_.erase(views_.begin());
        return;
    }
    auto copy = std::make_unique<LumiCameraView>(*view);
    if (recorded)
        views_.front() = std::move(copy);
    else
        views_.insert(views_.begin(), std::move(copy));
}

bool LumiCameraManager::refreshCurrentView() {
    const Camera* camera = currentCamera();
    if (camera == nullptr) return false;
    if (views_.empty())
        views_.push_back(std::make_unique<LumiCameraView>(nullptr, kCurrentViewName));
    views_.front()->captureFrom(*camera);
    return true;
}

void LumiCameraManager::resetCurrentView() {
    views_.clear();
}

void LumiCameraManager::restoreCurrentView() {
    Camera* camera = currentCamera();
    const LumiCameraView* view = currentView();
    if (camera == nullptr || view == nullptr) return;
    // A camera a track places stands where the frame shown puts it, and its recorded view is the
    // one from before the track (a click records none while a track places the camera). Put
    // there, the camera would stay off the track until the track was evaluated again, as Redo
    // and reading the project do.
    if (placedByTracks(camera)) return;
    const LumiCameraView copy = *view;
    char own[16] = {};
    camera->lensType(own, sizeof own);
    copy.applyPlacement(*camera);
    camera->setOrthoWidth(copy.orthoWidth);
    // A camera still under the recorded lens type keeps its own projection and lens: it was
    // read with them, and they need not be the preset's (a new project's camera has a 50 degree
    // view under the Normal preset). Another type stands for the lens it was recorded with.
    if (copy.lensType != own) {
        camera->setLensType(copy.lensType.c_str());
        setCameraLensType(camera, copy.lensType.c_str());
    }
    refreshCurrentView();
}

// Callers pass the view menu's index, not the standard view's own code: a new project's "High
// Right" (index 5) is code 4, from above; code 5 would look up at the floor from below.
void LumiCameraManager::setCameraView(int view) {
    setCameraViewIndex(view, false);
}

void LumiCameraManager::setCameraViewIndex(int index, bool checkpoint, Camera* camera, bool frame) {
    if (camera == nullptr) camera = currentCamera();
    if (checkpoint) checkpointViewCamera(camera);
    if (index >= 0 && index <= 10) {
        setCameraStandardView(camera, standardViewCode(index), true, false, false, frame);
        refreshCurrentView();
        return;
    }
    // Position 0 is the current-view entry, not a saved view.
    const int position = index - 11;
    if (position >= 1 && position < count()) applyCameraView(*view(position), true, camera);
}

LumiCameraView* LumiCameraManager::addCameraView(const char* name, const Camera* camera) {
    if (camera == nullptr) camera = currentCamera();
    views_.push_back(std::make_unique<LumiCameraView>(camera, name));
    return views_.back().get();
}

void LumiCameraManager::adoptView(std::unique_ptr<LumiCameraView> view) {
    if (view != nullptr) views_.push_back(std::move(view));
}

LumiCameraView* LumiCameraManager::findCameraView(const char* name) const {
    for (const auto& view : views_) {
        if (view->name == name) return view.get();
    }
    return nullptr;
}

void LumiCameraManager::removeCameraView(const char* name) {
    auto found = std::find_if(views_.begin(), views_.end(),
                              [name](const auto& view) { return view->name == name; });
    if (found == views_.end()) return;
    views_.erase(found);
    views_.shrink_to_fit();
}

void LumiCameraManager::applyCameraView(const LumiCameraView& source, bool checkpoint,
                                        Camera* camera) {
    if (camera == nullptr) camera = currentCamera();
    if (camera == nullptr) return;
    // The view may be the current-view entry, which the refresh below rewrites.
    const LumiCameraView view = source;
    if (checkpoint) checkpointViewCamera(camera);
    camera->setLensType(view.lensType.c_str());
    view.applyPlacement(*camera);
    camera->setOrthoWidth(view.orthoWidth);
    setCameraLensType(camera, view.lensType.c_str());
    if (camera == currentCamera()) refreshCurrentView();
}

void LumiCameraManager::setLensPreset(int preset, bool checkpoint, Camera* camera) {
    if (preset < 0 || preset > 6) return;
    if (camera == nullptr) camera = currentCamera();
    if (checkpoint) checkpointViewCamera(camera);
    setCameraLensPreset(camera, preset);
    refreshCurrentView();
}

void LumiCameraManager::setLensLength(int millimetres, bool checkpoint, Camera* camera) {
    if (camera == nullptr) camera = currentCamera();
    if (checkpoint) checkpointViewCamera(camera);
    char text[24];
    std::snprintf(text, sizeof text, "%c%d", '#', millimetres);
    setCameraLensType(camera, text);
    refreshCurrentView();
}

void LumiCameraManager::reapplyLensType() {
    Camera* camera = currentCamera();
    if (camera != nullptr) {
        char type[65] = {};
        camera->lensType(type, sizeof type);
        setCameraLensType(camera, type);
    }
    refreshCurrentView();
}

void LumiCameraManager::clearViews() {
    if (Camera* camera = currentCamera()) {
        checkpointViewCamera(camera);
        setCameraLensPreset(camera, 3);
        refreshCurrentView();
    }
    views_.clear();
}

std::vector<LumiCameraManager::MenuItem> LumiCameraManager::viewMenuItems(
    bool withSavedViews, std::string (*texts)(int index)) const {
    std::vector<MenuItem> items;
    const auto text = [texts](int index, const char* fallback) {
        std::string t = texts != nullptr ? texts(index) : std::string();
        return t.empty() ? std::string(fallback) : t;
    };
    for (const StandardItem& item : kStandardItems)
        items.push_back({item.id, text(item.textIndex, item.text)});
    if (withSavedViews && count() > 1) {
        items.push_back({0, ""});
        for (int i = 1; i < count(); ++i)
            items.push_back({kSavedViewBaseId + i, view(i)->name});
    }
    items.push_back({0, ""});
    // Without the saved views (the tool shelf's menu) "Fit All" is the shelf's fit, 10523.
    items.push_back({withSavedViews ? kFitAllId : kFitSelectedId, text(89, "Fit All")});
    if (withSavedViews) {
        items.push_back({kFitSelectedId, text(90, "Fit Selected")});
        items.push_back({kSaveViewId, text(91, "Save View...")});
    }
    return items;
}
