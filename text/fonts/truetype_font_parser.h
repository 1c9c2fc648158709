#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/checked_reader.h"
#include "core/dyn_array.h"
#include "core/read_budget.h"
#include "text/fonts/font.h"

class AFile;
class ByteStream;

namespace velloran {

// Reads a TrueType or OpenType file (one face of a collection) into the glyph records and
// metrics of a font: one record per glyph slot, in slot order. OpenType fonts with PostScript
// outlines hand their "CFF " table to the CFF reader.
//
// The file is read into memory once; every offset, count and length taken from it is checked
// against its table and the file, so a damaged font gives fewer or empty glyphs, never a read
// outside the file.
class TrueTypeFontParser : public Font::Parser {
  public:
    struct GlyphLocation {
        int32_t offset = 0;
        int32_t length = 0;
    };

    Font* font = nullptr;  // not owned
    int32_t numGlyphs = 0;
    int32_t numberOfHMetrics = 0;
    bool locaLong = true;
    DynArray<GlyphLocation> glyphLocations;
    // Glyph number per position: by character code while the map is read, then by glyph slot.
    DynArray<uint32_t> charMap;

    explicit TrueTypeFontParser(Font* target);
    ~TrueTypeFontParser() override;

    void parse(const char* path, bool skipOutlines) override;
    // The whole read over an open stream; the stream stands at the start of the file.
    void parseSfnt(ByteStream& stream);
    // The English full name of every face of a font collection, in face order (empty for a face
    // without one); nothing for a file that is not a collection.
    static std::vector<std::string> collectionFaceNames(const char* path);
    // The same for any file: a collection's faces, or the one face of a single font.
    static std::vector<std::string> faceNames(const char* path);
    // faceNames of a file isDamagedFile passes, from one reading of it: nothing, and damaged
    // set, for a broken file.
    static std::vector<std::string> faceNamesIfSound(const char* path, bool& damaged);
    // Whether the file opens but its structure is broken: a collection's face offsets, or a face's
    // table directory, pointing outside the file, or a table every font needs missing or too
    // short. Reads only the headers and directories. A file that does not open is not damaged.
    static bool isDamagedFile(const char* path);

    // Nested composite glyphs deeper than this contribute nothing.
    static constexpr int kMaxComponentDepth = 16;
    // Components one glyph may load in all, nested ones included.
    static constexpr int kMaxComponentLoads = 4096;
    // Points one glyph may hold in all.
    static constexpr int kMaxGlyphPoints = 1 << 20;

    // What the whole read of the file may build (the CFF reader counts against it too): going
    // over refuses the font.
    ReadBudget& readBudget() { return budget_; }

    // The bytes at..at + n of the file being parsed, read first when they are not yet; null
    // when the range is not in the file (or no file is being parsed).
    const uint8_t* fileBytes(uint64_t at, uint64_t n) const {
        if (data_ == nullptr || !inFile(at, n)) return nullptr;
        ensureRead(at, n);
        return data_ + at;
    }
    // Size of the file being parsed, 0 when none is.
    uint64_t fileSize() const { return data_ != nullptr ? size_ : 0; }

  private:
    struct TableEntry {
        uint32_t tag = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    struct Table {
        uint32_t offset = 0;
        uint32_t length = 0;  // cut to the file's end
        bool present = false;
    };
    struct GlyphLoad;

