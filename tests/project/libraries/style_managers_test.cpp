// The style managers over their bins and library folders: reordering by a drag, the index and
// swatch files written for the records in the bin, removing swatches with and without their
// files (materials the editor or a dock shows stay, outside the bin), and the repair question
// for swatches that miss their maps.

#include "project/libraries/style_managers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "materials/material_x.h"
#include "objects/object_p.h"
#include "project/libraries/swatch_map_repair.h"
#include "project/lumi_scene_manager.h"
#include "scene/light_x.h"
#include "scene/scene_x.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace style_managers_test {

using Cell = std::pair<int, int>;
using Names = std::vector<std::string>;

using ff_test::alerts;
using ff_test::recordAlert;

// A record whose swatch file holds one line naming it.
class NamedRecord : public LumiStyle {
  public:
    using LumiStyle::LumiStyle;
    // The tests compare this line byte for byte with the swatch file's content. The result of
    // printLine is handed back as the record's own status.
    int writeCommands(CommandIO* io) override { return io->printLine("Swatch \"%s\"\n", name()); }
};

// A record that cannot write itself (a material record whose material went).
class BrokenRecord : public LumiStyle {
  public:
    using LumiStyle::LumiStyle;
    // Fails before anything reaches io, so a test can tell a record's own failure from a file that
    // cannot be opened.
    int writeCommands(CommandIO*) override { return -1; }
};

// Gives each test a scene and builders for records, plus readers that turn a manager's list into
// plain values. A test places records at chosen cells, calls the manager, then compares order(),
// cells() and index() with literals. Row and column -1 stand for a record that is in the list but
// outside the bin.
class StyleManagersTest : public ff_test::SwatchHomeTest {
  protected:
    // The scene is built only once the base fixture has its folders ready; a fatal failure there
    // leaves SetUp at once.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchHomeTest::SetUp());
        scene_ = std::make_unique<SceneX>("Swatches");
    }
    // A record showing a new member of that name (none for a name starting with "-").
    LumiStyle* record(const std::string& name) {
        auto* r = new NamedRecord(scene_.get());
        // The dash stays part of the name. Such a handle comes from table_ and belongs to no
        // object, which gives the index test a record it has to leave out.
        if (name[0] == '-') {
            r->setNameHandle(NameHandle(&table_, name.c_str()), nullptr);
        } else {
            // The record takes the object's own handle rather than one from table_, and that ties
            // the two together: later checks reach the object through member().
            auto* shown = new ObjectP(scene_.get(), name.c_str());
            r->setNameHandle(shown->nameHandle(), nullptr);
        }
        return r;
    }
    // Places a record per name at the cells given, in list order.
    static void fill(LumiStyleManager& m, const std::vector<std::pair<LumiStyle*, Cell>>& cells) {
        // List order follows the argument order and need not agree with the cells, so a test can
        // put a record first in the list and second in the bin.
        for (const auto& [r, c] : cells)
            m.list().place(r, c.first, c.second);
    }
    // Reads the list sequence only; a record outside the bin is included too.
    static Names order(const LumiStyleManager& m) {
        Names out;
        for (int i = 0; i < m.list().count(); ++i)
            out.emplace_back(m.list().at(i)->name());
        return out;
    }
    // Entry i belongs to the same record as entry i of order(), so comparing both shows which
    // record sits in which cell.
    static std::vector<Cell> cells(const LumiStyleManager& m) {
        std::vector<Cell> out;
        for (int i = 0; i < m.list().count(); ++i)
            out.emplace_back(m.list().at(i)->row(), m.list().at(i)->column());
        return out;
    }
    // Callers append a file name directly to the result, so it has to end with a separator.
    static std::string folderOf(const SwatchKind& kind) {
        return libraryFilePath(kSwatchesFolder, kind.subFolder, "");
    }
    static std::string index(const SwatchKind& kind) {
        return get(folderOf(kind) + kind.indexName);
    }
    // True for a folder as well as for a file, which the test with a folder in the swatch file's
    // place relies on.
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    // Declared before scene_ and therefore destroyed after it, so handles made from this table do
    // not outlive it while the scene is torn down.
    NameTable table_{64};
    std::unique_ptr<SceneX> scene_;
};

