// Damaged copies of every bundled example read and written back by "ffdev scene-roundtrip": a
// one-byte change or a cut either reads back the file as it was (the same tokens written again),
// or says what it repaired, or is refused with a reason. Nothing changes without a word.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/ffdev_command.h"

namespace ffdev_damaged_scenes_test {

const std::string kExamples = FF_EXAMPLES_DIR;

// The text's tokens: spacing may change on a round trip, nothing else.
std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string token; in >> token;)
        out.push_back(token);
    return out;
}

// A whole token read as a number, or false.
bool numberOf(const std::string& token, double& value) {
    if (token.empty()) return false;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size() && std::isfinite(value);
}

// Tokens that say the same: equal, or the same number spelt otherwise ("0.000e00" is written
// back as "0.000000"; a damaged byte can make another valid spelling) within the six decimals
// numbers are written with.
bool sameTokens(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        double x = 0;
        double y = 0;
        if (!numberOf(a[i], x) || !numberOf(b[i], y)) return false;
        if (std::fabs(x - y) > 5e-7 * std::max({1.0, std::fabs(x), std::fabs(y)})) return false;
    }
    return true;
}

class FfdevDamagedScenesTest : public ffdev_command::WithCommands {
  protected:
    void put(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // Reads and writes back the damaged text; a failure names the damage.
    void check(const std::string& damaged, const std::string& what) {
        SCOPED_TRACE(what);
        const std::string in = path("damaged.vlscene");
        const std::string outFile = path("written.vlscene");
        std::filesystem::remove(outFile);
        put(in, damaged);
        std::string out;
        std::string err;
        const int status =
            run(std::string(FF_FFDEV_PATH) + " scene-roundtrip '" + in + "' '" + outFile + "'", out,
                err);
        if (status != 0) {
            EXPECT_EQ(status, 1) << err;
            // Refused with a reason, not only a notice.
            EXPECT_TRUE(err.find("byte") != std::string::npos ||
                        err.find("error") != std::string::npos ||
                        err.find("Error") != std::string::npos)
                << err;
            return;
        }
        const bool same = sameTokens(tokens(readAll(outFile)), tokens(damaged));
        if (!same) {
            EXPECT_NE(err.find("repaired"), std::string::npos) << err;
        }
        ++accepted_;
    }
    // The example with its first copy of line made damaged, read and written back: the exit
    // status, with what was printed and written.
    int roundTripDamaged(const std::string& example, const std::string& line,
                         const std::string& damaged, std::string& err, std::string& written) {
        std::string text = readAll(kExamples + "/" + example + ".vlscene");
        const size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        if (at == std::string::npos) return -1;
        text.replace(at, line.size(), damaged);
        const std::string in = path("damaged.vlscene");
        const std::string outFile = path("written.vlscene");
        std::filesystem::remove(outFile);
        put(in, text);
        std::string out;
        const int status =
            run(std::string(FF_FFDEV_PATH) + " scene-roundtrip '" + in + "' '" + outFile + "'", out,
                err);
        written = std::filesystem::exists(outFile) ? readAll(outFile) : std::string();
        return status;
    }
    int accepted_ = 0;
};

TEST_F(FfdevDamagedScenesTest, EveryDamagedExampleIsReadAsItWasOrSaysWhy) {
    const uint8_t replacements[] = {'x', 0xC3, ' ', '7', '"', '#', '.', 0x00, '-', 'e'};
    uint64_t seed = 12345;
    int cases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
        if (entry.path().extension() != ".vlscene") continue;
        const std::string name = entry.path().filename().string();
        const std::string original = readAll(entry.path().string());
        ASSERT_GT(original.size(), 100u) << name;
        // The undamaged example reads back token for token.
        check(original, name + " as it is");
        for (const size_t cut : {original.size() / 3, original.size() * 2 / 3})
            check(original.substr(0, cut), name + " cut at byte " + std::to_string(cut));
        for (int k = 0; k < 12; ++k) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const size_t at = static_cast<size_t>(seed >> 33) % original.size();
            const uint8_t by = replacements[(seed >> 20) % sizeof replacements];
            if (static_cast<uint8_t>(original[at]) == by) continue;
            std::string damaged = original;
            damaged[at] = static_cast<char>(by);
            check(damaged, name + " byte " + std::to_string(at) + " made " + std::to_string(by));
            ++cases;
        }
    }
    EXPECT_GT(cases, 50);
    EXPECT_GT(accepted_, 0);
}

