#include "text/fonts/truetype_font_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/a_file.h"
#include "core/byte_stream.h"
#include "core/file_path.h"
#include "core/system_utils.h"
#include "platform/memory_block.h"
#include "text/fonts/cff_font_reader.h"
#include "text/fonts/code_page.h"

namespace velloran {

namespace {

constexpr uint32_t tag(const char (&t)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(t[3]));
}

constexpr uint32_t kTagTtcf = tag("ttcf");
constexpr uint32_t kTagName = tag("name");
constexpr uint32_t kTagMaxp = tag("maxp");
constexpr uint32_t kTagCmap = tag("cmap");
constexpr uint32_t kTagHead = tag("head");
constexpr uint32_t kTagHhea = tag("hhea");
constexpr uint32_t kTagLoca = tag("loca");
constexpr uint32_t kTagGlyf = tag("glyf");
constexpr uint32_t kTagHmtx = tag("hmtx");
constexpr uint32_t kTagCff = tag("CFF ");

// Largest file read: offsets inside it must fit the stream's 32-bit positions.
constexpr uint64_t kMaxFileSize = std::numeric_limits<int32_t>::max();

// Composite component flags.
constexpr uint32_t kArgsAreWords = 0x0001;
constexpr uint32_t kArgsAreXY = 0x0002;
constexpr uint32_t kHaveScale = 0x0008;
constexpr uint32_t kMoreComponents = 0x0020;
constexpr uint32_t kHaveXYScale = 0x0040;
constexpr uint32_t kHave2x2 = 0x0080;
constexpr uint32_t kUseMyMetrics = 0x0200;

// Where a code's glyph came from: a Macintosh subtable answers only for codes that no other
// subtable maps.
enum CodeSource : uint8_t { kFromNone = 0, kFromMac = 1, kFromDirect = 2 };

// From this many glyphs on, their metrics are read from the whole metrics table, checked and read
// at once, rather than each checked where it lies: fewer touch only a few of its blocks.
constexpr int kWholeMetricsFrom = 64;

// Big-endian values at bytes already checked to lie in the file.
uint16_t uint16At(const uint8_t* at) {
    return static_cast<uint16_t>((at[0] << 8) | at[1]);
}
int16_t int16At(const uint8_t* at) {
    return static_cast<int16_t>(uint16At(at));
}

// Product of a 16.16 value and a coordinate, rounded half away from zero.
int32_t mulFix(int32_t coordinate, int32_t fixed) {
    const int64_t p = static_cast<int64_t>(coordinate) * fixed;
    const int64_t magnitude = ((p < 0 ? -p : p) + 0x8000) >> 16;
    return static_cast<int32_t>(p < 0 ? -magnitude : magnitude);
}

// The charMap being built with the source of each position. The places past those source holds
// came from a subtable other than a Macintosh one: a map by code is 64K places, and most fonts
// have no later subtable that asks where a place came from.
struct CodeMap {
    DynArray<uint32_t>& glyphs;
    std::vector<uint8_t> source;

    int count() const { return glyphs.count(); }

    uint8_t sourceAt(uint32_t code) const {
        return code < source.size() ? source[code] : static_cast<uint8_t>(kFromDirect);
    }
    // The sources of the places below n held in source.
    void holdSources(size_t n) {
        if (source.size() < n) source.resize(n, kFromDirect);
    }

    // Sets code's glyph from a subtable of the given source. Appends the zero-filled gap up to
    // code first; existing positions are replaced only when overwrite is set, and a Macintosh
    // subtable never replaces a code another subtable mapped.
    void put(uint32_t code, uint32_t glyph, CodeSource from, bool overwrite) {
        const auto n = static_cast<uint32_t>(glyphs.count());
        if (code == n) {
            // The walks go code by code: the next code is the common case.
            holdSources(n);
            glyphs.append(glyph);
            source.push_back(static_cast<uint8_t>(from));
            return;
        }
        if (code > n) {
            holdSources(n);
            glyphs.setCount(static_cast<int>(code) + 1);
            source.resize(code + 1, kFromNone);
            for (uint32_t c = n; c < code; ++c)
                glyphs[static_cast<int>(c)] = 0;
        } else {
            if (!overwrite) return;
            if (from == kFromMac && sourceAt(code) == kFromDirect) return;
            if (code >= source.size() && from == kFromDirect) {
                glyphs[static_cast<int>(code)] = glyph;
                return;
            }
            holdSources(code + 1);
        }
        glyphs[static_cast<int>(code)] = glyph;
        source[code] = static_cast<uint8_t>(from);
    }
};

// Each Unicode character that has a Mac OS Roman code, in order up to the last one, with its
// code: looked up once, rather than each character of every Macintosh subtable read looked up
// in a table of the 8,483 characters up to the last, most of them without one.
constexpr uint32_t kLastMacRomanUnicode = 0x2122;

struct MacRomanCode {
    uint16_t unicode;
    uint8_t code;
};

const std::vector<MacRomanCode>& macRomanCodes() {
    static const std::vector<MacRomanCode> codes = [] {
        std::vector<MacRomanCode> pairs;
        const std::vector<int16_t> byUnicode = macRomanCodesUpTo(kLastMacRomanUnicode);
        for (size_t u = 0; u < byUnicode.size(); ++u)
            if (byUnicode[u] >= 0)
                pairs.push_back(
                    MacRomanCode{static_cast<uint16_t>(u), static_cast<uint8_t>(byUnicode[u])});
        return pairs;
    }();
    return codes;
}

// How an axis's change is read, by the flag's two bits for the axis (ShortBit as bit 0,
// SameBit as bit 1): a signed word; a byte, negated; none; a byte. Each as the factors of the word
// and of the byte read at the change's place, one of them 0 (both for none), and the bytes it
// takes: a multiply each costs less than masks that pick and negate.
struct CoordinateForm {
    int32_t wordFactor;
    int32_t byteFactor;
    int32_t bytes;
};
constexpr CoordinateForm kCoordinateForms[4] = {{1, 0, 2}, {0, -1, 1}, {0, 0, 0}, {0, 1, 1}};

// The forms of a point's x and y changes, by the whole flag byte (each axis's ShortBit and
// SameBit among its bits): one lookup for both axes, without isolating the bits first.
struct alignas(32) PointForms {
    CoordinateForm x;
    CoordinateForm y;
};
constexpr const CoordinateForm& formOf(uint32_t flag, uint32_t shortBit, uint32_t sameBit) {
    return kCoordinateForms[((flag & shortBit) != 0 ? 1 : 0) | ((flag & sameBit) != 0 ? 2 : 0)];
}
constexpr auto kPointForms = [] {
    std::array<PointForms, 256> table{};
    for (uint32_t flag = 0; flag < table.size(); ++flag)
        table[flag] = PointForms{formOf(flag, 0x02, 0x10), formOf(flag, 0x04, 0x20)};
    return table;
}();
const PointForms& pointFormsOf(uint8_t flag) {
    return kPointForms[flag];
}

// One axis of a simple glyph's point: its change from the point before, in the form its flag
// gives it (ShortBit: one byte, its sign in SameBit; SameBit alone: no change; neither: a signed
// word), read at `bytes`, which moves past it. Two bytes must be readable there. Factors rather
// than branches choose the change: short and unchanged values alternate without a pattern.
int32_t coordinateChange(const CoordinateForm& form, const uint8_t*& bytes) {
    const int32_t byte = bytes[0];
    const int32_t word = static_cast<int16_t>(static_cast<uint16_t>((bytes[0] << 8) | bytes[1]));
    bytes += form.bytes;
    return word * form.wordFactor + byte * form.byteFactor;
}

// Bytes a flag's x and y changes take, x in the low half and y in the high one, by the whole
// flag byte (each axis's ShortBit and SameBit among its bits): looked up and summed rather than
// branched on, as short, unchanged and word values alternate without a pattern the processor
// could predict.
constexpr uint64_t changeBytes(uint32_t shortBit, uint32_t sameBit) {
    return shortBit != 0 ? 1 : sameBit != 0 ? 0 : 2;
}
constexpr auto kChangeBytes = [] {
    std::array<uint64_t, 256> table{};
    for (uint32_t flag = 0; flag < table.size(); ++flag)
        table[flag] = changeBytes(flag & 0x02, flag & 0x10) | changeBytes(flag & 0x04, flag & 0x20)
                                                                  << 32;
    return table;
}();
uint64_t changeBytesOf(uint8_t flag) {
    return kChangeBytes[flag];
}

// Room for n items in a list that is written whole right after (setCount), never zeroed first;
// grown by doubling.
template <typename T>
void roomToOverwrite(DynArray<T>& list, int n) {
    if (n > list.capacity()) list.reserveForOverwrite(std::max(n, 2 * list.capacity()));
}

// Whether a box's every point is held by 16-bit coordinates.
bool fitsNarrow(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
    return minX >= -0x8000 && maxX <= 0x7FFF && minY >= -0x8000 && maxY <= 0x7FFF;
}

}  // namespace

struct TrueTypeFontParser::GlyphLoad {
    int componentLoads = 0;
    int points = 0;
    // Where the glyph's origin lies from its box's left edge, when a component gives it.
    int32_t origin = 0;
    bool originSet = false;
    // Some of the glyph's data was broken (a component's included): the glyph is refused whole.
    bool damaged = false;
    std::vector<uint8_t> visiting;  // glyphs on the current composite chain
    // Scratch for one simple glyph's points.
    std::vector<uint8_t> flags;
    std::vector<uint16_t> ends;
    std::vector<uint8_t> coordinates;  // one glyph's coordinate bytes, padded
    // Simple glyphs decoded as components, kept for the load: accented letters share a few
    // bases, and each composite would otherwise decode its bases again. baseOf holds, per glyph,
    // its entry in bases or -1 (sized at the first composite).
    struct Base {
        // In basePoints, closing copies included; -1 when only the 16-bit copy holds them.
        int32_t pointsAt = 0;
        int32_t endsAt = 0;  // in baseEnds: each contour's point count
        int32_t contours = 0;
        int32_t filePoints = 0;
        // The points again in 16 bits, and a bit per point (whole bytes, the rest clear), when
        // they fit: a composite placing the base by an offset copies them. -1 when they do not.
        int32_t narrowAt = -1;  // in baseXY
        int32_t bitsAt = 0;     // in baseOn
        int32_t minX = 0;
        int32_t maxX = 0;
        int32_t minY = 0;
        int32_t maxY = 0;
        // The base's origin (see originOffset) once asked for: 0 not yet, 1 found, 2 none.
        int32_t origin = 0;
        int32_t originState = 0;
    };
    std::vector<int32_t> baseOf;
    std::vector<Base> bases;
    // Per glyph, its place in the font's packed list when it has been packed there (-1 until
    // then): a base packed already is taken from there rather than decoded again.
    std::vector<int32_t> packedOf;
    const GlyphPackList* packed = nullptr;
    // Grown only, and never zeroed first: every point and byte is written as it is kept.
    DynArray<GlyphPoint> basePoints;
    std::vector<int32_t> baseEnds;
    DynArray<int16_t> baseXY;
    DynArray<uint8_t> baseOn;
    // A composite's components as packCompositeGlyph places them.
    struct Placed {
        int32_t base = 0;
        int32_t dx = 0;
        int32_t dy = 0;
    };
    std::vector<Placed> placed;

    // Ready for the next font, the lists' storage kept (unless a very large font grew them): a
    // thread that reads one font after another decodes their bases into memory it has used. The
    // scratch of one glyph (flags, coordinates) only grows, as it does within a font.
    void reset() {
        constexpr size_t kKeptBytes = size_t{16} << 20;
        const size_t bytes =
            visiting.capacity() + flags.capacity() + 2 * ends.capacity() + coordinates.capacity() +
            4 * baseOf.capacity() + sizeof(Base) * bases.capacity() + 4 * packedOf.capacity() +
            sizeof(GlyphPoint) * static_cast<size_t>(basePoints.capacity()) +
            4 * baseEnds.capacity() + 2 * static_cast<size_t>(baseXY.capacity()) +
            static_cast<size_t>(baseOn.capacity()) + sizeof(Placed) * placed.capacity();
        if (bytes > kKeptBytes) {
            *this = GlyphLoad();
            return;
        }
        componentLoads = 0;
        points = 0;
        origin = 0;
        originSet = false;
        damaged = false;
        visiting.clear();
        baseOf.clear();
        bases.clear();
        packedOf.clear();
        packed = nullptr;
        basePoints.setCount(0);
        baseEnds.clear();
        baseXY.setCount(0);
        baseOn.setCount(0);
        placed.clear();
    }

