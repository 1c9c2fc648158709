/*
 * Ties a library record to one object style in the owner scene and adds a description and two
 * flags that are written and read with it. As with materials, the record holds the style's name
 * handle and not the style, so the methods ask styleMember() and handle null. A thumbnail is drawn
 * by dressing a sample object in a preview scene with a copy of the style. Questions about
 * materials and missing images are answered by walking the style's front and back stacks through
 * forEachStack.
 */
#include "project/libraries/lumi_object_style.h"

#include <cstring>
#include <memory>
#include <new>

#include "anim/settings_record.h"
#include "core/box3.h"
#include "core/command_io.h"
#include "materials/material_stack.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/style_managers.h"
#include "project/libraries/swatch_thumbnails.h"
#include "render/images/raster_image.h"
#include "scene/node_transform.h"
#include "scene/object.h"
#include "scene/preview_scenes.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"

namespace lumi_object_style_detail {

constexpr char kDefaultObjectStyleName[] = "New Object Style.";
// Thumbnails of older files were this wide; they are resampled to the present size.
constexpr int kOlderThumbnailWidth = 110;
// The preview's ground colour.
constexpr float kPreviewBackground[4] = {0.902f, 0.902f, 0.902f, 1.0f};

// Each material stack of the style's two stack lists.
template <typename Visit>
void forEachStack(const ObjectXStyle& style, Visit visit) {
    // The front list is walked first, then the back list. Entries that are not a MaterialStack are
    // skipped, and a stack that stands in both lists is visited twice.
    for (const MaterialSet* set : {&style.mainFrontStacks(), &style.mainBackStacks()}) {
        for (int i = 0; i < set->count(); ++i)
            if (const auto* stack = dynamic_cast<const MaterialStack*>(set->at(i))) visit(*stack);
    }
}

// The sample object wearing another style has other bounds: its pivot goes to their centre and
// the object back by its half depth, so that every style shows its face in the same place.
void centreSample(ObjectX& sample) {
    Box3 box;
    sample.localBounds(box, kQualityPreview);
    // A minimum above the maximum means an empty box, which has no centre, so the sample stays
    // where it is.
    if (box.xMin > box.xMax) return;
    const Vector3 centre = box.center();
    NodeTransform& transform = sample.localTransform();
    transform.setOrigin(centre.x, centre.y, centre.z);
    // For a box of x 0 to 10, y 0 to 4 and z 0 to 2 the centre is (5, 2, 1) and the shift is (-5,
    // -2, -2). The face at z = 2 lands on z = 0, and so does the zMax face of a deeper or thinner
    // sample.
    transform.setTranslate(-centre.x, -centre.y, -centre.z - 0.5 * (box.zMax - box.zMin));
}

}  // namespace lumi_object_style_detail

using namespace lumi_object_style_detail;

LumiObjectStyle::LumiObjectStyle(Scene* scene) : LumiStyle(scene) {
    registerObjectStyleCommands();
    char name[Scene::kNameBufferSize];
    freshRecordName(scene, kDefaultObjectStyleName, name);
    if (scene != nullptr) setNameHandle(NameHandle(scene->nameTable(), name), nullptr);
}

LumiObjectStyle::LumiObjectStyle(Scene* owner, const LumiStyle& source, const char* name,
                                 MergeMode mode)
    : LumiStyle(owner) {
    registerObjectStyleCommands();
    SceneMember* from = source.member();
    if (from == nullptr) throw std::bad_alloc();
    copyThumbnailOf(source);
    // The source may be another kind of record, which has no description or scene flag to take
    // over; this record then keeps its initial values.
    if (const auto* other = dynamic_cast<const LumiObjectStyle*>(&source)) {
        description_ = other->description_;
        useDefaultScene = other->useDefaultScene;
    }
    auto* target = dynamic_cast<SceneX*>(owner);
    SceneMember* copy =
        target != nullptr
            ? mergeMember(target, from, mode, nameOrDefault(name, kDefaultObjectStyleName))
            : nullptr;
    if (copy != nullptr) {
        setNameHandle(copy->nameHandle(), nullptr);
        copy->setAlwaysMark(1);
    }
}

