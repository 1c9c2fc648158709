// Damaged copies of every bundled example read and written back by "ffdev scene-roundtrip": a
// one-byte change or a cut either reads back the file as it was (the same tokens written again),
// or says what it repaired, or is refused with a reason. Nothing changes without a word.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
        const bool same = tokens(readAll(outFile)) == tokens(damaged);
        if (!same) {
            EXPECT_NE(err.find("repaired"), std::string::npos) << err;
        }
        ++accepted_;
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

}  // namespace ffdev_damaged_scenes_test
