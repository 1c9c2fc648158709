// Model import and export of the object manager: the choice of the type by extension, the
// dispatch to the model library's readers and writers, and the objects and scale of an export.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/models/model_file_io.h"
#include "exchange/models/model_formats.h"
#include "objects/object_p.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_models_detail {

// The extension of a path's file name: from its last dot, "" without one.
std::string extensionOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a folder, so "v1.2/ship" gives "" while
    // "v1.2/ship.obj" gives ".obj", dot included.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot);
}

// The known type of an extension, or -1.
int typeOfExtension(const std::string& extension) {
    const ModelFormat* format = modelFormatByExtension(extension.c_str());
    // Callers take any negative result as unknown, so a format's code has to be zero or above to
    // be found by extension.
    return format != nullptr ? format->code : -1;
}

// The first snprintf call only measures the text and the second writes it, so a long path or
// reason is not cut. The pattern must hold a single %s. A measuring error gives an empty string.
std::string formatted(const char* pattern, const std::string& value) {
    const int size = std::snprintf(nullptr, 0, pattern, value.c_str());
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    // The size passed is one more than the text's length because snprintf also writes a
    // terminator, which lands on the string's own.
    std::snprintf(text.data(), text.size() + 1, pattern, value.c_str());
    return text;
}

// The pattern must take two %s, filled in argument order; the import alerts pass the format's tag
// first, then the reason or warning.
std::string formatted(const char* pattern, const std::string& first, const std::string& second) {
    const int size = std::snprintf(nullptr, 0, pattern, first.c_str(), second.c_str());
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, first.c_str(), second.c_str());
    return text;
}

// Gives the Root its scale back however the export ends.
class RootScaleGuard {
  public:
    // The factor multiplies each axis of the present scale: a Root at (1, 2, 1) with factor 10
    // stands at (10, 20, 10) while the guard lives. A null Root makes the guard do nothing.
    RootScaleGuard(Root* root, double factor) : root_(root) {
        if (root_ == nullptr) return;
        NodeTransform& transform = root_->localTransform();
        saved_ = transform.scale();
        transform.setScale(saved_.x * factor, saved_.y * factor, saved_.z * factor);
    }
    // The saved numbers are put back rather than divided out, so rounding cannot creep in and even
    // a factor of zero is undone.
    ~RootScaleGuard() {
        if (root_ != nullptr) root_->localTransform().setScale(saved_.x, saved_.y, saved_.z);
    }
    // A copy would restore the scale a second time, possibly over a later change.
    RootScaleGuard(const RootScaleGuard&) = delete;
    RootScaleGuard& operator=(const RootScaleGuard&) = delete;

  private:
    // Not owned; the Root must outlive the guard.
    Root* root_;
    Vector3 saved_{1.0, 1.0, 1.0};
};

}  // namespace lumi_object_manager_models_detail

using namespace lumi_object_manager_models_detail;

// One instance lasts as long as the program and is handed out by reference: chooseModelFile stores
// the user's choices in it and readModelInto reads the scale and centring from it.
ModelImportSettings& modelImportSettings() {
    static ModelImportSettings settings;
    return settings;
}

ModelExportSettings& modelExportSettings() {
    static ModelExportSettings settings;
    return settings;
}

namespace lumi_object_manager_models_detail {

// Returns a reference to the pointer itself, so that setModelDialogServices can assign through it.
// As a function's static it is ready on first use, whatever the order in which other globals are
// built.
ModelDialogServices*& registeredDialogs() {
    static ModelDialogServices* services = nullptr;
    return services;
}

}  // namespace lumi_object_manager_models_detail

// Callers need no null test: until services are registered, a plain ModelDialogServices answers in
// their place.
ModelDialogServices& modelDialogServices() {
    static ModelDialogServices safeAnswers;
    ModelDialogServices* services = lumi_object_manager_models_detail::registeredDialogs();
    return services != nullptr ? *services : safeAnswers;
}

ModelDialogServices* registeredModelDialogServices() {
    return lumi_object_manager_models_detail::registeredDialogs();
}

