// The user's bevel libraries: the edge styles of the "Custom Edges" folder and the user-drawn
// bevels file, and the object manager counting through the program's libraries.

#include "project/user_bevel_libraries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/file_path.h"
#include "core/folders.h"
#include "core/global_settings.h"
#include "exchange/lumi_object_manager.h"
#include "geometry/input_profile2.h"
#include "objects/builtin_shapes.h"
#include "objects/profile_i.h"
#include "project/version_signature.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace user_bevel_libraries_test {

using Names = std::vector<std::string>;

std::string artwork(const std::vector<const char*>& layers) {
    std::string text = "%!PS-Adobe-3.0\n%%BeginSetup\n%%EndSetup\n";
    for (const char* layer : layers) {
        text += std::string("%AI5_BeginLayer\n(") + layer + ") Ln\n";
        text += "0 0 m\n100 0 L\n100 40 L\n0 40 L\nf\nLB\n";
    }
    return text;
}

class UserBevelLibrariesTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempHomeTest::SetUp());
        started_program::start();
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        TempHomeTest::TearDown();
    }
    std::string customEdges(const std::string& file) {
        FilePath folder;
        librariesFolder(folder, kProductName, "Custom Edges", false);
        return std::string(folder.c_str()) + "/" + file;
    }
    static Names layerNames(SceneX* scene) {
        Names names;
        for (int i = 0; i < scene->profileCount(); ++i) {
            auto* profile = dynamic_cast<ProfileI*>(scene->profile(i));
            if (profile != nullptr) names.emplace_back(profile->layer());
        }
        return names;
    }
};

// Every visible layer of every artwork file, files in name order; a file that is no artwork and
// a folder inside add nothing, and a rescan starts afresh.
TEST_F(UserBevelLibrariesTest, CustomEdgesFolderGivesEveryLayerOfEveryFile) {
    UserBevelLibraries libraries;
    EXPECT_TRUE(libraries.rescanUserEdgeStyles());
    EXPECT_EQ(libraries.userEdgeStyles()->profileCount(), 0);

    put(customEdges("b.ai"), artwork({"Round", "Square"}));
    put(customEdges("a.ai"), artwork({"Ogee"}));
    put(customEdges("c.ai"), artwork({"Step"}));
    put(customEdges("notes.txt"), "no artwork here\n");
    put(customEdges("inner/d.ai"), artwork({"Hidden Away"}));
    ASSERT_TRUE(libraries.rescanUserEdgeStyles());
    EXPECT_EQ(layerNames(libraries.userEdgeStyles()), Names({"Ogee", "Round", "Square", "Step"}));
    ProfileI* found = libraries.findUserEdgeStyle("c.ai");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->layer(), "Step");
    EXPECT_EQ(libraries.findUserEdgeStyle("missing.ai"), nullptr);

    ASSERT_TRUE(libraries.rescanUserEdgeStyles());
    EXPECT_EQ(libraries.userEdgeStyles()->profileCount(), 4);
}

// The bevels written to the user-drawn bevels file come back in order; without the file the
// library is empty and nothing is reported.
TEST_F(UserBevelLibrariesTest, UserDrawnBevelsAreReadFromTheirFile) {
    UserBevelLibraries libraries;
    EXPECT_EQ(libraries.loadUserDrawnBevels(), 0);
    EXPECT_EQ(libraries.userDrawnBevels()->profileCount(), 0);
    EXPECT_TRUE(ff_test::alerts().empty());

    {
        SceneX drawn("UserDrawnBevelsStyles");
        for (const char* layer : {"Chisel", "Cove"}) {
            auto* bevel = new ProfileI(&drawn, layer);
            bevel->setLayer(layer);
        }
        AFileIO io(nullptr, false);
        ASSERT_EQ(io.openWrite(UserBevelLibraries::userDrawnBevelsPath().c_str()), 0);
        for (int i = 0; i < drawn.profileCount(); ++i)
            ASSERT_EQ(drawn.profile(i)->writeObject(&io), 0);
        ASSERT_EQ(io.closeWrite(), 0);
    }
    EXPECT_EQ(libraries.loadUserDrawnBevels(), 0);
    EXPECT_EQ(layerNames(libraries.userDrawnBevels()), Names({"Chisel", "Cove"}));
    EXPECT_TRUE(ff_test::alerts().empty());
}

