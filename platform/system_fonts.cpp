#include "platform/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

// fontconfig 2.14 loses a few bytes while it parses its configuration files, once per process.
// The leak checker of sanitizer builds is told to overlook what it allocates; without that
// checker this function is never called.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// The overlooked bytes are not worth a note on standard error, which the tools' callers read.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

namespace plat {

namespace system_fonts_detail {

enum class FileKind { TrueType, OpenType, Unlisted };

// By extension, without regard to case: the font file list holds .ttf, .ttc and .otf files only.
FileKind fileKindOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return FileKind::Unlisted;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == "ttf" || ext == "ttc") return FileKind::TrueType;
    if (ext == "otf") return FileKind::OpenType;
    return FileKind::Unlisted;
}

std::vector<std::string> stringsOf(FcPattern* pattern, const char* object) {
    std::vector<std::string> out;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i)
        out.emplace_back(reinterpret_cast<const char*>(value));
    return out;
}

bool startsWithFamily(const std::string& name, const std::string& family) {
    if (family.empty() || name.compare(0, family.size(), family) != 0) return false;
    return name.size() == family.size() || name[family.size()] == ' ';
}

// A face's full name as the system would register it. Fonts often carry several full names (a
// PostScript-style "NimbusSans-Bold" beside "Nimbus Sans Bold"); the English one that begins
// with the family name reads like the others, so it wins. Without any full name the family and
// style stand in.
std::string fullNameOf(FcPattern* pattern) {
    const std::vector<std::string> names = stringsOf(pattern, FC_FULLNAME);
    const std::vector<std::string> langs = stringsOf(pattern, FC_FULLNAMELANG);
    const std::vector<std::string> families = stringsOf(pattern, FC_FAMILY);
    std::vector<std::string> english;
    for (size_t i = 0; i < names.size(); ++i)
        if (i >= langs.size() || langs[i] == "en" || langs[i].rfind("en-", 0) == 0)
            english.push_back(names[i]);
    const std::vector<std::string>& candidates = english.empty() ? names : english;
    for (const std::string& name : candidates)
        for (const std::string& family : families)
            if (startsWithFamily(name, family)) return name;
    if (!candidates.empty()) return candidates.front();
    if (families.empty()) return std::string();
    const std::vector<std::string> styles = stringsOf(pattern, FC_STYLE);
    return styles.empty() ? families.front() : families.front() + " " + styles.front();
}

struct Face {
    std::string file;
    int index = 0;
    std::string fullName;
    std::string format;
};

// Substitutes found, by requested family: a match walks every font fontconfig knows, and
// each text attribute naming a missing font asks again. Cleared when the font list is read
// anew, since that brings fontconfig's set up to date.
struct SubstituteCache {
    std::mutex lock;
    std::map<std::string, std::pair<bool, FontSubstitute>, std::less<>> found;
};

SubstituteCache& substituteCache() {
    static SubstituteCache cache;
    return cache;
}

// Every scalable face fontconfig knows, ordered by file and face index. Named instances of
// variable fonts are left out: they share the file and face of their default instance.
std::vector<Face> listFaces(bool* ok) {
    std::vector<Face> faces;
    *ok = false;
    if (FcInit() == FcFalse) return faces;
    FcInitBringUptoDate();
    {
        SubstituteCache& cache = substituteCache();
        const std::lock_guard<std::mutex> hold(cache.lock);
        cache.found.clear();
    }
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FULLNAME, FC_FULLNAMELANG, FC_FAMILY, FC_STYLE,
                         FC_FONTFORMAT, static_cast<char*>(nullptr));
    FcFontSet* set =
        pattern != nullptr && objects != nullptr ? FcFontList(nullptr, pattern, objects) : nullptr;
    if (set != nullptr) {
        *ok = true;
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            FcChar8* file = nullptr;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            int index = 0;
            if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            if (index < 0 || index >= 0x10000) continue;
            Face face;
            face.file = reinterpret_cast<const char*>(file);
            face.index = index;
            face.fullName = fullNameOf(font);
            const std::vector<std::string> format = stringsOf(font, FC_FONTFORMAT);
            if (!format.empty()) face.format = format.front();
            faces.push_back(std::move(face));
        }
        FcFontSetDestroy(set);
    }
    if (objects != nullptr) FcObjectSetDestroy(objects);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) {
        return a.file != b.file ? a.file < b.file : a.index < b.index;
    });
    return faces;
}

