/*
 * Exercises text blocks both as live objects and through saved scene files. Creating a block
 * registers it in its scene together with an editor partner, so the tests count and look up blocks
 * by name to see which partner exists, is linked or has gone. Saved-form tests build a block in
 * code or feed handwritten text to the loader, write the scene, then compare bytes or load the
 * result again. Font entry tests put a controlled installed font list in place first, because
 * entries are looked up in it. Reading reports through the shared commandErrorText, which is
 * cleared before each handwritten scene is read.
 */
#include "text/text_block.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/command_io.h"
#include "objects/object_classes.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"
#include "tests/text/text_fixture.h"
#include "text/text_classes.h"
#include "text/text_services.h"

namespace text_block_test {

// Fixture for the tests below. Its helpers write into the directory that path() names, and tests
// that need several independent scenes declare their own beside the member scene.
class TextBlockTest : public scene_files::WithSceneFiles<> {
  protected:
    // Runs after the fixture's members are constructed, so the member scene already exists when
    // the program is started.
    void SetUp() override { started_program::start(); }

    // Reads a scene file holding the given member blocks into s.
    int readScene(SceneX& s, const std::string& body) {
        // The same file name is used for each reading, so a later call in a test overwrites the
        // earlier text. Callers keep their scenes, not the file.
        const std::string file = path("read.vlscene");
        {
            // Binary mode keeps line ends as written on every platform. The inner scope closes the
            // stream, and so flushes it, before the loader opens the file.
            std::ofstream out(file, std::ios::binary);
            out << " name \"s\"\n" << body << "end SceneX\n";
        }
        // A successful load can still leave a warning in this shared buffer, and several tests
        // search it. Clearing it keeps the message of one case from being taken for that of the
        // next.
        commandErrorText[0] = 0;
        return loadSceneFile(file.c_str(), &s, false);
    }
    // Returns the bytes of the saved scene. The file stays on disk as written.vlscene, so a test
    // can load it afterwards, until the next call overwrites it.
    std::string writeText(SceneX& s) { return readAll(write(s, "written.vlscene")); }

    // Gives null when the scene has no block of that name, which tests use both to prove absence
    // and to guard later dereferences.
    static TextBlock* block(SceneX& s, const char* name) {
        return dynamic_cast<TextBlock*>(s.findTextBlock(name));
    }

    // A block with two runs, a line break, a soft-wrapped second line and one font.
    static TextBlock* filled(SceneX& s, const char* name) {
        // The constructor enters the block and its editor partner into the scene, so one call adds
        // two text blocks. The editor stays empty here, since the content below goes to the object
        // block alone.
        auto* b = new TextBlock(&s, name);
        b->setOfficialName("Greeting");
        b->setMaxWidth(300);
        b->setCenterTextBlock(true);
        b->setCreateWhitespaces(true);
        b->setUniCode(true);
        b->setHasVariables(true);
        b->setIsLinked(1);
        b->setOrigin({1.5, -2.25, 3});
        b->setFirstCharOffset({0.5, 0, -1});
        b->setLastCenterOffset({-4, 8, 0.125});
        // Two runs are needed so that the characters can refer to both attribute entries: entry 0
        // with a quoted display name, which tests escaping in the file, and entry 1 with its own
        // font and kerning.
        TextAttr* a = b->addAttr();
        a->DisplayName = "Body \"quoted\"";
        a->Size = 48;
        a->Leading = 60;
        a->Alignment = 2;
        a->EmWidth = 40;
        TextAttr* c = b->addAttr();
        c->Name = "DejaVu Sans Bold";
        c->Index = 1;
        c->Kerning = -2.5;
        // Eight characters: H, i and the carriage return at 0 to 2, then "there" at 3 to 7. Tests
        // rely on the count of 8 and on 'h' being at index 4.
        const char* text = "Hi\rthere";
        for (int i = 0; text[i] != 0; ++i) {
            TextChar* ch = b->addChar();
            ch->Char = static_cast<uint32_t>(text[i]);
            // The break at index 2 still belongs to the first run and first line. From index 3 on,
            // characters use attribute 1 and sit at -57.6.
            ch->AttrIndex = i < 3 ? 0 : 1;
            ch->CharPosX = 10.0 * i;
            ch->CharPosY = i < 3 ? 0 : -57.6;
            ch->CharWidth = 9.5;
            ch->CharBaseY = 1.25;
            ch->CharBaseShift = -0.5;
            ch->OrigIndex = i;
            ch->ProfileOffset = {0.25, -1, 2};
            ch->ProfileScale = {1.5, 1, 0.75};
        }
        // Line starts are character indices. The third line begins at 6, the 'r' of "there",
        // without a break character before it, which is what makes it a soft wrap.
        b->appendLine(0);
        b->appendLine(3);
        b->appendLine(6);
        b->addFont()->fontName = "DejaVu Sans";
        // Comes after the characters are placed, because the baseline is worked out from their
        // positions.
        b->updateTopBaseline();
        return b;
    }

