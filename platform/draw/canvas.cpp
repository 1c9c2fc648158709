/*
 * Draws lines, shapes, text and inverted marks with Cairo into 32-bit image surfaces, and finds
 * the fonts through fontconfig. A Surface owns the pixels; a Canvas borrows one and draws through
 * a cairo context of its own, moved by an origin and cut by a clip region that is kept in a table
 * beside the canvases. Text is made valid UTF-8, split into lines, measured and shown with a face
 * from a process-wide cache. Code that touches the pixels directly flushes Cairo first and marks
 * the surface dirty afterwards. The caches and the region table take no lock.
 */
#include "platform/draw/canvas.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace plat {

namespace {

// Surface and Canvas hold their cairo objects untyped; this gives a surface its type back.
cairo_surface_t* cs(void* p) {
    return static_cast<cairo_surface_t*>(p);
}

void setColor(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Faces stay loaded for the life of the process: labels are drawn by the thousand and matching a
// face through fontconfig costs far more than drawing the text.
struct FaceCache {
    // Keyed by the family asked for, not the one matched, so two names that resolve to the same
    // font have an entry each.
    std::map<std::tuple<std::string, bool, bool>, cairo_font_face_t*> faces;
    // From the family asked for to the one fontconfig chose; an empty string records that nothing
    // matched.
    std::map<std::string, std::string> families;
    // The character maps of the matched faces; null where the match had none.
    std::map<std::tuple<std::string, bool, bool>, FcCharSet*> charsets;
    // Whether the matched face's Latin letters are letters (a symbol font maps them to symbols).
    std::map<std::tuple<std::string, bool, bool>, bool> latinLetters;
    // Gives back the cache's own references when the process ends. A face is never null here,
    // because fontFace stores a fallback, but a character map may be.
    ~FaceCache() {
        for (auto& [key, face] : faces)
            cairo_font_face_destroy(face);
        for (auto& [key, set] : charsets)
            if (set != nullptr) FcCharSetDestroy(set);
    }
};

FaceCache& faceCache() {
    static FaceCache cache;
    return cache;
}

// The best installed match for the choice, which may be of quite another family. The caller
// destroys the returned pattern.
FcPattern* matchPattern(const std::string& family, bool bold, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions to have been made: the first applies the user's
    // configuration, such as family aliases, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

// The face stays the cache's: callers must not destroy it.
cairo_font_face_t* fontFace(const FontChoice& choice) {
    FaceCache& cache = faceCache();
    const auto key = std::make_tuple(choice.family, choice.bold, choice.italic);
    auto it = cache.faces.find(key);
    if (it != cache.faces.end()) return it->second;
    cairo_font_face_t* face = nullptr;
    if (FcPattern* match = matchPattern(choice.family, choice.bold, choice.italic)) {
        face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
    }
    // Cairo reports a failure through an object with an error status, so a face that is not null
    // must still be asked. The fallback is cached under the same key, so a failed match is not
    // tried again.
    if (face == nullptr || cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        if (face) cairo_font_face_destroy(face);
        face = cairo_toy_font_face_create(
            "sans-serif", choice.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
            choice.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    cache.faces.emplace(key, face);
    return face;
}

}  // namespace

// Lists the faces fontconfig knows in the file and takes the index of the one bearing the full
// name. In a collection whose faces 0 and 1 are "X Regular" and "X Bold", "X Bold" gives 1. No
// match gives 0, the first face; of several matches the last wins.
int fontFaceIndex(const std::string& file, const std::string& fullName) {
    int found = 0;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    // The list of names is variadic and ends at a null pointer; the cast makes sure a pointer is
    // passed and not an int.
    FcObjectSet* objects = FcObjectSetBuild(FC_INDEX, FC_FULLNAME, static_cast<char*>(nullptr));
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int f = 0; f < set->nfont; ++f) {
            int index = 0;
            if (FcPatternGetInteger(set->fonts[f], FC_INDEX, 0, &index) != FcResultMatch) continue;
            FcChar8* name = nullptr;
            // A face can carry several full names, for instance one for each language, so they are
            // tried until the index runs past the last. The name belongs to the pattern and is not
            // freed.
            for (int n = 0;
                 FcPatternGetString(set->fonts[f], FC_FULLNAME, n, &name) == FcResultMatch; ++n) {
                if (fullName == reinterpret_cast<const char*>(name)) found = index;
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

namespace {

// Faces of font files by path and full name, kept like the family faces; null for a file that
// gives none.
cairo_font_face_t* fileFace(const std::string& file, const std::string& fullName) {
    static std::map<std::pair<std::string, std::string>, cairo_font_face_t*> faces;
    const auto key = std::make_pair(file, fullName);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    // Built from file and index alone, without the matching step, so no other font can be put in
    // the file's place.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, fontFaceIndex(file, fullName));
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    if (face != nullptr && cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        face = nullptr;
    }
    // A null is stored too, so a file that failed once is not opened again for each character.
    faces.emplace(key, face);
    return face;
}

// Has to run before anything is measured or shown. It changes the context's font state, so the
// callers put it between cairo_save and cairo_restore.
void selectFont(cairo_t* cr, const FontChoice& choice) {
    cairo_set_font_face(cr, fontFace(choice));
    cairo_set_font_size(cr, std::max(1, choice.pixelHeight));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Unhinted metrics leave the advances fractional, which is why the measuring methods round
    // their results up.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// The length of the well-formed UTF-8 sequence at text[i] (no overlong form, no surrogate, at
// most U+10FFFF), or 0 when the bytes there form none.
size_t utf8Length(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    // The first byte is read before any length test, so i must lie below text.size().
    const unsigned char c = byte(0);
    if (c < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be an overlong form, and after ED one above 9F a
        // surrogate: ED A0 80 would be U+D800.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text is refused before
    // its second byte is read.
    if (text.size() - i < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((byte(k) & 0xC0) != 0x80) return 0;
    return length;
}

// The characters of Windows-1252 from 0x80 to 0x9F; 0 where it has none.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes two or three bytes, so the code must lie from 0x80 to 0xFFFF, as the codes from drawable
// do. 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
}

// Text Cairo can draw: Cairo draws nothing for a string that is not UTF-8, and nothing more on
// that context. A byte that is no part of a UTF-8 sequence is read as Windows-1252, as the
// program reads 8-bit text elsewhere; one that has no character there becomes U+FFFD.
std::string drawable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8Length(text, i);
        if (length > 0) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i++]);
        // Only bytes from 0x80 up get here, since utf8Length accepts every ASCII byte, so the
        // table index cannot be negative. From 0xA0 up Windows-1252 and Unicode agree: byte E9 is
        // U+00E9.
        const uint32_t code = c >= 0xA0 ? c : kCp1252High[c - 0x80];
        appendUtf8(out, code != 0 ? code : 0xFFFD);
    }
    return out;
}

// How far the pen moves, not how wide the ink is, so spaces at the end count. The font must
// already be selected on the context.
double advance(cairo_t* cr, const std::string& text) {
    if (text.empty()) return 0;
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    return ext.x_advance;
}

// Breaks text into lines at '\n' ('\r' counts as one) and, when wrapping, at spaces so that each
// line fits the width; a single word wider than the box keeps a line of its own.
std::vector<std::string> layoutLines(cairo_t* cr, std::string_view given, double width, bool wrap) {
    // Cleaned before splitting. The bytes of a longer UTF-8 sequence are all 0x80 or above, so
    // cutting at spaces and line breaks never splits a character.
    const std::string text = drawable(given);
    std::vector<std::string> lines;
    std::string paragraph;
    auto flushParagraph = [&] {
        if (!wrap) {
            lines.push_back(paragraph);
            return;
        }
        std::string line;
        size_t pos = 0;
        // The test lets pos equal the size, so an empty paragraph still makes one pass and gives
        // one empty line. For "ab cd" pos runs 0, 3, 6: two words, then the end.
        while (pos <= paragraph.size()) {
            size_t space = paragraph.find(' ', pos);
            if (space == std::string::npos) space = paragraph.size();
            std::string word = paragraph.substr(pos, space - pos);
            // An empty line takes the next word without a space, so leading spaces disappear,
            // while doubled spaces inside a line are kept.
            std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && advance(cr, candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            pos = space + 1;
        }
        lines.push_back(line);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            flushParagraph();
            paragraph.clear();
            // Skips the second half of "\r\n", so "a\r\nb" gives two lines and not three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            paragraph.push_back(c);
        }
    }
    // Done even when nothing follows the last break: "a\n" gives "a" and an empty line. The result
    // therefore has at least one line, also for empty text.
    flushParagraph();
    return lines;
}

}  // namespace

// The family a regular, upright request ends up with, or an empty string when nothing matches;
// either answer is cached.
std::string resolvedFontFamily(const std::string& family) {
    FaceCache& cache = faceCache();
    auto it = cache.families.find(family);
    if (it != cache.families.end()) return it->second;
    std::string resolved;
    if (FcPattern* match = matchPattern(family, false, false)) {
        FcChar8* name = nullptr;
        // The name lives inside the match, so it is copied into resolved before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            resolved = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    cache.families.emplace(family, resolved);
    return resolved;
}

namespace {

// Whether the face of the file maps the Latin letters to glyphs named as those letters. A symbol
// font keeps its pictures in the letters' places ("a1", "a2" ... for "A", "B"): its character map
// claims the letters, but its names give it away. A face without glyph names is taken at its word.
bool lettersNamedAsLetters(const char* file, int index) {
    FT_Library library = nullptr;
    // When FreeType cannot start, or below cannot open the file, the answer stays true: a font is
    // turned down only on evidence.
    if (FT_Init_FreeType(&library) != 0) return true;
    FT_Face face = nullptr;
    bool letters = true;
    if (FT_New_Face(library, file, index, &face) == 0) {
        if (FT_HAS_GLYPH_NAMES(face)) {
            // Counts the letters that have a glyph and those whose glyph bears the letter's name.
            // With all 52 mapped, 26 named ones are enough to pass; a face that maps none passes
            // as well.
            int mapped = 0;
            int named = 0;
            for (const char* set : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"}) {
                for (const char* c = set; *c != 0; ++c) {
                    const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(*c));
                    // Glyph 0 is the missing glyph, so the letter is not mapped and counts neither
                    // way.
                    if (glyph == 0) continue;
                    ++mapped;
                    char name[64] = {};
                    // A letter whose glyph name cannot be read stays counted as mapped but not as
                    // named.
                    if (FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0) continue;
                    char uni[16];
                    std::snprintf(uni, sizeof uni, "uni%04X", static_cast<unsigned>(*c));
                    // Both usual spellings are accepted: "A" and "uni0041" for the letter A.
                    if ((name[0] == *c && name[1] == 0) || std::strcmp(name, uni) == 0) ++named;
                }
            }
            // Most letters under other names: the face draws something else in their place.
            letters = mapped == 0 || named * 2 >= mapped;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return letters;
}

// Only the plain letters A to Z count; the bytes of an accented letter in UTF-8 do not.
bool hasLatinLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

}  // namespace

// Whether the face matched for the choice has a character for everything in the text. The first
// question about a choice matches the font and opens its file; later ones read the cache.
bool fontDrawsText(const FontChoice& choice, std::string_view text) {
    FaceCache& cache = faceCache();
    const auto key = std::make_tuple(choice.family, choice.bold, choice.italic);
    auto it = cache.charsets.find(key);
    if (it == cache.charsets.end()) {
        FcCharSet* set = nullptr;
        bool letters = true;
        if (FcPattern* match = matchPattern(choice.family, choice.bold, choice.italic)) {
            FcCharSet* found = nullptr;
            // The character map found belongs to the match, so the cache takes a reference of its
            // own that outlives it.
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &found) == FcResultMatch && found)
                set = FcCharSetCopy(found);
            FcChar8* file = nullptr;
            int index = 0;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                letters = lettersNamedAsLetters(reinterpret_cast<const char*>(file), index);
            FcPatternDestroy(match);
        }
        // Both maps are filled together under the same key, so the lookup of latinLetters below
        // finds a real answer and not a default false.
        it = cache.charsets.emplace(key, set).first;
        cache.latinLetters[key] = letters;
    }
    // A symbol font is refused as soon as the text holds one Latin letter; digits and signs alone
    // still go on to the character map.
    if (!cache.latinLetters[key] && hasLatinLetter(text)) return false;
    // Without a character map the face cannot be judged: it is taken as it comes.
    if (it->second == nullptr) return true;
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 code = 0;
        const int used = FcUtf8ToUcs4(bytes, &code, left);
        // Bytes that are no UTF-8 are drawn as they come, whatever the face.
        if (used <= 0) return true;
        // Space and the control characters below it are not looked up, so a line break or tab
        // missing from the font does not refuse the text.
        if (code > 0x20 && !FcCharSetHasChar(it->second, code)) return false;
        bytes += used;
        left -= used;
    }
    return true;
}

// ---- Surface ----

Surface::Surface(int width, int height) {
    resize(width, height);
}

Surface::~Surface() {
    if (surface_) cairo_surface_destroy(cs(surface_));
}

// The old pixels are dropped, not carried over. A Canvas made before the call still draws into the
// old image, which its context keeps alive, so canvases have to be made anew after a resize.
void Surface::resize(int width, int height) {
    if (surface_) cairo_surface_destroy(cs(surface_));
    surface_ = nullptr;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    if (empty()) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    // Cairo returns an error object and not null, for instance for a size too large. The size then
    // goes back to 0 by 0 to agree with the null surface_.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        width_ = height_ = 0;
        return;
    }
    surface_ = s;
}

Rgb Surface::pixel(int x, int y) const {
    // Outside the image, or without one, the answer is a default Rgb.
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // Drawing that Cairo still holds back must reach memory before the bytes are read.
    cairo_surface_flush(cs(surface_));
    const uint8_t* row = cairo_image_surface_get_data(cs(surface_)) +
                         static_cast<size_t>(y) * cairo_image_surface_get_stride(cs(surface_));
    uint32_t v;
    // Read as one 32-bit word, red sits in bits 16 to 23 whatever the byte order: 0x00FF8000 gives
    // 255, 128, 0.
    std::memcpy(&v, row + 4 * x, 4);
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// The pixels row by row from the top without padding, so (x, y) is at y * width + x; empty without
// an image.
std::vector<Rgb> Surface::rgbPixels() const {
    std::vector<Rgb> pixels;
    if (!surface_ || empty()) return pixels;
    cairo_surface_flush(cs(surface_));
    const uint8_t* data = cairo_image_surface_get_data(cs(surface_));
    // A row can be longer in memory than 4 * width bytes, so rows are stepped by the stride.
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(cs(surface_)));
    pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    Rgb* to = pixels.data();
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = data + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width_; ++x, ++to) {
            uint32_t v;
            std::memcpy(&v, row + 4 * x, 4);
            *to = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                   static_cast<uint8_t>(v)};
        }
    }
    return pixels;
}

