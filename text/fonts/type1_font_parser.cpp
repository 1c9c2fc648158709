/*
 * Turns the bytes of a Type 1 font into glyph records on the target Font. The clear text supplies
 * the encoding and matrix, then the eexec part is decrypted word by word, its subroutines are
 * stored and each glyph program is run as soon as it is read. One cursor, pos_, and one running
 * key, eexecKey, are shared by the reading methods, so bytes have to be taken strictly in order.
 * Because glyphs are drawn while reading, the matrix, lenIV and subroutines take effect only if
 * they stand before the glyph programs. Composite accents and final character codes are settled
 * after the last glyph.
 */
#include "text/fonts/type1_font_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/byte_stream.h"
#include "core/invariant_check.h"
#include "text/fonts/glyph_name_codes.h"

namespace velloran {

namespace type1_detail {

// Zero bytes count as white space, but the -1 that marks the end of data does not, so skipping
// loops test for -1 themselves.
bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0;
}

// Gives -1 for anything but a hexadecimal digit, the end marker -1 included, so nextCipherByte
// needs only a sign test to see that the data has ended.
int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The decimal value of a word, as far as it is a number (0 when it is not).
int64_t wordValue(const std::string& word) {
    int64_t v = 0;
    size_t i = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (negative) ++i;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        v = v * 10 + (word[i] - '0');
        // Stopping here keeps v far from 64-bit overflow however many digits follow, and lets
        // callers narrow the result to int32_t without loss.
        if (v > 0x7FFFFFFF) return negative ? -0x7FFFFFFF : 0x7FFFFFFF;
    }
    return negative ? -v : v;
}

// An empty word passes as all digits, so a caller that needs a number has to test for emptiness
// first, as parseType1 does for the glyph count.
bool allDigits(const std::string& word) {
    for (char c : word) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Starting keys of the two cipher layers. The eexec key is set once for the whole private part;
// the charstring key starts afresh for every subroutine and glyph program.
constexpr uint16_t kEexecSeed = 55665;
constexpr uint16_t kCharstringSeed = 4330;

// The high byte of the key masks the cipher byte, and the next key is made from the cipher byte,
// not the plain one. With key 55665 (0xD971) a cipher byte of 0xD9 gives 0, and the key becomes
// 54849. Leaving out a byte garbles what follows it.
uint8_t decrypt(uint8_t cipher, uint16_t& key) {
    const auto plain = static_cast<uint8_t>(cipher ^ (key >> 8));
    key = static_cast<uint16_t>((cipher + key) * 52845u + 22719u);
    return plain;
}

}  // namespace type1_detail

// The standard encoding and 1000 units per em hold until the font says otherwise; a font that
// names no encoding keeps them.
Type1FontParser::Type1FontParser(Font* target) : font(target), encodingTable(standardEncoding()) {
    font->unitsPerEm = 1000;
    Matrix4::identity(fontMatrix);
    useEncoding(encodingTable);
}

Type1FontParser::~Type1FontParser() = default;

// Searches in table order up to the entry with code -1, which every table must have. Entries with
// a null or empty name are passed over, and -1 means the name was not found.
int32_t Type1FontParser::codeOf(const EncodingEntry* table, std::string_view name) {
    for (const EncodingEntry* e = table; e->code != -1; ++e) {
        if (e->name != nullptr && e->name[0] != 0 && name == e->name) return e->code;
    }
    return -1;
}

// Keeps the pointer rather than the entries, so the table has to outlive its use here. The name
// index is rebuilt from nothing, and no name of the previous encoding remains in it.
void Type1FontParser::useEncoding(const EncodingEntry* table) {
    encodingTable = table;
    nameIndex_.clear();
    // The first entry of a name wins.
    for (const EncodingEntry* e = table; e->code != -1; ++e) {
        if (e->name != nullptr && e->name[0] != 0) nameIndex_.emplace(e->name, e->code);
    }
}

// Takes the name with or without its leading slash, since words from the glyph dictionary still
// carry one, and returns -1 for a name the current encoding does not hold.
int32_t Type1FontParser::codeOfGlyph(const std::string& name) const {
    std::string_view key(name);
    if (!key.empty() && key[0] == '/') key.remove_prefix(1);
    const auto found = nameIndex_.find(key);
    return found == nameIndex_.end() ? -1 : found->second;
}

void Type1FontParser::parse(const char* path, bool /*skipOutlines*/) {
    ByteStream stream(path != nullptr ? path : "");
    if (!stream.hasMore()) {
        font->reportError("Unable to open file for reading.");
        return;
    }
    // Read in growing steps, so a small table costs little and a large one few passes.
    int32_t chunk = 1 << 16;
    for (;;) {
        const int32_t old = file_.count();
        // Tests the room left before adding, so that old + chunk cannot overflow a 32-bit count.
        if (old > 0x7FFFFFFF - chunk) break;
        file_.setCount(old + chunk);
        // The buffer is grown by a full chunk first and then trimmed to what really arrived; a
        // failed read adds nothing. A read shorter than the chunk is taken as the end of the file.
        const int32_t got = stream.read(file_.data() + old, chunk);
        file_.setCount(old + (got > 0 ? got : 0));
        if (got < chunk) break;
        if (chunk < (1 << 24)) chunk *= 2;
    }
    parseBytes(file_.data(), file_.count());
}

