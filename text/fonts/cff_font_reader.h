#pragma once

#include <cstdint>

#include "core/checked_reader.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "text/fonts/charstring_state.h"

class ByteStream;

namespace velloran {
class TrueTypeFontParser;
}

// Reads the "CFF " table of an OpenType font with PostScript outlines and turns the charstring
// of every glyph slot of the owning parser into a glyph record of its font.
//
// The table is read once into memory; every count, offset and length taken from it is checked
// against the bytes held, so a damaged table gives fewer glyphs or none, never a read outside it.
class CffFontReader {
  public:
    // One DICT operand: an integer or a real.
    struct DictOperand {
        bool isReal = false;
        int32_t intValue = 0;
        float realValue = 0.0f;

        int32_t asInt() const;
        float asFloat() const;
    };

    explicit CffFontReader(velloran::TrueTypeFontParser* owner);
    ~CffFontReader();
    CffFontReader(const CffFontReader&) = delete;
    CffFontReader& operator=(const CffFontReader&) = delete;

    // Font units per em of the file (its head table): FontMatrix maps charstring units to ems,
    // and the glyph records are kept in the file's units. 1000 when not set.
    void setUnitsPerEm(int32_t units) { unitsPerEm_ = units > 0 ? units : 1000; }
    // The bytes from the table to the end of the file, when known: read into storage of that
    // size at once.
    void setSizeHint(uint64_t bytes) { sizeHint_ = bytes; }
    // The header, INDEXes and DICTs of the table at the file offset; false stops the font.
    bool readTable(ByteStream& stream, int32_t tableOffset);
    // One glyph record per position of the owner's character map, in order.
    bool readGlyphs(ByteStream& stream);
    // readTable met an INDEX or header reaching outside the table: the file is damaged.
    bool damaged() const { return damaged_; }
    // Where in the table the damage was found (an offset from the table's start) and what was
    // expected there.
    const CheckedReader::Failure& failure() const { return failure_; }

    // Decodes the DICT operand at data[0 ... size): the bytes it takes, or 0 when the first byte
    // is not an operand or the number is malformed or cut short.
    static int32_t readDictOperand(const uint8_t* data, int32_t size, DictOperand& out);

    // Nested subroutine calls allowed below a charstring (the Type 2 limit).
    static constexpr int32_t kMaxSubrDepth = 10;
    // Charstring bytes one glyph may run, subroutines included, and points it may make; only a
    // damaged font (subroutines calling each other in a fan) comes near either.
    static constexpr int32_t kMaxGlyphBytes = 1 << 17;
    static constexpr int32_t kMaxGlyphPoints = 1 << 18;

  private:
    // An INDEX: item i spans offsets[i] - 1 ... offsets[i + 1] - 1 from dataStart.
    struct Index {
        int32_t count = 0;
        int32_t dataStart = 0;  // table position of the data
        int32_t end = 0;        // table position just past the INDEX
        DynArray<uint32_t> offsets;
    };

    struct CffTopDict {
        int32_t version = 0;
        int32_t Notice = 0;
        int32_t FullName = 0;
        int32_t FamilyName = 0;
        int32_t Weight = 0;
        int32_t noticeTwo = 0;
        bool isFixedPitch = false;
        int32_t ItalicAngle = 0;
        int32_t UnderlinePosition = -100;
        int32_t UnderlineThickness = 50;
        int32_t PaintType = 0;
        int32_t CharstringType = 2;
        float FontMatrix[6] = {0.001f, 0.0f, 0.0f, 0.001f, 0.0f, 0.0f};
        int32_t UniqueID = 0;
        int32_t FontBBox[4] = {0, 0, 0, 0};
        int32_t charset = 0;
        int32_t Encoding = 0;
        int32_t CharStrings = 0;
        int32_t PrivateSize = 0;
        int32_t PrivateOffset = 0;
        int32_t SyntheticBase = 0;
        int32_t PostScript = 0;
        bool isCidKeyed = false;
        int32_t FDSelect = 0;
        int32_t FDArray = 0;
    };

