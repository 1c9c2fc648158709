// Image objects: the object's size from the picture's proportions, a folder of pictures making
// named objects with their materials and maps, and files that are no picture leaving nothing (a
// chosen one told).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "exchange/lumi_object_manager.h"
#include "materials/images/image_map.h"
#include "materials/images/image_services.h"
#include "materials/material_channel_color.h"
#include "materials/material_x.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_image.h"
#include "objects/object_x.h"
#include "platform/draw/canvas.h"
#include "platform/file_system.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_files.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/exchange/object_command_doubles.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace lumi_object_manager_images_test {

TEST(ImageObjectSizeTest, LongerSideIsTwoHundred) {
    struct Case {
        int w, h;
        double width, height;
    };
    const Case cases[] = {
        {800, 600, 200, 150}, {600, 800, 150, 200}, {64, 64, 200, 200},
        {3, 1000, 0, 200},    {7, 3, 200, 85},
    };
    for (const Case& c : cases) {
        double width = -1.0;
        double height = -1.0;
        imageObjectSize(c.w, c.h, width, height);
        EXPECT_EQ(width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(height, c.height) << c.w << "x" << c.h;
    }
}

class ImageObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        folder_ = ::testing::TempDir() + "image_objects_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        plat::removeTree(folder_.c_str());
        plat::makeFolders(folder_.c_str());
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
    }
    void TearDown() override { plat::removeTree(folder_.c_str()); }
    std::string picture(const char* name, int w, int h) {
        const std::string path = folder_ + "/" + name;
        plat::Surface surface(w, h);
        EXPECT_TRUE(surface.writePng(path));
        return path;
    }
    std::string text(const char* name) {
        const std::string path = folder_ + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fputs("no picture here", file);
        std::fclose(file);
        return path;
    }

    std::string folder_;
    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

TEST_F(ImageObjectsTest, FolderMakesOneSizedObjectPerPicture) {
    picture("a.png", 80, 60);
    picture("b.png", 60, 80);
    picture("c.png", 10, 10);
    picture(".hidden.png", 10, 10);
    text("notes.txt");
    const std::vector<std::string> paths = imageFolderPaths(folder_);
    ASSERT_EQ(paths.size(), 4u);  // the dot file is left out; the text file is skipped later
    const std::vector<ObjectX*> made = manager_.importImageFiles(paths, nullptr);
    ASSERT_EQ(made.size(), 3u);
    const char* names[] = {"Image.1", "Image.2", "Image.3"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(made[i]->name(), names[i]);
        EXPECT_EQ(scene_->findObject(names[i]), made[i]);
    }
    for (const char* member : {"ImageMaterial.1", "ImageMaterial.2", "ImageMaterial.3",
                               "ImageMap.1", "ImageMap.2", "ImageMap.3"})
        EXPECT_NE(scene_->findMember(member), nullptr) << member;
    EXPECT_EQ(scene_->findMember("ImageMaterial.4"), nullptr);
    EXPECT_EQ(scene_->findMember("ImageMap.4"), nullptr);
}

// The material's colour layer shows the map and keeps the picture's path, which is what a saved
// project names; with a template the copy's layer does the same, through the picture's one map.
TEST_F(ImageObjectsTest, TheColourLayerKeepsThePicturesPath) {
    const std::string path = picture("a.png", 80, 60);
    auto* shape = new MaterialX(scene_.get(), "template");
    for (const MaterialX* from :
         {static_cast<const MaterialX*>(nullptr), static_cast<const MaterialX*>(shape)}) {
        SCOPED_TRACE(from != nullptr ? "template" : "plain");
        const std::vector<ObjectX*> made = manager_.importImageFiles({path}, from);
        ASSERT_EQ(made.size(), 1u);
        auto* material = dynamic_cast<MaterialX*>(
            scene_->findMember(from != nullptr ? "ImageMaterial.2" : "ImageMaterial.1"));
        ASSERT_NE(material, nullptr);
        MaterialChannel& colour = material->colorChannel(0);
        ASSERT_EQ(colour.layerCount(), 1);
        auto* shader = dynamic_cast<ShaderImage*>(colour.layerAt(0)->rgbShader());
        ASSERT_NE(shader, nullptr);
        EXPECT_STREQ(shader->path().c_str(), path.c_str());
        ASSERT_NE(shader->imageMap(), nullptr);
        EXPECT_EQ(static_cast<SceneMember*>(shader->imageMap()), scene_->findMember("ImageMap.1"));
        EXPECT_EQ(scene_->findMember("ImageMap.2"), nullptr);
    }
}

