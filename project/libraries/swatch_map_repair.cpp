/*
 * Asks the user what to do about a swatch that lacks texture maps, carries out the Repair answer
 * here and hands the other answers back to the caller. The question goes through one process-wide
 * pointer that setSwatchQuestions fills and that may be null, so the code also runs with no dialog
 * registered.
 */
#include "project/libraries/swatch_map_repair.h"

#include <cstdio>
#include <string>

#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "scene/scene_utils.h"

namespace swatch_map_repair_detail {

// The static starts as null without regard to the start-up order of other objects; the reference
// returned lets the setter assign through it.
SwatchQuestions*& registeredQuestions() {
    static SwatchQuestions* questions = nullptr;
    return questions;
}

}  // namespace swatch_map_repair_detail

void setSwatchQuestions(SwatchQuestions* questions) {
    swatch_map_repair_detail::registeredQuestions() = questions;
}

SwatchQuestions* swatchQuestions() {
    return swatch_map_repair_detail::registeredQuestions();
}

int askSwatchQuestion(const char* text, const char* first, const char* second, const char* third) {
    SwatchQuestions* questions = swatch_map_repair_detail::registeredQuestions();
    return questions != nullptr ? questions->ask(text, first, second, third) : 3;
}

// The value the bins hand over has no use in our re-resolving, which finds the cache itself.
int repairMissingMaps(LumiSceneManager& manager, int /*value*/, const char* kind) {
    const std::string text = std::string("\rThis ") + kind +
                             " is missing one or more texture maps.\r\rDo you want to Repair the "
                             "problem, Delete the swatch, or deal with it later?";
    const int choice = askSwatchQuestion(text.c_str(), "Repair", "Delete", "Cancel");
    // An answer of -1 (another alert is open) skips the relinking too, yet both indexes below are
    // still written.
    if (choice == kRepairMaps && manager.scene() != nullptr) {
        bool located = false;
        relinkSceneImages(manager.scene(), manager.imageCache(), &located, true, false, true);
    }
    const StyleManagers& managers = styleManagers();
    // This must follow the relinking, which is what changes the paths.
    if (managers.materials != nullptr) managers.materials->writeSwatchIndex(nullptr, false);
    if (managers.objectStyles != nullptr) managers.objectStyles->writeSwatchIndex(nullptr, false);
    return choice;
}
