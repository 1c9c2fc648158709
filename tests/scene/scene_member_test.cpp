#include "scene/scene_member.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/command_io.h"
#include "core/numbered_name.h"
#include "scene/output_port.h"
#include "scene/port_input.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/scene/scene_test_members.h"

namespace scene_member_test {

using namespace scene_test_members;

// A port with nothing to compute; enough to be registered and linked.
class TestPort : public OutputPort {
  public:
    TestPort(const char* name, SceneMember* owner) : OutputPort(name, owner) {}
    bool compute(Settings*) override { return true; }
    void* outputPointer() override { return &value; }
    int value = 0;
};

// A member owning one port, fed by one input.
class PortMember : public TestMember {
  public:
    PortMember(Scene* scene, const char* name)
        : TestMember(scene, kMemberMaterial, name), port("Out", this), input("In", &port) {}
    TestPort port;
    PortInput input;
};

// A bare member class built by the member copy constructor.
class Copied : public SceneMember {
  public:
    Copied(Scene* scene, const SceneMember& from, MergeMode mode)
        : SceneMember(scene, kMemberMaterial, from, mode) {}
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "Copied"; }
    int32_t typeId() const override { return kMemberMaterial; }
    void markWithDependencies() override { setMarked(1); }
};

// Runs the "name" handler on a member with the given token text.
int readName(SceneMember* member, const std::string& text) {
    TextReader reader(text, member);
    return readMemberName(&reader.io, member);
}

TEST(SceneMember, SanitisingReplacesEveryByteNamesMayNotHold) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"plain name.1", "plain name.1"},
        {"tab\there", "tab_here"},
        {"a\"b", "a_b"},
        {"back\\slash", "back_slash"},
        {"caf\xc3\xa9", "caf__"},
        {"del\x7f", "del_"},
        {"\x01start", "_start"},
        {"", ""},
        // Cleaning never makes the two leading underscores of a name that is never saved.
        {"\x94\x8dt", "_-t"},
        {"_\x94t", "_-t"},
        {"\x94_t", "-_t"},
        {"\x94", "_"},
        {"__temp\x94", "__temp_"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.in);
        sanitizeMemberName(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
    SceneX scene;
    auto* member = new TestMember(&scene, kMemberMaterial, "m");
    member->setName("x\ty\"z");
    EXPECT_STREQ(member->name(), "x_y_z");
    EXPECT_EQ(scene.findMaterial("x_y_z"), member);
}

TEST(SceneMember, RenamingToTheCurrentNameLeavesTheTableAlone) {
    SceneX scene;
    auto* member = new TestMember(&scene, kMemberMaterial, "cube");
    NameEntry* entry = member->nameHandle().entry();
    const int entries = scene.nameTable()->count();
    member->setName("cube");
    EXPECT_EQ(member->nameHandle().entry(), entry);
    EXPECT_EQ(scene.nameTable()->count(), entries);
    // A handle taken before a rename follows it.
    NameHandle held(scene.nameTable(), "cube");
    member->setName("box");
    EXPECT_STREQ(held.name(), "box");
    EXPECT_EQ(held.target(), member);
}

TEST(SceneMember, ReadingATakenNameAddsTheDuplicateMarkerAndANumber) {
    SceneX scene;
    new TestMember(&scene, kMemberMaterial, "cube");
    auto* second = new TestMember(&scene, kMemberMaterial, "m2");
    auto* third = new TestMember(&scene, kMemberMaterial, "m3");
    EXPECT_EQ(readName(second, "cube"), 0);
    EXPECT_STREQ(second->name(), "cube_DUPLICATE_FOUND.1");
    EXPECT_EQ(readName(third, "cube"), 0);
    EXPECT_STREQ(third->name(), "cube_DUPLICATE_FOUND.2");
    // The member's own name counts as taken too.
    auto* own = new TestMember(&scene, kMemberMaterial, "sphere");
    EXPECT_EQ(readName(own, "sphere"), 0);
    EXPECT_STREQ(own->name(), "sphere_DUPLICATE_FOUND.1");
    // A name that only clashes once sanitised gets the marker as well.
    auto* tabbed = new TestMember(&scene, kMemberMaterial, "m4");
    new TestMember(&scene, kMemberMaterial, "a_b");
    EXPECT_EQ(readName(tabbed, "\"a\tb\""), 0);
    EXPECT_STREQ(tabbed->name(), "a_b_DUPLICATE_FOUND.1");
    // Nothing to read: the name stays.
    EXPECT_EQ(readName(tabbed, ""), -1);
    EXPECT_STREQ(tabbed->name(), "a_b_DUPLICATE_FOUND.1");
    // Each repaired name is a name of its own that the reader would keep: internal names are
    // numbered too, and "_" with the marker does not begin with two underscores (never saved).
    new TestMember(&scene, kMemberCamera, "|Cam");
    new TestMember(&scene, kMemberMaterial, "_");
    const struct {
        const char* read;
        const char* named;
    } repairs[] = {{"|Cam", "|Cam_DUPLICATE_FOUND.1"},
                   {"|Cam", "|Cam_DUPLICATE_FOUND.2"},
                   {"_", "_-DUPLICATE_FOUND.1"},
                   {"_", "_-DUPLICATE_FOUND.2"}};
    for (const auto& repair : repairs) {
        auto* member = new TestMember(&scene, kMemberMaterial, "m");
        EXPECT_EQ(readName(member, repair.read), 0);
        EXPECT_STREQ(member->name(), repair.named);
    }
}