    SceneX scene;
};

// --- pairs and links ---

TEST_F(TextBlockTest, NewBlockHasEditorPartnerThatDiesWithIt) {
    auto* hello = new TextBlock(&scene, "Hello Block");
    TextBlock* editor = block(scene, "Hello Block - Editor TextBlock");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(hello->editorTextBlock(), editor);
    EXPECT_EQ(editor->objectTextBlock(), hello);
    // An editor gets no editor of its own; otherwise creating one block would start an endless
    // chain of partners.
    EXPECT_EQ(editor->editorTextBlock(), nullptr);
    EXPECT_EQ(scene.textBlockCount(), 2);
    // Deleting the object block takes the editor with it, so the count drops from 2 to 0 and the
    // editor pointer dangles from here on.
    delete hello;
    EXPECT_EQ(scene.textBlockCount(), 0);

    // Deleting the editor only clears its object block's link.
    auto* other = new TextBlock(&scene, "Other Block");
    delete other->editorTextBlock();
    EXPECT_EQ(scene.findTextBlock("Other Block"), other);
    EXPECT_FALSE(other->hasEditorTextBlock());
    EXPECT_EQ(scene.textBlockCount(), 1);
}

TEST_F(TextBlockTest, LinkSettersDeleteOnlyWhenAsked) {
    auto* a = new TextBlock(&scene, "A");
    // The name is copied into a string because the editor is deleted further down, and it is then
    // looked up by name to prove that it is gone.
    const std::string aEditor = a->editorTextBlock()->name();
    auto* b = new TextBlock(&scene, "B");
    TextBlock* bEditor = b->editorTextBlock();
    // Linking b's editor to a, deleting what it named as editor (none) and clearing its object.
    bEditor->setEditorTextBlock(a, false);
    // The editor of b now has a as its editor and no object block. With false as the second
    // argument, b itself survives the lost link and can still be found.
    EXPECT_EQ(bEditor->editorTextBlock(), a);
    EXPECT_EQ(bEditor->objectTextBlock(), nullptr);
    EXPECT_EQ(scene.findTextBlock("B"), b);
    // a takes b's editor as its own object link and deletes its former editor.
    a->setObjectTextBlock(b, true);
    // A block holds either an object link or an editor link here: taking b as object leaves a
    // without an editor, and true as the second argument deletes the one it had.
    EXPECT_EQ(scene.findTextBlock(aEditor.c_str()), nullptr);
    EXPECT_EQ(a->objectTextBlock(), b);
    EXPECT_FALSE(a->hasEditorTextBlock());
}

// A member name ending in " Block.1", with text before it, yields that text as the official name,
// unless the raw form is asked for or the stored name is one like "TextBlock7".
TEST_F(TextBlockTest, OfficialNameFollowsNumberedMemberNames) {
    struct Case {
        const char* member;
        const char* official;
        bool raw;
        const char* expected;
    };
    // The suffix " Block.1" has 8 characters, so "A Block.1" with 9 is the shortest name that is
    // cut, giving "A". "Hello Block.12" has two digits and falls back to the stored "Greeting".
    const Case cases[] = {
        {"Hello Block.1", "Greeting", false, "Hello"},
        {"Hello Block.1", "Greeting", true, "Greeting"},
        {"Hello Block.12", "Greeting", false, "Greeting"},
        {"Hello Block", "Greeting", false, "Greeting"},
        {"Hello Block.1", "TextBlock7", false, "TextBlock7"},
        {" Block.1", "x", false, "x"},  // exactly 8 characters: not a numbered copy
        {"A Block.1", "x", false, "A"},
    };
    for (const Case& c : cases) {
        // A new scene per row, since "Hello Block.1" occurs in several rows and member names
        // within one scene have to differ.
        SceneX s;
        auto* b = new TextBlock(&s, c.member);
        b->setOfficialName(c.official);
        DynString out;
        b->officialName(out, c.raw);
        EXPECT_STREQ(out.c_str(), c.expected) << c.member << " / " << c.official;
    }
}

TEST_F(TextBlockTest, RenameTakesBlockSuffixAndAFreeName) {
    new TextBlock(&scene, "Title Block");
    auto* b = new TextBlock(&scene, "other");
    // "Title" would give the member name "Title Block", which is already taken. The official name
    // is kept as asked, while the member name becomes something that starts with "Title Block" but
    // differs from it.
    b->setOfficialNameAndRename("Title");
    EXPECT_STREQ(b->officialName(true).c_str(), "Title");
    EXPECT_NE(std::string(b->name()), "Title Block");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test that
    // leaves the exact form of the added ending open.
    EXPECT_EQ(std::string(b->name()).rfind("Title Block", 0), 0u);
    EXPECT_EQ(block(scene, "Title Block")->officialName(true), "");
}

// --- copies ---

TEST_F(TextBlockTest, CopyFormsCarryContentFontsAndLinks) {
    // Has to be in place before the copies are made, as copying looks the fonts up by name and the
    // expected entries 0 and 1 refer to this list.
    text_fixture::InstalledFonts fonts(text_fixture::dejaVuFaces());
    TextBlock* source = filled(scene, "Src Block");
    // An uninstalled name with the stale entry 5 shows whether a copy looks the font up or just
    // takes the number over: a plain copy would give 5.
    source->attr(0)->Name = "Not Installed";
    source->attr(0)->Index = 5;

    // Same scene, mode 2: a new editor partner of its own.
    TextBlock* copy = TextBlock::copyFrom(&scene, *source, 2);
    EXPECT_NE(copy, source);
    ASSERT_NE(copy->editorTextBlock(), nullptr);
    EXPECT_NE(copy->editorTextBlock(), source->editorTextBlock());
    EXPECT_EQ(copy->charCount(), 8);
    EXPECT_EQ(copy->fontCount(), 1);
    // Indices are looked up again: a font that is not installed gives 0.
    EXPECT_EQ(copy->attr(0)->Index, 0);
    EXPECT_EQ(copy->attr(1)->Index, 1);
    EXPECT_EQ(copy->lineCount(), 3);
    // The source has both flags set, yet only the centering flag arrives in the copy, so this is
    // not a plain copy of all fields.
    EXPECT_FALSE(copy->hasVariables());
    EXPECT_TRUE(copy->centerTextBlock());

    // Another scene: the object block names the source's editor, the editor its object block;
    // mode 5 leaves the fonts behind.
    SceneX other;
    // No partner is made in the other scene at this point. The copy holds just the editor's name,
    // so editorTextBlock() gives null until a block of that name is copied in as well.
    TextBlock* objectCopy = TextBlock::copyFrom(&other, *source, 5);
    EXPECT_EQ(objectCopy->fontCount(), 0);
    EXPECT_STREQ(objectCopy->editorTextBlockName().name(), source->editorTextBlock()->name());
    EXPECT_EQ(objectCopy->editorTextBlock(), nullptr);
    // Copying the editor completes the pair from both sides, since links are found by name. The
    // count of 2 below shows that no extra partner was left behind.
    TextBlock* editorCopy = TextBlock::copyFrom(&other, *source->editorTextBlock(), 1);
    EXPECT_EQ(objectCopy->editorTextBlock(), editorCopy);
    EXPECT_EQ(editorCopy->objectTextBlock(), objectCopy);
    EXPECT_EQ(other.textBlockCount(), 2);

    // Named clone: content and fonts with a fresh editor holding the same text.
    TextBlock* clone = TextBlock::cloneNamed(&scene, "Clone Block", *source);
    ASSERT_NE(clone->editorTextBlock(), nullptr);
    EXPECT_STREQ(clone->editorTextBlock()->name(), "Clone Block - Editor TextBlock");
    // The editor of the source is empty, so these 8 characters come from the object block's text.
    EXPECT_EQ(clone->editorTextBlock()->charCount(), 8);
    EXPECT_EQ(clone->fontCount(), 1);
}

// A copy gives each run the entry its font is used with, which is what the source's layout left
// there: an undo level and the block it restores are written as the block was, also when a
// stand-in draws a font that is not installed.
TEST_F(TextBlockTest, CopiesKeepTheEntryEachRunsFontIsUsedWith) {
    struct StandIns : text_fixture::InstalledFonts {
        using InstalledFonts::InstalledFonts;
        // The last entry draws "Times New Roman"; nothing stands in for any other name.
        int substituteFont(const char* name, std::string*) override {
            return std::string(name) == "Times New Roman" ? installedFontCount() - 1 : -1;
        }
    } fonts(text_fixture::dejaVuFaces());
    const int standIn = installedFontCount() - 1;
    bool found = false;
    const int installed = installedFontIndex("DejaVu Sans Bold", &found);
    ASSERT_TRUE(found);
    ASSERT_GT(standIn, 0);
    ASSERT_NE(standIn, installed);
    const struct {
        const char* font;
        int entry;
    } rows[] = {
        {"DejaVu Sans Bold", installed}, {"Times New Roman", standIn}, {"Not Installed", 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.font);
        TextBlock* source = filled(scene, "Src Block");
        source->attr(1)->Name = r.font;
        // Sets the entry as layout would leave it, and the next line checks this starting point
        // before the copies are compared with it.
        source->attr(1)->Index = installedFontQuietly(r.font);
        EXPECT_EQ(source->attr(1)->Index, r.entry);
        // Made anew in each round, so the copies and the target block of the previous font are
        // gone and their names are free.
        SceneX other;
        for (TextBlock* copy :
             {TextBlock::copyFrom(&scene, *source, 2), TextBlock::copyFrom(&other, *source, 5),
              TextBlock::copyOf(*source)})
            EXPECT_EQ(copy->attr(1)->Index, r.entry);
        // A restored level updates the block in place.
        auto* target = new TextBlock(&other, "Target Block");
        target->copyContent(*source);
        EXPECT_EQ(target->attr(1)->Index, r.entry);
        // The member scene outlives the loop, so the source has to go before filled creates the
        // next "Src Block" in it.
        deleteSceneMember(source);
    }
}

TEST_F(TextBlockTest, MergedPairsKeepTheirLinks) {
    filled(scene, "Hello Block");
    // Both rounds must end with the same pair and text. The flag changes whether fonts come along:
    // none with true, one with false.
    for (bool keep : {false, true}) {
        SceneX target;
        copyMembersInto(
            &target, &scene, [](SceneMember*, SceneMember*) { return 0x14; }, nullptr, keep);
        // Exactly two blocks means that merging left no surplus editor beside the merged one. It
        // is an assertion that stops the test because the lookups below depend on the pair.
        ASSERT_EQ(target.textBlockCount(), 2) << keep;
        TextBlock* hello = block(target, "Hello Block");
        TextBlock* editor = block(target, "Hello Block - Editor TextBlock");
        ASSERT_NE(hello, nullptr) << keep;
        EXPECT_EQ(hello->editorTextBlock(), editor) << keep;
        EXPECT_EQ(editor->objectTextBlock(), hello) << keep;
        EXPECT_EQ(hello->charCount(), 8) << keep;
        EXPECT_EQ(hello->fontCount(), keep ? 0 : 1) << keep;
    }
}

TEST_F(TextBlockTest, CopyContentMakesAnOfficialNameThatIsAMemberNameUnique) {
    TextBlock* source = filled(scene, "Src Block");
    // Gives the source an official name equal to its own member name. Copied within this scene it
    // would clash with a member and is altered; in the second scene no member bears it, so it
    // stays "Src Block".
    source->setOfficialName("Src Block");
    auto* target = new TextBlock(&scene, "Target Block");
    target->copyContent(*source);
    EXPECT_NE(target->officialName(true), "Src Block");
    SceneX other;
    auto* elsewhere = new TextBlock(&other, "Target Block");
    elsewhere->copyContent(*source);
    EXPECT_EQ(elsewhere->officialName(true), "Src Block");
}

TEST_F(TextBlockTest, UpdateTopBaseline) {
    auto* b = new TextBlock(&scene, "B");
    // A value set beforehand shows that the update overwrites it: with no characters the baseline
    // becomes 0 rather than staying at 5.
    b->setTopBaseline(5);
    b->updateTopBaseline();
    EXPECT_EQ(b->topBaseline(), 0.0);
    // With characters at 40 and -12 the result is -12, so the first character's position does not
    // decide it.
    b->addChar()->CharPosY = 40;
    b->addChar()->CharPosY = -12;
    b->updateTopBaseline();
    EXPECT_EQ(b->topBaseline(), -12.0);
}

TEST_F(TextBlockTest, DeleteCharShiftsTheEditorMapping) {
    auto* b = new TextBlock(&scene, "B");
    TextBlock* e = b->editorTextBlock();
    // Builds an editor whose characters map one to one to those of the object block: OrigIndex 0,
    // 1 and 2 for a, b and c.
    for (int i = 0; i < 3; ++i) {
        b->addChar()->Char = static_cast<uint16_t>('a' + i);
        TextChar* ec = e->addChar();
        ec->Char = static_cast<uint16_t>('a' + i);
        ec->OrigIndex = i;
    }
    // A character that exists only in the editor. Its negative index maps to nothing in the object
    // block, so later shifts must leave it alone.
    e->addChar()->OrigIndex = -100000;
    // An index past the end changes nothing and gives false, the same result as a deletion that
    // leaves characters behind, so the count is checked as well.
    EXPECT_FALSE(b->deleteChar(7));
    EXPECT_EQ(b->charCount(), 3);
    // Removing b drops the editor character with OrigIndex 1 and moves c from 2 to 1. The editor
    // goes from 4 characters to 3.
    EXPECT_FALSE(b->deleteChar(1));
    ASSERT_EQ(e->charCount(), 3);
    EXPECT_EQ(e->charAt(0)->OrigIndex, 0);
    EXPECT_EQ(e->charAt(1)->OrigIndex, 1);
    EXPECT_EQ(e->charAt(1)->Char, 'c');
    EXPECT_EQ(e->charAt(2)->OrigIndex, -100000);
    EXPECT_FALSE(b->deleteChar(0));
    // The result is true only for the deletion that empties the block: two characters were left,
    // the first call removes one and this one the last.
    EXPECT_TRUE(b->deleteChar(0));
    b->addChar();
    // Renumbering gives each character its own position as OrigIndex and clears its changed mark;
    // clearOrigIndices then sets the index to -1, the value a new character has in the saved form.
    b->renumberChars();
    EXPECT_EQ(b->charAt(0)->OrigIndex, 0);
    EXPECT_FALSE(b->charAt(0)->changed);
    b->clearOrigIndices();
    EXPECT_EQ(b->charAt(0)->OrigIndex, -1);
}

// --- saved form ---

TEST_F(TextBlockTest, SavedFormListsEveryKeywordInOrder) {
    auto* b = new TextBlock(&scene, "T Block");
    b->setOfficialName("T");
    b->appendLine(0);
    b->addAttr();
    TextChar* c = b->addChar();
    c->Char = 84;
    // The uneven scale shows the number form of the profile fields, "1 2.5 1", which differs from
    // the six decimals used for positions and sizes.
    c->ProfileScale = {1, 2.5, 1};
    b->addFont()->fontName = "F";
    const std::string text = writeText(scene);
    // The comparison covers keyword order, indentation and number formats at once. Fields not set
    // above show the values of new objects, such as MaxWidth 525, so changing a default changes
    // this text too.
    const std::string expected =
        " begin TextBlock\n"
        "  name \"T Block\"\n"
        "  OfficialName \"T\"\n"
        "  EditorTextBlock \"T Block - Editor TextBlock\"\n"
        "  HasVariables 0\n"
        "  IsLinked 1\n"
        "  UniCode 0\n"
        "  MaxWidth 525\n"
        "  TopBaseline 0.000000\n"
        "  CenterTextBlock 0\n"
        "  FirstCharOffset 0.000000 0.000000 0.000000\n"
        "  LastCenterOffset 0.000000 0.000000 0.000000\n"
        "  CreateWhitespaces 0\n"
        "  Origin 0.000000 0.000000 0.000000\n"
        "  LineCharStart 0\n"
        "  begin TextAttr\n"
        "   DisplayName \"\"\n"
        "   Name \"Times New Roman\"\n"
        "   Index 0\n"
        "   Alignment 0\n"
        "   Size 72.000000\n"
        "   Leading -1000.000000\n"
        "   Spacing 0.000000\n"
        "   WidthScale 100.000000\n"
        "   HeightScale 100.000000\n"
        "   BaseShift 0.000000\n"
        "   Kerning 0.000000\n"
        "   EmWidth 72\n"
        "  end TextAttr\n"
        "  begin TextChar\n"
        "   Char 84\n"
        "   AttrIndex 0\n"
        "   CharPosX 0.000000\n"
        "   CharPosY 0.000000\n"
        "   CharWidth 0.000000\n"
        "   CharBaseY 0.000000\n"
        "   CharBaseShift 0.000000\n"
        "   OrigIndex -1\n"
        "   ProfileOffset 0 0 0\n"
        "   ProfileScale 1 2.5 1\n"
        "  end TextChar\n"
        "  begin Font\n"
        "   fontName \"F\"\n"
        "   fontInfo \"\" 0 0\n"
        "  end Font\n"
        " end TextBlock\n";
    // Searched for rather than compared whole, because the file also holds the scene's own lines
    // and the editor block.
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // The editor partner names its object block and no editor.
    EXPECT_NE(text.find("  name \"T Block - Editor TextBlock\"\n"
                        "  OfficialName \"\"\n"
                        "  ObjectTextBlock \"T Block\"\n"
                        "  HasVariables 0\n"),
              std::string::npos)
        << text;
}

TEST_F(TextBlockTest, ScenesRoundTripByteForByte) {
    filled(scene, "Hello Block");
    // The value 2 is saved as 0 and read back as 2, so the second block covers the unlinked form
    // next to the linked one of the first.
    filled(scene, "Second Block")->setIsLinked(2);
    const std::string first = writeText(scene);
    SceneX back;
    ASSERT_EQ(loadSceneFile(path("written.vlscene").c_str(), &back, false), 0) << commandErrorText;
    // Two blocks and two editors. Each block read starts with a provisional editor, so a higher
    // count would mean that one of those was left over.
    EXPECT_EQ(back.textBlockCount(), 4);
    TextBlock* hello = block(back, "Hello Block");
    ASSERT_NE(hello, nullptr);
    TextBlock* editor = block(back, "Hello Block - Editor TextBlock");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(hello->editorTextBlock(), editor);
    EXPECT_EQ(editor->objectTextBlock(), hello);
    EXPECT_EQ(hello->charCount(), 8);
    EXPECT_EQ(hello->charAt(4)->Char, 'h');
    EXPECT_EQ(hello->charAt(4)->ProfileScale.x, 1.5);
    EXPECT_EQ(hello->attr(0)->DisplayName, "Body \"quoted\"");
    EXPECT_EQ(hello->attr(1)->Kerning, -2.5);
    EXPECT_EQ(hello->fontCount(), 1);
    EXPECT_EQ(hello->font(0)->fontName, "DejaVu Sans");
    EXPECT_TRUE(hello->font(0)->filePath.empty());
    EXPECT_EQ(hello->lineCount(), 3);
    EXPECT_EQ(hello->line(2).LineCharStart, 6);
    EXPECT_EQ(hello->isLinked(), 1);
    EXPECT_EQ(block(back, "Second Block")->isLinked(), 2);
    EXPECT_EQ(hello->origin().y, -2.25);

    // A scene read back writes the same bytes.
    SceneX* again = new SceneX();
    // Written under another name, so the first file is not overwritten; the comparison uses the
    // bytes kept in first.
    const std::string secondFile = write(back, "second.vlscene");
    EXPECT_EQ(readAll(secondFile), first);
    delete again;
}

// A partner whose name has the longest length a member name can have still links after a save.
TEST_F(TextBlockTest, LinksToTheLongestNamesReadBack) {
    // The editor's suffix has 19 characters, and 240 + 19 = 259 exceeds the limit, so the
    // partner's name is shortened to 255. The link must carry that shortened name whole.
    const std::string longName(240, 'L');
    auto* b = new TextBlock(&scene, longName.c_str());
    const std::string editorName = b->editorTextBlock()->name();
    ASSERT_EQ(editorName.size(), 255u);
    write(scene, "long.vlscene");
    SceneX back;
    ASSERT_EQ(loadSceneFile(path("long.vlscene").c_str(), &back, false), 0) << commandErrorText;
    TextBlock* read = block(back, longName.c_str());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->editorTextBlock(), nullptr);
    EXPECT_EQ(read->editorTextBlock()->name(), editorName);
    EXPECT_EQ(read->editorTextBlock()->objectTextBlock(), read);
}

