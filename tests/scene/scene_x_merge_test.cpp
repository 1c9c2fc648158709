/*
 * Checks by example how members of one scene are merged, cloned and renamed into another, from a
 * single member merged by mode up to a whole scene copied or prepared for import. A typical test
 * fills a source and a target scene with CopyMember objects, makes one merge call and reads back
 * names, values and counts; the value and madeBy fields show whether a member was left alone,
 * updated in place or newly made. The fixture registers the member classes by token before each
 * test body runs, and the functions registered there lead back into CopyMember. Tests with a clash
 * callback share the globals gCalls and gAnswer, which have to be set before the merge call they
 * are meant to steer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/command_io.h"
#include "core/numbered_name.h"
#include "scene/anim_globals_interface.h"
#include "scene/camera_x.h"
#include "scene/group.h"
#include "scene/light_x.h"
#include "scene/member_class_registry.h"
#include "scene/object_c.h"
#include "scene/root.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/text_block_interface.h"
#include "tests/scene/scene_test_members.h"

namespace scene_x_merge_test {

using scene_test_members::ScopedClass;
using scene_test_members::TestCharacter;
using scene_test_members::TestCluster;
using scene_test_members::TestMember;

// A member class with one setting and one reference by name, recording how it was made: the
// stand-in for materials, profiles, styles, text blocks, tracks and the animation globals.
class CopyMember : public SceneMember {
  public:
    // Makes a fresh member. The field initialisers below give it value 0, madeBy "new", assignedIn
    // -1 and no reference, the state that later checks compare against.
    CopyMember(Scene* scene, int32_t kind, const char* name, const char* token)
        : SceneMember(scene, kind, name), token_(token), kind_(kind) {
        setUp();
    }
    // cloneNamed
    CopyMember(Scene* scene, const char* newName, const CopyMember& source)
        : SceneMember(scene, source.kind_, newName), token_(source.token_), kind_(source.kind_) {
        // Runs in the constructor body, after the base part is built with the new scene, because
        // refersTo looks the reference up through scene().
        copySettings(source);
        madeBy = "clone";
        setUp();
    }
    // copyFrom
    CopyMember(Scene* scene, const CopyMember& source, MergeMode mode)
        : SceneMember(scene, source.kind_, source, mode),
          token_(source.token_),
          kind_(source.kind_) {
        // No name is passed in this constructor: the base class receives source and mode and
        // settles the name, which is how a copy of "Gold" can end up as "Gold.1".
        copySettings(source);
        // Puts the mode into the text, so mode 3 leaves "copy3". The tests read it to learn which
        // mode really reached the copy, which may differ from the mode they asked for.
        madeBy = numberedName("copy", mode);
        setUp();
    }
    // The table is a function-local static, so it is built on the first call and then shared by
    // every CopyMember whatever its token, derived classes included.
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    // Reports the token given at construction, so that one C++ class can pose as many scene
    // classes. The pointer leads into token_ and is good only as long as this member lives.
    const char* className() const override { return token_.c_str(); }
    int32_t typeId() const override { return kind_; }
    // Marks this member alone. The member named by reference is not followed.
    void markWithDependencies() override { setMarked(1); }

    // The in-place update: takes over the value and notes the mode, but leaves name, reference and
    // madeBy as they were. An updated member therefore still says "new", with assignedIn telling
    // that it was touched.
    void assign(const CopyMember& source, MergeMode mode) {
        value = source.value;
        assignedIn = mode;
    }
    // Looks the name up in the table of this member's own scene, so the same text used in two
    // scenes gives handles that belong to different scenes.
    void refersTo(const char* name) { reference = NameHandle(scene()->nameTable(), name); }

    int value = 0;
    // The mode of the last assign. The start value -1 lies outside the modes 0 to 5 and so means
    // that no assign has happened.
    int assignedIn = -1;
    // The route by which the object was built: "new", "clone", or "copy" followed by the mode.
    // Later updates do not change it.
    std::string madeBy = "new";
    NameHandle reference;

  private:
    // Called from the body of each constructor. While it runs, virtual calls stop at CopyMember's
    // overrides, even when the object being built is a CopyGlobals or CopyTextBlock.
    void setUp() {
        registerCommands();
        registerCommand("end", readBlockEnd);
    }
    // The reference goes by name: in the new scene it names that scene's member.
    void copySettings(const CopyMember& source) {
        value = source.value;
        // An unset reference stays unset in the copy; only a set one is looked up again in the new
        // scene.
        if (!source.reference.isEmpty()) refersTo(source.reference.name());
    }

    // Holds its own copy of the text, so className() does not depend on how long the caller's
    // string lives.
    std::string token_;
    int32_t kind_;
};

// The cast checks the real type of the source, so a member that is not a CopyMember, or a null
// pointer, gives null and nothing is created.
SceneMember* cloneCopyMember(Scene* scene, const char* newName, SceneMember* source) {
    auto* from = dynamic_cast<CopyMember*>(source);
    return from != nullptr ? new CopyMember(scene, newName, *from) : nullptr;
}

SceneMember* copyCopyMember(Scene* scene, SceneMember* source, MergeMode mode) {
    auto* from = dynamic_cast<CopyMember*>(source);
    return from != nullptr ? new CopyMember(scene, *from, mode) : nullptr;
}

// Returns 0 once the value has been taken over and -1 if either side is not a CopyMember. Both
// casts are checked before anything changes, so a refusal leaves the target as it was.
int assignCopyMember(SceneMember* target, SceneMember* source, MergeMode mode) {
    auto* to = dynamic_cast<CopyMember*>(target);
    auto* from = dynamic_cast<CopyMember*>(source);
    if (to == nullptr || from == nullptr) return -1;
    to->assign(*from, mode);
    return 0;
}

// Kind and token are template arguments because the create slot of MemberClass takes a plain
// function pointer, which cannot carry captured values. Each instance is thus a separate function
// with both built in.
template <int Kind, const char* Token>
SceneMember* createCopyMember(Scene* scene, const char* name) {
    return new CopyMember(scene, Kind, name, Token);
}

// A named array with static storage, since a string literal cannot be given directly as a template
// argument.
constexpr char kGlobalsToken[] = "AnimGlobals";

// Animation settings that count as changed while their value is not 0.
class CopyGlobals : public CopyMember, public AnimGlobalsInterface {
  public:
    CopyGlobals(Scene* scene, const char* name)
        : CopyMember(scene, kMemberAnimGlobals, name, kGlobalsToken) {}
    // Whole-scene merges depend on this answer: in the last globals test a source value of 0
    // leaves the target's globals alone, while 30 is assigned to them.
    bool isChanged() const override { return value != 0; }
};

// Needed beside createCopyMember, whose result is a plain CopyMember without AnimGlobalsInterface
// and so has no isChanged() to offer.
SceneMember* createCopyGlobals(Scene* scene, const char* name) {
    return new CopyGlobals(scene, name);
}

// The create slot is null unless given. The tests build most members with new, so only the
// animation globals, which a scene makes for itself, need one.
MemberClass copyMemberClass(SceneMember* (*create)(Scene*, const char*) = nullptr) {
    return MemberClass{create, cloneCopyMember, copyCopyMember, assignCopyMember};
}

// Registers the stand-in classes for the tokens the tests use.
class MergeTest : public ::testing::Test {
  protected:
    // Builds the member straight into the scene and returns a plain pointer for later checks. The
    // tests do not delete it.
    CopyMember* material(SceneX& scene, const char* name, int value = 0) {
        auto* m = new CopyMember(&scene, kMemberMaterial, name, "MaterialX");
        m->value = value;
        return m;
    }
    // Kind and token are independent here, so a test can file a member as a material while its
    // class name is "Gradient" or "Widget".
    CopyMember* member(SceneX& scene, int32_t kind, const char* token, const char* name,
                       int value = 0) {
        auto* m = new CopyMember(&scene, kind, name, token);
        m->value = value;
        return m;
    }

    // Google Test builds a new fixture object for each test, so these registrations are made
    // before the test body and end after it. Scenes local to a test body are destroyed before
    // them.
    ScopedClass materials{"MaterialX", copyMemberClass()};
    ScopedClass libraryProfiles{"ProfileL", copyMemberClass()};
    ScopedClass textProfiles{"ProfileT", copyMemberClass()};
    ScopedClass styles{"ObjectXStyle", copyMemberClass()};
    ScopedClass textBlocks{"TextBlock", copyMemberClass()};
    ScopedClass tracks{"AnimTrack", copyMemberClass()};
    ScopedClass gradients{"Gradient", copyMemberClass()};
    // Registered with the same clone, copy and assign functions as the others, yet expected to
    // give no merge. This shows that the refusal does not come from a missing registration.
    ScopedClass oddities{"ObjectZ", copyMemberClass()};
    ScopedClass imageFiles{"ImageFile", copyMemberClass()};
    ScopedClass clusters{kFlagClusterToken, scene_test_members::testClusterClass()};
};

// What mergeMember does per mode with the name free, taken by a member of the same class, and
// taken by a member of another class (a clash: never updated in place nor shared).
TEST_F(MergeTest, MergeModesUpdateShareOrCopyByTheTable) {
    enum Target { absent, sameClass, otherClass };
    struct Case {
        MergeMode mode;
        Target target;
        bool returnsExisting;
        const char* name;  // of the result
        const char* madeBy;
        int existingValue;  // afterwards (starts at 1)
        int assignedIn;
    };
    // With a member of the same class under the name, modes 0 and 4 update it from 1 to 7, mode 1
    // returns it untouched, and modes 2, 3 and 5 put "Gold.1" beside it. With another class there,
    // all six modes copy to "Gold.1". In the absent rows existingValue is not checked, as there is
    // no existing member.
    const Case cases[] = {
        {0, absent, false, "Gold", "copy0", 0, -1},
        {1, absent, false, "Gold", "copy1", 0, -1},
        {2, absent, false, "Gold", "copy2", 0, -1},
        {3, absent, false, "Gold", "copy3", 0, -1},
        {4, absent, false, "Gold", "copy4", 0, -1},
        {5, absent, false, "Gold", "copy5", 0, -1},
        {0, sameClass, true, "Gold", "new", 7, 0},
        {1, sameClass, true, "Gold", "new", 1, -1},
        {2, sameClass, false, "Gold.1", "copy2", 1, -1},
        {3, sameClass, false, "Gold.1", "copy3", 1, -1},
        {4, sameClass, true, "Gold", "new", 7, 4},
        {5, sameClass, false, "Gold.1", "copy5", 1, -1},
        {0, otherClass, false, "Gold.1", "copy0", 1, -1},
        {1, otherClass, false, "Gold.1", "copy1", 1, -1},
        {2, otherClass, false, "Gold.1", "copy2", 1, -1},
        {3, otherClass, false, "Gold.1", "copy3", 1, -1},
        {4, otherClass, false, "Gold.1", "copy4", 1, -1},
        {5, otherClass, false, "Gold.1", "copy5", 1, -1},
    };
    SceneX source;
    // One source member serves all eighteen rows, so a merge that changed it would spoil the rows
    // after it. That is why its name and value are checked at the end of each round.
    CopyMember* gold = material(source, "Gold", 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " target " << c.target);
        // A new target for each row keeps a "Gold" or "Gold.1" from an earlier row from changing
        // the naming.
        SceneX target;
        CopyMember* existing = nullptr;
        if (c.target == sameClass) existing = material(target, "Gold", 1);
        if (c.target == otherClass)
            existing = member(target, kMemberImageFile, "ImageFile", "Gold", 1);
        SceneMember* result = mergeMember(&target, gold, c.mode, nullptr);
        ASSERT_NE(result, nullptr);
        // In the absent rows existing is null while the result is not, so the comparison gives
        // false, as the table says.
        EXPECT_EQ(result == existing, c.returnsExisting);
        EXPECT_STREQ(result->name(), c.name);
        auto* made = dynamic_cast<CopyMember*>(result);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->madeBy, c.madeBy);
        // A returned existing member shows the table's value, for example 7 after mode 0 and 1
        // after mode 1; a new copy carries the source's 7.
        EXPECT_EQ(made->value, c.returnsExisting ? c.existingValue : 7);
        if (existing != nullptr) {
            EXPECT_EQ(existing->value, c.existingValue);
            EXPECT_EQ(existing->assignedIn, c.assignedIn);
            // The former member keeps its name, and its name still finds it.
            EXPECT_STREQ(existing->name(), "Gold");
            EXPECT_EQ(target.findMember("Gold"), existing);
        }
        EXPECT_EQ(target.findMember(c.name), result);
        // The source is unchanged.
        EXPECT_STREQ(gold->name(), "Gold");
        EXPECT_EQ(gold->value, 7);
    }
    SceneX target;
    // Modes just outside the range 0 to 5 give null, and the count below shows that nothing was
    // left behind in the target.
    EXPECT_EQ(mergeMember(&target, gold, 6, nullptr), nullptr);
    EXPECT_EQ(mergeMember(&target, gold, -1, nullptr), nullptr);
    EXPECT_EQ(target.materialCount(), 0);
}

TEST_F(MergeTest, SharedMembersAreNeverDuplicatedNorOverwritten) {
    SceneX source;
    CopyMember* shared[] = {
        material(source, "defaultMtl", 7),
        member(source, kMemberObjectStyle, "ObjectXStyle", "defaultObjXStyle", 7),
        member(source, kMemberProfile, "ProfileL", "Arc", 7),
    };
    for (CopyMember* incoming : shared) {
        EXPECT_TRUE(isSharedMember(incoming));
        for (MergeMode mode = 0; mode <= 5; ++mode) {
            SCOPED_TRACE(testing::Message() << incoming->name() << " mode " << mode);
            SceneX holding;
            // Takes class, kind and name from the incoming member so that the two clash fully and
            // differ only in value, 1 against 7. An overwrite in any mode would show up as 7.
            CopyMember* own =
                member(holding, incoming->typeId(), incoming->className(), incoming->name(), 1);
            EXPECT_EQ(mergeMember(&holding, incoming, mode, nullptr), own);
            EXPECT_EQ(own->value, 1);
            EXPECT_EQ(own->assignedIn, -1);
            SceneX empty;
            SceneMember* copy = mergeMember(&empty, incoming, mode, nullptr);
            ASSERT_NE(copy, nullptr);
            EXPECT_STREQ(copy->name(), incoming->name());
            // The copy reads "copy1" for each of the six modes asked for, so a shared member is
            // handled as mode 1 before the copy is made.
            EXPECT_EQ(static_cast<CopyMember*>(copy)->madeBy, "copy1");
        }
    }
    // Another profile class is copied in mode 2 under the unique variant.
    CopyMember* typed = member(source, kMemberProfile, "ProfileT", "Bend", 7);
    EXPECT_FALSE(isSharedMember(typed));
    SceneX holding;
    member(holding, kMemberProfile, "ProfileT", "Bend");
    SceneMember* copy = mergeMember(&holding, typed, 2, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name(), "Bend.1");
}

TEST_F(MergeTest, NewNameIsGivenThroughTheNamingRule) {
    SceneX source;
    CopyMember* gold = material(source, "Gold", 7);
    SceneX target;
    material(target, "Brass");
    SceneMember* free = mergeMember(&target, gold, 2, "Copper");
    EXPECT_STREQ(free->name(), "Copper");
    // The requested name goes through the same uniqueness rule as a member's own name, so a taken
    // "Brass" turns into "Brass.1" and the existing one is left alone.
    SceneMember* taken = mergeMember(&target, gold, 2, "Brass");
    EXPECT_STREQ(taken->name(), "Brass.1");
    // The shared member of mode 1 is renamed too.
    SceneMember* shared = mergeMember(&target, target.findMember("Copper"), 1, "Tin");
    EXPECT_EQ(shared, free);
    EXPECT_STREQ(free->name(), "Tin");
}

TEST_F(MergeTest, CopiesReferToTheMembersOfTheirNewSceneByName) {
    SceneX source;
    material(source, "Gold", 7);
    CopyMember* style = member(source, kMemberObjectStyle, "ObjectXStyle", "Shiny");
    style->refersTo("Gold");
    SceneX target;
    // The target's "Gold" has value 1 and the source's 7, but the check is on the pointer: the
    // copied style has to reach this object, not the source's.
    CopyMember* targetGold = material(target, "Gold", 1);
    auto* copy = static_cast<CopyMember*>(mergeMember(&target, style, 3, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->reference.target(), targetGold);
    // A rename in the target is followed; the source's reference stays in its own scene.
    targetGold->setName("Old Gold");
    EXPECT_EQ(copy->reference.target(), targetGold);
    // Both scenes hold a "Gold", and renaming one of them must not redirect a handle that belongs
    // to the other.
    EXPECT_EQ(style->reference.target(), source.findMember("Gold"));
}

TEST_F(MergeTest, AnimationGlobalsAreAssignedNeverCopied) {
    // Unlike the fixture's classes this one has a create function, because animGlobals() has to
    // supply an object that the test never builds itself.
    ScopedClass globals(kGlobalsToken,
                        copyMemberClass(createCopyMember<kMemberAnimGlobals, kGlobalsToken>));
    SceneX source;
    SceneX target;
    auto* from = static_cast<CopyMember*>(source.animGlobals());
    auto* own = static_cast<CopyMember*>(target.animGlobals());
    ASSERT_NE(from, nullptr);
    from->value = 24;
    for (MergeMode mode : {0, 2, 4, 5}) {
        // Put back to 0 in each round, so that 24 afterwards proves an assignment by this mode and
        // not by an earlier one.
        own->value = 0;
        EXPECT_EQ(mergeMember(&target, from, mode, "Renamed"), own) << mode;
        EXPECT_EQ(own->value, 24);
        EXPECT_EQ(own->assignedIn, mode);
    }
    // Modes 1, 2, 3 and 5 leave the globals' name alone; 0 and 4 rename them.
    EXPECT_STREQ(own->name(), "Renamed");
    // Gives the globals a known name again; the loop has left them as "Renamed", which would hide
    // whether mode 3 touches the name.
    own->setName("Animation Globals");
    mergeMember(&target, from, 3, "Other");
    EXPECT_STREQ(own->name(), "Animation Globals");
    // Cleared so that the 24 below can only come from the clone call.
    own->value = 0;
    // Cloning under a free name assigns the target's own globals too.
    EXPECT_EQ(cloneMember(&target, from, "Fresh"), own);
    EXPECT_EQ(own->value, 24);
}

TEST_F(MergeTest, ClassesWithoutAMergeGiveNone) {
    SceneX source;
    auto* group = new Group(&source, "Folder");
    SceneMember* gradient = member(source, kMemberMaterial, "Gradient", "Ramp");
    SceneMember* oddity = member(source, kMemberMaterial, "ObjectZ", "Odd");
    // "Widget" has no registration in this fixture, while "Gradient" and "ObjectZ" do. All three
    // must end the same way, with null and nothing added to the target.
    SceneMember* unknown = member(source, kMemberMaterial, "Widget", "W");
    SceneX target;
    for (MergeMode mode = 0; mode <= 5; ++mode) {
        EXPECT_EQ(mergeMember(&target, group, mode, nullptr), nullptr) << mode;
        EXPECT_EQ(mergeMember(&target, gradient, mode, nullptr), nullptr) << mode;
        EXPECT_EQ(mergeMember(&target, oddity, mode, nullptr), nullptr) << mode;
        EXPECT_EQ(mergeMember(&target, unknown, mode, nullptr), nullptr) << mode;
    }
    EXPECT_EQ(cloneMember(&target, gradient, "Ramp"), nullptr);
    EXPECT_EQ(cloneMember(&target, oddity, "Odd"), nullptr);
    EXPECT_EQ(target.groupCount(), 0);
    EXPECT_EQ(target.materialCount(), 0);
}

TEST_F(MergeTest, CloneReturnsTheNamedMemberOrMakesOne) {
    SceneX source;
    CopyMember* gold = material(source, "Gold", 7);
    SceneX target;
    CopyMember* own = material(target, "Gold", 1);
    // A live member of the same class under the name is the answer; nothing is copied.
    EXPECT_EQ(cloneMember(&target, gold, "Gold"), own);
    EXPECT_EQ(own->value, 1);
    // An entry without a live member gives none, and nothing is created.
    NameHandle dangling(target.nameTable(), "Ghost");
    EXPECT_EQ(cloneMember(&target, gold, "Ghost"), nullptr);
    EXPECT_EQ(target.materialCount(), 1);
    // A free name gets a clone with the source's settings.
    auto* clone = static_cast<CopyMember*>(cloneMember(&target, gold, "Silver"));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->name(), "Silver");
    EXPECT_EQ(clone->madeBy, "clone");
    EXPECT_EQ(clone->value, 7);
    // A member of another class under the name is a clash: the clone takes a free variant.
    auto* file = member(target, kMemberImageFile, "ImageFile", "Bronze");
    SceneMember* clash = cloneMember(&target, gold, "Bronze");
    ASSERT_NE(clash, nullptr);
    // Makes sure that the file is not returned merely because it bears the name; the class has to
    // match as well.
    EXPECT_NE(clash, file);
    EXPECT_STREQ(clash->name(), "Bronze.1");
    EXPECT_EQ(target.findMember("Bronze"), file);
    // Keeping the name.
    SceneX empty;
    SceneMember* kept = cloneMemberKeepName(&empty, gold);
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->name(), "Gold");
}

TEST_F(MergeTest, CloneUniqueWritesANumberOverTheTrailingDigits) {
    struct Case {
        const char* name;
        std::vector<const char*> taken;
        const char* expected;
    };
    // "Box12" gives up its digits, so the next tries are "Box0" and then "Box1". "7" and "A5" keep
    // their single digit and get the number behind it, giving "70" and "A50". A free name is used
    // as it is.
    const Case cases[] = {
        {"Box12", {}, "Box12"}, {"Box12", {"Box12"}, "Box0"}, {"Box12", {"Box12", "Box0"}, "Box1"},
        {"7", {"7"}, "70"},     {"A5", {"A5"}, "A50"},        {"Lid", {"Lid"}, "Lid0"},
    };
    for (const Case& c : cases) {
        SceneX source;
        CopyMember* incoming = material(source, c.name, 3);
        SceneX target;
        for (const char* name : c.taken)
            material(target, name);
        SceneMember* clone = cloneMemberUnique(&target, incoming);
        ASSERT_NE(clone, nullptr) << c.name;
        EXPECT_STREQ(clone->name(), c.expected) << c.name;
        EXPECT_EQ(static_cast<CopyMember*>(clone)->value, 3);
    }
    // A name at the length limit loses characters before the number, never the number.
    const std::string longName(NameEntry::kMaxName, 'x');
    SceneX source;
    CopyMember* incoming = material(source, longName.c_str());
    SceneX target;
    material(target, longName.c_str());
    SceneMember* clone = cloneMemberUnique(&target, incoming);
    ASSERT_NE(clone, nullptr);
    // The result is again kMaxName characters long: one x has made room for the 0.
    EXPECT_EQ(std::string(clone->name()), std::string(NameEntry::kMaxName - 1, 'x') + "0");
}

TEST_F(MergeTest, CloningAGroupGivesAnEmptyDefaultGroup) {
    SceneX source;
    auto* group = new Group(&source, "Folder");
    // The lock, the translation and the child are all set so that the checks below can tell a
    // default group from a copied one.
    group->setLocked(true);
    group->localTransform().setTranslate(1, 2, 3);
    new Group(&source, "Inner");
    // Puts "Inner" under "Folder" by name, so that the source group really has a child that the
    // clone must lack.
    source.findGroup("Inner")->setParentByName("Folder");
    SceneX target;
    auto* clone = dynamic_cast<Group*>(cloneMember(&target, group, "Folder"));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->flagWord(), DAGNodeFlags::initial);
    EXPECT_EQ(clone->childCount(false), 0);
    EXPECT_EQ(clone->localTransform().translate().x, 0.0);
    EXPECT_EQ(clone->parent(), target.root());
}

TEST_F(MergeTest, CamerasAndLightsMergeThroughTheirOwnClasses) {
    SceneX source;
    auto* camera = new CameraX(&source, "Cam");
    camera->setFieldOfView(30);
    auto* light = new LightX(&source, "Key");
    light->localTransform().setTranslate(4, 0, 0);
    SceneX target;
    auto* ownCamera = new CameraX(&target, "Cam");
    // In place: the same camera, moved.
    EXPECT_EQ(mergeMember(&target, camera, 0, nullptr), ownCamera);
    // Compared with a tolerance because the angle is a floating-point value that may be stored in
    // another form.
    EXPECT_NEAR(ownCamera->fieldOfView(), 30.0, 1e-4);
    // A new copy beside it.
    SceneMember* second = mergeMember(&target, camera, 2, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->name(), "Cam.1");
    EXPECT_EQ(target.cameraCount(), 2);
    // A light under a camera's name is a clash in place modes too.
    auto* lightNamedCam = new LightX(&source, "Cam");
    SceneMember* copy = mergeMember(&target, lightNamedCam, 4, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, ownCamera);
    // rfind with start position 0 tests for a prefix. The number after "Cam." is left open, since
    // the target already holds both "Cam" and "Cam.1".
    EXPECT_EQ(std::string(copy->name()).rfind("Cam.", 0), 0u) << copy->name();
    EXPECT_EQ(target.lightCount(), 1);
    // "Key" is free in the target, so even mode 4, which updates in place when it can, has to make
    // a new light.
    SceneMember* keyCopy = mergeMember(&target, light, 4, nullptr);
    ASSERT_NE(keyCopy, nullptr);
    EXPECT_EQ(target.findLight("Key"), keyCopy);
}

TEST_F(MergeTest, ClustersOfATypeWithoutAClassAreSkippedWithAWarning) {
    SceneX source;
    auto* flag = new TestCluster(&source, "Flag");
    flag->setClusterType(kClusterFlag);
    auto* odd = new TestCluster(&source, "Odd");
    // Type 7 has no class registered here, in contrast to the flag type that the fixture
    // registers.
    odd->setClusterType(7);
    SceneX target;
    SceneMember* copy = mergeMember(&target, flag, 3, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(target.findObject("Flag"), copy);
    ASSERT_NE(cloneMember(&target, flag, "Flag2"), nullptr);
    // The error text is a global buffer. Emptying it first keeps a message from an earlier call
    // from satisfying the search below.
    commandErrorText[0] = 0;
    EXPECT_EQ(mergeMember(&target, odd, 3, nullptr), nullptr);
    EXPECT_NE(std::strstr(commandErrorText, "<<Odd>>"), nullptr) << commandErrorText;
    commandErrorText[0] = 0;
    EXPECT_EQ(cloneMember(&target, odd, "Odd"), nullptr);
    EXPECT_NE(std::strstr(commandErrorText, "cluster type 7"), nullptr) << commandErrorText;
    // These are "Flag" and "Flag2"; neither attempt with "Odd" added an object.
    EXPECT_EQ(target.objectCount(), 2);
    // A whole-scene merge goes on past it.
    SceneX other;
    copyMembersInto(&other, &source, nullptr, nullptr, false);
    EXPECT_NE(other.findObject("Flag"), nullptr);
    EXPECT_EQ(other.findObject("Odd"), nullptr);
}

TEST_F(MergeTest, NamingKeepsNumberedVariantsAndMakesTakenNamesUnique) {
    struct Case {
        const char* current;
        std::vector<const char*> others;
        const char* requested;
        const char* expected;
    };
    // "Cube.2" asking for "Cube.1" keeps its name, because both are numbered forms of "Cube" and
    // it does not matter who holds "Cube.1". For a taken name the numbers are tried upwards from
    // 1, so with "Cube" and "Cube.1" in use the result is "Cube.2".
    const Case cases[] = {
        {"Box", {}, "Cube", "Cube"},                         // free
        {"Cube", {}, "Cube", "Cube"},                        // its own
        {"Cube.2", {"Cube"}, "Cube", "Cube.2"},              // a numbered variant already
        {"Cube.2", {"Cube.1"}, "Cube.1", "Cube.2"},          // of a numbered request too
        {"Box", {"Cube"}, "Cube", "Cube.1"},                 // taken
        {"Cube.2", {"Cubeling"}, "Cubeling", "Cubeling.1"},  // a shared prefix is no variant
        {"Box", {"Cube", "Cube.1"}, "Cube", "Cube.2"},
    };
    for (const Case& c : cases) {
        SceneX scene;
        for (const char* name : c.others)
            material(scene, name);
        CopyMember* m = material(scene, c.current);
        nameMemberInScene(&scene, m, c.requested);
        EXPECT_STREQ(m->name(), c.expected) << c.current << " -> " << c.requested;
        EXPECT_EQ(scene.findMember(c.expected), m);
    }
}

// Clash callbacks answering a fixed decision, counting their calls.
int gCalls = 0;
// The decision that answer() gives for each clash. Its value outlives a test, so a test sets it
// before relying on it.
MergeDecision gAnswer = 0;
// A call with two null members is not about a particular clash. It is answered with 0 and left out
// of gCalls, so that the counter stands for clashes between two members.
MergeDecision answer(SceneMember* existing, SceneMember* incoming) {
    if (existing == nullptr && incoming == nullptr) return 0;
    ++gCalls;
    return gAnswer;
}

TEST_F(MergeTest, ClashDecisionsIgnoreReplaceRenameOrStop) {
    struct Case {
        MergeDecision answer;
        MergeDecision carried;  // passed in
        MergeDecision result;
        int existingValue;     // starts at 1, incoming 7
        const char* copyName;  // of the new member in the target, or null
        int calls;
    };
    // The low part of a decision says what to do: 1 ignores, 2 replaces, 4 renames, 8 stops.
    // Adding 0x10 makes it remembered, so 0x12 replaces now and is returned to be carried into the
    // next call. A carried 0x14 renames without calling answer(), whereas a carried 1 lacks 0x10:
    // answer() is asked, its 2 is applied, and the carried 1 comes back unchanged.
    const Case cases[] = {
        {1, 0, 0, 1, nullptr, 1},
        {2, 0, 0, 7, nullptr, 1},
        {4, 0, 0, 1, "Gold.1", 1},
        {8, 0, 8, 1, nullptr, 1},
        {3, 0, 0, 1, nullptr, 1},  // an unknown answer copies nothing
        {0x12, 0, 0x12, 7, nullptr, 1},
        {0x14, 0, 0x14, 1, "Gold.1", 1},
        {0x11, 0, 0x11, 1, nullptr, 1},
        {2, 0x14, 0x14, 1, "Gold.1", 0},  // a remembered decision is not asked again
        {4, 0x12, 0x12, 7, nullptr, 0},
        {2, 1, 1, 7, nullptr, 1},  // a carried decision without 0x10 asks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << " carried " << c.carried);
        SceneX source;
        CopyMember* gold = material(source, "Gold", 7);
        SceneX target;
        CopyMember* own = material(target, "Gold", 1);
        // Reset in every round, since the calls column counts one merge only.
        gCalls = 0;
        gAnswer = c.answer;
        EXPECT_EQ(mergeMemberWithPolicy(&target, &source, nullptr, answer, gold, c.carried, false),
                  c.result);
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(own->value, c.existingValue);
        EXPECT_EQ(target.findMember("Gold"), own);
        // A rename leaves two materials in the target, the old "Gold" and the new "Gold.1"; every
        // other decision leaves one.
        EXPECT_EQ(target.materialCount(), c.copyName != nullptr ? 2 : 1);
        if (c.copyName != nullptr) {
            auto* copy = static_cast<CopyMember*>(target.findMember(c.copyName));
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->value, 7);
            // The last argument of the merge call was false, which selects mode 3 for the copy.
            EXPECT_EQ(copy->madeBy, "copy3");
            // The incoming member bears the new name in its own scene too.
            EXPECT_STREQ(gold->name(), c.copyName);
        }
    }
}

TEST_F(MergeTest, PolicyCopiesFreeNamesAndRenamesOtherClassesWithoutAsking) {
    SceneX source;
    CopyMember* gold = material(source, "Gold", 7);
    CopyMember* silver = material(source, "Silver", 7);
    SceneX target;
    member(target, kMemberImageFile, "ImageFile", "Gold");
    gCalls = 0;
    gAnswer = 2;
    // Although the callback would answer 2, it is not asked: the member under the name is of
    // another class, so replacing it is no choice and the incoming one is renamed.
    EXPECT_EQ(mergeMemberWithPolicy(&target, &source, nullptr, answer, gold, 0, true), 0);
    EXPECT_EQ(gCalls, 0);
    EXPECT_STREQ(gold->name(), "Gold.1");
    auto* renamed = static_cast<CopyMember*>(target.findMember("Gold.1"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->madeBy, "copy5");
    // A free name is copied under itself; keep selects mode 5, otherwise 3.
    EXPECT_EQ(mergeMemberWithPolicy(&target, &source, nullptr, answer, silver, 0x14, false), 0x14);
    EXPECT_EQ(static_cast<CopyMember*>(target.findMember("Silver"))->madeBy, "copy3");
    // The renamed name avoids the source's names as well as the target's.
    SceneX busy;
    material(busy, "Tin", 1);
    CopyMember* tin = material(source, "Tin", 7);
    material(source, "Tin.1", 7);
    gAnswer = 4;
    // The target holds only "Tin", so "Tin.1" would be free there. The source already uses
    // "Tin.1", however, and the incoming member is renamed in its own scene too, so the result is
    // "Tin.2".
    mergeMemberWithPolicy(&busy, &source, nullptr, answer, tin, 0, false);
    EXPECT_STREQ(tin->name(), "Tin.2");
    EXPECT_NE(busy.findMember("Tin.2"), nullptr);
}

// A text block whose official name is its member name without " Block".
class CopyTextBlock : public CopyMember, public TextBlockInterface {
  public:
    CopyTextBlock(Scene* scene, const char* name)
        : CopyMember(scene, kMemberTextBlock, name, "TextBlock") {}
    // "Hello Block" gives "Hello". If " Block" does not occur, find returns npos and substr yields
    // the whole name. The text is kept in official_, so the returned pointer is valid until the
    // next call on this block.
    const char* officialNameText() const override {
        const std::string name = this->name();
        official_ = name.substr(0, name.find(" Block"));
        return official_.c_str();
    }
    // Reverses officialNameText: "Hello.1" makes the member name "Hello.1 Block".
    void setOfficialNameAndRename(const char* text) override {
        setName((std::string(text) + " Block").c_str());
    }
    // The functions from here to charMetrics answer that there is nothing to delete or measure.
    // They exist so that the class can be instantiated.
    int isLinked() const override { return 0; }
    bool deleteChar(int /*i*/) override { return false; }
    void lowerCharOrigIndex(int /*i*/) override {}
    bool isBlankChar(int /*i*/) const override { return false; }
    bool charMetrics(int /*i*/, double& /*width*/, double& /*baseY*/,
                     double& /*baseShift*/) const override {
        return false;
    }

  private:
    // Mutable because the const officialNameText() fills it. It owns the characters behind the
    // pointer returned there.
    mutable std::string official_;
};

