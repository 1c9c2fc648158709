/*
 * Sends a gradient unit through the manager's text commands and back: one manager writes its unit
 * to an in-memory stream, then a second manager with its own unit loads that text and two fields
 * are compared. A table of unacceptable inputs must then fail to load, each raising its stated
 * number of alerts.
 */
#include "project/libraries/lumi_gradient_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alert_message.h"
#include "materials/shaders/gradient.h"
#include "materials/shaders/gradient_unit.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/text_command_stream.h"

namespace lumi_gradient_manager_test {

using text_command_stream::TextIO;

using ff_test::alerts;
using ff_test::recordAlert;

TEST(LumiGradientManager, WritesAndReadsItsUnit) {
    GradientUnit unit;
    unit.size = 37.5;
    unit.gradient().type = Gradient::square;
    LumiGradientManager writer;
    writer.setUnit(&unit);
    TextIO out;
    out.pushObject(&writer);
    ASSERT_EQ(writer.writeCommands(&out), 0);
    EXPECT_EQ(out.text.rfind(" Version \"Huesweepcraft Version 1.0\"\n begin GradientUnit\n", 0),
              0u)
        << out.text;

    // A separate unit, so values set on the first can reach the comparison only through the text.
    GradientUnit read;
    LumiGradientManager reader;
    reader.setUnit(&read);
    TextIO in(out.text);
    ASSERT_EQ(in.loadObject(&reader), 0) << commandErrorText;
    EXPECT_DOUBLE_EQ(read.size, 37.5);
    EXPECT_EQ(read.gradient().type, Gradient::square);
}

TEST(LumiGradientManager, RefusesOtherVersionsAndBlocks) {
    setAlertMessageHandler(recordAlert);
    GradientUnit unit;
    LumiGradientManager reader;
    reader.setUnit(&unit);
    struct Case {
        const char* text;
        size_t alerts;
    } cases[] = {
        {"Version \"Huesweepcraft Version 2.0\"\n", 1},
        {"begin Gradient\nend Gradient\n", 0},
    };
    // Both inputs must fail, but only the version mismatch raises an alert.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        alerts().clear();
        TextIO in(c.text);
        EXPECT_NE(in.loadObject(&reader), 0);
        EXPECT_EQ(alerts().size(), c.alerts);
    }
    // Later tests must not inherit the recording handler.
    setAlertMessageHandler(nullptr);
}

}  // namespace lumi_gradient_manager_test
