#pragma once

#include <cstdint>
#include <vector>

#include "text/text_char.h"

class TextAttr;
class TextBlock;

// Where every character of a text block goes: each character is measured in its attribute's
// screen font, the text is broken into lines at a maximum width, each line aligned or justified,
// the lines stacked by their leading and the base shift applied. The results are the characters'
// layout fields and the line list, in layout units (one unit of an attribute's Size); x grows to
// the right and y downward. The text editor shows the same layout the 3D letters get.
class TextLayout {
  public:
    // What the line list holds of a line (TextLine's general fields, named).
    enum LineValue { kOffset = 0, kWidth = 1, kHeight = 2, kAscent = 3, kDescent = 4 };
    // The metrics cached per character (TextChar::workValues), not saved.
    enum CharValue {
        kCharAscent = 0,
        kCharDescent = 1,
        kCharExternalLeading = 2,
        kCharMaxWidth = 3
    };

    struct CharMetrics {
        int advance = 0;
        int ascent = 0;
        int descent = 0;
        int maxCharWidth = 0;
        int externalLeading = 0;
    };

    // The block laid out afresh at the width into its own line list, a fresh attribute standing
    // in for an empty block's: what a build of its 3D letters lays out first.
    static void layoutBlock(TextBlock& block, int maxWidth);
    // measureLines, then placeChars. defaultAttr stands in for the first character's attribute
    // of an empty block.
    static void layoutText(TextBlock& block, std::vector<TextLine>& lines, int maxWidth,
                           TextAttr& defaultAttr);
    // Rebuilds the line list and each character's CharWidth and cached metrics.
    static void measureLines(TextBlock& block, std::vector<TextLine>& lines, int maxWidth,
                             TextAttr& defaultAttr);
    // Sets each line's offset and each character's position fields.
    static void placeChars(TextBlock& block, std::vector<TextLine>& lines, int maxWidth,
                           const TextAttr& defaultAttr);
    // Widens the blanks of first..last (or, with spread and no blank, the letters but the last)
    // so that the range fills the width; the line's recorded width stays.
    static void justifyLine(int maxWidth, TextBlock& block, int first, int last, bool spread);
    // One character in the attribute's screen font; all 0 when its installed font is missing.
    static CharMetrics charMetrics(uint32_t code, const TextAttr& attr);

    // Named access to a line's values.
    static int value(const TextLine& line, LineValue v) { return line.layoutValues[v]; }
    static void setValue(TextLine& line, LineValue v, int x) { line.layoutValues[v] = x; }
    static int start(const TextLine& line) { return line.LineCharStart; }
    static double leading(const TextLine& line) { return line.layoutDepth; }
    static bool paragraphStart(const TextLine& line) { return line.layoutFlag; }
};
