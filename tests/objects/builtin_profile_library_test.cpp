/*
 * Checks the built-in profile library: the rows it is read from, the scene they produce, the
 * meshes and default style that come with it, and the scenes that draw on it. The fixture reloads
 * the library before each of its tests and keeps a pointer to the scene, so a test that releases
 * the library must load it and fetch that pointer again. Bevel entries are addressed by position
 * and come first, with the default style's profiles behind them, and several tests pin that order.
 * The others check outlines and meshes geometrically, or write the library out and compare the
 * text with its rows.
 */
#include "objects/builtin_profile_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/command_io.h"
#include "core/numbered_name.h"
#include "core/strings_io.h"
#include "geometry/mesh_normals.h"
#include "geometry/packed_obj_db.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_classes.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "objects/profile_t.h"
#include "scene/default_scene.h"
#include "scene/default_scene_services.h"
#include "scene/preview_scenes.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

namespace builtin_profile_library_test {

// The library as the program serves it through the default scene services: loaded afresh for
// each test.
class LibraryTest : public scene_files::WithSceneFiles<> {
  protected:
    // The release comes first because a load returns -1 and keeps the old scene when one is
    // already there. A failed assertion here keeps the test body from running, so tests may use
    // library without checking it for null.
    void SetUp() override {
        started_program::start();
        releaseLibraryScene();
        ASSERT_EQ(loadBuiltinLibrary(), 0) << commandErrorText;
        library = libraryScene();
        ASSERT_NE(library, nullptr);
    }

    // The cast gives null for a profile that is not a ProfileI. Keep i below kBuiltinProfileCount,
    // where the entries lie; the scene holds two more profiles behind them.
    ProfileI* entry(int i) { return dynamic_cast<ProfileI*>(library->profile(i)); }
    // Needs an outline with at least one shape; that each entry has exactly one is checked by
    // EveryEntryIsOneOpenChainFromTheFrontToTheBack.
    static const CompositeCurve2& shapeOf(Profile* p) { return p->outline()->shapes[0]; }

    // Borrowed, not owned: it must not be used after releaseLibraryScene() until it has been
    // fetched again with libraryScene().
    SceneX* library = nullptr;
};

// --- loading ---

TEST_F(LibraryTest, LoadsOnceServesAndReleases) {
    EXPECT_EQ(libraryProfileCount(), kBuiltinProfileCount);
    // A second load keeps the scene it has.
    EXPECT_EQ(loadBuiltinLibrary(), -1);
    EXPECT_EQ(libraryScene(), library);
    // After a release the accessors answer as for an empty library, with a null scene, a count of
    // 0 and a null entry, and a new load is accepted again.
    releaseLibraryScene();
    EXPECT_EQ(libraryScene(), nullptr);
    EXPECT_EQ(libraryProfileCount(), 0);
    EXPECT_EQ(ProfileL::libraryEntry(0), nullptr);
    ASSERT_EQ(loadBuiltinLibrary(), 0);
    EXPECT_EQ(libraryProfileCount(), kBuiltinProfileCount);
    library = libraryScene();
}

TEST(LibraryRowsTest, AnyFailureLeavesNoScene) {
    started_program::start();
    const char* const oneEntry[] = {
        "begin ProfileI",
        "name \"Only\"",
        "filename \",0,0\"",
        "layer \"\"",
        "begin InputProfile2",
        "begin CompositeCurve2",
        "closed 0",
        "begin Curve2",
        "type Linear",
        "p 0.000000 0.000000",
        "p 0.000000 100.000000",
        "attachedHead 0",
        "attachedTail 0",
        "closed 0",
        "end Curve2",
        "end CompositeCurve2",
        "end InputProfile2",
        "end ProfileI",
        nullptr,
    };
    // The second argument is the number of entries the rows have to yield, so the same rows fail
    // below when 2 are asked for. The returned scene belongs to the caller, hence the delete.
    SceneX* scene = readProfileLibrary(oneEntry, 1);
    ASSERT_NE(scene, nullptr) << commandErrorText;
    EXPECT_STREQ(scene->profile(0)->name(), "Only");
    delete scene;

    // Entries missing, a line that fails, a block cut short.
    EXPECT_EQ(readProfileLibrary(oneEntry, 2), nullptr);
    // The copy includes the closing null, so the changed table still ends where the original does.
    std::vector<const char*> bad(std::begin(oneEntry), std::end(oneEntry));
    bad[8] = "type Spline";
    EXPECT_EQ(readProfileLibrary(bad.data(), 1), nullptr);
    std::vector<const char*> cut(std::begin(oneEntry), std::end(oneEntry));
    // Row 15 is the first of the three closing "end" rows, so the table stops with ProfileI,
    // InputProfile2 and CompositeCurve2 still open.
    cut[15] = nullptr;
    EXPECT_EQ(readProfileLibrary(cut.data(), 1), nullptr);
}

// A ProfileL refers to its entry by number (libIdx), so inserting or moving an entry would give
// saved scenes another bevel. The samples include the first and last positions, and the lookup
// must agree in both directions, position to name and name to position.
TEST_F(LibraryTest, NamesStandInTheirFixedPositions) {
    struct Case {
        int position;
        const char* name;
    };
    const Case cases[] = {
        {0, "Basic, Flat Sides"},
        {1, "Basic, Highlight Edges"},
        {5, "Bevel, Small Front"},
        {6, "Bevel, Small"},
        {8, "Bevel, Medium"},
        {15, "Bevel with In-Point"},
        {53, "Heart"},
        {70, "Round & Grooved"},
        {73, "Round Edges + 3 Grooves"},
        {104, "VexCave, Pouting"},
        {105, "Wacko"},
        {106, "Wavey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_STREQ(libraryProfileName(c.position), c.name);
        EXPECT_EQ(findLibraryProfileIndex(c.name), c.position);
    }
    EXPECT_EQ(libraryProfileName(kBuiltinProfileCount), nullptr);
    // A set drops duplicates, so it reaches the full count only if the names are all different.
    // Lookup by name depends on that: of two entries with one name, it could return only one
    // index.
    std::set<std::string> names;
    for (int i = 0; i < kBuiltinProfileCount; ++i) {
        ProfileI* p = entry(i);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->kind(), kProfileI);
        // ",0,0" stands for no file.
        EXPECT_STREQ(p->filename().c_str(), "");
        EXPECT_STREQ(p->layer(), "");
        names.insert(p->name());
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kBuiltinProfileCount));
}