// Only the pointer is kept, so the services must stay alive until they are replaced; null brings
// the default answers back.
void setModelDialogServices(ModelDialogServices* services) {
    lumi_object_manager_models_detail::registeredDialogs() = services;
}

// A lookup set on this manager replaces the built-in table for codes only; extensions are still
// resolved by typeOfExtension through the library's table.
const ModelFormat* LumiObjectManager::formatOf(int code) const {
    return formatLookup_ ? formatLookup_(code) : modelFormatByCode(code);
}

// Fills path and type only when it returns 0; after a cancel or an unknown extension both keep the
// caller's values.
int LumiObjectManager::chooseModelFile(std::string& path, int& type) {
    // The dialog edits a copy, so a cancel leaves the stored settings untouched.
    ModelImportSettings chosen = modelImportSettings();
    std::string picked;
    if (!modelDialogServices().chooseImportFile("Select 3D Object to Import", chosen, picked))
        return kCancelledByUser;
    // The check box and the scale are stored back on OK, whatever the file.
    modelImportSettings().moveToCenter = chosen.moveToCenter;
    modelImportSettings().scale = chosen.scale;
    const std::string extension = extensionOf(picked);
    const int code = typeOfExtension(extension);
    if (code < 0) {
        alertMessage(formatted(kUnknownExtensionMessage, extension).c_str());
        return kUnknownImportExtension;
    }
    modelImportSettings().type = code;
    path = picked;
    type = code;
    return 0;
}

// Appends to list without clearing it, and only after the reader has succeeded. The tag is set
// before the first refusal, so the caller can name the format in its alert in either case.
int LumiObjectManager::readModelFile(int type, std::string& tag, const char* path, DAGNode* parent,
                                     std::vector<Object*>& list) {
    const ModelFormat* format = formatOf(type);
    tag = format != nullptr && format->reader != nullptr ? format->tag : "Unknown";
    if (format == nullptr || format->reader == nullptr || parent == nullptr) return -1;
    DynArray<Object*> read;
    // The report is shared by successive reads and readModelInto consults it afterwards; without
    // this, an earlier file's refusal or warning could be shown for this one.
    clearModelReadReport();
    const int result = format->reader(path, parent, read, hardShadingAngleDefault());
    // The reader names its objects; a read that failed takes back what it made on the way, so
    // that an unreadable file leaves the scene as it was.
    std::vector<NameHandle> made;
    for (int i = 0; i < read.count(); ++i) {
        if (read[i] != nullptr) made.push_back(read[i]->nameHandle());
    }
    if (result != 0) {
        // Last made goes first. Deleting one object may take others with it, so each is reached
        // through its name handle and skipped when the handle no longer finds a member.
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            if (auto* member = static_cast<SceneMember*>(it->target())) deleteSceneMember(member);
        }
        return result;
    }
    for (const NameHandle& handle : made) {
        Object* object = asObject(static_cast<SceneMember*>(handle.target()));
        if (object == nullptr) continue;
        if (auto* custom = dynamic_cast<ObjectP*>(object)) custom->addSphericalTexCoords();
        list.push_back(object);
    }
    return 0;
}

LumiObjectManager::TrackTarget LumiObjectManager::findTrackTarget(bool walkUp) const {
    TrackTarget target;
    int row = -1;
    Object* animated = nullptr;
    if (tracks_ != nullptr &&
        tracks_->trackOfSelectedObject(&row, &animated, false, walkUp) != nullptr) {
        target.index = row;
        target.animated = animated;
    }
    return target;
}

