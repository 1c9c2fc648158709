// Feeds arbitrary bytes to the reader of the user-drawn bevels file. Whatever reads is written,
// read back into fresh libraries and written again: the two writes must be the same bytes. The
// reading stops at the end of the input even inside a bevel's block, whose end handling then never
// runs (an outline keeps a closed flag its curves contradict, a name clash is renamed on the next
// read), so the first write is settled by one more write and read before the comparison.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/alert_message.h"
#include "core/global_settings.h"
#include "project/user_bevel_libraries.h"
#include "scene/scene_x.h"
#include "startup/program_startup.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace user_bevels_fuzz {

void quiet(const char* /*text*/, vlWindow* /*owner*/) {}

bool put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

std::string get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads the file into fresh libraries and writes them back: what was written, or nothing when
// the reading failed.
bool readAndWrite(const std::string& path, std::string& written) {
    UserBevelLibraries libraries;
    if (libraries.loadUserDrawnBevels() != 0) return false;
    if (libraries.writeUserBevelSettings() != 0) return false;
    written = get(path);
    return true;
}

}  // namespace user_bevels_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::silenceStandardOutput();
    fuzz_scratch::useOwnHome();
    startProgramOrExit();
    setAlertMessageHandler(user_bevels_fuzz::quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace user_bevels_fuzz;
    const std::string path = UserBevelLibraries::userDrawnBevelsPath();
    if (path.empty() || !put(path, std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    gAsciiSaveMode = (size & 1) != 0;
    std::string settling;
    if (!readAndWrite(path, settling)) return 0;
    std::string first;
    const bool settled = readAndWrite(path, first);
    std::string second;
    const bool readBack = settled && readAndWrite(path, second);
    fuzz_scratch::requireFixpoint("user-drawn bevels file", readBack, first, second);
    return 0;
}
