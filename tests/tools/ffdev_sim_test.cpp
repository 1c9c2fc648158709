// "ffdev sim-example", "flag-mesh" and "fragment" run as programs: the bundled simulation example
// is what the command makes from the animated title, the counts printed describe the OBJ files
// (read back by assimp), and bad arguments are refused with a reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sim/admesh_check.h"
#include "tests/sim/welded_edges.h"
#include "tests/tools/ffdev_command.h"

namespace ffdev_sim_test {

const std::string kExamples = FF_EXAMPLES_DIR;

class FfdevSimTest : public ffdev_command::WithCommands {
  protected:
    // Each test reads its own copies: an open file is locked against other opens.
    void SetUp() override {
        for (const char* name : {"anim_title.vlscene", "sim_example.vlscene"})
            std::filesystem::copy_file(kExamples + "/" + name, path(name));
    }
    std::string ffdev(const std::string& args) { return std::string(FF_FFDEV_PATH) + " " + args; }
    // The face count assimp reads in the OBJ file.
    std::string assimpFaces(const std::string& obj) {
        const std::string assimp = FF_ASSIMP_PATH;
        EXPECT_FALSE(assimp.empty() || assimp.find("NOTFOUND") != std::string::npos)
            << "the assimp program is missing: tools/deps.sh installs it (then configure again)";
        std::string out;
        std::string err;
        run("'" + assimp + "' info '" + obj + "' -r", out, err);
        const size_t at = out.find("Faces:");
        if (at == std::string::npos) return "";
        const size_t digits = out.find_first_of("0123456789", at);
        return out.substr(digits, out.find('\n', digits) - digits);
    }
};

TEST_F(FfdevSimTest, TheBundledExampleIsWhatTheCommandMakes) {
    std::string out;
    std::string err;
    ASSERT_EQ(run(ffdev("sim-example '" + path("anim_title.vlscene") + "' '" +
                        path("made.vlscene") + "'"),
                  out, err),
              0)
        << err;
    EXPECT_EQ(readAll(path("made.vlscene")), readAll(path("sim_example.vlscene")))
        << "examples/sim_example.vlscene is out of date: run tools/make_sim_example.sh";
    // The example itself cannot take a second flag and bend.
    EXPECT_EQ(run(ffdev("sim-example '" + path("sim_example.vlscene") + "' '" + path("x") + "'"),
                  out, err),
              1);
    EXPECT_NE(err.find("already has an object"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(path("x")));
}

// The groups of an OBJ file as written by ffdev: a "g" line before each piece's vertices and
// faces.
struct ObjGroup {
    std::vector<Vector3> positions;
    std::vector<std::vector<int>> faces;
};
std::vector<ObjGroup> groupsOf(const std::string& obj) {
    std::vector<ObjGroup> groups;
    std::vector<Vector3> positions;
    std::vector<std::vector<int>> faces;
    const auto close = [&] {
        if (!positions.empty() || !faces.empty()) groups.push_back({positions, faces});
    };
    std::ifstream in(obj);
    int base = 1;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "g") {
            close();
            base += static_cast<int>(positions.size());
            positions.clear();
            faces.clear();
        } else if (kind == "v") {
            Vector3 p;
            words >> p.x >> p.y >> p.z;
            positions.push_back(p);
        } else if (kind == "f") {
            faces.emplace_back();
            for (int i = 0; words >> i;)
                faces.back().push_back(i - base);
        }
    }
    close();
    return groups;
}

