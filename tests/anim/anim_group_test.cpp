/*
 * Checks how AnimGroup keeps a named, typed list of scene objects tied to a group node in its
 * scene. A group is built on a SceneX, filled through addMember, setMembers or loaded lines, and
 * then compared through its getters or the text it saves. Members are held by name, so they can be
 * read or copied before the objects exist and resolve when asked for. Each test makes its own
 * scene and first calls prepareObjectClasses.
 */
#include "anim/anim_group.h"

#include <string>

#include <gtest/gtest.h>

#include "objects/object_p.h"
#include "scene/group.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/anim/track_segment_test_io.h"

namespace {

using anim_record_test::loadRecordLines;
using anim_record_test::savedRecordLines;

TEST(AnimGroup, WritesItsLinesAndReadsThemBackIntoTheSameScene) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* a = new ObjectP(&scene, "A");
    auto* b = new ObjectP(&scene, "B");
    AnimGroup group(&scene, "Word 1", 1);
    group.setAutoGroup(true);
    // Members go in as B, A although the scene holds A, B, so a writer that sorted by name or
    // scene position would fail the text check. A second B is refused with -1 and leaves the list
    // alone.
    EXPECT_EQ(group.addMember(b), 0);
    EXPECT_EQ(group.addMember(a), 0);
    EXPECT_EQ(group.addMember(b), -1);
    const std::string text = savedRecordLines(group);
    EXPECT_EQ(text,
              "groupName \"Word 1\"\ngroupType \"hard\"\nautoGroup 1\ngroupObject \"B\"\n"
              "groupObject \"A\"\n");

    // The reading group starts with another name and type 0, so its matching values must come from
    // the text. Being in the same scene, it ends up on the existing "Word 1" node instead of a
    // second one.
    AnimGroup back(&scene, "__grp", 0);
    ASSERT_EQ(loadRecordLines(back, text), 0);
    EXPECT_EQ(back.groupNode(), group.groupNode());
    EXPECT_EQ(savedRecordLines(back), text);
    DynArray<Object*> members(0, 10);
    back.members(members);
    ASSERT_EQ(members.count(), 2);
    EXPECT_EQ(members[0], b);
    EXPECT_EQ(members[1], a);

    // Index mode writes positions in the object list.
    EXPECT_NE(savedRecordLines(group, true).find("groupObject \"1\"\ngroupObject \"0\"\n"),
              std::string::npos);

    // A renamed node writes its new name.
    group.groupNode()->setName("Word 2");
    EXPECT_EQ(savedRecordLines(group).substr(0, 20), "groupName \"Word 2\"\ng");
}

TEST(AnimGroup, ReadingFollowsTheCreateMissingFlag) {
    anim_record_test::prepareObjectClasses();
    struct Case {
        const char* body;
        bool createMissing;
        int32_t type;
        int members;
        bool placeholderMade;
    };
    // Type words are case-sensitive, so "HARD" leaves type 0, while hard is accepted without
    // quotes. Ghost becomes a member when the flag lets a placeholder be made. The unknown group
    // name in the last row leaves the group on node G, and naming Real twice gives one member.
    const Case cases[] = {
        {"groupType \"HARD\"\ngroupObject \"Ghost\"\n", false, 0, 0, false},
        {"groupType hard\ngroupObject \"Ghost\"\n", true, 1, 1, true},
        {"groupName \"Missing\"\ngroupObject \"Real\"\ngroupObject \"Real\"\n", false, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        SceneX scene;
        new ObjectP(&scene, "Real");
        AnimGroup group(&scene, "G", 0);
        ASSERT_EQ(loadRecordLines(group, c.body, c.createMissing), 0);
        EXPECT_EQ(group.groupType(), c.type);
        EXPECT_EQ(group.memberCount(), c.members);
        EXPECT_EQ(scene.findObject("Ghost") != nullptr, c.placeholderMade);
        EXPECT_STREQ(group.groupNodeHandle().name(), "G");
    }
}

TEST(AnimGroup, DamagedLinesFail) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    AnimGroup group(&scene, "G", 1);
    EXPECT_NE(loadRecordLines(group, "autoGroup maybe\n"), 0);
    EXPECT_FALSE(group.autoGroup());
    AnimGroup other(&scene, "H", 1);
    anim_record_test::StringIO io;
    EXPECT_NE(io.load(&other, "groupType \"soft\"\nend AnimPose\n"), 0);
}

