#pragma once

#include <string>
#include <vector>

class TextAttr;
class TextBlock;

// The font a run whose font is missing takes when missing fonts are substituted: a new
// attribute's.
inline constexpr char kSubstituteFontName[] = "Times New Roman";

// Every attribute run's Index becomes the installed-font index of its font, or of the installed
// font that stands in for it. A font that is neither installed nor stood in for is missing: its
// runs' Index is -1, and with substitute they take the substitute font and its index instead. With
// report and a font missing, the user is asked once with the missing names, OK and Cancel: false on
// Cancel, or when the question could not be answered; true otherwise.
bool reportMissingFonts(TextBlock& block, bool report, bool substitute);
// The question: the count of distinct missing names and the first of them.
std::string missingFontsQuestion(int count, const std::vector<std::string>& names);

namespace velloran {
class Font;
}

// Replaces the block's fonts by one outline font per font its attribute runs name, in the order
// of first use, each read from its installed entry for the codes set in it (Type 1 fonts for all
// their codes). A font that is not installed is read from the installed font that stands in for
// it, and the user is told so once per name; a font whose file is missing, or one without any
// installed font, stays empty, so its characters count as missing.
void loadTextBlockFonts(TextBlock& block);

// The outline font of an attribute run: the block's font of the run's font name, else the one at
// the position of the name among the block's distinct font names, else the one at the run's
// Index; none without fonts.
velloran::Font* fontOfAttr(const TextBlock& block, const TextAttr& attr);
