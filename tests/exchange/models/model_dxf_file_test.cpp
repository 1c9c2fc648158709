/*
 * Exercises the DXF reader and writer on text held in memory, together with the colour palette and
 * the cleaning of layer names. The writer is fed small meshes through an export pass and its
 * literal groups are compared. The reader gets text built here instead: face() makes one 3DFACE
 * entity, file() wraps entities in a section with its closing groups, and parse() hands over the
 * result. Damaged inputs are cut and patched from that same text, so the searches and byte
 * positions in them depend on how the two helpers lay out their lines.
 */
#include "exchange/models/model_dxf_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/exchange/models/model_test_support.h"

namespace model_dxf_file_test {

bool parse(const std::string& text, ModelDXF& model) {
    return parseDXFModel(reinterpret_cast<const uint8_t*>(text.data()), text.size(), model);
}

// Valid indices run from 1 to 256, so 0 and 257 just outside must return false. The comparison
// allows only a few units in the last place, which means the three-decimal rows have to match the
// table's own values and not a computed shade.
TEST(ModelDXFFile, PaletteRows) {
    const struct {
        int index;
        float r, g, b;
    } rows[] = {{1, 1, 0, 0},
                {2, 1, 1, 0},
                {7, 1, 1, 1},
                {8, 0, 0, 0},
                {9, 0, 0, 1},
                {10, 1, 0, 0},
                {11, 1, 0.498f, 0.498f},
                {13, 0.651f, 0.325f, 0.325f},
                {20, 1, 0.247f, 0},
                {21, 1, 0.624f, 0.498f},
                {30, 1, 0.498f, 0},
                {50, 1, 1, 0},
                {90, 0, 1, 0},
                {130, 0, 1, 1},
                {170, 0, 0, 1},
                {210, 1, 0, 1},
                {250, 0.196f, 0.196f, 0.196f},
                {255, 0.867f, 0.867f, 0.867f},
                {256, 1, 1, 1}};
    for (const auto& row : rows) {
        float rgb[3];
        ASSERT_TRUE(dxfPaletteColor(row.index, rgb)) << row.index;
        EXPECT_FLOAT_EQ(rgb[0], row.r) << row.index;
        EXPECT_FLOAT_EQ(rgb[1], row.g) << row.index;
        EXPECT_FLOAT_EQ(rgb[2], row.b) << row.index;
    }
    float rgb[3];
    EXPECT_FALSE(dxfPaletteColor(0, rgb));
    EXPECT_FALSE(dxfPaletteColor(257, rgb));
    const struct {
        float rgb[3];
        int index;
    } nearest[] = {{{1, 1, 1}, 7}, {{0, 0, 0}, 8}, {{0, 0, 1}, 5}, {{0.5f, 0.5f, 0.5f}, 252}};
    // Several indices share a colour, and the lower one has to win: white is both 7 and 256 and
    // gives 7, and pure blue gives 5 although 9 and 170 are the same blue.
    for (const auto& n : nearest)
        EXPECT_EQ(nearestDXFPaletteColor(n.rgb), n.index);
    // Spaces and punctuation are replaced one for one and not merged, so the "), " after the
    // version becomes three underscores and the name keeps its length.
    EXPECT_EQ(sanitizeDXFLayerName("Logo (v1.2), a/b\\c!"), "Logo__v1_2___a_b_c_");
}

// The colours are indexed by part number, while layer names count from one: part 0 is red and
// named Sec_1, part 2 is named Sec_3. Blue is given for part 2, yet with the last argument false
// it must come out as grey 252.
TEST(ModelDXFWriter, FacesLayersAndColours) {
    const PackedObjDB parted = model_test::cube(0.0, {0, 0, 2, 2, 2, 2});
    const float red[3] = {1, 0, 0};
    const float blue[3] = {0, 0, 1};
    const float* colours[6] = {red, nullptr, blue, nullptr, nullptr, nullptr};
    ExportPass pass;
    pass.mesh = &parted;
    pass.name = "Logo (1)";
    DXFModelWriter writer("\r\n");
    ASSERT_TRUE(writer.add(pass, colours, false));
    const std::string text = writer.finish();
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(text.rfind("999\r\nCREATED_BY_VELLORAN_3D-LUMENBRIGHT\r\n999\r\nDXF_FILE\r\n  0\r\n"
                         "SECTION\r\n  2\r\nENTITIES\r\n0\r\n3DFACE\r\n  8\r\nLogo__1_-Sec_1\r\n"
                         "62\r\n   1\r\n10\r\n0.000000\r\n20\r\n",
                         0),
              0u);
    // Not an extruded object: the second section is grey.
    EXPECT_NE(text.find("  8\r\nLogo__1_-Sec_3\r\n62\r\n   252\r\n"), std::string::npos);
    // The expected ending is exactly 22 characters with its CR LF pairs, so a change to the text
    // needs a new count too.
    EXPECT_EQ(text.substr(text.size() - 22), "0\r\nENDSEC\r\n   0\r\nEOF\r\n");

    // A triangle repeats its third corner; polygons without a part go to Lumi_Export.
    PackedObjDB triangle;
    triangle.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 0);
    triangle.addPackedVertex(1, 0, 0, 0, 0, 0, 0, 0);
    triangle.addPackedVertex(1, 2, 0, 0, 0, 0, 0, 0);
    const int corners[3] = {0, 1, 2};
    triangle.appendElement(GeometryInterface::kPolygon, -1, 3, corners, -1);
    DXFModelWriter plain("\n");
    pass.mesh = &triangle;
    ASSERT_TRUE(plain.add(pass, colours, true));
    const std::string t = plain.finish();
    EXPECT_NE(t.find("  8\nLumi_Export\n62\n   252\n"), std::string::npos);
    // Groups 12, 22, 32 hold the third corner and 13, 23, 33 the fourth; both must read (1, 2, 0).
    EXPECT_NE(t.find("12\n1.000000\n22\n2.000000\n32\n0.000000\n13\n1.000000\n23\n2.000000\n33\n"),
              std::string::npos);