// A damaged number in a member's field: the scene is refused naming the field and its class, or
// read with the field kept (or brought into its range) and a warning naming the field, and the
// save says the scene was repaired. A word, digits with anything after them, a number too large
// for a double and a value below the field's range, over several classes.
TEST_F(FfdevDamagedScenesTest, EveryBadNumberInAFieldIsRefusedOrWarnedAbout) {
    enum Outcome { kKept, kIntoRange, kRefused };
    struct Case {
        const char* example;
        const char* line;     // the example's line, as written
        const char* damaged;  // what it is made
        Outcome outcome;
        const char* className;  // named by a refusal
        const char* written;    // the line the repaired scene is saved with
    };
    const Case cases[] = {
        {"logo", "bestTileResolution 15.000000 15.000000", "bestTileResolution abc 15", kKept, "",
         "bestTileResolution 15.000000 15.000000"},
        {"logo", "bestTileResolution 15.000000 15.000000", "bestTileResolution 15x 15", kKept, "",
         "bestTileResolution 15.000000 15.000000"},
        {"logo", "bestTileResolution 15.000000 15.000000", "bestTileResolution 15 1e999", kKept, "",
         "bestTileResolution 15.000000 15.000000"},
        {"logo", "bestTileResolution 15.000000 15.000000", "bestTileResolution -15 15", kIntoRange,
         "", "bestTileResolution 0.010000 15.000000"},
        {"logo", "draftTileResolution 25.000000 25.000000", "draftTileResolution 25 1.5x", kKept,
         "", "draftTileResolution 25.000000 25.000000"},
        {"logo", "smoothnessPreview 20.000000", "smoothnessPreview abc", kKept, "",
         "smoothnessPreview 20.000000"},
        {"logo", "smoothnessRender 50.000000", "smoothnessRender 50x", kKept, "",
         "smoothnessRender 50.000000"},
        {"logo", "smoothnessRender 50.000000", "smoothnessRender 5000", kIntoRange, "",
         "smoothnessRender 1000.000000"},
        {"logo", "hardShadingAngle 40.000000", "hardShadingAngle 1e999", kKept, "",
         "hardShadingAngle 40.000000"},
        {"logo", "draftEdgeMeshing 10.000000", "draftEdgeMeshing ten", kKept, "",
         "draftEdgeMeshing 10.000000"},
        {"logo", "bestEdgeMeshing 5.000000", "bestEdgeMeshing -15", kIntoRange, "",
         "bestEdgeMeshing 0.010000"},
        {"logo", "meshingOn 0", "meshingOn 1x", kKept, "", "meshingOn 0"},
        {"logo", "mtlInterval 0 0.000000 1.000000 0", "mtlInterval 0x 0 1 0", kRefused,
         "ProfileProperty", ""},
        {"studio", "lens 50.000000", "lens 50x", kRefused, "CameraX", ""},
        {"studio", "translate 0.000000 20.000000 400.000000", "translate 0 20 abc", kRefused,
         "CameraX", ""},
        {"studio", "intensity 1.000000", "intensity 1e999", kRefused, "LightX", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.example) + ": " + c.damaged);
        std::string err;
        std::string written;
        const int status = roundTripDamaged(c.example, c.line, c.damaged, err, written);
        const std::string keyword = std::string(c.damaged).substr(0, std::strcspn(c.damaged, " "));
        if (c.outcome == kRefused) {
            EXPECT_EQ(status, 1) << err;
            EXPECT_NE(err.find("Error processing scene command <<" + keyword + ">> for class <<" +
                               c.className + ">> at byte"),
                      std::string::npos)
                << err;
            continue;
        }
        ASSERT_EQ(status, 0) << err;
        EXPECT_NE(err.find("repaired"), std::string::npos) << err;
        EXPECT_NE(err.find("for <<" + keyword + ">> in class <<"), std::string::npos) << err;
        EXPECT_NE(err.find(c.outcome == kKept ? "Unreadable value" : "brought into range"),
                  std::string::npos)
            << err;
        EXPECT_NE(written.find(c.written), std::string::npos);
    }
}

