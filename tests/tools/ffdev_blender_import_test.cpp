// The animated title exported by "ffdev export" opens in Blender, run headless with its factory
// settings: every part and every face we wrote arrives. Blender 3.4 as Debian ships it imports
// OBJ (its own importer and the older Python one) and DXF (the io_import_dxf add-on); it has no
// 3DS importer (that add-on is not part of this release), so 3DS files are checked by assimp only.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/ffdev_command.h"

namespace ffdev_blender_import_test {

// Imports argv's file with the importer given as a Python call of `path`, then prints what the
// scene holds: mesh objects, their faces and vertices, object names and vertex group names.
constexpr char kImportScript[] = R"PY(
import sys, bpy, addon_utils
path, call = sys.argv[sys.argv.index('--') + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
addon_utils.enable('io_import_dxf', default_set=True)
result = eval(call)
print('RESULT', *sorted(result))
meshes = [o for o in bpy.context.scene.objects if o.type == 'MESH']
print('OBJECTS', len(bpy.context.scene.objects))
print('FACES', sum(len(o.data.polygons) for o in meshes))
print('VERTICES', sum(len(o.data.vertices) for o in meshes))
for o in meshes:
    print('NAME', o.name)
    for g in o.vertex_groups:
        print('GROUP', g.name)
)PY";

// What Blender reported.
struct Imported {
    std::string result;
    long objects = -1, faces = -1, vertices = -1;
    std::vector<std::string> names, groups;
};

Imported parseReport(const std::string& out) {
    Imported r;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (key == "RESULT") r.result = rest;
        if (key == "OBJECTS") r.objects = std::stol(rest);
        if (key == "FACES") r.faces = std::stol(rest);
        if (key == "VERTICES") r.vertices = std::stol(rest);
        if (key == "NAME") r.names.push_back(rest);
        if (key == "GROUP") r.groups.push_back(rest);
    }
    std::sort(r.names.begin(), r.names.end());
    std::sort(r.groups.begin(), r.groups.end());
    return r;
}

// The OBJ file's groups, in name order, and its face lines.
struct ObjContents {
    std::vector<std::string> groups;
    long faces = 0;
};

ObjContents objContents(const std::string& text) {
    ObjContents c;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("g ", 0) == 0) c.groups.push_back(line.substr(2));
        if (line.rfind("f ", 0) == 0) ++c.faces;
    }
    std::sort(c.groups.begin(), c.groups.end());
    return c;
}

// The DXF file's 3D faces: their layers, their number and their corners (three when the fourth
// repeats the third).
struct DxfContents {
    std::set<std::string> layers;
    long faces = 0;
    long corners = 0;
};

DxfContents dxfContents(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line.substr(line.find_first_not_of(' ') == std::string::npos
                                        ? line.size()
                                        : line.find_first_not_of(' ')));
    }
    DxfContents c;
    std::map<std::string, std::string> face;
    bool inFace = false;
    auto endFace = [&] {
        if (!inFace) return;
        ++c.faces;
        c.layers.insert(face["8"]);
        const bool triangle =
            face["12"] == face["13"] && face["22"] == face["23"] && face["32"] == face["33"];
        c.corners += triangle ? 3 : 4;
        face.clear();
        inFace = false;
    };
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i] == "0") {
            endFace();
            inFace = lines[i + 1] == "3DFACE";
        } else if (inFace) {
            face[lines[i]] = lines[i + 1];
        }
    }
    endFace();
    return c;
}

class BlenderImportTest : public ffdev_command::WithCommands {
  protected:
    // Each test reads its own copy: an open file is locked against other opens.
    void SetUp() override {
        std::filesystem::copy_file(std::string(FF_EXAMPLES_DIR) + "/anim_title.vlscene",
                                   path("anim_title.vlscene"));
    }
    // The file ffdev wrote for the format.
    std::string exported(const std::string& format) {
        std::string out;
        std::string err;
        const int status =
            run(std::string(FF_FFDEV_PATH) + " export '" + path("anim_title.vlscene") + "' " +
                    format + " '" + path("title") + "'",
                out, err);
        EXPECT_EQ(status, 0) << err;
        const std::string file = path("title." + format);
        EXPECT_TRUE(std::filesystem::exists(file)) << out << err;
        return file;
    }
    // Blender's report on importing the file with the call; a missing Blender fails the test.
    Imported blenderImport(const std::string& file, const std::string& call) {
        const std::string blender = FF_BLENDER_PATH;
        EXPECT_FALSE(blender.empty() || blender.find("NOTFOUND") != std::string::npos)
            << "the blender program is missing: tools/deps.sh installs it (then configure again)";
        const std::string script = path("import.py");
        std::ofstream(script) << kImportScript;
        // Its own home, so that nothing of the user's Blender set-up is read or changed.
        const std::string home = path("blender-home");
        std::filesystem::create_directories(home);
        std::string out;
        std::string err;
        const int status = run("HOME='" + home + "' '" + blender +
                                   "' -b --factory-startup --python-exit-code 1 --python '" +
                                   script + "' -- '" + file + "' \"" + call + "\"",
                               out, err);
        EXPECT_EQ(status, 0) << out << err;
        return parseReport(out);
    }
};

TEST_F(BlenderImportTest, ObjGroupsAndFacesArrive) {
    const std::string obj = exported("obj");
    const ObjContents wrote = objContents(readAll(obj));
    ASSERT_EQ(wrote.groups.size(), 10u);  // one per letter of "Facetforge"
    struct Case {
        const char* importer;
        const char* call;
        bool objectPerGroup;  // else one object whose vertex groups are the file's groups
    };
    const Case cases[] = {
        {"Blender's own", "bpy.ops.wm.obj_import(filepath=path, import_vertex_groups=True)", false},
        {"the Python one", "bpy.ops.import_scene.obj(filepath=path, use_split_groups=True)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.importer);
        const Imported got = blenderImport(obj, c.call);
        EXPECT_EQ(got.result, "FINISHED");
        EXPECT_EQ(got.faces, wrote.faces);
        if (c.objectPerGroup) {
            EXPECT_EQ(got.objects, static_cast<long>(wrote.groups.size()));
            EXPECT_EQ(got.names, wrote.groups);
        } else {
            EXPECT_EQ(got.objects, 1);
            EXPECT_EQ(got.groups, wrote.groups);
        }
    }
}

// Every layer becomes an object and every 3D face a face. The importer cuts a quad in two where
// the line through one side crosses the opposite side (within 0.01), adding a corner at the
// crossing: the title has such quads where three corners lie almost on a line, so each added
// corner stands for one added face.
TEST_F(BlenderImportTest, DxfLayersAndFacesArrive) {
    const std::string dxf = exported("dxf");
    const DxfContents wrote = dxfContents(readAll(dxf));
    ASSERT_EQ(wrote.layers.size(), 10u);
    const Imported got = blenderImport(dxf, "bpy.ops.import_scene.dxf(filepath=path)");
    EXPECT_EQ(got.result, "FINISHED");
    EXPECT_EQ(got.objects, static_cast<long>(wrote.layers.size()));
    for (const std::string& name : got.names) {
        const std::string layer = name.substr(0, name.find("_mesh"));
        EXPECT_TRUE(wrote.layers.count(layer) == 1) << name;
    }
    const long cut = got.vertices - wrote.corners;
    EXPECT_GE(cut, 0);
    EXPECT_EQ(got.faces - cut, wrote.faces);
}

}  // namespace ffdev_blender_import_test
