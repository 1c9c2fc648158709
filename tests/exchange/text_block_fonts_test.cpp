// The outline fonts of a text block read from the installed fonts of this system (fontconfig):
// a font that is not installed, such as the default "Times New Roman", is read, measured and
// extruded in the installed serif that stands in for it, and the user is told once.

#include "exchange/text_block_fonts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "core/command_io.h"
#include "exchange/character_objects.h"
#include "objects/object_classes.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "scene/default_scene.h"
#include "scene/default_scene_services.h"
#include "scene/member_class_registry.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/exchange/font_service_doubles.h"
#include "tests/exchange/object_command_doubles.h"
#include "tests/support/scrambled_font.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "tests/support/text_scene.h"
#include "tests/text/installed_serif.h"
#include "text/character_objects.h"
#include "text/fonts/font.h"
#include "text/installed_fonts.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_classes.h"
#include "text/text_layout.h"
#include "text/text_manager.h"
#include "text/text_services.h"

namespace text_block_fonts_test {

std::vector<std::string>& alerts() {
    static std::vector<std::string> shown;
    return shown;
}

class SystemTextFontsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        text_scene::registerClassesOnce();
        installedFontList().clear();
        manager_ = std::make_unique<LumiTextManager>();
        setInstalledFontService(manager_.get());
        manager_->buildFontList(nullptr, true);
        forgetFontSubstitutionNotices();
        alerts().clear();
        setAlertMessageHandler([](const char* text, vlWindow*) { alerts().push_back(text); });
        scene_.reset(buildDefaultScene("Untitled", true));
    }
    void TearDown() override {
        setAlertMessageHandler(nullptr);
        scene_.reset();
        manager_.reset();
        installedFontList().clear();
        forgetAddedFontFiles();
        forgetFontSubstitutionNotices();
    }

    // A laid-out block of the text in one run of the font, its fonts loaded.
    TextBlock* makeBlock(const char* text, const char* fontName) {
        auto* block = new TextBlock(scene_.get(), "T Block");
        block->setOfficialName("T");
        TextAttr attr;
        attr.Name = fontName;
        for (const char* c = text; *c != 0; ++c)
            block->insertChar(block->charCount(), static_cast<uint16_t>(*c), attr, false);
        TextAttr fresh;
        TextLayout::layoutText(*block, block->lines(), block->maxWidth(), fresh);
        loadTextBlockFonts(*block);
        return block;
    }

    std::unique_ptr<LumiTextManager> manager_;
    std::unique_ptr<SceneX> scene_;
};

TEST_F(SystemTextFontsTest, TimesNewRomanIsSetInTheInstalledSerifAndSaidOnce) {
    bool installed = false;
    findInstalledFont("Times New Roman", &installed);
    if (installed) GTEST_SKIP() << "Times New Roman is installed here";
    const InstalledFontChoice choice = findInstalledFontOrFallback("Times New Roman");
    ASSERT_TRUE(choice.substituted);
    const InstalledFont& serif = installedFontList()[static_cast<size_t>(choice.index)];
    EXPECT_TRUE(installed_serif::isTheSystemsSerifStandIn("Times New Roman", choice.index));

    // The default attribute names "Times New Roman".
    TextBlock* block = makeBlock("Hi", TextAttr().Name.c_str());
    const TextAttr& attr = *block->attr(0);
    EXPECT_EQ(attr.Name, "Times New Roman");
    // Screen font and layout: the stand-in's face, and the letters take room.
    EXPECT_EQ(attr.Index, choice.index);
    ASSERT_NE(attr.fontHandle, nullptr);
    EXPECT_EQ(attr.fontHandle->logicalFont().faceName, serif.faceName);
    EXPECT_GT(block->charAt(0)->CharWidth, 0.0);
    // Outlines: read from the stand-in's file.
    ASSERT_EQ(block->fontCount(), 1);
    EXPECT_EQ(block->font(0)->fontName, serif.fullName);
    EXPECT_EQ(block->font(0)->filePath, serif.filePath);
    EXPECT_GT(block->font(0)->advanceWidth('H'), 0.0f);
    EXPECT_EQ(fontOfAttr(*block, attr), block->font(0));

    // Reloading, more attributes and a build say nothing more.
    loadTextBlockFonts(*block);
    TextAttr another;
    another.rebuildFont();
    CharacterBuildOptions options;
    ASSERT_EQ(buildCharacterObjects(*block, *block, nullptr, options), 0);
    std::vector<ObjectX*> letters;
    collectCharObjects(*block, letters);
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_GT(letters[0]->faceProfile()->outline()->shapes.count(), 0);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], choice.message);
    EXPECT_EQ(alerts()[0], "The font \"Times New Roman\" is not installed; \"" + serif.fullName +
                               "\" is used in its place.");
}

