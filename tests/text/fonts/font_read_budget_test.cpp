// The font readers count what they build from a file against one read budget per file: a small
// hostile font that claims millions of points, or nests deeper than the budget, is refused as a
// damaged font is, with the budget's message; real fonts read as before.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/read_budget.h"
#include "tests/support/test_files.h"
#include "tests/text/fonts/font_test_support.h"
#include "text/fonts/font.h"

namespace font_read_budget_test {

using font_test::codes;
using font_test::fixture;
using velloran::Font;

// The limits every new budget starts from, set for one test and restored after it whatever the
// test's outcome.
class ScopedReadLimits {
  public:
    explicit ScopedReadLimits(const ReadLimits& limits) : old_(defaultReadLimits()) {
        setDefaultReadLimits(limits);
    }
    ~ScopedReadLimits() { setDefaultReadLimits(old_); }
    ScopedReadLimits(const ScopedReadLimits&) = delete;
    ScopedReadLimits& operator=(const ScopedReadLimits&) = delete;

  private:
    ReadLimits old_;
};

// What a budget of these limits says once the given kind is exceeded.
std::string overBudget(const ReadLimits& limits, ReadBudget::Kind kind) {
    ReadBudget budget(limits);
    switch (kind) {
        case ReadBudget::kRecords:
            budget.addRecords(limits.records + 1);
            break;
        case ReadBudget::kPoints:
            budget.addPoints(limits.points + 1);
            break;
        case ReadBudget::kNesting:
            budget.noteDepth(limits.nesting + 1);
            break;
        case ReadBudget::kDecompressedBytes:
            budget.addDecompressedBytes(limits.decompressedBytes + 1);
            break;
    }
    return budget.message();
}

int64_t pointsOf(const Font& font) {
    int64_t n = 0;
    for (const GlyphRecord& record : font.glyphRecords)
        n += record.contours.pointCount();
    return n;
}

// Expects the font refused for the budget of the given kind, naming its file, holding nothing.
void expectRefused(const Font& font, const std::string& path, const ReadLimits& limits,
                   ReadBudget::Kind kind) {
    EXPECT_EQ(font.status, 1);
    EXPECT_EQ(font.statusMessage,
              velloran::damagedFontMessage(path) + " " + overBudget(limits, kind));
    EXPECT_EQ(font.glyphRecords.count(), 0);
}

// ---------------------------------------------------------------------------------------------
// A hand-made TrueType font whose glyphs each claim 65,535 points in 512 bytes: a flag byte with
// its repeat bit stands for 256 points, and flags saying "same x, same y" take no coordinate
// bytes. Glyph 1 to `glyphs` are mapped from code 0x100 on; glyph 0 is empty.

constexpr int kClaimedPoints = 65535;
// Stored closed: each contour's first point again at its end.
constexpr int kStoredPoints = kClaimedPoints + 1;
constexpr uint16_t kFirstCode = 0x100;

void put16(std::string& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>((v >> 8) & 0xFF);
    b[at + 1] = static_cast<char>(v & 0xFF);
}

void put32(std::string& b, size_t at, uint32_t v) {
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xFFFF);
}

