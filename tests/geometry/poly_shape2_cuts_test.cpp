/*
 * Tests what happens to a PolyShape2 when it is cut by one line, by a grid of lines or by an
 * angular sector. A case builds a shape from rings, cuts it in place, and reads it back as rings
 * through loopsOf to compare loop count, area and position. Because the shape itself changes,
 * values such as the area before the cut are taken first. The calls return 0 on success, also when
 * there was nothing to cut, and -1 when they refuse the input or cannot pair the crossings.
 * Cutting makes separate closed pieces, while splitting only inserts the crossings into the
 * existing loop.
 */
#include "geometry/poly_shape2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/bearings.h"
#include "tests/geometry/loop_rings.h"

namespace poly_shape2_cuts_test {

using namespace loop_rings;

// Entries naming each vertex, over the live entries.
std::vector<int> namingCounts(const PolyShape2& shape) {
    // One slot per vertex, so each vertexID must lie below vertices.count(); do not call this on a
    // shape whose IDs were broken on purpose.
    std::vector<int> counts(static_cast<size_t>(shape.vertices.count()), 0);
    // Dropped entries stay in the list with vertexID -1 and must not be used as an index.
    for (const PrecEntry& e : shape.prec)
        if (e.vertexID >= 0) ++counts[static_cast<size_t>(e.vertexID)];
    return counts;
}

// The middle of the bounds of a ring: the centre a sector is cut about.
Vector2 boxMiddle(const Ring& ring) {
    // The bounds start inside out, so the first point replaces all four; coordinates must stay
    // well within 1e20.
    double xmin = 1e20, xmax = -1e20, ymin = 1e20, ymax = -1e20;
    for (const Vector2& p : ring) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    // The sector test searches the result for this point, so it has to come out the same as the
    // centre cutToSector uses.
    return {(xmin + xmax) / 2, (ymin + ymax) / 2};
}

// The two points only give position and direction: the cut runs on past them, as the crossing at
// (1, 2) of the 2 x 2 square shows.
Line2 vertical(double x) {
    return Line2({x, 0.0}, {x, 1.0});
}

TEST(PolyShape2Cuts, LineThroughTheMiddleOfASquare) {
    PolyShape2 shape = shapeOf({square(0, 0, 2)});
    EXPECT_EQ(shape.cutAlongLine(vertical(1.0)), 0);
    EXPECT_EQ(shape.vertices.count(), 6);  // each crossing added once
    const std::vector<int> counts = namingCounts(shape);
    // The corners are vertices 0 to 3, so the two crossings are 4 and 5. Each is named by two live
    // entries, one in either piece, instead of being stored twice.
    EXPECT_EQ(counts[4], 2);
    EXPECT_EQ(counts[5], 2);

    const std::vector<Ring> out = loopsOf(shape);
    ASSERT_EQ(out.size(), 2u);
    for (const Ring& r : out) {
        EXPECT_EQ(r.size(), 4u);
        // Each half is 1 x 2. The area is signed, so a piece that came out clockwise would give -2
        // and fail.
        EXPECT_NEAR(signedArea(r), 2.0, 1e-12);
        const bool left =
            std::all_of(r.begin(), r.end(), [](const Vector2& p) { return p.x <= 1.0; });
        const bool right =
            std::all_of(r.begin(), r.end(), [](const Vector2& p) { return p.x >= 1.0; });
        // Fails for a piece that straddles the line (both false) and also for a sliver lying
        // wholly on it (both true).
        EXPECT_TRUE(left != right);
        // The crossing points belong to both pieces.
        EXPECT_NE(std::find(r.begin(), r.end(), Vector2{1, 0}), r.end());
        EXPECT_NE(std::find(r.begin(), r.end(), Vector2{1, 2}), r.end());
    }
}

TEST(PolyShape2Cuts, LineThroughVerticesOrMissing) {
    struct Case {
        const char* name;
        Ring ring;
        double x;
        size_t loops;
    };
    // In the second case the line x = 1 meets the side from (0, 1) to (1.0005, 0) about 0.0005 of
    // its length before the end. That is close enough for the existing vertex to serve as the cut
    // site, so no vertex is added and the diamond still falls into two.
    const Case cases[] = {
        {"through two vertices of a diamond", {{1, 0}, {2, 1}, {1, 2}, {0, 1}}, 1.0, 2},
        {"through a vertex within the end fraction", {{1.0005, 0}, {2, 1}, {1, 2}, {0, 1}}, 1.0, 2},
        {"along a side", square(0, 0, 2), 0.0, 1},
        {"missing the shape", square(0, 0, 2), 5.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolyShape2 shape = shapeOf({c.ring});
        EXPECT_EQ(shape.cutAlongLine(vertical(c.x)), 0);
        EXPECT_EQ(shape.vertices.count(), 4);  // no vertex added
        const std::vector<Ring> out = loopsOf(shape);
        EXPECT_EQ(out.size(), c.loops);
        // Existing vertices are used where they stand, not moved onto the line, so the pieces add
        // up to the original area.
        EXPECT_NEAR(totalArea(out), signedArea(c.ring), 1e-12);
    }
}

TEST(PolyShape2Cuts, RingCutInTwoKeepsItsArea) {
    // The hole is reversed to run clockwise, so its area counts as negative in the total.
    PolyShape2 shape = shapeOf({disc({0, 0}, 10, 32, 0.1), reversed(disc({0, 0}, 4, 16, 0.1))});
    const double area = totalArea(loopsOf(shape));
    // The line crosses the outline twice and the hole twice. Joining the four sites in pairs along
    // the line links outline to hole, which is why two loops come out and no separate hole is
    // left.
    ASSERT_EQ(shape.cutAlongLine(vertical(0.5)), 0);
    const std::vector<Ring> out = loopsOf(shape);
    ASSERT_EQ(out.size(), 2u);  // two C-shaped halves
    EXPECT_NEAR(totalArea(out), area, 1e-9);
    for (const Ring& r : out) {
        const bool left =
            std::all_of(r.begin(), r.end(), [](const Vector2& p) { return p.x <= 0.5 + 1e-12; });
        const bool right =
            std::all_of(r.begin(), r.end(), [](const Vector2& p) { return p.x >= 0.5 - 1e-12; });
        EXPECT_TRUE(left != right);
    }
}

TEST(PolyShape2Cuts, UnpairedCutSitesFail) {
    // An open chain crosses the line once: there is nothing to pair it with.
    PolyShape2 shape;
    shape.vertices.append({0, 0});
    shape.vertices.append({2, 0});
    // Entry 0 leads to entry 1, whose next of -1 leaves the chain open.
    shape.prec.append({0, 1});
    shape.prec.append({1, -1});
    testing::internal::CaptureStderr();
    EXPECT_EQ(shape.cutAlongLine(vertical(1.0)), -1);
    // The message is compared word for word, so rewording it in the shape code breaks this test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "exception:  number of cuts sites differs in 2d clip.\n");
    EXPECT_TRUE(shape.isValid());

    // Links and vertex IDs pointing nowhere are skipped, not followed.
    PolyShape2 broken = shapeOf({square(0, 0, 2)});
    // The shape has four entries and four vertices, so both 40 and 17 are out of range. The split
    // below then runs on whatever the cut left behind.
    broken.prec[0].next = 40;
    broken.prec[2].vertexID = 17;
    EXPECT_EQ(broken.cutAlongLine(vertical(1.0)), 0);
    EXPECT_EQ(broken.splitAlongLine(vertical(1.0)), 0);
}

TEST(PolyShape2Cuts, SplitAlongLineKeepsOneLoop) {
    PolyShape2 shape;
    addRing(shape, square(0, 0, 2), true);
    EXPECT_EQ(shape.splitAlongLine(vertical(1.0)), 0);
    EXPECT_EQ(shape.vertices.count(), 6);
    EXPECT_EQ(shape.normals.count(), 6);  // interpolated normals stay in step
    const std::vector<Ring> out = loopsOf(shape);
    ASSERT_EQ(out.size(), 1u);
    // Order matters here: each crossing must sit between the ends of the side it divides, with the
    // loop still starting at its first corner.
    EXPECT_EQ(out[0], (Ring{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 2}, {0, 2}}));
    // Half way between the corner normals of the bottom side.
    EXPECT_NEAR(shape.normals[4].x, 0.0, 1e-12);
    // The blend is linear and not brought back to unit length: (-0.707, -0.707) and (0.707,
    // -0.707) give (0, -0.707), not (0, -1).
    EXPECT_NEAR(shape.normals[4].y, -std::sqrt(0.5), 1e-12);
}

TEST(PolyShape2Grid, ZeroStepsChangeNothing) {
    PolyShape2 shape = shapeOf({square(0, 0, 2)});
    EXPECT_EQ(shape.cutToGrid(0, 0, 0, 0, 0), 0);
    // A negative or NaN step counts as no lines on that axis, not as an error.
    EXPECT_EQ(shape.cutToGrid(-1, std::nan(""), 0, 0, 0), 0);
    EXPECT_EQ(shape.prec.count(), 4);
    EXPECT_EQ(shape.vertices.count(), 4);
    PolyShape2 empty;
    EXPECT_EQ(empty.cutToGrid(1, 1, 0, 0, 0), 0);
}

TEST(PolyShape2Grid, CutModeMakesTilesInsideCells) {
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        double stepX, stepY, offsetX, offsetY;
    };
    const Case cases[] = {
        {"disc", {disc({1.3, -0.7}, 10, 48, 0.05)}, 3.0, 2.5, 0.5, 0.3},
        {"ring",
         {disc({0, 0}, 10, 64, 0.02), reversed(disc({0.4, 0.2}, 4, 24, 0.3))},
         3.0,
         2.5,
         0.25,
         0.1},
        {"L shape",
         {{{0.1, 0.1}, {7.9, 0.1}, {7.9, 2.9}, {3.3, 2.9}, {3.3, 6.7}, {0.1, 6.7}}},
         1.0,
         1.0,
         0.5,
         0.5},
        {"vertical lines only", {disc({0, 0}, 5, 40, 0.1)}, 2.0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolyShape2 shape = shapeOf(c.rings);
        const double area = totalArea(loopsOf(shape));
        ASSERT_EQ(shape.cutToGrid(c.stepX, c.stepY, c.offsetX, c.offsetY, 0), 0);
        const std::vector<Ring> tiles = loopsOf(shape);
        EXPECT_GT(tiles.size(), 4u);
        // Together with the cell check below, this shows that cutting loses no area between the
        // tiles.
        EXPECT_NEAR(totalArea(tiles), area, 1e-9);
        for (const Ring& tile : tiles) {
            double xmin = 1e20, xmax = -1e20, ymin = 1e20, ymax = -1e20;
            for (const Vector2& p : tile) {
                xmin = std::min(xmin, p.x);
                xmax = std::max(xmax, p.x);
                ymin = std::min(ymin, p.y);
                ymax = std::max(ymax, p.y);
            }
            if (c.stepX > 0) {
                // The cell is found from the tile's middle, since an edge lying on a grid line
                // could round into the neighbouring cell. With offset 0.25 and step 3, a tile from
                // 3.25 to 6.25 has its middle at 4.75, giving column 1 and exactly those limits.
                const double column = std::floor(((xmin + xmax) / 2 - c.offsetX) / c.stepX);
                EXPECT_GE(xmin, c.offsetX + column * c.stepX - 1e-9);
                EXPECT_LE(xmax, c.offsetX + (column + 1) * c.stepX + 1e-9);
            }
            // A step of 0 means no rows, and dividing by it would make the row meaningless.
            if (c.stepY > 0) {
                const double row = std::floor(((ymin + ymax) / 2 - c.offsetY) / c.stepY);
                EXPECT_GE(ymin, c.offsetY + row * c.stepY - 1e-9);
                EXPECT_LE(ymax, c.offsetY + (row + 1) * c.stepY + 1e-9);
            }
        }
    }
}

TEST(PolyShape2Grid, SplitModeAddsCrossingsToOneLoop) {
    PolyShape2 shape = shapeOf({square(0.5, 0.5, 9)});
    // The last argument chooses the mode: 0 cuts into pieces, 1 only splits the sides.
    ASSERT_EQ(shape.cutToGrid(2, 2, 0, 0, 1), 0);
    const std::vector<Ring> out = loopsOf(shape);
    ASSERT_EQ(out.size(), 1u);
    // Lines at 2, 4, 6 and 8 cross two sides each, on both axes.
    EXPECT_EQ(out[0].size(), 4u + 16u);
    EXPECT_NEAR(signedArea(out[0]), 81.0, 1e-9);
    for (const Vector2& p : out[0]) {
        auto near = [](double a, double b) { return std::fabs(a - b) < 1e-12; };
        const bool onSide = near(p.x, 0.5) || near(p.x, 9.5) || near(p.y, 0.5) || near(p.y, 9.5);
        EXPECT_TRUE(onSide) << p.x << ", " << p.y;
    }
}

TEST(PolyShape2Grid, SameAsEveryLineOverTheWholeList) {
    // The grid applies each line only to the edges that reach it; the result must be that of
    // cutting or splitting the whole list line by line, entry for entry.
    Ring gear;
    // The radius switches between 50 and 46 every 6 vertices, giving 20 teeth, so many lines cross
    // the outline more than twice.
    for (int i = 0; i < 240; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 240;
        const double r = 50.0 - 4.0 * ((i / 6) % 2);
        gear.push_back({r * std::cos(a) + 0.3, r * std::sin(a) - 0.2});
    }
    const std::vector<Ring> rings = {gear, reversed(disc({2, 1}, 15, 40, 0.1)),
                                     square(-20, -20, 10)};
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        PolyShape2 grid = shapeOf(rings);
        PolyShape2 lines = shapeOf(rings);
        ASSERT_EQ(grid.cutToGrid(2.5, 3.0, 0.7, 0.0, mode), 0);
        double xmin = 1e20, xmax = -1e20, ymin = 1e20, ymax = -1e20;
        for (const Ring& r : rings) {
            for (const Vector2& p : r) {
                xmin = std::min(xmin, p.x);
                xmax = std::max(xmax, p.x);
                ymin = std::min(ymin, p.y);
                ymax = std::max(ymax, p.y);
            }
        }
        // Columns go first in ascending order, then rows, because new entries and vertices are
        // numbered as they are added. Truncation toward zero skips a line just outside the shape:
        // xmin is -49.7, (-49.7 - 0.7) / 2.5 is -20.16, and index -20 gives x = -49.3, while -21
        // would give -51.8.
        for (double i = std::trunc((xmin - 0.7) / 2.5); i <= std::trunc((xmax - 0.7) / 2.5); ++i) {
            const double x = 0.7 + i * 2.5;
            const Line2 line({x, 0.0}, {x, 1.0});
            ASSERT_EQ(mode == 0 ? lines.cutAlongLine(line) : lines.splitAlongLine(line), 0);
        }
        for (double j = std::trunc(ymin / 3.0); j <= std::trunc(ymax / 3.0); ++j) {
            const Line2 line({0.0, j * 3.0}, {1.0, j * 3.0});
            ASSERT_EQ(mode == 0 ? lines.cutAlongLine(line) : lines.splitAlongLine(line), 0);
        }
        EXPECT_GT(grid.prec.count(), 400);  // the grid did cut
        // These counts are asserted, not just expected, because the loops below index both shapes
        // with one counter.
        ASSERT_EQ(grid.prec.count(), lines.prec.count());
        ASSERT_EQ(grid.vertices.count(), lines.vertices.count());
        for (int e = 0; e < grid.prec.count(); ++e) {
            EXPECT_EQ(grid.prec[e].vertexID, lines.prec[e].vertexID) << e;
            EXPECT_EQ(grid.prec[e].next, lines.prec[e].next) << e;
        }
        for (int v = 0; v < grid.vertices.count(); ++v)
            EXPECT_EQ(grid.vertices[v], lines.vertices[v]) << v;
    }
}

