// Loading the swatch libraries into the bins: the index's order then the folder's other files,
// files that are no swatches, damaged and empty swatch files, names met twice or without a file,
// members already in the scene (equal ones shared, others moved aside), the four kinds into their
// scenes, the held keys, and the report of new swatches after a project was read.

#include "project/libraries/swatch_library_loaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "materials/material_x.h"
#include "objects/object_x_style.h"
#include "platform/memory_block.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/style_managers.h"
#include "project/project_files.h"
#include "project/project_undo.h"
#include "project/swatch_library_service.h"
#include "scene/default_scene.h"
#include "scene/light_x.h"
#include "tests/project/libraries/swatch_fixture.h"

namespace swatch_library_loaders_test {

using ff_test::alerts;
using Names = std::vector<std::string>;

// The keys a test holds down.
class HeldKeysDouble : public HeldKeysSource {
  public:
    HeldKeys heldKeys() const override { return keys; }
    HeldKeys keys;
};

class SwatchLoadersTest : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        kept_ = registeredHeldKeysSource();
        setHeldKeysSource(&held_);
    }
    void TearDown() override {
        setHeldKeysSource(kept_);
        SwatchFixture::TearDown();
    }
    HeldKeysDouble held_;
    HeldKeysSource* kept_ = nullptr;
    // A material swatch file with a thumbnail (so that loading renders nothing); red tells the
    // materials apart.
    void materialSwatch(const std::string& name, float red) {
        SceneX maker;
        auto* material = new MaterialX(&maker, name.c_str());
        const float colour[4] = {red, 0.5f, 0.5f, 1.0f};
        material->setColor(colour);
        LumiMaterialStyle record(&maker, material, 1);
        record.setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
        ASSERT_EQ(save(swatchPath(kMaterialSwatches, name), record), 0);
    }
    static void index(const SwatchKind& kind, const std::string& text) {
        put(folderOf(kind) + kind.indexName, text);
    }
    static Names bin(const StyleList& list) {
        Names out;
        for (int i = 0; i < list.count(); ++i)
            out.push_back(std::string(list.at(i)->name()) + "@" +
                          std::to_string(list.at(i)->row()) + "," +
                          std::to_string(list.at(i)->column()));
        return out;
    }
    static StyleList& materials() { return styleManagers().materials->list(); }
    static float redOf(SceneMember* member) {
        float colour[4];
        dynamic_cast<MaterialX*>(member)->color(colour);
        return colour[0];
    }
};

TEST_F(SwatchLoadersTest, IndexOrderFirstThenTheFolderOthers) {
    for (const char* name : {"Chrome", "Gold", "Brass"})
        materialSwatch(name, 0.5f);
    index(kMaterialSwatches, "Gold\r\n\r\nChrome\nGold\nMissing\n");
    // Not material swatches.
    for (const char* other : {"Gold.VLM", "Gold.vlm.bak", ".hidden.vlm"})
        put(folderOf(kMaterialSwatches) + other, "ThumbnailSize 1 1\n");
    int count = -1;
    EXPECT_EQ(loadMaterialSwatches(&count, true, false), 0);
    EXPECT_EQ(bin(materials()), (Names{"Gold@0,0", "Chrome@0,1", "Brass@0,2"}));
    EXPECT_EQ(count, 3);
    for (const char* name : {"Gold", "Chrome", "Brass"}) {
        SceneMember* material = project().findMaterial(name);
        ASSERT_NE(material, nullptr) << name;
        EXPECT_EQ(material->alwaysMark(), 1);
    }
    EXPECT_TRUE(alerts().empty()) << alerts().front();
    // Nothing needed a new thumbnail, so nothing was written; the next write drops "Missing".
    EXPECT_EQ(get(folderOf(kMaterialSwatches) + kMaterialSwatches.indexName),
              "Gold\r\n\r\nChrome\nGold\nMissing\n");
    ASSERT_EQ(styleManagers().materials->writeSwatchIndex(nullptr, true), 0);
    EXPECT_EQ(get(folderOf(kMaterialSwatches) + kMaterialSwatches.indexName),
              "Gold\nChrome\nBrass\n");
}

