/*
 * Writes one moved, textured cube to a C4D file and reads it into a second scene, then checks that
 * an unreadable file is refused with -1.
 */
#include <gtest/gtest.h>

#include <string>

#include "exchange/models/model_formats.h"
#include "tests/exchange/models/model_test_support.h"

namespace format_c4d_test {

class FormatC4DTest : public model_test::SceneTest {};

TEST_F(FormatC4DTest, RoundTripKeepsPlaceAndTextureCoordinates) {
    ObjectP* box = addObject("Box", model_test::cube(0.0));
    box->localTransform().setTranslate(0.0, 7.0, 0.0);
    DynArray<Object*> list;
    list.append(box);
    const std::string file = path("box.c4d");
    ASSERT_EQ(exportC4D(file.c_str(), list, 40.0f, 1), 0);
    SceneX other;
    DynArray<Object*> read;
    ASSERT_EQ(importC4D(file.c_str(), other.root(), read), 0);
    ASSERT_EQ(read.count(), 1);
    // The object comes back under the export's own name, not as "Box".
    EXPECT_STREQ(read[0]->name(), "Lumi Export");
    PackedObjDB* mesh = read[0]->geometryAt(1, nullptr);
    // Quadrangles survive in this format, so the count stays at six where the 3DS round trip gives
    // twelve.
    EXPECT_EQ(mesh->elementCount(), 6);
    EXPECT_NE(mesh->flags() & PackedObjDB::kHasTexCoords, 0u);
    Box3 bounds;
    read[0]->snapBounds(bounds, 1);
    // The cube starts at y = 0, so the 7 can only come from the object's translation.
    EXPECT_NEAR(bounds.yMin, 7.0, 1e-6);
    const std::string broken = path("broken.c4d");
    put(broken, "MC50\0\0\0\0DOK5\0\0\0\1");
    EXPECT_EQ(importC4D(broken.c_str(), other.root(), read), -1);
}

}  // namespace format_c4d_test
