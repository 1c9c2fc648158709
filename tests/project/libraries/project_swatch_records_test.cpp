#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/read_budget.h"
#include "materials/material_x.h"
#include "project/libraries/lumi_material_style.h"
#include "project/project_files.h"
#include "tests/project/libraries/swatch_fixture.h"

namespace project_swatch_records_test {

using ff_test::alerts;

// Swatch record blocks in a project file go to their bin through the record's own Name line;
// what the bin does not take is released (the sanitizer run checks that nothing leaks).
class ProjectSwatchRecordsTest : public ff_test::SwatchFixture {
  protected:
    int readInto(LumiSceneManager& manager, const std::string& text) {
        const std::string file = path("records.vlp");
        put(file, text);
        return loadProject(manager, file.c_str(), false);
    }
    static std::vector<std::string> binNames() {
        std::vector<std::string> names;
        const StyleList& list = styleManagers().materials->list();
        for (int i = 0; i < list.count(); ++i)
            names.emplace_back(list.at(i)->name());
        return names;
    }
    static constexpr char kTwoBrass[] =
        " begin LumiMaterialStyle\n  Name \"Brass\"\n end LumiMaterialStyle\n"
        " begin LumiMaterialStyle\n  Name \"Brass\"\n end LumiMaterialStyle\n"
        " ViewerTool \"PICK\"\n";
};

TEST_F(ProjectSwatchRecordsTest, TheBinKeepsOneRecordPerNameAndTheFileReadsOn) {
    new MaterialX(&project(), "Brass");
    const int result = readInto(*sceneManager(), kTwoBrass);
    EXPECT_TRUE(result == 0 || result == -3) << result;
    EXPECT_EQ(binNames(), (std::vector<std::string>{"Brass"}));
    EXPECT_EQ(sceneManager()->viewerTool, 12);
}

// Records enter the bin in the file's order at the first free cells; a name the bin lists already
// keeps its record and cell; the bin owns exactly the records it lists, each showing the
// project's material (the sanitizer run catches a record owned twice or by nobody).
TEST_F(ProjectSwatchRecordsTest, RecordsEnterTheBinInFileOrderAndTheBinOwnsThem) {
    using Cell = std::pair<int, int>;
    struct Case {
        const char* what;
        std::vector<std::string> inBin;  // listed before, at the cells of `before`
        std::vector<Cell> before;
        std::vector<std::string> file;
        std::vector<std::string> names;
        std::vector<Cell> cells;
    };
    const int columns = styleManagers().materials->list().columnCount();
    ASSERT_GE(columns, 2);
    // More records than one row holds: the bin wraps to the next row.
    Case wrapping{"wrapping", {}, {}, {}, {}, {}};
    for (int i = 0; i <= columns; ++i) {
        wrapping.file.push_back("Metal " + std::to_string(i));
        wrapping.names.push_back(wrapping.file.back());
        wrapping.cells.emplace_back(i / columns, i % columns);
    }
    const Case cases[] = {
        {"new names",
         {},
         {},
         {"Brass", "Gold", "Steel"},
         {"Brass", "Gold", "Steel"},
         {{0, 0}, {0, 1}, {0, 2}}},
        {"a listed name",
         {"Gold"},
         {{0, 1}},
         {"Brass", "Gold", "Steel"},
         {"Gold", "Brass", "Steel"},
         {{0, 1}, {0, 0}, {0, 2}}},
        {"a name twice", {}, {}, {"Brass", "Brass", "Gold"}, {"Brass", "Gold"}, {{0, 0}, {0, 1}}},
        wrapping,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyBins();
        StyleList& bin = styleManagers().materials->list();
        std::string text;
        for (const std::string& name : c.file) {
            if (project().findMaterial(name.c_str()) == nullptr)
                new MaterialX(&project(), name.c_str());
            text += " begin LumiMaterialStyle\n  Name \"" + name + "\"\n end LumiMaterialStyle\n";
        }
        for (size_t i = 0; i < c.inBin.size(); ++i) {
            bin.placeNew(
                new LumiMaterialStyle(&project(), project().findMaterial(c.inBin[i].c_str()), 1),
                c.before[i].first, c.before[i].second);
        }
        const int result = readInto(*sceneManager(), text);
        EXPECT_TRUE(result == 0 || result == -3) << result;
        EXPECT_EQ(binNames(), c.names);
        std::vector<Cell> cells;
        for (int i = 0; i < bin.count(); ++i) {
            const LumiStyle* record = bin.at(i);
            cells.emplace_back(record->row(), record->column());
            EXPECT_TRUE(record->listed()) << record->name();
            EXPECT_EQ(record->member(), project().findMaterial(record->name())) << record->name();
        }
        EXPECT_EQ(cells, c.cells);
    }
}

TEST_F(ProjectSwatchRecordsTest, AnotherManagersRecordsStayOutOfTheBin) {
    LumiSceneManager other;
    other.setScene(new SceneX("Other"));
    other.setLightBinScene(new SceneX(kLightBinSceneName));
    new MaterialX(other.scene(), "Brass");
    const int result = readInto(other, kTwoBrass);
    EXPECT_TRUE(result == 0 || result == -3) << result;
    EXPECT_TRUE(binNames().empty());
    EXPECT_EQ(other.viewerTool, 12);
}

TEST_F(ProjectSwatchRecordsTest, ARecordOfAMissingMaterialFailsTheLoad) {
    const int result =
        readInto(*sceneManager(), std::string(" ViewerMode \"OBJECT\"\n") + kTwoBrass);
    EXPECT_NE(result, 0);
    EXPECT_NE(result, -3);
    EXPECT_TRUE(binNames().empty());
    EXPECT_NE(sceneManager()->viewerTool, 12);
    ASSERT_FALSE(alerts().empty());
    // The block's line fails the manager's begin line, which stops the load.
    EXPECT_NE(alerts().back().find("Error processing scene command <<begin>> for class "
                                   "<<LumiSceneManager>>"),
              std::string::npos)
        << alerts().back();
}

// A project refused past the read budget after its swatch blocks leaves the bins as they were:
// the same records at the same cells, each showing the kept project's material (the sanitizer
// run catches a record left naming a member of the refused file's scenes), and the library
// files untouched. The same file within the budget opens, its records in place of the bin's.
TEST_F(ProjectSwatchRecordsTest, AProjectRefusedPastTheReadBudgetLeavesTheBinsAsTheyWere) {
    setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
    std::filesystem::create_directories(path("program"));
    auto binState = [] {
        std::vector<std::string> state;
        const StyleList& bin = styleManagers().materials->list();
        for (int i = 0; i < bin.count(); ++i) {
            const LumiStyle* record = bin.at(i);
            state.push_back(std::string(record->name()) + " " + std::to_string(record->row()) +
                            "," + std::to_string(record->column()));
        }
        return state;
    };
    auto libraryFiles = [] {
        std::map<std::string, std::string> files;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(folderOf(kMaterialSwatches) + "..")) {
            if (entry.is_regular_file()) files[entry.path().string()] = get(entry.path().string());
        }
        return files;
    };
    std::string rows;
    for (int i = 0; i < 12; ++i)
        rows += " TextVariableFileBatch \"a\tb\"\n";
    // The read's Brass record hands the listed one its name in the read's scene; Steel is new
    // to the bin and asks for a cell of its own.
    const std::string file =
        " Version \"Facetforge (Win 32-Bit) v6.0.0\"\n"
        " begin SceneX\n  begin CameraX\n   name \"dflt_cam\"\n  end CameraX\n"
        "  begin MaterialX\n   name \"Brass\"\n  end MaterialX\n"
        "  begin MaterialX\n   name \"Steel\"\n  end MaterialX\n end SceneX\n"
        " begin LumiMaterialStyle\n  Name \"Brass\"\n end LumiMaterialStyle\n"
        " begin LumiMaterialStyle\n  Name \"Steel\"\n  BinPosition 0 1\n end LumiMaterialStyle\n" +
        rows;
    put(path("big.vlp"), file);
    struct Case {
        const char* what;
        int records;  // the read budget's records
        bool refused;
    };
    const Case cases[] = {{"past the budget", 8, true}, {"within the budget", 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyBins();
        StyleList& bin = styleManagers().materials->list();
        for (const char* name : {"Brass", "Gold"}) {
            SceneMember* material = project().findMaterial(name);
            if (material == nullptr) material = new MaterialX(&project(), name);
            bin.placeNew(new LumiMaterialStyle(&project(), material, 1), -2, -2);
        }
        SceneX* before = &project();
        const std::vector<std::string> state = binState();
        ASSERT_EQ(state, (std::vector<std::string>{"Brass 0,0", "Gold 0,1"}));
        const std::map<std::string, std::string> library = libraryFiles();
        ReadLimits limits;
        limits.records = c.records;
        setDefaultReadLimits(limits);
        bool opened = false;
        const int status = newProject(*manager_, path("big.vlp").c_str(), true, false, &opened);
        setDefaultReadLimits(ReadLimits{});
        if (!c.refused) {
            // As over no open project: the file's records reach the library and the bin, the
            // closed project's go.
            EXPECT_TRUE(opened);
            EXPECT_EQ(binNames(), (std::vector<std::string>{"Brass", "Steel"}));
            for (const char* name : {"Brass", "Steel"})
                EXPECT_TRUE(std::filesystem::exists(swatchPath(kMaterialSwatches, name))) << name;
            EXPECT_FALSE(std::filesystem::exists(swatchPath(kMaterialSwatches, "Gold")));
            continue;
        }
        EXPECT_EQ(status, kProjectKept);
        ASSERT_EQ(&project(), before);
        EXPECT_EQ(binState(), state);
        for (int i = 0; i < bin.count(); ++i) {
            EXPECT_EQ(bin.at(i)->member(), project().findMaterial(bin.at(i)->name()))
                << bin.at(i)->name();
            EXPECT_EQ(bin.at(i)->ownerScene(), before) << bin.at(i)->name();
        }
        EXPECT_TRUE(libraryFiles() == library) << "a refused read wrote the library";
    }
}

}  // namespace project_swatch_records_test