// A text holds characters past U+FFFF; the file's field holds 16 bits, so such a character is
// written as the replacement character and the characters around it are kept.
TEST_F(TextBlockTest, CharactersPastTheBasicPlaneAreWrittenAsTheReplacementCharacter) {
    auto* b = new TextBlock(&scene, "W Block");
    // Two ordinary letters surround a character past 16 bits and a genuine replacement character,
    // 0xFFFD, which is 65533 in the file.
    for (uint32_t code : {0x41u, 0x1D400u, 0xFFFDu, 0x42u})
        b->addChar()->Char = code;
    EXPECT_EQ(b->charAt(1)->Char, 0x1D400u);
    const std::string text = writeText(scene);
    size_t replacement = 0;
    // The line end is part of the searched text, so "Char 65" and "Char 65533" cannot be confused.
    // Two hits are expected: the converted character and the one that was 65533 already.
    for (size_t at = text.find("Char 65533\n"); at != std::string::npos;
         at = text.find("Char 65533\n", at + 1))
        ++replacement;
    EXPECT_EQ(replacement, 2u);
    EXPECT_NE(text.find("Char 65\n"), std::string::npos);
    EXPECT_NE(text.find("Char 66\n"), std::string::npos);
    EXPECT_EQ(text.find("Char 119808"), std::string::npos);
}

