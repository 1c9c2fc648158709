/*
 * Collecting gathers a saved project and the files it names into one folder, and these tests check
 * the copies, the rewritten project and the alerts. Each test writes small files under a temporary
 * home, builds scene members through the manager, saves the project, collects it and reads the
 * results back as plain text. The alert record and the project preferences lie outside the
 * fixture, so set-up and tear-down reset them around each test. The save comes before the
 * collection, which is given the path of the saved project.
 */
#include "project/collect_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "materials/images/image_file.h"
#include "materials/images/image_map.h"
#include "materials/material_channel.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_image.h"
#include "objects/object_p.h"
#include "project/lumi_scene_manager.h"
#include "project/project_files.h"
#include "project/project_prefs.h"
#include "scene/member_class_registry.h"
#include "scene/scene_x.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace collect_files_test {

using ff_test::alerts;
using ff_test::recordAlert;

class CollectFilesTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        // A fatal failure in the base set-up only returns from that function, so the wrapper is
        // needed to end this one as well.
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
        started_program::start();
        // The record is not a member of the fixture, so alerts left by an earlier test could
        // otherwise satisfy or break the checks of this one.
        alerts().clear();
        setAlertMessageHandler(recordAlert);
        projectPrefs() = ProjectPrefs{};
        newProject(manager, nullptr, true, true);
    }
    // Puts the global handler and preferences back before the base class ends the test, so that
    // nothing set here reaches the next fixture.
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        projectPrefs() = ProjectPrefs{};
        TempHomeTest::TearDown();
    }
    // An image file member of the project naming the path; kept by every write.
    void addImage(const char* member, const std::string& file) {
        // The class name decides what the registry makes. The cast below is unchecked, so this
        // string and the cast type have to change together.
        SceneMember* m =
            MemberClassRegistry::instance().create("ImageFile", manager.scene(), member);
        // A failed assertion returns from this helper only; the calling test goes on without the
        // image.
        ASSERT_NE(m, nullptr);
        static_cast<ImageFile*>(m)->setPath(file.c_str());
        m->setAlwaysMark(1);
    }
    // Returns the full path so that it can be handed straight to the collection. The check is an
    // EXPECT because ASSERT macros need a function returning void.
    std::string saved(const std::string& name) {
        const std::string file = path(name);
        EXPECT_EQ(writeProjectFile(manager, file.c_str(), true), 0);
        return file;
    }

    LumiSceneManager manager;
};

// Three files share the name wood.jpg, but a and c hold the same bytes. The first keeps its name,
// b differs and becomes wood_2.jpg, and c is served by the first copy, so no wood_3.jpg may
// appear.
TEST_F(CollectFilesTest, SameNamesStayDistinctUnlessEqual) {
    put(path("a/wood.jpg"), "grain A");
    put(path("b/wood.jpg"), "grain B");
    put(path("c/wood.jpg"), "grain A");
    put(path("rows.txt"), "Alice\nBob\n");
    addImage("w1", path("a/wood.jpg"));
    addImage("w2", path("b/wood.jpg"));
    addImage("w3", path("c/wood.jpg"));
    // The only image here with no file made for it. The collection must still succeed, and the
    // closing message then mentions references that were not collected.
    addImage("w4", "|internal");
    manager.textVariableFile = path("rows.txt");
    const std::string project = saved("my.vlp");
    const std::string folder = proposedCollectFolder(project);
    // The proposal is the project's name without its extension plus a word, beside the project:
    // my.vlp gives my Folder.
    EXPECT_EQ(folder, path("my Folder"));

    ASSERT_EQ(collectFiles(manager, project, folder), 0);
    const std::string files = folder + "/Velloran Files/";
    EXPECT_EQ(get(files + "wood.jpg"), "grain A");
    EXPECT_EQ(get(files + "wood_2.jpg"), "grain B");
    EXPECT_FALSE(std::filesystem::exists(files + "wood_3.jpg"));
    EXPECT_EQ(get(files + "rows.txt"), "Alice\nBob\n");
    ASSERT_FALSE(alerts().empty());
    EXPECT_EQ(alerts().back(), "Files were successfully collected in the folder:\r" + folder +
                                   "\r\rThis project has external map references that were not "
                                   "collected.");
    const std::string collected = get(folder + "/my.vlp");
    // The search string starts with the collect folder's full path, so the collected project has
    // to name the copy itself and not just a matching file name.
    EXPECT_NE(collected.find(files + "wood_2.jpg"), std::string::npos);
    EXPECT_NE(collected.find(files + "rows.txt"), std::string::npos);
    // The open project is the saved one again, naming the originals.
    EXPECT_EQ(manager.textVariableFile, path("rows.txt"));
    // Collecting must not write the new paths into the project the user saved.
    EXPECT_EQ(get(project).find("Velloran Files"), std::string::npos);
}

