#pragma once

#include <functional>

class LumiSceneManager;

// The bins' answerable three-button question: the button chosen (1, 2 or 3), or -1 when another
// alert is open. The interface installs its alert dialog; without one every question is
// answered with the third button, which leaves things as they are. A two-button question passes
// no third button.
using SwatchQuestion =
    std::function<int(const char* text, const char* first, const char* second, const char* third)>;
void setSwatchQuestion(SwatchQuestion question);
int askSwatchQuestion(const char* text, const char* first, const char* second, const char* third);

// Answers of repairMissingMaps.
enum RepairChoice : int { kRepairMaps = 1, kDeleteSwatch = 2, kRepairLater = 3 };

// A material or object style swatch misses texture maps: asks whether to repair them (the
// current scene's images resolved again through the picture locator, caches dropped first),
// delete the swatch or leave it; the material and object style libraries are written again
// whatever the answer, so that their swatch files keep the pictures' new paths. The answer (what
// Delete and Cancel do is the bin's business). kind is "Material" or "Object Style".
int repairMissingMaps(LumiSceneManager& manager, int value, const char* kind);
