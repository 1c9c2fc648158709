/*
 * Checks a profile that holds a glyph contour together with a text block and a character index.
 * The read tests load a small scene text with readBlock() and look at the loader's result, the
 * outline that was kept and the message or warning left behind. The write test goes from an
 * outline in memory to text and back. The text block is looked up by name, so several tests turn
 * on which blocks a scene holds at that moment.
 */
#include "objects/profile_t.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/alert_message.h"

#include "objects/profile_classes.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/scene/scene_test_members.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

namespace profile_t_test {

using namespace curve_builders;
using scene_test_members::TestMember;

// A closed glyph contour of two Bezier curves of 4 and 7 points (linking a closed shape joins
// the last curve back to the first, so both carry attachedHead and attachedTail).
InputProfile2 twoCurveGlyph() {
    // The end of this curve, (0.5, 0.7), is the start of the second one, and the second ends at
    // (0, 0) where this one starts, so the contour closes by its points as well as by its flag.
    Curve2 first = cubic({0, 0}, {0.1, 0.3}, {0.2, 0.6}, {0.5, 0.7});
    Curve2 second;
    second.type = Curve2::Bezier;
    for (Vector2 p : {Vector2{0.5, 0.7}, Vector2{0.6, 0.65}, Vector2{0.7, 0.5}, Vector2{0.65, 0.3},
                      Vector2{0.55, 0.2}, Vector2{0.3, 0.05}, Vector2{0, 0}})
        second.appendPoint(p);
    first.flags = Curve2::attachedHead | Curve2::attachedTail;
    second.flags = Curve2::attachedHead;
    CompositeCurve2 shape = shapeOf({first, second});
    shape.closed |= CompositeCurve2::kClosedBit;
    return outlineOf({shape});
}

class ProfileTTest : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override { started_program::start(); }

    // Reads a scene whose text block "Title" comes first, then one ProfileT block "p" with the
    // given body.
    int readBlock(SceneX& s, const std::string& body) {
        // Each call rewrites the same file and loads it before returning. The text holds the
        // ProfileT block alone, so a textBlock line names something this scene does not have.
        const std::string file = path("block.vlscene");
        {
            // The inner scope closes the stream before the loader opens the file; without it the
            // text could still sit in the buffer.
            std::ofstream out(file, std::ios::binary);
            out << " name \"s\"\n begin ProfileT\n  name \"p\"\n"
                << body << " end ProfileT\nend SceneX\n";
        }
        // The error text is a shared buffer. It is emptied first so that a message from an earlier
        // read cannot pass for one of this read.
        commandErrorText[0] = 0;
        return loadSceneFile(file.c_str(), &s, false);
    }
};

