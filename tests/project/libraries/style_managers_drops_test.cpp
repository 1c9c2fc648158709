// Dropping swatches: lighting styles applied or copied onto empty cells, object styles applied
// to the selection and reordered in their one-column bin, light swatches made from and applied
// to the Light Editor's light, and material swatches between the bin, the docks and the editor.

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
#include "tests/project/libraries/applied_recorder.h"
#include "tests/project/libraries/swatch_fixture.h"

namespace style_managers_drops_test {

using Names = std::vector<std::string>;
using Control = SwatchControlState;
using ff_test::AppliedRecorder;

class SwatchDropTest : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        kept_ = selectionStyleApplier();
        setSelectionStyleApplier(&applied_);
    }
    void TearDown() override {
        setSelectionStyleApplier(kept_);
        styleManagers().materials->editorRecord = nullptr;
        for (LumiStyle*& docked : styleManagers().materials->dockRecords)
            docked = nullptr;
        styleManagers().lights->editorRecord = nullptr;
        SwatchFixture::TearDown();
    }
    static Names bin(const StyleList& list) {
        Names out;
        for (int i = 0; i < list.count(); ++i)
            out.push_back(std::string(list.at(i)->name()) + "@" +
                          std::to_string(list.at(i)->row()) + "," +
                          std::to_string(list.at(i)->column()));
        return out;
    }
    static Control cell(int kind, LumiStyle* record, int row, int column) {
        Control c;
        c.kind = kind;
        c.record = record;
        c.row = row;
        c.column = column;
        return c;
    }
    LumiStyle* materialSwatch(const char* name, int row, int column) {
        auto* material = new MaterialX(&project(), name);
        auto* record = new LumiMaterialStyle(&project(), material, 1);
        record->setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
        return styleManagers().materials->list().place(record, row, column);
    }

    AppliedRecorder applied_;
    SelectionStyleApplier* kept_ = nullptr;
};

TEST_F(SwatchDropTest, LightingStylesAppliedOrCopiedOntoEmptyCells) {
    LumiLightingStyleManager& m = *styleManagers().lightingStyles;
    SceneX lit("Lit");
    for (const char* name : {"A", "B", "C"}) {
        auto* light = new LightX(&lit, name);
        light->setIntensity(0.25);
    }
    auto* style = new LumiLightingStyle(&project(), &lit);
    m.list().place(style, 0, 0);
    new LightX(&project(), "Key");
    new LightX(&project(), "Fill");
    const Control source = cell(Control::kLightingStyle, style, 0, 0);

    EXPECT_FALSE(m.dropSwatch(source, &source));  // onto itself
    Control other = cell(Control::kMaterial, nullptr, 1, 0);
    EXPECT_FALSE(m.dropSwatch(source, &other));  // another kind

    EXPECT_TRUE(m.dropSwatch(source, nullptr));
    EXPECT_EQ(project().lightCount(), 2);  // applied by index, nothing added
    EXPECT_DOUBLE_EQ(project().findLight("Key")->intensity(), 0.25);
    EXPECT_DOUBLE_EQ(project().findLight("Fill")->intensity(), 0.25);

    Control copy = source;
    copy.copy = true;
    Control empty = cell(Control::kLightingStyle, nullptr, 2, 0);
    EXPECT_TRUE(m.dropSwatch(copy, &empty));
    ASSERT_EQ(m.list().count(), 2);
    EXPECT_EQ(m.list().at(0), style);
    EXPECT_EQ(m.list().at(1)->row(), 1);  // compacted below the original
    EXPECT_TRUE(
        std::filesystem::exists(swatchPath(kLightingStyleSwatches, m.list().at(1)->name())));
}

TEST_F(SwatchDropTest, ObjectStylesGoToTheSelectionOrMoveInTheirColumn) {
    LumiObjectStyleManager& m = *styleManagers().objectStyles;
    std::vector<LumiStyle*> records;
    for (const char* name : {"s0", "s1", "s2", "s3"}) {
        auto* style = new ObjectXStyle(&project(), name, ObjectXStyle::kAllParts);
        records.push_back(m.list().place(new LumiObjectStyle(&project(), style, true, 1), -2, -2));
    }
    const Control source = cell(Control::kObjectStyle, records[3], 3, 0);
    EXPECT_TRUE(m.dropSwatch(source, nullptr, true));
    EXPECT_EQ(applied_.calls, (Names{"style:s3:shared"}));
    const Control target = cell(Control::kObjectStyle, records[1], 1, 0);
    EXPECT_TRUE(m.dropSwatch(source, &target, false));
    EXPECT_EQ(bin(m.list()), (Names{"s0@0,0", "s3@1,0", "s1@2,0", "s2@3,0"}));
    EXPECT_EQ(m.list().at(2)->selection(), LumiStyle::kPrimary);  // the target's record
    EXPECT_EQ(get(folderOf(kObjectStyleSwatches) + kObjectStyleSwatches.indexName),
              "s0\ns3\ns1\ns2\n");
}