    // Registers g's base, its points and ends appended last: its 16-bit copy made when they fit.
    void keep(uint32_t g, Base base) {
        const GlyphPoint* kept = basePoints.data();
        const int from = base.pointsAt;
        const int to = basePoints.count();
        if (from < to) {
            int32_t minX = kept[from].x;
            int32_t maxX = minX;
            int32_t minY = kept[from].y;
            int32_t maxY = minY;
            for (int i = from + 1; i < to; ++i) {
                minX = std::min(minX, kept[i].x);
                maxX = std::max(maxX, kept[i].x);
                minY = std::min(minY, kept[i].y);
                maxY = std::max(maxY, kept[i].y);
            }
            base.minX = minX;
            base.maxX = maxX;
            base.minY = minY;
            base.maxY = maxY;
        }
        if (base.minX >= -0x8000 && base.maxX <= 0x7FFF && base.minY >= -0x8000 &&
            base.maxY <= 0x7FFF) {
            const auto n = static_cast<size_t>(to - from);
            base.narrowAt = baseXY.count();
            base.bitsAt = baseOn.count();
            baseXY.setCount(base.narrowAt + static_cast<int>(2 * n));
            baseOn.setCount(base.bitsAt + static_cast<int>((n + 7) / 8));
            int16_t* xy = baseXY.data() + base.narrowAt;
            uint8_t* bits = baseOn.data() + base.bitsAt;
            const GlyphPoint* q = kept + from;
            for (size_t i = 0; i < (n + 7) / 8; ++i)
                bits[i] = 0;
            for (size_t i = 0; i < n; ++i) {
                xy[2 * i] = static_cast<int16_t>(q[i].x);
                xy[2 * i + 1] = static_cast<int16_t>(q[i].y);
                bits[i / 8] = static_cast<uint8_t>(bits[i / 8] | (q[i].onCurve & 1u) << (i % 8));
            }
        }
        add(g, base);
    }

    void add(uint32_t g, const Base& base) {
        baseOf[g] = static_cast<int32_t>(bases.size());
        bases.push_back(base);
    }

    // Registers g's base, its points, 16-bit copy and bits written last, with their box: the
    // copy dropped again when the box does not fit 16 bits. The base's entry.
    int32_t addKept(uint32_t g, Base base, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
        base.minX = minX;
        base.maxX = maxX;
        base.minY = minY;
        base.maxY = maxY;
        if (minX < -0x8000 || maxX > 0x7FFF || minY < -0x8000 || maxY > 0x7FFF) {
            // Not held in 16 bits: the composites that place it take the full read.
            baseXY.setCount(base.narrowAt);
            baseOn.setCount(base.bitsAt);
            base.narrowAt = -1;
            base.bitsAt = 0;
        }
        add(g, base);
        return baseOf[g];
    }
};

TrueTypeFontParser::TrueTypeFontParser(Font* target) : font(target) {}

TrueTypeFontParser::~TrueTypeFontParser() = default;

void TrueTypeFontParser::FileBytesFree::operator()(uint8_t* p) const noexcept {
    if (working) {
        plat::freeWorkingMemory(p, size);
    } else {
        delete[] p;
    }
}

void TrueTypeFontParser::readBlocks(uint64_t at, uint64_t n) const {
    const uint64_t end = std::min<uint64_t>(size_, n > size_ - at ? size_ : at + n);
    const auto loaded = [this](uint64_t block) {
        return (blockLoaded_[block >> 6] >> (block & 63) & 1) != 0;
    };
    const uint64_t last = (end - 1) / kReadBlock;
    const uint64_t fileLast = (size_ - 1) / kReadBlock;
    for (uint64_t block = at / kReadBlock; block <= last; ++block) {
        if (loaded(block)) continue;
        // A run of blocks not read yet is read in one go; reading most of the file, the run goes
        // on past the range asked for, so that the whole file takes a few calls to the system
        // rather than one (and a seek) for every block a glyph lies in.
        const uint64_t wanted =
            readAhead_ ? std::min(fileLast, std::max(last, block + kReadAheadBlocks - 1)) : last;
        uint64_t runEnd = block;
        while (runEnd < wanted && !loaded(runEnd + 1))
            ++runEnd;
        const uint64_t from = block * kReadBlock;
        const uint64_t to = std::min<uint64_t>(size_, (runEnd + 1) * kReadBlock);
        uint64_t got = 0;
        if (source_->seekFromMark(static_cast<int32_t>(from)) == 0) {
            while (from + got < to) {
                const int32_t r = source_->read(wholeFile_.get() + from + got,
                                                static_cast<int32_t>(to - from - got));
                if (r <= 0) break;
                got += static_cast<uint64_t>(r);
            }
        }
        // A file cut short since it was opened reads as zeros past its end.
        if (from + got < to) std::memset(wholeFile_.get() + from + got, 0, to - from - got);
        for (uint64_t b = block; b <= runEnd; ++b)
            blockLoaded_[b >> 6] |= uint64_t{1} << (b & 63);
        block = runEnd;
    }
}

uint16_t TrueTypeFontParser::u16(uint64_t at, const char* what) const {
    uint32_t value = 0;
    if (inFile(at, 2)) ensureRead(at, 2);
    file_.u16At(at, value, what);
    return static_cast<uint16_t>(value);
}

uint32_t TrueTypeFontParser::u32(uint64_t at, const char* what) const {
    uint32_t value = 0;
    if (inFile(at, 4)) ensureRead(at, 4);
    file_.u32At(at, value, what);
    return value;
}

void TrueTypeFontParser::parse(const char* path, bool skipOutlines) {
    if (path == nullptr) return;
    intoSlots_ = !skipOutlines;
    // Only the parts of the file the parse looks at are read (ensureRead): a text needs the
    // tables and a few of the glyphs, not the whole file.
    FilePath normalized;
    normalized.assignNormalized(path);
    AFile file(normalized);
    if (file.openReadShared(0) != 0 || file.setMark() != 0) return;  // reads as empty
    const uint64_t size = std::min<uint64_t>(file.size(), kMaxFileSize);
    if (size == 0) {
        fail(0, "a 12-byte table directory header, in an empty file");
        reportDamaged();
        return;
    }
    // Thousands of glyphs read most of the file.
    constexpr int kManyGlyphs = 4096;
    const bool working = font != nullptr && font->slotCount() >= kManyGlyphs;
    auto* bytes =
        working ? static_cast<uint8_t*>(plat::allocateWorkingMemory(size)) : new uint8_t[size];
    if (bytes == nullptr) return;  // reads as empty
    wholeFile_ = std::unique_ptr<uint8_t, FileBytesFree>(bytes, FileBytesFree{size, working});
    readAhead_ = working;
    blockLoaded_.assign((size + kReadBlock - 1) / kReadBlock / 64 + 1, 0);
    data_ = wholeFile_.get();
    size_ = size;
    file_ = CheckedReader(data_, size_);
    source_ = &file;
    ByteStream memory(data_, static_cast<int32_t>(size_));
    parseSfnt(memory);
    source_ = nullptr;
}

std::vector<std::string> TrueTypeFontParser::collectionFaceNames(const char* path) {
    std::vector<std::string> names;
    Font unread;
    TrueTypeFontParser parser(&unread);
    parser.faceNames_ = &names;
    parser.parse(path, true);
    return names;
}

std::vector<std::string> TrueTypeFontParser::faceNames(const char* path) {
    std::vector<std::string> names;
    Font unread;
    TrueTypeFontParser parser(&unread);
    parser.faceNames_ = &names;
    parser.singleFaceNamed_ = true;
    parser.parse(path, true);
    return names;
}

std::vector<std::string> TrueTypeFontParser::faceNamesIfSound(const char* path, bool& damaged) {
    std::vector<std::string> names;
    Font unread;
    TrueTypeFontParser parser(&unread);
    parser.faceNames_ = &names;
    parser.singleFaceNamed_ = true;
    parser.checkOnly_ = true;
    parser.parse(path, true);
    damaged = parser.damaged_;
    if (damaged) names.clear();
    return names;
}

bool TrueTypeFontParser::isDamagedFile(const char* path) {
    Font unread;
    TrueTypeFontParser parser(&unread);
    parser.checkOnly_ = true;
    parser.parse(path, true);
    return parser.damaged_;
}

void TrueTypeFontParser::reportDamaged() {
    damaged_ = true;
    if (font == nullptr || faceNames_ != nullptr || checkOnly_) return;
    if (noOutlines_) {
        font->reportError(noOutlinesFontMessage(font->filePath).c_str());
        return;
    }
    font->reportDamaged(file_.failureText());
}

namespace {

std::string tagText(uint32_t tag) {
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<char>(tag >> shift);
        text.push_back(c >= 32 && c < 127 ? c : '?');
    }
    return text + "'";
}

}  // namespace

bool TrueTypeFontParser::collectionSound() const {
    const uint32_t faces = u32(8, "a collection's face count");
    if (faces == 0) {
        if (!file_.failed()) fail(8, "a collection of at least one face");
        return false;
    }
    if (!inFile(12, uint64_t{faces} * 4)) {
        fail(12, std::to_string(faces) + " face offsets of 4 bytes");
        return false;
    }
    for (uint32_t f = 0; f < faces; ++f) {
        const uint32_t at = u32(12 + uint64_t{f} * 4, "a face offset");
        if (!inFile(at, 12)) {
            fail(at, "a face's 12-byte table directory header");
            return false;
        }
        const uint32_t count = u16(at + 4, "a face's table count");
        if (!inFile(uint64_t{at} + 12, uint64_t{count} * 16)) {
            fail(uint64_t{at} + 12, std::to_string(count) + " table records of 16 bytes");
            return false;
        }
    }
    return true;
}

bool TrueTypeFontParser::faceSound(uint32_t at) const {
    if (!inFile(at, 12)) {
        fail(at, "a 12-byte table directory header");
        return false;
    }
    const uint32_t count = u16(at + 4, "the table count");
    if (!inFile(uint64_t{at} + 12, uint64_t{count} * 16)) {
        fail(uint64_t{at} + 12, std::to_string(count) + " table records of 16 bytes");
        return false;
    }
    // What the reading needs of each table: its tag and the bytes it reads at fixed places.
    struct Need {
        uint32_t tag;
        uint32_t length;
        bool found;
    };
    Need needs[] = {{kTagName, 6, false},  {kTagMaxp, 6, false},  {kTagCmap, 4, false},
                    {kTagHead, 54, false}, {kTagHhea, 36, false}, {kTagHmtx, 0, false},
                    {kTagLoca, 0, false},  {kTagGlyf, 0, false},  {kTagCff, 4, false}};
    uint32_t maxpAt = 0;
    uint32_t headAt = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t record = uint64_t{at} + 12 + uint64_t{i} * 16;
        const uint32_t tag = u32(record, "a table tag");
        const uint32_t offset = u32(record + 8, "a table offset");
        const uint32_t length = u32(record + 12, "a table length");
        // Every table, needed or not, must lie inside the file: one that does not shows a file
        // cut short or a directory overwritten.
        if (!inFile(offset, length)) {
            fail(offset, "the " + tagText(tag) + " table's " + std::to_string(length) +
                             " bytes (the file ends at byte " + std::to_string(size_) + ")");
            return false;
        }
        for (Need& need : needs) {
            if (need.tag != tag || need.found) continue;
            if (length < need.length) {
                fail(offset, "a " + tagText(tag) + " table of at least " +
                                 std::to_string(need.length) + " bytes, not " +
                                 std::to_string(length));
                return false;
            }
            need.found = true;
            if (tag == kTagMaxp) maxpAt = offset;
            if (tag == kTagHead) headAt = offset;
        }
    }
    const auto has = [&needs](uint32_t tag) {
        for (const Need& need : needs)
            if (need.tag == tag) return need.found;
        return false;
    };
    for (const uint32_t tag : {kTagName, kTagMaxp, kTagCmap, kTagHead, kTagHhea, kTagHmtx}) {
        if (!has(tag)) {
            fail(uint64_t{at} + 12, "a " + tagText(tag) + " table in the table directory");
            return false;
        }
    }
    if (!has(kTagCff) && !has(kTagLoca) && !has(kTagGlyf)) {
        // Nothing is broken: the font draws its characters as pictures, which we cannot build.
        noOutlines_ = true;
        return false;
    }
    if (!has(kTagCff) && !(has(kTagLoca) && has(kTagGlyf))) {
        fail(uint64_t{at} + 12,
             "a " + tagText(has(kTagLoca) ? kTagGlyf : kTagLoca) + " table in the table directory");
        return false;
    }
    // The 'maxp' table is of version 0.5 (CFF outlines) or 1.0: another is no 'maxp' table, or
    // one moved by a byte lost or repeated before it, and its glyph count would be wrong.
    const uint32_t maxpVersion = u32(maxpAt, "the 'maxp' table's version");
    if (maxpVersion != 0x00005000 && maxpVersion != 0x00010000) {
        fail(maxpAt, "a 'maxp' table of version 0.5 or 1.0");
        return false;
    }
    // Without glyphs, or without a size of the em, nothing can be drawn.
    if (u16(maxpAt + 4, "the glyph count") == 0) {
        fail(uint64_t{maxpAt} + 4, "a glyph count above 0");
        return false;
    }
    if (s16(headAt + 18, "the units per em") <= 0) {
        fail(uint64_t{headAt} + 18, "units per em above 0");
        return false;
    }
    return true;
}

