// The developers' listing of the started program's services: every service a built library owes
// is filled, and every one left to its default answer says who fills it and when.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/tools/ffdev_command.h"

namespace ffdev_services_test {

class FfdevServicesTest : public ffdev_command::WithCommands {};

TEST_F(FfdevServicesTest, EveryDefaultAnswerIsOptionalAndSaysWhy) {
    std::string out;
    std::string err;
    ASSERT_EQ(run(std::string("'") + FF_FFDEV_PATH + "' services", out, err), 0) << err;
    std::istringstream lines(out);
    std::string line;
    int rows = 0;
    int defaults = 0;
    while (std::getline(lines, line)) {
        ++rows;
        std::istringstream fields(line);
        std::string name;
        std::string kind;
        fields >> name >> kind;
        ASSERT_TRUE(kind == "required" || kind == "optional") << line;
        if (line.find("default answer") == std::string::npos) continue;
        ++defaults;
        EXPECT_EQ(kind, "optional") << line;
        // "default answer (who fills it, and when)"
        EXPECT_NE(line.find("default answer ("), std::string::npos) << line;
        EXPECT_EQ(line.back(), ')') << line;
    }
    EXPECT_GT(rows, 60);
    // The tests' own seams keep their default answers after the program's start-up.
    EXPECT_GE(defaults, 3);
    EXPECT_NE(out.find("FileEventObserver          optional default answer ("), std::string::npos)
        << out;
}

}  // namespace ffdev_services_test