// With no existing member the question is about the target's text objects as a whole, and
// answering kMergeRenameNew there keeps them. A clash between two members is answered with
// replace.
MergeDecision keepText(SceneMember* existing, SceneMember* /*incoming*/) {
    return existing == nullptr ? kMergeRenameNew : kMergeReplaceOld;
}

MergeDecision clearText(SceneMember* existing, SceneMember* /*incoming*/) {
    return existing == nullptr ? kMergeReplaceOld : kMergeReplaceOld;
}

TEST_F(MergeTest, WholeSceneMergeReplacesTextObjectsUnlessTheCallbackKeepsThem) {
    struct Case {
        MergeClashCallback callback;
        bool kept;
    };
    // Without a callback the text objects are replaced, just as when the callback asks for it.
    const Case cases[] = {{nullptr, false}, {clearText, false}, {keepText, true}};
    for (const Case& c : cases) {
        SceneX source;
        member(source, kMemberTextBlock, "TextBlock", "Hello Block");
        SceneX target;
        // Bears the same name as the source's block, which puts its character "Hello 1" at stake.
        // "Other Block" has no counterpart in the source, so its character survives in all three
        // cases.
        CopyMember* hello = member(target, kMemberTextBlock, "TextBlock", "Hello Block");
        CopyMember* other = member(target, kMemberTextBlock, "TextBlock", "Other Block");
        auto* h = new TestCharacter(&target, "Hello 1", hello);
        new TestCharacter(&target, "Other 1", other);
        // Selected so that the count of 0 below means something: the merge empties the selection
        // even in the case where the object is kept.
        target.select(h, false);
        copyMembersInto(&target, &source, c.callback, nullptr, false);
        EXPECT_EQ(target.findObject("Hello 1") != nullptr, c.kept);
        EXPECT_NE(target.findObject("Other 1"), nullptr);
        EXPECT_EQ(target.selectionCount(), 0);
    }
}

