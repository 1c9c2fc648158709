/*
 * Checks how a gradient unit is written as keyword text and how reading reacts to text it can't
 * accept. A helper moves the fields off their defaults, so a keyword that is dropped on writing or
 * reading shows up as a difference. The other tests feed in unknown, unfinished or wrongly closed
 * blocks and expect a non-zero result; zero means the read succeeded.
 */
#include "materials/shaders/gradient_unit.h"

#include <gtest/gtest.h>

#include <string>

#include "core/command_io.h"

#include "tests/materials/shaders/shader_lines.h"

namespace gradient_unit_test {

// Every field away from its default.
void changeAll(GradientUnit& u) {
    // A new field needs a value here and a line in the expected text below, or the round trip
    // won't cover it. The fractions print exactly with six decimals, so nothing is lost to
    // rounding.
    u.targetType = 6;
    u.targetProcessing = 4;
    u.targetBrightCutoff = 0.75;
    u.targetDarkCutoff = 0.125;
    u.targetThickness = 3.5;
    u.targetFeather = 2.25;
    u.targetSizeH = 40.0;
    u.targetSizeV = 20.0;
    u.targetShear = -0.5;
    u.targetPosition[0] = 12.0;
    u.targetPosition[1] = 34.0;
    u.targetShowTarget = true;
    u.startPosition[0] = 0.125;
    u.startPosition[1] = 0.875;
    u.size = 55.0;
    u.rotation = 30.0;
    u.angle = 90.0;
    u.stretch = 150.0;
    u.outerEdges = 2;
    u.scaleRepeats = 50.0;
    u.asymDirection = 45.0;
    u.asymAmount = 0.5;
    u.flip = true;
    u.shift = 0.25;
    u.oversampling = 3;
    u.boost = 1.5;
    u.transferMode = 4;
    u.compositeOnOriginal = true;
    u.gradient().setRingDefault();
}

TEST(GradientUnitBlock, EveryFieldRoundTrips) {
    GradientUnit u("Every field");
    changeAll(u);
    const std::string text = shader_lines::linesOf(u);
    const std::string expectedTail =
        "TargetType \"CircleAlpha\"\nTargetProcessing \"InnerGlow\"\n"
        "TargetBrightCutoff 0.750000\nTargetDarkCutoff 0.125000\nTargetThickness 3.500000\n"
        "TargetFeather 2.250000\nTargetSizeH 40.000000\nTargetSizeV 20.000000\n"
        "TargetShear -0.500000\nTargetPosition 12.000000 34.000000\nTargetShowTarget 1\n"
        "StartPosition 0.125000 0.875000\nSize 55.000000\nRotation 30.000000\n"
        "Angle 90.000000\nStretch 150.000000\nOuterEdges \"Mirror\"\nScaleRepeats 50.000000\n"
        "AsymDirection 45.000000\nAsymAmount 0.500000\nFlip 1\nShift 0.250000\n"
        "Oversampling 3\nBoost 1.500000\nTransferMode \"Overlay\"\nCompositeOnOriginal 1\n";
    // Only the tail is compared, since the name and the gradient block come before it. If the text
    // were shorter, the unsigned subtraction below would wrap and substr would throw, so the size
    // is checked first.
    ASSERT_GE(text.size(), expectedTail.size());
    EXPECT_EQ(text.substr(text.size() - expectedTail.size()), expectedTail) << text;

    GradientUnit back;
    ASSERT_EQ(shader_lines::readInto(back, text + "end GradientUnit\n"), 0);
    EXPECT_EQ(back.name, "Every field");
    // Writing the second unit again compares the name, the gradient and the fields in one step.
    EXPECT_EQ(shader_lines::linesOf(back), text);
    EXPECT_EQ(back.gradient().colorStops.size(), u.gradient().colorStops.size());
}

TEST(GradientUnitBlock, UnknownBlocksAreRefusedWithTheirName) {
    // A misspelled block inside the unit ("Gradiant") would otherwise leave the default stops in
    // place without a word; it is refused with its class name, as at the top level.
    const std::string text =
        "Size 5\n"
        "begin Gradiant\nend Gradiant\n"
        "Rotation 12\nend GradientUnit\n";
    GradientUnit u;
    // The lines around the block are valid and the closing name is right, so the block alone must
    // cause the failure.
    EXPECT_NE(shader_lines::readInto(u, text), 0);
    EXPECT_NE(
        std::string(commandErrorText).find("unknown class <<Gradiant>> in class <<GradientUnit>>"),
        std::string::npos)
        << commandErrorText;
}

TEST(GradientUnitBlock, DamagedBlocksFail) {
    const char* const cases[] = {
        // An unknown block that never ends.
        "Size 5\nbegin Mystery\nSize 99\n",
        "begin Mystery\nbegin Inner\nend Inner\n",
        // "begin" with nothing after it.
        "begin",
        // The unit's own end with another class name.
        "Size 5\nend Gradient\n",
    };
    for (const char* text : cases) {
        GradientUnit u;
        // Reading has to stop with an error when the text runs out inside a block.
        EXPECT_NE(shader_lines::readInto(u, text), 0) << text;
        // None of the texts mentions Flip, so a failed read must leave it at its default.
        EXPECT_EQ(u.flip, false);
    }
}

}  // namespace gradient_unit_test