LumiObjectStyle::LumiObjectStyle(Scene* owner, SceneMember* style, bool useDefault, MergeMode mode)
    : LumiStyle(owner), useDefaultScene(useDefault) {
    registerObjectStyleCommands();
    auto* target = dynamic_cast<SceneX*>(owner);
    if (style != nullptr && style->scene() != owner && target != nullptr)
        style = mergeMember(target, style, mode, nullptr);
    if (style != nullptr) {
        setNameHandle(style->nameHandle(), nullptr);
        style->setAlwaysMark(1);
    }
    // Asked for last, because renderThumbnail goes by the name handle and useDefaultScene, and
    // both are set by now.
    thumbnail(kThumbnailWidth, kThumbnailHeight, nullptr);
}

LumiObjectStyle::~LumiObjectStyle() {
    if (SceneMember* shown = member()) shown->setAlwaysMark(0);
}

NameTable& LumiObjectStyle::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

void LumiObjectStyle::registerObjectStyleCommands() {
    registerStyleCommands();
    registerCommand("Name", readName);
    registerCommand("Description", readDescription);
    registerCommand("UseDefaultScene", readUseDefaultScene);
    registerCommand("NeedsUpdate", readNeedsUpdate);
    registerCommand("begin", readBegin);
    registerCommand("end", readEnd);
}

StyleList* LumiObjectStyle::homeList() const {
    LumiObjectStyleManager* manager = styleManagers().objectStyles;
    return manager != nullptr ? &manager->list() : nullptr;
}

ObjectXStyle* LumiObjectStyle::styleMember() const {
    return dynamic_cast<ObjectXStyle*>(member());
}

bool LumiObjectStyle::setDescription(const std::string& text) {
    if (text.size() > kMaxDescription) return false;
    description_ = text;
    return true;
}

int LumiObjectStyle::writeCommands(CommandIO* io) {
    ObjectXStyle* style = styleMember();
    if (style == nullptr) return -1;
    int result = libraryFraming() ? writeNameLine(io) : 0;
    if (result == 0) result = LumiStyle::writeCommands(io);
    // These three lines have their readers in readDescription, readUseDefaultScene and
    // readNeedsUpdate; a changed word must change in registerObjectStyleCommands as well.
    if (result == 0)
        result = io->printLine("Description %s\n", CommandIO::quoted(description_).c_str());
    if (result == 0) result = io->printLine("UseDefaultScene %d\n", useDefaultScene ? 1 : 0);
    if (result == 0) result = io->printLine("NeedsUpdate %d\n", needsUpdate ? 1 : 0);
    if (result != 0) return result;
    // In a library file the member lies in the library's scene.
    if (libraryFraming()) return 0;
    return writeMemberScene(io, "Object Style Swatch", style);
}

// The style must already lie in the owner scene when this line is read, and the owner must be a
// SceneX; otherwise the read fails with -1.
int LumiObjectStyle::readName(CommandIO* io, CommandEnabler* self) {
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, sizeof name) != 0) return -1;
    auto* record = static_cast<LumiObjectStyle*>(self);
    auto* owner = dynamic_cast<SceneX*>(record->ownerScene());
    SceneMember* found = owner != nullptr ? owner->findObjectStyle(name) : nullptr;
    if (found == nullptr) return -1;
    record->takeNameAndPlace(found->nameHandle());
    return 0;
}

int LumiObjectStyle::readDescription(CommandIO* io, CommandEnabler* self) {
    std::string text;
    if (io->readTokenText(text) != 0) return -1;
    static_cast<LumiObjectStyle*>(self)->setDescription(text);
    return 0;
}

