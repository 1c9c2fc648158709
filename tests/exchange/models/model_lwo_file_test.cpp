#include "exchange/models/model_lwo_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exchange/models/iff_bytes.h"
#include "tests/exchange/models/model_test_support.h"

namespace model_lwo_file_test {

// The payload of the first chunk with this id inside the form (top level only).
std::vector<uint8_t> chunkOf(const std::vector<uint8_t>& file, const char* id) {
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const size_t length = static_cast<size_t>(file[at + 4]) << 24 | file[at + 5] << 16 |
                              file[at + 6] << 8 | file[at + 7];
        if (std::memcmp(&file[at], id, 4) == 0)
            return std::vector<uint8_t>(file.begin() + static_cast<long>(at) + 8,
                                        file.begin() + static_cast<long>(at + 8 + length));
        at += 8 + length + (length % 2);
    }
    return {};
}

float f32At(const std::vector<uint8_t>& b, size_t at) {
    const uint32_t bits =
        static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
    float f = 0.0f;
    std::memcpy(&f, &bits, 4);
    return f;
}

ModelLWO parse(const std::vector<uint8_t>& bytes, bool* ok = nullptr) {
    ModelLWO model;
    const bool read = parseLWOModel(bytes.data(), bytes.size(), model);
    if (ok != nullptr) *ok = read;
    return model;
}

TEST(LWOModelWriter, LayoutAndReadBack) {
    const PackedObjDB box = model_test::cube(0.0, {0, 0, 1, 1, 1, 1});
    LWOModelWriter writer(60.0);
    SurfaceLWO red;
    red.name = "Red";
    red.colour[1] = red.colour[2] = 0.0f;
    red.sharpness = 50.0;
    writer.addSurface(red);
    writer.addSurface(red);
    SurfaceLWO blue;
    blue.name = "Blue";
    writer.addSurface(blue);
    ExportPass pass;
    pass.mesh = &box;
    pass.name = "Box";
    const std::string parts[6] = {"Red", "Blue", "", "", "", ""};
    ASSERT_TRUE(writer.add(pass, parts, true));
    const std::vector<uint8_t> file = writer.finish();
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "FORM");
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "LWO2");
    const size_t formLength =
        static_cast<size_t>(file[4]) << 24 | file[5] << 16 | file[6] << 8 | file[7];
    EXPECT_EQ(formLength + 8, file.size());
    const std::vector<uint8_t> tags = chunkOf(file, "TAGS");
    EXPECT_EQ(std::string(tags.begin(), tags.end()), std::string("Red\0Blue\0\0", 10));
    const std::vector<uint8_t> layer = chunkOf(file, "LAYR");
    ASSERT_EQ(layer.size(), 18u + 14u);  // "Box-Section 1" and its zero
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&layer[16])), "Box-Section 1");
    // z is mirrored: the cube's points run to z = -1 in the file.
    const std::vector<uint8_t> bbox = chunkOf(file, "BBOX");
    ASSERT_EQ(bbox.size(), 24u);
    EXPECT_EQ(f32At(bbox, 8), -1.0f);
    EXPECT_EQ(f32At(bbox, 20), 0.0f);
    // Corners last first: face 0 of the cube is 0 2 3 1, written 1 3 2 0 over file points.
    const std::vector<uint8_t> pols = chunkOf(file, "POLS");
    EXPECT_EQ(std::string(pols.begin(), pols.begin() + 4), "FACE");
    EXPECT_EQ(pols[5], 4);
    // The surfaces carry GLOS as sharpness / 200 and SMAN in radians.
    const std::vector<uint8_t> surf = chunkOf(file, "SURF");
    const std::string text(surf.begin(), surf.end());
    const size_t glos = text.find("GLOS");
    ASSERT_NE(glos, std::string::npos);
    EXPECT_FLOAT_EQ(f32At(surf, glos + 6), 0.25f);
    const size_t sman = text.find("SMAN");
    ASSERT_NE(sman, std::string::npos);
    EXPECT_NEAR(f32At(surf, sman + 6), 60.0 * 3.14159265 / 180.0, 1e-6);

    bool ok = false;
    const ModelLWO model = parse(file, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(model.surfaces.size(), 2u);
    EXPECT_EQ(model.surfaces[0].sharpness, 51.5);
    ASSERT_EQ(model.pieces.size(), 2u);
    EXPECT_EQ(model.pieces[0].name, "Box-Section 1");
    EXPECT_EQ(model.pieces[0].materialName, "Red");
    EXPECT_EQ(model.pieces[1].materialName, "Blue");
    EXPECT_EQ(model.pieces[0].mesh.elementCount(), 4);  // two quads as triangles
    EXPECT_NEAR(model.smoothingAngles[0], 60.0, 1e-4);
    // Read corners face the way they were written: the first triangle turns as face 0 did.
    const PackedObjDB& mesh = model.pieces[0].mesh;
    const PackedElement* first = mesh.elementRecord(0);
    const Vector3 a = mesh.vertex(mesh.indexList()[first->first]);
    const Vector3 b = mesh.vertex(mesh.indexList()[first->first + 1]);
    const Vector3 c = mesh.vertex(mesh.indexList()[first->first + 2]);
    const double nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Face 0 (0 2 3 1) turns clockwise seen from +z: its normal points to -z.
    EXPECT_LT(nz, 0.0);
    EXPECT_EQ(a.z, 0.0);
}