ProfileI* drawnBevel(SceneX* scene, const char* layer, int shape) {
    auto* bevel = new ProfileI(scene, layer);
    bevel->setLayer(layer);
    makeBuiltinShape(bevel, shape, 40, 20);
    return bevel;
}

// The user-drawn bevels written to their file read back the same, in order, in text form
// whatever the program's save mode; with none left the file goes, so that a deleted last bevel
// does not come back.
TEST_F(UserBevelLibrariesTest, WrittenUserDrawnBevelsReadBack) {
    UserBevelLibraries libraries;
    ProfileI* chisel = drawnBevel(libraries.userDrawnBevels(), "Chisel", 5);
    ProfileI* cove = drawnBevel(libraries.userDrawnBevels(), "Cove Deep", 6);
    gAsciiSaveMode = false;
    ASSERT_EQ(libraries.writeUserBevelSettings(), 0);
    EXPECT_FALSE(gAsciiSaveMode);
    EXPECT_TRUE(ff_test::alerts().empty());

    UserBevelLibraries reread;
    ASSERT_EQ(reread.loadUserDrawnBevels(), 0);
    EXPECT_EQ(layerNames(reread.userDrawnBevels()), Names({"Chisel", "Cove Deep"}));
    const ProfileI* written[] = {chisel, cove};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* back = dynamic_cast<ProfileI*>(reread.userDrawnBevels()->profile(i));
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->outline(), nullptr);
        const InputProfile2* outline = const_cast<ProfileI*>(written[i])->outline();
        ASSERT_EQ(back->outline()->shapes.count(), outline->shapes.count());
        EXPECT_EQ(back->outline()->shapes[0].shapeType, outline->shapes[0].shapeType);
        EXPECT_EQ(back->outline()->shapes[0].closed, outline->shapes[0].closed);
    }
    EXPECT_TRUE(ff_test::alerts().empty());
    // Numbers are written to six digits: the bevels read back write the same file again.
    const std::string first = get(UserBevelLibraries::userDrawnBevelsPath());
    ASSERT_EQ(reread.writeUserBevelSettings(), 0);
    EXPECT_EQ(get(UserBevelLibraries::userDrawnBevelsPath()), first);

    deleteSceneMember(chisel);
    deleteSceneMember(cove);
    ASSERT_EQ(libraries.writeUserBevelSettings(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(UserBevelLibraries::userDrawnBevelsPath()));
    EXPECT_EQ(get(UserBevelLibraries::userDrawnBevelsPath()), "");
    ASSERT_EQ(reread.loadUserDrawnBevels(), 0);
    EXPECT_EQ(reread.userDrawnBevels()->profileCount(), 0);
    EXPECT_TRUE(ff_test::alerts().empty());
    // Nothing of the temporary file is left beside it.
    const std::filesystem::path folder =
        std::filesystem::path(UserBevelLibraries::userDrawnBevelsPath()).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos);
}

// A user-drawn bevels file read in is written back byte for byte.
TEST_F(UserBevelLibrariesTest, GoldenUserDrawnBevelsFileReadsBackByteForByte) {
    const std::string golden =
        get(std::string(FF_TEST_DATA_DIR) + "/project/golden_user_drawn_bevels.txt");
    ASSERT_FALSE(golden.empty()) << "tests/data/project/golden_user_drawn_bevels.txt is missing";
    put(UserBevelLibraries::userDrawnBevelsPath(), golden);
    UserBevelLibraries libraries;
    ASSERT_EQ(libraries.loadUserDrawnBevels(), 0);
    EXPECT_EQ(layerNames(libraries.userDrawnBevels()), Names({"Chisel", "Cove Deep", "Step"}));
    gAsciiSaveMode = false;
    ASSERT_EQ(libraries.writeUserBevelSettings(), 0);
    EXPECT_EQ(get(UserBevelLibraries::userDrawnBevelsPath()), golden);
    EXPECT_TRUE(ff_test::alerts().empty()) << ff_test::alerts()[0];
}