// --- the entries ---

TEST_F(LibraryTest, WrittenOutEntriesReadExactly) {
    struct Case {
        int position;
        std::vector<Vector2> points;
    };
    const Case cases[] = {
        {0, {{0.0, 0.0049}, {0.0, 99.996101}}},
        {5, {{0.0, -0.0049}, {10.0, 10.0049}, {10.0, 99.996101}, {0.0, 99.996101}}},
        {6, {{0.0, -0.0049}, {10.0, 10.0049}, {10.0, 89.995102}, {0.0, 99.996101}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const CompositeCurve2& s = shapeOf(entry(c.position));
        ASSERT_EQ(s.baseCurves.count(), 1);
        const Curve2& curve = s.baseCurves[0];
        EXPECT_EQ(curve.type, Curve2::Linear);
        // A lone piece has no neighbour at either end and the curve is open, so none of the
        // attached or closed flags may be set.
        EXPECT_EQ(curve.flags, 0);
        ASSERT_EQ(curve.pointCount(), static_cast<int>(c.points.size()));
        for (int k = 0; k < curve.pointCount(); ++k) {
            // Equality is exact on purpose: reading the decimals of the table must give the same
            // doubles as the literals above, with no rounding through float on the way.
            EXPECT_EQ(curve.points[k].x, c.points[k].x) << k;
            EXPECT_EQ(curve.points[k].y, c.points[k].y) << k;
        }
    }
}

// In an outline y runs from the front face at 0 to the back face at 100, and x is how far the
// bevel stands out sideways. Pieces repeat the point they share, so each starts exactly where the
// one before ended. With three pieces, attachedHead reads 0, 1, 1 and attachedTail reads 1, 1, 0.
TEST_F(LibraryTest, EveryEntryIsOneOpenChainFromTheFrontToTheBack) {
    for (int i = 0; i < kBuiltinProfileCount; ++i) {
        ProfileI* p = entry(i);
        SCOPED_TRACE(p->name());
        ASSERT_EQ(p->outline()->shapes.count(), 1);
        const CompositeCurve2& s = shapeOf(p);
        EXPECT_FALSE(s.isClosed());
        const int n = s.baseCurves.count();
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 14);
        for (int k = 0; k < n; ++k) {
            const Curve2& c = s.baseCurves[k];
            ASSERT_TRUE(c.type == Curve2::Linear || c.type == Curve2::Bezier) << k;
            // A Bezier piece is one cubic segment, two end points with two handles between them,
            // hence exactly four points. A Linear piece may be a polyline of two or more.
            if (c.type == Curve2::Bezier)
                EXPECT_EQ(c.pointCount(), 4) << k;
            else
                EXPECT_GE(c.pointCount(), 2) << k;
            EXPECT_EQ((c.flags & Curve2::attachedHead) != 0, k > 0) << k;
            EXPECT_EQ((c.flags & Curve2::attachedTail) != 0, k + 1 < n) << k;
            EXPECT_EQ(c.flags & Curve2::closed, 0) << k;
            if (k > 0) {
                const CurvePoint2* before = s.baseCurves[k - 1].lastPoint();
                EXPECT_EQ(before->x, c.points[0].x) << k;
                EXPECT_EQ(before->y, c.points[0].y) << k;
            }
            for (const CurvePoint2& q : c.points) {
                EXPECT_TRUE(q.x >= -35.0 && q.x <= 168.46) << q.x;
                EXPECT_TRUE(q.y >= -209.0 && q.y <= 200.0) << q.y;
            }
        }
        const CurvePoint2& first = s.baseCurves[0].points[0];
        const CurvePoint2& last = *s.baseCurves[n - 1].lastPoint();
        // The ends need to be only near (0, 0) and (0, 100): entry 0, for example, starts at y =
        // 0.0049 and stops at 99.996101, about 0.0039 short.
        EXPECT_LE(std::hypot(first.x, first.y), 0.05);
        EXPECT_LE(std::hypot(last.x, last.y - 100.0), 0.05);
    }
}

TEST_F(LibraryTest, TotalsOfTheTableAndTheScene) {
    int rows = 0;
    int blocks = 0;
    // The closing null row is not counted. Blocks are recognised by the whole row, which works
    // because the rows of this table carry no indentation.
    while (kBuiltinProfileRows[rows] != nullptr) {
        if (std::string(kBuiltinProfileRows[rows]) == "begin ProfileI") ++blocks;
        ++rows;
    }
    EXPECT_EQ(rows, 4662);
    EXPECT_EQ(blocks, kBuiltinProfileCount);

    int linear = 0;
    int bezier = 0;
    int points = 0;
    Box2 range;
    for (int i = 0; i < kBuiltinProfileCount; ++i) {
        for (const Curve2& c : shapeOf(entry(i)).baseCurves) {
            (c.type == Curve2::Bezier ? bezier : linear) += 1;
            points += c.pointCount();
            for (const CurvePoint2& q : c.points)
                range.include(q.x, q.y);
        }
    }
    EXPECT_EQ(linear, 121);
    EXPECT_EQ(bezier, 189);
    // Each of the 189 Bezier pieces has four points, 756 together, which leaves 976 for the 121
    // linear ones. A point shared by two pieces is counted in both. Any edit that adds or removes
    // a row, a piece or a point has to update these totals.
    EXPECT_EQ(points, 1732);
    // The extremes are reached, not just respected.
    EXPECT_EQ(range.xMin, -35.0);
    EXPECT_EQ(range.xMax, 168.46);
    EXPECT_EQ(range.yMin, -209.0);
    EXPECT_EQ(range.yMax, 200.0);
}

// Round entries are chains of Bezier pieces that share their tangents, so that extruded bevels
// shade without creases; reading marks such joints with fixed handles.
TEST_F(LibraryTest, RoundEntriesJoinTheirPiecesSmoothly) {
    const char* const round[] = {"Semicircle",     "Semicircle, 4 Stripe", "Semicircle, 6 Stripe",
                                 "Round, Half",    "Pipe, Full",           "Corrugated",
                                 "Wavey",          "Scoop, Full",          "Circle, Shallow",
                                 "Round, Quarter", "Round Edges, Large",   "Halo",
                                 "Tongue, Large",  "Piping, Large",        "Bulb, Light"};
    for (const char* name : round) {
        SCOPED_TRACE(name);
        const int i = findLibraryProfileIndex(name);
        // A name that is not found gives a negative index; stopping here keeps it from being used
        // as a position.
        ASSERT_GE(i, 0);
        const CompositeCurve2& s = shapeOf(entry(i));
        int joints = 0;
        for (int k = 1; k < s.baseCurves.count(); ++k) {
            const Curve2& a = s.baseCurves[k - 1];
            const Curve2& b = s.baseCurves[k];
            // Only a joint between two Bezier pieces has a handle on both sides, so joints with a
            // straight piece are passed over and not counted.
            if (a.type != Curve2::Bezier || b.type != Curve2::Bezier) continue;
            ++joints;
            // The handles next to a joint are the last inner point of the piece before it, index 2
            // of 0 to 3, and the first inner point of the piece after it, index 1.
            EXPECT_EQ(a.points[2].pType, CurvePoint2::HANDLE_FIXED) << k;
            EXPECT_EQ(b.points[1].pType, CurvePoint2::HANDLE_FIXED) << k;
        }
        // Without this an entry with no Bezier joint at all would pass with nothing checked.
        EXPECT_GT(joints, 0);
    }
}

// --- flattening ---

bool properlyCross(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
    // Twice the signed area of the triangle p, q, r: positive when r lies to the left of the line
    // from p to q, negative to the right, zero on it.
    auto orient = [](const Vector2& p, const Vector2& q, const Vector2& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    // The segments cross when each has its ends on opposite sides of the other. For (0,0)-(2,2)
    // and (0,2)-(2,0) both products are 4 * -4 = -16. A shared end point, a mere touch or
    // collinear segments make a product zero and do not count.
    return orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0;
}

TEST_F(LibraryTest, EveryEntryFlattensIntoOneCleanOpenContour) {
    struct Flattening {
        const char* what;
        ProfileGeometry* (*run)(Profile*);
    };
    // The first two ways differ only in the fourth argument, and the third uses the fixed-step
    // method. The lambdas capture nothing, so they convert to the plain function pointer in
    // Flattening.
    const Flattening ways[] = {
        {"adaptive", [](Profile* p) { return p->flattened(true, false, false, 1.5, 30.0); }},
        {"fine", [](Profile* p) { return p->flattened(true, false, false, 0.1, 30.0); }},
        {"fixed steps", [](Profile* p) { return p->flattenedFixed(true, false, 6, 30.0, false); }},
    };
    for (const Flattening& way : ways) {
        for (int i = 0; i < kBuiltinProfileCount; ++i) {
            ProfileI* p = entry(i);
            SCOPED_TRACE(std::string(way.what) + " " + p->name());
            ProfileGeometry* g = way.run(p);
            ASSERT_NE(g, nullptr);
            ASSERT_EQ(g->numContours(), 1);
            const ContourRecord* c = g->contour(0);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->type, Geo2Interface::kOpen);
            std::vector<Vector2> v;
            // A contour stores indices into the geometry's points, not the points themselves;
            // resolving them in order makes neighbours in v neighbours along the outline.
            for (int32_t k : c->pointIndices)
                v.push_back(*g->point(k));
            ASSERT_GE(v.size(), 2u);
            for (const Vector2& q : v)
                ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
            EXPECT_LE(std::hypot(v.front().x, v.front().y), 0.05);
            EXPECT_LE(std::hypot(v.back().x, v.back().y - 100.0), 0.05);
            // No segment doubles back onto the one before it ...
            for (size_t k = 1; k + 1 < v.size(); ++k) {
                const Vector2 u = v[k] - v[k - 1];
                const Vector2 w = v[k + 1] - v[k];
                // Coinciding points make a segment without a direction, and dividing by its length
                // below would give no usable cosine.
                if (u.length() < 1e-9 || w.length() < 1e-9) continue;
                // This is the cosine of the turn, 1 for straight on and -1 for a full reversal, so
                // only turns sharper than about 179.2 degrees count as a spike.
                EXPECT_GT(Vector2::dot(u, w) / (u.length() * w.length()), -0.9999)
                    << "spike at " << k;
            }
            // ... and the outline never crosses itself.
            int crossings = 0;
            for (size_t k = 0; k + 1 < v.size(); ++k) {
                // Starting at k + 2 compares each pair once and leaves out the next segment, which
                // shares an end point with this one. With five points the pairs are 0-2, 0-3 and
                // 1-3.
                for (size_t m = k + 2; m + 1 < v.size(); ++m)
                    crossings += properlyCross(v[k], v[k + 1], v[m], v[m + 1]) ? 1 : 0;
            }
            EXPECT_EQ(crossings, 0);
        }
    }
}

// Signed area of the part of a closed polygon on one side of the line y = cut (the polygon
// clipped to that half-plane); positive when that part runs counter-clockwise.
double areaBeyond(const std::vector<Vector2>& polygon, double cut, bool below) {
    // The comparisons are strict, so a point on the cut itself is not kept. It still comes back
    // through the crossing step when the edge leads to or from a kept point, because the
    // interpolation then lands on that very point.
    const auto keep = [&](const Vector2& p) { return below ? p.y < cut : p.y > cut; };
    std::vector<Vector2> part;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        if (keep(a)) part.push_back(a);
        // The ends lie on different sides here, so b.y - a.y cannot be zero. The edge (0, -2) to
        // (4, 2) cut at 0 gives x = 0 + 4 * 2 / 4 = 2.
        if (keep(a) != keep(b))
            part.push_back({a.x + (b.x - a.x) * (cut - a.y) / (b.y - a.y), cut});
    }
    // Shoelace sum over the ring, which is 0 for an empty part. Separate lobes end up joined by
    // runs along the cut; these enclose nothing, so the result is the sum of the lobes' signed
    // areas, and lobes of opposite sense would offset each other.
    double twice = 0.0;
    for (size_t i = 0; i < part.size(); ++i) {
        const Vector2& a = part[i];
        const Vector2& b = part[(i + 1) % part.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

// A loop that stands out in front of the front face or behind the back face must run round the
// same way as a bevel that stands out sideways (counter-clockwise when closed back down the
// axis); run the other way, the sides it sweeps face into the solid.
TEST_F(LibraryTest, LoopsBeyondTheFacesRunCounterClockwise) {
    int loops = 0;
    for (int i = 0; i < kBuiltinProfileCount; ++i) {
        ProfileI* p = entry(i);
        SCOPED_TRACE(p->name());
        ProfileGeometry* g = p->flattened(true, false, false, 0.1, 30.0);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->numContours(), 1);
        // The outline is open, but areaBeyond joins the last point to the first, which closes it
        // down the axis. A sideways bevel (0,0), (10,50), (0,100) then has area 1000 / 2 = 500,
        // positive, and that is the sense the loops have to share.
        std::vector<Vector2> polygon;
        for (int32_t k : g->contour(0)->pointIndices)
            polygon.push_back(*g->point(k));
        for (const bool front : {true, false}) {
            const double area = areaBeyond(polygon, front ? 0.0 : 100.0, front);
            // The small negative limit leaves room for rounding, since many outlines have nothing
            // beyond the face and give an area of about zero.
            EXPECT_GE(area, -1e-9) << (front ? "in front" : "behind");
            // The threshold of 1 keeps slivers out of the count, such as that of entry 5, which
            // starts at y = -0.0049 and so reaches a trace in front of the face.
            loops += area > 1.0 ? 1 : 0;
        }
    }
    // Some entries do reach beyond the faces, so the check has something to look at.
    EXPECT_GE(loops, 6);
}

// --- library profiles ---

TEST_F(LibraryTest, LibraryProfilesLoadTheirEntryByPosition) {
    struct Case {
        const char* what;
        const char* body;  // lines inside the ProfileL block
        bool loads;
        int points;  // of the outline after reading
    };
    // Position 107 does exist in the library's scene, as the default style's bevel, but it is not
    // an entry and has to be refused. A points value of -1 means the number is not compared.
    const Case cases[] = {
        {"first entry", "libIdx 0\nload\n", true, 2},
        {"last entry", "libIdx 106\nload\n", true, -1},
        {"past the end", "libIdx 107\nload\n", false, 0},
        {"no position", "load\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::string(" name \"s\"\n begin ProfileL\n  name \"p\"\n") +
                                 c.body + " end ProfileL\n";
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // These pointers refer to the strings in lines, so lines must be complete first and stay
        // unchanged: growing it would move the strings and leave the pointers dangling.
        std::vector<const char*> rows;
        for (const std::string& line : lines)
            rows.push_back(line.c_str());
        rows.push_back(nullptr);
        SceneX s;
        StringsIO io(&s);
        // Messages go to a temporary file; the test looks at commandErrorText instead.
        io.setError(std::tmpfile());
        ASSERT_EQ(io.attach(rows.data(), 0), 0);
        // The text buffer is shared and outlives a case, so without this reset the message of an
        // earlier failure could be taken for one of this case.
        commandErrorText[0] = 0;
        io.loadRoot();
        // The profile must exist even when its load line fails; a failed load shows in the error
        // text and in an outline without points.
        auto* p = dynamic_cast<ProfileL*>(s.findProfile("p"));
        ASSERT_NE(p, nullptr);
        int points = 0;
        for (const CompositeCurve2& shape : p->outline()->shapes)
            for (const Curve2& curve : shape.baseCurves)
                points += curve.pointCount();
        if (c.loads) {
            EXPECT_STREQ(commandErrorText, "");
            Profile* source = ProfileL::libraryEntry(p->libIdx());
            ASSERT_NE(source, nullptr);
            EXPECT_TRUE(*p->outline() == *source->outline());
            if (c.points >= 0) {
                EXPECT_EQ(points, c.points);
            }
        } else {
            EXPECT_NE(std::string(commandErrorText).find("<<load>> for class <<ProfileL>>"),
                      std::string::npos)
                << commandErrorText;
            EXPECT_EQ(points, 0);
        }
    }
}

TEST_F(LibraryTest, TheDefaultSceneTakesItsBevelFromTheLibrary) {
    std::unique_ptr<SceneX> scene(buildDefaultScene("Untitled", true));
    ASSERT_NE(scene, nullptr);
    auto* bevel = dynamic_cast<ProfileL*>(scene->findProfile("Bevel, Medium"));
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(bevel->libIdx(), 8);
    EXPECT_TRUE(*bevel->outline() == *entry(8)->outline());
}

// --- round trip ---

// The keyword lines of a ProfileI block that the table spells out; the writer adds the rest
// (point types, corner types, shape settings).
bool tableKeyword(const std::string& line) {
    // The whole first word is looked up, so a longer keyword that merely begins with "p" is not
    // taken for a point line. A line without a blank is compared entire, because substr then runs
    // to its end.
    static const std::set<std::string> words = {"begin",        "end",         "name", "filename",
                                                "layer",        "closed",      "type", "p",
                                                "attachedHead", "attachedTail"};
    return words.count(line.substr(0, line.find(' '))) != 0;
}

// Strips leading blanks only; a line of nothing but blanks becomes empty.
std::string trimmed(const std::string& line) {
    const size_t from = line.find_first_not_of(' ');
    return from == std::string::npos ? std::string() : line.substr(from);
}

// Same keyword and arguments; numbers of "p" lines within what "%g" keeps of them.
bool sameLine(const std::string& table, const std::string& written) {
    if (table.rfind("p ", 0) != 0 || written.rfind("p ", 0) != 0) {
        // The table's form for no file is written back as an empty string, so these two different
        // texts count as the same.
        if (table == "filename \",0,0\"") return written == "filename \"\"";
        return table == written;
    }
    // "%g" keeps six significant digits, which puts a number off by at most 5e-6 of its size.
    // 99.996101 comes back as 99.9961, a difference of 1e-6 against an allowance of about 5e-4.
    // Below 1 the allowance stays at 5e-6, so values near zero are not held to an impossibly tight
    // limit.
    std::istringstream a(table.substr(2));
    std::istringstream b(written.substr(2));
    for (int k = 0; k < 2; ++k) {
        double x = 0.0;
        double y = 0.0;
        if (!(a >> x) || !(b >> y)) return false;
        if (std::fabs(x - y) > 5e-6 * std::max(1.0, std::fabs(x))) return false;
    }
    return true;
}

// Equal but for what "%g" keeps of the coordinates and of the handle tightness.
bool sameOutline(const InputProfile2& a, const InputProfile2& b) {
    auto near = [](double u, double v) {
        return std::fabs(u - v) <= 5e-6 * std::max(1.0, std::fabs(u));
    };
    if (a.shapes.count() != b.shapes.count()) return false;
    for (int i = 0; i < a.shapes.count(); ++i) {
        const DynArray<Curve2>& ca = a.shapes[i].baseCurves;
        const DynArray<Curve2>& cb = b.shapes[i].baseCurves;
        // Counts are compared before the loops index both sides with the same k and m; otherwise
        // the shorter outline would be read past its end.
        if (a.shapes[i].closed != b.shapes[i].closed || ca.count() != cb.count()) return false;
        for (int k = 0; k < ca.count(); ++k) {
            if (ca[k].type != cb[k].type || ca[k].flags != cb[k].flags ||
                ca[k].pointCount() != cb[k].pointCount())
                return false;
            for (int m = 0; m < ca[k].pointCount(); ++m) {
                const CurvePoint2& u = ca[k].points[m];
                const CurvePoint2& v = cb[k].points[m];
                if (!near(u.x, v.x) || !near(u.y, v.y) || u.pType != v.pType ||
                    u.pCornerType != v.pCornerType || !near(u.pPointTightness, v.pPointTightness))
                    return false;
            }
        }
    }
    return true;
}

TEST_F(LibraryTest, WrittenEntriesMatchTheTableAndReadBackUnchanged) {
    const std::string text = readAll(write(*library, "library.vlscene"));
    std::vector<std::string> written;
    {
        std::istringstream in(text);
        // The default style's blocks in the same text use many of these keywords too, so only
        // lines within ProfileI blocks are collected. The flag is raised before the line is stored
        // and dropped after it, which keeps both the begin and the end row.
        bool inBlock = false;
        for (std::string line; std::getline(in, line);) {
            line = trimmed(line);
            if (line == "begin ProfileI") inBlock = true;
            if (inBlock && tableKeyword(line)) written.push_back(line);
            if (line == "end ProfileI") inBlock = false;
        }
    }
    int rows = 0;
    while (kBuiltinProfileRows[rows] != nullptr)
        ++rows;
    // The loop below pairs the two lists by index, so it may run only if they have the same
    // length.
    ASSERT_EQ(written.size(), static_cast<size_t>(rows));
    int mismatches = 0;
    // Stops after five mismatches, since one displaced row would otherwise report every row behind
    // it.
    for (int k = 0; k < rows && mismatches < 5; ++k) {
        if (!sameLine(kBuiltinProfileRows[k], written[k])) {
            ++mismatches;
            ADD_FAILURE() << "row " << k << ": " << kBuiltinProfileRows[k] << " | " << written[k];
        }
    }

    // What is written reads back into the same outlines and writes the same text again.
    SceneX back;
    ASSERT_EQ(loadSceneFile(path("library.vlscene").c_str(), &back, false), 0) << commandErrorText;
    // The bevels, then the default style's library profile and its letter.
    ASSERT_EQ(back.profileCount(), kBuiltinProfileCount + 2);
    for (int i = 0; i < kBuiltinProfileCount; ++i) {
        auto* p = dynamic_cast<ProfileI*>(back.profile(i));
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name(), entry(i)->name());
        EXPECT_TRUE(sameOutline(*p->outline(), *entry(i)->outline())) << p->name();
    }
    // Numbers already cut to six digits come out the same when written again, so the texts must
    // match exactly even though the outlines were compared with a tolerance.
    EXPECT_EQ(readAll(write(back, "again.vlscene")), text);
}

// --- the sphere and the icons ---

// The library's meshes are closed shapes of the stated sizes: every edge (by position) joins
// exactly two faces that run it in opposite directions, so each surface is sealed and faces
// outward; the normals given at the corners point away from the shape's axis or its centre.
TEST_F(LibraryTest, SphereAndIconsAreSealedOutwardFacingMeshes) {
    struct Case {
        const char* name;
        int triangles;
        int quads;
        double yMin;
        double yMax;
        double radius;  // largest distance from the Y axis
    };
    const Case cases[] = {
        {"sphere", 80, 720, -1.0, 1.0, 1.0},
        {"lightIcon", 26, 26, 126.875, 232.5278, 19.4},
        {"directionIcon", 26, 26, 126.875, 232.5278, 19.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* object = findLibraryObject(c.name);
        ASSERT_NE(object, nullptr);
        const PackedObjDB* mesh = object->geometryAt(0, nullptr);
        ASSERT_NE(mesh, nullptr);
        // Normals go one to a vertex, which lets the loop below fetch a corner's normal with the
        // corner's vertex index.
        ASSERT_EQ(mesh->normalCount(), mesh->vertexCount());
        // Corners are matched by place and not by index, because vertices at the same spot may be
        // stored more than once. Rounding to 1/10000 absorbs small differences: 0.5 becomes 5000.
        const auto key = [&](int v) {
            const Vector3 p = mesh->vertex(v);
            return std::array<long, 3>{std::lround(p.x * 1e4), std::lround(p.y * 1e4),
                                       std::lround(p.z * 1e4)};
        };
        // Counts how often the faces run each edge, keyed by start and end, so the two directions
        // of one edge are separate keys.
        std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> directed;
        int triangles = 0;
        int quads = 0;
        double yMin = 1e30;
        double yMax = -1e30;
        double radius = 0.0;
        for (int e = 0; e < mesh->elementCount(); ++e) {
            int kind = 0, material = 0, count = 0, texCount = 0, normalCount = 0;
            const int* corners = nullptr;
            const int* texCoords = nullptr;
            const int* normals = nullptr;
            mesh->elementLists(e, kind, material, count, corners, texCount, texCoords, normalCount,
                               normals, nullptr);
            ASSERT_EQ(kind, GeometryInterface::kPolygon);
            triangles += count == 3 ? 1 : 0;
            quads += count == 4 ? 1 : 0;
            const Vector3 face = MeshNormals::elementNormal(*mesh, e);
            for (int k = 0; k < count; ++k) {
                const int v = corners[k];
                // The modulo joins the last corner back to the first, closing the face's ring of
                // edges.
                ++directed[{key(v), key(corners[(k + 1) % count])}];
                const Vector3 p = mesh->vertex(v);
                yMin = std::min(yMin, p.y);
                yMax = std::max(yMax, p.y);
                radius = std::max(radius, std::hypot(p.x, p.z));
                // A corner's normal leans the face's way (the faces are outward, see below).
                EXPECT_GT(Vector3::dot(mesh->normal(v), face), 0.0) << "element " << e;
            }
        }
        EXPECT_EQ(triangles, c.triangles);
        EXPECT_EQ(quads, c.quads);
        EXPECT_NEAR(yMin, c.yMin, 1e-4);
        EXPECT_NEAR(yMax, c.yMax, 1e-4);
        EXPECT_NEAR(radius, c.radius, 1e-4);
        int unmatched = 0;
        for (const auto& [edge, n] : directed) {
            const auto back = directed.find({edge.second, edge.first});
            // In a sealed mesh each direction occurs exactly once. A missing reverse means a hole
            // or a border; a count of 2 means a flipped face, a doubled one, or more than two
            // faces meeting at the edge.
            if (n != 1 || back == directed.end() || back->second != 1) ++unmatched;
        }
        EXPECT_EQ(unmatched, 0);
    }
    // The sphere's faces point away from its centre.
    const PackedObjDB* sphere = findLibraryObject("sphere")->geometryAt(0, nullptr);
    for (int e = 0; e < sphere->elementCount(); ++e) {
        int kind = 0, material = 0, count = 0, texCount = 0, normalCount = 0;
        const int* corners = nullptr;
        const int* texCoords = nullptr;
        const int* normals = nullptr;
        sphere->elementLists(e, kind, material, count, corners, texCount, texCoords, normalCount,
                             normals, nullptr);
        // The sphere is centred on the origin, so a vertex taken as a vector already points
        // outward, and one corner of each face is enough to tell its side.
        EXPECT_GT(Vector3::dot(MeshNormals::elementNormal(*sphere, e), sphere->vertex(corners[0])),
                  0.0);
    }
    EXPECT_EQ(findLibraryObject("no such object"), nullptr);
}

// --- the default style ---

// The top-level blocks of the default style rows: class and name, in order.
std::vector<std::pair<std::string, std::string>> styleBlocks() {
    std::vector<std::pair<std::string, std::string>> blocks;
    for (int k = 0; kBuiltinDefaultStyleRows[k] != nullptr; ++k) {
        const std::string row = kBuiltinDefaultStyleRows[k];
        // Rows are indented by depth, so only a top-level block has "begin" at the very start of
        // its row.
        if (row.rfind("begin ", 0) == 0) blocks.push_back({row.substr(6), ""});
        // One leading blank marks a direct member of the current block, and the empty check keeps
        // its first name. The prefix takes 7 characters and the closing quote 1: the 15 characters
        // of the row for Black.7 leave 15 - 8 = 7 for the name.
        if (row.rfind(" name \"", 0) == 0 && blocks.back().second.empty())
            blocks.back().second = row.substr(7, row.size() - 8);
    }
    return blocks;
}

TEST(DefaultStyleRowsTest, BlocksInOrderEachLineOneBlankPerLevel) {
    int rows = 0;
    int depth = 0;
    for (; kBuiltinDefaultStyleRows[rows] != nullptr; ++rows) {
        const std::string row = kBuiltinDefaultStyleRows[rows];
        const std::string word = trimmed(row).substr(0, trimmed(row).find(' '));
        // An "end" stands at the depth of its "begin", so the depth falls before the row is
        // compared and rises only after a "begin" has been. A block at depth 0 thus has its
        // members at 1 and its end at 0 again.
        if (word == "end") --depth;
        ASSERT_GE(depth, 0) << rows;
        EXPECT_EQ(row.find_first_not_of(' '), static_cast<size_t>(depth)) << rows << ": " << row;
        if (word == "begin") ++depth;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(rows, 520);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"MaterialX", "defaultMtl"},
        {"MaterialX", "Black.7"},
        {"MaterialX", "Black.2"},
        {"ObjectXStyle", "defaultObjXStyle"},
        {"ObjectX", "defaultObjXStyleObject"},
        {"ProfileL", "Basic, Highlight Edges"},
        {"ProfileT", "ProfileT.1"},
    };
    EXPECT_EQ(styleBlocks(), expected);
}

TEST_F(LibraryTest, DefaultStyleMembersHoldWhatTheirRowsGive) {
    ASSERT_EQ(library->materialCount(), 3);
    const char* const materials[] = {"defaultMtl", "Black.7", "Black.2"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(library->material(i)->name(), materials[i]);
        EXPECT_STREQ(library->material(i)->className(), "MaterialX");
    }

    auto* style = dynamic_cast<ObjectXStyle*>(library->findObjectStyle("defaultObjXStyle"));
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->perimName().name(), "Basic, Highlight Edges");
    EXPECT_EQ(style->mitreMethod(), kMitreFast);
    ASSERT_EQ(style->mainFrontStacks().count(), 6);
    for (int slot = 0; slot < 6; ++slot) {
        const PartMaterialStack* stack = style->mainFrontStacks().at(slot);
        ASSERT_NE(stack, nullptr) << slot;
        ASSERT_EQ(stack->itemCount(), 1) << slot;
        EXPECT_STREQ(stack->materialName(0), "defaultMtl") << slot;
    }

    // The reference to the library's second entry comes after the entries: read into the same
    // scene, it clashes with the entry's name and takes a free one, so the style's bevel is the
    // entry itself.
    EXPECT_EQ(library->findProfile(style->perimName().name()), entry(1));
    auto* bevel = dynamic_cast<ProfileL*>(library->profile(kBuiltinProfileCount));
    ASSERT_NE(bevel, nullptr);
    EXPECT_STREQ(bevel->name(), "Basic, Highlight Edges_DUPLICATE_FOUND.1");
    EXPECT_EQ(bevel->libIdx(), 1);
    EXPECT_TRUE(*bevel->outline() == *entry(1)->outline());
    EXPECT_STREQ(libraryProfileName(1), "Basic, Highlight Edges");

    // The letter: a closed outside and a closed counter, each a straight run and a bowl.
    auto* letter = dynamic_cast<ProfileT*>(library->profile(kBuiltinProfileCount + 1));
    ASSERT_NE(letter, nullptr);
    EXPECT_STREQ(letter->name(), "ProfileT.1");
    EXPECT_EQ(letter->charIndex(), 0);
    EXPECT_STREQ(letter->textBlockName(), "TextBlock.1");
    const InputProfile2& outline = *letter->outline();
    ASSERT_EQ(outline.shapes.count(), 2);
    const int curves[] = {21, 20};
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(outline.shapes[i].isClosed()) << i;
        EXPECT_EQ(outline.shapes[i].baseCurves.count(), curves[i]) << i;
    }

    // The two profiles the default style adds stay out of the positions saved scenes address.
    EXPECT_EQ(library->profileCount(), kBuiltinProfileCount + 2);
    EXPECT_EQ(libraryProfileCount(), kBuiltinProfileCount);
    EXPECT_EQ(libraryProfileName(kBuiltinProfileCount), nullptr);
    EXPECT_EQ(ProfileL::libraryEntry(kBuiltinProfileCount), nullptr);

    // The sample: the letter extruded 8 deep with the style's bevel.
    auto* sample = dynamic_cast<ObjectX*>(findLibraryObject("defaultObjXStyleObject"));
    ASSERT_NE(sample, nullptr);
    EXPECT_STREQ(sample->faceName().name(), "ProfileT.1");
    EXPECT_EQ(sample->style(), style);
    const PackedObjDB* mesh = sample->geometryAt(1, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->elementCount(), 100);
    Box3 box;
    sample->localBounds(box, 1);
    // The depth is held to 1e-6, while height and sides get a slack of 1. The sides at about -22
    // and 22 also show that the letter is centred on x = 0.
    EXPECT_NEAR(box.zMax - box.zMin, 8.0, 1e-6);
    EXPECT_NEAR(box.yMax - box.yMin, 50.0, 1.0);
    EXPECT_NEAR(box.xMin, -22.0, 1.0);
    EXPECT_NEAR(box.xMax, 22.0, 1.0);
}