TEST(AnimGroup, EditingMembersKeepsOrderAndUnparentsByName) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    auto* p = new ObjectP(&scene, "P");
    auto* q = new ObjectP(&scene, "Q");
    auto* r = new ObjectP(&scene, "R");
    auto* outsider = new ObjectP(&scene, "Outsider");
    q->setParentByName("P");
    outsider->setParentByName("P");
    AnimGroup group(&scene, "G", 0);
    DynArray<Object*> list(0, 10);
    list.append(p);
    list.append(q);
    list.append(r);
    group.setMembers(list);
    int at = -2;
    EXPECT_TRUE(group.containsMember(r, &at));
    EXPECT_EQ(at, 2);
    EXPECT_FALSE(group.containsMember(outsider, &at));
    EXPECT_EQ(at, -1);

    DynArray<Object*> gone(0, 10);
    gone.append(q);
    gone.append(outsider);
    // Outsider is not a member but hangs under P like Q, and both go back to the root. The count
    // drops by one, from 3 to 2.
    group.removeMembersAndUnparent(gone);
    EXPECT_EQ(group.memberCount(), 2);
    EXPECT_EQ(q->parent(), scene.root());
    EXPECT_EQ(outsider->parent(), scene.root());

    DynArray<Object*> dropP(0, 10);
    dropP.append(p);
    group.removeMembers(dropP);
    ASSERT_EQ(group.memberCount(), 1);
    EXPECT_STREQ(group.memberHandle(0).name(), "R");
}

TEST(AnimGroup, CopyIntoAnotherSceneCreatesTheNodeAndNamesMembers) {
    anim_record_test::prepareObjectClasses();
    SceneX source;
    auto* a = new ObjectP(&source, "A");
    AnimGroup from(&source, "Line 1", 1);
    from.addMember(a);
    from.setAutoGroup(true);

    SceneX target;
    AnimGroup to(&target, "__grp", 0);
    to = from;
    ASSERT_NE(to.groupNode(), nullptr);
    EXPECT_EQ(to.groupNode(), target.findGroup("Line 1"));
    EXPECT_EQ(to.groupType(), 1);
    EXPECT_FALSE(to.autoGroup());
    DynArray<Object*> members(0, 10);
    to.members(members);
    ASSERT_EQ(members.count(), 1);
    EXPECT_EQ(members[0], nullptr);  // named, unresolved until an object "A" exists
    auto* late = new ObjectP(&target, "A");
    to.members(members);
    EXPECT_EQ(members[0], late);
}

TEST(AnimGroup, IndexModeMembersTurnIntoObjects) {
    anim_record_test::prepareObjectClasses();
    SceneX preset;
    AnimGroup group(&preset, "G", 0);
    ASSERT_EQ(
        loadRecordLines(group, "groupObject \"1\"\ngroupObject \"7\"\ngroupObject \"0\"\n", true),
        0);
    // The loaded names are now read as positions in this scene's object list, where A is 0 and B
    // is 1, so 1, 7, 0 yields B, A in the order of the lines.
    SceneX scene;
    auto* a = new ObjectP(&scene, "A");
    auto* b = new ObjectP(&scene, "B");
    DynArray<Object*> out(0, 10);
    group.membersFromIndices(&scene, out);
    ASSERT_EQ(out.count(), 2);  // position 7 is past the object list
    EXPECT_EQ(out[0], b);
    EXPECT_EQ(out[1], a);
}

TEST(AnimGroup, CentreNodeMovesToTheMembersCentre) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    AnimGroup group(&scene, "G", 0);
    // With the centre at 0 and the origin at 1, the translation has to become 0 - 1 = -1 for the
    // node to land on the centre. The call with true leaves the origin at 0 as well.
    group.groupNode()->localTransform().setOrigin(1, 1, 1);
    group.centreNode(false);
    // Without counted members the centre is the origin.
    const Vector3 t = group.groupNode()->localTransform().translate();
    EXPECT_DOUBLE_EQ(t.x, -1.0);
    group.centreNode(true);
    EXPECT_DOUBLE_EQ(group.groupNode()->localTransform().origin().x, 0.0);
    EXPECT_DOUBLE_EQ(group.groupNode()->localTransform().translate().x, 0.0);
}

}  // namespace