int LumiObjectStyle::readUseDefaultScene(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    static_cast<LumiObjectStyle*>(self)->useDefaultScene = value != 0;
    return 0;
}

int LumiObjectStyle::readNeedsUpdate(CommandIO* io, CommandEnabler* self) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    static_cast<LumiObjectStyle*>(self)->needsUpdate = value != 0;
    return 0;
}

int LumiObjectStyle::readBegin(CommandIO* io, CommandEnabler* self) {
    return readMemberSceneBlock(io, static_cast<LumiObjectStyle*>(self)->ownerScene());
}

// The size is looked at here because the thumbnail lines have been read by the time the block
// ends. A picture 110 wide is resampled, and one of another width stays as read. The new picture
// is built before setThumbnail replaces the old one it is made from.
int LumiObjectStyle::readEnd(CommandIO* io, CommandEnabler* self) {
    const int result = readSettingsEnd(io, self);
    if (result != 0) return result;
    auto* record = static_cast<LumiObjectStyle*>(self);
    const ImageThumbnail* picture = record->currentThumbnail();
    if (picture != nullptr && picture->width() == kOlderThumbnailWidth)
        record->setThumbnail(resampledThumbnail(*picture, kThumbnailWidth, kThumbnailHeight));
    return 0;
}

std::unique_ptr<ImageThumbnail> LumiObjectStyle::renderThumbnail(int width, int height) {
    ObjectXStyle* style = styleMember();
    if (style == nullptr) return nullptr;
    std::unique_ptr<SceneX> preview(buildObjectStylePreviewScene("oStyleScene", nullptr));
    if (useDefaultScene) {
        // The style is copied into the preview scene, so the sample can wear it without touching
        // the library's scene. The sample is given copy->name() and not the literal, which holds
        // even if the merge chose another name.
        SceneMember* copy = mergeMember(preview.get(), style, 2, "tempStyle");
        auto* sample = dynamic_cast<ObjectX*>(preview->findObject("oStyleObject"));
        if (copy != nullptr && sample != nullptr) {
            sample->setStyle(copy->name());
            // Must follow setStyle, since the bounds it measures are those of the sample in its
            // new style.
            centreSample(*sample);
        }
        // Runs after the merge, so that materials that came in with the style get the ray limit
        // too. The limit is set on the preview's materials, not the library's.
        for (int i = 0; i < preview->materialCount(); ++i)
            if (auto* material = dynamic_cast<MaterialX*>(preview->material(i)))
                material->clampRayCounts(4);
    }
    std::unique_ptr<RasterImage> image =
        renderSwatchScene(*preview, width, height, kPreviewBackground);
    if (image == nullptr) return nullptr;
    return thumbnailFromImage(*image, width, height);
}

bool LumiObjectStyle::usesMaterial(const SceneMember* material) const {
    const ObjectXStyle* style = styleMember();
    bool uses = false;
    if (style != nullptr && material != nullptr)
        forEachStack(*style, [&uses, material](const MaterialStack& stack) {
            // Once a stack has matched, the later ones are still visited but no longer searched. A
            // null material or a missing style gives false.
            uses = uses || stack.usesMaterial(material);
        });
    return uses;
}

bool LumiObjectStyle::hasMissingImages() const {
    const ObjectXStyle* style = styleMember();
    bool missing = false;
    if (style != nullptr)
        forEachStack(*style, [&missing](const MaterialStack& stack) {
            missing = missing || stack.usesMissingImage();
        });
    return missing;
}

void LumiObjectStyle::collectMissingImages(std::vector<ImageFile*>& list) const {
    // Cleared once, before the walk: the stacks share this list, and a record without a style
    // returns it empty instead of with old entries.
    list.clear();
    if (const ObjectXStyle* style = styleMember())
        forEachStack(*style,
                     [&list](const MaterialStack& stack) { stack.collectMissingImages(list); });
}