TEST(PolyShape2Grid, TooManyLinesAreRefusedUntouched) {
    struct Case {
        const char* name;
        double stepX, stepY, offsetX, offsetY;
    };
    // Across a side of 1000, a step of 1e-4 asks for ten million lines and 1e-6 for a thousand
    // million. An offset that is not finite gives no usable line position at all.
    const Case cases[] = {
        {"tiny tiles across", 1e-4, 5.0, 0.0, 0.0},
        {"tiny tiles down", 5.0, 1e-6, 0.0, 0.0},
        {"offset not a number", 5.0, 5.0, std::nan(""), 0.0},
        {"offset infinite", 5.0, 5.0, 0.0, INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolyShape2 shape = shapeOf({square(0, 0, 1000)});
        testing::internal::CaptureStderr();
        EXPECT_EQ(shape.cutToGrid(c.stepX, c.stepY, c.offsetX, c.offsetY, 0), -1);
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
        // The refusal has to come before the first line is applied; a late one would leave extra
        // entries and vertices here.
        EXPECT_EQ(shape.prec.count(), 4);
        EXPECT_EQ(shape.vertices.count(), 4);
    }
    // Exactly at the bound is still cut.
    PolyShape2 shape = shapeOf({square(0.5, 0.5, 998.0)});
    // Lines x = 1 to 998 fall inside the square and each crosses its bottom and top. The first and
    // last lie 0.5 from a corner, about 0.0005 of the side, so they add nothing; the limit below
    // leaves some room beyond that.
    EXPECT_EQ(shape.cutToGrid(1.0, 0.0, 0.0, 0.0, 1), 0);
    // Lines nearer the corners than 0.001 of a side cross at its ends and add nothing.
    EXPECT_GT(shape.vertices.count(), 4 + 2 * 990);
}

TEST(PolyShape2Sector, DiscKeepsTheSectorArea) {
    struct Case {
        double start, end, sweep;  // sweep: degrees of disc kept
    };
    // Descending angles keep the arc between them: 120 to 30 keeps 90 degrees, not the 270 the
    // other way round.
    const Case cases[] = {
        {30, 120, 90},  {0, 90, 90},   {-45, 45, 90}, {200, 350, 150},
        {10, 300, 290}, {120, 30, 90}, {0, 180, 180}, {95, 100, 5},
    };
    // Vertices are half a degree apart, so with the first two phases rays at whole degrees run
    // through vertices, up to rounding. With 1.234 they cross between vertices.
    const double phases[] = {0.0, std::numbers::pi / 2, 1.234};  // first vertex at east, north
    for (const double radius : {10.0, 50000.0}) {
        for (const double phase : phases) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "radius " << radius << " phase " << phase
                                                << " sector " << c.start << ".." << c.end);
                const Ring ring = disc({3, -2}, radius, 720, phase);
                PolyShape2 shape = shapeOf({ring});
                const Vector2 centre = boxMiddle(ring);
                ASSERT_EQ(shape.cutToSector(c.start, c.end), 0);
                const std::vector<Ring> out = loopsOf(shape);
                ASSERT_EQ(out.size(), 1u);
                // The sector of a true circle: radius 10 and 90 degrees give 78.54. The 720
                // straight sides fall short of it by about 1.3e-5 of the area, well inside the
                // tolerance of 1e-4.
                const double expected = radius * radius / 2 * c.sweep * std::numbers::pi / 180;
                EXPECT_NEAR(signedArea(out[0]), expected, expected * 1e-4);
                // Closed through the centre, and nothing outside the arc.
                EXPECT_NE(std::find(out[0].begin(), out[0].end(), centre), out[0].end());
                for (const Vector2& p : out[0]) {
                    // The centre has no bearing about itself.
                    if (p == centre) continue;
                    const double bearing = angleAbout(p, centre);
                    // Adding 360 before fmod brings a start of -45 to 315, while the last argument
                    // keeps the signed sweep, -90 for the case 120 to 30.
                    EXPECT_TRUE(angleInArc(bearing, std::fmod(c.start + 360, 360),
                                           std::fmod(c.end + 360, 360), c.end - c.start))
                        << bearing;
                }
            }
        }
    }
}

