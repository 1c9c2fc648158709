#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace plat {

// What selects a screen font, as the system's font mapper takes it: a negative height asks for
// that character height in pixels, a positive one for that cell height.
struct LogicalFont {
    int height = 0;
    int weight = 400;
    bool italic = false;
    std::string faceName;
};

// Metrics of a screen font in pixels.
struct ScreenTextMetrics {
    int ascent = 0;
    int descent = 0;
    int maxCharWidth = 0;
    // Space the font asks for between lines, outside its ascent and descent; 0 when none.
    int externalLeading = 0;
};

// Measures screen fonts. The platform reads no font files itself: a layer above installs one
// measurer at start-up; without it nothing can be measured.
class ScreenFontMeasurer {
  public:
    virtual ~ScreenFontMeasurer() = default;
    // false when the font cannot be measured.
    virtual bool textMetrics(const LogicalFont& font, ScreenTextMetrics* out) = 0;
    // Advance widths of the codes first..last in pixels, into widths[0 .. last - first].
    virtual bool charWidths(const LogicalFont& font, uint32_t first, uint32_t last,
                            int* widths) = 0;
};

// Installs the process-wide measurer (not owned; null removes it). Main thread only.
void setScreenFontMeasurer(ScreenFontMeasurer* measurer);
ScreenFontMeasurer* screenFontMeasurer();

// A screen font: the request it was made from, measured on demand.
class ScreenFont {
  public:
    explicit ScreenFont(LogicalFont font) : font_(std::move(font)) {}

    const LogicalFont& logicalFont() const { return font_; }
    // false without a measurer or when it cannot measure the font (out is left as it was).
    bool textMetrics(ScreenTextMetrics* out) const;
    // false for last < first, without a measurer or when it cannot measure.
    bool charWidths(uint32_t first, uint32_t last, int* widths) const;

  private:
    LogicalFont font_;
};

}  // namespace plat