TEST_F(MergeTest, WholeSceneMergeReplacesTracksOnlyWhenTheSourceHasSome) {
    SceneX empty;
    SceneX target;
    member(target, kMemberAnimTrack, "AnimTrack", "T1");
    member(target, kMemberAnimTrack, "AnimTrack", "T2");
    copyMembersInto(&target, &empty, nullptr, nullptr, false);
    EXPECT_EQ(target.animTrackCount(), 2);
    SceneX one;
    member(one, kMemberAnimTrack, "AnimTrack", "T2", 5);
    copyMembersInto(&target, &one, nullptr, nullptr, false);
    // The tracks are replaced as a set, not one by one: "T1" is gone although the source has no
    // track of that name, and "T2" is the source's with value 5.
    ASSERT_EQ(target.animTrackCount(), 1);
    EXPECT_STREQ(target.animTrack(0)->name(), "T2");
    EXPECT_EQ(static_cast<CopyMember*>(target.animTrack(0))->value, 5);
}

TEST_F(MergeTest, WholeSceneMergeTakesKindsInOrderAndHonoursOverrideAndStop) {
    SceneX source;
    material(source, "A", 1);
    material(source, "B", 1);
    material(source, "C", 1);
    member(source, kMemberProfile, "ProfileT", "P", 1);
    new Group(&source, "Folder");
    new CameraX(&source, "Cam");
    // The word override is special only in certain places of a declaration, so it is a legal
    // variable name here.
    SceneX override;
    material(override, "B", 9);
    SceneX target;
    material(target, "A", 0);
    material(target, "B", 0);
    material(target, "C", 0);
    // Replace everything, remembered: no further questions.
    gCalls = 0;
    gAnswer = 0x12;
    // "A" clashes first and is asked about; the answer 0x12 is remembered, so "B" and "C" are
    // replaced without another call.
    EXPECT_EQ(copyMembersInto(&target, &source, answer, &override, false), 0x12);
    EXPECT_EQ(gCalls, 1);
    // The override scene has its own "B" with value 9, which wins over the source's 1. "C" is not
    // in the override scene and takes the source's value.
    EXPECT_EQ(static_cast<CopyMember*>(target.findMember("B"))->value, 9);
    EXPECT_EQ(static_cast<CopyMember*>(target.findMember("C"))->value, 1);
    EXPECT_NE(target.findProfile("P"), nullptr);
    EXPECT_NE(target.findCamera("Cam"), nullptr);
    // Groups are left out of a whole-scene merge, although the source has one.
    EXPECT_EQ(target.findGroup("Folder"), nullptr);
    // Stop ends the materials after the first clash; the profiles that follow still come.
    SceneX stopped;
    material(stopped, "A", 0);
    gAnswer = kMergeStop;
    // The stop decision is returned to the caller, yet it ends only the kind in which it was
    // given.
    EXPECT_EQ(copyMembersInto(&stopped, &source, answer, nullptr, false), kMergeStop);
    EXPECT_EQ(stopped.findMember("B"), nullptr);
    EXPECT_NE(stopped.findProfile("P"), nullptr);
    EXPECT_NE(stopped.findCamera("Cam"), nullptr);
}

