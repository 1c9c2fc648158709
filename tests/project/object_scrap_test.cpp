// The object clipboard: one character copies its whole text once, pasting makes an independent
// text with fresh names each time, parents and world placements survive, the offset moves pasted
// texts, curve and object copies exclude each other, and the three shader slots exclude each
// other. A damaged scrap (a character whose text entry is out of range) pastes with one alert.

#include "project/object_scrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/alert_message.h"
#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "materials/shaders/shader_block.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_t.h"
#include "project/project_prefs.h"
#include "scene/default_scene.h"
#include "scene/node_transform.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/support/text_scene.h"
#include "tests/text/text_fixture.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"

namespace object_scrap_test {

std::vector<std::string>& alerts() {
    static std::vector<std::string> shown;
    return shown;
}

class ObjectScrapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        alerts().clear();
        setAlertMessageHandler([](const char* text, vlWindow*) { alerts().push_back(text); });
        scene_.reset(buildDefaultScene("Untitled", true));
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }

    TextBlock* makeText(const char* official, const std::u16string& text) {
        auto* block = new TextBlock(scene_.get(), (std::string(official) + " Block").c_str());
        block->setOfficialName(official);
        // As the 3D Text window leaves a text: its editor block bears the text's name too.
        block->editorTextBlock()->setOfficialName(official);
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
    static std::vector<ObjectX*> charactersOf(const TextBlock& block) {
        std::vector<ObjectX*> out;
        collectCharObjects(block, out);
        return out;
    }
    static std::vector<std::string> names(const std::vector<Object*>& list) {
        std::vector<std::string> out;
        for (Object* o : list)
            out.emplace_back(o->name());
        return out;
    }
    int textBlocksWithOfficialName(const std::string& official) {
        int n = 0;
        for (int i = 0; i < scene_->textBlockCount(); ++i) {
            auto* block = dynamic_cast<TextBlock*>(scene_->textBlock(i));
            if (block != nullptr && block->hasEditorTextBlock() &&
                block->officialName() == official)
                ++n;
        }
        return n;
    }

    text_fixture::InstalledFonts fonts_{text_fixture::dejaVuFaces()};
    std::unique_ptr<SceneX> scene_;
    ObjectScrap scrap_;
};

TEST_F(ObjectScrapTest, StartsWithAnEmptyScrapScene) {
    ASSERT_NE(scrap_.scene(), nullptr);
    EXPECT_STREQ(scrap_.scene()->name(), "Object Scrap");
    EXPECT_FALSE(scrap_.hasMembers());
    std::vector<Object*> pasted{nullptr};
    scrap_.paste(pasted, scene_.get(), false);
    EXPECT_TRUE(pasted.empty());
}

