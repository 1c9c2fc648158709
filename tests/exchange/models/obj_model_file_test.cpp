/*
 * Checks the OBJ reader and writer on text in memory, without files or a scene. Reading tests pass
 * text to parse, which returns one ImportedPiece for each named group, and then follow a piece's
 * mesh from element record to index list to vertex. Writing tests fill an ExportPass, add it to an
 * OBJModelWriter, whose text and vertex numbering run on from one add to the next, and search that
 * text. The last test joins the two by reading written text and writing it again.
 */
#include "exchange/models/obj_model_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/exchange/models/model_test_support.h"

namespace obj_model_file_test {

// The parser's return value is dropped, so callers assert the number of pieces before they index
// them. The flag goes through a local because the parser needs a bool to write to, while normals
// may be null.
std::vector<ImportedPiece> parse(const std::string& text, bool* normals = nullptr) {
    std::vector<ImportedPiece> pieces;
    bool fileNormals = false;
    parseOBJModel(reinterpret_cast<const uint8_t*>(text.data()), text.size(), pieces, fileNormals);
    if (normals != nullptr) *normals = fileNormals;
    return pieces;
}

// The positions of element e's corners, as "x,y,z" texts.
std::vector<std::string> cornerPositions(const PackedObjDB& mesh, int e) {
    std::vector<std::string> out;
    const PackedElement* record = mesh.elementRecord(e);
    for (int c = 0; c < record->count; ++c) {
        const Vector3 p = mesh.vertex(mesh.indexList()[record->first + c]);
        // Coordinates are cut to whole numbers, so this suits only vertices with whole
        // coordinates: 0.6 would read as 0.
        out.push_back(std::to_string(static_cast<int>(p.x)) + "," +
                      std::to_string(static_cast<int>(p.y)) + "," +
                      std::to_string(static_cast<int>(p.z)));
    }
    return out;
}

const char* kFourVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// Each text holds one face, and the corner positions tell which vertices its numbers chose.
// Negative numbers count back from the last vertex: of four, -3 -2 -1 are vertices 2, 3 and 4. A
// backslash joins the next line but still separates numbers, so a 2 glued to it and the 3 that
// follows are two corners, not 23.
TEST(OBJModelFile, CornerFormsAndRelativeIndices) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> corners;
        bool tex;
        bool normals;
    };
    // A corner that names no vertex is left out and the rest of the face stays. In "1 9 2 0 3 -5"
    // with four vertices, 9 is past the end, 0 is no index and -5 falls before the first, which
    // leaves 1 2 3. The twenty-digit number does not fit in 64 bits and must not wrap round to a
    // valid index.
    const std::vector<Case> cases = {
        {"plain",
         std::string(kFourVertices) + "f 1 2 3\n",
         {"0,0,0", "1,0,0", "1,1,0"},
         false,
         false},
        {"relative",
         std::string(kFourVertices) + "f -3 -2 -1\n",
         {"1,0,0", "1,1,0", "0,1,0"},
         false,
         false},
        {"vertex//normal",
         std::string(kFourVertices) + "vn 0 0 5\nf 1//1 2//1 3//1\n",
         {"0,0,0", "1,0,0", "1,1,0"},
         false,
         true},
        {"vertex/texture",
         std::string(kFourVertices) + "vt 0.5 0.5\nf 1/1 2/1 3/1\n",
         {"0,0,0", "1,0,0", "1,1,0"},
         true,
         false},
        {"continued",
         std::string(kFourVertices) + "f 1 2 \\\n 3 4\n",
         {"0,0,0", "1,0,0", "1,1,0", "0,1,0"},
         false,
         false},
        {"continued, glued backslash",
         std::string(kFourVertices) + "f 1 2\\\n3\n",
         {"0,0,0", "1,0,0", "1,1,0"},
         false,
         false},
        {"CR LF and tabs",
         "v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nf\t1 2\t3\r\n",
         {"0,0,0", "1,0,0", "1,1,0"},
         false,
         false},
        {"out of range dropped",
         std::string(kFourVertices) + "f 1 9 2 0 3 -5\n",
         {"0,0,0", "1,0,0", "1,1,0"},
         false,
         false},
        {"huge index dropped",
         std::string(kFourVertices) + "f 1 2 99999999999999999999 3\n",
         {"0,0,0", "1,0,0", "1,1,0"},
         false,
         false},
    };
    for (const Case& c : cases) {
        const auto pieces = parse(c.text);
        ASSERT_EQ(pieces.size(), 1u) << c.name;
        const PackedObjDB& mesh = pieces[0].mesh;
        ASSERT_EQ(mesh.elementCount(), 1) << c.name;
        EXPECT_EQ(cornerPositions(mesh, 0), c.corners) << c.name;
        EXPECT_EQ((mesh.flags() & PackedObjDB::kHasTexCoords) != 0, c.tex) << c.name;
        EXPECT_EQ((mesh.flags() & PackedObjDB::kHasNormals) != 0, c.normals) << c.name;
    }
}

