/*
 * Sends a cube through LWO export and import, then uses assimp to check what other programs see in
 * our files, above all the smoothing angle. The hinge test has assimp convert LWO to OBJ and
 * counts the distinct normals in that text. Without assimp the outside checks are left out.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "exchange/models/model_formats.h"
#include "materials/material_x.h"
#include "tests/exchange/models/model_test_support.h"

namespace format_lwo_test {

class FormatLWOTest : public model_test::SceneTest {};

TEST_F(FormatLWOTest, RoundTripAndAssimp) {
    ObjectP* box = addObject("Box", model_test::cube(0.0));
    box->localTransform().setTranslate(0.0, 0.0, 3.0);
    DynArray<Object*> list;
    list.append(box);
    const std::string file = path("box.lwo");
    ASSERT_EQ(exportLWO(file.c_str(), list, 40.0f, true, 1), 0);
    DynArray<Object*> read;
    // Chosen to differ from the 40 degrees of the export: the object has to come back with 40, so
    // an angle in the file wins over the caller's.
    const double angle = 20.0;
    ASSERT_EQ(importLWO(file.c_str(), scene.root(), read, &angle), 0);
    ASSERT_EQ(read.count(), 1);
    EXPECT_STREQ(dynamic_cast<ObjectP*>(read[0])->origName(), "Lumi Export");
    // The reader gives two elements for each square face, 6 * 2 = 12. The file itself keeps six
    // polygons, which is the figure assimp reports below.
    EXPECT_EQ(read[0]->geometryAt(1, nullptr)->elementCount(), 12);
    EXPECT_NEAR(read[0]->hardShadingAngle(), 40.0, 1e-4);  // the file's smoothing angle
    Box3 bounds;
    read[0]->snapBounds(bounds, 1);
    EXPECT_NEAR(bounds.zMin, 3.0, 1e-6);  // z mirrored twice

    if (!model_test::haveAssimp()) return;
    int status = 0;
    const std::string info = model_test::runCommand("assimp info '" + file + "' -r", &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_EQ(model_test::assimpFigure(info, "Faces:"), 6) << info;
}

// Outside readers take the smoothing angle in radians: a 60-degree crease stays hard under a
// 40-degree export angle and is smoothed under 80 degrees.
TEST_F(FormatLWOTest, AssimpTakesTheSmoothingAngle) {
    if (!model_test::haveAssimp()) return;
    PackedObjDB mesh;
    // Cosine and sine of 60 degrees: the second face leaves the edge at x = 1 tilted by that angle
    // from the first.
    const float c = 0.5f, s = 0.8660254f;
    const float points[6][3] = {{0, 0, 0}, {1, 0, 0},     {1, 1, 0},
                                {0, 1, 0}, {1 + c, 0, s}, {1 + c, 1, s}};
    for (const auto& p : points) {
        mesh.addPackedVertex(p[0], p[1], p[2], 0, 0, 0, 0, 1);
        mesh.includeInBounds({p[0], p[1], p[2]});
    }
    const int flat[4] = {0, 1, 2, 3};
    // The shared edge runs 1 to 2 in the flat face and 2 to 1 here, so both faces point to the
    // same side and their normals differ by 60 degrees, not 120.
    const int tilted[4] = {1, 4, 5, 2};
    mesh.appendElement(GeometryInterface::kPolygon, -1, 4, flat, -1);
    mesh.appendElement(GeometryInterface::kPolygon, -1, 4, tilted, -1);
    DynArray<Object*> list;
    list.append(addObject("Hinge", mesh));
    // At 40 degrees the 60-degree crease stays hard, leaving the two face normals. At 80 the
    // corners on the edge share a third one.
    for (const auto& [degrees, normals] : {std::pair{40.0f, 2}, std::pair{80.0f, 3}}) {
        const std::string file = path("hinge.lwo");
        const std::string obj = path("hinge.obj");
        ASSERT_EQ(exportLWO(file.c_str(), list, degrees, true, 1), 0);
        int status = 0;
        const std::string log =
            model_test::runCommand("assimp export '" + file + "' '" + obj + "'", &status);
        ASSERT_EQ(status, 0) << log;
        // Distinct vertex normals: the two faces' own, plus the shared one of a smoothed crease.
        std::set<std::string> distinct;
        // A set, because the OBJ may list the same normal more than once; equal normals are
        // matched by their text.
        std::istringstream text(get(obj));
        for (std::string line; std::getline(text, line);)
            if (line.rfind("vn ", 0) == 0) distinct.insert(line);
        EXPECT_EQ(static_cast<int>(distinct.size()), normals) << degrees << "\n" << get(obj);
    }
}

}  // namespace format_lwo_test
