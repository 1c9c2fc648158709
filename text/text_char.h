#pragma once

#include <cstdint>

#include "core/command_enabler.h"
#include "core/vector3.h"

// One layout line of a text block. Only the first character's index is saved; the other values
// belong to the character-object builder, which fills them.
struct TextLine {
    int32_t LineCharStart = 0;
    int32_t layoutValues[5] = {};
    double layoutDepth = 0.0;
    bool layoutFlag = false;
};

// One character of a text block with the placement the layout stored for it.
class TextChar : public CommandEnabler {
  public:
    static constexpr uint16_t kLineBreak = 13;
    static constexpr uint16_t kLineFeed = 10;
    static constexpr uint16_t kSpace = 32;
    static constexpr uint16_t kPlaceholder = 1;  // stands in for the text of an empty block

    TextChar();
    explicit TextChar(uint32_t code);
    TextChar(const TextChar& other);
    TextChar& operator=(const TextChar& other);

    // Every field but `marked`.
    void copy(const TextChar& other);

    static bool isBlank(uint32_t code) {
        return code == kSpace || code == kPlaceholder || code == kLineBreak || code == kLineFeed;
    }
    bool isBlank() const { return isBlank(Char); }
    bool isPlaceholder() const { return Char == kPlaceholder; }

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "TextChar"; }

    // A Unicode code, up to U+10FFFF. The file form holds 16 bits: a character past U+FFFF is
    // written as U+FFFD.
    uint32_t Char = 0;
    int32_t AttrIndex = 0;  // into the block's attributes
    // Object block: index when the objects were last built (-1: no object yet). Editor block: the
    // object-block character made from it, or -100000 inside a text variable.
    int32_t OrigIndex = -1;
    bool changed = true;  // the character's object still needs building; not saved
    double CharPosX = 0.0;
    double CharPosY = 0.0;
    Vector3 ProfileOffset{0.0, 0.0, 0.0};
    Vector3 ProfileScale{1.0, 1.0, 1.0};
    bool marked = false;  // inside a "<<" ... ">>" marker; neither copied nor saved
    double CharWidth = 0.0;
    double workValues[5] = {};  // the text front ends' layout values; copied, not saved
    double CharBaseY = 0.0;
    double CharBaseShift = 0.0;

  private:
    void registerCommands();
    void registerKeywords();
};