std::string hostileTrueType(int glyphs) {
    const auto numGlyphs = static_cast<uint32_t>(glyphs + 1);

    std::string glyph(10 + 2 + 2 + 512, '\0');
    put16(glyph, 0, 1);                    // one contour
    put16(glyph, 10, kClaimedPoints - 1);  // its last point
    put16(glyph, 12, 0);                   // no instructions
    for (size_t i = 0; i < 256; ++i) {
        glyph[14 + 2 * i] = static_cast<char>(0x01 | 0x08 | 0x10 | 0x20);  // on, repeat, same
        glyph[15 + 2 * i] = static_cast<char>(255);
    }
    glyph.resize(528, '\0');

    std::string glyf;
    std::string loca((numGlyphs + 1) * 4, '\0');
    for (uint32_t g = 1; g < numGlyphs; ++g) {
        glyf += glyph;
        put32(loca, (g + 1) * 4, static_cast<uint32_t>(glyf.size()));
    }

    std::string cmap(12 + 32, '\0');
    put16(cmap, 2, 1);  // one subtable
    put16(cmap, 4, 3);
    put16(cmap, 6, 1);
    put32(cmap, 8, 12);
    std::string sub(32, '\0');
    put16(sub, 0, 4);
    put16(sub, 2, 32);
    put16(sub, 6, 4);  // two segments
    put16(sub, 14, kFirstCode + static_cast<uint32_t>(glyphs) - 1);
    put16(sub, 16, 0xFFFF);
    put16(sub, 20, kFirstCode);
    put16(sub, 22, 0xFFFF);
    put16(sub, 24, (1u - kFirstCode) & 0xFFFF);
    put16(sub, 26, 1);
    cmap.replace(12, 32, sub);

    std::string maxp(6, '\0');
    put32(maxp, 0, 0x00005000);
    put16(maxp, 4, numGlyphs);
    std::string head(54, '\0');
    put32(head, 0, 0x00010000);
    put16(head, 18, 1000);
    put16(head, 50, 1);  // long loca
    std::string hhea(36, '\0');
    put16(hhea, 34, numGlyphs);
    std::string hmtx(numGlyphs * 4, '\0');
    for (uint32_t g = 0; g < numGlyphs; ++g)
        put16(hmtx, g * 4, 500);
    std::string name(6, '\0');
    put16(name, 4, 6);

    const std::vector<std::pair<const char*, const std::string*>> tables = {
        {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
        {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"name", &name}};
    std::string file(12 + 16 * tables.size(), '\0');
    put32(file, 0, 0x00010000);
    put16(file, 4, static_cast<uint32_t>(tables.size()));
    for (size_t i = 0; i < tables.size(); ++i) {
        const size_t record = 12 + 16 * i;
        file.replace(record, 4, tables[i].first);
        put32(file, record + 8, static_cast<uint32_t>(file.size()));
        put32(file, record + 12, static_cast<uint32_t>(tables[i].second->size()));
        file += *tables[i].second;
        file.resize((file.size() + 3) & ~size_t{3}, '\0');
    }
    return file;
}

class FontReadBudgetTest : public ff_test::TempFolderTest {};

// Enough glyphs to go one over the points budget are refused (at the default budget the font is
// a 70 KB file claiming more than eight million points); one glyph fewer reads whole, so every
// point and closing copy is counted, no more.
TEST_F(FontReadBudgetTest, RepeatedFlagsCountEveryPointTheyClaim) {
    const int64_t defaultPoints = defaultReadLimits().points;
    const struct {
        int64_t points;
        int glyphs;
    } cases[] = {
        {2 * kStoredPoints, 2},
        {2 * kStoredPoints - 1, 2},
        {defaultPoints, static_cast<int>(defaultPoints / kStoredPoints)},
        {defaultPoints, static_cast<int>(defaultPoints / kStoredPoints) + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.glyphs) + " glyphs, " + std::to_string(c.points) + " points");
        ReadLimits limits;
        limits.points = c.points;
        const ScopedReadLimits scoped(limits);
        const std::string file = path("claims" + std::to_string(c.glyphs) + ".ttf");
        put(file, hostileTrueType(c.glyphs));
        DynArray<uint32_t> list;
        for (int g = 0; g < c.glyphs; ++g)
            list.append(static_cast<uint16_t>(kFirstCode + g));
        const Font font(true, kFontTrueType, "", file.c_str(), &list);
        if (int64_t{c.glyphs} * kStoredPoints > c.points) {
            expectRefused(font, file, limits, ReadBudget::kPoints);
            continue;
        }
        EXPECT_EQ(font.status, 0) << font.statusMessage;
        // The letter M the font adds to its list has no glyph here.
        ASSERT_EQ(font.glyphRecords.count(), c.glyphs + 1);
        EXPECT_EQ(pointsOf(font), int64_t{c.glyphs} * kStoredPoints);
        const GlyphRecord& last = font.glyphRecords[c.glyphs];
        ASSERT_EQ(last.contours.count(), 1);
        EXPECT_EQ(last.contours[0].count(), kStoredPoints);
    }
}

// A composite of a composite opens two levels; one composite of simple glyphs, one.
TEST(FontReadBudget, CompositeNestingCountsAgainstTheBudget) {
    const std::string file = fixture("composites.ttf");
    const struct {
        uint16_t code;
        int64_t nesting;
        bool refused;
    } cases[] = {
        {0x61, 1, false},
        {0x64, 2, false},
        {0x64, 1, true},
        {0x61, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", nesting " + std::to_string(c.nesting));
        ReadLimits limits;
        limits.nesting = c.nesting;
        const ScopedReadLimits scoped(limits);
        DynArray<uint32_t> list = codes({c.code});
        const Font font(true, kFontTrueType, "", file.c_str(), &list);
        if (c.refused) {
            expectRefused(font, file, limits, ReadBudget::kNesting);
        } else {
            EXPECT_EQ(font.status, 0) << font.statusMessage;
            EXPECT_GT(pointsOf(font), 0);
        }
    }
}

// Components count their points at every use, a base that several composites share (the
// fixture's triangle, used once or twice by each of five composites) as often as it is placed:
// a budget of every stored point reads the font, one point fewer refuses it.
TEST(FontReadBudget, SharedComponentsCountTheirPointsAtEveryUse) {
    const std::string file = fixture("composites.ttf");
    DynArray<uint32_t> whole = codes({0x41, 0x61, 0x62, 0x63, 0x64, 0x66});
    const Font all(true, kFontTrueType, "", file.c_str(), &whole);
    ASSERT_EQ(all.status, 0) << all.statusMessage;
    const int64_t points = pointsOf(all);
    // The triangle alone is 4 stored points: the composites hold many copies of it.
    ASSERT_GT(points, 6 * 4);
    for (const int64_t limit : {points, points - 1}) {
        SCOPED_TRACE("points " + std::to_string(limit));
        ReadLimits limits;
        limits.points = limit;
        const ScopedReadLimits scoped(limits);
        DynArray<uint32_t> list = codes({0x41, 0x61, 0x62, 0x63, 0x64, 0x66});
        const Font font(true, kFontTrueType, "", file.c_str(), &list);
        if (limit < points) {
            expectRefused(font, file, limits, ReadBudget::kPoints);
        } else {
            EXPECT_EQ(font.status, 0) << font.statusMessage;
            EXPECT_EQ(pointsOf(font), points);
        }
    }
}

