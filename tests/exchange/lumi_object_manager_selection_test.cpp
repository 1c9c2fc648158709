// Selection edits of the object manager: the top selected objects moved to the centre (a child
// of a selected group moves once, with it; keepDepth keeps z), showing and hiding the selection,
// deleting characters with their texts renumbered, rebuilt or deleted, the orphan purge, a
// material dropped on one part, bevel and material resets, transform components and the library
// bevel profiles by their combined index.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "core/vector3.h"
#include "exchange/character_objects.h"
#include "exchange/lumi_object_manager.h"
#include "exchange/text_block_fonts.h"
#include "materials/material_x.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/primitive_settings.h"
#include "objects/profile_i.h"
#include "objects/profile_t.h"
#include "project/user_bevel_libraries.h"
#include "scene/default_scene.h"
#include "scene/node_transform.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "scene/undo_history.h"
#include "tests/exchange/character_text.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/started_program.h"
#include "tests/support/text_scene.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace lumi_object_manager_selection_test {

Vector3 worldPosition(DAGNode* node) {
    return node->worldMatrix().translation();
}

class SelectionEditsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        scene_ = std::make_unique<SceneX>("edits");
        manager_.setSceneSource([this] { return scene_.get(); });
    }
    // A cube of edge 2 around its pivot.
    ObjectP* cube(const char* name, const Vector3& at, DAGNode* parent = nullptr) {
        ObjectP* object = ObjectP::createCube(scene_.get(), name, 2.0, 2.0, 2.0);
        if (parent != nullptr) object->reparent(parent->nameHandle());
        object->localTransform().setTranslate(at.x, at.y, at.z);
        return object;
    }

    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

TEST_F(SelectionEditsTest, TopSelectedObjectsMoveToTheCentreOnce) {
    struct Case {
        bool keepDepth;
        double groupX, groupZ, otherX, otherZ;
    };
    // Group at (10, 0, 4) with a child 10 further along x, another cube at (30, 0, 4): bounds
    // 9..31 in x, 3..5 in z, centre (20, 0, 4).
    const Case cases[] = {{false, -10, 0, 10, 0}, {true, -10, 4, 10, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepDepth);
        scene_ = std::make_unique<SceneX>("edits");
        ObjectP* group = cube("Group", {10, 0, 4});
        ObjectP* child = cube("Child", {10, 0, 0}, group);
        ObjectP* other = cube("Other", {30, 0, 4});
        for (ObjectP* object : {group, child, other})
            scene_->addToSelection(object, true, true, false);
        manager_.moveSelectionToCenter(c.keepDepth);
        EXPECT_NEAR(worldPosition(group).x, c.groupX, 1e-9);
        EXPECT_NEAR(worldPosition(group).z, c.groupZ, 1e-9);
        EXPECT_NEAR(worldPosition(other).x, c.otherX, 1e-9);
        EXPECT_NEAR(worldPosition(other).z, c.otherZ, 1e-9);
        // The child moved with its group and not again on its own.
        EXPECT_NEAR(child->localTransform().translate().x, 10.0, 1e-9);
        EXPECT_NEAR(worldPosition(child).x, c.groupX + 10.0, 1e-9);
    }
}

TEST_F(SelectionEditsTest, NothingSelectedMovesNothing) {
    ObjectP* lone = cube("Lone", {5, 5, 5});
    manager_.moveSelectionToCenter(false);
    EXPECT_NEAR(worldPosition(lone).x, 5.0, 1e-9);
}

TEST_F(SelectionEditsTest, VisibilityOfTheSelectionNeedsACurrentObject) {
    ObjectP* shown = cube("Shown", {0, 0, 0});
    ObjectP* other = cube("Other", {5, 0, 0});
    scene_->addToSelection(shown, true, true, false);
    // Nothing was read into the cache yet: no current object, nothing changes.
    manager_.setSelectionVisible(false);
    EXPECT_TRUE(shown->isVisible(false));
    manager_.selectionChanged(true);
    manager_.setSelectionVisible(false);
    EXPECT_FALSE(shown->isVisible(false));
    EXPECT_TRUE(other->isVisible(false));
    manager_.setSelectionVisible(true);
    EXPECT_TRUE(shown->isVisible(false));
}