// Each damaged swatch file is told in one notice naming it, its stream's problems with their
// lines first; loaded again (the libraries load more than once at the start) it is not told
// again until it changes.
TEST_F(SwatchLoadersTest, DamagedOrEmptySwatchFilesAreReportedAndSkipped) {
    materialSwatch("Gold", 0.5f);
    materialSwatch("Cut", 0.25f);
    const std::string cut = swatchPath(kMaterialSwatches, "Cut");
    const std::string whole = get(cut);
    put(cut, whole.substr(0, whole.size() * 88 / 100));
    put(swatchPath(kMaterialSwatches, "Empty"), "ThumbnailSize 2 2\n");
    const std::string broken = swatchPath(kMaterialSwatches, "Broken");
    put(broken, "begin TextAttr\nend TextAttr\n");
    index(kMaterialSwatches, "Cut\nEmpty\nBroken\nGold\n");
    EXPECT_EQ(loadMaterialSwatches(nullptr, true, false), 0);
    EXPECT_EQ(bin(materials()), (Names{"Gold@0,0"}));
    ASSERT_EQ(alerts().size(), 3u);
    // Walked from the last name to the first.
    EXPECT_EQ(alerts()[0], "\r2 problems while reading " + broken +
                               ":\r\rLine 1: Scene error: unknown class <<TextAttr>> in class "
                               "<<LumiMaterialStyle>> at byte 14.\rUnable to load Material "
                               "swatch: Broken.vlm");
    EXPECT_EQ(alerts()[1], "\rWhile reading " + swatchPath(kMaterialSwatches, "Empty") +
                               ":\r\rUnable to load Material swatch: Empty.vlm");
    // Cut short inside its material block: the line the reading stopped on.
    EXPECT_EQ(alerts()[2].find("\rWhile reading " + cut + ":\r\rLine "), 0u) << alerts()[2];
    alerts().clear();
    EXPECT_EQ(loadMaterialSwatches(nullptr, true, false), 0);
    EXPECT_TRUE(alerts().empty()) << alerts().front();
    put(broken, "begin TextAttr\n\nend TextAttr\n");
    EXPECT_EQ(loadMaterialSwatches(nullptr, true, false), 0);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("Broken.vlm"), std::string::npos) << alerts()[0];
}

// A delivered swatch of each kind, damaged as a copy or a disk may damage it, is told in one
// notice that names its file, not one for each problem it meets, and the kind's other swatches
// still load.
TEST_F(SwatchLoadersTest, ADamagedFactorySwatchOfEachKindIsToldOnceNamingItsFile) {
    const std::string factory = std::string(FF_SUPPORT_DIR) + "/Velloran Swatches/";
    const auto cut = [](std::string text) { return text.substr(0, text.size() * 88 / 100); };
    // The first line of a block doubled: its class is read again inside itself.
    const auto doubledBegin = [](std::string text) {
        const size_t at = text.find("begin ", text.find("begin ") + 1);
        const size_t end = text.find('\n', at);
        if (at != std::string::npos && end != std::string::npos)
            text.insert(at, text.substr(at, end + 1 - at));
        return text;
    };
    struct Case {
        const char* what;
        const SwatchKind* kind;
        const char* damaged;
        const char* sound;
        std::string (*damage)(std::string);
        int (*load)(int*, bool, bool);
    };
    const Case cases[] = {
        {"a material cut short", &kMaterialSwatches, "Gold", "Chrome", cut, loadMaterialSwatches},
        {"a material with a block begun twice", &kMaterialSwatches, "Gold", "Chrome", doubledBegin,
         loadMaterialSwatches},
        {"an object style cut short", &kObjectStyleSwatches, "Gold Bevel", "Red Block", cut,
         loadObjectStyleSwatches},
        {"a lighting style cut short", &kLightingStyleSwatches, "Studio", "High Noon", cut,
         loadLightingStyleSwatches},
        {"a lighting style with a block begun twice", &kLightingStyleSwatches, "Studio",
         "High Noon", doubledBegin, loadLightingStyleSwatches},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyBins();
        std::filesystem::remove_all(folderOf(*c.kind));
        std::filesystem::create_directories(folderOf(*c.kind));
        const std::string from = factory + c.kind->subFolder + "/";
        const std::string whole = get(from + c.damaged + c.kind->extension);
        ASSERT_FALSE(whole.empty());
        const std::string damaged = c.damage(whole);
        ASSERT_NE(damaged, whole);
        const std::string file = swatchPath(*c.kind, c.damaged);
        put(file, damaged);
        put(swatchPath(*c.kind, c.sound), get(from + c.sound + c.kind->extension));
        alerts().clear();
        int count = -1;
        EXPECT_EQ(c.load(&count, true, false), 0);
        // The sound one loads; the damaged one may keep what could be read before the damage.
        EXPECT_GE(count, 1) << "the sound swatch did not load";
        std::string told;
        for (const std::string& alert : alerts())
            told += alert + "\n--\n";
        ASSERT_EQ(alerts().size(), 1u) << told;
        EXPECT_NE(told.find("hile reading " + file + ":\r"), std::string::npos) << told;
    }
}

