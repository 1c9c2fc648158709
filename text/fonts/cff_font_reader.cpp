/*
 * Turns a font's CFF table into glyph outlines. readTable has to run first: it finds the table's
 * bytes, follows the chain of INDEXes behind the header, and fills the DICTs, subroutine INDEXes
 * and font-number ranges that drawing needs. readGlyphs then goes through the parser's character
 * map and has interpretGlyph run the charstring of the glyph at that position, a stack program
 * whose drawing operators reach scratch_ through addPoint. Subroutine calls share the operand
 * stack in CharstringState and the members budget_, hintCount_, widthPending_ and stemsPending_,
 * which interpretGlyph sets anew for a glyph.
 */
#include "text/fonts/cff_font_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_stream.h"
#include "core/system_utils.h"
#include "text/fonts/truetype_font_parser.h"

namespace cff_detail {

constexpr int64_t kOne = 65536;  // 1.0 in the 16.16 values the charstring stack holds

// Like s16 and uN, reads big-endian bytes without a bounds check; callers first obtain the range
// from bytesAt or compare against the remaining length.
int32_t u16(const uint8_t* p) {
    return (p[0] << 8) | p[1];
}

int16_t s16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1]));
}

uint32_t uN(const uint8_t* p, int32_t size) {
    uint32_t v = 0;
    for (int32_t i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Whole part of a 16.16 stack value, truncated toward zero.
int32_t whole(int32_t v) {
    // A plain shift would round negative values down: -1.5 is -98304, which shifted gives -2,
    // while negating first gives -1. The negation is done in 64 bits because INT32_MIN has no
    // 32-bit counterpart.
    return static_cast<int32_t>(v >= 0 ? v >> 16 : -((-static_cast<int64_t>(v)) >> 16));
}

// Saturates to the whole numbers a 16.16 value can hold, so the multiplication by kOne stays
// within 32 bits.
int32_t fixedFromInt(int64_t v) {
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    return static_cast<int32_t>(v * kOne);
}

// A 16.16 coordinate in whole font units: first to the nearest 1/1024 unit (halves away from
// zero), then down. Fractional steps leave sums such as 388.99998 that must store as 389, while
// 361.7 stores as 361: the outlines other renderers draw from the same font agree with these.
int32_t storedUnits(int64_t v) {
    // One 16.16 step below 389 is 25493503; scaled and rounded it becomes 398336, exactly 389 *
    // 1024, and stores as 389. 361.7 becomes 370381 and stores as 361.
    const int64_t magnitude = ((v < 0 ? -v : v) * 1024 + kOne / 2) / kOne;
    const int64_t fine = v < 0 ? -magnitude : magnitude;
    // Integer division truncates toward zero, so the negative side adds 1023 first to round down:
    // -0.5 is -512 here, and -(1535 / 1024) gives -1.
    const int64_t units = fine >= 0 ? fine / 1024 : -((-fine + 1023) / 1024);
    if (units > INT32_MAX) return INT32_MAX;
    if (units < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(units);
}

// A matrix entry from a float FontMatrix times the em size: 1/2816 written as a float times 2816
// is 1 within float precision, and must map a step of 100 to 100, not 99.
double snapped(double value) {
    const double whole = std::round(value);
    return std::fabs(value - whole) < 1e-5 ? whole : value;
}

// Sums of steps are held to a range in which every product above stays finite and exact.
constexpr int64_t kMaxFixed = int64_t{1} << 46;

int32_t clampedUnits(double units) {
    // NaN is the one value unequal to itself. It has to go before the clamp, which would let it
    // through to a cast that is undefined for it; the limits keep other values inside int32_t.
    if (!(units == units)) return 0;
    return static_cast<int32_t>(std::clamp(units, -1e9, 1e9));
}

// The text a real DICT operand spells, nibble by nibble; false when malformed or cut short.
bool realText(const uint8_t* data, int32_t size, int32_t& used, char* text, int32_t textSize) {
    static const char* const kNibble[] = {"0", "1", "2", "3", "4",  "5", "6", "7",
                                          "8", "9", ".", "E", "E-", "",  "-", ""};
    // The walk starts at byte 1 because byte 0 is the 30 that announces a real. The bytes 1E 3A 5F
    // spell "3.5": nibbles 3, A for the point, 5, and F for the end, with used set to 3.
    int32_t length = 0;
    for (int32_t i = 1; i < size; ++i) {
        for (int shift = 4; shift >= 0; shift -= 4) {
            const int nibble = (data[i] >> shift) & 0xF;
            if (nibble == 0xF) {
                text[length] = 0;
                used = i + 1;
                return true;
            }
            if (nibble == 0xD) return false;
            for (const char* c = kNibble[nibble]; *c; ++c) {
                // Leaves one place for the terminating zero written when the end nibble arrives.
                if (length >= textSize - 1) return false;
                text[length++] = *c;
            }
        }
    }
    return false;
}

}  // namespace cff_detail

int32_t CffFontReader::DictOperand::asInt() const {
    if (!isReal) return intValue;
    // The range is tested before the cast, since converting a NaN or a float outside int32_t is
    // undefined. 2147483647.0f rounds to 2^31 as a float, so the first test also catches that
    // value.
    if (!(realValue == realValue)) return 0;
    if (realValue >= 2147483647.0f) return 2147483647;
    if (realValue <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int32_t>(realValue);  // truncates toward zero
}

float CffFontReader::DictOperand::asFloat() const {
    return isReal ? realValue : static_cast<float>(intValue);
}

CffFontReader::CffFontReader(velloran::TrueTypeFontParser* owner) : parser_(owner) {
    Matrix4::identity(fontMatrix_);
}

CffFontReader::~CffFontReader() = default;

// The bounds gate for offsets counted from the start of the table; null means the range leaves it.
// When the parser holds the file, bytes_ serves for the size check alone, because its pointer was
// obtained for a single byte; the bytes themselves are requested from the parser at their absolute
// position.
const uint8_t* CffFontReader::bytesAt(int64_t at, int64_t n) const {
    if (at < 0 || n < 0) return nullptr;
    const auto from = static_cast<uint64_t>(at);
    if (!bytes_.fits(from, static_cast<uint64_t>(n))) return nullptr;
    if (inParserFile_) {
        return parser_->fileBytes(static_cast<uint64_t>(tableOffset_) + from,
                                  static_cast<uint64_t>(n));
    }
    return bytes_.data() + from;
}

// Charstrings store subroutine numbers less this bias, so that small INDEXes can use short
// negative numbers too. With 100 subroutines the bias is 107, and a stored -107 calls subroutine
// 0. The result is never 0, which lets a zero bias member mean that no subroutines were loaded.
int32_t CffFontReader::biasFor(int32_t count) {
    if (count < 1240) return 107;
    if (count < 33900) return 1131;
    return 32768;
}

// On success index.end is the offset just behind the INDEX, where readTable looks for the next
// one. For count 2 at offset 10 with 1-byte offsets 1, 4 and 6, the offsets start at 13, the data
// at 16, and the end is 16 + 5 = 21.
bool CffFontReader::readIndex(int32_t at, Index& index) const {
    index = Index();
    // Every way an INDEX fails is a header or an offset reaching past the table.
    const uint8_t* head = bytesAt(at, 2);
    if (head == nullptr) return markDamaged(at, "an INDEX's 2-byte count");
    index.count = cff_detail::u16(head);
    // An empty INDEX is the 2-byte count alone, with no offset size or offsets behind it.
    if (index.count == 0) {
        index.dataStart = index.end = at + 2;
        return true;
    }
    const uint8_t* sizeByte = bytesAt(at + 2, 1);
    if (sizeByte == nullptr) return markDamaged(at + 2, "an INDEX's offset size");
    const int32_t offSize = sizeByte[0];
    if (offSize < 1 || offSize > 4) return markDamaged(at + 2, "an INDEX's offset size of 1 to 4");
    const int64_t arrayBytes = int64_t{index.count + 1} * offSize;
    const uint8_t* array = bytesAt(at + 3, arrayBytes);
    if (array == nullptr) return markDamaged(at + 3, "an INDEX's offsets");
    // There is one more offset than items: the extra one marks the end of the last item, so item
    // can take a length from two neighbours.
    index.offsets.reserve(index.count + 1);
    for (int32_t i = 0; i <= index.count; ++i)
        index.offsets.append(cff_detail::uN(array + int64_t{i} * offSize, offSize));
    index.dataStart = static_cast<int32_t>(at + 3 + arrayBytes);
    // The data must start at offset 1 and end inside the table.
    const uint32_t last = index.offsets[index.count];
    // Checked, not read: the items are read one by one as they are used.
    if (index.offsets[0] != 1 || last < 1 ||
        !bytes_.fits(static_cast<uint64_t>(index.dataStart), uint64_t{last} - 1))
        return markDamaged(index.dataStart, "an INDEX's data within the table");
    index.end = static_cast<int32_t>(index.dataStart + (last - 1));
    return true;
}

bool CffFontReader::item(const Index& index, int32_t i, const uint8_t*& data,
                         int32_t& length) const {
    if (i < 0 || i >= index.count) return false;
    const uint32_t from = index.offsets[i];
    const uint32_t to = index.offsets[i + 1];
    // readIndex checks just the first and last offsets, so a middle pair that runs backwards or
    // starts at 0 is caught here. With offsets 1, 4 and 6 and data at 16, item 1 is 2 bytes at 19.
    if (from < 1 || to < from) return false;
    data = bytesAt(int64_t{index.dataStart} + from - 1, to - from);
    length = static_cast<int32_t>(to - from);
    return data != nullptr;
}

// Returns the number of bytes used, or 0 when the operand is invalid or cut short, which walkDict
// takes as the sign to skip one byte. The one-byte form covers -107 to 107 and the two-byte form
// continues from 108 to 1131 on both sides: bytes 248 and 5 give 256 + 5 + 108 = 369, bytes 251
// and 10 give -118.
int32_t CffFontReader::readDictOperand(const uint8_t* data, int32_t size, DictOperand& out) {
    if (size < 1) return 0;
    const int32_t b0 = data[0];
    out = DictOperand();
    if (b0 >= 32 && b0 <= 246) {
        out.intValue = b0 - 139;
        return 1;
    }
    if (b0 >= 247 && b0 <= 254) {
        if (size < 2) return 0;
        out.intValue =
            b0 <= 250 ? (b0 - 247) * 256 + data[1] + 108 : -(b0 - 251) * 256 - data[1] - 108;
        return 2;
    }
    if (b0 == 28) {
        if (size < 3) return 0;
        out.intValue = cff_detail::s16(data + 1);
        return 3;
    }
    if (b0 == 29) {
        if (size < 5) return 0;
        out.intValue = static_cast<int32_t>(cff_detail::uN(data + 1, 4));
        return 5;
    }
    if (b0 == 30) {
        char text[96];
        int32_t used = 0;
        if (!cff_detail::realText(data, size, used, text, sizeof text)) return 0;
        float value = 0.0f;
        // Text that spells no number, such as a lone minus sign, counts as zero; the operand is
        // still consumed.
        if (std::sscanf(text, "%f", &value) != 1) value = 0.0f;
        out.isReal = true;
        out.realValue = value;
        return used;
    }
    return 0;
}

namespace cff_font_reader_detail {

// Walks the entries of a DICT: gathers each entry's operands (at most 48) and hands them to
// entry(op, operands, count), two-byte operators as 1200 + the second byte. An invalid byte or
// malformed number drops what was gathered; an operator without operands ends the DICT.
template <typename Entry>
void walkDict(const uint8_t* data, int32_t length, Entry entry) {
    using DictOperand = CffFontReader::DictOperand;
    DictOperand operands[48];
    int32_t count = 0;
    int32_t at = 0;
    while (at < length) {
        const int32_t b0 = data[at];
        if (b0 > 21) {
            DictOperand operand;
            const int32_t used = CffFontReader::readDictOperand(data + at, length - at, operand);
            if (used == 0) {
                count = 0;
                ++at;
                continue;
            }
            // Operands beyond the 48th are dropped but their bytes are still stepped over, so the
            // walk stays aligned with the operators that follow.
            if (count < 48) operands[count++] = operand;
            at += used;
            continue;
        }
        int32_t op = b0;
        ++at;
        if (b0 == 12) {
            if (at >= length) break;
            op = 1200 + data[at++];
        }
        // Ending here guarantees the callback at least one operand, which is why the parsers read
        // operands[0] without looking at count. Entries that need more, such as a matrix or a box,
        // check count themselves.
        if (count == 0) break;
        entry(op, static_cast<const DictOperand*>(operands), count);
        count = 0;
    }
}

}  // namespace cff_font_reader_detail

// Serves both the font's Top DICT and the Font DICTs of a CID-keyed font. With topLevel false a
// FontMatrix is kept in dict alone and the reader's own fontMatrix_ and hasFontMatrix_ are left as
// they were.
void CffFontReader::parseTopDict(const uint8_t* data, int32_t length, CffTopDict& dict,
                                 bool topLevel) {
    if (topLevel) hasFontMatrix_ = false;
    bool firstEntry = true;
    cff_font_reader_detail::walkDict(
        data, length, [&](int32_t op, const DictOperand* operands, int32_t count) {
            const int32_t v = operands[0].asInt();
            switch (op) {
                case 0:
                    dict.version = v;
                    break;
                case 1:
                    dict.Notice = v;
                    break;
                case 2:
                    dict.FullName = v;
                    break;
                case 3:
                    dict.FamilyName = v;
                    break;
                case 4:
                    dict.Weight = v;
                    break;
                case 1200:
                    dict.noticeTwo = v;
                    break;
                case 1201:
                    dict.isFixedPitch = v != 0;
                    break;
                case 1202:
                    dict.ItalicAngle = v;
                    break;
                case 1203:
                    dict.UnderlinePosition = v;
                    break;
                case 1204:
                    dict.UnderlineThickness = v;
                    break;
                case 1205:
                    dict.PaintType = v;
                    break;
                case 1206:
                    dict.CharstringType = v;
                    break;
                case 1207:
                    if (count >= 6) {
                        for (int i = 0; i < 6; ++i)
                            dict.FontMatrix[i] = operands[i].asFloat();
                        if (topLevel) {
                            const float* m = dict.FontMatrix;
                            // FontMatrix maps glyph units to an em of 1, so multiplying by the em
                            // size gives a matrix in font units: 0.001 with 1000 units per em
                            // becomes 1 and changes nothing, with 2048 it becomes 2.048.
                            const double em = unitsPerEm_;
                            Matrix4 matrix = Matrix4::zero();
                            matrix.m[0] = cff_detail::snapped(em * m[0]);
                            matrix.m[1] = cff_detail::snapped(em * m[1]);
                            matrix.m[4] = cff_detail::snapped(em * m[2]);
                            matrix.m[5] = cff_detail::snapped(em * m[3]);
                            matrix.m[12] = cff_detail::snapped(em * m[4]);
                            matrix.m[13] = cff_detail::snapped(em * m[5]);
                            fontMatrix_ = matrix;
                            hasFontMatrix_ = true;
                        }
                    }
                    break;
                case 13:
                    dict.UniqueID = v;
                    break;
                case 5:
                    if (count >= 4) {
                        for (int i = 0; i < 4; ++i)
                            dict.FontBBox[i] = operands[i].asInt();
                    }
                    break;
                case 15:
                    dict.charset = v;
                    break;
                case 16:
                    dict.Encoding = v;
                    break;
                case 17:
                    dict.CharStrings = v;
                    break;
                case 18:
                    // The operands are the size and then the offset; with one of them missing,
                    // neither is stored, so a size is not paired with a stale offset.
                    if (count >= 2) {
                        dict.PrivateSize = v;
                        dict.PrivateOffset = operands[1].asInt();
                    }
                    break;
                case 1220:
                    dict.SyntheticBase = v;
                    break;
                case 1221:
                    dict.PostScript = v;
                    break;
                case 1230:
                    // Accepted only as the DICT's first entry; found later, it does not make the
                    // font CID-keyed.
                    if (firstEntry) dict.isCidKeyed = true;
                    break;
                case 1237:
                    dict.FDSelect = v;
                    break;
                case 1236:
                    dict.FDArray = v;
                    break;
                default:
                    break;
            }
            firstEntry = false;
        });
}

// Subrs is turned into an offset from the start of the table so that readIndex can use it
// directly: a Private DICT at 5000 with Subrs 60 gives 5060.
void CffFontReader::parsePrivateDict(const uint8_t* data, int32_t length, int32_t privateOffset,
                                     CffPrivateDict& dict) {
    cff_font_reader_detail::walkDict(data, length,
                                     [&](int32_t op, const DictOperand* operands, int32_t) {
                                         // The Subrs offset counts from the Private DICT itself.
                                         if (op == 19)
                                             dict.Subrs = operands[0].asInt() + privateOffset;
                                         if (op == 20) dict.defaultWidthX = operands[0].asInt();
                                         if (op == 21) dict.nominalWidthX = operands[0].asInt();
                                     });
}

// The Name, Top DICT, String and global subroutine INDEXes have no stored offsets: one begins
// where the previous ends, so they must be read in this order, even where the content is not
// needed here. CharStrings, Private DICTs, FDArray and FDSelect are then reached through offsets
// from the Top DICT. A false result means the font cannot be drawn from this table.
bool CffFontReader::readTable(ByteStream& stream, int32_t tableOffset) {
    tableOffset_ = tableOffset;
    // The table's length is not handed over: keep the bytes up to the end of the file.
    table_ = DynArray<uint8_t>();
    bytes_ = CheckedReader();
    inParserFile_ = false;
    const uint64_t fileSize = parser_ != nullptr ? parser_->fileSize() : 0;
    if (tableOffset >= 0 && static_cast<uint64_t>(tableOffset) < fileSize) {
        // The table is read where the parser holds the file, from the offset to its end (or the
        // table's end, when given).
        inParserFile_ = true;
        uint64_t size =
            std::min<uint64_t>(fileSize - static_cast<uint64_t>(tableOffset), 0x7FFFFFFF);
        if (sizeHint_ > 0) size = std::min(size, sizeHint_);
        const uint8_t* first = parser_->fileBytes(static_cast<uint64_t>(tableOffset), 1);
        if (first == nullptr) return false;
        bytes_ = CheckedReader(first, size);
    }
    if (!inParserFile_ && (tableOffset < 0 || stream.seek(tableOffset) != 0)) return false;
    // The rest of the file in one read when its size is known; else in growing steps, so a
    // small table costs little and a large one few passes.
    const bool sized = inParserFile_ || (sizeHint_ > 0 && sizeHint_ < 0x7FFFFFFF);
    if (sized && !inParserFile_) {
        table_.setCount(static_cast<int32_t>(sizeHint_));
        const int32_t got = stream.read(table_.data(), table_.count());
        table_.setCount(got > 0 ? got : 0);
    }
    // Steps start at 64 KiB and double up to 16 MiB. A read shorter than the step is taken as the
    // end of the file, and the count is cut back to the bytes that really arrived.
    int32_t chunk = 1 << 16;
    for (; !sized;) {
        const int32_t old = table_.count();
        // Stops before the element count could overflow its 32-bit type.
        if (old > 0x7FFFFFFF - chunk) break;
        table_.setCount(old + chunk);
        const int32_t got = stream.read(table_.data() + old, chunk);
        table_.setCount(old + (got > 0 ? got : 0));
        if (got < chunk) break;
        if (chunk < (1 << 24)) chunk *= 2;
    }
    if (!inParserFile_)
        bytes_ = CheckedReader(table_.data(), static_cast<uint64_t>(table_.count()));

    // Header: major, minor, hdrSize, offSize.
    const uint8_t* header = bytesAt(0, 4);
    if (header == nullptr) return markDamaged(0, "a 4-byte header");
    // A larger header is skipped whole, as its size field asks; a size below 4 is raised to the
    // four bytes just read.
    const int32_t headerSize = header[2] > 4 ? header[2] : 4;

    // Name INDEX: one font, or the one named like ours.
    Index names;
    if (!readIndex(headerSize, names) || names.count < 1) return false;
    int32_t fontNumber = -1;
    // A lone font is taken whatever its name. With several, the name must match exactly, because
    // its position also selects the Top DICT.
    if (names.count == 1) {
        fontNumber = 0;
    } else {
        const std::string& wanted = parser_->font->fontName;
        for (int32_t i = 0; i < names.count && fontNumber < 0; ++i) {
            const uint8_t* name = nullptr;
            int32_t length = 0;
            if (item(names, i, name, length) &&
                std::string(reinterpret_cast<const char*>(name), length) == wanted)
                fontNumber = i;
        }
        if (fontNumber < 0) return false;
    }

    // Top DICT of that font.
    Index topDicts;
    if (!readIndex(names.end, topDicts)) return false;
    topDict_ = CffTopDict();
    const uint8_t* dictData = nullptr;
    int32_t dictLength = 0;
    if (item(topDicts, fontNumber, dictData, dictLength))
        parseTopDict(dictData, dictLength, topDict_, true);

    if (!readIndex(topDicts.end, strings_)) return false;
    if (!readIndex(strings_.end, globalSubrs_)) return false;
    globalBias_ = biasFor(globalSubrs_.count);

    // Offset 0 is the table's header, so a CharStrings offset of 0 can only mean that none was
    // given. Charstrings of another type use operators runCharstring does not interpret.
    if (topDict_.CharstringType != 2 || topDict_.CharStrings == 0) return false;
    if (!readIndex(topDict_.CharStrings, charStrings_)) return false;

    if (topDict_.PrivateSize != 0 && topDict_.PrivateOffset != 0) {
        const uint8_t* privateData = bytesAt(topDict_.PrivateOffset, topDict_.PrivateSize);
        if (privateData != nullptr) {
            parsePrivateDict(privateData, topDict_.PrivateSize, topDict_.PrivateOffset,
                             privateDict_);
            // localBias_ is set only after the INDEX was read. While it is zero, runCharstring
            // does not use localSubrs_ and turns to the glyph's Font DICT instead.
            if (privateDict_.Subrs != 0 && readIndex(privateDict_.Subrs, localSubrs_))
                localBias_ = biasFor(localSubrs_.count);
        }
    }

    if (!topDict_.isCidKeyed) return true;
    // Without both structures no glyph can be tied to a Font DICT, so the font is treated as an
    // ordinary one and interpretGlyph skips the lookup.
    if (topDict_.FDArray == 0 || topDict_.FDSelect == 0) {
        topDict_.isCidKeyed = false;
        return true;
    }

    // Font DICTs, each with its Private DICT and local subroutines.
    Index fdArray;
    if (!readIndex(topDict_.FDArray, fdArray)) return false;
    fontDicts_.reserve(fdArray.count);
    for (int32_t i = 0; i < fdArray.count; ++i) {
        // A Font DICT without a Private DICT or without local subroutines is legal (CJK fonts
        // have such): its glyphs simply have no local subroutines to call.
        FdEntry entry;
        CffTopDict fontDict;
        if (!item(fdArray, i, dictData, dictLength))
            return markDamaged(fdArray.dataStart, "a Font DICT");
        parseTopDict(dictData, dictLength, fontDict, false);
        const uint8_t* privateData = bytesAt(fontDict.PrivateOffset, fontDict.PrivateSize);
        if (fontDict.PrivateSize != 0 && fontDict.PrivateOffset != 0 && privateData != nullptr) {
            CffPrivateDict privateDict;
            parsePrivateDict(privateData, fontDict.PrivateSize, fontDict.PrivateOffset,
                             privateDict);
            if (privateDict.Subrs != 0) {
                if (!readIndex(privateDict.Subrs, entry.subrs)) return false;
                entry.bias = biasFor(entry.subrs.count);
            }
        }
        // Appended even when it has no subroutines: the position in fontDicts_ is the font number
        // the selector refers to, and a skipped entry would shift those behind it.
        fontDicts_.append(entry);
    }
    return readFdSelect(topDict_.FDSelect, charStrings_.count);
}

// Brings both selector formats into one ascending list of ranges that fdOfGlyph can search. Format
// 3 with ranges 0 to font 2 and 50 to font 0 and sentinel 120 becomes {0, 2}, {50, 0}, {120, -1}.
bool CffFontReader::readFdSelect(int32_t at, int32_t glyphCount) {
    // A selector reaching past the table is damage; an unknown format only fails.
    const uint8_t* format = bytesAt(at, 1);
    if (format == nullptr) return markDamaged(at, "a font selector's format");
    fdRanges_ = DynArray<FdRange>();
    if (format[0] == 0) {
        const uint8_t* fds = bytesAt(at + 1, glyphCount);
        if (fds == nullptr) return markDamaged(at + 1, "a font number for every glyph");
        fdRanges_.reserve(glyphCount + 1);
        for (int32_t g = 0; g < glyphCount; ++g)
            fdRanges_.append(FdRange{g, fds[g]});
        // The closing entry with font -1 gives glyphs past the last one no font, instead of that
        // of the last range.
        fdRanges_.append(FdRange{glyphCount, -1});
        return true;
    }
    if (format[0] == 3) {
        const uint8_t* head = bytesAt(at + 1, 2);
        if (head == nullptr) return markDamaged(at + 1, "a font selector's range count");
        const int32_t rangeCount = cff_detail::u16(head);
        // A range takes 3 bytes, a 2-byte first glyph and a 1-byte font number; the 2 extra bytes
        // are the sentinel that ends the last range.
        const uint8_t* ranges = bytesAt(at + 3, int64_t{rangeCount} * 3 + 2);
        if (ranges == nullptr) return markDamaged(at + 3, "a font selector's ranges");
        fdRanges_.reserve(rangeCount + 1);
        for (int32_t i = 0; i < rangeCount; ++i) {
            const int32_t first = cff_detail::u16(ranges + i * 3);
            // Ranges must ascend for a glyph's range to be found by search.
            if (i > 0 && first <= fdRanges_[i - 1].firstGlyph) return false;
            fdRanges_.append(FdRange{first, ranges[i * 3 + 2]});
        }
        const int32_t sentinel = cff_detail::u16(ranges + rangeCount * 3);
        if (rangeCount > 0 && sentinel <= fdRanges_[rangeCount - 1].firstGlyph) return false;
        fdRanges_.append(FdRange{sentinel, -1});
        return true;
    }
    return false;
}

// Binary search that keeps the best match in found. With ranges starting at 0, 50 and 120, glyph
// 49 ends on the first and glyph 50 on the second. The result is -1 for a glyph before the first
// range or under the sentinel.
int32_t CffFontReader::fdOfGlyph(int32_t glyph) const {
    // The last range whose first glyph is not above the glyph.
    int32_t lo = 0;
    int32_t hi = fdRanges_.count() - 1;
    int32_t found = -1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (fdRanges_[mid].firstGlyph <= glyph) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found < 0) return -1;
    const int32_t fd = fdRanges_[found].fd;
    // The font number comes from the file, so it is checked here; runCharstring indexes fontDicts_
    // with the result and tests only for -1.
    return fd >= 0 && fd < fontDicts_.count() ? fd : -1;
}

// Appends one record for a character map position, so records follow the map's order and a glyph
// mapped twice is interpreted twice. Once the read budget is exceeded the loop stops and the
// result is false, with the records made so far left in the font.
bool CffFontReader::readGlyphs(ByteStream& /*stream*/) {
    velloran::Font* font = parser_->font;
    BusyCursor cursor(true, 0, 0);
    const int32_t positions = parser_->charMap.count();
    font->glyphRecords.reserve(font->glyphRecords.count() + positions);
    ReadBudget& budget = parser_->readBudget();
    for (int32_t k = 0; k < positions && !budget.exceeded(); ++k) {
        if (k % 100 == 0) cursor.step(1);
        int32_t glyph = static_cast<int32_t>(parser_->charMap[k]);
        // Compared unsigned, as stored, so an index too large for int32_t is caught as well; such
        // positions show glyph 0, the font's missing-glyph shape.
        if (parser_->charMap[k] >= static_cast<uint32_t>(parser_->numGlyphs)) glyph = 0;
        // The code comes from the font's character list when there is one; otherwise, or past the
        // list's end, the position itself is the code.
        const uint32_t code =
            font->hasCharList && k < font->charList.count() ? font->charList[k] : uint32_t(k);
        font->glyphRecords.append(GlyphRecord());
        // Taken after the append, which may move the array's storage; nothing is appended to
        // glyphRecords while the reference is in use.
        GlyphRecord& record = font->glyphRecords[font->glyphRecords.count() - 1];
        record.code = code;
        interpretGlyph(glyph, record);
    }
    restoreArrowCursor();
    return !budget.exceeded();
}

void CffFontReader::interpretGlyph(int32_t glyph, GlyphRecord& record) {
    currentGlyph_ = glyph;
    currentFd_ = topDict_.isCidKeyed ? fdOfGlyph(glyph) : -1;
    // The glyph is drawn into a record kept between glyphs, whose storage has grown to the
    // largest glyph so far, then packed out at its size.
    CharstringState state;
    scratch_.contours.clear();
    state.record = &scratch_;
    // Values stored by the put operator must not reach the next glyph, whose outline would then
    // depend on the order of reading.
    std::memset(transient_, 0, sizeof transient_);
    budget_ = kMaxGlyphBytes;
    const uint8_t* code = nullptr;
    int32_t length = 0;
    if (!item(charStrings_, glyph, code, length)) {
        // The glyph's charstring lies outside its INDEX: read as a character the font lacks.
        record.damaged = true;
        return;
    }
    // These are members rather than locals of runCharstring because the first stem or move
    // operator may stand inside a subroutine, and the caller must then know that the width has
    // been dealt with.
    widthPending_ = true;
    stemsPending_ = true;
    hintCount_ = 0;
    // The result is not needed: however the charstring ended, the last contour still has to be
    // closed, since no move follows to do it.
    runCharstring(code, length, state, 0);
    closeContour(state);
    // Counted glyph by glyph: the glyph's own byte budget bounds what one can build.
    if (!parser_->readBudget().addPoints(scratch_.contours.pointCount())) return;
    record.contours.assignPacked(scratch_.contours);
}

void CffFontReader::storedPoint(int64_t fixedX, int64_t fixedY, int32_t& x, int32_t& y) const {
    x = cff_detail::storedUnits(fixedX);
    y = cff_detail::storedUnits(fixedY);
    if (!hasFontMatrix_) return;
    // The matrix maps whole points, not steps, so that rounding never drifts along a contour.
    const double* m = fontMatrix_.m;
    // The matrix works on the stored whole coordinates and its result is rounded again: with a
    // factor of 2.048, x = 100 becomes 204.8 and stores as 205.
    const double px = x;
    const double py = y;
    x = cff_detail::clampedUnits(std::round(px * m[0] + py * m[4]));
    y = cff_detail::clampedUnits(std::round(px * m[1] + py * m[5]));
}

void CffFontReader::closeContour(CharstringState& state) {
    // Compared in stored units: a fraction left over by fractional steps draws no line.
    int32_t sx = 0;
    int32_t sy = 0;
    storedPoint(state.startX, state.startY, sx, sy);
    if (state.startSet && state.contourOpen && (state.x != sx || state.y != sy)) {
        GlyphContours& contours = state.record->contours;
        // A straight line takes the form of a curve whose two control points lie on its ends:
        // flags 0, 0 and 1 match the off, off and on points that curve adds.
        contours.appendPoint(GlyphPoint{state.x, state.y, 0});
        contours.appendPoint(GlyphPoint{sx, sy, 0});
        contours.appendPoint(GlyphPoint{sx, sy, 1});
    }
    // A move that nothing drew from leaves no contour.
    if (state.contourOpen && state.contour().count() < 2) state.record->contours.removeLast();
    // The fixed-point position is left where drawing stopped: the next move steps from the last
    // point drawn, not from the start of the contour just closed.
    state.startSet = false;
    state.contourOpen = false;
}

// The route by which drawing operators change the outline. dx and dy are 16.16 steps from the
// previous point, and a move first closes the contour before it.
void CffFontReader::addPoint(CharstringState& state, int32_t kind, int64_t dx, int64_t dy,
                             bool onCurve) {
    if (kind == CharstringState::kMove) closeContour(state);
    // A charstring that draws before it moves gets a contour starting at 0, 0. For a move the
    // start is set further down, once its new position is known.
    if (!state.contourOpen) {
        state.openContour();
        state.startSet = kind != CharstringState::kMove;
        state.startX = state.startY = 0;
    }
    // A line of no length straight after a move draws nothing and opens no contour.
    if (kind == CharstringState::kLine && dx == 0 && dy == 0 &&
        state.lastKind == CharstringState::kMove)
        return;
    if (state.contour().count() >= kMaxGlyphPoints) {
        // Zeroing the budget is how the point limit reaches runCharstring, which tests budget_
        // after the operator and ends the glyph.
        budget_ = 0;
        return;
    }
    const int32_t fromX = state.x;
    const int32_t fromY = state.y;
    // The exact sum is kept and the stored point derived from it, so fractions are not lost
    // between steps: two steps of 0.5 store as 0 and then 1, where rounding the steps themselves
    // would stay at 0.
    state.fixedX =
        std::clamp<int64_t>(state.fixedX + dx, -cff_detail::kMaxFixed, cff_detail::kMaxFixed);
    state.fixedY =
        std::clamp<int64_t>(state.fixedY + dy, -cff_detail::kMaxFixed, cff_detail::kMaxFixed);
    storedPoint(state.fixedX, state.fixedY, state.x, state.y);
    if (kind == CharstringState::kMove) {
        state.startX = state.fixedX;
        state.startY = state.fixedY;
        state.startSet = true;
    }
    state.layOutStep(kind, fromX, fromY, onCurve, *parser_->font);
}

// The three steps are chained: a control point counts from the point before it, and the end point
// from the second control point, not from the start of the curve.
void CffFontReader::curve(CharstringState& state, int64_t dx1, int64_t dy1, int64_t dx2,
                          int64_t dy2, int64_t dx3, int64_t dy3) {
    addPoint(state, CharstringState::kCurve, dx1, dy1, false);
    addPoint(state, CharstringState::kCurve, dx2, dy2, false);
    addPoint(state, CharstringState::kCurve, dx3, dy3, true);
}

// True lets the caller carry on with its next operator, also when the call was skipped; false ends
// the whole glyph. number + bias cannot overflow, as the number is the whole part of a 16.16 value
// and the bias is at most 32768.
bool CffFontReader::callSubr(const Index& subrs, int32_t bias, int32_t number,
                             CharstringState& state, int32_t depth) {
    const uint8_t* code = nullptr;
    int32_t length = 0;
    // A number outside the INDEX, or a call too deep, is passed over.
    if (depth >= kMaxSubrDepth || !item(subrs, number + bias, code, length)) return true;
    // Past the read budget's nesting the glyph is given up and the font refused.
    if (!parser_->readBudget().noteDepth(depth + 1)) {
        budget_ = 0;
        return false;
    }
    return runCharstring(code, length, state, depth + 1);
}

// True means the operator was dealt with, and runCharstring then leaves the stack alone so the
// result can serve the next operator. False marks an unknown operator, after which the stack is
// cleared. Operands are popped from the top, so the second one comes off first.
bool CffFontReader::arithmetic(int32_t op, CharstringState& s) {
    // Too few operands empty the stack and still count as dealt with, so the operator is passed
    // over without popping below the bottom.
    auto need = [&](int32_t n) {
        if (s.stackCount >= n) return true;
        s.clear();
        return false;
    };
    switch (op) {
        case 3: {  // and
            if (!need(2)) return true;
            const int32_t b = s.pop(), a = s.pop();
            s.push(a != 0 && b != 0 ? int32_t(cff_detail::kOne) : 0);
            return true;
        }
        case 4: {  // or
            if (!need(2)) return true;
            const int32_t b = s.pop(), a = s.pop();
            s.push(a != 0 || b != 0 ? int32_t(cff_detail::kOne) : 0);
            return true;
        }
        case 5: {  // not
            if (!need(1)) return true;
            s.push(s.pop() == 0 ? int32_t(cff_detail::kOne) : 0);
            return true;
        }
        case 9: {  // abs
            if (!need(1)) return true;
            // Widened to 64 bits because INT32_MIN has no positive counterpart; it saturates to
            // INT32_MAX.
            const int64_t a = s.pop();
            s.push(static_cast<int32_t>(a < 0 ? (-a > INT32_MAX ? INT32_MAX : -a) : a));
            return true;
        }
        case 10:
        case 11: {  // add, sub
            if (!need(2)) return true;
            const int64_t b = s.pop(), a = s.pop();
            int64_t r = op == 10 ? a + b : a - b;
            if (r > INT32_MAX) r = INT32_MAX;
            if (r < INT32_MIN) r = INT32_MIN;
            s.push(static_cast<int32_t>(r));
            return true;
        }
        case 12: {  // div: a cff_detail::whole quotient, truncated toward zero
            if (!need(2)) return true;
            const int64_t b = s.pop(), a = s.pop();
            // The two 16.16 scales cancel, so the quotient is a plain number that has to be scaled
            // again. Division by zero gives the largest whole value, and a tiny divisor saturates
            // at the same limit.
            s.push(b == 0 ? cff_detail::fixedFromInt(32767) : cff_detail::fixedFromInt(a / b));
            return true;
        }
        case 14: {  // neg
            if (!need(1)) return true;
            const int64_t a = s.pop();
            s.push(static_cast<int32_t>(-a > INT32_MAX ? INT32_MAX : -a));
            return true;
        }
        case 15: {  // eq
            if (!need(2)) return true;
            const int32_t b = s.pop(), a = s.pop();
            s.push(a == b ? int32_t(cff_detail::kOne) : 0);
            return true;
        }
        case 18:  // drop
            if (need(1)) s.pop();
            return true;
        case 20: {  // put
            if (!need(2)) return true;
            const int32_t i = cff_detail::whole(s.pop());
            const int32_t value = s.pop();
            // The slot number comes from the charstring. A store outside the 32 slots is ignored,
            // and get answers 0 for one.
            if (i >= 0 && i < 32) transient_[i] = value;
            return true;
        }
        case 21: {  // get
            if (!need(1)) return true;
            const int32_t i = cff_detail::whole(s.pop());
            s.push(i >= 0 && i < 32 ? transient_[i] : 0);
            return true;
        }
        case 22: {  // ifelse
            if (!need(4)) return true;
            // Pushed in the order s1, s2, v1, v2, so they come off reversed; s1 stays when v1 is
            // not above v2.
            const int32_t v2 = s.pop(), v1 = s.pop(), s2 = s.pop(), s1 = s.pop();
            s.push(v1 <= v2 ? s1 : s2);
            return true;
        }
        case 23: {  // random: a pseudo-random r in 0 ... 32767
            randomState_ = randomState_ * 1103515245u + 12345u;
            const int32_t r = static_cast<int32_t>((randomState_ >> 16) & 0x7FFF);
            s.push(cff_detail::fixedFromInt((r % 32767 + 1) / 32767));
            return true;
        }
        case 24: {  // mul
            if (!need(2)) return true;
            const int64_t b = s.pop(), a = s.pop();
            // The product carries the scale twice, so one factor is divided out: 1.5 * 2 is 98304
            // * 131072 / 65536 = 196608, which is 3.0. The product needs 64 bits.
            int64_t r = (a * b) / cff_detail::kOne;
            if (r > INT32_MAX) r = INT32_MAX;
            if (r < INT32_MIN) r = INT32_MIN;
            s.push(static_cast<int32_t>(r));
            return true;
        }
        case 26: {  // sqrt, truncated
            if (!need(1)) return true;
            const int32_t a = cff_detail::whole(s.pop());
            s.push(a > 0 ? cff_detail::fixedFromInt(static_cast<int64_t>(std::sqrt(double(a))))
                         : 0);
            return true;
        }
        case 27:  // dup
            if (need(1)) s.push(s.stack[s.stackCount - 1]);
            return true;
        case 28: {  // exch
            if (!need(2)) return true;
            const int32_t b = s.pop(), a = s.pop();
            s.push(b);
            s.push(a);
            return true;
        }
        case 29: {  // index: a negative index copies the top
            if (!need(1)) return true;
            int32_t i = cff_detail::whole(s.pop());
            if (i < 0) i = 0;
            // Counted after the index itself was popped: 0 copies the top, 1 the value below it,
            // and an index past the bottom pushes 0.
            s.push(i < s.stackCount ? s.stack[s.stackCount - 1 - i] : 0);
            return true;
        }
        default:
            return false;
    }
}

// False ends the whole glyph, through all callers: after endchar, a full stack or a spent budget.
// True means just this charstring is over, by return, by running out of bytes or by a number cut
// short, and a calling charstring goes on.
bool CffFontReader::runCharstring(const uint8_t* code, int32_t length, CharstringState& s,
                                  int32_t depth) {
    // Width check: an operand beyond the operator's own is the glyph width, dropped.
    auto widthCheck = [&](bool extra) {
        if (!widthPending_) return;
        widthPending_ = false;
        if (extra) s.dropBottom();
    };
    auto arg = [&](int32_t i) { return s.at(i); };
    int32_t at = 0;
    while (at < length) {
        // Spends one unit for a number or operator, in subroutines as well, so subroutines that
        // call others many times over cannot run without end.
        if (--budget_ < 0) return false;
        const int32_t b0 = code[at++];
        if (b0 >= 32 || b0 == 28) {
            int64_t value = 0;
            if (b0 <= 246 && b0 >= 32) {
                // The one-byte form is centred on 139: byte 140 is 1 and is held as 65536.
                value = (b0 - 139) * cff_detail::kOne;
            } else if (b0 >= 247 && b0 <= 254) {
                if (at >= length) return true;
                const int32_t b1 = code[at++];
                value = (b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108) *
                        cff_detail::kOne;
            } else if (b0 == 28) {
                if (at + 2 > length) return true;
                value = cff_detail::s16(code + at) * cff_detail::kOne;
                at += 2;
            } else {
                // 255: a 16.16 fixed-point number, kept with its fraction.
                if (at + 4 > length) return true;
                value = static_cast<int32_t>(cff_detail::uN(code + at, 4));
                at += 4;
            }
            if (!s.push(static_cast<int32_t>(value))) return false;
            continue;
        }
        int32_t op = b0;
        if (b0 == 12) {
            if (at >= length) return true;
            op = 1200 + code[at++];
        }
        // Counted before widthCheck may drop the width; cases that run that check read
        // s.stackCount again afterwards.
        const int32_t n = s.stackCount;
        switch (op) {
            case 1:
            case 3:
            case 18:
            case 23:  // hstem, vstem, hstemhm, vstemhm
                widthCheck(n % 2 == 1);
                // A hint is a pair of operands. The running total must be right, because it alone
                // tells how many mask bytes follow a hintmask or cntrmask.
                hintCount_ += s.stackCount / 2;
                break;
            case 19:    // hintmask
            case 20: {  // cntrmask
                // Either mask may be the first operator after vstem pairs left on the stack.
                if (stemsPending_) {
                    stemsPending_ = false;
                    widthCheck(n % 2 == 1);
                    hintCount_ += s.stackCount / 2;
                }
                // One bit for a hint, rounded up to whole bytes: 9 hints take 2 bytes. They must
                // be skipped, or they would be run as operators; a mask cut short ends the
                // charstring.
                const int32_t maskBytes = (hintCount_ + 7) / 8;
                at = maskBytes > length - at ? length : at + maskBytes;
                break;
            }
            case 21:  // rmoveto
                // The move needs two operands, so a third one is the width. The operands are then
                // taken from the top of the stack, so surplus values below them do no harm.
                widthCheck(n == 3);
                if (s.stackCount >= 2)
                    addPoint(s, CharstringState::kMove, s.stack[s.stackCount - 2],
                             s.stack[s.stackCount - 1], true);
                break;
            case 22:  // hmoveto
            case 4:   // vmoveto
                widthCheck(n == 2);
                if (s.stackCount >= 1) {
                    const int32_t d = s.stack[s.stackCount - 1];
                    addPoint(s, CharstringState::kMove, op == 22 ? d : 0, op == 22 ? 0 : d, true);
                }
                break;
            case 5:  // rlineto
                for (int32_t i = 0; i + 1 < n; i += 2)
                    addPoint(s, CharstringState::kLine, arg(i), arg(i + 1), true);
                break;
            case 6:
            case 7: {  // hlineto, vlineto
                bool horizontal = op == 6;
                // Directions alternate operand by operand: hlineto with 10, 20, 30 goes 10 across,
                // 20 up and 30 across.
                for (int32_t i = 0; i < n; ++i, horizontal = !horizontal)
                    addPoint(s, CharstringState::kLine, horizontal ? arg(i) : 0,
                             horizontal ? 0 : arg(i), true);
                break;
            }
            case 8:  // rrcurveto
                for (int32_t i = 0; i + 5 < n; i += 6)
                    curve(s, arg(i), arg(i + 1), arg(i + 2), arg(i + 3), arg(i + 4), arg(i + 5));
                break;
            case 24: {  // rcurveline
                int32_t i = 0;
                // Stops while two operands remain for the closing line: 14 operands make curves at
                // 0 and 6 and a line from 12.
                for (; n - i >= 8; i += 6)
                    curve(s, arg(i), arg(i + 1), arg(i + 2), arg(i + 3), arg(i + 4), arg(i + 5));
                if (n - i >= 2) addPoint(s, CharstringState::kLine, arg(i), arg(i + 1), true);
                break;
            }
            case 25: {  // rlinecurve
                int32_t i = 0;
                // The reverse of rcurveline: lines are drawn while at least 8 operands remain,
                // which leaves six for the curve. With 10 operands the lines use 0 to 3 and the
                // curve 4 to 9.
                for (; n - i >= 8; i += 2)
                    addPoint(s, CharstringState::kLine, arg(i), arg(i + 1), true);
                if (n - i >= 6)
                    curve(s, arg(i), arg(i + 1), arg(i + 2), arg(i + 3), arg(i + 4), arg(i + 5));
                break;
            }
            case 26: {  // vvcurveto
                int32_t i = 0;
                int32_t dx1 = 0;
                // An odd count means a leading sideways step for the first curve, which is reset
                // to 0 after it; later curves start straight up or down. hhcurveto does the same
                // with the axes exchanged.
                if (n % 2 == 1) dx1 = arg(i++);
                for (; n - i >= 4; i += 4) {
                    curve(s, dx1, arg(i), arg(i + 1), arg(i + 2), 0, arg(i + 3));
                    dx1 = 0;
                }
                break;
            }
            case 27: {  // hhcurveto
                int32_t i = 0;
                int32_t dy1 = 0;
                if (n % 2 == 1) dy1 = arg(i++);
                for (; n - i >= 4; i += 4) {
                    curve(s, arg(i), dy1, arg(i + 1), arg(i + 2), arg(i + 3), 0);
                    dy1 = 0;
                }
                break;
            }
            case 30:
            case 31: {  // vhcurveto, hvcurveto
                bool horizontal = op == 31;
                for (int32_t i = 0; n - i >= 4; i += 4, horizontal = !horizontal) {
                    // Curves start along one axis and end along the other, switching each time.
                    // The last one may have a fifth operand, the end step that is otherwise 0:
                    // with 9 operands the second curve starts at 4, sees 5 left and takes operand
                    // 8.
                    const int32_t last = n - i == 5 ? arg(i + 4) : 0;
                    if (horizontal)
                        curve(s, arg(i), 0, arg(i + 1), arg(i + 2), last, arg(i + 3));
                    else
                        curve(s, 0, arg(i), arg(i + 1), arg(i + 2), arg(i + 3), last);
                }
                break;
            }
            case 10:    // callsubr
            case 29: {  // callgsubr
                if (s.stackCount < 1) break;
                const int32_t number = cff_detail::whole(s.pop());
                bool going = true;
                if (op == 29) {
                    if (globalBias_ != 0)
                        going = callSubr(globalSubrs_, globalBias_, number, s, depth);
                } else if (localBias_ != 0) {
                    going = callSubr(localSubrs_, localBias_, number, s, depth);
                } else if (currentFd_ >= 0) {
                    // CID-keyed fonts keep local subroutines with the glyph's Font DICT. An entry
                    // without any has no items, so callSubr skips the call.
                    const FdEntry& entry = fontDicts_[currentFd_];
                    going = callSubr(entry.subrs, entry.bias, number, s, depth);
                }
                if (!going) return false;
                continue;  // the stack stays for what follows the call
            }
            case 11:  // return
                return true;
            case 14:  // endchar
                // endchar needs no operands here, so a first operator with something on the stack
                // carries the width. The false that follows also stops the charstrings that called
                // this one.
                widthCheck(n > 0);
                return false;
            case 1234:  // hflex
                if (n >= 7) {
                    curve(s, arg(0), 0, arg(1), arg(2), arg(3), 0);
                    // The second curve takes back the vertical step of the first, so the pair ends
                    // at the height where it began.
                    curve(s, arg(4), 0, arg(5), -int64_t{arg(2)}, arg(6), 0);
                }
                break;
            case 1235:  // flex
                if (n >= 12) {
                    curve(s, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5));
                    curve(s, arg(6), arg(7), arg(8), arg(9), arg(10), arg(11));
                }
                break;
            case 1236:  // hflex1
                if (n >= 9) {
                    curve(s, arg(0), arg(1), arg(2), arg(3), arg(4), 0);
                    // The final vertical step undoes the sum of the earlier ones, which returns
                    // the end point to the starting height. Summed in 64 bits, as three 16.16
                    // values may exceed 32.
                    curve(s, arg(5), 0, arg(6), arg(7), arg(8),
                          -(int64_t{arg(1)} + arg(3) + arg(7)));
                }
                break;
            case 1237:  // flex1
                if (n >= 11) {
                    int64_t sumX = 0;
                    int64_t sumY = 0;
                    for (int32_t i = 0; i < 10; i += 2) {
                        sumX += arg(i);
                        sumY += arg(i + 1);
                    }
                    curve(s, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5));
                    // The eleventh operand is the last step along the axis with the larger total;
                    // the other axis returns to its start. With sums of 100 across and 5 up, the
                    // last step is operand 10 across and 5 down.
                    const bool wide = std::llabs(sumX) > std::llabs(sumY);
                    curve(s, arg(6), arg(7), arg(8), arg(9), wide ? arg(10) : -sumX,
                          wide ? -sumY : arg(10));
                }
                break;
            default:
                if (op >= 1200 && arithmetic(op - 1200, s)) continue;
                break;  // reserved and unknown operators do nothing
        }
        if (budget_ <= 0) return false;
        // Operators that reach this point consume the stack, so leftover operands do not leak into
        // the next one. Calls and arithmetic go round it with continue.
        s.clear();
    }
    return true;
}
