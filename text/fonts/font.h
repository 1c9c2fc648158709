#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/command_enabler.h"
#include "core/dyn_array.h"
#include "geometry/input_profile2.h"

class ReadBudget;

// Kind of a font file and of an installed-font entry.
enum FontFileType : int32_t {
    kFontType1 = 0,
    kFontTrueType = 1,
    kFontOpenType = 2,
    kFontNone = 3,
};

// One point of a glyph contour in font units; the low byte of onCurve is 1 for a point on the
// outline, 0 for a control point.
struct GlyphPoint {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t onCurve = 0;
};

using GlyphContour = DynArray<GlyphPoint>;

// The points of one contour inside a glyph's list.
template <typename Point>
class GlyphContourSpan {
  public:
    GlyphContourSpan(Point* data, int count) : data_(data), count_(count) {}
    int count() const { return count_; }
    Point* data() const { return data_; }
    Point& operator[](int i) const { return data_[i]; }
    Point* begin() const { return data_; }
    Point* end() const { return data_ + count_; }

  private:
    Point* data_;
    int count_;
};

namespace glyph_detail {
// A shared block that packed glyphs live in; freed when its last glyph goes.
struct PackedBlock;
void retain(PackedBlock* block) noexcept;
void release(PackedBlock* block) noexcept;
// n counts at once (none for n <= 0).
void retain(PackedBlock* block, int64_t n) noexcept;
void release(PackedBlock* block, int64_t n) noexcept;
// The bytes a block keeps before its glyphs: its header, a multiple of 16 (each glyph starts
// 4-byte aligned).
inline constexpr std::size_t kPackedHeaderBytes = 32;
// The bytes of a glyph packed narrow: the end of each contour, x and y of each point in 16 bits,
// then a bit for each, in whole words.
inline std::size_t narrowPackedBytes(int contours, int points) {
    const auto n = static_cast<std::size_t>(points);
    return sizeof(int32_t) * static_cast<std::size_t>(contours) + (4 * n + (n + 7) / 8 + 3) / 4 * 4;
}
}  // namespace glyph_detail

// A glyph's contours in one list of points (one allocation for the points, one for the
// contours' ends, however many contours): a font of tens of thousands of glyphs is read without
// an allocation per contour. Readers open a contour and append points to the last one.
//
// A finished glyph can be packed: its points and ends are then copied, at their size, into a
// block shared with the glyphs packed after it, and copies of it share them. The CFF reader keeps
// its glyphs that way: a CJK font reads tens of thousands of them, and a heap allocation each, on
// fresh pages, costs more than reading them (a TrueType font's few thousand are cheaper left in
// their own lists). Changing a packed glyph unpacks it first.
// Where every coordinate fits 16 bits and every point is plainly on or off the outline, the
// points are packed narrow (4 bytes and a bit each instead of 12) and widened on first reading,
// into the list's own storage: reading a narrow glyph from two threads at once needs decodeTo.
class GlyphContours {
  public:
    template <typename Owner, typename Point>
    class Iterator {
      public:
        Iterator(Owner* owner, int at) : owner_(owner), at_(at) {}
        GlyphContourSpan<Point> operator*() const { return (*owner_)[at_]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

      private:
        Owner* owner_;
        int at_;
    };

    GlyphContours() = default;
    GlyphContours(const GlyphContours& other);
    GlyphContours(GlyphContours&& other) noexcept;
    GlyphContours& operator=(const GlyphContours& other);
    GlyphContours& operator=(GlyphContours&& other) noexcept;
    ~GlyphContours() { glyph_detail::release(block_); }

