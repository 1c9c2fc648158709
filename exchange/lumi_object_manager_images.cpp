// Image objects: each picture becomes a material wearing it as its colour map and a flat vector
// object of the picture's proportions wearing that material.

#include <algorithm>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "exchange/lumi_object_manager.h"
#include "materials/images/image_map.h"
#include "materials/images/image_services.h"
#include "materials/material_channel_color.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_image.h"
#include "objects/object_x.h"
#include "platform/file_system.h"
#include "project/panel_registry.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

namespace lumi_object_manager_images_detail {

std::string freeMemberName(SceneX* scene, const char* wanted) {
    char buffer[Scene::kNameBufferSize];
    NameTable::cutName(wanted, buffer);
    scene->makeUniqueNameInPlace(buffer);
    return buffer;
}

std::string withForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The image layer an import put on the material's colour channel.
ShaderImage* colourImageShader(MaterialX& material) {
    MaterialChannel& colour = material.colorChannel(0);
    for (int i = colour.layerCount() - 1; i >= 0; --i) {
        if (auto* shader = dynamic_cast<ShaderImage*>(colour.layerAt(i)->rgbShader()))
            return shader;
    }
    return nullptr;
}

}  // namespace lumi_object_manager_images_detail

using namespace lumi_object_manager_images_detail;

void imageObjectSize(int width, int height, double& objectWidth, double& objectHeight) {
    if (width >= height) {
        objectWidth = 200.0;
        objectHeight = static_cast<double>((200LL * height) / width);
    } else {
        objectHeight = 200.0;
        objectWidth = static_cast<double>((200LL * width) / height);
    }
}

std::vector<std::string> imageFolderPaths(const std::string& folder) {
    std::vector<std::string> paths;
    const std::string base = withForwardSlashes(folder);
    std::string name;
    bool opened = false;
    for (int n = 1; plat::folderEntry(base.c_str(), n, name, &opened); ++n) {
        if (name.empty() || name[0] == '.') continue;
        const std::string path =
            base.empty() || base.back() == '/' ? base + name : base + "/" + name;
        if (!plat::isFolder(path.c_str())) paths.push_back(path);
    }
    // The file system's order is arbitrary; the objects are numbered in name order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<ObjectX*> LumiObjectManager::importImageFiles(const std::vector<std::string>& paths,
                                                          const MaterialX* templateMaterial,
                                                          int* unreadable) {
    std::vector<ObjectX*> made;
    if (unreadable != nullptr) *unreadable = 0;
    SceneX* scene = currentScene();
    if (scene == nullptr) return made;
    // Without the default extrusion style no object can be made: nothing is made at all.
    if (scene->findObjectStyle("defaultObjXStyle") == nullptr) {
        if (!paths.empty()) alertMessage(kUnableToCompleteMessage);
        return made;
    }
    for (const std::string& given : paths) {
        const std::string path = withForwardSlashes(given);
        // A file that is no picture is skipped before anything is made for it.
        ImageMediaCache* cache = imageMediaCache();
        if (cache != nullptr && !cache->isLoadableImageFile(path.c_str())) {
            if (unreadable != nullptr) ++*unreadable;
            continue;
        }
        const std::string materialName = freeMemberName(scene, "ImageMaterial.1");
        MaterialX* material = templateMaterial != nullptr
                                  ? new MaterialX(scene, materialName.c_str(), *templateMaterial)
                                  : new MaterialX(scene, materialName.c_str());
        if (templateMaterial == nullptr) material->setMaterialStyle(0);
        // A picture the scene shows already is shown through that map, as its layer will be
        // once the project is opened again.
        ImageMap* map = ShaderImage::mapToShare(scene, path.c_str());
        ImageMap* newMap = nullptr;
        SceneMember* newFile = nullptr;
        if (map == nullptr) {
            const std::string mapName = freeMemberName(scene, "ImageMap.1");
            map = newMap = new ImageMap(scene, mapName.c_str());
            const int filesBefore = scene->imageFileCount();
            map->setImageFileName(path.c_str());
            // The image file member the link made goes too when the picture has no size.
            if (scene->imageFileCount() > filesBefore) newFile = map->imageFileMember();
        }
        int width = 0;
        int height = 0;
        map->mediaSize(width, height, false);
        if (width < 1 || height < 1) {
            delete newMap;
            delete material;
            delete newFile;
            if (unreadable != nullptr) ++*unreadable;
            continue;
        }
        material->attachImageMap(0, map->name(), 0.0, true, true);
        // A saved material names its picture by path: the layer keeps the file beside the link.
        if (ShaderImage* shader = colourImageShader(*material)) {
            shader->setKey(path.c_str());
            shader->setImageMap(map->nameHandle());
        }
        // The layer's link resolved and its picture prepared, as a read material has them: the
        // renderers sample only a prepared picture.
        material->relinkChannels();
        double objectWidth = 0.0;
        double objectHeight = 0.0;
        imageObjectSize(width, height, objectWidth, objectHeight);
        ObjectX* object = nullptr;
        if (createExtrudedObject(false, scene, true, nullptr, false, false, false, true,
                                 objectWidth, objectHeight, &object) != 0 ||
            object == nullptr) {
            delete newMap;
            delete material;
            continue;
        }
        const std::string objectName = freeMemberName(scene, "Image.1");
        object->setName(objectName.c_str());
        object->addDirtyBits(3);
        object->setMaterialByName(0, materialName.c_str(), true);
        made.push_back(object);
    }
    selectionChanged(true);
    if (!made.empty()) finishObjectCreation(true, true);
    return made;
}

int LumiObjectManager::importImages(bool folder, bool useEditorMaterial) {
    SceneX* scene = currentScene();
    if (scene == nullptr) return -1;
    // One import, one undo level: the scene as it was before the chooser, kept once objects were
    // made; a cancelled chooser or question leaves the history as it was.
    UndoAction level(UndoAction::Level::contentWhenKept, scene);
    ObjectCommandServices& windows = objectCommandServices();
    std::string chosen;
    if (!windows.chooseImageSource(folder, chosen)) return kCancelledByUser;
    bool useTemplate = useEditorMaterial;
    if (!useEditorMaterial) {
        // A question closed without an answer is a Cancel, never a No.
        const int answer = windows.askYesNoCancel(kImageTemplateQuestion);
        if (answer != 1 && answer != 2) return kCancelledByUser;
        useTemplate = answer == 1;
    }
    const MaterialX* editor = windows.editorMaterial();
    // Asked for a template while the editor has none: a default material stands in.
    const MaterialX* templateMaterial = useTemplate ? editor : nullptr;
    checkpointSelection(scene);
    chosen = withForwardSlashes(chosen);
    const std::vector<std::string> paths =
        folder ? imageFolderPaths(chosen) : std::vector<std::string>{chosen};
    int unreadable = 0;
    const bool made = !importImageFiles(paths, templateMaterial, &unreadable).empty();
    // The one file the user chose is told when it cannot be read; a folder's entries that are
    // no pictures are passed over without a word.
    if (!folder && unreadable > 0) alertMessage(kUnreadableImageMessage);
    if (!made) return -1;
    level.keep();
    // The Object List's Auto-Fit frames its preview once the level that gives its camera back is
    // kept: the refresh after the new objects came before it, and left the preview on the scene
    // as it was before the import.
    if (ProjectPanel* list = projectPanel(kObjectListPanel)) list->run(PanelStep::refitPreview, 0);
    return 0;
}