TEST_F(FfdevSimTest, FlagClothAndFragmentsAreWrittenAsObjFiles) {
    struct Case {
        std::string args;
        std::string obj;
        std::string counts;
    };
    const std::string scene = "'" + path("sim_example.vlscene") + "'";
    for (const Case& c :
         {Case{"flag-mesh " + scene + " 70", "flag.obj", "vertices 475 faces 864"},
          // Where a cut only touches a letter along an edge, neither side gets a flat cap.
          Case{"fragment " + scene, "fragments.obj", "objects 10 pieces 58 faces 4446"}}) {
        std::string out;
        std::string err;
        ASSERT_EQ(run(ffdev(c.args + " '" + path(c.obj) + "'"), out, err), 0) << err;
        EXPECT_EQ(out, c.counts + "\n");
        EXPECT_EQ(assimpFaces(path(c.obj)), c.counts.substr(c.counts.rfind(' ') + 1)) << c.obj;
    }
    // Every piece of the word is closed, also where its letters' fine curves meet the cuts: at a
    // weld of 0.002 and at none, where the convex rebuild's merging of close points and cut
    // points rounded off an earlier cap left gaps.
    const std::vector<ObjGroup> groups = groupsOf(path("fragments.obj"));
    ASSERT_EQ(groups.size(), 58u);
    for (const double weld : {2e-3, 1e-9}) {
        for (size_t i = 0; i < groups.size(); ++i)
            EXPECT_EQ(welded_edges::openEdges(groups[i].positions, groups[i].faces, weld), 0)
                << "Fragment." << i + 1 << " at weld " << weld;
    }
    // The same as admesh reads the pieces.
    ASSERT_FALSE(admesh_check::programMissing())
        << "the admesh program is missing: tools/deps.sh installs it (then configure again)";
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string stl = path("piece.stl");
        ASSERT_TRUE(admesh_check::writeStl(stl, groups[i].positions, groups[i].faces));
        const admesh_check::Report r = admesh_check::check(stl);
        EXPECT_TRUE(admesh_check::closed(r)) << "Fragment." << i + 1 << "\n" << r.text;
    }
}

TEST_F(FfdevSimTest, BadArgumentsAreRefused) {
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    const std::string scene = "'" + path("sim_example.vlscene") + "'";
    const std::string title = "'" + path("anim_title.vlscene") + "'";
    for (const Case& c : {Case{"flag-mesh " + scene, 2, "usage"},
                          Case{"flag-mesh " + scene + " soon x.obj", 1, "bad frame"},
                          Case{"flag-mesh " + title + " 3 x.obj", 1, "holds no flag"},
                          Case{"fragment " + title + " x.obj", 1, "fragments its objects"},
                          Case{"fragment " + scene + " /nonexistent/dir/x.obj", 1, "failed"}}) {
        std::string out;
        std::string err;
        EXPECT_EQ(run(ffdev(c.args), out, err), c.code) << c.args;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
    }
}

// An OBJ file that cannot be written whole (the shell's file size limit stops it after a few
// kilobytes) is not left cut short, and an older file of that name stays as it was.
TEST_F(FfdevSimTest, AnObjFileThatCannotBeWrittenWholeLeavesTheOldOne) {
    const std::string scene = "'" + path("sim_example.vlscene") + "'";
    for (const std::string& command : {"flag-mesh " + scene + " 70", "fragment " + scene}) {
        for (const bool old : {false, true}) {
            const std::string obj = path("cut.obj");
            std::filesystem::remove(obj);
            if (old) {
                std::ofstream(obj) << "# an older file\n";
            }
            std::string out;
            std::string err;
            EXPECT_EQ(
                run("trap '' XFSZ; ulimit -f 8; " + ffdev(command + " '" + obj + "'"), out, err), 1)
                << command;
            EXPECT_NE(err.find("failed"), std::string::npos) << command << ": " << err;
            if (old) {
                EXPECT_EQ(readAll(obj), "# an older file\n") << command;
            } else {
                EXPECT_FALSE(std::filesystem::exists(obj)) << command;
            }
            for (const auto& entry : std::filesystem::directory_iterator(path("")))
                EXPECT_EQ(entry.path().filename().string().find("cut.obj."), std::string::npos)
                    << command << ": " << entry.path();
        }
    }
}

}  // namespace ffdev_sim_test
