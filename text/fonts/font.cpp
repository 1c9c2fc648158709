#include "text/fonts/font.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/command_io.h"
#include "core/invariant_check.h"
#include "core/read_budget.h"
#include "platform/file_handle.h"
#include "platform/memory_block.h"
#include "text/fonts/glyph_to_curves.h"
#include "text/fonts/truetype_font_parser.h"
#include "text/fonts/type1_font_parser.h"

namespace glyph_detail {

// A block of packed glyphs: this header, then the glyphs' ends and points one after another.
struct PackedBlock {
    std::atomic<int64_t> holds{1};  // the glyphs in it, plus the thread filling it
    std::size_t bytes = 0;          // the whole block, header included
    std::size_t used = 0;
};

namespace {

// Blocks the size of the platform's huge-page mappings: a large font fills each with two
// faults instead of a thousand.
constexpr std::size_t kBlockBytes = plat::MemoryBlock::kMappedFrom;
constexpr std::size_t kHeaderBytes = kPackedHeaderBytes;
static_assert(sizeof(PackedBlock) <= kHeaderBytes && kHeaderBytes % 16 == 0);
// A glyph larger than this gets a block of its own rather than wasting the rest of one.
constexpr std::size_t kOwnBlockFrom = kBlockBytes / 16;

PackedBlock* newBlock(std::size_t bytes) {
    void* memory = plat::allocateWorkingMemory(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    auto* block = new (memory) PackedBlock;
    block->bytes = bytes;
    block->used = kHeaderBytes;
    return block;
}

// The block each thread packs into, let go when the thread ends.
struct FillingBlock {
    PackedBlock* block = nullptr;
    ~FillingBlock() { release(block); }
};

// bytes (a multiple of 4) in a block, which the caller holds a count on.
unsigned char* allocatePacked(std::size_t bytes, PackedBlock*& owner) {
    if (bytes >= kOwnBlockFrom) {
        owner = newBlock(kHeaderBytes + bytes);
        owner->used = owner->bytes;
        return reinterpret_cast<unsigned char*>(owner) + kHeaderBytes;
    }
    thread_local FillingBlock filling;
    if (filling.block == nullptr || filling.block->used + bytes > filling.block->bytes) {
        release(filling.block);
        filling.block = nullptr;
        filling.block = newBlock(kBlockBytes);
    }
    PackedBlock* block = filling.block;
    unsigned char* at = reinterpret_cast<unsigned char*>(block) + block->used;
    block->used += bytes;
    retain(block);
    owner = block;
    return at;
}

}  // namespace

void retain(PackedBlock* block) noexcept {
    if (block != nullptr) block->holds.fetch_add(1, std::memory_order_relaxed);
}

void retain(PackedBlock* block, int64_t n) noexcept {
    if (block != nullptr && n > 0) block->holds.fetch_add(n, std::memory_order_relaxed);
}

void release(PackedBlock* block, int64_t n) noexcept {
    if (block == nullptr || n <= 0 || block->holds.fetch_sub(n, std::memory_order_acq_rel) != n)
        return;
    const std::size_t bytes = block->bytes;
    block->~PackedBlock();
    plat::freeWorkingMemory(block, bytes);
}

void release(PackedBlock* block) noexcept {
    release(block, 1);
}

}  // namespace glyph_detail

GlyphContours::GlyphContours(const GlyphContours& other)
    : points_(other.points_),
      ends_(other.ends_),
      packed_(other.packed_),
      packedPointCount_(other.packedPointCount_),
      packedContours_(other.packedContours_),
      block_(other.block_) {
    glyph_detail::retain(block_);
}

GlyphContours::GlyphContours(GlyphContours&& other) noexcept
    : points_(std::move(other.points_)),
      ends_(std::move(other.ends_)),
      packed_(std::exchange(other.packed_, 0)),
      packedPointCount_(std::exchange(other.packedPointCount_, 0)),
      packedContours_(std::exchange(other.packedContours_, 0)),
      block_(std::exchange(other.block_, nullptr)) {}

GlyphContours& GlyphContours::operator=(const GlyphContours& other) {
    if (this == &other) return *this;
    // Packed contours are never changed in place, so a copy shares them.
    glyph_detail::retain(other.block_);
    dropPacked();
    points_ = other.points_;
    ends_ = other.ends_;
    packed_ = other.packed_;
    packedPointCount_ = other.packedPointCount_;
    packedContours_ = other.packedContours_;
    block_ = other.block_;
    return *this;
}

GlyphContours& GlyphContours::operator=(GlyphContours&& other) noexcept {
    if (this == &other) return *this;
    dropPacked();
    points_ = std::move(other.points_);
    ends_ = std::move(other.ends_);
    packed_ = std::exchange(other.packed_, 0);
    packedPointCount_ = std::exchange(other.packedPointCount_, 0);
    packedContours_ = std::exchange(other.packedContours_, 0);
    block_ = std::exchange(other.block_, nullptr);
    return *this;
}

void GlyphContours::dropPacked() noexcept {
    glyph_detail::release(block_);
    forgetPacked();
}

void GlyphContours::forgetPacked() noexcept {
    // A narrow list's widened points go with it.
    if (isNarrow()) points_.setCount(0);
    block_ = nullptr;
    packed_ = 0;
    packedPointCount_ = 0;
    packedContours_ = 0;
}

void GlyphContours::dropAllPacked(GlyphContours* lists, int n) noexcept {
    glyph_detail::PackedBlock* run = nullptr;
    int64_t held = 0;
    for (int i = 0; i < n; ++i) {
        GlyphContours& list = lists[i];
        if (list.block_ == nullptr) continue;
        if (list.block_ != run) {
            glyph_detail::release(run, held);
            run = list.block_;
            held = 0;
        }
        ++held;
        list.forgetPacked();
    }
    glyph_detail::release(run, held);
}

namespace {

// Nonzero when the point does not fit the narrow form: a coordinate outside 16 bits, or an on
// flag other than 0 and 1. Without a branch, so that a whole glyph is checked in one sweep.
uint32_t outsideNarrow(const GlyphPoint& p) {
    const auto x = static_cast<uint32_t>(p.x);
    const auto y = static_cast<uint32_t>(p.y);
    return ((x + 0x8000u) | (y + 0x8000u)) >> 16 | p.onCurve >> 1;
}

bool fitsNarrow(const GlyphPoint* from, int points) {
    uint32_t outside = 0;
    for (int i = 0; i < points; ++i)
        outside |= outsideNarrow(from[i]);
    return outside == 0;
}

// Bytes a packed glyph takes: its ends, then its points; a multiple of 4.
std::size_t packedBytes(int contours, int points, bool narrow) {
    if (narrow) return glyph_detail::narrowPackedBytes(contours, points);
    static_assert(alignof(GlyphPoint) <= alignof(int32_t) && sizeof(GlyphPoint) % 4 == 0);
    return sizeof(int32_t) * static_cast<std::size_t>(contours) +
           sizeof(GlyphPoint) * static_cast<std::size_t>(points);
}

}  // namespace

bool GlyphContours::writePacked(const GlyphPoint* from, const int32_t* ends, int contours,
                                int points, unsigned char* at) {
    const auto n = static_cast<std::size_t>(points);
    auto* packedEnds = reinterpret_cast<int32_t*>(at);
    for (int c = 0; c < contours; ++c)
        packedEnds[c] = ends[c];
    auto* xy =
        reinterpret_cast<int16_t*>(at + sizeof(int32_t) * static_cast<std::size_t>(contours));
    uint32_t outside = 0;
    for (std::size_t i = 0; i < n; ++i) {
        outside |= outsideNarrow(from[i]);
        xy[2 * i] = static_cast<int16_t>(from[i].x);
        xy[2 * i + 1] = static_cast<int16_t>(from[i].y);
    }
    if (outside != 0) {
        if (n > 0) std::memcpy(static_cast<void*>(xy), from, sizeof(GlyphPoint) * n);
        return false;
    }
    // Each byte of bits gathered whole and written once, without a branch per point (every
    // flag is 0 or 1 here); whole bytes in a loop of fixed length.
    auto* on = reinterpret_cast<uint8_t*>(xy + 2 * n);
    std::size_t b = 0;
    for (; 8 * b + 8 <= n; ++b) {
        const GlyphPoint* p = from + 8 * b;
        unsigned bits = 0;
        for (unsigned i = 0; i < 8; ++i)
            bits |= p[i].onCurve << i;
        on[b] = static_cast<uint8_t>(bits);
    }
    if (8 * b < n) {
        unsigned bits = 0;
        for (std::size_t i = 8 * b; i < n; ++i)
            bits |= from[i].onCurve << (i % 8);
        on[b] = static_cast<uint8_t>(bits);
    }
    return true;
}

void GlyphContours::viewAt(const unsigned char* at, int contours, int points, bool narrow,
                           glyph_detail::PackedBlock* block) {
    glyph_detail::retain(block);
    viewHeldAt(at, contours, points, narrow, block);
}

void GlyphContours::assignPacked(const GlyphContours& other) {
    if (this == &other) {
        pack();
        return;
    }
    const int contours = other.count();
    const int points = other.pointCount();
    if (contours == 0) {
        clear();
        return;
    }
    const GlyphPoint* from = other.pointData();
    const bool narrow = fitsNarrow(from, points);
    const int32_t* ends = other.block_ != nullptr ? other.packedEnds() : other.ends_.data();
    glyph_detail::PackedBlock* block = nullptr;
    // Sized for the form writePacked chooses by the same rule.
    unsigned char* at = glyph_detail::allocatePacked(packedBytes(contours, points, narrow), block);
    writePacked(from, ends, contours, points, at);
    viewAt(at, contours, points, narrow, block);
    // The count allocatePacked took is now the view's.
    glyph_detail::release(block);
}

GlyphPackList::~GlyphPackList() {
    glyph_detail::release(storage_);
}

void GlyphPackList::clear() {
    // A very large font's packed glyphs are not kept for the next.
    constexpr std::size_t kKeptBytes = std::size_t{16} << 20;
    if (capacityBytes_ > kKeptBytes || givenBytes_ > kKeptBytes) {
        glyph_detail::release(storage_);
        storage_ = nullptr;
        capacityBytes_ = 0;
        givenBytes_ = 0;
        entries_ = DynArray<Entry>();
    }
    usedBytes_ = 0;
    entries_.setCount(0);
}

void GlyphPackList::regrow(std::size_t capacity) {
    // Whole words: every glyph's room is.
    capacity = (capacity + 3) / 4 * 4;
    glyph_detail::PackedBlock* fresh =
        glyph_detail::newBlock(glyph_detail::kHeaderBytes + capacity);
    if (usedBytes_ > 0) {
        std::memcpy(reinterpret_cast<unsigned char*>(fresh) + glyph_detail::kHeaderBytes, bytes(),
                    usedBytes_);
    }
    glyph_detail::release(storage_);
    storage_ = fresh;
    capacityBytes_ = capacity;
}

void GlyphPackList::growFor(std::size_t n) {
    // Storage given away is made again at its size: a list that packs one large font after
    // another grows once. Doubling keeps the copies to as many bytes again as the font packs.
    const std::size_t doubled = capacityBytes_ > 0 ? capacityBytes_ * 2 : givenBytes_;
    regrow(std::max(usedBytes_ + n, std::max<std::size_t>(doubled, 1 << 16)));
}

bool GlyphPackList::narrowView(int entry, NarrowView& view) const {
    const Entry& e = entries_[entry];
    if (!e.narrow) return false;
    const unsigned char* at = bytes() + e.at;
    view.ends = reinterpret_cast<const int32_t*>(at);
    view.xy = reinterpret_cast<const int16_t*>(at + sizeof(int32_t) *
                                                        static_cast<std::size_t>(e.contours));
    view.on = reinterpret_cast<const uint8_t*>(view.xy + 2 * static_cast<std::size_t>(e.points));
    view.contours = e.contours;
    view.points = e.points;
    return true;
}

void GlyphPackList::add(int position, const GlyphContours& glyph) {
    const int contours = glyph.count();
    const int points = glyph.pointCount();
    const GlyphPoint* from = glyph.pointData();
    // Room for the wide form, which is never smaller than the narrow one.
    unsigned char* at = roomFor(packedBytes(contours, points, false));
    const int32_t* ends = glyph.block_ != nullptr ? glyph.packedEnds() : glyph.ends_.data();
    const bool narrow = GlyphContours::writePacked(from, ends, contours, points, at);
    entries_.append(Entry{usedBytes_, position, contours, points, narrow});
    usedBytes_ += packedBytes(contours, points, narrow);
}

void GlyphPackList::finish(GlyphContours* const* outs) {
    if (entries_.isEmpty()) return;
    glyph_detail::PackedBlock* block = nullptr;
    // Glyphs that fill half the storage or more are given it (no more than their size again left
    // unused, and as the list grows by doubling, pages it never wrote): a whole font is not
    // copied once more.
    const bool handOver = 2 * usedBytes_ >= capacityBytes_;
    if (handOver) {
        block = storage_;
        storage_ = nullptr;
        givenBytes_ = capacityBytes_;
        capacityBytes_ = 0;
    } else {
        block = glyph_detail::newBlock(glyph_detail::kHeaderBytes + usedBytes_);
        std::memcpy(reinterpret_cast<unsigned char*>(block) + glyph_detail::kHeaderBytes, bytes(),
                    usedBytes_);
    }
    unsigned char* at = reinterpret_cast<unsigned char*>(block) + glyph_detail::kHeaderBytes;
    block->used += usedBytes_;
    // The block lives on in its glyphs: the count held here is the last one's, and the others'
    // are taken in one step rather than one a glyph.
    glyph_detail::retain(block, static_cast<int64_t>(entries_.count()) - 1);
    for (const Entry& e : entries_)
        outs[e.position]->viewHeldAt(at + e.at, e.contours, e.points, e.narrow, block);
    if (handOver) {
        // Nothing of the glyphs given away is this list's any more.
        usedBytes_ = 0;
        entries_.setCount(0);
    }
}

namespace {

// The narrow points widened into out (which holds their count).
void widenInto(const int16_t* xy, const uint8_t* on, int count, GlyphPoint* out) {
    for (int i = 0; i < count; ++i) {
        out[i].x = xy[2 * i];
        out[i].y = xy[2 * i + 1];
        out[i].onCurve = (on[i / 8] >> (i % 8)) & 1u;
    }
}

}  // namespace

const GlyphPoint* GlyphContours::widened() const {
    if (points_.count() != packedPointCount_) {
        points_.setCount(packedPointCount_);
        widenInto(narrowXY(), narrowOn(), packedPointCount_, points_.data());
    }
    return points_.data();
}

void GlyphContours::decodeTo(GlyphContours& out) const {
    out.clear();
    const int contours = count();
    const int points = pointCount();
    out.ends_.setCount(contours);
    for (int c = 0; c < contours; ++c)
        out.ends_[c] = endOf(c);
    out.points_.setCount(points);
    if (isNarrow()) {
        widenInto(narrowXY(), narrowOn(), points, out.points_.data());
    } else if (points > 0) {
        const GlyphPoint* from = block_ != nullptr
                                     ? reinterpret_cast<const GlyphPoint*>(packedPointsAt())
                                     : points_.data();
        std::memcpy(static_cast<void*>(out.points_.data()), from, sizeof(GlyphPoint) * points);
    }
}

void GlyphContours::pack() {
    if (block_ != nullptr || ends_.isEmpty()) return;
    GlyphContours unpacked(std::move(*this));
    assignPacked(unpacked);
}

void GlyphContours::unpackSlow() {
    const GlyphContours packed(std::move(*this));
    packed.decodeTo(*this);
}

namespace velloran {

namespace {

constexpr uint16_t kLetterM = 77;
constexpr int kSlotsWithoutList = 256;
// Lists from this long on are indexed by code; a shorter one is searched in a few steps.
constexpr int kIndexedCodesFrom = 512;
// Names and paths of the saved block are cut as they always were.
constexpr int kNameMax = 256;

Font* self(CommandEnabler* object) {
    return static_cast<Font*>(object);
}

int readFontName(CommandIO* io, CommandEnabler* object) {
    char name[kNameMax];
    if (io->readToken(name, kNameMax) != 0) return -1;
    self(object)->fontName = name;
    return 0;
}

// The two numbers are dropped and the path is only noted: a font read back is rebuilt from the
// installed fonts before it is used.
int readFontInfo(CommandIO* io, CommandEnabler* object) {
    // Whole, however long: the path is written back when the scene is saved again.
    std::string path;
    int a = 0;
    int b = 0;
    if (io->readTokenText(path) != 0) return -1;
    if (io->readOnOff(&a) != 0 || io->readOnOff(&b) != 0) return -1;
    self(object)->savedFilePath = std::move(path);
    return 0;
}

int readEnd(CommandIO* io, CommandEnabler*) {
    char name[64];
    if (io->readToken(name, static_cast<int>(sizeof name)) != 0) return -1;
    if (std::strcmp(name, "Font") != 0) return -1;
    io->popObject();
    return 0;
}

// Whether the path ends in one of the extensions, compared without regard to case.
bool hasExtension(const char* path, std::initializer_list<const char*> extensions) {
    if (path == nullptr) return false;
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr) return false;
    for (const char* ext : extensions) {
        size_t i = 0;
        while (dot[i] != '\0' && ext[i] != '\0' &&
               std::tolower(static_cast<unsigned char>(dot[i])) == ext[i]) {
            ++i;
        }
        if (dot[i] == '\0' && ext[i] == '\0') return true;
    }
    return false;
}

}  // namespace

Font::Font() {
    glyphs_.setCount(kSlotsWithoutList);
    advances.setCount(kSlotsWithoutList);
    leftBearings.setCount(kSlotsWithoutList);
    static const bool registered = (registerKeywords(), true);
    (void)registered;
}

Font::Font(bool skipOutlines, FontFileType type, const char* fullName, const char* path,
           DynArray<uint32_t>* list) {
    fontType = type;
    int slots = kSlotsWithoutList;
    if (list != nullptr) {
        takeCodeList(list);
        slots = list->count();
    }
    glyphs_.setCount(slots);
    advances.setCount(slots);
    leftBearings.setCount(slots);
    glyphRecords.reserve(256);
    unitsPerEm = 2048;
    static const bool registered = (registerKeywords(), true);
    (void)registered;
    fontName = fullName != nullptr ? fullName : "";
    filePath = path != nullptr ? path : "";

    std::unique_ptr<Parser> parser;
    switch (type) {
        case kFontType1:
            parser = std::make_unique<Type1FontParser>(this);
            break;
        case kFontTrueType:
        case kFontOpenType:
            parser = std::make_unique<TrueTypeFontParser>(this);
            break;
        default:
            std::fprintf(stderr, "Unrecognized font file type: %s\n", filePath.c_str());
            break;
    }
    // A FIFO would block the first read for ever and a device never ends: only a regular file
    // is opened (links followed), and anything else is refused by name.
    const int notRegular = filePath.empty() ? 0 : plat::checkRegularFile(filePath.c_str());
    if (parser && (notRegular == ENODEV || notRegular == EISDIR)) {
        reportError(("The font file \"" + filePath +
                     "\" cannot be read: " + plat::fileErrorReason(notRegular) + ".")
                        .c_str());
        parser.reset();
    }
    if (parser) parser->parse(filePath.c_str(), skipOutlines);
    parser.reset();
    if (type == kFontType1 && list == nullptr) widenToRecords();
    if (!skipOutlines) scaleGlyphs();
}

void Font::takeCodeList(DynArray<uint32_t>* list) {
    // Codes stay Unicode; only a Macintosh character map is looked up under other codes, which
    // the TrueType reader does itself. The letter M is always read for mWidth.
    int i = 0;
    const int n = list->count();
    while (i < n && (*list)[i] < kLetterM)
        ++i;
    if (i == n || (*list)[i] != kLetterM) list->insertAfter(kLetterM, i - 1);
    hasCharList = true;
    charList = *list;
    indexCodes();
    // An indexed list rises: looked at again only when it is not.
    listSorted_ =
        indexedCount_ == charList.count() || std::is_sorted(charList.begin(), charList.end());
}

std::unique_ptr<Font> Font::ofFirstCodes(const Font& whole, DynArray<uint32_t>* list) {
    // A TrueType reader gives a listed code the glyph the file's map gives it, as it gives the
    // same code's slot without a list, except where the map ends before the code (glyph 0 then,
    // and an empty slot without a list): a code whose slot is empty is read from the file.
    if (list == nullptr || whole.fontType != kFontTrueType || whole.hasCharList ||
        whole.status != 0 || whole.damagedGlyphs != 0 || !whole.slotsFilled_ ||
        whole.glyphs_.count() != kSlotsWithoutList || whole.advances.count() != kSlotsWithoutList ||
        whole.leftBearings.count() != kSlotsWithoutList || !whole.hasGlyph(kLetterM) ||
        !std::is_sorted(list->begin(), list->end()))
        return nullptr;
    for (const uint32_t code : *list) {
        if (code >= static_cast<uint32_t>(kSlotsWithoutList) || !whole.hasGlyph(code))
            return nullptr;
    }
    auto font = std::make_unique<Font>();
    font->fontType = whole.fontType;
    font->takeCodeList(list);
    const int slots = font->charList.count();
    font->glyphs_.setCount(slots);
    font->advances.setCount(slots);
    font->leftBearings.setCount(slots);
    font->infoA = whole.infoA;
    font->infoB = whole.infoB;
    font->fontName = whole.fontName;
    font->filePath = whole.filePath;
    font->type1Encoding = whole.type1Encoding;
    font->yMax = whole.yMax;
    font->yMin = whole.yMin;
    font->xMax = whole.xMax;
    font->xMin = whole.xMin;
    font->unitsPerEm = whole.unitsPerEm;
    font->bboxHeight = whole.bboxHeight;
    font->bboxWidth = whole.bboxWidth;
    font->slotsFilled_ = true;
    font->scale_ = whole.scale_;
    font->scaledType_ = whole.scaledType_;
    for (int k = 0; k < slots; ++k) {
        const int from = static_cast<int>(font->charList[k]);
        font->glyphs_[k] = whole.glyphs_[from];
        font->advances[k] = whole.advances[from];
        font->leftBearings[k] = whole.leftBearings[from];
    }
    font->mWidth = whole.mWidth;
    return font;
}

Font::Font(const Font& other) : CommandEnabler(other) {
    assign(other);
}

Font& Font::operator=(const Font& other) {
    if (this != &other) assign(other);
    return *this;
}

Font::~Font() {
    // A font's slots share one block or a few: let go in one step a block.
    GlyphContours::dropAllPacked(glyphs_.data(), glyphs_.count());
}

void Font::widenToRecords() {
    // A Type 1 font is read whole: past the first 256 codes its slots are the characters its
    // glyph names stand for.
    std::vector<uint32_t> codes;
    for (const GlyphRecord& record : glyphRecords)
        if (record.code >= kSlotsWithoutList && record.code <= 0xFFFF) codes.push_back(record.code);
    if (codes.empty()) return;
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    charList = DynArray<uint32_t>();
    charList.reserve(kSlotsWithoutList + static_cast<int>(codes.size()));
    for (int c = 0; c < kSlotsWithoutList; ++c)
        charList.append(static_cast<uint32_t>(c));
    for (const uint32_t c : codes)
        charList.append(c);
    hasCharList = true;
    listSorted_ = true;
    indexCodes();
    glyphs_.setCount(charList.count());
    advances.setCount(charList.count());
    leftBearings.setCount(charList.count());
}

void Font::registerKeywords() {
    registerCommand("fontName", readFontName);
    registerCommand("fontInfo", readFontInfo);
    registerCommand("end", readEnd);
}

void Font::assign(const Font& other) {
    if (this == &other) return;
    infoA = other.infoA;
    infoB = other.infoB;
    fontType = other.fontType;
    fontName = other.fontName;
    filePath = other.filePath;
    type1Encoding = other.type1Encoding;
    yMax = other.yMax;
    yMin = other.yMin;
    xMax = other.xMax;
    xMin = other.xMin;
    unitsPerEm = other.unitsPerEm;
    glyphRecords = DynArray<GlyphRecord>();
    slotMetrics = std::vector<SlotMetrics>();
    status = other.status;
    statusMessage.clear();
    damagedGlyphs = other.damagedGlyphs;
    savedFilePath = other.savedFilePath;
    mWidth = other.mWidth;
    hasCharList = other.hasCharList;
    charList = other.charList;
    listSorted_ = other.listSorted_;
    indexCodes();
    glyphs_ = other.glyphs_;
    slotsFilled_ = other.slotsFilled_;
    scale_ = other.scale_;
    scaledType_ = other.scaledType_;
    advances = other.advances;
    leftBearings = other.leftBearings;
    bboxHeight = other.bboxHeight;
    bboxWidth = other.bboxWidth;
}

int Font::writeCommands(CommandIO* io) {
    if (io->printLine("fontName %s\n", CommandIO::quoted(fontName).c_str()) != 0) return -1;
    // A font read back from a scene has no file of its own until it is rebuilt; saved again
    // before that, it keeps the path the scene gave it.
    const std::string& path = filePath.empty() ? savedFilePath : filePath;
    return io->printLine("fontInfo %s %d %d\n", CommandIO::quoted(path).c_str(), infoA, infoB);
}

NameTable& Font::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

namespace {

// The set bits of a word, in a few operations without a call: the build's processor target has
// no instruction of its own for it.
inline int bitCount(uint64_t v) {
    v -= (v >> 1) & 0x5555555555555555u;
    v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((v * 0x0101010101010101u) >> 56);
}

}  // namespace

void Font::indexCodes() {
    codeWords_.clear();
    indexedCount_ = 0;
    const int n = charList.count();
    if (!hasCharList || n < kIndexedCodesFrom) return;
    const uint32_t* codes = charList.data();
    for (int i = 0; i < n; ++i) {
        if (codes[i] > 0xFFFF || (i > 0 && codes[i] <= codes[i - 1])) return;
    }
    codeWords_.resize(codes[n - 1] / 64 + 1);
    for (int i = 0; i < n; ++i)
        codeWords_[codes[i] / 64].listed |= uint64_t{1} << (codes[i] % 64);
    int32_t before = 0;
    for (CodeWord& word : codeWords_) {
        word.before = before;
        before += bitCount(word.listed);
    }
    indexedCount_ = n;
}

int Font::slotOf(uint32_t code) const {
    if (!hasCharList) {
        const int slots = glyphs_.count();
        return code < static_cast<uint32_t>(slots) ? static_cast<int>(code) : -1;
    }
    if (!codeWords_.empty()) {
        // The first listed code not below the wanted one, as the index has it; checked against
        // the list as it is now, so that a list changed since it was indexed is searched by
        // halves instead.
        int first = indexedCount_;
        if (code / 64 < codeWords_.size()) {
            const CodeWord& word = codeWords_[code / 64];
            first = word.before + bitCount(word.listed & ((uint64_t{1} << (code % 64)) - 1));
        }
        const int n = charList.count();
        const uint32_t* codes = charList.data();
        if (first <= n && (first == n || codes[first] >= code) &&
            (first == 0 || codes[first - 1] < code))
            return first < n && codes[first] == code ? first : -1;
    }
    const uint32_t wanted = code;
    if (listSorted_) {
        // Halved without a branch on the comparison: the codes asked for follow no pattern the
        // processor could predict, and a whole font's outlines ask for every one of them.
        int n = charList.count();
        if (n == 0) return -1;
        const uint32_t* base = charList.data();
        while (n > 1) {
            const int half = n / 2;
            base += base[half] < wanted ? half : 0;
            n -= half;
        }
        // The first code not below the wanted one is base or the one after it.
        base += *base < wanted ? 1 : 0;
        const int slot = static_cast<int>(base - charList.data());
        return slot < charList.count() && *base == wanted ? slot : -1;
    }
    for (int i = 0; i < charList.count(); ++i) {
        if (charList[i] == wanted) return i;
    }
    return -1;
}

InputProfile2 Font::glyphOutline(uint32_t code) const {
    return slotOutline(slotOf(code));
}

InputProfile2 Font::slotOutline(int slot) const {
    InputProfile2 outline;
    if (slot < 0 || slot >= glyphs_.count() || glyphs_[slot].isEmpty()) return outline;
    // A narrow glyph is read where it is packed, never widened in place: outlines are built on
    // several threads.
    glyphToCurves(scaledType_, glyphs_[slot], outline, scale_);
    return outline;
}

float Font::advanceWidth(uint32_t code) const {
    const int slot = slotOf(code);
    if (slot < 0 || slot >= advances.count()) return 0.0f;
    return advances[slot];
}

bool Font::hasGlyph(uint32_t code) const {
    const int slot = slotOf(code);
    if (slot < 0) return false;
    if (slot < advances.count() && advances[slot] > 0.0f) return true;
    return slot < glyphs_.count() && !glyphs_[slot].isEmpty();
}

void Font::reportError(const char* message) {
    status = 1;
    statusMessage = message != nullptr ? message : "";
}

void Font::reportDamaged(const std::string& where) {
    // The first error stands: it is the one that stopped the reading.
    if (status != 0) return;
    reportError(damagedFontMessage(filePath, where).c_str());
}

void Font::reportOverBudget(const ReadBudget& budget) {
    glyphRecords = DynArray<GlyphRecord>();
    slotMetrics = std::vector<SlotMetrics>();
    if (status != 0) return;
    reportError((damagedFontMessage(filePath) + " " + budget.message()).c_str());
}

std::string damagedFontMessage(const std::string& path) {
    if (path.empty()) return "The font file is damaged and cannot be read.";
    return "The font file \"" + path + "\" is damaged and cannot be read.";
}

std::string damagedFontMessage(const std::string& path, const std::string& where) {
    if (where.empty()) return damagedFontMessage(path);
    // "at byte 12: expected ..." as a sentence of its own.
    return damagedFontMessage(path) + " A" + where.substr(1) + ".";
}

std::string noOutlinesFontMessage(const std::string& path) {
    const std::string file = path.empty() ? "The font file" : "The font file \"" + path + "\"";
    return file + " has no outlines (its characters are pictures only) and cannot be used.";
}

std::string damagedGlyphsMessage(const std::string& path) {
    if (path.empty()) return "Some characters of the font file are damaged and cannot be read.";
    return "Some characters of the font file \"" + path + "\" are damaged and cannot be read.";
}

int Font::scaleGlyphs() {
    if (status != 0) {
        // The glyphs a failed reader put into the slots go, as its records would never come in.
        if (!slotMetrics.empty()) {
            GlyphContours::dropAllPacked(glyphs_.data(), glyphs_.count());
            for (GlyphContours& slot : glyphs_)
                if (slot.count() != 0 || slot.pointCount() != 0) slot = GlyphContours();
            slotMetrics = std::vector<SlotMetrics>();
        }
        return -1;
    }
    const float s = 1.0f / static_cast<float>(unitsPerEm);
    // A damaged font's outline points may lie near both ends of the coordinate range: their span
    // is worked out in 64 bits.
    bboxHeight = static_cast<float>(int64_t{yMax} - yMin) * s;
    bboxWidth = static_cast<float>(int64_t{xMax} - xMin) * s;
    // No slot has a glyph until a record fills it; the slots' array is kept (a large font's is
    // megabytes of fresh pages), and read only when glyphs were scaled into it before.
    if (slotsFilled_ && slotMetrics.empty()) {
        for (GlyphContours& slot : glyphs_)
            if (slot.isPacked() || slot.count() != 0 || slot.pointCount() != 0)
                slot = GlyphContours();
    }
    slotsFilled_ = true;
    damagedGlyphs = 0;
    scale_ = s;
    scaledType_ = fontType;
    const int slots = std::min({glyphs_.count(), advances.count(), leftBearings.count()});
    // Glyphs a reader put into the slots itself: slot k's metrics are the list's kth.
    const int given = std::min(slots, static_cast<int>(slotMetrics.size()));
    // Through locals: the metrics' stores would otherwise have every slot read the arrays' places
    // again. Emptying a damaged glyph's slot moves neither array.
    const SlotMetrics* const metricsOf = slotMetrics.data();
    float* const advanceOf = advances.data();
    float* const bearingOf = leftBearings.data();
    for (int k = 0; k < given; ++k) {
        const SlotMetrics& metrics = metricsOf[k];
        if (metrics.damaged) [[unlikely]] {
            ++damagedGlyphs;
            advanceOf[k] = 0.0f;
            bearingOf[k] = 0.0f;
            glyphs_[k] = GlyphContours();
            continue;
        }
        advanceOf[k] = static_cast<float>(metrics.advance) * s;
        bearingOf[k] = static_cast<float>(metrics.leftBearing) * s;
    }
    slotMetrics = std::vector<SlotMetrics>();
    for (int k = 0; k < glyphRecords.count(); ++k) {
        GlyphRecord& record = glyphRecords[k];
        // The TrueType and CFF readers make one record per slot, in slot order.
        int slot = -1;
        if (hasCharList && k < charList.count() && charList[k] == record.code) {
            slot = k;
        } else {
            slot = slotOf(record.code);
        }
        if (slot < 0 || slot >= slots) continue;
        if (record.damaged) {
            // Read as a character the font lacks: no width, so it is set as a placeholder.
            ++damagedGlyphs;
            advances[slot] = 0.0f;
            leftBearings[slot] = 0.0f;
            glyphs_[slot] = GlyphContours();
            continue;
        }
        advances[slot] = static_cast<float>(record.advance) * s;
        leftBearings[slot] = static_cast<float>(record.leftBearing) * s;
        // The records go once scaled: their points move into the slots rather than being copied.
        glyphs_[slot] = std::move(record.contours);
    }
    const int m = slotOf(kLetterM);
    if (m >= 0 && m < slots) mWidth = static_cast<double>(leftBearings[m] + advances[m]);
    glyphRecords = DynArray<GlyphRecord>();
    return 0;
}

bool isType1FontFile(const char* path) {
    return hasExtension(path, {".pfa", ".pfb"});
}

bool isTrueTypeFontFile(const char* path) {
    return hasExtension(path, {".ttf", ".otf", ".ttc"});
}

}  // namespace velloran