// A file that is no picture leaves no material, image map, image file or object behind.
TEST_F(ImageObjectsTest, UnreadablePictureLeavesNothing) {
    const std::string bad = text("broken.png");
    const auto counts = [this] {
        return std::vector<int>{scene_->objectCount(), scene_->materialCount(),
                                scene_->imageMapCount(), scene_->imageFileCount()};
    };
    const std::vector<int> before = counts();
    EXPECT_TRUE(manager_.importImageFiles({bad, folder_ + "/missing.png"}, nullptr).empty());
    EXPECT_EQ(counts(), before);
}

// Cancel in the chooser, Cancel at the question and a closed question make nothing; Yes and No
// both import the chosen folder.
TEST_F(ImageObjectsTest, CommandEndsOnCancelAndImportsOnAnAnswer) {
    picture("a.png", 20, 10);
    struct Case {
        bool chosen;
        int answer;
        int result;
        int objects;
    };
    const Case cases[] = {{false, 1, kCancelledByUser, 0},
                          {true, 3, kCancelledByUser, 0},
                          {true, -1, kCancelledByUser, 0},
                          {true, 2, 0, 1},
                          {true, 1, 0, 2}};
    static const Case* current = nullptr;
    static std::string chosenFolder;
    chosenFolder = folder_;
    object_command_test::ScriptedObjectCommands windows;
    windows.imageSource = [](bool folder, std::string& path) {
        EXPECT_TRUE(folder);
        path = chosenFolder;
        return current->chosen;
    };
    windows.yesNoCancel = [](const char* text) {
        EXPECT_STREQ(text, kImageTemplateQuestion);
        return current->answer;
    };
    const int before = scene_->objectCount();
    int levels = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        current = &c;
        EXPECT_EQ(manager_.importImages(true, false), c.result);
        EXPECT_EQ(scene_->objectCount() - before, c.objects);
        // Each import is one undo level; a cancelled one leaves the history as it was.
        if (c.result == 0) ++levels;
        int position = 0, redo = 0;
        undoState(scene_.get(), position, redo);
        EXPECT_EQ(position, levels);
    }
    // The last import's level takes its object back.
    DynArray<SceneMember*> list;
    EXPECT_EQ(undoStep(scene_.get(), list), kUndoResultContent);
    EXPECT_EQ(scene_->objectCount() - before, 1);
}

// The Object List frames its preview on the new picture once the import's level stands in the
// history, the level that gives the preview's camera back on Undo (the refresh after the objects
// came before the level, and the preview kept the framing of the scene before the import: the
// project saved then framed another way once opened again). A cancelled import asks nothing.
TEST_F(ImageObjectsTest, TheObjectListRefitsOnceTheImportsLevelIsKept) {
    const std::string chosen = picture("a.png", 20, 10);
    struct ListPanel : ProjectPanel {
        SceneX* scene = nullptr;
        std::vector<int> refitsAtLevel;
        void run(PanelStep step, int argument) override {
            if (step != PanelStep::refitPreview || argument != 0) return;
            int position = 0, redo = 0;
            undoState(scene, position, redo);
            refitsAtLevel.push_back(position);
        }
    } list;
    list.scene = scene_.get();
    struct Registered {
        explicit Registered(ProjectPanel* panel) { registerProjectPanel(kObjectListPanel, panel); }
        ~Registered() { registerProjectPanel(kObjectListPanel, nullptr); }
    } registered(&list);
    bool choose = false;
    object_command_test::ScriptedObjectCommands windows;
    windows.imageSource = [&](bool, std::string& path) {
        path = chosen;
        return choose;
    };
    windows.yesNoCancel = [](const char*) { return 2; };
    EXPECT_EQ(manager_.importImages(false, false), kCancelledByUser);
    EXPECT_TRUE(list.refitsAtLevel.empty());
    choose = true;
    EXPECT_EQ(manager_.importImages(false, false), 0);
    EXPECT_EQ(list.refitsAtLevel, std::vector<int>{1});
}

