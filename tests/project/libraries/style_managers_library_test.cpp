// Library files of the style managers: a bin written with the scene of its members and read back
// into an empty bin byte for byte, appended below the rows in use, the name-clash questions and
// their answers, and a file that cannot be read changing nothing, even when it was to replace
// the bin.

#include "project/libraries/style_managers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "materials/material_x.h"
#include "objects/object_x_style.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "scene/light_x.h"
#include "tests/project/libraries/swatch_fixture.h"

namespace style_managers_library_test {

using ff_test::alerts;
using Names = std::vector<std::string>;

// Exercises writing a style manager's bin to a library file and loading it back, with swatches,
// materials and lights made in memory. A typical test places swatches, calls writeLibrary, swaps
// in new scenes through freshProject where the old contents would get in the way, then calls
// loadLibrary. Tests that want name clashes fill the bin again, or skip the swap and load the file
// over its own source. Outcomes are read from the bin's names and cells, the number of questions
// asked, the alerts and the files on disk.
class StyleLibraryTest : public ff_test::SwatchFixture {
  protected:
    static LumiMaterialManager& materials() { return *styleManagers().materials; }
    static LumiObjectStyleManager& objectStyles() { return *styleManagers().objectStyles; }
    static LumiLightingStyleManager& lightingStyles() { return *styleManagers().lightingStyles; }
    static LumiLightManager& lights() { return *styleManagers().lights; }

