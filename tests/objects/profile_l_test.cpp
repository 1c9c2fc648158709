/*
 * Checks the profile kind that stores only a position in the library and copies the entry's
 * outline when told to load. The fixture builds a three-entry library scene and installs it for
 * the program, so the fetches in the tests go through that shared state. Setting the index and
 * loading are separate steps: the index alone brings no outline, and a load without a matching
 * entry reports -1. The later tests carry the index through copying, through a scene file that
 * holds no outline, and through the first edit, which swaps the profile for one that stores its
 * own outline.
 */
#include "objects/profile_l.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "core/a_file_io.h"
#include "core/command_io.h"
#include "core/numbered_name.h"
#include "objects/library_profile_edit.h"
#include "objects/object_x_style.h"
#include "objects/profile_classes.h"
#include "objects/profile_i.h"
#include "objects/style_classes.h"
#include "scene/default_scene.h"
#include "scene/default_scene_services.h"
#include "scene/member_class_registry.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/geometry/curve_builders.h"
#include "tests/scene/scene_test_members.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

namespace profile_l_test {

using namespace curve_builders;

// One shape with one curve, so pointCount() gives back the number of points passed in: 2 for the
// flat entry, 4 for the bevels.
InputProfile2 openLine(std::vector<Vector2> pts) {
    CompositeCurve2 shape;
    shape.baseCurves.append(linear(pts));
    return outlineOf({shape});
}

// A small library scene of stored-outline entries, installed as the program's library for the
// test and removed after it.
class ProfileLTest : public scene_files::WithSceneFiles<> {
  protected:
    // Creation order fixes the positions the tests use. Entries 1 and 2 differ only in the y of
    // their third point, 99.996101 against 89.995102, so comparing outlines can tell a fetch of
    // one from a fetch of the other. The library is served only once it is filled.
    void SetUp() override {
        started_program::start();
        library = new SceneX("library");
        entry(library, "Basic, Flat Sides", openLine({{0, 0.0049}, {0, 99.996101}}));
        entry(library, "Bevel, Small Front",
              openLine({{0, -0.0049}, {10, 10.0049}, {10, 99.996101}, {0, 99.996101}}));
        entry(library, "Bevel, Small",
              openLine({{0, -0.0049}, {10, 10.0049}, {10, 89.995102}, {0, 99.996101}}));
        served = std::make_unique<scene_test_members::ScopedLibrary>(library);
    }
    // The library is withdrawn before it is deleted, so the program is not left serving a scene
    // that is gone.
    void TearDown() override {
        served.reset();
        delete library;
    }
    static void entry(SceneX* s, const char* name, const InputProfile2& outline) {
        auto* p = new ProfileI(s, name);
        p->profilePort()->setOutline(outline);
    }
    // An empty outline counts 0. The outline pointer itself must not be null, as it is read
    // without a check.
    static int pointCount(Profile* p) {
        int n = 0;
        for (const CompositeCurve2& s : p->outline()->shapes)
            for (const Curve2& c : s.baseCurves)
                n += c.pointCount();
        return n;
    }

    SceneX* library = nullptr;
    std::unique_ptr<scene_test_members::ScopedLibrary> served;
    SceneX scene;
};

TEST_F(ProfileLTest, NewProfileIsKindTwoWithNoEntryAndLibraryDefaults) {
    auto* p = new ProfileL(&scene, "lib");
    EXPECT_EQ(p->kind(), kProfileL);
    EXPECT_EQ(p->libIdx(), -1);
    EXPECT_EQ(p->outline()->shapes.count(), 0);
    EXPECT_STREQ(p->className(), "ProfileL");
    EXPECT_EQ(p->flattenedPort(kProfilePreview)->profileInput.sourcePort(), p->profilePort());
    auto* r2d = static_cast<Profile::FlattenedProfileSettings*>(
        p->flattenedPort(kProfilePreview2D)->settings());
    ASSERT_NE(r2d, nullptr);
    EXPECT_EQ(r2d->tolerance, 0.1);
    EXPECT_EQ(r2d->shadingAngle, 30.0);
    EXPECT_EQ(r2d->stepCount, 0);
    EXPECT_FALSE(r2d->fixedSteps);
    for (int q : {kProfilePreview, kProfileRender}) {
        auto* r = static_cast<Profile::FlattenedProfileSettings*>(p->flattenedPort(q)->settings());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->tolerance, 1.5);
        EXPECT_EQ(r->minContourArea, 0.0);
    }
    // No entry to load: the outline stays empty.
    EXPECT_EQ(p->loadFromLibrary(), -1);
    EXPECT_EQ(p->outline()->shapes.count(), 0);
}