// The dragged record is taken out first and then inserted before the target, wherever the target
// has moved to. Dragging index 0 onto index 2 gives s1, s0, s2, s3: s0 lands at index 1, not 2.
// The cells are then dealt out again row by row.
TEST_F(StyleManagersTest, DraggingWithinABinInsertsBeforeTheTarget) {
    struct Case {
        const char* what;
        int columns;
        int count;
        // Positions in the list before the drag, counted from 0.
        int dragged, target;
        Names order;
        std::vector<Cell> cells;
    };
    const Case cases[] = {
        {"last of a 5-column bin onto the first",
         5,
         7,
         6,
         0,
         {"s6", "s0", "s1", "s2", "s3", "s4", "s5"},
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}}},
        {"row 3 onto row 1 of a one-column bin",
         1,
         5,
         3,
         1,
         {"s0", "s3", "s1", "s2", "s4"},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"the first onto a later one",
         5,
         4,
         0,
         2,
         {"s1", "s0", "s2", "s3"},
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LumiObjectStyleManager one;  // only the column count differs between the kinds here
        LumiMaterialManager five;
        // The cast gives both arms of the conditional a common type, as two sibling classes have
        // none by themselves. Both managers are new for each case, so every case starts with an
        // empty list.
        LumiStyleManager& m = c.columns == 1 ? static_cast<LumiStyleManager&>(one) : five;
        std::vector<LumiStyle*> records;
        for (int i = 0; i < c.count; ++i) {
            records.push_back(record("s" + std::to_string(i)));
            // Fills row by row: with 5 columns record 6 goes to row 6 / 5 = 1, column 6 % 5 = 1.
            // With one column the row is simply i.
            m.list().place(records.back(), i / c.columns, i % c.columns);
        }
        EXPECT_TRUE(m.reorderSwatch(records[static_cast<size_t>(c.dragged)],
                                    records[static_cast<size_t>(c.target)]));
        EXPECT_EQ(order(m), c.order);
        // Read in list order, so this fails if the list was reordered but the records kept their
        // old cells.
        EXPECT_EQ(cells(m), c.cells);
    }
}

// A refused drop returns false and must leave every cell alone. The dragged record may come from
// outside the bin, but the target has to be inside it.
TEST_F(StyleManagersTest, DropsThatAreNoReorder) {
    LumiMaterialManager m;
    LumiStyle* a = record("a");
    LumiStyle* b = record("b");
    LumiStyle* editor = record("editor");
    fill(m, {{a, {0, 0}}, {b, {0, 1}}, {editor, {-1, -1}}});
    EXPECT_FALSE(m.reorderSwatch(a, a));
    EXPECT_FALSE(m.reorderSwatch(a, editor));  // a target outside the bin
    EXPECT_EQ(cells(m), (std::vector<Cell>{{0, 0}, {0, 1}, {-1, -1}}));
    // A material from outside the bin enters it where the target stood.
    EXPECT_TRUE(m.reorderSwatch(editor, a));
    EXPECT_EQ(order(m), (Names{"editor", "a", "b"}));
    // The newcomer takes cell 0, 0 and the two others each move one column on.
    EXPECT_EQ(cells(m), (std::vector<Cell>{{0, 0}, {0, 1}, {0, 2}}));
}