    MaterialX* material(const char* name, float red) {
        auto* made = new MaterialX(&project(), name);
        const float colour[4] = {red, 0.5f, 0.5f, 1.0f};
        made->setColor(colour);
        return made;
    }
    // A material swatch at the cell, with a small thumbnail.
    LumiStyle* materialSwatch(const char* name, float red, int row, int column) {
        auto* record = new LumiMaterialStyle(&project(), material(name, red), 1);
        record->setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
        materials().list().place(record, row, column);
        return record;
    }
    // Puts name, row and column in one string, such as "Chrome@0,1", so a single comparison checks
    // list order, names and cells together.
    static Names bin(const StyleList& list) {
        Names out;
        for (int i = 0; i < list.count(); ++i)
            out.push_back(std::string(list.at(i)->name()) + "@" +
                          std::to_string(list.at(i)->row()) + "," +
                          std::to_string(list.at(i)->column()));
        return out;
    }
    // The member must be a MaterialX: the cast's result is used without a null test. Materials of
    // the same name are told apart by their red, which the tests vary.
    static float redOf(SceneMember* member) {
        float colour[4];
        dynamic_cast<MaterialX*>(member)->color(colour);
        return colour[0];
    }
    // A fresh project: the bins empty, the scenes new.
    void freshProject() {
        // Both scenes are replaced because material swatches have their members in the project and
        // light swatches in the light bin. Fetch project() and lightBin() again after this call
        // rather than keeping pointers from before it.
        manager_->setScene(new SceneX("Project"));
        manager_->setLightBinScene(new SceneX(kLightBinSceneName));
    }
};

// Four swatches are made but two reach the file. Writing the loaded bin a second time and
// comparing the text catches anything the round trip drops or reorders, beyond the fields checked
// one by one.
TEST_F(StyleLibraryTest, MaterialLibraryReadsBackIntoAnEmptyBinByteForByte) {
    materialSwatch("Gold", 0.8f, 0, 0);
    materialSwatch("Chrome", 0.6f, 0, 1);
    materialSwatch("Brass", 0.4f, -1, -1);  // outside the bin: not written
    LumiStyle* gone = materialSwatch("Gone", 0.2f, 0, 2);
    delete gone->member();  // a swatch whose material went has nothing to write
    const std::string file = path("metals.vlm");
    ASSERT_EQ(materials().writeLibrary(file), 0);
    const std::string text = get(file);
    // rfind with start position 0 can match at index 0 alone, so this is a "starts with" test: the
    // scene of members comes before the swatch records.
    EXPECT_EQ(text.rfind("begin SceneX\n", 0), 0u);
    EXPECT_NE(text.find("\"MaterialLib\""), std::string::npos);
    EXPECT_EQ(text.find("Brass"), std::string::npos);
    EXPECT_EQ(text.find("Gone"), std::string::npos);
    EXPECT_NE(text.find("begin LumiMaterialStyle\n Name \"Gold\"\n"), std::string::npos)
        << text.substr(text.find("begin LumiMaterialStyle"), 60);
    // The scene used to carry the members must be gone once the write is over.
    EXPECT_EQ(materials().libraryScene(), nullptr);

    freshProject();
    // With false the file is added to the bin instead of replacing it. The bin is empty here, so
    // the swatches keep the cells they were written with.
    ASSERT_EQ(materials().loadLibrary(file, false), 0);
    EXPECT_EQ(bin(materials().list()), (Names{"Gold@0,0", "Chrome@0,1"}));
    ASSERT_NE(project().findMaterial("Gold"), nullptr);
    EXPECT_FLOAT_EQ(redOf(project().findMaterial("Gold")), 0.8f);
    // The loaded material has to end up in the project's scene, not in the scene it was read
    // through.
    EXPECT_EQ(materials().list().at(0)->member()->scene(), &project());
    EXPECT_FALSE(materials().list().at(0)->isThumbnailStale());
    ASSERT_EQ(materials().writeLibrary(path("again.vlm")), 0);
    EXPECT_EQ(get(path("again.vlm")), text);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(alerts().empty()) << alerts().front();
}

TEST_F(StyleLibraryTest, AppendedSwatchesKeepTheirLayoutBelowTheRowsInUse) {
    for (const char* name : {"In", "Out"}) {
        auto* style = new ObjectXStyle(&project(), name, ObjectXStyle::kAllParts);
        auto* record = new LumiObjectStyle(&project(), style, true, 1);
        // A cell of -2, -2 leaves the choice to the list, which fills this one-column bin
        // downwards: row 0, then row 1.
        objectStyles().list().place(record, -2, -2);
    }
    const std::string file = path("styles.vls");
    ASSERT_EQ(objectStyles().writeLibrary(file), 0);
    freshProject();
    for (const char* name : {"A", "B", "C"}) {
        auto* style = new ObjectXStyle(&project(), name, ObjectXStyle::kAllParts);
        objectStyles().list().place(new LumiObjectStyle(&project(), style, true, 1), -2, -2);
    }
    ASSERT_EQ(objectStyles().loadLibrary(file, false), 0);
    // A, B and C use rows 0 to 2, so the incoming rows shift by 3: "In" goes from 0 to 3 and "Out"
    // from 1 to 4.
    EXPECT_EQ(bin(objectStyles().list()), (Names{"A@0,0", "B@1,0", "C@2,0", "In@3,0", "Out@4,0"}));
    EXPECT_TRUE(alerts().empty()) << alerts().front();
}

TEST_F(StyleLibraryTest, MaterialNameClashIsAskedOnceAndItsAnswerKept) {
    materialSwatch("Gold", 0.8f, 0, 0);
    materialSwatch("Chrome", 0.6f, 0, 1);
    const std::string file = path("metals.vlm");
    ASSERT_EQ(materials().writeLibrary(file), 0);
    struct Case {
        int button;
        Names bin;
        float goldRed;
    };
    // The file's Gold has red 0.8 and the bin's 0.1, so goldRed shows which one kept the name. In
    // the rename case row 0 is in use, so the incoming pair moves to row 1 and keeps its columns.
    const Case cases[] = {
        {1, {"Gold@0,0", "Chrome@0,1"}, 0.8f},                                // Replace old
        {2, {"Gold@0,0", "Chrome@0,1", "Gold.1@1,0", "Chrome.1@1,1"}, 0.1f},  // Rename new
        {3, {"Gold@0,0", "Chrome@0,1"}, 0.1f},                                // Ignore new
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        freshProject();
        materialSwatch("Gold", 0.1f, 0, 0);
        materialSwatch("Chrome", 0.1f, 0, 1);
        int asked = 0;
        // Installed anew for each case, since it refers to this pass's counter and case.
        answerSwatchQuestions([&](const char* text, const char*, const char*, const char*) {
            ++asked;
            EXPECT_NE(std::string(text).find("incoming (new) materials"), std::string::npos);
            return c.button;
        });
        ASSERT_EQ(materials().loadLibrary(file, false), 0);
        // Both Gold and Chrome clash, yet the first answer also settles the second.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(bin(materials().list()), c.bin);
        EXPECT_FLOAT_EQ(redOf(project().findMaterial("Gold")), c.goldRed);
    }
}

TEST_F(StyleLibraryTest, UnreadableLibraryChangesNothingEvenWhenReplacing) {
    materialSwatch("Gold", 0.8f, 0, 0);
    // Puts Gold's own swatch file on disk, so the checks below can tell whether a failed replacing
    // load removed it.
    ASSERT_EQ(materials().writeSwatchIndex(nullptr, false), 0);
    const std::string swatch = swatchPath(kMaterialSwatches, "Gold");
    ASSERT_TRUE(std::filesystem::exists(swatch));
    struct Case {
        const char* what;
        const char* text;  // none: no file
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"a block of another class", "begin LumiLightStyle\nend LumiLightStyle\n"},
        {"a scene cut short", "begin SceneX\nname \"MaterialLib\"\nbegin MaterialX\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts().clear();
        const std::string file = path("bad.vlm");
        // Clears what the previous case wrote; for the first case it makes sure that no file
        // exists, and removing a missing file is not an error.
        std::filesystem::remove(file);
        if (c.text != nullptr) put(file, c.text);
        EXPECT_EQ(materials().loadLibrary(file, true), -1);
        ASSERT_FALSE(alerts().empty());
        // The last alert must name the file that failed.
        EXPECT_NE(alerts().back().find(file), std::string::npos) << alerts().back();
        EXPECT_EQ(bin(materials().list()), (Names{"Gold@0,0"}));
        EXPECT_TRUE(std::filesystem::exists(swatch));
        // A scene read in part must not be left behind as the library scene.
        EXPECT_EQ(materials().libraryScene(), nullptr);
    }
    // A whole file replaces the bin and its swatch files.
    freshProject();
    materialSwatch("Silver", 0.9f, 0, 0);
    const std::string silver = path("silver.vlm");
    ASSERT_EQ(materials().writeLibrary(silver), 0);
    // Its swatches read, then a damaged block: still nothing changes.
    freshProject();
    materialSwatch("Gold", 0.8f, 0, 0);
    // The complete Silver library comes first and the unclosed block after it, so the failure
    // shows up once Silver has been read. The load may therefore not touch the bin or the project
    // before the whole file has proved readable.
    put(path("tail.vlm"), get(silver) + "begin LumiLightStyle\n");
    EXPECT_EQ(materials().loadLibrary(path("tail.vlm"), true), -1);
    EXPECT_EQ(bin(materials().list()), (Names{"Gold@0,0"}));
    EXPECT_EQ(project().findMaterial("Silver"), nullptr);
    freshProject();
    materialSwatch("Gold", 0.8f, 0, 0);
    // The same Silver text without the damaged tail: now Gold leaves the bin and its swatch file
    // is deleted.
    ASSERT_EQ(materials().loadLibrary(silver, true), 0);
    EXPECT_EQ(bin(materials().list()), (Names{"Silver@0,0"}));
    EXPECT_FALSE(std::filesystem::exists(swatch));
}

TEST_F(StyleLibraryTest, LightingStyleClashesShareOneQuestion) {
    SceneX lit("Lit");
    new LightX(&lit, "Key");
    for (const char* name : {"Dawn", "Dusk"}) {
        auto* style = new LumiLightingStyle(&project(), &lit);
        // Both styles are built from the same scene, so each is given its own name to look for
        // after loading.
        ASSERT_TRUE(style->rename(name));
        lightingStyles().list().place(style, -2, -2);
    }
    const std::string file = path("styles.vli");
    ASSERT_EQ(lightingStyles().writeLibrary(file), 0);
    EXPECT_EQ(get(file).find("MaterialLib"), std::string::npos);
    int asked = 0;
    answerSwatchQuestions([&](const char*, const char*, const char*, const char*) {
        ++asked;
        return 2;  // Rename new
    });
    // No fresh project here: the file is loaded over the bin it was written from, so both names
    // clash.
    ASSERT_EQ(lightingStyles().loadLibrary(file, false), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(bin(lightingStyles().list()),
              (Names{"Dawn@0,0", "Dusk@1,0", "Dawn.1@2,0", "Dusk.1@3,0"}));
    // Index 2 is "Dawn.1", the first incoming style. Its scene must hold the one light, "Key",
    // showing that a renamed style still brings its lighting along.
    auto* copy = dynamic_cast<LumiLightingStyle*>(lightingStyles().list().at(2));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->lightScene(), nullptr);
    EXPECT_EQ(copy->lightScene()->lightCount(), 1);
}

TEST_F(StyleLibraryTest, IncomingLightsAreRenamedWithoutAQuestion) {
    auto* key = new LightX(&lightBin(), "Key");
    lights().list().place(new LumiLightStyle(&lightBin(), key, 1), -2, -2);
    const std::string file = path("lights.vll");
    ASSERT_EQ(lights().writeLibrary(file), 0);
    int asked = 0;
    answerSwatchQuestions([&](const char*, const char*, const char*, const char*) {
        ++asked;
        // Returned only if a question is put, which would also raise the count checked below.
        return 1;
    });
    ASSERT_EQ(lights().loadLibrary(file, false), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(lightBin().lightCount(), 2);
    Names names = bin(lights().list());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Key@0,0");
    // Checks the prefix "Key." alone, leaving open which suffix makes the name free.
    EXPECT_EQ(names[1].rfind("Key.", 0), 0u) << names[1];
}

}  // namespace style_managers_library_test
