// The bevelled sides against the builder they replaced (sized once, rings reading their contour's
// rows): the same vertices, index runs and element records on every kind of build.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/packed_obj_db.h"
#include "geometry/poly_shape2.h"
#include "objects/bevel_sampling.h"
#include "objects/bevelled_sides.h"
#include "tests/objects/bevelled_sides_reference.h"

namespace bevelled_sides_sameness_test {

// The n points start at angle 0 and the first is not repeated at the end. With n = 4, point 1 lies
// straight above the centre, or straight below it when clockwise. The faces in these tests wind
// outlines counter-clockwise and holes clockwise.
DynArray<Vector2> circle(Vector2 centre, double r, int n, bool clockwise) {
    DynArray<Vector2> out;
    for (int i = 0; i < n; ++i) {
        const double t = (clockwise ? -2.0 : 2.0) * M_PI * i / n;
        out.append({centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
    }
    return out;
}

// Both directions start at lo; the second corner decides the winding, going up first for clockwise
// and right first otherwise.
DynArray<Vector2> box(Vector2 lo, Vector2 hi, bool clockwise) {
    DynArray<Vector2> out;
    if (clockwise) {
        for (const Vector2& p : {lo, Vector2{lo.x, hi.y}, hi, Vector2{hi.x, lo.y}})
            out.append(p);
    } else {
        for (const Vector2& p : {lo, Vector2{hi.x, lo.y}, hi, Vector2{lo.x, hi.y}})
            out.append(p);
    }
    return out;
}

// Loops keep the order given, and nothing here marks one as a hole, so the caller has to wind it
// the right way.
PolyShape2 faceOf(const std::vector<DynArray<Vector2>>& loops) {
    PolyShape2 face;
    for (const DynArray<Vector2>& loop : loops)
        face.addLoop(loop, DynArray<Vector2>());
    return face;
}

// A bevel of rounded steps in the 0..1 frame with materials changing along it.
BevelCrossSection steps(int samples, double reach) {
    // Needs at least two samples, because t divides by samples - 1. The sideways swing fades to
    // nothing at t = 1, and a reach of 0 gives a straight side. The integer division splits the
    // samples into materials 0, 1 and 2: of 14 samples, 0 to 4 get 0, 5 to 9 get 1 and 10 to 13
    // get 2.
    BevelCrossSection s;
    for (int i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / (samples - 1);
        s.append({reach * std::sin(3.0 * M_PI * t) * (1.0 - t), t}, 1.0 - t, i * 3 / samples);
    }
    return s;
}

// A chamfer, a straight side and a chamfer, each crease sampled twice so that the bands on either
// side take their own normals: the band between the two samples of a crease makes nothing.
BevelCrossSection creased() {
    BevelCrossSection s;
    const Vector2 points[] = {{0.0, 0.0}, {0.2, 0.1}, {0.2, 0.1},
                              {0.2, 0.9}, {0.2, 0.9}, {0.0, 1.0}};
    // (i + 1) / 2 yields 0, 1, 1, 2, 2, 3, so the two samples of a crease share a material while
    // the bands around them change it.
    for (int i = 0; i < 6; ++i)
        s.append(points[i], 1.0 - i / 5.0, (i + 1) / 2);
    return s;
}

// A lathe profile: x the radius share (0..100), y the height; open or closed.
BevelCrossSection lathe(bool closed) {
    // Open, the angle covers half a turn: x goes from 60 out to 90 and back while y falls from 40
    // to -40. Closed, it covers a full turn, so the last sample lands on the first again, up to
    // rounding. Materials alternate between 0 and 1.
    BevelCrossSection s;
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        const double a = (closed ? 2.0 * M_PI : M_PI) * t;
        s.append({60.0 + 30.0 * std::sin(a), 40.0 * std::cos(a)}, 1.0 - t, i % 2);
    }
    return s;
}

// The counts are asserted first because the loops below index both meshes by the counts of got. A
// failed ASSERT leaves this function but not the calling test, which goes on to its own checks.
void expectSameMesh(const PackedObjDB& got, const PackedObjDB& expected) {
    ASSERT_EQ(got.vertexCount(), expected.vertexCount());
    ASSERT_EQ(got.indexList().count(), expected.indexList().count());
    ASSERT_EQ(got.elementCount(), expected.elementCount());
    if (got.vertexCount() > 0) {
        // Vertices are compared byte by byte, so even a difference in the last bit of a float
        // fails. The guard above keeps memcmp away from the data pointer of an empty mesh.
        EXPECT_EQ(std::memcmp(got.vertices().data(), expected.vertices().data(),
                              sizeof(PackedVertex) * static_cast<size_t>(got.vertexCount())),
                  0);
    }
    for (int i = 0; i < got.indexList().count(); ++i)
        ASSERT_EQ(got.indexList()[i], expected.indexList()[i]) << "index " << i;
    for (int i = 0; i < got.elementCount(); ++i) {
        const PackedElement& a = *got.elementRecord(i);
        const PackedElement& b = *expected.elementRecord(i);
        ASSERT_EQ(a.kind, b.kind) << "element " << i;
        ASSERT_EQ(a.count, b.count) << "element " << i;
        ASSERT_EQ(a.first, b.first) << "element " << i;
        ASSERT_EQ(a.material, b.material) << "element " << i;
        ASSERT_EQ(a.secondMaterial, b.secondMaterial) << "element " << i;
        ASSERT_EQ(a.tag, b.tag) << "element " << i;
    }
}

// Fills a table of faces, requests and cross-sections, then runs every row through both builders,
// into an empty mesh and into one that already holds a cap.
TEST(BevelledSidesSameness, EveryKindOfBuildMatchesTheOldBuilder) {
    const PolyShape2 ring = faceOf({circle({0, 0}, 30, 90, false), box({-8, -8}, {8, 8}, true)});
    const PolyShape2 islands =
        faceOf({box({-40, -40}, {40, 40}, false), circle({0, 0}, 25, 40, true),
                circle({0, 0}, 12, 30, false), box({50, 0}, {70, 4}, false)});
    const PolyShape2 square = faceOf({box({0, 0}, {10, 10}, false)});
    // Sectors of faces with holes are cut differently now (the holes' runs close the cut faces);
    // the old builder still holds for solid faces.
    const PolyShape2 disc = faceOf({circle({0, 0}, 30, 90, false)});
    const PolyShape2 glyph = faceOf({circle({5, 5}, 20, 400, false), circle({5, 5}, 9, 120, true)});

    struct Case {
        std::string name;
        // Points at one of the faces above, which therefore have to outlive the table.
        const PolyShape2* face;
        SideRequest request;
        std::vector<BevelCrossSection> perimeter;
        std::vector<BevelCrossSection> hole;
    };
    std::vector<Case> cases;
    // Sets the depth and leaves the other request fields at their defaults, so a case shows just
    // what it changes.
    auto standard = [](double depth) {
        SideRequest r;
        r.depth = depth;
        return r;
    };
    cases.push_back({"ring, fast mitre", &ring, standard(20.0), {steps(14, 0.2)}, {steps(9, 0.1)}});
    cases.push_back({"ring, creased", &ring, standard(20.0), {creased()}, {creased()}});
    {
        SideRequest r = standard(20.0);
        r.mitreMethod = 1;
        cases.push_back({"ring, offset per sample", &ring, r, {steps(14, 0.2)}, {steps(9, 0.3)}});
        cases.push_back({"glyph, offset per sample", &glyph, r, {steps(7, 0.15)}, {steps(5, 0.1)}});
    }
    {
        // The negative hole scale mirrors the hole's bevel sideways, and the perimeter's is
        // widened 2.5 times. Two perimeter sections are supplied for three outlines.
        SideRequest r = standard(5.0);
        r.perimXScale = 2.5;
        r.holeXScale = -0.5;
        r.parts = 4;
        cases.push_back({"islands, perimeter only, scaled",
                         &islands,
                         r,
                         {steps(6, 0.4), steps(4, 0.0)},
                         {steps(5, 0.2)}});
        // push_back copied r into the previous case, so changing parts here affects the next one
        // alone; the scales carry over.
        r.parts = 8;
        cases.push_back({"islands, holes only", &islands, r, {steps(6, 0.4)}, {steps(5, 0.2)}});
    }
    {
        SideRequest r = standard(10.0);
        r.meshingOn = true;
        r.tile = {7.0, 5.0};
        cases.push_back({"square, tiled", &square, r, {steps(8, 0.1)}, {}});
        cases.push_back({"ring, tiled", &ring, r, {steps(8, 0.1)}, {steps(3, 0.0)}});
    }
    {
        SideRequest r = standard(12.0);
        // Part 0 has a 4:1 image and other parts 1:4. Part 2 answers false although w and h have
        // been written, so the refusal itself is covered too.
        r.imageSize = [](int part, int& w, int& h) {
            w = part == 0 ? 512 : 64;
            h = part == 0 ? 128 : 256;
            return part != 2;
        };
        cases.push_back({"ring, image aspect", &ring, r, {steps(10, 0.2)}, {steps(6, 0.1)}});
    }
    // Three axes, three end angles and two profiles make 18 cases. The full turn uses the ring
    // with its hole, the sectors the solid disc.
    for (int axis : {1, 2, 3}) {
        for (double end : {360.0, 270.0, 90.0}) {
            for (bool closed : {false, true}) {
                SideRequest r;
                r.extrusionStyle = 2;
                r.buildAxis = axis;
                r.buildAngleStart = 0.0;
                r.buildAngleEnd = end;
                cases.push_back({"lathe axis " + std::to_string(axis) + " to " +
                                     std::to_string(end) + (closed ? " closed" : " open"),
                                 end == 360.0 ? &ring : &disc,
                                 r,
                                 {lathe(closed)},
                                 {}});
            }
        }
    }
    {
        // A sector that does not start at 0: it spans 155 degrees, from 45 to 200, with tiling on.
        SideRequest r;
        r.extrusionStyle = 2;
        r.buildAngleStart = 45.0;
        r.buildAngleEnd = 200.0;
        r.meshingOn = true;
        r.tile = {9.0, 9.0};
        cases.push_back({"lathe sector, tiled", &square, r, {lathe(false)}, {}});
    }
    {
        // The name matters: the check for a non-empty result further down recognises this case by
        // its "noodle" prefix and the next one by its full name.
        SideRequest r = standard(20.0);
        r.extrusionStyle = 1;
        cases.push_back({"noodle builds no sides", &ring, r, {steps(5, 0.1)}, {}});
    }
    cases.push_back({"no cross-sections", &ring, standard(20.0), {}, {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynArray<BevelCrossSection> perimeter;
        DynArray<BevelCrossSection> hole;
        for (const BevelCrossSection& s : c.perimeter)
            perimeter.append(s);
        for (const BevelCrossSection& s : c.hole)
            hole.append(s);
        // Into an empty mesh and after a cap already in it.
        for (bool afterCap : {false, true}) {
            PackedObjDB got;
            PackedObjDB expected;
            // Both meshes get the same five vertices and one polygon. The sides must then number
            // their indices and element starts after what is already there, which an empty mesh
            // would not show.
            if (afterCap) {
                for (PackedObjDB* mesh : {&got, &expected}) {
                    for (int i = 0; i < 5; ++i)
                        mesh->addPackedVertex(static_cast<float>(i), 1, 2, 0, 0, 0, 0, 1);
                    const int fan[5] = {0, 1, 2, 3, 4};
                    mesh->appendPolygon(5, fan, 0, 0, -1);
                }
            }
            // Taken after the cap and before the build, so that the growth check counts what the
            // sides added.
            const int indicesBefore = got.indexList().count();
            const int elementsBefore = got.elementCount();
            const int result = buildBevelledSides(c.request, *c.face, perimeter, hole, got);
            const int before = bevelled_sides_reference::buildBevelledSidesReference(
                c.request, *c.face, perimeter, hole, expected);
            EXPECT_EQ(result, before);
            expectSameMesh(got, expected);
            // Two empty meshes would also compare equal, so cases that should build sides must add
            // at least one element beyond the cap.
            if (c.name.rfind("noodle", 0) != 0 && c.name != "no cross-sections") {
                EXPECT_GT(got.elementCount(), afterCap ? 1 : 0);
            }
            // The sides grow the mesh once, to what they make: vertices exactly, and room for no
            // more than the quads their polygons could be (a lathe's sector may clip a ring).
            if (c.request.extrusionStyle == 0 && got.elementCount() > elementsBefore) {
                EXPECT_EQ(got.vertices().capacity(), got.vertexCount());
                // A quad takes four indices and a triangle three, hence an upper bound rather than
                // equality. The cap's five indices are subtracted first: ten new elements allow a
                // capacity of up to 45.
                EXPECT_LE(got.indexList().capacity() - indicesBefore,
                          4 * (got.elementCount() - elementsBefore));
            }
        }
    }
}

}  // namespace bevelled_sides_sameness_test