    struct CffPrivateDict {
        int32_t Subrs = 0;
        int32_t defaultWidthX = 0;
        int32_t nominalWidthX = 0;
    };

    // One Font DICT of a CID-keyed font: its local subroutines.
    struct FdEntry {
        int32_t bias = 0;
        Index subrs;
    };

    struct FdRange {
        int32_t firstGlyph = 0;
        int32_t fd = 0;
    };

    // Bytes of the table from position `at`, or null when fewer than n remain.
    const uint8_t* bytesAt(int64_t at, int64_t n) const;
    bool readIndex(int32_t at, Index& index) const;
    // Item i of an index as a span; false when the item lies outside the table.
    bool item(const Index& index, int32_t i, const uint8_t*& data, int32_t& length) const;
    static int32_t biasFor(int32_t count);

    void parseTopDict(const uint8_t* data, int32_t length, CffTopDict& dict, bool topLevel);
    void parsePrivateDict(const uint8_t* data, int32_t length, int32_t privateOffset,
                          CffPrivateDict& dict);
    bool readFdSelect(int32_t at, int32_t glyphCount);
    int32_t fdOfGlyph(int32_t glyph) const;

    void interpretGlyph(int32_t glyph, GlyphRecord& record);
    // Runs one charstring; false once the glyph has ended (endchar) or was given up.
    bool runCharstring(const uint8_t* code, int32_t length, CharstringState& state, int32_t depth);
    bool callSubr(const Index& subrs, int32_t bias, int32_t number, CharstringState& state,
                  int32_t depth);
    bool arithmetic(int32_t op, CharstringState& state);
    // Steps are in 1/65536 font units.
    void addPoint(CharstringState& state, int32_t kind, int64_t dx, int64_t dy, bool onCurve);
    void curve(CharstringState& state, int64_t dx1, int64_t dy1, int64_t dx2, int64_t dy2,
               int64_t dx3, int64_t dy3);
    // A 16.16 point in charstring units as stored: whole units, through the font matrix.
    void storedPoint(int64_t fixedX, int64_t fixedY, int32_t& x, int32_t& y) const;
    void closeContour(CharstringState& state);

    velloran::TrueTypeFontParser* parser_;
    int32_t tableOffset_ = 0;
    DynArray<uint8_t> table_;    // the table's bytes up to the end of the file
    CheckedReader bytes_;        // every range of the table is checked through it
    bool inParserFile_ = false;  // the table lies in the parser's file, not in table_
    CffTopDict topDict_;
    CffPrivateDict privateDict_;
    bool widthPending_ = false;
    bool stemsPending_ = false;
    int32_t globalBias_ = 0;
    int32_t localBias_ = 0;
    int32_t hintCount_ = 0;
    int32_t currentGlyph_ = 0;
    int32_t currentFd_ = -1;
    Index strings_;
    Index globalSubrs_;
    Index charStrings_;
    Index localSubrs_;
    DynArray<FdRange> fdRanges_;
    DynArray<FdEntry> fontDicts_;
    bool hasFontMatrix_ = false;
    int32_t unitsPerEm_ = 1000;
    uint64_t sizeHint_ = 0;
    mutable bool damaged_ = false;
    mutable CheckedReader::Failure failure_;  // the first damage found
    // Notes that the table is damaged at `at` (from the table's start), where `expected` was
    // not found; false, for the reading that stops. The first damage found is kept.
    bool markDamaged(int64_t at, const char* expected) const {
        if (!damaged_)
            failure_ = CheckedReader::Failure{static_cast<uint64_t>(at < 0 ? 0 : at), expected};
        damaged_ = true;
        return false;
    }
    Matrix4 fontMatrix_;
    int32_t transient_[32] = {};  // put / get storage of one glyph
    uint32_t randomState_ = 1;
    int32_t budget_ = 0;   // charstring bytes the glyph may still run
    GlyphRecord scratch_;  // the glyph being drawn
};