// Works directly on the caller's bytes without copying them, so they must stay in place until the
// call returns. A null pointer or a size below 1 is treated as an empty file.
void Type1FontParser::parseBytes(const uint8_t* data, int32_t size) {
    data_ = data;
    size_ = data != nullptr && size > 0 ? size : 0;
    bytes_ = CheckedReader(data_, static_cast<uint64_t>(size_));
    pos_ = 0;
    if (size_ == 0) {
        font->reportError("Unable to open file for reading.");
        return;
    }
    // Each call reads one segment group; a bad call makes no progress, which also ends it.
    while (pos_ < size_ && font->status != 1 && segmentType != 2) {
        const int32_t before = pos_;
        parseType1();
        if (pos_ == before) break;
    }
    // A file cut short, or whose glyph programs never came, holds no font to draw with.
    if (!damaged_ && !sawCharStrings_)
        bytes_.fail(static_cast<uint64_t>(pos_), "the glyph programs (/CharStrings)");
    // Damage is reported even when some glyphs were read before the data broke off.
    if (damaged_ || !sawCharStrings_) font->reportDamaged(bytes_.failureText());
}

// Stops at the end of the segment or of the file, whichever comes first, and then returns -1
// without moving. Readers above it therefore cannot run from one segment into the next; only
// readSegmentHeader opens a new one.
int Type1FontParser::readByte() {
    const int32_t end = segmentEnd < size_ ? segmentEnd : size_;
    if (pos_ >= end) return -1;
    FF_CHECK_LE(end, size_);
    return data_[pos_++];
}

// Sets segmentType, segmentLength and segmentEnd for the part that begins at pos_. A '%' means
// plain text running to the end of the file, while 0x80 begins a segment with a type byte and a
// length. False means there is nothing to parse at this place.
bool Type1FontParser::readSegmentHeader() {
    if (pos_ >= size_) return false;
    const int first = data_[pos_];
    if (first == '%') {
        if (fileFormat == 0) fileFormat = 1;
        segmentType = 0;
        segmentLength = 0x7FFFFFFF;
    } else if (first == 0x80) {
        fileFormat = 3;
        ++pos_;
        // A file that ends right after the marker is read as type 3, the end mark. Types 1 and 2
        // become 0 (text) and 1 (binary); everything else becomes 2, which also stops the loop in
        // parseBytes.
        const int type = pos_ < size_ ? data_[pos_++] : 3;
        segmentType = type == 1 ? 0 : type == 2 ? 1 : 2;
        if (segmentType == 2) return false;
        // The segment length: 32 bits, low byte first.
        const uint8_t* bytes = bytes_.bytesAt(static_cast<uint64_t>(pos_), 4, "a segment length");
        if (bytes == nullptr) {
            segmentType = 2;
            return false;
        }
        // The bytes 10 27 00 00 (hexadecimal) give 0x2710, or 10000. The top byte is widened to
        // unsigned before its shift so that it cannot land in a sign bit.
        const uint32_t length =
            bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t(bytes[3]) << 24);
        pos_ += 4;
        // A segment cannot reach past the file: one that claims to shows a file cut short.
        if (length > uint32_t(size_ - pos_)) {
            damaged_ = true;
            bytes_.fail(static_cast<uint64_t>(pos_),
                        ("a segment of " + std::to_string(length) +
                         " bytes (the file ends at byte " + std::to_string(size_) + ")")
                            .c_str());
        }
        // The bytes that are there are still parsed, so an overlong claim costs only what is
        // missing.
        segmentLength = length > uint32_t(size_ - pos_) ? size_ - pos_ : int32_t(length);
    } else {
        segmentLength = 0x7FFFFFFF;
        // Once glyphs have been read, stray bytes after the font are no error. The cursor stays
        // where it is, which ends the loop in parseBytes.
        if (font->glyphRecords.count() == 0) font->reportError("Invalid Type 1 font (2).");
        return false;
    }
    // Added in 64 bits because a text segment's length is 0x7FFFFFFF, and any position above zero
    // would overflow 32 bits.
    const int64_t end = int64_t{pos_} + segmentLength;
    segmentEnd = end > size_ ? size_ : static_cast<int32_t>(end);

    // Checked only while there are no glyphs, since a text segment after them is the trailer and
    // has no such line.
    if (segmentType == 0 && font->glyphRecords.count() == 0) {
        // The first line must be a PostScript comment "%!..."; its first two words go.
        int c = readByte();
        while (c != -1 && type1_detail::isSpace(c))
            c = readByte();
        std::string line;
        while (c != -1 && c != '\r' && c != '\n') {
            // Only the first 256 characters are kept, but the line is read to its end, so a binary
            // file without line breaks cannot fill memory.
            if (line.size() < 256) line.push_back(static_cast<char>(c));
            c = readByte();
        }
        while (c != -1 && type1_detail::isSpace(c))
            c = readByte();
        // The byte that ended the skipping belongs to the next word and is handed back.
        if (c != -1) --pos_;
        if (line.compare(0, 2, "%!") != 0) {
            font->reportError("Invalid Type 1 font (3).");
            return false;
        }
    }
    return true;
}

// An empty result means that the segment has ended. Characters beyond kMaxWordLength are dropped
// but still read, so a long word does not come back as two. Leaving the break unread keeps the
// cursor right behind "eexec", where parseType1 looks for the encrypted data.
std::string Type1FontParser::readClearWord() {
    std::string word;
    int c = readByte();
    while (c != -1 && type1_detail::isSpace(c))
        c = readByte();
    while (c != -1 && !type1_detail::isSpace(c)) {
        if (word.size() < size_t(ByteStream::kMaxWordLength)) word.push_back(static_cast<char>(c));
        c = readByte();
    }
    if (c != -1) --pos_;  // the break stays for the next read
    return word;
}

