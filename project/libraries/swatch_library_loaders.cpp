#include "project/libraries/swatch_library_loaders.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/gathered_notices.h"
#include "core/path_utils.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_blocks.h"
#include "project/swatch_library_service.h"
#include "scene/light.h"
#include "scene/scene_member.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"

namespace swatch_library_loaders_detail {

enum class Kind { material, objectStyle, light, lightingStyle };

// What tells the four loaders apart.
struct LoaderKind {
    Kind kind;
    const SwatchKind& files;
    const char* memberClass;  // the class of the swatch's member; none for lighting styles
    const char* failure;      // shown with the file's name when a file yields no member
    int thumbnailWidth;
    int thumbnailHeight;
};

const LoaderKind kMaterials{Kind::material,
                            kMaterialSwatches,
                            "MaterialX",
                            "\rUnable to load Material swatch: %s",
                            LumiMaterialStyle::kThumbnailWidth,
                            LumiMaterialStyle::kThumbnailHeight};
const LoaderKind kObjectStyles{Kind::objectStyle,
                               kObjectStyleSwatches,
                               "ObjectXStyle",
                               "\rUnable to load Object Style swatch: %s",
                               LumiObjectStyle::kThumbnailWidth,
                               LumiObjectStyle::kThumbnailHeight};
const LoaderKind kLights{Kind::light,
                         kLightSwatches,
                         "LightX",
                         "\rUnable to load Light swatch: %s",
                         LumiLightStyle::kThumbnailWidth,
                         LumiLightStyle::kThumbnailHeight};
const LoaderKind kLightingStyles{Kind::lightingStyle,
                                 kLightingStyleSwatches,
                                 nullptr,
                                 "\rUnable to load Lighting Style swatch: %s",
                                 LumiLightingStyle::kThumbnailWidth,
                                 LumiLightingStyle::kThumbnailHeight};

LumiStyleManager* managerOf(Kind kind) {
    const StyleManagers& managers = styleManagers();
    switch (kind) {
        case Kind::material:
            return managers.materials;
        case Kind::objectStyle:
            return managers.objectStyles;
        case Kind::light:
            return managers.lights;
        case Kind::lightingStyle:
            return managers.lightingStyles;
    }
    return nullptr;
}

// Bins the panel registry does not name.
constexpr int kLightSwatchesPanelNumber = 10;

void refreshPanel(int number, PanelStep step, int argument) {
    if (ProjectPanel* panel = projectPanel(number)) panel->run(step, argument);
}

int placedCount(const StyleList& list) {
    int placed = 0;
    for (int i = 0; i < list.count(); ++i)
        placed += list.at(i)->inBin() ? 1 : 0;
    return placed;
}

// Gives the member a free variant of its name in its scene; the list's records may name it.
void giveFreeName(SceneMember* member, StyleList& list) {
    Scene* scene = member->scene();
    if (scene == nullptr) return;
    char name[Scene::kNameBufferSize];
    std::snprintf(name, sizeof name, "%s", member->name());
    scene->makeUniqueNameInPlace(name);
    member->setName(name);
    list.namesChanged();
}

// The first member of the scratch scene of the kind's class.
SceneMember* firstLoadedMember(Kind kind, SceneX& scratch) {
    switch (kind) {
        case Kind::material:
            return scratch.materialCount() > 0 ? scratch.material(0) : nullptr;
        case Kind::objectStyle:
            return scratch.objectStyleCount() > 0 ? scratch.objectStyle(0) : nullptr;
        case Kind::light:
            return scratch.lightCount() > 0 ? scratch.light(0) : nullptr;
        case Kind::lightingStyle:
            return nullptr;
    }
    return nullptr;
}

std::unique_ptr<LumiStyle> readingRecord(Kind kind, SceneX* scratch) {
    switch (kind) {
        case Kind::material:
            return std::make_unique<LumiMaterialStyle>(scratch);
        case Kind::objectStyle:
            return std::make_unique<LumiObjectStyle>(scratch);
        case Kind::light:
            return std::make_unique<LumiLightStyle>(scratch);
        case Kind::lightingStyle:
            return std::make_unique<LumiLightingStyle>(scratch, nullptr);
    }
    return nullptr;
}

// The record that brings the scratch record's member into the destination scene.
LumiStyle* copiedRecord(Kind kind, SceneX* destination, const LumiStyle& scratch, const char* name,
                        MergeMode mode) {
    switch (kind) {
        case Kind::material:
            return new LumiMaterialStyle(destination, scratch, name, mode);
        case Kind::objectStyle:
            return new LumiObjectStyle(destination, scratch, name, mode);
        case Kind::light:
            return new LumiLightStyle(destination, scratch, name, mode);
        case Kind::lightingStyle:
            return new LumiLightingStyle(
                destination, static_cast<const LumiLightingStyle&>(scratch), name, mode);
    }
    return nullptr;
}

bool isOfClass(const SceneMember* member, const char* className) {
    return member != nullptr && className != nullptr &&
           std::strcmp(member->className(), className) == 0;
}

// The equivalence search of the kinds that have one.
SceneMember* equivalentOf(Kind kind, SceneMember* loaded) {
    if (kind == Kind::material) return findEquivalentMaterial(loaded);
    if (kind == Kind::objectStyle) return findEquivalentObjectStyle(loaded);
    return nullptr;
}

SceneMember* findEquivalent(SceneMember* member, bool materials) {
    LumiSceneManager* manager = sceneManager();
    SceneX* scene = manager != nullptr ? manager->scene() : nullptr;
    if (member == nullptr || scene == nullptr) return nullptr;
    char wanted[Scene::kNameBufferSize];
    std::snprintf(wanted, sizeof wanted, "%s", member->name());
    stripFileExtension(wanted);
    const int count = materials ? scene->materialCount() : scene->objectStyleCount();
    for (int i = 0; i < count; ++i) {
        SceneMember* candidate = materials ? scene->material(i) : scene->objectStyle(i);
        char name[Scene::kNameBufferSize];
        std::snprintf(name, sizeof name, "%s", candidate->name());
        stripFileExtension(name);
        if (std::strcmp(name, wanted) == 0 && member->isEqual(candidate)) return candidate;
    }
    return nullptr;
}

// Loads one swatch file; whether a new record entered the bin.
bool loadOne(const LoaderKind& kind, LumiStyleManager& manager, SceneX& destination,
             const std::string& name, bool refresh) {
    const std::string file = swatchFileName(name, kind.files.extension);
    const std::string path = libraryFilePath(kSwatchesFolder, kind.files.subFolder, file.c_str());
    auto scratch = std::make_unique<SceneX>();
    std::unique_ptr<LumiStyle> record = readingRecord(kind.kind, scratch.get());
    // What the file's reading meets, and that it gave no swatch, are told in one notice naming
    // the file and each problem's line.
    GatheredNotices notices(path);
    notices.tellLines();
    const int read = readSwatchFile(path, *record);
    // A Name line puts the scratch record into the bin's list; it goes with its scratch scene.
    if (std::unique_ptr<LumiStyle> listed = manager.list().release(record.get()))
        (void)listed.release();
    // A name whose file is gone drops out of the index at the next write.
    if (read == -2) return false;
    SceneMember* loaded = firstLoadedMember(kind.kind, *scratch);
    const bool arrived = kind.kind == Kind::lightingStyle ? record->hasMember() : loaded != nullptr;
    if (!arrived) {
        char text[600];
        std::snprintf(text, sizeof text, kind.failure, file.c_str());
        alertMessage(text);
    }
    // The libraries load more than once as the program starts: a damaged file is told once, until
    // it changes.
    static std::unordered_set<std::string> told;
    std::error_code ec;
    const std::string version =
        path + "\n" + std::to_string(std::filesystem::file_size(path, ec)) + "\n" +
        std::to_string(std::filesystem::last_write_time(path, ec).time_since_epoch().count());
    if (notices.empty() || told.insert(version).second)
        notices.tell();
    else
        notices.discard();
    if (read != 0 || !arrived) return false;

    StyleList& list = manager.list();
    const bool lookUp = kind.kind == Kind::material || refresh;
    SceneMember* existing = lookUp ? destination.findMember(name.c_str()) : nullptr;
    const bool sameKind = isOfClass(existing, kind.memberClass);
    LumiStyle* existingRecord = sameKind ? list.find(existing->nameHandle()) : nullptr;
    SceneMember* equivalent = refresh ? equivalentOf(kind.kind, loaded) : nullptr;
    LumiStyle* equivalentRecord =
        equivalent != nullptr ? list.find(equivalent->nameHandle()) : nullptr;
    // Lights always come in as new copies unless an equal light of the name is there.
    MergeMode mode = refresh || kind.kind == Kind::light ? 2 : 1;

    if (kind.kind == Kind::lightingStyle) {
        LumiStyle* listed = list.findName(name.c_str());
        if (existing != nullptr) giveFreeName(existing, list);
        if (listed != nullptr) {
            list.moveToFront(listed);
            return false;
        }
        list.moveToFront(copiedRecord(kind.kind, &destination, *record, record->name(), 1));
        return true;
    }
    if (equivalentRecord != nullptr && equivalentRecord->inBin()) {
        list.moveToFront(equivalentRecord);
        return false;
    }
    if (sameKind && loaded->isEqual(existing)) {
        if (existingRecord != nullptr) {
            list.moveToFront(existingRecord);
            return false;
        }
        mode = 1;
    } else if (sameKind) {
        if (kind.kind == Kind::material && equivalentRecord != nullptr) {
            list.moveToFront(equivalentRecord);
            return false;
        }
        giveFreeName(existing, list);
    } else if (existing != nullptr) {
        giveFreeName(existing, list);
    }
    // The scratch member takes the swatch's name, and the new record brings it in under it.
    loaded->setName(name.c_str());
    record->setNameHandle(loaded->nameHandle(), nullptr);
    LumiStyle* added = copiedRecord(kind.kind, &destination, *record, name.c_str(), mode);
    if (kind.kind == Kind::material) added->setBinPosition(0, 0);
    list.moveToFront(added);
    return true;
}

int loadKind(const LoaderKind& kind, int* count, bool unloadFirst, bool refresh) {
    if (count != nullptr) *count = 0;
    LumiStyleManager* manager = managerOf(kind.kind);
    LumiSceneManager* scenes = sceneManager();
    SceneX* current = scenes != nullptr ? scenes->scene() : nullptr;
    SceneX* destination =
        kind.kind == Kind::light && scenes != nullptr ? scenes->lightBinScene() : current;
    if (manager == nullptr || current == nullptr || destination == nullptr) return 0;
    StyleList& list = manager->list();
    if (unloadFirst) {
        if (kind.kind != Kind::lightingStyle) manager->removeSwatches(false, false);
        if (kind.kind == Kind::objectStyle || kind.kind == Kind::lightingStyle) list.clear();
    }
    int added = 0;
    const std::vector<std::string> names = readSwatchNameList(kSwatchesFolder, kind.files);
    // From the last to the first, each moved to the front: the index's first name ends first.
    // The list is laid out once, after the last move.
    list.beginFrontMoves();
    for (size_t i = names.size(); i-- > 0;)
        added += loadOne(kind, *manager, *destination, names[i], refresh) ? 1 : 0;
    list.endFrontMoves();
    list.compact();
    bool rendered = false;
    for (int i = 0; i < list.count(); ++i) {
        bool one = false;
        list.at(i)->thumbnail(kind.thumbnailWidth, kind.thumbnailHeight, &one);
        rendered = rendered || one;
    }
    if (rendered) manager->writeSwatchIndex(nullptr, false);
    if (count != nullptr) *count = added;
    switch (kind.kind) {
        case Kind::material:
            refreshPanel(kMaterialEditorPanel, PanelStep::reloadEdited, 1);
            current->purgeUnused(1, true);
            break;
        case Kind::objectStyle:
            refreshPanel(kObjectStyleSwatchesPanel, PanelStep::update, 1);
            break;
        case Kind::light:
            refreshPanel(kLightSwatchesPanelNumber, PanelStep::refresh, 0);
            break;
        case Kind::lightingStyle:
            refreshPanel(kLightingStylePanel, PanelStep::refresh, 0);
            break;
    }
    return 0;
}

// The libraries as the project commands reach them.
class SwatchLibraries : public SwatchLibraryService {
  public:
    int loadAllSwatchLibraries(int flag) override { return ::loadAllSwatchLibraries(flag); }
    void reportNewSwatches() override { ::reportNewSwatches(); }
    void releaseSwatches() override {
        for (Kind kind : {Kind::material, Kind::objectStyle, Kind::light, Kind::lightingStyle})
            releaseBin(kind);
    }
    void releaseSwatches(SwatchBin bin) override {
        switch (bin) {
            case SwatchBin::materials:
                return releaseBin(Kind::material);
            case SwatchBin::objectStyles:
                return releaseBin(Kind::objectStyle);
            case SwatchBin::lights:
                return releaseBin(Kind::light);
            case SwatchBin::lightingStyles:
                return releaseBin(Kind::lightingStyle);
        }
    }

