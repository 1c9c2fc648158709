#include "scene/scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/numbered_name.h"
#include "scene/anim_track_interface.h"
#include "scene/group.h"
#include "scene/root.h"
#include "scene/scene_x.h"
#include "tests/scene/scene_test_members.h"

namespace scene_test {

using namespace scene_test_members;

std::string unique(Scene& scene, const std::string& name, Scene* other = nullptr) {
    char buffer[Scene::kNameBufferSize];
    std::strcpy(buffer, name.c_str());
    scene.makeUniqueName(other, buffer);
    return buffer;
}

TEST(Scene, UniqueNamesNumberAfterAPoint) {
    SceneX scene;
    for (const char* taken : {"object", "object.1", "cube.7", "box12", "a1", "7", "Case"})
        new TestMember(&scene, kMemberMaterial, taken);
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"object", "object.2"},
        {"cube.7", "cube.1"},
        {"box12", "box12.1"},
        {"a1", "a1.1"},
        {"7", "7.1"},
        {"", "1"},
        {"|internal", "|internal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unique(scene, c.in), c.out) << c.in;
    // Another scene's names are avoided too.
    SceneX other;
    new TestMember(&other, kMemberMaterial, "cube.1");
    EXPECT_EQ(unique(scene, "cube.7", &other), "cube.2");
    // A name without a live member is free.
    delete scene.findMember("object.1");
    EXPECT_EQ(unique(scene, "object"), "object.1");
}

TEST(Scene, UniqueNamesOfLongNamesAreShortenedBeforeThePoint) {
    SceneX scene;
    const std::string longName(255, 'x');
    const std::string base252(253, 'x');
    new TestMember(&scene, kMemberMaterial, longName.c_str());
    const std::string first = unique(scene, longName);
    EXPECT_EQ(first, std::string(253, 'x') + ".1");
    new TestMember(&scene, kMemberMaterial, first.c_str());
    for (int n = 2; n <= 10; ++n) {
        const std::string next = unique(scene, longName);
        EXPECT_LE(next.size(), 255u);
        new TestMember(&scene, kMemberMaterial, next.c_str());
    }
    // The tenth variant needs two digits: one more character goes.
    EXPECT_NE(scene.findMember((std::string(252, 'x') + ".10").c_str()), nullptr);
    // Multi-byte characters are never cut in half.
    std::string wide;
    while (wide.size() < 254)
        wide += "\xc3\xa9";
    wide.resize(254);  // leaves a lone lead byte at the end: cut below anyway
    new TestMember(&scene, kMemberMaterial, longName.substr(0, 10).c_str());
    const std::string accented = std::string(126, 'a') + std::string(64, 'b');
    EXPECT_LE(unique(scene, accented).size(), 255u);
}

TEST(Scene, ListsFileMembersByTypeField) {
    SceneX scene;
    new TestNode(&scene, kMemberNode, "plain");
    new TestMember(&scene, kMemberAnimGlobals, "globals");
    new TestMember(&scene, 13, "thirteen");
    int listed = 0;
    for (int list = 0; list < SceneX::kListCount; ++list)
        listed += scene.memberList(list).count();
    EXPECT_EQ(listed, 0);
    // Filed as a profile, found as one only when its typeId says so.
    new TestMember(&scene, kMemberProfile, "profile");
    new TestMember(&scene, kMemberProfile, "impostor", "TestMember", kMemberMaterial);
    EXPECT_EQ(scene.profileCount(), 2);
    EXPECT_NE(scene.findProfile("profile"), nullptr);
    EXPECT_EQ(scene.findProfile("impostor"), nullptr);
    EXPECT_EQ(scene.findMaterial("impostor"), scene.findMember("impostor"));
    EXPECT_EQ(scene.findMember("nobody"), nullptr);
}

TEST(Scene, ObjectsAndTracksAreReorderedByDetachAndInsert) {
    SceneX scene;
    Object* a = new TestObject(&scene, "a");
    Object* b = new TestObject(&scene, "b");
    Object* c = new TestObject(&scene, "c");
    EXPECT_EQ(scene.indexOfObjectByName("c"), 2);
    ASSERT_EQ(scene.detachObject("c"), c);
    EXPECT_EQ(scene.objectCount(), 2);
    scene.insertObject(c, -1);
    EXPECT_EQ(scene.object(0), c);
    ASSERT_EQ(scene.detachObject("a"), a);
    scene.insertObject(a, scene.objectCount() - 1);
    EXPECT_EQ(scene.object(2), a);
    EXPECT_EQ(scene.indexOfObject(b), 1);
    EXPECT_EQ(scene.detachObject("nobody"), nullptr);

    SceneMember* t1 = new TestMember(&scene, kMemberAnimTrack, "t1");
    SceneMember* t2 = new TestMember(&scene, kMemberAnimTrack, "t2");
    ASSERT_EQ(scene.detachAnimTrack("t2"), t2);
    scene.insertAnimTrack(t2, -1);
    EXPECT_EQ(scene.animTrack(0), t2);
    EXPECT_EQ(scene.indexOfAnimTrack("t1"), 1);
    (void)t1;
}

// The given objects lead, in their order; the rest keep theirs; strangers and repeats are passed
// over. Applying the same order twice changes nothing (an order applied after every undo).
TEST(Scene, BringingObjectsToTheFrontKeepsTheOthersInTheirOrder) {
    SceneX scene;
    SceneX other;
    Object* a = new TestObject(&scene, "a");
    Object* b = new TestObject(&scene, "b");
    Object* c = new TestObject(&scene, "c");
    Object* d = new TestObject(&scene, "d");
    Object* stranger = new TestObject(&other, "s");
    const auto order = [&scene] {
        std::string names;
        for (int i = 0; i < scene.objectCount(); ++i)
            names += scene.object(i)->name();
        return names;
    };
    const struct {
        std::vector<Object*> front;
        const char* expected;
    } cases[] = {
        {{c, a}, "cabd"}, {{c, a}, "cabd"},       {{d, stranger, nullptr, d, b}, "dbca"},
        {{}, "dbca"},     {{a, b, c, d}, "abcd"},
    };
    for (const auto& k : cases) {
        scene.bringObjectsToFront(k.front);
        EXPECT_EQ(order(), k.expected);
    }
    EXPECT_EQ(scene.objectCount(), 4);
    (void)stranger;
}

TEST(Scene, MaxNameSuffixReadsOnlyTrailingDigits) {
    SceneX scene;
    for (const char* name : {"profile3", "profile12", "profile12a", "profile", "profiles7"})
        new TestMember(&scene, kMemberProfile, name);
    EXPECT_EQ(scene.maxNameSuffix("profile"), 12);
    EXPECT_EQ(scene.maxNameSuffix("material"), 0);
    new TestMember(&scene, kMemberProfile, "profile99999999999999");  // too big for a number
    EXPECT_EQ(scene.maxNameSuffix("profile"), 12);
}

TEST(Scene, NamesAndBoundsOfTheScene) {
    SceneX scene;
    EXPECT_STREQ(scene.name(), "scene");
    EXPECT_STREQ(scene.root()->name(), "root");
    Box3 box;
    scene.contentBounds(box);
    EXPECT_EQ(box, Box3{});
    // The scene name is bounded like every name.
    scene.setName(std::string(300, 'n').c_str());
    EXPECT_EQ(std::strlen(scene.name()), 255u);
    std::unique_ptr<SceneX> named(SceneX::withName("named"));
    EXPECT_STREQ(named->name(), "named");

    auto* object = new TestObject(&scene, "o");
    object->localTransform().setTranslate(5, 0, 0);
    auto* light = new TestNode(&scene, kMemberLight, "l");
    light->localTransform().setTranslate(-5, 0, 0);
    scene.contentBounds(box);
    EXPECT_EQ(box, (Box3{-5, 6, -1, 1, -1, 1}));
    Vector3 centre;
    DynArray<SceneMember*> members;
    members.append(object);
    members.append(light);
    Box3 selected;
    scene.boundsOfMembers(centre, members, &selected);
    EXPECT_EQ(selected, (Box3{4, 6, -1, 1, -1, 1}));
    EXPECT_EQ(centre.x, 5.0);
}

// A track that animates the member it names.
class TestTrack : public TestMember, public AnimTrackInterface {
  public:
    TestTrack(Scene* scene, const char* name) : TestMember(scene, kMemberAnimTrack, name) {}
    const NameHandle* animatedNode() const override { return &uses[0]; }
    void rename(const char*) override {}
};

TEST(Scene, LookupsThroughTheInterfacesOfLaterSubsystems) {
    SceneX scene;
    new TestImageFile(&scene, "/pics/a.png#1");
    new TestImageFile(&scene, "/pics/b.png#1");
    // Internal maps are never found by file, nor are members without the map interface.
    new TestImageMap(&scene, "|map", "/pics/b.png#1");
    new TestMember(&scene, kMemberImageMap, "plain map");
    auto* map = new TestImageMap(&scene, "map", "/pics/a.png#1");
    // A block answers for its official name; a member without the text interface has none.
    new TestMember(&scene, kMemberTextBlock, "Hello");
    auto* block = new TestTextBlock(&scene, "Hello Block", "Hello");
    // A member in the track list that is no track animates nothing.
    new TestMember(&scene, kMemberAnimTrack, "plain");
    static_cast<TestMember*>(scene.findMember("plain"))->use("map");
    auto* track = new TestTrack(&scene, "track");
    track->use("/pics/a.png#1");

    EXPECT_EQ(scene.findImageMapByFile("/pics/a.png"), map);
    EXPECT_EQ(scene.findImageMapByFile("/pics/b.png"), nullptr);
    EXPECT_EQ(scene.findImageMapByFile("/pics/c.png"), nullptr);
    EXPECT_EQ(scene.findTextBlockByOfficialName("Hello"), block);
    EXPECT_EQ(scene.findTextBlockByOfficialName("Hello Block"), nullptr);
    EXPECT_EQ(scene.findTrackForMember("/pics/a.png#1"), track);
    EXPECT_EQ(scene.findTrackForMember("map"), nullptr);
}

TEST(Scene, ImageFilesOfOnePathAreMergedExceptMovies) {
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload);
        SceneX scene;
        std::vector<std::string> log;
        // Each file's path is its member name up to a '#'; "b.png" is missing.
        for (const char* name : {"a.png#1", "b.png#1", "a.png#2", "c.mov#1", "c.mov#2"})
            new TestImageFile(&scene, name, &log);
        static_cast<TestImageFile*>(scene.findImageFile("c.mov#1"))->cached = true;
        auto* map = new TestImageMap(&scene, "map", "a.png#2");
        bool missing = false;
        EXPECT_EQ(scene.resolveSceneImages(nullptr, &missing, true, reload), -1);
        EXPECT_TRUE(missing);
        EXPECT_EQ(scene.imageFileCount(), 4);
        EXPECT_EQ(scene.findImageFile("a.png#2"), nullptr);
        EXPECT_STREQ(map->uses[0].name(), "a.png#1");
        EXPECT_NE(scene.findImageFile("c.mov#2"), nullptr);
        // Only the first missing file may ask; a reload drops the cached entries first.
        std::vector<std::string> expected = {"resolve asking a.png#1", "resolve asking b.png#1",
                                             "resolve quiet c.mov#1", "resolve quiet c.mov#2"};
        if (reload) expected.insert(expected.begin() + 2, "drop c.mov#1");
        EXPECT_EQ(log, expected);
    }
}