TrueTypeFontParser::Table TrueTypeFontParser::findTable(uint32_t wanted) const {
    Table table;
    for (const TableEntry& e : tables_) {
        if (e.tag != wanted) continue;
        // A table that starts outside the file is missing; one that runs past its end is cut.
        if (e.offset >= size_) return table;
        table.offset = e.offset;
        table.length = static_cast<uint32_t>(std::min<uint64_t>(e.length, size_ - e.offset));
        table.present = true;
        return table;
    }
    return table;
}

bool TrueTypeFontParser::readDirectory(uint32_t at) {
    const uint32_t count = u16(at + 4, "the table count");
    tables_.setCount(0);
    uint64_t record = uint64_t{at} + 12;
    // Only the records that lie inside the file.
    for (uint32_t i = 0; i < count && inFile(record, 16); ++i, record += 16) {
        TableEntry e;
        e.tag = u32(record, "a table tag");
        e.offset = u32(record + 8, "a table offset");
        e.length = u32(record + 12, "a table length");
        tables_.append(e);
    }
    return true;
}

void TrueTypeFontParser::parseSfnt(ByteStream& stream) {
    if (data_ == nullptr) {
        // Chunks double from a small first one: a small font zero-fills and maps no more than
        // it holds, and a large one is still read in a few calls.
        int32_t chunk = 1 << 12;
        while (fileBytes_.size() < kMaxFileSize) {
            const size_t old = fileBytes_.size();
            fileBytes_.resize(old + static_cast<size_t>(chunk));
            const int32_t got = stream.read(fileBytes_.data() + old, chunk);
            fileBytes_.resize(old + static_cast<size_t>(got > 0 ? got : 0));
            if (got < chunk) break;
            if (chunk < (1 << 24)) chunk *= 2;
        }
        data_ = fileBytes_.data();
        size_ = fileBytes_.size();
        file_ = CheckedReader(data_, size_);
    }
    if (font == nullptr) return;
    // An empty file or one shorter than a directory's header: a font cut short.
    if (size_ < 12) {
        fail(0, "a 12-byte table directory header");
        reportDamaged();
        return;
    }

    uint32_t faceOffset = 0;
    const bool collection = u32(0, "the font's first tag") == kTagTtcf;
    if (collection && !collectionSound()) {
        reportDamaged();
        return;
    }
    if (checkOnly_) {
        const uint32_t faces = collection ? u32(8, "a collection's face count") : 1;
        for (uint32_t f = 0; f < faces && !damaged_; ++f)
            if (!faceSound(collection ? u32(12 + uint64_t{f} * 4, "a face offset") : 0))
                reportDamaged();
        // A sound file may be asked for its faces' names as well.
        if (faceNames_ == nullptr || damaged_) return;
    }
    if (collection || (faceNames_ != nullptr && singleFaceNamed_)) {
        if (!selectCollectionFace(faceOffset)) return;
    }
    if (faceNames_ != nullptr) return;
    if (!faceSound(faceOffset)) {
        reportDamaged();
        return;
    }
    readDirectory(faceOffset);

    if (!findTable(kTagName).present) return;

    const Table maxp = findTable(kTagMaxp);
    if (!maxp.present || maxp.length < 6) return;
    numGlyphs = u16(maxp.offset + 4, "the glyph count");
    // Without glyphs there is not even glyph 0 to stand in for missing characters.
    if (numGlyphs == 0) return;
    // Slots for a quarter of the glyphs or more read most of the glyph table: read ahead.
    if (font != nullptr && int64_t{4} * font->slotCount() >= numGlyphs) readAhead_ = true;

    const Table cmap = findTable(kTagCmap);
    if (!cmap.present) return;
    readCmap(cmap);
    if (font->hasCharList) {
        // Codes past U+FFFF come from the 32-bit map alone, asked for once.
        std::vector<uint32_t> wide;
        for (const uint32_t code : font->charList)
            if (code > 0xFFFF) wide.push_back(code);
        const std::vector<uint32_t> wideGlyphs = readWideCodes(cmap, wide);
        size_t next = 0;
        const int listed = font->charList.count();
        // Each slot written in place, once: an append a code, its room checked each time, was
        // not inlined.
        DynArray<uint32_t> slots;
        slots.reserveForOverwrite(listed);
        slots.setCount(listed);
        uint32_t* const glyphOfSlot = slots.data();
        const uint32_t* const byCode = charMap.data();
        const auto mapped = static_cast<int64_t>(charMap.count());
        for (int k = 0; k < listed; ++k) {
            const uint32_t code = font->charList[k];
            if (code > 0xFFFF)
                glyphOfSlot[k] = wideGlyphs[next++];
            else
                glyphOfSlot[k] = static_cast<int64_t>(code) < mapped ? byCode[code] : 0;
        }
        charMap = std::move(slots);
    } else if (charMap.count() > font->slotCount()) {
        // Codes past the slots would only make records that find no slot.
        charMap.setCount(font->slotCount());
    }

    const Table head = findTable(kTagHead);
    if (!head.present || head.length < 52) return;
    const int32_t upem = s16(head.offset + 18, "the units per em");
    if (upem <= 0) return;
    font->unitsPerEm = upem;
    font->xMin = s16(head.offset + 36, "the font box's xMin");
    font->yMin = s16(head.offset + 38, "the font box's yMin");
    font->xMax = s16(head.offset + 40, "the font box's xMax");
    font->yMax = s16(head.offset + 42, "the font box's yMax");
    locaLong = s16(head.offset + 50, "the glyph location format") != 0;

    const Table hhea = findTable(kTagHhea);
    if (!hhea.present || hhea.length < 36) return;
    numberOfHMetrics = u16(hhea.offset + 34, "the count of horizontal metrics");

    const Table cff = findTable(kTagCff);
    if (cff.present) {
        cffOutlines_ = true;
        // The CFF reader reads the file's bytes where they lie, each range as it first needs it:
        // a text of a few characters of a large CJK font reads a small part of the file.
        CffFontReader reader(this);
        reader.setUnitsPerEm(font->unitsPerEm);
        reader.setSizeHint(cff.length);
        stream.seek(0);
        const bool read = reader.readTable(stream, static_cast<int32_t>(cff.offset));
        if (reader.damaged()) {
            const CheckedReader::Failure& where = reader.failure();
            fail(uint64_t{cff.offset} + where.offset, where.expected + " in the 'CFF ' table");
            reportDamaged();
            return;
        }
        if (!read) return;
        reader.readGlyphs(stream);
    } else {
        const Table loca = findTable(kTagLoca);
        if (!loca.present) return;
        if (!readLoca(loca)) {
            reportDamaged();
            return;
        }
        const Table glyf = findTable(kTagGlyf);
        if (!glyf.present) return;
        readGlyf(glyf);
    }
    if (budget_.exceeded()) {
        font->reportOverBudget(budget_);
        return;
    }

    const Table hmtx = findTable(kTagHmtx);
    if (!hmtx.present) return;
    readHmtx(hmtx);
}

bool TrueTypeFontParser::selectCollectionFace(uint32_t& faceOffset) {
    // A file of one face is read as a collection of it alone.
    const bool collection = u32(0, "the font's first tag") == kTagTtcf;
    const uint32_t faces = collection ? u32(8, "a collection's face count") : 1;
    // Each face needs its offset in the header and at least a directory header in the file.
    if (collection && !inFile(12, uint64_t{faces} * 4)) return false;
    struct Candidate {
        std::string name;
        uint32_t face;
    };
    std::vector<Candidate> candidates;
    const std::string& wanted = font->fontName;
    for (uint32_t f = 0; f < faces; ++f) {
        if (faceNames_ != nullptr) faceNames_->emplace_back();
        const uint32_t at = collection ? u32(12 + uint64_t{f} * 4, "a face offset") : 0;
        if (!inFile(at, 12)) continue;
        const uint32_t count = u16(at + 4, "the table count");
        uint64_t record = uint64_t{at} + 12;
        uint32_t nameOffset = 0;
        bool found = false;
        for (uint32_t i = 0; i < count && inFile(record, 16); ++i, record += 16) {
            if (u32(record, "a table tag") == kTagName) {
                nameOffset = u32(record + 8, "a table offset");
                found = true;
                break;
            }
        }
        if (!found || !inFile(nameOffset, 6)) continue;
        const uint32_t names = u16(nameOffset + 2, "the count of names");
        const uint64_t strings =
            uint64_t{nameOffset} + u16(nameOffset + 4, "the offset of the names' text");
        for (uint32_t i = 0; i < names; ++i) {
            const uint64_t r = uint64_t{nameOffset} + 6 + uint64_t{i} * 12;
            if (!inFile(r, 12)) break;
            const uint32_t platform = u16(r, "a name's platform");
            const uint32_t language = u16(r + 4, "a name's language");
            const uint32_t nameId = u16(r + 6, "a name's number");
            const uint32_t length = u16(r + 8, "a name's length");
            const uint64_t text = strings + u16(r + 10, "a name's offset");
            if (platform >= 4 || length >= 2049 || nameId != 4) continue;
            if (!inFile(text, length)) continue;
            ensureRead(text, length);
            std::string name;
            if (platform == 3) {
                for (uint32_t k = 0; k + 1 < length; k += 2)
                    name.push_back(static_cast<char>(data_[text + k + 1]));
            } else {
                name.assign(reinterpret_cast<const char*>(data_ + text), length);
            }
            if ((platform == 1 && language == 0) || language == 0x409) {
                if (faceNames_ != nullptr) {
                    if (faceNames_->back().empty()) faceNames_->back() = name;
                    continue;
                }
                candidates.push_back({name, at});
                if (name == wanted) {
                    faceOffset = at;
                    return true;
                }
            }
        }
    }
    bool chosen = false;
    const std::string medium = wanted + " Medium";
    for (const Candidate& c : candidates) {
        if (c.name == medium) {
            faceOffset = c.face;
            chosen = true;
        }
    }
    if (chosen) return true;
    const std::string bold = " Bold";
    if (wanted.size() >= bold.size() &&
        wanted.compare(wanted.size() - bold.size(), bold.size(), bold) == 0) {
        const std::string extraBold = wanted.substr(0, wanted.size() - bold.size()) + " ExtraBold";
        for (const Candidate& c : candidates) {
            if (c.name == extraBold) {
                faceOffset = c.face;
                chosen = true;
            }
        }
    }
    return chosen;
}

