// Text block link-up: characters left under the root get a text group null named after the text
// at the first character's place; a shared rotation moves onto the group once; characters that
// disagree stay as they are and several such texts are told of once; a text without an official
// name takes its member name; a text without characters goes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "scene/default_scene.h"
#include "scene/object.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/exchange/character_text.h"
#include "tests/support/started_program.h"
#include "tests/support/text_scene.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"

namespace lumi_object_manager_text_links_test {

std::vector<std::string>& alerts() {
    static std::vector<std::string> list;
    return list;
}

class TextLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        setAlertMessageHandler([](const char* text, vlWindow*) { alerts().push_back(text); });
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }

    // A text (with the editor partner every block gets) whose characters hang under the root,
    // as older projects kept them.
    TextBlock* makeText(const char* memberName, const char* official, const std::u16string& text) {
        TextBlock* block = text_scene::makeCharacterText(*scene_, text, {}, memberName, official,
                                                         [](TextBlock& b) {
                                                             b.setOrigin({5, 6, 7});
                                                         });
        EXPECT_TRUE(block->hasEditorTextBlock());
        alerts().clear();
        return block;
    }
    std::vector<ObjectX*> charactersOf(const TextBlock& block) {
        std::vector<ObjectX*> out;
        collectCharObjects(block, out);
        return out;
    }

    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

TEST_F(TextLinkTest, CharactersUnderTheRootGetTheirGroupAndItTakesTheSharedRotation) {
    TextBlock* block = makeText("Hi Block", "Hi", u"Hi");
    std::vector<ObjectX*> characters = charactersOf(*block);
    ASSERT_EQ(characters.size(), 2u);
    for (ObjectX* character : characters) {
        ASSERT_EQ(character->parent(), scene_->root());
        character->localTransform().setRotate(0, 0, 30);
    }
    const int firstAt = scene_->indexOfObject(characters.front());

    manager_.linkTextBlocks(false);
    Object* group = scene_->findObject("Hi");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(isTextBlockNull(group));
    EXPECT_EQ(scene_->indexOfObject(group), firstAt);
    EXPECT_EQ(group->parent(), scene_->root());
    EXPECT_EQ(block->isLinked(), 1);
    EXPECT_NEAR(group->localTransform().rotate().z, 30, 1e-6);
    EXPECT_NEAR(group->localTransform().origin().x, 5, 1e-9);
    for (ObjectX* character : characters) {
        EXPECT_EQ(character->parent(), group);
        EXPECT_NEAR(character->localTransform().rotate().z, 0, 1e-9);
    }
    EXPECT_TRUE(alerts().empty());

    // A second pass finds the group above the characters and changes nothing.
    manager_.linkTextBlocks(false);
    EXPECT_EQ(scene_->findObject("Hi"), group);
    EXPECT_EQ(characters.front()->parent(), group);
}

TEST_F(TextLinkTest, TextsWhoseCharactersDisagreeAreToldOfOnce) {
    std::vector<TextBlock*> blocks = {makeText("A Block", "A", u"ab"),
                                      makeText("B Block", "B", u"cd")};
    for (TextBlock* block : blocks) {
        std::vector<ObjectX*> characters = charactersOf(*block);
        ASSERT_EQ(characters.size(), 2u);
        characters[1]->localTransform().setRotate(0.002, 0, 0);
    }
    manager_.linkTextBlocks(false);
    EXPECT_EQ(alerts(), std::vector<std::string>{kTextBlocksNotLinkedMessage});
    for (TextBlock* block : blocks) {
        EXPECT_EQ(block->isLinked(), 2);
        std::vector<ObjectX*> characters = charactersOf(*block);
        Object* group = scene_->findObject(block->officialName(true).c_str());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(characters[0]->parent(), group);
        EXPECT_NEAR(characters[1]->localTransform().rotate().x, 0.002, 1e-9);
    }
    // Not linkable is remembered: no second notice.
    alerts().clear();
    manager_.linkTextBlocks(false);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(TextLinkTest, ATextWithoutOfficialNameTakesItsMemberName) {
    TextBlock* block = makeText("Word", "", u"W");
    manager_.linkTextBlocks(false);
    EXPECT_EQ(block->officialName(true), "Word");
    EXPECT_STREQ(block->name(), "Word Block");
    Object* group = scene_->findObject("Word");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(charactersOf(*block).front()->parent(), group);
}

TEST_F(TextLinkTest, ATextWithoutCharactersGoes) {
    TextBlock* block = makeText("Gone Block", "Gone", u"G");
    for (ObjectX* character : charactersOf(*block))
        delete character;
    manager_.linkTextBlocks(false);
    EXPECT_EQ(scene_->findTextBlock("Gone Block"), nullptr);
    EXPECT_EQ(scene_->findObject("Gone"), nullptr);
}

}  // namespace lumi_object_manager_text_links_test
