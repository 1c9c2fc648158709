// Text blocks built with DejaVu Sans grouped by block, paragraph, line and word; group nulls and
// their pivots; the second segment of a track reusing the first one's nulls; element groups made,
// inherited and dropped; and the pivot of a group of members.

#include "anim/text_element_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_group.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "exchange/character_objects.h"
#include "exchange/text_block_fonts.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "scene/default_scene.h"
#include "scene/default_scene_services.h"
#include "scene/group.h"
#include "scene/member_class_registry.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/support/text_scene.h"
#include "tests/text/text_fixture.h"
#include "text/character_objects.h"
#include "text/text_attr.h"
#include "text/text_block.h"
#include "text/text_classes.h"
#include "text/text_layout.h"

namespace text_element_groups_test {

// A segment whose evaluation stands every element's node at the element's start, as a pose at
// its start frame does.
class StartSegment : public AnimTrackSegment {
  public:
    explicit StartSegment(SceneX* scene) : AnimTrackSegment(scene, nullptr, 0) {}
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "StartSegment"; }
    int isTransition() const override { return transition ? 1 : 0; }
    void setWarp(const WarpInstance&) override {}
    void addObjectElements(const std::vector<Object*>&) override {}
    void addCameraElements(const std::vector<Camera*>&) override {}
    void addLightElements(const std::vector<Light*>&) override {}
    WarpInstance* warp() override { return nullptr; }
    int recompute(std::span<AnimTrackSegment* const>, int, int) override { return 0; }
    int assignFrom(int, const AnimTrackSegment&) override { return 0; }
    int copyContentsFrom(const AnimTrackSegment&) override { return 0; }
    void evaluate(double, bool, bool) override {
        ++evaluations;
        for (const auto& cache : elementCaches()) {
            if (cache->object() != nullptr) cache->nodeTransform() = cache->startTransform();
        }
    }
    int evaluations = 0;
    bool transition = false;
};

class TextElementGroupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        text_scene::registerClassesOnce();
        setAlertMessageHandler([](const char*, vlWindow*) {});
        scene_.reset(buildDefaultScene("Untitled", true));
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }

    // The block "T" with its null and one object per character (blanks too when asked).
    TextBlock* makeText(const std::u16string& text, bool whitespace) {
        textNull_ = ObjectP::createNullObject(scene_.get(), "T", 1);
        auto* block = new TextBlock(scene_.get(), "T Block");
        block->setOfficialName("T");
        TextAttr attr;
        attr.Name = "DejaVu Sans";
        for (char16_t c : text)
            block->insertChar(block->charCount(), static_cast<uint16_t>(c), attr, false);
        text_scene::layoutAfresh(*block, block->maxWidth());
        loadTextBlockFonts(*block);
        CharacterBuildOptions options;
        options.createWhitespaces = whitespace;
        auto* style = dynamic_cast<ObjectXStyle*>(scene_->findObjectStyle("defaultObjXStyle"));
        EXPECT_EQ(buildCharacterObjects(*block, *block, style, options), 0);
        return block;
    }
    std::vector<ObjectX*> characters(const TextBlock& block) {
        std::vector<ObjectX*> out;
        collectCharObjects(block, out);
        return out;
    }
    // The segment's elements: the text's null, then its characters.
    void fill(AnimTrackSegment& segment, const TextBlock& block) {
        std::vector<Object*> objects{textNull_};
        for (ObjectX* c : characters(block))
            objects.push_back(c);
        segment.buildObjectElements(objects);
    }
    // The groups read off the element list: a group null opens a group, a character joins the
    // open one (returns shown as '|').
    static std::vector<std::string> groupsOf(const AnimTrackSegment& segment,
                                             const TextBlock& block) {
        std::vector<std::string> out;
        for (const auto& cache : segment.elementCaches()) {
            Object* object = cache->object();
            if (object == nullptr) continue;
            if (isNullObject(object) && !isTextBlockNull(object)) {
                out.emplace_back();
                continue;
            }
            const int index = charIndexOfObject(object);
            if (index < 0) continue;
            if (out.empty()) out.emplace_back();
            const uint32_t code = block.charAt(index)->Char;
            out.back() += code == 13 ? '|' : static_cast<char>(code);
        }
        return out;
    }
    std::vector<Object*> groupNulls(const AnimTrackSegment& segment) {
        std::vector<Object*> out;
        for (const auto& cache : segment.elementCaches()) {
            Object* object = cache->object();
            if (object != nullptr && isNullObject(object) && !isTextBlockNull(object))
                out.push_back(object);
        }
        return out;
    }

    text_fixture::InstalledFonts fonts_{text_fixture::dejaVuFaces()};
    std::unique_ptr<SceneX> scene_;
    Object* textNull_ = nullptr;
};

