#include "project/collect_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_set>
#include <vector>

#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "core/file_path.h"
#include "core/name_handle.h"
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/material_channel.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_image.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "scene/object.h"
#include "scene/scene_x.h"

namespace collect_files_detail {

namespace fs = std::filesystem;

std::string leafNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameContents(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return x && y &&
           std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y));
}

// The copy streamed into a temporary file beside the destination, which then takes its place:
// a failed copy never leaves half a file under the real name.
bool streamCopy(const fs::path& from, const fs::path& to) {
    const fs::path part = to.string() + ".part";
    std::error_code ec;
    if (!fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(part, ec);
        return false;
    }
    fs::rename(part, to, ec);
    if (ec) fs::remove(part, ec);
    return !ec;
}

// Where a gathered file goes: its own name, or "name_2.ext" and so on when another file of that
// name with other contents was collected already.
struct Destinations {
    fs::path folder;
    std::map<std::string, std::string> bySource;  // source path -> destination
    std::map<std::string, std::string> used;      // destination name -> source path

    std::string destinationFor(const fs::path& source) {
        const std::string key = fs::weakly_canonical(source).string();
        if (auto found = bySource.find(key); found != bySource.end()) return found->second;
        const std::string name = source.filename().string();
        const std::string stem = source.stem().string();
        const std::string extension = source.extension().string();
        for (int n = 1;; ++n) {
            const std::string candidate =
                n == 1 ? name : stem + "_" + std::to_string(n) + extension;
            auto taken = used.find(candidate);
            if (taken == used.end() || sameContents(taken->second, source)) {
                used.emplace(candidate, key);
                const std::string destination = (folder / candidate).string();
                bySource[key] = destination;
                return destination;
            }
        }
    }
};

// Copies one gathered file; its destination, or an empty text after an alert.
std::string collectOne(Destinations& destinations, const std::string& source) {
    const std::string destination = destinations.destinationFor(source);
    std::error_code ec;
    fs::create_directories(destinations.folder, ec);
    // The same file under another spelling is not copied onto itself.
    const bool same = fs::exists(destination, ec) && fs::equivalent(source, destination, ec);
    const bool copied = same || (!ec && streamCopy(source, destination));
    if (!copied) {
        alertMessage(("Collection failed.\r\rUnable to copy the file: " + source).c_str());
        return {};
    }
    if (static_cast<int>(destination.size()) > FilePath::kMaxLength) {
        alertMessage(("Collection failed.\r\rThe path of the copy is too long to be kept in the "
                      "project: " +
                      destination)
                         .c_str());
        return {};
    }
    return destination;
}

// The image shaders in the shader blocks of the materials the objects use (front and back
// sets), colour and alpha alike, each material once.
std::vector<ShaderImage*> objectImageShaders(SceneX& scene) {
    std::vector<ShaderImage*> out;
    std::unordered_set<const SceneMember*> seen;
    DynArray<NameHandle> names;
    for (int i = 0; i < scene.objectCount(); ++i) {
        Object* object = scene.object(i);
        if (object == nullptr) continue;
        for (bool front : {true, false}) {
            object->collectMaterialNames(names, front);
            for (int n = 0; n < names.count(); ++n) {
                auto* material =
                    dynamic_cast<MaterialX*>(static_cast<SceneMember*>(names[n].target()));
                if (material == nullptr || !seen.insert(material).second) continue;
                for (int c = 0; c < MaterialX::kChannelCount; ++c) {
                    const MaterialChannel* channel = material->channel(c);
                    for (int l = 0; channel != nullptr && l < channel->layerCount(); ++l) {
                        const ShaderBlock* block = channel->layerAt(l);
                        if (block == nullptr) continue;
                        for (Shader* shader : {block->rgbShader(), block->alphaShader()})
                            if (auto* image = dynamic_cast<ShaderImage*>(shader))
                                out.push_back(image);
                    }
                }
            }
        }
    }
    return out;
}

}  // namespace collect_files_detail

