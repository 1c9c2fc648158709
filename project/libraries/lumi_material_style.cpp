/*
 * Ties a library record to one material that lives in the owner scene. The record does not own the
 * material: it keeps the material's name handle, and the methods reach the material through
 * material() or member() and test for null, since it may be gone. Reading a scene block loads the
 * material into the owner scene, and readName looks it up there. Pictures are drawn from a copy of
 * its settings on a preview ball. The three free functions at the top also serve the object style
 * record.
 */
#include "project/libraries/lumi_material_style.h"

#include <cstring>
#include <memory>
#include <new>

#include "anim/settings_record.h"
#include "core/command_io.h"
#include "materials/material_x.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_thumbnails.h"
#include "render/images/raster_image.h"
#include "scene/light.h"
#include "scene/preview_scenes.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"

namespace lumi_material_style_detail {

constexpr char kDefaultMaterialName[] = "New Material.";

// Material styles that change how the ball is drawn.
constexpr int kCartoonStyle = 2;
constexpr int kWireframeStyle = 5;
constexpr int kHiddenLineStyle = 6;

}  // namespace lumi_material_style_detail

using namespace lumi_material_style_detail;

int readMemberSceneBlock(CommandIO* io, Scene* owner) {
    char token[CommandIO::kTokenMax];
    if (io->readToken(token, sizeof token) != 0) return -1;
    if (std::strcmp(token, "SceneX") != 0) return io->failWith(CommandMessage::unknownClass, token);
    auto* scene = dynamic_cast<SceneX*>(owner);
    if (scene == nullptr) return -1;
    const int result = scene->loadBlock(io);
    // Both 0 and -3 from loadBlock count as a block that was read and return 0; another result,
    // such as -2, returns -1.
    return result == 0 || result == -3 ? 0 : -1;
}

// The member stays in its own scene: a copy goes into a temporary scene, which is written and then
// deleted on return.
int writeMemberScene(CommandIO* io, const char* sceneName, SceneMember* member) {
    std::unique_ptr<SceneX> scene(SceneX::withName(sceneName));
    mergeMember(scene.get(), member, 1, nullptr);
    scene->setWriteAll(true);
    return scene->writeObject(io);
}

const char* nameOrDefault(const char* name, const char* base) {
    return name != nullptr && name[0] != 0 ? name : base;
}

LumiMaterialStyle::LumiMaterialStyle(Scene* scene) : LumiStyle(scene) {
    registerMaterialCommands();
    char name[Scene::kNameBufferSize];
    freshRecordName(scene, kDefaultMaterialName, name);
    if (scene != nullptr) setNameHandle(NameHandle(scene->nameTable(), name), nullptr);
}

LumiMaterialStyle::LumiMaterialStyle(Scene* owner, const LumiStyle& source, const char* name,
                                     MergeMode mode)
    : LumiStyle(owner) {
    registerMaterialCommands();
    SceneMember* from = source.member();
    if (from == nullptr) throw std::bad_alloc();
    copyThumbnailOf(source);
    auto* target = dynamic_cast<SceneX*>(owner);
    SceneMember* copy = target != nullptr ? mergeMember(target, from, mode,
                                                        nameOrDefault(name, kDefaultMaterialName))
                                          : nullptr;
    if (copy != nullptr) {
        // The handle comes from the copy and not from the name asked for, so the record follows
        // the name the merge really gave.
        setNameHandle(copy->nameHandle(), nullptr);
        copy->setAlwaysMark(1);
    }
}

LumiMaterialStyle::LumiMaterialStyle(Scene* owner, SceneMember* material, MergeMode mode)
    : LumiStyle(owner) {
    registerMaterialCommands();
    auto* target = dynamic_cast<SceneX*>(owner);
    if (material != nullptr && material->scene() != owner && target != nullptr)
        material = mergeMember(target, material, mode, nullptr);
    if (material != nullptr) {
        setNameHandle(material->nameHandle(), nullptr);
        material->setAlwaysMark(1);
    }
}

// Takes back the mark the constructors set. A material that has gone in the meantime gives a null
// member and is skipped.
LumiMaterialStyle::~LumiMaterialStyle() {
    if (SceneMember* shown = member()) shown->setAlwaysMark(0);
}

// Static in this method, so the class has a table of its own: the other record kinds register the
// same words, such as "Name" and "begin", with different readers.
NameTable& LumiMaterialStyle::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiMaterialStyle::registerMaterialCommands() {
    registerStyleCommands();
    registerCommand("Name", readName);
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
}

StyleList* LumiMaterialStyle::homeList() const {
    LumiMaterialManager* manager = styleManagers().materials;
    return manager != nullptr ? &manager->list() : nullptr;
}

// Null when there is no member and also when the member found is not a material, so callers need
// one test for both cases.
MaterialX* LumiMaterialStyle::material() const {
    return dynamic_cast<MaterialX*>(member());
}

