#include "text/screen_font_measurer.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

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

// Big-endian reads at absolute offsets of a font file; a read outside the file fails.
class SfntFile {
  public:
    explicit SfntFile(const std::string& path) : in_(path, std::ios::binary) {
        if (in_) {
            in_.seekg(0, std::ios::end);
            const std::streamoff end = in_.tellg();
            size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
        }
    }

    // The reads are of a few bytes each, mostly close together (a table directory's records, a
    // table's fields): they are served from one block of the file read at a time, where a seek
    // and a read of the stream each cost a call to the system.
    bool read(uint64_t at, uint8_t* out, uint64_t n) {
        if (!in_ || at > size_ || n > size_ - at) return false;
        if (n == 0) return true;
        if (at < blockAt_ || n > block_.size() || at - blockAt_ > block_.size() - n) {
            const uint64_t length = std::max<uint64_t>(n, std::min<uint64_t>(kBlock, size_ - at));
            block_.resize(length);
            in_.seekg(static_cast<std::streamoff>(at));
            in_.read(reinterpret_cast<char*>(block_.data()), static_cast<std::streamsize>(length));
            if (!in_) {
                block_.clear();
                return false;
            }
            blockAt_ = at;
        }
        std::memcpy(out, block_.data() + (at - blockAt_), n);
        return true;
    }
    bool u16(uint64_t at, uint32_t& v) {
        uint8_t b[2];
        if (!read(at, b, 2)) return false;
        v = static_cast<uint32_t>(b[0] << 8 | b[1]);
        return true;
    }
    bool s16(uint64_t at, int32_t& v) {
        uint32_t u = 0;
        if (!u16(at, u)) return false;
        v = static_cast<int16_t>(static_cast<uint16_t>(u));
        return true;
    }
    bool u32(uint64_t at, uint32_t& v) {
        uint8_t b[4];
        if (!read(at, b, 4)) return false;
        v = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
            static_cast<uint32_t>(b[2]) << 8 | b[3];
        return true;
    }

    // The offset and length of a table of the face whose directory starts at `face`.
    bool table(uint64_t face, const char* tag, uint64_t& offset, uint64_t& length) {
        const uint32_t wanted = static_cast<uint32_t>(tag[0]) << 24 |
                                static_cast<uint32_t>(tag[1]) << 16 |
                                static_cast<uint32_t>(tag[2]) << 8 | static_cast<uint32_t>(tag[3]);
        uint32_t count = 0;
        if (!u16(face + 4, count)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t record = face + 12 + uint64_t{i} * 16;
            uint32_t t = 0;
            uint32_t o = 0;
            uint32_t l = 0;
            if (!u32(record, t) || !u32(record + 8, o) || !u32(record + 12, l)) return false;
            if (t != wanted) continue;
            if (o > size_ || l > size_ - o) return false;
            offset = o;
            length = l;
            return true;
        }
        return false;
    }

    // Whether the face's full name (name 4, English) is the given one.
    bool faceNamed(uint64_t face, const std::string& fullName) {
        uint64_t at = 0;
        uint64_t length = 0;
        uint32_t count = 0;
        uint32_t strings = 0;
        if (!table(face, "name", at, length) || !u16(at + 2, count) || !u16(at + 4, strings))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t r = at + 6 + uint64_t{i} * 12;
            uint32_t platform = 0;
            uint32_t language = 0;
            uint32_t id = 0;
            uint32_t n = 0;
            uint32_t from = 0;
            if (!u16(r, platform) || !u16(r + 4, language) || !u16(r + 6, id) || !u16(r + 8, n) ||
                !u16(r + 10, from))
                return false;
            if (id != 4 ||
                !((platform == 1 && language == 0) || (platform == 3 && language == 0x409)))
                continue;
            std::vector<uint8_t> text(n);
            if (!read(at + strings + from, text.data(), n)) continue;
            std::string name;
            if (platform == 3) {
                for (size_t k = 1; k < text.size(); k += 2)
                    name.push_back(static_cast<char>(text[k]));
            } else {
                name.assign(text.begin(), text.end());
            }
            if (name == fullName) return true;
        }
        return false;
    }

    uint64_t size() const { return size_; }

  private:
    static constexpr uint64_t kBlock = 4096;
    std::ifstream in_;
    uint64_t size_ = 0;
    std::vector<uint8_t> block_;
    uint64_t blockAt_ = 0;  // the file offset of block_'s first byte
};

}  // namespace screen_font_measurer_detail

