#pragma once

#include <map>
#include <memory>
#include <string>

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

  private:
    // The font of the installed entry that the request selects, or none.
    const velloran::Font* fontFor(const plat::LogicalFont& request);
    // Pixels per em for the request's height.
    static double pixelsPerEm(const plat::LogicalFont& request, const velloran::Font& font);

    std::map<std::string, std::unique_ptr<velloran::Font>> fonts_;  // by path and full name
};

// Installs one process-wide measurer as the platform's screen-font measurer.
void installFontScreenMeasurer();