// A default scene whose texts are laid out and built as the program does.
class SceneEditsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
        scene_.reset(buildDefaultScene("Untitled", true));
        manager_.setSceneSource([this] { return scene_.get(); });
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }

    TextBlock* makeText(const std::u16string& text, bool whitespace) {
        CharacterBuildOptions options;
        options.createWhitespaces = whitespace;
        return text_scene::makeCharacterText(
            *scene_, text, options, "T Block", "T",
            [&](TextBlock& b) { b.setCreateWhitespaces(whitespace); });
    }
    static std::vector<ObjectX*> objectsOf(const TextBlock& block) {
        std::vector<ObjectX*> out;
        collectCharObjects(block, out);
        return out;
    }
    static ProfileT* faceOf(ObjectX* object) {
        return dynamic_cast<ProfileT*>(object->faceProfile());
    }
    static std::string textOf(const TextBlock& block) {
        char buffer[64] = {};
        block.plainText(buffer, sizeof buffer);
        return buffer;
    }
    TextBlock* textT() {
        return dynamic_cast<TextBlock*>(scene_->findTextBlockByOfficialName("T"));
    }
    void select(const std::vector<ObjectX*>& objects) {
        scene_->clearSelection(true);
        for (ObjectX* object : objects)
            scene_->addToSelection(object, true, true, false);
    }
    int undoPosition() { return scene_->undoHistory()->position(); }

    std::unique_ptr<SceneX> scene_;
    LumiObjectManager manager_;
};

// Deleting characters: the text loses them, the later characters close the gap, and a text left
// empty goes.
TEST_F(SceneEditsTest, DeletedCharactersLeaveTheirTextRenumbered) {
    const struct {
        const char* what;
        std::vector<int> deleted;
        const char* left;  // none: the text was deleted
    } cases[] = {
        {"the middle one", {2}, "Helo"},
        {"the first and the last", {0, 4}, "ell"},
        {"all of them", {0, 1, 2, 3, 4}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene_.reset(buildDefaultScene("Untitled", true));
        const std::vector<ObjectX*> objects = objectsOf(*makeText(u"Hello", false));
        ASSERT_EQ(objects.size(), 5u);
        std::vector<ObjectX*> chosen;
        for (int i : c.deleted)
            chosen.push_back(objects[static_cast<size_t>(i)]);
        select(chosen);
        manager_.deleteSelectionFromScene(scene_.get());
        TextBlock* block = textT();
        if (c.left == nullptr) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(textOf(*block), c.left);
        const std::vector<ObjectX*> remaining = objectsOf(*block);
        ASSERT_EQ(remaining.size(), std::string(c.left).size());
        for (size_t i = 0; i < remaining.size(); ++i)
            EXPECT_EQ(faceOf(remaining[i])->charIndex(), static_cast<int>(i));
    }
    for (const std::string& alert : ff_test::alerts())
        EXPECT_EQ(alert.find("INTERNAL TEXT ERROR"), std::string::npos) << alert;
}

// Through the delete command with tracks: the deleted character leaves its track and its text,
// the others stay in the track renumbered, and the track stays.
TEST_F(SceneEditsTest, DeletingACharacterWithTracksKeepsTheOthersInTheirTrack) {
    LumiMultiTrackControl rows;
    LumiTrackManager tracks;
    tracks.setSceneSource([this] { return scene_.get(); });
    tracks.setTimelineControl(&rows);
    tracks.rebuildTimeline();
    CharacterBuildOptions options;
    options.tracks = &tracks;
    TextBlock* block = text_scene::makeCharacterText(*scene_, u"abc", options);
    const std::vector<ObjectX*> objects = objectsOf(*block);
    ASSERT_EQ(objects.size(), 3u);
    AnimTrack* home = tracks.trackOfObject(objects[0]);
    ASSERT_NE(home, nullptr);
    const std::string gone = objects[0]->name();
    manager_.setTrackManager(&tracks);
    select({objects[0]});
    manager_.selectionChanged(false);
    manager_.deleteSelectedObjects(true, true, true);
    manager_.setTrackManager(nullptr);

    EXPECT_EQ(scene_->findObject(gone.c_str()), nullptr);
    ASSERT_NE(textT(), nullptr);
    EXPECT_EQ(textOf(*textT()), "bc");
    const std::vector<ObjectX*> left = objectsOf(*textT());
    ASSERT_EQ(left.size(), 2u);
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(faceOf(left[i])->charIndex(), static_cast<int>(i));
        EXPECT_EQ(tracks.trackOfObject(left[i]), home);
    }
    tracks.setTimelineControl(nullptr);
}

