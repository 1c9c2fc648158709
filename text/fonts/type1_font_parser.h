#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/checked_reader.h"
#include "core/dyn_array.h"
#include "core/matrix4.h"
#include "core/read_budget.h"
#include "text/fonts/charstring_state.h"
#include "text/fonts/font.h"

namespace velloran {

// Reads a PostScript Type 1 font, ASCII (PFA) or segmented binary (PFB), into the glyph records
// of a font: every glyph whose name has a code in the font's encoding, with its side bearing and
// advance; accented glyphs made with seac are assembled at the end.
//
// The file is read into memory once; every count, length and segment size it declares is checked
// against the bytes that are really there.
class Type1FontParser : public Font::Parser {
  public:
    // One code of an encoding; code -1 ends a table, a null name marks a code without glyph.
    struct EncodingEntry {
        int32_t code;
        const char* name;
    };

    struct Type1Subr {
        int32_t index = 0;
        DynArray<uint8_t> bytes;  // decrypted, with the lenIV leading bytes
    };

    // The five seac operands and the code of the glyph that asked.
    struct SeacRequest {
        int32_t asb = 0;
        int32_t adx = 0;
        int32_t ady = 0;
        int32_t bchar = 0;
        int32_t achar = 0;
        int32_t code = 0;
        int32_t record = -1;  // the asking glyph's record
    };

    // Nested subroutine calls allowed, and charstring bytes one glyph may run; only a damaged
    // font comes near either.
    static constexpr int32_t kMaxSubrDepth = 11;
    static constexpr int32_t kMaxGlyphBytes = 1 << 17;
    static constexpr int32_t kMaxGlyphPoints = 1 << 18;
    // Longest charstring or subroutine kept; real ones are a few hundred bytes.
    static constexpr int32_t kMaxCharstringLength = 65535;

    explicit Type1FontParser(Font* target);
    ~Type1FontParser() override;
    Type1FontParser(const Type1FontParser&) = delete;
    Type1FontParser& operator=(const Type1FontParser&) = delete;

    void parse(const char* path, bool skipOutlines) override;
    // The same over a file's bytes already in memory.
    void parseBytes(const uint8_t* data, int32_t size);

    // Interprets plain (decrypted) charstring bytes from `start` into the state's record.
    void interpretCharstring(const uint8_t* bytes, int32_t length, int32_t start,
                             CharstringState& state);

    static const EncodingEntry* standardEncoding();
    static const EncodingEntry* isoLatin1Encoding();
    // Adobe StandardEncoding 169 to 251, for the accent of seac.
    static const EncodingEntry* standardAccents();
    // The code of the first entry with that name, or -1.
    static int32_t codeOf(const EncodingEntry* table, std::string_view name);

    Font* font;
    int32_t fileFormat = 0;   // 0 not yet known, 1 ASCII file, 3 segmented binary file
    int32_t segmentType = 0;  // 0 ASCII, 1 binary, 2 end of file
    int32_t segmentLength = 0x7FFFFFFF;
    int32_t segmentEnd = 0;
    uint16_t eexecKey = 0;
    int32_t lenIV = 4;
    bool hasFontMatrix = false;
    Matrix4 fontMatrix;
    const EncodingEntry* encodingTable;
    std::vector<std::string> encodingNames;  // the font's own encoding, by code
    DynArray<Type1Subr> subrs;
    int32_t subrDepth = 0;
    bool inFlex = false;
    DynArray<SeacRequest> seacRequests;

  private:
    void parseType1();
    bool readSegmentHeader();
    int readByte();  // the next byte of the segment, -1 at its end
    std::string readClearWord();
    void readFontMatrix();
    void readEncoding(int32_t count);
    // eexec: the next cipher byte (binary or a hexadecimal pair) of the segment, -1 at its end.
    int nextCipherByte();
    int decryptByte();
    std::string readDecryptedWord();
    // Reads n decrypted bytes and decrypts them again as a charstring (unless lenIV < 0);
    // false when the segment ends first.
    bool readCharstring(int32_t n, DynArray<uint8_t>& out);
    void readSubrs(int32_t count);
    void readCharStrings(int32_t count);
    void useEncoding(const EncodingEntry* table);
    int32_t codeOfGlyph(const std::string& name) const;
    const Type1Subr* findSubr(int32_t index) const;

    void runCharstring(const uint8_t* bytes, int32_t length, int32_t start, CharstringState& state);
    void addPoint(CharstringState& state, int32_t kind, int32_t dx, int32_t dy, bool onCurve,
                  bool mapped);
    void mapPoint(int32_t& x, int32_t& y) const;
    void drawFlex(CharstringState& state);
    void closePath(CharstringState& state);
    void applySeacAccents();
    // One record per character: a glyph named for a character keeps it (a plain name wins over
    // a variant), the encoding's codes no name claimed take their glyphs, and a few characters
    // that look like a glyph the font has take it when the font has none of their own.
    void settleCodes();

    const uint8_t* data_ = nullptr;
    int32_t size_ = 0;
    CheckedReader bytes_;  // ranges read from data_ by their length fields
    int32_t pos_ = 0;
    DynArray<uint8_t> file_;
    std::vector<EncodingEntry> ownTable_;
    std::unordered_map<std::string_view, int32_t> nameIndex_;  // of encodingTable
    // Per glyph record read: the glyph's code in the font's encoding (-1 for none), whether its
    // name stands for a character, and whether as a variant ("a.sc").
    struct NamedGlyph {
        int32_t encoded = -1;
        bool named = false;
        bool variant = false;
    };
    std::vector<NamedGlyph> named_;
    bool damaged_ = false;         // a segment or a list of programs was cut short
    bool sawCharStrings_ = false;  // the glyph programs' list was met
    int32_t budget_ = 0;
    // What the whole read of the file may build: going over refuses the font.
    ReadBudget readBudget_;
};

}  // namespace velloran
