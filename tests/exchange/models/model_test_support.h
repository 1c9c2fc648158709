#pragma once

// Meshes, scenes and outside tools shared by the model format tests.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/dyn_array.h"
#include "geometry/packed_obj_db.h"
#include "objects/object_p.h"
#include "scene/group.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"

namespace model_test {

// A unit cube at (x, 0, 0) of six quads; part of face k is parts[k] (-1 for none).
inline PackedObjDB cube(double x, const std::array<int, 6>& parts = {-1, -1, -1, -1, -1, -1},
                        bool texCoords = true) {
    PackedObjDB mesh;
    for (int i = 0; i < 8; ++i) {
        const float px = static_cast<float>(x + (i & 1));
        const float py = static_cast<float>((i >> 1) & 1);
        const float pz = static_cast<float>((i >> 2) & 1);
        mesh.addPackedVertex(px, py, pz, texCoords ? 0.25f * static_cast<float>(i & 1) : 0.0f,
                             texCoords ? 0.5f * static_cast<float>((i >> 1) & 1) : 0.0f, 0, 1, 0);
        mesh.includeInBounds({px, py, pz});
    }
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f)
        mesh.appendElement(GeometryInterface::kPolygon, parts[static_cast<size_t>(f)], 4, faces[f],
                           -1);
    mesh.setFlags(PackedObjDB::kHasNormals | (texCoords ? PackedObjDB::kHasTexCoords : 0u));
    return mesh;
}

// A scene with one track node under the root, where exported objects hang.
class SceneTest : public ff_test::TempFolderTest {
  protected:
    void SetUp() override {
        ff_test::TempFolderTest::SetUp();
        started_program::start();
        track = new Group(&scene, "track");
        track->setParentByName(scene.root()->name());
    }

    ObjectP* addObject(const char* name, const PackedObjDB& mesh) {
        ObjectP* object = ObjectP::fromPackedGeometry(&scene, name, mesh);
        object->setParentByName(track->name());
        return object;
    }

    SceneX scene;
    Group* track = nullptr;
};

// The output of a command line, and its exit status.
inline std::string runCommand(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status != nullptr) *status = rc;
    return out;
}

// The assimp command-line tool, which the setup script installs: a missing one fails the test.
inline bool haveAssimp() {
    int status = 0;
    runCommand("command -v assimp", &status);
    EXPECT_EQ(status, 0) << "assimp not found: install assimp-utils (tools/deps.sh)";
    return status == 0;
}

// A number that `assimp info` prints after the label ("Faces:  12").
inline long assimpFigure(const std::string& info, const std::string& label) {
    const size_t at = info.find(label);
    if (at == std::string::npos) return -1;
    return std::strtol(info.c_str() + at + label.size(), nullptr, 10);
}

}  // namespace model_test