// Deleting both letters around a blank: without objects for blanks the blank text goes, with
// them it stays.
TEST_F(SceneEditsTest, ATextLeftBlankGoesUnlessItMakesObjectsOfBlanks) {
    for (bool whitespace : {false, true}) {
        SCOPED_TRACE(whitespace);
        scene_.reset(buildDefaultScene("Untitled", true));
        TextBlock* block = makeText(u"a b", whitespace);
        std::vector<ObjectX*> letters;
        for (ObjectX* object : objectsOf(*block)) {
            if (!block->isBlankChar(faceOf(object)->charIndex())) letters.push_back(object);
        }
        ASSERT_EQ(letters.size(), 2u);
        select(letters);
        manager_.deleteSelectionFromScene(scene_.get());
        EXPECT_EQ(textT() != nullptr, whitespace);
    }
}

// A character object already detached from its text (index -1) takes no character with it and
// leaves the others' numbers alone.
TEST_F(SceneEditsTest, ADetachedCharacterLeavesTheTextAlone) {
    const std::vector<ObjectX*> objects = objectsOf(*makeText(u"abc", false));
    ASSERT_EQ(objects.size(), 3u);
    faceOf(objects[0])->setCharIndex(-1);
    select({objects[0]});
    manager_.deleteSelectionFromScene(scene_.get());
    ASSERT_NE(textT(), nullptr);
    EXPECT_EQ(textOf(*textT()), "abc");
    EXPECT_EQ(faceOf(objects[1])->charIndex(), 1);
    EXPECT_EQ(faceOf(objects[2])->charIndex(), 2);
}

// The purge: an object no track animates goes, a tracked one and the parts inside a flag stay,
// and a linked text without character objects goes. Without a track manager objects stay.
TEST_F(SceneEditsTest, OrphansAreObjectsNoTrackAnimates) {
    for (bool withTracks : {true, false}) {
        SCOPED_TRACE(withTracks);
        scene_.reset(buildDefaultScene("Untitled", true));
        LumiMultiTrackControl rows;
        LumiTrackManager tracks;
        tracks.setSceneSource([this] { return scene_.get(); });
        tracks.setTimelineControl(&rows);
        tracks.rebuildTimeline();
        Object* flag = nullptr;
        ASSERT_EQ(manager_.createFlagObject(nullptr, false, false, 1.0, nullptr, &flag), 0);
        auto* pole = new ObjectP(scene_.get(), "Pole");
        pole->reparent(flag->nameHandle());
        auto* kept = new ObjectP(scene_.get(), "Kept");
        new ObjectP(scene_.get(), "Loose");
        tracks.addObjectsToTrack(-1, {kept, flag}, nullptr, true, false);
        ASSERT_NE(tracks.trackOfObject(kept), nullptr);
        ASSERT_EQ(tracks.trackOfObject(scene_->findObject("Loose")), nullptr);
        auto* empty = new TextBlock(scene_.get(), "Empty Block");
        TextAttr attr;
        empty->insertChar(0, 'x', attr, false);
        ASSERT_TRUE(empty->hasEditorTextBlock());

        manager_.setTrackManager(withTracks ? &tracks : nullptr);
        manager_.removeOrphanObjects();
        manager_.setTrackManager(nullptr);
        tracks.setTimelineControl(nullptr);
        EXPECT_NE(scene_->findObject("Kept"), nullptr);
        EXPECT_NE(scene_->findObject(flag->name()), nullptr);
        EXPECT_NE(scene_->findObject("Pole"), nullptr);
        EXPECT_EQ(scene_->findObject("Loose") == nullptr, withTracks);
        EXPECT_EQ(scene_->findTextBlock("Empty Block"), nullptr);
    }
}

