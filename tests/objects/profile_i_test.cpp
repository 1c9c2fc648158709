/*
 * Checks that copies of a ProfileI start with default flattening requests and their own port
 * connections, that bevel ends are turned and snapped, and that the artwork path and layer survive
 * a scene file. The file tests work in both directions: one writes a profile, loads it and writes
 * it again, while the other feeds hand-written blocks through readBlock and looks at the result,
 * the fields kept and commandErrorText. That text is shared global state, so readBlock clears it
 * before each load.
 */
#include "objects/profile_i.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/command_io.h"
#include "core/numbered_name.h"
#include "objects/profile_classes.h"
#include "scene/member_class_registry.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

namespace profile_i_test {

using namespace curve_builders;

// One open shape with a single polyline, the form the bevel functions are given below.
InputProfile2 openLine(std::vector<Vector2> pts) {
    return outlineOf({shapeOf({linear(pts)})});
}

class ProfileITest : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override { started_program::start(); }

    ProfileI* make(const char* name, const InputProfile2& outline) {
        auto* p = new ProfileI(&scene, name);
        p->profilePort()->setOutline(outline);
        return p;
    }
    // Reads a scene holding one ProfileI block "p" with the given lines into s.
    int readBlock(SceneX& s, const std::string& body) {
        const std::string file = path("block.vlscene");
        {
            // The inner scope closes the stream, so the text is completely on disk before the
            // loader opens the file.
            std::ofstream out(file, std::ios::binary);
            out << " name \"s\"\n begin ProfileI\n  name \"p\"\n"
                << body << " end ProfileI\nend SceneX\n";
        }
        // Cleared so that a message from an earlier case can't satisfy the failure check of this
        // one.
        commandErrorText[0] = 0;
        return loadSceneFile(file.c_str(), &s, false);
    }

    SceneX scene;
};

// Every field of the three default requests, on a new profile and on each kind of copy, also
// after a caller has put other requests into the ports.
TEST_F(ProfileITest, EveryCopyStartsFromTheDefaultRequests) {
    ProfileI* src = make("src", openLine({{0, 0}, {10, 50}, {0, 100}}));
    // Flattening with unusual arguments leaves a changed request in a port of the source, which
    // copies must not take over.
    ASSERT_NE(src->flattenedFixed(false, true, 7, 45, true), nullptr);
    ProfileI* assigned = make("assigned", openLine({{0, 0}, {0, 100}}));
    // The target of the assignment gets changed requests as well, so assignFrom has to restore the
    // defaults and not merely leave the target's own alone.
    ASSERT_NE(assigned->flattened(false, true, true, 3.0, 60), nullptr);
    assigned->assignFrom(*src);
    // A second scene covers copying across scenes as well as within one.
    SceneX second;
    std::vector<ProfileI*> profiles = {new ProfileI(&scene, "new"),
                                       ProfileI::cloneNamed(&scene, "clone", *src),
                                       ProfileI::copyFrom(&second, *src, 0), assigned};
    // Same order as the profiles vector, since both are indexed by k.
    const char* what[] = {"new", "clone", "copy", "assigned"};
    for (size_t k = 0; k < profiles.size(); ++k) {
        SCOPED_TRACE(what[k]);
        ProfileI* p = profiles[k];
        for (int q : {kProfilePreview2D, kProfilePreview, kProfileRender}) {
            SCOPED_TRACE(q);
            // The port hands out its settings through a base type; the cast gives null if they are
            // of another kind, which the assertion below catches before any field is read.
            auto* r =
                dynamic_cast<Profile::FlattenedProfileSettings*>(p->flattenedPort(q)->settings());
            ASSERT_NE(r, nullptr);
            // The 2D preview differs from the other two requests in its finer tolerance and in
            // adding bounds points.
            EXPECT_EQ(r->tolerance, q == kProfilePreview2D ? 0.1 : 1.5);
            EXPECT_EQ(r->shadingAngle, 30.0);
            EXPECT_TRUE(r->applyPointModification);
            EXPECT_FALSE(r->applyMirror);
            EXPECT_FALSE(r->orientUpward);
            EXPECT_EQ(r->minContourArea, 0.0);
            EXPECT_FALSE(r->fixedSteps);
            EXPECT_EQ(r->stepCount, 0);
            EXPECT_FALSE(r->keepJointPoints);
            EXPECT_EQ(r->addBoundsPoints, q == kProfilePreview2D);
            // Each copy must be wired to its own ports, profile to flattened to bounds. A link
            // left on the source would make the copy follow the source's outline.
            EXPECT_EQ(p->flattenedPort(q)->profileInput.sourcePort(), p->profilePort());
            EXPECT_EQ(p->boundsPort(q)->flattenedInput.sourcePort(), p->flattenedPort(q));
        }
    }
}

