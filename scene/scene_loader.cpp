#include "scene/scene_loader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "scene/object.h"
#include "scene/scene_member.h"
#include "scene/scene_x.h"

namespace scene_loader_detail {

// Every partial save writes the default material and extrusion style.
void markDefaults(SceneX* scene) {
    if (SceneMember* material = scene->findMaterial("defaultMtl")) material->setAlwaysMark(1);
    if (SceneMember* style = scene->findObjectStyle("defaultObjXStyle")) style->setAlwaysMark(1);
}

// The path of the file the stream reads, or the empty text.
std::string streamPath(CommandIO* stream) {
    auto* file = dynamic_cast<AFileIO*>(stream);
    return file != nullptr ? file->inputPath() : std::string();
}

// Whether the file's first token is one of the scene's keywords (or the end marker). An empty
// file, one of zero bytes only, or binary data is no scene file.
bool opensWithSceneKeyword(const char* path, SceneX& scene, int& opened) {
    AFileIO probe(nullptr, false);
    opened = probe.openRead(path);
    if (opened != 0) {
        std::snprintf(commandErrorText, sizeof commandErrorText,
                      "Scene error: cannot open <<%.200s>>: %s.", path,
                      probe.failureReason().c_str());
        return false;
    }
    char token[CommandIO::kTokenMax];
    if (probe.readToken(token, sizeof token) != 0) return false;
    return std::strcmp(token, kEndOfStream) == 0 || scene.commandTable().find(token) != nullptr;
}

// Anything but the end marker after the scene's "end" line is left unread, with a warning.
void warnAboutDataAfterEnd(AFileIO& io, SceneX& scene) {
    char token[CommandIO::kTokenMax];
    const int position = io.bytePosition();
    if (io.readToken(token, sizeof token) != 0 || std::strcmp(token, kEndOfStream) == 0) return;
    std::snprintf(commandErrorText, sizeof commandErrorText,
                  "Warning: Ignoring data after <<end %s>> at byte %d.", scene.className(),
                  position);
    scene.noteRepairedOnRead(commandErrorText);
}

}  // namespace scene_loader_detail

SceneX* loadScene(CommandIO* stream, SceneX* scene) {
    using namespace scene_loader_detail;
    if (stream == nullptr) return nullptr;
    SceneX* created = scene == nullptr ? new SceneX() : nullptr;
    SceneX* target = created != nullptr ? created : scene;
    const int result = target->loadBlock(stream);
    if (result != 0 && commandErrorText[0] != 0) alertMessage(commandErrorText);
    if (result == 0 || result == -3) {
        markDefaults(target);
        return target;
    }
    delete created;
    const std::string message = "\rError loading scene data in file:\r  " + streamPath(stream);
    alertMessage(message.c_str());
    return nullptr;
}

int loadSceneFile(const char* path, SceneX* scene, bool keepFirstObjectOnly) {
    using namespace scene_loader_detail;
    if (path == nullptr || scene == nullptr) return -1;
    int opened = 0;
    if (!opensWithSceneKeyword(path, *scene, opened)) {
        if (opened != 0) return -1;
        std::snprintf(commandErrorText, sizeof commandErrorText,
                      "Scene error: <<%.200s>> is not a scene file.", path);
        return -1;
    }
    AFileIO io(nullptr, false);
    if (io.openRead(path) != 0) return -1;
    // The scene's lines stand at the top level and close with "end SceneX"; input that ends
    // before it was cut short.
    const int result = scene->loadBlock(&io);
    if (result == 0) warnAboutDataAfterEnd(io, *scene);
    if ((result == 0 || result == -3) && keepFirstObjectOnly) {
        for (int i = scene->objectCount() - 1; i >= 1; --i) {
            // A deleted cluster takes its member objects with it.
            if (i < scene->objectCount()) delete scene->object(i);
        }
    }
    return result;
}

int writeSceneFile(const char* path, SceneX* scene, std::string* why) {
    if (path == nullptr || scene == nullptr) return -1;
    AFileIO io(nullptr, false);
    if (io.openWrite(path) != 0) {
        if (why != nullptr) *why = io.failureReason();
        return -1;
    }
    // The scene's own lines one level in, as the file's root, then the line that closes them.
    io.pushObject(scene);
    const int written = scene->writeCommands(&io);
    io.popObject();
    io.printLine("end %s\n", scene->className());
    const int closed = io.closeWrite();
    if (closed != 0 && why != nullptr) *why = io.failureReason();
    if (written != 0 || closed != 0) return -1;
    noteRepairedSceneSaved(*scene);
    return 0;
}

void noteRepairedSceneSaved(SceneX& scene) {
    if (!scene.repairedOnRead()) return;
    // The file read was damaged and the scene was mended while reading: what was saved is the
    // mended scene, not the file as it was.
    const std::string message =
        "The scene was repaired when it was read, so the saved file differs from the one read (" +
        scene.readWarning() + ")";
    scene.clearRepairedOnRead();
    alertMessage(message.c_str());
}

void formatSetName(int n, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    if (n == 0) {
        std::snprintf(buffer, size, "%s", "Default Set");
    } else {
        std::snprintf(buffer, size, "Set %d", n);
    }
}