struct GroupingCase {
    const char* label;
    std::u16string text;
    bool whitespace;
    int level;
    int extraLineStart;  // a wrapped line starting at this character, or -1
    std::vector<std::string> groups;
};

TEST_F(TextElementGroupsTest, GroupsFollowTheAnimateByLevel) {
    const GroupingCase cases[] = {
        {"word, space with object", u"ab cd", true, 4, -1, {"ab ", "cd"}},
        {"word, space without object", u"ab cd", false, 4, -1, {"ab", "cd"}},
        {"paragraph, returns with objects", u"ab\r\rc", true, 2, -1, {"ab||", "c"}},
        {"paragraph, returns without objects", u"ab\r\rc", false, 2, -1, {"ab", "c"}},
        {"line, hard break", u"ab\rcd", false, 3, -1, {"ab", "cd"}},
        {"line, wrapped", u"abcdef", false, 3, 3, {"abc", "def"}},
        {"block", u"ab cd\re", false, 1, -1, {"abcde"}},
        {"character", u"ab cd", false, 5, -1, {"abcd"}},
    };
    for (const GroupingCase& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        TextBlock* block = makeText(c.text, c.whitespace);
        if (c.extraLineStart >= 0) block->appendLine(c.extraLineStart);
        block->setAnimateBy(c.level);
        StartSegment segment(scene_.get());
        fill(segment, *block);
        std::vector<std::unique_ptr<AnimElementCache>> created;
        std::vector<Object*> replaced;
        groupTextElements(segment, textNull_, created, replaced, true);
        EXPECT_EQ(groupsOf(segment, *block), c.groups);
        EXPECT_EQ(segment.evaluations, 1);
        const std::vector<Object*> nulls = groupNulls(segment);
        EXPECT_EQ(created.size(), nulls.size());
        EXPECT_EQ(segment.isDirty(), c.level != 5);
        // Every character hangs under its group's null and records it.
        for (const auto& cache : segment.elementCaches()) {
            Object* object = cache->object();
            if (object == nullptr || object == textNull_) continue;
            if (std::find(nulls.begin(), nulls.end(), object) != nulls.end()) {
                EXPECT_EQ(object->parent(), textNull_);
                EXPECT_EQ(cache->parentMember(), textNull_);
                continue;
            }
            EXPECT_EQ(cache->parentMember(), object->parent());
            EXPECT_EQ(object->parent() == textNull_, nulls.empty());
        }
    }
}

TEST_F(TextElementGroupsTest, GroupNullsAreNamedCentredAndListedBeforeTheirCharacters) {
    TextBlock* block = makeText(u"ab cd", true);
    block->setAnimateBy(4);
    const double xs[] = {0.0, 10.0, 1000.0, 20.0, 30.0};
    size_t at = 0;
    for (ObjectX* c : characters(*block))
        c->localTransform().setTranslate(xs[at++], 0, 0);
    StartSegment segment(scene_.get());
    fill(segment, *block);
    std::vector<std::unique_ptr<AnimElementCache>> created;
    std::vector<Object*> replaced;
    groupTextElements(segment, textNull_, created, replaced, true);
    const std::vector<Object*> nulls = groupNulls(segment);
    ASSERT_EQ(nulls.size(), 2u);
    EXPECT_NE(std::string(nulls[0]->name()), std::string(nulls[1]->name()));
    EXPECT_EQ(std::string(nulls[0]->name()).rfind("Word Group", 0), 0u);
    EXPECT_EQ(std::string(nulls[1]->name()).rfind("Word Group", 0), 0u);

    // The first null sits at the centre of the snap boxes of "a" and "b": the space, moved far
    // away, is left out.
    const std::vector<ObjectX*> chars = characters(*block);
    Box3 ab;
    for (int k = 0; k < 2; ++k) {
        Box3 own;
        chars[static_cast<size_t>(k)]->snapBounds(own, kQualityPreview);
        ab.unite(own);
    }
    const Vector3 origin = nulls[0]->localTransform().origin();
    EXPECT_NEAR(origin.x, (ab.xMin + ab.xMax) * 0.5, 1e-6);
    const AnimElementCache* element =
        AnimTrackSegment::findElementCache(segment.elementCaches(), nulls[0], nullptr);
    ASSERT_NE(element, nullptr);
    // The start holds the origin as a save writes it, six significant digits.
    EXPECT_EQ(element->startTransform().origin().x, CommandIO::asWrittenShort(origin.x));
    EXPECT_TRUE(element->isInherited());
    EXPECT_TRUE(element->isAnimatedFlag());
    // In the scene's object list each null comes right before its first character.
    EXPECT_EQ(scene_->indexOfObject(nulls[0]) + 1, scene_->indexOfObject(chars[0]));
    EXPECT_EQ(scene_->indexOfObject(nulls[1]) + 1, scene_->indexOfObject(chars[3]));
}