TEST_F(SystemTextFontsTest, AnInstalledFontIsUsedAsItIsWithoutANotice) {
    TextBlock* block = makeBlock("Hi", "DejaVu Sans Bold");
    bool found = false;
    const int index = findInstalledFont("DejaVu Sans Bold", &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(block->attr(0)->Index, index);
    ASSERT_EQ(block->fontCount(), 1);
    EXPECT_EQ(block->font(0)->fontName, "DejaVu Sans Bold");
    // Only the default attributes made on the way may have named the missing default font.
    for (const std::string& text : alerts())
        EXPECT_NE(text.find("\"Times New Roman\""), std::string::npos) << text;
}

// The same with a folder of the test's own for font files and scenes.
class FontFileTextTest : public SystemTextFontsTest {
  protected:
    void SetUp() override {
        SystemTextFontsTest::SetUp();
        char templ[] = "/tmp/ff_fontfile_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        SystemTextFontsTest::TearDown();
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string copyOf(const std::string& from, const std::string& name) const {
        const std::string to = path(name);
        std::filesystem::copy_file(from, to);
        return to;
    }
    int alertsSaying(const std::string& text) const {
        return static_cast<int>(std::count(alerts().begin(), alerts().end(), text));
    }

    std::string dir_;
};

// The outline's shapes and, in each, its curves' point counts: what tells a placeholder square
// from a letter however it was placed.
std::vector<std::vector<int>> shapeOf(const InputProfile2& outline) {
    std::vector<std::vector<int>> shape;
    for (const CompositeCurve2& s : outline.shapes) {
        std::vector<int> points;
        for (const Curve2& c : s.baseCurves)
            points.push_back(c.points.count());
        shape.push_back(points);
    }
    return shape;
}

// A font file some of whose glyphs are broken is told of once however many texts read it; their
// letters are set as the placeholders of characters the font lacks, the rest as its glyphs.
TEST_F(FontFileTextTest, BrokenGlyphsAreSaidOnceAndSetAsPlaceholders) {
    const std::string file = path("scrambled.ttf");
    ASSERT_TRUE(scrambled_font::write(file))
        << scrambled_font::kSource << " is missing: tools/deps.sh installs it";
    font_service_test::OneFontFile fonts("Scrambled Sans", file);
    const std::string said = velloran::damagedGlyphsMessage(file);
    const char* texts[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"};
    int broken = 0;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TextBlock* block = makeBlock(text, "Scrambled Sans");
        ASSERT_EQ(block->fontCount(), 1);
        const velloran::Font& font = *block->font(0);
        EXPECT_EQ(font.status, 0);
        broken += font.damagedGlyphs;
        CharacterBuildOptions options;
        ASSERT_EQ(buildCharacterObjects(*block, *block, nullptr, options), 0);
        std::vector<ObjectX*> letters;
        collectCharObjects(*block, letters);
        ASSERT_EQ(letters.size(), std::string(text).size());
        for (size_t i = 0; i < letters.size(); ++i) {
            const auto code = static_cast<uint16_t>(text[i]);
            SCOPED_TRACE(std::string(1, text[i]));
            const InputProfile2* outline = letters[i]->faceProfile()->outline();
            ASSERT_NE(outline, nullptr);
            if (font.advanceWidth(code) > 0.0f) {
                EXPECT_EQ(shapeOf(*outline), shapeOf(font.glyphOutline(code)));
            } else {
                EXPECT_EQ(shapeOf(*outline), shapeOf(InputProfile2::defaultSquareFrame()));
            }
        }
    }
    // The scrambled bytes break most letters' glyphs (some decode as nonsense that is no break).
    EXPECT_GE(broken, 10);
    EXPECT_EQ(alertsSaying(said), 1);
    EXPECT_EQ(alertsSaying(kMissingGlyphsMessage), 2);
}

// A scene that names its text's font with a file outside the installed fonts finds the file
// again when it is read: no stand-in, and the letters are that file's.
TEST_F(FontFileTextTest, AFontFileTheSceneNamesIsFoundAgain) {
    const std::string original = std::string(FF_TEST_DATA_DIR) + "/fonts/composites.ttf";
    const std::string file = copyOf(original, "ok.ttf");
    const char* name = "Fixture Composites";
    bool installed = false;
    findInstalledFont(name, &installed);
    ASSERT_FALSE(installed);
    DynArray<uint32_t> codes;
    for (uint16_t c : {'A', 'b'})
        codes.append(c);
    DynArray<uint32_t> list = codes;
    const velloran::Font reference(false, kFontTrueType, name, original.c_str(), &list);
    {
        font_service_test::OneFontFile fonts(name, file);
        TextBlock* block = makeBlock("Ab", name);
        ASSERT_EQ(block->fontCount(), 1);
        ASSERT_EQ(block->font(0)->filePath, file);
        CharacterBuildOptions options;
        ASSERT_EQ(buildCharacterObjects(*block, *block, nullptr, options), 0);
    }
    scene_->setWriteAll(true);
    const std::string scene = path("ok.vlscene");
    std::string why;
    ASSERT_EQ(writeSceneFile(scene.c_str(), scene_.get(), &why), 0) << why;
    alerts().clear();

    auto back = std::make_unique<SceneX>();
    ASSERT_EQ(loadSceneFile(scene.c_str(), back.get(), false), 0) << commandErrorText;
    auto* block = dynamic_cast<TextBlock*>(back->findTextBlockByOfficialName("T"));
    ASSERT_NE(block, nullptr);
    loadTextBlockFonts(*block);
    for (const std::string& text : alerts())
        EXPECT_EQ(text.find(name), std::string::npos) << text;
    const int index = findInstalledFont(name, &installed);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installedFontList()[static_cast<size_t>(index)].filePath, file);
    ASSERT_EQ(block->fontCount(), 1);
    const velloran::Font& font = *block->font(0);
    EXPECT_EQ(font.filePath, file);
    for (uint16_t c : {'A', 'b'}) {
        EXPECT_GT(font.advanceWidth(c), 0.0f);
        EXPECT_EQ(font.advanceWidth(c), reference.advanceWidth(c));
        EXPECT_EQ(shapeOf(font.glyphOutline(c)), shapeOf(reference.glyphOutline(c)));
    }
    // A rebuilt list keeps the file.
    manager_->buildFontList(nullptr, true);
    findInstalledFont(name, &installed);
    EXPECT_TRUE(installed);
}

// A path a scene gives is outside input: only a regular file named as a font file that reads as
// one holding a face of the name is added; anything else adds nothing and opens no device.
TEST_F(FontFileTextTest, OnlyFontFilesHoldingTheFaceAreAdded) {
    const std::string composites = std::string(FF_TEST_DATA_DIR) + "/fonts/composites.ttf";
    const std::string pipe = path("pipe.ttf");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = path("folder.ttf");
    std::filesystem::create_directory(folder);
    const std::string text = path("notes.ttf");
    {
        std::ofstream out(text);
        out << "not a font\n";
    }
    // Cut inside its last table (post, from byte 864); the name table before it stays whole.
    const std::string cut = copyOf(composites, "cut.ttf");
    std::filesystem::resize_file(cut, 900);
    const struct {
        const char* what;
        std::string path;
        bool added;
    } cases[] = {
        {"a font file holding the face", copyOf(composites, "ok.ttf"), true},
        {"the same font named otherwise", copyOf(composites, "ok.txt"), false},
        {"a pipe named as a font", pipe, false},
        {"text named as a font", text, false},
        {"the font cut short", cut, false},
        {"a font of other faces", copyOf(scrambled_font::kSource, "other.ttf"), false},
        {"a folder named as a font", folder, false},
        {"no file", path("gone.ttf"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forgetAddedFontFiles();
        manager_->buildFontList(nullptr, true);
        EXPECT_EQ(findFontFileOfName("Fixture Composites", c.path.c_str()), c.added);
        bool installed = false;
        findInstalledFont("Fixture Composites", &installed);
        EXPECT_EQ(installed, c.added);
    }
}

}  // namespace text_block_fonts_test

namespace text_block_fonts_test {

using font_service_test::OneInstalledFont;

// The missing fonts of a block: each name counted once, three listed and the rest as dots; with
// substitute the runs take the substitute font; the question is asked only with report, and
// only OK goes on.
TEST(MissingFontsTest, CountedListedSubstitutedAndAskedAsTheCallerWants) {
    started_program::start();
    OneInstalledFont fonts;
    object_command_test::ScriptedObjectCommands windows;
    SceneX scene("fonts");
    const char* runs[] = {"Known", "Gone A", "Gone B", "Gone A", "Gone C", "Gone D", "Gone E"};
    auto makeBlock = [&] {
        auto* block = new TextBlock(&scene, "T Block");
        for (const char* font : runs) {
            TextAttr attr;
            attr.Name = font;
            attr.Index = 77;
            block->insertChar(block->charCount(), 'x', attr, true);
        }
        return block;
    };
    const std::string question =
        "\rUnable to find 5 fonts. A substitute will be used.\rMissing fonts:\r"
        "  - Gone A\r  - Gone B\r  - Gone C\r    ...";
    EXPECT_EQ(missingFontsQuestion(1, {"Only"}),
              "\rUnable to find 1 font. A substitute will be used.\rMissing fonts:\r  - Only\r");

    const struct {
        bool report;
        bool substitute;
        int answer;  // 0: never asked
        bool result;
    } cases[] = {
        {false, false, 0, true}, {false, true, 0, true},  {true, false, 1, true},
        {true, false, 2, false}, {true, true, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.report) + std::to_string(c.substitute) +
                     std::to_string(c.answer));
        std::vector<std::string> asked;
        windows.okCancel = [&](const char* text) {
            asked.emplace_back(text);
            return c.answer;
        };
        TextBlock* block = makeBlock();
        EXPECT_EQ(reportMissingFonts(*block, c.report, c.substitute), c.result);
        EXPECT_EQ(asked,
                  c.answer == 0 ? std::vector<std::string>{} : std::vector<std::string>{question});
        EXPECT_EQ(block->attr(0)->Name, "Known");
        for (int k = 0; k < block->attrCount(); ++k) {
            // A missing font keeps no entry of the list; the substitute's is entry 0.
            EXPECT_EQ(block->attr(k)->Index, k == 0 || c.substitute ? 0 : -1) << k;
            if (k > 0) {
                EXPECT_EQ(block->attr(k)->Name == kSubstituteFontName, c.substitute) << k;
            }
        }
        deleteSceneMember(block);
    }
}

}  // namespace text_block_fonts_test
