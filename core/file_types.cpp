/*
 * Looks up a numbered file type's dialog description, wildcard filter and extension in one
 * constant table, and rewrites the extension of a path to suit a type. Ids start at 1 and index
 * the table directly, so the enum in the header and the row order must stay in step. Texts come
 * either straight from the table or through one of two static buffers, so a caller that keeps a
 * buffered text has to copy it before asking for the next one.
 */
#include "core/file_types.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/alert_message.h"

namespace file_types_detail {

struct FileType {
    const char* description;
    const char* filter;
    const char* extension;  // null: the type puts none on a path
};

// Rows stand in id order: id 10 reads row 9, PNG. A row inserted in the middle would shift the ids
// after it, so a new type belongs at the end, together with its enum value.
constexpr FileType kTypes[] = {
    {"Image Files", "*.psd;*.pct;*.tga;*.png;*.jpg;*.jpeg;*.jp2;*.bmp;*.gif;*.tif", nullptr},
    {"Movie and Image Files", "*.mov;*.psd;*.pct;*.tga;*.png;*.jpg;*.jpeg;*.jp2;*.bmp;*.gif;*.tif",
     nullptr},
    {"Quicktime Movie", "*.mov", ".mov"},
    {"AVI Movie", "*.avi", ".avi"},
    {"Photoshop", "*.psd", ".psd"},
    {"PICT", "*.pct", ".pct"},
    {"Targa", "*.tga", ".tga"},
    {"JPEG", "*.jpg;*.jpeg", ".jpg"},
    {"BMP", "*.bmp", ".bmp"},
    {"PNG", "*.png", ".png"},
    {"JPEG 2000", "*.jp2", ".jp2"},
    {"GIF", "*.gif", ".gif"},
    {"TIFF", "*.tif", ".tif"},
    {"Illustrator File (.ai)", "*.ai", nullptr},
    {"Material Library", "*.vlm", nullptr},
    {"Object Style Library", "*.vls", nullptr},
    {"Light Library", "*.vll", nullptr},
    {"Light Style Library", "*.vli", nullptr},
    {"Facetforge Project (.vlp)", "*.vlp", nullptr},
    {"Stridemaker Project (.vla)", "*.vla", nullptr},
    {"Wimplex Project (.vlf)", "*.vlf", nullptr},
    {"Velloran Project", "*.vlp;*.vla", nullptr},
    {"FACT File (.fac)", "*.fac", nullptr},
    {"C4D File (.c4d)", "*.c4d", nullptr},
    {"OBJ File (.obj)", "*.obj", nullptr},
    {"DXF File (.dxf)", "*.dxf", nullptr},
    {"Lightwave File (.lwo)", "*.lwo", nullptr},
    {"3DS File (.3ds)", "*.3ds", nullptr},
    {"Velloran Objects (.vlo)", "*.vlo", nullptr},
    {"Font File", "*.ttf;*.pfb;*.pfa", nullptr},
    {"Text File (.txt)", "*.txt", nullptr},
    {"PDF FIle (.pdf)", "*.pdf", nullptr},
    {"FBX File (.fbx)", "*.fbx", nullptr},
    {"All Files (*.*)", "*.*", nullptr},
};
constexpr int kTypeCount = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);

// Gives null after the alert for an id outside the table, such as 0 or 35, so callers test the
// result before they use it.
const FileType* lookUp(int id) {
    if (id >= 1 && id <= kTypeCount) return &kTypes[id - 1];
    alertMessage("\rDEBUG!!! Unknown File Description - fix this in AFile!!!");
    return nullptr;
}

// Big enough for the longest description plus " Sequence" and the longest
// filter.
char descriptionBuffer[128];
char filterBuffer[128];

// Text beyond 127 characters is cut, which keeps the last byte for the terminator. The array is
// taken by reference so that sizeof gives the whole buffer and not the size of a pointer.
const char* intoBuffer(char (&buffer)[128], const char* text, const char* suffix) {
    std::string s = text;
    if (suffix) s += suffix;
    const std::size_t n = std::min(s.size(), sizeof buffer - 1);
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return buffer;
}

}  // namespace file_types_detail

const char* fileTypeDescription(int id, bool sequence) {
    using namespace file_types_detail;
    const FileType* type = lookUp(id);
    if (!type) return "";
    // Movies are not sequences: ids 1-4 keep their fixed text.
    if (id <= kFileTypeAviMovie) return type->description;
    return intoBuffer(descriptionBuffer, type->description, sequence ? " Sequence" : nullptr);
}

const char* fileTypeFilter(int id) {
    using namespace file_types_detail;
    const FileType* type = lookUp(id);
    if (!type) return "";
    // These are the table's own constants, which a later call does not overwrite.
    if (id <= kFileTypeAviMovie) return type->filter;
    return intoBuffer(filterBuffer, type->filter, nullptr);
}

void replaceExtensionForType(FilePath& path, int id) {
    // The range test guards the index. Reading the table without lookUp also means that an id with
    // no extension raises no alert.
    const char* extension = id >= kFileTypeQuicktimeMovie && id <= kFileTypeTiff
                                ? file_types_detail::kTypes[id - 1].extension
                                : nullptr;
    if (!extension) return;  // other ids put the cut extension back: nothing changes
    char name[FilePath::kCapacity];
    path.fileName(name, sizeof name);
    const bool hasFolder = std::strchr(path.c_str(), '/') != nullptr;
    // With PNG, "shot.tga" becomes "shot.png", but "shot.jpeg" becomes "shot.jpeg.png", since four
    // characters after the dot do not count as an extension.
    char* dot = std::strrchr(name, '.');
    // An extension: after the last '/', not the path's first character, at most 3
    // characters.
    if (dot && (hasFolder || dot != name) && std::strlen(dot + 1) <= 3) *dot = 0;
    std::string fresh = name;
    fresh += extension;
    path.replaceFileName(fresh.c_str());
}

bool fileTypeHasAlpha(int id) {
    return id == kFileTypeTarga || id == kFileTypePng || id == kFileTypeTiff;
}