TEST_F(TextElementGroupsTest, RegroupingReplacesOrDissolvesTheNulls) {
    TextBlock* block = makeText(u"ab cd", false);
    block->setAnimateBy(4);
    StartSegment segment(scene_.get());
    fill(segment, *block);
    AnimTrackSegment* list[] = {&segment};
    regroupTextElements(textNull_, list, 0.0, true);
    const std::vector<Object*> first = groupNulls(segment);
    ASSERT_EQ(first.size(), 2u);
    const int objects = scene_->objectCount();

    // Again by line: the word nulls go, one line null comes.
    block->setAnimateBy(3);
    regroupTextElements(textNull_, list, 0.0, true);
    EXPECT_EQ(groupsOf(segment, *block), (std::vector<std::string>{"abcd"}));
    EXPECT_EQ(scene_->objectCount(), objects - 1);
    EXPECT_EQ(scene_->findObject("Word Group"), nullptr);
    EXPECT_EQ(segment.elementCaches()[0]->animateBy(), 3);

    // By character: no group nulls at all, the characters back under the text's null.
    block->setAnimateBy(5);
    regroupTextElements(textNull_, list, 0.0, true);
    EXPECT_TRUE(groupNulls(segment).empty());
    EXPECT_EQ(scene_->objectCount(), objects - 2);
    EXPECT_EQ(segment.elementCount(), 5);
    for (ObjectX* c : characters(*block))
        EXPECT_EQ(c->parent(), textNull_);

    // Without the regroup flag only the level is passed on.
    block->setAnimateBy(2);
    regroupTextElements(textNull_, list, 0.0, false);
    EXPECT_EQ(segment.elementCaches()[0]->animateBy(), 2);
    EXPECT_TRUE(groupNulls(segment).empty());
}

TEST_F(TextElementGroupsTest, TheNullsElementCarriesTheBlocksLevel) {
    TextBlock* block = makeText(u"ab", false);
    EXPECT_EQ(block->animateBy(), 5);  // a new block animates by character
    block->setAnimateBy(3);
    StartSegment segment(scene_.get());
    fill(segment, *block);
    EXPECT_EQ(segment.elementCaches()[0]->animateBy(), 3);
    EXPECT_EQ(segment.elementCaches()[1]->animateBy(), 0);
    StartSegment joined(scene_.get());
    EXPECT_EQ(joined.addElementCacheFor(textNull_, nullptr, true, false), 0);
    EXPECT_EQ(joined.elementCaches()[0]->animateBy(), 3);
    // Pushing the element's settings gives the block its level back.
    segment.elementCaches()[0]->setAnimateBy(4);
    segment.elementCaches()[0]->pushToObjectAndPlacement(-1);
    EXPECT_EQ(block->animateBy(), 4);
}

TEST_F(TextElementGroupsTest, LaterSegmentsReuseTheFirstSegmentsNulls) {
    TextBlock* block = makeText(u"ab cd", false);
    block->setAnimateBy(4);
    StartSegment first(scene_.get());
    StartSegment second(scene_.get());
    second.setStartFrame(10);
    fill(first, *block);
    fill(second, *block);
    // In the second segment the characters start 10 units further right.
    for (const auto& cache : second.elementCaches()) {
        if (cache->object() == textNull_) continue;
        const Vector3 t = cache->startTransform().translate();
        cache->startTransform().setTranslate(t.x + 10.0, t.y, t.z);
    }
    AnimTrackSegment* list[] = {&first, &second};
    regroupTextElements(textNull_, list, 0.0, true);
    const std::vector<Object*> nulls = groupNulls(first);
    ASSERT_EQ(nulls.size(), 2u);
    EXPECT_EQ(groupNulls(second), nulls);
    EXPECT_EQ(groupsOf(second, *block), (std::vector<std::string>{"ab", "cd"}));
    for (Object* null : nulls) {
        const AnimElementCache* a =
            AnimTrackSegment::findElementCache(first.elementCaches(), null, nullptr);
        const AnimElementCache* b =
            AnimTrackSegment::findElementCache(second.elementCaches(), null, nullptr);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->parentMember(), textNull_);
        EXPECT_NEAR(b->startTransform().origin().x - a->startTransform().origin().x, 10.0, 1e-6);
    }
    // A second regrouping replaces the nulls in both segments and deletes the old ones.
    regroupTextElements(textNull_, list, 0.0, true);
    const std::vector<Object*> renewed = groupNulls(first);
    ASSERT_EQ(renewed.size(), 2u);
    EXPECT_EQ(groupNulls(second), renewed);
    EXPECT_EQ(first.elementCount(), 7);
    EXPECT_EQ(second.elementCount(), 7);
}