// Every row is read, none is left to a default: written back, each block gives its rows again
// (but for the clashing name above, and the letter's text block, which is not in the library and
// so is written empty).
TEST_F(LibraryTest, WrittenDefaultStyleMembersGiveTheirRowsAgain) {
    // Lines compared without their indentation: the writer puts a style's property lines at the
    // style's own depth.
    std::string text = "\n";
    {
        std::istringstream in(readAll(write(*library, "library.vlscene")));
        for (std::string line; std::getline(in, line);)
            text += trimmed(line) + "\n";
    }
    // The leading newline makes a match begin at the start of a line, so the first row cannot
    // match the tail of a longer one. The block is searched for as a single string, which requires
    // its rows to follow each other in the same order with nothing in between.
    std::string block = "\n";
    int blocks = 0;
    for (int k = 0; kBuiltinDefaultStyleRows[k] != nullptr; ++k) {
        std::string row = trimmed(kBuiltinDefaultStyleRows[k]);
        if (row == "textBlock \"TextBlock.1\"") row = "textBlock \"\"";
        if (row == "name \"Basic, Highlight Edges\"")
            row = "name \"Basic, Highlight Edges_DUPLICATE_FOUND.1\"";
        block += row + "\n";
        // The test on the untrimmed row tells a top-level end from a nested one; a nested end just
        // stays part of the block being gathered.
        if (row.rfind("end ", 0) == 0 && kBuiltinDefaultStyleRows[k][0] != ' ') {
            EXPECT_NE(text.find(block), std::string::npos) << block;
            block = "\n";
            ++blocks;
        }
    }
    // The same seven blocks that the order test lists; this also catches a loop that never reached
    // a comparison.
    EXPECT_EQ(blocks, 7);
}

