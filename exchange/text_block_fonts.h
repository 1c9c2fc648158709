#pragma once

class TextAttr;
class TextBlock;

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