void TrueTypeFontParser::readCmap(const Table& cmap) {
    const uint64_t base = cmap.offset;
    const uint64_t end = base + cmap.length;
    auto inTable = [&](uint64_t at, uint64_t n) {
        return at >= base && at <= end && n <= end - at;
    };
    const uint32_t records = u16(base + 2, "the count of character maps");
    CodeMap map{charMap, {}};
    map.source.reserve(font->hasCharList ? 65536 : 256);
    const bool withList = font->hasCharList;
    // With a list only the listed codes' glyphs are kept once the map is read, so the walks
    // below work out the glyphs of those alone; the others keep their place (and the order of
    // the subtables' claims on it) with glyph 0.
    std::vector<uint64_t> listed;
    if (withList) {
        listed.assign(65536 / 64, 0);
        // The font's index of its list holds the same bits, a word at a time.
        const int indexed = std::min<int>(font->listedWords(), 65536 / 64);
        for (int w = 0; w < indexed; ++w)
            listed[static_cast<size_t>(w)] = font->listedBits(w);
        if (indexed == 0) {
            for (const uint32_t code : font->charList)
                if (code <= 0xFFFF) listed[code / 64] |= uint64_t{1} << (code % 64);
        }
    }
    const auto needed = [&](uint32_t code) {
        return !withList || (code < 65536 && ((listed[code / 64] >> (code % 64)) & 1) != 0);
    };

    for (uint32_t r = 0; r < records; ++r) {
        const uint64_t rec = base + 4 + uint64_t{r} * 8;
        if (!inTable(rec, 8)) break;
        const uint32_t platform = u16(rec, "a character map's platform");
        const uint64_t sub = base + u32(rec + 4, "a character map's offset");
        if (!inTable(sub, 6)) {
            if (r == 0) return;
            continue;
        }
        const uint32_t format = u16(sub, "a character map's format");
        const uint32_t length = u16(sub + 2, "a character map's length");
        if (r > 0 && format != 0 && format != 4 && format != 6) continue;
        // The subtable's own bytes, cut to the table.
        const uint64_t subEnd = std::min<uint64_t>(end, sub + length);
        auto inSub = [&](uint64_t at, uint64_t n) {
            return at >= sub && at <= subEnd && n <= subEnd - at;
        };
        const bool mac = platform == 1;
        const CodeSource from = mac ? kFromMac : kFromDirect;
        const int n0 = map.count();

        // The glyph of a code under this subtable's own codes, filled by the formats below
        // for a Macintosh subtable, which is then laid out under Unicode codes.
        std::vector<uint32_t> macGlyphs;
        std::vector<uint8_t> macHas;
        if (mac) {
            macGlyphs.assign(256, 0);
            macHas.assign(256, 0);
        }
        auto emit = [&](uint32_t code, uint32_t glyph, bool overwrite) {
            if (!mac) {
                map.put(code, glyph, from, overwrite);
            } else if (code < 256) {
                macGlyphs[code] = glyph;
                macHas[code] = 1;
            }
        };

        bool stop = false;
        switch (format) {
            case 0: {
                if (!inSub(sub + 6, 256)) break;
                ensureRead(sub + 6, 256);
                for (uint32_t c = 0; c < 256; ++c)
                    emit(c, data_[sub + 6 + c], true);
                break;
            }
            case 4: {
                const uint32_t segCount = u16(sub + 6, "twice the segment count") / 2;
                const uint64_t ends = sub + 14;
                const uint64_t starts = ends + uint64_t{segCount} * 2 + 2;
                const uint64_t deltas = starts + uint64_t{segCount} * 2;
                const uint64_t ranges = deltas + uint64_t{segCount} * 2;
                const uint64_t glyphIds = ranges + uint64_t{segCount} * 2;
                if (segCount == 0 || !inSub(ends, uint64_t{segCount} * 8 + 2)) break;
                const uint64_t idCount = length >= 8 * uint64_t{segCount} + 16
                                             ? (length - (8 * uint64_t{segCount} + 16)) / 2
                                             : 0;
                const uint32_t last = withList || mac ? 65534 : 255;
                const uint32_t macLast = 255;
                const uint32_t limit = mac ? macLast : last;
                // The segments' four arrays, read once rather than for every code.
                std::vector<uint16_t> segEnd(segCount);
                std::vector<uint16_t> segStart(segCount);
                std::vector<uint16_t> segDelta(segCount);
                std::vector<uint16_t> segRange(segCount);
                for (uint32_t k = 0; k < segCount; ++k) {
                    segEnd[k] = u16(ends + 2 * uint64_t{k}, "a segment's last code");
                    segStart[k] = u16(starts + 2 * uint64_t{k}, "a segment's first code");
                    segDelta[k] = u16(deltas + 2 * uint64_t{k}, "a segment's delta");
                    segRange[k] = u16(ranges + 2 * uint64_t{k}, "a segment's range offset");
                }
                bool sorted = true;
                for (uint32_t k = 1; k < segCount && sorted; ++k)
                    sorted = segEnd[k] >= segEnd[k - 1];
                // Past the codes already mapped this subtable's codes follow one another, each
                // the next place of the map: written in place, and the map cut after the last.
                const int top = std::max(n0, static_cast<int>(limit) + 1);
                int filled = n0;
                if (!mac) {
                    // Every place from n0 on is written below, up to where the map is cut after
                    // the walk: grown without being zeroed first (a map by code is 64K places).
                    // Their source, this subtable, is that of every place past those the map's
                    // sources hold (none of the places from n0 on has one there).
                    if (top > map.glyphs.capacity()) map.glyphs.reserveForOverwrite(top);
                    map.glyphs.setCount(top);
                }
                // The glyph of code u in segment k, inline in each walk: the walks ask code by
                // code.
                const auto glyphOf = [&](uint32_t u, uint32_t k) __attribute__((always_inline))
                                         ->uint32_t {
                    const uint32_t start = segStart[k];
                    const uint32_t delta = segDelta[k];
                    const uint32_t range = segRange[k];
                    if (start > u) return 0;
                    if (range == 0) return (delta + u) & 0xFFFF;
                    const int64_t i = int64_t{range / 2} + (u - start) - segCount + k;
                    if (i >= 0 && static_cast<uint64_t>(i) < idCount &&
                        inTable(glyphIds + static_cast<uint64_t>(i) * 2, 2)) {
                        const uint32_t entry =
                            u16(glyphIds + static_cast<uint64_t>(i) * 2, "a glyph number");
                        return entry == 0 ? 0 : (delta + entry) & 0xFFFF;
                    }
                    return 0;
                };
                // Codes already mapped change only where a Macintosh subtable gave them: with
                // none of those the walk starts past them (it would stop there as it stops
                // earlier).
                uint32_t first = 0;
                if (!mac && n0 > 0 &&
                    std::find(map.source.begin(), map.source.end(), kFromMac) == map.source.end())
                    first = static_cast<uint32_t>(n0);
                uint32_t k = 0;
                for (uint32_t u = first; u <= limit; ++u) {
                    if (sorted) {
                        while (k < segCount && u > segEnd[k])
                            ++k;
                    } else {
                        k = 0;
                        while (k < segCount && u > segEnd[k])
                            ++k;
                    }
                    if (k >= segCount) break;
                    const uint32_t endCode = segEnd[k];
                    if (endCode == 0xFFFF) break;
                    if (!mac && withList && static_cast<int>(u) >= n0) {
                        // The rest of the segment at once: the glyphs of the listed codes
                        // alone, since the map is cut to those once read (the others' places
                        // are never read).
                        const uint32_t segLast = std::min(endCode, limit);
                        // The listed codes of u to segLast alone, the words at either end
                        // masked to them: a segment is often a few codes of a word.
                        for (uint32_t w = u / 64; w <= segLast / 64; ++w) {
                            uint64_t bits = listed[w];
                            if (w == u / 64) bits &= ~uint64_t{0} << (u % 64);
                            if (w == segLast / 64) bits &= (uint64_t{2} << (segLast % 64)) - 1;
                            while (bits != 0) {
                                const uint32_t c =
                                    w * 64 + static_cast<uint32_t>(std::countr_zero(bits));
                                bits &= bits - 1;
                                map.glyphs[static_cast<int>(c)] = glyphOf(c, k);
                            }
                        }
                        filled = static_cast<int>(segLast) + 1;
                        u = segLast;
                        continue;
                    }
                    const uint32_t glyph = !mac && !needed(u) ? 0 : glyphOf(u, k);
                    if (!mac && static_cast<int>(u) < n0) {
                        // Codes already mapped keep their glyph unless a Macintosh subtable gave
                        // it.
                        if (map.sourceAt(u) == kFromMac) map.put(u, glyph, from, true);
                        continue;
                    }
                    if (!mac) {
                        map.glyphs[static_cast<int>(u)] = glyph;
                        filled = static_cast<int>(u) + 1;
                        continue;
                    }
                    emit(u, glyph, false);
                }
                if (!mac) map.glyphs.setCount(filled);
                break;
            }
            case 6: {
                const uint32_t first = u16(sub + 6, "the first code");
                const uint32_t count = u16(sub + 8, "the count of codes");
                if (!inSub(sub + 10, uint64_t{count} * 2)) {
                    stop = true;
                    break;
                }
                if (!mac) {
                    for (uint32_t c = static_cast<uint32_t>(n0); c < first; ++c)
                        map.put(c, 0, kFromNone, false);
                }
                for (uint32_t i = 0; i < count; ++i)
                    emit(first + i, u16(sub + 10 + uint64_t{i} * 2, "a glyph number"), true);
                stop = true;
                break;
            }
            case 2: {
                if (!inSub(sub + 6, 512)) {
                    stop = true;
                    break;
                }
                uint32_t largest = 0;
                for (uint32_t c = 0; c < 256; ++c)
                    largest =
                        std::max<uint32_t>(largest, u16(sub + 6 + 2 * c, "a sub-header key") / 8);
                const uint64_t array = sub + 6 + 512 + uint64_t{largest + 1} * 8;
                const int64_t arrayCount =
                    (static_cast<int64_t>(length) - 8 * int64_t{largest} - 518) / 2;
                const uint32_t upTo = std::min<uint32_t>(static_cast<uint32_t>(numGlyphs), 256);
                for (uint32_t u = 0; u < upTo; ++u) {
                    uint32_t glyph = 0;
                    if (u16(sub + 6 + 2 * u, "a sub-header key") / 8 == 0 &&
                        static_cast<int64_t>(u) < arrayCount && inSub(array + 2 * uint64_t{u}, 2)) {
                        glyph = u16(array + 2 * uint64_t{u}, "a glyph number");
                    }
                    emit(u, glyph, true);
                }
                stop = true;
                break;
            }
            default:
                stop = true;
                break;
        }

        if (mac) {
            // The Macintosh map holds Mac OS Roman codes; each Unicode character that has one
            // takes its glyph, unless another subtable mapped it.
            const uint32_t lastCode = withList ? kLastMacRomanUnicode : 255;
            for (const MacRomanCode& pair : macRomanCodes()) {
                if (pair.unicode > lastCode) break;
                if (macHas[pair.code] == 0) continue;
                map.put(pair.unicode, macGlyphs[pair.code], kFromMac, true);
            }
        }
        if (stop) return;
    }
}

std::vector<uint32_t> TrueTypeFontParser::readWideCodes(const Table& cmap,
                                                        const std::vector<uint32_t>& codes) {
    std::vector<uint32_t> glyphs(codes.size(), 0);
    if (codes.empty()) return glyphs;
    const uint64_t base = cmap.offset;
    const uint64_t end = base + cmap.length;
    auto inTable = [&](uint64_t at, uint64_t n) {
        return at >= base && at <= end && n <= end - at;
    };
    if (!inTable(base, 4)) return glyphs;
    // The Windows full-repertoire map, else a Unicode-platform one, whichever comes first.
    uint64_t chosen = 0;
    int rank = 0;
    const uint32_t records = u16(base + 2, "the count of character maps");
    for (uint32_t r = 0; r < records; ++r) {
        const uint64_t rec = base + 4 + uint64_t{r} * 8;
        if (!inTable(rec, 8)) break;
        const uint32_t platform = u16(rec, "a character map's platform");
        const uint32_t encoding = u16(rec + 2, "a character map's encoding");
        const uint64_t sub = base + u32(rec + 4, "a character map's offset");
        if (!inTable(sub, 16) || u16(sub, "a character map's format") != 12) continue;
        const int wanted = platform == 3 && encoding == 10 ? 2 : (platform == 0 ? 1 : 0);
        if (wanted > rank) {
            rank = wanted;
            chosen = sub;
        }
    }
    if (rank == 0) return glyphs;
    // Format 12: format, reserved, length, language, group count, then groups of first code,
    // last code and first glyph (32 bits each), sorted by first code. The group count is held to
    // the bytes the subtable and the table have.
    const uint64_t length = u32(chosen + 4, "the 32-bit map's length");
    const uint64_t subEnd = std::min(end, chosen + std::max<uint64_t>(length, 16));
    const uint64_t groupsAt = chosen + 16;
    const uint64_t groupCount = std::min<uint64_t>(u32(chosen + 12, "the 32-bit map's group count"),
                                                   (subEnd - groupsAt) / 12);
    if (groupCount == 0) return glyphs;
    ensureRead(groupsAt, groupCount * 12);
    for (size_t k = 0; k < codes.size(); ++k) {
        const uint32_t code = codes[k];
        // The last group starting at or before the code.
        uint64_t lo = 0;
        uint64_t hi = groupCount;
        while (hi - lo > 1) {
            const uint64_t mid = (lo + hi) / 2;
            if (u32(groupsAt + mid * 12, "a group's first code") <= code)
                lo = mid;
            else
                hi = mid;
        }
        const uint64_t group = groupsAt + lo * 12;
        const uint32_t first = u32(group, "a group's first code");
        const uint32_t last = u32(group + 4, "a group's last code");
        if (code < first || code > last) continue;
        const uint64_t glyph = uint64_t{u32(group + 8, "a group's first glyph")} + (code - first);
        // A glyph past the font's own is none.
        if (glyph < static_cast<uint64_t>(numGlyphs)) glyphs[k] = static_cast<uint32_t>(glyph);
    }
    return glyphs;
}

