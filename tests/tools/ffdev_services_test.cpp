// The developers' listing of the started program's services: every service a built library owes
// is filled, and every one left to its default answer says who fills it and when.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

// The listing's rows by name, each with its filler.
std::map<std::string, std::string> fillers(const std::string& listing) {
    std::map<std::string, std::string> rows;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string kind;
        fields >> name >> kind;
        std::string filler;
        std::getline(fields >> std::ws, filler);
        rows[name] = filler;
    }
    return rows;
}

// The slots the start-up unit's sources fill: each free call "setX(one argument)" names the slot
// X, each "shaderEditorHooks().hook =" the slot ShaderEditorHooks.hook.
std::vector<std::string> slotsFilledByStartup() {
    const std::regex setter(R"((^|[^.>\w])set([A-Z]\w*)\(([^,()]|\([^()]*\))*\);)");
    const std::regex hook(R"(shaderEditorHooks\(\)\.(\w+) =)");
    std::vector<std::string> slots;
    for (const auto& entry : std::filesystem::directory_iterator(FF_STARTUP_DIR)) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator m(source.begin(), source.end(), setter), end; m != end; ++m)
            slots.push_back((*m)[2]);
        for (std::sregex_iterator m(source.begin(), source.end(), hook), end; m != end; ++m)
            slots.push_back("ShaderEditorHooks." + (*m)[1].str());
    }
    return slots;
}

// Whatever way the start-up unit fills a slot (a library's registration call, a plain setter of
// a window's interface, a hook of a shared record), the listing has its row with its filler.
TEST_F(FfdevServicesTest, EverySlotTheStartupFillsIsListedFilled) {
    std::string out;
    std::string err;
    ASSERT_EQ(run(std::string("'") + FF_FFDEV_PATH + "' services", out, err), 0) << err;
    const std::map<std::string, std::string> rows = fillers(out);
    const std::vector<std::string> slots = slotsFilledByStartup();
    // The windows' interfaces set through plain setters are among them.
    for (const char* name : {"MaterialDockService", "RenderTestService", "OutputPanelHost",
                             "ParentMenuSource", "PreferencesEditor", "VectorToolMaker"})
        EXPECT_NE(std::find(slots.begin(), slots.end(), name), slots.end()) << name;
    EXPECT_GT(slots.size(), 40u);
    for (const std::string& slot : slots) {
        // A row may carry the class's "Lumi" name.
        auto row = rows.find(slot);
        if (row == rows.end()) row = rows.find("Lumi" + slot);
        ASSERT_NE(row, rows.end()) << slot << " is filled at start-up but not listed\n" << out;
        EXPECT_NE(row->second, "default answer") << slot;
    }
    EXPECT_EQ(rows.at("MaterialDockService"), "PaletteDockService");
    EXPECT_EQ(rows.at("RenderTestService"), "program_startup_detail::OutputPanelRenderTest");
    // The colour and image shaders' editors among the hooks.
    for (const char* hook : {"ShaderEditorHooks.gradientEditor", "ShaderEditorHooks.pickColor",
                             "ShaderEditorHooks.chooseOpenFile"})
        EXPECT_EQ(rows.at(hook), "function") << hook;
}

}  // namespace ffdev_services_test