TEST_F(ProfileLTest, SetLibIdxStampsWithoutFetchingAndLoadCopiesTheEntry) {
    auto* p = new ProfileL(&scene, "lib");
    const uint64_t before = p->outlineStamp();
    p->setLibIdx(2);
    EXPECT_EQ(p->libIdx(), 2);
    // The stamp moves with the index although the outline is still empty, so a reader comparing
    // stamps learns of the change before the load.
    EXPECT_GT(p->outlineStamp(), before);
    EXPECT_EQ(p->outline()->shapes.count(), 0);
    ASSERT_EQ(p->loadFromLibrary(), 0);
    EXPECT_TRUE(*p->outline() == *ProfileL::libraryEntry(2)->outline());
    ProfileGeometry* g = p->flattened(true, false, false, 1.5, 30);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->numContours(), 1);

    const uint64_t loaded = p->outlineStamp();
    p->updateAutoHandles();
    EXPECT_GT(p->outlineStamp(), loaded);

    // Positions outside the library, and no library at all.
    for (int bad : {-1, 3, 107, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ProfileL::libraryEntry(bad), nullptr);
        p->setLibIdx(bad);
        EXPECT_EQ(p->loadFromLibrary(), -1);
        // A failed load leaves the outline alone: the four points are those of entry 2, fetched
        // before the loop.
        EXPECT_EQ(pointCount(p), 4);
    }
    served->serve(nullptr);
    // Position 0 is a valid entry, so only the missing library can make it fail here.
    EXPECT_EQ(ProfileL::libraryEntry(0), nullptr);
    p->setLibIdx(0);
    EXPECT_EQ(p->loadFromLibrary(), -1);
}

TEST_F(ProfileLTest, CopiesTakeTheIndexAndTheOutline) {
    auto* src = new ProfileL(&scene, "src");
    src->setLibIdx(1);
    ASSERT_EQ(src->loadFromLibrary(), 0);
    // Four routes to a copy go through the same checks: a named clone, assignment into an existing
    // profile, a copy into another scene, and a clone made by class name.
    ProfileL* clone = ProfileL::cloneNamed(&scene, "clone", *src);
    auto* other = new ProfileL(&scene, "other");
    other->assignFrom(*src);
    SceneX second;
    ProfileL* copy = ProfileL::copyFrom(&second, *src, 0);
    auto* viaRegistry = dynamic_cast<ProfileL*>(
        MemberClassRegistry::instance().cloneNamed("ProfileL", &scene, "registered", src));
    ASSERT_NE(viaRegistry, nullptr);
    for (ProfileL* p : {clone, other, copy, viaRegistry}) {
        SCOPED_TRACE(p->name());
        EXPECT_EQ(p->libIdx(), 1);
        EXPECT_TRUE(*p->outline() == *src->outline());
        // A copy has to be wired to its own ports. A bounds port still reading the source's
        // flattened profile could show the right numbers until one of the two outlines changed.
        EXPECT_EQ(p->boundsPort(kProfilePreview)->flattenedInput.sourcePort(),
                  p->flattenedPort(kProfilePreview));
        ProfileBounds b;
        p->bounds(b);
        EXPECT_NEAR(b.maxX, 10.0, 1e-9);
    }
    EXPECT_STREQ(copy->name(), "src");
}

TEST_F(ProfileLTest, DefaultSceneAddsLibraryProfilesThroughTheServices) {
    EXPECT_EQ(libraryProfileCount(), 3);
    EXPECT_STREQ(libraryProfileName(2), "Bevel, Small");
    // The service sets the index, loads and names the profile after the entry in one call, so the
    // four points are there at once.
    auto* p = dynamic_cast<ProfileL*>(addLibraryProfile(&scene, 2));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name(), "Bevel, Small");
    EXPECT_EQ(p->libIdx(), 2);
    EXPECT_EQ(pointCount(p), 4);
    EXPECT_EQ(addLibraryProfile(&scene, 3), nullptr);
}

