/*
 * Tests the C4D writer and reader on bytes in memory. What the writer produces is checked twice:
 * by a Python walker script, whose text output is compared, and by the C++ reader. The walker does
 * not share code with the reader, so a mistake made alike in writer and reader can still show. The
 * last test edits or shortens a good file and checks what the reader accepts and keeps.
 */
#include "exchange/models/model_c4d_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/exchange/models/model_test_support.h"

namespace model_c4d_file_test {

class C4DWalkerTest : public ff_test::TempFolderTest {
  protected:
    // Saves the bytes and runs the walker on them. The string is built from a range, so zero bytes
    // inside the file are kept.
    std::string walk(const std::vector<uint8_t>& file) {
        const std::string p = path("walk.c4d");
        put(p, std::string(file.begin(), file.end()));
        int status = 0;
        const std::string out =
            model_test::runCommand(std::string("/usr/bin/python3 ") + FF_TEST_DATA_DIR +
                                       "/../exchange/models/c4d_walker.py '" + p + "'",
                                   &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
};

TEST_F(C4DWalkerTest, LayoutSectionsAndPentagonSplit) {
    // A pentagon in part 0 (a quadrangle and a triangle), a cube's faces in parts 1 and 2.
    PackedObjDB mesh = model_test::cube(0.0, {1, 1, 2, 2, 2, 2});
    // The pentagon reuses cube vertices and goes in part 0, which the cube leaves free.
    const int pentagon[5] = {0, 1, 3, 7, 6};
    mesh.appendElement(GeometryInterface::kPolygon, 0, 5, pentagon, -1);
    ExportPass pass;
    pass.mesh = &mesh;
    pass.name = "Logo";
    C4DPlacement placement;
    // Three different distances, so that the element read back below, 3, can only be the z part.
    placement.world = Matrix4::translationMatrix(1, 2, 3);
    C4DModelWriter writer(40.0);
    MaterialC4D red;
    red.name = "Red";
    red.colour[0] = 1.0f;
    red.sharpness = 50.0;
    red.amount = 0.5;
    writer.addMaterial(red);
    // The same name a second time must not add a second material; the walker and the reader both
    // have to find one.
    writer.addMaterial(red);
    MaterialC4D plain;
    plain.name = "defaultMtl";
    writer.addMaterial(plain);  // never written
    // Indexed by part: 0 and 2 are Red, 1 is the default. In the walker's output that gives
    // material 1, 0 and 1, where 0 stands for no material and counting starts at 1.
    const std::string parts[6] = {"Red", "defaultMtl", "Red", "", "", ""};
    ASSERT_TRUE(writer.add(pass, placement, parts, true));
    const std::vector<uint8_t> file = writer.finish();
    // Five corners become one quadrangle and one triangle. Section numbers are the part plus one,
    // while the part word is 0 for part 0 and 1 for the others.
    const std::string out = walk(file);
    // The smoothing angle goes in radians: 40 degrees is 0.6981.
    EXPECT_NE(out.find("material Red\nobject Logo-Section 1 part 0 vertices 5 quads 1 "
                       "triangles 1 wide 0 material 1 smoothing 0.6981\n"
                       "object Logo-Section 2 part 1 vertices 8 quads 2 triangles 0 wide 0 "
                       "material 0 smoothing 0.6981\n"
                       "object Logo-Section 3 part 1 vertices 8 quads 4 triangles 0 wide 0 "
                       "material 1 smoothing 0.6981\nok"),
              std::string::npos)
        << out;

    ModelC4D model;
    ASSERT_TRUE(parseC4DModel(file.data(), file.size(), model));
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].name, "Red");
    EXPECT_NEAR(model.materials[0].sharpness, 50.0, 1e-4);
    EXPECT_NEAR(model.materials[0].amount, 0.5, 1e-6);
    ASSERT_EQ(model.pieces.size(), 3u);
    EXPECT_EQ(model.pieces[0].name, "Logo-Section 1");
    EXPECT_EQ(model.pieces[0].materialName, "Red");
    // The split pentagon is not joined again: it stays two elements.
    EXPECT_EQ(model.pieces[0].mesh.elementCount(), 2);
    EXPECT_DOUBLE_EQ(model.pieces[0].world.m[14], 3.0);
    // Texture coordinates come back although their chunk follows the polygons.
    EXPECT_NE(model.pieces[1].mesh.flags() & PackedObjDB::kHasTexCoords, 0u);
    // Looks for the value at any vertex, so the test does not depend on vertex order but still
    // shows that real coordinates came back, not just the flag.
    bool quarter = false;
    for (int v = 0; v < model.pieces[1].mesh.vertexCount(); ++v)
        quarter = quarter || model.pieces[1].mesh.texCoord(v).x == 0.25;
    EXPECT_TRUE(quarter);
}

// Polygons without a part are written as one object that, like every part but part 0, carries
// the part word 1; the smoothing angle follows the writer's angle in radians.
TEST_F(C4DWalkerTest, PolygonsWithoutAPartAndTheSmoothingAngle) {
    PackedObjDB mesh = model_test::cube(0.0);
    ExportPass pass;
    pass.mesh = &mesh;
    pass.name = "Box";
    // Degrees times pi / 180, to four places: 40 gives 0.6981 and 90 gives 1.5708. Zero has to be
    // written as zero, not replaced by a default.
    const struct {
        double degrees;
        const char* radians;
    } angles[] = {{40.0, "0.6981"}, {90.0, "1.5708"}, {0.0, "0.0000"}};
    for (const auto& a : angles) {
        // The angle is fixed when the writer is made, so each one needs a new writer; the mesh and
        // pass are shared.
        C4DModelWriter writer(a.degrees);
        ASSERT_TRUE(writer.add(pass, C4DPlacement{}, nullptr, false));
        const std::string out = walk(writer.finish());
        EXPECT_NE(out.find(std::string("object Lumi Export part 1 vertices 8 quads 6 triangles 0 "
                                       "wide 0 material 0 smoothing ") +
                           a.radians + "\nok"),
                  std::string::npos)
            << out;
    }
}

TEST(C4DModelFile, HeadersAndHostileChunks) {
    PackedObjDB mesh = model_test::cube(0.0);
    ExportPass pass;
    pass.mesh = &mesh;
    pass.name = "Box";
    C4DModelWriter writer(40.0);
    ASSERT_TRUE(writer.add(pass, C4DPlacement{}, nullptr, false));
    const std::vector<uint8_t> good = writer.finish();
    // One model takes the result of each parse below, so the counts of 1 also need the reader to
    // discard what an earlier parse left.
    ModelC4D model;
    ASSERT_TRUE(parseC4DModel(good.data(), good.size(), model));
    ASSERT_EQ(model.pieces.size(), 1u);
    EXPECT_EQ(model.pieces[0].name, "Lumi Export");
    // The version is four bytes at 12, high byte first: 0x1387 is 4999 and refused, 0x1388 is 5000
    // and the lowest accepted of the two. The signature edit changes the end of the word at 8.
    const struct {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes;
        bool read;
    } edits[] = {
        {"version 4999", 12, {0, 0, 0x13, 0x87}, false},
        {"version 5000", 12, {0, 0, 0x13, 0x88}, true},
        {"signature", 8, {'D', 'O', 'K', '4'}, false},
        // The vertex count of the object claims far more than its chunk holds.
        {"forged vertex count", 0, {}, true},
    };
    for (const auto& e : edits) {
        // Each edit works on a new copy, so the changes do not add up.
        std::vector<uint8_t> bytes = good;
        if (!e.bytes.empty())
            std::copy(e.bytes.begin(), e.bytes.end(), bytes.begin() + static_cast<long>(e.at));
        EXPECT_EQ(parseC4DModel(bytes.data(), bytes.size(), model), e.read) << e.name;
    }
    // Tries every seventh length from 0 up. The result is left open: the reader just has to return
    // from a file that ends in the middle of a header, count or list.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        std::vector<uint8_t> shorter(good.begin(), good.begin() + static_cast<long>(cut));
        parseC4DModel(shorter.data(), shorter.size(), model);
    }
    // Polygons naming vertices past the list are dropped, counts past the chunk are cut.
    std::vector<uint8_t> bytes = good;
    // Finds the polygon chunk by its id bytes, starting behind the 16-byte file header.
    for (size_t at = 16; at + 12 < bytes.size(); ++at) {
        if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 0x15 &&
            bytes[at + 3] == 0xE2) {
            // This is the high byte of the count, so it now claims more than two billion
            // quadrangles. The 0x40 likewise puts a vertex number far past the cube's eight
            // vertices.
            bytes[at + 8] = 0x7F;   // the quadrangle count
            bytes[at + 16] = 0x40;  // a vertex number
        }
    }
    ASSERT_TRUE(parseC4DModel(bytes.data(), bytes.size(), model));
    ASSERT_EQ(model.pieces.size(), 1u);
    // The count is cut to the six quadrangles that the chunk holds, and the one with the bad
    // vertex number is dropped: 6 - 1 = 5.
    EXPECT_EQ(model.pieces[0].mesh.elementCount(), 5);
}

}  // namespace model_c4d_file_test
