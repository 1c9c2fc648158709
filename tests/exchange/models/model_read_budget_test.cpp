#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/read_budget.h"
#include "exchange/models/model_3ds_file.h"
#include "exchange/models/model_dxf_file.h"
#include "exchange/models/model_formats.h"
#include "exchange/models/obj_model_file.h"
#include "tests/exchange/models/model_test_support.h"
#include "tests/support/recorded_alerts.h"

namespace model_read_budget_test {

std::string u16(uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}

// A little-endian 3DS chunk around its body.
std::string chunk3DS(uint32_t id, const std::string& body) {
    const auto length = static_cast<uint32_t>(body.size() + 6);
    return u16(id) + u16(length & 0xFFFF) + u16(length >> 16) + body;
}

// A named object of one triangle.
std::string triangle3DS(const std::string& name) {
    std::string vertices = u16(3);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) {
        char bytes[4];
        std::memcpy(bytes, &f, 4);
        vertices.append(bytes, 4);
    }
    const std::string faces = u16(1) + u16(0) + u16(1) + u16(2) + u16(0);
    const std::string mesh = chunk3DS(0x4110, vertices) + chunk3DS(0x4120, faces);
    return chunk3DS(0x4000, name + '\0' + chunk3DS(0x4100, mesh));
}

// The triangle inside `levels` editor chunks, each inside the one before.
std::string nested3DS(int levels) {
    std::string body = triangle3DS("deep");
    for (int i = 0; i < levels; ++i)
        body = chunk3DS(0x3D3D, body);
    return chunk3DS(0x4D4D, body);
}

std::string materials3DS(int count) {
    std::string editor;
    for (int i = 0; i < count; ++i)
        editor += chunk3DS(0xAFFF, chunk3DS(0xA000, "M" + std::to_string(i) + '\0'));
    return chunk3DS(0x4D4D, chunk3DS(0x3D3D, editor + triangle3DS("T")));
}

// A DXF of `count` unit squares, face i on layer "L" followed by i modulo layerCount.
std::string squaresDXF(int count, int layerCount) {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
        text += "0\n3DFACE\n8\nL" + std::to_string(i % layerCount) + "\n";
        for (int c = 0; c < 4; ++c) {
            const int xy[2] = {c == 1 || c == 2 ? 1 : 0, c >= 2 ? 1 : 0};
            for (int axis = 0; axis < 3; ++axis)
                text += std::to_string(10 * (axis + 1) + c) + "\n" +
                        std::to_string(axis < 2 ? xy[axis] : 0) + "\n";
        }
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

// An OBJ of one triangle's vertices and `faces` faces over them, every `perGroup` faces in a
// group of their own (0: no groups).
std::string trianglesOBJ(int faces, int perGroup) {
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < faces; ++i) {
        if (perGroup > 0 && i % perGroup == 0) text += "g part" + std::to_string(i) + "\n";
        text += "f 1 2 3\n";
    }
    return text;
}