// The pictures of image shaders in the objects' materials are collected too, each material once,
// and the collected project names the copies.
TEST_F(CollectFilesTest, ImageShadersOfTheObjectsMaterialsAreCollected) {
    put(path("maps/bark.png"), "bark");
    put(path("other/bark.png"), "other bark");
    auto* material = new MaterialX(manager.scene(), "Wood");
    // Equal file names with different bytes, so the second picture has to be stored as bark_2.png.
    const char* pictures[] = {"maps/bark.png", "other/bark.png"};
    for (int c = 0; c < 2; ++c) {
        material->channel(c)->appendLayer(nullptr);
        ShaderBlock& block = material->channel(c)->ensureImageShader();
        // The cast gives null when the block holds another kind of shader, and the assertion stops
        // the test before the pointer is used.
        auto* image = dynamic_cast<ShaderImage*>(block.rgbShader());
        ASSERT_NE(image, nullptr);
        image->setKey(path(pictures[c]).c_str());
    }
    // Two objects refer to one material by name, so the collection can reach Wood twice while the
    // expected copies stay two.
    for (const char* name : {"Log", "Branch"}) {
        auto* object = new ObjectP(manager.scene(), name);
        object->setMaterialByName(0, "Wood", true);
    }
    const std::string project = saved("forest.vlp");
    const std::string folder = proposedCollectFolder(project);
    ASSERT_EQ(collectFiles(manager, project, folder), 0);
    const std::string files = folder + "/Velloran Files/";
    EXPECT_EQ(get(files + "bark.png"), "bark");
    EXPECT_EQ(get(files + "bark_2.png"), "other bark");
    const std::string collected = get(folder + "/forest.vlp");
    EXPECT_NE(collected.find(files + "bark.png"), std::string::npos);
    EXPECT_NE(collected.find(files + "bark_2.png"), std::string::npos);
    EXPECT_EQ(get(project).find("Velloran Files"), std::string::npos);
}

// A layer's picture collected keeps the layer on its map: the collected project writes the map,
// with its own timing, and the map's file naming the copy. (The layers let go of their map as
// their path was pointed at the copy, and the collected project had neither map nor file.)
TEST_F(CollectFilesTest, ACollectedLayerKeepsItsMap) {
    put(path("clips/intro.png"), "intro");
    auto* map = new ImageMap(manager.scene(), "ImageMap.1");
    map->setImageFileName(path("clips/intro.png").c_str());
    // Neither value may be lost on the way: the collected text must show them as startTime
    // 2.500000 and loop 0.
    map->setStartTime(2.5);
    map->setLoop(false);
    // Two layers in separate materials share one map and one picture, so redirecting the first
    // layer must not cost the second its map.
    for (const char* name : {"Title", "Credits"}) {
        auto* material = new MaterialX(manager.scene(), name);
        material->channel(0)->appendLayer(nullptr);
        auto* image =
            dynamic_cast<ShaderImage*>(material->channel(0)->ensureImageShader().rgbShader());
        ASSERT_NE(image, nullptr);
        image->setKey(path("clips/intro.png").c_str());
        image->setImageMap(map->nameHandle());
        auto* object = new ObjectP(manager.scene(), (std::string(name) + " card").c_str());
        object->setMaterialByName(0, name, true);
    }
    const std::string project = saved("show.vlp");
    const std::string folder = proposedCollectFolder(project);
    ASSERT_EQ(collectFiles(manager, project, folder), 0);
    const std::string copy = folder + "/Velloran Files/intro.png";
    EXPECT_EQ(get(copy), "intro");
    const std::string collected = get(folder + "/show.vlp");
    // The indentation and the line end tie the match to a whole name line, not to some other
    // mention of the map.
    const size_t at = collected.find("   name \"ImageMap.1\"\n");
    // Has to stop the test here, because substr throws when it starts at npos.
    ASSERT_NE(at, std::string::npos) << "the collected project has no map";
    // Cuts out this map's block alone, so that another member's startTime or loop cannot satisfy
    // the checks. Without an end line the count becomes huge and substr stops at the end of the
    // text.
    const std::string block = collected.substr(at, collected.find("  end ImageMap\n", at) - at);
    EXPECT_NE(block.find("startTime 2.500000\n"), std::string::npos) << block;
    EXPECT_NE(block.find("loop 0\n"), std::string::npos) << block;
    EXPECT_NE(collected.find("  image \"" + copy + "\"\n"), std::string::npos)
        << "the collected image file does not name the copy";
    // Map, image file and layers all have to name the copy; one reference left on the original
    // path fails this.
    EXPECT_EQ(collected.find(path("clips/intro.png")), std::string::npos);
}