    Table findTable(uint32_t tag) const;
    // The collection header's face offsets all lead to a directory inside the file.
    bool collectionSound() const;
    // The face's directory and tables lie inside the file, and it has every table the reading
    // needs, each long enough for what is read of it.
    bool faceSound(uint32_t at) const;
    // Stops the reading of a damaged file: the font says so.
    void reportDamaged();
    bool readDirectory(uint32_t at);
    bool selectCollectionFace(uint32_t& faceOffset);
    void readCmap(const Table& cmap);
    // The glyphs of the listed codes past U+FFFF, from the font's Unicode map of 32-bit codes
    // (cmap format 12), in list order; 0 for a code it does not map.
    std::vector<uint32_t> readWideCodes(const Table& cmap, const std::vector<uint32_t>& codes);
    // False (the file failed) when the glyph locations go back: the table is damaged.
    bool readLoca(const Table& loca);
    void readGlyf(const Table& glyf);
    void readHmtx(const Table& hmtx);
    // The glyph box's xMin less the glyph's left side bearing: false when either is missing.
    bool originOffset(uint32_t g, int32_t& offset) const;
    // The same for glyph g whose box glyphBytes found at `box` (its bytes less the 10 of the box).
    bool originOffsetAt(uint32_t g, const uint8_t* box, int32_t& offset) const;
    // Glyph g's contours appended to out (closing copies included); the number of the file's
    // own points appended, which point-matched components count by.
    int loadGlyph(uint32_t g, int depth, GlyphLoad& load, GlyphContours& out);
    // Where glyph g's bytes lie in the file, read in: from its first byte past its box (at) to
    // the end of its bytes, cut to the glyf table (limit). Inline: a whole font's glyphs ask for
    // theirs once or twice each, and the call cost as much as the answer.
    enum class GlyphBytes { kNone, kBroken, kFound };
    GlyphBytes glyphBytes(uint32_t g, const uint8_t*& at, const uint8_t*& limit) const {
        const GlyphLocation location = glyphLocations[static_cast<int>(g)];
        const uint64_t start = uint64_t{glyfTable_.offset} + static_cast<uint32_t>(location.offset);
        const uint64_t tableEnd = uint64_t{glyfTable_.offset} + glyfTable_.length;
        if (start + 10 > tableEnd) return GlyphBytes::kBroken;
        const uint64_t end =
            std::min<uint64_t>(tableEnd, start + static_cast<uint32_t>(location.length));
        if (start + 10 > end) return GlyphBytes::kBroken;
        ensureRead(start, end - start);
        at = data_ + start + 10;
        limit = data_ + end;
        return GlyphBytes::kFound;
    }
    // A simple glyph of `contours` contours, read from `at` (past its box) to `limit` and checked
    // (its points counted against the glyph's and the font's limits): its contours' ends, flags
    // and coordinate bytes in load's scratch, its point count in points.
    enum class SimpleRead { kRead, kBroken, kOverBudget };
    // countPoints unset: the points are not counted against the font's budget (the caller
    // counts them).
    SimpleRead readSimpleGlyph(const uint8_t* at, const uint8_t* limit, size_t contours,
                               GlyphLoad& load, size_t& points, size_t& xBytes,
                               bool countPoints = true);
    // Glyph g, when it is a simple glyph, read and added to `packed` as the glyph of `position`,
    // its points moved to its origin: written packed narrow where it is read when every point
    // fits that form, else through `scratch`. Its damage shows in load. False, with nothing
    // read, for any other glyph.
    bool packSimpleGlyph(uint32_t g, int position, GlyphLoad& load, GlyphContours& scratch,
                         GlyphPackList& packed);
    // Glyph g, when it is a composite of simple glyphs placed by offsets alone, added to
    // `packed` as the glyph of `position`, written narrow from its components' kept points when
    // every point fits that form. False, with nothing added or counted, for any other glyph,
    // which the full read builds.
    bool packCompositeGlyph(uint32_t g, int position, GlyphLoad& load, GlyphPackList& packed);
    // Composite g's simple components, nested ones included, appended to load's placed list
    // with their offsets from the outer glyph's origin plus (dx, dy): false for anything the full
    // read must build. p and limit: g's bytes as glyphBytes found them.
    bool placeComponents(uint32_t g, const uint8_t* p, const uint8_t* limit, int depth, int32_t dx,
                         int32_t dy, GlyphLoad& load);
    // Simple glyph g, kept already as a composite's base, packed from its kept points as the
    // glyph of `position`, counted as its read counts it: false, with nothing done, when they do
    // not fit the narrow form where its origin moves them (the read then packs it).
    bool packKeptBase(uint32_t g, int position, GlyphLoad& load, GlyphPackList& packed);
    // Simple glyph g's points kept as a component: its entry in load's bases, read first when it
    // is not (without counting its points against the budget); -1 when g is not a simple glyph
    // that reads whole.
    int32_t keptBase(uint32_t g, GlyphLoad& load);
    void keepBase(uint32_t g, int contours, int filePoints, GlyphLoad& load,
                  const GlyphContours& out);
    int appendBase(int32_t base, GlyphLoad& load, GlyphContours& out);