    int count() const { return block_ != nullptr ? packedContours_ : ends_.count(); }
    bool isEmpty() const { return count() == 0; }
    int pointCount() const { return block_ != nullptr ? packedPointCount_ : points_.count(); }
    bool isPacked() const { return block_ != nullptr; }
    GlyphContourSpan<const GlyphPoint> operator[](int c) const {
        return {pointData() + start(c), endOf(c) - start(c)};
    }
    GlyphContourSpan<GlyphPoint> operator[](int c) {
        unpack();
        return {points_.data() + start(c), ends_[c] - start(c)};
    }
    Iterator<const GlyphContours, const GlyphPoint> begin() const { return {this, 0}; }
    Iterator<const GlyphContours, const GlyphPoint> end() const { return {this, count()}; }
    Iterator<GlyphContours, GlyphPoint> begin() {
        unpack();
        return {this, 0};
    }
    Iterator<GlyphContours, GlyphPoint> end() { return {this, count()}; }
    // Where contour c starts in points().
    int start(int c) const { return c > 0 ? endOf(c - 1) : 0; }
    // Every point of every contour, in order.
    GlyphContourSpan<const GlyphPoint> points() const { return {pointData(), pointCount()}; }
    GlyphContourSpan<GlyphPoint> points() {
        unpack();
        return {points_.data(), points_.count()};
    }

    // Empties the list, keeping its storage (a reader's scratch glyph).
    void clear() {
        dropPacked();
        points_.setCount(0);
        ends_.setCount(0);
    }
    // A new, empty last contour.
    void openContour() {
        unpack();
        ends_.append(points_.count());
    }
    // Appends to the last contour (opened first when there is none).
    void appendPoint(const GlyphPoint& p) {
        unpack();
        if (ends_.isEmpty()) openContour();
        points_.append(p);
        ends_[ends_.count() - 1] = points_.count();
    }
    // A new last contour of n zeroed points for the caller to fill (reservePoints first, for
    // a glyph's contours in one allocation).
    GlyphPoint* appendContour(int n) {
        unpack();
        const int at = points_.count();
        points_.setCount(at + n);
        ends_.append(points_.count());
        return points_.data() + at;
    }
    // A whole contour after the others.
    void append(GlyphContourSpan<const GlyphPoint> contour) {
        openContour();
        for (const GlyphPoint& p : contour)
            appendPoint(p);
    }
    void append(const GlyphContour& contour) { append({contour.data(), contour.count()}); }
    // Drops the last contour and its points.
    void removeLast() {
        unpack();
        if (ends_.isEmpty()) return;
        ends_.setCount(ends_.count() - 1);
        points_.setCount(ends_.isEmpty() ? 0 : ends_[ends_.count() - 1]);
    }
    // Room for this many more points without a new allocation; a list that glyph after glyph
    // is read into grows by half its size at least, so that reading them all costs no more than
    // their points.
    void reservePoints(int more) {
        unpack();
        const int needed = points_.count() + more;
        if (needed > points_.capacity())
            points_.reserve(std::max(needed, points_.capacity() + points_.capacity() / 2));
    }
    // Becomes a packed copy of other's contours (an empty list stays unpacked and allocates
    // nothing); other is left as it was.
    void assignPacked(const GlyphContours& other);
    // Packs this list in place, giving its own storage back.
    void pack();
    // out becomes an unpacked copy; reads nothing but this list's packed data, so several
    // threads may decode one glyph at once.
    void decodeTo(GlyphContours& out) const;
    bool isNarrow() const { return block_ != nullptr && (packed_ & kNarrowBit) != 0; }
    // Every packed list of lists[0..n) lets go of its glyph and is left empty, one count given
    // back for each run of neighbours in the same block rather than one each (an atomic step
    // each): a font's thousands of slots share one block. Lists not packed stay as they are.
    static void dropAllPacked(GlyphContours* lists, int n) noexcept;
    // One past the last point of contour c in points().
    int contourEnd(int c) const { return endOf(c); }
    // A narrow list's points as packed, for readers that take them without widening them (which
    // any number of threads may do at once): x and y of point i at xy[2 * i] and xy[2 * i + 1],
    // bit i % 8 of on[i / 8] set for a point on the outline. Null for a list that is not narrow.
    const int16_t* narrowXY() const {
        return isNarrow() ? reinterpret_cast<const int16_t*>(packedPointsAt()) : nullptr;
    }
    const uint8_t* narrowOn() const {
        return isNarrow() ? reinterpret_cast<const uint8_t*>(
                                reinterpret_cast<const int16_t*>(packedPointsAt()) +
                                2 * static_cast<std::size_t>(packedPointCount_))
                          : nullptr;
    }