// The image's path resolves to the very place its copy would go, though the two spellings differ
// as text. Opening that target for writing would empty the source, so the content is checked
// afterwards.
TEST_F(CollectFilesTest, FilesAlreadyInPlaceAreNotCopiedOntoThemselves) {
    const std::string folder = path("done");
    put(folder + "/Velloran Files/sky.png", "sky pixels");
    // The same file under another spelling of its path.
    addImage("sky", folder + "/./Velloran Files/../Velloran Files/sky.png");
    const std::string project = saved("p.vlp");
    ASSERT_EQ(collectFiles(manager, project, folder), 0);
    EXPECT_EQ(get(folder + "/Velloran Files/sky.png"), "sky pixels");
}

TEST_F(CollectFilesTest, FailuresAreReported) {
    EXPECT_EQ(collectFiles(manager, "", path("x")), -1);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "You must save your scene before Collecting Files.");

    // Cleared so that the first entry below belongs to the second failure.
    alerts().clear();
    addImage("gone", path("missing/gone.png"));
    const std::string project = saved("p.vlp");
    EXPECT_EQ(collectFiles(manager, project, path("out")), -1);
    ASSERT_FALSE(alerts().empty());
    EXPECT_EQ(alerts()[0],
              "Collection failed.\r\rUnable to copy the file: " + path("missing/gone.png"));
    // A failed copy leaves no project in the target folder, and no partly written file either.
    EXPECT_FALSE(std::filesystem::exists(path("out/p.vlp")));
    EXPECT_FALSE(std::filesystem::exists(path("out/Velloran Files/gone.png.part")));
}

// The folder is asked for once the project is saved, the proposed one offered; a cancel there
// collects nothing and leaves the project saved.
TEST_F(CollectFilesTest, TheFolderIsAskedForAfterTheSave) {
    put(path("sky.png"), "sky pixels");
    addImage("sky", path("sky.png"));
    const std::string project = saved("p.vlp");
    // Replaces the saved project with text no save would produce, so any other content afterwards
    // shows that the collection wrote it again.
    put(project, "stale");
    std::vector<std::string> offered;
    // The callback gets the proposed folder by reference and may change it; returning false
    // cancels.
    const auto cancel = [&](std::string& folder) {
        offered.push_back(folder);
        return false;
    };
    EXPECT_EQ(collectFiles(manager, project, cancel), -1);
    // Comparing the whole list also proves that the question was asked exactly once.
    EXPECT_EQ(offered, std::vector<std::string>{path("p Folder")});
    EXPECT_NE(get(project), "stale") << "the project was not saved before the folder was asked";
    EXPECT_FALSE(std::filesystem::exists(path("p Folder")));
    // A cancel returns -1 like a failure but raises no alert.
    EXPECT_TRUE(alerts().empty());

    // Overwrites the proposal, so the files must land in the chosen folder and not in p Folder.
    const auto elsewhere = [this](std::string& folder) {
        folder = path("chosen");
        return true;
    };
    ASSERT_EQ(collectFiles(manager, project, elsewhere), 0);
    EXPECT_EQ(get(path("chosen/Velloran Files/sky.png")), "sky pixels");
    EXPECT_TRUE(std::filesystem::exists(path("chosen/p.vlp")));
}

}  // namespace collect_files_test
