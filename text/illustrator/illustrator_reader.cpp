/*
 * Lets a parser build a profile in a throwaway scene, then appends that profile's shapes to the
 * caller's outline; a registered reader object offers this to outlines.
 */
#include "text/illustrator/illustrator_reader.h"

#include <cstdio>

#include "geometry/input_profile2.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "text/illustrator/ai_parser.h"

int readIllustratorOutline(InputProfile2* outline, const char* path) {
    if (outline == nullptr || path == nullptr) return -1;
    // The reader makes its profile in a scene; this one lives only for the read.
    SceneX scratch;
    // Declared after the scene it points to, so it is destroyed before it.
    AIParser parser(&scratch);
    parser.setInputFile(path);
    if (!parser.parse(false, nullptr, true, false)) {
        if (parser.errorCode() == AIParser::kOverBudget) {
            std::printf("infileIllustrator: \"%s\": %s\n", path, parser.budgetMessage().c_str());
            return -1;
        }
        if (parser.errorCode() == AIParser::kOutOfMemory) {
            std::printf("infileIllustrator: there was not enough memory to read \"%s\"\n", path);
            return -1;
        }
        std::printf("infileIllustrator: cannot read the artwork file \"%s\"\n", path);
        return -1;
    }
    const ProfileI* profile = nullptr;
    // There is no break, so when several records carry a profile the last one is used.
    for (const auto& record : parser.results())
        if (record && record->profile != nullptr) profile = record->profile;
    if (profile == nullptr || profile->lacksUsablePaths(0.0) != 0) {
        std::printf("\rThere were no usable vector paths in this file.\n");
        return -1;
    }
    // This is the first write to the caller's outline, so a -1 return leaves it unchanged.
    for (const CompositeCurve2& shape : profile->profilePort()->outline.shapes)
        outline->shapes.append(shape);
    return 0;
}

void installIllustratorReader() {
    // Static, because the pointer registered below must outlive this call.
    static ArtworkOutlineReader reader;
    setIllustratorOutlineReader(&reader);
}