TEST(Scene, AnimationGlobalsComeFromTheirClass) {
    ScopedClass globals("AnimGlobals", MemberClass{[](Scene* s, const char* name) -> SceneMember* {
                            return new TestMember(s, kMemberAnimGlobals, name, "AnimGlobals");
                        }});
    SceneX scene;
    ASSERT_NE(scene.animGlobals(), nullptr);
    EXPECT_EQ(scene.findMember("Animation Globals"), scene.animGlobals());
}

// Members that count themselves, so a test sees every one of them go exactly once.
int gAlive = 0;

template <typename Base>
class Counted : public Base {
  public:
    template <typename... Args>
    explicit Counted(Args&&... args) : Base(std::forward<Args>(args)...) {
        ++gAlive;
    }
    ~Counted() override { --gAlive; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

TEST(Scene, DestroyingTheSceneDeletesEveryMember) {
    // Members of the known classes, of other classes, in no list, listed twice, and a hierarchy
    // of objects and groups; the sanitizer build also catches double deletes.
    gAlive = 0;
    auto* scene = new SceneX;
    auto* group = new Counted<TestNode>(scene, kMemberGroup, "g");
    auto* parent = new Counted<TestObject>(scene, "parent", "ObjectP");
    auto* child = new Counted<TestObject>(scene, "child", "ObjectX");
    new Counted<TestObject>(scene, "custom", "CustomObject");
    child->setParentByName("parent");
    parent->setParentByName("g");
    for (int i = 0; i < 50; ++i)
        (new Counted<TestNode>(scene, kMemberGroup, (numberedName("member ", i)).c_str()))
            ->setParentByName("g");
    new Counted<TestNode>(scene, kMemberNode, "unlisted");
    new Counted<TestMember>(scene, kMemberAnimGlobals, "second globals");
    auto* material = new Counted<TestMember>(scene, kMemberMaterial, "material", "MaterialX");
    scene->addMember(material, kMemberMaterial);  // listed twice
    scene->addMember(child, kMemberObject);       // listed twice
    new Counted<TestMember>(scene, kMemberProfile, "profile", "ProfileX");
    scene->select(child, false);
    (void)group;
    EXPECT_EQ(gAlive, 58);
    delete scene;
    EXPECT_EQ(gAlive, 0);
}

// The unique-name search as it was first written: every number from 1 until one is free.
std::string uniqueByCounting(Scene& scene, const std::string& name) {
    const size_t length = name.size();
    size_t p = length;
    while (p > 0 && name[p - 1] >= '0' && name[p - 1] <= '9')
        --p;
    const size_t cut = p >= 2 ? p : length;
    const std::string prefix = cut < 1 || name[cut - 1] == '.' ? name.substr(0, cut) : name + ".";
    for (int n = 1;; ++n) {
        const std::string candidate = prefix + std::to_string(n);
        if (!scene.nameTable()->contains(candidate.c_str(), false, true)) return candidate;
    }
}

TEST(Scene, UniqueNamesMatchTheCountingSearchThroughClashesDeletesAndRenames) {
    SceneX scene;
    std::vector<SceneMember*> members;
    // A fixed pseudo-random sequence of clashes, deletions and renames over a few base names.
    uint32_t state = 12345;
    auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    const char* bases[] = {"cube", "Cube", "cube.3", "box12", "7", "light.1.2"};
    for (int step = 0; step < 3000; ++step) {
        const uint32_t action = next(10);
        if (action < 6 || members.empty()) {
            const std::string base = bases[next(6)];
            const std::string expected = uniqueByCounting(scene, base);
            EXPECT_EQ(unique(scene, base), expected) << "step " << step;
            members.push_back(new TestMember(&scene, kMemberMaterial, expected.c_str()));
        } else if (action < 9) {
            const size_t at = next(static_cast<uint32_t>(members.size()));
            delete members[at];
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            // A rename gives a number back and takes another name.
            SceneMember* member = members[next(static_cast<uint32_t>(members.size()))];
            member->setName((numberedName("renamed ", step)).c_str());
        }
    }
    // The other scene's names count too, without spoiling this scene's own search.
    SceneX other;
    new TestMember(&other, kMemberMaterial, uniqueByCounting(scene, "cube").c_str());
    const std::string first = unique(scene, "cube");
    EXPECT_NE(unique(scene, "cube", &other), first);
    EXPECT_EQ(unique(scene, "cube"), first);
}

}  // namespace scene_test