// The previews copy their samples from the library.
TEST_F(LibraryTest, PreviewScenesFindTheirSamples) {
    std::unique_ptr<SceneX> style(buildObjectStylePreviewScene("oStyleScene", nullptr));
    ASSERT_NE(style, nullptr);
    auto* object = dynamic_cast<ObjectX*>(style->findObject("oStyleObject"));
    ASSERT_NE(object, nullptr);
    // A new copy brings what the sample refers to into the preview scene.
    ASSERT_NE(object->style(), nullptr);
    // The style has to be the preview scene's own copy, not a reference back into the library's
    // scene, which can be released independently.
    EXPECT_EQ(object->style()->scene(), style.get());
    EXPECT_NE(style->findProfile("ProfileT.1"), nullptr);
    EXPECT_NE(style->findProfile("Basic, Highlight Edges"), nullptr);
    const PackedObjDB* mesh = object->geometryAt(1, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->elementCount(),
              findLibraryObject("defaultObjXStyleObject")->geometryAt(1, nullptr)->elementCount());
    // Centred on its pivot.
    Box3 box;
    object->localBounds(box, 1);
    const NodeTransform& t = object->localTransform();
    // The pivot lies at the box's centre in x, and the translation in z is the negated centre: a
    // box running from 0 to 8 would be moved by -4.
    EXPECT_NEAR(t.origin().x, box.center().x, 1e-9);
    EXPECT_NEAR(t.translate().z, -box.center().z, 1e-9);

    std::unique_ptr<SceneX> ball(buildMaterialPreviewScene("renderBalls", nullptr, false));
    ASSERT_NE(ball, nullptr);
    Object* sphere = ball->findObject("ball");
    ASSERT_NE(sphere, nullptr);
    ASSERT_NE(sphere->geometryAt(0, nullptr), nullptr);
    // The sphere's 80 triangles and 720 quads, so the whole library mesh has been copied.
    EXPECT_EQ(sphere->geometryAt(0, nullptr)->elementCount(), 800);
}

}  // namespace builtin_profile_library_test