TEST_F(TextBlockTest, ReadValuesAsTheyAreStored) {
    SceneX s;
    // Covers values that change on reading. Character codes keep their low 16 bits: 65601 is 65536
    // + 65 and gives 65, and -1 gives 0xFFFF. IsLinked 0 is held as 2.
    ASSERT_EQ(readScene(s,
                        " begin TextBlock\n  name \"B\"\n  IsLinked 0\n  LockTopBaseline 0\n"
                        "  EditorTextBlock \"Missing\"\n"
                        "  begin TextChar\n   Char 65601\n  end TextChar\n"
                        "  begin TextChar\n   Char -1\n   CharBaseY 3\n  end TextChar\n"
                        " end TextBlock\n"),
              0)
        << commandErrorText;
    TextBlock* b = block(s, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->isLinked(), 2);
    EXPECT_TRUE(b->lockTopBaseline());
    EXPECT_EQ(b->charAt(0)->Char, 65);
    EXPECT_EQ(b->charAt(1)->Char, 0xFFFF);
    EXPECT_EQ(b->charAt(1)->CharBaseY, 3.0);
    // The provisional partner went; the missing link is kept but not written.
    EXPECT_EQ(s.textBlockCount(), 1);
    EXPECT_STREQ(b->editorTextBlockName().name(), "Missing");
    const std::string text = writeText(s);
    // The held 2 goes back to 0 in the file. LockTopBaseline is accepted on reading but has no
    // line in the written form.
    EXPECT_NE(text.find("IsLinked 0\n"), std::string::npos);
    EXPECT_EQ(text.find("EditorTextBlock"), std::string::npos);
    EXPECT_EQ(text.find("LockTopBaseline"), std::string::npos);

    // A block never read or linked is written as linked.
    SceneX fresh;
    new TextBlock(&fresh, "N");
    EXPECT_NE(writeText(fresh).find("IsLinked 1\n"), std::string::npos);
}

