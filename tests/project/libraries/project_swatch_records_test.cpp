#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace project_swatch_records_test