using namespace collect_files_detail;

std::string proposedCollectFolder(const std::string& projectPath) {
    const size_t slash = projectPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : projectPath.substr(0, slash + 1);
    std::string name = leafNameOf(projectPath);
    if (name.size() >= 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    return folder + name + " Folder";
}

int collectFiles(LumiSceneManager& manager, const std::string& projectPath,
                 const std::string& collectFolder) {
    return collectFiles(manager, projectPath, [&collectFolder](std::string& folder) {
        folder = collectFolder;
        return true;
    });
}

int collectFiles(LumiSceneManager& manager, const std::string& projectPath,
                 const std::function<bool(std::string& folder)>& chooseFolder) {
    if (projectPath.empty() || manager.scene() == nullptr) {
        alertMessage("You must save your scene before Collecting Files.");
        return -1;
    }
    // A save that fails has said why: the scene stays as it is, unsaved, rather than be purged
    // and read again from the file it could not be written to.
    if (writeProjectFile(manager, projectPath.c_str(), false) != 0) return -1;
    std::string collectFolder = proposedCollectFolder(projectPath);
    if (!chooseFolder(collectFolder) || collectFolder.empty()) return -1;
    std::error_code ec;
    fs::create_directories(collectFolder, ec);
    SceneX& scene = *manager.scene();
    scene.purgeUnused(1, true);
    scene.markForWrite(1, true);
    Destinations destinations;
    destinations.folder = fs::path(collectFolder) / kCollectedFilesFolder;
    bool leftOut = false;
    bool failed = false;
    // The copy's path, or empty for a picture left where it is (built-in pictures are noted);
    // a copy that fails stops the collection.
    const auto collectPicture = [&](const std::string& path) -> std::string {
        const std::string name = leafNameOf(path);
        if (name.empty()) return {};
        if (name[0] == '|') {
            leftOut = true;
            return {};
        }
        std::string copy = collectOne(destinations, path);
        failed = copy.empty();
        return copy;
    };
    for (int i = 0; !failed && i < scene.imageFileCount(); ++i) {
        auto* file = dynamic_cast<ImageFile*>(scene.imageFile(i));
        // What the project writes: members that others need, and those always kept.
        if (file == nullptr || (file->isMarked() == 0 && file->alwaysMark() == 0)) continue;
        const std::string copy = collectPicture(file->path().c_str());
        if (!copy.empty()) file->setPath(copy.c_str());
    }
    for (ShaderImage* image : failed ? std::vector<ShaderImage*>{} : objectImageShaders(scene)) {
        const std::string copy = collectPicture(image->path().c_str());
        if (failed) break;
        if (copy.empty()) continue;
        // A new path lets go of the map; the map's file names the copy already, and the layer
        // stays on it, or the collected project would be written without the map.
        ImageMap* shown = image->imageMap();
        image->setKey(copy.c_str());
        const char* file = shown != nullptr ? shown->imageFileName() : nullptr;
        if (file != nullptr && copy == file) image->setImageMap(shown->nameHandle());
    }
    if (!failed && !manager.textVariableFile.empty()) {
        const std::string copy = collectOne(destinations, manager.textVariableFile);
        if (copy.empty())
            failed = true;
        else
            manager.textVariableFile = copy;
    }
    if (!failed) {
        const std::string target = (fs::path(collectFolder) / leafNameOf(projectPath)).string();
        if (writeProjectFile(manager, target.c_str(), true) == 0) {
            std::string text = "Files were successfully collected in the folder:\r" + collectFolder;
            if (leftOut)
                text += "\r\rThis project has external map references that were not collected.";
            alertMessage(text.c_str());
        } else {
            alertMessage("Error while saving the scene file.\r\rCollection failed.");
            failed = true;
        }
    }
    newProject(manager, projectPath.c_str(), true);
    return failed ? -1 : 0;
}
