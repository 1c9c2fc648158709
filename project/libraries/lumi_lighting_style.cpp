/*
 * Keeps a named set of lights as a library record: the lights are copied into a private scene that
 * the record owns, and a thumbnail goes with them. A record is filled from a scene's lights, from
 * another record, or by the command readers, where readBegin hands a loaded scene to setScene. The
 * name is held twice, as a handle in the owner's name table and as the private scene's own name,
 * so rename and the constructors set both. Writing and renderThumbnail work from the private scene
 * and give nothing while it is missing.
 */
#include "project/libraries/lumi_lighting_style.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "anim/settings_record.h"
#include "core/command_io.h"
#include "core/path_utils.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_thumbnails.h"
#include "project/lumi_scene_manager.h"
#include "render/images/raster_image.h"
#include "render/output/scene_renderer.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/preview_scenes.h"
#include "scene/scene_loader.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"

namespace lumi_lighting_style_detail {

constexpr char kDefaultLightingName[] = "New Lighting Style.";
// The ground behind the ball of a picture drawn again: the bins' light grey.
constexpr float kBallBackground[4] = {0.902f, 0.902f, 0.902f, 1.0f};

// A default name no member and no other lighting style of the owner bears: lighting style names
// are interned without a member, so the scene's own unique-name rule does not see them.
void freeLightingStyleName(Scene* owner, char* buffer) {
    LumiStyle::freshRecordName(owner, kDefaultLightingName, buffer);
    NameTable* table = owner != nullptr ? owner->nameTable() : nullptr;
    // Counts up until the table no longer holds the name: when "New Lighting Style." and "New
    // Lighting Style.1" are both taken, n = 1 builds the second, which is found too, and n = 2
    // gives "New Lighting Style.2". Without an owner there is no table and the first name stands.
    for (int n = 1; table != nullptr && table->contains(buffer, true, false); ++n)
        std::snprintf(buffer, Scene::kNameBufferSize, "%s%d", kDefaultLightingName, n);
}

}  // namespace lumi_lighting_style_detail

using namespace lumi_lighting_style_detail;

LumiLightingStyle::LumiLightingStyle(Scene* owner, SceneX* source) : LumiStyle(owner) {
    registerLightingCommands();
    char name[Scene::kNameBufferSize];
    freeLightingStyleName(owner, name);
    internName(name);
    if (source != nullptr) {
        // The scene must exist before copyLightsOf merges into it, and the lights must be in
        // before renderThumbnail can draw them.
        scene_.reset(SceneX::withName(name));
        copyLightsOf(*source, 2);
        // The first picture shows the project being saved from, with its own background; without
        // one to show, the ball under the style's lights.
        LumiSceneManager* manager = sceneManager();
        SceneX* current = manager != nullptr ? manager->scene() : nullptr;
        std::unique_ptr<ImageThumbnail> picture;
        if (current != nullptr)
            picture = sceneThumbnail(*current, kThumbnailWidth, kThumbnailHeight);
        if (picture == nullptr) picture = renderThumbnail(kThumbnailWidth, kThumbnailHeight);
        setThumbnail(std::move(picture));
    }
}

LumiLightingStyle::LumiLightingStyle(Scene* owner, const LumiLightingStyle& source,
                                     const char* name, MergeMode mode)
    : LumiStyle(owner), description_(source.description_) {
    registerLightingCommands();
    copyThumbnailOf(source);
    char chosen[Scene::kNameBufferSize];
    if (name == nullptr || name[0] == 0) {
        freeLightingStyleName(owner, chosen);
    } else {
        std::snprintf(chosen, sizeof chosen, "%s", name);
        if (owner != nullptr && isNameInScene(owner, chosen, true))
            owner->makeUniqueNameInPlace(chosen);
        makeSafeMaterialName(chosen, sizeof chosen);
    }
    if (source.scene_ != nullptr) {
        scene_.reset(SceneX::withName(chosen));
        copyLightsOf(*source.scene_, mode);
        // A stale picture is asked for again once the lights are copied, since renderThumbnail
        // gives nothing without scene_.
        if (isThumbnailStale()) thumbnail(kThumbnailWidth, kThumbnailHeight, nullptr);
    }
    internName(chosen);
}

// Defined here, where SceneX is a complete type: the header just declares it, and the unique_ptr
// member needs the full type to delete the scene.
LumiLightingStyle::~LumiLightingStyle() = default;

NameTable& LumiLightingStyle::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiLightingStyle::registerLightingCommands() {
    registerStyleCommands();
    registerCommand("Name", readName);
    registerCommand("Description", readDescription);
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
}

StyleList* LumiLightingStyle::homeList() const {
    LumiLightingStyleManager* manager = styleManagers().lightingStyles;
    return manager != nullptr ? &manager->list() : nullptr;
}

void LumiLightingStyle::internName(const char* name) {
    Scene* owner = ownerScene();
    if (owner != nullptr) setNameHandle(NameHandle(owner->nameTable(), name), nullptr);
}