// Each delivered lighting style, applied to a new scene, lights it: applying pairs the lights by
// index and leaves a scene with more lights than the style untouched, so a style of fewer lights
// than a new scene once changed nothing. Every scene light takes its style light's settings.
TEST_F(SwatchLoadersTest, EachFactoryLightingStyleChangesTheLightsOfANewScene) {
    const std::string factory =
        std::string(FF_SUPPORT_DIR) + "/Velloran Swatches/" + kLightingStyleSwatches.subFolder;
    std::filesystem::remove_all(folderOf(kLightingStyleSwatches));
    std::filesystem::create_directories(folderOf(kLightingStyleSwatches));
    for (const auto& entry : std::filesystem::directory_iterator(factory))
        std::filesystem::copy_file(
            entry.path(), folderOf(kLightingStyleSwatches) + entry.path().filename().string());
    int count = 0;
    ASSERT_EQ(loadLightingStyleSwatches(&count, true, false), 0);
    EXPECT_TRUE(alerts().empty()) << alerts().front();
    const StyleList& styles = styleManagers().lightingStyles->list();
    ASSERT_EQ(bin(styles),
              (Names{"Studio@0,0", "Warm Sunset@1,0", "Cool Night@2,0", "High Noon@3,0"}));
    // What a light shows: its type, colour, intensity and whether it is on.
    const auto look = [](const Light& light) {
        float c[4];
        light.color(c);
        std::string text = std::to_string(static_cast<int>(light.lightType())) + " " +
                           std::to_string(light.intensity()) +
                           (light.isVisible(false) ? " on" : " off");
        for (float v : c)
            text += " " + std::to_string(v);
        return text;
    };
    for (int s = 0; s < styles.count(); ++s) {
        auto* style = dynamic_cast<LumiLightingStyle*>(styles.at(s));
        ASSERT_NE(style, nullptr);
        SCOPED_TRACE(style->name());
        SceneX* lights = style->lightScene();
        ASSERT_NE(lights, nullptr);
        const std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
        ASSERT_EQ(lights->lightCount(), scene->lightCount());
        int changed = 0;
        for (int i = 0; i < scene->lightCount(); ++i)
            changed += look(*scene->light(i)) != look(*lights->light(i)) ? 1 : 0;
        EXPECT_GT(changed, 0) << "the style looks like a new scene";
        ASSERT_TRUE(LumiLightingStyleManager::applyLightingStyle(*lights, *scene));
        for (int i = 0; i < scene->lightCount(); ++i)
            EXPECT_EQ(look(*scene->light(i)), look(*lights->light(i))) << i;
    }
}

TEST_F(SwatchLoadersTest, NameLineOfAForeignSwatchFileLeavesNoScratchRecordInTheBin) {
    materialSwatch("Gold", 0.5f);
    const std::string file = swatchPath(kMaterialSwatches, "Gold");
    put(file, get(file) + "Name \"Gold\"\n");
    EXPECT_EQ(loadMaterialSwatches(nullptr, true, false), 0);
    ASSERT_EQ(bin(materials()), (Names{"Gold@0,0"}));
    EXPECT_EQ(materials().at(0)->member()->scene(), &project());
    EXPECT_TRUE(alerts().empty()) << alerts().front();
}

