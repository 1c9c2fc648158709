// "ffdev" commands whose output cannot be written say the system's reason, not only that the
// write failed.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/tools/ffdev_command.h"

namespace ffdev_write_failure_test {

const std::string kExamples = FF_EXAMPLES_DIR;

// Nothing inside s is escaped, so a path that itself held a single quote would end the quoting
// early and split the argument.
std::string quote(const std::string& s) {
    return "'" + s + "'";
}

class FfdevWriteFailureTest : public ffdev_command::WithCommands {};

TEST_F(FfdevWriteFailureTest, AnOutputUnderAFileSaysItIsNotAFolder) {
    // A regular file where the output's folder should be.
    std::FILE* f = std::fopen(path("file").c_str(), "w");
    // Fatal on purpose: fclose must not be given null, and the commands below prove nothing unless
    // the regular file exists.
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string ffdev = quote(FF_FFDEV_PATH);
    // Using the regular file as a path component makes the system refuse to open anything below it
    // with ENOTDIR, whose message is "Not a directory".
    const std::string under = path("file") + "/";
    const std::string cases[] = {
        ffdev + " render " + quote(kExamples + "/title.vlscene") + " '|CamAlt1' 16 9 " +
            quote(under + "x.png"),
        ffdev + " render-frames " + quote(kExamples + "/anim_title.vlscene") + " '|CamAlt1' 16 9 " +
            "0 0 " + quote(under + "x_%04d.png"),
        ffdev + " text-scene 'DejaVu Sans' Hi " + quote(under + "a.vlscene"),
        ffdev + " text-mesh 'DejaVu Sans' Hi " + quote(under + "a.obj"),
        ffdev + " export " + quote(kExamples + "/anim_title.vlscene") + " obj " +
            quote(under + "t"),
        ffdev + " flag-mesh " + quote(kExamples + "/sim_example.vlscene") + " 3 " +
            quote(under + "f.obj"),
    };
    for (const std::string& command : cases) {
        std::string out, err;
        // Non-fatal checks let the loop reach the remaining commands after one fails, and the
        // streamed command tells which one it was.
        EXPECT_EQ(run(command, out, err), 1) << command;
        EXPECT_NE(err.find("Not a directory"), std::string::npos) << command << ": " << err;
    }
}

}  // namespace ffdev_write_failure_test
