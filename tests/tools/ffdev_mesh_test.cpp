// "ffdev mesh" run as a program on the bundled logo example and on small scenes: the counts it
// prints describe the OBJ file it wrote, the file holds a closed solid, and every failure says why
// and leaves the output alone. assimp, when installed, reads the files back as an outside check.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "tests/support/scene_files.h"

namespace ffdev_mesh_test {

const std::string kBundledExample = std::string(FF_EXAMPLES_DIR) + "/logo.vlscene";

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class FfdevMeshTest : public scene_files::WithSceneFiles<> {
  protected:
    // Runs a program with the arguments (each quoted for the shell).
    Outcome run(const std::string& program, const std::vector<std::string>& args) {
        std::string command = quote(program);
        for (const std::string& a : args)
            command += " " + quote(a);
        const std::string out = path("stdout.txt");
        const std::string err = path("stderr.txt");
        command += " >" + quote(out) + " 2>" + quote(err);
        const int status = std::system(command.c_str());
        Outcome r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readAll(out);
        r.err = readAll(err);
        return r;
    }
    Outcome ffdevMesh(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"mesh"};
        all.insert(all.end(), args.begin(), args.end());
        return run(FF_FFDEV_PATH, all);
    }
    // Every open of a file locks it against other opens, so tests running side by side each read
    // their own copy of the example.
    void SetUp() override {
        example_ = path("logo.vlscene");
        std::filesystem::copy_file(kBundledExample, example_);
    }
    std::string writeText(const char* name, const std::string& text) {
        const std::string file = path(name);
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    std::string example_;

  private:
    static std::string quote(const std::string& s) {
        std::string q = "'";
        for (char c : s)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
};

// An OBJ file as the tool's reader sees it: positions welded by their text, polygons by index.
struct ObjFile {
    int vertexLines = 0;
    int faceLines = 0;
    int openEdges = 0;      // undirected edges used by one face only
    int unpairedEdges = 0;  // edges not used exactly once each way
};

ObjFile readObj(const std::string& text) {
    ObjFile obj;
    std::vector<int> welded;
    std::map<std::string, int> ids;
    std::map<std::pair<int, int>, int> directed;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("v ", 0) == 0) {
            ++obj.vertexLines;
            auto [it, added] = ids.try_emplace(line, static_cast<int>(ids.size()));
            welded.push_back(it->second);
        } else if (line.rfind("f ", 0) == 0) {
            ++obj.faceLines;
            std::istringstream corners(line.substr(2));
            std::vector<int> face;
            std::string corner;
            while (corners >> corner) {
                const int index = std::atoi(corner.c_str()) - 1;
                if (index < 0 || index >= static_cast<int>(welded.size())) return obj;
                const int id = welded[static_cast<size_t>(index)];
                if (face.empty() || face.back() != id) face.push_back(id);
            }
            while (face.size() > 1 && face.front() == face.back())
                face.pop_back();
            for (size_t k = 0; k < face.size(); ++k)
                ++directed[{face[k], face[(k + 1) % face.size()]}];
        }
    }
    for (const auto& [edge, count] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        const int reverse = back == directed.end() ? 0 : back->second;
        if (reverse == 0) ++obj.openEdges;
        if (count != 1 || reverse != 1) ++obj.unpairedEdges;
    }
    return obj;
}

// The vertex and face counts the tool printed; -1 each when the line is not there.
std::pair<int, int> printedCounts(const std::string& out) {
    int vertices = -1;
    int faces = -1;
    if (std::sscanf(out.c_str(), "vertices %d faces %d", &vertices, &faces) != 2) return {-1, -1};
    return {vertices, faces};
}