    // Polylines only: no polygon, the export must fail.
    PackedObjDB line;
    line.addPackedVertex(0, 0, 0, 0, 0, 0, 0, 0);
    line.addPackedVertex(1, 0, 0, 0, 0, 0, 0, 0);
    const int ends[2] = {0, 1};
    line.appendElement(GeometryInterface::kPolyline, -1, 2, ends, -1);
    pass.mesh = &line;
    EXPECT_FALSE(plain.add(pass, colours, true));
}

// Builds a unit square at z = 0, or a triangle. A null colour leaves group 62 out altogether. The
// code lines start with a space and the values do not, which lets DamagedFiles search for " 33"
// and find the code, never a coordinate.
std::string face(const char* layer, const char* colour, bool triangle = false,
                 const char* eol = "\r\n") {
    std::string out = std::string("  0") + eol + "3DFACE" + eol + "  8" + eol + layer + eol;
    if (colour != nullptr) out += std::string(" 62") + eol + colour + eol;
    const char* values[12] = {"0", "0", "0", "1", "0", "0", "1", "1", "0", "0", "1", "0"};
    // Both assignments belong to the condition, joined by a comma. They move the fourth corner
    // from (0, 1, 0) to (1, 1, 0), the same as the third.
    if (triangle) values[9] = "1", values[10] = "1";
    const char* codes[12] = {"10", "20", "30", "11", "21", "31",
                             "12", "22", "32", "13", "23", "33"};
    for (int i = 0; i < 12; ++i)
        out += std::string(" ") + codes[i] + eol + values[i] + eol;
    return out;
}

std::string file(const std::string& faces, const char* eol = "\r\n") {
    return std::string("  0") + eol + "SECTION" + eol + "  2" + eol + "ENTITIES" + eol + faces +
           "  0" + eol + "ENDSEC" + eol + "  0" + eol + "EOF" + eol;
}

TEST(ModelDXFFile, LayersColoursAndLineEnds) {
    for (const char* eol : {"\r\n", "\n"}) {
        ModelDXF model;
        // Layer B comes before and after A, so pieces must follow first appearance, not the
        // alphabet. The last face has no colour and must still join B, which keeps the material of
        // its first face.
        ASSERT_TRUE(parse(file(face("B", "5", false, eol) + face("A", "5", true, eol) +
                                   face("B", nullptr, false, eol),
                               eol),
                          model))
            << (eol[0] == '\r' ? "CR LF" : "LF");
        ASSERT_EQ(model.pieces.size(), 2u);
        EXPECT_EQ(model.pieces[0].name, "B");
        EXPECT_EQ(model.pieces[0].materialName, "DXF color 5");
        EXPECT_EQ(model.pieces[0].mesh.elementCount(), 2);
        EXPECT_EQ(model.pieces[0].mesh.vertexCount(), 4);  // equal corners are one vertex
        EXPECT_EQ(model.pieces[1].name, "A");
        // The triangle's repeated corner is dropped.
        EXPECT_EQ(model.pieces[1].mesh.elementRecord(0)->count, 3);
        ASSERT_EQ(model.colours[1].size(), 3u);
        EXPECT_EQ(model.colours[1][2], 1.0f);
    }
    // An unusable colour does not fail the read, unlike an unusable coordinate: 0, 300 and a word
    // all load with no red in them, and only 1 gives red.
    const struct {
        const char* value;
        float red;
    } colours[] = {{"0", 0.0f}, {"300", 0.0f}, {"1", 1.0f}, {"junk", 0.0f}};
    for (const auto& c : colours) {
        ModelDXF model;
        ASSERT_TRUE(parse(file(face("L", c.value)), model));
        EXPECT_EQ(model.colours[0][0], c.red) << c.value;
    }
}