FontScreenMeasurer::VerticalUnits FontScreenMeasurer::verticalUnits(const std::string& path,
                                                                    const std::string& fullName) {
    VerticalUnits units;
    screen_font_measurer_detail::SfntFile file(path);
    uint32_t tag = 0;
    if (!file.u32(0, tag)) return units;
    uint64_t face = 0;
    if (tag == 0x74746366) {  // "ttcf": the named face of the collection, else the first
        uint32_t faces = 0;
        uint32_t first = 0;
        if (!file.u32(8, faces) || !file.u32(12, first)) return units;
        face = first;
        for (uint32_t f = 0; f < std::min<uint32_t>(faces, 4096); ++f) {
            uint32_t at = 0;
            if (!file.u32(12 + uint64_t{f} * 4, at)) break;
            if (file.faceNamed(at, fullName)) {
                face = at;
                break;
            }
        }
    } else if (tag != 0x00010000 && tag != 0x4F54544F && tag != 0x74727565) {
        return units;  // not a TrueType or OpenType file
    }
    uint64_t hhea = 0;
    uint64_t hheaLength = 0;
    int32_t ascender = 0;
    int32_t descender = 0;
    int32_t lineGap = 0;
    if (!file.table(face, "hhea", hhea, hheaLength) || hheaLength < 10 ||
        !file.s16(hhea + 4, ascender) || !file.s16(hhea + 6, descender) ||
        !file.s16(hhea + 8, lineGap))
        return units;
    uint64_t os2 = 0;
    uint64_t os2Length = 0;
    uint32_t winAscent = 0;
    uint32_t winDescent = 0;
    if (file.table(face, "OS/2", os2, os2Length) && os2Length >= 78 &&
        file.u16(os2 + 74, winAscent) && file.u16(os2 + 76, winDescent)) {
        const int32_t extra = static_cast<int32_t>(winAscent + winDescent) - (ascender - descender);
        units.externalLeading = std::max(0, lineGap - extra);
        units.winAscent = static_cast<int32_t>(winAscent);
        units.winDescent = static_cast<int32_t>(winDescent);
        units.hasWindowsExtent = true;
        return units;
    }
    units.externalLeading = std::max(0, lineGap);
    return units;
}

int32_t FontScreenMeasurer::externalLeadingUnits(const std::string& path,
                                                 const std::string& fullName) {
    return verticalUnits(path, fullName).externalLeading;
}

