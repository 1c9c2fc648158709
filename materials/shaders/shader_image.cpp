#include "materials/shaders/shader_image.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/images/image_media.h"
#include "materials/images/image_services.h"
#include "materials/images/image_thumbnail.h"
#include "scene/current_scene_source.h"
#include "scene/default_scene_services.h"
#include "scene/image_map_interface.h"
#include "scene/scene.h"
#include "scene/scene_x.h"

namespace shader_image_detail {

constexpr char kNewMapName[] = "ImageMap.1";
// The rate handed to the movie timing dialog while scenes carry no animation settings.
constexpr double kDefaultFramesPerSecond = 30.0;

int readImage(CommandIO* io, CommandEnabler* object) {
    // At most 254 characters; a longer path is cut like every saved path.
    char token[255];
    if (io->readToken(token, static_cast<int>(sizeof token)) != 0) return -1;
    static_cast<ShaderImage*>(object)->setKey(token);
    return 0;
}

// R, G and B back to straight colour where the alpha is partial.
void unpremultiply(float rgba[4]) {
    const float a = rgba[3];
    if (a > 0.0f && a < 1.0f) {
        for (int k = 0; k < 3; ++k)
            rgba[k] /= a;
    }
}

// A name ending in ".mov" or ".avi", in any case.
bool movieName(const char* path) {
    const size_t n = std::strlen(path);
    if (n < 4 || path[n - 4] != '.') return false;
    char ext[4];
    for (size_t k = 0; k < 3; ++k)
        ext[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[n - 3 + k])));
    ext[3] = 0;
    return std::strcmp(ext, "mov") == 0 || std::strcmp(ext, "avi") == 0;
}

// Whether the image loader reads the file: its type is known (by content or, failing that, by
// name), and a still really decodes, so that a text file named ".png" is refused before the scene
// gets a member for it.
bool readable(const std::string& path) {
    ImageMediaCache* cache = imageMediaCache();
    if (cache == nullptr || !cache->isLoadableImageFile(path.c_str())) return false;
    if (movieName(path.c_str())) return true;
    ImageThumbnail picture;
    return cache->makeThumbnail(path.c_str(), 1, 1, picture);
}

Scene* currentScene() {
    return currentProgramScene();
}

// The maps the project keeps for a background: the scene's own and each view's, named after its
// camera. They are replaced and played as a background, so no layer's. While a project is read
// they are not marked as kept yet, nor once a background was cleared: their names tell.
bool keptForBackground(const ImageMap& map) {
    return map.alwaysMark() != 0 || isBackgroundMapName(map.name());
}

}  // namespace shader_image_detail

ShaderImage::ShaderImage() {
    kind_ = kImage;
    static const bool registered = [this] {
        registerShaderCommands();
        registerCommand("image", shader_image_detail::readImage);
        return true;
    }();
    (void)registered;
}

ShaderImage::ShaderImage(const ShaderImage& other)
    : Shader(other), path_(other.path_), imageMap_(other.imageMap_) {}

NameTable& ShaderImage::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int ShaderImage::writeCommands(CommandIO* io) {
    if (Shader::writeCommands(io) != 0) return -1;
    return io->printLine("image %s\n", CommandIO::quoted(path_.c_str()).c_str());
}

void ShaderImage::assign(const Shader& other) {
    Shader::assign(other);
    const auto* image = dynamic_cast<const ShaderImage*>(&other);
    if (image == nullptr || image == this) return;
    path_ = image->path_;
    const ImageMap* mine = imageMap();
    const ImageMap* theirs = image->imageMap();
    if (mine != nullptr && theirs != nullptr && mine->scene() == theirs->scene())
        imageMap_ = image->imageMap_;
    else
        imageMap_.release();
}

bool ShaderImage::sameKey(const Shader& other) const {
    if (!sameTransform(other)) return false;
    const auto* image = dynamic_cast<const ShaderImage*>(&other);
    return image != nullptr && std::strcmp(path_.c_str(), image->path_.c_str()) == 0;
}

void ShaderImage::setKey(const char* path) {
    // Paths written on other systems (drive letters, colons) read as ours, as image files do.
    path_.assignParsed(path != nullptr ? path : "");
    imageMap_.release();
}

std::string ShaderImage::hint() const {
    if (path_.isEmpty()) return "Double-click to choose an image";
    return std::string(path_.c_str()) + "\rDouble-click to choose a different image";
}

