/*
 * Checks the Type 1 font reader against FreeType and against expected outlines written out by
 * hand. Loaded runs the parser straight on a path or a byte buffer and keeps the font whose glyph
 * records the tests inspect, while other tests construct a complete Font and look characters up by
 * code. Outlines from either side are turned into cubic_oracle::Contours, so one equality test
 * covers every point and its on-curve flag. For cases no stock font offers, PfaBuilder collects
 * private text and charstrings and then encrypts them into an in-memory font; num and cs assemble
 * the charstring bytes it is fed.
 */
#include "text/fonts/type1_font_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/text/fonts/cubic_outline_oracle.h"
#include "text/fonts/font.h"

namespace type1_test {

using Bytes = std::vector<uint8_t>;

// An installed system font, not one of the test data files, so the tests that read it need the
// base 35 fonts on the machine.
const char* const kNimbusT1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

std::string fixture(const char* name) {
    return std::string(FF_TEST_DATA_DIR) + "/fonts/type1/" + name;
}

// Binary mode keeps segment headers and encrypted bytes unchanged on systems that translate line
// ends. A file that cannot be opened yields an empty buffer rather than an error, so callers that
// index into the result check its size first.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a Type 1 file into a fresh font's glyph records (not scaled).
struct Loaded {
    velloran::Font font;
    void readPath(const std::string& path) {
        velloran::Type1FontParser parser(&font);
        parser.parse(path.c_str(), false);
    }
    // The parser lives only for this call and writes into font, so the results outlast both it and
    // the byte buffer.
    void readBytes(const Bytes& bytes) {
        velloran::Type1FontParser parser(&font);
        parser.parseBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    // Answers the first record with that name, or null when there is none. The pointer refers into
    // font.glyphRecords, so it must not be used after that list is changed or the Loaded is gone.
    const GlyphRecord* named(const std::string& name) const {
        for (const GlyphRecord& r : font.glyphRecords) {
            if (r.name == name) return &r;
        }
        return nullptr;
    }
};

// Every record against FreeType's glyph of the same name; answers the number compared.
int compareWithFreeType(const std::string& path, const Loaded& ours) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // EXPECT is used because the ASSERT macros return without a value and so cannot appear in a
    // function that returns int.
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
    int compared = 0;
    int mismatches = 0;
    for (const GlyphRecord& record : ours.font.glyphRecords) {
        // The lookup goes by name and not by code, so a font whose encoding was altered can still
        // be compared with the unaltered file. FreeType answers 0 for a name it does not know.
        const FT_UInt g = FT_Get_Name_Index(face, record.name.c_str());
        cubic_oracle::Contours expected;
        // A glyph that cannot be fetched is reported and skipped without being counted, which also
        // makes the number returned to the caller too small.
        if (g == 0 || !cubic_oracle::fromFreeType(face, g, expected)) {
            ADD_FAILURE() << "FreeType has no glyph " << record.name;
            continue;
        }
        const cubic_oracle::Contours got = cubic_oracle::fromRecord(record);
        ++compared;
        // The count goes up for each differing glyph, but only the first five are printed. With 12
        // differences the log shows five outlines and the final check reports 12.
        if (got != expected && ++mismatches <= 5) {
            ADD_FAILURE() << path << " glyph " << record.name
                          << "\n ours:     " << cubic_oracle::describe(got)
                          << "\n FreeType: " << cubic_oracle::describe(expected);
        }
    }
    EXPECT_EQ(mismatches, 0) << path;
    // The face belongs to the library, so it is released first; closing the library would destroy
    // the face and leave this pointer dangling.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return compared;
}

TEST(Type1FontParser, EveryEncodedGlyphOfNimbusSansMatchesFreeType) {
    Loaded t1;
    t1.readPath(kNimbusT1);
    ASSERT_EQ(t1.font.status, 0) << t1.font.statusMessage;
    EXPECT_EQ(t1.font.unitsPerEm, 1000);
    // Debian's .t1 is the segmented binary form; StandardEncoding gives 0 as the encoding kind.
    EXPECT_EQ(t1.font.type1Encoding, 0);
    // A reader that found no glyphs would also show no mismatches, so the number compared has to
    // be large as well.
    EXPECT_GT(compareWithFreeType(kNimbusT1, t1), 200);
    const GlyphRecord* a = t1.named("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->code, 65u);
}

// Every character a Type 1 font has a glyph for is read, by the glyph's name, not only those of
// the font's encoding: over the base 35 fonts, the characters with an outline are FreeType's,
// code by code, for every character FreeType maps and a few hundred more around them.
TEST(Type1FontParser, EveryCharacterNamedInTheFontHasItsOutlineAsFreeTypeFindsIt) {
    const std::string folder = "/usr/share/fonts/type1/urw-base35/";
    const char* const fonts[] = {
        "NimbusSans-Regular.t1", "NimbusRoman-Italic.t1", "NimbusMonoPS-Bold.t1", "C059-Roman.t1",
        "URWGothic-Book.t1",     "StandardSymbolsPS.t1",  "Z003-MediumItalic.t1"};
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const char* name : fonts) {
        const std::string path = folder + name;
        SCOPED_TRACE(path);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0)
            << "tools/deps.sh installs fonts-urw-base35";
        // Type 1 fonts carry glyph names and no Unicode table; FreeType builds this charmap from
        // the names, which makes it a fair reference for a lookup by name.
        ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
        // Goes through the Font constructor instead of Loaded, so the lookup by character code is
        // tested along with the parsing.
        const velloran::Font font(false, kFontType1, "", path.c_str(), nullptr);
        ASSERT_EQ(font.status, 0) << font.statusMessage;
        // Every code FreeType maps, and the ranges around the Latin, Greek and Cyrillic letters
        // and the punctuation, whether it maps them or not.
        std::vector<uint32_t> codes;
        FT_UInt g = 0;
        // FreeType signals the end of the charmap by setting the glyph index to 0, so the loop
        // tests g and not c. Codes above 0xFFFF are left out because glyphOutline takes a 16-bit
        // code.
        for (FT_ULong c = FT_Get_First_Char(face, &g); g != 0; c = FT_Get_Next_Char(face, c, &g))
            if (c <= 0xFFFF) codes.push_back(static_cast<uint32_t>(c));
        // These ranges repeat many codes already listed from the charmap. Repeats do no harm, but
        // they count again: "A" is in both lists and adds 2 to outlined.
        for (uint32_t c = 0x20; c < 0x530; ++c)
            codes.push_back(c);
        for (uint32_t c = 0x2000; c < 0x2300; ++c)
            codes.push_back(c);
        int outlined = 0;
        int mismatches = 0;
        for (const uint32_t code : codes) {
            const FT_UInt glyph = FT_Get_Char_Index(face, code);
            // FT_LOAD_NO_SCALE loads the outline in font units, so no character size has to be set
            // beforehand. A space has a glyph but no contours and therefore counts as having no
            // outline, the same measure as is used for our font on the next line.
            const bool theirs = glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0 &&
                                face->glyph->outline.n_contours > 0;
            const bool ours = font.glyphOutline(static_cast<uint16_t>(code)).shapes.count() > 0;
            outlined += theirs ? 1 : 0;
            // A font with an encoding of its own (the symbols) keeps it for the first 256 codes
            // its glyph names do not claim: typed "a" is its alpha.
            if (!theirs && ours && code < 0x100 && font.type1Encoding == 2) continue;
            // "lost" means FreeType has an outline and our font has none, "gained" the reverse.
            // Only the first eight are printed, while the count keeps rising for the check after
            // the loop.
            if (theirs != ours && ++mismatches <= 8)
                ADD_FAILURE() << "U+" << std::hex << code << (theirs ? " lost" : " gained");
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(outlined, 150);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);

    // The letters of the report: c caron and the euro sign, read through their names.
    const velloran::Font sans(false, kFontType1, "", kNimbusT1, nullptr);
    // U+0162 is T with cedilla. All three codes lie above 255, so no one-byte encoding slot could
    // supply them and only the glyph name can.
    for (const uint16_t code : {uint16_t{0x010D}, uint16_t{0x20AC}, uint16_t{0x0162}}) {
        EXPECT_GT(sans.glyphOutline(code).shapes.count(), 0) << code;
        EXPECT_GT(sans.advanceWidth(code), 0.0f) << code;
    }
}

// The font a text block builds for a Type 1 entry (no character list) reads the file through
// this reader and scales its glyphs into the 256 code slots.
TEST(Type1FontParser, FontOfAType1FileHasItsLetters) {
    velloran::Font font(false, kFontType1, "Nimbus Sans", kNimbusT1, nullptr);
    ASSERT_EQ(font.status, 0) << font.statusMessage;
    EXPECT_EQ(font.unitsPerEm, 1000);
    // Widths come back as a fraction of the em: 722 font units over 1000 units per em is 0.722.
    EXPECT_FLOAT_EQ(font.advanceWidth('H'), 0.722f);
    EXPECT_GT(font.glyphOutline('H').shapes.count(), 0);
    EXPECT_GT(font.mWidth, 0.0);
}

// A PFA built here: clear text, then the private part eexec-encrypted as hexadecimal, each
// charstring (given as bytes) encrypted with lenIV leading bytes, or plain for a negative lenIV.
struct PfaBuilder {
    // The text has to end with the eexec line, because build appends the encrypted digits directly
    // after it. A test may replace the whole string, as the font matrix test does.
    std::string clear =
        "%!PS-AdobeFont-1.0: Built 1\n/FontMatrix [0.001 0 0 0.001 0 0] def\n"
        "/Encoding StandardEncoding def\ncurrentfile eexec\n";
    std::string privateText = "dup /Private 8 dict dup begin\n";
    // Four is the value the format assumes when a font has no lenIV entry. Setting this field
    // changes only how charstrings are encrypted; a test that uses another value must also write
    // the /lenIV line with raw.
    int lenIV = 4;