// The one chosen file that cannot be read as a picture (cut short, or no picture at all) is told
// with the picture choosers' notice; a folder passes over such entries without a word and makes
// what it can. Where nothing was made, no undo level and no member is left.
TEST_F(ImageObjectsTest, AnUnreadableChosenPictureIsToldAndAFolderIsSilent) {
    const std::string good = picture("good.png", 20, 10);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto put = [](const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
        return path;
    };
    const std::string cut = put(folder_ + "/cut.png", bytes.substr(0, bytes.size() / 2));
    const std::string notes = text("notes.png");
    const std::string mixed = folder_ + "/mixed";
    const std::string damaged = folder_ + "/damaged";
    for (const std::string& sub : {mixed, damaged}) {
        plat::makeFolders(sub.c_str());
        put(sub + "/cut.png", bytes.substr(0, bytes.size() / 2));
        put(sub + "/notes.png", "no picture here");
    }
    put(mixed + "/good.png", bytes);
    struct Case {
        bool folder;
        std::string chosen;
        bool told;
        int made;
    };
    const Case cases[] = {{false, cut, true, 0},
                          {false, notes, true, 0},
                          {false, good, false, 1},
                          {true, mixed, false, 1},
                          {true, damaged, false, 0}};
    const auto counts = [this] {
        return std::vector<int>{scene_->objectCount(), scene_->materialCount(),
                                scene_->imageMapCount(), scene_->imageFileCount()};
    };
    static std::string chosen;
    object_command_test::ScriptedObjectCommands windows;
    windows.imageSource = [](bool, std::string& path) {
        path = chosen;
        return true;
    };
    ff_test::alerts().clear();
    setAlertMessageHandler(ff_test::recordAlert);
    int levels = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        chosen = c.chosen;
        const std::vector<int> before = counts();
        EXPECT_EQ(manager_.importImages(c.folder, true), c.made > 0 ? 0 : -1);
        EXPECT_EQ(ff_test::alerts(), c.told ? std::vector<std::string>{kUnreadableImageMessage}
                                            : std::vector<std::string>{});
        ff_test::alerts().clear();
        EXPECT_EQ(scene_->objectCount(), before[0] + c.made);
        if (c.made == 0) {
            EXPECT_EQ(counts(), before);
        } else {
            ++levels;
        }
        int position = 0, redo = 0;
        undoState(scene_.get(), position, redo);
        EXPECT_EQ(position, levels) << "an undo level for nothing made";
    }
    setAlertMessageHandler(nullptr);
}

// A saved layer names its picture by path alone, and an opened project links each layer to the
// scene's first map of that path: a picture imported twice shows through one map, or the
// project opened again would tie both layers to the first map and drop the second from the next
// save. Saved, opened and saved again, the project keeps its bytes and every layer its map.
class ImageObjectsSaveTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
        started_program::start();
        setSceneManager(&project_);
        objects_.setSceneSource([this] { return project_.scene(); });
    }
    void TearDown() override {
        setSceneManager(nullptr);
        TempHomeTest::TearDown();
    }
    std::string picture(const char* name) {
        const std::string file = path(name);
        plat::Surface surface(40, 30);
        EXPECT_TRUE(surface.writePng(file));
        return file;
    }
    // Each image material's colour layer: the path it keeps and the map it shows, if any.
    std::vector<std::string> layers() {
        std::vector<std::string> out;
        SceneX* scene = project_.scene();
        for (int i = 0; i < scene->materialCount(); ++i) {
            auto* material = dynamic_cast<MaterialX*>(scene->material(i));
            if (material == nullptr || std::string(material->name()).rfind("ImageMaterial", 0) != 0)
                continue;
            MaterialChannel& colour = material->colorChannel(0);
            for (int l = 0; l < colour.layerCount(); ++l) {
                auto* shader = dynamic_cast<ShaderImage*>(colour.layerAt(l)->rgbShader());
                if (shader == nullptr) continue;
                const ImageMap* map = shader->imageMap();
                const char* shown = map != nullptr ? map->imageFileName() : nullptr;
                out.push_back(std::string(material->name()) + " " + shader->path().c_str() +
                              " -> " + (map != nullptr ? map->name() : "no map") + " " +
                              (shown != nullptr ? shown : "no file"));
            }
        }
        return out;
    }

    LumiSceneManager project_;
    LumiObjectManager objects_;
};

