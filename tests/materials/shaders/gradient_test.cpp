/*
 * Checks how a gradient turns a position into a colour or an opacity, how its stop lists are
 * edited, and how gradients and gradient units pass through keyword text. Lookups first map the
 * position into the range 0 to 1 by the edge mode, then mix the two neighbouring stops using the
 * midpoint and easing. Colour channels are 16-bit integers, so expected values are fractions of
 * 65535 with the remainder cut off. Editing calls work on a selection that has to be made
 * beforehand.
 */
#include "materials/shaders/gradient.h"

#include <gtest/gtest.h>

#include <string>

#include "materials/shaders/gradient_unit.h"
#include "tests/materials/shaders/shader_lines.h"

namespace gradient_test {

// Black at 0, white at 1, midpoint 0.5, RGB, no easing: a straight ramp.
Gradient ramp(double smoothness = 0.0) {
    Gradient g;
    g.interpType = Gradient::interpRGB;
    g.interpSmoothness = smoothness;
    ColorStop a;
    a.position = 0.0;
    a.setRGB(0, 0, 0);
    ColorStop b;
    b.position = 1.0;
    b.setRGB(0xFFFF, 0xFFFF, 0xFFFF);
    // The list is assigned directly instead of through addStop, so the stops are given here in
    // rising order of position.
    g.colorStops = {a, b};
    return g;
}

int redAt(const Gradient& g, double t, int mode = 0, double offset = 0.0) {
    return g.colorAt(g.colorStops, t, false, offset, mode).rgbRed();
}

// The straight ramp gives 0.25 * 65535 = 16383.75, cut to 0x3FFF. With full easing, 3 * 0.25^2 - 2
// * 0.25^3 = 0.15625, and 0.15625 * 65535 = 10239.84 is cut to 10239.
TEST(Gradient, RampValues) {
    struct Case {
        double smoothness;
        double t;
        int red;
    };
    // 0.25 and 0.5 truncate the ramp; easing turns 0.25 into the fraction 0.15625.
    const Case cases[] = {{0.0, 0.25, 0x3FFF}, {0.0, 0.5, 0x7FFF}, {1.0, 0.25, 10239},
                          {0.0, 0.0, 0},       {0.0, 1.0, 0xFFFF}, {0.0, -3.0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(redAt(ramp(c.smoothness), c.t), c.red) << c.t << " s=" << c.smoothness;
    }
}

TEST(Gradient, MidpointMovesTheHalfwayMix) {
    Gradient g = ramp();
    // The midpoint of the left stop governs the span to its right. At 0.2 the mix is already one
    // half, so red is 32767 there instead of at 0.5.
    g.colorStops[0].midPoint = 0.2;
    EXPECT_EQ(redAt(g, 0.2), 0x7FFF);
}

TEST(Gradient, OneStopEverywhere) {
    Gradient g;
    ColorStop s;
    s.position = 0.4;
    s.setRGB(100, 200, 300);
    // With a single stop there is no neighbour to mix with, so positions before, at and after 0.4
    // must give its colour unchanged.
    g.colorStops = {s};
    for (double t : {0.0, 0.4, 0.7, 1.0}) {
        const vlColor c = g.colorAt(g.colorStops, t, false, 0.0, Gradient::edgeRepeat);
        EXPECT_EQ(c.rgbRed(), 100);
        EXPECT_EQ(c.rgbBlue(), 300);
    }
}

TEST(Gradient, EdgeModes) {
    const Gradient g = ramp();
    struct Case {
        int mode;
        double t;
        double looked;  // the position the mode looks up
    };
    const Case cases[] = {{Gradient::edgeRepeat, 2.0, 0.9999}, {Gradient::edgeRepeat, -1.0, 1.0},
                          {Gradient::edgeRepeat, 1.25, 0.25},  {Gradient::edgeMirror, 1.25, 0.75},
                          {Gradient::edgeMirror, -0.25, 0.25}, {Gradient::edgeClamp, 1.5, 1.0},
                          {Gradient::edgeClamp, -0.5, 0.0}};
    // The expected colour comes from a plain lookup inside the range. Mirror folds 1.25 back to 2
    // - 1.25 = 0.75, while Repeat keeps the fraction 0.25. Whole numbers are special under Repeat:
    // 2.0 lands just short of the end, at red 65528 and not 65535, but -1.0 lands on the end
    // itself.
    for (const Case& c : cases) {
        EXPECT_EQ(redAt(g, c.t, c.mode), redAt(g, c.looked)) << c.mode << " " << c.t;
    }
    int index = 0;
    EXPECT_EQ(g.colorAt(g.colorStops, 1.5, false, 0, Gradient::edgeClamp, &index).rgbRed(), 0xFFFF);
    // The reported index is 4 although the gradient has two stops, so it must not be used as a
    // subscript into colorStops.
    EXPECT_EQ(index, 4);
}

TEST(Gradient, NoneEdgeIsBlackAndClear) {
    Gradient g;
    g.setWhiteDefault();
    float rgba[4];
    // Only positions outside the range are cleared, alpha included; the lookup at 0.5 below still
    // returns the opaque white.
    g.sampleRGBA(1.01, rgba, 0.0, Gradient::edgeNone);
    EXPECT_EQ(rgba[0], 0.0f);
    EXPECT_EQ(rgba[3], 0.0f);
    g.sampleRGBA(0.5, rgba, 0.0, Gradient::edgeNone);
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_EQ(rgba[3], 1.0f);
}

TEST(Gradient, EmptyOpacityListIsOpaque) {
    Gradient g = ramp();
    EXPECT_FALSE(g.hasTransparency());
    // Starting from 0 proves that sampleOpacity writes the 1 itself when there are no opacity
    // stops.
    float a = 0.0f;
    g.sampleOpacity(0.3, a, 0.0, Gradient::edgeRepeat);
    EXPECT_EQ(a, 1.0f);
    g.setBandDefault();
    EXPECT_TRUE(g.hasTransparency());
}

TEST(Gradient, AdjustHueWraps) {
    Gradient g;
    ColorStop s;
    s.setHSV(65000, 30000, 40000);
    g.colorStops = {s};
    // The adjustment applies to selected stops, so the selection has to come first. The hue starts
    // near the top of its 16-bit range, and raising it must come round to a small value, not stick
    // at the maximum.
    g.selectStop(false, 0, false);
    g.adjustSelected(false, 4, 1000.0);
    EXPECT_EQ(g.colorStops[0].color().hue(), 208);
}

TEST(Gradient, EditingKeepsOrderAndSelection) {
    Gradient g = ramp();
    ColorStop mid;
    mid.position = 0.5;
    mid.setRGB(1, 2, 3);
    // addStop returns the stored stop, not the argument, and puts it in order: position 0.5 goes
    // between 0 and 1, at index 1.
    ColorStop* stored = g.addStop(false, mid);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->position, 0.5);
    EXPECT_EQ(g.findStop(false, mid), 1);
    g.selectMatching(false, mid, false);
    // Duplicating adds a fourth stop but leaves just one selected. The removal with index 99 below
    // must be ignored and not touch the list.
    g.duplicateSelected(false);
    EXPECT_EQ(g.colorStops.size(), 4u);
    EXPECT_EQ(g.selectedIndices(false), std::vector<int>({1}));
    g.removeStop(false, 99);
    EXPECT_EQ(g.colorStops.size(), 4u);
}

TEST(Gradient, DirectionAngles) {
    // Angles are in degrees, starting at negative y and growing towards positive x, so the result
    // runs through 90, 180 and 270 and does not turn negative on the left side.
    EXPECT_EQ(Gradient::directionAngle(0, -1), 0.0);
    EXPECT_EQ(Gradient::directionAngle(0, 1), 180.0);
    EXPECT_EQ(Gradient::directionAngle(1, 0), 90.0);
    EXPECT_EQ(Gradient::directionAngle(-1, 0), 270.0);
    EXPECT_NEAR(Gradient::directionAngle(-1, -1), 315.0, 1e-5);
}

TEST(Gradient, ReadSortsAndClamps) {
    Gradient g;
    // The stops arrive in falling order, with a midpoint above 1, a channel above 16 bits and an
    // unknown InterpType. None of these fails the read: the stops are sorted, 7 is limited to 1,
    // and 70000 keeps its low 16 bits, 4464.
    const std::string text =
        "Type \"Circle\"\nInterpType \"Nonsense\"\n"
        "begin ColorStop\nRGBColor 65535 0 0\nPosition 0.9\nMidPoint 7\nend ColorStop\n"
        "begin ColorStop\nColor 70000 0 0\nPosition 0.1\nMidPoint 0.5\nend ColorStop\n"
        "begin OpacityStop\nRGBColor 0 0 0\nPosition 0.5\nMidPoint 0.5\nend OpacityStop\n"
        "end Gradient\n";
    ASSERT_EQ(shader_lines::readInto(g, text), 0);
    EXPECT_EQ(g.type, Gradient::circle);
    EXPECT_EQ(g.interpType, Gradient::interpSpecialRGB);
    ASSERT_EQ(g.colorStops.size(), 2u);
    EXPECT_EQ(g.colorStops[0].position, 0.1);
    EXPECT_EQ(g.colorStops[0].color().rgbRed(), 70000 & 0xFFFF);
    EXPECT_EQ(g.colorStops[1].midPoint, 1.0);
    EXPECT_TRUE(g.hasTransparency());
    Gradient bad;
    // An unknown block, in contrast to an unknown word, is an error.
    EXPECT_NE(shader_lines::readInto(bad, "begin Stop\nend Gradient\n"), 0);
}

TEST(Gradient, WritesAndReadsBack) {
    Gradient g;
    g.setBandDefault();
    g.interpType = Gradient::interpHSV;
    ColorStop h;
    h.position = 0.6;
    h.setHSV(1000, 2000, 3000);
    g.addStop(false, h);
    const std::string text = shader_lines::linesOf(g);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(text.rfind("Type \"Linear\"\nInterpType \"HSV\"\nInterpSmoothness 1.000000\n"
                         "begin ColorStop\nRGBColor 32896 32896 65535\nPosition 0.250000\n",
                         0),
              0u)
        << text;
    // A stop set in HSV is written in HSV, which avoids a conversion that could change its
    // numbers.
    EXPECT_NE(text.find("HSVColor 1000 2000 3000\n"), std::string::npos);
    EXPECT_NE(text.find("begin OpacityStop\nRGBColor 0 0 0\n"), std::string::npos);
    EXPECT_EQ(shader_lines::rewritten(g), text);
}

TEST(GradientUnit, ReadsOldAndUnknownValues) {
    GradientUnit u;
    const std::string text =
        "Name \"Glow\"\nTargetBrightCutoff 200\nTargetDarkCutoff 1\nOuterEdges \"Wrap\"\n"
        "TransferMode \"SoftLight\"\nbegin Gradient\nend Gradient\nend GradientUnit\n";
    ASSERT_EQ(shader_lines::readInto(u, text), 0);
    EXPECT_EQ(u.name, "Glow");
    // A cutoff above 1 is taken as being on a scale of 255, so 200 becomes about 0.784. The value
    // 1 is left as it is and does not become 1 / 255. Unknown words for the edges and the transfer
    // mode fall back to 1.
    EXPECT_NEAR(u.targetBrightCutoff, 200.0 / 255.0, 1e-12);
    EXPECT_EQ(u.targetDarkCutoff, 1.0);
    EXPECT_EQ(u.outerEdges, 1);
    EXPECT_EQ(u.transferMode, 1);
    // An empty Gradient block replaces the default stops with none. Assigning copies that empty
    // list too, but the target keeps its own name.
    EXPECT_TRUE(u.gradient().colorStops.empty());
    GradientUnit other("Other");
    other.assign(u);
    EXPECT_EQ(other.name, "Other");
    EXPECT_TRUE(other.gradient().colorStops.empty());
}

TEST(GradientUnit, WritesAndReadsBack) {
    GradientUnit u("My \"unit\"");
    u.size = 42.5;
    u.flip = true;
    u.outerEdges = 3;
    u.transferMode = 8;
    const std::string text = shader_lines::linesOf(u);
    // Quotes inside the name are written with a backslash, so they do not end the string early
    // when it is read again.
    EXPECT_EQ(text.rfind("Name \"My \\\"unit\\\"\"\nbegin Gradient\n", 0), 0u) << text;
    EXPECT_NE(text.find("OuterEdges \"Clamp\"\n"), std::string::npos);
    EXPECT_NE(text.find("TransferMode \"MagicGlue3\"\nCompositeOnOriginal 0\n"), std::string::npos);
    EXPECT_EQ(shader_lines::rewritten(u), text);
}

}  // namespace gradient_test