TEST_F(ObjectScrapTest, OneCharacterCopiesTheWholeTextOnceInPairs) {
    TextBlock* block = makeText("Hi", u"Hey");
    const std::vector<ObjectX*> characters = charactersOf(*block);
    ASSERT_EQ(characters.size(), 3u);
    // Two characters of one text and a character listed twice: the text is copied once.
    scrap_.copySelection({characters[2], characters[0], characters[2]});

    SceneX* copy = scrap_.scene();
    ASSERT_TRUE(scrap_.hasMembers());
    ASSERT_EQ(copy->objectCount(), 3);
    EXPECT_EQ(scrap_.textBlockIndex(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(scrap_.parentIndex(), (std::vector<int>{-1, -1, -1}));
    ASSERT_EQ(copy->textBlockCount(), 2);
    auto* first = dynamic_cast<TextBlock*>(copy->textBlock(0));
    auto* second = dynamic_cast<TextBlock*>(copy->textBlock(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->editorTextBlock(), second);
    EXPECT_EQ(second->objectTextBlock(), first);
    EXPECT_FALSE(second->hasEditorTextBlock());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(charIndexOfObject(copy->object(i)), i) << "character order";
    // Copying changed nothing in the source scene.
    EXPECT_EQ(charactersOf(*block).size(), 3u);
}

TEST_F(ObjectScrapTest, PastingTwiceGivesIndependentTextsWithFreshNames) {
    TextBlock* block = makeText("Hi", u"Hey");
    const std::vector<ObjectX*> characters = charactersOf(*block);
    scrap_.copySelection({characters[1]});
    std::vector<std::string> scrapNames;
    for (int i = 0; i < scrap_.scene()->objectCount(); ++i)
        scrapNames.emplace_back(scrap_.scene()->object(i)->name());
    scene_->select(characters[0], true);

    std::vector<std::string> seen{characters[0]->name(), characters[1]->name(),
                                  characters[2]->name()};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<Object*> pasted;
        scrap_.paste(pasted, scene_.get(), false);
        ASSERT_EQ(pasted.size(), 3u);
        auto* face = dynamic_cast<ProfileT*>(dynamic_cast<ObjectX*>(pasted[0])->faceProfile());
        ASSERT_NE(face, nullptr);
        auto* pastedBlock = dynamic_cast<TextBlock*>(face->textBlock());
        ASSERT_NE(pastedBlock, nullptr);
        EXPECT_NE(pastedBlock, block);
        ASSERT_NE(pastedBlock->editorTextBlock(), nullptr);
        EXPECT_EQ(pastedBlock->editorTextBlock()->objectTextBlock(), pastedBlock);
        const std::string official = pastedBlock->officialName(true);
        EXPECT_NE(official, "Hi");
        EXPECT_EQ(std::string(pastedBlock->name()), official + " Block");
        // The editor block, which the 3D Text window edits a copy of, bears the pasted text's
        // name: it once kept the source's, and the window's copy named the source text.
        EXPECT_EQ(pastedBlock->editorTextBlock()->officialName(true), official);
        EXPECT_EQ(charactersOf(*pastedBlock).size(), 3u);
        for (const std::string& name : names(pasted)) {
            EXPECT_EQ(name.rfind(official + " ", 0), 0u) << name;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), name), 0) << name;
            seen.push_back(name);
        }
        // The selection is what it was before the paste.
        ASSERT_EQ(scene_->selectionCount(), 1);
        EXPECT_EQ(scene_->selected(0), characters[0]);
    }
    EXPECT_EQ(charactersOf(*block).size(), 3u);
    EXPECT_EQ(textBlocksWithOfficialName("Hi"), 1);
    EXPECT_EQ(block->editorTextBlock()->officialName(true), "Hi");
    for (int i = 0; i < scrap_.scene()->objectCount(); ++i)
        EXPECT_EQ(scrap_.scene()->object(i)->name(), scrapNames[static_cast<size_t>(i)]);
    EXPECT_TRUE(alerts().empty());
}