TEST_F(MergeTest, RenamingEveryClashKeepsTheNewNamesInTheSource) {
    SceneX source;
    CopyMember* a = material(source, "A", 7);
    CopyMember* b = material(source, "B", 7);
    CopyMember* c = material(source, "C", 7);
    SceneX target;
    material(target, "A");
    material(target, "B");
    gCalls = 0;
    gAnswer = 0x14;
    // "A" is asked about once, the remembered 0x14 renames "B" without a question, and "C" is free
    // and keeps its name.
    EXPECT_EQ(copyMembersInto(&target, &source, answer, nullptr, false), 0x14);
    EXPECT_EQ(gCalls, 1);
    EXPECT_STREQ(a->name(), "A.1");
    EXPECT_STREQ(b->name(), "B.1");
    EXPECT_STREQ(c->name(), "C");
    // The target's own "A" and "B", plus "A.1", "B.1" and "C".
    EXPECT_EQ(target.materialCount(), 5);
    EXPECT_NE(target.findMember("B.1"), nullptr);
}

TEST_F(MergeTest, AnimationGlobalsAreReplacedWhenSetOnly) {
    // Uses the create function that offers AnimGlobalsInterface, as the merge has to ask the
    // source's globals whether they changed.
    ScopedClass globals(kGlobalsToken, copyMemberClass(createCopyGlobals));
    SceneX source;
    SceneX target;
    auto* own = static_cast<CopyMember*>(target.animGlobals());
    // The source's value is still 0 at this point, so its globals count as unchanged and nothing
    // is assigned.
    copyMembersInto(&target, &source, nullptr, nullptr, false);
    EXPECT_EQ(own->assignedIn, -1);
    static_cast<CopyMember*>(source.animGlobals())->value = 30;
    gCalls = 0;
    // An answer of 1 would ignore the incoming member. The value of 30 and the call count of 0
    // show that the globals are assigned without asking the callback.
    gAnswer = 1;
    EXPECT_EQ(copyMembersInto(&target, &source, answer, nullptr, false), 0);
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(own->value, 30);
}