// Each error text of a damaged file is shown; a failing line stops the reading with its result,
// and the bevels read before it stay.
TEST_F(UserBevelLibrariesTest, DamagedUserDrawnBevelsFileIsReported) {
    const std::string golden =
        get(std::string(FF_TEST_DATA_DIR) + "/project/golden_user_drawn_bevels.txt");
    const std::string second = "begin ProfileI\n name \"Cove Deep\"";
    const size_t cut = golden.find(second);
    ASSERT_NE(cut, std::string::npos);
    const std::string first = golden.substr(0, cut);
    struct Case {
        const char* what;
        std::string text;
        bool fails;
        const char* alert;  // the start of the one message shown, or none
        Names bevels;
    };
    const Case cases[] = {
        {"an unknown keyword between bevels", first + "bogus 1\n" + golden.substr(cut), false,
         "Warning: Recovering from scene data error for command <<bogus>>",
         Names({"Chisel", "Cove Deep", "Step"})},
        {"an unknown class", first + "begin NoSuchClass\n" + golden.substr(cut), true,
         "Scene error: unknown class <<NoSuchClass>>", Names({"Chisel"})},
        {"a bevel cut inside a class name", golden.substr(0, cut + second.size() + 40), true,
         "Error processing scene command <<begin>> for class <<ProfileI>>",
         Names({"Chisel", "Cove Deep"})},
        // The end of the input ends the reading wherever it is: the bevel is kept as far as read.
        {"a bevel cut after its name", golden.substr(0, cut + second.size() + 1), false, nullptr,
         Names({"Chisel", ""})},
        {"bytes that are no text", std::string("\0\x01\xff\xfe", 4), false,
         "Warning: Ignoring zero byte", Names()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(UserBevelLibraries::userDrawnBevelsPath(), c.text);
        ff_test::alerts().clear();
        UserBevelLibraries libraries;
        const int result = libraries.loadUserDrawnBevels();
        EXPECT_EQ(result != 0, c.fails) << result;
        if (c.alert == nullptr) {
            EXPECT_TRUE(ff_test::alerts().empty()) << ff_test::alerts()[0];
        } else {
            // One notice naming the file, with the damaged line.
            ASSERT_EQ(ff_test::alerts().size(), 1u);
            const std::string& told = ff_test::alerts()[0];
            EXPECT_NE(told.find(UserBevelLibraries::userDrawnBevelsPath() + ":\r\r" + c.alert),
                      std::string::npos)
                << told;
        }
        EXPECT_EQ(layerNames(libraries.userDrawnBevels()), c.bevels);
    }
}

// A per-user folder whose path with the file's name is longer than a fixed path buffer still
// holds the file; a folder too long to name at all is refused, never cut to another name.
TEST_F(UserBevelLibrariesTest, LongUserFolderPathsAreWholeOrRefused) {
    const std::string base = path("h");
    setEnv("FACETFORGE_HOME", base);
    FilePath folder;
    appDataFolder(folder);
    const size_t suffix = std::string(folder.c_str()).size() - base.size();
    const std::string message =
        "\rUnable to open 'Velloran User-Drawn Bevels' file for writing.\r\rSettings may not be "
        "saved properly.";
    struct Case {
        size_t folderLength;
        bool refused;
    };
    for (const Case c : {Case{245, false}, Case{259, false}, Case{300, true}}) {
        SCOPED_TRACE(c.folderLength);
        const size_t pad = c.folderLength - suffix - base.size() - 1;
        std::string home = base + "/";
        for (size_t left = pad; left > 0;) {
            const size_t part = std::min<size_t>(left, 100);
            home += std::string(part, 'p');
            left -= part;
            if (left > 0) {
                home += "/";
                --left;
            }
        }
        setEnv("FACETFORGE_HOME", home);
        const std::string file = UserBevelLibraries::userDrawnBevelsPath();
        UserBevelLibraries libraries;
        drawnBevel(libraries.userDrawnBevels(), "Chisel", 5);
        ff_test::alerts().clear();
        if (c.refused) {
            EXPECT_EQ(file, "");
            EXPECT_EQ(libraries.writeUserBevelSettings(), -1);
            EXPECT_EQ(ff_test::alerts(), Names({message}));
            EXPECT_EQ(libraries.loadUserDrawnBevels(), 0);
            EXPECT_EQ(libraries.userDrawnBevels()->profileCount(), 0);
            continue;
        }
        EXPECT_EQ(file.size(), c.folderLength + std::string("/Velloran User-Drawn Bevels").size());
        ASSERT_EQ(libraries.writeUserBevelSettings(), 0);
        EXPECT_TRUE(ff_test::alerts().empty());
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
        UserBevelLibraries reread;
        ASSERT_EQ(reread.loadUserDrawnBevels(), 0);
        EXPECT_EQ(layerNames(reread.userDrawnBevels()), Names({"Chisel"}));
    }
}

// Libraries that never read the file hold no bevel they could have deleted: without bevels they
// leave the file as it is, or make none; once they read it, none left writes it empty.
TEST_F(UserBevelLibrariesTest, EmptyLibrariesWriteOnlyOnceTheyKnowTheFile) {
    const std::string path = UserBevelLibraries::userDrawnBevelsPath();
    {
        UserBevelLibraries fresh;
        ASSERT_EQ(fresh.writeUserBevelSettings(), 0);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    const std::string golden =
        get(std::string(FF_TEST_DATA_DIR) + "/project/golden_user_drawn_bevels.txt");
    put(path, golden);
    UserBevelLibraries fresh;
    ASSERT_EQ(fresh.writeUserBevelSettings(), 0);
    EXPECT_EQ(get(path), golden);

    UserBevelLibraries reader;
    ASSERT_EQ(reader.loadUserDrawnBevels(), 0);
    while (reader.userDrawnBevels()->profileCount() > 0)
        deleteSceneMember(reader.userDrawnBevels()->profile(0));
    ASSERT_EQ(reader.writeUserBevelSettings(), 0);
    EXPECT_EQ(get(path), "");
    EXPECT_TRUE(ff_test::alerts().empty());
}

// A file that cannot be written is reported by its name; the bevels stay in memory and the file
// from before is left as it was.
TEST_F(UserBevelLibrariesTest, UnwritableUserDrawnBevelsAreReported) {
    const std::string path = UserBevelLibraries::userDrawnBevelsPath();
    const std::string message =
        "\rUnable to open 'Velloran User-Drawn Bevels' file for writing.\r\rSettings may not be "
        "saved properly.";
    struct Case {
        const char* what;
        bool folderInTheWay;  // else the file system refuses the bytes partway
    };
    for (const Case& c : {Case{"a folder in the way", true}, Case{"the write fails", false}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        UserBevelLibraries before;
        drawnBevel(before.userDrawnBevels(), "Old", 1);
        if (c.folderInTheWay) {
            std::filesystem::create_directories(path);
        } else {
            ASSERT_EQ(before.writeUserBevelSettings(), 0);
        }
        const std::string old = c.folderInTheWay ? "" : get(path);

        UserBevelLibraries libraries;
        for (int i = 0; i < 200; ++i)
            drawnBevel(libraries.userDrawnBevels(), ("Bevel " + std::to_string(i)).c_str(), 6);
        ff_test::alerts().clear();
        gAsciiSaveMode = false;
        {
            ff_test::ScopedFileSizeLimit limit(c.folderInTheWay ? RLIM_INFINITY : 4096);
            EXPECT_EQ(libraries.writeUserBevelSettings(), -1);
        }
        EXPECT_FALSE(gAsciiSaveMode);
        EXPECT_EQ(ff_test::alerts(), Names({message}));
        EXPECT_EQ(libraries.userDrawnBevels()->profileCount(), 200);
        if (!c.folderInTheWay) {
            EXPECT_EQ(get(path), old);
        }
    }
    std::filesystem::remove_all(path);
}

// The program's object manager counts the custom edges, then the user-drawn bevels, then the
// built-in library, from the libraries the program read.
TEST_F(UserBevelLibrariesTest, ObjectManagerCountsThroughTheProgramLibraries) {
    put(customEdges("edges.ai"), artwork({"Layer 1"}));
    UserBevelLibraries& program = userBevelLibraries();
    program.loadOnce();
    ASSERT_TRUE(program.rescanUserEdgeStyles());
    program.loadUserDrawnBevels();
    auto* mine = new ProfileI(program.userDrawnBevels(), "mine");
    mine->setLayer("My Bevel");

    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    LumiObjectManager* manager = objectManager();
    ASSERT_NE(manager, nullptr);
    const struct {
        int index;
        const char* name;
    } cases[] = {{0, "edges.ai:Layer 1"}, {1, "My Bevel"}, {2, libraryProfileName(0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        SceneMember* profile = manager->libraryProfileInScene(scene.get(), c.index);
        ASSERT_NE(profile, nullptr);
        EXPECT_STREQ(profile->name(), c.name);
    }
    EXPECT_EQ(manager->userBevelProfile(1), mine);
    // The program's libraries go back to what the test's empty home holds.
    program.rescanUserEdgeStyles();
    program.loadUserDrawnBevels();
}

}  // namespace user_bevel_libraries_test