void ShaderImage::setDefaults() {
    path_.assignNormalized("");
    imageMap_.release();
}

bool ShaderImage::isMovieFile() const {
    return shader_image_detail::movieName(path_.c_str());
}

// --- the link ---

ImageMap* ShaderImage::imageMap() const {
    // Reads only once the handle was resolved on the main thread (relinkMedia does).
    return dynamic_cast<ImageMap*>(static_cast<SceneMember*>(imageMap_.target()));
}

void ShaderImage::linkTo(ImageMap* map) {
    if (map == nullptr)
        imageMap_.release();
    else
        imageMap_ = map->nameHandle();
}

ImageMap* ShaderImage::mapToShare(Scene* scene, const char* path) {
    if (scene == nullptr || path == nullptr || path[0] == 0) return nullptr;
    // A saved layer names only its picture's path, and a project opened again links every layer
    // of a path to one map: a second map of the path would be dropped by the save after that.
    for (int i = 0; i < scene->imageMapCount(); ++i) {
        auto* map = dynamic_cast<ImageMap*>(scene->imageMap(i));
        // Internal maps, and those the project keeps for itself, are no layer's to share.
        if (map == nullptr || map->name()[0] == '|' || shader_image_detail::keptForBackground(*map))
            continue;
        const char* shown = map->imageFileName();
        if (shown != nullptr && std::strcmp(shown, path) == 0) return map;
    }
    return nullptr;
}

void ShaderImage::attachImage(Scene* scene) {
    if (path_.isEmpty() || scene == nullptr) {
        imageMap_.release();
        return;
    }
    if (ImageMap* shown = mapToShare(scene, path_.c_str())) {
        linkTo(shown);
        return;
    }
    char name[Scene::kNameBufferSize];
    std::strcpy(name, shader_image_detail::kNewMapName);
    scene->makeUniqueNameInPlace(name);
    auto* map = new ImageMap(scene, name);
    map->setImageFileName(path_.c_str());
    linkTo(map);
}

void ShaderImage::relinkMedia(Scene* scene) {
    if (scene == nullptr) return;
    ImageMap* map = imageMap();
    const ImageFile* file = map != nullptr ? map->imageFile() : nullptr;
    if (file != nullptr && file->scene() == scene) {
        path_.assignNormalized(file->path().c_str());
    } else if (path_.isEmpty()) {
        imageMap_.release();
    } else {
        // The map of the path that a layer may share, as a layer made now would; a background's
        // map taken here would be the layer's from then on, and the next save would drop the
        // layer's own map with its settings.
        attachImage(scene);
    }
    // Everything sampling reads is made here, on the main thread: the resolved link and the
    // medium with its table at the time about to be rendered.
    imageMap_.resolve();
    if (ImageMap* linked = imageMap()) linked->prepareMedia(sceneTimeSeconds());
}

void ShaderImage::copyIntoScene(Scene* target, Scene* source, int mode) {
    if (target == nullptr || source == nullptr) return;
    // The maps a layer of the picture shares in either scene, never a background's: taken by
    // path alone, a background's map would be copied under the background's name, or updated.
    ImageMap* sourceMap = mapToShare(source, path_.c_str());
    if (sourceMap == nullptr) {
        imageMap_.release();
        return;
    }
    if (mode == 5) {
        linkTo(sourceMap);
        return;
    }
    // A new copy too (mode 2) takes the target's map of the picture: a saved layer names only
    // its picture, and an opened project links every layer of it to one map, so a second map
    // made for the copy would be dropped by the save after that, with the timing set on it.
    ImageMap* targetMap = mapToShare(target, path_.c_str());
    if (targetMap == nullptr) {
        linkTo(new ImageMap(target, *sourceMap, mode));
        return;
    }
    if (mode == 0 && target != source) targetMap->assign(*sourceMap);
    linkTo(targetMap);
}

void ShaderImage::markReferences() {
    // The map the layer samples through stays with its file: a purge that took the map would
    // leave the layer showing nothing.
    if (ImageMap* map = imageMap()) map->markWithDependencies();
}

// --- media ---

const ImageMedia* ShaderImage::preparedMedia() const {
    const ImageMap* map = imageMap();
    const ImageFile* file = map != nullptr ? map->imageFile() : nullptr;
    // A missing file shows nothing; its placeholder is the cache's business.
    if (file == nullptr || file->missing()) return nullptr;
    return file->cacheEntry();
}