// A material dropped on a part goes to the part's material unit, one undo level first.
TEST_F(SceneEditsTest, ADroppedMaterialGoesToThePartsMaterialUnit) {
    auto* gold = new MaterialX(scene_.get(), "Gold");
    Object* flag = nullptr;
    ASSERT_EQ(manager_.createFlagObject(nullptr, false, false, 1.0, nullptr, &flag), 0);
    // A pole as the flag names its own: a part of the flag, not a unit of its own.
    auto* pole = new ObjectP(scene_.get(), (std::string(flag->name()) + "|Pole1").c_str());
    pole->reparent(flag->nameHandle());
    pole->setFlag(ObjectFlags::selectionOwner | ObjectFlags::materialOwner, false);
    Object* sphere = nullptr;
    ASSERT_EQ(manager_.createPrimitiveObject(nullptr, false, kPrimitiveSphere, false, false,
                                             nullptr, nullptr, &sphere),
              0);
    ObjectX* extruded = nullptr;
    ASSERT_EQ(manager_.createExtrudedObject(false, nullptr, false, nullptr, true, false, false,
                                            false, 0, 0, &extruded),
              0);
    ObjectXStyle::cloneNamed(scene_.get(), "own style", *extruded->style());
    extruded->setStyle("own style");

    const struct {
        const char* what;
        Object* dropped;
        int part;
        Object* unit;  // none: refused
        int unitPart;
    } cases[] = {
        {"a part past the last", sphere, 6, nullptr, 0},
        {"a negative part", sphere, -1, nullptr, 0},
        {"a primitive", sphere, 3, sphere, 3},
        {"a flag's pole", pole, 0, flag, 2},
        {"an extruded object", extruded, 1, extruded, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = undoPosition();
        EXPECT_EQ(manager_.applyMaterialToPart(c.dropped, c.part, gold->nameHandle()),
                  c.unit != nullptr);
        EXPECT_EQ(undoPosition(), before + (c.unit != nullptr ? 1 : 0));
        if (c.unit == nullptr) continue;
        const PartMaterialStack* stack = c.unit->materialStack(c.unitPart, true);
        ASSERT_NE(stack, nullptr);
        EXPECT_STREQ(stack->materialName(0), "Gold");
    }
    // The pole itself kept its own materials; the extruded object's went into its style.
    EXPECT_STRNE(pole->materialStack(0, true)->materialName(0), "Gold");
    EXPECT_STREQ(extruded->style()->materialStackForPart(1, true)->materialName(0), "Gold");

    // Resetting the selection's materials brings every part back to the default material.
    scene_->clearSelection(true);
    scene_->addToSelection(sphere, true, true, false);
    scene_->addToSelection(extruded, true, true, false);
    manager_.resetSelectionCache();
    const int before = undoPosition();
    manager_.resetSelectedMaterials();
    EXPECT_EQ(undoPosition(), before);  // no current object read yet
    manager_.selectionChanged(true);
    manager_.resetSelectedMaterials();
    EXPECT_EQ(undoPosition(), before + 1);
    EXPECT_STREQ(sphere->materialStack(3, true)->materialName(0), "defaultMtl");
    EXPECT_STREQ(extruded->style()->materialStackForPart(1, true)->materialName(0), "defaultMtl");
}

// Bevel split entries back to one interval: the hole's own entries only while it does not follow
// the perimeter's; nothing without a current style.
TEST_F(SceneEditsTest, BevelResetsBringEverySplitEntryBackToOneInterval) {
    DynArray<MaterialInterval> split;
    split.append({0.0, 0.5, 1});
    split.append({0.5, 1.0, 2});
    for (bool holeFollows : {false, true}) {
        SCOPED_TRACE(holeFollows);
        scene_.reset(buildDefaultScene("Untitled", true));
        ObjectX* extruded = nullptr;
        ASSERT_EQ(manager_.createExtrudedObject(false, nullptr, false, nullptr, true, false, false,
                                                false, 0, 0, &extruded),
                  0);
        ObjectXStyle* style = extruded->style();
        style->setTrackProperties(false);
        for (int shape : {0, 1}) {
            style->setPerimSplits(shape, 0, split);
            style->setHoleSplits(shape, 0, split);
        }
        style->setTrackProperties(holeFollows);
        if (!holeFollows) style->setHoleSplits(1, 0, split);

        manager_.resetSelectionCache();
        manager_.resetSelectedBevelProperties();
        EXPECT_EQ(style->perimProperties().entryForShape(0)->intervals.count(), 2);
        manager_.selectionChanged(true);
        ASSERT_EQ(manager_.currentStyle(), style);
        const int before = undoPosition();
        manager_.resetSelectedBevelProperties();
        EXPECT_EQ(undoPosition(), before + 1);
        for (int shape : {0, 1}) {
            const ProfileProperty::Entry* perim = style->perimProperties().entryForShape(shape);
            ASSERT_EQ(perim->intervals.count(), 1);
            EXPECT_EQ(perim->intervals[0].end, 1.0);
            // A hole that follows the perimeter keeps its own, unused entries as they were.
            const ProfileProperty::Entry* hole = style->holeProperties().entryForShape(shape);
            EXPECT_EQ(hole->intervals.count(), holeFollows ? 2 : 1);
        }
        const int styles = undoPosition();
        manager_.checkpointSelectedStyles(false);
        EXPECT_EQ(undoPosition(), styles + 1);
    }
}

TEST_F(SceneEditsTest, OnlyTheFlaggedTransformComponentsAreCopied) {
    NodeTransform source;
    source.setTranslate(7, 8, 9);
    source.setRotate(40, 50, 60);
    source.setScale(2, 3, 4);
    const struct {
        const char* what;
        bool translate[3], rotate[3], scale[3];
        Vector3 at, turned, scaled;
    } cases[] = {
        {"nothing", {}, {}, {}, {1, 2, 3}, {10, 20, 30}, {1, 1, 1}},
        {"x and z", {true, false, true}, {}, {}, {7, 2, 9}, {10, 20, 30}, {1, 1, 1}},
        {"rotation y", {}, {false, true, false}, {}, {1, 2, 3}, {10, 50, 30}, {1, 1, 1}},
        {"all",
         {true, true, true},
         {true, true, true},
         {true, true, true},
         {7, 8, 9},
         {40, 50, 60},
         {2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Under a moved parent, so the translation is seen to be a world position.
        auto* parent = new ObjectP(scene_.get(), "Parent");
        parent->localTransform().setTranslate(100, 0, 0);
        auto* node = new ObjectP(scene_.get(), "Node");
        node->reparent(parent->nameHandle());
        node->localTransform().setTranslate(-99, 2, 3);
        node->localTransform().setRotate(10, 20, 30);
        manager_.copyTransformComponents(node, source, c.translate, c.rotate, c.scale);
        const Vector3 at = worldOrigin(node);
        EXPECT_NEAR(at.x, c.at.x, 1e-9);
        EXPECT_NEAR(at.y, c.at.y, 1e-9);
        EXPECT_NEAR(at.z, c.at.z, 1e-9);
        EXPECT_EQ(node->localTransform().rotate().y, c.turned.y);
        EXPECT_EQ(node->localTransform().rotate().x, c.turned.x);
        EXPECT_EQ(node->localTransform().scale().z, c.scaled.z);
        deleteSceneMember(node);
        deleteSceneMember(parent);
    }
}

// Custom edges first (named "file:layer"), then the user-drawn bevels (named by their layer),
// then the built-in library; a profile asked for twice is the same scene profile.
TEST_F(SceneEditsTest, LibraryProfilesByTheirCombinedIndex) {
    UserBevelLibraries libraries;
    SceneX& edges = *libraries.userEdgeStyles();
    SceneX& drawn = *libraries.userDrawnBevels();
    const char* layers[] = {"Layer 1", "Layer 2"};
    for (const char* layer : layers) {
        auto* edge = new ProfileI(&edges, layer);
        edge->setFilename("C:\\Custom Edges\\edges.ai");
        edge->setLayer(layer);
    }
    auto* mine = new ProfileI(&drawn, "mine");
    mine->setLayer("My Bevel");
    manager_.setBevelLibraries(&libraries);
    const struct {
        int index;
        const char* name;  // none: no profile
        bool userDrawn;
    } cases[] = {
        {-1, nullptr, false},
        {0, "edges.ai:Layer 1", false},
        {1, "edges.ai:Layer 2", false},
        {2, "My Bevel", true},
        {3, libraryProfileName(0), false},
        {3 + libraryProfileCount(), nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        SceneMember* profile = manager_.libraryProfileInScene(scene_.get(), c.index);
        EXPECT_EQ(manager_.userBevelProfile(c.index), c.userDrawn ? mine : nullptr);
        if (c.name == nullptr) {
            EXPECT_EQ(profile, nullptr);
            continue;
        }
        ASSERT_NE(profile, nullptr);
        EXPECT_STREQ(profile->name(), c.name);
        EXPECT_EQ(profile->scene(), scene_.get());
        EXPECT_EQ(manager_.libraryProfileInScene(scene_.get(), c.index), profile);
    }
    EXPECT_EQ(LumiObjectManager::libraryProfileLayerName(*mine), "My Bevel");
    // A file name too long for a member name still finds its copy the second time.
    dynamic_cast<ProfileI*>(edges.profile(0))->setFilename((std::string(300, 'e') + ".ai").c_str());
    SceneMember* longer = manager_.libraryProfileInScene(scene_.get(), 0);
    ASSERT_NE(longer, nullptr);
    EXPECT_EQ(manager_.libraryProfileInScene(scene_.get(), 0), longer);
    // Without the libraries index 0 is the first built-in profile.
    UserBevelLibraries none;
    manager_.setBevelLibraries(&none);
    EXPECT_EQ(manager_.userBevelProfile(2), nullptr);
    SceneMember* first = manager_.libraryProfileInScene(scene_.get(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name(), libraryProfileName(0));
}

}  // namespace lumi_object_manager_selection_test