  private:
    friend class GlyphPackList;
    // Writes `points` points and the ends of `contours` contours at `at` in the packed form:
    // narrow when every point fits it (found in the same pass that writes the 16-bit
    // coordinates, which are written again wide when one does not), else wide. `at` has room
    // for the form chosen, the wide one when it is not known. True when written narrow.
    static bool writePacked(const GlyphPoint* from, const int32_t* ends, int contours, int points,
                            unsigned char* at);
    // Makes this list a view of a glyph written at `at` in `block`, which it takes a count on.
    void viewAt(const unsigned char* at, int contours, int points, bool narrow,
                glyph_detail::PackedBlock* block);
    // The same, taking over a count on block that the caller holds. Inline: a whole font's
    // packed glyphs are given to their slots by the thousand.
    void viewHeldAt(const unsigned char* at, int contours, int points, bool narrow,
                    glyph_detail::PackedBlock* block) {
        dropPacked();
        points_ = DynArray<GlyphPoint>();
        ends_ = DynArray<int32_t>();
        // Every glyph starts 4-byte aligned, which leaves the low bit for the form.
        packed_ = reinterpret_cast<std::uintptr_t>(at) | (narrow ? kNarrowBit : 0);
        packedPointCount_ = points;
        packedContours_ = contours;
        block_ = block;
    }
    const GlyphPoint* pointData() const {
        if (block_ == nullptr) return points_.data();
        return (packed_ & kNarrowBit) == 0 ? reinterpret_cast<const GlyphPoint*>(packedPointsAt())
                                           : widened();
    }
    const GlyphPoint* widened() const;
    int endOf(int c) const { return block_ != nullptr ? packedEnds()[c] : ends_[c]; }
    // A packed list's ends, where its glyph starts in the block, and its points after them.
    const int32_t* packedEnds() const {
        return reinterpret_cast<const int32_t*>(packed_ & ~kNarrowBit);
    }
    const unsigned char* packedPointsAt() const {
        return reinterpret_cast<const unsigned char*>(packedEnds() + packedContours_);
    }
    void unpack() {
        if (block_ != nullptr) unpackSlow();
    }
    void unpackSlow();
    void dropPacked() noexcept;
    // dropPacked without letting go of the block's count.
    void forgetPacked() noexcept;

    // Unpacked: the points. Packed narrow: the points once widened (empty until read).
    mutable DynArray<GlyphPoint> points_;
    DynArray<int32_t> ends_;  // one past the last point of each contour
    // While packed: the points and ends in the shared block, which this list holds a count on.
    // While packed: where the glyph starts in the shared block (its ends, 4-byte aligned), with
    // kNarrowBit set when its points are narrow; they follow the ends, the narrow ones as x and
    // y of each point, then a bit per point. One word rather than a pointer to each part: a
    // font's slots and records hold one list each, by the thousand.
    static constexpr std::uintptr_t kNarrowBit = 1;
    std::uintptr_t packed_ = 0;
    int32_t packedPointCount_ = 0;
    int32_t packedContours_ = 0;
    glyph_detail::PackedBlock* block_ = nullptr;
};

// Glyphs packed one at a time, each right after it is read while its points are still in
// cache, into storage this list keeps from one font to the next (keep one per thread); `finish`
// makes them all one shared block, one allocation for a whole font: the list's storage itself
// when the glyphs fill half of it or more (the list makes new storage of that size for the next
// font), else a copy of their exact size.
class GlyphPackList {
  public:
    GlyphPackList() = default;
    GlyphPackList(const GlyphPackList&) = delete;
    GlyphPackList& operator=(const GlyphPackList&) = delete;
    ~GlyphPackList();