TEST_F(TextElementGroupsTest, ElementGroupsAreMadeInheritedAndDropped) {
    SceneX* scene = scene_.get();
    ObjectP* a = ObjectP::createCube(scene, "A", 2, 2, 2);
    ObjectP* b = ObjectP::createCube(scene, "B", 2, 2, 2);
    ObjectP* c = ObjectP::createCube(scene, "C", 2, 2, 2);
    b->localTransform().setTranslate(4, 0, 0);
    StartSegment pose(scene);
    pose.buildObjectElements({c, a, b});
    AnimGroup* group = makeGroup(pose, scene, "G", {a, b}, true);
    ASSERT_NE(group, nullptr);
    Group* node = group->groupNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(group->memberCount(), 2);
    EXPECT_EQ(group->groupType(), 1);
    EXPECT_EQ(node->parent(), scene->root());
    EXPECT_NEAR(node->localTransform().origin().x, 2.0, 1e-9);
    // The group's element stands before its first member's.
    ASSERT_EQ(pose.elementCount(), 4);
    EXPECT_EQ(pose.elementCaches()[1]->group(), node);
    EXPECT_FALSE(pose.elementCaches()[1]->isInherited());
    // Naming the node alone switches the type.
    EXPECT_EQ(makeGroup(pose, scene, "G", {node}, false), group);
    EXPECT_EQ(group->groupType(), 0);
    // Nothing to group: no group, no node left behind.
    EXPECT_EQ(makeGroup(pose, scene, "Empty", {}, false), nullptr);
    EXPECT_EQ(scene->findGroup("Empty"), nullptr);

    // A following transition takes the group over, then has nothing more to take.
    StartSegment transition(scene);
    transition.transition = true;
    transition.buildObjectElements({c, a, b});
    EXPECT_TRUE(inheritGroupsFrom(transition, pose));
    ASSERT_EQ(transition.groups().size(), 1u);
    EXPECT_EQ(transition.groups()[0]->groupNode(), node);
    EXPECT_EQ(transition.groups()[0]->memberCount(), 2);
    EXPECT_EQ(transition.groups()[0]->groupType(), 0);
    ASSERT_EQ(transition.elementCount(), 4);
    EXPECT_EQ(transition.elementCaches()[1]->group(), node);
    EXPECT_TRUE(transition.elementCaches()[1]->isInherited());
    transition.setDirty(false);
    EXPECT_FALSE(inheritGroupsFrom(transition, pose));
    EXPECT_FALSE(transition.isDirty());

    std::vector<std::string> names;
    groupNames(transition, names);
    EXPECT_EQ(names, (std::vector<std::string>{"G"}));
    std::vector<Group*> nodes;
    groupNodesOfObjects(transition, nodes, {a, c, b});
    EXPECT_EQ(nodes, (std::vector<Group*>{node}));
    std::vector<Object*> members;
    membersOfGroupNodes(transition, nodes, members);
    EXPECT_EQ(members, (std::vector<Object*>{a, b}));

    // Once no segment's group has members, the group goes everywhere with its node.
    group->setMembers({});
    transition.groups()[0]->setMembers({});
    AnimTrackSegment* list[] = {&pose, &transition};
    removeUnusedGroups(pose, list, 0);
    EXPECT_TRUE(pose.groups().empty());
    EXPECT_TRUE(transition.groups().empty());
    EXPECT_EQ(pose.elementCount(), 3);
    EXPECT_EQ(transition.elementCount(), 3);
    EXPECT_EQ(scene->findGroup("G"), nullptr);
}