TEST(OBJModelFile, NormalsAreUnitAndTextureIndexPastTexturesNamesANormal) {
    // 6 texture vertices and 8 normals: "4/7" takes normal 7 for that corner.
    std::string text = kFourVertices;
    for (int i = 0; i < 6; ++i)
        text += "vt 0.1 0.2\n";
    for (int i = 0; i < 8; ++i)
        text += "vn 0 0 " + std::to_string(i + 1) + "\n";
    // This ninth normal has length 5, so as a unit vector it is (0.6, 0.8, 0).
    text += "vn 3 4 0\n";
    text += "f 4/7 1 2\nf 1//9 2//9 3//9\n";
    const auto pieces = parse(text);
    ASSERT_EQ(pieces.size(), 1u);
    const PackedObjDB& mesh = pieces[0].mesh;
    ASSERT_EQ(mesh.elementCount(), 2);
    const int first = mesh.indexList()[mesh.elementRecord(0)->first];
    // Normal 7 was given as (0, 0, 7), so a z of 1 shows the scaling to unit length. Had 7 been
    // taken as a texture vertex, the x checked next would be 0.1.
    EXPECT_FLOAT_EQ(static_cast<float>(mesh.normal(first).z), 1.0f);
    EXPECT_EQ(mesh.texCoord(first).x, 0.0);
    const int second = mesh.indexList()[mesh.elementRecord(1)->first];
    EXPECT_FLOAT_EQ(static_cast<float>(mesh.normal(second).x), 0.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(mesh.normal(second).y), 0.8f);
}

TEST(OBJModelFile, GroupsInOrderOfFirstAppearance) {
    // Naming a group again returns to its piece. Piece a gets the face before any group line, "1 2
    // 4" and the last "1 2 3", so 3 faces; b gets "2 3 4" and "1 3 4", so 2. Only the first word
    // after "g" is the name.
    const std::string text = std::string(kFourVertices) +
                             "f 1 2 3\n"  // before any group: the first group named
                             "g a\nf 1 2 4\ng b extra words\nf 2 3 4\ng\nf 1 3 4\ng a\nf 1 2 3\n"
                             "g c\nf 7 8 9\n";  // nothing valid: an empty piece
    const auto pieces = parse(text);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].name, "a");
    EXPECT_EQ(pieces[0].mesh.elementCount(), 3);
    EXPECT_EQ(pieces[1].name, "b");
    EXPECT_EQ(pieces[1].mesh.elementCount(), 2);  // the nameless "g" line changed nothing
    EXPECT_EQ(pieces[2].name, "c");
    EXPECT_EQ(pieces[2].mesh.elementCount(), 0);
    // Each piece keeps only the vertices its faces use.
    EXPECT_EQ(pieces[0].mesh.vertexCount(), 4);
    // The two faces of b have six corners but share vertices 3 and 4, which are stored once.
    EXPECT_EQ(pieces[1].mesh.vertexCount(), 4);
    const auto plain = parse(std::string(kFourVertices) + "f 1 2 3\n");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].name, "OBJ default");
}

TEST(OBJModelFile, LinesOfAnyLengthAndShortLines) {
    // A polygon of 5,000 corners on one line of over 40,000 bytes.
    std::string text;
    std::string face = "f";
    for (int i = 0; i < 5000; ++i) {
        text += "v " + std::to_string(i) + " 0 0\n";
        face += " " + std::to_string(i + 1);
    }
    // The bare "v" and the "v 1" must count as vertices 5001 and 5002, or later indices would
    // shift; the last face has three corners only if they do.
    text += face + "\nv\nvt\nvn\nv 1\nf 5000 5001 5002\n";
    bool normals = false;
    const auto pieces = parse(text, &normals);
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].mesh.elementCount(), 2);
    EXPECT_EQ(pieces[0].mesh.elementRecord(0)->count, 5000);
    EXPECT_EQ(pieces[0].mesh.elementRecord(1)->count, 3);
    EXPECT_TRUE(normals);  // a "vn" line, however short, is a normal
}

// The "fo" line makes a polygon just as "f" does, and elements of mixed kinds keep the order of
// their lines.
TEST(OBJModelFile, PolylinesAndPoints) {
    const auto pieces = parse(std::string(kFourVertices) + "l 1 2 3\np 4\nfo 1 2 3\n");
    ASSERT_EQ(pieces.size(), 1u);
    const PackedObjDB& mesh = pieces[0].mesh;
    ASSERT_EQ(mesh.elementCount(), 3);
    EXPECT_EQ(mesh.elementRecord(0)->kind, GeometryInterface::kPolyline);
    EXPECT_EQ(mesh.elementRecord(1)->kind, GeometryInterface::kPointSet);
    EXPECT_EQ(mesh.elementRecord(2)->kind, GeometryInterface::kPolygon);
}

