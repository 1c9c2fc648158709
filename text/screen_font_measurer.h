#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/screen_font.h"
#include "text/fonts/font.h"

// Measures screen fonts with our own outline fonts: the face name, weight and italic flag pick an
// installed font, whose file is read once and kept; metrics are its font-unit values scaled to
// the requested pixel height.
class FontScreenMeasurer : public plat::ScreenFontMeasurer {
  public:
    bool textMetrics(const plat::LogicalFont& font, plat::ScreenTextMetrics* out) override;
    bool charWidths(const plat::LogicalFont& font, uint32_t first, uint32_t last,
                    int* widths) override;
    // Forgets the fonts read so far (after the installed-font list changed).
    void clear() { fonts_.clear(); }
    // The font read from the file for the face of that full name, with the outlines of its first
    // 256 codes, when text was measured in it; null before.
    const velloran::Font* fontRead(const std::string& path, const std::string& fullName) const;

    // The external leading of a face in font units, as the system's font mapper reports it for
    // TrueType and OpenType fonts: the hhea line gap less what the OS/2 Windows ascent and
    // descent reach beyond the hhea ascent and descent, never below 0. The face of a collection
    // is the one whose full name is given (else the first). 0 for Type 1 fonts and for files
    // without those tables.
    static int32_t externalLeadingUnits(const std::string& path, const std::string& fullName);

    // The face's vertical extent in font units: the external leading above, and the OS/2 Windows
    // ascent and descent when the face has that table.
    struct VerticalUnits {
        int32_t externalLeading = 0;
        int32_t winAscent = 0;
        int32_t winDescent = 0;
        bool hasWindowsExtent = false;
    };
    static VerticalUnits verticalUnits(const std::string& path, const std::string& fullName);

  private:
    struct Measured {
        std::unique_ptr<velloran::Font> font;  // the first 256 codes
        int32_t externalLeading = 0;           // font units
        int32_t winAscent = 0;                 // font units, when hasWindowsExtent
        int32_t winDescent = 0;
        bool hasWindowsExtent = false;
        FontFileType kind = kFontNone;
        std::string path;
        std::string fullName;
        // Advances (em) of the codes beyond the first 256, read as text asks for them; 0 for a
        // code the font lacks.
        std::unordered_map<uint32_t, float> wide;
    };
    // The font of the installed entry that the request selects, or none.
    Measured* fontFor(const plat::LogicalFont& request);
    // The advance of a code in em units, reading the codes of first ... last that are not yet
    // known in one go.
    static float advanceOf(Measured& measured, uint32_t code, uint32_t first, uint32_t last);
    // Pixels per em for the request's height.
    static double pixelsPerEm(const plat::LogicalFont& request, const velloran::Font& font);

    std::map<std::string, Measured> fonts_;  // by path and full name
};

// Installs one process-wide measurer as the platform's screen-font measurer.
void installFontScreenMeasurer();
// The process-wide measurer's fontRead.
const velloran::Font* screenMeasuredFont(const std::string& path, const std::string& fullName);
