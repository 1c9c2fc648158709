// "ffdev text-mesh" run as a program: the letters of a text become one OBJ file whose face count
// the tool prints and assimp, when installed, reads back the same.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scrambled_font.h"
#include "tests/tools/ffdev_command.h"

namespace ffdev_text_mesh_test {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FfdevTextMeshTest : public ffdev_command::WithCommands {};

TEST_F(FfdevTextMeshTest, WritesTheLettersAsOneObjFile) {
    struct Case {
        const char* font;
        const char* text;
        int objects;
    };
    const Case cases[] = {
        {kDejaVu, "AB C", 3},
        {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", "Hi", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        const std::string obj = path("text.obj");
        std::string out;
        std::string err;
        ASSERT_EQ(run(std::string(FF_FFDEV_PATH) + " text-mesh '" + c.font + "' '" + c.text +
                          "' '" + obj + "'",
                      out, err),
                  0)
            << err;
        int objects = -1;
        int vertices = -1;
        int faces = -1;
        ASSERT_EQ(std::sscanf(out.c_str(), "objects %d vertices %d faces %d", &objects, &vertices,
                              &faces),
                  3)
            << out;
        EXPECT_EQ(objects, c.objects);
        const std::string text = readAll(obj);
        int faceLines = 0;
        for (size_t at = 0; (at = text.find("\nf ", at)) != std::string::npos; ++at)
            ++faceLines;
        EXPECT_EQ(faceLines, faces);
        EXPECT_GT(faces, 0);

        const std::string assimp = FF_ASSIMP_PATH;
        ASSERT_FALSE(assimp.empty() || assimp.find("NOTFOUND") != std::string::npos)
            << "the assimp program is missing: tools/deps.sh installs it (then configure again)";
        std::string info;
        ASSERT_EQ(run(assimp + " info '" + obj + "' -r", info, err), 0) << err;
        const size_t at = info.find("Faces:");
        ASSERT_NE(at, std::string::npos) << info;
        EXPECT_EQ(std::atoi(info.c_str() + at + 6), faces);
    }
}

// The saved title reads back unchanged, and its letters mesh as the text did when it was set:
// with a bevel, more faces than the flat letter.
TEST_F(FfdevTextMeshTest, TextSceneKeepsTheLettersThroughTheFile) {
    const std::string ffdev = FF_FFDEV_PATH;
    auto faces = [&](const std::string& command) {
        std::string out;
        std::string err;
        EXPECT_EQ(run(ffdev + command, out, err), 0) << err;
        const size_t at = out.find("faces ");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
    };
    const std::string flat = path("flat.vlscene");
    const std::string bevelled = path("bevelled.vlscene");
    const std::string again = path("again.vlscene");
    std::string out;
    std::string err;
    ASSERT_EQ(run(ffdev + " text-scene 'DejaVu Sans' 'Ag' '" + flat + "'", out, err), 0) << err;
    ASSERT_EQ(
        run(ffdev + " text-scene 'DejaVu Sans' 'Ag' '" + bevelled + "' 'Bevel, Medium'", out, err),
        0)
        << err;
    ASSERT_EQ(run(ffdev + " scene-roundtrip '" + bevelled + "' '" + again + "'", out, err), 0)
        << err;
    EXPECT_EQ(readAll(again), readAll(bevelled));

    const int set = faces(" text-mesh 'DejaVu Sans' 'A' '" + path("a.obj") + "'");
    const int flatFaces =
        faces(" mesh '" + flat + "' 'TextBlock A' Render '" + path("b.obj") + "'");
    const int bevelFaces =
        faces(" mesh '" + bevelled + "' 'TextBlock A' Render '" + path("c.obj") + "'");
    EXPECT_GT(set, 0);
    EXPECT_EQ(flatFaces, set);
    EXPECT_GT(bevelFaces, flatFaces);

    EXPECT_EQ(run(ffdev + " text-scene 'DejaVu Sans' 'A' '" + path("x.vlscene") + "' 'No Bevel'",
                  out, err),
              1);
    EXPECT_NE(err.find("No Bevel"), std::string::npos) << err;

    // Any bevel of the library, not only those the default scene holds, and it shapes the sides.
    const std::string bead = path("bead.vlscene");
    ASSERT_EQ(run(ffdev + " text-scene 'DejaVu Sans' 'A' '" + bead + "' 'Bead, Small'", out, err),
              0)
        << err;
    EXPECT_NE(readAll(bead).find("Bead, Small"), std::string::npos);
    const int beadFaces =
        faces(" mesh '" + bead + "' 'TextBlock A' Render '" + path("d.obj") + "'");
    EXPECT_GT(beadFaces, flatFaces);
    EXPECT_NE(beadFaces, bevelFaces);
}

// The letters of a text scene live in a track of their own, so an export of the scene writes
// every letter in order (letters outside every track would be left out).
TEST_F(FfdevTextMeshTest, TextSceneLettersAreInATrackAndExport) {
    const std::string ffdev = FF_FFDEV_PATH;
    const std::string scene = path("track.vlscene");
    const std::string obj = path("track.obj");
    std::string out;
    std::string err;
    ASSERT_EQ(run(ffdev + " text-scene 'DejaVu Sans' 'AB C' '" + scene + "'", out, err), 0) << err;
    const std::string saved = readAll(scene);
    EXPECT_NE(saved.find("name \"Object Track.1_AnimTrack\""), std::string::npos);
    EXPECT_NE(saved.find("parent \"Object Track.1\""), std::string::npos);
    ASSERT_EQ(run(ffdev + " export '" + scene + "' obj '" + obj + "'", out, err), 0) << err;
    const std::string text = readAll(obj);
    size_t at = 0;
    for (const char* letter : {"'TextBlock A'", "'TextBlock B'", "'TextBlock C'"}) {
        SCOPED_TRACE(letter);
        at = text.find(letter, at);
        ASSERT_NE(at, std::string::npos);
    }
    EXPECT_EQ(text.find("'Object Track.1'"), std::string::npos);
}

// A one-face file the system lists, given by its path, is saved under the system's full name:
// the scene read again finds the font instead of a stand-in.
TEST_F(FfdevTextMeshTest, AListedFontFileKeepsItsSystemName) {
    const std::string ffdev = FF_FFDEV_PATH;
    const std::string scene = path("serif.vlscene");
    std::string out;
    std::string err;
    ASSERT_EQ(run(ffdev +
                      " text-scene /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf "
                      "'\xCE\xA9\xCE\xBC' '" +
                      scene + "'",
                  out, err),
              0)
        << err;
    EXPECT_NE(readAll(scene).find("Name \"DejaVu Serif Bold\""), std::string::npos);
    EXPECT_EQ(readAll(scene).find("Name \"DejaVuSerif-Bold.ttf\""), std::string::npos);
    ASSERT_EQ(run(ffdev + " render '" + scene + "' '|CamFront' 64 36 '" + path("serif.png") + "'",
                  out, err),
              0)
        << err;
    // (The default scene's own default font may still be replaced, with its notice.)
    EXPECT_EQ(err.find("\"DejaVu"), std::string::npos) << err;
}

// A collection given by its path reads its first face, or the face named by index or full name
// after '#': the letters are those of the installed face, not placeholders.
TEST_F(FfdevTextMeshTest, CollectionFacesByPathIndexOrName) {
    const std::string ffdev = FF_FFDEV_PATH;
    const std::string ttc = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    auto faces = [&](const std::string& font) {
        std::string out;
        std::string err;
        EXPECT_EQ(run(ffdev + " text-mesh '" + font + "' 'Ab' '" + path("c.obj") + "'", out, err),
                  0)
            << font << ": " << err;
        const size_t at = out.find("faces ");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
    };
    const int japanese = faces("Noto Sans CJK JP");
    EXPECT_GT(japanese, 200);
    EXPECT_EQ(faces(ttc), japanese);
    EXPECT_EQ(faces(ttc + "#1"), faces(ttc + "#Noto Sans CJK KR"));

    std::string out;
    std::string err;
    EXPECT_EQ(run(ffdev + " text-mesh '" + ttc + "#Nope' A '" + path("x.obj") + "'", out, err), 1);
    EXPECT_NE(err.find("Noto Sans CJK SC"), std::string::npos) << err;
    EXPECT_EQ(run(ffdev + " text-mesh '" + kDejaVu + "#1' A '" + path("x.obj") + "'", out, err), 1);
    EXPECT_NE(err.find("not a font collection"), std::string::npos) << err;
}

TEST_F(FfdevTextMeshTest, RefusesWhatItCannotRead) {
    std::string out;
    std::string err;
    EXPECT_EQ(
        run(std::string(FF_FFDEV_PATH) + " text-mesh 'No Such Font 123' A '" + path("x.obj") + "'",
            out, err),
        1);
    EXPECT_NE(err.find("No Such Font 123"), std::string::npos) << err;
    EXPECT_EQ(run(std::string(FF_FFDEV_PATH) + " text-mesh " + kDejaVu, out, err), 2);
    EXPECT_NE(err.find("usage: ffdev text-mesh"), std::string::npos) << err;
}

// A Type 1 font sets every character it has a glyph for, by the glyph's name (c caron, the euro
// sign, with no debug line on standard error); the characters it lacks become placeholders, and
// the user is told once for the font, naming them, however often they occur.
TEST_F(FfdevTextMeshTest, AType1FontSetsItsNamedGlyphsAndTellsOfTheMissingOnce) {
    const std::string font = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    std::string out;
    std::string err;
    ASSERT_EQ(run(std::string(FF_FFDEV_PATH) + " text-mesh '" + font + "' 'č€č' '" +
                      path("named.obj") + "'",
                  out, err),
              0)
        << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.find("objects 3 "), 0u) << out;
    ASSERT_EQ(run(std::string(FF_FFDEV_PATH) + " text-mesh '" + font + "' '中č中文' '" +
                      path("missing.obj") + "'",
                  out, err),
              0)
        << err;
    EXPECT_EQ(err, "The font file \"" + font +
                       "\" has no glyph for 2 characters of the text (\"中文\"): placeholders "
                       "stand in for them.\n");
}

// A character past U+FFFF (MATHEMATICAL SANS-SERIF CAPITAL A) is built from the font's own glyph
// like any other: no notice, no placeholder, a letter between its neighbours. A scene file holds 16
// bits a character, so text-scene says what its saved text keeps.
TEST_F(FfdevTextMeshTest, CharactersBeyondTheBasicPlaneAreTheFontsOwn) {
    std::string out;
    std::string err;
    const std::string text =
        "'A\xF0\x9D\x96\xA0"
        "B'";
    ASSERT_EQ(run(std::string(FF_FFDEV_PATH) + " text-mesh '" + kDejaVu + "' " + text + " '" +
                      path("plane.obj") + "'",
                  out, err),
              0)
        << err;
    EXPECT_EQ(err, "");
    int objects = -1;
    ASSERT_EQ(std::sscanf(out.c_str(), "objects %d", &objects), 1) << out;
    EXPECT_EQ(objects, 3);
    ASSERT_EQ(run(std::string(FF_FFDEV_PATH) + " text-scene '" + kDejaVu + "' " + text + " '" +
                      path("plane.vlscene") + "'",
                  out, err),
              0)
        << err;
    EXPECT_NE(err.find("ffdev: 1 character of the text lies beyond U+FFFF, which a scene file "
                       "does not hold"),
              std::string::npos)
        << err;
}

// A FIFO or a link to a device named as the font is refused by name at once, before anything
// opens it (a FIFO would wait for a writer for ever), and nothing is written.
TEST_F(FfdevTextMeshTest, RefusesWhatIsNotARegularFile) {
    const std::string fifo = path("pipe.ttf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = path("zero.t1");
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    for (const std::string& font : {fifo, zero}) {
        SCOPED_TRACE(font);
        std::string out;
        std::string err;
        // The time limit only ends a run that hangs; it is no measure.
        EXPECT_EQ(run("timeout 60 " + std::string(FF_FFDEV_PATH) + " text-mesh '" + font +
                          "' Abc '" + path("x.obj") + "'",
                      out, err),
                  1);
        EXPECT_NE(err.find("The font file \"" + font + "\" cannot be read: not a regular file."),
                  std::string::npos)
            << err;
        EXPECT_FALSE(std::filesystem::exists(path("x.obj")));
    }
}

// A damaged font file is refused on both roads, naming the file and the byte where its reading
// stopped, and nothing is written: not
// letters made of placeholders under the notice that characters are missing.
TEST_F(FfdevTextMeshTest, RefusesADamagedFontFileNamingIt) {
    struct Case {
        const char* what;
        std::string font;
        size_t keep;  // bytes of the font kept
        const char* extension;
    };
    const Case cases[] = {
        {"TrueType", kDejaVu, 300000, "ttf"},
        {"OpenType", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", 20000, "otf"},
        {"Type 1", std::string(FF_TEST_DATA_DIR) + "/fonts/type1/fftest-plain.pfb", 800, "pfb"},
    };
    const std::string ffdev = FF_FFDEV_PATH;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string whole = readAll(c.font);
        ASSERT_GT(whole.size(), c.keep) << c.font << " is missing: tools/deps.sh installs it";
        const std::string cut = path(std::string("cut.") + c.extension);
        std::FILE* f = std::fopen(cut.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(whole.data(), 1, c.keep, f);
        std::fclose(f);
        // With where the reader stopped and what it expected there.
        const std::string said =
            "The font file \"" + cut + "\" is damaged and cannot be read. At byte ";
        for (const std::string& command :
             {" text-mesh '" + cut + "' Abc '" + path("cut.obj") + "'",
              " text-scene '" + cut + "' Abc '" + path("cut.vlscene") + "'"}) {
            SCOPED_TRACE(command);
            std::string out;
            std::string err;
            EXPECT_EQ(run(ffdev + command, out, err), 1);
            EXPECT_NE(err.find(said), std::string::npos) << err;
            EXPECT_EQ(err.find("characters are missing"), std::string::npos) << err;
            EXPECT_TRUE(out.empty()) << out;
        }
        EXPECT_FALSE(std::filesystem::exists(path("cut.obj")));
        EXPECT_FALSE(std::filesystem::exists(path("cut.vlscene")));
    }
}

// The program runs itself again when started without the heap's huge-page setting: its
// arguments, output and files are those of a start with the setting.
TEST_F(FfdevTextMeshTest, AStartWithoutTheHeapSettingWritesTheSameFile) {
    const std::string command =
        std::string(FF_FFDEV_PATH) + " text-mesh '" + kDejaVu + "' 'Ab' '" + path("text.obj") + "'";
    const std::string settings = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=33554432";
    std::string first;
    std::string second;
    std::string err;
    ASSERT_EQ(
        run("env -u FF_HEAP_RESTARTED GLIBC_TUNABLES=" + settings + " " + command, first, err), 0)
        << err;
    const std::string withSetting = readAll(path("text.obj"));
    ASSERT_EQ(run("env -u FF_HEAP_RESTARTED -u GLIBC_TUNABLES " + command, second, err), 0) << err;
    EXPECT_EQ(second, first);
    EXPECT_EQ(readAll(path("text.obj")), withSetting);
    EXPECT_FALSE(withSetting.empty());
}

// How many times the text appears in the output.
int timesSaid(const std::string& output, const std::string& text) {
    int n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        ++n;
    return n;
}

// Broken glyphs of a font file are said once per run on standard error, naming the file; their
// letters are set as placeholders, as characters the font lacks are, and the run succeeds.
TEST_F(FfdevTextMeshTest, BrokenGlyphsAreSaidOnceAndTheLettersStillBuilt) {
    const std::string font = path("scrambled.ttf");
    ASSERT_TRUE(scrambled_font::write(font))
        << scrambled_font::kSource << " is missing: tools/deps.sh installs it";
    const std::string said =
        "Some characters of the font file \"" + font + "\" are damaged and cannot be read.";
    const std::string ffdev = FF_FFDEV_PATH;
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string out;
    std::string err;
    ASSERT_EQ(run(ffdev + " text-mesh '" + font + "' '" + letters + "' '" + path("s.obj") + "'",
                  out, err),
              0)
        << err;
    EXPECT_EQ(timesSaid(err, said), 1) << err;
    EXPECT_EQ(out.find("objects 52 "), 0u) << out;
    EXPECT_EQ(out.find(said), std::string::npos);
    ASSERT_EQ(
        run(ffdev + " text-scene '" + font + "' '" + letters + "' '" + path("s.vlscene") + "'", out,
            err),
        0)
        << err;
    EXPECT_EQ(timesSaid(err, said), 1) << err;

    // The sound file says nothing.
    ASSERT_EQ(run(ffdev + " text-mesh '" + std::string(scrambled_font::kSource) + "' '" + letters +
                      "' '" + path("t.obj") + "'",
                  out, err),
              0)
        << err;
    EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
    EXPECT_EQ(err.find("missing"), std::string::npos) << err;
}

// The byte of glyph `glyph`'s data at `offset` in a TrueType file of one face.
size_t glyphByte(const std::string& font, uint32_t glyph, size_t offset) {
    auto get = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | static_cast<uint8_t>(font[at + static_cast<size_t>(i)]);
        return size_t{v};
    };
    size_t head = 0;
    size_t loca = 0;
    size_t glyf = 0;
    for (size_t i = 0; i < get(4, 2); ++i) {
        const size_t r = 12 + i * 16;
        const std::string tag = font.substr(r, 4);
        if (tag == "head") head = get(r + 8, 4);
        if (tag == "loca") loca = get(r + 8, 4);
        if (tag == "glyf") glyf = get(r + 8, 4);
    }
    const bool longOffsets = get(head + 50, 2) == 1;
    const size_t at = longOffsets ? get(loca + 4 * glyph, 4) : 2 * get(loca + 2 * glyph, 2);
    return glyf + at + offset;
}

// A text set from a font file outside the installed folders (named by a relative path) is saved
// with the face's own name and the file's whole path: rendered from elsewhere, the scene finds the
// file again, with no stand-in, and broken glyphs of it are said there too.
TEST_F(FfdevTextMeshTest, ASceneFindsItsFontFileAgain) {
    const std::string ffdev = FF_FFDEV_PATH;
    const std::string original = std::string(FF_TEST_DATA_DIR) + "/fonts/composites.ttf";
    const std::string bytes = readAll(original);
    ASSERT_GT(bytes.size(), 100u) << original;
    std::filesystem::create_directory(path("fonts"));
    std::filesystem::copy_file(original, path("fonts/ok.ttf"));
    // The same font with its glyph "pair" (glyph 4, the letter "b") cut short: its last
    // component says another follows.
    std::string broken = bytes;
    broken[glyphByte(broken, 4, 17)] |= 0x20;
    {
        std::FILE* f = std::fopen(path("fonts/broken.ttf").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(broken.data(), 1, broken.size(), f);
        std::fclose(f);
    }
    struct Case {
        const char* file;
        int said;  // times the broken glyphs are told of in each run
    };
    for (const Case c : {Case{"ok.ttf", 0}, Case{"broken.ttf", 1}}) {
        SCOPED_TRACE(c.file);
        const std::string whole = path(std::string("fonts/") + c.file);
        const std::string said =
            "Some characters of the font file \"" + whole + "\" are damaged and cannot be read.";
        const std::string scene = path(std::string(c.file) + ".vlscene");
        std::string out;
        std::string err;
        ASSERT_EQ(run("cd '" + path("fonts") + "' && " + ffdev + " text-scene " + c.file + " Ab '" +
                          scene + "'",
                      out, err),
                  0)
            << err;
        EXPECT_EQ(timesSaid(err, said), c.said) << err;
        const std::string saved = readAll(scene);
        EXPECT_NE(saved.find("Name \"Fixture Composites\""), std::string::npos);
        EXPECT_NE(saved.find("fontInfo \"" + whole + "\""), std::string::npos);
        ASSERT_EQ(run(ffdev + " render '" + scene + "' '|CamFront' 64 36 '" + path("ok.png") + "'",
                      out, err),
                  0)
            << err;
        EXPECT_EQ(err.find("\"Fixture Composites\" is not installed"), std::string::npos) << err;
        EXPECT_EQ(timesSaid(err, said), c.said) << err;
        // The letter read back is the file's: as the text was set from the original file.
        const auto faces = [&](const std::string& command) {
            EXPECT_EQ(run(ffdev + command, out, err), 0) << err;
            const size_t at = out.find("faces ");
            return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
        };
        EXPECT_EQ(faces(" mesh '" + scene + "' 'TextBlock A' Render '" + path("a.obj") + "'"),
                  faces(" text-mesh '" + original + "' A '" + path("b.obj") + "'"));
    }
}

}  // namespace ffdev_text_mesh_test