TEST_F(TextBlockTest, MaxWidthMakesSureTheFontListExists) {
    text_fixture::InstalledFonts fonts({});
    // The counter is static and may have been raised by earlier tests, so the test compares the
    // difference, not the absolute number.
    const int before = text_fixture::InstalledFonts::ensureCalls();
    SceneX s;
    ASSERT_EQ(readScene(s, " begin TextBlock\n  name \"B\"\n  MaxWidth 400\n end TextBlock\n"), 0);
    EXPECT_EQ(text_fixture::InstalledFonts::ensureCalls(), before + 1);
    EXPECT_EQ(block(s, "B")->maxWidth(), 400);
}

// The editor block may come before or after its object block, and link lines may repeat: only
// the provisional partner of each block is ever deleted.
TEST_F(TextBlockTest, LinkLinesDeleteOnlyTheProvisionalPartner) {
    struct Case {
        const char* label;
        std::string body;
    };
    // The repeated link line is the point of this text: the first one replaces the provisional
    // editor, and the second must not delete the real partner that is linked by then.
    const std::string object =
        " begin TextBlock\n  name \"A\"\n  EditorTextBlock \"A - Editor TextBlock\"\n"
        "  EditorTextBlock \"A - Editor TextBlock\"\n"
        "  begin TextChar\n   Char 72\n  end TextChar\n end TextBlock\n";
    // The editor has a character of its own, so the rule that fills an empty editor from its
    // object block does not come into play.
    const std::string editor =
        " begin TextBlock\n  name \"A - Editor TextBlock\"\n  ObjectTextBlock \"A\"\n"
        "  ObjectTextBlock \"A\"\n"
        "  begin TextChar\n   Char 72\n  end TextChar\n end TextBlock\n";
    const Case cases[] = {
        {"object first", object + editor},
        {"editor first", editor + object},
    };
    for (const Case& c : cases) {
        SceneX s;
        ASSERT_EQ(readScene(s, c.body), 0) << c.label << ": " << commandErrorText;
        TextBlock* a = block(s, "A");
        TextBlock* e = block(s, "A - Editor TextBlock");
        ASSERT_NE(a, nullptr) << c.label;
        ASSERT_NE(e, nullptr) << c.label;
        EXPECT_EQ(a->editorTextBlock(), e) << c.label;
        EXPECT_EQ(e->objectTextBlock(), a) << c.label;
        // Both link directions hold and the provisional partners are gone, whichever block the
        // file lists first.
        EXPECT_EQ(s.textBlockCount(), 2) << c.label;
    }
}