TEST_F(SwatchLoadersTest, MembersOfTheNameAlreadyInTheScene) {
    materialSwatch("Gold", 0.25f);
    index(kMaterialSwatches, "Gold\n");
    struct Case {
        const char* what;
        float red;           // the project's Gold, <0: a light named Gold instead
        bool listed;         // a record shows it already
        Names projectNames;  // the materials named Gold... afterwards
        float goldRed;       // the colour of the bin's Gold
    };
    const Case cases[] = {
        {"an equal material is shared", 0.25f, false, {"Gold"}, 0.25f},
        {"an equal listed material keeps its record", 0.25f, true, {"Gold"}, 0.25f},
        // The one moved aside is used by nothing and goes with the purge after loading.
        {"another material moves aside", 0.9f, false, {"Gold"}, 0.25f},
        {"a member of another kind moves aside", -1.0f, false, {"Gold"}, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyBins();
        manager_->setScene(new SceneX("Project"));
        SceneMember* before = nullptr;
        if (c.red >= 0) {
            auto* gold = new MaterialX(&project(), "Gold");
            const float colour[4] = {c.red, 0.5f, 0.5f, 1.0f};
            gold->setColor(colour);
            before = gold;
            if (c.listed) materials().place(new LumiMaterialStyle(&project(), gold, 1), 0, 0);
        } else {
            before = new LightX(&project(), "Gold");
        }
        EXPECT_EQ(loadMaterialSwatches(nullptr, false, false), 0);
        ASSERT_EQ(materials().count(), 1);
        SceneMember* shown = materials().at(0)->member();
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(shown->name(), "Gold");
        EXPECT_FLOAT_EQ(redOf(shown), c.goldRed);
        Names names;
        for (int i = 0; i < project().materialCount(); ++i)
            names.emplace_back(project().material(i)->name());
        EXPECT_EQ(names, c.projectNames);
        if (c.red < 0) {
            EXPECT_STRNE(before->name(), "Gold");  // the light took a free name
        }
    }
}

TEST_F(SwatchLoadersTest, EveryKindLandsInItsSceneAndBin) {
    materialSwatch("Gold", 0.5f);
    {
        SceneX maker;
        LumiObjectStyle style(&maker, new ObjectXStyle(&maker, "Rim", ObjectXStyle::kAllParts),
                              true, 1);
        style.setThumbnail(std::make_unique<ImageThumbnail>(64, 73));
        ASSERT_EQ(save(swatchPath(kObjectStyleSwatches, "Rim"), style), 0);
        LumiLightStyle key(&maker, new LightX(&maker, "Key"), 1);
        key.setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
        ASSERT_EQ(save(swatchPath(kLightSwatches, "Key"), key), 0);
        SceneX lights("Evening");
        new LightX(&lights, "Sun");
        LumiLightingStyle evening(&maker, nullptr);
        evening.setScene(new SceneX("Evening"));
        new LightX(evening.lightScene(), "Sun");
        evening.setThumbnail(std::make_unique<ImageThumbnail>(110, 73));
        ASSERT_EQ(save(swatchPath(kLightingStyleSwatches, "Evening"), evening), 0);
    }
    EXPECT_EQ(loadAllSwatchLibraries(1), 0);
    const StyleManagers& m = styleManagers();
    EXPECT_EQ(bin(m.materials->list()), (Names{"Gold@0,0"}));
    EXPECT_EQ(bin(m.objectStyles->list()), (Names{"Rim@0,0"}));
    EXPECT_EQ(bin(m.lights->list()), (Names{"Key@0,0"}));
    EXPECT_EQ(bin(m.lightingStyles->list()), (Names{"Evening@0,0"}));
    EXPECT_NE(project().findObjectStyle("Rim"), nullptr);
    EXPECT_NE(lightBin().findLight("Key"), nullptr);
    EXPECT_EQ(project().findLight("Key"), nullptr);
    auto* evening = dynamic_cast<LumiLightingStyle*>(m.lightingStyles->list().at(0));
    ASSERT_NE(evening, nullptr);
    ASSERT_NE(evening->lightScene(), nullptr);
    EXPECT_EQ(evening->lightScene()->lightCount(), 1);
    EXPECT_TRUE(alerts().empty()) << alerts().front();

    // Loading again with unloading first gives the same bins.
    EXPECT_EQ(loadAllSwatchLibraries(1), 0);
    EXPECT_EQ(m.lights->list().count(), 1);
    EXPECT_EQ(m.lightingStyles->list().count(), 1);
    EXPECT_EQ(m.materials->list().count(), 1);
}

TEST_F(SwatchLoadersTest, ControlAndShiftHeldLeaveTheBinsAsTheyAre) {
    materialSwatch("Gold", 0.5f);
    struct Case {
        HeldKeys keys;
        int loaded;
    };
    const Case cases[] = {
        {{true, true, false}, 0}, {{true, true, true}, 1}, {{false, true, false}, 1}};
    for (const Case& c : cases) {
        emptyBins();
        held_.keys = c.keys;
        EXPECT_EQ(loadAllSwatchLibraries(1), 0);
        EXPECT_EQ(materials().count(), c.loaded);
    }
}

TEST_F(SwatchLoadersTest, NewProjectFillsTheBinsAndClosingEmptiesThem) {
    materialSwatch("Gold", 0.5f);
    ASSERT_EQ(newProject(*manager_, nullptr, false, true), 0);
    ASSERT_EQ(materials().count(), 1);
    EXPECT_EQ(materials().at(0)->member()->scene(), &project());
    // A project snapshot brought back replaces the scenes: the bins are filled again.
    plat::MemoryBlock block;
    block.allocate(4096);
    size_t size = 0;
    ASSERT_EQ(sceneSnapshot(*manager_, block, 0, size, true, true), 0);
    ASSERT_EQ(loadProjectStream(*manager_, block, true), 0);
    ASSERT_EQ(materials().count(), 1);
    EXPECT_EQ(materials().at(0)->member()->scene(), &project());
    // The records would name members of scenes that are gone.
    closeProject(*manager_, false);
    EXPECT_EQ(materials().count(), 0);
}

// The libraries' service empties the bin it is given and leaves the other three as they are.
TEST_F(SwatchLoadersTest, ReleasingOneBinEmptiesThatBinOnly) {
    const StyleManagers& m = styleManagers();
    const struct {
        SwatchBin bin;
        StyleList* list;
    } cases[] = {
        {SwatchBin::materials, &m.materials->list()},
        {SwatchBin::objectStyles, &m.objectStyles->list()},
        {SwatchBin::lights, &m.lights->list()},
        {SwatchBin::lightingStyles, &m.lightingStyles->list()},
    };
    SwatchLibraryService* service = swatchLibraryService();
    ASSERT_NE(service, nullptr);
    for (const auto& c : cases) {
        emptyBins();
        for (const auto& each : cases) {
            auto* record = new LumiStyle(nullptr);
            record->setNameHandle(NameHandle(project().nameTable(), "Swatch"), nullptr);
            each.list->placeNew(record, -2, -2);
        }
        service->releaseSwatches(c.bin);
        for (const auto& each : cases)
            EXPECT_EQ(each.list->count(), each.bin == c.bin ? 0 : 1) << static_cast<int>(c.bin);
    }
}

TEST_F(SwatchLoadersTest, NewSwatchesFoundAfterAProjectAreReported) {
    // With every bin empty nothing is loaded and nothing said.
    materialSwatch("Gold", 0.5f);
    reportNewSwatches();
    EXPECT_EQ(materials().count(), 0);
    EXPECT_TRUE(alerts().empty());

    loadMaterialSwatches(nullptr, true, false);
    ASSERT_EQ(styleManagers().materials->writeSwatchIndex(nullptr, true), 0);
    materialSwatch("Brass", 0.3f);
    materialSwatch("Copper", 0.7f);
    held_.keys.shift = true;
    reportNewSwatches();
    EXPECT_EQ(materials().count(), 1);
    held_.keys.shift = false;
    reportNewSwatches();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "\rNew swatches have been found and added:\r- Materials (2)\r");
    EXPECT_EQ(materials().count(), 3);
    EXPECT_EQ(get(folderOf(kMaterialSwatches) + kMaterialSwatches.indexName),
              "Gold\nBrass\nCopper\n");
}

