// Letters of mixed-script texts in installed fonts of several designs (overlapping contours,
// CJK, a script face) mesh as closed solids that do not cut through themselves.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "geometry/packed_obj_db.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "scene/camera_x.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/text_scene.h"
#include "text/character_objects.h"
#include "text/installed_fonts.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_layout.h"
#include "text/text_manager.h"

namespace character_mesh_sweep_test {

using Tri = std::array<Vector3, 3>;

// The mesh's triangles (polygons as fans) with positions welded: corners at one place share one
// index, so that edges can be paired.
struct Welded {
    std::vector<Vector3> points;
    std::vector<std::array<int, 3>> triangles;
};

Welded weld(const PackedObjDB& mesh) {
    Welded out;
    std::map<std::array<long long, 3>, int> index;
    std::vector<int> map(static_cast<size_t>(mesh.vertexCount()));
    for (int v = 0; v < mesh.vertexCount(); ++v) {
        const Vector3 p = mesh.vertex(v);
        const std::array<long long, 3> key = {std::llround(p.x * 1e5), std::llround(p.y * 1e5),
                                              std::llround(p.z * 1e5)};
        auto [at, added] = index.emplace(key, static_cast<int>(out.points.size()));
        if (added) out.points.push_back(p);
        map[static_cast<size_t>(v)] = at->second;
    }
    DynArray<int> corners;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        int kind = 0;
        int material = 0;
        corners.setCount(0);
        mesh.elementVertexIndices(e, kind, material, corners);
        for (int k = 1; k + 1 < corners.count(); ++k) {
            const std::array<int, 3> t = {map[static_cast<size_t>(corners[0])],
                                          map[static_cast<size_t>(corners[k])],
                                          map[static_cast<size_t>(corners[k + 1])]};
            if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) out.triangles.push_back(t);
        }
    }
    return out;
}

// Edges used by other than two triangles: a closed solid has none.
int openEdges(const Welded& mesh) {
    std::map<std::pair<int, int>, int> uses;
    for (const auto& t : mesh.triangles)
        for (int k = 0; k < 3; ++k)
            ++uses[std::minmax(t[static_cast<size_t>(k)], t[static_cast<size_t>((k + 1) % 3)])];
    int open = 0;
    for (const auto& [edge, count] : uses)
        open += count != 2 ? 1 : 0;
    return open;
}

double dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3 crossOf(const Vector3& a, const Vector3& b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Whether the segment passes through the inside of the triangle (ends and borders excluded).
bool segmentPiercesTriangle(const Vector3& p, const Vector3& q, const Tri& t) {
    const Vector3 n = crossOf(t[1] - t[0], t[2] - t[0]);
    const double dp = dot(n, p - t[0]);
    const double dq = dot(n, q - t[0]);
    const double scale = std::sqrt(dot(n, n)) * std::max(1e-12, std::sqrt(dot(q - p, q - p)));
    if (!(dp * dq < 0) || std::fabs(dp) < 1e-9 * scale || std::fabs(dq) < 1e-9 * scale)
        return false;
    const Vector3 x = p + (q - p) * (dp / (dp - dq));
    for (int k = 0; k < 3; ++k) {
        const Vector3& a = t[static_cast<size_t>(k)];
        const Vector3& b = t[static_cast<size_t>((k + 1) % 3)];
        if (dot(crossOf(b - a, x - a), n) <= 1e-12 * dot(n, n)) return false;
    }
    return true;
}

// The connected piece (triangles joined through shared corners) of every triangle.
std::vector<int> piecesOf(const Welded& mesh) {
    std::vector<int> parent(mesh.points.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    auto root = [&parent](int v) {
        while (parent[static_cast<size_t>(v)] != v)
            v = parent[static_cast<size_t>(v)] =
                parent[static_cast<size_t>(parent[static_cast<size_t>(v)])];
        return v;
    };
    for (const auto& t : mesh.triangles)
        for (int k = 1; k < 3; ++k)
            parent[static_cast<size_t>(root(t[static_cast<size_t>(k)]))] = root(t[0]);
    std::vector<int> pieces;
    for (const auto& t : mesh.triangles)
        pieces.push_back(root(t[0]));
    return pieces;
}

// Pairs of triangles sharing no corner of which one's edge passes through the other; with
// withinPieces only pairs of one connected piece count.
int crossingPairs(const Welded& mesh, bool withinPieces = false) {
    const std::vector<int> pieces = piecesOf(mesh);
    const size_t n = mesh.triangles.size();
    std::vector<Tri> tris(n);
    std::vector<std::array<double, 6>> boxes(n);
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < 3; ++k)
            tris[i][k] = mesh.points[static_cast<size_t>(mesh.triangles[i][k])];
        boxes[i] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
        for (const Vector3& p : tris[i]) {
            const double c[3] = {p.x, p.y, p.z};
            for (size_t a = 0; a < 3; ++a) {
                boxes[i][a] = std::min(boxes[i][a], c[a]);
                boxes[i][a + 3] = std::max(boxes[i][a + 3], c[a]);
            }
        }
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return boxes[a][0] < boxes[b][0]; });
    int crossings = 0;
    for (size_t oi = 0; oi < n; ++oi) {
        const size_t i = order[oi];
        for (size_t oj = oi + 1; oj < n && boxes[order[oj]][0] <= boxes[i][3]; ++oj) {
            const size_t j = order[oj];
            bool apart = false;
            for (size_t a = 1; a < 3; ++a)
                apart = apart || boxes[j][a] > boxes[i][a + 3] || boxes[i][a] > boxes[j][a + 3];
            if (apart || (withinPieces && pieces[i] != pieces[j])) continue;
            bool shared = false;
            for (int a : mesh.triangles[i])
                for (int b : mesh.triangles[j])
                    shared = shared || a == b;
            if (shared) continue;
            bool cross = false;
            for (size_t k = 0; k < 3 && !cross; ++k) {
                cross = segmentPiercesTriangle(tris[i][k], tris[i][(k + 1) % 3], tris[j]) ||
                        segmentPiercesTriangle(tris[j][k], tris[j][(k + 1) % 3], tris[i]);
            }
            crossings += cross ? 1 : 0;
        }
    }
    return crossings;
}

class CharacterMeshSweepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        text_scene::registerClassesOnce();
        installedFontList().clear();
        manager_ = std::make_unique<LumiTextManager>();
        setInstalledFontService(manager_.get());
        manager_->buildFontList(nullptr, true);
        scene_.reset(buildDefaultScene("Untitled", true));
        // The letters' own outlines are what is checked: flat, without the default bevel.
        if (auto* style = dynamic_cast<ObjectXStyle*>(scene_->findObjectStyle("defaultObjXStyle")))
            style->setPerimProfile("");
    }
    void TearDown() override {
        scene_.reset();
        manager_.reset();
        installedFontList().clear();
    }

    struct Letters {
        const char* font;
        std::vector<uint16_t> text;
    };

    // The character objects of the text set in the font, in a block of its own (letters are
    // found by the name of their block); fails naming the package when the font is missing.
    std::vector<ObjectX*> buildLetters(const Letters& c) {
        std::vector<ObjectX*> letters;
        bool found = false;
        findInstalledFont(c.font, &found);
        if (!found) {
            std::string near;
            for (const InstalledFont& e : installedFontList())
                if (e.fullName.find(std::string(c.font).substr(0, 4)) != std::string::npos)
                    near += " \"" + e.fullName + "\"";
            ADD_FAILURE() << c.font
                          << " is not installed (tools/deps.sh installs it); like it:" << near;
            return letters;
        }
        const std::string name = "T" + std::to_string(++blocks_);
        auto* block = new TextBlock(scene_.get(), (name + " Block").c_str());
        block->setOfficialName(name.c_str());
        TextAttr attr;
        attr.Name = c.font;
        for (uint16_t code : c.text)
            block->insertChar(block->charCount(), code, attr, false);
        TextAttr fresh;
        TextLayout::layoutText(*block, block->lines(), block->maxWidth(), fresh);
        loadTextBlockFonts(*block);
        CharacterBuildOptions options;
        EXPECT_EQ(buildCharacterObjects(*block, *block, nullptr, options), 0);
        collectCharObjects(*block, letters);
        EXPECT_EQ(letters.size(), c.text.size());
        if (letters.size() != c.text.size()) letters.clear();
        return letters;
    }

    // Every letter closed, its triangles not cutting through each other; with withinPieces only
    // triangles of one connected piece are compared.
    void expectClosedSolids(const Letters& c, bool withinPieces = false) {
        SCOPED_TRACE(c.font);
        const std::vector<ObjectX*> letters = buildLetters(c);
        for (size_t k = 0; k < letters.size(); ++k) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", c.text[k]);
            SCOPED_TRACE(hex);
            const PackedObjDB* mesh = letters[k]->geometryAt(kQualityRender, nullptr);
            ASSERT_NE(mesh, nullptr);
            const Welded welded = weld(*mesh);
            EXPECT_GE(welded.triangles.size(), 12u);  // a box of a letter has 12
            EXPECT_EQ(openEdges(welded), 0);
            EXPECT_EQ(crossingPairs(welded, withinPieces), 0);
        }
    }

    // The letters' meshes against FreeType's unscaled glyphs of the same file: every letter's
    // box is the glyph's box at one scale (grown by the face offset; sharp corners reach a
    // little further), and each letter starts where the advance of the one before puts it (the
    // layout measures advances in whole screen pixels, within a hundredth of the em).
    void expectFreeTypeBoundsAndAdvances(const Letters& c, const char* fileSuffix) {
        SCOPED_TRACE(c.font);
        const InstalledFont& entry =
            installedFontList()[static_cast<size_t>(findInstalledFont(c.font))];
        ASSERT_NE(entry.filePath.find(fileSuffix), std::string::npos) << entry.filePath;
        const std::vector<ObjectX*> letters = buildLetters(c);
        ASSERT_EQ(letters.size(), c.text.size());
        FT_Library library = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, entry.filePath.c_str(), 0, &face), 0);
        constexpr double kFaceOffset = 0.03;
        double scale = 0.0;          // mesh units per font unit
        double previousStart = 0.0;  // where the previous letter's origin lies
        double previousAdvance = 0.0;
        for (size_t k = 0; k < letters.size(); ++k) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", c.text[k]);
            SCOPED_TRACE(hex);
            const FT_UInt g = FT_Get_Char_Index(face, c.text[k]);
            ASSERT_NE(g, 0u);
            ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE), 0);
            FT_BBox box;
            ASSERT_EQ(FT_Outline_Get_BBox(&face->glyph->outline, &box), 0);
            const PackedObjDB* mesh = letters[k]->geometryAt(kQualityRender, nullptr);
            ASSERT_NE(mesh, nullptr);
            double lo[2] = {1e300, 1e300};
            double hi[2] = {-1e300, -1e300};
            for (int v = 0; v < mesh->vertexCount(); ++v) {
                const Vector3 p = mesh->vertex(v);
                lo[0] = std::min(lo[0], p.x);
                lo[1] = std::min(lo[1], p.y);
                hi[0] = std::max(hi[0], p.x);
                hi[1] = std::max(hi[1], p.y);
            }
            const double width = hi[0] - lo[0] - 2.0 * kFaceOffset;
            const double height = hi[1] - lo[1] - 2.0 * kFaceOffset;
            const double boxWidth = static_cast<double>(box.xMax - box.xMin);
            const double boxHeight = static_cast<double>(box.yMax - box.yMin);
            ASSERT_GT(boxWidth, 0.0);
            ASSERT_GT(boxHeight, 0.0);
            if (k == 0) scale = height / boxHeight;
            const double slack = 0.005 * face->units_per_EM * scale;
            EXPECT_NEAR(width, boxWidth * scale, slack);
            EXPECT_NEAR(height, boxHeight * scale, slack);
            const double start = lo[0] + kFaceOffset - static_cast<double>(box.xMin) * scale;
            if (k > 0) {
                EXPECT_NEAR(start - previousStart, previousAdvance * scale,
                            0.01 * face->units_per_EM * scale);
            }
            previousStart = start;
            previousAdvance = static_cast<double>(face->glyph->advance.x);
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    void setBevel(const char* profile) {
        auto* style = dynamic_cast<ObjectXStyle*>(scene_->findObjectStyle("defaultObjXStyle"));
        ASSERT_NE(style, nullptr);
        style->setPerimProfile(profile);
    }

    int blocks_ = 0;
    std::unique_ptr<LumiTextManager> manager_;
    std::unique_ptr<SceneX> scene_;
};

