/*
 * Tests the 3DS reader and writer on bytes in memory, without a scene or a file. The Bytes builder
 * and the chunk function nest hand-made chunks, which parse feeds to the reader, so well-formed
 * and damaged layouts can be spelled out exactly. The writer tests look at the raw chunk headers,
 * then pass the bytes to the same reader. Names, vertex counts and face counts are tried at the
 * limits of the format.
 */
#include "exchange/models/model_3ds_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/exchange/models/model_test_support.h"

namespace model_3ds_file_test {

// Hand-made chunks, little-endian.
struct Bytes {
    // The builder methods append here and return the object itself, so that calls can be chained
    // in file order.
    std::vector<uint8_t> b;
    // Keeps the low 16 bits, low byte first: 0x4D3D becomes 3D 4D. Higher bits are dropped, not
    // reported.
    Bytes& u16(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    // The low half goes first, so 0x00012345 becomes 45 23 01 00.
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // The bit pattern is copied as it is and then written through u32, so the byte order does not
    // depend on the machine.
    Bytes& f32(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    // Strings end with a zero byte: "Red" takes four bytes.
    Bytes& str(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        return *this;
    }
    Bytes& add(const Bytes& o) {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
};

// A chunk is a 2-byte id, a 4-byte length and the body. The length counts its own 6-byte header,
// so a 2-byte body gives 8.
Bytes chunk(uint32_t id, const Bytes& body, int64_t lengthChange = 0) {
    Bytes out;
    out.u16(id).u32(static_cast<uint32_t>(static_cast<int64_t>(body.b.size()) + 6 + lengthChange));
    return out.add(body);
}

// A named triangle mesh of four vertices and two faces; face 1 in the material group.
Bytes meshObject(const std::string& name, const std::string& material, uint32_t badCorner = 0) {
    Bytes vertices;
    vertices.u16(4);
    // The last point is off the plane of the others and used by face 1 alone, so a test can tell
    // the two faces' pieces apart.
    const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 2}};
    for (const auto& v : p)
        vertices.f32(v[0]).f32(v[1]).f32(v[2]);
    Bytes tex;
    // Four pairs, one for each vertex: (1, 2.5), (-0.25, 3e10), (0, 0) and (0.5, 0.5). The first
    // two lie on or outside the 0 to 1 range and exercise the wrapping.
    tex.u16(4).f32(1.0f).f32(2.5f).f32(-0.25f).f32(3e10f).f32(0).f32(0).f32(0.5f).f32(0.5f);
    Bytes faces;
    // Two faces of three corners and a fourth word each: 0, 1, 2 and 0, 2, 3. A non-zero badCorner
    // replaces the 3; zero means no damage.
    faces.u16(2).u16(0).u16(1).u16(2).u16(0xFFFF).u16(0).u16(2).u16(badCorner ? badCorner : 3);
    faces.u16(0xFFFF);
    if (!material.empty()) {
        Bytes group;
        group.str(material).u16(2).u16(1).u16(9);  // face 9 does not exist
        // The group chunk belongs inside the face chunk, behind the face list, so it is added
        // before the faces are wrapped.
        faces.add(chunk(0x4130, group));
    }
    Bytes tri;
    tri.add(chunk(0x4110, vertices)).add(chunk(0x4140, tex)).add(chunk(0x4120, faces));
    Bytes named;
    // The name is plain bytes in front of the nested chunk, without a header of its own.
    named.str(name).add(chunk(0x4100, tri));
    return chunk(0x4000, named);
}

Bytes materialChunk(const std::string& name, uint8_t r) {
    Bytes colour;
    // Blue is 255 in either material, so "Red" is really r = 1, b = 1; the test checks both
    // channels.
    colour.b = {r, 0, 255};
    Bytes percent;
    // The two forms of a percentage are both covered: a 16-bit 40 is read as 0.4, and a float 0.25
    // stays 0.25.
    percent.u16(40);
    Bytes body;
    body.add(chunk(0xA000, Bytes().str(name)))
        .add(chunk(0xA020, chunk(0x0011, colour)))
        .add(chunk(0xA040, chunk(0x0030, percent)))
        .add(chunk(0xA050, chunk(0x0031, Bytes().f32(0.25f))));
    return chunk(0xAFFF, body);
}

// The model is returned whether or not the read succeeded, so a test can also look at the pieces
// and the failure text of a refused file.
Model3DS parse(const Bytes& file, bool* ok = nullptr) {
    Model3DS model;
    const bool read = parse3DSModel(file.b.data(), file.b.size(), model);
    if (ok != nullptr) *ok = read;
    return model;
}

TEST(Model3DSFile, MeshesSplitByMaterialWithAxesAndWrappedTexCoords) {
    Bytes editor;
    editor.add(materialChunk("Red", 255)).add(materialChunk("Blue", 0));
    editor.add(meshObject("Thing", "Blue")).add(meshObject("", ""));
    const Model3DS model = parse(chunk(0x4D4D, chunk(0x3D3D, editor)));
    ASSERT_EQ(model.materials.size(), 2u);
    EXPECT_EQ(model.materials[0].name, "Red");
    EXPECT_FLOAT_EQ(model.materials[0].diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(model.materials[0].diffuse[2], 1.0f);
    EXPECT_DOUBLE_EQ(model.materials[0].shininess, 0.4);
    EXPECT_DOUBLE_EQ(model.materials[0].transparency, 0.25);
    // Thing: face 0 without a group takes the first material, face 1 is Blue; the unnamed mesh
    // is the third piece of the import.
    ASSERT_EQ(model.pieces.size(), 3u);
    EXPECT_EQ(model.pieces[0].name, "Thing");
    EXPECT_EQ(model.pieces[0].materialName, "Red");
    EXPECT_EQ(model.pieces[1].name, "Thing");
    EXPECT_EQ(model.pieces[1].materialName, "Blue");
    EXPECT_EQ(model.pieces[2].name, "Object 3");
    const PackedObjDB& first = model.pieces[0].mesh;
    ASSERT_EQ(first.elementCount(), 1);
    // The file's mesh has four vertices, but a piece keeps just those its faces use.
    ASSERT_EQ(first.vertexCount(), 3);
    // File (X, Y, Z) becomes (X, Z, -Y); vertex 3 of the file is (0, 0, 2).
    const PackedObjDB& second = model.pieces[1].mesh;
    ASSERT_EQ(second.vertexCount(), 3);
    // Face 1 has corners 0, 2 and 3, so the piece's vertex 2 is file vertex 3: (0, 0, 2) becomes
    // (0, 2, 0). In the first piece it is file vertex 2: (1, 1, 0) becomes (1, 0, -1).
    EXPECT_EQ(second.vertex(2).y, 2.0);
    EXPECT_EQ(first.vertex(2).z, -1.0);
    // Texture coordinates 1.0, 2.5, -0.25 and 3e10 become 1.0, 0.5, 0.75 and 0.
    EXPECT_FLOAT_EQ(static_cast<float>(first.texCoord(0).x), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(first.texCoord(0).y), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(first.texCoord(1).x), 0.75f);
    EXPECT_FLOAT_EQ(static_cast<float>(first.texCoord(1).y), 0.0f);
}

TEST(Model3DSFile, WrapTable) {
    // Values are brought into 0 to 1 by dropping whole steps: -0.25 becomes 0.75. A positive whole
    // number such as 2.0 gives 1, so a texture's far edge does not jump to 0, while -1.0 gives 0.
    // Huge values give 0: 9.5e9 is still wrapped, 3e10 is not.
    const struct {
        double in;
        float out;
    } cases[] = {{1.0, 1.0f}, {2.5, 0.5f},  {-0.25, 0.75f}, {2.0, 1.0f},   {-1.0, 0.0f},
                 {0.0, 0.0f}, {3e10, 0.0f}, {-3e10, 0.0f},  {9.5e9, 1.0f}, {1e300, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(wrap3DSTexCoord(c.in), c.out) << c.in;
    EXPECT_EQ(wrap3DSTexCoord(std::nan("")), 0.0f);
}

TEST(Model3DSFile, DamagedAndHostileFiles) {
    // A file may start at the inner 0x3D3D chunk; the outer 0x4D4D one is not required.
    const Bytes good = chunk(0x3D3D, meshObject("A", ""));
    struct Case {
        const char* name;
        Bytes file;
        bool read;
        size_t pieces;
        // Left empty, it means that the reader must give no failure text. That holds for files
        // that are read and also for some that are refused, such as one that is not 3DS.
        const char* failure = "";  // where a damaged file is refused
    };
    // The bad chunk sits at byte 6, right behind its parent's header. A length of 0 would never
    // move a reader forward, so it has to be refused.
    Bytes zeroLength = chunk(0x3D3D, Bytes().u16(0x4000).u32(0).add(meshObject("B", "")));
    // The first mesh is sound, yet no piece may be returned: a wrong chunk length refuses the
    // whole file.
    Bytes pastParent = chunk(0x3D3D, Bytes().add(meshObject("A", "")).u16(0x4000).u32(9999));
    // Containers nested far deeper than any real file: refused by the read budget's nesting.
    Bytes deep = meshObject("deep", "");
    for (int i = 0; i < 1000; ++i)
        deep = chunk(0x3D3D, deep);
    // Claims 65535 vertices with four bytes of data behind the count. This is read without
    // failure, but no piece comes of it.
    Bytes hugeCount =
        chunk(0x3D3D, chunk(0x4000, Bytes().str("C").add(
                                        chunk(0x4100, chunk(0x4110, Bytes().u16(0xFFFF).f32(1))))));
    Bytes truncated = good;
    // The sound file has 140 bytes: vertices 56, texture coordinates 40 and faces 24, then 6 for
    // the mesh header, 8 for the object header with its name and 6 for the outermost chunk. Three
    // fewer leave the 137 of the expected text.
    truncated.b.resize(truncated.b.size() - 3);
    const std::vector<Case> cases = {
        {"good", good, true, 1},
        {"not 3DS", chunk(0x1234, meshObject("A", "")), false, 0},
        {"too short", Bytes().u16(0x4D4D), false, 0},
        {"chunk length under 6", zeroLength, false, 0, "at byte 6: expected a chunk of 0 bytes"},
        {"chunk past its parent", pastParent, false, 0, "expected a chunk of 9999 bytes"},
        {"deep nesting", deep, false, 0},
        {"vertex count past the chunk", hugeCount, true, 0},
        {"face corner past the vertices", chunk(0x3D3D, meshObject("D", "", 60000)), true, 1},
        {"cut short", truncated, false, 0,
         "at byte 0: expected a chunk of 140 bytes, where the file ends after 137"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const Model3DS model = parse(c.file, &ok);
        EXPECT_EQ(ok, c.read) << c.name;
        EXPECT_EQ(model.pieces.size(), c.pieces) << c.name;
        // An empty expectation is compared for equality, because searching for an empty string
        // would succeed on any text.
        if (*c.failure == '\0')
            EXPECT_EQ(model.failure, "") << c.name;
        else
            EXPECT_NE(model.failure.find(c.failure), std::string::npos) << c.name << model.failure;
    }
    // The bad corner's face is left out, the good one kept.
    const Model3DS bad = parse(chunk(0x3D3D, meshObject("D", "", 60000)));
    ASSERT_EQ(bad.pieces.size(), 1u);
    EXPECT_EQ(bad.pieces[0].mesh.elementCount(), 1);
}

TEST(Model3DSWriter, ChunkLayoutNamesAndLimits) {
    // Frame -1 adds no suffix, and the number written is counted from 1: frame 4 gives ".5", with
    // the name cut to seven bytes before it. The last name is five two-byte letters, and its cut
    // at eight bytes leaves four whole ones.
    const struct {
        const char* name;
        int frame;
        int passes;
        const char* written;
    } names[] = {
        {"Logo", 0, 12, "Logo.1.1"},
        {"Headline", -1, 1, "Headline"},
        {"Background", -1, 1, "Backgrou"},
        {"Background", 4, 30, "Backgro.5"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", -1, 1, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}};
    for (const auto& n : names)
        EXPECT_EQ(name3DSObject(n.name, n.frame, n.passes), n.written) << n.name;
    // A name an earlier object took gets a number before its frame, within 10 bytes.
    const std::set<std::string> taken = {"TextBloc", "TextBloc~1", "Backgro.5", "Logo",
                                         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"};
    // The frame suffix stays last and the stem gives way: in "Backgr~1.5" two bytes go to "~1" and
    // two to ".5", leaving six of the ten. "TextBloc" skips "~1" because that is taken too.
    const struct {
        const char* written;
        int frame;
        const char* unique;
    } clashes[] = {{"TextBloc", -1, "TextBloc~2"},
                   {"Backgro.5", 4, "Backgr~1.5"},
                   {"Logo", -1, "Logo~1"},
                   {"Free", -1, "Free"},
                   {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", -1, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9~1"}};
    for (const auto& c : clashes)
        EXPECT_EQ(unique3DSObjectName(c.written, c.frame, taken), c.unique) << c.written;

    const PackedObjDB box = model_test::cube(0.0, {0, 0, 1, 1, 1, 1});
    Model3DSWriter writer;
    Material3DS red;
    red.name = "Red";
    red.diffuse[0] = 1.0f;
    red.shininess = 0.5;
    writer.addMaterial(red);
    writer.addMaterial(red);  // once per name
    ExportPass pass;
    pass.mesh = &box;
    pass.name = "Box";
    // Material names by part number. The box uses parts 0 and 1, and part 1 has none.
    const std::string parts[6] = {"Red", "", "", "", "", ""};
    ASSERT_TRUE(writer.add(pass, parts));
    const std::vector<uint8_t> file = writer.finish();
    // These read the file's low-byte-first numbers from single bytes, so no position has to be
    // aligned.
    const auto u16 = [&](size_t at) { return file[at] | file[at + 1] << 8; };
    const auto u32 = [&](size_t at) { return static_cast<size_t>(u16(at) | u16(at + 2) << 16); };
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(u16(0), 0x4D4D);
    // Chunk lengths include the header: the outer one spans the whole file, and the next, starting
    // at byte 6, the rest of it.
    EXPECT_EQ(u32(2), file.size());
    EXPECT_EQ(u16(6), 0x3D3D);
    EXPECT_EQ(u32(8), file.size() - 6);
    EXPECT_EQ(u16(12), 0xAFFF);
    // One material: the next top chunk after it is the named object.
    const size_t object = 12 + u32(14);
    EXPECT_EQ(u16(object), 0x4000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[object + 6])), "Box");

    // Read back: 12 triangles in two materials' pieces.
    Model3DS model;
    ASSERT_TRUE(parse3DSModel(file.data(), file.size(), model));
    ASSERT_EQ(model.pieces.size(), 1u);  // one material in the file: all faces are its
    EXPECT_EQ(model.pieces[0].mesh.elementCount(), 12);
    EXPECT_EQ(model.pieces[0].materialName, "Red");

    // 65534 vertices fit; 65535 do not.
    for (const int n : {65534, 65535}) {
        PackedObjDB big;
        for (int i = 0; i < n; ++i)
            big.addPackedVertex(static_cast<float>(i), 0, 0, 0, 0, 0, 0, 0);
        const int tri[3] = {0, 1, 2};
        big.appendElement(GeometryInterface::kPolygon, -1, 3, tri, -1);
        Model3DSWriter w;
        // The pass holds a pointer and not the mesh, so it is set anew for each mesh, which lives
        // for one round.
        pass.mesh = &big;
        EXPECT_EQ(w.add(pass, parts), n < 65535) << n;
    }
    // A polygon whose triangles pass the limit, though it is one element.
    PackedObjDB fan;
    std::vector<int> ring;
    for (int i = 0; i < 40000; ++i) {
        fan.addPackedVertex(static_cast<float>(i), static_cast<float>(i % 7), 0, 0, 0, 0, 0, 0);
        ring.push_back(i);
    }
    // A polygon of n corners splits into n - 2 triangles: 39998 here, and 79996 with the second
    // copy. That is past what a 16-bit face count can hold, though the 40000 vertices would fit.
    fan.appendElement(GeometryInterface::kPolygon, -1, 40000, ring.data(), -1);
    fan.appendElement(GeometryInterface::kPolygon, -1, 40000, ring.data(), -1);
    Model3DSWriter w;
    pass.mesh = &fan;
    EXPECT_FALSE(w.add(pass, parts));
}

}  // namespace model_3ds_file_test