int Surface::stride() const {
    return surface_ ? cairo_image_surface_get_stride(cs(surface_)) : 0;
}

// For direct access to the pixels. After writing through the pointer call markDirty, or Cairo may
// go on with what it knew before; the pointer is good until the next resize.
uint8_t* Surface::data() {
    if (!surface_) return nullptr;
    cairo_surface_flush(cs(surface_));
    return cairo_image_surface_get_data(cs(surface_));
}

void Surface::markDirty() {
    if (surface_) cairo_surface_mark_dirty(cs(surface_));
}

bool Surface::writePng(const std::string& path) const {
    if (!surface_) return false;
    return cairo_surface_write_to_png(cs(surface_), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Takes on the size of the picture. An unreadable file is noticed before resize, so the old pixels
// then stay.
bool Surface::readPng(const std::string& path) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return false;
    }
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    resize(w, h);
    if (!surface_) {
        cairo_surface_destroy(png);
        return false;
    }
    // Painted over rather than adopted, because a PNG may load in another pixel format, while the
    // pixel readers here count on RGB24 words.
    cairo_t* cr = cairo_create(cs(surface_));
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(cs(surface_));
    cairo_surface_destroy(png);
    return true;
}

// ---- Canvas ----

struct Canvas::ClipState {
    bool clipped = false;
    // A copy of its own, so later changes to the canvas's clip leave the saved one alone.
    cairo_region_t* region = nullptr;
    ~ClipState() {
        if (region) cairo_region_destroy(region);
    }
};

