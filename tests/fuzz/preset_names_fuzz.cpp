// Feeds arbitrary bytes to the gradient presets' names as an index file's lines: the first line
// is the name asked for, the others the names taken. A proposed name must fit the name limit,
// clash with no taken name in any letter case and be a name a preset may bear whenever the name
// asked for could; the check of typed names must never take a path for a name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogs/gradient_preset_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size() && lines.size() < 200) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start).substr(0, kPresetNameLimit));
        start = end + 1;
    }
    const std::string asked = lines.front();
    const std::vector<std::string> taken(lines.begin() + 1, lines.end());
    const std::string proposed = makeUniquePresetName(asked, taken);
    if (proposed.empty() || proposed.size() > kPresetNameLimit) std::abort();
    for (const std::string& t : taken)
        if (samePresetName(t, proposed)) std::abort();
    if (presetNameProblem(asked).empty() && !presetNameProblem(proposed).empty()) std::abort();
    // A name that is accepted never reaches outside its folder.
    if (presetNameProblem(asked).empty() &&
        (asked.find('/') != std::string::npos || asked[0] == '.' ||
         asked.find('\\') != std::string::npos))
        std::abort();
    return 0;
}
