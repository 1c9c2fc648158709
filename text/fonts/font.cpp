#include "text/fonts/font.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "core/command_io.h"
#include "core/invariant_check.h"
#include "text/fonts/glyph_to_curves.h"
#include "text/fonts/truetype_font_parser.h"
#include "text/fonts/type1_font_parser.h"

namespace velloran {

namespace {

constexpr uint16_t kLetterM = 77;
constexpr int kSlotsWithoutList = 256;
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

// The path and the two numbers are read and dropped: a font read back is rebuilt from the
// installed fonts before it is used.
int readFontInfo(CommandIO* io, CommandEnabler*) {
    char path[kNameMax];
    int a = 0;
    int b = 0;
    if (io->readToken(path, kNameMax) != 0) return -1;
    if (io->readOnOff(&a) != 0 || io->readOnOff(&b) != 0) return -1;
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
           DynArray<uint16_t>* list) {
    fontType = type;
    int slots = kSlotsWithoutList;
    if (list != nullptr) {
        // Codes stay Unicode; only a Macintosh character map is looked up under other codes,
        // which the TrueType reader does itself. The letter M is always read for mWidth.
        int i = 0;
        const int n = list->count();
        while (i < n && (*list)[i] < kLetterM)
            ++i;
        if (i == n || (*list)[i] != kLetterM) list->insertAfter(kLetterM, i - 1);
        slots = list->count();
        hasCharList = true;
        charList = *list;
        listSorted_ = std::is_sorted(charList.begin(), charList.end());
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
    if (parser) parser->parse(filePath.c_str(), skipOutlines);
    parser.reset();
    if (!skipOutlines) scaleGlyphs();
}

Font::Font(const Font& other) : CommandEnabler(other) {
    assign(other);
}

Font& Font::operator=(const Font& other) {
    if (this != &other) assign(other);
    return *this;
}

Font::~Font() = default;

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
    status = other.status;
    statusMessage.clear();
    mWidth = other.mWidth;
    hasCharList = other.hasCharList;
    charList = other.charList;
    listSorted_ = other.listSorted_;
    glyphs_ = other.glyphs_;
    scale_ = other.scale_;
    scaledType_ = other.scaledType_;
    advances = other.advances;
    leftBearings = other.leftBearings;
    bboxHeight = other.bboxHeight;
    bboxWidth = other.bboxWidth;
}

int Font::writeCommands(CommandIO* io) {
    if (io->printLine("fontName %s\n", CommandIO::quoted(fontName).c_str()) != 0) return -1;
    return io->printLine("fontInfo %s %d %d\n", CommandIO::quoted(filePath).c_str(), infoA, infoB);
}

NameTable& Font::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

int Font::slotOf(uint32_t code) const {
    if (!hasCharList) {
        const int slots = glyphs_.count();
        return code < static_cast<uint32_t>(slots) ? static_cast<int>(code) : -1;
    }
    if (code > 0xFFFF) return -1;
    const auto wanted = static_cast<uint16_t>(code);
    if (listSorted_) {
        const uint16_t* at = std::lower_bound(charList.begin(), charList.end(), wanted);
        return at != charList.end() && *at == wanted ? static_cast<int>(at - charList.begin()) : -1;
    }
    for (int i = 0; i < charList.count(); ++i) {
        if (charList[i] == wanted) return i;
    }
    return -1;
}

InputProfile2 Font::glyphOutline(uint16_t code) const {
    return slotOutline(slotOf(code));
}

InputProfile2 Font::slotOutline(int slot) const {
    InputProfile2 outline;
    if (slot < 0 || slot >= glyphs_.count() || glyphs_[slot].isEmpty()) return outline;
    glyphToCurves(scaledType_, glyphs_[slot], outline, scale_);
    return outline;
}

float Font::advanceWidth(uint16_t code) const {
    const int slot = slotOf(code);
    if (slot < 0 || slot >= advances.count()) return 0.0f;
    return advances[slot];
}

void Font::reportError(const char* message) {
    status = 1;
    statusMessage = message != nullptr ? message : "";
}

int Font::scaleGlyphs() {
    if (status != 0) return -1;
    const float s = 1.0f / static_cast<float>(unitsPerEm);
    bboxHeight = static_cast<float>(yMax - yMin) * s;
    bboxWidth = static_cast<float>(xMax - xMin) * s;
    const int slotTotal = glyphs_.count();
    glyphs_ = DynArray<GlyphContours>();  // no slot has a glyph until a record fills it
    glyphs_.setCount(slotTotal);
    scale_ = s;
    scaledType_ = fontType;
    const int slots = std::min({glyphs_.count(), advances.count(), leftBearings.count()});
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