TEST_F(ImageObjectsSaveTest, PicturesImportedTwiceSaveTheSameOnceOpenedAgain) {
    const std::string a = picture("a.png");
    const std::string b = picture("b.png");
    struct Case {
        const char* name;
        std::vector<std::string> imports;
        int maps;
    };
    const Case cases[] = {
        {"two pictures", {a, b}, 2},
        {"one picture twice", {a, a}, 1},
        {"one picture twice with another between", {a, b, a}, 2},
    };
    const std::string file = path("pictures.vlp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newProject(project_, nullptr, true);
        const int mapsBefore = project_.scene()->imageMapCount();
        for (const std::string& chosen : c.imports)
            ASSERT_EQ(objects_.importImageFiles({chosen}, nullptr).size(), 1u);
        EXPECT_EQ(project_.scene()->imageMapCount() - mapsBefore, c.maps);
        const std::vector<std::string> made = layers();
        ASSERT_EQ(made.size(), c.imports.size());
        // As opened: the scene named after its file, nothing selected.
        project_.scene()->setName("pictures.vlp");
        project_.scene()->clearSelection(false);
        ASSERT_EQ(writeProjectFile(project_, file.c_str(), true), 0);
        const std::string first = get(file);
        bool opened = false;
        newProject(project_, file.c_str(), true, false, &opened);
        ASSERT_TRUE(opened);
        EXPECT_EQ(layers(), made);
        ASSERT_EQ(writeProjectFile(project_, file.c_str(), true), 0);
        EXPECT_EQ(get(file), first);
    }
}

// The background's map is the project's, not the layer's: a picture that is both the view
// background (shown, or cleared and so no longer kept) and an image object keeps two maps, each
// with its own settings, through a save, a reopen and the saves after it; another background
// chosen then leaves the object's picture as it was.
TEST_F(ImageObjectsSaveTest, APictureThatIsAlsoTheBackgroundKeepsItsLayersMap) {
    const std::string a = picture("a.png");
    const std::string b = picture("b.png");
    const std::string file = path("background.vlp");
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "background cleared before the import" : "background shown");
        newProject(project_, nullptr, true);
        project_.setBackgroundMedia(a.c_str(), nullptr, false);
        if (cleared) project_.setBackgroundMedia(nullptr, nullptr, false);
        ASSERT_EQ(objects_.importImageFiles({a}, nullptr).size(), 1u);
        const std::vector<std::string> made = layers();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].find("defaultBGImageMap"), std::string::npos) << made[0];
        project_.scene()->setName("background.vlp");
        project_.scene()->clearSelection(false);
        ASSERT_EQ(writeProjectFile(project_, file.c_str(), true), 0);
        const std::string first = get(file);
        for (int reopen = 1; reopen <= 2; ++reopen) {
            SCOPED_TRACE(reopen);
            bool opened = false;
            newProject(project_, file.c_str(), true, false, &opened);
            ASSERT_TRUE(opened);
            EXPECT_EQ(layers(), made);
            // A cleared background is not written.
            EXPECT_STREQ(project_.backgroundImageFile(), cleared ? nullptr : a.c_str());
            ASSERT_EQ(writeProjectFile(project_, file.c_str(), true), 0);
            // Compared by a flag: the whole project in a failure says nothing more.
            EXPECT_TRUE(get(file) == first);
        }
        project_.setBackgroundMedia(b.c_str(), nullptr, false);
        EXPECT_EQ(layers(), made);
    }
}

}  // namespace lumi_object_manager_images_test