    std::vector<SceneMember*> membersOnlyInBins(SceneX* scene) override {
        std::vector<SceneMember*> members;
        const StyleManagers& managers = styleManagers();
        for (LumiStyleManager* manager : {static_cast<LumiStyleManager*>(managers.materials),
                                          static_cast<LumiStyleManager*>(managers.objectStyles)}) {
            if (manager == nullptr) continue;
            for (int i = 0; i < manager->list().count(); ++i) {
                LumiStyle* record = manager->list().at(i);
                if (!record->inBin()) continue;
                if (managers.materials != nullptr && (record == managers.materials->editorRecord ||
                                                      managers.materials->isDocked(record)))
                    continue;
                SceneMember* member = record->member();
                if (member != nullptr && member->scene() == scene) members.push_back(member);
            }
        }
        return members;
    }

  private:
    static void releaseBin(Kind kind) {
        if (LumiStyleManager* manager = managerOf(kind)) manager->list().deleteAll();
    }
};

// Swatch records in blocks of a project file: each is made for the project's scene (lights for
// the light-bin scene) and read; its Name line places it in its kind's bin, which then keeps
// it. A record the bin did not take (its name is listed already, or it has none) is released,
// and so is every record a manager other than the program's reads, whose scenes the bins do
// not follow.
class ProjectSwatchRecords : public ProjectBlockOwner {
  public:
    explicit ProjectSwatchRecords(Kind kind) : kind_(kind) {}