// A block whose name cannot be kept as read is renamed once, with a warning, to a name the
// writer saves: its editor's link then still names it after a second save.
TEST_F(TextBlockTest, BlocksRenamedOnReadingKeepTheirPartnersLinks) {
    struct Case {
        const char* label;
        std::string name;
        const char* bears;
    };
    // Both names become "_-t". In the first, the escape \x8d ends before the t because t is no hex
    // digit; a letter from a to f in its place would be read as part of the escape.
    const Case cases[] = {
        {"bytes a name cannot hold", "\x94\x8dt", "_-t"},
        {"a name that is never saved", "__t", "_-t"},
    };
    for (const Case& c : cases) {
        SceneX s;
        ASSERT_EQ(readScene(s, " begin TextBlock\n  name \"" + c.name +
                                   "\"\n  begin TextChar\n   Char 72\n  end TextChar\n"
                                   " end TextBlock\n"),
                  0)
            << c.label << ": " << commandErrorText;
        EXPECT_TRUE(s.repairedOnRead()) << c.label;
        TextBlock* a = block(s, c.bears);
        ASSERT_NE(a, nullptr) << c.label;
        ASSERT_NE(a->editorTextBlock(), nullptr) << c.label;
        // Kept as a string because the later writeText call overwrites the file. Equal bytes then
        // show that the repaired name is stable and is not changed again on the next reading.
        const std::string first = writeText(s);
        EXPECT_NE(first.find(std::string("ObjectTextBlock \"") + c.bears + "\""), std::string::npos)
            << c.label << first;
        SceneX back;
        ASSERT_EQ(loadSceneFile(path("written.vlscene").c_str(), &back, false), 0) << c.label;
        EXPECT_EQ(back.textBlockCount(), 2) << c.label;
        EXPECT_EQ(writeText(back), first) << c.label;
    }
}