const uint8_t* bytesOf(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

// Whether a reader took the file, and the pieces it kept.
struct Read {
    bool ok;
    size_t pieces;
};

Read readOBJ(const std::string& text, ReadBudget& budget) {
    std::vector<ImportedPiece> pieces;
    bool normals = false;
    const bool ok = parseOBJModel(bytesOf(text), text.size(), pieces, normals, budget);
    return {ok, pieces.size()};
}

Read read3DS(const std::string& text, ReadBudget& budget) {
    Model3DS model;
    const bool ok = parse3DSModel(bytesOf(text), text.size(), model, budget);
    return {ok, model.pieces.size() + model.materials.size()};
}

Read readDXF(const std::string& text, ReadBudget& budget) {
    ModelDXF model;
    const bool ok = parseDXFModel(bytesOf(text), text.size(), model, budget);
    return {ok, model.pieces.size()};
}

// What the readers count, to the unit: a file that needs exactly `need` of a budget reads with
// that much and is refused, keeping nothing, with one less.
TEST(ModelReadBudget, ReadersCountWhatTheyKeep) {
    struct Case {
        const char* name;
        Read (*read)(const std::string&, ReadBudget&);
        std::string bytes;
        int64_t ReadLimits::*budget;
        int64_t need;
    };
    const Case cases[] = {
        // Vertices and kept corners are points; texture vertices and normals are not.
        {"OBJ faces", readOBJ, trianglesOBJ(40, 0), &ReadLimits::points, 3 + 40 * 3},
        {"OBJ attributes", readOBJ,
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n", &ReadLimits::points,
         3 + 3},
        // A corner naming no vertex is not kept.
        {"OBJ bad corners", readOBJ, trianglesOBJ(1, 0) + "f 1 2 3 9 -7\n", &ReadLimits::points,
         3 + 3 + 3},
        {"OBJ groups", readOBJ, trianglesOBJ(8, 1), &ReadLimits::records, 8},
        {"3DS nesting", read3DS, nested3DS(20), &ReadLimits::nesting, 21},
        // Ten materials and the object.
        {"3DS records", read3DS, materials3DS(10), &ReadLimits::records, 11},
        {"3DS points", read3DS, materials3DS(1), &ReadLimits::points, 3 + 3},
        {"DXF points", readDXF, squaresDXF(30, 1), &ReadLimits::points, 30 * 4},
        {"DXF layers", readDXF, squaresDXF(10, 10), &ReadLimits::records, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadLimits limits;
        limits.*c.budget = c.need;
        ReadBudget enough(limits);
        const Read read = c.read(c.bytes, enough);
        EXPECT_TRUE(read.ok);
        EXPECT_GT(read.pieces, 0u);
        EXPECT_FALSE(enough.exceeded());
        limits.*c.budget = c.need - 1;
        ReadBudget tooSmall(limits);
        const Read refused = c.read(c.bytes, tooSmall);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.pieces, 0u);
        EXPECT_TRUE(tooSmall.exceeded());
    }
}

class ModelReadBudgetTest : public model_test::SceneTest {
  protected:
    void SetUp() override {
        model_test::SceneTest::SetUp();
        saved_ = defaultReadLimits();
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
    }
    void TearDown() override {
        setDefaultReadLimits(saved_);
        setAlertMessageHandler(nullptr);
        model_test::SceneTest::TearDown();
    }

    ReadLimits saved_;
};

// Each format refuses a small file that repeats what it holds once it goes over a low budget:
// the budget's message, no object and no material left; the same file reads within the
// defaults.
TEST_F(ModelReadBudgetTest, FilesOverALowBudgetAreRefusedWithItsMessage) {
    // Three cubes exported in the format stand in for a file of many objects or points.
    DynArray<Object*> cubes;
    for (int i = 0; i < 3; ++i)
        cubes.append(addObject(("cube" + std::to_string(i)).c_str(),
                               model_test::cube(2.0 * i, {-1, -1, -1, -1, -1, -1})));
    struct Case {
        const char* name;
        int code;
        std::string bytes;  // empty: the three cubes as the format's writer gives them
        int64_t ReadLimits::*budget;
        int64_t limit;
        const char* message;
    };
    const Case cases[] = {
        {"OBJ faces over three vertices", kModelObj, trianglesOBJ(40, 0), &ReadLimits::points, 100,
         "more than 100 points"},
        {"OBJ groups", kModelObj, trianglesOBJ(8, 1), &ReadLimits::records, 5,
         "more than 5 records"},
        {"3DS nested chunks", kModel3ds, nested3DS(20), &ReadLimits::nesting, 8,
         "more than 8 nesting levels"},
        {"3DS materials", kModel3ds, materials3DS(10), &ReadLimits::records, 5,
         "more than 5 records"},
        {"DXF faces", kModelDxf, squaresDXF(30, 1), &ReadLimits::points, 100,
         "more than 100 points"},
        {"DXF layers", kModelDxf, squaresDXF(10, 10), &ReadLimits::records, 5,
         "more than 5 records"},
        {"LWO points and corners", kModelLwo, "", &ReadLimits::points, 50, "more than 50 points"},
        {"C4D objects", kModelC4D, "", &ReadLimits::records, 2, "more than 2 records"},
        {"FACT groups", kModelFact, "", &ReadLimits::records, 2, "more than 2 records"},
        {"FACT points", kModelFact, "", &ReadLimits::points, 50, "more than 50 points"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelFormat* format = modelFormatByCode(c.code);
        ASSERT_NE(format, nullptr);
        const std::string file = path("file" + std::to_string(n++) + format->extension);
        if (c.bytes.empty()) {
            ASSERT_EQ(format->writer(file.c_str(), cubes, ModelExportOptions()), 0);
        } else {
            put(file, c.bytes);
        }
        ReadLimits low = saved_;
        low.*c.budget = c.limit;
        setDefaultReadLimits(low);
        const int objects = scene.objectCount();
        const int materials = scene.materialCount();
        ff_test::alerts().clear();
        DynArray<Object*> refused;
        EXPECT_EQ(format->reader(file.c_str(), scene.root(), refused, 40.0), -1);
        setDefaultReadLimits(saved_);
        EXPECT_EQ(refused.count(), 0);
        EXPECT_EQ(scene.objectCount(), objects);
        EXPECT_EQ(scene.materialCount(), materials);
        ASSERT_EQ(ff_test::alerts().size(), 1u);
        EXPECT_NE(ff_test::alerts()[0].find(c.message), std::string::npos) << ff_test::alerts()[0];

        DynArray<Object*> read;
        EXPECT_EQ(format->reader(file.c_str(), scene.root(), read, 40.0), 0);
        EXPECT_GT(read.count(), 0);
        EXPECT_EQ(ff_test::alerts().size(), 1u);
    }
}

}  // namespace model_read_budget_test