// A name read is kept as read, or changed once with a warning: a later save writes what the
// member bears, and a member under a never-saved name would drop out of it with its links.
TEST(SceneMember, NamesChangedOnReadingAreReported) {
    struct Case {
        const char* token;
        const char* name;
        const char* warning;  // a part of the warning, or empty for none
    };
    const Case cases[] = {
        {"\"plain\"", "plain", ""},
        {"\"_one\"", "_one", ""},
        {"\"tab\there\"", "tab_here", "characters a name cannot hold in <<tab_here>>"},
        {"\"\x94\x8dt\"", "_-t", "characters a name cannot hold in <<_-t>>"},
        {"\"__t\"", "_-t", "Renaming <<__t>> to <<_-t>>"},
        {"\"__\"", "_-", "Renaming <<__>> to <<_->>"},
        {"\"_\x94\x8d\"", "_-_", "characters a name cannot hold in <<_-_>>"},
        // A stray empty name would leave the member where nothing can find it.
        {"\"\"", "m", "Ignoring an empty name at byte 3; keeping <<m>>"},
    };
    for (const Case& c : cases) {
        SceneX scene;
        auto* member = new TestMember(&scene, kMemberMaterial, "m");
        commandErrorText[0] = 0;
        ASSERT_EQ(readName(member, c.token), 0) << c.token;
        EXPECT_STREQ(member->name(), c.name) << c.token;
        const std::string warning = commandErrorText;
        if (*c.warning == 0) {
            EXPECT_EQ(warning, "") << c.token;
        } else {
            EXPECT_NE(warning.find(c.warning), std::string::npos) << c.token << ": " << warning;
        }
    }
}

TEST(SceneMember, ComposedNamesNeverOutgrowTheNameLimit) {
    SceneX scene;
    const std::string longName(255, 'n');
    new TestMember(&scene, kMemberMaterial, longName.c_str());
    const std::string expectedBase = std::string(228, 'n') + "_DUPLICATE_FOUND";
    for (int i = 1; i <= 12; ++i) {
        auto* member = new TestMember(&scene, kMemberMaterial, (numberedName("m", i)).c_str());
        ASSERT_EQ(readName(member, longName), 0);
        // The base is cut the same way every time, the marker and its number kept whole.
        EXPECT_EQ(member->name(), expectedBase + numberedName(".", i));
        EXPECT_LE(std::strlen(member->name()), 255u);
    }
}

TEST(SceneMember, DeletedMembersLeaveHandlesThatResolveToTheNextOwner) {
    SceneX scene;
    auto* first = new TestMember(&scene, kMemberMaterial, "gold");
    NameHandle handle(scene.nameTable(), "gold");
    EXPECT_EQ(handle.target(), first);
    delete first;
    EXPECT_EQ(handle.target(), nullptr);
    EXPECT_EQ(scene.materialCount(), 0);
    auto* second = new TestMember(&scene, kMemberMaterial, "gold");
    EXPECT_EQ(handle.target(), second);
}

TEST(SceneMember, CopiesTakeTheSourceNameByMode) {
    SceneX source;
    auto* internal = new TestMember(&source, kMemberMaterial, "|internal");
    auto* plain = new TestMember(&source, kMemberMaterial, "plain");
    plain->setSaved(0);
    struct Case {
        MergeMode mode;
        const SceneMember* from;
        bool targetHasName;
        const char* name;
        bool listed;
        bool ownsEntry;
    };
    const Case cases[] = {
        {0, plain, false, "plain", true, true},
        {4, plain, true, "plain", false, true},
        {2, plain, true, "plain.1", true, true},
        {5, plain, false, "plain", true, true},
        {1, internal, true, "|internal", false, true},
        {3, internal, true, "|internal", false, true},
        {6, plain, false, "plain", false, false},
    };
    for (const Case& c : cases) {
        SceneX target;
        if (c.targetHasName) new TestMember(&target, kMemberMaterial, c.from->name());
        const int before = target.materialCount();
        auto* made = new Copied(&target, *c.from, c.mode);
        EXPECT_STREQ(made->name(), c.name) << c.mode;
        EXPECT_EQ(target.materialCount(), before + (c.listed ? 1 : 0)) << c.mode;
        EXPECT_EQ(target.findMember(c.name) == made, c.ownsEntry) << c.mode;
        EXPECT_EQ(made->saved(), c.from->saved());
        EXPECT_EQ(made->isMarked(), 0);
        if (!c.listed) delete made;
    }
}