    // Forgets the glyphs added, keeping the storage (unless a very large font grew it).
    void clear();
    // Packs every contour of glyph (which has at least one) as the glyph of `position`.
    void add(int position, const GlyphContours& glyph);
    // Room for a glyph of `contours` contours (at least one) and `points` points that its reader
    // packs narrow itself: the end of each contour, then x and y of each point and a bit for
    // each, laid out as narrowXY and narrowOn give them, the bits past the last point clear.
    // addNarrow adds it as the glyph of `position`; until then nothing is added.
    struct NarrowRoom {
        int32_t* ends;
        int16_t* xy;
        uint8_t* on;
    };
    // Both inline: a whole font's glyphs are packed by the thousand, and the calls cost as much
    // as the work.
    NarrowRoom narrowRoom(int contours, int points) {
        unsigned char* at = roomFor(glyph_detail::narrowPackedBytes(contours, points));
        auto* xy =
            reinterpret_cast<int16_t*>(at + sizeof(int32_t) * static_cast<std::size_t>(contours));
        return NarrowRoom{reinterpret_cast<int32_t*>(at), xy,
                          reinterpret_cast<uint8_t*>(xy + 2 * static_cast<std::size_t>(points))};
    }
    void addNarrow(int position, int contours, int points) {
        // Made in place: an entry built from values needs none of appending's care for an item
        // that lies in the array itself.
        const int n = entries_.count();
        entries_.setCount(n + 1);
        entries_[n] = Entry{usedBytes_, position, contours, points, true};
        usedBytes_ += glyph_detail::narrowPackedBytes(contours, points);
    }
    // The glyphs added so far.
    int count() const { return entries_.count(); }
    // Glyph `entry` (in the order added, below count) as packed, when it is narrow: its ends, its
    // points and bits, laid out as narrowRoom gives them. Valid until the next glyph is added.
    struct NarrowView {
        const int32_t* ends = nullptr;
        const int16_t* xy = nullptr;
        const uint8_t* on = nullptr;
        int contours = 0;
        int points = 0;
    };
    bool narrowView(int entry, NarrowView& view) const;
    // outs[position] of each glyph added becomes a packed view of it in one new block.
    void finish(GlyphContours* const* outs);

  private:
    // Room for n more bytes at usedBytes_; growing, the rare case, is a call of its own.
    unsigned char* roomFor(std::size_t n) {
        if (usedBytes_ + n > capacityBytes_) [[unlikely]]
            growFor(n);
        return bytes() + usedBytes_;
    }
    void growFor(std::size_t n);
    // Storage of `capacity` bytes, the bytes used so far copied into it.
    void regrow(std::size_t capacity);
    unsigned char* bytes() const {
        return reinterpret_cast<unsigned char*>(storage_) + glyph_detail::kPackedHeaderBytes;
    }

    struct Entry {
        std::size_t at = 0;  // byte offset in bytes_
        int32_t position = 0;
        int32_t contours = 0;
        int32_t points = 0;
        bool narrow = false;
    };
    // A block of its own, which finish may give to the glyphs; its bytes start 16-byte aligned,
    // so that every glyph starts 4-byte aligned.
    glyph_detail::PackedBlock* storage_ = nullptr;
    std::size_t capacityBytes_ = 0;
    std::size_t givenBytes_ = 0;  // the size of the storage finish last gave away
    std::size_t usedBytes_ = 0;
    DynArray<Entry> entries_;
};

// One glyph as a reader produced it, in font units.
struct GlyphRecord {
    uint32_t code = 0;  // the slot's code (TrueType, OpenType) or the encoded code (Type 1)
    std::string name;   // Type 1 glyph name without its leading "/"; empty otherwise
    GlyphContours contours;
    int32_t leftBearing = 0;
    int32_t advance = 0;
    // The glyph's data is broken: its slot is left empty, as for a character the font lacks.
    bool damaged = false;
};

namespace velloran {

// An outline font read by our own readers: for a set of character codes (the glyph slots) it
// holds each glyph's outline in em units, its advance width and left side bearing.
class Font : public CommandEnabler {
  public:
    // Reads one font file into the font given at construction. Failure shows only in the font's
    // status and in records left out.
    class Parser {
      public:
        virtual ~Parser() = default;
        virtual void parse(const char* path, bool skipOutlines) = 0;
    };