// Returns 0 when the objects are placed or there is nothing to place them on, and -1 when the
// track manager refuses them; readModelInto then deletes them.
int LumiObjectManager::attachImported(const std::vector<Object*>& objects, int firstIndex,
                                      const TrackTarget& target, bool newTrack, bool fromSource) {
    if (tracks_ == nullptr || objects.empty()) return 0;
    if (newTrack || target.index < 0) {
        const bool shift = objectCommandServices().shiftDown();
        // The new track is given a position, not the list: firstIndex is the object count before
        // the read, so with 5 objects already there it is 5, the first new one. This relies on new
        // objects going to the end of the scene's list.
        return tracks_->ensureObjectTrack(firstIndex, 0, shift) == 0 ? 0 : -1;
    }
    return tracks_->addObjectsToTrack(target.index, objects, target.animated, true, fromSource) == 0
               ? 0
               : -1;
}

// A null scene means the current one, with undo, selection and tracks. A scene passed in only
// receives the objects and their scale.
int LumiObjectManager::importModelObject(SceneX* scene, std::string* outPath, int* outFileType,
                                         bool newTrack) {
    const bool current = scene == nullptr;
    SceneX* into = current ? currentScene() : scene;
    if (into == nullptr || into->root() == nullptr) return -1;
    // Into the current scene one import is one undo level: the scene as it was before the
    // chooser, kept once the objects stand in it; a cancelled chooser or a refused file leaves the
    // history as it was.
    std::optional<UndoAction> level;
    if (current) {
        level.emplace(UndoAction::Level::contentWhenKept, into);
        checkpointSelection(into);
    }
    // Counted before the reader adds anything, since attachImported uses it to find the first new
    // object.
    const int firstIndex = into->objectCount();
    std::string path;
    int type = 0;
    const int chosen = chooseModelFile(path, type);
    // Must come before the selection is cleared below, because the target is the track of the
    // object selected now.
    const TrackTarget target = current ? findTrackTarget(true) : TrackTarget();
    if (chosen != 0) return chosen;
    if (outPath != nullptr) *outPath = path;
    if (current) {
        into->clearSelection(true);
        currentObject_ = MemberRef();
        currentStyle_ = MemberRef();
    }
    const int result = readModelInto(into, current, path, type, target, firstIndex, newTrack,
                                     nullptr, outFileType);
    if (result == 0 && level) level->keep();
    return result;
}

// Import without a chooser: the type is the caller's and the extension is not looked at. The
// stored scale and centring still apply, and no undo level is opened here.
int LumiObjectManager::importModelFile(const char* path, int type, std::vector<Object*>* created) {
    SceneX* scene = currentScene();
    if (scene == nullptr || scene->root() == nullptr || path == nullptr) return -1;
    const int firstIndex = scene->objectCount();
    const TrackTarget target = findTrackTarget(true);
    return readModelInto(scene, true, path, type, target, firstIndex, false, created, nullptr);
}

// The shared second half of both imports: read, report, select and centre, scale, then attach to a
// track. Only a return of 0 leaves the new objects in the scene and fills created.
int LumiObjectManager::readModelInto(SceneX* scene, bool current, const std::string& path, int type,
                                     const TrackTarget& target, int firstIndex, bool newTrack,
                                     std::vector<Object*>* created, int* outFileType) {
    std::string tag;
    std::vector<Object*> objects;
    const int result = readModelFile(type, tag, path.c_str(), scene->root(), objects);
    if (outFileType != nullptr) *outFileType = type;
    // The reader's own reason, where it has one, says more than a guess at the format.
    const ModelReadReport& report = lastModelReadReport();
    if (result != 0) {
        if (!report.refusal.empty())
            alertMessage(formatted(kUnableToImportReasonMessage, tag, report.refusal).c_str());
        else
            alertMessage(formatted(kUnableToImportMessage, tag).c_str());
        return result;
    }
    if (objects.empty()) {
        alertMessage(kNoValidObjectsMessage);
        return -1;
    }
    if (!report.warning.empty())
        alertMessage(formatted(kImportedInPartMessage, tag, report.warning).c_str());
    if (current) {
        // The old selection goes first, so that the centring below moves the imported objects
        // alone.
        deselectAll();
        for (Object* object : objects) {
            auto* custom = dynamic_cast<ObjectP*>(object);
            if (custom != nullptr && type != kModelVlo) custom->setFileType(type);
            scene->addToSelection(object, true, true, false);
        }
        if (modelImportSettings().moveToCenter) moveSelectionToCenter(false);
    }
    const double scale = modelImportSettings().scale;
    if (scale != 1.0) {
        // Objects nested under another imported object follow their parent's scale.
        for (Object* object : objects) {
            if (object->parent() != scene->root()) continue;
            NodeTransform& transform = object->localTransform();
            const Vector3 s = transform.scale();
            const Vector3 t = transform.translate();
            transform.setScale(s.x * scale, s.y * scale, s.z * scale);
            // The position is scaled with the size to keep the objects' spacing in proportion:
            // with scale 2, an object at x = 30 moves to x = 60 and doubles in size.
            transform.setTranslate(t.x * scale, t.y * scale, t.z * scale);
        }
    }
    if (current) {
        if (attachImported(objects, firstIndex, target, newTrack, true) != 0) {
            // Objects that could not be put on a track would be purged as orphans anyway.
            for (auto it = objects.rbegin(); it != objects.rend(); ++it)
                deleteSceneMember(*it);
            return -1;
        }
        linkTextBlocks(false);
        finishObjectCreation(true, true);
        refreshPanelsAfterCreation(false, 0);
        selectionChanged(false);
    }
    if (created != nullptr) *created = objects;
    return 0;
}