ImageMedia* ShaderImage::currentMedia() const {
    const ImageMap* map = imageMap();
    if (map == nullptr || map->imageFile() == nullptr) return nullptr;
    return map->media(kTimeCurrentFrame);
}

double ShaderImage::aspect() const {
    const ImageMedia* media = preparedMedia();
    if (media == nullptr || media->width() < 1 || media->height() < 1) return 1.0;
    return static_cast<double>(media->width()) / media->height();
}

bool ShaderImage::hasAlpha() const {
    // Asked while rendering too (whether a surface is see-through): only the prepared medium.
    const ImageMedia* media = preparedMedia();
    if (media == nullptr) return true;
    if (media->hasImage()) return media->imageHasAlpha();
    if (media->hasTable()) return media->tableHasAlpha();
    return true;
}

double ShaderImage::mediaDuration() const {
    const ImageMedia* media = currentMedia();
    return media != nullptr ? media->duration() : 0.0;
}

bool ShaderImage::isMovie() const {
    const ImageMap* map = imageMap();
    const ImageFile* file = map != nullptr ? map->imageFile() : nullptr;
    if (file == nullptr) return false;
    const ImageMedia* media = file->cacheEntry();
    return media != nullptr ? media->isMovie() : isMovieFile();
}

void ShaderImage::collectMovies(std::vector<ImageFile*>& list) const {
    if (!isMovie()) return;
    if (ImageFile* file = imageMap()->imageFile()) list.push_back(file);
}

void ShaderImage::textureSize(int& width, int& height) const {
    width = 0;
    height = 0;
    if (const ImageMap* map = imageMap()) map->mediaSize(width, height, true);
}

float* ShaderImage::evaluate(float* out, bool grey, double x0, double y0, double x1, double y1,
                             double time, bool pointSample, int32_t, int32_t) const {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    // Only a medium prepared on the main thread is sampled: nothing here links, loads or builds.
    const ImageMedia* media = preparedMedia();
    if (media == nullptr) return out;
    const bool ready = media->hasTable() || (pointSample && media->hasImage());
    if (!ready) return out;
    // A movie shows the frame prepared for this render; asking for another would reload it.
    if (media->isAnimated()) time = kTimeCurrentFrame;
    const ImageMap* map = imageMap();
    bool found = false;
    if (grey) {
        float g = 0.0f;
        const int r = pointSample ? map->samplePointValue(x0, y0, time, 4, found, g)
                                  : map->sampleBoxValue(x0, y0, x1, y1, time, 4, found, g);
        if (r != 0) return out;
        out[0] = out[1] = out[2] = g;
        out[3] = 1.0f;
        return out;
    }
    float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const int r = pointSample ? map->samplePoint(x0, y0, time, found, rgba)
                              : map->sampleBox(x0, y0, x1, y1, time, found, rgba);
    if (r != 0) return out;
    // The table holds premultiplied colour; a loaded image is kept straight.
    if (!(pointSample && media->hasImage())) shader_image_detail::unpremultiply(rgba);
    for (int k = 0; k < 4; ++k)
        out[k] = rgba[k];
    return out;
}

// --- the editor ---

bool ShaderImage::edit(vlWindow* owner, int, bool flagA, bool flagB) {
    ShaderEditorHooks& hooks = shaderEditorHooks();
    ImageMap* map = imageMap();
    if (!flagA && !flagB && map != nullptr && isMovieFile()) {
        if (!hooks.movieOptions) return false;
        return hooks.movieOptions(*map, shader_image_detail::kDefaultFramesPerSecond) ==
               EditorResult::accepted;
    }
    if (!hooks.chooseOpenFile) return false;
    std::string chosen;
    // A cancelled chooser changes nothing and says so.
    if (hooks.chooseOpenFile("Image Selected: ", path_.c_str(), chosen) != EditorResult::accepted)
        return false;
    if (!shader_image_detail::readable(chosen)) {
        alertMessage(kUnreadableImageMessage, owner);
        return false;
    }
    // The new file goes into the scene of the map shown so far, else the scene being edited.
    Scene* scene = map != nullptr ? map->scene() : shader_image_detail::currentScene();
    setKey(chosen.c_str());
    attachImage(scene);
    imageMap_.resolve();
    if (ImageMap* linked = imageMap()) linked->prepareMedia(kTimeMiddleOfMedia);
    return true;
}