namespace {

// The clip region of each live canvas, in surface pixels.
std::map<const void*, cairo_region_t*>& clipRegions() {
    // A canvas without an entry is unclipped. The key is the canvas's address, so the destructor
    // has to remove the entry, or a later canvas at that address would inherit the clip.
    static std::map<const void*, cairo_region_t*> regions;
    return regions;
}

void applyClip(cairo_t* cr, cairo_region_t* region) {
    // Cairo can only narrow a clip, so every change starts from none and applies the whole region
    // again.
    cairo_reset_clip(cr);
    if (!region) return;
    cairo_save(cr);
    // The region is in surface pixels, so the origin's translation must not move it.
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    // The rectangles go into one path and one clip. Clipping to each in turn would leave only
    // their intersection. An empty region gives an empty path, which hides everything.
    const int n = cairo_region_num_rectangles(region);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    // The restore comes before the clip: it would undo a clip set inside the pair, but it leaves
    // the path alone, because the path is not part of the saved state.
    cairo_restore(cr);
    cairo_clip(cr);
}

}  // namespace

// The surface is borrowed and must outlive the canvas. Without an image there is no context, and
// the drawing methods then do nothing.
Canvas::Canvas(Surface* surface) : surface_(surface) {
    if (surface_ && surface_->nativeHandle()) {
        cairo_t* cr = cairo_create(cs(surface_->nativeHandle()));
        // Without antialiasing, rectangles at whole coordinates cover whole pixels; selectFont
        // asks for smoothing of text by itself.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cr_ = cr;
    }
}