TEST_F(CharacterMeshSweepTest, LettersAreClosedSolidsThatDoNotCutThemselves) {
    const Letters cases[] = {
        // Overlapping contours: t, f, O slash, AE, ampersand.
        {"Inter Regular", {'t', 'f', 0xD8, 0xC6, '&', 0x416}},
        {"DejaVu Sans", {'A', 'g', 0x3A9, 0x20AC, 0x416, '8'}},
        // Stroke tips just under other strokes (dragon, pheasant, school) and dense letters.
        {"Noto Sans CJK SC",
         {0x4E00, 0x6C38, 0x4E2D, 0x5B57, 'B', 0x9F8D, 0x9F98, 0x9B31, 0x7E8C, 0x5B78, 0x3042,
          0xAC00}},
        {"Noto Serif CJK SC Bold", {0x9F8D, 0x9F98, 0x5B78, 0x6C38}},
        {"Noto Serif Regular", {'W', 0x3B6, 0x42F, '@'}},
        {"DancingScript", {'S', 'k', 'y'}},
    };
    for (const Letters& c : cases)
        expectClosedSolids(c);
}

// A variable font's default outlines (contours overlapping in most letters) make the letters,
// at FreeType's sizes and advances.
TEST_F(CharacterMeshSweepTest, VariableFontLettersMatchFreeTypeAndAreClosed) {
    expectFreeTypeBoundsAndAdvances({"Inter", {'t', 'f', 0xD8, 0xC6, '&', 'A', 'R', '$', 'g'}},
                                    ".var.ttf");
    expectClosedSolids({"Inter", {'t', 'f', 0xD8, 0xC6, '&', 'A', 'R', '$', 'g', 'k', 'x'}});
}

// Letters of other scripts stand at FreeType's sizes and advances and are closed solids; with the
// default bevel too, where their strokes leave room for it (the bold Thai serif letters and the
// Hebrew ayin fold their bevels, as the bold CJK serif letter for "school" does).
TEST_F(CharacterMeshSweepTest, OtherScriptsMatchFreeTypeAndAreClosed) {
    struct Case {
        Letters letters;
        const char* file;
    };
    const Case cases[] = {
        {{"Noto Sans Arabic Regular", {0x645, 0x631, 0x62D, 0x628, 0x627, 0x639}},
         "NotoSansArabic-Regular.ttf"},
        {{"Noto Serif Hebrew Regular", {0x5E9, 0x5DC, 0x5D5, 0x5DD, 0x5E2}},
         "NotoSerifHebrew-Regular.ttf"},
        {{"Noto Sans Devanagari Regular", {0x928, 0x92E, 0x938, 0x924, 0x926, 0x92F}},
         "NotoSansDevanagari-Regular.ttf"},
        {{"Noto Serif Thai Bold", {0xE2A, 0xE27, 0xE14, 0xE0A, 0xE25, 0xE42}},
         "NotoSerifThai-Bold.ttf"},
    };
    for (const Case& c : cases) {
        expectFreeTypeBoundsAndAdvances(c.letters, c.file);
        expectClosedSolids(c.letters);
    }
    setBevel("Bevel, Medium");
    const Letters bevelled[] = {
        {"Noto Sans Arabic Regular", {0x645, 0x631, 0x62D, 0x628, 0x627, 0x639}},
        {"Noto Serif Hebrew Regular", {0x5E9, 0x5DC, 0x5D5, 0x5DD}},
        {"Noto Sans Devanagari Regular", {0x928, 0x92E, 0x938, 0x924, 0x926, 0x92F}},
        {"Noto Serif Thai Bold", {0xE27, 0xE42}},
    };
    for (const Letters& c : bevelled)
        expectClosedSolids(c, true);
}

