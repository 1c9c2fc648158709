// Rows of the text substitution file applied to the text blocks of a scene: the object text and
// the character objects follow each row; blocks without variables keep their text.

#include "exchange/text_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_group.h"
#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "exchange/character_objects.h"
#include "objects/object_x.h"
#include "project/lumi_scene_manager.h"
#include "project/text_batch_applier.h"
#include "scene/default_scene.h"
#include "scene/scene_x.h"
#include "tests/support/text_scene.h"
#include "tests/text/text_fixture.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_variables.h"
#include "timeline/track_manager.h"

namespace text_batch_test {

std::u16string textOf(const TextBlock& b) {
    std::u16string s;
    for (int i = 0; i < b.charCount(); ++i)
        s += static_cast<char16_t>(b.charAt(i)->Char);
    return s;
}

class TextBatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        text_scene::registerClassesOnce();
        scene_.reset(buildDefaultScene("Untitled", true));
    }
    // An object block named T whose editor text is the given one, in DejaVu Sans.
    TextBlock* makeBlock(const char* name, const std::u16string& editorText) {
        auto* block = new TextBlock(scene_.get(), (std::string(name) + " Block").c_str());
        block->setOfficialName(name);
        TextAttr attr;
        attr.Name = "DejaVu Sans";
        for (char16_t c : editorText)
            block->editorTextBlock()->insertChar(block->editorTextBlock()->charCount(),
                                                 static_cast<uint16_t>(c), attr, false);
        return block;
    }
    std::vector<std::string> objectNames(const TextBlock& block) {
        std::vector<ObjectX*> list;
        collectCharObjects(block, list);
        std::vector<std::string> out;
        for (ObjectX* o : list)
            out.emplace_back(o->name());
        std::sort(out.begin(), out.end());  // reused objects keep their place in the scene
        return out;
    }

    text_fixture::InstalledFonts fonts_{text_fixture::dejaVuFaces()};
    std::unique_ptr<SceneX> scene_;
};

TEST_F(TextBatchTest, EachRowReplacesTheTextAndItsCharacterObjects) {
    TextBlock* block = makeBlock("T", u"<<1>><<2>>");
    struct Case {
        std::vector<std::string> row;
        std::u16string text;
        std::vector<std::string> objects;
    };
    const Case cases[] = {
        {{"AB", "C"}, u"ABC", {"T A", "T B", "T C"}},
        {{"Q"}, u"Q", {"T Q"}},  // a missing field places nothing
        {{"x\xC3\x85", "!"}, u"x\u00C5!", {"T !", "T Char.1", "T x"}},  // UTF-8 fields
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row[0]);
        EXPECT_EQ(applyTextBatch(*scene_, c.row), 1);
        EXPECT_EQ(textOf(*block), c.text);
        EXPECT_EQ(objectNames(*block), c.objects);
    }
    // Malformed UTF-8 keeps each byte as a character; a four-byte sequence becomes a pair.
    EXPECT_EQ(applyTextBatch(*scene_, {"a\xFF", "\xF0\x9F\x98\x80\xC3"}), 1);
    EXPECT_EQ(textOf(*block), u"a\u00FF\U0001F600\u00C3");
}

TEST_F(TextBatchTest, BlocksWithoutVariablesKeepTheirText) {
    TextBlock* plain = makeBlock("P", u"Plain");
    std::u16string pending;
    ASSERT_TRUE(substituteVariables(*plain, {}, pending));
    ASSERT_EQ(applyTextBatch(*scene_, {}), 0);
    EXPECT_EQ(textOf(*plain), u"Plain");
    EXPECT_EQ(applyTextBatch(*scene_, {"Other"}), 0);
    EXPECT_EQ(textOf(*plain), u"Plain");
}

// Letters a later row adds join the track that animates the text, with or without a group null
// holding them, also when the row keeps none of the old letters.
TEST_F(TextBatchTest, NewLettersJoinTheTextsTrack) {
    TextBlock* block = makeBlock("T", u"<<1>>");
    ASSERT_EQ(applyTextBatch(*scene_, {"Ab"}), 1);
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return scene_.get(); });
    std::vector<ObjectX*> letters;
    collectCharObjects(*block, letters);
    ASSERT_EQ(letters.size(), 2u);
    Object* null = scene_->findObject("T");
    std::vector<SceneMember*> members;
    if (null != nullptr)
        members.push_back(null);
    else
        members.assign(letters.begin(), letters.end());
    AnimTrack* track =
        tracks.newTrack("Letters", members, AnimTrack::kObjectTrack, true, false, true, true, -1);
    ASSERT_NE(track, nullptr);

    for (const std::string& row : {std::string("Abcd"), std::string("xyzzy!"), std::string("Q")}) {
        SCOPED_TRACE(row);
        ASSERT_EQ(applyTextBatch(*scene_, {row}), 1);
        letters.clear();
        collectCharObjects(*block, letters);
        ASSERT_EQ(letters.size(), row.size());
        for (ObjectX* letter : letters)
            EXPECT_EQ(tracks.trackOfObject(letter), track) << letter->name();
    }
}

// Letters a row drops leave the track with their objects: no member, element or group entry of
// the track names a deleted letter, with or without a group null, whatever the row keeps.
TEST_F(TextBatchTest, LettersARowDropsLeaveTheTrack) {
    for (const bool withNull : {false, true}) {
        SCOPED_TRACE(withNull ? "group null" : "letters");
        scene_.reset(buildDefaultScene("Untitled", true));
        TextBlock* block = makeBlock("T", u"<<1>>");
        ASSERT_EQ(applyTextBatch(*scene_, {"Abcdef"}), 1);
        LumiTrackManager tracks;
        tracks.setSceneSource([this] { return scene_.get(); });
        std::vector<ObjectX*> letters;
        collectCharObjects(*block, letters);
        Object* null = scene_->findObject("T");
        std::vector<SceneMember*> members;
        if (withNull && null != nullptr)
            members.push_back(null);
        else
            members.assign(letters.begin(), letters.end());
        AnimTrack* track = tracks.newTrack("Letters", members, AnimTrack::kObjectTrack, true, false,
                                           true, true, -1);
        ASSERT_NE(track, nullptr);
        for (const std::string& row : {std::string("Ab"), std::string("xyz"), std::string("Q")}) {
            SCOPED_TRACE(row);
            ASSERT_EQ(applyTextBatch(*scene_, {row}), 1);
            for (const NameHandle& h : track->associatedObjects())
                EXPECT_NE(h.target(), nullptr) << h.name();
            for (AnimTrackSegment* segment : track->segments()) {
                for (const auto& element : segment->elementCaches()) {
                    if (!element->objectHandle().isEmpty()) {
                        EXPECT_NE(element->object(), nullptr) << element->objectHandle().name();
                    }
                }
                for (const auto& group : segment->groups()) {
                    for (int i = 0; i < group->memberCount(); ++i) {
                        EXPECT_NE(group->memberHandle(i).target(), nullptr)
                            << group->memberHandle(i).name();
                    }
                }
            }
            letters.clear();
            collectCharObjects(*block, letters);
            for (ObjectX* letter : letters)
                EXPECT_EQ(tracks.trackOfObject(letter), track) << letter->name();
        }
    }
}

TEST_F(TextBatchTest, TheStartedProgramFillsTheQueueStep) {
    EXPECT_NE(textBatchApplier(), nullptr);
}

}  // namespace text_batch_test