// Gives up, leaving the matrix as it was, if no '[' comes within 25 bytes, if the brackets hold
// more than 100 characters or if they do not begin with six numbers.
void Type1FontParser::readFontMatrix() {
    int c = 0;
    int others = 0;
    while ((c = readByte()) != -1 && c != '[') {
        if (++others > 25) return;
    }
    if (c == -1) return;
    std::string text;
    others = 0;
    while ((c = readByte()) != -1 && c != ']') {
        if (++others > 100) return;
        text.push_back(static_cast<char>(c));
    }
    float m[6] = {0, 0, 0, 0, 0, 0};
    if (std::sscanf(text.c_str(), "%f %f %f %f %f %f", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]) !=
        6)
        return;
    // The tolerance is needed because 0.001 stored as a float differs slightly from the double
    // 0.001.
    auto near = [](float v, double target) { return std::fabs(v - target) <= 1e-6; };
    // The usual matrix maps units one to one, so it is switched off and mapPoint leaves steps
    // untouched, without rounding.
    if (near(m[0], 0.001) && near(m[3], 0.001) && near(m[1], 0) && near(m[2], 0) && near(m[4], 0) &&
        near(m[5], 0)) {
        hasFontMatrix = false;
        return;
    }
    // Scaled by 1000 to match the 1000 units per em: an entry of 0.0005 becomes a factor of about
    // 0.5. The six numbers go into the 4 by 4 layout, with x' = x * m[0] + y * m[4] and y' = x *
    // m[1] + y * m[5].
    fontMatrix = Matrix4::zero();
    fontMatrix.m[0] = 1000.0 * m[0];
    fontMatrix.m[1] = 1000.0 * m[1];
    fontMatrix.m[4] = 1000.0 * m[2];
    fontMatrix.m[5] = 1000.0 * m[3];
    fontMatrix.m[12] = 1000.0 * m[4];
    fontMatrix.m[13] = 1000.0 * m[5];
    hasFontMatrix = true;
}

// Collects "dup code /name put" entries and reads on through "eexec", so the caller must not look
// for that word again. The count is the declared array size, not the number of entries; an array
// of 256 with 100 entries ends on meeting "eexec". Words other than "dup" between entries, such as
// those of a filling loop, are passed over.
void Type1FontParser::readEncoding(int32_t count) {
    std::vector<std::string> names(256);
    bool any = false;
    bool ended = false;
    for (int32_t i = 0; i < count && !ended; ++i) {
        std::string word;
        for (;;) {
            word = readClearWord();
            if (word.empty() || word == "eexec") {
                ended = true;
                break;
            }
            if (word == "dup") break;
        }
        if (ended) break;
        // "dup 65 /A put", or the name glued to the code ("dup 65/A put").
        const std::string codeWord = readClearWord();
        std::string name;
        // For "65/A" the name is cut out after the slash, and wordValue stops at the slash and
        // gives 65. For "65 /A" the name is the next word, and its slash is removed below.
        const size_t slash = codeWord.find('/');
        if (slash != std::string::npos)
            name = codeWord.substr(slash + 1);
        else
            name = readClearWord();
        if (!name.empty() && name[0] == '/') name.erase(0, 1);
        const int64_t code = type1_detail::wordValue(codeWord);
        if (code < 0 || code > 255 || name.empty()) continue;
        // A code given twice keeps its last name.
        names[static_cast<size_t>(code)] = name;
        any = true;
    }
    // The rest of the clear text up to eexec.
    for (;;) {
        // When the loop above already met "eexec", one more read would eat into the encrypted
        // bytes.
        const std::string word = ended ? std::string("eexec") : readClearWord();
        if (word.empty() || word == "eexec") break;
    }
    // Without one usable entry, the encoding in force stays.
    if (!any) return;
    // The order matters: the table holds pointers into these strings, so the names have to be in
    // their final place before it is built, and the table has to be complete before useEncoding
    // takes its address. Codes without a name get a null pointer, which the index skips. A name
    // under codes 32 and 160 is indexed as 32, the lower one.
    encodingNames = std::move(names);
    ownTable_.clear();
    for (int32_t c = 0; c < 256; ++c) {
        const std::string& n = encodingNames[static_cast<size_t>(c)];
        ownTable_.push_back(EncodingEntry{c, n.empty() ? nullptr : n.c_str()});
    }
    ownTable_.push_back(EncodingEntry{-1, nullptr});
    useEncoding(ownTable_.data());
}

// Binary data gives one byte as it stands; hexadecimal data gives one byte for two digits, so "4f"
// is 4 * 16 + 15 = 79. White space before a pair, such as a line break, is passed over.
int Type1FontParser::nextCipherByte() {
    if (segmentType == 1) return readByte();
    int hi = readByte();
    while (hi != -1 && type1_detail::isSpace(hi))
        hi = readByte();
    const int lo = readByte();
    const int a = type1_detail::hexValue(hi);
    const int b = type1_detail::hexValue(lo);
    if (a < 0 || b < 0) return -1;  // not hexadecimal: the eexec data ends
    return a * 16 + b;
}

// Encrypted bytes are read through here so that eexecKey moves on with each of them, even for
// bytes whose value is thrown away.
int Type1FontParser::decryptByte() {
    const int cipher = nextCipherByte();
    if (cipher < 0) return -1;
    return type1_detail::decrypt(static_cast<uint8_t>(cipher), eexecKey);
}

// Unlike readClearWord, this takes the break as well: the key has already moved past it and could
// not be set back. It also leaves the cursor on the first byte of a program after "RD", where a
// single space separates the two.
std::string Type1FontParser::readDecryptedWord() {
    std::string word;
    int c = decryptByte();
    while (c != -1 && type1_detail::isSpace(c))
        c = decryptByte();
    // The white-space byte that ends the word is consumed.
    while (c != -1 && !type1_detail::isSpace(c)) {
        if (word.size() < size_t(ByteStream::kMaxWordLength)) word.push_back(static_cast<char>(c));
        c = decryptByte();
    }
    return word;
}

