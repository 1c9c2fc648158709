#include <gtest/gtest.h>

#include <string>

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
    const double angle = 20.0;
    ASSERT_EQ(importLWO(file.c_str(), scene.root(), read, &angle), 0);
    ASSERT_EQ(read.count(), 1);
    EXPECT_STREQ(dynamic_cast<ObjectP*>(read[0])->origName(), "Lumi Export");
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

}  // namespace format_lwo_test