bool TrueTypeFontParser::readLoca(const Table& loca) {
    const int32_t entrySize = locaLong ? 4 : 2;
    // Every glyph's location is written below (none are left when the table is refused): the
    // room is not zero-filled first.
    glyphLocations.reserveForOverwrite(numGlyphs);
    glyphLocations.setCount(numGlyphs);
    const auto available = static_cast<int64_t>(loca.length / static_cast<uint32_t>(entrySize));
    // The entries read lie inside the table, which lies inside the file: read in at once and
    // decoded in place, where a checked read of each of a font's thousands cost more than the
    // glyphs a text needs.
    const uint64_t entryBytes =
        static_cast<uint64_t>(std::max<int64_t>(available, 0)) * static_cast<uint64_t>(entrySize);
    const uint8_t* entries = entryBytes > 0 ? fileBytes(loca.offset, entryBytes) : nullptr;
    // The checked reads, where the entries are not in hand.
    auto checkedOffsetAt = [&](int64_t i) -> int64_t {
        const uint64_t at =
            loca.offset + static_cast<uint64_t>(i) * static_cast<uint64_t>(entrySize);
        return locaLong ? int64_t{u32(at, "a glyph location")}
                        : int64_t{u16(at, "a glyph location")} * 2;
    };
    GlyphLocation* const locations = glyphLocations.data();
    const int32_t glyphs = numGlyphs;
    // The glyphs whose end the table gives; those past the end of a short table are empty.
    const auto read = static_cast<int32_t>(std::clamp<int64_t>(available - 1, 0, glyphs));
    // One loop for each form of the entries, with the glyphs and their places in locals: the
    // locations' stores would otherwise have every glyph read the form and the list again.
    auto walk = [&](auto offsetAt) -> bool {
        int64_t previous = available > 0 ? offsetAt(0) : 0;
        for (int32_t g = 0; g < read; ++g) {
            const int64_t next = offsetAt(g + 1);
            // Each glyph starts where the one before it ends or later: a location that goes back
            // (a byte lost or repeated in the table) would give every glyph after it others' data.
            if (next < previous) [[unlikely]] {
                fail(loca.offset + static_cast<uint64_t>(g + 1) * static_cast<uint64_t>(entrySize),
                     "glyph locations that do not go back in the 'loca' table (glyph " +
                         std::to_string(g + 1) + " starts at " + std::to_string(next) +
                         ", before glyph " + std::to_string(g) + " at " + std::to_string(previous) +
                         ")");
                glyphLocations.setCount(0);
                return false;
            }
            const int64_t length = next - previous;
            if (previous > std::numeric_limits<int32_t>::max() || length <= 0 ||
                length > std::numeric_limits<int32_t>::max()) {
                locations[g] =
                    GlyphLocation{static_cast<int32_t>(std::min<int64_t>(previous, 0)), 0};
            } else {
                locations[g] =
                    GlyphLocation{static_cast<int32_t>(previous), static_cast<int32_t>(length)};
            }
            previous = next;
        }
        for (int32_t g = read; g < glyphs; ++g)
            locations[g] = GlyphLocation{};
        return true;
    };
    if (entries == nullptr) return walk(checkedOffsetAt);
    if (locaLong) {
        return walk([entries](int64_t i) {
            const uint8_t* at = entries + static_cast<size_t>(i) * 4;
            return int64_t{uint32_t{uint16At(at)} << 16 | uint16At(at + 2)};
        });
    }
    return walk([entries](int64_t i) {
        return int64_t{uint16At(entries + static_cast<size_t>(i) * 2)} * 2;
    });
}

TrueTypeFontParser::SimpleRead TrueTypeFontParser::readSimpleGlyph(const uint8_t* p,
                                                                   const uint8_t* limit, size_t nc,
                                                                   GlyphLoad& load, size_t& points,
                                                                   size_t& xBytes,
                                                                   bool countPoints) {
    auto has = [&](const uint8_t* at, size_t n) {
        return at <= limit && n <= static_cast<size_t>(limit - at);
    };
    if (!has(p, nc * 2 + 2)) return SimpleRead::kBroken;
    load.ends.resize(nc);
    int prev = -1;
    for (size_t i = 0; i < nc; ++i, p += 2) {
        const int e = uint16At(p);
        // End points must rise strictly; anything else is a damaged glyph.
        if (e <= prev) return SimpleRead::kBroken;
        load.ends[i] = static_cast<uint16_t>(e);
        prev = e;
    }
    points = static_cast<size_t>(prev) + 1;
    if (load.points + static_cast<int64_t>(points) + static_cast<int64_t>(nc) > kMaxGlyphPoints)
        return SimpleRead::kBroken;
    const size_t instructions = uint16At(p);
    p += 2;
    if (!has(p, instructions)) return SimpleRead::kBroken;
    p += instructions;

    // Grown only, as the coordinates' copy below: every flag is written before it is read, and a
    // glyph after a larger one needs no call and no zeroing. Eight more than the points: the
    // narrow decoding reads the flags eight at a time, and masks off those past the last.
    if (load.flags.size() < points + 8) load.flags.resize(points + 8);
    // The coordinates' bytes counted as the flags are read and checked once; the points are
    // then read without a check per point. Counted in locals: the flags' stores could be to
    // the caller's count, which would be read and written back at every flag.
    // x's bytes in the low half, y's in the high one: at most 2 * 65,536 each.
    uint64_t bytes = 0;
    // The flags' place and the point count in locals too: the flags are bytes, whose stores
    // could change the vector's pointer or the caller's count as far as the compiler knows.
    uint8_t* const flagsOut = load.flags.data();
    const size_t pointCount = points;
    auto readFlags = [&](auto checked) {
        constexpr bool kChecked = decltype(checked)::value;
        for (size_t i = 0; i < pointCount;) {
            if (kChecked && !has(p, 1)) return false;
            const uint8_t flag = *p++;
            flagsOut[i++] = flag;
            size_t run = 1;
            if ((flag & 0x08) != 0) {
                if (kChecked && !has(p, 1)) return false;
                // Repeats past the last point are dropped.
                const size_t repeat = std::min<size_t>(*p++, pointCount - i);
                for (size_t k = 0; k < repeat; ++k)
                    flagsOut[i++] = flag;
                run += repeat;
            }
            bytes += run * changeBytesOf(flag);
        }
        return true;
    };
    // Every flag byte gives a point at least, with at most one repeat byte after it: the flags
    // take two bytes a point at most, and where that many are left none of them is checked.
    const bool flagsRead =
        has(p, 2 * points) ? readFlags(std::false_type{}) : readFlags(std::true_type{});
    if (!flagsRead) return SimpleRead::kBroken;
    xBytes = static_cast<size_t>(bytes & 0xFFFFFFFFu);
    const auto yBytes = static_cast<size_t>(bytes >> 32);
    if (!has(p, xBytes + yBytes)) return SimpleRead::kBroken;
    // Counted before the points are built: repeated flags let a few bytes claim thousands.
    if (countPoints && !budget_.addPoints(static_cast<int64_t>(points + nc)))
        return SimpleRead::kOverBudget;
    // The coordinates' bytes copied with two zero bytes after them, so that each point's
    // change is read without a branch: a word is read at every point and kept only where
    // the flags say so (short and same-as-before values are the commonest mispredictions).
    if (load.coordinates.size() < xBytes + yBytes + 2) load.coordinates.resize(xBytes + yBytes + 2);
    std::memcpy(load.coordinates.data(), p, xBytes + yBytes);
    load.coordinates[xBytes + yBytes] = 0;
    load.coordinates[xBytes + yBytes + 1] = 0;
    return SimpleRead::kRead;
}

namespace {

// The points of a simple glyph read by readSimpleGlyph, contour by contour, each followed by a
// copy of its first point (contours are stored closed): point(x, y, flag) for each, close(first)
// at each contour's end, with the number of its first point. The coordinates' bytes start at xAt,
// the y changes xBytes after.
template <typename Point, typename Close>
void decodeSimpleGlyph(const std::vector<uint16_t>& ends, const std::vector<uint8_t>& flags,
                       const uint8_t* xAt, size_t xBytes, Point point, Close close) {
    const uint8_t* yAt = xAt + xBytes;
    int32_t x = 0;
    int32_t y = 0;
    size_t first = 0;
    for (const size_t last : ends) {
        for (size_t i = first; i <= last; ++i) {
            const uint8_t flag = flags[i];
            const PointForms& forms = pointFormsOf(flag);
            x += coordinateChange(forms.x, xAt);
            y += coordinateChange(forms.y, yAt);
            point(x, y, flag);
        }
        close(first);
        first = last + 1;
    }
}

// The on-curve bits of eight flags (bit 0 of each byte, the first flag in the lowest byte) as
// one byte, the first flag's bit lowest: every byte's bit lands in the top byte of the product,
// each in its own place and without carries.
uint64_t onBitsOfEight(const uint8_t* flags) {
    uint64_t v = 0;
    std::memcpy(&v, flags, sizeof v);
    static_assert(std::endian::native == std::endian::little);
    return ((v & 0x0101010101010101u) * 0x0102040810204080u) >> 56;
}

// A simple glyph read by readSimpleGlyph written into its narrow room as it is decoded, each
// contour closed by a copy of its first point, every point moved left by origin: false, the room
// then left for nothing, when a point falls outside 16 bits. Everything the loop reads and keeps
// is in locals: through references, the stores of the bits (bytes, which may alias anything)
// would have every pointer and count read again at each point. The flags must be readable for
// eight bytes past the last point's: the on-curve bits are gathered eight flags at a time.
bool decodeNarrow(const uint16_t* ends, size_t contours, const uint8_t* flags, const uint8_t* xAt,
                  size_t xBytes, int32_t origin, const GlyphPackList::NarrowRoom& room) {
    int16_t* const xy = room.xy;
    int32_t* const closedEnds = room.ends;
    const uint8_t* yAt = xAt + xBytes;
    // x counted from -origin, so that it is the moved x; in 32 bits that wrap, as the sum of
    // 65,536 changes and an origin may not fit 32 signed bits (such a glyph has points outside 16
    // bits long before its sums wrap, and is written wide).
    uint32_t x = 0u - static_cast<uint32_t>(origin);
    uint32_t y = 0;
    uint32_t outside = 0;
    size_t at = 0;
    size_t first = 0;
    for (size_t c = 0; c < contours; ++c) {
        const size_t last = ends[c];
        const size_t start = at;
        for (size_t i = first; i <= last; ++i) {
            const uint8_t flag = flags[i];
            const PointForms& forms = pointFormsOf(flag);
            x += static_cast<uint32_t>(coordinateChange(forms.x, xAt));
            y += static_cast<uint32_t>(coordinateChange(forms.y, yAt));
            // High bits in either sum leave some in the whole glyph's, looked at once.
            outside |= (x + 0x8000u) | (y + 0x8000u);
            xy[2 * at] = static_cast<int16_t>(x);
            xy[2 * at + 1] = static_cast<int16_t>(y);
            ++at;
        }
        // The contour's first point again, as written.
        xy[2 * at] = xy[2 * start];
        xy[2 * at + 1] = xy[2 * start + 1];
        ++at;
        closedEnds[c] = static_cast<int32_t>(at);
        first = last + 1;
    }
    // The on-curve bits, point by point as written: each contour's flags, then its first flag's
    // again for the closing copy. Gathered into a word, stored eight bytes at a time while all
    // eight are the glyph's, the rest byte by byte.
    uint8_t* const on = room.on;
    uint64_t word = 0;
    unsigned filled = 0;  // bits of word in use
    size_t stored = 0;    // bytes of on written
    auto put = [&](uint64_t bits, unsigned n) {
        word |= bits << filled;
        filled += n;
        if (filled >= 64) [[unlikely]] {
            std::memcpy(on + stored, &word, sizeof word);
            stored += 8;
            filled -= 64;
            // The bits that did not fit (none when the word was filled exactly).
            word = filled != 0 ? bits >> (n - filled) : 0;
        }
    };
    first = 0;
    for (size_t c = 0; c < contours; ++c) {
        const size_t end = size_t{ends[c]} + 1;
        size_t i = first;
        for (; i + 8 <= end; i += 8)
            put(onBitsOfEight(flags + i), 8);
        if (i < end) {
            const auto n = static_cast<unsigned>(end - i);
            put(onBitsOfEight(flags + i) & ((uint64_t{1} << n) - 1), n);
        }
        put(flags[first] & 1u, 1);
        first = end;
    }
    for (unsigned k = 0; k < filled; k += 8)
        on[stored++] = static_cast<uint8_t>(word >> k);
    return (outside >> 16) == 0;
}

// The points of a simple glyph read by readSimpleGlyph appended to out, one contour each,
// written in place as they are decoded (every contour in one reservation).
void appendSimpleGlyph(const std::vector<uint16_t>& ends, const std::vector<uint8_t>& flags,
                       const uint8_t* xAt, size_t xBytes, size_t points, GlyphContours& out) {
    out.reservePoints(static_cast<int>(points + ends.size()));
    GlyphPoint* opening = nullptr;
    GlyphPoint* q = nullptr;
    size_t c = 0;
    auto openContour = [&] {
        const size_t first = c > 0 ? size_t{ends[c - 1]} + 1 : 0;
        opening = q = out.appendContour(static_cast<int>(ends[c] - first + 2));
    };
    openContour();
    decodeSimpleGlyph(
        ends, flags, xAt, xBytes,
        [&](int32_t x, int32_t y, uint32_t flag) {
            *q++ = GlyphPoint{x, y, flag & 1u};
        },
        [&](size_t) {
            *q = *opening;
            if (++c < ends.size()) openContour();
        });
}

}  // namespace