    int32_t infoA = 0;
    int32_t infoB = 0;
    FontFileType fontType = kFontNone;
    std::string fontName;       // selects the face of a collection and the font of a CFF font set
    std::string filePath;       // empty for a font read back from a scene file
    int32_t type1Encoding = 0;  // 0 standard, 1 ISO Latin 1, 2 the font's own
    int32_t yMax = 0;
    int32_t yMin = 0;
    int32_t xMax = 0;
    int32_t xMin = 0;
    int32_t unitsPerEm = 2048;
    DynArray<GlyphRecord> glyphRecords;  // emptied once the glyphs are scaled
    // A reader that builds the outlines may put each glyph straight into its slot (slotGlyphs)
    // instead of into a record, and give the slot's metrics here, one for each slot from the
    // first, in font units: a whole font's records are a block as large as its packed glyphs,
    // written, then read and moved once more. scaleGlyphs takes them as it takes records' (a
    // broken glyph's slot is left empty), and empties the list; a font that failed keeps none of
    // those glyphs.
    struct SlotMetrics {
        int32_t advance = 0;
        int32_t leftBearing = 0;
        bool damaged = false;
    };
    std::vector<SlotMetrics> slotMetrics;
    int32_t status = 0;  // 1 after a reader reported an error
    std::string statusMessage;
    // Slots left empty because their glyph's data was broken (the rest of the font was read).
    int32_t damagedGlyphs = 0;
    // The file path a scene file gave the font. Never read from: a font read back is rebuilt from
    // the installed fonts, to which the reader of its text block may add that file.
    std::string savedFilePath;
    double mWidth = 0.0;  // left side bearing plus advance of "M", em units
    bool hasCharList = false;
    DynArray<uint32_t> charList;
    DynArray<float> advances;
    DynArray<float> leftBearings;
    float bboxHeight = 0.0f;
    float bboxWidth = 0.0f;

    // No file: 256 empty slots, nothing read.
    Font();
    // Reads the file at once. charList (sorted ascending, may be null) is changed in place:
    // remapped and given the letter "M", then copied.
    Font(bool skipOutlines, FontFileType type, const char* fullName, const char* path,
         DynArray<uint32_t>* charList);
    Font(const Font& other);
    Font& operator=(const Font& other);
    ~Font() override;

    // The font a TrueType file read for charList gives (sorted ascending; changed in place as the
    // reading constructor changes it), taken from whole, the same file read with its outlines for
    // its first 256 codes: null where the two could differ (another kind of file, a code past
    // those or one whole has nothing for, a damaged glyph or a failed read), and the file is read.
    static std::unique_ptr<Font> ofFirstCodes(const Font& whole, DynArray<uint32_t>* charList);

    void assign(const Font& other);

    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "Font"; }