class FontconfigSource : public SystemFontSource {
  public:
    bool fontFileValues(std::vector<FontFileValue>& out) const override {
        bool ok = false;
        const std::vector<Face> faces = listFaces(&ok);
        if (!ok) return false;
        valuesOf(faces, out);
        return true;
    }

    std::vector<SystemFaceRecord> faceRecords() const override {
        bool ok = false;
        return recordsOf(listFaces(&ok));
    }

    bool listFonts(std::vector<FontFileValue>& values,
                   std::vector<SystemFaceRecord>& records) const override {
        bool ok = false;
        const std::vector<Face> faces = listFaces(&ok);
        if (!ok) return false;
        valuesOf(faces, values);
        records = recordsOf(faces);
        return true;
    }

    // The system-wide font folders of fontconfig's default set-up.
    std::string fontFolder() const override { return "/usr/share/fonts"; }
    std::string secondFontFolder() const override { return "/usr/local/share/fonts"; }

    bool substituteFor(const char* name, FontSubstitute& out) const override;

  private:
    // fontconfig's own match, uncached.
    static bool matchSubstitute(const char* name, FontSubstitute& out);

    static void valuesOf(const std::vector<Face>& faces, std::vector<FontFileValue>& out) {
        // Faces of one file are adjacent (sorted by file, then index).
        for (size_t i = 0; i < faces.size();) {
            size_t end = i;
            while (end < faces.size() && faces[end].file == faces[i].file)
                ++end;
            const FileKind kind = fileKindOf(faces[i].file);
            if (kind != FileKind::Unlisted) {
                FontFileValue value;
                for (size_t k = i; k < end; ++k) {
                    if (k > i) value.name += " & ";
                    value.name += faces[k].fullName;
                }
                value.name += kind == FileKind::TrueType ? " (TrueType)" : " (OpenType)";
                value.data = faces[i].file;
                out.push_back(std::move(value));
            }
            i = end;
        }
    }

    static std::vector<SystemFaceRecord> recordsOf(const std::vector<Face>& faces) {
        std::vector<SystemFaceRecord> records;
        for (const Face& face : faces) {
            SystemFaceRecord record;
            record.fullName = face.fullName;
            if (fileKindOf(face.file) != FileKind::Unlisted)
                record.kind = FaceOutlineKind::TrueType;
            else if (face.format == "Type 1")
                record.kind = FaceOutlineKind::Type1;
            records.push_back(std::move(record));
        }
        return records;
    }
};

bool FontconfigSource::substituteFor(const char* name, FontSubstitute& out) const {
    if (name == nullptr) return false;
    SubstituteCache& cache = substituteCache();
    {
        const std::lock_guard<std::mutex> hold(cache.lock);
        const auto known = cache.found.find(std::string_view(name));
        if (known != cache.found.end()) {
            if (known->second.first) out = known->second.second;
            return known->second.first;
        }
    }
    FontSubstitute match;
    const bool found = matchSubstitute(name, match);
    if (found) out = match;
    const std::lock_guard<std::mutex> hold(cache.lock);
    cache.found.emplace(name, std::make_pair(found, std::move(match)));
    return found;
}

bool FontconfigSource::matchSubstitute(const char* name, FontSubstitute& out) {
    if (FcInit() == FcFalse) return false;
    FcPattern* request = FcPatternCreate();
    if (request == nullptr) return false;
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
    FcConfigSubstitute(nullptr, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, request, &result);
    bool found = false;
    if (match != nullptr) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            out.filePath = reinterpret_cast<const char*>(file);
            int index = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            out.faceIndex = index & 0xFFFF;
            found = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(request);
    return found;
}

}  // namespace system_fonts_detail

bool SystemFontSource::listFonts(std::vector<FontFileValue>& values,
                                 std::vector<SystemFaceRecord>& records) const {
    if (!fontFileValues(values)) return false;
    records = faceRecords();
    return true;
}

const SystemFontSource& systemFontSource() {
    static const system_fonts_detail::FontconfigSource source;
    return source;
}

}  // namespace plat