// With the default bevel ("Bevel, Medium", widening the sides by a fifth of the depth) the
// letters stay closed and no contour's solid cuts through itself. Each contour is widened on its
// own, so the solids of two strokes closer than twice the bevel's width do run into each other
// (the dot and the bar of the CJK letter for "eternal"): only crossings within one connected
// piece are counted. A bevel wider than half a gap within one contour folds its rings against
// the far side of the gap, which the offset's repair leaves as it is ("no fan"): the bold serif
// letter for "school" does that, so it is not in this table.
TEST_F(CharacterMeshSweepTest, BevelledLettersAreClosedSolidsThatDoNotCutThemselves) {
    setBevel("Bevel, Medium");
    const Letters cases[] = {
        {"Inter Regular", {'t', 'f', 0xD8, '&', 'B'}},
        {"DejaVu Sans", {'A', 'g', 0x3A9, '8'}},
        {"Noto Sans CJK SC", {0x6C38, 0x4E00, 0x4E2D, 0x9F8D}},
        {"Noto Serif CJK SC Bold", {0x6C38, 0x4E2D}},
        {"Noto Serif Regular", {'W', 0x3B6, '@'}},
        {"DancingScript", {'S', 'k'}},
    };
    for (const Letters& c : cases)
        expectClosedSolids(c, true);
}

// A camera framed on the letters of a text centres on their meshes' box (the letters' world
// corners), not on the points where the letters stand: extruded objects give their bounds.
TEST_F(CharacterMeshSweepTest, CameraFramesExtrudedLettersByTheirMeshes) {
    const std::vector<ObjectX*> letters = buildLetters({"DejaVu Sans", {'H', 'i', 'g'}});
    ASSERT_EQ(letters.size(), 3u);
    DynArray<DAGNode*> nodes;
    Box3 expected;
    for (ObjectX* letter : letters) {
        nodes.append(letter);
        const PackedObjDB* mesh = letter->geometryAt(kQualityPreview, nullptr);
        ASSERT_NE(mesh, nullptr);
        ASSERT_GT(mesh->vertexCount(), 0);
        const Matrix4 world = letter->worldMatrix();
        for (int v = 0; v < mesh->vertexCount(); ++v)
            expected.include(Matrix4::transformPoint(world, mesh->vertex(v)));
    }
    // The descender of g and the dot of i reach well off the baseline where the letters stand.
    ASSERT_GT(expected.yMax - expected.yMin, 10.0);
    CameraX camera(scene_.get(), "framing");
    camera.frameObjects(nodes, 0.0, false, false, nullptr);
    const Vector3 centre = expected.center();
    const double tolerance = 1e-4 * (expected.xMax - expected.xMin);
    EXPECT_NEAR(camera.target().x, centre.x, tolerance);
    EXPECT_NEAR(camera.target().y, centre.y, tolerance);
    EXPECT_NEAR(camera.target().z, centre.z, tolerance);
}

}  // namespace character_mesh_sweep_test
