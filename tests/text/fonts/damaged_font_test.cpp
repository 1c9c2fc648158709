// Damaged font files of every kind the readers take are refused when the font is built: the font
// says the file is damaged, naming it, and holds no glyph; the same files whole are read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tests/text/fonts/font_test_support.h"
#include "text/fonts/font.h"
#include "text/fonts/truetype_font_parser.h"

namespace damaged_font_test {

using Bytes = std::vector<uint8_t>;
using font_test::fixture;
using velloran::Font;

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kNimbusOtf[] = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t get32(const Bytes& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The directory of the face at `face`: where each table's record lies.
size_t recordOf(const Bytes& b, size_t face, const char* tag) {
    const size_t n = (size_t{b[face + 4]} << 8) | b[face + 5];
    for (size_t i = 0; i < n; ++i) {
        const size_t r = face + 12 + i * 16;
        if (std::equal(tag, tag + 4, b.begin() + static_cast<long>(r))) return r;
    }
    return 0;
}

// One past the end of the table that reaches furthest.
size_t furthestTableEnd(const Bytes& b, size_t face) {
    const size_t n = (size_t{b[face + 4]} << 8) | b[face + 5];
    size_t end = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t r = face + 12 + i * 16;
        end = std::max<size_t>(end, size_t{get32(b, r + 8)} + get32(b, r + 12));
    }
    return end;
}

void cut(Bytes& b, size_t n) {
    b.resize(std::min(n, b.size()));
}

struct Source {
    std::string path;
    FontFileType type;
    const char* name;  // the face of a collection
};

struct Case {
    const char* what;
    Source source;
    std::function<void(Bytes&)> damage;
    // The damaged-file message naming the file is followed by where the reader stopped and what
    // it expected there: this part of that sentence. Else (a whole sentence) the reader's own
    // text.
    std::string reason;
};

class DamagedFontTest : public ff_test::TempFolderTest {
  protected:
    // The font built from the bytes as the text road builds it, from a file of the source's
    // extension.
    Font build(const Bytes& bytes, const Source& source, std::string& file) {
        const std::string name = source.path.substr(source.path.find_last_of('/') + 1);
        file = path("damaged-" + name);
        put(file, std::string(bytes.begin(), bytes.end()));
        DynArray<uint32_t> list = font_test::codes({'A', 'b', 'c'});
        return Font(false, source.type, source.name, file.c_str(),
                    source.type == kFontType1 ? nullptr : &list);
    }
};

TEST_F(DamagedFontTest, DamagedFilesAreRefusedNamingTheFile) {
    const Source ttf{fixture("composites.ttf"), kFontTrueType, ""};
    const Source dejavu{kDejaVu, kFontTrueType, ""};
    const Source otf{kNimbusOtf, kFontOpenType, ""};
    const Source ttc{fixture("faces.ttc"), kFontTrueType, "Fixture Sans Medium"};
    const Source pfb{fixture("type1/fftest-plain.pfb"), kFontType1, ""};
    const Source pfa{fixture("type1/fftest-plain.pfa"), kFontType1, ""};

    const auto cutInLastTable = [](Bytes& b) { cut(b, furthestTableEnd(b, 0) - 1); };
    const auto tablePastTheEnd = [](const char* tag) {
        return
            [tag](Bytes& b) { put32(b, recordOf(b, 0, tag) + 8, static_cast<uint32_t>(b.size())); };
    };
    const auto zeroDirectory = [](Bytes& b) {
        const size_t n = (size_t{b[4]} << 8) | b[5];
        std::fill(b.begin(), b.begin() + static_cast<long>(12 + 16 * n), 0);
    };
    const auto renameTable = [](const char* tag) {
        return [tag](Bytes& b) { b[recordOf(b, 0, tag)] = 'x'; };
    };
    // The second face of the collection, the one the font asks for.
    const auto secondFace = [](const Bytes& b) { return size_t{get32(b, 16)}; };
    // Where the CFF table's Name INDEX gives the size of its offsets.
    const auto cffNameOffSize = [](const Bytes& b) {
        const size_t cff = get32(b, recordOf(b, 0, "CFF ") + 8);
        return cff + b[cff + 2] + 2;
    };
    // The eexec data of a PFA: its hexadecimal lines start after the line naming it.
    const auto eexecData = [](const Bytes& b) {
        const std::string text(b.begin(), b.end());
        return text.find('\n', text.find("eexec")) + 1;
    };

    // One byte of a table repeated: the rest of the file moves by a byte (the tables after it
    // are read a byte off), or, overwritten, the byte after it is lost.
    const auto repeatedIn = [](const char* tag, bool moving) {
        return [tag, moving](Bytes& b) {
            const size_t record = recordOf(b, 0, tag);
            const size_t at = get32(b, record + 8) + get32(b, record + 12) / 2;
            if (moving)
                b.insert(b.begin() + static_cast<long>(at), b[at]);
            else
                b[at + 1] = b[at];
        };
    };

    const Case cases[] = {
        {"TrueType cut inside its directory", ttf, [](Bytes& b) { cut(b, 40); },
         "At byte 12: expected 10 table records of 16 bytes."},
        {"TrueType cut in half", ttf, [](Bytes& b) { cut(b, b.size() / 2); },
         "expected the 'cmap' table's 68 bytes (the file ends at byte 476)."},
        {"TrueType one byte short of its last table", ttf, cutInLastTable,
         "expected the 'post' table's 87 bytes (the file ends at byte 950)."},
        {"TrueType cut at 300,000 bytes", dejavu, [](Bytes& b) { cut(b, 300000); },
         "expected the 'glyf' table's 557508 bytes (the file ends at byte 300000)."},
        {"TrueType empty", ttf, [](Bytes& b) { b.clear(); },
         "At byte 0: expected a 12-byte table directory header, in an empty file."},
        {"TrueType glyf table past the end", ttf, tablePastTheEnd("glyf"),
         "At byte 952: expected the 'glyf' table's 208 bytes (the file ends at byte 952)."},
        {"TrueType unused table past the end", dejavu, tablePastTheEnd("post"),
         "expected the 'post' table's"},
        {"TrueType zeroed directory", ttf, zeroDirectory,
         "At byte 12: expected a 'name' table in the table directory."},
        {"TrueType without hmtx", ttf, renameTable("hmtx"),
         "At byte 12: expected a 'hmtx' table in the table directory."},
        {"TrueType without loca", ttf, renameTable("loca"),
         "At byte 12: expected a 'loca' table in the table directory."},
        {"TrueType head too short", ttf,
         [](Bytes& b) { put32(b, recordOf(b, 0, "head") + 12, 20); },
         "expected a 'head' table of at least 54 bytes, not 20."},
        {"TrueType loca with a byte repeated", dejavu, repeatedIn("loca", true),
         "At byte 680628: expected a 'maxp' table of version 0.5 or 1.0."},
        {"TrueType loca with a byte overwritten by the one before it", ttf,
         repeatedIn("loca", false),
         "At byte 490: expected glyph locations that do not go back in the 'loca' table (glyph 5 "
         "starts at 0, before glyph 4 at 94)."},
        {"OpenType CFF table with a byte repeated", otf, repeatedIn("CFF ", true),
         "At byte 81616: expected a 'maxp' table of version 0.5 or 1.0."},
        {"OpenType one byte short of its last table", otf, cutInLastTable,
         "expected the 'post' table's"},
        {"OpenType CFF table past the end", otf, tablePastTheEnd("CFF "),
         "expected the 'CFF ' table's"},
        {"OpenType CFF INDEXes reaching past the table", otf,
         [](Bytes& b) { put32(b, recordOf(b, 0, "CFF ") + 12, 64); },
         "expected an INDEX's data within the table in the 'CFF ' table."},
        {"OpenType CFF Name INDEX with offsets of no size", otf,
         [&](Bytes& b) { b[cffNameOffSize(b)] = 0; },
         "expected an INDEX's offset size of 1 to 4 in the 'CFF ' table."},
        {"OpenType zeroed directory", otf, zeroDirectory,
         "At byte 12: expected a 'name' table in the table directory."},
        {"collection cut in its header", ttc, [](Bytes& b) { cut(b, 14); },
         "At byte 12: expected 4 face offsets of 4 bytes."},
        {"collection face offset past the end", ttc,
         [](Bytes& b) { put32(b, 16, static_cast<uint32_t>(b.size()) + 100); },
         "expected a face's 12-byte table directory header."},
        {"collection with more faces than offsets", ttc, [](Bytes& b) { put32(b, 8, 0xFFFF); },
         "At byte 12: expected 65535 face offsets of 4 bytes."},
        {"collection face's table past the end", ttc,
         [&](Bytes& b) {
             put32(b, recordOf(b, secondFace(b), "glyf") + 8, static_cast<uint32_t>(b.size()));
         },
         "expected the 'glyf' table's 174 bytes (the file ends at byte 2544)."},
        {"PFB cut inside its binary segment", pfb, [](Bytes& b) { cut(b, b.size() / 2); },
         "At byte 379: expected a segment of 693 bytes (the file ends at byte 800)."},
        {"PFB segment longer than the file", pfb,
         [](Bytes& b) {
             // The second segment, the encrypted one, claims a megabyte.
             const size_t first = 6 + (size_t{b[2]} | size_t{b[3]} << 8 | size_t{b[4]} << 16);
             b[first + 4] = 0x10;
         },
         "expected a segment of 1049269 bytes (the file ends at byte 1600)."},
        {"PFA cut inside its encrypted part", pfa, [&](Bytes& b) { cut(b, eexecData(b) + 200); },
         "expected the glyph programs (/CharStrings)."},
        {"PFA cut after the line starting its encrypted part", pfa,
         [&](Bytes& b) { cut(b, eexecData(b)); }, "expected the glyph programs (/CharStrings)."},
        {"PFA cut after the word starting its encrypted part", pfa,
         [](Bytes& b) {
             const std::string text(b.begin(), b.end());
             cut(b, text.find("eexec") + 5);
         },
         "Unable to locate font outline data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes whole = readBytes(c.source.path);
        ASSERT_GT(whole.size(), 100u)
            << c.source.path << " is missing: tools/deps.sh installs the package that holds it";
        std::string file;
        const Font sound = build(whole, c.source, file);
        ASSERT_EQ(sound.status, 0) << sound.statusMessage;
        ASSERT_GT(sound.advanceWidth('A'), 0.0f);
        if (c.source.type != kFontType1) {
            ASSERT_FALSE(velloran::TrueTypeFontParser::isDamagedFile(file.c_str()));
        }

        Bytes bytes = whole;
        c.damage(bytes);
        const Font font = build(bytes, c.source, file);
        EXPECT_EQ(font.status, 1);
        if (c.reason.find("expected") != std::string::npos) {
            const std::string said = velloran::damagedFontMessage(file) + " At byte ";
            EXPECT_EQ(font.statusMessage.substr(0, said.size()), said);
            EXPECT_NE(font.statusMessage.find(c.reason), std::string::npos) << font.statusMessage;
        } else {
            EXPECT_EQ(font.statusMessage, c.reason);
        }
        for (const uint16_t code : {'A', 'b', 'c', 'M'}) {
            EXPECT_EQ(font.advanceWidth(code), 0.0f) << code;
            EXPECT_EQ(font.glyphOutline(code).shapes.count(), 0) << code;
        }
    }
}

// A font that draws its characters as pictures (colour bitmaps, no 'glyf' or 'CFF ' outlines)
// is not damaged: it is refused as a font without outlines. One that keeps its 'glyf' table but
// lost its 'loca' is still damaged.
TEST_F(DamagedFontTest, AFontOfPicturesIsSaidToHaveNoOutlines) {
    const Source ttf{fixture("composites.ttf"), kFontTrueType, ""};
    Bytes bytes = readBytes(ttf.path);
    ASSERT_GT(bytes.size(), 100u);
    std::memcpy(&bytes[recordOf(bytes, 0, "glyf")], "CBDT", 4);
    std::memcpy(&bytes[recordOf(bytes, 0, "loca")], "CBLC", 4);
    std::string file;
    const Font pictures = build(bytes, ttf, file);
    EXPECT_EQ(pictures.status, 1);
    EXPECT_EQ(pictures.statusMessage,
              "The font file \"" + file +
                  "\" has no outlines (its characters are pictures only) and cannot be used.");
    EXPECT_EQ(pictures.statusMessage, velloran::noOutlinesFontMessage(file));
    EXPECT_EQ(pictures.statusMessage.find("is damaged"), std::string::npos);
    EXPECT_EQ(pictures.advanceWidth('A'), 0.0f);

    std::memcpy(&bytes[recordOf(bytes, 0, "CBDT")], "glyf", 4);
    const Font halfOutlines = build(bytes, ttf, file);
    EXPECT_EQ(halfOutlines.statusMessage.find(velloran::damagedFontMessage(file)), 0u)
        << halfOutlines.statusMessage;
}

// What is not a regular file is refused by name before it is opened, by every reader: a FIFO
// would block the read for ever, a link to a device reads zeros without end, a folder holds no
// font. Nothing is built from it.
TEST_F(DamagedFontTest, WhatIsNotARegularFileIsRefusedByName) {
    const std::string fifo = path("pipe.ttf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = path("zero.ttf");
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    const std::string folder = path("folder.otf");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    struct NotAFile {
        std::string path;
        const char* reason;
    };
    const NotAFile cases[] = {
        {fifo, "not a regular file"}, {zero, "not a regular file"}, {folder, "is a folder"}};
    for (const NotAFile& c : cases) {
        for (const FontFileType type : {kFontTrueType, kFontOpenType, kFontType1}) {
            SCOPED_TRACE(c.path + " as type " + std::to_string(type));
            DynArray<uint32_t> list = font_test::codes({'A'});
            const Font font(false, type, "", c.path.c_str(), type == kFontType1 ? nullptr : &list);
            EXPECT_EQ(font.status, 1);
            EXPECT_EQ(font.statusMessage,
                      "The font file \"" + c.path + "\" cannot be read: " + c.reason + ".");
            EXPECT_EQ(font.advanceWidth('A'), 0.0f);
        }
    }
}

// The font list's check reads headers and directories alone: it knows a TrueType, OpenType or
// collection file whose directory is damaged, in any face, and passes a sound one and one that is
// not there.
TEST_F(DamagedFontTest, TheListCheckFindsDamagedDirectories) {
    struct ListCase {
        const char* what;
        std::string path;
        std::function<void(Bytes&)> damage;  // none: the file as it is
    };
    const auto keep = [](size_t n) { return [n](Bytes& b) { cut(b, n); }; };
    const ListCase cases[] = {
        {"TrueType", fixture("composites.ttf"), nullptr},
        {"TrueType cut", fixture("composites.ttf"), keep(500)},
        {"collection", fixture("faces.ttc"), nullptr},
        {"collection cut", fixture("faces.ttc"), keep(1500)},
        {"collection's first face damaged", fixture("faces.ttc"),
         [](Bytes& b) {
             put32(b, recordOf(b, get32(b, 12), "cmap") + 12, static_cast<uint32_t>(b.size()));
         }},
        {"OpenType", kNimbusOtf, nullptr},
        {"OpenType cut", kNimbusOtf, keep(2000)},
        {"TrueType cut at 300,000 bytes", kDejaVu, keep(300000)},
        {"TrueType of a header only", kDejaVu, keep(12)},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = readBytes(c.path);
        ASSERT_GT(bytes.size(), 100u) << c.path << " is missing";
        if (c.damage) c.damage(bytes);
        const std::string file = path("listed.font");
        put(file, std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(velloran::TrueTypeFontParser::isDamagedFile(file.c_str()), c.damage != nullptr);
        // The names with the check in one reading: a sound file's faces, none of a broken one.
        bool damaged = false;
        const std::vector<std::string> names =
            velloran::TrueTypeFontParser::faceNamesIfSound(file.c_str(), damaged);
        EXPECT_EQ(damaged, c.damage != nullptr);
        if (c.damage == nullptr) {
            EXPECT_FALSE(names.empty());
            EXPECT_EQ(names, velloran::TrueTypeFontParser::faceNames(file.c_str()));
        } else {
            EXPECT_TRUE(names.empty());
        }
    }
    EXPECT_FALSE(velloran::TrueTypeFontParser::isDamagedFile(path("not-there.ttf").c_str()));
    bool damaged = true;
    EXPECT_TRUE(
        velloran::TrueTypeFontParser::faceNamesIfSound(path("not-there.ttf").c_str(), damaged)
            .empty());
    EXPECT_FALSE(damaged);
}

// Where a character's glyph lies in a TrueType file of one face: its first byte and its length.
struct GlyphBytes {
    size_t at = 0;
    size_t length = 0;
};

GlyphBytes glyphOf(const std::string& file, const Bytes& b, uint16_t code) {
    Font unread;
    velloran::TrueTypeFontParser parser(&unread);
    parser.parse(file.c_str(), true);
    if (code >= parser.charMap.count()) return {};
    const uint32_t g = parser.charMap[code];
    if (g >= static_cast<uint32_t>(parser.glyphLocations.count())) return {};
    const auto location = parser.glyphLocations[static_cast<int>(g)];
    return {size_t{get32(b, recordOf(b, 0, "glyf") + 8)} + static_cast<size_t>(location.offset),
            static_cast<size_t>(location.length)};
}

void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// A glyph whose own data is broken is left out as a character the font lacks (no outline, no
// width: its letter becomes the placeholder), and the font counts it; the file's other glyphs
// read as before and the font is not refused. A composite made with a broken glyph is broken.
TEST_F(DamagedFontTest, BrokenGlyphsReadAsMissingCharacters) {
    const Bytes whole = readBytes(fixture("composites.ttf"));
    ASSERT_GT(whole.size(), 100u) << "tests/data/fonts/composites.ttf";
    const Source source{fixture("composites.ttf"), kFontTrueType, ""};
    std::string file;
    const Font sound = build(whole, source, file);
    ASSERT_EQ(sound.status, 0);
    ASSERT_EQ(sound.damagedGlyphs, 0);
    // "A" is a triangle, "b" a composite of "A" and "M", "c" a composite of two "A"s.
    const GlyphBytes a = glyphOf(file, whole, 'A');
    const GlyphBytes pair = glyphOf(file, whole, 'b');
    ASSERT_GT(a.length, 14u);
    ASSERT_EQ(whole[a.at + 1], 1) << "the triangle has one contour";
    // The pair: its first component with byte arguments, its second, "M" moved by 700, with
    // word arguments, ending the glyph.
    ASSERT_EQ(pair.length, 24u);

    struct GlyphCase {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* broken;  // the characters read as missing
    };
    const GlyphCase cases[] = {
        {"contour ends that fall",
         [&](Bytes& b) {
             put16(b, a.at, 2);
             put16(b, a.at + 12, 0);
         },
         "Abc"},
        {"a contour count of -2", [&](Bytes& b) { put16(b, a.at, 0xFFFE); }, "Abc"},
        {"instructions past the glyph", [&](Bytes& b) { put16(b, a.at + 12, 0x7FFF); }, "Abc"},
        {"flags running out", [&](Bytes& b) { put16(b, a.at + 10, 0x7000); }, "Abc"},
        {"coordinates past the glyph",
         [&](Bytes& b) {
             // The three flags are the glyph's last bytes, and each asks for two words.
             put16(b, a.at + 12, static_cast<uint16_t>(a.length - 14 - 3));
             for (size_t i = a.length - 3; i < a.length; ++i)
                 b[a.at + i] = 0x01;
         },
         "Abc"},
        {"a component record cut by the glyph's end",
         [&](Bytes& b) { b[pair.at + 17] |= 0x20; },  // "more components" on the last one
         "b"},
    };
    const std::string codes = "AbcM";
    for (const GlyphCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = whole;
        c.damage(bytes);
        DynArray<uint32_t> list = font_test::codes({'A', 'M', 'b', 'c'});
        const std::string damaged = path("glyphs.ttf");
        put(damaged, std::string(bytes.begin(), bytes.end()));
        const Font font(false, kFontTrueType, "", damaged.c_str(), &list);
        EXPECT_EQ(font.status, 0) << font.statusMessage;
        EXPECT_EQ(font.damagedGlyphs, static_cast<int>(std::strlen(c.broken)));
        for (const char code : codes) {
            SCOPED_TRACE(std::string("character ") + code);
            const auto u = static_cast<uint16_t>(code);
            if (std::strchr(c.broken, code) != nullptr) {
                EXPECT_EQ(font.advanceWidth(u), 0.0f);
                EXPECT_EQ(font.glyphOutline(u).shapes.count(), 0);
            } else {
                EXPECT_EQ(font.advanceWidth(u), sound.advanceWidth(u));
                EXPECT_EQ(font.glyphOutline(u).shapes.count(),
                          sound.glyphOutline(u).shapes.count());
                EXPECT_GT(font.advanceWidth(u), 0.0f);
            }
        }
    }
    // A component naming a glyph the font lacks is passed over, not taken for damage: the pair
    // keeps its first component ("A") and its width.
    {
        Bytes bytes = whole;
        put16(bytes, pair.at + 12, 0x7FFF);
        DynArray<uint32_t> list = font_test::codes({'A', 'M', 'b', 'c'});
        const std::string lacking = path("lacking.ttf");
        put(lacking, std::string(bytes.begin(), bytes.end()));
        const Font font(false, kFontTrueType, "", lacking.c_str(), &list);
        EXPECT_EQ(font.status, 0) << font.statusMessage;
        EXPECT_EQ(font.damagedGlyphs, 0);
        EXPECT_EQ(font.advanceWidth('b'), sound.advanceWidth('b'));
        EXPECT_EQ(font.glyphOutline('b').shapes.count(), sound.glyphOutline('A').shapes.count());
    }
    EXPECT_EQ(velloran::damagedGlyphsMessage(file),
              "Some characters of the font file \"" + file + "\" are damaged and cannot be read.");
}

// Sound fonts of every kind the readers take have no broken glyph, over every character they
// map in the ranges a text reaches (CJK in part: the whole of it is past the read budget).
TEST_F(DamagedFontTest, SoundFontsHaveNoBrokenGlyph) {
    struct SoundCase {
        std::string path;
        FontFileType type;
        const char* face;
        uint32_t last;  // the last code asked for
    };
    const SoundCase cases[] = {
        {kDejaVu, kFontTrueType, "", 0xFFFF},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", kFontTrueType, "", 0xFFFF},
        {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", kFontTrueType, "",
         0xFFFF},
        {"/usr/share/fonts/truetype/inter-vf/Inter.var.ttf", kFontTrueType, "", 0xFFFF},
        {kNimbusOtf, kFontOpenType, "", 0xFFFF},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", kFontOpenType, "", 0xFFFF},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", kFontOpenType,
         "Noto Sans CJK JP", 0x5FFF},
        {fixture("composites.ttf"), kFontTrueType, "", 0xFFFF},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(font_test::exists(c.path))
            << c.path << " is missing: tools/deps.sh installs the package that holds it";
        DynArray<uint32_t> list;
        for (uint32_t code = 32; code <= c.last; ++code)
            list.append(static_cast<uint16_t>(code));
        const Font font(false, c.type, c.face, c.path.c_str(), &list);
        EXPECT_EQ(font.status, 0) << font.statusMessage;
        EXPECT_EQ(font.damagedGlyphs, 0);
        EXPECT_GT(font.advanceWidth('A'), 0.0f);
    }
}

}  // namespace damaged_font_test