    // The outline of the code's slot, built from the slot's points; an empty outline when the
    // code has none.
    InputProfile2 glyphOutline(uint32_t code) const;
    // One slot per listed code, or 256 without a list.
    int slotCount() const { return glyphs_.count(); }
    // The slots' glyphs in font units, slotCount() of them, for a reader that fills them itself
    // (see slotMetrics); empty until then.
    GlyphContours* slotGlyphs() { return glyphs_.data(); }
    // The outline of a slot (0 to slotCount() - 1); an empty outline outside.
    InputProfile2 slotOutline(int slot) const;
    // The advance of the code's slot in em units; 0 when the font lacks the character.
    // Codes are Unicode.
    float advanceWidth(uint32_t code) const;
    // Whether the font draws the code: its slot has an advance or an outline. A combining mark
    // has an outline and no advance of its own (it sits on the letter before it).
    bool hasGlyph(uint32_t code) const;
    // Turns the glyph records into outlines and metrics: 0, or -1 when a reader failed.
    int scaleGlyphs();
    // A reader reports an error: status 1 with the text.
    void reportError(const char* message);
    // A reader found the file's structure broken (cut short, pointing outside itself, lacking
    // what every font of its kind holds): status 1 with damagedFontMessage of the file, followed
    // by where the reader stopped and what it expected there ("at byte 1234: expected ...").
    void reportDamaged(const std::string& where = std::string());
    // A reader went over its read budget: refused as a damaged file is, the budget's message
    // after the damage notice, and the records read so far given back.
    void reportOverBudget(const ReadBudget& budget);
    // The slot of a code, or -1.
    int slotOf(uint32_t code) const;
    // While the list of codes is indexed as it is (a long list of codes below 65536, rising): the
    // words of 64 codes up to its last one's, and word w's listed codes, bit c % 64 for code c.
    // No words for a list not indexed.
    int listedWords() const {
        return indexedCount_ == charList.count() ? static_cast<int>(codeWords_.size()) : 0;
    }
    uint64_t listedBits(int w) const { return codeWords_[static_cast<size_t>(w)].listed; }

  private:
    // The letter M put into a sorted list of codes where it lacks it (always read, for mWidth),
    // and the list taken as the font's.
    void takeCodeList(DynArray<uint32_t>* list);
    void registerKeywords();
    // Gives a font read without a list of codes a slot for each code its records hold past the
    // first 256.
    void widenToRecords();

    // A long list of codes, all below 65536 and rising, as one bit a code: a code's slot is the
    // number of listed codes before it, counted a word of 64 codes at a time. A whole font's
    // outlines look every code up, and a search by halves waits for each of its steps in turn.
    struct CodeWord {
        uint64_t listed = 0;  // bit c % 64 for each listed code c of this word
        int32_t before = 0;   // listed codes below this word's first
    };
    // Indexes charList as it is (nothing for a short or unsuitable list).
    void indexCodes();
    std::vector<CodeWord> codeWords_;
    int indexedCount_ = 0;  // the codes indexed

    bool listSorted_ = true;  // a sorted list is searched by halves
    // The scaled glyphs: every slot's points, in font units, taken over from its record; an
    // outline is built from them each time it is asked for. Callers ask for the few characters
    // they set, and thousands of curve arrays kept for every glyph cost more to build and free
    // than reading the whole file.
    DynArray<GlyphContours> glyphs_;
    bool slotsFilled_ = false;             // scaleGlyphs has put glyphs into the slots
    float scale_ = 0.0f;                   // em units per font unit
    FontFileType scaledType_ = kFontNone;  // the file type the points were read as
};

// What a user is told of a font file that is damaged.
std::string damagedFontMessage(const std::string& path);
// The same, with where the reader found the damage ("at byte 1234: expected ...", or nothing).
std::string damagedFontMessage(const std::string& path, const std::string& where);
// What a user is told of a font file whose characters are pictures alone (no outline to build a
// letter from).
std::string noOutlinesFontMessage(const std::string& path);
// What a user is told of a font file some of whose glyphs are damaged.
std::string damagedGlyphsMessage(const std::string& path);

// By extension, without regard to case: ".pfa"/".pfb" and ".ttf"/".otf"/".ttc".
bool isType1FontFile(const char* path);
bool isTrueTypeFontFile(const char* path);

}  // namespace velloran