TEST_F(MergeTest, ImportNamesAvoidTheTargetAndFollowTextBlocks) {
    SceneX source;
    // Has to be a CopyTextBlock: the renaming works on the official name "Hello", which a plain
    // CopyMember does not provide.
    auto* block = new CopyTextBlock(&source, "Hello Block");
    auto* letter = new TestCharacter(&source, "Hello 1", block);
    auto* bare = new TestCharacter(&source, "HelloX", block);
    CopyMember* gold = material(source, "Gold");
    CopyMember* defaultMtl = material(source, "defaultMtl");
    CopyMember* track = member(source, kMemberAnimTrack, "AnimTrack", "Track");
    auto* cube = new scene_test_members::TestObject(&source, "Cube");
    auto* camera = new CameraX(&source, "Cam");
    // Blocks "Gold.1" within the source itself, so "Gold", which is taken in the target, must move
    // on to "Gold.2".
    material(source, "Gold.1");

    SceneX target;
    // An ordinary object, not a text block. Its name alone is enough to push the block's official
    // name on to "Hello.1".
    new scene_test_members::TestObject(&target, "Hello");
    material(target, "Gold");
    material(target, "defaultMtl");
    member(target, kMemberAnimTrack, "AnimTrack", "Track");
    new scene_test_members::TestObject(&target, "Cube");
    new CameraX(&target, "Cam");

    prepareImportNames(&source, &target);
    EXPECT_NE(source.findTextBlock("Hello.1 Block"), nullptr);
    // The part that matches the old official name is exchanged and the " 1" behind it is kept.
    EXPECT_STREQ(letter->name(), "Hello.1 1");
    // "HelloX" has no space and number after the block's name, and what follows the new name
    // becomes a question mark.
    EXPECT_STREQ(bare->name(), "Hello.1?");
    EXPECT_STREQ(gold->name(), "Gold.2");
    // Taken in the target as well, but left alone: defaultMtl is a shared member, for which a
    // merge uses the one already there.
    EXPECT_STREQ(defaultMtl->name(), "defaultMtl");
    EXPECT_STREQ(track->name(), "Track.1");
    EXPECT_STREQ(cube->name(), "Cube.1");
    // The camera keeps its name although the target also has a "Cam"; this step does not rename
    // cameras.
    EXPECT_STREQ(camera->name(), "Cam");
}