// Set 1 takes the selection in its own order, hidden objects included; set 2 takes the visible
// objects; any other value takes all, in scene order.
std::vector<Object*> LumiObjectManager::exportObjects(int set) const {
    std::vector<Object*> objects;
    SceneX* scene = currentScene();
    if (scene == nullptr) return objects;
    Root* root = scene->root();
    auto take = [&](SceneMember* member) {
        Object* object = asObject(member);
        // Objects outside every track hang directly under the Root and are left out.
        if (object == nullptr || object->parent() == root) return;
        if (set == 2 && !object->isVisibleInherited()) return;
        objects.push_back(object);
    };
    if (set == 1) {
        for (int i = 0; i < scene->selectionCount(); ++i)
            take(scene->selected(i));
    } else {
        for (int i = 0; i < scene->objectCount(); ++i)
            take(scene->object(i));
    }
    return objects;
}

int LumiObjectManager::exportModel() {
    ModelExportSettings chosen = modelExportSettings();
    std::string path;
    if (!modelDialogServices().chooseExportFile("Export 3D Objects to:", chosen, path)) return 0;
    // Stored before the export runs, so the choices are remembered even when writing fails.
    modelExportSettings() = chosen;
    return exportModelTo(path);
}

// The path's extension decides the format and overwrites the stored type. An empty export returns
// kNothingToExport without an alert, leaving the message to the caller.
int LumiObjectManager::exportModelTo(const std::string& path) {
    const int code = typeOfExtension(extensionOf(path));
    if (code < 0) return -1;
    ModelExportSettings& settings = modelExportSettings();
    settings.type = code;
    SceneX* scene = currentScene();
    if (scene == nullptr) return -1;
    const std::vector<Object*> objects = exportObjects(settings.set);
    if (objects.empty()) return kNothingToExport;
    const ModelFormat* format = formatOf(code);
    if (format == nullptr || format->writer == nullptr) {
        // A listed type without a writer must not report a file that was never written.
        alertMessage(formatted(kExportNotSupportedMessage, extensionOf(path)).c_str());
        return -1;
    }
    // Needs a name: it then lives until the function returns, after the writer has finished. An
    // unnamed temporary would give the scale back before anything was written.
    const RootScaleGuard scaled(scene->root(), settings.scale);
    DynArray<Object*> list;
    for (Object* object : objects)
        list.append(object);
    ModelExportOptions options;
    // Zero selects render quality, any other value preview.
    options.quality = settings.quality == 0 ? kQualityRender : kQualityPreview;
    options.bake = settings.bake;
    options.hardShadingAngle = settings.hardShadingAngle;
    options.lineEnd = "\r\n";
    return format->writer(path.c_str(), list, options);
}