    int readBlock(CommandIO& io, LumiSceneManager& manager) override {
        SceneX* scene = kind_ == Kind::light ? manager.lightBinScene() : manager.scene();
        if (scene == nullptr) scene = manager.scene();
        std::unique_ptr<LumiStyle> record = readingRecord(kind_, scene);
        const int result = readRecordBlock(io, *record);
        StyleList* list = binList();
        // Its Name line placed the record in the bin, which then owns it.
        if (list == nullptr || !record->listed()) return result;
        if (sceneManager() != &manager) {
            if (std::unique_ptr<LumiStyle> listed = list->release(record.get()))
                (void)listed.release();
            return result;
        }
        (void)record.release();
        return result;
    }

    // The bin places the file's records as a batch.
    void beginFileRead() override {
        StyleList* list = binList();
        if (list != nullptr) list->beginPlacements();
        reading_.push_back(list);
    }
    void endFileRead() override {
        if (reading_.empty()) return;
        StyleList* list = reading_.back();
        reading_.pop_back();
        if (list != nullptr) list->endPlacements();
    }
    std::unique_ptr<KeptProjectRecords> keepRecords() override {
        StyleList* list = binList();
        return list != nullptr ? std::make_unique<KeptBin>(*list) : nullptr;
    }

  private:
    // The bin's records taken aside, so that the reads meanwhile place theirs in an empty bin
    // as after a close, and put back in place of what those reads placed (while their scenes
    // are still there). When the project set aside closes instead, its records are in the bin
    // for the close and the read's come back after it.
    struct KeptBin : KeptProjectRecords {
        explicit KeptBin(StyleList& bin) : list(bin), kept(std::move(bin)) {}
        void putBack() override {
            list.deleteAll();
            list = std::move(kept);
        }
        void beforeClose() override {
            read = std::move(list);
            list = std::move(kept);
        }
        void afterClose() override {
            // Another manager's close leaves the bin its records (and its reads placed none).
            if (list.count() == 0) list = std::move(read);
        }
        StyleList& list;
        StyleList kept;
        StyleList read{1};
    };