// A whole real font counts every stored point of every glyph once, composites by every
// component they place, however each glyph's points were come by (decoded, taken from a base
// kept for an earlier composite, or from a glyph packed before): the points FreeType finds in the
// distinct glyphs of the font's codes, each contour closed by one more, read the font, one fewer
// refuses it.
TEST(FontReadBudget, WholeFontsCountThePointsFreeTypeFinds) {
    for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"}) {
        SCOPED_TRACE(file);
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, file, 0, &face), 0) << "font not installed";
        std::vector<uint16_t> mapped;
        std::set<FT_UInt> glyphs;
        FT_UInt glyph = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
             c = FT_Get_Next_Char(face, c, &glyph)) {
            if (c > 0xFFFF) continue;
            mapped.push_back(static_cast<uint16_t>(c));
            glyphs.insert(glyph);
        }
        int64_t points = 0;
        for (const FT_UInt g : glyphs) {
            ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE), 0) << g;
            points += face->glyph->outline.n_points + face->glyph->outline.n_contours;
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        for (const int64_t limit : {points, points - 1}) {
            SCOPED_TRACE("points " + std::to_string(limit));
            ReadLimits limits;
            limits.points = limit;
            const ScopedReadLimits scoped(limits);
            DynArray<uint32_t> list;
            for (const uint16_t c : mapped)
                list.append(c);
            const Font font(true, kFontTrueType, "", file, &list);
            if (limit < points) {
                expectRefused(font, file, limits, ReadBudget::kPoints);
            } else {
                EXPECT_EQ(font.status, 0) << font.statusMessage;
            }
        }
    }
}

// The charstring readers: a budget of half the points a font's glyphs hold refuses it, and
// subroutine calls open a level each. Each font reads at the default budget first.
TEST(FontReadBudget, CharstringOutlinesAndSubroutinesCountAgainstTheBudget) {
    const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    const std::string t1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    const struct {
        std::string path;
        FontFileType type;
        const char* name;
        std::vector<uint16_t> codes;
        ReadBudget::Kind kind;
    } cases[] = {
        {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
         kFontOpenType,
         "",
         {0x41, 0x42, 0x43, 0x61, 0x62, 0x63, 0xE9},
         ReadBudget::kPoints},
        {cjk, kFontOpenType, "Noto Sans CJK SC", {0x5B57, 0x6587, 0x9F8D}, ReadBudget::kPoints},
        {cjk, kFontOpenType, "Noto Sans CJK SC", {0x5B57, 0x6587, 0x9F8D}, ReadBudget::kNesting},
        {t1, kFontType1, "", {0x41, 0x61, 0xE9}, ReadBudget::kPoints},
        {t1, kFontType1, "", {0x41, 0x61, 0xE9}, ReadBudget::kNesting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + ", " + ReadBudget::kindName(c.kind));
        ASSERT_TRUE(font_test::exists(c.path))
            << c.path << " is missing: tools/deps.sh installs the package that holds it";
        DynArray<uint32_t> list;
        for (const uint16_t code : c.codes)
            list.append(code);
        DynArray<uint32_t> again = list;
        const Font whole(true, c.type, c.name, c.path.c_str(), &list);
        ASSERT_EQ(whole.status, 0) << whole.statusMessage;
        const int64_t points = pointsOf(whole);
        ASSERT_GT(points, 100);

        ReadLimits limits;
        if (c.kind == ReadBudget::kPoints) limits.points = points / 2;
        if (c.kind == ReadBudget::kNesting) limits.nesting = 0;
        const ScopedReadLimits scoped(limits);
        const Font refused(true, c.type, c.name, c.path.c_str(), &again);
        expectRefused(refused, c.path, limits, c.kind);
    }
}

// A refused font is refused for good: outlines built from it are empty and scaling fails.
TEST_F(FontReadBudgetTest, ARefusedFontDrawsNothing) {
    ReadLimits limits;
    limits.points = kStoredPoints;
    const ScopedReadLimits scoped(limits);
    const std::string file = path("claims.ttf");
    put(file, hostileTrueType(2));
    DynArray<uint32_t> list = codes({kFirstCode, kFirstCode + 1});
    const Font font(false, kFontTrueType, "", file.c_str(), &list);
    EXPECT_EQ(font.status, 1);
    EXPECT_EQ(font.glyphOutline(kFirstCode).shapes.count(), 0);
    EXPECT_EQ(font.advanceWidth(kFirstCode), 0.0f);
}

}  // namespace font_read_budget_test
