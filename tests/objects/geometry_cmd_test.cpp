/*
 * Checks the text form of a PackedObjDB in both directions: a mesh goes out as keyword lines
 * through GeometryCmd, and lines come back in through a GeometryCmd on a MemCmdIO stack. The two
 * helpers written() and feed() carry most tests, which compare text, per-command results, or the
 * stored elements, index list and vertices. A mesh outlives the command that fills it, so a later
 * feed() can name vertices loaded by an earlier one. Refused input is judged by its result and by
 * what it leaves in the mesh.
 */
#include "objects/geometry_cmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/command_io.h"
#include "core/mem_cmd_io.h"
#include "core/numbered_name.h"
#include "geometry/packed_obj_db.h"
#include "platform/memory_block.h"
#include "tests/scene/keyword_lines.h"

namespace geometry_cmd_test {

// The writer's lines without the stream's layout.
std::string written(PackedObjDB& mesh) {
    // The text holds only the mesh lines, without begin and end, so callers that want the block
    // popped on reading add the end line themselves.
    GeometryCmd cmd(&mesh);
    return keyword_lines::plainLines(keyword_lines::writeLines(cmd));
}

// Feeds the text to a GeometryCmd over mesh the way a scene loader does: one command after
// another, going on after a failed one, until "end" pops the block or the input runs out.
// The result of every command, in order.
std::vector<int> feed(PackedObjDB& mesh, const std::string& text, bool* popped = nullptr) {
    // One byte more than the text is allocated, and the copy below leaves that byte untouched.
    plat::MemoryBlock block;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return a vector.
    EXPECT_TRUE(block.allocate(text.size() + 1, true));
    std::memcpy(block.lock(), text.data(), text.size());
    block.unlock();
    // Both the block and the command are declared before the MemCmdIO that uses them, so they are
    // destroyed after it.
    GeometryCmd cmd(&mesh);
    MemCmdIO io(nullptr);
    EXPECT_EQ(io.attachRead(&block, 0), 0);
    io.pushObject(&cmd);
    std::vector<int> results;
    // The depth starts at 1 with the pushed command. An accepted "end" takes it to 0 and stops the
    // loop even if text follows. Text without an "end" stops it through hasMore(), with the depth
    // still above 0, which is how popped tells the two apart.
    while (io.hasMore() && io.stackDepth() > 0)
        results.push_back(io.processNext());
    if (popped != nullptr) *popped = io.stackDepth() == 0;
    return results;
}

// Packed vertex k at (k, 2k, 0.5) with (u, v) = (0.25, 0.75) and normal +z.
int addVertex(PackedObjDB& mesh, int k) {
    // Only the position depends on k, so the first number of a written pv line tells which vertex
    // it came from.
    const float f = static_cast<float>(k);
    return mesh.addPackedVertex(f, 2.0f * f, 0.5f, 0.25f, 0.75f, 0.0f, 0.0f, 1.0f);
}

// An element holds no corners itself, only a run in the mesh's shared index list: first 3 and
// count 3 means entries 3, 4 and 5. Nothing is checked here, so i must name an existing element
// whose run lies inside the list.
std::vector<int> elementIndices(const PackedObjDB& mesh, int i) {
    const PackedElement* e = mesh.elementRecord(i);
    std::vector<int> out;
    for (int k = 0; k < e->count; ++k)
        out.push_back(mesh.indexList()[e->first + k]);
    return out;
}

// Three positions, texture coordinates and normals whose entry k carries k in every value
// (position (k, 10k, 100k), coordinate (k/10, k/100), normal along x, y or z).
const char* const kIndexedLists =
    "v 0 0 0\nv 1 10 100\nv 2 20 200\n"
    "vt 0 0 0\nvt 0.1 0.01 0\nvt 0.2 0.02 0\n"
    "vn 1 0 0\nvn 0 1 0\nvn 0 0 1\n";

TEST(GeometryCmd, WritesUsedVerticesInOrderOfFirstUse) {
    PackedObjDB mesh;
    for (int k = 0; k < 5; ++k)
        addVertex(mesh, k);
    const int a[3] = {1, 2, 3};
    // The first triangle turns 1, 2, 3 into 0, 1, 2. This one shares 3 and 2, which become 2 and
    // 1, and brings in 4 as the next free number, 3, so it is written as 2 1 3.
    const int b[3] = {3, 2, 4};
    mesh.appendPolygon(3, a, 0, 0, -1);
    mesh.appendPolygon(3, b, 1, 1, -1);
    // Vertex 0 is used by nothing and is dropped; the others are renumbered from 0.
    EXPECT_EQ(written(mesh),
              "pv 1.000000 2.000000 0.500000 0.250000 0.750000 0.000000 0.000000 1.000000\n"
              "pv 2.000000 4.000000 0.500000 0.250000 0.750000 0.000000 0.000000 1.000000\n"
              "pv 3.000000 6.000000 0.500000 0.250000 0.750000 0.000000 0.000000 1.000000\n"
              "pv 4.000000 8.000000 0.500000 0.250000 0.750000 0.000000 0.000000 1.000000\n"
              "# 4 packed vertices\n"
              "pf3 0 0 1 2\n"
              "pf3 1 2 1 3\n"
              "# 2 elements\n");
}

TEST(GeometryCmd, QuadAndPolygonKeywordsAndFirstMaterialOnly) {
    PackedObjDB mesh;
    for (int k = 0; k < 5; ++k)
        addVertex(mesh, k);
    const int quad[4] = {0, 1, 2, 3};
    // The quad has already claimed 0 to 3 in order and 4 comes next, so renumbering changes
    // nothing and the indices read back can be compared with these directly.
    const int pent[5] = {4, 3, 2, 1, 0};
    // The materials differ on purpose: the packed line carries only the 2, so on reading the
    // second material becomes 2 as well and the 5 is lost.
    mesh.appendPolygon(4, quad, 2, 5, -1);
    mesh.appendPolygon(5, pent, -3, -3, -1);
    const std::string text = written(mesh);
    // The newlines on both sides make the match a whole line, so extra numbers at the end would be
    // noticed.
    EXPECT_NE(text.find("\npf4 2 0 1 2 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\npfn 5 -3 4 3 2 1 0\n"), std::string::npos) << text;

    PackedObjDB back;
    bool popped = false;
    for (int r : feed(back, text + "end GeometryCmd\n", &popped))
        EXPECT_EQ(r, 0);
    EXPECT_TRUE(popped);
    // Fatal, because the lines below read records through pointers that need both elements to
    // exist.
    ASSERT_EQ(back.elementCount(), 2);
    EXPECT_EQ(back.elementRecord(0)->material, 2);
    EXPECT_EQ(back.elementRecord(0)->secondMaterial, 2);
    EXPECT_EQ(back.elementRecord(1)->material, -3);
    EXPECT_EQ(back.elementRecord(1)->tag, -1);
    EXPECT_EQ(elementIndices(back, 1), (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST(GeometryCmd, WriteReadWriteIsByteIdentical) {
    PackedObjDB mesh;
    for (int k = 0; k < 7; ++k)
        addVertex(mesh, k);
    const int tri[3] = {6, 0, 1};
    const int quad[4] = {1, 2, 3, 4};
    // The indexed form has its own numbering by first use: 4, 5, 6 become 0, 1, 2 here, and the
    // point set's 5 and 2 then become 1 and 3.
    const int line[3] = {4, 5, 6};
    const int points[2] = {5, 2};
    mesh.appendPolygon(3, tri, 1, 4, 7);
    mesh.appendElement(GeometryInterface::kPolyline, 3, 3, line, -1);
    mesh.appendPolygon(4, quad, 0, 0, -1);
    mesh.appendElement(GeometryInterface::kPointSet, 2, 2, points, -1);
    const std::string first = written(mesh);
    // Polylines and point sets have no packed keywords and come in the indexed form.
    EXPECT_NE(first.find("\nln 3 3 0/0/0 1/1/1 2/2/2\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\npn 2 2 1/1/1 3/3/3\n"), std::string::npos) << first;

    PackedObjDB back;
    for (int r : feed(back, first + "end GeometryCmd\n"))
        EXPECT_EQ(r, 0);
    ASSERT_EQ(back.elementCount(), 4);
    // The polyline was appended second but comes back third, because the packed polygons are
    // written ahead of the indexed elements. The mesh read back is already in that order, so
    // writing it again can give the same text.
    EXPECT_EQ(back.elementRecord(2)->kind, GeometryInterface::kPolyline);
    EXPECT_EQ(back.elementRecord(3)->kind, GeometryInterface::kPointSet);
    EXPECT_EQ(written(back), first);
}

TEST(GeometryCmd, IndexedTrianglePairsTheListsByCorner) {
    struct Case {
        const char* line;
        bool texCoords;
        bool normals;
    };
    // Both slashes stay even when a part is left out: 1//1 has no texture coordinate, 1/1/ no
    // normal, and 1// only a position.
    const Case cases[] = {
        {"f3 0 0/0/0 1/1/1 2/2/2\n", true, true},
        {"f3 0 0//0 1//1 2//2\n", false, true},
        {"f3 0 0/0/ 1/1/ 2/2/\n", true, false},
        {"f3 0 0// 1// 2//\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PackedObjDB mesh;
        for (int r : feed(mesh, std::string(kIndexedLists) + c.line))
            EXPECT_EQ(r, 0);
        ASSERT_EQ(mesh.elementCount(), 1);
        const PackedElement* e = mesh.elementRecord(0);
        EXPECT_EQ(e->kind, GeometryInterface::kPolygon);
        EXPECT_EQ(e->count, 3);
        EXPECT_EQ(e->material, 0);
        for (int k = 0; k < 3; ++k) {
            // Indexed corners end up as packed vertices too, so they are reached through the index
            // list like those of a pf3 line.
            const PackedVertex& v = mesh.vertices()[mesh.indexList()[e->first + k]];
            EXPECT_FLOAT_EQ(v.x, static_cast<float>(k));
            EXPECT_FLOAT_EQ(v.z, static_cast<float>(100 * k));
            // Corner 2 expects (0.2, 0.02) from entry 2 of the vt list. A part left out of the
            // line has to read as zero.
            EXPECT_FLOAT_EQ(v.u, c.texCoords ? 0.1f * static_cast<float>(k) : 0.0f);
            EXPECT_FLOAT_EQ(v.v, c.texCoords ? 0.01f * static_cast<float>(k) : 0.0f);
            // Normal k points along axis k, so corner 1 expects 0 1 0. As an array the components
            // can be matched against the corner number.
            const float n[3] = {v.nx, v.ny, v.nz};
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(n[axis], c.normals && axis == k ? 1.0f : 0.0f);
        }
    }
}

TEST(GeometryCmd, IndexedElementKindsAndCounts) {
    struct Case {
        const char* line;
        int kind;
        int count;
        int material;
    };
    // Keywords ending in n give the count before the material, so "fn 5 2" is five corners of
    // material 2, while in "l2 3" the count comes from the keyword and 3 is the material. A
    // material may also be a word: on gives 1 and off gives 0. A corner may be named twice in one
    // element.
    const Case cases[] = {
        {"f4 1 0// 1// 2// 0//\n", GeometryInterface::kPolygon, 4, 1},
        {"fn 5 2 0// 1// 2// 1// 0//\n", GeometryInterface::kPolygon, 5, 2},
        {"l2 3 0// 1//\n", GeometryInterface::kPolyline, 2, 3},
        {"l3 3 0// 1// 2//\n", GeometryInterface::kPolyline, 3, 3},
        {"l4 3 0// 1// 2// 0//\n", GeometryInterface::kPolyline, 4, 3},
        {"ln 2 on 0// 2//\n", GeometryInterface::kPolyline, 2, 1},
        {"p 4 2//\n", GeometryInterface::kPointSet, 1, 4},
        {"pn 3 off 0// 1// 2//\n", GeometryInterface::kPointSet, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PackedObjDB mesh;
        for (int r : feed(mesh, std::string(kIndexedLists) + c.line))
            EXPECT_EQ(r, 0);
        ASSERT_EQ(mesh.elementCount(), 1);
        EXPECT_EQ(mesh.elementRecord(0)->kind, c.kind);
        EXPECT_EQ(mesh.elementRecord(0)->count, c.count);
        EXPECT_EQ(mesh.elementRecord(0)->material, c.material);
        EXPECT_EQ(mesh.elementRecord(0)->tag, -1);
    }
}

TEST(GeometryCmd, PackedPolygonWithBothMaterialsAndFlags) {
    PackedObjDB mesh;
    std::string text;
    for (int k = 0; k < 5; ++k)
        text += numberedName("pv ", k) + " 0 0 0 0 0 0 1\n";
    // After the count, which only Pfn has, come both materials, the cap flag, the several-loops
    // flag and then the corners. "Pf3 3 4 0 1 4 3 2" is therefore materials 3 and 4, cap 0,
    // several loops 1 and corners 4, 3, 2.
    text += "Pfn 5 1 2 1 0 0 1 2 3 4\nPf3 3 4 0 1 4 3 2\nPf4 0 0 0 0 0 1 2 3\n";
    for (int r : feed(mesh, text))
        EXPECT_EQ(r, 0);
    ASSERT_EQ(mesh.vertexCount(), 5);
    EXPECT_FLOAT_EQ(mesh.vertices()[3].x, 3.0f);
    EXPECT_FLOAT_EQ(mesh.vertices()[3].nz, 1.0f);
    ASSERT_EQ(mesh.elementCount(), 3);
    const PackedElement* e = mesh.elementRecord(0);
    EXPECT_EQ(e->kind, 0);
    EXPECT_EQ(e->count, 5);
    EXPECT_EQ(e->material, 1);
    EXPECT_EQ(e->secondMaterial, 2);
    EXPECT_EQ(e->cap, 1);
    EXPECT_EQ(e->severalLoops, 0);
    EXPECT_EQ(e->tag, -1);
    EXPECT_EQ(elementIndices(mesh, 0), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(mesh.elementRecord(1)->cap, 0);
    EXPECT_EQ(mesh.elementRecord(1)->severalLoops, 1);
    EXPECT_EQ(mesh.elementRecord(1)->secondMaterial, 4);
    EXPECT_EQ(mesh.elementRecord(2)->count, 4);
}

TEST(GeometryCmd, BothFormsMixInOneBlock) {
    PackedObjDB mesh;
    // The f3 line creates packed vertices 0, 1 and 2, so the pv line after it becomes vertex 3 and
    // pf3 can name vertices from both forms.
    const std::string text = std::string(kIndexedLists) +
                             "f3 0 0/0/0 1/1/1 2/2/2\n"
                             "pv 9 9 9 0 0 0 0 1\n"
                             "pf3 5 0 1 3\n"
                             "end GeometryCmd\n";
    bool popped = false;
    for (int r : feed(mesh, text, &popped))
        EXPECT_EQ(r, 0);
    EXPECT_TRUE(popped);
    ASSERT_EQ(mesh.vertexCount(), 4);
    ASSERT_EQ(mesh.elementCount(), 2);
    EXPECT_EQ(elementIndices(mesh, 1), (std::vector<int>{0, 1, 3}));
    EXPECT_FLOAT_EQ(mesh.vertices()[3].x, 9.0f);
}

// A damaged line fails, adds no element and leaves the index list as it was; reading goes on
// and the next good line still lands.
TEST(GeometryCmd, DamagedLinesAddNothing) {
    // The second material of 40000 would fit an unsigned 16-bit value, and negative materials are
    // accepted elsewhere, so the range is the signed one.
    const char* const cases[] = {
        "f4 0 1/2 0/0/0 1/1/1 2/2/2\n",        // texture index without its second slash
        "f3 0 1 0/0/0 1/1/1\n",                // position alone
        "f3 0 0/0/0 1/1/1 9/2/2\n",            // position naming no entry
        "f3 0 0/0/0 1/7/1 2/2/2\n",            // texture coordinate naming no entry
        "f3 0 0/0/0 1/1/1 2/2/5\n",            // normal naming no entry
        "f3 0 0/0/0 1/1/1 99999999999/2/2\n",  // index past the int range
        "f3 x 0/0/0 1/1/1 2/2/2\n",            // material not a number
        "f3 70000 0// 1// 2//\n",              // material wider than 16 bits
        "fn -3 0 0// 1// 2//\n",               // negative count
        "fn 70000 0 0// 1// 2//\n",            // more corners than an element holds
        "pf3 0 0 1 7\n",                       // packed index naming no vertex
        "pfn -1 0 0 1 2\n",                    // negative packed count
        "pfn 65536 0 0 1 2\n",                 // too many packed corners
        "Pf3 0 40000 0 0 0 1 2\n",             // second material wider than 16 bits
    };
    // Loaded by a separate feed, so that the damaged line gives the first result of the next one.
    // The three pv lines are what the closing pf3 line refers to.
    const std::string lists =
        std::string(kIndexedLists) + "pv 0 0 0 0 0 0 0 1\npv 1 0 0 0 0 0 0 1\npv 1 1 0 0 0 0 0 1\n";
    for (const char* line : cases) {
        SCOPED_TRACE(line);
        PackedObjDB mesh;
        for (int r : feed(mesh, lists))
            ASSERT_EQ(r, 0);
        const std::vector<int> results = feed(mesh, std::string(line) + "pf3 4 0 1 2\n");
        ASSERT_FALSE(results.empty());
        // Only the first and last results are fixed, since what is left of a damaged line may be
        // read as further commands in between.
        EXPECT_EQ(results.front(), -1);
        EXPECT_EQ(results.back(), 0);
        ASSERT_EQ(mesh.elementCount(), 1);
        EXPECT_EQ(mesh.elementRecord(0)->material, 4);
        // Corners left behind by the failed line would push this run back. In the 9/2/2 case two
        // good corners come before the bad one, and keeping them would make first 2.
        EXPECT_EQ(mesh.elementRecord(0)->first, 0);
        EXPECT_EQ(mesh.indexList().count(), 3);
    }
}

// A refused line is reported where diagnostics go, never among a command's printed results.
TEST(GeometryCmd, RefusalsAreReportedOnStandardErrorOnly) {
    PackedObjDB mesh;
    for (int r : feed(mesh, kIndexedLists))
        ASSERT_EQ(r, 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::vector<int> results = feed(mesh, "fn 70000 0 0// 1// 2//\n");
    // Fetching the text also ends the capture. Both are ended before the assertions, so an early
    // return cannot leave a stream redirected and failure messages are not swallowed.
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front(), -1);
    EXPECT_EQ(out, "");
    // The match stops before the limit itself, so the test does not depend on its value.
    EXPECT_NE(err.find("GeometryCmd: element of 70000 corners refused (at most "),
              std::string::npos)
        << err;
}

TEST(GeometryCmd, CountLargerThanTheInputFails) {
    PackedObjDB mesh;
    for (int r : feed(mesh, "pv 0 0 0 0 0 0 0 1\n"))
        ASSERT_EQ(r, 0);
    // The count is below the 65536 refused as too large, but only three corners follow it. The
    // command has to fail when the input runs out and keep none of the corners it had read.
    const std::vector<int> results = feed(mesh, "pfn 60000 0 0 0 0\n");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], -1);
    EXPECT_EQ(mesh.elementCount(), 0);
    EXPECT_EQ(mesh.indexList().count(), 0);
}

TEST(GeometryCmd, IndexTokensReadTheirLeadingDigits) {
    PackedObjDB mesh;
    // The tokens x, 1abc and 2.9 give 0, 1 and 2. Materials are stricter: DamagedLinesAddNothing
    // expects x to be refused there.
    const std::string text =
        "pv 0 0 0 0 0 0 0 1\npv 1 0 0 0 0 0 0 1\npv 1 1 0 0 0 0 0 1\n"
        "pf3 7 x 1abc 2.9\n";
    for (int r : feed(mesh, text))
        EXPECT_EQ(r, 0);
    ASSERT_EQ(mesh.elementCount(), 1);
    // A token without leading digits counts as 0; the rest of a token is ignored.
    EXPECT_EQ(elementIndices(mesh, 0), (std::vector<int>{0, 1, 2}));
}

TEST(GeometryCmd, WriterSkipsAnElementOutsideTheIndexList) {
    PackedObjDB mesh;
    for (int k = 0; k < 3; ++k)
        addVertex(mesh, k);
    const int tri[3] = {0, 1, 2};
    mesh.appendPolygon(3, tri, 0, 0, -1);
    mesh.appendPolygon(3, tri, 1, 1, -1);
    // Two triangles fill entries 0 to 5, and three corners from entry 4 would need entry 6.
    mesh.elementRecord(1)->first = 4;  // the run now reaches past the end of the list
    const std::string text = written(mesh);
    EXPECT_NE(text.find("pf3 0 0 1 2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("pf3 1"), std::string::npos) << text;
}

TEST(GeometryCmd, EndPopsOnlyForItsOwnClass) {
    PackedObjDB mesh;
    // Starts as true so that the false expected below can only have been set by feed().
    bool popped = true;
    std::vector<int> results = feed(mesh, "end ObjectP\n", &popped);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front(), -1);
    EXPECT_FALSE(popped);
    results = feed(mesh, "end GeometryCmd\n", &popped);
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_TRUE(popped);
}

TEST(GeometryCmd, BlockThroughTheObjectWriter) {
    PackedObjDB mesh;
    for (int k = 0; k < 3; ++k)
        addVertex(mesh, k);
    const int tri[3] = {0, 1, 2};
    mesh.appendPolygon(3, tri, 0, 0, -1);
    plat::MemoryBlock block;
    // Far less than the text needs, since a single pv line is already longer, so the block has to
    // grow during the write.
    ASSERT_TRUE(block.allocate(64));
    {
        GeometryCmd cmd(&mesh);
        MemCmdIO io(nullptr);
        ASSERT_EQ(io.attachWrite(&block, 0), 0);
        ASSERT_EQ(cmd.writeObject(&io), 0);
        ASSERT_EQ(io.finishWrite(), 0);
    }
    // The size is taken after finishWrite(), when it reflects the written text and not the 64
    // bytes first asked for. The block's last byte is kept out of the string.
    std::string text(static_cast<const char*>(block.lock()), block.size() - 1);
    block.unlock();
    text = keyword_lines::plainLines(text);
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("begin GeometryCmd\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nend GeometryCmd\n"), std::string::npos) << text;

    PackedObjDB back;
    GeometryCmd reader(&back);
    // The reader stands for a command whose block is already open, so the begin line is cut off
    // while the end line stays in.
    const std::string body = text.substr(std::strlen("begin GeometryCmd\n"));
    EXPECT_EQ(keyword_lines::readLines(reader, body), 0);
    EXPECT_EQ(back.elementCount(), 1);
    EXPECT_EQ(written(back), written(mesh));
}

}  // namespace geometry_cmd_test