TEST(PolyShape2Sector, RingAboutTheCentreKeepsTheSectorArea) {
    // Each loop is cut by the rays itself: the hole becomes a clockwise pie inside the outer
    // pie, so the pair covers the sector of the ring.
    const Ring outer = disc({0, 0}, 10, 720, 0.3);
    const Ring hole = reversed(disc({0, 0}, 4, 360, 0.2));
    PolyShape2 shape = shapeOf({outer, hole});
    ASSERT_EQ(shape.cutToSector(30, 120), 0);
    const std::vector<Ring> out = loopsOf(shape);
    ASSERT_EQ(out.size(), 2u);
    // The outer pie of 78.54 less the hole's pie of 12.57 gives 65.97.
    const double expected = (100.0 - 16.0) / 2 * std::numbers::pi / 2;
    EXPECT_NEAR(totalArea(out), expected, expected * 1e-3);
}

TEST(PolyShape2Sector, LoopInsideTheSectorStaysAndLoopOutsideGoes) {
    const Ring inside = square(5, 5, 1);
    // The two squares together span -6 to 6 on both axes, so the sector is cut about the origin,
    // with one square wholly inside it and the other wholly outside.
    PolyShape2 shape = shapeOf({square(-6, -6, 1), inside});
    ASSERT_EQ(shape.cutToSector(0, 90), 0);
    const std::vector<Ring> out = loopsOf(shape);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], inside);
    EXPECT_EQ(shape.vertices.count(), 8);  // nothing added
    // The dropped loop was added first and owns entries 0 to 3. They are marked dead in place, not
    // removed, so the indexes held by the other loop's links stay valid.
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(shape.prec[e].vertexID, -1);
}

TEST(PolyShape2Sector, EmptyAndBrokenShapes) {
    PolyShape2 empty;
    EXPECT_EQ(empty.cutToSector(0, 90), 0);

    // Angles that are not numbers would drop every vertex: refused, shape kept.
    PolyShape2 shape = shapeOf({disc({0, 0}, 5, 12)});
    testing::internal::CaptureStderr();
    EXPECT_EQ(shape.cutToSector(std::nan(""), 90), -1);
    EXPECT_EQ(shape.cutToSector(0, INFINITY), -1);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(loopsOf(shape).at(0).size(), 12u);
    EXPECT_EQ(shape.prec.count(), 12);

    PolyShape2 broken = shapeOf({disc({0, 0}, 5, 12)});
    // With twelve entries and twelve vertices, 77 and 55 both point nowhere; the cut must still
    // finish and must not shorten the list.
    broken.prec[3].next = 77;
    broken.prec[7].vertexID = 55;
    EXPECT_EQ(broken.cutToSector(0, 90), 0);
    EXPECT_TRUE(broken.prec.count() >= 12);
}

}  // namespace poly_shape2_cuts_test