TEST_F(ProfileTTest, ContourFormWrittenAndReadBack) {
    struct Case {
        const char* what;
        InputProfile2 outline;
        const char* expected;  // the lines after the name line
    };
    // In the expected text, ip gives the number of shapes, cc the closed mark and the curve count,
    // c the link flags, the type and the point count, and p the index within its curve, x and y.
    // So "c 3 2 7" is a curve with flags 3, type 2 and 7 points, whose indices start again at 0.
    const Case cases[] = {
        {"a space", InputProfile2(), "textBlock \"Title\"\ncharIndex 3\nip 0\n"},
        {"two curves of 4 and 7 points", twoCurveGlyph(),
         "textBlock \"Title\"\ncharIndex 3\nip 1\ncc 1 2\nc 3 2 4\n"
         "p 0 0.000000 0.000000\np 1 0.100000 0.300000\np 2 0.200000 0.600000\n"
         "p 3 0.500000 0.700000\nc 3 2 7\np 0 0.500000 0.700000\np 1 0.600000 0.650000\n"
         "p 2 0.700000 0.500000\np 3 0.650000 0.300000\np 4 0.550000 0.200000\n"
         "p 5 0.300000 0.050000\np 6 0.000000 0.000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX s;
        auto* block = new TestMember(&s, kMemberTextBlock, "Title", "TextBlock");
        auto* p = new ProfileT(&s, "ProfileT", block, 3);
        p->setOutline(c.outline);
        EXPECT_EQ(p->textBlock(), block);
        const std::string text = readAll(write(s, "t.vlscene"));
        const size_t at = text.find("textBlock ");
        ASSERT_NE(at, std::string::npos);
        std::string lines;
        // Strip the block's indentation.
        for (size_t i = at, start = at; i < text.size(); ++i) {
            if (text[i] != '\n') continue;
            std::string line = text.substr(start, i - start + 1);
            line.erase(0, line.find_first_not_of(' '));
            if (line.rfind("end ProfileT", 0) == 0) break;
            lines += line;
            start = i + 1;
        }
        EXPECT_EQ(lines, c.expected);

        // Read back as a profile of its own (the test member class does not read back).
        SceneX back;
        const size_t body = text.find("textBlock ");
        const size_t end = text.find("end ProfileT");
        ASSERT_EQ(readBlock(back, text.substr(body, end - body)), 0) << commandErrorText;
        auto* q = dynamic_cast<ProfileT*>(back.findProfile("p"));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->charIndex(), 3);
        EXPECT_EQ(q->textBlock(), nullptr);  // "Title" is not in that scene
        const InputProfile2& a = *p->outline();
        const InputProfile2& b = *q->outline();
        // Counts are asserted before each loop, because the loops index b with the counts of a.
        ASSERT_EQ(b.shapes.count(), a.shapes.count());
        for (int k = 0; k < a.shapes.count(); ++k) {
            EXPECT_EQ(b.shapes[k].isClosed(), a.shapes[k].isClosed());
            ASSERT_EQ(b.shapes[k].baseCurves.count(), a.shapes[k].baseCurves.count());
            for (int j = 0; j < a.shapes[k].baseCurves.count(); ++j) {
                const Curve2& ca = a.shapes[k].baseCurves[j];
                const Curve2& cb = b.shapes[k].baseCurves[j];
                EXPECT_EQ(cb.type, ca.type);
                ASSERT_EQ(cb.pointCount(), ca.pointCount());
                for (int i = 0; i < ca.pointCount(); ++i)
                    EXPECT_EQ(cb.point(i)->position(), ca.point(i)->position());
            }
        }
    }
}