    StyleList* binList() const {
        LumiStyleManager* manager = managerOf(kind_);
        return manager != nullptr ? &manager->list() : nullptr;
    }

    Kind kind_;
    std::vector<StyleList*> reading_;
};

}  // namespace swatch_library_loaders_detail

using namespace swatch_library_loaders_detail;

void registerSwatchLibraries() {
    registerStyleManagers();
    static SwatchLibraries libraries;
    setSwatchLibraryService(&libraries);
    static ProjectSwatchRecords materials(Kind::material);
    static ProjectSwatchRecords objectStyles(Kind::objectStyle);
    static ProjectSwatchRecords lights(Kind::light);
    static ProjectSwatchRecords lightingStyles(Kind::lightingStyle);
    registerProjectBlockOwner("LumiMaterialStyle", &materials);
    registerProjectBlockOwner("LumiObjectStyle", &objectStyles);
    registerProjectBlockOwner("LumiLightStyle", &lights);
    registerProjectBlockOwner("LumiLightingStyle", &lightingStyles);
}

int readSwatchFile(const std::string& path, LumiStyle& record) {
    AFileIO io(&record, false);
    if (path.empty() || io.openRead(path.c_str()) != 0) return -2;
    commandErrorText[0] = 0;
    const int depth = io.stackDepth();
    io.pushObject(&record);
    int result = 0;
    while (io.stackDepth() > depth && io.hasMore()) {
        result = io.processNext();
        if (commandErrorText[0] != 0) {
            const std::string shown = commandErrorText;
            commandErrorText[0] = 0;
            alertMessage(shown.c_str());
        }
        if (result == -3) {
            result = 0;  // the end of the input
            break;
        }
        if (result != 0) break;
    }
    return result;
}

