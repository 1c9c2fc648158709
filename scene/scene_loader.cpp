#include "scene/scene_loader.h"

#include <cstdio>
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
    if (path == nullptr || scene == nullptr) return -1;
    AFileIO io(scene, false);
    if (io.openRead(path) != 0) return -1;
    // The scene is the file's root: its keywords stand at the top level, and the file ends with
    // them or with "end SceneX". Input that ends inside a member's block is reported as cut short.
    const int result = io.loadObject(scene);
    // Parents written after their nodes are attached, also when damage stopped the read.
    scene->resolvePendingParents();
    if ((result == 0 || result == -3) && keepFirstObjectOnly) {
        for (int i = scene->objectCount() - 1; i >= 1; --i) {
            // A deleted cluster takes its member objects with it.
            if (i < scene->objectCount()) delete scene->object(i);
        }
    }
    return result;
}

void formatSetName(int n, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    if (n == 0) {
        std::snprintf(buffer, size, "%s", "Default Set");
    } else {
        std::snprintf(buffer, size, "Set %d", n);
    }
}