TEST_F(TextBlockTest, EmptyEditorTakesTheObjectBlocksText) {
    SceneX s;
    ASSERT_EQ(readScene(s,
                        " begin TextBlock\n  name \"A\"\n"
                        "  begin TextAttr\n   Size 30\n  end TextAttr\n"
                        "  begin TextChar\n   Char 72\n  end TextChar\n end TextBlock\n"),
              0);
    TextBlock* a = block(s, "A");
    ASSERT_NE(a, nullptr);
    // The file names no editor, so the provisional partner stays and receives the text. Size 30
    // proves that the attribute was copied, as a new one has 72.
    TextBlock* e = a->editorTextBlock();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->charCount(), 1);
    EXPECT_EQ(e->attr(0)->Size, 30.0);
    EXPECT_EQ(e->objectTextBlock(), a);
}

TEST_F(TextBlockTest, AttributeIndicesOutsideTheListAreClamped) {
    struct Case {
        const char* label;
        std::string attrs;
        std::vector<int> stored;
        int attrCount;
        std::vector<int> expected;
    };
    const std::string one = "  begin TextAttr\n  end TextAttr\n";
    // An index is moved to the nearest existing entry: with two attributes 5 becomes 1, and -3
    // becomes 0. With no attributes one is added, and both characters then use entry 0.
    const Case cases[] = {
        {"in range", one + one, {0, 1}, 2, {0, 1}},
        {"too large", one + one, {5, 1}, 2, {1, 1}},
        {"negative", one, {-3}, 1, {0}},
        {"no attribute at all", "", {0, 2}, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        std::string body = " begin TextBlock\n  name \"B\"\n" + c.attrs;
        for (int index : c.stored)
            body +=
                "  begin TextChar\n   AttrIndex " + std::to_string(index) + "\n  end TextChar\n";
        body += " end TextBlock\n";
        SceneX s;
        ASSERT_EQ(readScene(s, body), 0) << c.label;
        TextBlock* b = block(s, "B");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->attrCount(), c.attrCount) << c.label;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(b->charAt(static_cast<int>(i))->AttrIndex, c.expected[i]) << c.label;
        // The load succeeds with result 0 even when indices were changed, so the warning text is
        // the sign of it. It must appear exactly when stored and expected indices differ.
        const bool warned =
            std::string(commandErrorText).find("missing attribute") != std::string::npos;
        EXPECT_EQ(warned, c.stored != c.expected) << c.label << ": " << commandErrorText;
    }
}

TEST_F(TextBlockTest, UnknownNestedClassesAndWrongEndsFail) {
    struct Case {
        const char* label;
        const char* body;
        const char* named;  // what the message quotes
    };
    const Case cases[] = {
        {"unknown class", " begin TextBlock\n  name \"B\"\n  begin Gadget\n end TextBlock\n",
         "unknown class <<Gadget>> in class <<TextBlock>>"},
        {"wrong end of a character",
         " begin TextBlock\n  name \"B\"\n  begin TextChar\n  end TextAttr\n  end TextChar\n"
         " end TextBlock\n",
         "<<end>>"},
    };
    for (const Case& c : cases) {
        SceneX s;
        // The result is not checked; the test looks at the message and at what remains in the
        // scene.
        readScene(s, c.body);
        EXPECT_NE(std::string(commandErrorText).find(c.named), std::string::npos)
            << c.label << ": " << commandErrorText;
        // The block begun before the error stays in the scene under the name already read.
        EXPECT_NE(block(s, "B"), nullptr) << c.label;
    }
}

}  // namespace text_block_test