int TrueTypeFontParser::loadGlyph(uint32_t g, int depth, GlyphLoad& load, GlyphContours& out) {
    if (g >= static_cast<uint32_t>(glyphLocations.count())) return 0;
    const GlyphLocation location = glyphLocations[static_cast<int>(g)];
    // What is refused below as broken refuses the whole glyph.
    auto broken = [&load] {
        load.damaged = true;
        return 0;
    };
    if (location.length < 1) return 0;
    if (depth > 0 && !load.baseOf.empty() && load.baseOf[g] >= 0)
        return appendBase(load.baseOf[g], load, out);
    // The glyph's bytes, cut to the glyf table.
    const uint8_t* p = nullptr;
    const uint8_t* limit = nullptr;
    if (glyphBytes(g, p, limit) != GlyphBytes::kFound) return broken();
    auto has = [&](const uint8_t* at, size_t n) {
        return at <= limit && n <= static_cast<size_t>(limit - at);
    };
    auto rd16 = [](const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); };

    const int16_t numberOfContours = static_cast<int16_t>(rd16(p - 10));
    if (numberOfContours > 0) {
        const auto nc = static_cast<size_t>(numberOfContours);
        size_t points = 0;
        size_t xBytes = 0;
        const SimpleRead read = readSimpleGlyph(p, limit, nc, load, points, xBytes);
        if (read == SimpleRead::kBroken) return broken();
        if (read == SimpleRead::kOverBudget) return 0;
        appendSimpleGlyph(load.ends, load.flags, load.coordinates.data(), xBytes, points, out);
        load.points += static_cast<int>(points + nc);
        if (depth > 0) keepBase(g, static_cast<int>(nc), static_cast<int>(points), load, out);
        return static_cast<int>(points);
    }
    if (numberOfContours != -1) return numberOfContours == 0 ? 0 : broken();

    // Composite glyph.
    if (depth >= kMaxComponentDepth) return broken();
    if (!budget_.noteDepth(depth + 1)) return 0;
    if (load.visiting.empty()) {
        load.visiting.assign(static_cast<size_t>(numGlyphs), 0);
        load.baseOf.assign(static_cast<size_t>(numGlyphs), -1);
    }
    if (load.visiting[g] != 0) return 0;
    load.visiting[g] = 1;
    // A component record cut short by the glyph's end.
    auto need = [&](size_t n) {
        if (has(p, n)) return true;
        broken();
        return false;
    };
    int filePoints = 0;
    uint32_t flags = kMoreComponents;
    while ((flags & kMoreComponents) != 0) {
        if (!need(4)) break;
        flags = rd16(p);
        const uint32_t component = rd16(p + 2);
        p += 4;
        int32_t arg1 = 0;
        int32_t arg2 = 0;
        const bool xy = (flags & kArgsAreXY) != 0;
        if ((flags & kArgsAreWords) != 0) {
            if (!need(4)) break;
            arg1 = xy ? static_cast<int16_t>(rd16(p)) : rd16(p);
            arg2 = xy ? static_cast<int16_t>(rd16(p + 2)) : rd16(p + 2);
            p += 4;
        } else {
            if (!need(2)) break;
            arg1 = xy ? static_cast<int8_t>(p[0]) : p[0];
            arg2 = xy ? static_cast<int8_t>(p[1]) : p[1];
            p += 2;
        }
        int32_t xScale = 0x10000;
        int32_t scale01 = 0;
        int32_t scale10 = 0;
        int32_t yScale = 0x10000;
        const bool transformed = (flags & (kHaveScale | kHaveXYScale | kHave2x2)) != 0;
        if ((flags & kHaveScale) != 0) {
            if (!need(2)) break;
            xScale = yScale = static_cast<int16_t>(rd16(p)) * 4;
            p += 2;
        } else if ((flags & kHaveXYScale) != 0) {
            if (!need(4)) break;
            xScale = static_cast<int16_t>(rd16(p)) * 4;
            yScale = static_cast<int16_t>(rd16(p + 2)) * 4;
            p += 4;
        } else if ((flags & kHave2x2) != 0) {
            if (!need(8)) break;
            xScale = static_cast<int16_t>(rd16(p)) * 4;
            scale01 = static_cast<int16_t>(rd16(p + 2)) * 4;
            scale10 = static_cast<int16_t>(rd16(p + 4)) * 4;
            yScale = static_cast<int16_t>(rd16(p + 6)) * 4;
            p += 8;
        }
        // A component naming a glyph past the font's count is passed over; the rest stands.
        if (component >= static_cast<uint32_t>(numGlyphs)) continue;
        if (++load.componentLoads > kMaxComponentLoads) {
            broken();
            break;
        }

        const int firstContour = out.count();
        const int added = loadGlyph(component, depth + 1, load, out);
        if (transformed) {
            for (int c = firstContour; c < out.count(); ++c) {
                for (GlyphPoint& q : out[c]) {
                    const int32_t x = q.x;
                    const int32_t y = q.y;
                    q.x = mulFix(y, scale10) + mulFix(x, xScale);
                    q.y = mulFix(y, yScale) + mulFix(x, scale01);
                }
            }
        }
        int32_t dx = 0;
        int32_t dy = 0;
        if (xy) {
            dx = arg1;
            dy = arg2;
        } else {
            // Point numbers count the file's points, without the closing copies.
            auto pointAt = [&](int from, int to, int32_t number, GlyphPoint& at) {
                for (int c = from; c < to; ++c) {
                    const int real = std::max(out[c].count() - 1, 0);
                    if (number < real) {
                        at = out[c][number];
                        return;
                    }
                    number -= real;
                }
                at = GlyphPoint{};
            };
            GlyphPoint target;
            GlyphPoint source;
            pointAt(0, firstContour, arg1, target);
            pointAt(firstContour, out.count(), arg2, source);
            dx = target.x - source.x;
            dy = target.y - source.y;
        }
        if (dx != 0 || dy != 0) {
            for (int c = firstContour; c < out.count(); ++c) {
                for (GlyphPoint& q : out[c]) {
                    q.x += dx;
                    q.y += dy;
                }
            }
        }
        filePoints += added;
        int32_t origin = 0;
        if (depth == 0 && (flags & kUseMyMetrics) != 0 && originOffset(component, origin)) {
            load.origin = origin;
            load.originSet = true;
        }
    }
    load.visiting[g] = 0;
    return filePoints;
}

bool TrueTypeFontParser::packSimpleGlyph(uint32_t g, int position, GlyphLoad& load,
                                         GlyphContours& scratch, GlyphPackList& packed) {
    if (g >= static_cast<uint32_t>(glyphLocations.count())) return false;
    if (glyphLocations[static_cast<int>(g)].length < 1) return false;
    const uint8_t* p = nullptr;
    const uint8_t* limit = nullptr;
    if (glyphBytes(g, p, limit) != GlyphBytes::kFound) return false;
    const int16_t numberOfContours = int16At(p - 10);
    if (numberOfContours <= 0) return false;
    // A base an earlier composite decoded is packed from its kept points.
    if (!load.baseOf.empty() && load.baseOf[g] >= 0 && packKeptBase(g, position, load, packed))
        return true;
    const auto nc = static_cast<size_t>(numberOfContours);
    size_t points = 0;
    size_t xBytes = 0;
    const SimpleRead read = readSimpleGlyph(p, limit, nc, load, points, xBytes);
    if (read == SimpleRead::kBroken) load.damaged = true;
    // Past the budget the glyph is left empty, and the reading stops.
    if (read != SimpleRead::kRead) return true;
    load.points += static_cast<int>(points + nc);
    // A simple glyph's origin is its own (see readGlyf): its points move as they are packed.
    int32_t origin = 0;
    if (!originOffsetAt(g, p - 10, origin)) origin = 0;
    // Written narrow as decoded, each contour closed by a copy of its first point; a coordinate
    // outside 16 bits sends the glyph through the scratch list instead.
    const int total = static_cast<int>(points + nc);
    const GlyphPackList::NarrowRoom room = packed.narrowRoom(static_cast<int>(nc), total);
    // A glyph whose points do not fit is written again whole.
    if (decodeNarrow(load.ends.data(), nc, load.flags.data(), load.coordinates.data(), xBytes,
                     origin, room)) {
        packed.addNarrow(position, static_cast<int>(nc), total);
        return true;
    }
    scratch.clear();
    appendSimpleGlyph(load.ends, load.flags, load.coordinates.data(), xBytes, points, scratch);
    if (origin != 0) {
        for (GlyphPoint& q : scratch.points())
            q.x -= origin;
    }
    packed.add(position, scratch);
    return true;
}

bool TrueTypeFontParser::packKeptBase(uint32_t g, int position, GlyphLoad& load,
                                      GlyphPackList& packed) {
    const GlyphLoad::Base base = load.bases[static_cast<size_t>(load.baseOf[g])];
    if (base.narrowAt < 0) return false;
    int32_t origin = 0;
    if (!originOffset(g, origin)) origin = 0;
    // Moved to its origin, every point must stay in 16 bits (its y do, as kept).
    if (int64_t{base.minX} - origin < -0x8000 || int64_t{base.maxX} - origin > 0x7FFF) return false;
    // Counted as its decode counts it; past the budget the glyph is left empty.
    const int total = base.filePoints + base.contours;
    if (!budget_.addPoints(total)) return true;
    load.points += total;
    const GlyphPackList::NarrowRoom room = packed.narrowRoom(base.contours, total);
    const int16_t* from = load.baseXY.data() + base.narrowAt;
    for (int i = 0; i < total; ++i) {
        room.xy[2 * i] = static_cast<int16_t>(from[2 * i] - origin);
        room.xy[2 * i + 1] = from[2 * i + 1];
    }
    std::memcpy(room.on, load.baseOn.data() + base.bitsAt, static_cast<size_t>(total + 7) / 8);
    int32_t end = 0;
    for (int c = 0; c < base.contours; ++c) {
        end += load.baseEnds[static_cast<size_t>(base.endsAt + c)];
        room.ends[c] = end;
    }
    packed.addNarrow(position, base.contours, total);
    return true;
}