TEST_F(FfdevMeshTest, MeshesTheLogoExampleAtEveryQuality) {
    struct Case {
        const char* quality;
        const char* sameAs;  // the other spelling of the same quality
        bool closed;         // Preview2D is the front face alone
    };
    const Case cases[] = {
        {"Preview2D", "2", false},
        {"Preview", "0", true},
        {"Render", "1", true},
    };
    std::map<std::string, int> faces;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        const std::string obj = path(std::string(c.quality) + ".obj");
        const Outcome r = ffdevMesh({example_, "Logo", c.quality, obj});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto [vertices, faceCount] = printedCounts(r.out);
        const ObjFile file = readObj(readAll(obj));
        EXPECT_EQ(vertices, file.vertexLines);
        EXPECT_EQ(faceCount, file.faceLines);
        EXPECT_GT(file.faceLines, 0);
        if (c.closed) {
            EXPECT_EQ(file.unpairedEdges, 0) << file.openEdges << " open edges";
        } else {
            EXPECT_GT(file.openEdges, 0);
        }
        faces[c.quality] = file.faceLines;

        const std::string other = path(std::string(c.sameAs) + ".obj");
        const Outcome same = ffdevMesh({example_, "Logo", c.sameAs, other});
        ASSERT_EQ(same.exitCode, 0) << same.err;
        EXPECT_EQ(same.out, r.out);
        EXPECT_EQ(readAll(other), readAll(obj));
    }
    // Finer meshing at each step up, and the bevelled sides are there beyond the flat face.
    EXPECT_LT(faces["Preview2D"], faces["Preview"]);
    EXPECT_LT(faces["Preview"], faces["Render"]);
}

TEST_F(FfdevMeshTest, AssimpReadsTheSameFaceCount) {
    const std::string assimp = FF_ASSIMP_PATH;
    ASSERT_FALSE(assimp.empty() || assimp.find("NOTFOUND") != std::string::npos)
        << "the assimp program is missing: tools/deps.sh installs it (then configure again)";
    for (const char* quality : {"Preview", "Render"}) {
        SCOPED_TRACE(quality);
        const std::string obj = path(std::string(quality) + ".obj");
        const Outcome r = ffdevMesh({example_, "Logo", quality, obj});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Raw: no triangulation or other post-processing, so faces are the file's polygons.
        const Outcome info = run(assimp, {"info", obj, "-r"});
        ASSERT_EQ(info.exitCode, 0) << info.err;
        const size_t at = info.out.find("Faces:");
        ASSERT_NE(at, std::string::npos) << info.out;
        EXPECT_EQ(std::atoi(info.out.c_str() + at + 6), printedCounts(r.out).second);
    }
}

TEST_F(FfdevMeshTest, MeshesAPrimitiveObject) {
    const std::string scene = writeText("ball.vlscene",
                                        " name \"Balls\"\n"
                                        " begin ObjectP\n"
                                        "  name \"Ball\"\n"
                                        "  primitiveType SPHERE\n"
                                        " end ObjectP\n"
                                        "end SceneX\n");
    const std::string obj = path("ball.obj");
    const Outcome r = ffdevMesh({scene, "Ball", "Render", obj});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const ObjFile file = readObj(readAll(obj));
    EXPECT_GT(file.faceLines, 0);
    EXPECT_EQ(printedCounts(r.out), std::make_pair(file.vertexLines, file.faceLines));
}

// Every refusal names its cause, exits non-zero and leaves an existing output as it was.
TEST_F(FfdevMeshTest, RefusalsSayWhyAndKeepTheOutput) {
    const std::string scene = writeText("lamp.vlscene",
                                        " name \"Lamp\"\n"
                                        " begin LightX\n"
                                        "  name \"Lamp\"\n"
                                        " end LightX\n"
                                        "end SceneX\n");
    std::filesystem::create_directory(path("folder"));
    const std::string kept = path("kept.obj");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{example_, "Nope", "Render", kept}, 1, "no object named \"Nope\""},
        {{scene, "Lamp", "Render", kept}, 1, "no object named \"Lamp\""},
        {{example_, "Logo", "High", kept}, 1, "bad quality \"High\""},
        {{example_, "Logo", "3", kept}, 1, "bad quality \"3\""},
        {{example_, "Logo", "Render", path("missing/out.obj")}, 1, "No such file or directory"},
        {{example_, "Logo", "Render", path("folder")}, 1, "is a folder"},
        {{path("missing.vlscene"), "Logo", "Render", kept}, 1, "missing.vlscene"},
        {{example_, "Logo", "Render"}, 2, "usage: ffdev mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        writeText("kept.obj", "old\n");
        const Outcome r = ffdevMesh(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readAll(kept), "old\n");
    }
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
    EXPECT_TRUE(std::filesystem::is_empty(path("folder")));
}

}  // namespace ffdev_mesh_test
