#include "text/fonts/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "tests/scene/keyword_lines.h"
#include "tests/text/fonts/font_test_support.h"
#include "text/fonts/code_page.h"

using font_test::codes;
using font_test::fixture;
using velloran::Font;

namespace {

std::vector<uint16_t> asVector(const DynArray<uint32_t>& list) {
    return std::vector<uint16_t>(list.begin(), list.end());
}

// A font's block lines in memory, read into the font by a command reader.
struct FontBlockReading {
    FontBlockReading(const std::string& lines, Font& font) {
        EXPECT_TRUE(memory.allocate(lines.size() + 1, true));
        std::memcpy(memory.lock(), lines.data(), lines.size());
        memory.unlock();
        EXPECT_EQ(io.attachRead(&memory, 0), 0);
        io.pushObject(&font);
    }

    plat::MemoryBlock memory;
    MemCmdIO io{nullptr};
};

}  // namespace

TEST(Font, CharacterListGetsTheLetterM) {
    // Codes are Unicode and stay as given (200 is E grave in Unicode as in code page 1252); the
    // letter M goes in before the first larger code, or at the end.
    struct Case {
        std::vector<uint16_t> in;
        std::vector<uint16_t> out;
    };
    const Case cases[] = {
        {{65, 66, 200}, {65, 66, 77, 200}}, {{32, 77}, {32, 77}},
        {{10, 20}, {10, 20, 77}},           {{}, {77}},
        {{78, 0x263A}, {77, 78, 0x263A}},
    };
    for (const Case& c : cases) {
        DynArray<uint32_t> list;
        for (uint16_t v : c.in)
            list.append(v);
        Font font(false, kFontNone, "", "", &list);
        EXPECT_EQ(asVector(list), c.out);
        EXPECT_EQ(asVector(font.charList), c.out);
        EXPECT_TRUE(font.hasCharList);
        EXPECT_EQ(font.slotCount(), static_cast<int>(c.out.size()));
        EXPECT_EQ(font.advances.count(), static_cast<int>(c.out.size()));
        EXPECT_EQ(font.leftBearings.count(), static_cast<int>(c.out.size()));
    }
}

TEST(Font, MWidthAndMetricsInEmUnits) {
    // 1000 units per em; M: advance 833, left side bearing 12.
    DynArray<uint32_t> list = codes({0x41});
    Font font(false, kFontTrueType, "Fixture Mac", fixture("mac_only.ttf").c_str(), &list);
    EXPECT_EQ(font.status, 0);
    EXPECT_EQ(font.unitsPerEm, 1000);
    EXPECT_FLOAT_EQ(static_cast<float>(font.mWidth), 0.845f);
    EXPECT_FLOAT_EQ(font.advanceWidth(0x41), 0.6f);
    EXPECT_TRUE(font.glyphRecords.isEmpty());
    EXPECT_EQ(font.glyphRecords.capacity(), 0);
    EXPECT_FLOAT_EQ(font.bboxHeight, static_cast<float>(font.yMax - font.yMin) * (1.0f / 1000.0f));
    EXPECT_EQ(font.glyphOutline(0x41).shapes.count(), 1);
}