// Only records that are in the bin and have a member are listed. The first argument of
// writeSwatchIndex narrows the swatch files to one record, with null meaning all of them; true as
// the second writes the index alone.
TEST_F(StyleManagersTest, TheIndexListsTheBinsRecordsWithMembers) {
    LumiMaterialManager m;
    LumiStyle* gold = record("Gold");
    LumiStyle* chrome = record("Chrome");
    fill(m, {{gold, {0, 1}},
             {record("Outside"), {-1, -1}},
             {record("-NoMember"), {0, 2}},
             {chrome, {0, 0}}});
    const std::string folder = folderOf(kMaterialSwatches);

    ASSERT_EQ(m.writeSwatchIndex(nullptr, true), 0);
    EXPECT_EQ(index(kMaterialSwatches), "Gold\nChrome\n");  // list order, not cell order
    EXPECT_FALSE(exists(folder + "Gold.vlm"));

    // Naming one record writes that file only, so Gold still has none afterwards.
    ASSERT_EQ(m.writeSwatchIndex(chrome, false), 0);
    EXPECT_EQ(get(folder + "Chrome.vlm"), "Swatch \"Chrome\"\n");
    EXPECT_FALSE(exists(folder + "Gold.vlm"));

    ASSERT_EQ(m.writeSwatchIndex(nullptr, false), 0);
    EXPECT_EQ(get(folder + "Gold.vlm"), "Swatch \"Gold\"\n");
    EXPECT_FALSE(exists(folder + "Outside.vlm"));
    EXPECT_TRUE(alerts().empty());

    // Takes both out of the bin while they stay in the list, leaving no record that qualifies for
    // the index.
    for (LumiStyle* r : {gold, chrome})
        r->setBinPosition(-1, -1);
    ASSERT_EQ(m.writeSwatchIndex(nullptr, false), 0);
    // An empty bin still gets an index file. Checking that it exists first shows that the empty
    // text below was read from a real file.
    EXPECT_TRUE(exists(folder + kMaterialSwatches.indexName));
    EXPECT_EQ(index(kMaterialSwatches), "");
}

TEST_F(StyleManagersTest, ASwatchFileThatCannotBeWrittenIsReported) {
    LumiMaterialManager m;
    LumiStyle* gold = record("Gold");
    fill(m, {{gold, {0, 0}}});
    // A folder standing where the swatch file goes.
    std::filesystem::create_directories(folderOf(kMaterialSwatches) + "Gold.vlm/inside");
    // The folder is not empty, so it can be neither overwritten by a file nor removed by a plain
    // delete. The call has to fail, tell the user once and leave the folder standing.
    EXPECT_EQ(m.writeSwatchIndex(nullptr, false), -1);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_NE(alerts()[0].find("Gold.vlm"), std::string::npos) << alerts()[0];
    EXPECT_TRUE(exists(folderOf(kMaterialSwatches) + "Gold.vlm/inside"));
    // The index is written even though the swatch file failed, and it still names Gold.
    EXPECT_EQ(index(kMaterialSwatches), "Gold\n");

    // A record that fails to write leaves its old file as it was.
    auto* broken = new BrokenRecord(scene_.get());
    // A real member makes this record eligible for writing, so the failure can only come from its
    // writeCommands.
    broken->setNameHandle((new ObjectP(scene_.get(), "Broken"))->nameHandle(), nullptr);
    m.list().place(broken, 0, 1);
    put(folderOf(kMaterialSwatches) + "Broken.vlm", "old\n");
    // Cleared so that the count below covers the next call alone. Passing the broken record also
    // keeps Gold, whose path is still blocked, from raising a second alert.
    alerts().clear();
    EXPECT_EQ(m.writeSwatchIndex(broken, false), -1);
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_EQ(get(folderOf(kMaterialSwatches) + "Broken.vlm"), "old\n");
}