TEST_F(ProfileITest, BevelEndsAreOrientedAndSnapped) {
    struct Case {
        const char* what;
        std::vector<Vector2> points;
        bool orient;                 // orientBevel, else snapBevelEndpoints
        std::vector<Vector2> after;  // the curve's points afterwards
    };
    // Ends up to 0.04 away from 0 or 100 snap, as 100.04 does, while 0.06 is too far. Turning
    // reverses the point order, so the downward bevel from (0.02, 99.97) to (0.01, 0.03) ends up
    // running from (0, 0) to (0, 100), with its middle point untouched.
    const Case cases[] = {
        {"downward bevel turned up",
         {{0.02, 99.97}, {10, 50}, {0.01, 0.03}},
         true,
         {{0, 0}, {10, 50}, {0, 100}}},
        {"upward bevel kept",
         {{0.03, -0.03}, {10, 50}, {0, 100.04}},
         true,
         {{0, 0}, {10, 50}, {0, 100}}},
        {"ends just too far stay", {{0.06, 0}, {0, 100.06}}, false, {{0.06, 0}, {0, 100.06}}},
        {"snap without turning", {{0.01, 99.99}, {0.03, 0.02}}, false, {{0, 100}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX s;
        auto* p = new ProfileI(&s, "bevel");
        p->profilePort()->setOutline(openLine(c.points));
        // Taken after the outline is set, so that only the bevel call can account for a later
        // increase.
        const uint64_t before = p->outlineStamp();
        if (c.orient)
            p->orientBevel();
        else
            p->snapBevelEndpoints();
        const InputProfile2* o = p->outline();
        ASSERT_NE(o, nullptr);
        // The stamp has to rise even in the case where no point moves, so a higher stamp doesn't
        // prove that the outline changed.
        EXPECT_GT(p->outlineStamp(), before);
        const Curve2& curve = o->shapes[0].baseCurves[0];
        // The count is checked first because the loop indexes the expected points by the curve's
        // own count.
        ASSERT_EQ(curve.pointCount(), static_cast<int>(c.after.size()));
        for (int i = 0; i < curve.pointCount(); ++i)
            EXPECT_EQ(curve.point(i)->position(), c.after[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(p->lacksUsablePaths(30.0), 0);
    }
}

TEST_F(ProfileITest, PathAndLayerWrittenAndReadBackUnchanged) {
    struct Case {
        const char* what;
        const char* filename;  // given to setFilename
        const char* layer;
        // Null means the path is kept exactly as given. Backslashes in a path become forward
        // slashes, whereas the one in the last case's layer has to stay.
        const char* stored;  // the path as kept
    };
    const Case cases[] = {
        {"plain", "/art/logo.ai", "Layer 1", "/art/logo.ai"},
        {"windows path", "C:\\art\\logo.ai", "", "C:/art/logo.ai"},
        {"nothing", "", "", ""},
        {"quotes and spaces", "/art/my \"best\" logo.ai", "Ebene \"2\" \\ x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX s;
        auto* p = new ProfileI(&s, "face");
        p->profilePort()->setOutline(openLine({{0, 0}, {12.5, 40}, {0, 100}}));
        p->setFilename(c.filename);
        p->setLayer(c.layer);
        const std::string stored = c.stored != nullptr ? c.stored : c.filename;
        EXPECT_STREQ(p->filename().c_str(), stored.c_str());
        const std::string file = write(s, "face.vlscene");
        const std::string text = readAll(file);
        // The Part's line order: name, filename, layer, then the outline block.
        const size_t name = text.find("name \"face\"");
        const size_t path = text.find("filename ");
        const size_t layer = text.find("layer ");
        const size_t outline = text.find("begin InputProfile2");
        EXPECT_LT(name, path);
        EXPECT_LT(path, layer);
        EXPECT_LT(layer, outline);
        // A missing entry gives npos, the largest value, which could pass as the right-hand side
        // of a comparison. Since the outline is known to be found and the others come before it,
        // all of them are present.
        EXPECT_NE(outline, std::string::npos);
        EXPECT_EQ(text.find("load"), std::string::npos);

        SceneX back;
        ASSERT_EQ(loadSceneFile(file.c_str(), &back, false), 0) << commandErrorText;
        auto* q = dynamic_cast<ProfileI*>(back.findProfile("face"));
        ASSERT_NE(q, nullptr);
        EXPECT_STREQ(q->filename().c_str(), stored.c_str());
        EXPECT_STREQ(q->layer(), c.layer);
        // Positions as written (the writer rounds the tightness of the points).
        const Curve2& a = p->outline()->shapes[0].baseCurves[0];
        const Curve2& b = q->outline()->shapes[0].baseCurves[0];
        // Guards the loop below, which reads both curves with the same index.
        ASSERT_EQ(b.pointCount(), a.pointCount());
        for (int i = 0; i < a.pointCount(); ++i)
            EXPECT_EQ(b.point(i)->position(), a.point(i)->position());
        // Writing the loaded scene again must give identical text, which also covers entries not
        // compared one by one.
        EXPECT_EQ(readAll(write(back, "face2.vlscene")), text);
    }
}

TEST_F(ProfileITest, StoredLinesAreCutAndCheckedOnReading) {
    struct Case {
        const char* what;
        std::string body;  // lines before the outline block
        int result;
        std::string filename;
        std::string layer;
        const char* failure;  // part of commandErrorText, or null
    };
    // An empty outline block is enough here, as only the lines around it are under test.
    const std::string outline = "begin InputProfile2\nend InputProfile2\n";
    // Anything from the comma after the path is dropped, so ",12,40" doesn't reach the filename.
    // The long path has 301 characters and is cut to 259, the slash plus 258 letters; the long
    // layer is cut from 300 to 255. Neither cut counts as an error. The last two cases must stop
    // the load with -1.
    const Case cases[] = {
        {"position suffix", "filename \"C:\\art\\a.ai,12,40\"\n" + outline, 0, "C:/art/a.ai", "",
         nullptr},
        {"long path cut", std::string("filename \"/").append(300, 'p') + "\"\n" + outline, 0,
         std::string("/").append(258, 'p'), "", nullptr},
        {"long layer cut", std::string("layer \"").append(300, 'l') + "\"\n" + outline, 0, "",
         std::string(255, 'l'), nullptr},
        {"artwork without a reader", "begin InputProfile2\ninfileIllustrator \"/art/a.ai\"\n", -1,
         "", "", "<<infileIllustrator>>"},
        {"other class closing", "layer \"x\"\n" + outline + "end InputProfile2\n", -1, "", "x",
         "<<end>> for class <<ProfileI>>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX s;
        EXPECT_EQ(readBlock(s, c.body), c.result) << commandErrorText;
        auto* p = dynamic_cast<ProfileI*>(s.findProfile("p"));
        // The profile is expected in the scene even when the load fails, because it is created
        // before its lines are read.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p->filename().c_str()), c.filename);
        // Lines read before the failure keep their effect: the last case fails at its closing line
        // but still has the layer "x".
        EXPECT_EQ(std::string(p->layer()), c.layer);
        if (c.failure != nullptr) {
            EXPECT_NE(std::string(commandErrorText).find(c.failure), std::string::npos)
                << commandErrorText;
        }
    }
}

}  // namespace profile_i_test