// Reading a project looks for new swatches unless its caller turned that off.
TEST_F(SwatchLoadersTest, ReadingAProjectReportsNewSwatchesWhenAsked) {
    LumiSceneManager other;
    other.setScene(new SceneX("Other"));
    const std::string file = folderOf(kMaterialSwatches) + "../other.vlp";
    ASSERT_EQ(writeProjectFile(other, file.c_str(), true), 0);
    materialSwatch("Gold", 0.5f);
    loadMaterialSwatches(nullptr, true, false);
    ASSERT_EQ(styleManagers().materials->writeSwatchIndex(nullptr, true), 0);
    materialSwatch("Brass", 0.3f);

    ASSERT_EQ(loadProject(*manager_, file.c_str(), false, true), 0);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(materials().count(), 1);
    ASSERT_EQ(loadProject(*manager_, file.c_str(), false, false), 0);
    EXPECT_EQ(alerts(), (Names{"\rNew swatches have been found and added:\r- Materials (1)\r"}));
    EXPECT_EQ(materials().count(), 2);
}

TEST_F(SwatchLoadersTest, EquivalentMaterialsShareTheirNameUpToTheLastPoint) {
    auto* gold = new MaterialX(&project(), "Gold.2");
    SceneX other;
    auto* same = new MaterialX(&other, "Gold.7");
    auto* renamed = new MaterialX(&other, "Golden");
    auto* changed = new MaterialX(&other, "Gold");
    const float colour[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    changed->setColor(colour);
    EXPECT_EQ(findEquivalentMaterial(same), gold);
    EXPECT_EQ(findEquivalentMaterial(renamed), nullptr);
    EXPECT_EQ(findEquivalentMaterial(changed), nullptr);
    auto* rim = new ObjectXStyle(&project(), "Rim", ObjectXStyle::kAllParts);
    auto* rim2 = new ObjectXStyle(&other, "Rim.3", ObjectXStyle::kAllParts);
    EXPECT_EQ(findEquivalentObjectStyle(rim2), rim);
}

}  // namespace swatch_library_loaders_test