TEST_F(ProfileLTest, WrittenAsIndexAndReadBackFromTheLibrary) {
    auto* p = new ProfileL(&scene, "Bevel, Small");
    p->setLibIdx(2);
    ASSERT_EQ(p->loadFromLibrary(), 0);
    // An edit in place is not saved: the file keeps only the index.
    p->outline()->shapes[0].baseCurves[0].point(1)->setPosition({50, 50});
    const std::string file = write(scene, "lib.vlscene");
    const std::string text = readAll(file);
    EXPECT_NE(text.find("begin ProfileL\n"), std::string::npos) << text;
    EXPECT_NE(text.find("libIdx 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("load\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("InputProfile2"), std::string::npos) << text;

    SceneX back;
    // The load line fetches its entry while the file is read, so the library has to be served at
    // this moment.
    ASSERT_EQ(loadSceneFile(file.c_str(), &back, false), 0) << commandErrorText;
    auto* q = dynamic_cast<ProfileL*>(back.findProfile("Bevel, Small"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->libIdx(), 2);
    EXPECT_TRUE(*q->outline() == *ProfileL::libraryEntry(2)->outline());
    EXPECT_EQ(readAll(write(back, "lib2.vlscene")), text);
}

TEST_F(ProfileLTest, StoredLinesRead) {
    struct Case {
        const char* what;
        const char* body;  // lines inside the ProfileL block
        int result;
        int libIdx;
        int points;           // of the outline after reading
        const char* failure;  // part of commandErrorText, or null
    };
    // When the load fails, the index stays as read: 107 and -5 are kept while the outline remains
    // empty. A word in place of the number leaves the default of -1. An index without a load line
    // reads successfully but gives 0 points.
    const Case cases[] = {
        {"first entry", "libIdx 0\nload\n", 0, 0, 2, nullptr},
        {"last entry", "libIdx 2\nload\n", 0, 2, 4, nullptr},
        {"index only", "libIdx 1\n", 0, 1, 0, nullptr},
        {"past the end", "libIdx 107\nload\n", -1, 107, 0, "<<load>> for class <<ProfileL>>"},
        {"negative", "libIdx -5\nload\n", -1, -5, 0, "<<load>> for class <<ProfileL>>"},
        {"no index", "load\n", -1, -1, 0, "<<load>> for class <<ProfileL>>"},
        {"bad index", "libIdx many\n", -1, -1, 0, "<<libIdx>> for class <<ProfileL>>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("cases.vlscene");
        {
            std::ofstream out(file, std::ios::binary);
            out << " name \"s\"\n begin ProfileL\n  name \"p\"\n"
                << c.body << " end ProfileL\nend SceneX\n";
        }
        SceneX s;
        // Cleared so that a message left by the case before cannot satisfy the search below.
        commandErrorText[0] = 0;
        EXPECT_EQ(loadSceneFile(file.c_str(), &s, false), c.result);
        auto* p = dynamic_cast<ProfileL*>(s.findProfile("p"));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->libIdx(), c.libIdx);
        EXPECT_EQ(pointCount(p), c.points);
        if (c.failure != nullptr) {
            EXPECT_NE(std::string(commandErrorText).find(c.failure), std::string::npos)
                << commandErrorText;
        }
    }
}

// The first edit of a library profile turns it into a stored-outline profile in its place, so the
// edit survives saving; the styles naming it follow, and undo brings the library profile back.
TEST_F(ProfileLTest, FirstEditKeepsTheEditThroughSaving) {
    registerStyleClasses(MemberClassRegistry::instance());
    setUndoDepth(&scene, 10);
    // Neighbours on both sides show whether the replacement takes over the library profile's
    // position, 1, rather than going to the end of the list.
    new ProfileI(&scene, "before");
    auto* lib = new ProfileL(&scene, "Bevel, Small");
    lib->setLibIdx(2);
    ASSERT_EQ(lib->loadFromLibrary(), 0);
    new ProfileI(&scene, "after");
    auto* style = new ObjectXStyle(&scene, "style", 0);
    style->setPerimProfile("Bevel, Small");
    ASSERT_EQ(style->perimProfile(), lib);

    auto* stranger = static_cast<Profile*>(scene.findProfile("before"));
    EXPECT_EQ(profileForEditing(stranger), stranger);

    Profile* editable = profileForEditing(lib);
    // From here on the test works with the replacement and leaves `lib` alone, since the scene no
    // longer lists it at its position.
    ASSERT_NE(editable, nullptr);
    EXPECT_STREQ(editable->className(), "ProfileI");
    EXPECT_STREQ(editable->name(), "Bevel, Small");
    EXPECT_EQ(scene.profileCount(), 3);
    EXPECT_EQ(scene.profile(1), editable);
    // The style has to follow in two places: the profile it names and the source that its six
    // ports read from.
    EXPECT_EQ(style->perimProfile(), editable);
    for (int port = 0; port < 6; ++port)
        EXPECT_EQ(style->flattenedPort(port)->profileInput.sourcePort(), editable->profilePort());
    EXPECT_TRUE(*editable->outline() == *ProfileL::libraryEntry(2)->outline());
    // Asking again changes nothing, so an editor can make this call before an edit without piling
    // up replacements.
    EXPECT_EQ(profileForEditing(editable), editable);

    // The editor's own undo level, then the edit.
    checkpointMember(editable, false);
    // The checkpoint has to come before this move, or the saved state would already contain the
    // moved point.
    editable->outline()->shapes[0].baseCurves[0].point(1)->setPosition({50, 50});
    editable->updateAutoHandles();
    const std::string file = write(scene, "edited.vlscene");
    SceneX back;
    ASSERT_EQ(loadSceneFile(file.c_str(), &back, false), 0) << commandErrorText;
    auto* reread = dynamic_cast<ProfileI*>(back.findProfile("Bevel, Small"));
    ASSERT_NE(reread, nullptr);
    const Vector2 moved = reread->outline()->shapes[0].baseCurves[0].point(1)->position();
    EXPECT_EQ(moved.x, 50.0);
    EXPECT_EQ(moved.y, 50.0);

    DynArray<SceneMember*> list;
    EXPECT_GE(undoStep(&scene, list), 0);
    // Looked up again by name, since the undo step may have put another object in the profile's
    // place.
    auto* undone = dynamic_cast<Profile*>(scene.findProfile("Bevel, Small"));
    ASSERT_NE(undone, nullptr);
    EXPECT_TRUE(*undone->outline() == *ProfileL::libraryEntry(2)->outline());
}

}  // namespace profile_l_test
