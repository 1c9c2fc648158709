#include "text/screen_font_measurer.h"

#include <strings.h>
#include <cmath>
#include <cstdlib>

#include "text/text_services.h"

namespace screen_font_measurer_detail {

// The installed entry the system's font mapper would take: the face name's entry closest in
// italic flag, then in weight; the first installed font when no entry has the face name.
const InstalledFontFace* pickEntry(const plat::LogicalFont& request) {
    const InstalledFontFace* best = nullptr;
    int bestScore = 0;
    const int count = installedFontCount();
    for (int i = 0; i < count; ++i) {
        const InstalledFontFace* entry = installedFontAt(i);
        if (entry == nullptr) continue;
        if (strcasecmp(entry->faceName.c_str(), request.faceName.c_str()) != 0) continue;
        const int score = (entry->italic != request.italic ? 10000 : 0) +
                          std::abs(entry->weight - request.weight);
        if (best == nullptr || score < bestScore) {
            best = entry;
            bestScore = score;
        }
    }
    return best != nullptr ? best : installedFontAt(0);
}

int toPixels(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 1e9) return 0;
    return static_cast<int>(std::lround(value));
}

}  // namespace screen_font_measurer_detail

const velloran::Font* FontScreenMeasurer::fontFor(const plat::LogicalFont& request) {
    const InstalledFontFace* entry = screen_font_measurer_detail::pickEntry(request);
    if (entry == nullptr) return nullptr;
    const std::string key = entry->filePath + '\n' + entry->fullName;
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
        auto font = std::make_unique<velloran::Font>(false, static_cast<FontFileType>(entry->kind),
                                                     entry->fullName.c_str(),
                                                     entry->filePath.c_str(), nullptr);
        found = fonts_.emplace(key, std::move(font)).first;
    }
    const velloran::Font* font = found->second.get();
    // A file that could not be read measures nothing.
    if (font->status != 0 || font->unitsPerEm <= 0 || font->advanceWidth('M') <= 0.0f)
        return nullptr;
    return font;
}

double FontScreenMeasurer::pixelsPerEm(const plat::LogicalFont& request,
                                       const velloran::Font& font) {
    // Negative: the character height itself; positive: the cell height, ascent plus descent.
    if (request.height < 0) return -static_cast<double>(request.height);
    const double cell = static_cast<double>(font.yMax) - static_cast<double>(font.yMin);
    if (request.height == 0 || cell <= 0.0) return static_cast<double>(request.height);
    return request.height * static_cast<double>(font.unitsPerEm) / cell;
}

bool FontScreenMeasurer::textMetrics(const plat::LogicalFont& request,
                                     plat::ScreenTextMetrics* out) {
    using screen_font_measurer_detail::toPixels;
    const velloran::Font* font = fontFor(request);
    if (font == nullptr || out == nullptr) return false;
    const double ppem = pixelsPerEm(request, *font);
    const double scale = ppem / font->unitsPerEm;
    float widest = 0.0f;
    for (float advance : font->advances)
        widest = std::max(widest, advance);
    out->ascent = toPixels(font->yMax * scale);
    out->descent = toPixels(-font->yMin * scale);
    out->maxCharWidth = toPixels(widest * ppem);
    return true;
}

bool FontScreenMeasurer::charWidths(const plat::LogicalFont& request, uint32_t first, uint32_t last,
                                    int* widths) {
    const velloran::Font* font = fontFor(request);
    if (font == nullptr || widths == nullptr || last < first) return false;
    const double ppem = pixelsPerEm(request, *font);
    for (uint32_t code = first; code <= last; ++code) {
        const float advance = code <= 0xFFFF ? font->advanceWidth(static_cast<uint16_t>(code)) : 0;
        widths[code - first] = screen_font_measurer_detail::toPixels(advance * ppem);
        if (code == last) break;
    }
    return true;
}

void installFontScreenMeasurer() {
    static FontScreenMeasurer measurer;
    plat::setScreenFontMeasurer(&measurer);
}
