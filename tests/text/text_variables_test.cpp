// Text variables substituted from a row of fields, and the object names of characters.

#include "text/text_variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/object_classes.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_classes.h"

namespace text_variables_test {

std::u16string textOf(const TextBlock& b) {
    std::u16string s;
    for (int i = 0; i < b.charCount(); ++i)
        s += static_cast<char16_t>(b.charAt(i)->Char);
    return s;
}

class TextVariablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        block_ = new TextBlock(&scene_, "Title Block");
        block_->setOfficialName("Title");
    }
    // Each character goes in at charCount(), so the text is appended after whatever the block
    // already holds, one UTF-16 unit at a time and with default attributes.
    void type(TextBlock& b, const std::u16string& text) {
        TextAttr attr;
        for (char16_t c : text)
            b.insertChar(b.charCount(), static_cast<uint16_t>(c), attr, false);
    }
    SceneX scene_;
    TextBlock* block_ = nullptr;
};

TEST_F(TextVariablesTest, SubstitutionRows) {
    struct Case {
        std::u16string editor;
        std::vector<std::u16string> row;
        std::u16string placed;
        std::u16string pending;
        bool result;
    };
    // Field numbers count from one: with the row Alice, Bob, <<2:Name>> places "Bob" and the part
    // after the colon is not placed. A variable without a number stays as typed, and one past the
    // end of the row places nothing. An unclosed << holds back the text from there on: "Hi " is
    // placed, "<<1" comes out in pending and the result is false.
    const Case cases[] = {
        {u"Hi <<2:Name>>!", {u"Alice", u"Bob"}, u"Hi Bob!", u"", true},
        {u"<<x>>", {u"a"}, u"<<x>>", u"", true},
        {u"<<7>>", {u"a", u"b"}, u" ", u"", true},  // nothing placed: the placeholder space
        {u"A<<7>>", {u"a", u"b"}, u"A", u"", true},
        {u"<< 1>>", {u"one"}, u"one", u"", true},
        {u"Hi <<1", {u"x"}, u"Hi ", u"<<1", false},
        {u"Hi <<1>>", {}, u"Hi <<1>>", u"", true},                                // no row: literal
        {u"\u00C5 <<1>>", {u"\u4E2D\u6587"}, u"\u00C5 \u4E2D\u6587", u"", true},  // Unicode kept
    };
    for (const Case& c : cases) {
        // Narrowing each unit to a char garbles text outside Latin-1, which is acceptable here
        // because the string only labels a failure.
        SCOPED_TRACE(std::string(c.editor.begin(), c.editor.end()));
        SceneX scene;
        auto* block = new TextBlock(&scene, "Title Block");
        block->setOfficialName("Title");
        TextBlock* editor = block->editorTextBlock();
        ASSERT_NE(editor, nullptr);
        type(*editor, c.editor);
        std::u16string pending;
        EXPECT_EQ(substituteVariables(*block, c.row, pending), c.result);
        EXPECT_EQ(textOf(*block), c.placed);
        EXPECT_EQ(pending, c.pending);
        // The flag follows from a non-empty row and a << in the typed text, not from a successful
        // replacement: <<x>> and the unclosed <<1 both count.
        EXPECT_EQ(block->hasVariables(),
                  !c.row.empty() && c.editor.find(u"<<") != std::u16string::npos);
    }
}

TEST_F(TextVariablesTest, VariableCharactersMapToNoObjectCharacter) {
    TextBlock* editor = block_->editorTextBlock();
    type(*editor, u"Hi <<2:Name>>!");
    std::u16string pending;
    ASSERT_TRUE(substituteVariables(*block_, {u"Alice", u"Bob"}, pending));
    // In "Hi <<2:Name>>!" the variable takes editor positions 3 to 12, from the first < to the
    // last >.
    for (int i = 3; i < 13; ++i)
        EXPECT_EQ(editor->charAt(i)->OrigIndex, kVariableOrigIndex) << i;
    EXPECT_EQ(editor->charAt(0)->OrigIndex, 0);
    // The "!" is at 13 in the editor but at 6 in "Hi Bob!", so positions after a variable shift by
    // the difference in length between the variable and its field.
    EXPECT_EQ(editor->charAt(13)->OrigIndex, 6);
}

TEST_F(TextVariablesTest, EmptyFieldLeavesThePlaceholder) {
    TextBlock* editor = block_->editorTextBlock();
    type(*editor, u"<<1>>");
    std::u16string pending;
    ASSERT_TRUE(substituteVariables(*block_, {u""}, pending));
    EXPECT_EQ(textOf(*block_), u" ");
    EXPECT_TRUE(block_->isEmptyPlaceholder());
    std::string name;
    // The same space would be named "Title space" in an ordinary block; the placeholder state set
    // by the substitution changes the name.
    charObjectName(*block_, ' ', name, true);
    EXPECT_EQ(name.rfind("Title Empty Placeholder", 0), 0u) << name;
}

TEST_F(TextVariablesTest, MarkVariables) {
    struct Case {
        std::u16string text;
        std::string marks;
        bool result;
    };
    // The marks cover the brackets as well as the text between them. An unclosed variable is
    // marked to the end of the text and still counts as found, whereas substituteVariables returns
    // false for one.
    const Case cases[] = {
        {u"x<<y>>z", "0111110", true},
        {u"x<<y", "0111", true},
        {u"x<y>", "0000", false},
    };
    for (const Case& c : cases) {
        SceneX scene;
        auto* b = new TextBlock(&scene, "B");
        type(*b, c.text);
        EXPECT_EQ(markVariables(*b), c.result);
        std::string marks;
        for (int i = 0; i < b->charCount(); ++i)
            marks += b->charAt(i)->marked ? '1' : '0';
        EXPECT_EQ(marks, c.marks);
    }
}

TEST_F(TextVariablesTest, CharacterObjectNames) {
    struct Case {
        uint16_t code;
        const char* name;
    };
    // A double quote becomes two single quotes and a backslash becomes a slash, while codes 13 and
    // 200 share the generic "Char". Only the start of the name is compared, so a suffix may
    // follow.
    const Case cases[] = {
        {'A', "Title A"},  {' ', "Title space"}, {'"', "Title ''"},
        {'\\', "Title /"}, {13, "Title Char"},   {200, "Title Char"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name;
        EXPECT_TRUE(charObjectName(*block_, c.code, name, true));
        EXPECT_EQ(name.rfind(c.name, 0), 0u) << name;
    }
    // A name that already begins with the candidate is kept.
    std::string kept = "Title A2";
    EXPECT_FALSE(charObjectName(*block_, 'A', kept, true));
    EXPECT_EQ(kept, "Title A2");
}

TEST_F(TextVariablesTest, LongOfficialNamesGiveBoundedNames) {
    block_->setOfficialName(std::string(300, 'x').c_str());
    block_->setEmptyPlaceholder(true);
    std::string name;
    charObjectName(*block_, ' ', name, true);
    // One place in the buffer is left for the terminator. The check below also needs the suffix to
    // survive, so with a name of 300 characters any shortening has to come out of the official
    // name.
    EXPECT_LE(name.size(), static_cast<size_t>(Scene::kNameBufferSize - 1));
    EXPECT_NE(name.find(" Empty Placeholder"), std::string::npos);
}

}  // namespace text_variables_test