// A name that finds no block is kept inside the profile but saved as an empty string. The link can
// still come alive in this scene, while the saved file has lost it.
TEST_F(ProfileTTest, MissingBlockIsWrittenAsAnEmptyName) {
    SceneX s;
    ASSERT_EQ(readBlock(s, "textBlock \"Nowhere\"\ncharIndex 0\nip 0\n"), 0) << commandErrorText;
    auto* p = dynamic_cast<ProfileT*>(s.findProfile("p"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->textBlock(), nullptr);
    EXPECT_NE(readAll(write(s, "t.vlscene")).find("textBlock \"\"\n"), std::string::npos);
    // The block read after the profile is found through the kept name, under its own name.
    auto* late = new TestMember(&s, kMemberTextBlock, "Nowhere", "TextBlock");
    EXPECT_STREQ(late->name(), "Nowhere");
    EXPECT_EQ(p->textBlock(), late);
}

// Lines out of their order or with damaged counts fail alone and change nothing.
TEST_F(ProfileTTest, DamagedContourLinesFailAlone) {
    struct Case {
        const char* what;
        std::string body;
        int shapes;
        int curves;  // of the last shape
        int points;  // of its last curve
    };
    // The three numbers are what stays in the profile, not what the lines announce: ip 2000000000
    // and cc 1 2000000000 leave one shape without curves. A curve of 2 points has the indices 0
    // and 1, so p 2 and p -1 are refused and the curve stays. Types 3 and 5 are refused, while
    // type 4 with 0 points gives a curve without points.
    const Case cases[] = {
        {"curve before any shape", "c 0 0 2\n", 0, 0, 0},
        {"point before any curve", "cc 1 1\np 0 1 1\n", 1, 0, 0},
        {"point index past the curve", "cc 1 1\nc 0 0 2\np 2 1 1\np -1 1 1\n", 1, 1, 2},
        {"huge point count", "cc 1 1\nc 0 0 2000000000\n", 1, 0, 0},
        {"negative point count", "cc 1 1\nc 0 0 -4\n", 1, 0, 0},
        {"huge reservations", "ip 2000000000\ncc 1 2000000000\n", 1, 0, 0},
        {"missing operand", "cc 1\n", 0, 0, 0},
        {"negative curve type", "cc 1 1\nc 3 -1 4\n", 1, 0, 0},
        {"unused curve type", "cc 1 1\nc 3 3 4\n", 1, 0, 0},
        {"curve type past the last", "cc 1 1\nc 3 5 4\n", 1, 0, 0},
        {"empty curve type", "cc 1 1\nc 3 4 0\n", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX s;
        // Whatever the result, the profile must be in the scene afterwards with the parts read
        // before the damage. The message is checked only for results other than 0 and -3.
        const int result = readBlock(s, c.body);
        // A refused line names its keyword and where it stands.
        if (result != 0 && result != -3) {
            EXPECT_NE(std::string(commandErrorText).find("> for class <<ProfileT>> at byte "),
                      std::string::npos)
                << commandErrorText;
        }
        auto* p = dynamic_cast<ProfileT*>(s.findProfile("p"));
        ASSERT_NE(p, nullptr);
        const InputProfile2& o = *p->outline();
        ASSERT_EQ(o.shapes.count(), c.shapes);
        // Without shapes there is no last one: the index below would be -1. The curve check
        // further down stops for the same reason.
        if (c.shapes == 0) continue;
        const CompositeCurve2& last = o.shapes[o.shapes.count() - 1];
        ASSERT_EQ(last.baseCurves.count(), c.curves);
        if (c.curves == 0) continue;
        EXPECT_EQ(last.baseCurves[last.baseCurves.count() - 1].pointCount(), c.points);
    }
}

TEST_F(ProfileTTest, NeverMirroredAndRecomputedAfterAssign) {
    SceneX s;
    auto* p = new ProfileT(&s, "a");
    InputProfile2 glyph = twoCurveGlyph();
    // Mirroring is asked for on the outline and on its shape, and by the second flag of
    // flattened() below, so that none of these ways may change the geometry.
    glyph.mirror = 1;
    glyph.shapes[0].mirror = 1;
    p->setOutline(glyph);
    ProfileGeometry* plain = p->flattened(true, false, false, 0.01, 30);
    ASSERT_NE(plain, nullptr);
    // Copied out as a number, because the next call may refill the geometry that plain points to.
    const double plainX = plain->contourBounds(0).xMax;
    ProfileGeometry* mirrored = p->flattened(true, true, false, 0.01, 30);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(mirrored->contourBounds(0).xMax, plainX);

    uint64_t before = 0;
    ASSERT_NE(p->flattened(true, false, false, 0.01, 30, &before), nullptr);
    auto* other = new ProfileT(&s, "b");
    other->setOutline(outlineOf({square(0, 0, 2)}));
    p->assignFrom(*other);
    uint64_t after = 0;
    ProfileGeometry* again = p->flattened(true, false, false, 0.01, 30, &after);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(after, before);
    // Bezier curves stay within the hull of their control points, so the glyph reaches at most x =
    // 0.7. A value of 2 can come only from the assigned square.
    EXPECT_NEAR(again->contourBounds(0).xMax, 2.0, 1e-9);
}

// A copy into another scene names that scene's block of the same name; a clone keeps its own.
TEST_F(ProfileTTest, CopiesResolveTheBlockInTheirScene) {
    SceneX s;
    SceneX other;
    // Both scenes get a block of the same name, so only comparing the pointers tells which one a
    // copy refers to.
    auto* block = new TestMember(&s, kMemberTextBlock, "Title", "TextBlock");
    auto* otherBlock = new TestMember(&other, kMemberTextBlock, "Title", "TextBlock");
    auto* p = new ProfileT(&s, "p", block, 5);
    p->setOutline(outlineOf({square(0, 0, 1)}));
    ProfileT* copy = ProfileT::copyFrom(&other, *p, 0);
    EXPECT_EQ(copy->textBlock(), otherBlock);
    EXPECT_EQ(copy->charIndex(), 5);
    EXPECT_EQ(copy->outline()->shapes.count(), 1);
    ProfileT* clone = ProfileT::cloneNamed(&s, "q", *p);
    EXPECT_EQ(clone->textBlock(), block);
    EXPECT_EQ(clone->charIndex(), 5);
}

// A point line that is lost or out of order is never silent: the read says which record did not
// follow at which byte, points never given are left out instead of sitting at the origin, and
// saving the scene says it was repaired.
TEST_F(ProfileTTest, PointRecordsOutOfSequenceWarnAndSavingSaysRepaired) {
    // The alert handler below captures nothing and can reach this list only because the list is
    // static. It outlives the cases, so it is cleared before each save.
    static std::vector<std::string> alerts;
    struct Case {
        const char* what;
        const char* body;
        const char* warning;  // part of the read's warning; empty for none
        std::vector<double> xs;
    };
    // Open curves, written as open: the links read agree with what the points give.
    const Case cases[] = {
        {"in order", "cc 0 1\nc 0 0 3\np 0 1 1\np 1 2 2\np 2 3 3\n", "", {1, 2, 3}},
        {"a lost line",
         "cc 0 1\nc 0 0 3\np 0 1 1\nq 1 2 2\np 2 3 3\n",
         "1 of 3 points of a curve for class <<ProfileT>> were missing",
         {1, 3}},
        {"the last line lost",
         "cc 0 1\nc 0 0 3\np 0 1 1\np 1 2 2\n",
         "1 of 3 points of a curve",
         {1, 2}},
        {"a line out of order",
         "cc 0 1\nc 0 0 2\np 1 2 2\np 0 1 1\n",
         "<<p 0>> for class <<ProfileT>> does not follow point 1 at byte",
         {1, 2}},
        {"a line twice",
         "cc 0 1\nc 0 0 2\np 0 1 1\np 0 5 5\np 1 2 2\n",
         "<<p 0>> for class <<ProfileT>> does not follow point 0",
         {5, 2}},
        {"written closed, open by its points",
         "cc 1 1\nc 0 0 3\np 0 1 1\np 1 2 2\np 2 3 3\n",
         "the curve links of class <<ProfileT>> do not match its points",
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX s;
        ASSERT_EQ(readBlock(s, c.body), 0) << commandErrorText;
        // An empty warning is found in any text, so for the undamaged case the next line is the
        // real check.
        EXPECT_NE(s.readWarning().find(c.warning), std::string::npos) << s.readWarning();
        EXPECT_EQ(s.repairedOnRead(), c.warning[0] != 0);
        auto* p = dynamic_cast<ProfileT*>(s.findProfile("p"));
        ASSERT_NE(p, nullptr);
        const Curve2& curve = p->outline()->shapes[0].baseCurves[0];
        ASSERT_EQ(curve.pointCount(), static_cast<int>(c.xs.size()));
        for (int i = 0; i < curve.pointCount(); ++i)
            EXPECT_EQ(curve.point(i)->x, c.xs[static_cast<size_t>(i)]);
        alerts.clear();
        setAlertMessageHandler([](const char* text, vlWindow*) { alerts.push_back(text); });
        EXPECT_EQ(writeSceneFile(path("saved.vlscene").c_str(), &s), 0);
        setAlertMessageHandler(nullptr);
        if (c.warning[0] == 0) {
            EXPECT_TRUE(alerts.empty());
        } else {
            // The save still returns 0; the repair is told in a single alert that also carries the
            // read's warning.
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_NE(alerts[0].find("repaired"), std::string::npos) << alerts[0];
            EXPECT_NE(alerts[0].find(c.warning), std::string::npos) << alerts[0];
        }
    }
}

}  // namespace profile_t_test
