#pragma once

class LumiSceneManager;

// The bins' answerable three-button questions, put to the user by the interface's alert dialog
// once it registers one.
class SwatchQuestions {
  public:
    virtual ~SwatchQuestions() = default;
    // The button chosen (1, 2 or 3), or -1 when another alert is open. A two-button question
    // passes no third button.
    virtual int ask(const char* text, const char* first, const char* second, const char* third) = 0;

  protected:
    SwatchQuestions() = default;
    SwatchQuestions(const SwatchQuestions&) = default;
    SwatchQuestions& operator=(const SwatchQuestions&) = default;
};

void setSwatchQuestions(SwatchQuestions* questions);
SwatchQuestions* swatchQuestions();

// The registered answer; without any, the third button, which leaves things as they are.
int askSwatchQuestion(const char* text, const char* first, const char* second, const char* third);

// Answers of repairMissingMaps.
enum RepairChoice : int { kRepairMaps = 1, kDeleteSwatch = 2, kRepairLater = 3 };

// A material or object style swatch misses texture maps: asks whether to repair them (the
// current scene's images resolved again through the picture locator, caches dropped first),
// delete the swatch or leave it; the material and object style libraries are written again
// whatever the answer, so that their swatch files keep the pictures' new paths. The answer (what
// Delete and Cancel do is the bin's business). kind is "Material" or "Object Style".
int repairMissingMaps(LumiSceneManager& manager, int value, const char* kind);
