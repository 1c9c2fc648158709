/*
 * Checks the FACT model writer and reader against each other and against a separate Python walker
 * that prints the layout of a file as text. Meshes go through the writer, the bytes go to the
 * walker for group, width and material facts, and then to the reader, whose pieces are compared
 * with the mesh that went in. The number conversion is tested alone first, since a mistake shared
 * by writer and reader would cancel out in a round trip. Files the writer would not make are put
 * together chunk by chunk.
 */
#include "exchange/models/model_fact_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "exchange/models/iff_bytes.h"
#include "tests/exchange/models/model_test_support.h"

namespace model_fact_file_test {

// The twelve bytes are little-endian: the mantissa in 0 to 7, two zero bytes, then sign and
// exponent in 10 and 11. For -2.5, which is -1.25 times 2, the exponent is 0x3FFF + 1 = 0x4000,
// the sign bit makes it 0xC000, and 1.25 with its leading one stored is 0xA0000000.
TEST(FACTModelFile, ExtendedReals) {
    const struct {
        double value;
        uint16_t word;  // sign and exponent
        uint32_t high;
    } cases[] = {{0.0, 0, 0},
                 {1.0, 0x3FFF, 0x80000000u},
                 {-2.5, 0xC000, 0xA0000000u},
                 {0.5, 0x3FFE, 0x80000000u},
                 {std::numeric_limits<double>::infinity(), 0x7FFF, 0}};
    for (const auto& c : cases) {
        uint8_t bytes[12];
        doubleToFACTExtended(c.value, bytes);
        EXPECT_EQ(bytes[10] | bytes[11] << 8, c.word) << c.value;
        // The top byte is made unsigned before its shift, because 0x80 moved up by 24 bits does
        // not fit an int.
        EXPECT_EQ(static_cast<uint32_t>(bytes[4] | bytes[5] << 8 | bytes[6] << 16) |
                      static_cast<uint32_t>(bytes[7]) << 24,
                  c.high)
            << c.value;
        EXPECT_EQ(bytes[8] | bytes[9], 0) << c.value;
        EXPECT_EQ(factExtendedToDouble(bytes), c.value) << c.value;
    }
    // These must come back exactly, not nearly. 5e-324 is the smallest subnormal double, which the
    // wider exponent range of the extended format can still hold.
    for (double v : {1e300, -1e-300, 3.141592653589793, 5e-324, -123456.789}) {
        uint8_t bytes[12];
        doubleToFACTExtended(v, bytes);
        EXPECT_EQ(factExtendedToDouble(bytes), v);
    }
}

class FACTWalkerTest : public ff_test::TempFolderTest {
  protected:
    // Writes the bytes to a file in the test's folder and returns what the script prints. A
    // nonzero exit status fails the test with that output as the message, so callers only need to
    // search the text.
    std::string walk(const std::vector<uint8_t>& file) {
        const std::string p = path("walk.fac");
        put(p, std::string(file.begin(), file.end()));
        int status = 0;
        const std::string out =
            model_test::runCommand(std::string("/usr/bin/python3 ") + FF_TEST_DATA_DIR +
                                       "/../exchange/models/fact_walker.py '" + p + "'",
                                   &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
};

TEST_F(FACTWalkerTest, LayoutGroupsWidthsAndSplitPolygons) {
    // A pentagon in part 0 and a hexagon in part 2 of an extruded-like object with materials.
    PackedObjDB mesh;
    for (int i = 0; i < 6; ++i)
        mesh.addPackedVertex(std::cos(static_cast<float>(i)), std::sin(static_cast<float>(i)), 0.5f,
                             0, 0, 0, 0, 1);
    const int pentagon[5] = {0, 1, 2, 3, 4};
    const int hexagon[6] = {0, 1, 2, 3, 4, 5};
    mesh.appendElement(GeometryInterface::kPolygon, 0, 5, pentagon, -1);
    mesh.appendElement(GeometryInterface::kPolygon, 2, 6, hexagon, -1);
    mesh.setFlags(PackedObjDB::kHasNormals);
    ExportPass pass;
    pass.mesh = &mesh;
    pass.name = "Logo";
    FACTPlacement placement;
    placement.world = Matrix4::translationMatrix(1, 2, 3);
    Material3DS glass;
    glass.name = "Glass";
    glass.diffuse[1] = 1.0f;
    glass.transparency = 0.5;
    glass.sharpness = 80.0;
    Material3DS chrome;
    chrome.name = "Chrome";
    chrome.sharpness = 33.0;
    // Indexed by part number, so glass goes to the pentagon and chrome to the hexagon.
    const Material3DS* materials[6] = {&glass, nullptr, &chrome, nullptr, nullptr, nullptr};
    FACTModelWriter writer;
    ASSERT_TRUE(writer.add(pass, placement, materials, true));
    const std::vector<uint8_t> file = writer.finish();
    // Opacity is 255 times one minus the transparency, cut to a whole number: 0.5 gives 127.5 and
    // so 127. The pentagon's group has five vertices although the mesh has six, because a group
    // takes only those its own polygons use.
    const std::string out = walk(file);
    // The pentagon is a quad and a triangle, the hexagon two quads; the translation is mirrored.
    EXPECT_NE(out.find("group Logo-Section 1 vertices 5 polygons 1 children 1 link 0 records 2 "
                       "width 1 translation 1 2 -3 opacity 127 sharpness 80"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("opacity 255 sharpness 33"), std::string::npos) << out;
    EXPECT_NE(out.find("group Logo-Section 3 vertices 6 polygons 1 children 0 link 9 records 2"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("ok"), std::string::npos);

    // Read back: groups as pieces, placed, with the transparency kept.
    ModelFACT model;
    ASSERT_TRUE(parseFACTModel(file.data(), file.size(), model));
    ASSERT_EQ(model.pieces.size(), 3u);  // the empty default group first
    EXPECT_EQ(model.pieces[0].mesh.elementCount(), 0);
    EXPECT_EQ(model.pieces[1].name, "Logo-Section 1");
    EXPECT_EQ(model.pieces[1].mesh.elementCount(), 2);
    EXPECT_TRUE(model.pieces[1].placed);
    // The file holds -3, so the reader has to mirror the translation back.
    EXPECT_DOUBLE_EQ(model.pieces[1].world.m[14], 3.0);
    EXPECT_FLOAT_EQ(static_cast<float>(model.pieces[1].mesh.vertex(0).z), 0.5f);
    ASSERT_EQ(model.materials.size(), 2u);
    // 127 of 255 reads back as a transparency of about 0.502, hence the tolerance.
    EXPECT_NEAR(model.materials[0].transparency, 0.5, 0.01);
    EXPECT_EQ(model.materials[0].diffuse[1], 1.0f);

    // 255 vertices take 1-byte numbers, 256 take 2.
    for (const int n : {255, 256}) {
        // The x of a vertex is its own number, so a corner read back tells which vertex it came
        // from.
        PackedObjDB fan;
        std::vector<int> ring;
        for (int i = 0; i < n; ++i) {
            fan.addPackedVertex(static_cast<float>(i), static_cast<float>(i % 2), 0, 0, 0, 0, 0, 0);
            ring.push_back(i);
        }
        fan.appendElement(GeometryInterface::kPolygon, -1, n, ring.data(), -1);
        FACTModelWriter w;
        pass.mesh = &fan;
        ASSERT_TRUE(w.add(pass, placement, materials, true));
        const std::string text = walk(w.finish());
        EXPECT_NE(text.find(std::string("group Lumi Export vertices ") + std::to_string(n)),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(n == 255 ? "width 1" : "width 2"), std::string::npos) << text;
        // Read back with the same width: 127 records, every corner where the writer put it.
        const std::vector<uint8_t> bytes = w.finish();
        ModelFACT back;
        ASSERT_TRUE(parseFACTModel(bytes.data(), bytes.size(), back));
        ASSERT_EQ(back.pieces.size(), 2u);
        const PackedObjDB& read = back.pieces[1].mesh;
        ASSERT_EQ(read.elementCount(), 127) << n;
        const DynArray<int32_t>& corners = read.indexList();
        int total = 0;
        for (int e = 0; e < read.elementCount(); ++e) {
            const PackedElement* record = read.elementRecord(e);
            // Each record is a fan piece: (0, k, k + 1, k + 2) or the closing (0, k, k + 1).
            const int k = 2 * e + 1;
            for (int c = 0; c < record->count; ++c) {
                const Vector3 p = read.vertex(corners[record->first + c]);
                EXPECT_EQ(p.x, c == 0 ? 0.0 : static_cast<double>(k + c - 1)) << n << " " << e;
            }
            total += record->count;
        }
        EXPECT_EQ(total, n == 255 ? 126 * 4 + 3 : 127 * 4);
    }
}

TEST(FACTModelFile, DamagedAndHostileFiles) {
    // Geometry before any group, a name length past 31, face numbers past the vertices, an
    // ELEM record cut by its chunk, and a chunk longer than the file.
    IffBytes b;
    // Inner chunks are patched before the forms around them, from the inside out, so an outer
    // length covers finished content.
    const size_t form = b.begin("FORM");
    b.id("3DFL");
    size_t c = b.begin("CORD");
    for (int i = 0; i < 3; ++i) {
        b.f32(i);
        b.f32(i == 2 ? 1 : 0);
        b.f32(0);
    }
    b.patch(c);
    c = b.begin("ELEM");
    b.u16(0);
    b.u32(0xFFFFFFFF);
    // Vertex numbers count from one, and zero marks an unused fourth corner, so this record is a
    // triangle over all three points.
    for (uint32_t v : {1u, 2u, 3u, 0u})
        b.u8(v);
    b.u16(0);
    b.u32(0xFFFFFFFF);
    for (uint32_t v : {1u, 2u, 200u, 0u})  // 200 names no vertex: two corners left, no face
        b.u8(v);
    b.u16(0);
    // A record takes ten bytes here, two, four and four numbers; this one stops after three.
    b.u8(9);  // cut
    b.patch(c);
    const size_t grup = b.begin("FORM");
    b.id("GRUP");
    c = b.begin("GINF");
    for (int i = 0; i < 858; ++i)
        b.u8(i == 40 ? 200 : 0);
    b.patch(c);
    b.patch(grup);
    b.patch(form);
    std::vector<uint8_t> bytes = b.bytes();
    ModelFACT model;
    ASSERT_TRUE(parseFACTModel(bytes.data(), bytes.size(), model));
    ASSERT_EQ(model.pieces.size(), 2u);
    EXPECT_EQ(model.pieces[0].name, "FACT default");
    // Of the three records only the first yields a face.
    EXPECT_EQ(model.pieces[0].mesh.elementCount(), 1);
    EXPECT_EQ(model.pieces[1].name.size(), 31u);
    // The results are not compared, as the point is that no length makes the reader run past the
    // bytes. The same model is passed in again and again, and the first round hands over zero
    // bytes.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        parseFACTModel(shorter.data(), shorter.size(), model);
    }
    // Lengths are big-endian, so this is the top byte of the form's length. 0x7F000000 is
    // 2130706432 and the low bytes add little, which is why the message is matched only up to
    // "21".
    bytes[4] = 0x7F;  // the form claims far more than the file holds: cut short
    EXPECT_FALSE(parseFACTModel(bytes.data(), bytes.size(), model));
    EXPECT_EQ(model.failure.rfind("at byte 0: expected a FORM chunk of 21", 0), 0u)
        << model.failure;
    // Another kind of container, with a full eight-byte header, must be refused by its first four
    // letters.
    const std::vector<uint8_t> other = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    EXPECT_FALSE(parseFACTModel(other.data(), other.size(), model));
}

}  // namespace model_fact_file_test