    // Each plain byte is XORed with the high byte of a 16-bit key, and the resulting cipher byte
    // is mixed into the next key. With key 55665 (0xD971) the plain byte 1 becomes 0xD8, the key
    // becomes 2004 (0x07D4), and a following 2 becomes 5. The unsigned constants make the product
    // wrap instead of overflowing a signed int, and the cast keeps its low 16 bits.
    static Bytes encrypt(const Bytes& plain, uint16_t key) {
        Bytes out;
        for (uint8_t b : plain) {
            const auto c = static_cast<uint8_t>(b ^ (key >> 8));
            key = static_cast<uint16_t>((c + key) * 52845u + 22719u);
            out.push_back(c);
        }
        return out;
    }
    // The leading bytes are zeros, which the reader has to drop after decrypting. A lenIV of 0
    // adds none but still encrypts; only a negative one leaves the code plain.
    Bytes charstring(const Bytes& code) const {
        if (lenIV < 0) return code;
        Bytes plain(static_cast<size_t>(lenIV), 0);
        plain.insert(plain.end(), code.begin(), code.end());
        return encrypt(plain, 4330);
    }
    void raw(const std::string& text) { privateText += text; }
    // The length written is that of the stored bytes, leading ones included: squareGlyph is 21
    // bytes long, so with lenIV 4 the entry reads "/A 25 RD". Exactly one space follows RD, since
    // the binary data is counted from the byte after it. The data is appended by iterator because
    // it may contain zero bytes.
    void bytes(const std::string& before, const Bytes& code, const std::string& after) {
        const Bytes cs = charstring(code);
        privateText += before + " " + std::to_string(cs.size()) + " RD ";
        privateText.append(cs.begin(), cs.end());
        privateText += " " + after + "\n";
    }
    void subr(int index, const Bytes& code) { bytes("dup " + std::to_string(index), code, "NP"); }
    void glyph(const std::string& name, const Bytes& code) { bytes("/" + name, code, "ND"); }
    // The four bytes in front are the random lead-in that eexec data carries and a reader
    // discards. Everything is encrypted as one run, because each key depends on the cipher bytes
    // before it, so charstrings end up encrypted twice. Lines are broken after 32 bytes, which is
    // 64 digits. The object is not changed, so build may be called again.
    Bytes build() const {
        Bytes plain = {1, 2, 3, 4};
        plain.insert(plain.end(), privateText.begin(), privateText.end());
        const Bytes cipher = encrypt(plain, 55665);
        std::string text = clear;
        static const char* hex = "0123456789abcdef";
        for (size_t i = 0; i < cipher.size(); ++i) {
            text += hex[cipher[i] >> 4];
            text += hex[cipher[i] & 15];
            if (i % 32 == 31) text += '\n';
        }
        text += "\n0000000000000000\ncleartomark\n";
        return Bytes(text.begin(), text.end());
    }
};

// Charstring numbers and commands.
Bytes num(int v) {
    // The one-byte form stores v + 139: -107 gives 32, 0 gives 139 and 107 gives 246. Other values
    // take the marker 255 and four bytes, highest first, so 500 is 255 0 0 1 244. The format's
    // two-byte forms are never produced.
    if (v >= -107 && v <= 107) return {static_cast<uint8_t>(v + 139)};
    return {255, static_cast<uint8_t>(uint32_t(v) >> 24), static_cast<uint8_t>(uint32_t(v) >> 16),
            static_cast<uint8_t>(uint32_t(v) >> 8), static_cast<uint8_t>(v)};
}
// Joins numbers and commands in the order given. Operands come before their command, as the
// charstring stack machine expects.
Bytes cs(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Commands that begin with 12 are two bytes long; the second byte picks the command.
const Bytes kHsbw = {13}, kRmoveto = {21}, kRlineto = {5}, kClosepath = {9}, kEndchar = {14},
            kCallsubr = {10}, kCallothersubr = {12, 16}, kPop = {12, 17}, kDiv = {12, 12},
            kSbw = {12, 7};

// The square every built font draws as "A": 100 wide, 100 high, from (10, 0).
Bytes squareGlyph() {
    // The side bearing sets the start at x = 10, and the moves then reach (110, 0), (110, 100) and
    // (10, 100). The left edge is not drawn, so the outline is complete only if closepath adds it.
    return cs({num(10), num(500), kHsbw, num(0), num(0), kRmoveto, num(100), num(0), kRlineto,
               num(0), num(100), kRlineto, num(-100), num(0), kRlineto, kClosepath, kEndchar});
}

// A straight edge is written as a cubic whose control points lie on its two ends. One start point
// and three points for each of the four edges make 13, the last three being the edge closepath
// adds. With scale 2 the corner (110, 100) becomes (220, 200).
cubic_oracle::Contours squareContours(int scale) {
    auto p = [&](int x, int y, bool on) { return cubic_oracle::Pt{x * scale, y * scale, on}; };
    return {{p(10, 0, true), p(10, 0, false), p(110, 0, false), p(110, 0, true), p(110, 0, false),
             p(110, 100, false), p(110, 100, true), p(110, 100, false), p(10, 100, false),
             p(10, 100, true), p(10, 100, false), p(10, 0, false), p(10, 0, true)}};
}

// The same font as PFA or PFB, with charstrings encrypted or plain, must give identical records.
// They are compared by index, so their order has to agree too, and the count is asserted first
// because the loop indexes both lists.
TEST(Type1FontParser, FixturesInEveryFormReadTheSame) {
    Loaded reference;
    reference.readPath(fixture("fftest-lenIV4.pfb"));
    ASSERT_EQ(reference.font.status, 0) << reference.font.statusMessage;
    ASSERT_EQ(reference.font.glyphRecords.count(), 4);  // .notdef has no code
    for (const char* name : {"fftest-lenIV4.pfa", "fftest-upper.pfa", "fftest-lenIV0.pfa",
                             "fftest-lenIV0.pfb", "fftest-plain.pfa", "fftest-plain.pfb"}) {
        SCOPED_TRACE(name);
        Loaded other;
        other.readPath(fixture(name));
        EXPECT_EQ(other.font.status, 0) << other.font.statusMessage;
        ASSERT_EQ(other.font.glyphRecords.count(), reference.font.glyphRecords.count());
        for (int i = 0; i < other.font.glyphRecords.count(); ++i) {
            const GlyphRecord& a = reference.font.glyphRecords[i];
            const GlyphRecord& b = other.font.glyphRecords[i];
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.code, b.code);
            EXPECT_EQ(a.advance, b.advance);
            EXPECT_EQ(cubic_oracle::fromRecord(a), cubic_oracle::fromRecord(b)) << a.name;
        }
    }
}

TEST(Type1FontParser, FixtureGlyphsMatchFreeTypeAndSeacAssemblesTheAccent) {
    Loaded t1;
    t1.readPath(fixture("fftest-lenIV4.pfb"));
    const GlyphRecord* a = t1.named("A");
    const GlyphRecord* acute = t1.named("acute");
    const GlyphRecord* aacute = t1.named("Aacute");
    ASSERT_TRUE(a && acute && aacute);
    EXPECT_EQ(a->code, 65u);
    EXPECT_EQ(aacute->code, 0xC1u);
    EXPECT_EQ(a->leftBearing, 20);
    EXPECT_EQ(a->advance, 700);
    // A's square drawn partly by a subroutine; the closing line comes from closepath.
    cubic_oracle::Contours square = {{{20, 0, true},
                                      {20, 0, false},
                                      {120, 0, false},
                                      {120, 0, true},
                                      {120, 0, false},
                                      {120, 600, false},
                                      {120, 600, true},
                                      {120, 600, false},
                                      {20, 600, false},
                                      {20, 600, true},
                                      {20, 600, false},
                                      {20, 0, false},
                                      {20, 0, true}}};
    EXPECT_EQ(cubic_oracle::fromRecord(*a), square);
    // Aacute: A's contours, then acute's moved by (adx, ady) = (30, 65).
    cubic_oracle::Contours expected = cubic_oracle::fromRecord(*a);
    // The contour is taken by value, so the points shifted below belong to a copy.
    for (auto contour : cubic_oracle::fromRecord(*acute)) {
        for (auto& p : contour) {
            p.x += 30;
            p.y += 65;
        }
        expected.push_back(contour);
    }
    EXPECT_EQ(cubic_oracle::fromRecord(*aacute), expected);
    // A, acute and x equal FreeType's outlines.
    Loaded plain;
    plain.readPath(fixture("fftest-lenIV4.pfb"));
    // The composite glyph is at index 2 of this fixture and would not match. It is removed from a
    // second load so that the pointers a, acute and aacute into t1 stay valid.
    plain.font.glyphRecords.removeAt(2);  // FreeType places a seac accent by its own rule
    EXPECT_EQ(compareWithFreeType(fixture("fftest-lenIV4.pfb"), plain), 3);
}

TEST(Type1FontParser, FlexDrawsTwoCurvesLikeFreeType) {
    // The fixture's "x" has no standard code; give it one with a font-specific encoding.
    Bytes file = readFile(fixture("fftest-lenIV4.pfa"));
    std::string text(file.begin(), file.end());
    const std::string standard = "/Encoding StandardEncoding def";
    const size_t at = text.find(standard);
    ASSERT_NE(at, std::string::npos);
    // The encoding lies in the clear text ahead of the encrypted part, so it can be edited as a
    // string. This works on the PFA because it has no segment lengths; in a PFB the changed size
    // would contradict its header.
    text.replace(at, standard.size(), "/Encoding 256 array\ndup 120 /x put\nreadonly def");
    Loaded t1;
    t1.readBytes(Bytes(text.begin(), text.end()));
    ASSERT_EQ(t1.font.status, 0) << t1.font.statusMessage;
    EXPECT_EQ(t1.font.type1Encoding, 2);
    // Every glyph is read by its name; "x" is the encoding's 120 as it is the name's.
    const GlyphRecord* named = t1.named("x");
    ASSERT_NE(named, nullptr);
    const GlyphRecord& x = *named;
    EXPECT_EQ(x.code, 120u);
    const cubic_oracle::Contours got = cubic_oracle::fromRecord(x);
    ASSERT_EQ(got.size(), 1u);
    // Start, two flex curves, two lines and the closing line.
    ASSERT_EQ(got[0].size(), 1u + 3 * 5);
    EXPECT_EQ(got[0][1], (cubic_oracle::Pt{250, 100, false}));  // reference step + first step
    EXPECT_EQ(got[0][3], (cubic_oracle::Pt{450, 120, true}));
    EXPECT_EQ(got[0][6], (cubic_oracle::Pt{700, 100, true}));
    // "x" alone: FreeType places the seac accent of the fixture's "Aacute" by its own rule.
    Loaded only;
    only.font.glyphRecords.append(x);
    // The unedited fixture serves as the reference: glyphs are matched by name, so the changed
    // encoding plays no part.
    EXPECT_EQ(compareWithFreeType(fixture("fftest-lenIV4.pfa"), only), 1);
}

TEST(Type1FontParser, DamagedFilesGiveTheirMessages) {
    // Each text gets a little further than the one before: nothing at all, no leading percent
    // sign, a percent sign without the exclamation mark, and a proper header with no outline data
    // after it. An empty buffer gives the same message as a path that cannot be opened.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "Unable to open file for reading."},
        {"hello world", "Invalid Type 1 font (2)."},
        {"%PS-Adobe-3.0 not a font\n/FontName /X def\n", "Invalid Type 1 font (3)."},
        {"%!PS-AdobeFont-1.0: X\n/FontName /X def\n", "Unable to locate font outline data."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Loaded t1;
        t1.readBytes(Bytes(c.text.begin(), c.text.end()));
        EXPECT_EQ(t1.font.status, 1);
        EXPECT_EQ(t1.font.statusMessage, c.message);
    }
    Loaded missing;
    missing.readPath("/nonexistent/font.pfb");
    EXPECT_EQ(missing.font.statusMessage, "Unable to open file for reading.");
}

TEST(Type1FontParser, LenIvBelowZeroMeansPlainCharstrings) {
    for (int lenIV : {-1, 0, 4}) {
        SCOPED_TRACE(lenIV);
        PfaBuilder b;
        b.lenIV = lenIV;
        // For 4 the entry is left out, so that pass checks the value assumed in its absence.
        if (lenIV != 4) b.raw("/lenIV " + std::to_string(lenIV) + " def\n");
        b.raw("/CharStrings 1 dict dup begin\n");
        b.glyph("A", squareGlyph());
        b.raw("end\n");
        Loaded t1;
        t1.readBytes(b.build());
        ASSERT_EQ(t1.font.glyphRecords.count(), 1);
        EXPECT_EQ(cubic_oracle::fromRecord(t1.font.glyphRecords[0]), squareContours(1));
    }
}

TEST(Type1FontParser, FontMatrixScalesSteps) {
    for (const auto& [matrix, scale] :
         {std::pair{"[0.001 0 0 0.001 0 0]", 1}, std::pair{"[0.002 0 0 0.002 0 0]", 2}}) {
        PfaBuilder b;
        // Replacing the header also drops the /Encoding entry, and the glyph must still be read.
        // Doubling the matrix from 0.001 to 0.002 doubles every coordinate, so x = 110 is expected
        // as 220.
        b.clear = std::string("%!PS-AdobeFont-1.0: M\n/FontMatrix ") + matrix +
                  " readonly def\ncurrentfile eexec\n";
        b.raw("/CharStrings 1 dict dup begin\n");
        b.glyph("A", squareGlyph());
        Loaded t1;
        t1.readBytes(b.build());
        ASSERT_EQ(t1.font.glyphRecords.count(), 1) << matrix;
        EXPECT_EQ(cubic_oracle::fromRecord(t1.font.glyphRecords[0]), squareContours(scale));
    }
}

// Feeds charstrings directly to the interpreter, without a font file. The bytes 0 0 3 0xE8 after
// 255 are 1000, and 0xFFFFFF38 is -200. For the divisions, 1024 / 3 gives the whole number 341,
// and a zero divisor gives the largest 32-bit integer instead of trapping.
TEST(Type1FontParser, CharstringNumbersAndDivision) {
    velloran::Font font;
    velloran::Type1FontParser parser(&font);
    GlyphRecord record;
    const struct {
        Bytes code;
        int32_t leftBearing;
        int32_t advance;
    } cases[] = {
        {{255, 0, 0, 3, 0xE8, 139, 13}, 1000, 0},           // 1000 0 hsbw
        {{255, 0xFF, 0xFF, 0xFF, 0x38, 139, 13}, -200, 0},  // -200 0 hsbw
        {cs({num(0), num(0), num(1024), num(3), kDiv, num(0), kSbw}), 0, 341},
        {cs({num(0), num(5), num(0), kDiv, kHsbw}), 0, 2147483647},  // a zero divisor
    };
    for (const auto& c : cases) {
        // Each case starts with a fresh state so that no operands carry over. The record is
        // shared, so both fields must be written by the case itself.
        CharstringState state;
        state.record = &record;
        parser.interpretCharstring(c.code.data(), static_cast<int32_t>(c.code.size()), 0, state);
        EXPECT_EQ(record.leftBearing, c.leftBearing);
        EXPECT_EQ(record.advance, c.advance);
    }
}

// codeOf answers -1 for a name the table lacks, and codes may exceed 255, so the result must not
// be narrowed to a byte. The standard table holds more names than the PostScript StandardEncoding,
// which has no Eacute, and two names may share a code: quotesingle and quoteright are both 39.
TEST(Type1FontParser, EncodingTablesByName) {
    using P = velloran::Type1FontParser;
    EXPECT_EQ(P::codeOf(P::standardEncoding(), "quotesingle"), 39);
    EXPECT_EQ(P::codeOf(P::standardEncoding(), "quoteright"), 39);
    EXPECT_EQ(P::codeOf(P::standardEncoding(), "grave"), 96);
    EXPECT_EQ(P::codeOf(P::standardEncoding(), "Eacute"), 201);
    EXPECT_EQ(P::codeOf(P::standardEncoding(), "Euro"), 0x20AC);
    EXPECT_EQ(P::codeOf(P::standardEncoding(), "emdash"), 0x2014);
    EXPECT_EQ(P::codeOf(P::standardEncoding(), "nbspace"), 160);
    EXPECT_EQ(P::codeOf(P::isoLatin1Encoding(), "Eacute"), -1);
    EXPECT_EQ(P::codeOf(P::isoLatin1Encoding(), "quoteright"), 39);
    EXPECT_EQ(P::codeOf(P::isoLatin1Encoding(), "quotesingle"), -1);
}

// Damaged private parts: none may crash, hang or allocate by a count it was given.
TEST(Type1FontParser, DamagedCountsLengthsAndSubroutinesAreSurvived) {
    // Subroutine 5 calls itself, which never ends unless call depth is limited. Subroutine 6 calls
    // itself seven times, so a depth limit is not enough: ten levels alone would allow 7 to the
    // 10th, over 282 million calls. The total work has to be bounded too.
    const Bytes selfCall = cs({num(5), kCallsubr});
    const Bytes fan = cs({num(6), kCallsubr, num(6), kCallsubr, num(6), kCallsubr, num(6),
                          kCallsubr, num(6), kCallsubr, num(6), kCallsubr, num(6), kCallsubr});
    // Counts and lengths the file cannot hold make it a damaged file; the others are read.
    struct Case {
        const char* what;
        // A plain function pointer accepts only lambdas that capture nothing, which is why the two
        // subroutine bodies are passed in as arguments.
        void (*build)(PfaBuilder&, const Bytes&, const Bytes&);
        bool damaged;
    };
    const Case cases[] = {
        {"huge Subrs count",
         [](PfaBuilder& b, const Bytes&, const Bytes&) { b.raw("/Subrs 2000000000 array\n"); },
         true},
        {"huge charstring length",
         [](PfaBuilder& b, const Bytes&, const Bytes&) {
             b.raw("/CharStrings 1 dict dup begin\n/A 2000000000 RD xx ND\n");
         },
         true},
        {"negative length",
         [](PfaBuilder& b, const Bytes&, const Bytes&) {
             b.raw("/CharStrings 1 dict dup begin\n/A -5 RD xx ND\n");
         },
         true},
        {"huge glyph count",
         [](PfaBuilder& b, const Bytes&, const Bytes&) {
             b.raw("/CharStrings 2000000000 dict dup begin\n");
             // The glyph itself is sound, so only the count can make this font damaged.
             b.glyph("A", squareGlyph());
         },
         true},
        {"recursive and fanning subroutines",
         [](PfaBuilder& b, const Bytes& self, const Bytes& fanOut) {
             // The array is declared with 2 entries while subroutines 5 and 6 are stored, so an
             // index must not be trusted to fit the declared size. The font still has to read with
             // status 0.
             b.raw("/Subrs 2 array\n");
             b.subr(5, self);
             b.subr(6, fanOut);
             b.raw("/CharStrings 2 dict dup begin\n");
             b.glyph("A", cs({num(0), num(500), kHsbw, num(5), kCallsubr, kEndchar}));
             b.glyph("B", cs({num(0), num(500), kHsbw, num(6), kCallsubr, kEndchar}));
         },
         false},
        {"callothersubr asking for more than the stack",
         [](PfaBuilder& b, const Bytes&, const Bytes&) {
             b.raw("/CharStrings 1 dict dup begin\n");
             // The last two operands are the argument count, 100, and the routine number, 3, which
             // leaves just two values on the stack to satisfy the request.
             b.glyph("A", cs({num(0), num(500), kHsbw, num(1), num(2), num(100), num(3),
                              kCallothersubr, kPop, kPop, kPop, kEndchar}));
         },
         false},
        {"operand stack overflow",
         [](PfaBuilder& b, const Bytes&, const Bytes&) {
             Bytes many;
             // The byte 139 pushes a 0, so this pushes 200 operands with no command to consume
             // them; the format's operand stack holds 24.
             for (int i = 0; i < 200; ++i)
                 many.push_back(139);
             b.raw("/CharStrings 1 dict dup begin\n");
             b.glyph("A", many);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PfaBuilder b;
        c.build(b, selfCall, fan);
        Loaded t1;
        t1.readBytes(b.build());
        EXPECT_EQ(t1.font.status, c.damaged ? 1 : 0) << t1.font.statusMessage;
    }
    // A PFB whose segment claims more bytes than the file holds.
    Bytes pfb = readFile(fixture("fftest-lenIV4.pfb"));
    ASSERT_GT(pfb.size(), 6u);
    // Bytes 2 to 5 of a PFB header hold the segment length, lowest byte first, so these values
    // claim 0x7FFFFFFF bytes, just under 2 GB. Nothing is checked after the read: returning from
    // it is the test.
    pfb[2] = pfb[3] = pfb[4] = 0xFF;
    pfb[5] = 0x7F;
    Loaded t1;
    t1.readBytes(pfb);
    // Every prefix of a real file ends cleanly.
    const Bytes whole = readFile(fixture("fftest-lenIV4.pfb"));
    // Cuts the file after 0, 7, 14 and so on bytes, so breaks fall inside headers as well as
    // encrypted data.
    for (size_t n = 0; n < whole.size(); n += 7) {
        Loaded part;
        part.readBytes(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
    }
}

}  // namespace type1_test