// A member that counts how often its ports were wired.
class WiredMember : public TestMember {
  public:
    WiredMember(Scene* scene, const char* name) : TestMember(scene, kMemberMaterial, name) {}
    // Counts instead of setting a flag, so that a member wired twice is noticed as well.
    void connectPorts() override { ++wired; }
    int wired = 0;
};

// After a block, every member it made is wired once and no older one: also a member that
// entered its list before older members, where a walk from the list's tail alone misses it.
TEST(SceneXWiring, EveryMemberMadeInABlockIsWiredWhereverItEnteredItsList) {
    SceneX scene;
    auto* older = new WiredMember(&scene, "Older");
    // Taken after "Older" and before the other two, so it separates the members to be wired from
    // those to be left alone. Moving this line would change which members count as new.
    const uint64_t before = SceneMember::lastSerial();
    scene.resetEnteredCounts();
    auto* appended = new WiredMember(&scene, "Appended");
    auto* inFront = new WiredMember(&scene, "InFront");
    // Taking the member out and entering it again changes its place in the list but not the time
    // of its making, so it still counts as made after the noted serial.
    scene.removeMember(inFront, kMemberMaterial);
    scene.insertMember(inFront, kMemberMaterial, -1);
    scene.connectPortsMadeAfter(before);
    EXPECT_EQ(older->wired, 0);
    EXPECT_EQ(appended->wired, 1);
    // Exactly 1 is expected: the member must neither be missed because of its place nor be wired a
    // second time.
    EXPECT_EQ(inFront->wired, 1);
}

}  // namespace scene_x_merge_test