// The first argument of removeSwatches limits the removal to selected records, the second also
// deletes their files and rewrites the index. Each step builds on the list the one before left
// behind.
TEST_F(StyleManagersTest, RemovingSwatches) {
    LumiObjectStyleManager m;
    LumiStyle* a = record("A");
    LumiStyle* b = record("B");
    LumiStyle* c = record("C");
    // Row 1 is left empty on purpose, so that closing up is visible: rows 0, 2, 3 become 0, 1, 2.
    fill(m, {{a, {0, 0}}, {b, {2, 0}}, {c, {3, 0}}});
    ASSERT_EQ(m.writeSwatchIndex(nullptr, false), 0);
    const std::string folder = folderOf(kObjectStyleSwatches);

    // Nothing selected: nothing goes, but the bin closes up and the index is written again.
    std::filesystem::remove(folder + kObjectStyleSwatches.indexName);
    // The index was deleted just above, so finding it again proves that this call wrote it.
    ASSERT_EQ(m.removeSwatches(true, true), 0);
    EXPECT_EQ(order(m), (Names{"A", "B", "C"}));
    EXPECT_EQ(cells(m), (std::vector<Cell>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(index(kObjectStyleSwatches), "A\nB\nC\n");

    m.list().select(b, false);
    ASSERT_EQ(m.removeSwatches(true, true), 0);
    EXPECT_EQ(order(m), (Names{"A", "C"}));
    EXPECT_EQ(m.list().selectedCount(), 0);
    EXPECT_FALSE(exists(folder + "B.vls"));
    EXPECT_TRUE(exists(folder + "C.vls"));
    EXPECT_EQ(index(kObjectStyleSwatches), "A\nC\n");

    // Without deleteFiles the files and the index stay.
    ASSERT_EQ(m.removeSwatches(false, false), 0);
    EXPECT_EQ(m.list().count(), 0);
    EXPECT_EQ(m.list().rowCount(), 0);
    EXPECT_TRUE(exists(folder + "A.vls"));
    EXPECT_EQ(index(kObjectStyleSwatches), "A\nC\n");
}

// Removing everything takes Plain off the list, while the edited and docked records stay listed at
// -1, -1. Their files go all the same, and the index ends up empty because nothing is left in the
// bin.
TEST_F(StyleManagersTest, MaterialsTheEditorOrADockShowsSurviveRemoval) {
    LumiMaterialManager m;
    LumiStyle* edited = record("Edited");
    LumiStyle* docked = record("Docked");
    LumiStyle* plain = record("Plain");
    fill(m, {{edited, {0, 0}}, {docked, {0, 1}}, {plain, {0, 2}}});
    m.editorRecord = edited;
    m.dockRecords[3] = docked;
    ASSERT_EQ(m.writeSwatchIndex(nullptr, false), 0);
    // Selects a record that will survive, so the count of 0 below shows that survivors lose their
    // selection too.
    m.list().select(docked, false);

    ASSERT_EQ(m.removeSwatches(false, true), 0);
    EXPECT_EQ(order(m), (Names{"Edited", "Docked"}));
    EXPECT_EQ(cells(m), (std::vector<Cell>{{-1, -1}, {-1, -1}}));
    EXPECT_EQ(m.list().selectedCount(), 0);
    EXPECT_NE(edited->member()->alwaysMark(), 0);
    // With no editor panel built, the docked one is kept for the scene as well.
    EXPECT_NE(docked->member()->alwaysMark(), 0);
    for (const char* file : {"Edited.vlm", "Docked.vlm", "Plain.vlm"})
        EXPECT_FALSE(exists(folderOf(kMaterialSwatches) + file)) << file;
    EXPECT_EQ(index(kMaterialSwatches), "");
}

// Removing light swatches deletes their lights from the light-bin scene; clearing keeps them.
TEST_F(StyleManagersTest, LightSwatchesTakeTheirLightsAlong) {
    LumiSceneManager manager;
    manager.setScene(new SceneX("Untitled"));
    manager.setLightBinScene(new SceneX(kLightBinSceneName));
    // The scene manager is shared program state. The previous one is put back at the end, before
    // the local manager it was swapped for is destroyed.
    LumiSceneManager* before = sceneManager();
    setSceneManager(&manager);
    SceneX& bin = *manager.lightBinScene();
    LumiLightManager m;
    for (const char* name : {"Key", "Fill", "Rim"}) {
        // Built by hand because record() would attach an object from scene_, while these members
        // must be lights of the light-bin scene.
        auto* r = new NamedRecord(&bin);
        r->setNameHandle((new LightX(&bin, name))->nameHandle(), nullptr);
        // Asks for the next free cell with -2, unlike -1, which keeps a record out of the bin.
        m.list().place(r, -2, -2);
    }
    ASSERT_EQ(m.writeSwatchIndex(nullptr, false), 0);
    m.list().select(m.list().at(1), false);
    ASSERT_EQ(m.removeSwatches(true, true), 0);
    EXPECT_EQ(order(m), (Names{"Key", "Rim"}));
    EXPECT_EQ(bin.findLight("Fill"), nullptr);
    EXPECT_FALSE(exists(folderOf(kLightSwatches) + "Fill.vll"));
    EXPECT_EQ(index(kLightSwatches), "Key\nRim\n");
    // Empties the list as removal does, but Key must still be found in the light-bin scene
    // afterwards.
    m.clearSwatches();
    EXPECT_EQ(m.list().count(), 0);
    EXPECT_NE(bin.findLight("Key"), nullptr);
    setSceneManager(before);
}

// Materials the docks, the editor and the scene's objects use are not unused; the editor's
// material is offered a place in the bin only when nothing in the scene uses it.
TEST_F(StyleManagersTest, UnusedMaterialsAndTheEditorsMaterial) {
    LumiSceneManager manager;
    manager.setScene(new SceneX("Untitled"));
    LumiSceneManager* before = sceneManager();
    setSceneManager(&manager);
    SceneX& scene = *manager.scene();
    LumiMaterialManager m;
    std::vector<LumiStyle*> records;
    for (const char* name : {"Used", "Unused", "Docked", "Edited", "Loose"}) {
        auto* material = new MaterialX(&scene, name);
        records.push_back(new NamedRecord(&scene));
        records.back()->setNameHandle(material->nameHandle(), nullptr);
        // Loose alone starts outside the bin; the four others take columns 0 to 3 of the first
        // row.
        m.list().place(records.back(), std::string(name) == "Loose" ? -1 : -2,
                       std::string(name) == "Loose" ? -1 : -2);
    }
    (new ObjectP(&scene, "Ball"))->setMaterialByName(0, "Used", true);
    m.dockRecords[0] = records[2];
    m.editorRecord = records[3];
    EXPECT_EQ(m.findStyleForMaterial(scene.findMaterial("Docked")), records[2]);
    EXPECT_EQ(m.findStyleForMaterial(nullptr), nullptr);

    m.selectUnusedSwatches();
    std::vector<std::string> selected;
    for (LumiStyle* r : records)
        if (r->isSelected()) selected.emplace_back(r->name());
    // Loose is picked although it is outside the bin: selection depends on use, not on having a
    // cell.
    EXPECT_EQ(selected, (Names{"Unused", "Loose"}));
    EXPECT_NE(records[1]->member()->alwaysMark(), 0);  // the bin still holds it

    struct Case {
        LumiStyle* record;
        int answer;
        bool asked, kept;
    };
    // The order matters. Answering No leaves Loose outside the bin, so it can be offered again;
    // answering Yes places it there, and from then on it would no longer be offered.
    const Case cases[] = {
        {records[0], 1, false, false},  // in the bin
        {records[4], 2, true, false},
        {records[4], 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record->name());
        std::string asked;
        // Replaces the dialog with a function that notes the text and returns the case's answer.
        // If asked stays empty, no question was put.
        answerSwatchQuestions(
            [&](const char* text, const char* a, const char* b, const char* third) {
                asked = text;
                EXPECT_EQ(std::string(a) + "/" + b, "Yes/No");
                EXPECT_EQ(third, nullptr);
                return c.answer;
            });
        EXPECT_EQ(m.offerToKeepEditorMaterial(c.record), c.kept);
        EXPECT_EQ(!asked.empty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(asked,
                      "\rDo you want to save the material (Loose) in the editor? If not it will "
                      "be permanently removed.");
        }
    }
    EXPECT_EQ(records[4]->row(), 0);  // the first free cell, after the four others
    EXPECT_EQ(records[4]->column(), 4);
    // Answering Yes also writes the swatch file and the index, not just the cell.
    EXPECT_EQ(get(folderOf(kMaterialSwatches) + "Loose.vlm"), "Swatch \"Loose\"\n");
    EXPECT_EQ(index(kMaterialSwatches), "Used\nUnused\nDocked\nEdited\nLoose\n");
    // A material the scene uses is not offered.
    records[0]->setBinPosition(-1, -1);
    EXPECT_FALSE(m.offerToKeepEditorMaterial(records[0]));
    setSceneManager(before);
}

// A lighting style's lights go onto the scene's lights by index, under the scene's names; a style
// with fewer lights than the scene changes nothing.
TEST_F(StyleManagersTest, ApplyingALightingStyleMatchesLightsByIndex) {
    struct Case {
        std::vector<std::string> style;  // light names; intensities 10, 20, 30 ...
        std::vector<std::string> scene;  // intensities 1
        bool applies;
        std::vector<double> intensities;  // of the scene's lights afterwards
    };
    // In the second case the style's first light, B at 10, goes to the scene's first light, A;
    // matching by name would give 20, 10. Spare style lights are ignored, and a scene without
    // lights counts as a success.
    const Case cases[] = {
        {{"Key", "Fill", "Rim"}, {"A", "B"}, true, {10, 20}},
        {{"B", "A"}, {"A", "B"}, true, {10, 20}},  // a style light bears the other's name
        {{"Key"}, {"A", "B"}, false, {1, 1}},
        {{"Key"}, {}, true, {}},
    };
    for (const Case& c : cases) {
        // Packs both counts into one label: 32 means three style lights against two scene lights.
        SCOPED_TRACE(c.style.size() * 10 + c.scene.size());
        SceneX style("Lighting Style");
        SceneX scene("Untitled");
        for (size_t i = 0; i < c.style.size(); ++i)
            (new LightX(&style, c.style[i].c_str()))
                ->setIntensity(10.0 * static_cast<double>(i + 1));
        for (const std::string& name : c.scene)
            (new LightX(&scene, name.c_str()))->setIntensity(1);
        EXPECT_EQ(LumiLightingStyleManager::applyLightingStyle(style, scene), c.applies);
        ASSERT_EQ(scene.lightCount(), static_cast<int>(c.scene.size()));
        for (int i = 0; i < scene.lightCount(); ++i) {
            // The scene's lights keep their own names even though their settings come from the
            // style.
            EXPECT_EQ(scene.light(i)->name(), c.scene[static_cast<size_t>(i)]);
            EXPECT_EQ(scene.light(i)->intensity(), c.intensities[static_cast<size_t>(i)]);
        }
    }
}

// The question is the same for both kinds apart from the word naming the swatch, and both indexes
// are rewritten whichever kind was asked about.
TEST_F(StyleManagersTest, RepairingMissingMapsAsksAndRewritesBothLibraries) {
    LumiSceneManager manager;
    manager.setScene(new SceneX("Untitled"));
    const StyleManagers& managers = styleManagers();
    ASSERT_NE(managers.materials, nullptr);
    ASSERT_NE(managers.objectStyles, nullptr);
    for (const char* kind : {"Material", "Object Style"}) {
        SCOPED_TRACE(kind);
        std::string asked;
        std::vector<std::string> buttons;
        answerSwatchQuestions([&](const char* text, const char* a, const char* b, const char* c) {
            asked = text;
            buttons = {a, b, c};
            return static_cast<int>(kRepairLater);
        });
        // Both index files are removed on each pass, so their return is the work of this pass's
        // call, even when the answer is to deal with it later.
        for (const SwatchKind* k : {&kMaterialSwatches, &kObjectStyleSwatches})
            std::filesystem::remove(folderOf(*k) + k->indexName);
        EXPECT_EQ(repairMissingMaps(manager, 0, kind), kRepairLater);
        EXPECT_EQ(asked, std::string("\rThis ") + kind +
                             " is missing one or more texture maps.\r\rDo you want to Repair the "
                             "problem, Delete the swatch, or deal with it later?");
        EXPECT_EQ(buttons, (Names{"Repair", "Delete", "Cancel"}));
        for (const SwatchKind* k : {&kMaterialSwatches, &kObjectStyleSwatches})
            EXPECT_TRUE(exists(folderOf(*k) + k->indexName)) << k->indexName;
    }
    // Answers with the first button, Repair, which must come back as kRepairMaps.
    answerSwatchQuestions([](const char*, const char*, const char*, const char*) { return 1; });
    EXPECT_EQ(repairMissingMaps(manager, 0, "Material"), kRepairMaps);
}

}  // namespace style_managers_test