// Takes n bytes off the eexec layer and then, unless lenIV is negative, off the charstring layer
// too. The lenIV filler bytes at the front stay in the output, and whoever runs the program must
// skip them. On false the output may be partly filled and is not to be used.
bool Type1FontParser::readCharstring(int32_t n, DynArray<uint8_t>& out) {
    out = DynArray<uint8_t>();
    if (n < 0) return false;
    // A hexadecimal segment holds two digits per byte; a longer count cannot be real.
    const int32_t left = (segmentEnd < size_ ? segmentEnd : size_) - pos_;
    if (n > left || n > kMaxCharstringLength) {
        // Moving to the end makes later reads return nothing, so no words are picked out of data
        // whose boundaries are lost.
        pos_ = segmentEnd < size_ ? segmentEnd : size_;
        return false;
    }
    out.setCount(n);
    uint16_t key = type1_detail::kCharstringSeed;
    for (int32_t i = 0; i < n; ++i) {
        const int plain = decryptByte();
        if (plain < 0) return false;
        out[i] = lenIV >= 0 ? type1_detail::decrypt(static_cast<uint8_t>(plain), key)
                            : static_cast<uint8_t>(plain);
    }
    return true;
}

// The pointer leads into subrs and holds only until that array changes. If the direct slot does
// not match, the first entry in file order with that index is returned; a null result means there
// is none.
const Type1FontParser::Type1Subr* Type1FontParser::findSubr(int32_t index) const {
    // Subroutines are normally stored in index order: try the direct slot first.
    if (index >= 0 && index < subrs.count() && subrs[index].index == index) return &subrs[index];
    for (const Type1Subr& s : subrs) {
        if (s.index == index) return &s;
    }
    return nullptr;
}

// Each entry looks like "dup 5 23 RD", one space and 23 bytes, giving index 5 and length 23.
// Searching for "dup" steps over whatever closes the previous entry. Subroutines read before a
// failure are kept.
void Type1FontParser::readSubrs(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        std::string word;
        do {
            word = readDecryptedWord();
        } while (!word.empty() && word != "dup");
        // Fewer subroutines than the font declares: cut short.
        if (word.empty()) {
            damaged_ = true;
            bytes_.fail(static_cast<uint64_t>(pos_),
                        (std::to_string(count) + " subroutines, not " + std::to_string(i)).c_str());
            return;
        }
        const int64_t index = type1_detail::wordValue(readDecryptedWord());
        const int64_t length = type1_detail::wordValue(readDecryptedWord());
        readDecryptedWord();  // RD or its alias
        Type1Subr subr;
        subr.index = static_cast<int32_t>(index);
        if (!readCharstring(static_cast<int32_t>(length), subr.bytes)) {
            damaged_ = true;
            bytes_.fail(static_cast<uint64_t>(pos_), ("subroutine " + std::to_string(index) +
                                                      "'s " + std::to_string(length) + " bytes")
                                                         .c_str());
            return;
        }
        subrs.append(subr);
    }
}

// Reads entries such as "/A 120 RD" followed by 120 bytes, and runs each program at once. A break
// in the data ends the loop but still lets the glyphs read so far be finished below.
void Type1FontParser::readCharStrings(int32_t count) {
    // "dict dup begin"
    for (int i = 0; i < 3; ++i)
        readDecryptedWord();
    // Set before the first glyph, so a table that breaks off is reported with its own failure and
    // not as missing.
    sawCharStrings_ = true;
    DynArray<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i) {
        // The glyph name: "ND" or "noaccess def" may stand after the previous charstring.
        std::string name;
        do {
            name = readDecryptedWord();
        } while (!name.empty() && name[0] != '/');
        // Fewer glyph programs than the font declares, or one running past the end: cut short.
        if (name.empty()) {
            damaged_ = true;
            bytes_.fail(
                static_cast<uint64_t>(pos_),
                (std::to_string(count) + " glyph programs, not " + std::to_string(i)).c_str());
            break;
        }
        const int64_t length = type1_detail::wordValue(readDecryptedWord());
        readDecryptedWord();  // RD or its alias
        if (!readCharstring(static_cast<int32_t>(length), bytes)) {
            damaged_ = true;
            bytes_.fail(static_cast<uint64_t>(pos_),
                        ("the " + std::to_string(length) + " bytes of glyph " + name).c_str());
            break;
        }
        // Every glyph whose name stands for a character is read under that character; the
        // font's encoding gives the glyphs that the names do not (settleCodes).
        bool variant = false;
        const uint32_t named = unicodeOfGlyphName(std::string_view(name).substr(1), variant);
        const int32_t encoded = codeOfGlyph(name);
        // No character and no code leads to this glyph, so it gets no record. Its bytes were read
        // all the same, to keep the cipher in step.
        if (named == 0 && encoded < 0) continue;
        // A file may repeat a name: each is a record of its own.
        if (!readBudget_.addRecords()) break;
        // The reference taken here is good only until the next append to glyphRecords; running the
        // program adds to contours and seacRequests, but not to that array.
        font->glyphRecords.append(GlyphRecord());
        GlyphRecord& record = font->glyphRecords[font->glyphRecords.count() - 1];
        record.code = named != 0 ? named : static_cast<uint32_t>(encoded);
        // Added together with the record so that named_[i] describes glyphRecords[i]; settleCodes
        // depends on the two running in parallel.
        named_.push_back(NamedGlyph{encoded, named != 0, variant});
        record.name = name.substr(1);
        CharstringState state;
        state.record = &record;
        interpretCharstring(bytes.data(), bytes.count(), lenIV > 0 ? lenIV : 0, state);
        // Counted glyph by glyph: the glyph's own byte budget bounds what one can build.
        if (!readBudget_.addPoints(record.contours.pointCount())) break;
    }
    if (readBudget_.exceeded()) {
        font->reportOverBudget(readBudget_);
        return;
    }
    // Accents have to come first: their requests hold indices into glyphRecords, which settleCodes
    // rebuilds in a new order. The copies made there then carry the complete outlines as well.
    applySeacAccents();
    settleCodes();
}

