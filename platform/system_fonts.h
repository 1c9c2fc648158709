#pragma once

#include <string>
#include <vector>

namespace plat {

// What the system knows about its installed outline fonts, in the two views the program's
// installed-font list is built from.
//
// The font file list: one value per TrueType or OpenType font file, named after the faces the
// file holds followed by a type marker, with the file's absolute path as data:
//     "DejaVu Sans Bold (TrueType)"  ->  "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
// The faces of a collection are joined by " & " in the order of their index in the file. Files
// named .ttf or .ttc carry "(TrueType)", files named .otf "(OpenType)"; other files (Type 1,
// bitmap fonts) are not in this list, although the font readers still open them by path.
//
// The face records: the full name of every face the system can select by that name, with the
// kind of its outlines.

struct FontFileValue {
    std::string name;  // face names and type marker
    std::string data;  // the file's path
};

enum class FaceOutlineKind {
    TrueType,  // TrueType and OpenType outlines (both are selected the same way)
    Type1,
    Other,
};

struct SystemFaceRecord {
    std::string fullName;
    FaceOutlineKind kind = FaceOutlineKind::Other;
};

// A font file the system would draw with when asked for a font by name.
struct FontSubstitute {
    std::string filePath;
    int faceIndex = 0;  // the face within a collection
};

// A source of the two views. The program uses systemFontSource(); tests hand their own.
class SystemFontSource {
  public:
    virtual ~SystemFontSource() = default;

    // The font file list in a fixed order; false when the list cannot be read at all.
    virtual bool fontFileValues(std::vector<FontFileValue>& out) const = 0;
    // The face records in a fixed order.
    virtual std::vector<SystemFaceRecord> faceRecords() const = 0;
    // Both views from one look at the system (the default asks for each in turn); false, with
    // the records left out, when the file list cannot be read.
    virtual bool listFonts(std::vector<FontFileValue>& values,
                           std::vector<SystemFaceRecord>& records) const;
    // The folders in which a value whose data is a bare file name is looked for: the first,
    // and when the file cannot be opened there, the second.
    virtual std::string fontFolder() const = 0;
    virtual std::string secondFontFolder() const = 0;
    // The file the system picks for text asked for in the named font (a family or full name);
    // false when it has none.
    virtual bool substituteFor(const char* name, FontSubstitute& out) const = 0;
};

// The system's fonts as fontconfig lists them, asked afresh on every call.
const SystemFontSource& systemFontSource();

}  // namespace plat