int32_t TrueTypeFontParser::keptBase(uint32_t g, GlyphLoad& load) {
    if (load.baseOf[g] >= 0) return load.baseOf[g];
    GlyphPackList::NarrowView view;
    if (load.packed != nullptr && !load.packedOf.empty() && load.packedOf[g] >= 0 &&
        load.packed->narrowView(load.packedOf[g], view)) {
        // Packed narrow already, moved by its origin: its points are those the decode below
        // would give once they are moved back. Kept in 16 bits where they fit there, the bits
        // the packed ones; kept wide only when they do not.
        int32_t origin = 0;
        if (!originOffset(g, origin)) origin = 0;
        const int total = view.points;
        const int onBytes = (total + 7) / 8;
        GlyphLoad::Base base;
        base.pointsAt = -1;
        base.endsAt = static_cast<int32_t>(load.baseEnds.size());
        base.contours = view.contours;
        base.filePoints = total - view.contours;
        base.narrowAt = load.baseXY.count();
        base.bitsAt = load.baseOn.count();
        roomToOverwrite(load.baseXY, base.narrowAt + 2 * total);
        roomToOverwrite(load.baseOn, base.bitsAt + onBytes);
        load.baseXY.setCount(base.narrowAt + 2 * total);
        load.baseOn.setCount(base.bitsAt + onBytes);
        int16_t* xy = load.baseXY.data() + base.narrowAt;
        int32_t minX = std::numeric_limits<int32_t>::max();
        int32_t maxX = std::numeric_limits<int32_t>::min();
        int32_t minY = std::numeric_limits<int32_t>::max();
        int32_t maxY = std::numeric_limits<int32_t>::min();
        for (int i = 0; i < total; ++i) {
            const int32_t x = view.xy[2 * i] + origin;
            const int32_t y = view.xy[2 * i + 1];
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            xy[2 * i] = static_cast<int16_t>(x);
            xy[2 * i + 1] = static_cast<int16_t>(y);
        }
        if (!fitsNarrow(minX, maxX, minY, maxY)) {
            base.pointsAt = load.basePoints.count();
            roomToOverwrite(load.basePoints, base.pointsAt + total);
            load.basePoints.setCount(base.pointsAt + total);
            GlyphPoint* q = load.basePoints.data() + base.pointsAt;
            for (int i = 0; i < total; ++i)
                q[i] = GlyphPoint{view.xy[2 * i] + origin, view.xy[2 * i + 1],
                                  static_cast<uint32_t>(view.on[i / 8] >> (i % 8)) & 1u};
        }
        std::memcpy(load.baseOn.data() + base.bitsAt, view.on, static_cast<size_t>(onBytes));
        for (int c = 0; c < view.contours; ++c)
            load.baseEnds.push_back(view.ends[c] - (c > 0 ? view.ends[c - 1] : 0));
        return load.addKept(g, base, minX, maxX, minY, maxY);
    }
    const uint8_t* p = nullptr;
    const uint8_t* limit = nullptr;
    if (glyphBytes(g, p, limit) != GlyphBytes::kFound) return -1;
    const int16_t numberOfContours = int16At(p - 10);
    if (numberOfContours <= 0) return -1;
    const auto nc = static_cast<size_t>(numberOfContours);
    size_t points = 0;
    size_t xBytes = 0;
    if (readSimpleGlyph(p, limit, nc, load, points, xBytes, false) != SimpleRead::kRead) return -1;
    // Decoded straight into the 16-bit copy and bits, each contour closed by a copy of its
    // first point, with the box that tells whether that copy holds them: the points are written
    // once each. Only a base the copy does not hold is decoded again, wide.
    const int total = static_cast<int>(points + nc);
    GlyphLoad::Base base;
    base.pointsAt = -1;
    base.endsAt = static_cast<int32_t>(load.baseEnds.size());
    base.contours = numberOfContours;
    base.filePoints = static_cast<int32_t>(points);
    base.narrowAt = load.baseXY.count();
    base.bitsAt = load.baseOn.count();
    roomToOverwrite(load.baseXY, base.narrowAt + 2 * total);
    roomToOverwrite(load.baseOn, base.bitsAt + (total + 7) / 8);
    load.baseXY.setCount(base.narrowAt + 2 * total);
    load.baseOn.setCount(base.bitsAt + (total + 7) / 8);
    int16_t* xy = load.baseXY.data() + base.narrowAt;
    uint8_t* on = load.baseOn.data() + base.bitsAt;
    int32_t minX = std::numeric_limits<int32_t>::max();
    int32_t maxX = std::numeric_limits<int32_t>::min();
    int32_t minY = std::numeric_limits<int32_t>::max();
    int32_t maxY = std::numeric_limits<int32_t>::min();
    unsigned bits = 0;
    int at = 0;
    int opening = 0;
    GlyphPoint first;
    auto put = [&](const GlyphPoint& point) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
        xy[2 * at] = static_cast<int16_t>(point.x);
        xy[2 * at + 1] = static_cast<int16_t>(point.y);
        bits |= point.onCurve << (at % 8);
        if (at % 8 == 7) {
            on[at / 8] = static_cast<uint8_t>(bits);
            bits = 0;
        }
        ++at;
    };
    decodeSimpleGlyph(
        load.ends, load.flags, load.coordinates.data(), xBytes,
        [&](int32_t x, int32_t y, uint32_t flag) {
            if (at == opening) first = GlyphPoint{x, y, flag & 1u};
            put(GlyphPoint{x, y, flag & 1u});
        },
        [&](size_t) {
            put(first);
            load.baseEnds.push_back(static_cast<int32_t>(at - opening));
            opening = at;
        });
    if (at % 8 != 0) on[at / 8] = static_cast<uint8_t>(bits);
    if (!fitsNarrow(minX, maxX, minY, maxY)) {
        base.pointsAt = load.basePoints.count();
        roomToOverwrite(load.basePoints, base.pointsAt + total);
        load.basePoints.setCount(base.pointsAt + total);
        GlyphPoint* q = load.basePoints.data() + base.pointsAt;
        GlyphPoint* start = q;
        decodeSimpleGlyph(
            load.ends, load.flags, load.coordinates.data(), xBytes,
            [&](int32_t x, int32_t y, uint32_t flag) {
                *q++ = GlyphPoint{x, y, flag & 1u};
            },
            [&](size_t) {
                *q = *start;
                start = ++q;
            });
    }
    return load.addKept(g, base, minX, maxX, minY, maxY);
}

bool TrueTypeFontParser::placeComponents(uint32_t g, const uint8_t* p, const uint8_t* limit,
                                         int depth, int32_t dx, int32_t dy, GlyphLoad& load) {
    if (depth >= kMaxComponentDepth || !budget_.noteDepth(depth + 1)) return false;
    if (load.visiting[g] != 0) return false;
    auto has = [&](size_t n) { return p <= limit && n <= static_cast<size_t>(limit - p); };
    load.visiting[g] = 1;
    const auto placeEach = [&] {
        uint32_t flags = kMoreComponents;
        while ((flags & kMoreComponents) != 0) {
            if (!has(4)) return false;
            flags = uint16At(p);
            const uint32_t component = uint16At(p + 2);
            p += 4;
            if ((flags & kArgsAreXY) == 0 || (flags & (kHaveScale | kHaveXYScale | kHave2x2)) != 0)
                return false;
            GlyphLoad::Placed placed;
            if ((flags & kArgsAreWords) != 0) {
                if (!has(4)) return false;
                placed.dx = dx + int16At(p);
                placed.dy = dy + int16At(p + 2);
                p += 4;
            } else {
                if (!has(2)) return false;
                placed.dx = dx + static_cast<int8_t>(p[0]);
                placed.dy = dy + static_cast<int8_t>(p[1]);
                p += 2;
            }
            if (component >= static_cast<uint32_t>(numGlyphs)) continue;
            if (++load.componentLoads > kMaxComponentLoads) return false;
            if (glyphLocations[static_cast<int>(component)].length >= 1) {
                placed.base = load.baseOf[component];
                if (placed.base < 0) {
                    const uint8_t* at = nullptr;
                    const uint8_t* end = nullptr;
                    if (glyphBytes(component, at, end) != GlyphBytes::kFound) return false;
                    const int16_t contours = int16At(at - 10);
                    if (contours == -1) {
                        if (!placeComponents(component, at, end, depth + 1, placed.dx, placed.dy,
                                             load))
                            return false;
                    } else if (contours > 0) {
                        placed.base = keptBase(component, load);
                        if (placed.base < 0) return false;
                    } else if (contours != 0) {
                        return false;
                    }
                }
                if (placed.base >= 0) load.placed.push_back(placed);
            }
            if (depth == 0 && (flags & kUseMyMetrics) != 0) {
                int32_t offset = 0;
                bool found = false;
                const int32_t kept = load.baseOf[component];
                if (kept >= 0) {
                    // Accented letters of one base ask for its origin again and again.
                    GlyphLoad::Base& base = load.bases[static_cast<size_t>(kept)];
                    if (base.originState == 0)
                        base.originState = originOffset(component, base.origin) ? 1 : 2;
                    found = base.originState == 1;
                    offset = base.origin;
                } else {
                    found = originOffset(component, offset);
                }
                if (found) {
                    load.origin = offset;
                    load.originSet = true;
                }
            }
        }
        return true;
    };
    const bool placed = placeEach();
    load.visiting[g] = 0;
    return placed;
}

bool TrueTypeFontParser::packCompositeGlyph(uint32_t g, int position, GlyphLoad& load,
                                            GlyphPackList& packed) {
    if (g >= static_cast<uint32_t>(glyphLocations.count())) return false;
    if (glyphLocations[static_cast<int>(g)].length < 1) return false;
    const uint8_t* p = nullptr;
    const uint8_t* limit = nullptr;
    if (glyphBytes(g, p, limit) != GlyphBytes::kFound) return false;
    if (int16At(p - 10) != -1) return false;
    if (load.visiting.empty()) {
        load.visiting.assign(static_cast<size_t>(numGlyphs), 0);
        load.baseOf.assign(static_cast<size_t>(numGlyphs), -1);
    }
    load.placed.clear();
    if (!placeComponents(g, p, limit, 0, 0, 0, load)) return false;
    int contours = 0;
    int64_t total = 0;
    for (const GlyphLoad::Placed& placed : load.placed) {
        const GlyphLoad::Base& base = load.bases[static_cast<size_t>(placed.base)];
        contours += base.contours;
        total += base.filePoints + base.contours;
    }
    int32_t origin = load.origin;
    if (total > kMaxGlyphPoints) return false;
    if (!load.originSet && !originOffsetAt(g, p - 10, origin)) origin = 0;
    if (contours == 0) return true;
    // Every point must stay in 16 bits where its component places it.
    for (const GlyphLoad::Placed& placed : load.placed) {
        const GlyphLoad::Base& base = load.bases[static_cast<size_t>(placed.base)];
        const int32_t dx = placed.dx - origin;
        if (base.narrowAt < 0 || base.minX + dx < -0x8000 || base.maxX + dx > 0x7FFF ||
            base.minY + placed.dy < -0x8000 || base.maxY + placed.dy > 0x7FFF)
            return false;
    }
    const GlyphPackList::NarrowRoom room = packed.narrowRoom(contours, static_cast<int>(total));
    // Each component's points moved, and its bits shifted in after the ones before.
    const size_t onBytes = (static_cast<size_t>(total) + 7) / 8;
    room.on[0] = 0;
    size_t at = 0;
    int c = 0;
    for (const GlyphLoad::Placed& placed : load.placed) {
        const GlyphLoad::Base& base = load.bases[static_cast<size_t>(placed.base)];
        const int16_t* from = load.baseXY.data() + base.narrowAt;
        const auto n = static_cast<size_t>(base.filePoints + base.contours);
        const int32_t dx = placed.dx - origin;
        int16_t* xy = room.xy + 2 * at;
        size_t i = 0;
#if defined(__SSE2__)
        // Four points to an addition: every sum fits 16 bits (checked above), so adding in 16
        // bits gives each coordinate exactly.
        const __m128i offset = _mm_set1_epi32(
            static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(dx)) |
                                 static_cast<uint32_t>(static_cast<uint16_t>(placed.dy)) << 16));
        for (; i + 4 <= n; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(xy + 2 * i), _mm_add_epi16(v, offset));
        }
#endif
        for (; i < n; ++i) {
            xy[2 * i] = static_cast<int16_t>(from[2 * i] + dx);
            xy[2 * i + 1] = static_cast<int16_t>(from[2 * i + 1] + placed.dy);
        }
        const uint8_t* bits = load.baseOn.data() + base.bitsAt;
        const size_t byte = at / 8;
        const unsigned shift = at % 8;
        for (size_t j = 0; j < (n + 7) / 8; ++j) {
            const unsigned v = static_cast<unsigned>(bits[j]) << shift;
            room.on[byte + j] = static_cast<uint8_t>(room.on[byte + j] | v);
            if (byte + j + 1 < onBytes) room.on[byte + j + 1] = static_cast<uint8_t>(v >> 8);
        }
        for (int k = 0; k < base.contours; ++k) {
            at += static_cast<size_t>(load.baseEnds[static_cast<size_t>(base.endsAt + k)]);
            room.ends[c++] = static_cast<int32_t>(at);
        }
    }
    // Counted as the full read counts each component's use.
    if (!budget_.addPoints(total)) return true;
    packed.addNarrow(position, contours, static_cast<int>(total));
    return true;
}

void TrueTypeFontParser::keepBase(uint32_t g, int contours, int filePoints, GlyphLoad& load,
                                  const GlyphContours& out) {
    // The base's contours are the last ones of out.
    const int firstContour = out.count() - contours;
    const int from = out.start(firstContour);
    const int to = out.contourEnd(out.count() - 1);
    GlyphLoad::Base base;
    base.pointsAt = load.basePoints.count();
    base.endsAt = static_cast<int32_t>(load.baseEnds.size());
    base.contours = contours;
    base.filePoints = filePoints;
    const GlyphPoint* points = out.points().data();
    load.basePoints.setCount(base.pointsAt + (to - from));
    std::copy(points + from, points + to, load.basePoints.data() + base.pointsAt);
    for (int c = firstContour; c < out.count(); ++c)
        load.baseEnds.push_back(out.contourEnd(c) - out.start(c));
    load.keep(g, base);
}

int TrueTypeFontParser::appendBase(int32_t at, GlyphLoad& load, GlyphContours& out) {
    const GlyphLoad::Base base = load.bases[static_cast<size_t>(at)];
    // The same limits as a decode: the glyph's points and the font's budget count each use.
    const int counted = base.filePoints + base.contours;
    if (load.points + static_cast<int64_t>(counted) > kMaxGlyphPoints) {
        load.damaged = true;
        return 0;
    }
    if (!budget_.addPoints(counted)) return 0;
    out.reservePoints(counted);
    if (base.pointsAt < 0) {
        const int16_t* xy = load.baseXY.data() + base.narrowAt;
        const uint8_t* on = load.baseOn.data() + base.bitsAt;
        int i = 0;
        for (int c = 0; c < base.contours; ++c) {
            const int n = load.baseEnds[static_cast<size_t>(base.endsAt + c)];
            GlyphPoint* to = out.appendContour(n);
            for (int k = 0; k < n; ++k, ++i)
                to[k] = GlyphPoint{xy[2 * i], xy[2 * i + 1],
                                   static_cast<uint32_t>(on[i / 8] >> (i % 8)) & 1u};
        }
        load.points += counted;
        return base.filePoints;
    }
    const GlyphPoint* from = load.basePoints.data() + base.pointsAt;
    for (int c = 0; c < base.contours; ++c) {
        const int n = load.baseEnds[static_cast<size_t>(base.endsAt + c)];
        std::memcpy(static_cast<void*>(out.appendContour(n)), from,
                    static_cast<size_t>(n) * sizeof(GlyphPoint));
        from += n;
    }
    load.points += counted;
    return base.filePoints;
}