// Rebuilds the records so that each character has one. The map goes from a code to the record that
// holds it, and it is filled in turn by glyph names, by the encoding and by look-alikes, so a
// later source never displaces an earlier one.
void Type1FontParser::settleCodes() {
    DynArray<GlyphRecord>& records = font->glyphRecords;
    const int n = std::min(records.count(), static_cast<int>(named_.size()));
    // The record each character takes: a plain name before a variant ("a" before "a.sc"), then
    // the first in the file.
    std::unordered_map<uint32_t, int> chosen;
    for (int i = 0; i < n; ++i) {
        const uint32_t code = records[i].code;
        // If "a.sc" comes first it takes the code of "a", and a later plain "a" then replaces it.
        // Between two plain names or two variants the earlier one stays.
        const auto [at, fresh] = chosen.emplace(code, i);
        if (!fresh && named_[static_cast<size_t>(at->second)].variant &&
            !named_[static_cast<size_t>(i)].variant)
            at->second = i;
    }
    DynArray<GlyphRecord> kept;
    kept.reserve(records.count() + 16);
    std::vector<int32_t> encodedOf;
    for (int i = 0; i < n; ++i) {
        const auto found = chosen.find(records[i].code);
        // Records that lost their code to another one are left out here; the next pass may still
        // bring them back under their encoded code.
        if (found == chosen.end() || found->second != i) continue;
        kept.append(records[i]);
        encodedOf.push_back(named_[static_cast<size_t>(i)].encoded);
    }
    // The encoding's codes that no name claimed take their glyph too (a symbol font's "A" is its
    // Alpha), as do glyphs whose names stand for no character.
    for (int i = 0; i < n; ++i) {
        const int32_t encoded = named_[static_cast<size_t>(i)].encoded;
        if (encoded < 0) continue;
        const auto code = static_cast<uint32_t>(encoded);
        // A glyph known only by its code already competed for it in the first pass, so the
        // insertion fails and no second copy is made.
        if (!chosen.emplace(code, i).second) continue;
        GlyphRecord copy = records[i];
        copy.code = code;
        kept.append(std::move(copy));
    }
    // Characters that look the same as a glyph the font has, for fonts without their own: the
    // no-break space as the space, the soft hyphen as the hyphen, Greek capitals as the signs.
    static constexpr struct {
        uint32_t code;
        const char* name;
    } kLookAlikes[] = {{0x0394, "Delta"},          {0x03A9, "Omega"},  {0x2215, "fraction"},
                       {0x00AD, "hyphen"},         {0x02C9, "macron"}, {0x03BC, "mu"},
                       {0x2219, "periodcentered"}, {0x00A0, "space"},  {0x021A, "Tcommaaccent"},
                       {0x021B, "tcommaaccent"}};
    for (const auto& alike : kLookAlikes) {
        if (chosen.count(alike.code) != 0) continue;
        for (int i = 0; i < kept.count(); ++i) {
            if (kept[i].name != alike.name) continue;
            GlyphRecord copy = kept[i];
            copy.code = alike.code;
            // The index stored here counts in kept, not in records as before. That does no harm,
            // because from here on only the presence of a code is asked for.
            chosen.emplace(alike.code, i);
            kept.append(std::move(copy));
            break;
        }
    }
    // Indices into the old array mean nothing after this, so the parallel list is emptied with it.
    records = std::move(kept);
    named_.clear();
}

// Handles one group: the clear text, then the encrypted part behind it. The cursor is left where
// the next group would begin, and parseBytes calls again until there is no progress or the end
// mark comes.
void Type1FontParser::parseType1() {
    if (!readSegmentHeader()) return;
    if (segmentType == 0) {
        for (;;) {
            const std::string word = readClearWord();
            if (word.empty() || word == "eexec") break;
            if (word == "/Encoding") {
                const std::string which = readClearWord();
                if (which == "StandardEncoding") {
                    useEncoding(standardEncoding());
                    font->type1Encoding = 0;
                } else if (which == "ISOLatin1Encoding") {
                    useEncoding(isoLatin1Encoding());
                    font->type1Encoding = 1;
                } else {
                    const int64_t n = type1_detail::wordValue(which);
                    // The declared size is held to 0..256, as a code is a single byte. The break
                    // below is needed because readEncoding has already read past "eexec".
                    readEncoding(static_cast<int32_t>(n < 0 ? 0 : n > 256 ? 256 : n));
                    font->type1Encoding = 2;
                    break;
                }
            } else if (word == "/FontMatrix") {
                readFontMatrix();
            }
        }
        // In a segmented file the encrypted part has a header of its own, so the rest of the text
        // segment is skipped. The trailer segment takes this path too: its words are read to the
        // end, and the end mark behind it makes readSegmentHeader return false.
        if (fileFormat == 3) {
            pos_ = segmentEnd;
            if (!readSegmentHeader()) return;
        }
    }
    const int32_t end = segmentEnd < size_ ? segmentEnd : size_;
    if (pos_ >= end) {
        font->reportError("Unable to locate font outline data.");
        return;
    }
    if (segmentType == 0) {
        // An ASCII file may still carry its eexec part in binary, as Debian's .t1 files do: it
        // is hexadecimal only when the first four bytes after the white space are hex digits.
        while (pos_ < end && (data_[pos_] == ' ' || data_[pos_] == '\t' || data_[pos_] == '\r' ||
                              data_[pos_] == '\n'))
            ++pos_;
        // With fewer than four bytes left the data counts as binary. Setting segmentType to 1 is
        // what makes nextCipherByte take bytes as they are.
        bool hex = end - pos_ >= 4;
        for (int32_t i = 0; i < 4 && hex; ++i)
            hex = type1_detail::hexValue(data_[pos_ + i]) >= 0;
        if (!hex) segmentType = 1;
    }
    // Both values start afresh for each encrypted part, and 4 holds until a /lenIV entry changes
    // it.
    eexecKey = type1_detail::kEexecSeed;
    lenIV = 4;
    // The first four decrypted bytes are filler. They are dropped, but they have to pass through
    // the cipher to bring the key to its right value for the fifth.
    for (int i = 0; i < 4; ++i)
        decryptByte();
    for (;;) {
        const std::string word = readDecryptedWord();
        if (word.empty()) break;
        // Looks for the name anywhere in the word, so it is also found when it is glued to another
        // token.
        if (word.find("/Subrs") != std::string::npos) {
            const int64_t n = type1_detail::wordValue(readDecryptedWord());
            readSubrs(static_cast<int32_t>(n < 0 ? 0 : n > 65536 ? 65536 : n));
        } else if (word.find("/lenIV") != std::string::npos) {
            // Has to be known before a program is run, since it sets how many leading bytes are
            // skipped; a negative value means the programs have no encryption of their own.
            lenIV = static_cast<int32_t>(type1_detail::wordValue(readDecryptedWord()));
        } else if (word.find("/CharStrings") != std::string::npos) {
            std::string countWord;
            do {
                countWord = readDecryptedWord();
            } while (!countWord.empty() && !type1_detail::allDigits(countWord));
            const int64_t m = type1_detail::wordValue(countWord);
            // A declared count of 0 still counts as having the table, so parseBytes does not
            // report it as missing.
            if (m < 1) {
                sawCharStrings_ = true;
                applySeacAccents();
                continue;
            }
            readCharStrings(static_cast<int32_t>(m));
        }
    }
    // A segmented file goes on with the next segment header; in an ASCII file the eexec part
    // runs to the end (its trailer of zeros and cleartomark included).
    pos_ = fileFormat == 3 ? end : size_;
}

