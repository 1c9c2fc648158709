/*
 * Writes a moved cube to a FACT file and reads it into a second scene, then checks the material
 * record on its own, without a file.
 */
#include <gtest/gtest.h>

#include <string>

#include "exchange/models/export_pass.h"
#include "exchange/models/model_3ds_file.h"
#include "exchange/models/model_formats.h"
#include "materials/material_x.h"
#include "tests/exchange/models/model_test_support.h"

namespace format_fact_test {

class FormatFACTTest : public model_test::SceneTest {};

TEST_F(FormatFACTTest, RoundTripPlacesTheObjects) {
    ObjectP* box = addObject("Box", model_test::cube(0.0));
    // Two axes with different signs and sizes, so a swapped or mirrored axis would show in the
    // bounds below.
    box->localTransform().setTranslate(4.0, 0.0, -2.0);
    DynArray<Object*> list;
    list.append(box);
    const std::string file = path("box.fac");
    ASSERT_EQ(exportFACT(file.c_str(), list, 1), 0);
    SceneX other;
    DynArray<Object*> read;
    ASSERT_EQ(importFACT(file.c_str(), other.root(), read), 0);
    ASSERT_EQ(read.count(), 1);
    // As with C4D, the object carries the export's name, not "Box".
    EXPECT_STREQ(read[0]->name(), "Lumi Export");
    EXPECT_EQ(read[0]->geometryAt(1, nullptr)->elementCount(), 6);
    Box3 bounds;
    read[0]->snapBounds(bounds, 1);
    EXPECT_NEAR(bounds.xMin, 4.0, 1e-6);
    EXPECT_NEAR(bounds.zMin, -2.0, 1e-6);
    // A missing file gives -1, not an empty success.
    EXPECT_EQ(importFACT(path("none.fac").c_str(), other.root(), read), -1);
}

// The record the FACT writer takes its attributes from keeps each material's own sharpness.
TEST_F(FormatFACTTest, MaterialRecordKeepsTheSharpness) {
    // Two different values, so a fixed sharpness in the record could not pass both rounds. The
    // material's name includes the number, which keeps the two rounds' names apart.
    for (const double sharpness : {80.0, 33.0}) {
        MaterialX material(&scene, ("Shiny" + std::to_string(sharpness)).c_str());
        material.setSpecular(sharpness, 0.4);
        const Material3DS record = material3DSRecord(material);
        EXPECT_DOUBLE_EQ(record.sharpness, sharpness);
        EXPECT_NEAR(record.shininess, 0.4, 1e-6);
    }
}

}  // namespace format_fact_test