void TrueTypeFontParser::readGlyf(const Table& glyf) {
    glyfTable_ = glyf;
    hmtxTable_ = findTable(kTagHmtx);
    BusyCursor cursor(true, 0, 1);
    thread_local GlyphLoad kept;
    GlyphLoad& load = kept;
    load.reset();
    const int positions = charMap.count();
    // Each glyph's origin reads its left side bearing.
    hmtxBytes_ = hmtxTable_.present && positions >= kWholeMetricsFrom
                     ? fileBytes(hmtxTable_.offset, hmtxTable_.length)
                     : nullptr;
    // Straight into the slots when every position has one (it has with a list of codes).
    const bool intoSlots = intoSlots_ && positions <= font->slotCount();
    GlyphContours* const slots = intoSlots ? font->slotGlyphs() : nullptr;
    if (intoSlots) {
        font->slotMetrics.assign(static_cast<size_t>(positions), Font::SlotMetrics{});
    } else {
        font->glyphRecords.reserve(font->glyphRecords.count() + positions);
    }
    auto markDamaged = [&](int index) {
        if (intoSlots) {
            font->slotMetrics[static_cast<size_t>(index)].damaged = true;
        } else {
            font->glyphRecords[index].damaged = true;
        }
    };
    // Codes that share a glyph share its contours: the first record (or slot) of each glyph.
    std::vector<int32_t> firstRecord(static_cast<size_t>(numGlyphs), -1);
    // Each glyph is read into one scratch list and packed right away, while its points are
    // still in cache; the records then share one block of them: a font of thousands of glyphs
    // is read and freed without two allocations per glyph.
    // The list and the packed glyphs are kept for the thread's next font: growing them afresh
    // each time would fault in new pages for every load.
    thread_local GlyphContours scratch;
    thread_local GlyphPackList packed;
    GlyphContours& glyph = scratch;
    packed.clear();
    std::vector<int32_t> sharedRecord(static_cast<size_t>(positions), -1);
    const int firstIndex = font->glyphRecords.count();
    load.packedOf.assign(static_cast<size_t>(numGlyphs), -1);
    load.packed = &packed;
    for (int k = 0; k < positions && !budget_.exceeded(); ++k) {
        if (k % 100 == 0) cursor.step(1);
        uint32_t g = charMap[k];
        if (g >= static_cast<uint32_t>(numGlyphs)) g = 0;
        const int index = intoSlots ? k : font->glyphRecords.count();
        if (!intoSlots) {
            font->glyphRecords.setCount(index + 1);
            GlyphRecord& record = font->glyphRecords[index];
            // Emptied field by field: a whole new record, built and moved in, costs a font of
            // thousands of glyphs more than reading some of them.
            record.name.clear();
            record.contours.clear();
            record.leftBearing = 0;
            record.advance = 0;
            record.damaged = false;
            record.code = font->hasCharList && k < font->charList.count()
                              ? font->charList[k]
                              : static_cast<uint32_t>(k);
        }
        const int32_t shared = firstRecord[g];
        if (shared >= 0) {
            sharedRecord[static_cast<size_t>(k)] = shared;
            continue;
        }
        firstRecord[g] = index;
        load.componentLoads = 0;
        load.points = 0;
        load.originSet = false;
        load.damaged = false;
        const int before = packed.count();
        if (packSimpleGlyph(g, k, load, glyph, packed)) {
            if (load.damaged) markDamaged(index);
            if (packed.count() > before) load.packedOf[g] = before;
            continue;
        }
        if (packCompositeGlyph(g, k, load, packed)) continue;
        load.componentLoads = 0;
        load.originSet = false;
        // Emptied only here: the packers above leave it alone unless they pack it themselves.
        glyph.clear();
        loadGlyph(g, 0, load, glyph);
        if (load.damaged) {
            // Nothing of a broken glyph is kept: its character reads as one the font lacks.
            markDamaged(index);
            continue;
        }
        // Rasterisers put the origin left of the glyph's box by its left side bearing (or by
        // the component's that lends the glyph its metrics); where the box's own xMin disagrees,
        // the points move so that the outline sits as they draw it.
        int32_t origin = 0;
        if (load.originSet) {
            origin = load.origin;
        } else if (!originOffset(g, origin)) {
            origin = 0;
        }
        if (origin != 0) {
            for (GlyphPoint& p : glyph.points())
                p.x -= origin;
        }
        if (!glyph.isEmpty()) packed.add(k, glyph);
    }
    if (budget_.exceeded()) {
        // The font is refused: nothing read is kept, and a large pack goes back.
        packed.clear();
        restoreArrowCursor();
        return;
    }
    // Each position's place written once: none for a position that shares another's glyph.
    const auto outs =
        std::make_unique_for_overwrite<GlyphContours*[]>(static_cast<size_t>(positions));
    for (int k = 0; k < positions; ++k) {
        GlyphContours* out = nullptr;
        if (sharedRecord[static_cast<size_t>(k)] < 0)
            out = intoSlots ? &slots[k] : &font->glyphRecords[firstIndex + k].contours;
        outs[static_cast<size_t>(k)] = out;
    }
    packed.finish(outs.get());
    for (int k = 0; k < positions; ++k) {
        const int32_t shared = sharedRecord[static_cast<size_t>(k)];
        if (shared < 0) continue;
        if (intoSlots) {
            slots[k] = slots[shared];
            font->slotMetrics[static_cast<size_t>(k)].damaged =
                font->slotMetrics[static_cast<size_t>(shared)].damaged;
        } else {
            GlyphRecord& record = font->glyphRecords[firstIndex + k];
            record.contours = font->glyphRecords[shared].contours;
            record.damaged = font->glyphRecords[shared].damaged;
        }
    }
    restoreArrowCursor();
}

bool TrueTypeFontParser::originOffsetAt(uint32_t g, const uint8_t* box, int32_t& offset) const {
    // Without the whole metrics table in hand, the checked reads.
    if (hmtxBytes_ == nullptr) return originOffset(g, offset);
    const uint32_t metrics = std::min<uint32_t>(static_cast<uint32_t>(numberOfHMetrics),
                                                static_cast<uint32_t>(numGlyphs));
    const uint64_t lsbAt =
        g < metrics ? uint64_t{g} * 4 + 2 : uint64_t{metrics} * 4 + uint64_t{g - metrics} * 2;
    if (lsbAt + 2 > hmtxTable_.length) return false;
    offset = int16At(box + 2) - int16At(hmtxBytes_ + lsbAt);
    return true;
}

bool TrueTypeFontParser::originOffset(uint32_t g, int32_t& offset) const {
    if (g >= static_cast<uint32_t>(glyphLocations.count())) return false;
    const GlyphLocation location = glyphLocations[static_cast<int>(g)];
    if (location.length < 10) return false;
    const uint64_t at = uint64_t{glyfTable_.offset} + static_cast<uint32_t>(location.offset);
    if (at + 10 > uint64_t{glyfTable_.offset} + glyfTable_.length) return false;
    if (!hmtxTable_.present) return false;
    const uint32_t metrics = std::min<uint32_t>(static_cast<uint32_t>(numberOfHMetrics),
                                                static_cast<uint32_t>(numGlyphs));
    const uint64_t lsbAt =
        g < metrics ? uint64_t{g} * 4 + 2 : uint64_t{metrics} * 4 + uint64_t{g - metrics} * 2;
    if (lsbAt + 2 > hmtxTable_.length) return false;
    // The metrics table's bytes may be checked and read already (readGlyf); the box's are the
    // glyph's own.
    const uint8_t* box = fileBytes(at, 10);
    if (hmtxBytes_ == nullptr || box == nullptr) {
        offset = s16(at + 2, "a glyph's xMin") -
                 s16(uint64_t{hmtxTable_.offset} + lsbAt, "a left side bearing");
        return true;
    }
    offset = int16At(box + 2) - int16At(hmtxBytes_ + lsbAt);
    return true;
}

void TrueTypeFontParser::readHmtx(const Table& hmtx) {
    // The glyph table's reading gave its glyphs' metrics to the slots or to the records.
    const bool intoSlots = !font->slotMetrics.empty();
    const int given =
        intoSlots ? static_cast<int>(font->slotMetrics.size()) : font->glyphRecords.count();
    if (given == 0) return;
    const uint32_t metrics = std::min<uint32_t>(static_cast<uint32_t>(numberOfHMetrics),
                                                static_cast<uint32_t>(numGlyphs));
    const uint64_t base = hmtx.offset;
    const uint64_t end = base + hmtx.length;
    const int records = std::min(given, charMap.count());
    const uint8_t* table = records >= kWholeMetricsFrom ? fileBytes(base, hmtx.length) : nullptr;
    auto advanceAt = [&](uint64_t at) {
        return table != nullptr ? uint16At(table + (at - base)) : u16(at, "an advance");
    };
    auto bearingAt = [&](uint64_t at) {
        return table != nullptr ? int16At(table + (at - base)) : s16(at, "a left side bearing");
    };
    // The last long metric's advance serves the glyphs after it.
    const uint32_t lastAdvance = metrics > 0 && base + uint64_t{metrics} * 4 <= end
                                     ? advanceAt(base + (metrics - 1) * 4)
                                     : 0;
    auto advanceOf = [&](int k) -> int32_t& {
        return intoSlots ? font->slotMetrics[static_cast<size_t>(k)].advance
                         : font->glyphRecords[k].advance;
    };
    auto bearingOf = [&](int k) -> int32_t& {
        return intoSlots ? font->slotMetrics[static_cast<size_t>(k)].leftBearing
                         : font->glyphRecords[k].leftBearing;
    };
    // A slot's code is the record's would be.
    auto codeOf = [&](int k) {
        if (!intoSlots) return font->glyphRecords[k].code;
        return font->hasCharList && k < font->charList.count() ? font->charList[k]
                                                               : static_cast<uint32_t>(k);
    };
    int32_t spaceRecord = -1;
    int32_t returnRecord = -1;
    // One loop, in two forms: a whole font's metrics go into its slots from the table's bytes,
    // with its places and its codes' list in locals (the metrics' stores would otherwise have it
    // read them again at every glyph) and no test per glyph of where the metrics come from and go.
    const uint32_t glyphCount = static_cast<uint32_t>(numGlyphs);
    const uint32_t* const glyphOfRecord = charMap.data();
    auto walk = [&](auto set, auto advanceFrom, auto bearingFrom, auto codeAt) {
        for (int k = 0; k < records; ++k) {
            const uint32_t g = glyphOfRecord[k];
            if (g < glyphCount) {
                if (g < metrics) {
                    const uint64_t at = base + uint64_t{g} * 4;
                    if (at + 4 <= end) {
                        const int32_t advance = advanceFrom(at);
                        set(k, advance, bearingFrom(at + 2));
                    }
                } else {
                    const uint64_t at = base + uint64_t{metrics} * 4 + uint64_t{g - metrics} * 2;
                    if (at + 2 <= end) set(k, static_cast<int32_t>(lastAdvance), bearingFrom(at));
                }
            }
            const uint32_t code = codeAt(k);
            if (code == 32 && spaceRecord < 0) spaceRecord = k;
            if (code == 13 && returnRecord < 0) returnRecord = k;
        }
    };
    if (intoSlots && table != nullptr) {
        Font::SlotMetrics* const slots = font->slotMetrics.data();
        const uint32_t* const listedCodes = font->charList.data();
        const int listed = font->hasCharList ? font->charList.count() : 0;
        walk(
            [&](int k, int32_t advance, int32_t bearing) {
                slots[k].advance = advance;
                slots[k].leftBearing = bearing;
            },
            [&](uint64_t at) -> int32_t { return uint16At(table + (at - base)); },
            [&](uint64_t at) -> int32_t { return int16At(table + (at - base)); },
            [&](int k) { return k < listed ? listedCodes[k] : static_cast<uint32_t>(k); });
    } else {
        walk(
            [&](int k, int32_t advance, int32_t bearing) {
                advanceOf(k) = advance;
                bearingOf(k) = bearing;
            },
            [&](uint64_t at) -> int32_t { return advanceAt(at); },
            [&](uint64_t at) -> int32_t { return bearingAt(at); }, codeOf);
    }
    if (spaceRecord >= 0 && returnRecord >= 0 && advanceOf(spaceRecord) == 0)
        advanceOf(spaceRecord) = advanceOf(returnRecord);
}

}  // namespace velloran
