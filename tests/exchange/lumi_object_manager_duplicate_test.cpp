// Duplicating a text: one selected character copies the whole text into a new text block whose
// characters have styles of their own and the source's placement moved by the offset; a source
// whose objects cannot pair up one to one is copied without reading past the shorter list.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/support/text_scene.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"

namespace lumi_object_manager_duplicate_test {

class DuplicateTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        setTextLayoutHook(text_scene::layoutAfresh);
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
    }

    TextBlock* makeText(const std::u16string& text) {
        auto* block = new TextBlock(scene_.get(), "T Block");
        block->setOfficialName("T");
        TextAttr attr;
        attr.Name = "DejaVu Sans";
        for (char16_t c : text)
            block->insertChar(block->charCount(), static_cast<uint16_t>(c), attr, false);
        text_scene::layoutAfresh(*block, block->maxWidth());
        loadTextBlockFonts(*block);
        auto* style = dynamic_cast<ObjectXStyle*>(scene_->findObjectStyle("defaultObjXStyle"));
        CharacterBuildOptions options;
        buildCharacterObjects(*block, *block, style, options);
        return block;
    }
    std::vector<ObjectX*> objectsOf(const TextBlock& block) {
        std::vector<ObjectX*> out;
        collectCharObjects(block, out);
        return out;
    }

    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

TEST_F(DuplicateTextTest, OneCharacterCopiesTheWholeText) {
    TextBlock* source = makeText(u"Hey");
    const std::vector<ObjectX*> originals = objectsOf(*source);
    ASSERT_EQ(originals.size(), 3u);
    originals[1]->localTransform().setTranslate(1.0, 2.0, 3.0);
    scene_->select(originals[1], true);
    manager_.selectionChanged(false);

    const double offset[3] = {10.0, 20.0, 30.0};
    ASSERT_EQ(manager_.duplicateSelection(offset), 0);
    auto* copy = dynamic_cast<TextBlock*>(scene_->findTextBlockByOfficialName("TextBlock"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->officialName(), "TextBlock");
    EXPECT_EQ(copy->origin().x, source->origin().x + 10.0);
    EXPECT_EQ(copy->origin().z, source->origin().z);
    const std::vector<ObjectX*> copies = objectsOf(*copy);
    ASSERT_EQ(copies.size(), originals.size());
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(copies[i]->style(), originals[i]->style());
        EXPECT_NE(copies[i]->style(), nullptr);
    }
    const Vector3 moved = copies[1]->localTransform().translate();
    EXPECT_EQ(moved.x, 11.0);
    EXPECT_EQ(moved.y, 22.0);
    EXPECT_EQ(moved.z, 33.0);
    EXPECT_GT(scene_->selectionCount(), 0);
}

// A source that lost one of its character objects has fewer objects than characters with either
// whitespace setting: the copy pairs only as many as both have.
TEST_F(DuplicateTextTest, UnequalListsPairUpToTheShorter) {
    TextBlock* source = makeText(u"Hi there");
    std::vector<ObjectX*> originals = objectsOf(*source);
    ASSERT_GE(originals.size(), 3u);
    deleteSceneMember(originals[0]);
    originals = objectsOf(*source);
    const double offset[3] = {1.0, 1.0, 1.0};
    const std::vector<ObjectX*> copies = manager_.duplicateTextBlock(*source, offset);
    EXPECT_FALSE(copies.empty());
    EXPECT_NE(copies.size(), originals.size());
}

}  // namespace lumi_object_manager_duplicate_test