// Needs scene_ to be set. Lights are merged in index order; one that cannot be copied raises
// std::bad_alloc, and from a constructor this also frees the partly filled scene.
void LumiLightingStyle::copyLightsOf(SceneX& source, MergeMode mode) {
    for (int i = 0; i < source.lightCount(); ++i) {
        if (mergeMember(scene_.get(), source.light(i), mode, nullptr) == nullptr)
            throw std::bad_alloc();
    }
}

bool LumiLightingStyle::setDescription(const std::string& text) {
    if (text.size() > kMaxDescription) return false;
    description_ = text;
    return true;
}

void LumiLightingStyle::setScene(SceneX* scene) {
    // Resetting a unique_ptr to the pointer it already holds would delete the scene and leave a
    // dangling pointer, hence the test. A null scene drops the present one and leaves the record's
    // name alone.
    if (scene != scene_.get()) scene_.reset(scene);
    if (scene != nullptr) internName(scene->name());
}

bool LumiLightingStyle::rename(const char* newName) {
    Scene* owner = ownerScene();
    if (newName == nullptr || owner == nullptr || isNameInScene(owner, newName, true)) return false;
    if (scene_ != nullptr) scene_->setName(newName);
    internName(newName);
    return true;
}

// The first result other than 0 ends the writing and is returned. The scene block goes out in a
// library file too, unlike a material's, because these lights lie in the record's own scene.
int LumiLightingStyle::writeCommands(CommandIO* io) {
    if (scene_ == nullptr) return -1;
    int result = libraryFraming() ? writeNameLine(io) : 0;
    if (result == 0) result = LumiStyle::writeCommands(io);
    if (result == 0)
        result = io->printLine("Description %s\n", CommandIO::quoted(description_).c_str());
    if (result != 0) return result;
    scene_->setWriteAll(true);
    return scene_->writeObject(io);
}

// Unlike the material reader, this one looks for no member: the name is interned as it comes, so
// it can be read before the scene block.
int LumiLightingStyle::readName(CommandIO* io, CommandEnabler* self) {
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, sizeof name) != 0) return -1;
    auto* record = static_cast<LumiLightingStyle*>(self);
    Scene* owner = record->ownerScene();
    if (owner == nullptr) return -1;
    record->takeNameAndPlace(NameHandle(owner->nameTable(), name));
    return 0;
}

int LumiLightingStyle::readDescription(CommandIO* io, CommandEnabler* self) {
    std::string text;
    if (io->readTokenText(text) != 0) return -1;
    static_cast<LumiLightingStyle*>(self)->setDescription(text);
    return 0;
}

// Takes a block of class SceneX and fails on other classes. Through setScene the loaded scene's
// name also replaces one read earlier from a Name line.
int LumiLightingStyle::readBegin(CommandIO* io, CommandEnabler* self) {
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "SceneX") != 0) return io->failWith(CommandMessage::unknownClass, token);
    // A damaged block is reported by the scene reader; the record keeps what it gives.
    static_cast<LumiLightingStyle*>(self)->setScene(loadScene(io, nullptr));
    return 0;
}

int LumiLightingStyle::readEnd(CommandIO* io, CommandEnabler* self) {
    return readSettingsEnd(io, self);
}

std::unique_ptr<ImageThumbnail> LumiLightingStyle::sceneThumbnail(SceneX& source, int width,
                                                                  int height) {
    LumiSceneManager* manager = sceneManager();
    if (manager == nullptr) return nullptr;
    const float* background = manager->sceneRenderer().renderView().backgroundColor;
    std::unique_ptr<RasterImage> image = renderSwatchScene(source, width, height, background);
    if (image == nullptr) return nullptr;
    return thumbnailFromImage(*image, width, height);
}

std::unique_ptr<ImageThumbnail> LumiLightingStyle::renderThumbnail(int width, int height) {
    // A picture drawn again later (another size, a lost JPEG block) shows the record's own
    // lights on the preview ball: the project open by then has nothing to do with the style.
    if (scene_ == nullptr) return nullptr;
    std::unique_ptr<SceneX> balls(buildMaterialPreviewScene("renderBalls", scene_.get(), false));
    // The ball is framed across the picture's width; a wide picture takes it whole in its height.
    Camera* camera = balls->findCamera("dflt_cam");
    // For the bin size of 110 by 73 the first argument is 1.1 * 110 / 73 - 1.0, about 0.66; a
    // square picture keeps the preview's own framing. The product is a double before the division,
    // so no fraction is lost, and the height test keeps the divisor above zero.
    if (camera != nullptr && width > height && height > 0)
        camera->frameAllObjects(1.1 * width / height - 1.0, false, false, true);
    std::unique_ptr<RasterImage> image = renderSwatchScene(*balls, width, height, kBallBackground);
    if (image == nullptr) return nullptr;
    return thumbnailFromImage(*image, width, height);
}