TEST(ModelDXFFile, DamagedFiles) {
    std::string incomplete = face("A", nullptr);
    // Cutting before " 33" leaves eleven of the twelve coordinates.
    incomplete.resize(incomplete.find(" 33"));
    // Another entity after a face ends it; codes repeated inside a face count once.
    std::string repeated = face("A", nullptr);
    // Two more groups with code 10 bring the coordinate groups to thirteen while code 33 is still
    // absent, so a reader that merely counted groups would take the face as complete.
    repeated.insert(repeated.find(" 33"), " 10\r\n5\r\n 10\r\n6\r\n");
    repeated.erase(repeated.find(" 33"));
    // One line doubled puts a value where a code belongs (or a code where a value does).
    const auto doubled = [](std::string text, const std::string& line) {
        // Only the first occurrence is doubled. The text is a copy, so the caller's faces stay as
        // they were, and the line must occur in it, since insert throws on a position that was not
        // found.
        text.insert(text.find(line), line);
        return text;
    };
    // Two faces with their coordinates written as the writer writes them ("1.000000").
    std::string two = face("A", nullptr) + face("A", nullptr);
    for (const char* digit : {"0", "1"}) {
        // The space at the end belongs to the code line that follows, which keeps the match to
        // value lines. The last value of all has no code after it and stays a bare "0".
        const std::string value = std::string("\r\n") + digit + "\r\n ";
        for (size_t at = two.find(value); at != std::string::npos; at = two.find(value, at + 1))
            two.replace(at + 2, 1, std::string(digit) + ".000000");
    }
    // Ends right behind the digits of the first code 23, without even its line end.
    const std::string cutAfterCode = file(two).substr(0, file(two).find(" 23\r\n") + 3);
    // Where a position is expected, it is counted from the text: the opening lines of file() take
    // 5 + 9 + 5 + 10 bytes, so the first line after them starts at byte 29. A file that is empty
    // or has no entities reads well with no pieces, but one without its closing groups is refused.
    const struct {
        const char* name;
        std::string text;
        bool read;
        size_t pieces;
        // Left empty, it is found in whatever message there is, so such a case checks only the
        // result and the number of pieces.
        std::string said = "";  // what the failure says
    } cases[] = {
        {"face lacking coordinates, then a face", file(incomplete + face("B", nullptr)), false, 0},
        {"face lacking coordinates at the end", file(incomplete), false, 0},
        {"repeated code does not complete a face", file(repeated), false, 0},
        {"no ENDSEC",
         file(face("A", nullptr)).substr(0, file(face("A", nullptr)).find("  0\r\nENDSEC")), false,
         0},
        {"another entity ends the face", file(face("A", nullptr) + "  0\r\nLINE\r\n 10\r\n9\r\n"),
         true, 1},
        {"empty", "", true, 0},
        {"no entities", "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n", true,
         0},
        {"no end-of-file group", "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  0\r\nENDSEC\r\n", false, 0},
        {"garbage code lines", file("xx\r\nyy\r\n" + face("A", nullptr)), false, 0,
         "at byte 29: expected a group code (a whole number) where the line reads \"xx\""},
        {"a doubled value line", file(doubled(two, "3DFACE\r\n")), false, 0,
         "expected a group code (a whole number) where the line reads \"3DFACE\""},
        {"a doubled code line", file(doubled(two, " 21\r\n")), false, 0,
         "expected a group code (a whole number) where the line reads \"0.000000\""},
        {"a doubled coordinate", file(doubled(two, "1.000000\r\n")), false, 0,
         "expected a group code (a whole number) where the line reads \"1.000000\""},
        {"a coordinate that is no number",
         file(std::string(two).replace(two.find(" 22\r\n") + 5, 8, "x")), false, 0,
         "expected a number for group code 22 where the line reads \"x\""},
        {"a blank line after the end", file(face("A", nullptr)) + "\r\n", true, 1},
        // Cut after a coordinate's code: the message tells the file's end, not a byte far past it.
        {"cut after a code line", cutAfterCode, false, 0,
         ("at byte " + std::to_string(cutAfterCode.size()) +
          ": expected a number for group code 23 where the file ends")},
    };
    for (const auto& c : cases) {
        ModelDXF model;
        EXPECT_EQ(parse(c.text, model), c.read) << c.name;
        // A refused file must leave no pieces behind, even when whole faces came before the
        // damage, as in the case without ENDSEC.
        EXPECT_EQ(model.pieces.size(), c.read ? c.pieces : 0u) << c.name;
        EXPECT_NE(model.failure.find(c.said), std::string::npos) << c.name << ": " << model.failure;
    }
}

}  // namespace model_dxf_file_test