// A damaged font's outline points may lie near both ends of the coordinate range: the box still
// spans their distance, never a wrapped one.
TEST(Font, BoxOfFarApartPointsSpansTheirDistance) {
    struct Case {
        int32_t low, high;
        double span;
    };
    const Case cases[] = {
        {-100, 900, 1000.0},
        {-1488186000, 1800100000, 3288286000.0},
        {INT32_MIN, INT32_MAX, 4294967295.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        Font font;
        font.unitsPerEm = 1000;
        font.xMin = c.low;
        font.xMax = c.high;
        font.yMin = c.low / 2;
        font.yMax = c.high / 2;
        ASSERT_EQ(font.scaleGlyphs(), 0);
        EXPECT_FLOAT_EQ(font.bboxWidth, static_cast<float>(c.span / 1000));
        EXPECT_NEAR(font.bboxHeight, c.span / 2000, c.span / 2000 * 1e-6);
    }
}

TEST(Font, CodesWithoutASlotAreMissing) {
    // Without a list: 256 slots by code; with one, only the listed codes.
    Font all(false, kFontTrueType, "", fixture("unicode_mac.ttf").c_str(), nullptr);
    EXPECT_EQ(all.slotCount(), 256);
    EXPECT_GT(all.advanceWidth(0x41), 0.0f);
    EXPECT_GT(all.glyphOutline(0x41).shapes.count(), 0);
    for (const uint16_t code : {uint16_t{256}, uint16_t{0x263A}, uint16_t{0xFFFF}}) {
        EXPECT_EQ(all.advanceWidth(code), 0.0f) << code;
        EXPECT_EQ(all.glyphOutline(code).shapes.count(), 0) << code;
    }
    DynArray<uint32_t> list = codes({0x41});
    Font some(false, kFontTrueType, "", fixture("unicode_mac.ttf").c_str(), &list);
    EXPECT_GT(some.advanceWidth(0x41), 0.0f);
    // 0x61 is in the font but not in the list.
    EXPECT_EQ(some.advanceWidth(0x61), 0.0f);
    EXPECT_EQ(some.glyphOutline(0x61).shapes.count(), 0);
}

TEST(Font, EveryListedCodeFindsItsSlotAndNoOtherDoes) {
    // Lists of odd and even lengths, the ends of the code range included: every code up to past
    // the range against the list's own order.
    const std::vector<std::vector<uint16_t>> lists = {
        {},
        {0x41},
        {0x00, 0xFFFF},
        {0x20, 0x41, 0x42},
        {0x01, 0x02, 0x03, 0x30, 0x4E00, 0x4E01, 0xFFFE},
        [] {
            std::vector<uint16_t> many;
            for (uint32_t c = 0x21; c < 0x10000; c += 97)
                many.push_back(static_cast<uint16_t>(c));
            return many;
        }(),
    };
    for (const std::vector<uint16_t>& list : lists) {
        SCOPED_TRACE(list.size());
        Font font;
        font.hasCharList = true;
        font.charList = DynArray<uint32_t>();
        for (uint16_t c : list)
            font.charList.append(c);
        std::vector<int> expected(0x10001, -1);
        for (size_t i = 0; i < list.size(); ++i)
            expected[list[i]] = static_cast<int>(i);
        for (uint32_t code = 0; code <= 0x10000; ++code)
            ASSERT_EQ(font.slotOf(code), expected[code]) << code;
        EXPECT_EQ(font.slotOf(0x12345), -1);
    }
}

TEST(Font, LongListsFindEveryCodesSlotAfterACopyOrAChange) {
    // Fonts built for long lists: dense and sparse runs, whole words of 64 codes, the end of the
    // code range; a code past 0xFFFF and a repeated code (whose first place counts). Each font,
    // its copy, and the font with its list replaced by another as long, against the list.
    auto latinAndSparse = [] {
        std::vector<uint32_t> list;
        for (uint32_t c = 0x20; c < 0x300; ++c)
            list.push_back(c);
        for (uint32_t c = 0x300; c < 0xFFFF; c += 97)
            list.push_back(c);
        list.push_back(0xFFFF);
        return list;
    };
    const std::vector<std::vector<uint32_t>> lists = {
        latinAndSparse(),
        [] {
            std::vector<uint32_t> list;
            for (uint32_t c = 0; c < 0x400; ++c)
                list.push_back(c);
            return list;
        }(),
        [&] {
            std::vector<uint32_t> list = latinAndSparse();
            list.push_back(0x1F600);
            return list;
        }(),
        [&] {
            std::vector<uint32_t> list = latinAndSparse();
            list.insert(list.begin() + 0x100, list[0x100]);
            return list;
        }(),
    };
    auto expectSlots = [](const Font& font) {
        const DynArray<uint32_t>& list = font.charList;
        std::vector<int> expected(0x10001, -1);
        int wide = -1;
        for (int i = list.count() - 1; i >= 0; --i) {
            if (list[i] <= 0x10000) expected[list[i]] = i;
            if (list[i] == 0x1F600) wide = i;
        }
        for (uint32_t code = 0; code <= 0x10000; ++code)
            ASSERT_EQ(font.slotOf(code), expected[code]) << code;
        EXPECT_EQ(font.slotOf(0x1F600), wide);
        EXPECT_EQ(font.slotOf(0x7FFFFFFF), -1);
    };
    for (const std::vector<uint32_t>& codes : lists) {
        SCOPED_TRACE(codes.size());
        DynArray<uint32_t> list;
        for (uint32_t c : codes)
            list.append(c);
        Font font(false, kFontNone, "", "", &list);
        ASSERT_EQ(font.charList.count(), static_cast<int>(codes.size()));
        expectSlots(font);
        const Font copy(font);
        expectSlots(copy);
        // Another list as long, each code one higher.
        DynArray<uint32_t> shifted;
        for (uint32_t c : codes)
            shifted.append(c + 1);
        font.charList = shifted;
        expectSlots(font);
    }
}

TEST(Font, MacintoshCodesThroughTheCodePage) {
    // Unicode e acute (0xE9) is looked up under its Mac OS Roman code 0x8E.
    EXPECT_EQ(velloran::macRomanCodeOf(0xE9), 0x8E);
    EXPECT_EQ(velloran::macRomanCodeOf(0xA4), 0xDB);  // the currency sign, before the euro
    EXPECT_EQ(velloran::macRomanCodeOf(0xBA), 0xBC);
    EXPECT_EQ(velloran::macRomanCodeOf(0xBC), 0xBC);
    EXPECT_EQ(velloran::macRomanCodeOf(0x20AC), 0x80);  // code page 1252's euro keeps 0x80
    EXPECT_EQ(velloran::macRomanCodeOf(0x2026), 0xC9);  // ellipsis, 0x85 in code page 1252
    EXPECT_EQ(velloran::macRomanCodeOf(0x41), 0x41);
    EXPECT_EQ(velloran::macRomanCodeOf(0x85), -1);
    EXPECT_EQ(velloran::macRomanCodeOf(0x263A), -1);
    // Codes without a Mac OS Roman letter keep their value.
    for (const int c :
         {0x80, 0x81, 0x8A, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9D, 0x9E, 0xA6, 0xAD, 0xB2,
          0xB3, 0xB9, 0xBC, 0xBD, 0xBE, 0xD0, 0xD7, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE}) {
        EXPECT_EQ(velloran::cp1252ToMacRoman[c - 128], c) << c;
    }
    // The table of every code gives what the lookup gives, past the last character as well.
    for (const uint32_t last : {0x7Fu, 0xFFu, 0x2122u, 0x2200u}) {
        const std::vector<int16_t> table = velloran::macRomanCodesUpTo(last);
        ASSERT_EQ(table.size(), last + 1);
        for (uint32_t u = 0; u <= last; ++u)
            ASSERT_EQ(table[u], velloran::macRomanCodeOf(u)) << u;
    }
}

TEST(Font, FontFileTests) {
    struct Case {
        const char* path;
        bool trueType;
        bool type1;
    };
    const Case cases[] = {
        {"/f/DejaVuSans.ttf", true, false},
        {"C:\\FONTS\\ARIAL.TTF", true, false},
        {"a.otf", true, false},
        {"a.TtC", true, false},
        {"a.ttf2", false, false},
        {"ttf", false, false},
        {"dir.ttf/file", false, false},
        {"a.pfb", false, true},
        {"a.PFA", false, true},
        {"a.t1", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(velloran::isTrueTypeFontFile(c.path), c.trueType) << c.path;
        EXPECT_EQ(velloran::isType1FontFile(c.path), c.type1) << c.path;
    }
    EXPECT_FALSE(velloran::isTrueTypeFontFile(nullptr));
}

TEST(Font, UnknownFileTypeReadsNothing) {
    testing::internal::CaptureStderr();
    Font font(false, static_cast<FontFileType>(5), "X", "/some/font.xyz", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unrecognized font file type: /some/font.xyz\n");
    EXPECT_EQ(font.slotCount(), 256);
    EXPECT_EQ(font.advanceWidth('A'), 0.0f);
    EXPECT_EQ(font.status, 0);
}

TEST(Font, DefaultAssignAndErrors) {
    Font empty;
    EXPECT_EQ(empty.fontType, kFontNone);
    EXPECT_EQ(empty.slotCount(), 256);
    EXPECT_EQ(empty.advanceWidth('A'), 0.0f);

    DynArray<uint32_t> list = codes({0x41});
    Font read(false, kFontTrueType, "Fixture Mac", fixture("mac_only.ttf").c_str(), &list);
    read.statusMessage = "left over";
    Font copy;
    copy.assign(read);
    EXPECT_EQ(copy.fontName, "Fixture Mac");
    EXPECT_EQ(copy.filePath, read.filePath);
    EXPECT_TRUE(copy.statusMessage.empty());
    EXPECT_TRUE(copy.hasCharList);
    EXPECT_FLOAT_EQ(copy.advanceWidth(0x41), 0.6f);
    EXPECT_EQ(copy.glyphOutline(0x41).shapes.count(), 1);
    EXPECT_DOUBLE_EQ(copy.mWidth, read.mWidth);

    // A reader's error stops the scaling: nothing changes.
    Font failed;
    failed.reportError("bad font");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.statusMessage, "bad font");
    EXPECT_EQ(failed.scaleGlyphs(), -1);
}

TEST(Font, KeywordBlock) {
    DynArray<uint32_t> list = codes({0x41});
    Font read(false, kFontTrueType, "Fixture \"Mac\"", fixture("mac_only.ttf").c_str(), &list);
    const std::string text = keyword_lines::plainLines(keyword_lines::writeLines(read));
    EXPECT_EQ(text, "fontName \"Fixture \\\"Mac\\\"\"\nfontInfo \"" + read.filePath + "\" 0 0\n");

    // Read back: the name only; the numbers are dropped, the path is only noted and nothing is
    // read.
    Font back;
    FontBlockReading reading(text + "end Font\n", back);
    MemCmdIO& io = reading.io;
    std::vector<int> results;
    while (io.hasMore() && io.stackDepth() > 0)
        results.push_back(io.processNext());
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(io.stackDepth(), 0);
    EXPECT_EQ(back.fontName, "Fixture \"Mac\"");
    EXPECT_TRUE(back.filePath.empty());
    EXPECT_EQ(back.advanceWidth(0x41), 0.0f);
    // Written again before it is rebuilt, it keeps the path it was given.
    EXPECT_EQ(keyword_lines::plainLines(keyword_lines::writeLines(back)), text);

    // However long the path: a cut one would be written back as another file.
    const std::string longPath = "/" + std::string(400, 'f') + "/face.ttf";
    const std::string longBlock =
        "fontName \"Long\"\nfontInfo \"" + longPath + "\" 0 0\nend Font\n";
    Font longBack;
    FontBlockReading longReading(longBlock, longBack);
    MemCmdIO& longIo = longReading.io;
    while (longIo.hasMore() && longIo.stackDepth() > 0)
        ASSERT_EQ(longIo.processNext(), 0);
    EXPECT_EQ(longBack.savedFilePath, longPath);

    // "end" must name the class.
    Font target;
    FontBlockReading wrong("end Other\n", target);
    MemCmdIO& io2 = wrong.io;
    EXPECT_EQ(io2.processNext(), -1);
    EXPECT_EQ(io2.stackDepth(), 1);
}

namespace {

std::vector<std::vector<int32_t>> pointsOf(const GlyphContours& g) {
    std::vector<std::vector<int32_t>> out;
    for (const auto contour : g) {
        out.emplace_back();
        for (const GlyphPoint& p : contour) {
            out.back().push_back(p.x);
            out.back().push_back(p.y);
            out.back().push_back(static_cast<int32_t>(p.onCurve));
        }
    }
    return out;
}

}  // namespace

// A packed glyph reads as the list it was packed from; its copies share it, and changing a copy
// (or the glyph packed from) leaves the others as they were.
TEST(Font, PackedGlyphsKeepTheirPointsAndUnpackWhenChanged) {
    GlyphContours scratch;
    scratch.appendPoint({1, 2, 1});
    scratch.appendPoint({3, 4, 0});
    scratch.openContour();  // an empty contour stays one
    scratch.openContour();
    scratch.appendPoint({5, 6, 1});
    const auto original = pointsOf(scratch);

    GlyphContours packed;
    packed.assignPacked(scratch);
    ASSERT_TRUE(packed.isPacked());
    EXPECT_EQ(pointsOf(packed), original);
    EXPECT_EQ(packed.count(), 3);
    EXPECT_EQ(packed.pointCount(), 3);
    EXPECT_EQ(packed.start(2), 2);

    scratch.clear();  // the scratch is reused for the next glyph
    scratch.appendPoint({9, 9, 1});
    EXPECT_EQ(pointsOf(packed), original);

    GlyphContours copy = packed;
    GlyphContours shared(packed);
    GlyphContours moved(std::move(shared));
    copy.appendPoint({7, 8, 1});
    copy[0][0].x = 100;
    EXPECT_FALSE(copy.isPacked());
    EXPECT_EQ(copy.pointCount(), 4);
    EXPECT_EQ(copy[0][0].x, 100);
    EXPECT_EQ(pointsOf(packed), original);
    EXPECT_EQ(pointsOf(moved), original);
    moved.removeLast();
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(pointsOf(packed), original);

    // Many glyphs fill more than one shared block; each keeps its own points.
    std::vector<GlyphContours> many(20000);
    for (int g = 0; g < 20000; ++g) {
        scratch.clear();
        for (int i = 0; i < 30; ++i)
            scratch.appendPoint({g, i, 1});
        many[static_cast<size_t>(g)].assignPacked(scratch);
    }
    for (int g = 0; g < 20000; g += 997) {
        const auto contour = many[static_cast<size_t>(g)][0];
        ASSERT_EQ(contour.count(), 30);
        EXPECT_EQ(contour[29].x, g);
        EXPECT_EQ(contour[29].y, 29);
    }
    GlyphContours empty;
    empty.assignPacked(GlyphContours());
    EXPECT_FALSE(empty.isPacked());
    EXPECT_TRUE(empty.isEmpty());
}

// Points that fit 16 bits and are plainly on or off the outline are packed narrow; any other
// point keeps the whole list wide. Either way every point reads back as it went in, through the
// list itself and through decodeTo.
TEST(Font, NarrowAndWidePackedGlyphsReadBackExactly) {
    struct Case {
        const char* what;
        std::vector<GlyphPoint> points;
        bool narrow;
    };
    const Case cases[] = {
        {"edges of 16 bits", {{-32768, 32767, 1}, {32767, -32768, 0}, {0, 0, 1}}, true},
        {"nine points, a second byte of bits",
         {{1, 1, 1},
          {2, 2, 0},
          {3, 3, 0},
          {4, 4, 1},
          {5, 5, 0},
          {6, 6, 1},
          {7, 7, 1},
          {8, 8, 0},
          {9, 9, 1}},
         true},
        {"x beyond 16 bits", {{40000, 0, 1}, {0, 0, 1}}, false},
        {"y below 16 bits", {{0, -32769, 1}, {0, 0, 1}}, false},
        {"other bits of onCurve", {{0, 0, 0x101}, {1, 1, 1}}, false},
    };
    for (const Case& c : cases) {
        GlyphContours scratch;
        for (size_t i = 0; i < c.points.size(); ++i) {
            if (i == 2) scratch.openContour();
            scratch.appendPoint(c.points[i]);
        }
        const auto original = pointsOf(scratch);
        GlyphContours packed;
        packed.assignPacked(scratch);
        EXPECT_EQ(packed.isNarrow(), c.narrow) << c.what;
        GlyphContours decoded;
        packed.decodeTo(decoded);
        EXPECT_FALSE(decoded.isPacked()) << c.what;
        EXPECT_EQ(pointsOf(decoded), original) << c.what;
        EXPECT_EQ(pointsOf(packed), original) << c.what;
        // Changing a narrow list after reading it widens it once, keeping the other points.
        packed.appendPoint({11, 12, 1});
        auto grown = original;
        grown.back().insert(grown.back().end(), {11, 12, 1});
        EXPECT_EQ(pointsOf(packed), grown) << c.what;
    }
}

// Glyphs packed one after another, narrow and wide mixed and more than the list's first storage,
// read back exactly at their own positions after the list has gone on to the next font.
TEST(Font, GlyphsPackedOneByOneReadBackAtTheirPositions) {
    auto glyphOf = [](int g) {
        GlyphContours glyph;
        const int n = 1 + g % 40;
        for (int i = 0; i < n; ++i) {
            if (i == n / 2) glyph.openContour();
            const int32_t x = g % 7 == 3 ? 70000 + i : g;  // some beyond 16 bits
            const uint32_t on = g % 11 == 5 && i == 0 ? 2u : static_cast<uint32_t>(i % 2);
            glyph.appendPoint({x, -i, on});
        }
        return glyph;
    };
    constexpr int kPositions = 6000;
    std::vector<GlyphContours> records(kPositions);
    std::vector<GlyphContours*> outs(kPositions, nullptr);
    GlyphPackList list;
    list.clear();
    for (int g = 0; g < kPositions; ++g) {
        if (g % 3 == 1) continue;  // positions without a glyph of their own stay untouched
        outs[static_cast<size_t>(g)] = &records[static_cast<size_t>(g)];
        list.add(g, glyphOf(g));
    }
    list.finish(outs.data());
    // The list goes on to another font; the first font's glyphs keep their points.
    list.clear();
    GlyphContours next;
    GlyphContours* nextOut = &next;
    list.add(0, glyphOf(3));
    list.finish(&nextOut);
    EXPECT_EQ(pointsOf(next), pointsOf(glyphOf(3)));
    EXPECT_FALSE(next.isNarrow());
    for (int g = 0; g < kPositions; ++g) {
        const GlyphContours& record = records[static_cast<size_t>(g)];
        if (g % 3 == 1) {
            EXPECT_FALSE(record.isPacked()) << g;
            continue;
        }
        const GlyphContours source = glyphOf(g);
        ASSERT_TRUE(record.isPacked()) << g;
        EXPECT_EQ(record.isNarrow(), g % 7 != 3 && g % 11 != 5) << g;
        EXPECT_EQ(record.count(), source.count()) << g;
        GlyphContours decoded;
        record.decodeTo(decoded);
        EXPECT_EQ(pointsOf(decoded), pointsOf(source)) << g;
    }
}

// Glyphs of two blocks let go together, in runs that leave one block and come back to it, give
// each block back exactly the counts its glyphs held: copies held elsewhere read back whole, also
// after more glyphs are packed into whatever memory was freed.
TEST(Font, GlyphsLetGoTogetherLeaveTheirCopiesWhole) {
    auto glyphOf = [](int font, int g) {
        GlyphContours glyph;
        for (int i = 0; i < 3 + g; ++i)
            glyph.appendPoint({100 * font + g, i, static_cast<uint32_t>(i % 2)});
        return glyph;
    };
    std::vector<GlyphContours> fonts[2] = {std::vector<GlyphContours>(3),
                                           std::vector<GlyphContours>(3)};
    GlyphPackList list;
    for (int f = 0; f < 2; ++f) {
        std::vector<GlyphContours*> outs;
        list.clear();
        for (int g = 0; g < 3; ++g) {
            outs.push_back(&fonts[f][static_cast<size_t>(g)]);
            list.add(g, glyphOf(f, g));
        }
        list.finish(outs.data());
    }
    const GlyphContours keptFirst = fonts[0][1];
    const GlyphContours keptSecond = fonts[1][2];
    GlyphContours unpacked = glyphOf(5, 0);
    std::vector<GlyphContours> slots;
    for (GlyphContours* g : {&fonts[0][0], &fonts[0][1], &unpacked, &fonts[1][0], &fonts[0][2],
                             &fonts[1][1], &fonts[1][2]})
        slots.push_back(*g);
    for (int f = 0; f < 2; ++f)
        fonts[f].clear();
    GlyphContours::dropAllPacked(slots.data(), static_cast<int>(slots.size()));
    for (size_t k = 0; k < slots.size(); ++k) {
        EXPECT_FALSE(slots[k].isPacked()) << k;
        // A list that was not packed keeps its own points.
        EXPECT_EQ(slots[k].count(), k == 2 ? 1 : 0) << k;
    }
    EXPECT_EQ(pointsOf(slots[2]), pointsOf(glyphOf(5, 0)));
    std::vector<GlyphContours> next(200);
    std::vector<GlyphContours*> outs;
    list.clear();
    for (int g = 0; g < 200; ++g) {
        outs.push_back(&next[static_cast<size_t>(g)]);
        list.add(g, glyphOf(7, g % 5));
    }
    list.finish(outs.data());
    EXPECT_EQ(pointsOf(keptFirst), pointsOf(glyphOf(0, 1)));
    EXPECT_EQ(pointsOf(keptSecond), pointsOf(glyphOf(1, 2)));
}

// Whole fonts packed one after another by one list: each font's glyphs are given the storage
// they fill, and the next font's packing never writes over them, whether it fills its own storage
// (given away again) or a few glyphs of it (copied out).
TEST(Font, FontsPackedInTurnKeepTheirOwnGlyphs) {
    auto glyphOf = [](int font, int g) {
        GlyphContours glyph;
        const int n = 2 + (g + font) % 30;
        for (int i = 0; i < n; ++i) {
            if (i == n / 2) glyph.openContour();
            glyph.appendPoint({1000 * font + g, i - g % 50, static_cast<uint32_t>(i % 2)});
        }
        return glyph;
    };
    const int sizes[] = {5000, 5000, 40, 7000};
    std::vector<std::vector<GlyphContours>> fonts;
    GlyphPackList list;
    for (int f = 0; f < 4; ++f) {
        fonts.emplace_back(static_cast<size_t>(sizes[f]));
        std::vector<GlyphContours*> outs;
        list.clear();
        for (int g = 0; g < sizes[f]; ++g) {
            outs.push_back(&fonts.back()[static_cast<size_t>(g)]);
            list.add(g, glyphOf(f, g));
        }
        list.finish(outs.data());
    }
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        for (int g = 0; g < sizes[f]; ++g) {
            const GlyphContours& glyph = fonts[static_cast<size_t>(f)][static_cast<size_t>(g)];
            ASSERT_TRUE(glyph.isPacked()) << g;
            ASSERT_EQ(pointsOf(glyph), pointsOf(glyphOf(f, g))) << g;
        }
    }
}

namespace {

// Every value an outline font gives its callers: fields, slots, metrics and each slot's outline
// point by point.
std::vector<double> everythingOf(const Font& f) {
    std::vector<double> v{static_cast<double>(f.fontType),
                          static_cast<double>(f.infoA),
                          static_cast<double>(f.infoB),
                          static_cast<double>(f.type1Encoding),
                          static_cast<double>(f.yMax),
                          static_cast<double>(f.yMin),
                          static_cast<double>(f.xMax),
                          static_cast<double>(f.xMin),
                          static_cast<double>(f.unitsPerEm),
                          static_cast<double>(f.status),
                          static_cast<double>(f.damagedGlyphs),
                          f.mWidth,
                          f.hasCharList ? 1.0 : 0.0,
                          f.bboxHeight,
                          f.bboxWidth,
                          static_cast<double>(f.slotCount()),
                          static_cast<double>(f.glyphRecords.count()),
                          static_cast<double>(f.slotMetrics.size())};
    for (const uint32_t c : f.charList)
        v.push_back(c);
    for (int s = 0; s < f.slotCount(); ++s) {
        v.push_back(f.advances[s]);
        v.push_back(f.leftBearings[s]);
        const InputProfile2 outline = f.slotOutline(s);
        v.push_back(outline.shapes.count());
        for (const CompositeCurve2& shape : outline.shapes) {
            for (const Curve2& curve : shape.baseCurves) {
                v.push_back(curve.type);
                for (const CurvePoint2& p : curve.points) {
                    v.push_back(p.x);
                    v.push_back(p.y);
                    v.push_back(p.pType);
                }
            }
        }
    }
    return v;
}

}  // namespace

// A TrueType file read for its first 256 codes gives the font of a list of them that reading the
// file for the list gives, or nothing where it could not: every fixture's map form, composite
// glyphs, a Macintosh map looked up under other codes, codes the font lacks, codes past 255.
TEST(Font, AReadOfTheFirstCodesGivesTheFontTheFileGivesForAListOfThem) {
    const std::string installed = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::vector<std::string> paths;
    for (const char* name :
         {"cmap_format12_first.ttf", "cmap_format2.ttf", "cmap_format4_12.ttf", "cmap_format6.ttf",
          "composites.ttf", "mac_only.ttf", "unicode_mac.ttf"})
        paths.push_back(fixture(name));
    if (font_test::exists(installed)) paths.push_back(installed);
    DynArray<uint32_t> latin;
    for (uint32_t c = 0x20; c <= 0xFF; ++c)
        latin.append(c);
    DynArray<uint32_t> letters;
    for (const char c : std::string(" 3DFacdeghnorstx"))
        letters.append(static_cast<uint8_t>(c));
    ASSERT_EQ(letters.count(), 16);
    const DynArray<uint32_t> lists[] = {letters, codes({0x41, 0x4D}),         codes({0x61}),
                                        latin,   codes({0x41, 0xE9, 0x263A}), codes({0})};
    int taken = 0;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const Font whole(false, kFontTrueType, "", path.c_str(), nullptr);
        for (const DynArray<uint32_t>& list : lists) {
            SCOPED_TRACE(list.count());
            DynArray<uint32_t> read = list;
            DynArray<uint32_t> given = list;
            const Font fromFile(false, kFontTrueType, "", path.c_str(), &read);
            const std::unique_ptr<Font> fromWhole = Font::ofFirstCodes(whole, &given);
            if (fromWhole == nullptr) {
                EXPECT_EQ(asVector(given), asVector(list));  // left as it was for the read
                continue;
            }
            ++taken;
            EXPECT_EQ(asVector(given), asVector(read));
            EXPECT_EQ(fromWhole->fontName, fromFile.fontName);
            EXPECT_EQ(fromWhole->filePath, fromFile.filePath);
            EXPECT_EQ(everythingOf(*fromWhole), everythingOf(fromFile));
            for (uint32_t code = 0; code < 0x300; ++code) {
                ASSERT_EQ(fromWhole->slotOf(code), fromFile.slotOf(code)) << code;
                ASSERT_EQ(fromWhole->hasGlyph(code), fromFile.hasGlyph(code)) << code;
            }
        }
    }
    // The ordinary lists of the ordinary fonts are taken.
    EXPECT_GE(taken, 2 * static_cast<int>(paths.size()));
    // Nothing is taken from a font read for a list, nor for codes past the first 256.
    DynArray<uint32_t> some = codes({0x41});
    const Font listed(false, kFontTrueType, "", fixture("unicode_mac.ttf").c_str(), &some);
    DynArray<uint32_t> again = codes({0x41});
    EXPECT_EQ(Font::ofFirstCodes(listed, &again), nullptr);
    const Font whole(false, kFontTrueType, "", fixture("unicode_mac.ttf").c_str(), nullptr);
    DynArray<uint32_t> wide = codes({0x41, 0x100});
    EXPECT_EQ(Font::ofFirstCodes(whole, &wide), nullptr);
}
