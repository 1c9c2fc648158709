// Feeds arbitrary bytes to the artwork reader as a file, PostScript-based or PDF-based, in each
// of its reading modes. A parse that fails must leave no profile in the scene, and one that
// succeeds must leave exactly the profiles of its records.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "tests/fuzz/fuzz_scratch.h"
#include "text/illustrator/ai_parser.h"

namespace illustrator_fuzz {

struct Mode {
    bool byLayer;
    const char* layer;
    bool single;
    bool ignoreGroups;
};

constexpr Mode kModes[] = {
    {false, nullptr, false, false}, {true, nullptr, false, false}, {true, "Back", false, false},
    {false, nullptr, true, false},  {false, nullptr, false, true},
};

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "illustrator fuzz: %s\n", what);
    std::abort();
}

}  // namespace illustrator_fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace illustrator_fuzz;
    static fuzz_scratch::ScratchFile file("illustrator_fuzz");
    if (!file.usable() || !file.assign(data, size)) return 0;
    // The last byte picks the mode, so every input is read in one of them.
    const Mode& mode = kModes[size > 0 ? data[size - 1] % 5 : 0];
    SceneX scene;
    AIParser parser(&scene);
    parser.setInputFile(file.path());
    const bool ok = parser.parse(mode.byLayer, mode.layer, mode.single, mode.ignoreGroups);
    int records = 0;
    for (const auto& r : parser.results()) {
        if (!r) continue;
        ++records;
        check(r->profile != nullptr && r->name[255] == 0, "record without profile or name");
        r->profile->lacksUsablePaths(30.0);
    }
    check(ok || records == 0, "a failed parse kept records");
    check(scene.profileCount() == records, "profiles left in the scene that no record holds");
    return 0;
}