TEST_F(SwatchDropTest, LightSwatchesFromAndOntoTheEditor) {
    LumiLightManager& m = *styleManagers().lights;
    auto* bright = new LightX(&lightBin(), "Bright");
    bright->setIntensity(3.0);
    LumiStyle* swatch = m.addLightSwatch(bright, 0, 0);
    ASSERT_NE(swatch, nullptr);
    auto* edited = new LightX(&project(), "Edited");
    edited->setVisible(false);
    LumiLightStyle editor(&project(), edited, 1);
    m.editorRecord = &editor;
    Control editorSwatch;
    editorSwatch.kind = Control::kLight;
    editorSwatch.editor = true;
    editorSwatch.editorRecord = &editor;

    // A bin swatch dropped onto the editor: the edited light takes its settings, stays hidden.
    EXPECT_TRUE(m.dropSwatch(cell(Control::kLight, swatch, 0, 0), &editorSwatch));
    EXPECT_DOUBLE_EQ(edited->intensity(), 3.0);
    EXPECT_FALSE(edited->isVisibleInherited());
    EXPECT_EQ(m.list().selectedCount(), 0);

    // The editor's light dropped onto an empty cell: a new swatch of a copy in the light bin.
    const Control empty = cell(Control::kLight, nullptr, 0, 1);
    EXPECT_TRUE(m.dropSwatch(editorSwatch, &empty));
    ASSERT_EQ(m.list().count(), 2);
    LumiStyle* made = m.list().at(1);
    EXPECT_EQ(made->member()->scene(), &lightBin());
    EXPECT_EQ(made->row(), 0);
    EXPECT_EQ(made->column(), 1);
    EXPECT_TRUE(std::filesystem::exists(swatchPath(kLightSwatches, made->name())));

    // With the copy flag a bin swatch is duplicated onto the cell.
    Control copying = cell(Control::kLight, swatch, 0, 0);
    copying.copy = true;
    const Control next = cell(Control::kLight, nullptr, 0, 2);
    EXPECT_TRUE(m.dropSwatch(copying, &next));
    EXPECT_EQ(m.list().count(), 3);
    EXPECT_EQ(lightBin().lightCount(), 3);
}

TEST_F(SwatchDropTest, MaterialsBetweenTheBinTheDocksAndTheEditor) {
    LumiMaterialManager& m = *styleManagers().materials;
    LumiStyle* gold = materialSwatch("Gold", 0, 0);
    Control bin0 = cell(Control::kMaterial, gold, 0, 0);
    Control dock0;
    dock0.kind = Control::kMaterial;
    dock0.commandId = Control::kFirstDock;
    Control dock1 = dock0;
    dock1.commandId = Control::kFirstDock + 1;

    // From the bin to a dock without the copy flag: the dock works on a material of its own.
    EXPECT_TRUE(m.dropSwatch(bin0, &dock0));
    LumiStyle* docked = m.dockRecords[0];
    ASSERT_NE(docked, nullptr);
    EXPECT_NE(docked, gold);
    EXPECT_STRNE(docked->name(), "Gold");
    EXPECT_NE(docked->member(), gold->member());
    EXPECT_FALSE(docked->inBin());

    // Dock to dock moves the record; with the copy flag the source keeps it.
    dock0.record = docked;
    EXPECT_TRUE(m.dropSwatch(dock0, &dock1));
    EXPECT_EQ(m.dockRecords[1], docked);
    EXPECT_EQ(m.dockRecords[0], nullptr);

    // The editor's record onto an empty cell when its material is already in the bin.
    m.editorRecord = gold;
    Control editor;
    editor.kind = Control::kMaterial;
    editor.editor = true;
    editor.editorRecord = gold;
    for (int answer : {2, 1}) {
        SCOPED_TRACE(answer);
        int asked = 0;
        answerSwatchQuestions([&](const char* text, const char*, const char*, const char*) {
            ++asked;
            EXPECT_NE(std::string(text).find("(Gold) is already in the bin"), std::string::npos);
            return answer;
        });
        const Control empty = cell(Control::kMaterial, nullptr, 0, 3);
        EXPECT_TRUE(m.dropSwatch(editor, &empty));
        EXPECT_EQ(asked, 1);
        if (answer == 2) {  // No: the record itself moves to the cell
            EXPECT_EQ(m.editorRecord, gold);
            EXPECT_EQ(bin(m.list())[0], "Gold@0,0");  // compacted back to the front
        } else {  // Yes: a copy enters the bin and the editor works on it
            EXPECT_NE(m.editorRecord, gold);
            EXPECT_TRUE(m.editorRecord->inBin());
            EXPECT_TRUE(
                std::filesystem::exists(swatchPath(kMaterialSwatches, m.editorRecord->name())));
        }
    }

    // A swatch dragged out onto nothing opens in the editor; with the copy flag the editor's
    // material takes its settings instead.
    LumiStyle* chrome = materialSwatch("Chrome", 0, 1);
    EXPECT_TRUE(m.dropSwatch(cell(Control::kMaterial, chrome, 0, 1), nullptr));
    EXPECT_EQ(m.editorRecord, chrome);
}

TEST_F(SwatchDropTest, AddingAndDuplicatingSwatches) {
    LumiMaterialManager& m = *styleManagers().materials;
    auto* material = new MaterialX(&project(), "Fresh");
    LumiStyle* added = m.addEditorSwatch(material);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->row(), -1);
    EXPECT_EQ(m.addMaterialSwatch(material), added);  // the listed one
    LumiStyle* copy = m.duplicateSwatch(added, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->inBin());
    EXPECT_STRNE(copy->name(), "Fresh");
    EXPECT_NE(project().findMaterial(copy->name()), nullptr);
    EXPECT_EQ(m.copyIfAlreadyInBin(added), added);  // "Fresh" itself is not in the bin
    EXPECT_EQ(m.list().count(), 2);
}

}  // namespace style_managers_drops_test