int loadMaterialSwatches(int* count, bool unloadFirst, bool refresh) {
    return loadKind(kMaterials, count, unloadFirst, refresh);
}

int loadObjectStyleSwatches(int* count, bool unloadFirst, bool refresh) {
    return loadKind(kObjectStyles, count, unloadFirst, refresh);
}

int loadLightSwatches(int* count, bool unloadFirst, bool refresh) {
    return loadKind(kLights, count, unloadFirst, refresh);
}

int loadLightingStyleSwatches(int* count, bool unloadFirst, bool refresh) {
    return loadKind(kLightingStyles, count, unloadFirst, refresh);
}

int loadAllSwatchLibraries(int flag) {
    const HeldKeys keys = heldKeysSource().heldKeys();
    if (keys.control && keys.shift && !keys.alt) return 0;
    int count = 0;
    loadObjectStyleSwatches(&count, flag != 0, false);
    loadMaterialSwatches(&count, flag != 0, false);
    loadLightSwatches(&count, flag != 0, false);
    loadLightingStyleSwatches(&count, flag != 0, false);
    LumiSceneManager* manager = sceneManager();
    if (manager == nullptr || manager->scene() == nullptr) return 0;
    bool relocated = false;
    relinkSceneImages(manager->scene(), manager->imageCache(), &relocated, true, false, false);
    // The swatch files keep the pictures' new paths.
    if (relocated) writeAllSwatchIndexes();
    return 0;
}

int writeAllSwatchIndexes() {
    const StyleManagers& managers = styleManagers();
    for (LumiStyleManager* manager : {static_cast<LumiStyleManager*>(managers.materials),
                                      static_cast<LumiStyleManager*>(managers.objectStyles),
                                      static_cast<LumiStyleManager*>(managers.lights),
                                      static_cast<LumiStyleManager*>(managers.lightingStyles)}) {
        if (manager == nullptr) continue;
        if (const int result = manager->writeSwatchIndex(nullptr, false); result != 0)
            return result;
    }
    return 0;
}

void reportNewSwatches() {
    if (heldKeysSource().heldKeys().shift) return;
    struct Step {
        const LoaderKind* kind;
        const char* line;
    };
    const Step steps[] = {{&kMaterials, "- Materials (%d)\r"},
                          {&kObjectStyles, "- Object Styles (%d)\r"},
                          {&kLights, "- Lighting (%d)\r"},
                          {&kLightingStyles, "- Lighting Styles (%d)\r"}};
    std::string report = "\rNew swatches have been found and added:\r";
    bool anyLine = false;
    bool anyLoaded = false;
    for (const Step& step : steps) {
        LumiStyleManager* manager = managerOf(step.kind->kind);
        if (manager == nullptr) continue;
        StyleList& list = manager->list();
        int placed = 0;
        for (int i = 0; i < list.count(); ++i) {
            if (!list.at(i)->inBin()) continue;
            ++placed;
            list.at(i)->setThumbnailStale(true);
        }
        if (placed == 0) continue;
        anyLoaded = true;
        int count = 0;
        loadKind(*step.kind, &count, false, true);
        manager->writeSwatchIndex(nullptr, false);
        if (count > 0) {
            char line[64];
            std::snprintf(line, sizeof line, step.line, count);
            report += line;
            anyLine = true;
        }
    }
    if (anyLine) alertMessage(report.c_str());
    if (anyLoaded) writeAllSwatchIndexes();
}

SceneMember* findEquivalentMaterial(SceneMember* material) {
    return findEquivalent(material, true);
}

SceneMember* findEquivalentObjectStyle(SceneMember* objectStyle) {
    return findEquivalent(objectStyle, false);
}