    // Big-endian reads through the checked reader: a read outside the file answers 0 and keeps
    // the first such failure, with its offset and `what` was expected there, for the message
    // that says the file is damaged.
    uint16_t u16(uint64_t at, const char* what) const;
    int16_t s16(uint64_t at, const char* what) const { return static_cast<int16_t>(u16(at, what)); }
    uint32_t u32(uint64_t at, const char* what) const;
    // Keeps a failure the reading found by its own checks (only the first is kept).
    void fail(uint64_t at, const std::string& expected) const { file_.fail(at, expected.c_str()); }
    bool inFile(uint64_t at, uint64_t n) const { return file_.fits(at, n); }

    // Reads the bytes at..at + n of the file being parsed into wholeFile_ unless they are there
    // already; does nothing for a parse over bytes in memory. Every look at the file's bytes
    // comes after it.
    void ensureRead(uint64_t at, uint64_t n) const {
        if (source_ == nullptr || n == 0 || at >= size_) return;
        // Most looks lie inside one block read already: decided here, without a call.
        const uint64_t block = at / kReadBlock;
        if (n <= kReadBlock - at % kReadBlock &&
            (blockLoaded_[block >> 6] >> (block & 63) & 1) != 0)
            return;
        readBlocks(at, n);
    }
    // ensureRead's reading, for a range inside the file.
    void readBlocks(uint64_t at, uint64_t n) const;

    static constexpr uint64_t kReadBlock = 8192;
    // Blocks read at least in one go while readAhead_ is set (a megabyte).
    static constexpr uint64_t kReadAheadBlocks = 128;
    // Frees the file's bytes: from the platform's working memory (huge pages) when the parse
    // reads most of a large file, from the heap (small pages) when a text reads a few ranges of
    // it, around each of which huge pages would fill megabytes.
    struct FileBytesFree {
        uint64_t size;
        bool working;
        void operator()(uint8_t* p) const noexcept;
    };
    std::unique_ptr<uint8_t, FileBytesFree> wholeFile_;  // the file, as far as parse has read it
    AFile* source_ = nullptr;                            // the file parse reads from, while it does
    mutable std::vector<uint64_t> blockLoaded_;  // a bit per kReadBlock bytes of wholeFile_ read
    bool readAhead_ = false;          // the parse reads most of the file: runs of kReadAheadBlocks
    std::vector<uint8_t> fileBytes_;  // the file, as parseSfnt read it from a stream
    const uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
    mutable CheckedReader file_;  // every range of the file is checked through it
    DynArray<TableEntry> tables_;
    Table glyfTable_;
    Table hmtxTable_;
    const uint8_t* hmtxBytes_ = nullptr;  // hmtxTable_'s bytes, checked and read (readGlyf)
    bool cffOutlines_ = false;
    std::vector<std::string>* faceNames_ = nullptr;  // set: list the faces' names, read nothing
    bool checkOnly_ = false;        // set: check the structure of every face, read nothing
    bool singleFaceNamed_ = false;  // set with faceNames_: a single font's face is listed too
    bool damaged_ = false;
    // The outlines are wanted: the glyph table's glyphs go straight into the font's slots, with
    // their metrics in Font::slotMetrics, rather than into records.
    bool intoSlots_ = false;
    // The face's directory is sound but holds neither TrueType nor PostScript outlines (a font
    // of pictures alone).
    mutable bool noOutlines_ = false;
    ReadBudget budget_;
};

}  // namespace velloran