TEST(SceneMember, PortsAreFoundByNameAndAReRegisteredNameKeepsOneRecord) {
    SceneX scene;
    auto* member = new TestMember(&scene, kMemberMaterial, "m");
    TestPort first("Out", member);
    TestPort second("Out", member);
    TestPort other("Other", member);
    EXPECT_EQ(member->ports().count(), 2);
    EXPECT_EQ(member->findPort("Out"), &second);
    EXPECT_EQ(member->findPort("Other"), &other);
    EXPECT_EQ(member->findPort("out"), nullptr);
    // A name longer than a record holds is cut to 63 characters, for finding as for storing.
    const std::string longName(80, 'p');
    member->registerPort(&first, longName.c_str());
    EXPECT_EQ(member->findPort(longName.substr(0, 63).c_str()), &first);
    // The records keep their names after the text they were registered with is gone.
    {
        std::string made = "Made" + std::string(70, 'q');
        member->registerPort(&other, made.c_str());
        made.assign(made.size(), 'x');
    }
    const std::string kept = "Made" + std::string(59, 'q');
    ASSERT_EQ(member->ports().count(), 4);
    EXPECT_STREQ(member->ports()[3].name, kept.c_str());
    EXPECT_EQ(member->findPort(kept.c_str()), &other);
    delete member;
}

// Many ports whose names share their beginnings and ends, as the quality-prefixed names of an
// object do: each is found while more are added, and a name never registered is not.
TEST(SceneMember, ManyPortsWithLikeNamesAreEachFound) {
    SceneX scene;
    auto* member = new TestMember(&scene, kMemberMaterial, "m");
    std::vector<std::unique_ptr<TestPort>> ports;
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) {
        names.push_back("RenderPort" + std::to_string(i % 10) + std::to_string(i / 10) + "Face");
        ports.push_back(std::make_unique<TestPort>(names.back().c_str(), member));
        for (int k = 0; k <= i; k += 7)
            ASSERT_EQ(member->findPort(names[k].c_str()), ports[k].get()) << names[k];
    }
    EXPECT_EQ(member->ports().count(), 120);
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(member->findPort(names[i].c_str()), ports[i].get()) << names[i];
    EXPECT_EQ(member->findPort("RenderPort99XFace"), nullptr);
    EXPECT_EQ(member->findPort(""), nullptr);
    // Registering a listed name again replaces its port and adds no record.
    member->registerPort(ports[0].get(), names[57].c_str());
    EXPECT_EQ(member->ports().count(), 120);
    EXPECT_EQ(member->findPort(names[57].c_str()), ports[0].get());
    delete member;
}

TEST(SceneMember, DeletingAMemberUnlinksTheInputsThatFedFromItsPorts) {
    SceneX scene;
    auto* source = new PortMember(&scene, "source");
    auto* consumer = new PortMember(&scene, "consumer");
    consumer->input.connect(source->nameHandle(), "Out");
    ASSERT_EQ(consumer->input.sourcePort(), &source->port);
    delete source;
    EXPECT_EQ(consumer->input.sourcePort(), nullptr);
    EXPECT_TRUE(consumer->port.hasUnconnectedInput());
}

TEST(SceneMember, KindTestsFollowTheTypeId) {
    SceneX scene;
    TestObject object(&scene, "o");
    TestNode light(&scene, kMemberLight, "l");
    TestNode camera(&scene, kMemberCamera, "c");
    TestMember material(&scene, kMemberMaterial, "m");
    struct Case {
        const SceneMember* member;
        bool object, light, camera, root, any;
    };
    const Case cases[] = {
        {&object, true, false, false, false, true},
        {&light, false, true, false, false, true},
        {&camera, false, false, true, false, true},
        {&material, false, false, false, false, false},
        {scene.root(), false, false, false, true, false},
        {nullptr, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isObjectMember(c.member), c.object);
        EXPECT_EQ(isLightMember(c.member), c.light);
        EXPECT_EQ(isCameraMember(c.member), c.camera);
        EXPECT_EQ(isRootMember(c.member), c.root);
        EXPECT_EQ(isObjectLightOrCamera(c.member), c.any);
    }
}

}  // namespace scene_member_test
