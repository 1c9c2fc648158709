/*
 * Checks how text attributes turn into screen fonts, how font files yield their metrics, and how
 * text blocks answer queries and survive edits. Font results are compared with FreeType's own
 * reading of the same file, or with numbers worked out from small test collections. Block tests
 * write text and runs as two parallel strings, build a block from them, call one operation, and
 * turn the block back into strings for comparison. Size doubles as a tag for attributes, which
 * shows which one survived once run letters have been renumbered. The font tests need the font
 * files to be present at the paths they name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "core/alert_message.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/text/text_fixture.h"
#include "text/fonts/font.h"
#include "text/screen_font_measurer.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_classes.h"
#include "text/text_services.h"

namespace text_metrics_test {

// A block of the text, each character naming the attribute of its run letter ('a' is 0).
TextBlock* blockOf(SceneX& s, const char* text, const char* runs = nullptr) {
    auto* b = new TextBlock(&s, "B");
    // Starts at 0, so even an empty text or a null run string leaves the block with one attribute.
    int maxRun = 0;
    for (int i = 0; text[i] != 0; ++i) {
        TextChar* c = b->addChar();
        // A '|' in the text stands for the line break, stored as character 13, which keeps the
        // case tables readable.
        c->Char = static_cast<uint16_t>(text[i] == '|' ? 13 : text[i]);
        // The run string is read in step with the text, so it must be at least as long. 'c' gives
        // index 2.
        c->AttrIndex = runs != nullptr ? runs[i] - 'a' : 0;
        maxRun = std::max(maxRun, c->AttrIndex);
    }
    // Attributes are made up to the highest letter used, including letters skipped in between:
    // runs "acaa" still get three. Sizes are 10, 11, 12 and so on, so a test can tell by Size
    // which attribute is left after a purge.
    for (int a = 0; a <= maxRun; ++a)
        b->addAttr()->Size = 10.0 + a;
    return b;
}

// Reverses the letter coding of the run string: index 0 gives 'a', index 7 gives 'h'. An index
// that names no attribute is written out as well, since the attribute list is not consulted.
std::string runsOf(const TextBlock& b) {
    std::string out;
    for (int i = 0; i < b.charCount(); ++i)
        out += static_cast<char>('a' + b.charAt(i)->AttrIndex);
    return out;
}

// A line break comes back as character 13, not as the '|' it was written with, so a caller
// comparing with a case table has to translate it first.
std::string textOf(const TextBlock& b) {
    std::string out;
    for (int i = 0; i < b.charCount(); ++i)
        out += static_cast<char>(b.charAt(i)->Char);
    return out;
}

// --- attribute runs and their screen fonts ---

TEST(TextAttrTest, EffectiveLeading) {
    // A leading of -1000 means automatic: 1.2 times the size, so size 50 gives 60 going up and -60
    // going down. Other values are taken as they are in both directions, even -999.5, which lies
    // right next to the special value.
    struct Case {
        double leading;
        double size;
        double up;
        double down;
    };
    for (const Case& c :
         {Case{-1000, 50, 60, -60}, Case{80, 50, 80, 80}, Case{-999.5, 50, -999.5, -999.5}}) {
        TextAttr a;
        a.Leading = c.leading;
        a.Size = c.size;
        EXPECT_DOUBLE_EQ(a.effectiveLeading(), c.up) << c.leading;
        EXPECT_DOUBLE_EQ(a.effectiveLeadingDown(), c.down) << c.leading;
    }
}

TEST(TextAttrTest, EqualityIgnoresLabelIndexAndEmWidth) {
    TextAttr a;
    TextAttr b;
    b.DisplayName = "other";
    b.Index = 3;
    b.EmWidth = 1;
    b.kernPairs.push_back({65, 86, -10});
    // Four fields differ here, the kerning pairs among them, and the two still count as equal.
    // Insertion relies on this comparison to decide whether a character can join a neighbouring
    // run.
    EXPECT_TRUE(TextAttr::equals(a, b));
    b.Kerning = 0.5;
    EXPECT_FALSE(TextAttr::equals(a, b));
    // A fresh attribute with nothing but its Name changed, so the name alone is enough to make two
    // attributes differ.
    TextAttr c;
    c.Name = "times new roman";
    EXPECT_FALSE(TextAttr::equals(a, c));
}

TEST(TextAttrTest, WithoutInstalledFontsThereIsNoScreenFont) {
    started_program::start();
    text_fixture::InstalledFonts none({});
    TextAttr a;
    // A marker value: finding 7 again after the failed rebuild shows that the old metrics were
    // left alone and not cleared.
    a.ascent = 7;
    EXPECT_EQ(a.rebuildFont(), nullptr);
    EXPECT_EQ(a.fontHandle, nullptr);
    EXPECT_EQ(a.emWidth(), 0);
    EXPECT_EQ(a.ascent, 7);
}

// Advance of "M" in DejaVu Sans at the pixel size, from FreeType.
int freeTypeEmWidth(const std::string& file, int pixels) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int width = -1;
    // The order of the chain matters: the face is opened only with a working library, and the
    // glyph loaded only from an open face. A failure at any step leaves the width at -1.
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.c_str(), 0, &face) == 0 &&
        FT_Load_Char(face, 'M', FT_LOAD_NO_SCALE) == 0) {
        // FT_LOAD_NO_SCALE leaves the advance in font units, so it is scaled by hand: an advance
        // of 1000 in a face of 2000 units per em would be 36 at 72 pixels.
        width = static_cast<int>(
            std::lround(static_cast<double>(face->glyph->advance.x) * pixels / face->units_per_EM));
    }
    // The face goes first, because FT_Done_FreeType also destroys the faces still open in the
    // library and would leave this pointer dangling.
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
    return width;
}

TEST(TextAttrTest, ScreenFontOfAnInstalledFont) {
    started_program::start();
    text_fixture::InstalledFonts fonts(text_fixture::dejaVuFaces());
    struct Case {
        const char* name;
        double size;
        int height;
        int weight;
        bool italic;
        const char* file;
    };
    // The fraction of the size is dropped, not rounded: 72.9 gives a height of -72. The full name
    // selects the face, while weight and slant end up in their own fields and the face name stays
    // the family's.
    const Case cases[] = {
        {"DejaVu Sans", 72.9, -72, 400, false, "DejaVuSans.ttf"},
        {"DejaVu Sans Bold", 36, -36, 700, false, "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans Oblique", 20, -20, 400, true, "DejaVuSans-Oblique.ttf"},
        // Not installed: the first entry's face.
        {"Times New Roman", 72, -72, 400, false, "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        TextAttr a;
        a.Name = c.name;
        a.Size = c.size;
        ASSERT_NE(a.rebuildFont(), nullptr) << c.name;
        const plat::LogicalFont& font = a.fontHandle->logicalFont();
        EXPECT_EQ(font.height, c.height) << c.name;
        EXPECT_EQ(font.weight, c.weight) << c.name;
        EXPECT_EQ(font.italic, c.italic) << c.name;
        EXPECT_EQ(font.faceName, "DejaVu Sans") << c.name;
        // The height is negative, so its opposite is the em in pixels. For 72 pixels the integer
        // bounds below demand an ascent above 50 and below 93, and a descent above 0 and below 36.
        const int pixels = -c.height;
        // Believable metrics: ascent and descent split about the em, no glyph wider than 2 em.
        EXPECT_GT(a.ascent, pixels * 7 / 10) << c.name;
        EXPECT_LT(a.ascent, pixels * 13 / 10) << c.name;
        EXPECT_GT(a.descent, 0) << c.name;
        EXPECT_LT(a.descent, pixels / 2) << c.name;
        EXPECT_GT(a.maxCharWidth, 0) << c.name;
        EXPECT_LE(a.maxCharWidth, 2 * pixels) << c.name;
        const std::string file = std::string(text_fixture::kDejaVuDir) + c.file;
        // One pixel of slack allows for a different rounding of the scaled advance.
        EXPECT_NEAR(a.emWidth(), freeTypeEmWidth(file, pixels), 1) << c.name;
    }
}

// Advance of a character at the pixel size from FreeType (face `index` of the file); 0 when the
// face has no glyph for it.
int freeTypeAdvance(const std::string& file, int index, uint32_t code, int pixels) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int width = -1;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.c_str(), index, &face) == 0) {
        // FreeType returns glyph 0 for a code the face does not map. The width is therefore set to
        // 0 first and replaced only for a real glyph, while -1 remains the sign of a file that did
        // not open.
        const FT_UInt glyph = FT_Get_Char_Index(face, code);
        width = 0;
        if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0)
            width = static_cast<int>(std::lround(static_cast<double>(face->glyph->advance.x) *
                                                 pixels / face->units_per_EM));
    }
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
    return width;
}

// Layout measures every code a font maps, not only the first 256 nor only the first 65,536.
TEST(TextAttrTest, CharactersOfEveryScriptHaveTheirAdvances) {
    std::vector<InstalledFontFace> faces = text_fixture::dejaVuFaces();
    InstalledFontFace cjk;
    cjk.kind = 2;
    cjk.fullName = "Noto Sans CJK SC";
    cjk.faceName = "Noto Sans CJK SC";
    cjk.filePath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    faces.push_back(cjk);
    text_fixture::InstalledFonts fonts(faces);
    registerTextClasses();
    const std::string dejaVu = std::string(text_fixture::kDejaVuDir) + "DejaVuSans.ttf";
    // The face number is used only for FreeType's side of the comparison. The screen font has to
    // find the same face in the collection by its name.
    const struct {
        const char* name;
        std::string file;
        int face;
        uint32_t code;
    } cases[] = {
        {"DejaVu Sans", dejaVu, 0, 0x20AC},             // euro sign
        {"DejaVu Sans", dejaVu, 0, 0x03A9},             // capital omega
        {"DejaVu Sans", dejaVu, 0, 0x2014},             // em dash
        {"DejaVu Sans", dejaVu, 0, 0x0416},             // Cyrillic capital zhe
        {"DejaVu Sans", dejaVu, 0, 'A'},                // the first 256 still measure
        {"DejaVu Sans", dejaVu, 0, 0x1D5A0},            // past U+FFFF: sans-serif capital A
        {"Noto Sans CJK SC", cjk.filePath, 2, 0x4E00},  // CJK one, in the Simplified face
        {"Noto Sans CJK SC", cjk.filePath, 2, 0x00E9},  // e acute
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(" U+") + std::to_string(c.code));
        TextAttr a;
        a.Name = c.name;
        a.Size = 50;
        ASSERT_NE(a.rebuildFont(), nullptr);
        // Taken from the font that was built, so both sides are scaled to the same em even if the
        // size was adjusted on the way.
        const int pixels = -a.fontHandle->logicalFont().height;
        int widths[2] = {-1, -1};
        // Both ends of the range are included, so two neighbouring codes fill two entries. The
        // second one also shows that widths land in the right slot.
        ASSERT_TRUE(a.fontHandle->charWidths(c.code, c.code + 1, widths));
        const int expected = freeTypeAdvance(c.file, c.face, c.code, pixels);
        // Guards the comparison: if FreeType found no glyph or could not open the file, 0 or -1
        // would be a meaningless value to measure against.
        EXPECT_GT(expected, 0);
        EXPECT_NEAR(widths[0], expected, 1);
        EXPECT_NEAR(widths[1], freeTypeAdvance(c.file, c.face, c.code + 1, pixels), 1);
    }
}

// External leading in font units: the hhea line gap less what the OS/2 Windows ascent and
// descent add beyond the hhea ones.
TEST(ScreenFontMetricsTest, ExternalLeadingOfAFace) {
    const std::string gaps = std::string(FF_TEST_DATA_DIR) + "/screen_metrics/line_gaps.ttc";
    const std::string dejaVu = std::string(text_fixture::kDejaVuDir) + "DejaVuSans.ttf";
    struct Case {
        const char* what;
        std::string path;
        const char* fullName;
        int units;
    };
    // The result does not go below zero: a gap of 200 less an extent of 334 would be -134, and 0
    // is expected. A Type 1 font and a missing file also give 0, so the caller gets no separate
    // sign of failure.
    const Case cases[] = {
        {"a gap left beyond the Windows extent", gaps, "Gap Wide", 150},
        {"the second face of the collection, its gap taken by the extent", gaps, "Gap Eaten", 0},
        {"a name the collection lacks reads the first face", gaps, "Gap Other", 150},
        {"no line gap", dejaVu, "DejaVu Sans", 0},
        // hhea gap 200, Windows extent 334 beyond the hhea one.
        {"OpenType with CFF outlines",
         "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf", "Nimbus Roman", 0},
        {"Type 1", "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1", "Nimbus Roman", 0},
        {"no file", "/nonexistent/font.ttf", "X", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontScreenMeasurer::externalLeadingUnits(c.path, c.fullName), c.units) << c.what;
}

// The vertical units of whole font files, whose tables lie far apart and far into the file (a
// collection's first face among them), against FreeType's reading of the same tables.
TEST(ScreenFontMetricsTest, VerticalUnitsAreTheFilesOwn) {
    const char* const files[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
    };
    for (const char* file : files) {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, file, 0, &face), 0) << file;
        // Both table pointers belong to the face, so they may be read only until FT_Done_Face at
        // the end of the loop body.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        ASSERT_NE(os2, nullptr) << file;
        ASSERT_NE(hhea, nullptr) << file;
        // The hhea descender is normally negative, so subtracting it adds the part below the
        // baseline: 800 and -200 make 1000. The Windows descent is a positive distance and is
        // added directly.
        const int extra = os2->usWinAscent + os2->usWinDescent - (hhea->Ascender - hhea->Descender);
        const int leading = std::max(0, hhea->Line_Gap - extra);
        // No face of that name: the collection's first face, as FreeType's face 0.
        const FontScreenMeasurer::VerticalUnits units =
            FontScreenMeasurer::verticalUnits(file, "No Such Face");
        // Checked apart from the numbers, as it tells whether the extent was really read from the
        // file.
        EXPECT_TRUE(units.hasWindowsExtent) << file;
        EXPECT_EQ(units.winAscent, os2->usWinAscent) << file;
        EXPECT_EQ(units.winDescent, os2->usWinDescent) << file;
        EXPECT_EQ(units.externalLeading, leading) << file;
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
}

TEST(ScreenFontMetricsTest, ExternalLeadingOfADamagedFileIsZero) {
    const std::string gaps = std::string(FF_TEST_DATA_DIR) + "/screen_metrics/line_gaps.ttc";
    std::FILE* in = std::fopen(gaps.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<unsigned char> bytes(4096);
    // The read is done with the full 4096 bytes before the resize takes effect. The vector then
    // shrinks to what the file held, so the loop below cuts real data and not padding.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::string cut =
        ::testing::TempDir() + "/line_gaps_cut_" + std::to_string(getpid()) + ".ttc";
    // Every prefix of the collection: tables cut short or missing, never a read past the end.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        // Lengths go 0, 7, 14 and so on, beginning with an empty file. Mode "wb" empties the file
        // on opening, so nothing of the previous pass is left behind the cut.
        std::FILE* out = std::fopen(cut.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, n, out);
        std::fclose(out);
        const int units = FontScreenMeasurer::externalLeadingUnits(cut, "Gap Wide");
        // Either enough of the file was there for the full answer, 150 as for the whole
        // collection, or the answer is 0. A value in between would mean the sum was made from only
        // some of the tables.
        EXPECT_TRUE(units == 0 || units == 150) << n;
    }
    std::remove(cut.c_str());
}

TEST(ScreenFontMetricsTest, TheScreenFontReportsItsExternalLeadingInPixels) {
    InstalledFontFace wide;
    wide.kind = 1;
    wide.fullName = "Gap Wide";
    wide.faceName = "Gap Wide";
    wide.filePath = std::string(FF_TEST_DATA_DIR) + "/screen_metrics/line_gaps.ttc";
    // Copied to keep the same file path: only the name tells the two faces of the collection
    // apart.
    InstalledFontFace eaten = wide;
    eaten.fullName = "Gap Eaten";
    eaten.faceName = "Gap Eaten";
    started_program::start();
    text_fixture::InstalledFonts fonts({wide, eaten});
    // Expected pixels are units times size over 1000. Gap Wide at 40 has 800 up for 32, 200 down
    // for 8 and a gap of 150 for 6; at 100 the gap is 15. Gap Eaten at 40 has 900 for 36 and 250
    // for 10, with no gap left.
    struct Case {
        const char* name;
        double size;
        int ascent;
        int descent;
        int externalLeading;
    };
    // 1000 units per em; glyph box 800 up and 200 down. Ascent and descent are the OS/2 Windows
    // extent: 800 and 200 in Gap Wide, 900 and 250 in Gap Eaten (beyond its glyph box).
    for (const Case& c : {Case{"Gap Wide", 40, 32, 8, 6}, Case{"Gap Wide", 100, 80, 20, 15},
                          Case{"Gap Eaten", 40, 36, 10, 0}}) {
        TextAttr a;
        a.Name = c.name;
        a.Size = c.size;
        ASSERT_NE(a.rebuildFont(), nullptr) << c.name;
        plat::ScreenTextMetrics m;
        ASSERT_TRUE(a.fontHandle->textMetrics(&m)) << c.name;
        EXPECT_EQ(m.ascent, c.ascent) << c.name << " " << c.size;
        EXPECT_EQ(m.descent, c.descent) << c.name << " " << c.size;
        EXPECT_EQ(m.externalLeading, c.externalLeading) << c.name << " " << c.size;
    }
}

// A font file the reader refuses is named to the user once, however often the layout asks for
// it, and measures nothing; the readers' texts that do not name the file are given it.
TEST(ScreenFontMetricsTest, ADamagedFontFileIsSaidOnceAndMeasuresNothing) {
    const std::string dejaVu = std::string(text_fixture::kDejaVuDir) + "DejaVuSans.ttf";
    std::FILE* in = std::fopen(dejaVu.c_str(), "rb");
    ASSERT_NE(in, nullptr) << dejaVu << " is missing: tools/deps.sh installs it";
    // Keeps at most the first 300000 bytes, which cuts the font short. The same number is expected
    // in the message below, so the two must be changed together.
    std::vector<unsigned char> bytes(300000);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    // A file of its own each run: the program's screen measurer keeps the fonts it read by
    // path, so a second run over the same path would read (and tell) nothing.
    static int runs = 0;
    const std::string cut = ::testing::TempDir() + "/damaged_dejavu_cut_" +
                            std::to_string(getpid()) + "_" + std::to_string(++runs) + ".ttf";
    std::FILE* out = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);

    InstalledFontFace face;
    face.kind = 1;
    face.fullName = "Cut Sans";
    face.faceName = "Cut Sans";
    face.filePath = cut;
    started_program::start();
    text_fixture::InstalledFonts fonts({face});
    // The handler is a lambda without captures, so the list it fills has to be static. It then
    // outlives the test, which is why it is cleared before use when the test is repeated in one
    // process.
    static std::vector<std::string> shown;
    shown.clear();
    setAlertMessageHandler([](const char* text, vlWindow*) { shown.emplace_back(text); });
    forgetFontSubstitutionNotices();
    // Two sizes make the layout ask for the same file twice, yet only one message may result.
    for (const double size : {40.0, 72.0}) {
        TextAttr a;
        a.Name = "Cut Sans";
        a.Size = size;
        // A damaged file still gives a font object, so callers cannot take a non-null result as
        // proof that the file was readable.
        ASSERT_NE(a.rebuildFont(), nullptr);
        int widths[2] = {-1, -1};
        // Both outcomes are accepted: the call may report failure, or succeed with zero widths.
        // Made-up widths are not.
        if (a.fontHandle->charWidths('A', 'B', widths)) {
            EXPECT_EQ(widths[0], 0);
            EXPECT_EQ(widths[1], 0);
        }
    }
    // Once, with where the reader stopped.
    ASSERT_EQ(shown.size(), 1u);
    // Finding the text at position 0 means the message must start with it, not merely contain it.
    EXPECT_EQ(shown[0].find(velloran::damagedFontMessage(cut) + " At byte "), 0u) << shown[0];
    EXPECT_NE(shown[0].find("(the file ends at byte 300000)."), std::string::npos) << shown[0];
    // Takes the handler out again so that alerts from later tests do not end up in this list.
    setAlertMessageHandler(nullptr);
    std::remove(cut.c_str());

    // A reader's text without the path is wrapped in a sentence that names the file. One that is
    // already the damaged-font message comes back unchanged, so the path is not told twice.
    EXPECT_EQ(unreadableFontNotice("/f/a.pfb", "Invalid Type 1 font (2)."),
              "The font file \"/f/a.pfb\" cannot be read: Invalid Type 1 font (2).");
    EXPECT_EQ(unreadableFontNotice("/f/a.ttf", velloran::damagedFontMessage("/f/a.ttf")),
              velloran::damagedFontMessage("/f/a.ttf"));
}

// --- queries ---

TEST(TextBlockQueryTest, KerningOnlyWithinOneInstalledFont) {
    SceneX s;
    TextBlock* b = blockOf(s, "AVAV", "aabb");
    // The amount belongs to the pair formed by a position and the one after it. Position 0 is A
    // then V in run a, giving -7; position 2 is the same pair in run b, giving -9. Position 3 has
    // no following character and -1 lies outside the text, so both give 0.
    b->attr(0)->kernPairs = {{'A', 'V', -7}, {'V', 'A', -3}};
    b->attr(1)->kernPairs = {{'A', 'V', -9}};
    b->attr(1)->Index = 1;
    EXPECT_EQ(b->kernAmount(0), -7);
    EXPECT_EQ(b->kernAmount(1), 0);  // different Index, although a pair matches
    EXPECT_EQ(b->kernAmount(2), -9);
    EXPECT_EQ(b->kernAmount(3), 0);
    EXPECT_EQ(b->kernAmount(-1), 0);
    b->attr(1)->Index = 0;
    // With equal Index the pair may span two runs, and the left character's attribute supplies the
    // table: V then A is listed only in attribute 0, with -3.
    EXPECT_EQ(b->kernAmount(1), -3);
}

TEST(TextBlockQueryTest, WordAndLineBounds) {
    struct Case {
        const char* text;
        int index;
        int wordFirst;
        int wordLast;
        int lineFirst;
        int lineEnd;
    };
    // The word's last index is included, while the line's end is the index of its break or the
    // character count. In "hello world" the space at 5 belongs to the word before it, 0 to 4. In
    // "ab|" position 3 lies after the break and starts an empty line, 3 to 3.
    const Case cases[] = {
        {"hello world", 7, 6, 10, 0, 11}, {"hello world", 5, 0, 4, 0, 11},
        {"hello world", 0, 0, 4, 0, 11},  {"ab|cd ef", 4, 3, 4, 3, 8},
        {"ab|cd ef", 1, 0, 1, 0, 2},      {"ab|cd ef", 2, 0, 1, 0, 2},
        {"ab|", 3, 2, 2, 3, 3},           {"", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SceneX s;
        TextBlock* b = blockOf(s, c.text);
        // No case expects -9, so an output the call did not write shows up as a failure.
        int first = -9;
        int last = -9;
        b->wordBounds(c.index, &first, &last);
        EXPECT_EQ(first, c.wordFirst) << c.text << " @" << c.index;
        EXPECT_EQ(last, c.wordLast) << c.text << " @" << c.index;
        b->lineBounds(c.index, &first, &last);
        EXPECT_EQ(first, c.lineFirst) << c.text << " @" << c.index;
        EXPECT_EQ(last, c.lineEnd) << c.text << " @" << c.index;
    }
}

TEST(TextBlockQueryTest, PlainTextMarksHardBreaksAndSoftWraps) {
    struct Case {
        const char* label;
        const char* text;
        std::vector<int> lines;
        int size;
        const char* expected;
    };
    // A return is added where a line starts without a break before it; an existing break is not
    // doubled. The size includes the terminating zero: 8 leaves room for the seven characters of
    // "hello " and the return, and 1 for the terminator alone.
    const Case cases[] = {
        {"soft wrap", "hello world", {0, 6}, 64, "hello \rworld"},
        {"hard break", "ab|cd", {0, 3}, 64, "ab\rcd"},
        {"no line records", "ab|cd", {}, 64, "ab\rcd"},
        {"cut to the buffer", "hello world", {0, 6}, 8, "hello \r"},
        {"too small", "hello", {0}, 1, ""},
        {"break first", "|ab", {0, 1}, 64, "\rab"},
    };
    for (const Case& c : cases) {
        SceneX s;
        TextBlock* b = blockOf(s, c.text);
        for (int start : c.lines)
            b->appendLine(start);
        char buffer[64];
        // Filled with a visible letter so that a terminator the call does not write is not
        // supplied by chance from a zeroed buffer.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        b->plainText(buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << c.label;
    }
}

TEST(TextBlockQueryTest, BlanksAlignmentAndFonts) {
    SceneX s;
    TextBlock* b = blockOf(s, "a b|", "abab");
    // Replaces the space by code 1, which still counts as blank. Together with the line break that
    // makes two blanks, against the two visible letters.
    b->charAt(1)->Char = 1;
    EXPECT_EQ(b->countBlankChars(), 2);
    EXPECT_EQ(b->countVisibleChars(), 2);
    EXPECT_FALSE(b->isBlank());
    EXPECT_EQ(b->lastFontName(), "");
    b->addFont()->fontName = "first";
    b->addFont()->fontName = "last";
    EXPECT_EQ(b->lastFontName(), "last");

    struct Case {
        int a;
        int b;
        int expected;
    };
    // The result is numbered differently from the attribute: a shared 0 is reported as 1, a shared
    // 1 as 0, and 2 as 2. Mixed alignments also give 0, so that answer alone does not prove the
    // runs agree.
    for (const Case& c : {Case{0, 0, 1}, Case{2, 2, 2}, Case{1, 1, 0}, Case{0, 2, 0}}) {
        b->attr(0)->Alignment = c.a;
        b->attr(1)->Alignment = c.b;
        EXPECT_EQ(b->commonAlignment(), c.expected) << c.a << "," << c.b;
    }
    SceneX empty;
    TextBlock* none = blockOf(empty, " |");
    EXPECT_TRUE(none->isBlank());
    EXPECT_EQ(none->commonAlignment(), 1);
    // With its last character gone the block still counts as blank, but the alignment falls from 1
    // to 0 as there are no characters left to take it from.
    none->removeChars(0, 2);
    EXPECT_TRUE(none->isBlank());
    EXPECT_EQ(none->commonAlignment(), 0);
}

TEST(TextBlockQueryTest, DisplayAttributeOfALineBreakIsTheNextCharacters) {
    SceneX s;
    TextBlock* b = blockOf(s, "a|b", "aab");
    EXPECT_EQ(b->attrAt(1), b->attr(0));
    // The break at 1 is stored in run a but displayed with run b, the run of the character after
    // it. An ordinary character is displayed with its own.
    EXPECT_EQ(b->displayAttrAt(1), b->attr(1));
    EXPECT_EQ(b->displayAttrAt(2), b->attr(1));
    EXPECT_EQ(b->attrAt(3), nullptr);
    // An index beyond the attribute list gives null instead of a wrong attribute, so callers must
    // check for it.
    b->charAt(2)->AttrIndex = 9;
    EXPECT_EQ(b->attrAt(2), nullptr);
}

// --- editing ---

TEST(TextBlockEditTest, InsertReusesOrSplitsRuns) {
    struct Case {
        const char* label;
        const char* text;
        const char* runs;
        int position;
        double size;  // of the inserted attribute; run a has 10, b 11
        bool force;
        const char* textAfter;
        const char* runsAfter;
        int attrCount;
    };
    // Run letters follow the order in which attributes were added, not the order in the text. A
    // forced insertion between a and b is therefore c, and one at the front is b. Inside run a the
    // inserted character takes b and the cut-off right part takes c, which makes three attributes.
    const Case cases[] = {
        {"equal to the one before", "abcd", "aabb", 2, 10, false, "abXcd", "aaabb", 2},
        {"equal to the one after", "abcd", "aabb", 2, 11, false, "abXcd", "aabbb", 2},
        {"forced", "abcd", "aabb", 2, 10, true, "abXcd", "aacbb", 3},
        {"inside a run", "abcd", "aaaa", 2, 30, false, "abXcd", "aabcc", 3},
        {"at the front", "ab", "aa", 0, 30, false, "Xab", "baa", 2},
        {"at the end", "ab", "aa", 2, 10, false, "abX", "aaa", 1},
        {"after a line break", "a|b", "aab", 2, 11, false, "a|Xb", "aabb", 2},
    };
    for (const Case& c : cases) {
        SceneX s;
        TextBlock* b = blockOf(s, c.text, c.runs);
        // Differs from the block's attributes only by Size: 10 matches run a, 11 matches run b,
        // and 30 matches neither.
        TextAttr inserted;
        inserted.Size = c.size;
        b->insertChar(c.position, 'X', inserted, c.force);
        std::string text = textOf(*b);
        for (char& ch : text)
            if (ch == 13) ch = '|';
        EXPECT_EQ(text, c.textAfter) << c.label;
        EXPECT_EQ(runsOf(*b), c.runsAfter) << c.label;
        EXPECT_EQ(b->attrCount(), c.attrCount) << c.label;
    }
    // Three runs after an insertion inside one: the right part has an attribute of its own with
    // the left part's values.
    SceneX s;
    TextBlock* b = blockOf(s, "abcd", "aaaa");
    TextAttr other;
    other.Size = 30;
    b->insertChar(2, 'X', other, false);
    EXPECT_NE(b->attrAt(3), b->attrAt(0));
    EXPECT_TRUE(TextAttr::equals(*b->attrAt(3), *b->attrAt(0)));
    // Outside the list: nothing.
    b->insertChar(9, 'Y', other, false);
    b->insertChar(-1, 'Y', other, false);
    EXPECT_EQ(b->charCount(), 5);
}

TEST(TextBlockEditTest, RemovingCharactersPurgesUnusedAttributes) {
    SceneX s;
    TextBlock* b = blockOf(s, "abcdef", "aabbcc");
    // Takes out "cd", the only users of run b. Its attribute goes and run c moves down to b, which
    // the Size of 12 confirms, as that was the third attribute's.
    b->removeChars(2, 2);
    EXPECT_EQ(textOf(*b), "abef");
    EXPECT_EQ(runsOf(*b), "aabb");
    EXPECT_EQ(b->attrCount(), 2);
    EXPECT_EQ(b->attr(1)->Size, 12.0);
    b->removeChars(3, 10);  // clamped to the list
    EXPECT_EQ(textOf(*b), "abe");
    // Position 0 has nothing before it and 4 lies beyond the three characters, so neither call
    // changes the text. Position 3, just after the last character, is still valid and removes the
    // 'e', the last user of the second attribute.
    b->removeCharBefore(0);
    b->removeCharBefore(4);
    EXPECT_EQ(textOf(*b), "abe");
    b->removeCharBefore(3);
    EXPECT_EQ(textOf(*b), "ab");
    EXPECT_EQ(b->attrCount(), 1);
}

TEST(TextBlockEditTest, IsolateGivesTheRangeRunsOfItsOwn) {
    struct Case {
        const char* label;
        const char* runs;
        int first;
        int count;
        const char* runsAfter;
    };
    // A run that starts before the range keeps its attribute outside, and the part inside gets a
    // new one: "aaaaaa" becomes "aabbaa". A run that starts within the range keeps it there, and
    // its tail gets the new one. With "aaabbb" from 1 for 4, the first rule gives c and the second
    // d. Where the range ends on run edges nothing is split.
    const Case cases[] = {
        {"middle of one run", "aaaaaa", 2, 2, "aabbaa"},
        {"start of the text", "aaaa", 0, 2, "aabb"},
        {"run edges", "aabb", 2, 2, "aabb"},
        {"across runs", "aaabbb", 1, 4, "accbbd"},
    };
    for (const Case& c : cases) {
        SceneX s;
        // Only the length of the text matters here. The temporary string lives until the whole
        // statement ends, so its pointer stays valid during the call.
        TextBlock* b =
            blockOf(s, std::string(std::char_traits<char>::length(c.runs), 'x').c_str(), c.runs);
        b->isolateAttrRuns(c.first, c.count);
        EXPECT_EQ(runsOf(*b), c.runsAfter) << c.label;
    }
}

TEST(TextBlockEditTest, PurgeRenumbersAndIgnoresStrayIndices) {
    SceneX s;
    TextBlock* b = blockOf(s, "abcd", "acaa");
    b->charAt(3)->AttrIndex = 7;  // names no attribute: not counted as a use
    b->purgeUnusedAttrs();
    // Attribute 1 has no users and is removed, so index 2 becomes 1. The stray 7 is lowered to 6
    // in the same way, although it names nothing, and appears as 'g'.
    EXPECT_EQ(runsOf(*b), "aba" + std::string(1, 'a' + 6));
    ASSERT_EQ(b->attrCount(), 2);
    EXPECT_EQ(b->attr(1)->Size, 12.0);
}

}  // namespace text_metrics_test

namespace text_metrics_marks_test {

// A combining mark is drawn by the font though it has no advance of its own: it is neither
// built as a placeholder nor told as missing; a font without the glyph draws nothing.
TEST(FontGlyphs, CombiningMarksAreTheFontsOwn) {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    DynArray<uint32_t> list;
    // The letter e, the combining acute accent and the combining diaeresis: one character with an
    // advance of its own and two marks without.
    for (int code : {0x65, 0x301, 0x308})
        list.append(static_cast<uint16_t>(code));
    const velloran::Font font(false, kFontTrueType, "DejaVu Sans", path, &list);
    ASSERT_EQ(font.status, 0) << path << ": tools/deps.sh installs the package that holds it";
    // A font built without a file has no glyphs, which gives the opposite case for the same codes.
    const velloran::Font none;
    const struct {
        uint16_t code;
        bool advance;
    } cases[] = {{0x65, true}, {0x301, false}, {0x308, false}};
    for (const auto& c : cases) {
        // A zero advance does not mean that a glyph is missing, so the two questions are checked
        // separately. Code that took the width as proof of a glyph would treat both marks as
        // absent.
        EXPECT_EQ(font.advanceWidth(c.code) > 0.0f, c.advance) << c.code;
        EXPECT_TRUE(font.hasGlyph(c.code)) << c.code;
        EXPECT_FALSE(none.hasGlyph(c.code)) << c.code;
    }
    // Both calls get the same codes and file name, so the difference in the notice can come only
    // from the font.
    EXPECT_EQ(missingCharactersNotice(font, "f.ttf", {0x301, 0x308}), "");
    EXPECT_NE(missingCharactersNotice(none, "f.ttf", {0x301, 0x308}), "");
}

}  // namespace text_metrics_marks_test
