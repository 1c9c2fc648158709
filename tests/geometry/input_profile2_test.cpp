/*
 * Checks a profile outline made of composite shapes, both as keyword text and as an object in
 * memory. The keyword tests write an outline to lines, read those lines into a fresh outline and
 * compare text, values or return codes, where 0 means success. Other input arrives through OBJ
 * faces and a registered artwork reader. The remaining tests build small outlines by hand and
 * check copying, comparison, corner flags, point search, transforms and selection. The tests are
 * independent except for the registered artwork reader, which is global and has to be put back by
 * the test that replaces it.
 */
#include "geometry/input_profile2.h"

#include <gtest/gtest.h>

#include <string>

#include "core/command_io.h"
#include "core/matrix4.h"
#include "geometry/illustrator_outline_reader.h"
#include "tests/geometry/curve_builders.h"
#include "tests/scene/keyword_lines.h"
#include "tests/support/test_files.h"

namespace input_profile2_test {

using curve_builders::cubic;
using curve_builders::linear;
using curve_builders::shapeOf;

using keyword_lines::plainLines;
using keyword_lines::readLines;
using keyword_lines::writeLines;

// An outline with a custom shape of Linear and Bezier curves with corners, a star and a gear.
InputProfile2 mixedOutline() {
    // The outline's own values differ from their defaults, so a value lost in writing, reading or
    // copying shows up in the comparisons. The order of the shapes matters: tests address the
    // custom shape as 0, the star as 1 and the gear as 2.
    InputProfile2 outline;
    outline.autoHandle = 1;
    outline.mirror = 1;
    outline.rotAngle = 12.5;
    outline.originalOffset = {1.25, -3};
    CompositeCurve2 custom =
        shapeOf({cubic({0, 0}, {10, 0}, {20, 10}, {20, 20}), linear({{20, 20}, {0, 30}, {0, 0}})});
    // Corner data sits on the middle point of the second curve, (0, 30), so the round trip has to
    // carry values that belong to a single point.
    custom.baseCurves[1].points[1].pCornerType = CurvePoint2::ROUND;
    custom.baseCurves[1].points[1].pCornerRadius = 2.5;
    custom.baseCurves[1].points[1].pPointTightness = 0.25;
    custom.updateLinks();
    outline.shapes.append(custom);

    CompositeCurve2 star;
    star.shapeType = ShapePreset::STAR;
    star.shapeX = 50;
    star.shapeY = 40;
    star.shapeWidth = 30;
    star.shapeHeight = 20;
    star.rotAngle = 15;
    star.presetParams[0] = 5;
    star.presetParams[1] = 0.4;
    star.presetParams[2] = 0.1;
    star.presetParams[3] = 0.05;
    // Rebuilding comes after the size and parameters are set, because the preset's curves are
    // generated from them. Links are updated last, once the curves exist.
    star.rebuildShape();
    star.updateLinks();
    outline.shapes.append(star);

    CompositeCurve2 gear;
    gear.shapeType = ShapePreset::GEAR;
    gear.shapeWidth = 10;
    gear.shapeHeight = 10;
    gear.presetParams[0] = 8;
    gear.presetParams[1] = 0.5;
    gear.presetParams[2] = 0.5;
    // This parameter is written under its own keyword; the round trip test looks for it as
    // gearValleyPercent 0.3.
    gear.presetParams[3] = 0.3;
    gear.rebuildShape();
    gear.updateLinks();
    outline.shapes.append(gear);
    // Point types as loading leaves them, so that the first write is already stable.
    outline.normalizeCurves();
    return outline;
}

// Adds the closing line, so callers pass only the body of the block. Tests of a bad or absent
// ending call readLines directly instead.
int readOutline(InputProfile2& outline, const std::string& lines) {
    return readLines(outline, lines + "end InputProfile2\n");
}

TEST(InputProfile2Keywords, AnEmptyOutlineIsItsFiveValueLines) {
    InputProfile2 empty;
    // With no shapes there is no nested block, so the text consists of the outline's own values
    // alone.
    EXPECT_EQ(plainLines(writeLines(empty)),
              "autoHandle 0\npointModification 0\nmirror 0\nrotAngle 0\noriginalOffset 0 0\n");
    InputProfile2 back;
    EXPECT_EQ(readOutline(back, plainLines(writeLines(empty))), 0);
    EXPECT_TRUE(back == empty);
}

TEST(InputProfile2Keywords, WriteReadWriteIsByteIdentical) {
    // The outline was normalised when it was built. Without that, reading could change point types
    // and the second text would differ from the first.
    InputProfile2 outline = mixedOutline();
    const std::string first = writeLines(outline);
    EXPECT_NE(first.find("begin CompositeCurve2"), std::string::npos);
    EXPECT_NE(first.find("shapeType \"STAR\""), std::string::npos);
    EXPECT_NE(first.find("gearValleyPercent 0.3"), std::string::npos);
    InputProfile2 back;
    // A failed read has to stop the test here, since the lines below index into the shapes that
    // were read.
    ASSERT_EQ(readOutline(back, plainLines(first)), 0);
    EXPECT_EQ(writeLines(back), first);
    // Tightness comes back with six digits, so the copy read back equals a second one read back.
    InputProfile2 again;
    ASSERT_EQ(readOutline(again, plainLines(first)), 0);
    EXPECT_TRUE(again == back);
    ASSERT_EQ(back.shapes.count(), 3);
    // The parameter count is held as a plain number, so 5 survives the text exactly; the same goes
    // for the radius 2.5.
    EXPECT_EQ(back.shapes[1].presetParams[0], 5);
    EXPECT_EQ(back.shapes[0].baseCurves[1].points[1].pCornerRadius, 2.5);
}

// Loading may settle an outline once (curve degrees, point types, links); writing what was loaded
// and loading it again must then change nothing.
TEST(InputProfile2Keywords, LoadedOutlinesSettleOnTheFirstRead) {
    struct Case {
        const char* name;
        const char* curve;  // the lines of one Bezier curve
    };
    const Case cases[] = {
        {"quadratic with its control point an anchor", "p -50 -50\np 0 -30\np 30 -30\n"},
        {"quadratic with its ends read as handles",
         "p 0 0\npType HANDLE_FIXED\np 3 6\npType HANDLE_FIXED\np 9 0\npType HANDLE_BROKEN\n"},
        {"cubic typed anchor, anchor, handle, anchor",
         "p -50 -50\np -16.6667 -36.6667\np 10 -30\npType HANDLE_BROKEN\np 30 -30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputProfile2 loaded;
        // The case supplies only the points, so the shape and curve blocks around them are added
        // here.
        ASSERT_EQ(readOutline(loaded, std::string("begin CompositeCurve2\nbegin Curve2\ntype "
                                                  "Bezier\n") +
                                          c.curve + "end Curve2\nend CompositeCurve2\n"),
                  0);
        // The baseline is the text of the loaded outline, not the input: a three-point curve, for
        // example, is already raised to four points by then and could not match its source lines.
        const std::string first = plainLines(writeLines(loaded));
        InputProfile2 again;
        ASSERT_EQ(readOutline(again, first), 0);
        EXPECT_EQ(plainLines(writeLines(again)), first);
    }
}

TEST(InputProfile2Keywords, SwitchesAndValues) {
    InputProfile2 outline;
    // A switch takes a word or a number, and any value that is set is stored as 1: on gives 1, 7
    // also gives 1, and off gives 0.
    ASSERT_EQ(readOutline(outline,
                          "autoHandle on\npointModification 7\nmirror off\nrotAngle -30\n"
                          "originalOffset 2 3.5\n"),
              0);
    EXPECT_EQ(outline.autoHandle, 1);
    EXPECT_EQ(outline.pointModification, 1);
    EXPECT_EQ(outline.mirror, 0);
    EXPECT_EQ(outline.rotAngle, -30);
    EXPECT_EQ(outline.originalOffset.x, 2);
    EXPECT_EQ(outline.originalOffset.y, 3.5);
}

TEST(InputProfile2Keywords, DamagedBlocksFail) {
    struct Case {
        const char* name;
        const char* text;
        int shapes;  // left in the outline
    };
    // A failed read does not roll back. The begin line adds a shape before its contents are
    // accepted, so a wrong child class or a damaged curve leaves one shape, while a bad value line
    // leaves none.
    const Case cases[] = {
        {"wrong child class", "begin Curve2\n", 1},
        {"wrong end name", "end Profile2\n", 0},
        {"missing number", "rotAngle x\n", 0},
        {"half an offset", "originalOffset 1\nend InputProfile2\n", 0},
        {"artwork without a reader", "infileIllustrator logo.ai\n", 0},
        {"cut short inside a curve", "begin CompositeCurve2\nbegin Curve2\ntype Bezier\np 1 2\n",
         1},
        {"curve with a bad type", "begin CompositeCurve2\nbegin Curve2\ntype Spline\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputProfile2 outline;
        // The text goes in without the usual closing line, so each case controls how its block
        // ends.
        EXPECT_NE(readLines(outline, c.text), 0);
        EXPECT_EQ(outline.shapes.count(), c.shapes);
    }
}

TEST(InputProfile2Keywords, AWrongEndStillNormalises) {
    // The misnamed end makes the read fail, yet the outline is still normalised on the way out. A
    // caller that keeps a partly read outline therefore gets cubics, here four points from three.
    InputProfile2 outline;
    EXPECT_NE(readLines(outline,
                        "begin CompositeCurve2\nbegin Curve2\ntype Bezier\np 0 0\np 3 3\np 6 0\n"
                        "end Curve2\nend CompositeCurve2\nend Wrong\n"),
              0);
    ASSERT_EQ(outline.shapes.count(), 1);
    EXPECT_EQ(outline.shapes[0].baseCurves[0].pointCount(), 4);  // the quadratic became a cubic
}

// Stands in for a real artwork reader: it notes the path, adds one empty shape and returns a
// result the test chooses. The shape is added even when the result is a failure, which the shape
// counts rely on.
class RecordingArtworkReader : public IllustratorOutlineReader {
  public:
    int readOutline(InputProfile2* outline, const char* path) override {
        lastPath = path;
        outline->shapes.append(CompositeCurve2());
        return result;
    }
    int result = 0;
    std::string lastPath;
};

TEST(InputProfile2Keywords, ArtworkGoesThroughTheRegisteredReader) {
    // The reader registered before is kept and restored on the last line, because the local reader
    // dies with this test and a pointer to it must not stay registered. The checks in between are
    // EXPECT, so a failed one does not skip the restore.
    IllustratorOutlineReader* kept = illustratorOutlineReader();
    RecordingArtworkReader reader;
    setIllustratorOutlineReader(&reader);
    InputProfile2 outline;
    EXPECT_EQ(readOutline(outline, "infileIllustrator \"/art/a logo.ai\"\n"), 0);
    // The quotes are removed and the space is kept, so the whole quoted text arrives as one path.
    EXPECT_EQ(reader.lastPath, "/art/a logo.ai");
    EXPECT_EQ(outline.shapes.count(), 1);
    reader.result = -1;
    // The reader's -1 becomes a failed read, but the shape it added stays in the outline, raising
    // the count from 1 to 2.
    EXPECT_NE(readOutline(outline, "infileIllustrator x.ai\n"), 0);
    // Without a reader the keyword fails and adds nothing.
    setIllustratorOutlineReader(nullptr);
    EXPECT_NE(readOutline(outline, "infileIllustrator x.ai\n"), 0);
    EXPECT_EQ(outline.shapes.count(), 2);
    setIllustratorOutlineReader(kept);
}

class InputProfile2Obj : public ff_test::TempFolderTest {};

TEST_F(InputProfile2Obj, FacesBecomeClosedShapes) {
    const std::string p = path("two triangles.obj");
    // Vertex numbers in OBJ files start at 1, so the second face begins at (4, 0), then (10, 10).
    // The line element adds no shape, which leaves two shapes for two faces.
    put(p, "v 0 0 5\nv 4 0 5\nv 0 3 5\nv 10 10 0\nf 1 2 3\nl 1 2\nf 2 4 3\n");
    InputProfile2 outline;
    ASSERT_EQ(readOutline(outline, "infileObj \"" + p + "\"\n"), 0);
    ASSERT_EQ(outline.shapes.count(), 2);
    for (const CompositeCurve2& s : outline.shapes) {
        EXPECT_TRUE((s.closed & CompositeCurve2::kClosedBit) != 0);
        ASSERT_EQ(s.baseCurves.count(), 1);
        EXPECT_EQ(s.baseCurves[0].type, Curve2::Linear);
        // The first vertex comes again at the end, so the face stays closed through the link
        // update at the end of the block.
        ASSERT_EQ(s.baseCurves[0].pointCount(), 4);
        // Compared for equality, not by masking, so the curve must carry the closed bit and no
        // attachment bits.
        EXPECT_EQ(s.baseCurves[0].flags, Curve2::closed);
        EXPECT_EQ(s.baseCurves[0].points[3].x, s.baseCurves[0].points[0].x);
    }
    // The length includes the closing edge: 4 along the base, 5 from (4, 0) to (0, 3), and 3 back
    // to the origin.
    EXPECT_EQ(outline.shapes[0].baseCurves[0].length, 4 + 5 + 3);
    EXPECT_EQ(outline.shapes[1].baseCurves[0].points[1].x, 10);

    // A missing file fails and keeps the shapes read before.
    EXPECT_NE(readOutline(outline, "infileObj \"" + path("gone.obj") + "\"\n"), 0);
    EXPECT_EQ(outline.shapes.count(), 2);
}

TEST_F(InputProfile2Obj, LongPathsAreNotCut) {
    // Two folder names of 150 characters push the path beyond 259 while each name alone stays
    // within the usual limit of 255.
    const std::string folder = path(std::string(150, 'a') + "/" + std::string(150, 'b'));
    const std::string p = folder + "/t.obj";
    put(p, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // The decoy is empty, so a cut path would open a file without faces and the count below would
    // be 0.
    put(folder.substr(0, 259), "");  // the path a 259-character cut would name
    InputProfile2 outline;
    EXPECT_EQ(outline.appendObjFaces(p.c_str()), 0);
    EXPECT_EQ(outline.shapes.count(), 1);
}

TEST(InputProfile2Outline, CopiesAreDeepAndCompareEqual) {
    InputProfile2 outline = mixedOutline();
    InputProfile2 copy(outline);
    EXPECT_TRUE(copy == outline);
    // Changing a point deep inside the copy must not reach the source, whose first point stays at
    // 0.
    copy.shapes[0].baseCurves[0].points[0].x = 99;
    EXPECT_FALSE(copy == outline);
    EXPECT_EQ(outline.shapes[0].baseCurves[0].points[0].x, 0);

    InputProfile2 assigned;
    // The target starts with more shapes than the source, so assignment has to drop the surplus as
    // well as overwrite: four become three.
    assigned.shapes.append(CompositeCurve2());
    assigned.shapes.append(CompositeCurve2());
    assigned.shapes.append(CompositeCurve2());
    assigned.shapes.append(CompositeCurve2());
    assigned = outline;
    EXPECT_EQ(assigned.shapes.count(), 3);
    EXPECT_TRUE(assigned == outline);

    // originalOffset compares within 1e-6; rotAngle exactly.
    InputProfile2 near(outline);
    near.originalOffset.x += 5e-7;
    EXPECT_TRUE(near == outline);
    // The second step brings the difference to about 1e-6, which no longer counts as equal.
    near.originalOffset.x += 5e-7;
    EXPECT_FALSE(near == outline);
    InputProfile2 turned(outline);
    turned.rotAngle += 1e-12;
    EXPECT_FALSE(turned == outline);

    outline.clear();
    EXPECT_EQ(outline.shapes.count(), 0);
}

TEST(InputProfile2Outline, DefaultFrameIsTwoUnlinkedSquares) {
    InputProfile2 frame = InputProfile2::defaultSquareFrame();
    ASSERT_EQ(frame.shapes.count(), 1);
    const CompositeCurve2& s = frame.shapes[0];
    EXPECT_EQ(s.shapeType, ShapePreset::CUSTOM);
    EXPECT_FALSE(s.isClosed());
    ASSERT_EQ(s.baseCurves.count(), 2);
    for (const Curve2& c : s.baseCurves) {
        // Each square has five points, enough to come back to its start, yet neither curve has a
        // closed or attached bit. That is why the shape counts as open.
        EXPECT_EQ(c.flags, 0);
        EXPECT_EQ(c.pointCount(), 5);
    }
    EXPECT_EQ(s.baseCurves[1].points[2].x, 0.8);
}

TEST(InputProfile2Outline, CornerFlagsNeedAPositiveRadiusOnACustomShape) {
    struct Case {
        const char* name;
        int16_t corner;
        double radius;
        bool preset;
        bool expected;
    };
    const Case cases[] = {
        {"round, radius 0", CurvePoint2::ROUND, 0.0, false, false},
        {"round, radius 0.01", CurvePoint2::ROUND, 0.01, false, true},
        {"bevel", CurvePoint2::BEVEL, 1.0, false, true},
        {"no corner type", CurvePoint2::NONE, 1.0, false, false},
        {"preset shape", CurvePoint2::ROUND2, 1.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputProfile2 outline;
        CompositeCurve2 s = shapeOf({linear({{0, 0}, {1, 0}, {1, 1}})});
        s.baseCurves[0].points[1].pCornerType = c.corner;
        s.baseCurves[0].points[1].pCornerRadius = c.radius;
        // Only the type changes; the points and their corner remain, so the shape type alone
        // decides this case.
        if (c.preset) s.shapeType = ShapePreset::RECT;
        // The flags and a leftover modified curve are set beforehand. A false result must
        // therefore clear both flags, and the modified curves must be gone even when the result is
        // true.
        s.pointModification = 1;
        s.modifiedCurves.append(linear({{0, 0}, {1, 1}}));
        outline.shapes.append(s);
        outline.pointModification = 1;
        EXPECT_EQ(outline.updatePointModificationFlags(), c.expected);
        EXPECT_EQ(outline.pointModification != 0, c.expected);
        EXPECT_EQ(outline.shapes[0].pointModification != 0, c.expected);
        EXPECT_EQ(outline.shapes[0].modifiedCurves.count(), 0);
    }
}

TEST(InputProfile2Outline, FindPointNear) {
    InputProfile2 outline;
    outline.shapes.append(shapeOf({cubic({0, 0}, {2, 2}, {4, 2}, {6, 0})}));
    outline.shapes.append(shapeOf({linear({{10, 0}, {12, 0}})}));
    outline.shapes[1].selected = 1;
    // Starts at a value no call returns here, so the check shows that the index was written.
    int index = 7;

    // Both bounds are inclusive.
    CurvePoint2* p = outline.findPointNear({10.5, 0.5}, 0.5, false, false, false, nullptr, &index);
    EXPECT_EQ(p, outline.shapes[1].baseCurves[0].point(0));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(outline.findPointNear({10.5, 0.51}, 0.5, false, false, false, nullptr, &index),
              nullptr);
    EXPECT_EQ(index, -1);

    // Anchors only skips the handle at (2, 2); selected shapes only skips the first shape.
    EXPECT_EQ(outline.findPointNear({2, 2}, 0.1, false, true, false, nullptr, &index), nullptr);
    EXPECT_EQ(outline.findPointNear({0, 0}, 0.1, true, false, false, nullptr, &index), nullptr);

    // The nearest fallback takes the first of two equally near points and skips the excluded.
    p = outline.findPointNear({3, 5}, 0.1, false, false, true, nullptr, &index);
    EXPECT_EQ(p, outline.shapes[0].baseCurves[0].point(1));
    EXPECT_EQ(index, 0);
    p = outline.findPointNear({3, 5}, 0.1, false, false, true, p, &index);
    EXPECT_EQ(p, outline.shapes[0].baseCurves[0].point(2));
    p = outline.findPointNear({3, 5}, 0.1, false, true, true, nullptr, &index);
    EXPECT_EQ(p, outline.shapes[0].baseCurves[0].point(0));

    InputProfile2 empty;
    EXPECT_EQ(empty.findPointNear({0, 0}, 1, false, false, true, nullptr, &index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST(InputProfile2Outline, TransformRebuildsPresetsAndMovesCustomPoints) {
    InputProfile2 outline = mixedOutline();
    const double starWidth = outline.shapes[1].shapeWidth;
    const double customWidth = outline.shapes[0].shapeWidth;
    const int starCurves = outline.shapes[1].baseCurves.count();
    // A preset is scaled through its values and then rebuilt: the star's width goes from 30 to 60
    // and its centre from 50 to 100. A custom shape has its points moved instead, (20, 20) to (40,
    // 20), and its stored width is left alone.
    outline.transform(Matrix4::scaling(2, 1, 1), false, false);
    EXPECT_EQ(outline.shapes[1].shapeWidth, 2 * starWidth);
    EXPECT_EQ(outline.shapes[1].shapeX, 100);
    EXPECT_EQ(outline.shapes[1].baseCurves.count(), starCurves);
    EXPECT_EQ(outline.shapes[0].shapeWidth, customWidth);
    EXPECT_EQ(outline.shapes[0].baseCurves[0].points[3].x, 40);
    EXPECT_EQ(outline.shapes[0].baseCurves[0].points[3].y, 20);

    // Rotation: custom shapes add it; presets add it and may negate it.
    InputProfile2 turned = mixedOutline();
    const Matrix4 r = Matrix4::fromEuler(0, 0, 30);
    // The first switch adds the matrix's rotation to each shape's angle and the second negates the
    // result for presets only. The custom shape goes from 0 to 30, the star from 15 to -45.
    turned.transform(r, true, true);
    EXPECT_NEAR(turned.shapes[0].rotAngle, 30, 1e-6);
    EXPECT_NEAR(turned.shapes[1].rotAngle, -(15 + 30), 1e-6);
    EXPECT_NEAR(turned.shapes[0].baseCurves[0].points[3].x, Matrix4::transformPoint2(r, {20, 20}).x,
                1e-9);
}

TEST(InputProfile2Outline, TranslateMovesPresetCentresScaleDoesNot) {
    InputProfile2 outline = mixedOutline();
    outline.translate(1, 2);
    EXPECT_EQ(outline.shapes[1].shapeX, 51);
    EXPECT_EQ(outline.shapes[1].shapeY, 42);
    EXPECT_EQ(outline.shapes[0].baseCurves[0].points[3].x, 21);
    // Scaling works on the translated points: (21, 22) becomes (42, 66). The star keeps its width
    // of 30.
    outline.scale(2, 3);
    EXPECT_EQ(outline.shapes[1].shapeWidth, 30);
    EXPECT_EQ(outline.shapes[0].baseCurves[0].points[3].x, 42);
    EXPECT_EQ(outline.shapes[0].baseCurves[0].points[3].y, 66);
    // The centre is the point checked next, so it must not move. The first point went from 0 to 1
    // to 2 in x and now lands halfway to the centre, at 42 - 40 * 0.5 = 22.
    outline.scaleAbout(0.5, 0.5, {42, 66});
    EXPECT_EQ(outline.shapes[0].baseCurves[0].points[3].x, 42);
    EXPECT_EQ(outline.shapes[0].baseCurves[0].points[0].x, 22);
    outline.makeAllCustom();
    for (const CompositeCurve2& s : outline.shapes)
        EXPECT_EQ(s.shapeType, ShapePreset::CUSTOM);
}

TEST(InputProfile2Outline, OpenEndsLastPointAndSelection) {
    InputProfile2 outline;
    outline.shapes.append(shapeOf({linear({{0, 0}, {1, 0}}), linear({{1, 0}, {1, 1}})}));
    outline.shapes.append(shapeOf({linear({{1, 1}, {2, 2}})}));
    outline.shapes.append(shapeOf({linear({{0, 0}, {4, 0}, {0, 4}, {0, 0}})}));  // closed
    outline.selectOpenEnds();
    EXPECT_TRUE(outline.shapes[0].selected);
    // In a shape of several curves the open end is the last point of the last curve, not of the
    // first.
    EXPECT_TRUE(outline.shapes[0].baseCurves[1].points[1].selected);
    EXPECT_TRUE(outline.shapes[1].selected);
    EXPECT_TRUE(outline.shapes[1].baseCurves[0].points[1].selected);
    EXPECT_FALSE(outline.shapes[2].selected);
    EXPECT_EQ(outline.firstSelectedShape(), &outline.shapes[0]);

    // Starts as true so that the false below proves the call wrote it.
    bool preset = true;
    EXPECT_TRUE(outline.shapeSelection(1, &preset));
    EXPECT_FALSE(preset);
    EXPECT_FALSE(outline.shapeSelection(3, &preset));
    EXPECT_FALSE(preset);

    // The last point comes from the last shape even though that shape is closed and unselected.
    EXPECT_EQ(outline.lastPoint(), outline.shapes[2].baseCurves[0].point(3));
    InputProfile2 single;
    single.shapes.append(shapeOf({linear({{0, 0}})}));
    // A shape with a single point yields no last point, so callers must be ready for null even
    // when the outline has shapes.
    EXPECT_EQ(single.lastPoint(), nullptr);
}

}  // namespace input_profile2_test