TEST_F(TextElementGroupsTest, GroupsFollowTheirMembers) {
    SceneX* scene = scene_.get();
    ObjectP* a = ObjectP::createCube(scene, "A", 2, 2, 2);
    ObjectP* b = ObjectP::createCube(scene, "B", 2, 2, 2);
    ObjectP* c = ObjectP::createCube(scene, "C", 2, 2, 2);
    b->localTransform().setTranslate(4, 0, 0);
    c->localTransform().setTranslate(8, 0, 0);
    StartSegment pose(scene);
    pose.buildObjectElements({a, b, c});
    AnimGroup* group = makeGroup(pose, scene, "G", {a, b}, false);
    ASSERT_NE(group, nullptr);
    Group* node = group->groupNode();
    moveIntoGroup(pose, node, {c});
    EXPECT_EQ(group->memberCount(), 3);
    recentreGroupsOf(pose, {node});
    EXPECT_NEAR(node->localTransform().origin().x, 4.0, 1e-9);
    const AnimElementCache* element =
        AnimTrackSegment::findElementCacheByGroup(pose.elementCaches(), node, nullptr);
    ASSERT_NE(element, nullptr);
    EXPECT_NEAR(element->startTransform().origin().x, 4.0, 1e-9);

    // A following segment drops an inherited group the preceding one no longer has, and the
    // members go back under the root.
    StartSegment next(scene);
    next.buildObjectElements({a, b, c});
    ASSERT_TRUE(inheritGroupsFrom(next, pose));
    ASSERT_EQ(next.groups().size(), 1u);
    EXPECT_EQ(next.groups()[0]->groupType(), 1);
    removeGroup(pose, *group);
    EXPECT_TRUE(pose.groups().empty());
    EXPECT_EQ(pose.elementCount(), 3);
    EXPECT_TRUE(inheritGroupsFrom(next, pose));
    EXPECT_TRUE(next.groups().empty());
    EXPECT_EQ(next.elementCount(), 3);
    EXPECT_EQ(c->parent(), scene->root());

    // A group added without a name stands on the placeholder node, which is made again when
    // it is gone.
    addGroup(pose, nullptr);
    std::vector<std::string> names;
    groupNames(pose, names);
    EXPECT_EQ(names, (std::vector<std::string>{"__grp"}));
    delete scene->findGroup("__grp");
    EXPECT_EQ(pose.groups()[0]->groupNode(), nullptr);
    ensureGroupNodes(pose);
    EXPECT_NE(pose.groups()[0]->groupNode(), nullptr);
}

TEST_F(TextElementGroupsTest, GroupPivot) {
    SceneX* scene = scene_.get();
    ObjectP* holder = ObjectP::createNullObject(scene, "Holder", 0);
    holder->localTransform().setTranslate(1, 0, 0);
    ObjectP* left = ObjectP::createCube(scene, "L", 2, 2, 2);
    ObjectP* right = ObjectP::createCube(scene, "R", 2, 2, 2);
    left->setParentByName("Holder");
    right->setParentByName("Holder");
    left->localTransform().setTranslate(-1, 0, 0);
    right->localTransform().setTranslate(3, 0, 0);
    Group* node = new Group(scene, "Only a node");
    SceneMember* outside = scene->findObjectStyle("defaultObjXStyle");
    ASSERT_NE(outside, nullptr);

    struct PivotCase {
        const char* label;
        int version;
        std::vector<SceneMember*> members;
        double x;
    };
    const PivotCase cases[] = {
        // Box centre 2 in the world, 1 in the holder's space.
        {"boxes, current version", 5, {left, right}, 1.0},
        {"origins, old version", 3, {left, right}, 2.0},
        {"single member", 5, {right}, 3.0},
        {"no members", 5, {}, 0.0},
        {"only a group node", 5, {node}, 0.0},
        // Nothing counted under the old method: the zero point rather than a division by zero.
        {"old version, nothing counted", 3, {node, outside}, 0.0},
        // A first member outside the hierarchy: the points stay in world space.
        {"first member without a parent", 5, {outside, left, right}, 2.0},
    };
    for (const PivotCase& c : cases) {
        SCOPED_TRACE(c.label);
        StartSegment segment(scene);
        segment.setAnimVersion(c.version, 0);
        const Vector3 p = groupPivot(segment, scene, c.members, nullptr, nullptr);
        EXPECT_NEAR(p.x, c.x, 1e-9);
        EXPECT_NEAR(p.y, 0.0, 1e-9);
        EXPECT_FALSE(std::isnan(p.z));
    }

    // Each counted member's matrix is taken into the holder's space.
    StartSegment segment(scene);
    std::vector<Matrix4> first;
    std::vector<Matrix4> second;
    groupPivot(segment, scene, {left, node, right}, &first, &second);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_NEAR(first[2].translation().x, 3.0, 1e-9);
    EXPECT_NEAR(second[0].translation().x, -1.0, 1e-9);
}

}  // namespace text_element_groups_test