// Changes a step or position in place from glyph units to the font's 1000-unit space, and does
// nothing when the font has the usual matrix.
void Type1FontParser::mapPoint(int32_t& x, int32_t& y) const {
    if (!hasFontMatrix) return;
    const double* m = fontMatrix.m;
    auto clamp = [](double v) {
        // Only NaN differs from itself. It and huge values are dealt with first, because
        // converting a double that does not fit into int32_t is undefined.
        if (!(v == v)) return 0;
        if (v > 1e9) return 1000000000;
        if (v < -1e9) return -1000000000;
        return static_cast<int32_t>(v);  // truncates toward zero
    };
    // Both inputs are copied first, as x is overwritten before y is worked out from the old x.
    const double px = x;
    const double py = y;
    // The matrix maps steps, so its translation row does not apply to them.
    x = clamp(px * m[0] + py * m[4]);
    y = clamp(px * m[1] + py * m[5]);
}

// Moves the current point by a relative step and lays out the result, opening a contour if none is
// open. Pass mapped as false when the step is already in mapped units, as closePath does;
// otherwise the matrix would be applied twice.
void Type1FontParser::addPoint(CharstringState& state, int32_t kind, int32_t dx, int32_t dy,
                               bool onCurve, bool mapped) {
    if (!state.contourOpen) state.openContour();
    if (mapped) mapPoint(dx, dy);
    // Spending the whole budget is how a glyph is abandoned: runCharstring sees it after the
    // current command and returns at every depth.
    if (state.contour().count() >= kMaxGlyphPoints) {
        budget_ = 0;
        return;
    }
    const int32_t fromX = state.x;
    const int32_t fromY = state.y;
    // The sum is made in 64 bits and held at the 32-bit limits, so long runs of large steps cannot
    // overflow.
    auto moved = [](int32_t from, int32_t step) {
        const int64_t v = int64_t{from} + step;
        return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    state.x = moved(state.x, dx);
    state.y = moved(state.y, dy);
    state.layOutStep(kind, fromX, fromY, onCurve, *font);
}

// Ends the contour with a line back to its first point unless it is already there. From a last
// point (100, 50) to a first point (0, 0) the added step is (-100, -50). Contours with fewer than
// two points get no line.
void Type1FontParser::closePath(CharstringState& state) {
    GlyphRecord& record = *state.record;
    if (state.contourOpen && record.contours.count() > 0) {
        const auto contour = record.contours[record.contours.count() - 1];
        if (contour.count() > 1) {
            const GlyphPoint first = contour[0];
            const GlyphPoint last = contour[contour.count() - 1];
            if (first.x != last.x || first.y != last.y) {
                // Closing does not move the current point in Type 1: the next move is relative to
                // where the drawing stood before, so the position is put back after the line.
                const int32_t keepX = state.x;
                const int32_t keepY = state.y;
                state.x = last.x;
                state.y = last.y;
                addPoint(state, CharstringState::kLine, int32_t(int64_t{first.x} - last.x),
                         int32_t(int64_t{first.y} - last.y), true, false);
                state.x = keepX;
                state.y = keepY;
            }
        }
    }
    state.contourOpen = false;
    state.lastKind = CharstringState::kNone;
}

// Draws the two curves of a flex from the values gathered on the stack: seven coordinate pairs
// followed by three closing values, 17 in all. The last three are not used for drawing, and with
// fewer values nothing is drawn.
void Type1FontParser::drawFlex(CharstringState& s) {
    if (s.stackCount < 17) return;
    const int32_t* v = s.stack;
    // The first pair leads to a reference point that is not part of the outline, so it is added to
    // the second. Pairs (50, 0) and (-30, 10) make one step of (20, 10).
    addPoint(s, CharstringState::kCurve, int32_t(int64_t{v[0]} + v[2]),
             int32_t(int64_t{v[1]} + v[3]), false, true);
    addPoint(s, CharstringState::kCurve, v[4], v[5], false, true);
    addPoint(s, CharstringState::kCurve, v[6], v[7], true, true);
    addPoint(s, CharstringState::kCurve, v[8], v[9], false, true);
    addPoint(s, CharstringState::kCurve, v[10], v[11], false, true);
    addPoint(s, CharstringState::kCurve, v[12], v[13], true, true);
}

// Starts a glyph with a fresh depth, flex flag and budget. Subroutines go through runCharstring
// instead, since they share all of these with the glyph that calls them.
void Type1FontParser::interpretCharstring(const uint8_t* bytes, int32_t length, int32_t start,
                                          CharstringState& state) {
    subrDepth = 0;
    inFlex = false;
    budget_ = kMaxGlyphBytes;
    runCharstring(bytes, length, start, state);
}

// Runs one program: numbers go on the stack, and commands use them and mostly clear it. It calls
// itself for subroutines with the same state. A number or command cut off at the end of the bytes
// ends the run quietly.
void Type1FontParser::runCharstring(const uint8_t* bytes, int32_t length, int32_t start,
                                    CharstringState& s) {
    using K = CharstringState;
    int32_t at = start < 0 ? 0 : start;
    while (at < length) {
        // Every number and command costs one, in subroutines too, so subroutines that call each
        // other many times over still come to an end.
        if (--budget_ < 0) return;
        const int32_t v = bytes[at++];
        if (v >= 32) {
            int64_t value = 0;
            if (v <= 246) {
                // One byte covers -107 to 107: 139 is 0 and 239 is 100.
                value = v - 139;
            } else if (v <= 254) {
                if (at >= length) return;
                const int32_t w = bytes[at++];
                // Two bytes cover 108 to 1131 and -108 to -1131. The bytes 248, 0 give 256 + 108 =
                // 364, and 251, 0 give -108.
                value = v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108;
            } else {
                if (at + 4 > length) return;
                // The value 255 introduces a signed 32-bit number, high byte first.
                value = static_cast<int32_t>((uint32_t(bytes[at]) << 24) |
                                             (uint32_t(bytes[at + 1]) << 16) |
                                             (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3]);
                at += 4;
            }
            if (!s.push(static_cast<int32_t>(value))) {
                budget_ = 0;  // a stack deeper than any real font's: give the glyph up
                return;
            }
            continue;
        }
        int32_t op = v;
        if (v == 12) {
            if (at >= length) return;
            // Two-byte commands are numbered 1200 plus their second byte, so 12 7 becomes 1207 and
            // cannot be mixed up with a one-byte command.
            op = 1200 + bytes[at++];
        }
        bool keepStack = false;
        switch (op) {
            case 1:
            case 3:
            case 1200:
            case 1201:
            case 1202:
            // A return keeps the stack, because a subroutine may leave values there for its
            // caller.
            case 11:
            case 14:
                // Hints, dotsection, return and endchar draw nothing.
                keepStack = op == 11;
                break;
            case 4:  // vmoveto
                // Inside a flex a move draws nothing and only leaves its pair on the stack for
                // drawFlex. The missing x step is pushed as 0 beneath dy, to keep the pairs in x,
                // y order.
                if (inFlex) {
                    const int32_t dy = s.pop();
                    s.push(0);
                    s.push(dy);
                } else {
                    addPoint(s, K::kMove, 0, s.at(0), true, true);
                }
                break;
            case 5:
                addPoint(s, K::kLine, s.at(0), s.at(1), true, true);
                break;
            case 6:
                addPoint(s, K::kLine, s.at(0), 0, true, true);
                break;
            case 7:
                addPoint(s, K::kLine, 0, s.at(0), true, true);
                break;
            case 8:
                // A curve is three points, two controls off the curve and an end point on it, each
                // given relative to the one before.
                addPoint(s, K::kCurve, s.at(0), s.at(1), false, true);
                addPoint(s, K::kCurve, s.at(2), s.at(3), false, true);
                addPoint(s, K::kCurve, s.at(4), s.at(5), true, true);
                break;
            case 9:
                closePath(s);
                break;
            case 10: {  // callsubr
                keepStack = true;
                if (s.stackCount == 0 || subrDepth >= kMaxSubrDepth) break;
                const int32_t n = s.pop();
                // Subroutines 0 to 2 are the flex protocol and are carried out here without
                // running their stored programs: 1 begins gathering, 2 marks each point and needs
                // no action, and 0 draws and ends.
                if (n == 1) {
                    if (!inFlex) {
                        s.clear();
                        inFlex = true;
                    }
                } else if (n == 0) {
                    if (inFlex) {
                        inFlex = false;
                        drawFlex(s);
                        s.clear();
                    }
                } else if (n != 2) {
                    const Type1Subr* subr = findSubr(n);
                    if (!readBudget_.noteDepth(subrDepth + 1)) {
                        budget_ = 0;
                    } else if (subr != nullptr) {
                        ++subrDepth;
                        runCharstring(subr->bytes.data(), subr->bytes.count(),
                                      lenIV > 0 ? lenIV : 0, s);
                        --subrDepth;
                    }
                }
                break;
            }
            // Only noted here, because the base and the accent may stand later in the file. The
            // target is kept as an index, since a pointer would go stale when glyphRecords grows.
            case 1206: {  // seac
                SeacRequest r;
                r.asb = s.at(0);
                r.adx = s.at(1);
                r.ady = s.at(2);
                r.bchar = s.at(3);
                r.achar = s.at(4);
                r.code = static_cast<int32_t>(s.record->code);
                r.record = static_cast<int32_t>(s.record - font->glyphRecords.data());
                // Kept until the accents are set: a record each.
                if (!readBudget_.addRecords()) {
                    budget_ = 0;
                    break;
                }
                seacRequests.append(r);
                break;
            }
            case 1207: {  // sbw
                // Bearing and advance are stored as the program gives them; only the starting
                // point goes through the font matrix.
                s.record->leftBearing = s.at(0);
                s.record->advance = s.at(2);
                int32_t x = s.at(0), y = s.at(1);
                mapPoint(x, y);
                s.x = x;
                s.y = y;
                break;
            }
            case 1212: {  // div
                keepStack = true;
                if (s.stackCount < 2) break;
                const int64_t b = s.pop();
                const int64_t a = s.pop();
                // Worked out in 64 bits, as -2147483648 / -1 would overflow 32. The quotient drops
                // its fraction, so 7 / 2 is 3, and division by zero gives the largest value.
                int64_t q = b == 0 ? 2147483647 : a / b;
                if (q > INT32_MAX) q = INT32_MAX;
                s.push(static_cast<int32_t>(q));
                break;
            }
            // The called routine is not run; its arguments just move to psStack for later pops.
            // With 7, 1, 3 on the stack, 3 is the routine and 1 the argument count, so 7 is moved;
            // the next pop brings it back, and a callsubr after that runs subroutine 7. Several
            // arguments return in their original order, as they are reversed twice.
            case 1216: {  // callothersubr
                keepStack = true;
                if (s.stackCount == 0) break;
                s.psCount = 0;
                s.pop();  // the other-subroutine number
                if (s.stackCount == 0) break;
                int32_t n = s.pop();
                if (n < 0) n = 0;
                // A count larger than the stack is cut down, so no more is taken than is there.
                if (n > s.stackCount) n = s.stackCount;
                for (int32_t i = 0; i < n; ++i)
                    s.psStack[s.psCount++] = s.pop();
                break;
            }
            case 1217:  // pop
                keepStack = true;
                s.push(s.psCount > 0 ? s.psStack[--s.psCount] : -1);
                break;
            case 1233: {  // setcurrentpoint
                int32_t x = s.at(0), y = s.at(1);
                mapPoint(x, y);
                s.x = x;
                s.y = y;
                break;
            }
            case 13: {  // hsbw
                s.record->leftBearing = s.at(0);
                s.record->advance = s.at(1);
                int32_t x = s.at(0), y = 0;
                mapPoint(x, y);
                s.x = x;
                s.y = y;
                break;
            }
            case 21:
                if (!inFlex) addPoint(s, K::kMove, s.at(0), s.at(1), true, true);
                break;
            case 22:
                if (inFlex)
                    s.push(0);
                else
                    addPoint(s, K::kMove, s.at(0), 0, true, true);
                break;
            case 30:
                addPoint(s, K::kCurve, 0, s.at(0), false, true);
                addPoint(s, K::kCurve, s.at(1), s.at(2), false, true);
                addPoint(s, K::kCurve, s.at(3), 0, true, true);
                break;
            case 31:
                addPoint(s, K::kCurve, s.at(0), 0, false, true);
                addPoint(s, K::kCurve, s.at(1), s.at(2), false, true);
                addPoint(s, K::kCurve, 0, s.at(3), true, true);
                break;
            default:
                keepStack = true;  // not a command: passed over
                break;
        }
        if (budget_ <= 0) return;
        // Inside a flex nothing is cleared even after a move, which is how the pairs add up until
        // subroutine 0 draws them.
        if (!keepStack && !inFlex) s.clear();
    }
}

// Builds each composite glyph from the outlines of a base and an accent, once all the glyphs are
// read. A glyph whose accent code has no standard name gets the base alone.
void Type1FontParser::applySeacAccents() {
    DynArray<GlyphRecord>& records = font->glyphRecords;
    auto firstWithCode = [&](int32_t code) -> int32_t {
        for (int32_t i = 0; i < records.count(); ++i) {
            if (records[i].code == static_cast<uint32_t>(code)) return i;
        }
        return -1;
    };
    auto firstNamed = [&](const char* name) -> int32_t {
        for (int32_t i = 0; i < records.count(); ++i) {
            if (records[i].name == name) return i;
        }
        return -1;
    };
    for (const SeacRequest& r : seacRequests) {
        const int32_t target = r.record;
        if (target < 0 || target >= records.count()) continue;
        // The base by its name where the accents' part of the standard encoding names it (245
        // is the dotless i there, not a Unicode o tilde), else by its code.
        const char* baseName = nullptr;
        for (const EncodingEntry* e = standardAccents(); e->code != -1; ++e) {
            if (e->code == r.bchar) baseName = e->name;
        }
        const int32_t base = baseName != nullptr ? firstNamed(baseName)
                             : r.bchar >= 0      ? firstWithCode(r.bchar)
                                                 : -1;
        if (base >= 0) {
            // Points are charged before they are copied, so composites built from one large glyph
            // cannot outgrow the budget.
            if (!readBudget_.addPoints(records[base].contours.pointCount())) break;
            // The base replaces whatever outline the composite had; the accent's contours are then
            // added behind it.
            records[target].contours = GlyphContours(records[base].contours);
        }
        const char* accentName = nullptr;
        for (const EncodingEntry* e = standardAccents(); e->code != -1; ++e) {
            if (e->code == r.achar) accentName = e->name;
        }
        if (accentName == nullptr) continue;
        for (int32_t i = 0; i < records.count(); ++i) {
            if (records[i].name != accentName) continue;
            // Taken as a copy, because the loop below appends to the target, which may be this
            // very record.
            const GlyphContours accent = records[i].contours;
            if (!readBudget_.addPoints(accent.pointCount())) break;
            for (const auto contour : accent) {
                records[target].contours.openContour();
                for (const GlyphPoint& p : contour) {
                    records[target].contours.appendPoint(
                        GlyphPoint{static_cast<int32_t>(int64_t{p.x} + r.adx),
                                   static_cast<int32_t>(int64_t{p.y} + r.ady), p.onCurve});
                }
            }
            // Only the first glyph of that name is used, even when the file repeats it.
            break;
        }
        if (readBudget_.exceeded()) break;
    }
    // Emptied because parseType1 can lead here more than once, and accents applied twice would be
    // doubled.
    seacRequests = DynArray<SeacRequest>();
    if (readBudget_.exceeded()) font->reportOverBudget(readBudget_);
}

}  // namespace velloran