// OBJ numbers vertices through the whole file, not per object: each cube has 8, so the second one
// runs from 9 to 16.
TEST(OBJModelWriter, IndicesRunOnAcrossObjectsWithCRLF) {
    const PackedObjDB a = model_test::cube(0.0);
    const PackedObjDB b = model_test::cube(5.0);
    OBJModelWriter writer("\r\n");
    ExportPass pass;
    pass.mesh = &a;
    pass.name = "first";
    writer.add(pass);
    pass.mesh = &b;
    pass.name = "second";
    writer.add(pass);
    const std::string& text = writer.text();
    EXPECT_EQ(text.rfind("#\r\n# *** Velloran Lumenbright generated OBJ file ***\r\n#\r\n", 0), 0u);
    EXPECT_NE(text.find("# Object 'first'\r\n#\r\n# 8 vertices.\r\n# 8 texture vertices.\r\n"
                        "# 8 normals.\r\n# 6 polygons.\r\n#\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("v 1.000000 0.000000 0.000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("vt 0.250000 0.000000 0.000000\r\n"), std::string::npos);
    // The cube's first face is 0, 2, 3, 1; adding 1 because OBJ counts from one, and 8 for the
    // first cube, gives 9, 11, 12, 10.
    EXPECT_NE(text.find("#\r\ng second\r\n#\r\nf 9/9/9 11/11/11 12/12/12 10/10/10\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_EQ(text.find(" 17/"), std::string::npos);
}

TEST(OBJModelWriter, GroupsByPartWithUnderscoresAndCornerForms) {
    // Sections are named by part number plus one, so parts 0 and 2 become Section_1 and Section_3.
    // The mesh has no texture coordinates, which gives corners the "1//1" form.
    const PackedObjDB parted = model_test::cube(0.0, {0, 0, 2, 2, 2, 6}, false);
    OBJModelWriter writer("\n");
    ExportPass pass;
    pass.mesh = &parted;
    // The reader takes only one word as a group's name, so the space must become an underscore in
    // "g" lines; the comment line keeps it.
    pass.name = "two words";
    writer.add(pass);
    const std::string& text = writer.text();
    EXPECT_NE(text.find("# Object 'two words'\n"), std::string::npos);
    EXPECT_NE(text.find("g two_words-Section_1\n#\nf 1//1 3//3 4//4 2//2\nf "), std::string::npos);
    EXPECT_NE(text.find("g two_words-Section_3\n"), std::string::npos);
    EXPECT_EQ(text.find("Section 2"), std::string::npos);
    // Part 6 is never written: 5 faces in all.
    size_t faces = 0;
    for (size_t at = text.find("\nf "); at != std::string::npos; at = text.find("\nf ", at + 1))
        ++faces;
    EXPECT_EQ(faces, 5u);
    // A profile-frame pass names the frame.
    OBJModelWriter framed("\n");
    // The pass still holds the parted mesh and its name. Frames count from 0 but are named from 1,
    // so 2 becomes Frm3.
    pass.frame = 2;
    framed.add(pass);
    EXPECT_NE(framed.text().find("g two_words-Frm3-Section_1\n"), std::string::npos);
    const PackedObjDB plain = model_test::cube(0.0);
    OBJModelWriter whole("\n");
    // A mesh without parts has no section to name, so the group is called by its frame alone.
    pass.mesh = &plain;
    whole.add(pass);
    EXPECT_NE(whole.text().find("g two_words-Frame_3\n"), std::string::npos);
}

TEST(OBJModelWriter, WrittenTextReadsBack) {
    const PackedObjDB a = model_test::cube(0.0, {0, 0, 1, 1, 1, 1});
    OBJModelWriter writer("\r\n");
    ExportPass pass;
    pass.mesh = &a;
    pass.name = "box";
    writer.add(pass);
    const auto pieces = parse(writer.text());
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].name, "box-Section_1");
    EXPECT_EQ(pieces[0].mesh.elementCount(), 2);
    EXPECT_EQ(pieces[1].mesh.elementCount(), 4);
    OBJModelWriter again("\r\n");
    for (const ImportedPiece& piece : pieces) {
        pass.mesh = &piece.mesh;
        pass.name = piece.name;
        again.add(pass);
    }
    const auto twice = parse(again.text());
    ASSERT_EQ(twice.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // Each part touches all 8 corners of the cube, and the second text lists both sets, 16
        // vertices in all. A piece that took in the other's vertices, or stored shared ones twice,
        // would no longer match in count.
        EXPECT_EQ(twice[i].mesh.vertexCount(), pieces[i].mesh.vertexCount());
        EXPECT_EQ(twice[i].mesh.vertices()[0], pieces[i].mesh.vertices()[0]);
    }
}

}  // namespace obj_model_file_test