// A pasted text's letters keep the names they had where those are free (a cut pasted back, a
// paste into a scene of its own), and are named after the pasted text where the text's name is
// taken (a copy, a second paste). They once counted their own fresh names as taken and came back
// numbered ("Hi H.1"), the two e's swapped. Each letter stays a letter of the pasted text.
TEST_F(ObjectScrapTest, PastedLettersKeepTheirNamesWhereFree) {
    enum class Before { copied, cut, otherScene };
    struct Case {
        const char* name;
        Before before;
        // The block's name and the letters' names of each paste in turn.
        std::vector<std::vector<std::string>> pastes;
    };
    const Case cases[] = {
        {"cut, pasted back and again",
         Before::cut,
         {{"Hi Block", "Hi H", "Hi e", "Hi e.1"}, {"Hi.1 Block", "Hi.1 H", "Hi.1 e", "Hi.1 e.1"}}},
        {"copied, pasted twice beside it",
         Before::copied,
         {{"Hi.1 Block", "Hi.1 H", "Hi.1 e", "Hi.1 e.1"},
          {"Hi.2 Block", "Hi.2 H", "Hi.2 e", "Hi.2 e.1"}}},
        {"pasted into another scene", Before::otherScene, {{"Hi Block", "Hi H", "Hi e", "Hi e.1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_.reset(buildDefaultScene("Untitled", true));
        TextBlock* block = makeText("Hi", u"Hee");
        const std::vector<ObjectX*> characters = charactersOf(*block);
        ASSERT_EQ(names(std::vector<Object*>(characters.begin(), characters.end())),
                  (std::vector<std::string>{"Hi H", "Hi e", "Hi e.1"}));
        scrap_.copySelection({characters[1]});
        std::unique_ptr<SceneX> other;
        SceneX* target = scene_.get();
        if (c.before == Before::cut) {
            // As a cut leaves the scene: the letters and their text gone, their outlines and
            // styles still there.
            for (ObjectX* character : characters)
                deleteSceneMember(character);
            deleteSceneMember(block->editorTextBlock());
            deleteSceneMember(block);
        } else if (c.before == Before::otherScene) {
            other.reset(buildDefaultScene("Other", true));
            target = other.get();
        }
        for (const std::vector<std::string>& expected : c.pastes) {
            std::vector<Object*> pasted;
            scrap_.paste(pasted, target, false);
            ASSERT_EQ(pasted.size(), 3u);
            auto* face = dynamic_cast<ProfileT*>(dynamic_cast<ObjectX*>(pasted[0])->faceProfile());
            ASSERT_NE(face, nullptr);
            auto* pastedBlock = dynamic_cast<TextBlock*>(face->textBlock());
            ASSERT_NE(pastedBlock, nullptr);
            std::vector<std::string> got{pastedBlock->name()};
            for (const std::string& name : names(pasted))
                got.push_back(name);
            EXPECT_EQ(got, expected);
            std::vector<ObjectX*> letters;
            collectCharObjects(*pastedBlock, letters);
            EXPECT_EQ(names(std::vector<Object*>(letters.begin(), letters.end())), names(pasted));
            for (size_t i = 0; i < pasted.size(); ++i) {
                EXPECT_EQ(charIndexOfObject(pasted[i]), static_cast<int>(i)) << got[i + 1];
                EXPECT_EQ(target->findMember(pasted[i]->name()), pasted[i]) << got[i + 1];
            }
        }
    }
    EXPECT_TRUE(alerts().empty());
}

TEST_F(ObjectScrapTest, OffsetMovesPastedTextBlocksByThePreference) {
    TextBlock* block = makeText("Hi", u"Ab");
    block->setOrigin({1.0, 2.0, 3.0});
    scrap_.copySelection({charactersOf(*block)[0]});
    const Vector3 shift = projectPrefs().duplicationOffset;
    struct Case {
        bool offset;
        Vector3 expected;
    };
    const Case cases[] = {
        {false, {1.0, 2.0, 3.0}},
        {true, {1.0 + shift.x, 2.0 + shift.y, 3.0 + shift.z}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        std::vector<Object*> pasted;
        scrap_.paste(pasted, scene_.get(), c.offset);
        ASSERT_FALSE(pasted.empty());
        auto* face = dynamic_cast<ProfileT*>(dynamic_cast<ObjectX*>(pasted[0])->faceProfile());
        auto* pastedBlock = dynamic_cast<TextBlock*>(face->textBlock());
        ASSERT_NE(pastedBlock, nullptr);
        EXPECT_EQ(pastedBlock->origin().x, c.expected.x);
        EXPECT_EQ(pastedBlock->origin().y, c.expected.y);
        EXPECT_EQ(pastedBlock->origin().z, c.expected.z);
    }
}

TEST_F(ObjectScrapTest, ParentsAndWorldPlacementsSurvive) {
    // A group placed and turned, as an animation leaves it, holding a parent that holds a child:
    // a child two levels down once came back placed against the group's place as well.
    auto* group = new ObjectP(scene_.get(), "Group");
    group->localTransform().setTranslate(150.0, -200.0, -80.0);
    group->localTransform().setRotate(0.0, 90.0, 0.0);
    auto* parent = new ObjectP(scene_.get(), "Parent");
    parent->reparent(group->nameHandle());
    parent->localTransform().setTranslate(10.0, 0.0, 0.0);
    auto* child = new ObjectP(scene_.get(), "Child");
    child->reparent(parent->nameHandle());
    child->localTransform().setTranslate(1.0, 2.0, 0.0);
    const Matrix4 childWorld = child->worldMatrix();

    struct Case {
        const char* name;
        std::vector<SceneMember*> selection;
        std::vector<int> parentIndex;
    };
    const Case cases[] = {
        {"child alone", {child}, {-1}},
        {"parent then child", {parent, child}, {-1, 0}},
        {"group, parent and child", {group, parent, child}, {-1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->clearSelection(false);
        for (SceneMember* member : c.selection)
            if (member != child) scene_->addToSelection(member, false, false, true);
        scrap_.copySelection(c.selection);
        EXPECT_EQ(scrap_.parentIndex(), c.parentIndex);
        std::vector<Object*> pasted;
        scrap_.paste(pasted, scene_.get(), false);
        ASSERT_EQ(pasted.size(), c.selection.size());
        Object* pastedChild = pasted.back();
        EXPECT_NE(pastedChild, child);
        const Matrix4 world = pastedChild->worldMatrix();
        for (int k = 12; k < 15; ++k)
            EXPECT_NEAR(world.m[k], childWorld.m[k], 1e-9) << k;
        if (c.selection.size() > 1) {
            // Each copy hangs under the copy of its parent, placed under it as the original is.
            for (size_t i = 1; i < pasted.size(); ++i) {
                EXPECT_EQ(pasted[i]->parent(), pasted[i - 1]) << i;
                const Vector3 copied = pasted[i]->localTransform().translate();
                const Vector3 original =
                    static_cast<Object*>(c.selection[i])->localTransform().translate();
                EXPECT_EQ(copied.x, original.x) << i;
                EXPECT_EQ(copied.y, original.y) << i;
                EXPECT_EQ(copied.z, original.z) << i;
            }
        } else {
            EXPECT_TRUE(pastedChild->isTopLevel());
        }
    }
}

// Duplicating objects pairs each with its copy and leaves the clipboard's contents alone; a
// character stands for its text, whose other letters are copied too.
TEST_F(ObjectScrapTest, DuplicatesPairEachObjectWithItsCopyAndKeepTheClipboard) {
    auto* kept = new ObjectP(scene_.get(), "Kept");
    scrap_.copySelection({kept});
    auto* a = new ObjectP(scene_.get(), "a");
    auto* b = new ObjectP(scene_.get(), "b");
    TextBlock* block = makeText("Hi", u"Hi");
    ObjectX* i = charactersOf(*block)[1];
    std::vector<Object*> copies;
    duplicateObjectsThroughScrap({b, i, a}, copies);
    ASSERT_EQ(copies.size(), 3u);
    for (Object* copy : copies)
        ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copies[0]->name()), "b.1");
    EXPECT_EQ(std::string(copies[2]->name()), "a.1");
    EXPECT_NE(copies[1], i);
    EXPECT_EQ(charIndexOfObject(dynamic_cast<ObjectX*>(copies[1])), 1);
    EXPECT_EQ(textBlocksWithOfficialName("Hi"), 1);
    std::vector<Object*> clip;
    scrap_.objects(clip);
    EXPECT_EQ(names(clip), std::vector<std::string>{"Kept"});
}

TEST_F(ObjectScrapTest, CurveAndObjectCopiesExcludeEachOther) {
    auto* thing = new ObjectP(scene_.get(), "Thing");
    scrap_.copySelection({thing});
    ASSERT_TRUE(scrap_.hasMembers());
    scrap_.setCurves(std::vector<CompositeCurve2>(2));
    EXPECT_FALSE(scrap_.hasMembers());
    EXPECT_EQ(scrap_.scene(), nullptr);
    EXPECT_EQ(scrap_.curveScrap().size(), 2u);
    std::vector<Object*> pasted;
    scrap_.paste(pasted, scene_.get(), false);
    EXPECT_TRUE(pasted.empty());
    scrap_.objects(pasted);
    EXPECT_TRUE(pasted.empty());

    scrap_.copySelection({thing});
    EXPECT_TRUE(scrap_.hasMembers());
    EXPECT_TRUE(scrap_.curveScrap().empty());
}

TEST_F(ObjectScrapTest, ShaderSlotsHoldOneKindAtATime) {
    ShaderBlock a;
    ShaderBlock b;
    scrap_.copyShaderBlocks({&a, &b});
    EXPECT_EQ(scrap_.shaderBlockCount(), 2);
    std::vector<std::unique_ptr<ShaderBlock>> copies;
    scrap_.shaderBlocks(copies);
    EXPECT_EQ(copies.size(), 2u);

    scrap_.copyShaderBlock(&a);
    EXPECT_EQ(scrap_.shaderBlockCount(), 0);
    ASSERT_NE(scrap_.shaderBlock(), nullptr);
    EXPECT_NE(scrap_.shaderBlock(), &a);
    EXPECT_EQ(scrap_.shader(), nullptr);

    scrap_.copyShader(nullptr);
    EXPECT_EQ(scrap_.shaderBlock(), nullptr);
    scrap_.copyShaderBlocks({&a});
    scrap_.copyShaderBlock(nullptr);
    EXPECT_EQ(scrap_.shaderBlockCount(), 0);
    EXPECT_EQ(scrap_.shaderBlock(), nullptr);

    // The shader material survives object and curve copies.
    scrap_.copyShaderBlock(&b);
    scrap_.setCurves({});
    scrap_.copySelection({});
    EXPECT_NE(scrap_.shaderBlock(), nullptr);
}

TEST_F(ObjectScrapTest, ACharacterWithoutAPastedTextPastesWithOneAlert) {
    TextBlock* block = makeText("Hi", u"Ab");
    scrap_.copySelection({charactersOf(*block)[0]});
    // Damage the scrap: its text blocks are gone, the characters still name an entry.
    SceneX* copy = scrap_.scene();
    while (copy->textBlockCount() > 0)
        deleteSceneMember(copy->textBlock(copy->textBlockCount() - 1));
    std::vector<Object*> pasted;
    scrap_.paste(pasted, scene_.get(), false);
    EXPECT_EQ(pasted.size(), 2u);
    ASSERT_EQ(alerts().size(), 2u);
    EXPECT_EQ(alerts()[0], "\rText Block paste linkup error.");
}

}  // namespace object_scrap_test