FontScreenMeasurer::Measured* FontScreenMeasurer::fontFor(const plat::LogicalFont& request) {
    const InstalledFontFace* entry = screen_font_measurer_detail::pickEntry(request);
    if (entry == nullptr) return nullptr;
    const std::string key = entry->filePath + '\n' + entry->fullName;
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
        Measured measured;
        measured.font = std::make_unique<velloran::Font>(
            false, static_cast<FontFileType>(entry->kind), entry->fullName.c_str(),
            entry->filePath.c_str(), nullptr);
        if (entry->kind != kFontType1) {
            const VerticalUnits units = verticalUnits(entry->filePath, entry->fullName);
            measured.externalLeading = units.externalLeading;
            if (units.hasWindowsExtent) {
                measured.winAscent = units.winAscent;
                measured.winDescent = units.winDescent;
                measured.hasWindowsExtent = true;
            }
        }
        measured.kind = static_cast<FontFileType>(entry->kind);
        measured.path = entry->filePath;
        measured.fullName = entry->fullName;
        // A damaged file is said once; the text is then measured as if the font had nothing.
        if (measured.font->status != 0)
            reportUnreadableFont(entry->filePath, measured.font->statusMessage);
        found = fonts_.emplace(key, std::move(measured)).first;
    }
    velloran::Font* font = found->second.font.get();
    // A file that could not be read measures nothing.
    if (font->status != 0 || font->unitsPerEm <= 0 || font->advanceWidth('M') <= 0.0f)
        return nullptr;
    return &found->second;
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
    const Measured* measured = fontFor(request);
    if (measured == nullptr || out == nullptr) return false;
    const velloran::Font* font = measured->font.get();
    const double ppem = pixelsPerEm(request, *font);
    const double scale = ppem / font->unitsPerEm;
    float widest = 0.0f;
    for (float advance : font->advances)
        widest = std::max(widest, advance);
    // The system's font mapper takes a TrueType face's extent from its OS/2 Windows ascent and
    // descent; only a face without them falls back on the font box.
    out->ascent = toPixels((measured->hasWindowsExtent ? measured->winAscent : font->yMax) * scale);
    out->descent =
        toPixels((measured->hasWindowsExtent ? measured->winDescent : -font->yMin) * scale);
    out->maxCharWidth = toPixels(widest * ppem);
    out->externalLeading = toPixels(measured->externalLeading * scale);
    return true;
}

bool FontScreenMeasurer::charWidths(const plat::LogicalFont& request, uint32_t first, uint32_t last,
                                    int* widths) {
    Measured* measured = fontFor(request);
    if (measured == nullptr || widths == nullptr || last < first) return false;
    const velloran::Font* font = measured->font.get();
    const double ppem = pixelsPerEm(request, *font);
    for (uint32_t code = first; code <= last; ++code) {
        const float advance = advanceOf(*measured, code, first, last);
        widths[code - first] = screen_font_measurer_detail::toPixels(advance * ppem);
        if (code == last) break;
    }
    return true;
}

namespace {

// The last code Unicode gives a character.
constexpr uint32_t kLastUnicode = 0x10FFFF;

}  // namespace

float FontScreenMeasurer::advanceOf(Measured& measured, uint32_t code, uint32_t first,
                                    uint32_t last) {
    if (code > kLastUnicode) return 0.0f;
    const velloran::Font& base = *measured.font;
    if (base.slotOf(code) >= 0) return base.advanceWidth(code);
    // Type 1 fonts have no codes beyond their 256-entry encoding.
    if (measured.kind == kFontType1) return 0.0f;
    const auto known = measured.wide.find(code);
    if (known != measured.wide.end()) return known->second;
    // One read of the file for every code of the request not yet known: the list is what the
    // reader reads, so a large font costs only the characters that are set.
    DynArray<uint32_t> list;
    const uint32_t end = std::min<uint32_t>(last, kLastUnicode);
    for (uint32_t c = std::max(first, code); c <= end; ++c)
        if (base.slotOf(c) < 0 && measured.wide.find(c) == measured.wide.end()) list.append(c);
    const velloran::Font wide(false, measured.kind, measured.fullName.c_str(),
                              measured.path.c_str(), &list);
    for (uint32_t c : wide.charList)
        if (base.slotOf(c) < 0) measured.wide[c] = wide.status == 0 ? wide.advanceWidth(c) : 0.0f;
    return measured.wide[code];
}

const velloran::Font* FontScreenMeasurer::fontRead(const std::string& path,
                                                   const std::string& fullName) const {
    const auto found = fonts_.find(path + '\n' + fullName);
    return found != fonts_.end() ? found->second.font.get() : nullptr;
}

namespace screen_font_measurer_detail {

FontScreenMeasurer& processMeasurer() {
    static FontScreenMeasurer measurer;
    return measurer;
}

}  // namespace screen_font_measurer_detail

void installFontScreenMeasurer() {
    plat::setScreenFontMeasurer(&screen_font_measurer_detail::processMeasurer());
}

const velloran::Font* screenMeasuredFont(const std::string& path, const std::string& fullName) {
    return screen_font_measurer_detail::processMeasurer().fontRead(path, fullName);
}