TEST(LWOModelFile, HostileChunks) {
    // Points and polygons with no LAYR, a polygon count with flag bits, a PTAG naming a polygon
    // far past the list, a VMAP naming point 2^24 - 1, then a cut-short chunk.
    IffBytes b;
    const size_t form = b.begin("FORM");
    b.id("LWO2");
    size_t c = b.begin("TAGS");
    b.s0("S");
    b.patch(c);
    c = b.begin("PNTS");
    for (int i = 0; i < 4; ++i) {
        b.f32(i);
        b.f32(i % 2);
        b.f32(1);
    }
    b.patch(c);
    c = b.begin("POLS");
    b.id("FACE");
    b.u16(0xFC00 | 3);  // flags in the top bits
    b.vx(0);
    b.vx(1);
    b.vx(2);
    b.u16(3);
    b.vx(0);
    b.vx(2);
    b.vx(0xFFFFFF);  // names no point: left out, leaving two corners
    b.patch(c);
    c = b.begin("PTAG");
    b.id("SURF");
    b.vx(0x00FFFFFE);
    b.u16(0);
    b.patch(c);
    c = b.begin("VMAP");
    b.id("TXUV");
    b.u16(2);
    b.s0("uv");
    b.vx(0x00FFFFFF);
    b.f32(0.5);
    b.f32(0.5);
    b.vx(1);
    b.f32(0.25);
    b.f32(0.75);
    b.patch(c);
    b.patch(form);
    std::vector<uint8_t> bytes = b.bytes();
    bool ok = false;
    ModelLWO model = parse(bytes, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(model.pieces.size(), 1u);
    EXPECT_EQ(model.pieces[0].mesh.elementCount(), 1);
    EXPECT_EQ(model.pieces[0].name, "Object 1");

    // Cut anywhere, the file still reads without a fault.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        parse(shorter);
    }
    // Not a LightWave form.
    std::vector<uint8_t> other = bytes;
    std::memcpy(&other[8], "ILBM", 4);
    parse(other, &ok);
    EXPECT_FALSE(ok);
}

TEST(LWOModelFile, UVMapReadBeforeSomeOfTheLayersPoints) {
    // A VMAP ahead of every point (empty map), then one after the first point list: points added
    // later have no UV and read as (0, 0) instead of running past the map.
    for (const bool mapFirst : {true, false}) {
        SCOPED_TRACE(mapFirst ? "map before any point" : "map between point lists");
        IffBytes b;
        const size_t form = b.begin("FORM");
        b.id("LWO2");
        size_t c = b.begin("TAGS");
        b.s0("S");
        b.patch(c);
        const auto points = [&](int from, int count) {
            c = b.begin("PNTS");
            for (int i = from; i < from + count; ++i) {
                b.f32(i);
                b.f32(i % 2);
                b.f32(0);
            }
            b.patch(c);
        };
        if (!mapFirst) points(0, 1);
        c = b.begin("VMAP");
        b.id("TXUV");
        b.u16(2);
        b.s0("uv");
        b.vx(0);
        b.f32(0.5);
        b.f32(0.25);
        b.patch(c);
        points(mapFirst ? 0 : 1, mapFirst ? 3 : 2);
        c = b.begin("POLS");
        b.id("FACE");
        b.u16(3);
        b.vx(0);
        b.vx(1);
        b.vx(2);
        b.patch(c);
        b.patch(form);
        bool ok = false;
        ModelLWO model = parse(b.bytes(), &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(model.pieces.size(), 1u);
        const PackedObjDB& mesh = model.pieces[0].mesh;
        EXPECT_EQ(mesh.elementCount(), 1);
        ASSERT_EQ(mesh.vertexCount(), 3);
        for (int v = 0; v < 3; ++v) {
            const Vector3 uv = mesh.texCoord(v);
            const bool first = mesh.vertex(v).x == 0.0;
            EXPECT_EQ(uv.x, first && !mapFirst ? 0.5 : 0.0) << v;
            EXPECT_EQ(uv.y, first && !mapFirst ? 0.25 : 0.0) << v;
        }
    }
}

TEST(LWOModelFile, OlderFormLayersAndSurfaceNumbers) {
    IffBytes b;
    const size_t form = b.begin("FORM");
    b.id("LWOB");
    size_t c = b.begin("SRFS");
    b.s0("Plain");
    b.patch(c);
    for (int layer = 0; layer < 2; ++layer) {
        c = b.begin("PNTS");
        for (int i = 0; i < 3; ++i) {
            b.f32(i);
            b.f32(i == 2 ? 1 : 0);
            b.f32(0);
        }
        b.patch(c);
        c = b.begin("POLS");
        b.u16(3);
        b.u16(0);
        b.u16(1);
        b.u16(2);
        b.u16(1);  // surface 1
        b.u16(3);
        b.u16(0);
        b.u16(1);
        b.u16(2);
        b.u16(0xFFFF);  // surface -1: no surface, detail polygons follow
        b.u16(1);
        b.patch(c);
    }
    b.patch(form);
    const ModelLWO model = parse(b.bytes());
    ASSERT_EQ(model.pieces.size(), 2u);
    EXPECT_EQ(model.pieces[0].name, "Object 1");
    EXPECT_EQ(model.pieces[1].name, "Object 2");
    EXPECT_EQ(model.pieces[0].mesh.elementCount(), 1);
}

}  // namespace model_lwo_file_test