Canvas::~Canvas() {
    auto& regions = clipRegions();
    auto it = regions.find(this);
    if (it != regions.end()) {
        cairo_region_destroy(it->second);
        regions.erase(it);
    }
    if (cr_) {
        // Makes sure everything drawn is in the surface's memory once the canvas is gone.
        cairo_surface_flush(cairo_get_target(static_cast<cairo_t*>(cr_)));
        cairo_destroy(static_cast<cairo_t*>(cr_));
    }
}

void Canvas::setOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
    if (!cr_) return;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    // The origin replaces the earlier one instead of adding to it. After setOrigin(10, 20) the
    // point (1, 2) is pixel (11, 22); the clip stays where it was.
    cairo_identity_matrix(cr);
    cairo_translate(cr, x, y);
}

// The box is in surface pixels, not moved by the origin, and can only narrow the clip: columns 0
// to 100 and then 50 to 150 leave 50 to 100.
void Canvas::clipTo(int left, int top, int right, int bottom) {
    if (!cr_) return;
    // A box with its edges the wrong way round becomes empty, and so hides everything.
    cairo_rectangle_int_t r{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    auto& regions = clipRegions();
    // The lookup adds a null entry for a new canvas; the reference lets the lines below fill it in
    // place.
    cairo_region_t*& region = regions[this];
    if (!region) {
        region = cairo_region_create_rectangle(&r);
    } else {
        cairo_region_t* box = cairo_region_create_rectangle(&r);
        cairo_region_intersect(region, box);
        cairo_region_destroy(box);
    }
    clipped_ = true;
    applyClip(static_cast<cairo_t*>(cr_), region);
}

void Canvas::excludeClip(int left, int top, int right, int bottom) {
    if (!cr_) return;
    auto& regions = clipRegions();
    cairo_region_t*& region = regions[this];
    if (!region) {
        // With no clip yet there is nothing to subtract from, so the region starts as the whole
        // surface.
        cairo_rectangle_int_t all{0, 0, surface_->width(), surface_->height()};
        region = cairo_region_create_rectangle(&all);
    }
    cairo_rectangle_int_t r{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    cairo_region_subtract_rectangle(region, &r);
    clipped_ = true;
    applyClip(static_cast<cairo_t*>(cr_), region);
}

void Canvas::resetClip() {
    auto& regions = clipRegions();
    auto it = regions.find(this);
    if (it != regions.end()) {
        cairo_region_destroy(it->second);
        regions.erase(it);
    }
    clipped_ = false;
    if (cr_) cairo_reset_clip(static_cast<cairo_t*>(cr_));
}

std::shared_ptr<Canvas::ClipState> Canvas::saveClip() const {
    auto state = std::make_shared<ClipState>();
    state->clipped = clipped_;
    auto& regions = clipRegions();
    auto it = regions.find(this);
    if (it != regions.end()) state->region = cairo_region_copy(it->second);
    return state;
}

void Canvas::restoreClip(const std::shared_ptr<ClipState>& state) {
    // Starting from no clip means that a null state, or one saved from an unclipped canvas, simply
    // leaves the canvas unclipped.
    resetClip();
    if (!state || !state->clipped || !state->region || !cr_) return;
    // Copied once more, so the same state can be restored again and outlive this canvas.
    clipRegions()[this] = cairo_region_copy(state->region);
    clipped_ = true;
    applyClip(static_cast<cairo_t*>(cr_), clipRegions()[this]);
}

void Canvas::setPen(Rgb color, int width) {
    pen_ = color;
    penWidth_ = std::max(1, width);
}

void Canvas::moveTo(int x, int y) {
    curX_ = x;
    curY_ = y;
}

void Canvas::lineTo(int x, int y) {
    if (cr_) {
        cairo_t* cr = static_cast<cairo_t*>(cr_);
        setColor(cr, pen_);
        const int w = penWidth_;
        // The pen's square around each point: width 3 reaches one pixel to every side, width 2
        // puts its extra pixel to the right and below.
        const int off = (w - 1) / 2;
        // Bresenham from the current position, the end point excluded: the same pixels whatever
        // the direction, so outlines close without gaps or doubled corners.
        int x0 = curX_, y0 = curY_;
        const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
        const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
        int err = dx + dy;
        if (dx == 0 || dy == 0) {
            // Straight runs as one rectangle.
            const int x1 = dx == 0 ? x0 : x - sx;
            const int y1 = dy == 0 ? y0 : y - sy;
            // A line to the current position draws nothing, since its only point is the excluded
            // end. From (2, 5) to (6, 5) with width 1, x1 is 5 and the rectangle is 4 wide.
            if (!(dx == 0 && dy == 0)) {
                const int l = std::min(x0, x1), r = std::max(x0, x1);
                const int t = std::min(y0, y1), b = std::max(y0, y1);
                cairo_rectangle(cr, l - off, t - off, r - l + w, b - t + w);
                cairo_fill(cr);
            }
        } else {
            // From (0, 0) to (4, 2) dx is 4, dy is -2 and err starts at 2, which gives the pixels
            // (0, 0), (1, 1), (2, 1) and (3, 2).
            while (!(x0 == x && y0 == y)) {
                cairo_rectangle(cr, x0 - off, y0 - off, w, w);
                const int e2 = 2 * err;
                if (e2 >= dy) {
                    err += dy;
                    x0 += sx;
                }
                if (e2 <= dx) {
                    err += dx;
                    y0 += sy;
                }
            }
            cairo_fill(cr);
        }
    }
    // The position moves on even without a context.
    curX_ = x;
    curY_ = y;
}

// Right and bottom are excluded: left 2 and right 5 fill the columns 2, 3 and 4.
void Canvas::fillRect(int left, int top, int right, int bottom, Rgb color) {
    if (!cr_ || right <= left || bottom <= top) return;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    setColor(cr, color);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
}

void Canvas::frameRect(int left, int top, int right, int bottom, Rgb color) {
    if (!cr_ || right <= left || bottom <= top) return;
    // Four strips one pixel wide, all inside the box; the corners are painted twice, which a solid
    // colour does not show.
    fillRect(left, top, right, top + 1, color);
    fillRect(left, bottom - 1, right, bottom, color);
    fillRect(left, top, left + 1, bottom, color);
    fillRect(right - 1, top, right, bottom, color);
}

void Canvas::invertRect(int left, int top, int right, int bottom) {
    if (!cr_ || right <= left || bottom <= top) return;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    cairo_save(cr);
    // The difference from white turns each channel v into 255 - v, so 30 becomes 225 and a second
    // call brings the old pixels back.
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_fill(cr);
    cairo_restore(cr);
}

namespace {

// Each pixel of a rectangle's one-pixel border once, corners included, along the top and bottom
// rows first and then down the sides.
template <class Pixel>
void forEachBorderPixel(int left, int top, int right, int bottom, Pixel pixel) {
    for (int x = left; x < right; ++x) {
        pixel(x, top);
        // In a box one row high the top and bottom rows are the same, and the test keeps its
        // pixels from being visited twice; the sides have the like test for one column.
        if (bottom - 1 > top) pixel(x, bottom - 1);
    }
    for (int y = top + 1; y < bottom - 1; ++y) {
        pixel(left, y);
        if (right - 1 > left) pixel(right - 1, y);
    }
}

}  // namespace

void Canvas::xorFocusRect(int left, int top, int right, int bottom) {
    if (!cr_ || right <= left || bottom <= top) return;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    cairo_save(cr);
    // Inverting, as in invertRect, so drawing the same rectangle again removes it. The even pixels
    // are counted in the canvas's coordinates, before the origin is added.
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Every pixel of the border whose x + y is even, each once (corners included).
    forEachBorderPixel(left, top, right, bottom, [&](int x, int y) {
        if (((x + y) & 1) == 0) cairo_rectangle(cr, x, y, 1, 1);
    });
    cairo_fill(cr);
    cairo_restore(cr);
}

void Canvas::hatchedFrame(int left, int top, int right, int bottom, Rgb fore, Rgb back) {
    hatchedFrame(left, top, right, bottom, fore, back, 0, 0);
}

void Canvas::hatchedFrame(int left, int top, int right, int bottom, Rgb fore, Rgb back, int brushX,
                          int brushY) {
    if (!cr_ || right <= left || bottom <= top) return;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    // Hatch lines run down to the right every 8 pixels, phased from the surface's corner (moved
    // by the brush origin) so that neighbouring frames line up.
    forEachBorderPixel(left, top, right, bottom, [&](int x, int y) {
        // Surface coordinates relative to the brush. With origin and brush at 0, pixel (1, 0) has
        // sx - sy = 0 and gets the fore colour, and so does (9, 0).
        const int sx = x + originX_ - brushX, sy = y + originY_ + 1 - brushY;
        // The remainder of a negative number is negative in C++, so 8 is added and the remainder
        // taken again: -1 becomes 7. The colour changes from pixel to pixel, so each is filled by
        // itself.
        setColor(cr, (((sx - sy) % 8 + 8) % 8) == 0 ? fore : back);
        cairo_rectangle(cr, x, y, 1, 1);
        cairo_fill(cr);
    });
}

void Canvas::circle(int cx, int cy, int radius) {
    if (!cr_ || radius < 0) return;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    setColor(cr, pen_);
    // Midpoint circle: whole pixels at distance radius, as a pixel-exact outline.
    int x = radius, y = 0, err = 1 - radius;
    // Walks one eighth of the circle and mirrors it eight ways. Radius 3 visits (3, 0), (3, 1) and
    // (2, 2); radius 0 gives the centre pixel alone.
    while (x >= y) {
        const int pts[8][2] = {{x, y},   {y, x},   {-y, x}, {-x, y},
                               {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& p : pts)
            cairo_rectangle(cr, cx + p[0], cy + p[1], 1, 1);
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
    // Points on the axes and diagonals are in the path twice, but one fill paints them once.
    cairo_fill(cr);
}

void Canvas::fillPolygon(const int* xy, int count, Rgb color) {
    if (!cr_ || count < 3 || !xy) return;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    cairo_save(cr);
    // By the even-odd rule, parts that a self-crossing outline covers twice stay unfilled. xy
    // holds count pairs of x and y.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, color);
    cairo_move_to(cr, xy[0], xy[1]);
    for (int i = 1; i < count; ++i)
        cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Canvas::framePolygon(const int* xy, int count, Rgb color) {
    if (!cr_ || count < 2 || !xy) return;
    const Rgb savedPen = pen_;
    const int savedWidth = penWidth_;
    setPen(color, 1);
    moveTo(xy[0], xy[1]);
    for (int i = 1; i < count; ++i)
        lineTo(xy[2 * i], xy[2 * i + 1]);
    // Closes the outline. Each lineTo leaves out its end point, which the next one draws as its
    // start. The pen is put back afterwards, but the current position stays at the first point.
    lineTo(xy[0], xy[1]);
    setPen(savedPen, savedWidth);
}

void Canvas::drawText(std::string_view text, const FontChoice& font, Rgb color, int left, int top,
                      int right, int bottom, int flags) {
    if (!cr_ || text.empty()) return;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    cairo_save(cr);
    selectFont(cr, font);
    setColor(cr, color);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Measured with the font selected above. The box sets the wrapping width and the alignment
    // only; it does not clip, so long text runs past it.
    const std::vector<std::string> lines =
        layoutLines(cr, text, right - left, (flags & kTextWrap) != 0);
    // Rounded up as in textHeight and wrappedTextHeight, so a box of the measured height holds the
    // lines.
    const double lineHeight = std::ceil(fe.ascent + fe.descent);
    double y = top;
    if ((flags & kTextVCenter) && lines.size() == 1) y = top + (bottom - top - lineHeight) / 2.0;
    for (const std::string& line : lines) {
        double x = left;
        if (flags & kTextCenter) x = left + ((right - left) - advance(cr, line)) / 2.0;
        // Cairo places text by its baseline, so the ascent is added to the line's top. Whole
        // pixels keep the same text looking alike wherever it is drawn.
        cairo_move_to(cr, std::round(x), std::round(y + fe.ascent));
        cairo_show_text(cr, line.c_str());
        y += lineHeight;
    }
    cairo_restore(cr);
}

int Canvas::textWidth(std::string_view text, const FontChoice& font) {
    if (!cr_ || text.empty()) return 0;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    cairo_save(cr);
    selectFont(cr, font);
    double widest = 0;
    // Breaks at line ends only, so the width of 0 passed here is not used.
    for (const std::string& line : layoutLines(cr, text, 0, false))
        widest = std::max(widest, advance(cr, line));
    cairo_restore(cr);
    return static_cast<int>(std::ceil(widest));
}

int Canvas::textHeight(std::string_view text, const FontChoice& font) {
    if (!cr_) return 0;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    cairo_save(cr);
    selectFont(cr, font);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Empty text counts as one line, so an empty label keeps its height.
    const size_t lines = text.empty() ? 1 : layoutLines(cr, text, 0, false).size();
    cairo_restore(cr);
    return static_cast<int>(std::ceil(fe.ascent + fe.descent) * static_cast<double>(lines));
}

int Canvas::wrappedTextHeight(std::string_view text, const FontChoice& font, int width) {
    if (!cr_) return 0;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    cairo_save(cr);
    selectFont(cr, font);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Breaks lines by the same function as drawText with kTextWrap, so the same font and width
    // give the same lines.
    const size_t lines = text.empty() ? 1 : layoutLines(cr, text, width, true).size();
    cairo_restore(cr);
    return static_cast<int>(std::ceil(fe.ascent + fe.descent) * static_cast<double>(lines));
}

int Canvas::textAscent(const FontChoice& font) {
    if (!cr_) return 0;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    cairo_save(cr);
    selectFont(cr, font);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_restore(cr);
    return static_cast<int>(std::round(fe.ascent));
}

void Canvas::copyFrom(const Surface& source, int srcX, int srcY, int x, int y, int width,
                      int height) {
    if (!cr_ || source.empty() || width <= 0 || height <= 0) return;
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Places the source so that its pixel (srcX, srcY) falls on (x, y): with srcX 5 and x 20 its
    // left edge lies at 15. Parts of the rectangle beyond the source turn black.
    cairo_set_source_surface(cr, cs(source.nativeHandle()), x - srcX, y - srcY);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Canvas::drawFontChar(uint32_t code, const std::string& fontFile, const std::string& fullName,
                          double pixelsPerEm, Rgb color, int x, int baseline) {
    // Code 0 would end the string at once. The negated comparison also turns away a size that is
    // not a number.
    if (!cr_ || code == 0 || code > 0x10FFFF || !(pixelsPerEm > 0.0)) return;
    cairo_font_face_t* face = fileFace(fontFile, fullName);
    if (face == nullptr) return;
    // The code as UTF-8.
    char text[5] = {};
    if (code < 0x80) {
        text[0] = static_cast<char>(code);
    } else if (code < 0x800) {
        text[0] = static_cast<char>(0xC0 | (code >> 6));
        text[1] = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text[0] = static_cast<char>(0xE0 | (code >> 12));
        text[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text[2] = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // The longest form fills four bytes, so the fifth stays the terminating zero. U+1F600
        // becomes F0 9F 98 80.
        text[0] = static_cast<char>(0xF0 | (code >> 18));
        text[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text[3] = static_cast<char>(0x80 | (code & 0x3F));
    }
    cairo_t* cr = static_cast<cairo_t*>(cr_);
    cairo_save(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, pixelsPerEm);
    setColor(cr, color);
    // x and baseline give the pen's start on the baseline, not the top left corner of the glyph.
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text);
    cairo_restore(cr);
}

// Stretches the source over the box by nearest pixels and combines it with what is there. Black
// leaves a pixel as it is, and the same call again restores the old picture. It writes to memory
// directly, so the clip has no effect.
void Canvas::xorStretch(Surface& source, int left, int top, int width, int height) {
    if (!cr_ || !surface_ || source.empty() || width <= 0 || height <= 0) return;
    const uint8_t* from = source.data();
    uint8_t* to = surface_->data();
    if (from == nullptr || to == nullptr) return;
    const int sw = source.width();
    const int sh = source.height();
    // Cairo's translation does not reach these writes, so the origin is added by hand.
    const int x0 = left + originX_;
    const int y0 = top + originY_;
    // Starts at the first row inside the surface: with y0 at -3 that is y = 3. The columns are cut
    // off the same way.
    for (int y = std::max(0, -y0); y < height && y0 + y < surface_->height(); ++y) {
        // Two source rows over a height of 4 are read as 0, 0, 1, 1. The product is taken in 64
        // bits so that large sizes do not overflow.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * sh / height);
        const uint8_t* srow = from + static_cast<size_t>(sy) * static_cast<size_t>(source.stride());
        uint8_t* drow = to + static_cast<size_t>(y0 + y) * static_cast<size_t>(surface_->stride());
        for (int x = std::max(0, -x0); x < width && x0 + x < surface_->width(); ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * sw / width);
            uint32_t s;
            uint32_t d;
            std::memcpy(&s, srow + 4 * sx, 4);
            std::memcpy(&d, drow + 4 * (x0 + x), 4);
            // The mask keeps the unused top byte of the target word as it was.
            d ^= s & 0x00FFFFFFu;
            std::memcpy(drow + 4 * (x0 + x), &d, 4);
        }
    }
    // Tells Cairo that the pixels changed behind its back, so that later drawing starts from them.
    cairo_surface_mark_dirty(cs(surface_->nativeHandle()));
}

}  // namespace plat