// A block of a class its parent does not hold, however deep: refused naming the class and its
// parent, as at the top level, never skipped with the parent's defaults written instead.
TEST_F(FfdevDamagedScenesTest, AnUnknownClassInsideABlockIsRefusedWithItsName) {
    struct Case {
        const char* example;
        const char* line;
        const char* damaged;
        const char* message;
    };
    const Case cases[] = {
        {"materials", "begin Gradient\n", "begin Gradiant\n",
         "unknown class <<Gradiant>> in class <<GradientUnit>>"},
        {"materials", "begin GradientUnit\n", "begin GradientUnt\n",
         "unknown class <<GradientUnt>> in class <<ShaderGradient>>"},
        {"materials", "begin ColorStop\n", "begin ColourStop\n",
         "unknown class <<ColourStop>> in class <<Gradient>>"},
        {"anim_title", "begin TextChar\n", "begin TextChr\n",
         "unknown class <<TextChr>> in class <<TextBlock>>"},
        {"anim_title", "begin AnimPoseSettings\n", "begin AnimPoseSetting\n",
         "unknown class <<AnimPoseSetting>> in class <<AnimPose>>"},
        {"anim_title", "begin AnimPath\n", "begin AnimPat\n",
         "unknown class <<AnimPat>> in class <<AnimTransition>>"},
        {"anim_title", "begin ChopParams\n", "begin ChopParam\n",
         "unknown class <<ChopParam>> in class <<FragmentationParams>>"},
        {"anim_title", "begin FragmentationParams\n", "begin FragmentParams\n",
         "unknown class <<FragmentParams>> in class <<AnimPose>>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.example) + ": " + c.damaged);
        std::string err;
        std::string written;
        EXPECT_EQ(roundTripDamaged(c.example, c.line, c.damaged, err, written), 1) << err;
        EXPECT_NE(err.find(std::string("Scene error: ") + c.message + " at byte"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(written.empty());
    }
}

// A link to a member that is not there, and a name that is taken: the scene is read with the
// link re-pointed or dropped (or the member renamed), a warning names the field and the byte, and
// the save says the scene was repaired.
TEST_F(FfdevDamagedScenesTest, ALinkToAMissingMemberWarnsAndTheSaveSaysRepaired) {
    struct Case {
        const char* example;
        const char* line;
        const char* damaged;
        const char* warning;
        const char* written;  // a line the saved scene holds ("" for none to check)
    };
    const Case cases[] = {
        {"logo", "style \"LogoStyle\"", "style \"LogoStile\"",
         "No member <<LogoStile>> for <<style>> in class <<ObjectX>> at byte",
         "style \"defaultObjXStyle\""},
        {"anim_title", "associatedObject \"TextBlock c\"", "associatedObject \"TextBlock q\"",
         "No member <<TextBlock q>> for <<associatedObject>> in class <<AnimTrack>> at byte", ""},
        {"anim_title", "trackNode \"Title\"", "trackNode \"Titel\"",
         "No member <<Titel>> for <<trackNode>> in class <<AnimTrack>> at byte", ""},
        {"anim_title", "    parent \"TextBlock\"", "    parent \"TextBlok\"",
         "No member <<TextBlok>> for <<parent>> in class <<AnimElementCache>> at byte", ""},
        {"anim_title", "name \"TextBlock a\"", "name \"TextBlock F\"",
         "Name <<TextBlock F>> for <<name>> in class <<ObjectX>> at byte",
         "name \"TextBlock F_DUPLICATE_FOUND.1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.example) + ": " + c.damaged);
        std::string err;
        std::string written;
        ASSERT_EQ(roundTripDamaged(c.example, c.line, c.damaged, err, written), 0) << err;
        EXPECT_NE(err.find(c.warning), std::string::npos) << err;
        EXPECT_NE(err.find("repaired"), std::string::npos) << err;
        EXPECT_NE(written.find(c.written), std::string::npos);
    }
}

// Names taken more than once are repaired in one pass: the saved scene gives every member a name
// of its own that reads back unchanged, so a second round trip repairs nothing and writes the
// same bytes. Internal "|" names are numbered like any other, and a repaired "_" does not become
// a name that begins with two underscores (never saved, so the member would drop out).
TEST_F(FfdevDamagedScenesTest, NamesRepairedOnReadingSettleInOnePass) {
    struct Case {
        const char* example;
        std::vector<std::pair<const char*, const char*>> renames;  // line, damaged, in turn
    };
    const Case cases[] = {
        {"title",
         {{"name \"|CamAlt2\"", "name \"|CamAlt1\""}, {"name \"|CamFront\"", "name \"|CamAlt1\""}}},
        {"title",
         {{"name \"profile_cam\"", "name \"_\""}, {"name \"lighting_cam\"", "name \"_\""}}},
        {"title",
         {{"name \"TextBlock a-style.1\"", "name \"TextBlock F-style.1\""},
          {"name \"TextBlock c-style.1\"", "name \"TextBlock F-style.1\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.example) + ": " + c.renames.front().second);
        std::string text = readAll(kExamples + "/" + c.example + ".vlscene");
        for (const auto& [line, damaged] : c.renames) {
            const size_t at = text.find(line);
            ASSERT_NE(at, std::string::npos) << line;
            text.replace(at, std::strlen(line), damaged);
        }
        std::string written[2];
        for (int pass = 0; pass < 2; ++pass) {
            const std::string in = path("pass" + std::to_string(pass) + ".vlscene");
            const std::string outFile = path("pass" + std::to_string(pass + 1) + ".vlscene");
            put(in, pass == 0 ? text : written[0]);
            std::string out;
            std::string err;
            ASSERT_EQ(
                run(std::string(FF_FFDEV_PATH) + " scene-roundtrip '" + in + "' '" + outFile + "'",
                    out, err),
                0)
                << err;
            written[pass] = readAll(outFile);
            if (pass == 0)
                EXPECT_NE(err.find("is taken"), std::string::npos) << err;
            else
                EXPECT_EQ(err.find("Warning"), std::string::npos) << err;
        }
        EXPECT_EQ(written[1], written[0]) << "the second pass renamed again";
        std::vector<std::string> names;
        std::istringstream lines(written[0]);
        // The members' own names, one level inside the scene block.
        for (std::string line; std::getline(lines, line);)
            if (line.compare(0, 8, "  name \"") == 0) names.push_back(line.substr(7));
        for (const std::string& name : names)
            EXPECT_NE(name.compare(0, 3, "\"__"), 0) << name;
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end())
            << "two members share a name";
    }
}

}  // namespace ffdev_damaged_scenes_test
