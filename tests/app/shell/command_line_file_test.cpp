/*
 * Checks that command-line names ending in .vlp or .vla, in any letter case, open with an empty
 * message, and that other names are refused with one fixed text quoting them unchanged.
 */
#include "app/shell/command_line_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string refusal(const std::string& name) {
    // The closing " 0" belongs to the expected text; the comparisons are exact.
    return "\rUnable to open: " + name +
           "\r\rTry opening the file inside of the application or importing the file. 0";
}

TEST(CommandLineFileTest, ProjectsOpenInAnyCase) {
    // A bare ".vlp" passes, so nothing need precede the dot.
    for (const char* line : {"p.vlp", "p.VLP", "/home/me/My Title.Vlp", "anim.vla", "ANIM.VLA",
                             ".vlp", "dir.vlp/x.vla"}) {
        const CommandLineFileCheck check = checkCommandLineFile(line);
        EXPECT_TRUE(check.opens) << line;
        EXPECT_EQ(check.message, "") << line;
    }
}

TEST(CommandLineFileTest, AnythingElseIsRefusedByName) {
    // The ending must match exactly: a closing quote or a trailing space is enough for refusal.
    for (const char* line :
         {"p.vlpx", "\"p.vlp\"", "vlp", "", "p.vlm", "p.vlp ", "p.vl", "p.v\xC3\xA1p"}) {
        const CommandLineFileCheck check = checkCommandLineFile(line);
        EXPECT_FALSE(check.opens) << line;
        EXPECT_EQ(check.message, refusal(line)) << line;
    }
}

TEST(CommandLineFileTest, TheNameIsShownWholeAndNeverAsAFormat) {
    // A path longer than any fixed buffer, with format directives in it.
    const std::string name = "/tmp/" + std::string(3000, 'a') + "%s%d%n.txt";
    const CommandLineFileCheck check = checkCommandLineFile(name);
    EXPECT_FALSE(check.opens);
    EXPECT_EQ(check.message, refusal(name));
}

}  // namespace
