/*
 * Lets a light of a scene serve as a library style that can be copied between scenes, written,
 * read, applied to another light and rendered as a thumbnail. The constructors merge in a light
 * from another scene where needed, take over its name handle and set its mark, and the destructor
 * clears that mark. When reading, the Name command ties the record to a light already in the owner
 * scene, while a begin block goes to the shared member scene reader.
 */
#include "project/libraries/lumi_light_style.h"

#include <memory>
#include <new>

#include "anim/settings_record.h"
#include "core/command_io.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_thumbnails.h"
#include "render/images/raster_image.h"
#include "scene/light_x.h"
#include "scene/preview_scenes.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

namespace lumi_light_style_detail {

constexpr char kDefaultLightName[] = "New Light.";

}  // namespace lumi_light_style_detail

using namespace lumi_light_style_detail;

LumiLightStyle::LumiLightStyle(Scene* scene) : LumiStyle(scene) {
    registerLightCommands();
}

// A source style without a member makes this throw std::bad_alloc. The thumbnail is copied before
// the merge, so the style has it even when the owner is no SceneX or the merge yields nothing; no
// name handle is set then.
LumiLightStyle::LumiLightStyle(Scene* owner, const LumiStyle& source, const char* name,
                               MergeMode mode)
    : LumiStyle(owner) {
    registerLightCommands();
    SceneMember* from = source.member();
    if (from == nullptr) throw std::bad_alloc();
    copyThumbnailOf(source);
    auto* target = dynamic_cast<SceneX*>(owner);
    SceneMember* copy =
        target != nullptr ? mergeMember(target, from, mode, nameOrDefault(name, kDefaultLightName))
                          : nullptr;
    if (copy != nullptr) {
        // The handle comes from the merged copy and not from the name argument, so the record
        // follows the name the copy really carries.
        setNameHandle(copy->nameHandle(), nullptr);
        copy->setAlwaysMark(1);
    }
}

LumiLightStyle::LumiLightStyle(Scene* owner, SceneMember* light, MergeMode mode)
    : LumiStyle(owner) {
    registerLightCommands();
    auto* target = dynamic_cast<SceneX*>(owner);
    // Only a light from another scene is merged; one that already belongs to the owner is adopted
    // without a copy. A null light, or a merge that returns null, leaves the style without a name
    // handle.
    if (light != nullptr && light->scene() != owner && target != nullptr)
        light = mergeMember(target, light, mode, nullptr);
    if (light != nullptr) {
        setNameHandle(light->nameHandle(), nullptr);
        light->setAlwaysMark(1);
    }
}

LumiLightStyle::~LumiLightStyle() {
    if (SceneMember* shown = member()) shown->setAlwaysMark(0);
}

NameTable& LumiLightStyle::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiLightStyle::registerLightCommands() {
    registerStyleCommands();
    registerCommand("Name", readName);
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
}

StyleList* LumiLightStyle::homeList() const {
    LumiLightManager* manager = styleManagers().lights;
    return manager != nullptr ? &manager->list() : nullptr;
}

// Null both when the style has no member and when its member is not a LightX, so callers test the
// result before using it.
LightX* LumiLightStyle::light() const {
    return dynamic_cast<LightX*>(member());
}

int LumiLightStyle::writeCommands(CommandIO* io) {
    LightX* shown = light();
    if (shown == nullptr) return -1;
    // Library framing puts the name line first and leaves the light itself to the library's scene.
    // Without it the common commands come first and a scene block holding the light follows.
    int result = libraryFraming() ? writeNameLine(io) : 0;
    if (result == 0) result = LumiStyle::writeCommands(io);
    if (result != 0) return result;
    // In a library file the member lies in the library's scene.
    if (libraryFraming()) return 0;
    return writeMemberScene(io, "Light Swatch", shown);
}

int LumiLightStyle::readName(CommandIO* io, CommandEnabler* self) {
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, sizeof name) != 0) return -1;
    auto* record = static_cast<LumiLightStyle*>(self);
    Scene* owner = record->ownerScene();
    Light* found = owner != nullptr ? owner->findLight(name) : nullptr;
    // The light must already be in the owner scene when its record is read; an unknown name, or a
    // record without a scene, fails with -1.
    if (found == nullptr) return -1;
    record->takeNameAndPlace(found->nameHandle());
    return 0;
}

int LumiLightStyle::readBegin(CommandIO* io, CommandEnabler* self) {
    return readMemberSceneBlock(io, static_cast<LumiLightStyle*>(self)->ownerScene());
}

int LumiLightStyle::readEnd(CommandIO* io, CommandEnabler* self) {
    return readSettingsEnd(io, self);
}

void LumiLightStyle::applyToLight(LumiStyle& other) const {
    auto* target = dynamic_cast<LightX*>(other.member());
    if (target != nullptr) {
        // The checkpoint has to precede the assignment, because afterwards the target's old
        // settings are gone.
        checkpointMember(target, false);
        if (const LightX* shown = light()) {
            // assign would bring the swatch's visibility along, so the target's own state is saved
            // first and put back.
            const bool visible = target->isVisibleInherited();
            target->assign(*shown);
            target->setVisible(visible);
        }
    }
    // The thumbnail is replaced even when the other style holds no light, and a style without a
    // picture clears the other's.
    const ImageThumbnail* picture = currentThumbnail();
    other.setThumbnail(picture != nullptr ? std::make_unique<ImageThumbnail>(*picture) : nullptr);
}

// Renders the light by its effect on a preview scene. It is first merged into a temporary scene
// under a fixed name, the preview scene is built from that, and the image is laid over a backdrop
// before it becomes a thumbnail. Returns null without a light or when rendering fails.
std::unique_ptr<ImageThumbnail> LumiLightStyle::renderThumbnail(int width, int height) {
    LightX* shown = light();
    if (shown == nullptr) return nullptr;
    // Declared before balls and therefore destroyed after it, so the light scene outlives the
    // preview scene built from it.
    std::unique_ptr<SceneX> lights(SceneX::withName("tempLightScene"));
    mergeMember(lights.get(), shown, 2, "renderlight");
    std::unique_ptr<SceneX> balls(buildMaterialPreviewScene("renderBalls", lights.get(), false));
    std::unique_ptr<RasterImage> image = renderSwatchScene(*balls, width, height, nullptr);
    if (image == nullptr) return nullptr;
    layOverBackdrop(*image, 1);
    return thumbnailFromImage(*image, width, height);
}