// A missing material is found before the first line is written, so that failure leaves no half
// block behind. Later failures stop at the first result other than 0.
int LumiMaterialStyle::writeCommands(CommandIO* io) {
    MaterialX* shown = material();
    if (shown == nullptr) return -1;
    int result = libraryFraming() ? writeNameLine(io) : 0;
    if (result == 0) result = LumiStyle::writeCommands(io);
    if (result != 0) return result;
    // In a library file the member lies in the library's scene.
    if (libraryFraming()) return 0;
    return writeMemberScene(io, "Material Swatch", shown);
}

// The material must already be in the owner scene, so the scene has to be read before this line;
// an unknown name fails with -1.
int LumiMaterialStyle::readName(CommandIO* io, CommandEnabler* self) {
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, sizeof name) != 0) return -1;
    auto* record = static_cast<LumiMaterialStyle*>(self);
    Scene* owner = record->ownerScene();
    SceneMember* found = owner != nullptr ? owner->findMaterial(name) : nullptr;
    if (found == nullptr) return -1;
    record->takeNameAndPlace(found->nameHandle());
    return 0;
}

int LumiMaterialStyle::readBegin(CommandIO* io, CommandEnabler* self) {
    return readMemberSceneBlock(io, static_cast<LumiMaterialStyle*>(self)->ownerScene());
}

int LumiMaterialStyle::readEnd(CommandIO* io, CommandEnabler* self) {
    return readSettingsEnd(io, self);
}

std::unique_ptr<ImageThumbnail> LumiMaterialStyle::renderThumbnail(int width, int height) {
    MaterialX* shown = material();
    if (shown == nullptr) return nullptr;
    // Matte and shadow-catching materials show nothing of their own in a render.
    if (auto picture = materialStylePicture(shown->materialStyle(), width, height)) return picture;
    std::unique_ptr<SceneX> balls(buildMaterialPreviewScene("renderBalls", nullptr, true));
    auto* ball = dynamic_cast<MaterialX*>(balls->findMaterial("ballMtl"));
    if (ball == nullptr) ball = new MaterialX(balls.get(), "ballMtl");
    // The ball takes the material's settings, and the ray limit and line width below are then set
    // on the ball, so drawing a thumbnail does not change the library's material.
    ball->assign(*shown);
    ball->clampRayCounts(4);
    const int style = shown->materialStyle();
    if (style == kWireframeStyle || style == kHiddenLineStyle) ball->setLineWidth(1.0);
    // Cartoon materials show best without the third light.
    if (balls->lightCount() > 2) balls->light(2)->setVisible(style != kCartoonStyle);
    std::unique_ptr<RasterImage> image = renderSwatchScene(*balls, width, height, nullptr);
    if (image == nullptr) return nullptr;
    // The render was given no background colour, so the backdrop is put behind the ball here,
    // before the image becomes a thumbnail.
    layOverBackdrop(*image, 0);
    return thumbnailFromImage(*image, width, height);
}

bool LumiMaterialStyle::hasMissingImages() const {
    const MaterialX* shown = material();
    return shown != nullptr && shown->usesMissingImage();
}

void LumiMaterialStyle::collectMissingImages(std::vector<ImageFile*>& list) const {
    list.clear();
    if (const MaterialX* shown = material()) shown->collectMissingImages(list);
}

// A result of 0 does not tell a Standard material from a missing one; material() does.
int LumiMaterialStyle::materialStyle() const {
    const MaterialX* shown = material();
    return shown != nullptr ? shown->materialStyle() : 0;
}

void LumiMaterialStyle::setMaterialStyle(int style) {
    if (MaterialX* shown = material()) {
        // The checkpoint comes before the change, so that the undo step holds the old style.
        checkpointMember(shown, false);
        shown->setMaterialStyle(style);
    }
    setThumbnailStale(true);
}

// Settings not named here, such as the material style, stay as the target has them. No undo step
// is taken; copyToSwatch takes one before it calls this.
void LumiMaterialStyle::copySettingsToMaterial(MaterialX& target) const {
    const MaterialX* shown = material();
    if (shown == nullptr) return;
    float colour[4];
    shown->color(colour);
    target.setColor(colour);
    double sharpness = 0;
    double brightness = 0;
    shown->specular(sharpness, brightness, true);
    target.setSpecular(sharpness, brightness);
    target.setTransparency(shown->transparency(true));
    target.setReflectivity(shown->reflectivity(true));
    target.setBumpAmount(shown->bumpAmount(true));
}

void LumiMaterialStyle::copyToSwatch(LumiStyle& other) const {
    auto* target = dynamic_cast<MaterialX*>(other.member());
    if (target == nullptr) return;
    checkpointMember(target, false);
    copySettingsToMaterial(*target);
    const ImageThumbnail* picture = currentThumbnail();
    // The other record gets a picture of its own, not a shared one. Without a picture here it gets
    // null, which replaces its old thumbnail.
    other.setThumbnail(picture != nullptr ? std::make_unique<ImageThumbnail>(*picture) : nullptr);
}
